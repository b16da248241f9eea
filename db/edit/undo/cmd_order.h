#pragma once
// Undo record of drawing-order changes (103): i32 direction (1 behind, else in front); i32
// target index; i32 n; n ascending indexes (the entities as they stood before the change).
// Undo puts the moved entities back at their indexes; redo moves them again.

#include "db/edit/undo/cmd_listed.h"

#include <cstdint>

class CKIntAr;

// The data the order change hands to ckOnCmdBegin.
struct CKCmdOrderParam {
    const int32_t* direction;
    const int32_t* target;
    const CKIntAr* list;
};

using CKCmdOrderX = TCKCmdReplayed<103>;

// Defined with the record; ckOnOpeBegin writes nothing (0) for an empty or bad list.
template <>
int TCKCmdReplayed<103>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<103>::replay(CKCmdKnot& knot, bool undo);
