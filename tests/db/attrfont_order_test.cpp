// Drawing order: whether the selection can move, the selection moved in front of or behind an
// entity and back, and the undoable move with its record (undo, redo, scratch-file failures).

#include "tests/db/attrchg_support.h"
#include "tests/db/text_entity_support.h"

#include "db/edit/undo/cmd_order.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/special/symb.h"
#include "db/text/atext.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using tvtest::listOf;

// n lines at size s, line i from (i s, 0) to (i s + s, s / 2).
void fillLines(CZlEntGrp& g, int n, double s) {
    // Each line is expected at array position i, so the cases below can name entities by number.
    // Every line also has its own x range, from i s to (i + 1) s, so a repaint region shows which
    // lines it covers.
    for (int i = 0; i < n; ++i) g.ckInc(tvtest::line(i * s, 0, i * s + s, 0.5 * s), 1, 0, nullptr);
}

// The entities' identifiers in array order.
std::vector<UINT> idsOf(CZlEntGrp& g) {
    // An identifier stays with its entity while its array position changes, so comparing two of
    // these lists taken before and after a move shows exactly how the order changed.
    std::vector<UINT> out;
    for (int i = 0; i < g.ckGetEntCn(); ++i) out.push_back(g.ckGetEntAt(i)->ckGetID());
    return out;
}

// ids picked by position from a list of identifiers.
std::vector<UINT> pick(const std::vector<UINT>& ids, std::initializer_list<int> at) {
    // The positions refer to the list passed in, not to the drawing's present order. With ids
    // taken before a move, {0, 2, 4, 5, 1, 3} spells out the order expected after it. Positions
    // must lie inside ids, as they are not checked.
    std::vector<UINT> out;
    for (int i : at) out.push_back(ids[size_t(i)]);
    return out;
}

// The selection holds array positions, which a move changes, so they are turned into identifiers
// here. Sorting makes the result independent of the order in which entities were selected or are
// recorded.
std::vector<UINT> selectedIds(CZlEntGrp& g) {
    std::vector<UINT> out;
    for (int i = 0; i < g.ckGetSelCn(); ++i) out.push_back(g.ckGetEntAt(g.ckGetSelAt(i))->ckGetID());
    std::sort(out.begin(), out.end());
    return out;
}

// Moving to the front needs an unselected order-able entity after a selected one, and moving
// behind needs one before. With 0, 1 and 3 selected, entity 2 lies after 0 and 1 and before 3, so
// both directions are possible.
TEST(AttrOrder, EnableNeedsAnUnselectedEntityOnTheMovingSide) {
    struct Case {
        const char* name;
        std::vector<int> sel;
        // Expected answers for direction 0 (in front) and direction 1 (behind).
        int front, back;
    };
    // Lines 0-3 take part; the text at 4 is not order-able and never counts.
    const Case cases[] = {
        {"nothing selected", {}, 0, 0},
        {"every order-able entity selected", {0, 1, 2, 3}, 0, 0},
        {"also the text", {0, 1, 2, 3, 4}, 0, 0},
        {"two unselected", {1, 2}, 1, 1},
        {"one unselected after", {0, 1, 2}, 1, 0},
        {"one unselected before", {1, 2, 3}, 0, 1},
        {"one unselected between", {0, 1, 3}, 1, 1},
        {"only the text", {4}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new drawing for each case keeps the selection of one case out of the next.
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        fillLines(g, 4, 1.0);
        g.ckInc(new CZlAText(_CZlEntAttr(), {0, 2}, texttest::strokeFont(1, 1), QStringLiteral("A")), 1, 0, nullptr);
        for (int i : c.sel) g.ckIncSel(i);
        EXPECT_EQ(g.ckIsEnableChxOrderSel(0, 0), c.front);
        EXPECT_EQ(g.ckIsEnableChxOrderSel(1, 7), c.back);
    }
}

// The listed entities move as one block that keeps its inner order. The group functions are called
// directly here, without the undo history, and the reverse move has to restore the order by
// itself.
TEST(AttrOrder, MovesAndMovesBack) {
    struct Case {
        const char* name;
        int direction, target;
        std::vector<int> list;
        std::vector<int> order; // former positions in the new order
    };
    // Targets and lists are positions before the move. For "front of 4", taking out 1 and 3 leaves
    // 0, 2, 4, 5, and putting the block after 4 gives 0, 2, 4, 1, 3, 5. An order that comes out
    // unchanged still counts as a successful move at this level.
    const Case cases[] = {
        {"front of 4", 0, 4, {1, 3}, {0, 2, 4, 1, 3, 5}},
        {"behind 4", 1, 4, {1, 3}, {0, 2, 1, 3, 4, 5}},
        {"behind the first", 1, 0, {1, 3}, {1, 3, 0, 2, 4, 5}},
        {"front of the last: to the end in order", 0, 5, {1, 3}, {0, 2, 4, 5, 1, 3}},
        {"front of an earlier one", 0, 0, {4, 5}, {0, 4, 5, 1, 2, 3}},
        {"behind a later one, all but one", 1, 5, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5}},
        {"already in place", 0, 2, {3}, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        fillLines(g, 6, 1.0);
        g.ckIncSel(c.list.back());
        // The touch list gets a moved entity and the target, which is not in the moved list but
        // can still shift: in "front of 4" the target goes from position 4 to position 2. Both
        // entries must therefore be renumbered.
        g.theTouchAr() = {c.list.front(), c.target};
        const std::vector<UINT> ids = idsOf(g);
        const UINT selected = ids[size_t(c.list.back())];
        const UINT touched = ids[size_t(c.list.front())];
        const int n = int(c.list.size());
        ASSERT_EQ(c.direction ? g.ckBackOrder(c.target, n, c.list.data()) : g.ckForeOrder(c.target, n, c.list.data()), 1);
        std::vector<UINT> want;
        for (int i : c.order) want.push_back(ids[size_t(i)]);
        EXPECT_EQ(idsOf(g), want);
        // The selection record and the touch list follow their entities.
        EXPECT_EQ(tvtest::consistencyFault(&g), "");
        ASSERT_EQ(g.ckGetSelCn(), 1);
        EXPECT_EQ(g.ckGetEntAt(g.ckGetSelAt(0))->ckGetID(), selected);
        ASSERT_EQ(g.theTouchAr().size(), 2u);
        EXPECT_EQ(g.ckGetEntAt(g.theTouchAr()[0])->ckGetID(), touched);
        EXPECT_EQ(g.ckGetEntAt(g.theTouchAr()[1])->ckGetID(), ids[size_t(c.target)]);
        // The reverse takes the same arguments as the move, so target and list are still the
        // former positions. After "front of 4" the block stands at 3 and 4, yet {1, 3} is passed.
        ASSERT_EQ(g.ckChxOrderUndo(c.direction, c.target, n, c.list.data()), 1);
        EXPECT_EQ(idsOf(g), ids);
        EXPECT_EQ(g.ckGetEntAt(g.ckGetSelAt(0))->ckGetID(), selected);
        EXPECT_EQ(g.ckGetEntAt(g.theTouchAr()[0])->ckGetID(), touched);
    }
}

// A valid list is non-empty, strictly ascending, within the array and free of the target, which
// must itself be a valid position. Each case breaks one of these rules.
TEST(AttrOrder, BadListsOrTargetsChangeNothing) {
    struct Case {
        const char* name;
        int target;
        std::vector<int> list;
    };
    const Case cases[] = {
        {"target listed", 3, {1, 3}},   {"target outside", 6, {1, 3}}, {"negative target", -1, {1}},
        {"index outside", 2, {1, 6}},   {"negative index", 2, {-1, 1}}, {"not ascending", 2, {3, 1}},
        {"repeated", 2, {1, 1}},        {"empty", 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        fillLines(g, 6, 1.0);
        const std::vector<UINT> ids = idsOf(g);
        const int n = int(c.list.size());
        const int* l = c.list.empty() ? nullptr : c.list.data();
        for (int dir : {0, 1}) {
            // The move and its reverse must refuse the same input. If only one of them did, an
            // order could be changed with no way back, or be reversed without having been moved.
            EXPECT_EQ(g.ckChxOrder(dir, c.target, n, l), 0);
            EXPECT_EQ(g.ckChxOrderUndo(dir, c.target, n, l), 0);
        }
        EXPECT_EQ(idsOf(g), ids);
    }
}

// Random moves and their undo give back the order.
TEST(AttrOrder, RandomMovesUndoToTheOrder) {
    // The fixed seed gives the same sequence of moves on every run, so a failing round can be
    // repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        const int cn = 2 + int(rng() % 12);
        fillLines(g, cn, 1.0);
        std::vector<int> list;
        for (int i = 0; i < cn; ++i)
            if (rng() % 2) list.push_back(i);
        int target = int(rng() % cn);
        // A listed target is refused, so it is taken out of the list. The list was filled in
        // ascending order and stays so, and a round whose list ends up empty is skipped, since an
        // empty list is refused too.
        list.erase(std::remove(list.begin(), list.end(), target), list.end());
        if (list.empty()) continue;
        const int dir = int(rng() % 2);
        const std::vector<UINT> ids = idsOf(g);
        ASSERT_EQ(g.ckChxOrder(dir, target, int(list.size()), list.data()), 1);
        // The block stands together, in order, next to the target.
        const std::vector<UINT> now = idsOf(g);
        const auto at = std::find(now.begin(), now.end(), ids[size_t(list[0])]) - now.begin();
        for (size_t k = 0; k < list.size(); ++k) ASSERT_EQ(now[size_t(at) + k], ids[size_t(list[k])]);
        const auto t = std::find(now.begin(), now.end(), ids[size_t(target)]) - now.begin();
        // In front of the target, the block starts one position after it. Behind the target, the
        // whole block lies between its own start and the target: a block of 3 starting at 2 has
        // its target at 5, a distance of 3.
        ASSERT_EQ(dir ? t - at : at - t, dir ? int(list.size()) : 1);
        ASSERT_EQ(g.ckChxOrderUndo(dir, target, int(list.size()), list.data()), 1);
        ASSERT_EQ(idsOf(g), ids);
    }
}

// Bringing two entities to the front records one step that undoes to their indexes (the others
// keep their relative order) and redoes the move; undo and redo repaint the moved entities.
TEST(AttrOrder, UndoableMoveUndoesAndRedoes) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        fillLines(g, 6, s);
        // The entities are selected in descending order, although the group's move needs an
        // ascending list. The result must still have 1 before 3.
        g.ckIncSel(3);
        g.ckIncSel(1);
        const std::vector<UINT> ids = idsOf(g);
        const std::vector<UINT> sel = selectedIds(g);
        // The region is measured before the move. Changing the order leaves the geometry alone, so
        // the same extents are expected as the repaint region after each undo and redo.
        CKDReg2D moved;
        moved.kPreReg();
        const int list[] = {1, 3};
        g.ckGetReg2D(2, list, &moved);
        ASSERT_EQ(g.ckCmdChxOrder(0, 5, 0), 1);
        const std::vector<UINT> after = pick(ids, {0, 2, 4, 5, 1, 3});
        EXPECT_EQ(idsOf(g), after);
        EXPECT_EQ(selectedIds(g), sel);
        EXPECT_EQ(db.ckGetCmdCn(), 1);
        USHORT type = 0;
        CKDReg2D reg;
        // The second round shows that a step that has been undone and redone can be replayed again
        // with the same result.
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(db.ckOnEditUndo(type), 1);
            EXPECT_EQ(type, CKCmdOrderX::kType);
            EXPECT_EQ(idsOf(g), ids);
            EXPECT_EQ(selectedIds(g), sel);
            EXPECT_EQ(tvtest::consistencyFault(&g), "");
            ASSERT_EQ(db.ckGetUndoRedoReg(reg), 1);
            // The tolerance grows with the drawing size, because the rounding error of a double
            // grows with the coordinates.
            EXPECT_NEAR(reg.vmin.x, moved.vmin.x, 1e-9 * s);
            EXPECT_NEAR(reg.vmax.x, moved.vmax.x, 1e-9 * s);
            ASSERT_EQ(db.ckOnEditRedo(type), 1);
            EXPECT_EQ(idsOf(g), after);
            EXPECT_EQ(selectedIds(g), sel);
            EXPECT_EQ(tvtest::consistencyFault(&g), "");
            ASSERT_EQ(db.ckGetUndoRedoReg(reg), 1);
            EXPECT_NEAR(reg.vmax.x, moved.vmax.x, 1e-9 * s);
        }
        // Behind the first, as a second step.
        ASSERT_EQ(g.ckCmdChxOrder(1, 0, 0), 1);
        EXPECT_EQ(idsOf(g), pick(ids, {1, 3, 0, 2, 4, 5}));
        ASSERT_EQ(db.ckOnEditUndo(type), 1);
        EXPECT_EQ(idsOf(g), after);
        ASSERT_EQ(db.ckOnEditUndo(type), 1);
        EXPECT_EQ(idsOf(g), ids);
    }
}

// Members belong to the symbol they follow: the undoable move takes a symbol with its members
// (and a selected member with its symbol), and lands in front of a run's last member or
// behind its symbol, never inside it. Drawing: 0 line | 1 symbol | 2, 3 its members | 4 line
// | 5 member with no symbol before it | 6 line.
TEST(AttrOrder, SymbolsMoveWithTheirRunsAndNothingLandsInsideOne) {
    struct Case {
        const char* name;
        int direction, target;
        std::vector<int> sel;
        std::vector<int> order; // former positions in the new order; empty: nothing recorded
    };
    // For "in front of a member", target 2 belongs to the run 1 to 3, so entity 6 lands after 3.
    // For "behind a member", target 3 leads back to the symbol at 1, so entity 6 lands before it.
    // In the last case entity 4 already follows the run, so there is nothing to record.
    const Case cases[] = {
        {"the symbol brings its members", 0, 6, {1}, {0, 4, 5, 6, 1, 2, 3}},
        {"a member brings its symbol", 1, 0, {2}, {1, 2, 3, 0, 4, 5, 6}},
        {"in front of a symbol: after its run", 0, 1, {0}, {1, 2, 3, 0, 4, 5, 6}},
        {"in front of a member: after its run", 0, 2, {6}, {0, 1, 2, 3, 6, 4, 5}},
        {"behind a member: before its symbol", 1, 3, {6}, {0, 6, 1, 2, 3, 4, 5}},
        {"a member with no symbol moves alone", 0, 6, {5}, {0, 1, 2, 3, 4, 6, 5}},
        {"already after the run", 0, 2, {4}, {}},
    };
    for (double s : {1e-3, 1.0, 1e7}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at size " << s);
            CZlBase db;
            CZlEntGrp& g = *db.thisEntGrpRoot();
            for (int i = 0; i < 7; ++i) {
                CZlEnt* e = tvtest::line(i * s, 0, i * s + s, 0.5 * s);
                if (i == 1) {
                    // The line made for this position has not been given to the group, so it is
                    // freed here before the symbol takes its place.
                    delete e;
                    auto* sy = new CZlSymb();
                    sy->m_vtIns = {s, s};
                    e = sy;
                }
                if (i == 1 || i == 2 || i == 3 || i == 5) e->m_bySymb = 1;
                g.ckInc(e, 1, 0, nullptr);
            }
            for (int i : c.sel) g.ckIncSel(i);
            const std::vector<UINT> ids = idsOf(g);
            const int recorded = g.ckCmdChxOrder(c.direction, c.target, 0);
            // With no step recorded there is nothing to undo, so the case ends after checking that
            // the order and the history are untouched.
            if (c.order.empty()) {
                EXPECT_EQ(recorded, 0);
                EXPECT_EQ(idsOf(g), ids);
                EXPECT_EQ(db.ckGetCmdCn(), 0);
                continue;
            }
            ASSERT_EQ(recorded, 1);
            std::vector<UINT> want;
            for (int i : c.order) want.push_back(ids[size_t(i)]);
            EXPECT_EQ(idsOf(g), want);
            EXPECT_EQ(tvtest::consistencyFault(&g), "");
            USHORT type = 0;
            ASSERT_EQ(db.ckOnEditUndo(type), 1);
            EXPECT_EQ(idsOf(g), ids);
            ASSERT_EQ(db.ckOnEditRedo(type), 1);
            EXPECT_EQ(idsOf(g), want);
        }
    }
}

// Unlike the group's direct move, which reports success for a block already in place, the undoable
// move returns 0 when the order would not change. This keeps empty steps out of the history.
TEST(AttrOrder, NothingToMoveRecordsNothing) {
    struct Case {
        const char* name;
        std::vector<int> sel;
        int direction, target;
    };
    const Case cases[] = {
        {"nothing selected", {}, 0, 2},
        {"already in front of the target", {4, 5}, 0, 3},
        {"already behind the target", {0, 1}, 1, 2},
        {"target selected", {1, 2}, 0, 2},
        {"target outside", {1}, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        fillLines(g, 6, 1.0);
        for (int i : c.sel) g.ckIncSel(i);
        const std::vector<UINT> ids = idsOf(g);
        EXPECT_EQ(g.ckCmdChxOrder(c.direction, c.target, 0), 0);
        EXPECT_EQ(idsOf(g), ids);
        EXPECT_EQ(db.ckGetCmdCn(), 0);
    }
    // The record refuses an empty list.
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    fillLines(g, 3, 1.0);
    const int32_t dir = 0, target = 2;
    const CKIntAr empty;
    // The parameter block holds pointers to these locals, so they must live until the end call.
    // The record is begun directly here because ckCmdChxOrder would already stop at an empty
    // selection.
    CKCmdOrderParam data{&dir, &target, &empty};
    EXPECT_EQ(g.ckOnCmdBegin(CKCmdOrderX::kType, 0, &data), 0);
    g.ckOnCmdEnd(0, &data);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
}

// A scratch file that fails while the step is written refuses the move; one that fails while
// the step is read back leaves the order and forgets the history.
TEST(AttrOrder, ScratchFileFailures) {
    // Each budget is too small for the complete step, so the write breaks off at a different point
    // each time. The drawing must look the same whichever part failed.
    for (int64_t budget : {0, 4, 8, 12, 16}) {
        SCOPED_TRACE("write budget " + std::to_string(budget));
        CZlBase db;
        auto file = std::make_unique<tvtest::FailingFile>();
        file->writeBudget = budget;
        db.thisCmdTree()->_ckSetFileForTests(std::move(file));
        CZlEntGrp& g = *db.thisEntGrpRoot();
        fillLines(g, 6, 1.0);
        g.ckIncSel(1);
        g.ckIncSel(3);
        const std::vector<UINT> ids = idsOf(g);
        EXPECT_EQ(g.ckCmdChxOrder(0, 5, 0), 0);
        EXPECT_EQ(idsOf(g), ids);
        EXPECT_EQ(db.ckGetCmdCn(), 0);
        EXPECT_EQ(tvtest::consistencyFault(&g), "");
    }
    for (bool atRedo : {false, true}) {
        SCOPED_TRACE(atRedo ? "at redo" : "at undo");
        CZlBase db;
        auto file = std::make_unique<tvtest::FailingFile>();
        // The tree takes over the file with the move below, so a plain pointer is kept to switch
        // on the read failure later. It is valid while the tree holds the file.
        tvtest::FailingFile* raw = file.get();
        db.thisCmdTree()->_ckSetFileForTests(std::move(file));
        CZlEntGrp& g = *db.thisEntGrpRoot();
        fillLines(g, 6, 1.0);
        g.ckIncSel(1);
        g.ckIncSel(3);
        ASSERT_EQ(g.ckCmdChxOrder(1, 0, 0), 1);
        USHORT type = 0;
        if (atRedo) {
            ASSERT_EQ(db.ckOnEditUndo(type), 1);
            plat::CFile* sf = db.thisCmdTree()->thisFile();
            sf->SetLength(sf->GetLength());
        }
        // This is the state just before the failing replay: the moved order for undo, the original
        // order for redo. A failed replay must leave exactly this order.
        const std::vector<UINT> ids = idsOf(g);
        // Reads fail only from here on, so recording the step and, for redo, the undo before it
        // still succeed.
        raw->failReads = true;
        EXPECT_EQ(atRedo ? db.ckOnEditRedo(type) : db.ckOnEditUndo(type), 0);
        EXPECT_EQ(idsOf(g), ids);
        EXPECT_EQ(db.ckGetCmdCn(), 0);
        EXPECT_EQ(db.thisCmdTree()->ckGetRedoCn(), 0);
        EXPECT_EQ(tvtest::consistencyFault(&g), "");
    }
}

} // namespace
