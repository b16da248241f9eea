// Value changes: circle and arc radii (the caller opens the step, 59) and the blanked state
// (109): queries, collectors, actions and undo/redo at sizes from 1e-3 to 1e7.

#include "tests/db/attrchg_support.h"

#include "db/edit/undo/cmd_tree.h"
#include "db/edit/undo/cmd_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using tvtest::diff;
using tvtest::DrawingShot;
using tvtest::listOf;
using tvtest::copyShot;

// The radius step as its callers make it: collect, open 59, apply, close.
int changeRadius(CZlEntGrp& g, double r, const CKIntAr* list) {
    CKIntAr changed;
    // Only entities whose radius really differs are kept, and when there are none no step is
    // opened.
    if (g.ckGetSelEntIA_ChxCircR(changed, r, list) < 1) return 0;
    // The parameter stores pointers to r and changed, not copies. Both have to live until
    // ckOnCmdEnd has returned.
    CKCmdCircRParam p{&r, &changed};
    if (!g.ckOnCmdBegin(CKCmdCircRX::kType, 0, &p)) {
        // Begin and end are paired even when begin fails; the 0 reports that nothing was done.
        g.ckOnCmdEnd(0, &p);
        return 0;
    }
    // The action runs on exactly the list that was recorded. Any further entity changed here would
    // have no old radius to return to.
    const int ok = g.ckChxCircR(changed.ckGetCn(), changed.ckGetData(), r);
    g.ckOnCmdEnd(ok, &p);
    return ok;
}

TEST(AttrValue, RadiusQueryComparesWithinTolerance) {
    struct Row {
        double second;
        BYTE diff;
    };
    // A difference of 5e-7 counts as equal and one of 1e-5 as different, whether the arc is larger
    // or smaller than the circle.
    for (const Row& row : {Row{10.0, 0}, Row{10.0000005, 0}, Row{10.00001, 0x80}, Row{9.99999, 0x80}}) {
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        g.ckInc(new CZlCirc({0, 0}, 10.0), 1, 0, nullptr);
        g.ckInc(tvtest::line(0, 0, 1, 1), 1, 0, nullptr);
        auto* a = new CZlArc();
        a->r = row.second;
        a->vs() = {row.second, 0};
        a->ve() = {0, row.second};
        a->dir = 1;
        g.ckInc(a, 1, 0, nullptr);
        g.ckIncSel(0, 2);
        double r = 0;
        // The starting value is neither 0 nor 0x80, so a query that left the byte unwritten would
        // fail in every row.
        BYTE d = 0x55;
        EXPECT_EQ(g.ckGetSelEntCircR(&r, &d), 3);
        // The radius reported is that of the first circle, even when the arc differs; the
        // difference shows only in the byte.
        EXPECT_EQ(r, 10.0);
        EXPECT_EQ(d, row.diff) << row.second;
        CKIntAr out;
        EXPECT_EQ(g.ckGetSelEntIA_ChxCircR(out, 10.0, nullptr), row.diff ? 1 : 0) << "lines are never listed";
    }
}

// Undo gives circles and arcs their old radii (arcs their old ends, centres unmoved), redo
// the new one; degenerate arcs and circles of radius 0 take part.
TEST(AttrValue, RadiusUndoRedoAtEveryScale) {
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        CZlBase db;
        tvtest::fillTransformDrawing(db, s);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        g.ckInc(new CZlCirc({s, s}, 0.0), 1, 0, nullptr);
        auto* point = new CZlArc();
        // All three points coincide, so the ends give no direction from the centre. The change
        // must still produce ends at the new distance.
        point->vc() = point->vs() = point->ve() = {-s, s};
        point->dir = 1;
        g.ckInc(point, 1, 0, nullptr);
        const int n = g.ckGetEntCn();
        const CKIntAr list = listOf({0, 1, 2, 3, n - 2, n - 1});
        const DrawingShot before = copyShot(g);
        // This is a copy, not a reference, so it still holds the old centre if the arc's own one
        // moves.
        const tagDVT2D centre = static_cast<CZlArc*>(g.ckGetEntAt(1))->vc();
        ASSERT_EQ(changeRadius(g, 2.5 * s, &list), 1);
        // The total is 60: twelve for each of four entities. The list names six, and the two
        // without a radius to change are left out of the record.
        EXPECT_EQ(db.thisCmdTree()->ckGetWriteOffset(), 12 + 12 * 4) << "arc, circle and the two degenerate";
        auto* arc = static_cast<CZlArc*>(g.ckGetEntAt(1));
        EXPECT_EQ(arc->r, 2.5 * s);
        EXPECT_NEAR(std::hypot(arc->vs().x - centre.x, arc->vs().y - centre.y), 2.5 * s, 1e-12 * s);
        // The centre of this arc is (-s, s), so adding s to x and subtracting it from y gives the
        // offset of its start point.
        EXPECT_NEAR(std::hypot(point->vs().x + s, point->vs().y - s), 2.5 * s, 1e-12 * s);
        const DrawingShot after = copyShot(g);
        for (int round = 0; round < 2; ++round) {
            USHORT type = 0;
            ASSERT_TRUE(db.ckOnEditUndo(type));
            EXPECT_EQ(type, CKCmdCircRX::kType);
            // The ends of an arc are recalculated from the radius, so they may differ by rounding,
            // and the tolerance grows with the drawing. The centres are not recalculated and are
            // compared exactly below.
            EXPECT_EQ(diff(before, copyShot(g), 1e-12 * s), "");
            EXPECT_EQ(arc->vc().x, centre.x);
            EXPECT_EQ(arc->vc().y, centre.y);
            ASSERT_TRUE(db.ckOnEditRedo(type));
            EXPECT_EQ(diff(after, copyShot(g), 1e-12 * s), "");
        }
    }
}

TEST(AttrValue, RadiusRefusals) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(new CZlCirc({0, 0}, 1.0), 1, 0, nullptr);
    g.ckInc(tvtest::line(0, 0, 1, 1), 1, 0, nullptr);
    const DrawingShot before = copyShot(g);
    // With a count of 2 this list includes the line and is refused for it, leaving the circle
    // unchanged too. With a count of 1 it names only the circle, so the later refusals are due to
    // the radius alone: negative, infinite or NaN.
    const int wrongKind[] = {0, 1};
    const int outside[] = {2};
    EXPECT_EQ(g.ckChxCircR(2, wrongKind, 2.0), 0);
    EXPECT_EQ(g.ckChxCircR(1, outside, 2.0), 0);
    EXPECT_EQ(g.ckChxCircR(1, wrongKind, -1.0), 0);
    EXPECT_EQ(g.ckChxCircR(1, wrongKind, INFINITY), 0);
    EXPECT_EQ(g.ckChxCircR(1, wrongKind, NAN), 0);
    EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
    // The record refuses a list that names another kind.
    const double r = 2.0;
    const CKIntAr l = listOf({1});
    CKCmdCircRParam p{&r, &l};
    EXPECT_EQ(g.ckOnCmdBegin(CKCmdCircRX::kType, 0, &p), 0);
    g.ckOnCmdEnd(0, &p);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
}

// Undo of blanking gives every entity its own previous state: one already blanked stays
// blanked, a block's members come back as they were; redo blanks them all again.
TEST(AttrValue, BlankingUndoKeepsEachPreviousState) {
    for (double s : {1e-3, 1.0, 1e7}) {
        CZlBase db;
        tvtest::fillTransformDrawing(db, s);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        // Entity 2 and one member of the block are blanked beforehand. An undo that simply cleared
        // the bit on everything listed would make both visible and fail the comparison.
        g.ckGetEntAt(2)->SetBlankedBit();
        auto* blk = CZlBlock::s_ckAsBlock(g.ckGetEntAt(7));
        ASSERT_NE(blk, nullptr);
        blk->thisGrp()->ckGetEntAt(1)->SetBlankedBit();
        const DrawingShot before = copyShot(g);
        const CKIntAr list = listOf({0, 2, 7});
        ASSERT_EQ(g.ckCmdChxBlankAttr(&list, 1, 0), 1);
        // The total is 29. Entity 2 is recorded although blanking does not change it, and the
        // final 5 covers the three listed entities plus the two members of the block, whose states
        // are kept separately.
        EXPECT_EQ(db.thisCmdTree()->ckGetWriteOffset(), 8 + 4 * 3 + 4 + 5) << "three entities, two members";
        for (int i : {0, 2, 7})
            EXPECT_TRUE(g.ckGetEntAt(i)->IsBlanked());
        // Blanking a block reaches its members, which is why their earlier states must be in the
        // record as well.
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(blk->thisGrp()->ckGetEntAt(i)->IsBlanked());
        const DrawingShot after = copyShot(g);
        for (int round = 0; round < 2; ++round) {
            USHORT type = 0;
            ASSERT_TRUE(db.ckOnEditUndo(type));
            EXPECT_EQ(type, CKCmdBlankAttr::kType);
            EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
            EXPECT_TRUE(g.ckGetEntAt(2)->IsBlanked()) << "was blanked before";
            ASSERT_TRUE(db.ckOnEditRedo(type));
            EXPECT_EQ(diff(after, copyShot(g), 0.0), "");
        }
        // Unblanking everything undoes to the mixed states too.
        const CKIntAr all = listOf({0, 1, 2, 7});
        // This step starts from the state after the last redo, with entity 1 visible and the
        // others blanked. Its undo is therefore compared with the later shot, not with the one
        // taken first.
        ASSERT_EQ(g.ckCmdChxBlankAttr(&all, 0, 0), 1);
        EXPECT_FALSE(blk->thisGrp()->ckGetEntAt(1)->IsBlanked());
        USHORT type = 0;
        ASSERT_TRUE(db.ckOnEditUndo(type));
        EXPECT_EQ(diff(after, copyShot(g), 0.0), "");
    }
}

TEST(AttrValue, BlankingRefusalsAndFileFailures) {
    {
        CZlBase db;
        tvtest::fillTransformDrawing(db, 1.0);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        const DrawingShot before = copyShot(g);
        // Index 0 is valid and comes first, so the list has to be checked to its end before any
        // entity is blanked.
        const CKIntAr bad = listOf({0, 99});
        const CKIntAr empty;
        EXPECT_EQ(g.ckCmdChxBlankAttr(&bad, 1, 0), 0);
        EXPECT_EQ(g.ckCmdChxBlankAttr(&empty, 1, 0), 0);
        EXPECT_EQ(g.ckChxBlankAttr(bad.ckGetCn(), bad.ckGetData(), 1, nullptr), 0);
        EXPECT_EQ(db.ckGetCmdCn(), 0);
        EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
    }
    for (int64_t budget : {0, 6, 20}) {
        CZlBase db;
        tvtest::fillTransformDrawing(db, 1.0);
        auto file = std::make_unique<tvtest::FailingFile>();
        file->writeBudget = budget;
        db.thisCmdTree()->_ckSetFileForTests(std::move(file));
        CZlEntGrp& g = *db.thisEntGrpRoot();
        const DrawingShot before = copyShot(g);
        // A null list means the selection. Both edits run against the same limited file, and
        // neither may leave a partial change behind.
        EXPECT_EQ(g.ckCmdChxBlankAttr(nullptr, 1, 0), 0);
        EXPECT_EQ(changeRadius(g, 3.0, nullptr), 0);
        EXPECT_EQ(diff(before, copyShot(g), 0.0), "") << budget;
    }
    const CKIntAr list = listOf({1, 2, 7});
    for (bool atRedo : {false, true}) {
        // The helper needs only an edit that returns its result, so changeRadius, which opens and
        // closes its own step, fits as well as a command. The flag chooses whether the file fails
        // during the undo or the redo.
        tvtest::expectFailedReplayKeepsDrawing([&](CZlEntGrp& g) { return g.ckCmdChxBlankAttr(&list, 1, 0); },
                                               atRedo);
        tvtest::expectFailedReplayKeepsDrawing([&](CZlEntGrp& g) { return changeRadius(g, 3.0, &list); }, atRedo);
    }
}

} // namespace
