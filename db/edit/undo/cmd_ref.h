#pragma once
// Undo records of reference changes.
//   70 folder: i32 n; n indexes; n folders (i32 length in UTF-16 units, the units), each
//      reference's folder before the change with its closing separator (empty without
//      folder). Redo data: the n folders the references had when the undo began; redo moves
//      each reference back to its own one.
//   71 scale and angle: f64 scale, f64 angle; 2 check bytes (scale, angle); i32 n; n indexes;
//      per reference f64 scale, f64 angle. Undo gives back the checked old values about each
//      reference's insertion point; redo runs the change again.

#include "db/edit/undo/cmd_listed.h"

class CKIntAr;

struct CKCmdRefDirParam {
    const CKIntAr* list;
};
struct CKCmdRefExParam {
    const CKIntAr* list;
    const double* values; // scale, angle
    const BYTE* check;    // scale, angle
};

using CKCmdRefDirX = TCKCmdReplayed<70>;
using CKCmdRefExX = TCKCmdReplayed<71>;

// Defined with the records.
template <>
int TCKCmdReplayed<70>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<70>::replay(CKCmdKnot& knot, bool undo);
template <>
int TCKCmdReplayed<71>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<71>::replay(CKCmdKnot& knot, bool undo);
