#pragma once
// Undo record 80 of the crossing trim: knot knots[i] of each listed entity moves to its own
// new point.
//   i32 n; n i32 indexes; n i32 knot numbers; n new points; n old points (4 + 40n bytes).
// Undo moves every knot back to its old point, redo to its new one.

#include "db/edit/undo/cmd_listed.h"
#include "db/geom/dvt2d.h"

#include <cstdint>
#include <vector>

class CZlEntGrp;

// Data of the crossing-trim step; a null list stands for the first n of the selection.
struct CKCmdTrimCrossParam {
    const int32_t* n;
    const int* list;
    const int* knots;
    const tagDVT2D* pts;
};

using CKCmdTrimCross = TCKCmdReplayed<80>;

template <>
int TCKCmdReplayed<80>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<80>::replay(CKCmdKnot& knot, bool undo);

namespace zlundo {
// The listed entities (null list: the first n of the selection) into out; false when the
// list names no entity of the group or n is negative.
bool trimCrossList(CZlEntGrp& g, int n, const int* list, std::vector<int>& out);
// Knot knots[i] of each listed entity into out (when given); false when one has no such knot.
bool trimCrossKnots(CZlEntGrp& g, const std::vector<int>& list, const int* knots, std::vector<tagDVT2D>* out);
} // namespace zlundo
