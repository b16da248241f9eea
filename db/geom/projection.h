#pragma once
// Projections of a point onto lines, circles and ellipses, and offset points beside a line. Stateless.

#include "db/geom/dvt2d.h"

// *t = parameter of the foot of (x, y) on the line l1 l2 (0 at l1, 1 at l2); 0 when l1 equals l2 exactly.
void _kProjT_Get(const tagDVT2D* l1, const tagDVT2D* l2, double x, double y, double* t);
// Foot of p on the line through o with unit direction u; *t = (p - o) . u when t is given.
void _kProjVtT_PD_Get(const tagDVT2D* o, const tagDVT2D* u, const tagDVT2D* p, tagDVT2D* foot, double* t);
// Foot of p on the line l1 l2 and its parameter (when t is given); 0 (foot l1) when the line
// is shorter than 1e-20.
int _kGetPrjVt_Line(const tagDVT2D* p, const tagDVT2D* l1, const tagDVT2D* l2, tagDVT2D* foot, double* t);
// Point of the circle (c, r) on the ray from c through p; c + (r, 0) and 0 when p is at c.
int _kGetPrjVt_Circ(const tagDVT2D* p, const tagDVT2D* c, double r, tagDVT2D* out);
// Point of the ellipse (c, a, b, first axis at angle) on the ray from c through p; 0 (out
// unchanged) when p is at c.
int _kGetPrjVt_Elli(const tagDVT2D* p, const tagDVT2D* c, double a, double b, double angle, tagDVT2D* out);
// out = p + dist times the left unit normal of l1 to l2 ((0, 1) for a line shorter than 1e-20).
void _kGetNormLine(const tagDVT2D* l1, const tagDVT2D* l2, const tagDVT2D* p, double dist, tagDVT2D* out);
