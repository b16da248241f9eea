// The move and copy command runs in every open drawing: the drawing holding the selection is
// the source; a second drawing follows the source's prompt and cursor and ignores clicks until
// the source has its base point. A destination clicked there copies the source's selection
// into it (a move also deletes it from the source, each drawing recording its own step).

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
    EXPECT_EQ(docA->thisEntGrpRoot()->ckGetEntCn(), 2);
    EXPECT_EQ(docA->ckGetDBase()->ckGetCmdCn(), stepsA);
    EXPECT_EQ(docB->ckGetDBase()->ckGetCmdCn(), stepsB);
}

// The destination clicked in the other drawing, plain and with the drag drawing (Shift): the
// copy adds the selection there, the move also takes it out of the source; each drawing
// records its own step, undone apart.
struct CrossRow {
    UINT id;
    bool shift;
};

class MoveDocsCrossTest : public MoveDocsTest, public testing::WithParamInterface<CrossRow> {};

TEST_P(MoveDocsCrossTest, DestinationInTheOtherDrawingTakesTheSelection) {
    const CrossRow row = GetParam();
    const bool move = row.id == 1051;
    CKOpMove* a = run(row.id);
    ASSERT_NE(a, nullptr);
    const int stepsA = docA->ckGetDBase()->ckGetCmdCn(), stepsB = docB->ckGetDBase()->ckGetCmdCn();
    clickAt({0, 0});
    ASSERT_EQ(a->ckGetPoint(), 1);
    useWindow(viewB);
    moveTo({25, 25});
    // Shift switches the drag drawing on.
    if (row.shift) keyClick(Qt::Key_Shift);
    ASSERT_EQ(_CKMVar::sm_bDragDraw != 0, row.shift);
    moveTo({28, 28});
    clickAt({30, 30});
    spin(30);
    CZlEntGrp* b = docB->thisEntGrpRoot();
    ASSERT_EQ(b->ckGetEntCn(), 3);
    // In selection order, moved by the click minus the base point.
    auto* first = dynamic_cast<CZlLine*>(b->ckGetEntAt(1));
    auto* second = dynamic_cast<CZlLine*>(b->ckGetEntAt(2));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(first->vs().x, 31, 1e-9);
    EXPECT_NEAR(first->vs().y, 31, 1e-9);
    EXPECT_NEAR(second->ve().x, 28, 1e-9);
    EXPECT_NEAR(second->ve().y, 34, 1e-9);
    EXPECT_EQ(docB->ckGetDBase()->ckGetCmdCn(), stepsB + 1);
    EXPECT_EQ(docA->thisEntGrpRoot()->ckGetEntCn(), move ? 0 : 2);
    EXPECT_EQ(docA->ckGetDBase()->ckGetCmdCn(), stepsA + (move ? 1 : 0));
    EXPECT_TRUE(docB->IsModified());
    EXPECT_EQ(docA->IsModified(), move);
    // Undone apart: the receiver first, the source keeps its state; then the source.
    USHORT type = 0;
    ASSERT_TRUE(docB->ckGetDBase()->ckOnEditUndo(type));
    EXPECT_EQ(b->ckGetEntCn(), 1);
    EXPECT_EQ(docA->thisEntGrpRoot()->ckGetEntCn(), move ? 0 : 2);
    if (move) {
        ASSERT_TRUE(docA->ckGetDBase()->ckOnEditUndo(type));
        EXPECT_EQ(docA->thisEntGrpRoot()->ckGetEntCn(), 2);
        EXPECT_NEAR(lineIn(docA, 0)->vs().x, 1, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MoveDocsCrossTest,
                         testing::Values(CrossRow{1051, false}, CrossRow{1051, true}, CrossRow{1031, false},
                                         CrossRow{1031, true}),
                         [](const testing::TestParamInfo<CrossRow>& info) {
                             return std::string(info.param.id == 1051 ? "Move" : "Copy") +
                                    (info.param.shift ? "Drag" : "Plain");
                         });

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
