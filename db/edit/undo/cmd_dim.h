#pragma once
// Undo records of the dimension edits. Index lists are i32 n and n i32 indexes; texts are
// i32 lengths in UTF-16 units and the units; A is a dimension's extended attributes (384
// bytes: 12 f64, the 255-byte scale text, 22 one-byte settings, 3 zero bytes, one f64).
//   64 value texts: n; indexes; per dimension its value text, its second text (coordinate
//      kinds 24-26, else empty) and its fixed flag (u8). Redo data: the same three fields of
//      every dimension as the undo found them (what the change made of each).
//   65 break: f64 new length; n; indexes; per dimension f64 old length and u8 old switch;
//      then per dimension its value text and second text before the change.
//   66 scale: 255-byte new scale text; n; indexes; per dimension value text, u8 fixed flag
//      and its 255-byte old scale text.
//   67 extended attributes: A new; 35-byte map; n; indexes; per dimension A old (its own
//      orientation).
//   91 terminal reversal: n; indexes.
//   92 dimension-line move: point before, point after; n (always 1); index; i32 mode.
//   105 coordinate origin: n; indexes; old origin; new origin.

#include "db/edit/undo/cmd_listed.h"

class CZlDimExAttr;
class _CZlDimExMap;
class CKIntAr;
struct tagDVT2D;

// What a dimension edit hands to ckOnCmdBegin; each record reads the fields of its code.
struct CKCmdDimParam {
    int n = 0;
    const int* list = nullptr;
    const double* length = nullptr;      // 65
    const char* scale = nullptr;         // 66
    const CZlDimExAttr* attr = nullptr;  // 67
    const _CZlDimExMap* map = nullptr;   // 67
    const tagDVT2D* p1 = nullptr;        // 92 point before, 105 old origin
    const tagDVT2D* p2 = nullptr;        // 92 point after, 105 new origin
    const int* mode = nullptr;           // 92
};

using CKCmdDimStrX = TCKCmdReplayed<64>;
using CKCmdDimBreakX = TCKCmdReplayed<65>;
using CKCmdDimScaleX = TCKCmdReplayed<66>;
using CKCmdDimAttrX = TCKCmdReplayed<67>;
using CKCmdDimTermReverse = TCKCmdReplayed<91>;
using CKCmdDimMoveLine = TCKCmdReplayed<92>;
using CKCmdDimzOrgChx = TCKCmdReplayed<105>;

// Defined with the records.
template <>
int TCKCmdReplayed<64>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<64>::replay(CKCmdKnot& knot, bool undo);
template <>
int TCKCmdReplayed<65>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<65>::replay(CKCmdKnot& knot, bool undo);
template <>
int TCKCmdReplayed<66>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<66>::replay(CKCmdKnot& knot, bool undo);
template <>
int TCKCmdReplayed<67>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<67>::replay(CKCmdKnot& knot, bool undo);
template <>
int TCKCmdReplayed<91>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<91>::replay(CKCmdKnot& knot, bool undo);
template <>
int TCKCmdReplayed<92>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<92>::replay(CKCmdKnot& knot, bool undo);
template <>
int TCKCmdReplayed<105>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<105>::replay(CKCmdKnot& knot, bool undo);

// The extended attributes as the records store them (384 bytes), and back.
void _ckWriteDimExAttr(plat::CFile* f, const CZlDimExAttr& a);
void _ckReadDimExAttr(plat::CFile* f, CZlDimExAttr& a);
