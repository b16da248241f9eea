// The interrupt rules with the line command waiting underneath and the zoom on top: return to
// the same step, replacement by level, right click and Escape, a parent ended with its
// interrupt, undo inside an interrupt and entities inserted before the parent's own.

#include "opint_support.h"

#include "cmd/ops/core/op_select.h"
#include "cmd/ops/core/op_view_int.h"
#include "cmd/ops/draw/op_in_line.h"
#include "db/core/base.h"

namespace {

using opint::IntTest;

// A command that records what its interrupt does to it.
class IntProbeOp : public CKOperate {
public:
    explicit IntProbeOp(std::vector<std::string>* log) : m_log(log) {}
    ~IntProbeOp() override { m_log->push_back("deleted"); }
    void ckSetStep(int n, int) override { m_log->push_back("step " + std::to_string(n)); }
    BOOL ckEndOperate(CKOperate*) override {
        m_log->push_back("end");
        delete this;
        return 1;
    }
    BOOL ckIsDbUndoFree() override { return undoFree; }
    int ckGetCmdEntCount() override { return entStart; }
    void ckOnCmdRedo(int n) override { m_log->push_back("redo " + std::to_string(n)); }
    void ckOnCmdUndo(int n) override { m_log->push_back("undo " + std::to_string(n)); }
    BOOL undoFree = 0;
    int entStart = -1;

private:
    std::vector<std::string>* m_log;
};

class InterruptTest : public IntTest {
protected:
    CKOpInLine* lineWithStart() {
        auto* line = startCmd<CKOpInLine>(1091);
        if (!line) return nullptr;
        clickAt({-40, -20});
        return line;
    }
    CKOpZoom* zoom() const { return dynamic_cast<CKOpZoom*>(current()); }
};

TEST_F(InterruptTest, ZoomOnTheLineReturnsToTheSameStep) {
    CKOpInLine* line = lineWithStart();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->ckGetPoint(), 1);
    const double before = view->theKDC().m_dScaleX;
    command(ID_ZOOM_RECT_IN);
    ASSERT_NE(zoom(), nullptr);
    EXPECT_EQ(zoom()->ckGetParentOp(), line);
    EXPECT_EQ(zoom()->ckGetInterruptType(), 4);
    clickAt({-20, -20});
    EXPECT_EQ(zoom()->ckGetPoint(), 1);
    clickAt({20, 20});
    EXPECT_EQ(zoom()->ckGetPoint(), 0);
    EXPECT_GT(view->theKDC().m_dScaleX, before * 2);
    // Right click at step 0: back to the line, same step, same start.
    clickAt({0, 0}, Qt::RightButton);
    spin(20);
    ASSERT_EQ(current(), line);
    EXPECT_EQ(line->ckGetPoint(), 1);
    EXPECT_DOUBLE_EQ(line->m_pvtPoint[0].x, -40);
    EXPECT_DOUBLE_EQ(line->m_pvtPoint[0].y, -20);
    EXPECT_EQ(doc->m_nCurrCmdID, 1091u);
    clickAt({10, 10});
    ASSERT_EQ(entityCount(), 1);
    EXPECT_DOUBLE_EQ(lineAt(0)->vs().x, -40);
}

TEST_F(InterruptTest, LevelsReplaceOrEnd) {
    CKOpInLine* line = lineWithStart();
    ASSERT_NE(line, nullptr);
    command(ID_ZOOM_RECT_IN);
    CKOpZoom* first = zoom();
    ASSERT_NE(first, nullptr);
    // The same zoom again is not started; the other zoom replaces it and keeps the parent.
    command(ID_ZOOM_RECT_IN);
    EXPECT_EQ(zoom(), first);
    command(ID_ZOOM_RECT_OUT);
    ASSERT_NE(zoom(), nullptr);
    EXPECT_EQ(zoom()->ckGetParentOp(), line);
    EXPECT_EQ(doc->m_nCurrCmdID, UINT(ID_ZOOM_RECT_OUT));
    // A level-1 interrupt ends the zoom and its parent; it finishes to the default command.
    auto* low = new CKOpInterupt;
    ASSERT_TRUE(doc->ckNewOpInterupt(low, 1500, doc, 0, 0, 0));
    ASSERT_EQ(current(), low);
    EXPECT_EQ(low->ckGetParentOp(), nullptr);
    clickAt({0, 0}, Qt::RightButton);
    spin(20);
    EXPECT_NE(dynamic_cast<CKOpSelect*>(current()), nullptr);
}

TEST_F(InterruptTest, EscapeReturnsThenLeaves) {
    CKOpInLine* line = lineWithStart();
    ASSERT_NE(line, nullptr);
    command(ID_ZOOM_RECT_IN);
    ASSERT_NE(zoom(), nullptr);
    clickAt({-20, -20});
    keyClick(Qt::Key_Escape);
    spin(20);
    ASSERT_EQ(current(), line);
    EXPECT_EQ(line->ckGetPoint(), 1);
    EXPECT_FALSE(view->m_bClipRect) << "the zoom's confinement ends with it";
    keyClick(Qt::Key_Escape);
    spin(20);
    EXPECT_NE(dynamic_cast<CKOpSelect*>(current()), nullptr);
}

TEST_F(InterruptTest, DeletedWhileLinkedEndsTheParentAtStepZero) {
    std::vector<std::string> log;
    auto* parent = new IntProbeOp(&log);
    {
        auto* intr = new CKOpInterupt;
        intr->ckSetParentOp(parent);
        EXPECT_EQ(intr->ckGetParentOp(), parent);
        delete intr;
    }
    EXPECT_EQ(log, (std::vector<std::string>{"step 0", "end", "deleted"}));
}

TEST_F(InterruptTest, UndoInsideFollowsTheParent) {
    // The line drew one segment; a zoom on top adds nothing.
    CKOpInLine* line = lineWithStart();
    ASSERT_NE(line, nullptr);
    clickAt({0, -20});
    ASSERT_EQ(entityCount(), 1);
    command(ID_ZOOM_RECT_IN);
    ASSERT_NE(zoom(), nullptr);
    EXPECT_FALSE(zoom()->ckIsUndoEnabled());
    command(ID_EDIT_UNDO);
    EXPECT_EQ(entityCount(), 1) << "the parent's segment is not the zoom's to undo";

    // Table: parent allows database undo, added entities, undo enabled.
    struct Case {
        BOOL free;
        bool add;
        bool undo, redo;
    } cases[] = {{0, false, false, false}, {1, false, true, true}, {0, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.free) * 10 + int(c.add));
        std::vector<std::string> log;
        auto* probe = new IntProbeOp(&log);
        probe->undoFree = c.free;
        start(probe);
        auto* intr = new CKOpInterupt;
        ASSERT_TRUE(doc->ckNewOpInterupt(intr, 1500, doc, 0, 0, 0));
        if (c.add) {
            ASSERT_TRUE(intr->ckIncCLineEnt(new CZlLine(CZlLine(), {0, 0}, {1, 1}), 0, nullptr));
        }
        EXPECT_EQ(bool(intr->ckIsUndoEnabled()), c.undo);
        EXPECT_EQ(bool(intr->ckIsRedoEnabled()), c.redo);
        if (c.add) {
            // Its own step undone: the parent hears of it, and the mark holds no more.
            command(ID_EDIT_UNDO);
            EXPECT_EQ(log.back(), "undo 1");
            EXPECT_FALSE(intr->ckIsUndoEnabled());
        }
        // Both end before the log goes.
        command(ID_TOOL_DEFAULT);
    }
}

TEST_F(InterruptTest, AddedEntitiesGoBeforeTheParentsOwn) {
    for (int k = 0; k < 3; ++k) addLine({0, double(k)}, {10, double(k)});
    struct Case {
        int entStart;
        int index;
        std::vector<std::string> told;
    } cases[] = {{1, 1, {"redo 1"}}, {-1, 3, {}}, {3, 3, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entStart);
        std::vector<std::string> log;
        auto* probe = new IntProbeOp(&log);
        probe->entStart = c.entStart;
        start(probe);
        auto* intr = new CKOpInterupt;
        ASSERT_TRUE(doc->ckNewOpInterupt(intr, 1500, doc, 0, 0, 0));
        const int cmds = base()->ckGetCmdCn();
        int index = -7;
        ASSERT_TRUE(intr->ckIncCLineEnt(new CZlLine(CZlLine(), {5, 5}, {6, 6}), 0, &index));
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(intr->m_nUndoMark, cmds);
        EXPECT_DOUBLE_EQ(lineAt(c.index)->vs().x, 5);
        EXPECT_EQ(log, c.told);
        command(ID_EDIT_UNDO);
        ASSERT_EQ(entityCount(), 3);
        command(ID_TOOL_DEFAULT);
    }
}

} // namespace
