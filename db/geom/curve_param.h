#pragma once
// Curve parameters over [0, 1] for clipping by loops: a line from its start to its end, a
// circle, an arc, an oval or an elliptic arc by the fraction of a turn of its own angle. The
// parameter of a point on an ellipse is found by minimising the distance (Brent's method).
// The ellipse search keeps its curve and target point in process-wide variables: searches
// run on the UI thread only and do not nest.

#include "db/core/prim_records.h"

class CZlEnt;

// A function of one variable to minimise.
using tyFMINFUNC = double (*)(double t);

// atan2(y, x) in [0, 2 pi); (0, 0) gives 0.
double _kVecCalcAngle01(double x, double y);
// 1 when t lies in the cyclic range of fractions from the smaller to the larger of a and c,
// start included and end excluded across the wrap at 1; for a = c exactly, 1 only when t = a.
int _kVecCalcIsInTRange(double a, double t, double c);
// The parameter range of the curve: 0 and 1 for lines, circles and ovals; for arcs and
// elliptic arcs the parameters of the counter-clockwise first end and the other end, *t1
// raised by 1 when it is not above *t0. 0 for other kinds (nothing written), else 1.
int _kVecCalcGetTRange(CZlEnt* curve, double* t0, double* t1);
// The parameter of p on the curve; 0 for other kinds.
double _kVecCalcGetT(CZlEnt* curve, const tagDVT2D* p);
// The points of the curve at t0 and t1. 0 for other kinds (nothing written), else 1.
int _kVecCalcGetTVts(CZlEnt* curve, double t0, double t1, tagDVT2D* out0, tagDVT2D* out1);
// x and y of the oval's point at the parameter t (fraction of a turn).
double _kVecCalcElpsX(double t, const tagZlOVAL* oval);
double _kVecCalcElpsY(double t, const tagZlOVAL* oval);
// x and y of the elliptic arc's ellipse point at t.
double _kVecCalcEarcX(double t, const tagZlEARC* earc);
double _kVecCalcEarcY(double t, const tagZlEARC* earc);
// The parameter in [t0, t1] of the point of the oval or elliptic arc nearest to p; 0 for
// other kinds.
double _kVecCalcElpsT(const tagDVT2D* p, CZlEnt* curve, double t0, double t1);
// The minimum of f on [a, b] by Brent's method to the tolerance tol; *count (when given)
// receives the number of evaluations.
double _kVecCalcFMin(tyFMINFUNC f, double a, double b, double tol, int* count);
// The best of the samples a, a + h, ... up to b with h = (b - a) / n (the end whose
// neighbour is smaller when both ends are best).
double _kVecCalcScanMin(tyFMINFUNC f, double a, double b, int n);
// A coarse scan of n steps, then Brent's method around the best sample; with wrap a best
// sample at 0 or 1 is searched across the wrap (the result taken modulo 1).
double _kVecCalcSearchMin(tyFMINFUNC f, double a, double b, double tol, int n, int* count, int wrap);
