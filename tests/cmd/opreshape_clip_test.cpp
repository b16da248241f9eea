// Partial erase (1020) and partial edit (1021): start point, entity, end point; the stretch
// between erased in one undo step; Ctrl-clicks mask and unmask (so does the back step); an end on the start marks
// nothing; the edit cuts a circle's piece out and changes its radius through the bar.

#include "opreshape_support.h"

#include "cmd/ops/edit/op_clip_ent.h"
#include "db/core/arc.h"

namespace {

using reshapetest::ReshapeTest;
using reshapetest::kPi;
using reshapetest::lineIs;

TEST_F(ReshapeTest, PartialEraseLeavesTwoLinesAndUndoesInOne) {
    addLine({0, 0}, {10, 0});
    auto* op = startRow<CKOpClipEnt>(ID_EDIT_CLIPENT_DEL);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_bErase, 1);
    const int steps = undoSteps();
    clickAt({3, 0});
    EXPECT_EQ(op->ckGetPoint(), 1);
    clickAt({5, 0});
    EXPECT_EQ(op->ckGetPoint(), 2);
    EXPECT_FALSE(op->ckIsUndoEnabled());
    clickAt({7, 0});
    EXPECT_EQ(op->ckGetPoint(), 0);
    ASSERT_EQ(entityCount(), 2);
    EXPECT_GE(findLine({0, 0}, {3, 0}), 0);
    EXPECT_GE(findLine({7, 0}, {10, 0}), 0);
    undo();
    EXPECT_EQ(undoSteps(), steps);
    ASSERT_EQ(entityCount(), 1);
    EXPECT_TRUE(lineIs(entity(0), {0, 0}, {10, 0}));
}

TEST_F(ReshapeTest, PartialEraseCtrlMasksAndAnEndOnTheStartIsIgnored) {
    const int line = addLine({0, 0}, {10, 0});
    auto* op = startRow<CKOpClipEnt>(ID_EDIT_CLIPENT_DEL);
    ASSERT_NE(op, nullptr);
    clickAt({3, 0});
    clickAt({5, 0}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(entity(line)->IsSelMasked());
    EXPECT_EQ(op->ckGetPoint(), 1);
    // A masked entity cannot be traced.
    clickAt({6, 0});
    EXPECT_EQ(op->ckGetPoint(), 1);
    // A second Ctrl-click unmasks it; the mask goes on again for the back step to clear.
    clickAt({4.5, 0}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(entity(line)->IsSelMasked());
    clickAt({7, 0}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(entity(line)->IsSelMasked());
    // The back step from the entity step clears every mask.
    clickAt({6.5, 1}, Qt::RightButton);
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_FALSE(entity(line)->IsSelMasked());
    clickAt({3, 0});
    clickAt({5.5, 0});
    EXPECT_EQ(op->ckGetPoint(), 2);
    // The end point on the start point: the trace does not advance.
    clickAt({3, 0});
    EXPECT_EQ(op->ckGetPoint(), 2);
    EXPECT_EQ(entityCount(), 1);
}

TEST_F(ReshapeTest, PartialEditShowsAndChangesTheCutCirclePiecesRadius) {
    addCircle({5, 5}, 3.0);
    auto* op = startRow<CKOpClipEnt>(ID_EDIT_CLIPENT_MOD);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_bErase, 0);
    clickAt({8, 5});
    clickAt({5, 8});
    clickAt({2, 5});
    ASSERT_EQ(op->ckGetPoint(), 3);
    ASSERT_EQ(entityCount(), 2);
    CZlEnt* piece = op->ckGetTargetEnt();
    ASSERT_NE(piece, nullptr);
    ASSERT_EQ(piece->ckType(), 4);
    // The upper half is the piece.
    tagDVT2D mid[4]{};
    ASSERT_GT(piece->ckGetMiddleVts(mid), 0);
    EXPECT_TRUE(reshapetest::near(mid[0], {5, 8}, 1e-9));
    // The sheet offers the circle page and the attribute page under the edit's title.
    int count = 0, show = -1;
    const int* pages = nullptr;
    EXPECT_EQ(op->ckGetPropSheetID(&count, &pages, &show), 10618);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(pages[0], 10005);
    EXPECT_EQ(pages[1], 10002);
    double* r = op->ckGetSelCircR(1);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(*r, 3.0, 1e-12);
    showBar(op);
    ASSERT_TRUE(typeBar(164, QStringLiteral("4")));
    piece = op->ckGetTargetEnt();
    ASSERT_NE(piece, nullptr);
    EXPECT_NEAR(static_cast<CZlArc*>(piece)->r, 4.0, 1e-12);
    keepViewPng("reshape_partial_edit_radius.png");
    // Undo waits for the end of the edit, which a click makes.
    EXPECT_FALSE(op->ckIsUndoEnabled());
    clickAt({12, 12});
    EXPECT_EQ(op->ckGetPoint(), 0);
    undo();
    ASSERT_EQ(entityCount(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(arcAt(i)->r, 3.0, 1e-12);
    undo();
    ASSERT_EQ(entityCount(), 1);
    EXPECT_EQ(entity(0)->ckType(), 3);
}

} // namespace
