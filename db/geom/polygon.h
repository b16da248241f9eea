#pragma once
// Polygons: regular polygons, crossings of a horizontal scan line with a point list, and
// point-in-polygon, quadrilateral and triangle tests (the boundary counts as inside). Stateless.

#include "db/geom/dvt2d.h"

struct tagDVT2DMN;
class CKVt2DMNAr;

// Writes the n vertices of the regular polygon inscribed in the circle (c, r), vertex 0 at
// angle from straight above, counter-clockwise; returns n, or 0 for n <= 2 or r <= 0. With a
// null out only the count is returned.
int _kGetPolygonInCirc(double r, int n, double angle, const tagDVT2D* c, tagDVT2D* out);
// Crossing of the horizontal line y with the edge p, q (ends included, n = -1 rising,
// +1 falling); 0 when none or the edge is horizontal.
int _qnvGetLineVtmnX(double y, const tagDVT2D* p, const tagDVT2D* q, tagDVT2DMN* rec);
// Crossings of the horizontal line y with the n - 1 edges of the point list into array, in
// ascending x; with filter non-zero, close crossings are filtered. Returns their number.
int _qnvGetPolyVtmnX(double y, int n, const tagDVT2D* points, CKVt2DMNAr& array, int filter);
// 1 when p lies inside the polygon of n points (closed by repeating the first) or on its boundary.
int _kIsVtInsidePolygon(int n, const tagDVT2D* points, const tagDVT2D* p);
// 1 when all m points qs lie inside the polygon (m = 0 gives 1); 0 for n <= 1.
int _kIsVtInsidePolygonEx(int n, const tagDVT2D* points, int m, const tagDVT2D* qs);
// 1 when p lies inside the convex quadrilateral corners[4] or on its boundary.
int _kIsInsideBox(const tagDVT2D* p, const tagDVT2D* corners);
// 1 when p lies inside the triangle a, b, c or on its boundary.
int _kIsInsideTriangle(const tagDVT2D* p, const tagDVT2D* a, const tagDVT2D* b, const tagDVT2D* c);
// A crossing of the segment p1, p2 with one of the n segments of the polyline points[0..n],
// searched from the last segment down; writes it and its segment's start index (when index
// is given). 0 when none.
int kGetNearCrossP(tagDVT2D p1, tagDVT2D p2, int n, const tagDVT2D* points, int* index, tagDVT2D* out);
