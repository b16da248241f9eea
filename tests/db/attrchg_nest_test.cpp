// Edits that record their parts in the groups of nested blocks: unblanking everything and
// knot moves collected from several groups. One undo takes the whole step back and leaves
// the root group edited.

#include "tests/db/attrchg_support.h"

#include "db/edit/undo/cmd_knot.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/select/nav_state.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tvtest::copyShot;
using tvtest::diff;
using tvtest::DrawingShot;

// Entity 7 of the transform drawing must be a block, since the cast result is dereferenced
// unchecked. The reference is to the block's own group, so a change made through it changes the
// nested members themselves.
CZlEntGrp& members(CZlEntGrp& g) { return *CZlBlock::s_ckAsBlock(g.ckGetEntAt(7))->thisGrp(); }

TEST(AttrNest, UnblankEverythingIsOneStep) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        CZlBase db;
        tvtest::fillTransformDrawing(db, s);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        g.ckGetEntAt(2)->SetBlankedBit();
        members(g).ckGetEntAt(1)->SetBlankedBit();
        // The bits above were set directly, outside any recorded edit, so both groups run their
        // rebuild calls before the first shot is taken, the nested group ahead of the root that
        // holds it.
        for (CZlEntGrp* grp : {&members(g), &g}) {
            grp->ckReBuildGrpCnAr(1);
            grp->ckReGetReg2D(nullptr, 0);
        }
        const DrawingShot before = copyShot(g);
        ASSERT_EQ(g.ckCmdChxBlankAttrNest(0, 0), 1);
        EXPECT_FALSE(g.ckGetEntAt(2)->IsBlanked());
        EXPECT_FALSE(members(g).ckGetEntAt(1)->IsBlanked());
        EXPECT_EQ(db.thisEntGrp(), &g) << "back at the root";
        const DrawingShot after = copyShot(g);
        const int knots = db.ckGetCmdCn();
        // The second round shows that a redo leaves a step that can be undone again with the same
        // result.
        for (int round = 0; round < 2; ++round) {
            USHORT type = 0;
            ASSERT_TRUE(db.ckOnEditUndo(type));
            EXPECT_EQ(db.ckGetCmdCn(), 0) << "one step";
            EXPECT_EQ(db.thisEntGrp(), &g);
            EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
            ASSERT_TRUE(db.ckOnEditRedo(type));
            EXPECT_EQ(diff(after, copyShot(g), 0.0), "");
        }
        // Nothing blanked: nothing to do, nothing recorded.
        EXPECT_EQ(g.ckCmdChxBlankAttrNest(0, 0), 1);
        // The call returns 1 even with nothing to do, so only the count tells that no step was
        // added. The last redo had already brought it back to this value.
        EXPECT_EQ(db.ckGetCmdCn(), knots);
    }
}

TEST(AttrNest, KnotMovesOfSeveralGroupsAreOneStep) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        CZlBase db;
        tvtest::fillTransformDrawing(db, s);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        CoGrpEntKtAr knots;
        // Root entity 0 gives its knot 1 and nested entity 0 its knot 0; both go to the one
        // target, (-2, 3) at size 1. The checks below read the first line's end and the second
        // line's start.
        knots.coInc(&g, 0, 1);
        knots.coInc(&members(g), 0, 0);
        const tagDVT2D to{-2 * s, 3 * s};
        const DrawingShot before = copyShot(g);
        ASSERT_EQ(g.coCmdChxKnotVt(knots, &to, 0), 1);
        EXPECT_EQ(static_cast<CZlLine*>(g.ckGetEntAt(0))->ve().x, to.x);
        EXPECT_EQ(static_cast<CZlLine*>(members(g).ckGetEntAt(0))->vs().y, to.y);
        EXPECT_EQ(db.thisEntGrp(), &g);
        const DrawingShot after = copyShot(g);
        const int recorded = db.ckGetCmdCn();
        USHORT type = 0;
        ASSERT_TRUE(db.ckOnEditUndo(type));
        EXPECT_EQ(type, CKKnotMove::kType);
        EXPECT_EQ(db.ckGetCmdCn(), 0) << "one step";
        EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
        ASSERT_TRUE(db.ckOnEditRedo(type));
        EXPECT_EQ(diff(after, copyShot(g), 0.0), "");
        // A NURBS clip needs a NURBS curve: lines record nothing.
        EXPECT_EQ(g.coCmdChxKnotVt_Nurbs(knots, &to, 0), 0);
        // The redo restored the count, so an equal value here means the refused clip added
        // nothing.
        EXPECT_EQ(db.ckGetCmdCn(), recorded);
    }
}

} // namespace
