// The annotation scale command (1013) and the centre scroll (1409) through the drawing window,
// the bar and the main frame's command road.

#include "opmove_support.h"

#include "cmd/ops/core/op_doc.h"
#include "cmd/ops/draw/op_in_line.h"
#include "cmd/ops/edit/op_mdf_annotate.h"
#include "db/special/block.h"
#include "db/text/atext.h"

#include <QWidget>

namespace {

using movetest::MoveTest;

// Width follows height and the rest is fixed, so the texts made here differ in size only by the
// height the tests compare.
_CZlFont font(double h) {
    _CZlFont f;
    f.m_vtDir = {1.0, 0.0};
    f.m_dHeight = h;
    f.m_dWidth = h;
    f.m_dSlant = 1.5707963267948966;
    f.m_byPlace = 1;
    return f;
}

class AnnotateTest : public MoveTest {
protected:
    void TearDown() override {
        // The switch is static and outlives both the command and the fixture. Left at 1, it would
        // let a later test scale texts inside blocks where it expects them untouched.
        _CKMVar::sm_bAnnScaleBlkElm = 0;
        MoveTest::TearDown();
    }
    // A free text (entity 0, height 2) and a block holding a text of height 3 (entity 1),
    // both selected.
    void addTexts() {
        base()->ckOnCmdBegin(1, 0, nullptr);
        auto* t = new CZlAText(_CZlEntAttr(), {0, 0}, font(2.0), QStringLiteral("A"));
        t->m_wLayer = 1;
        group()->ckInc(t, 1, 0, nullptr);
        // The inner text goes into the block's own group, not the drawing's, so the drawing gains
        // one entity here and the block lands at index 1. The height helpers below depend on this
        // order.
        auto* blk = new CZlBlock(group());
        auto* inner = new CZlAText(_CZlEntAttr(), {10, 0}, font(3.0), QStringLiteral("B"));
        inner->m_wLayer = 1;
        blk->thisGrp()->ckInc(inner, 1, 0, nullptr);
        blk->m_wLayer = 1;
        group()->ckInc(blk, 1, 0, nullptr);
        base()->ckOnCmdEnd(1, nullptr);
        group()->ckIncSel(0, 1);
    }
    double freeHeight() const { return static_cast<CZlAText*>(entity(0))->m_font.m_dHeight; }
    double blockHeight() const {
        // Reads the text through the block on each call, so the value is current after a scaling
        // or an undo.
        CZlBlock* b = CZlBlock::s_ckAsBlock(entity(1));
        return static_cast<CZlAText*>(b->thisGrp()->ckGetEntAt(0))->m_font.m_dHeight;
    }
};

TEST_F(AnnotateTest, EachClickMultipliesOnceAndTheSwitchReachesBlocks) {
    addTexts();
    auto* op = run<CKOpMdfAnnotate>(1013);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_dFactor, 2.0);
    QString text;
    op->ckGetStepMessage(text);
    EXPECT_EQ(text, QStringLiteral("倍率を入力して下さい"));
    // Counted after the texts are added, so the difference checked below comes from the two clicks
    // alone, one step each.
    const int steps = undoSteps();
    clickAt({20, 20});
    clickAt({25, 20});
    EXPECT_EQ(freeHeight(), 8.0) << "2 applied twice";
    EXPECT_EQ(blockHeight(), 3.0) << "the switch is off: texts inside blocks keep their size";
    EXPECT_EQ(undoSteps(), steps + 2);
    EXPECT_TRUE(doc->IsModified());
    // A factor typed into the bar applies at once.
    ASSERT_TRUE(typeBar(31, QStringLiteral("0.5")));
    // The factor multiplies the current height, not the original one: 8 × 0.5 = 4.
    EXPECT_EQ(freeHeight(), 4.0);
    // Refused factors change nothing.
    answerBoxes(IDOK);
    for (const char* bad : {"0", "1e16"}) {
        ASSERT_TRUE(typeBar(31, QString::fromLatin1(bad)));
        // The last accepted factor stays in force, and the click further down relies on it.
        EXPECT_EQ(op->m_dFactor, 0.5) << bad;
        EXPECT_EQ(freeHeight(), 4.0) << bad;
    }
    // Value 120 switches the block elements on.
    op->ckSetCmdValue(120, 0, 0);
    EXPECT_EQ(_CKMVar::sm_bAnnScaleBlkElm, 1);
    CCmdUI ui;
    op->ckUpdateCmdUI(120, &ui);
    clickAt({20, 20});
    // The kept factor 0.5 takes the free text from 4 to 2.
    EXPECT_EQ(freeHeight(), 2.0);
    EXPECT_NE(blockHeight(), 3.0) << "with the switch on the block's text is scaled";
    // A single undo must bring back both heights, so the free text and the block's text have to be
    // scaled within the same step.
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(freeHeight(), 4.0);
    EXPECT_EQ(blockHeight(), 3.0);
}

TEST_F(AnnotateTest, NothingScalableRecordsNothing) {
    addSelectedLines({{{0, 0}, {5, 5}}});
    // The menu offers the command only for a selection that can be scaled: started directly.
    ASSERT_TRUE(doc->ckNewOpCommand(1013, doc, 0));
    auto* op = dynamic_cast<CKOpMdfAnnotate*>(current());
    ASSERT_NE(op, nullptr);
    // Taken after the line is added, so only a step recorded by the click could change the count.
    const int steps = undoSteps();
    clickAt({20, 20});
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(MoveTest, CentreScrollCentresOnTheClickAndReturns) {
    addSelectedLines({{{1, 1}, {3, 2}}});
    CKOpMove* move = run(1051);
    ASSERT_NE(move, nullptr);
    // Gives the move its base point, the state that has to survive the interruption.
    clickAt({0, 0});
    tvui::SendMessage(frame, WM_COMMAND, 1409, 0);
    spin(0);
    auto* centre = dynamic_cast<CKOpCenterScroll*>(current());
    ASSERT_NE(centre, nullptr);
    QString text;
    centre->ckGetStepMessage(text);
    EXPECT_EQ(text, QStringLiteral("表示の中心とする位置を指定して下さい"));
    const tagDVT2D target{60, -40};
    clickAt(target);
    spin(20);
    const CRect client = view->ckGetClientRect();
    // Converted after the scroll, so the target is measured in the new view. Halving the client
    // size in integers drops half a pixel when it is odd, hence the tolerance of one.
    const QPoint at = toView(target);
    EXPECT_LE(std::abs(at.x() - client.Width() / 2), 1);
    EXPECT_LE(std::abs(at.y() - client.Height() / 2), 1);
    // Comparing pointers proves that the same command object resumes, not a fresh move that would
    // have lost its point.
    EXPECT_EQ(current(), move) << "back to the interrupted command";
    EXPECT_EQ(move->ckGetPoint(), 1) << "its base point kept";
}

} // namespace
