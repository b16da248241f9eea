#pragma once
// Subdivision of circles, ellipses and their arcs into polygons: the angular step for a
// radius, and the points, taken from the half-degree sine table of _CKMVar (the same values
// before the library's start has filled it) so that one curve always gives the same points.
// Stateless.

#include "db/geom/dvt2d.h"

// The subdivision step in degrees (0.5 to 90). mode 0: r is a radius in device units and the
// step comes from the device table; otherwise the step comes from r / tol, divided by 8 (not
// below 0.5) when fine is set.
double _kGetArcStepDeg(double r, int mode, double tol, int fine);

// Polygon of the circle (c, r), counter-clockwise from angle 0, the last point repeating the
// first. Returns the number of points; with a null out only the number is returned.
int _kGetDdaCirc(tagDVT2D c, double r, tagDVT2D* out, double step);

// Polygon of the ellipse with radii a (first axis, at angle) and b; same returns.
int _kGetDdaOval(tagDVT2D c, double a, double b, double angle, tagDVT2D* out, double step);

// Polygon of the arc from start to end about c (ccw non-zero: counter-clockwise), always
// running from start to end, which are copied as given. Returns the number of points (null
// out: the number only); length, when given, receives the polygon's length.
int _kGetDdaArc(tagDVT2D c, tagDVT2D start, tagDVT2D end, double r, tagDVT2D* out, double step, int ccw,
                double* length);

// The same for an elliptic arc of the ellipse (c, a, b, first axis at angle).
int _kGetDdaEarc(tagDVT2D c, tagDVT2D start, tagDVT2D end, double a, double b, double angle, tagDVT2D* out,
                 double step, int ccw, double* length);
