#pragma once
// Integrals along NURBS curves on the curve itself: Gauss-Legendre rules per knot span, halved
// until they agree, for the length and for Green's integrands of area and moments.

#include "db/core/prim_records.h"

class _CZlNurbs;
struct tyAREAMOM;

// Green's integrals of the curve from its first to its last parameter, x and y measured from
// ref: dA = 1/2 of (x dy - y dx), dSx = x^2/2 dy, dSy = -y^2/2 dx, dIx = x^3/3 dy,
// dIy = -y^3/3 dx; the reference point is ref. Over a closed path they are the area and the
// moments of the region it goes round counter-clockwise. 0 when the curve has no span to
// integrate (or its degree is beyond the rules) or an integral did not settle.
int _kNurbsGreenMom(const _CZlNurbs& c, const tagDVT2D& ref, tyAREAMOM* out);
// The same integrals along the polyline pts[0..n-1] (exact).
void _kPolylineGreenMom(int n, const tagDVT2D* pts, const tagDVT2D& ref, tyAREAMOM* out);
// Length of the curve; NaN when it has no span to integrate or the integral did not settle.
double _kNurbsLength(const _CZlNurbs& c);
