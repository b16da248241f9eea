#pragma once
// Undo records of the symbol edits. Symbols keep no member list: the records store index lists
// of the edited group as the edit split them (others: the symbol and its ordinary members;
// popped: the popped-in members), and the structural changes that go with a symbol edit are
// child records of the same step, so the indexes are valid whenever a record replays.
//
// Scratch layouts (i32, f64, points as two f64, u8; lists as count then indexes):
// - 28 move: vector; i32 others count; i32 popped count; others; popped.
// - 29 rotation: base; move (zeros for none); sin; cos; i32 others count; i32 popped count;
//   others; popped.
// - 30 moved copy: vector; i32 N (the entity count at begin: the first copy); list.
// - 31 turned copy: base; move; sin; cos; i32 N; list. Both are copy records
//   (db/edit/undo/cmd_copy.h): undo removes everything from N on, redo copies again.
// - 34 delete: i32 deleted count; i32 popped count; deleted; popped; then the deleted
//   entities (u8 type code and record each, unselected).
// - 35 member marking, 40 pack to end: list.
// - 36 mode: i32 index; u8 old mode; u8 new mode.
// - 38 pop-in, 39 pop-off: list; i32 first flag (select, release); i32 rebuild flag; then per
//   listed entity u8 state byte and u8 pop-in bit before the change.
// 32, 33 and 37 are marker records (the factory's). A stored index that does not fit the
// group, or an entity that cannot be read back, fails the replay before anything changes.

#include "db/edit/undo/cmd_copy.h"
#include "db/edit/undo/cmd_listed.h"
#include "db/geom/dvt2d.h"

#include <cstdint>

class CKIntAr;

// 28 and 29: vector (29: base, move, sin, cos), others and popped-in lists.
struct CKCmdSymbMoveParam {
    tagDVT2D move{0.0, 0.0};
    tagDVT2D base{0.0, 0.0};
    double sin = 0.0;
    double cos = 1.0;
    const CKIntAr* others = nullptr;
    const CKIntAr* popped = nullptr;
};

// 30 and 31: the listed entities copied by the vector (31: turned about base, then moved).
struct CKCmdCopyMovSymbParam : CKCmdCopyMovParam {
    static constexpr USHORT kType = 30;
};
struct CKCmdCopyRotSymbParam : CKCmdCopyRotParam {
    static constexpr USHORT kType = 31;
};

// 34: the deleted entities (ascending) and the popped-in pieces they release.
struct CKCmdSymbDelParam {
    const CKIntAr* deleted = nullptr;
    const CKIntAr* popped = nullptr;
};

// 35, 40: the list; 38, 39 with the first and the rebuild flag.
struct CKCmdSymbListParam {
    const CKIntAr* list = nullptr;
    const int32_t* first = nullptr;
    const int32_t* rebuild = nullptr;
};

// 36: the symbol's index and its old and new mode.
struct CKCmdSymbModeParam {
    int32_t index = 0;
    BYTE modes[2] = {0, 0};
};

using CKCmdMoveSymb = TCKCmdReplayed<28>;
using CKCmdRotateSymb = TCKCmdReplayed<29>;
using CKCmdCopyMovSymb = TCKCmdCopy<CKCmdCopyMovSymbParam>;
using CKCmdCopyRotSymb = TCKCmdCopy<CKCmdCopyRotSymbParam>;
using CKCmdDelSymb = TCKCmdReplayed<34>;
using CKCmdDynSymb = TCKCmdReplayed<35>;
using CKCmdModeSymbX = TCKCmdReplayed<36>;
using CKCmdPackToEnd = TCKCmdReplayed<40>;

// Marker codes of the symbol arrays and the trim step.
constexpr USHORT kCmdCopyMovArraySymb = 32;
constexpr USHORT kCmdCopyArraySymbRect = 33;
constexpr USHORT kCmdTrimPopInSymb = 37;
constexpr USHORT kCmdPopInSymb = 38;
constexpr USHORT kCmdPopOffSymb = 39;

// Pop-in (38) and pop-off (39): one class under both codes.
class CKCmdPopSymb : public CKCmdListed {
public:
    CKCmdPopSymb(CKCmdTree* tree, USHORT type) : CKCmdListed(tree), m_wType(type) {}
    USHORT ckType() override { return m_wType; }
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override { return replay(knot, true); }
    int ckRedo(CKCmdKnot& knot) override { return replay(knot, false); }

private:
    int replay(CKCmdKnot& knot, bool undo);
    USHORT m_wType;
};

template <>
int TCKCmdReplayed<28>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<28>::replay(CKCmdKnot& knot, bool undo);
template <>
int TCKCmdReplayed<29>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<29>::replay(CKCmdKnot& knot, bool undo);
template <>
int CKCmdCopyMovSymb::copy(CZlEntGrp& grp, const std::vector<int>& list);
template <>
int CKCmdCopyRotSymb::copy(CZlEntGrp& grp, const std::vector<int>& list);
template <>
int TCKCmdReplayed<34>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<34>::replay(CKCmdKnot& knot, bool undo);
template <>
int TCKCmdReplayed<35>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<35>::replay(CKCmdKnot& knot, bool undo);
template <>
int TCKCmdReplayed<36>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<36>::replay(CKCmdKnot& knot, bool undo);
template <>
int TCKCmdReplayed<40>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<40>::replay(CKCmdKnot& knot, bool undo);
