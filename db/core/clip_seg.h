#pragma once
// Small services of the loop search over entities.

#include "db/geom/dvt2d.h"

class CZlEnt;

// 1 when pt lies inside a closed circle, hole, oval or NURBS curve (margin 0); 0 for any
// other kind.
int _kIsInsideClosedEnt(CZlEnt* ent, const tagDVT2D* pt);
// The turn angle at a join (signed, from a first to a second direction). flag clear: from
// stepDir to refDir. flag set, at Q = base + step stepDir: when other is a line, from stepDir
// to cur's tangent at Q (negated with reverse); otherwise from other's tangent at Q (negated
// with along) to refDir.
double _kGetJoinTangentDir(int flag, const tagDVT2D* base, int along, int reverse, double step,
                           const tagDVT2D* refDir, CZlEnt* cur, CZlEnt* other, const tagDVT2D* stepDir);
