#pragma once
// Distances between points, segments and polylines, and tolerant point comparison
// (equal within tol: both coordinate differences strictly below it, a square). Stateless.

#include "db/geom/dvt2d.h"

// Distance between a and b.
double kDistance2D(const tagDVT2D* a, const tagDVT2D* b);
// Squared distance between a and b.
double kDistance2Dp2(const tagDVT2D* a, const tagDVT2D* b);
// Length of the polyline of n points; 0 for n < 2.
double kDistanceOfPoly2D(int n, const tagDVT2D* points);
// Index of the vertex nearest to p (the first of equally near ones); writes its squared
// distance when d2 is given. -1 for n < 1.
int kGetNearVtOfPoly2D(tagDVT2D p, int n, const tagDVT2D* points, double* d2);
// Squared distance from p to the segment a, b; returns 0 when the segment has no length.
int kDistp2Of_PntToLine(const tagDVT2D* p, const tagDVT2D* a, const tagDVT2D* b, double* d2);
// The segment of a polyline (points stride bytes apart) nearest to p: its index and squared
// distance; 0 when n < 2 or no segment has a length.
int kDistp2Of_PntToPoly2D(int n, const void* points, int stride, const tagDVT2D* p, int* index, double* d2);
// 1 when p and q are equal within tol.
int _kCheckEqual1Px1P(const tagDVT2D* p, const tagDVT2D* q, double tol);
// 1 when p equals pair[0], 2 when it equals pair[1], else 0.
int _kCheckEqual1Px2P(const tagDVT2D* p, const tagDVT2D* pair, double tol);
// 1 + the index of the first of the n points equal to p; 0 when none.
int _kCheckEqual1PxNP(const tagDVT2D* p, int n, const tagDVT2D* points, double tol);
