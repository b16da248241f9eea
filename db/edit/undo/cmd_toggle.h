#pragma once
// Undo records that take a change back by its inverse, without old values:
//   58 image inversion: i32 n; n indexes. Undo and redo invert each image once more.
//   100 multi-line alignment: i32 value; i32 n; n indexes. Undo sets the opposite switch.
//   78 annotation scale: f64 factor; i32 n; n indexes. Undo scales by 1 / factor.

#include "db/edit/undo/cmd_listed.h"

#include <cstdint>

class CKIntAr;

struct CKCmdImgReverseParam {
    const CKIntAr* list;
};

// n entries of list.
struct CKCmdXLTextMLAParam {
    const int32_t* value;
    const int32_t* n;
    const int* list;
};

// A null list: the selection.
struct CKCmdMdfAntScaleParam {
    const double* factor;
    const CKIntAr* list;
};

using CKCmdImgReverse = TCKCmdReplayed<58>;
using CKCmdXLTextMLA = TCKCmdReplayed<100>;
using CKCmdMdfAntScale = TCKCmdReplayed<78>;

// Defined with the records.
template <>
int TCKCmdReplayed<58>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<58>::replay(CKCmdKnot& knot, bool undo);
template <>
int TCKCmdReplayed<100>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<100>::replay(CKCmdKnot& knot, bool undo);
template <>
int TCKCmdReplayed<78>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<78>::replay(CKCmdKnot& knot, bool undo);
