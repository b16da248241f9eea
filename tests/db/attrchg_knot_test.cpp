// Knot moves (43) and control-point moves (47) shared by several entities.

#include "tests/db/attrchg_support.h"

#include "db/edit/undo/cmd_knot.h"
#include "db/edit/undo/cmd_tree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tvtest::copyShot;
using tvtest::diff;
using tvtest::DrawingShot;

tagDVT2D& knot(CZlEntGrp& g, int i, int k) { return static_cast<CZlLine*>(g.ckGetEntAt(i))->vt[k]; }

// Three lines meeting at the origin (line 1 with its start, 2 with its start, 3 with its end),
// line 0 elsewhere.
void fillStar(CZlEntGrp& g, double s) {
    g.ckInc(tvtest::line(5 * s, 5 * s, 6 * s, 5 * s), 1, 0, nullptr);
    g.ckInc(tvtest::line(0, 0, s, 0), 1, 0, nullptr);
    g.ckInc(tvtest::line(0, 0, 0, s), 1, 0, nullptr);
    g.ckInc(tvtest::line(-s, -s, 0, 0), 1, 0, nullptr);
}

TEST(AttrKnot, CommonEndOfThreeLinesMovesAndReturns) {
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        fillStar(g, s);
        const int idx[] = {1, 2, 3}, knots[] = {0, 0, 1};
        const tagDVT2D to{10 * s, 10 * s};
        const DrawingShot before = copyShot(g);
        ASSERT_EQ(g.ckCmdChxKnotVt(3, idx, knots, &to, 0), 1);
        EXPECT_EQ(db.thisCmdTree()->ckGetWriteOffset(), 4 + 3 * 8 + 16 + 16);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(knot(g, idx[k], knots[k]).x, to.x);
            EXPECT_EQ(knot(g, idx[k], knots[k]).y, to.y);
        }
        const DrawingShot after = copyShot(g);
        for (int round = 0; round < 2; ++round) {
            USHORT type = 0;
            ASSERT_TRUE(db.ckOnEditUndo(type));
            EXPECT_EQ(type, CKKnotMove::kType);
            EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
            ASSERT_TRUE(db.ckOnEditRedo(type));
            EXPECT_EQ(diff(after, copyShot(g), 0.0), "");
        }
        // Moving to where the knots are already changes nothing and records nothing.
        EXPECT_EQ(g.ckCmdChxKnotVt(3, idx, knots, &to, 0), 0);
        EXPECT_EQ(db.ckGetCmdCn(), 1);
    }
}

// A control number beyond an entity's control points leaves that entity alone and out of the
// record; undo moves the others back to where the first recorded one was, not to the origin.
TEST(AttrKnot, ControlNumberBeyondTheEntityIsRefused) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        fillStar(g, s);
        // Grips of a line: 0 its middle, 1 its start, 2 its end.
        const int idx[] = {0, 1}, ctrls[] = {5, 2};
        const tagDVT2D to{-4 * s, 3 * s};
        const DrawingShot before = copyShot(g);
        ASSERT_EQ(g.ckCmdChxCtrlVt(2, idx, ctrls, &to, 0, 0), 1);
        EXPECT_EQ(db.thisCmdTree()->ckGetWriteOffset(), 4 + 8 + 16 + 4 + 16) << "line 1 only";
        EXPECT_EQ(knot(g, 1, 1).x, to.x);
        EXPECT_EQ(knot(g, 0, 0).x, 5 * s) << "line 0 untouched";
        const DrawingShot after = copyShot(g);
        USHORT type = 0;
        ASSERT_TRUE(db.ckOnEditUndo(type));
        EXPECT_EQ(type, CKCtrlVtMove::kType);
        EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
        EXPECT_EQ(knot(g, 1, 1).x, s) << "back to its end, not to the origin";
        ASSERT_TRUE(db.ckOnEditRedo(type));
        EXPECT_EQ(diff(after, copyShot(g), 0.0), "");
        // Nothing within range: nothing moves, nothing is recorded.
        const int beyond[] = {3, -1};
        EXPECT_EQ(g.ckCmdChxCtrlVt(2, idx, beyond, &to, 0, 0), 0);
        EXPECT_EQ(g.ckChxCtrlVt(2, idx, beyond, &to, 0), 0);
        EXPECT_EQ(db.ckGetCmdCn(), 1);
        EXPECT_EQ(diff(after, copyShot(g), 0.0), "");
        // The record itself refuses a first pair without its control point.
        int32_t n = 1;
        CKCtrlVtMoveParam p{&n, idx, beyond, &to, 0};
        EXPECT_EQ(g.ckOnCmdBegin(CKCtrlVtMove::kType, 0, &p), 0);
        g.ckOnCmdEnd(0, &p);
        EXPECT_EQ(db.ckGetCmdCn(), 1);
    }
}

TEST(AttrKnot, BadListsAndPointsChangeNothing) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    fillStar(g, 1.0);
    const DrawingShot before = copyShot(g);
    const tagDVT2D to{3, 4}, nan{NAN, 0};
    const int good[] = {1, 2}, outside[] = {1, 4}, negative[] = {-1}, knots[] = {0, 0}, knotBeyond[] = {0, 2};
    EXPECT_EQ(g.ckCmdChxKnotVt(2, outside, knots, &to, 0), 0);
    EXPECT_EQ(g.ckCmdChxKnotVt(1, negative, knots, &to, 0), 0);
    EXPECT_EQ(g.ckCmdChxKnotVt(2, good, knotBeyond, &to, 0), 0);
    EXPECT_EQ(g.ckCmdChxKnotVt(2, good, knots, &nan, 0), 0);
    EXPECT_EQ(g.ckCmdChxKnotVt(2, good, nullptr, &to, 0), 0);
    EXPECT_EQ(g.ckCmdChxKnotVt(2, good, knots, nullptr, 0), 0);
    EXPECT_EQ(g.ckCmdChxKnotVt(0, good, knots, &to, 0), 0);
    EXPECT_EQ(g.ckCmdChxKnotVt(2, nullptr, knots, &to, 0), 0) << "nothing selected";
    EXPECT_EQ(g.ckChxKnotVt(2, good, knotBeyond, &to), 0);
    // Pairs whose points lie apart could not all be put back by the record: refused.
    const int apart[] = {0, 1}, ends[] = {1, 2};
    EXPECT_EQ(g.ckCmdChxKnotVt(2, apart, knots, &to, 0), 0);
    EXPECT_EQ(g.ckCmdChxCtrlVt(2, apart, ends, &to, 0, 0), 0);
    EXPECT_EQ(g.ckCmdChxCtrlVt(2, outside, knots, &to, 0, 0), 0);
    EXPECT_EQ(g.ckChxCtrlVt(2, good, knots, nullptr, 0), 0);
    // The delete index of the NURBS form is checked too; one entity, of that kind, only.
    EXPECT_EQ(g.ckCmdChxKnotVt_Nurb(2, good, knots, &to, 0), 0);
    EXPECT_EQ(g.ckCmdChxKnotVt_Nurb(1, good, knots, &to, 0), 0) << "a line";
    EXPECT_EQ(g.ckCmdClipFree(0, 0), 0);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
    // A null list takes the selection.
    g.ckIncSel(2);
    g.ckIncSel(1);
    ASSERT_EQ(g.ckCmdChxKnotVt(2, nullptr, knots, &to, 0), 1);
    EXPECT_EQ(knot(g, 1, 0).x, 3);
    EXPECT_EQ(knot(g, 2, 0).x, 3);
}

TEST(AttrKnot, ScratchFileFailures) {
    // Lines 1 and 2 of the star start at the origin; line 0 of the transform drawing.
    const int idx[] = {1, 2}, knots[] = {0, 0}, ctrls[] = {1, 1}, line[] = {0};
    const tagDVT2D to{-7, 2};
    for (bool atRedo : {false, true}) {
        tvtest::expectFailedReplayKeepsDrawing(
            [&](CZlEntGrp& g) { return g.ckCmdChxKnotVt(1, line, knots, &to, 0); }, atRedo);
        tvtest::expectFailedReplayKeepsDrawing(
            [&](CZlEntGrp& g) { return g.ckCmdChxCtrlVt(1, line, ctrls, &to, 0, 0); }, atRedo);
    }
    auto star = [](CZlBase& db) { fillStar(*db.thisEntGrpRoot(), 1.0); };
    tvtest::expectFailedWritesChangeNothing(
        star, [&](CZlEntGrp& g) { return g.ckCmdChxKnotVt(2, idx, knots, &to, 0); }, {0, 9, 30});
    tvtest::expectFailedWritesChangeNothing(
        star, [&](CZlEntGrp& g) { return g.ckCmdChxCtrlVt(2, idx, ctrls, &to, 0, 0); }, {0, 9, 30});
}

} // namespace
