#pragma once
// Elementary transforms of points, point arrays and directions: rotate, mirror, move, scale.
// A rotation or mirror axis comes as its sine and cosine, sine first. Arrays are changed in
// place unless an output array is named; input and output may be the same array, not overlap
// otherwise. Stateless.

#include "db/geom/dvt2d.h"

// out = dir turned by angle.
void _kRotateDir(tagDVT2D dir, tagDVT2D* out, double angle);
// out = p turned about c by the angle of (cos, sin).
void _kRotateVt2D(tagDVT2D p, tagDVT2D* out, tagDVT2D c, double sin, double cos);
// Turns n points about c in place.
void _kRotateVt2Ds(int n, tagDVT2D* points, const tagDVT2D* c, double sin, double cos);
// Turns n points about c from in to out.
void _kRotateVt2Ds(int n, const tagDVT2D* in, tagDVT2D* out, const tagDVT2D* c, double sin, double cos);
// Mirrors n points about the horizontal line y = y0, in place.
void _kMirrorVt2Ds(int n, tagDVT2D* points, double y0);
// Mirrors n points about the vertical line x = x0, in place.
void _kMirrorYVt2Ds(int n, tagDVT2D* points, double x0);
// Mirrors n points about the line through c at the angle of (cos, sin), in place.
void _kMirrorVT2Ds(int n, tagDVT2D* points, const tagDVT2D* c, double sin, double cos);
// Mirrors n points about the line through l1 and l2, in place.
void _kMirrorVt2Ds(int n, tagDVT2D* points, const tagDVT2D* l1, const tagDVT2D* l2);
// Mirrors a direction about an axis through the origin at the angle of (cos, sin).
void _kMirrorDir(tagDVT2D* dir, double sin, double cos);
// Adds (dx, dy) to n points in place.
void _kMoveVt2Ds(int n, tagDVT2D* points, double dx, double dy);
// out[i] = in[i] + (dx, dy).
void _kMoveVt2Ds(int n, const tagDVT2D* in, tagDVT2D* out, double dx, double dy);
// p = c + f (p - c).
void _kScaleVt2D(tagDVT2D* p, const tagDVT2D* c, double f);
// Scales n points about c in place.
void _kScaleVt2Ds(int n, tagDVT2D* points, const tagDVT2D* c, double f);
// Multiplies n lengths by f in place.
void _kScaleLens(int n, double* lengths, double f);
// The parts of a transform in force: 1 move, 2 scaling, 4 rotation.
int _kGetTransType(double s, double sin, double cos, double dx, double dy, double tol);
// Transforms n points in place in the order mirror (in y, then in x, about c), scale about c,
// rotate about c, move.
void _kTransSRMMiVt2Ds(int n, tagDVT2D* points, const tagDVT2D* c, double s, double sin, double cos,
                       double dx, double dy, int mirrorY, int mirrorX);
