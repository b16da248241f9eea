#pragma once
// One record of an option bar item table: what a command returns from ckGetRBarDef and
// ckGetSelRBarDef and what the command input bar turns into controls. A table is a static
// array closed by a record whose code is 0.

#include "platform/win_types.h"

// A picture list of a bitmap list button: count choices, their bitmap numbers (0: none) and
// their texts (null: none).
struct CKRBarBmpList {
    int count = 0;
    const UINT* bitmaps = nullptr;
    const char16_t* const* texts = nullptr;
};

// The per-kind data of a record: a text (label, caption, "\n"-separated entries, menu lines),
// a bitmap number, or a picture list.
struct CKRBarData {
    const char16_t* text = nullptr;
    UINT bitmap = 0;
    const CKRBarBmpList* list = nullptr;
};

constexpr CKRBarData rbText(const char16_t* text) { return CKRBarData{text, 0, nullptr}; }
constexpr CKRBarData rbBitmap(UINT id) { return CKRBarData{nullptr, id, nullptr}; }
constexpr CKRBarData rbList(const CKRBarBmpList* list) { return CKRBarData{nullptr, 0, list}; }

struct CKRBarItemDef {
    // Low 12 bits: the item code, at once control id and item kind; high 4 bits 0.
    WORD code = 0;
    // Quarters of the bar's character unit; pixels for a spacer (code 1).
    short width = 0;
    WORD flags = 0;
    WORD reserved = 0;
    CKRBarData data;
    // The tool tip; null: the code's default tip.
    const char16_t* tip = nullptr;
};

// Flag bits of a record.
enum : WORD {
    RBF_HIDDEN = 0x0001,
    RBF_DISABLED = 0x0002,
    RBF_READONLY = 0x0004,
    RBF_TABSTOP = 0x0008,
    RBF_SORT = 0x0010,
    RBF_LOCK1 = 0x0020,   // the value is confirmed with the right mouse button
    RBF_LOCK2 = 0x0040,
    RBF_LOCK3 = 0x0080,
    RBF_LOCK0 = 0x0100,
    RBF_NODROP = 0x0200,  // bitmap list button without its drop-down part
    RBF_FEPON = 0x0400,
    RBF_FEPOFF = 0x0800,
    RBF_NOFEP = 0x1000    // edits: no automatic input-method switching
};

// Layout codes and the code mask.
enum : UINT {
    RBC_END = 0,
    RBC_SPACER = 1,
    RBC_SKIP = 2,
    RBC_SEPARATOR = 3,
    RBC_LABEL = 4,
    RBC_MASK = 0x0FFF,
    // Control ids from here on belong to the status bar (id + 4096).
    RBC_STATUSBAR = 4096
};

// The default option bar of a command: colour 91, pen 99, line type 98, real/construction 97
// and layer list 135.
extern const CKRBarItemDef g_ckDefaultRBarDef[];
