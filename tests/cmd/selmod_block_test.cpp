// The block member: kind, scale mode and scales through the bar, the detail scale's range,
// and block editing by a double click near the selected block.

#include "selmod_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/ops/edit/op_sel_block.h"
#include "db/core/line.h"
#include "db/special/block.h"

using selmodtest::SelModTest;

namespace {

class BlockTest : public SelModTest {
protected:
    // A block of two lines from (x, 1) to (x + 5, 2), added as one step.
    CZlBlock* addBlock(double x, int dimFix) {
        base()->ckOnCmdBegin(1, 0, nullptr);
        auto* blk = new CZlBlock(group());
        for (double y : {1.0, 2.0}) blk->thisGrp()->ckInc(new CZlLine(_CZlEntAttr(), {x, y}, {x + 5, y}), 1, 0, nullptr);
        blk->m_strName = QStringLiteral("B%1").arg(x);
        blk->coSetBlkDimFix(dimFix);
        group()->ckInc(blk, 1, 0, nullptr);
        base()->ckOnCmdEnd(1, nullptr);
        return blk;
    }
};

} // namespace

// Scale mode 1: a typed scale sets the dimension scale too; mode 0: only the scale, and the
// dimension scale's edit is disabled. Choosing "詳細図ﾌﾞﾛｯｸ" stores kind 2 and switches the bar to
// the detail scale, whose range refuses 100000.
TEST_F(BlockTest, ScaleModesKindAndDetailRange) {
    CZlBlock* a = addBlock(0, 1);
    CZlBlock* b = addBlock(20, 1);
    auto* op = dynamic_cast<CKOpSelBlock*>(selectEverything());
    ASSERT_NE(op, nullptr) << (current() ? current()->ckClassName() : "none");
    EXPECT_EQ(op->ckGetSheetTitleID(), 10630);
    showBar();
    ASSERT_TRUE(typeInBar(32, QStringLiteral("2")));
    for (CZlBlock* blk : {a, b}) {
        EXPECT_DOUBLE_EQ(blk->m_dZScale, 2.0);
        EXPECT_DOUBLE_EQ(blk->m_dScale, 2.0) << "the dimension scale follows in mode 1";
    }
    undoEdit();
    EXPECT_DOUBLE_EQ(a->m_dZScale, 1.0);
    EXPECT_DOUBLE_EQ(a->m_dScale, 1.0);
    // Mode 0.
    a->coSetBlkDimFix(0);
    b->coSetBlkDimFix(0);
    op = dynamic_cast<CKOpSelBlock*>(selectEverything());
    ASSERT_NE(op, nullptr);
    showBar();
    ASSERT_NE(barCtrl(33), nullptr);
    EXPECT_FALSE(barCtrl(33)->isEnabled());
    ASSERT_TRUE(typeInBar(32, QStringLiteral("3")));
    EXPECT_DOUBLE_EQ(a->m_dZScale, 3.0);
    EXPECT_DOUBLE_EQ(a->m_dScale, 1.0);
    // Kind: detail-drawing block.
    op = dynamic_cast<CKOpSelBlock*>(selectEverything());
    ASSERT_NE(op, nullptr);
    showBar();
    ASSERT_TRUE(keyInBar(43, Qt::Key_End));
    EXPECT_EQ(a->coGetBlkType(), 2);
    EXPECT_EQ(b->coGetBlkType(), 2);
    op = dynamic_cast<CKOpSelBlock*>(selectEverything());
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetSheetTitleID(), 10634);
    showBar();
    ASSERT_NE(barCtrl(34), nullptr) << "the detail table";
    EXPECT_EQ(barCtrl(32), nullptr);
    const double detail = a->coGetScaleD();
    answerBoxes(IDOK);
    typeInBar(34, QStringLiteral("100000"));
    EXPECT_DOUBLE_EQ(a->coGetScaleD(), detail);
}

// A double click on the selected block's box widened by 4 pixels starts block editing; farther
// away it does not.
TEST_F(BlockTest, DoubleClickNearTheBlockStartsBlockEditing) {
    CZlBlock* blk = addBlock(0, 0);
    setScale(4.0);
    auto* op = dynamic_cast<CKOpSelBlock*>(clickSelect({2.5, 1.0}));
    ASSERT_NE(op, nullptr) << (current() ? current()->ckClassName() : "none");
    CKDReg2D box;
    box.kPreReg();
    ASSERT_TRUE(blk->coGetBoxReg2D(&box, &view->theKDC()));
    // 3 pixels right of the box: inside the widened box.
    doubleClickAt({box.vmax.x + 0.75, (box.vmin.y + box.vmax.y) / 2});
    spin(50);
    EXPECT_TRUE(doc->IsBlkEditing());
}

TEST_F(BlockTest, DoubleClickFarFromTheBlockDoesNotEdit) {
    CZlBlock* blk = addBlock(0, 0);
    setScale(4.0);
    ASSERT_NE(dynamic_cast<CKOpSelBlock*>(clickSelect({2.5, 1.0})), nullptr);
    CKDReg2D box;
    box.kPreReg();
    ASSERT_TRUE(blk->coGetBoxReg2D(&box, &view->theKDC()));
    doubleClickAt({box.vmax.x + 3.0, (box.vmin.y + box.vmax.y) / 2});
    spin(50);
    EXPECT_FALSE(doc->IsBlkEditing());
}
