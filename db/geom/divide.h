#pragma once
// Division of a curve entity (line, circle, arc, oval, elliptic arc) into new piece entities:
// at a point, into equal parts, and at its crossings with another curve. The pieces hold
// geometry only and are appended to the caller's list, which owns them afterwards; on a
// result of 0 every piece made by the call has been deleted and the list is as it was.

#include "db/geom/dvt2d.h"

#include <vector>

class CZlEnt;

// Two pieces split at the point (moved onto the curve); 2, or 0.
int _KCalcDivPnt(CZlEnt* ent, const tagDVT2D* pt, std::vector<CZlEnt*>& pieces);
// n equal pieces of a line, an arc or a circle (a circle starting at pt, its projection on
// it); n, or 0.
int _KCalcDivEquPart(CZlEnt* ent, int n, const tagDVT2D* pt, std::vector<CZlEnt*>& pieces);
// The pieces between the crossings with the cutter; their number (at least 2), or 0.
int _kCalcDivFig(CZlEnt* ent, CZlEnt* cutter, std::vector<CZlEnt*>& pieces);
