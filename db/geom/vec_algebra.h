#pragma once
// Vector algebra on plain points: sums, products, lengths, rotations, mirrors, feet of
// perpendiculars, direction angles and circle centres. Stateless.

#include "db/geom/dvt2d.h"

// a - b.
tagDVT2D _kVecCalcSubVec(const tagDVT2D* a, const tagDVT2D* b);
// a + b.
tagDVT2D _kVecCalcAddVec(const tagDVT2D* a, const tagDVT2D* b);
// k v.
tagDVT2D _kVecCalcMulVec(double k, const tagDVT2D* v);
// Length of v; 0 when both components are below 1e-200 in magnitude.
double _kVecCalcVecLeng(const tagDVT2D* v);
// v divided by its length; (1, 0) when the length is below 1e-200.
tagDVT2D _kVecCalcUnitVec(const tagDVT2D* v);
// v turned counter-clockwise by angle; quarter turns are exact.
tagDVT2D _kVecCalcRotVec(double angle, const tagDVT2D* v);
// p turned about c by angle.
tagDVT2D _kVecCalcRotVecC(tagDVT2D p, tagDVT2D c, double angle);
// Exchanges two points.
void _kVecCalcSwapVec(tagDVT2D* a, tagDVT2D* b);
// p mirrored about the horizontal line through a (a itself when p equals a).
tagDVT2D _kVecCalcMiHorzVec(const tagDVT2D* p, const tagDVT2D* a);
// p mirrored about the vertical line through a (a itself when p equals a).
tagDVT2D _kVecCalcMiVertVec(const tagDVT2D* p, const tagDVT2D* a);
// p mirrored about the line through l1 and l2 (the foot itself when p lies on the line).
tagDVT2D _kVecCalcMirrorVec(const tagDVT2D* p, const tagDVT2D* l1, const tagDVT2D* l2);
// p carried from origin o to origin n: n + R(angle)(s (p - o)); s below 1e-12 is not applied.
tagDVT2D _kVecCalcTransVec(const tagDVT2D* p, const tagDVT2D* o, const tagDVT2D* n, double s, double angle);
// The point dividing p1 to p2 in the ratio a : b; p1 when |a + b| < 1e-6.
tagDVT2D _kVecCalcDivVec(const tagDVT2D* p1, const tagDVT2D* p2, double a, double b);
// Distance from p to the infinite line l1 l2; writes the foot of the perpendicular.
double _kVecCalcPerLin(const tagDVT2D* l1, const tagDVT2D* l2, const tagDVT2D* p, tagDVT2D* foot);
// Point of the circle (centre c, through q) on the ray from c through p; returns |d - r|.
double _kVecCalcPerCir(const tagDVT2D* c, const tagDVT2D* q, const tagDVT2D* p, tagDVT2D* foot);
// Direction angle of p2 - p1 in [0, 2 pi); pi/2 for equal points.
double _kVecCalcAngle2P(const tagDVT2D* p1, const tagDVT2D* p2);
// Counter-clockwise angle at o from the direction of p1 to that of p2, in (0, 2 pi].
double _kVecCalcAngle3P(const tagDVT2D* o, const tagDVT2D* p1, const tagDVT2D* p2);
// Centre of the circle of radius r through p1 and p2 on the left of p1 to p2; 0 when none.
int _kCalcCirc2PR(const tagDVT2D* p1, const tagDVT2D* p2, double r, tagDVT2D* centre);
// Writes |p1 - p2|; returns 0 when it is below 1e-6.
int _kVecCalcDist(const tagDVT2D* p1, const tagDVT2D* p2, double* d);
// Writes p + d; returns 0 when |d| < 1e-6.
int _kVecCalcDXDY(const tagDVT2D* p, const tagDVT2D* d, tagDVT2D* out);
// Writes o + len (cos angle, sin angle).
void _kVecCalcPolar(const tagDVT2D* o, double angle, double len, tagDVT2D* out);
