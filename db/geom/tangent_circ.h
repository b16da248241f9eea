#pragma once
// Circles tangent to curves: with a given centre, of a given radius through a point, through
// two points, through a point and tangent to two curves, tangent to three curves, of a given
// radius tangent to two curves; and an oval with a given centre. Curves as for tangent lines
// (full carriers of arcs). Each returns 1 when a circle results, else 0. Work points receive
// the last touching estimates.

#include "db/geom/dvt2d.h"

class CZlEnt;

// The touching point T of the circle about Z tangent to the curve near the pick, and its radius |Z - T|.
int _kCalcTangentCircCT(const tagDVT2D* Z, const tagDVT2D* pick, CZlEnt* curve, tagDVT2D* outTouch, double* outR);
// The oval about Z tangent to the curve near the pick: the vector to the touching point, its
// length as semi-axis, the given semi-axis unchanged and the vector's angle in (0, 2 pi];
// 0 when the curve passes through Z.
int _kCalcTangentOvalCrT(double given, const tagDVT2D* Z, const tagDVT2D* pick, CZlEnt* curve, tagDVT2D* outVec,
                         double* outSemi, double* outGiven, double* outAngle);
// The centre of the circle of radius R through P tangent to the curve near the pick A (qa:
// A's projection on the curve).
int _kCalcTangentCircRTP(double R, const tagDVT2D* A, const tagDVT2D* P, const tagDVT2D* qa, CZlEnt* curve,
                         tagDVT2D* work, tagDVT2D* outC);
// The circle through P1 and P2 tangent to the curve near the pick.
int _kCalcTangentCirc2PT(const tagDVT2D* P1, const tagDVT2D* P2, const tagDVT2D* pick, CZlEnt* curve,
                         tagDVT2D* work, tagDVT2D* outC, double* outR);
// The circle through P tangent to both curves near the picks; work[2].
int _kCalcTangentCirc2TP(const tagDVT2D* pick1, const tagDVT2D* pick2, const tagDVT2D* P, CZlEnt* curve1,
                         CZlEnt* curve2, tagDVT2D* work, tagDVT2D* outC, double* outR);
// The circle tangent to three curves near the picks; work[3].
int _kCalcTangentCirc3T(const tagDVT2D* pick1, const tagDVT2D* pick2, const tagDVT2D* pick3, CZlEnt* curve1,
                        CZlEnt* curve2, CZlEnt* curve3, tagDVT2D* work, tagDVT2D* outC, double* outR);
// The centre of the circle of radius R tangent to both curves near the picks; work[2].
int _kCalcTangentCircR2T(double R, const tagDVT2D* pick1, const tagDVT2D* pick2, CZlEnt* curve1, CZlEnt* curve2,
                         tagDVT2D* work, tagDVT2D* outC);
