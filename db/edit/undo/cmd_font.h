#pragma once
// Undo record of font changes (49): the new font and its map, the font slot, the index list
// and the whole old font record of that slot of every listed entity. Layout (font records as
// their 88-byte image):
//   new font; map (17 bytes); i32 slot; i32 n; n i32 indexes; n old fonts.
// Undo puts the old records back; redo runs the font change again with the new font and map.

#include "db/edit/undo/cmd_listed.h"

#include <cstdint>

class CKIntAr;
class _CZlFont;
class _CZlFontMap;

// The data the font change hands to ckOnCmdBegin; slot 0 is an entity's first font record,
// 1 its second.
struct CKCmdFontParam {
    const _CZlFont* font;
    const _CZlFontMap* map;
    const CKIntAr* list;
    const int32_t* slot;
};

using CKCmdFontX = TCKCmdReplayed<49>;

// Defined with the record; ckOnOpeBegin writes nothing (0) for an empty or bad list or a
// listed entity without a font in the slot.
template <>
int TCKCmdReplayed<49>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<49>::replay(CKCmdKnot& knot, bool undo);
