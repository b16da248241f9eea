// The move and copy command runs in every open drawing: the drawing holding the selection is
// the source; a second drawing follows the source's prompt and cursor and ignores clicks until
// the source has its base point. The copies into the second drawing wait for the
// cross-drawing edits: until then a destination clicked there changes neither drawing.

#include "opmove_support.h"

#include "cmd/ops/core/op_select.h"

namespace {

using movetest::MoveTest;

class MoveDocsTest : public MoveTest {
protected:
    void SetUp() override {
        MoveTest::SetUp();
        if (HasFatalFailure()) return;
        // A: two selected lines. B: one selected line.
        idx = addSelectedLines({{{1, 1}, {3, 2}}, {{-2, 0}, {-2, 4}}});
        openSecond();
        if (HasFatalFailure()) return;
        addSelectedLines({{{40, 40}, {50, 40}}});
        useWindow(viewA);
    }
    CKOpMove* opIn(CZilDoc* d) const { return dynamic_cast<CKOpMove*>(d->ckGetOperate()); }
    QString promptOf(CKOperate* op) const {
        QString text;
        op->ckGetStepMessage(text);
        return text;
    }
    CZlLine* lineIn(CZilDoc* d, int i) const { return dynamic_cast<CZlLine*>(d->thisEntGrp()->ckGetEntAt(i)); }
    std::vector<int> idx;
};

TEST_F(MoveDocsTest, EveryDrawingRunsTheCommandWithTheSelectionsRule) {
    struct Case {
        UINT id;
        int selectedInB; // after the start
    };
    // 1031 leaves the other drawings' selections; 1051 clears them.
    const Case cases[] = {{1031, 1}, {1051, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CKOpMove* a = run(c.id);
        ASSERT_NE(a, nullptr);
        CKOpMove* b = opIn(docB);
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(a->ckIsOtherDoc());
        EXPECT_TRUE(b->ckIsOtherDoc());
        EXPECT_EQ(b->ckGetSourceMove(), a);
        EXPECT_EQ(docB->thisEntGrp()->ckGetSelCn(), c.selectedInB);
        EXPECT_EQ(a->ckGetSourceState(), 0) << "no base point yet";
        EXPECT_FALSE(b->ckIsPmodeEnabled());
    }
}

TEST_F(MoveDocsTest, ClicksInTheOtherDrawingWaitForTheSource) {
    CKOpMove* a = run(1051);
    ASSERT_NE(a, nullptr);
    CKOpMove* b = opIn(docB);
    ASSERT_NE(b, nullptr);
    const int stepsA = docA->ckGetDBase()->ckGetCmdCn(), stepsB = docB->ckGetDBase()->ckGetCmdCn();
    // Before the base point: the click in B is ignored.
    useWindow(viewB);
    clickAt({30, 30});
    EXPECT_EQ(b->ckGetPoint(), 0);
    EXPECT_EQ(promptOf(b), QStringLiteral("基準点を指定して下さい"));
    EXPECT_EQ(docB->thisEntGrp()->ckGetEntCn(), 1);
    // The base point in A: B shows the source's prompt and cursor and takes clicks.
    useWindow(viewA);
    clickAt({0, 0});
    ASSERT_EQ(a->ckGetPoint(), 1);
    EXPECT_EQ(a->ckGetSourceState(), 1);
    EXPECT_TRUE(b->ckIsPmodeEnabled());
    EXPECT_EQ(promptOf(b), QStringLiteral("移動先(点)を指定して下さい"));
    EXPECT_EQ(b->ckGetCursorID(), a->ckGetCursorID());
    // The destination in B: the cross-drawing move is not built yet, so neither drawing
    // changes and no step is recorded.
    useWindow(viewB);
    clickAt({30, 30});
    EXPECT_EQ(b->ckGetPoint(), 1);
    EXPECT_EQ(docB->thisEntGrp()->ckGetEntCn(), 1);
    EXPECT_EQ(docA->thisEntGrp()->ckGetEntCn(), 2);
    EXPECT_NEAR(lineIn(docA, 0)->vs().x, 1, 1e-9);
    EXPECT_EQ(docA->ckGetDBase()->ckGetCmdCn(), stepsA);
    EXPECT_EQ(docB->ckGetDBase()->ckGetCmdCn(), stepsB);
    EXPECT_EQ(opIn(docA), a) << "A stays the source";
}

TEST_F(MoveDocsTest, NoSelectionInTheSourceIgnoresClicksElsewhere) {
    CKOpMove* a = run(1031);
    ASSERT_NE(a, nullptr);
    clickAt({0, 0});
    ASSERT_EQ(a->ckGetSourceState(), 1);
    docA->thisEntGrp()->ckExSelectAll(0, 0, 0, 0);
    EXPECT_EQ(a->ckGetSourceState(), 0) << "nothing selected";
    useWindow(viewB);
    CKOpMove* b = opIn(docB);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->ckIsPmodeEnabled());
    const int count = docB->thisEntGrp()->ckGetEntCn();
    clickAt({30, 30});
    EXPECT_EQ(docB->thisEntGrp()->ckGetEntCn(), count);
    EXPECT_EQ(b->ckGetPoint(), 0);
}

TEST_F(MoveDocsTest, RightClicksInTheOtherDrawingStepTheSourceBackAndEndIt) {
    CKOpMove* a = run(1051);
    ASSERT_NE(a, nullptr);
    clickAt({0, 0});
    ASSERT_EQ(a->ckGetPoint(), 1);
    useWindow(viewB);
    CKOpMove* b = opIn(docB);
    ASSERT_NE(b, nullptr);
    clickAt({30, 30}, Qt::RightButton);
    EXPECT_EQ(a->ckGetPoint(), 0) << "the source dropped its base point";
    EXPECT_EQ(b->ckGetPoint(), 0);
    clickAt({30, 30}, Qt::RightButton);
    spin(30);
    // Both drawings are back at the default command; A's selection is cleared.
    EXPECT_NE(dynamic_cast<CKOpSelect*>(docA->ckGetOperate()), nullptr);
    EXPECT_NE(dynamic_cast<CKOpSelect*>(docB->ckGetOperate()), nullptr);
    EXPECT_EQ(docA->thisEntGrp()->ckGetSelCn(), 0);
}

} // namespace
