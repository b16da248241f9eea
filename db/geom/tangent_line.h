#pragma once
// Lines tangent to curves: at a given angle, from a point and to two curves; and the foot
// choice the tangent constructions share. Curves: line 1, circle 3, arc 4, oval 5, elliptic
// arc 6, NURBS 58 (the full carrier of arcs). Picked points choose among several tangents.

#include "db/geom/dvt2d.h"

class CZlEnt;

// The line of direction angle tangent to the curve on the pick's side, as a segment of the
// given length into start and end; the foot of the perpendicular from the centre to it into
// foot when given. 1, or 0 for a line and any unsupported curve.
int _kCalcLineTAn(CZlEnt* curve, double angle, double length, const tagDVT2D* pick, tagDVT2D* outStart,
                  tagDVT2D* outEnd, tagDVT2D* outFoot);
// The touching point of the line from P tangent to the curve near the pick (a line curve:
// the foot of P; a NURBS curve: of all its touching points, corners included, the one
// nearest the pick's projection). P on the curve gives a second point of its tangent there.
// 1 when found.
int _kCalcTangentLinePT(const tagDVT2D* P, const tagDVT2D* pick, CZlEnt* curve, tagDVT2D* out);
// The two touching points of a line tangent to both curves near the picks into out[2]; 1 when found.
int _kCalcTangentLineTT(const tagDVT2D* pick1, const tagDVT2D* pick2, CZlEnt* curve1, CZlEnt* curve2,
                        tagDVT2D* out);

// Touching test of two conics (circles, arcs, ovals, elliptic arcs): 1 with the touching point
// and a second point of the common tangent there into out[2]; 0 when they do not touch (also
// for concentric circles and other kinds). q1, q2: picks on the two curves.
int _kCalcTouch2Conic(CZlEnt* curve1, CZlEnt* curve2, const tagDVT2D* q1, const tagDVT2D* q2, tagDVT2D* out);

// Foot choice of the tangent constructions: 0 near foot, 1 far foot.
// Fixes the choice for x with hint h: the near foot unless the far foot lies nearer h. Writes
// the chosen foot; returns the choice, or -1 when the curve gives no foot.
int _kFootChoose(CZlEnt* curve, const tagDVT2D* x, const tagDVT2D* h, tagDVT2D* foot);
// The foot of x by a fixed choice, hint h; 0 when the curve gives no foot.
int _kFootByChoice(CZlEnt* curve, int choice, const tagDVT2D* x, const tagDVT2D* h, tagDVT2D* foot);
// 1 for the curve kinds the tangent constructions take (line, circle, arc, oval, elliptic arc, NURBS).
int _kIsTangentCurve(CZlEnt* curve);
// A second point of the tangent at the point p of a circle, arc, oval or elliptic arc, in
// drawing coordinates; axisTol is the band of the on-axis tests in the curve's frame. 0 for other kinds.
int _kCalcTangentSecondPnt(CZlEnt* curve, const tagDVT2D* p, double axisTol, tagDVT2D* out);
