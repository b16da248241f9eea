#pragma once
// Undo records that keep whole texts or entities (E: u8 blanked bit, then u8 type code and
// the entity's revision-20 record; the record itself never stores the blanked bit):
//   50 texts: i32 n; n indexes; n texts (i32 length in UTF-16 units, the units); then a u8
//      for each listed dimension, its value-fixed flag. Redo data: the n texts and flags the
//      entities held when the undo began.
//   51 one entity: i32 index; E. Redo data: E of the entity replaced by the undo.
//   52 entities: i32 n; n indexes; n x E. Redo data: n x E.
// Undo writes the redo data, then puts the old state back; redo puts the saved state back.

#include "db/edit/undo/cmd_listed.h"

#include <cstdint>

class CKIntAr;

struct CKCmdStrParam {
    const CKIntAr* list;
};
struct CKCmdEntParam {
    const int32_t* index;
};
struct CKCmdEntsParam {
    const CKIntAr* list;
};

using CKCmdStrX = TCKCmdReplayed<50>;
using CKCmdEntX = TCKCmdReplayed<51>;
using CKCmdEntsX = TCKCmdReplayed<52>;

// Defined with the records.
template <>
int TCKCmdReplayed<50>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<50>::replay(CKCmdKnot& knot, bool undo);
template <>
int TCKCmdReplayed<51>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<51>::replay(CKCmdKnot& knot, bool undo);
template <>
int TCKCmdReplayed<52>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<52>::replay(CKCmdKnot& knot, bool undo);
