#pragma once
// Angles of lines and between directions, unit directions and tangents of circles and
// ellipses, and the side of a point. Angles are radians, counter-clockwise from +x. Stateless.

#include "db/geom/dvt2d.h"

// Angle of the line from p1 to p2 in [0, 2 pi); 0 for equal points.
double _kGetAngleLine2P(const tagDVT2D& p1, const tagDVT2D& p2);
// Counter-clockwise angle at o from the direction of p1 to that of p2, in [0, 2 pi); equal directions give 0.
double _kGet2dAngleOf3P(const tagDVT2D* o, const tagDVT2D* p1, const tagDVT2D* p2);
// Signed angle from direction d1 to d2, in (-pi, pi].
double _kGet2dAngleOfDir2(const tagDVT2D* d1, const tagDVT2D* d2);
// 1 when a and b are the same angle modulo 2 pi within tol (strict).
int _kIsSameAngle(double a, double b, double tol);
// Unit vector of v; (1, 0) when its length is below 1e-38.
void _kGetUnitVt2D(const tagDVT2D* v, tagDVT2D* out);
// Unit direction from q to p; (1, 0) and 0 when they lie closer than 1e-200.
int _kGet2dDirOf2P(const tagDVT2D* p, const tagDVT2D* q, tagDVT2D* out);
// Counter-clockwise unit tangent of the circle centred at c at its point p; (1, 0) and 0
// when p is at c. r is not used.
int _kGet2dDir_Circ(const tagDVT2D* p, const tagDVT2D* c, double r, tagDVT2D* out);
// Counter-clockwise unit tangent of the ellipse (c, a, b, first axis at angle) at its point p;
// (1, 0) and 0 when degenerate.
int _kGet2dDir_Elli(const tagDVT2D* p, const tagDVT2D* c, double a, double b, double angle, tagDVT2D* out);
// -1 when p lies strictly left of the line through o with direction dir, else 1.
int _kGet2dDirAroundVt(const tagDVT2D* p, const tagDVT2D* o, const tagDVT2D* dir);
// Sine and cosine of the direction from p1 to p2; 0 and 1 when they lie closer than 1e-12.
void _kGet_sinAcosA(const tagDVT2D* p1, const tagDVT2D* p2, double* sin, double* cos);
