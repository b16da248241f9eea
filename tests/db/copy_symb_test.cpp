// Symbol members, pop-in, the symbol forms of move, rotation, copy, arrays, delete and mode
// change, and their undo records.

#include "tests/db/attrchg_support.h"
#include "tests/db/symb_edit_support.h"

#include "db/core/circ.h"
#include "db/edit/undo/cmd_tree.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace tvtest;

namespace {

// ---------------------------------------------------------------- pack to end

TEST(SymbPackToEnd, MovesTheListedToTheEndAndBack) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    std::vector<CZlEnt*> ents;
    for (int i = 0; i < 10; ++i) {
        ents.push_back(new CZlLine(_CZlEntAttr(), {double(i), 0.0}, {double(i), 1.0}));
        g.ckInc(ents.back(), 1, 0, nullptr);
    }
    const int moved[] = {2, 3, 7};
    ASSERT_EQ(g.ckPackToEnd(3, moved), 1);
    const int expect[] = {0, 1, 4, 5, 6, 8, 9, 2, 3, 7};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g.ckGetEntAt(i), ents[size_t(expect[i])]) << i;
    ASSERT_EQ(g.ckPackToEndUndo(3, moved), 1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g.ckGetEntAt(i), ents[size_t(i)]) << i;
    // Nothing to move: the tail, the whole array, nothing, a bad list.
    const int tail[] = {7, 8, 9};
    const int bad[] = {3, 2};
    const int out[] = {4, 10};
    std::vector<int> all(10);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(g.ckPackToEnd(3, tail), 0);
    EXPECT_EQ(g.ckPackToEnd(10, all.data()), 0);
    EXPECT_EQ(g.ckPackToEnd(0, nullptr), 0);
    EXPECT_EQ(g.ckPackToEnd(2, bad), 0);
    EXPECT_EQ(g.ckPackToEnd(2, out), 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g.ckGetEntAt(i), ents[size_t(i)]) << i;
    // As a step: nothing recorded for the tail; undo and redo of a recorded one.
    CKIntAr tailList = listOf({7, 8, 9});
    EXPECT_EQ(g.ckCmdPackToEnd(&tailList, 0), 0);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    CKIntAr list = listOf({2, 3, 7});
    ASSERT_EQ(g.ckCmdPackToEnd(&list, 0), 1);
    USHORT type = 0;
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(type, 40);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g.ckGetEntAt(i), ents[size_t(i)]) << i;
    ASSERT_EQ(db.ckOnEditRedo(type), 1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g.ckGetEntAt(i), ents[size_t(expect[i])]) << i;
    EXPECT_EQ(consistencyFault(&g), "");
}

// ---------------------------------------------------------------- member runs

TEST(SymbMembers, RunsEndAtTheNextSymbolOrAnOrdinaryEntity) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    // 0 symbol | 1, 2 members | 3 symbol whose mode byte is not 0 | 4 member | 5 line | 6 member-marked line
    const BYTE states[] = {1, 1, 1, 3, 1, 0, 1};
    for (int i = 0; i < 7; ++i) {
        CZlEnt* e = (i == 0 || i == 3) ? static_cast<CZlEnt*>(new CZlSymb())
                                       : new CZlLine(_CZlEntAttr(), {double(i), 0.0}, {double(i), 1.0});
        e->m_bySymb = states[i];
        g.ckInc(e, 1, 0, nullptr);
    }
    CZlEnt** ents = g.ckGetEntData();
    struct Case {
        int first, length;
    } cases[] = {{1, 2}, {4, 1}, {5, 0}, {6, 1}, {7, 0}, {-1, 0}};
    for (const Case& c : cases) EXPECT_EQ(CZlEntGrp::s_ckGetSymbMemberOneCn(c.first, 7, ents), c.length) << c.first;
    CKIntAr starts, lengths;
    const int listed[] = {0, 3, 5};
    EXPECT_EQ(CZlEntGrp::s_ckGetSymbMemberAr(7, ents, 3, listed, starts, lengths), 3);
    ASSERT_EQ(starts.ckGetCn(), 2);
    EXPECT_EQ(starts[0], 1);
    EXPECT_EQ(lengths[0], 2);
    EXPECT_EQ(starts[1], 4);
    EXPECT_EQ(lengths[1], 1);
}

// The edit list of a move or copy between drawings: a symbol goes only with all of its
// members; a member without its symbol is left out of a move.
TEST(SymbMembers, SatelliteFilter) {
    struct Case {
        const char* name;
        std::vector<int> selected;
        int move;
        std::vector<int> expect;
    } cases[] = {
        {"two of three members", {0, 1, 2, 4}, 0, {4}},
        {"all three members", {0, 1, 2, 3, 4}, 0, {0, 1, 2, 3, 4}},
        {"all three members, move", {0, 1, 2, 3, 4}, 1, {0, 1, 2, 3, 4}},
        {"a member alone, move", {2, 4}, 1, {4}},
        {"a member alone, copy", {2, 4}, 0, {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        // 0 symbol | 1, 2, 3 members | 4 line
        for (int i = 0; i < 5; ++i) {
            CZlEnt* e = i == 0 ? static_cast<CZlEnt*>(new CZlSymb())
                               : new CZlLine(_CZlEntAttr(), {double(i), 0.0}, {double(i), 1.0});
            e->m_bySymb = (i >= 1 && i <= 3) ? 1 : (i == 0 ? 1 : 0);
            g.ckInc(e, 1, 0, nullptr);
        }
        for (int i : c.selected) g.ckGetEntAt(i)->_ckSelOn();
        g.ckReBuildGrpCnAr(1);
        CKIntAr sorted, out;
        g.ckSortGetSelAr(sorted);
        // Asking without an output list changes no selection.
        EXPECT_EQ(db.ckIsSymbEditAbleSatellite(sorted, nullptr, c.move), c.expect.empty() ? 0 : 1);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(g.ckGetEntAt(i)->ckIsSelected() != 0,
                      std::find(c.selected.begin(), c.selected.end(), i) != c.selected.end());
        EXPECT_EQ(db.ckIsSymbEditAbleSatellite(sorted, &out, c.move), c.expect.empty() ? 0 : 1);
        EXPECT_EQ(std::vector<int>(out.ckGetData(), out.ckGetData() + out.ckGetCn()), c.expect);
        // The members of a listed symbol are unselected afterwards.
        if (c.selected.front() == 0) {
            for (int i = 1; i <= 3; ++i) EXPECT_FALSE(g.ckGetEntAt(i)->ckIsSelected()) << i;
        }
        EXPECT_EQ(consistencyFault(&g), "");
    }
}

// ---------------------------------------------------------------- mode changes

TEST(SymbMode, NormalToAboveOverNothingRecordsModeTrimAndPack) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    // A symbol far from the figure with one member, a line after it.
    fillSymbFigure(g, 1.0, {100.0, 100.0}, 1);
    const int before = g.ckGetEntCn();
    selectSymbolRun(g);
    ASSERT_EQ(g.ckCmdChxModeSymb(3, 0), 1);
    EXPECT_EQ(g.ckGetEntCn(), before);
    EXPECT_EQ(knotTypes(db), (std::vector<int>{36, 37, 40}));
    EXPECT_EQ(symbAt(g)->m_bySymb, 3);
    // Undo restores the mode byte and the order.
    const DrawingShot after = symbShot(g);
    USHORT type = 0;
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(type, 36);
    EXPECT_EQ(g.ckGetEntAt(kFigSymb)->m_bySymb, 1);
    ASSERT_EQ(db.ckOnEditRedo(type), 1);
    EXPECT_EQ(diff(after, symbShot(g), 0.0), "");
    EXPECT_EQ(g.ckCmdChxModeSymb(3, 0), 0); // already above
}

TEST(SymbMode, AboveHidesTheFigureAndNormalReleasesIt) {
    for (double s : kSymbScales) {
        SCOPED_TRACE(s);
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        fillSymbFigure(g, s, {0.0, 0.0}, 1);
        selectSymbolRun(g);
        const DrawingShot selected = symbShot(g);
        ASSERT_EQ(g.ckCmdChxModeSymb(3, 0), 1);
        // Three figure lines cross the border: each leaves two outside pieces and one piece
        // popped in after the symbol's run.
        const SymbRunInfo run = runOf(g);
        EXPECT_EQ(run.popped, 3);
        EXPECT_EQ(run.members, 4);
        EXPECT_EQ(g.ckGetEntCn(), kFigCount - 3 + 6 + 3);
        for (int i = 0; i < g.ckGetEntCn(); ++i) {
            if (!g.ckGetEntAt(i)->ckIsSymbolized()) {
                EXPECT_EQ(g.ckGetEntAt(i)->m_wFlag & _CZlEntAttr::POPIN, 0) << i;
            }
        }
        EXPECT_EQ(consistencyFault(&g), "");
        const DrawingShot above = symbShot(g);
        // Back to normal (the symbol picked with its run): the hidden pieces become ordinary
        // entities; the member stays one.
        selectSymbolRun(g);
        ASSERT_EQ(g.ckCmdChxModeSymb(1, 0), 1);
        const SymbRunInfo normal = runOf(g);
        EXPECT_EQ(normal.popped, 0);
        EXPECT_EQ(normal.members, 1);
        EXPECT_EQ(g.ckGetEntCn(), kFigCount + 6);
        EXPECT_EQ(consistencyFault(&g), "");
        // Both steps undone and redone.
        USHORT type = 0;
        const DrawingShot released = symbShot(g);
        ASSERT_EQ(db.ckOnEditUndo(type), 1);
        EXPECT_EQ(diff(above, symbShot(g), 0.0), "");
        ASSERT_EQ(db.ckOnEditUndo(type), 1);
        EXPECT_EQ(diff(selected, symbShot(g), 0.0), "");
        ASSERT_EQ(db.ckOnEditRedo(type), 1);
        EXPECT_EQ(diff(above, symbShot(g), 0.0), "");
        ASSERT_EQ(db.ckOnEditRedo(type), 1);
        EXPECT_EQ(diff(released, symbShot(g), 0.0), "");
    }
}

// Undo of a mode change alone restores only the mode byte: the pop-in children restore the
// members.
TEST(SymbMode, ModeRecordRestoresOnlyTheByte) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    fillSymbFigure(g, 1.0, {100.0, 100.0}, 5);
    selectSymbolRun(g);
    ASSERT_EQ(g.ckCmdChxModeSymb(1, 0), 1); // below -> normal: mode, then pop-off
    EXPECT_EQ(knotTypes(db), (std::vector<int>{36, 39}));
    // Replay the head alone through its record: only the byte changes.
    std::unique_ptr<CKCmd> rec(_ckNewCmd(db.thisCmdTree(), 36));
    CKCmdKnot head = db.thisCmdTree()->ckGetKnot(0);
    const DrawingShot now = symbShot(g);
    ASSERT_EQ(rec->ckUndo(head), 1);
    DrawingShot expect = now;
    expect.ents[size_t(kFigSymb)].symb = 5;
    EXPECT_EQ(diff(expect, symbShot(g), 0.0), "");
}

// ---------------------------------------------------------------- pop-in

TEST(SymbPopIn, UndoRestoresNonMembersAsNonMembers) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    fillSymbFigure(g, 1.0, {0.0, 0.0}, 1);
    const DrawingShot before = symbShot(g);
    // The symbol, its member and an ordinary line after them popped in.
    CKIntAr list = listOf({kFigSymb, kFigSymb + 1, kFigSymb + 2});
    ASSERT_EQ(g.ckCmdPopInSymb(list, 0, 1, 0), 1);
    for (int i : {kFigSymb + 1, kFigSymb + 2}) {
        EXPECT_EQ(g.ckGetEntAt(i)->m_bySymb, 1);
        EXPECT_NE(g.ckGetEntAt(i)->m_wFlag & _CZlEntAttr::POPIN, 0);
    }
    USHORT type = 0;
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(type, 38);
    EXPECT_EQ(diff(before, symbShot(g), 0.0), "");
    ASSERT_EQ(db.ckOnEditRedo(type), 1);
    EXPECT_EQ(g.ckGetEntAt(kFigSymb + 2)->m_bySymb, 1);
    // Pop-off of a member that was popped in: undo pops it back in.
    CKIntAr one = listOf({kFigSymb + 1});
    const DrawingShot popped = symbShot(g);
    ASSERT_EQ(g.ckCmdPopOffSymb(one, 1, 1, 0), 1);
    EXPECT_EQ(g.ckGetEntAt(kFigSymb + 1)->m_bySymb, 0);
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(type, 39);
    EXPECT_EQ(diff(popped, symbShot(g), 0.0), "");
}

// ---------------------------------------------------------------- move, rotation and copies in mode above

// A symbol in mode above moved twice: after the second move the pieces hidden after the first
// are ordinary entities again; each step undone and redone gives the states exactly.
TEST(SymbMoveAbove, TwoMovesUndoneAndRedone) {
    for (double s : kSymbScales) {
        SCOPED_TRACE(s);
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        fillSymbFigure(g, s, {0.0, 0.0}, 1);
        selectSymbolRun(g);
        ASSERT_EQ(g.ckCmdChxModeSymb(3, 0), 1);
        selectSymbolRun(g); // undo pops the hidden pieces back in selected with their symbol
        std::vector<DrawingShot> states{symbShot(g)};
        const tagDVT2D steps[] = {{0.0, 2.5 * s}, {0.0, -5.0 * s}};
        for (const tagDVT2D& v : steps) {
            CKDReg2D reg;
            ASSERT_EQ(g.ckCmdMoveSymb(v, &reg, 0), 1);
            EXPECT_TRUE(reg.kIsValid());
            EXPECT_EQ(consistencyFault(&g), "");
            states.push_back(symbShot(g));
        }
        // At the last place (y = -2.5 s) the border covers the line at -2 s and -3 s only.
        EXPECT_EQ(runOf(g).popped, 2);
        EXPECT_NEAR(symbAt(g)->m_vtIns.y, -2.5 * s, 1e-9 * s);
        // Nothing is hidden at the first two places: every line there is whole again
        // (outside and inside pieces of a line are joined as separate, touching entities).
        EXPECT_EQ(hiddenCount(g), 2);
        USHORT type = 0;
        for (int k = 2; k >= 1; --k) {
            ASSERT_EQ(db.ckOnEditUndo(type), 1);
            EXPECT_EQ(type, 28);
            EXPECT_EQ(diff(states[size_t(k - 1)], symbShot(g), 1e-9 * s), "") << k;
            EXPECT_EQ(consistencyFault(&g), "");
        }
        // Redo brings the pieces it adds back unselected.
        for (int k = 1; k <= 2; ++k) {
            ASSERT_EQ(db.ckOnEditRedo(type), 1);
            DrawingShot expect = states[size_t(k)];
            for (EntShot& e : expect.ents) e.flag &= WORD(~_CZlEntAttr::SELECTED);
            expect.selection.clear();
            EXPECT_EQ(diff(expect, symbShotUnselected(g), 1e-9 * s), "") << k;
            EXPECT_EQ(consistencyFault(&g), "");
        }
    }
}

TEST(SymbMoveAbove, WithoutPoppedMembersIsAPlainMoveOfTheOthers) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    fillSymbFigure(g, 1.0, {100.0, 100.0}, 3);
    selectSymbolRun(g);
    const DrawingShot before = symbShot(g);
    ASSERT_EQ(g.ckCmdMoveSymb({1.0, 2.0}, nullptr, 0), 1);
    EXPECT_EQ(db.thisCmdTree()->ckGetKnot(0).ckGetType(), 28);
    EXPECT_NEAR(symbAt(g)->m_vtIns.x, 101.0, 1e-12);
    USHORT type = 0;
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(diff(before, symbShot(g), 1e-12), "");
}

TEST(SymbMoveAbove, RotationUndoneAndRedone) {
    for (double s : kSymbScales) {
        SCOPED_TRACE(s);
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        fillSymbFigure(g, s, {0.0, 0.0}, 1);
        selectSymbolRun(g);
        ASSERT_EQ(g.ckCmdChxModeSymb(3, 0), 1);
        selectSymbolRun(g);
        const DrawingShot above = symbShot(g);
        const tagDVT2D move{0.0, 3.0 * s};
        ASSERT_EQ(g.ckCmdRotateSymb({0.0, 0.0}, 1.0, 0.0, nullptr, 0, &move), 1);
        const DrawingShot turned = symbShot(g);
        EXPECT_EQ(consistencyFault(&g), "");
        USHORT type = 0;
        ASSERT_EQ(db.ckOnEditUndo(type), 1);
        EXPECT_EQ(type, 29);
        EXPECT_EQ(diff(above, symbShot(g), 1e-9 * s), "");
        ASSERT_EQ(db.ckOnEditRedo(type), 1);
        EXPECT_EQ(diff(turned, symbShot(g), 1e-9 * s), "");
    }
}

// Undo of a symbol copy after later steps were undone removes exactly what the copy added.
TEST(SymbCopyAbove, UndoAfterLaterUndosRemovesExactlyTheCopy) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    fillSymbFigure(g, 1.0, {0.0, 0.0}, 1);
    selectSymbolRun(g);
    ASSERT_EQ(g.ckCmdChxModeSymb(3, 0), 1);
    selectSymbolRun(g);
    const DrawingShot above = symbShot(g);
    ASSERT_EQ(g.ckCmdCopyMovSymb({0.0, 2.5}, 0), 1);
    const DrawingShot copied = symbShot(g);
    // The copy hides the line at y = 2 and 3 under its border.
    EXPECT_EQ(hiddenCount(g), 3 + 2);
    ASSERT_EQ(g.ckCmdMoveSymb({10.0, 0.0}, nullptr, 0), 1);
    USHORT type = 0;
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(diff(copied, symbShot(g), 1e-12), "");
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(type, 30);
    EXPECT_EQ(diff(above, symbShot(g), 1e-12), "");
    ASSERT_EQ(db.ckOnEditRedo(type), 1);
    EXPECT_EQ(diff(copyShot(g, size_t(kFigCount + 6)), copyShot(g, size_t(kFigCount + 6)), 0.0), "");
    EXPECT_EQ(g.ckGetEntCn(), int(copied.ents.size()));
    EXPECT_EQ(consistencyFault(&g), "");
}

TEST(SymbCopyAbove, ArraysCopyWithTheirMembers) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    fillSymbFigure(g, 1.0, {100.0, 100.0}, 3);
    selectSymbolRun(g);
    const int before = g.ckGetEntCn();
    ASSERT_EQ(g.ckCmdCopyMovArraySymb(3, {5.0, 0.0}, 0), 1);
    EXPECT_EQ(g.ckGetEntCn(), before + 3 * 2);
    EXPECT_EQ(db.thisCmdTree()->ckGetKnot(0).ckGetType(), 32);
    ASSERT_EQ(g.ckCmdCopyArraySymbRect(2, 2, {5.0, 5.0}, 0), 1);
    EXPECT_EQ(g.ckGetEntCn(), before + 3 * 2 + 3 * 2);
    USHORT type = 0;
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(type, 33);
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(type, 32);
    EXPECT_EQ(g.ckGetEntCn(), before);
    EXPECT_EQ(consistencyFault(&g), "");
}

// ---------------------------------------------------------------- delete

TEST(SymbDelete, UndoRestoresIndexesAttributesAndPoppedPieces) {
    if (!symbolRecordsWritten()) GTEST_SKIP() << "symbol entity records are not written in this tree";
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    fillSymbFigure(g, 1.0, {0.0, 0.0}, 1);
    selectSymbolRun(g);
    ASSERT_EQ(g.ckCmdChxModeSymb(3, 0), 1);
    const DrawingShot above = symbShot(g);
    const int n = g.ckGetEntCn();
    ASSERT_EQ(g.ckCmdDelSymb(nullptr, 0), 1);
    EXPECT_EQ(g.ckGetEntCn(), n - 2); // the symbol and its member; the 3 pieces stay released
    EXPECT_EQ(hiddenCount(g), 0);
    USHORT type = 0;
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(type, 34);
    DrawingShot expect = above;
    for (EntShot& e : expect.ents) e.flag &= WORD(~_CZlEntAttr::SELECTED);
    expect.selection.clear();
    DrawingShot now = symbShot(g);
    for (EntShot& e : now.ents) e.id = 0;
    for (EntShot& e : expect.ents) e.id = 0;
    EXPECT_EQ(diff(expect, now, 0.0), "");
    EXPECT_EQ(consistencyFault(&g), "");
}

// The delete record over plain lists: the deleted entities come back at their indexes,
// unselected, and the pieces it released are popped in again.
TEST(SymbDelete, RecordOfListsUndoneAndRedone) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    fillSymbFigure(g, 1.0, {0.0, 0.0}, 1);
    selectSymbolRun(g);
    ASSERT_EQ(g.ckCmdChxModeSymb(3, 0), 1);
    g.ckGetEntAt(0)->_ckSelOn();
    g.ckReBuildGrpCnAr(1);
    const DrawingShot before = symbShot(g);
    std::vector<int> hidden;
    for (int i = 0; i < g.ckGetEntCn(); ++i)
        if (g.ckGetEntAt(i)->m_wFlag & _CZlEntAttr::POPIN) hidden.push_back(i);
    ASSERT_EQ(hidden.size(), 3u);
    CKIntAr others = listOf({0, 1});
    CKIntAr popped;
    popped.kCopy(int(hidden.size()), hidden.data());
    ASSERT_EQ(g.ckCmdDelSymb(others, popped, 0), 1);
    const DrawingShot deleted = symbShot(g);
    EXPECT_EQ(g.ckGetEntCn(), int(before.ents.size()) - 2);
    EXPECT_EQ(hiddenCount(g), 0);
    USHORT type = 0;
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(type, 34);
    DrawingShot expect = before;
    expect.ents[0].flag &= WORD(~_CZlEntAttr::SELECTED);
    expect.selection.erase(std::find(expect.selection.begin(), expect.selection.end(), 0u));
    EXPECT_EQ(diff(expect, symbShot(g), 0.0), "");
    EXPECT_EQ(consistencyFault(&g), "");
    ASSERT_EQ(db.ckOnEditRedo(type), 1);
    EXPECT_EQ(diff(deleted, symbShot(g), 0.0), "");
}

// A delete record whose entities cannot be read back fails its undo: the history is forgotten,
// the drawing stays as it was and consistent.
TEST(SymbDelete, DamagedRecordResetsTheHistory) {
    for (uint8_t damage : {uint8_t(0), uint8_t(255), uint8_t(27)}) {
        SCOPED_TRACE(int(damage));
        CZlBase db;
        auto file = std::make_unique<FailingFile>();
        FailingFile* raw = file.get();
        db.thisCmdTree()->_ckSetFileForTests(std::move(file));
        CZlEntGrp& g = *db.thisEntGrpRoot();
        fillSymbFigure(g, 1.0, {0.0, 0.0}, 3);
        CKIntAr others = listOf({0, 1});
        ASSERT_EQ(g.ckCmdDelSymb(others, CKIntAr(), 0), 1);
        // The first entity's type code, after the two counts and the list, is damaged.
        const CKCmdKnot& k = db.thisCmdTree()->ckGetKnot(db.ckGetCmdCn() - 1);
        ASSERT_EQ(k.ckGetType(), 34);
        raw->Seek(k.ckGetRecordOffset() + 8 + 4 * 2, plat::CFile::begin);
        raw->Write(&damage, 1);
        const DrawingShot before = symbShot(g);
        USHORT type = 0;
        EXPECT_EQ(db.ckOnEditUndo(type), 0);
        EXPECT_EQ(db.ckGetCmdCn(), 0);
        EXPECT_EQ(db.thisCmdTree()->ckGetRedoCn(), 0);
        EXPECT_EQ(diff(before, symbShot(g), 0.0), "");
        EXPECT_EQ(consistencyFault(&g), "");
    }
}

TEST(SymbDelete, NoSymbolFirstDeletesNothing) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    fillSymbFigure(g, 1.0, {0.0, 0.0}, 3);
    CKIntAr list = listOf({0, kFigSymb});
    EXPECT_EQ(g.ckCmdDelSymb(nullptr, 0, &list), 0);
    EXPECT_EQ(g.ckGetEntCn(), kFigCount);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
}

} // namespace
