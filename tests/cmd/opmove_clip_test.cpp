// The clip command (1012) started from the main frame: a closed loop or an open trace picked
// with clicks, the clip run from its bar, and the modes that cut, erase, move or place copies,
// checked on the drawing and on undo.

#include "opmove_support.h"

#include "cmd/ops/edit/op_clip.h"
#include "db/edit/undo/undo_test_hook.h"
#include "tests/support/test_env.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace cliptest {

using movetest::MoveTest;

QString clipPrompt(CKOperate* op) {
    QString text;
    op->ckGetStepMessage(text);
    return text;
}

class MoveClipTest : public MoveTest {
protected:
    // A square (0,0)-(10,10) of four lines and a line y = 5 across it from x = -5 to 15.
    void SetUp() override {
        MoveTest::SetUp();
        if (HasFatalFailure()) return;
        addLine({0, 0}, {10, 0});
        addLine({10, 0}, {10, 10});
        addLine({10, 10}, {0, 10});
        addLine({0, 10}, {0, 0});
        addLine({-5, 5}, {15, 5});
        group()->ckExSelectAll(0, 0, 0, 0);
    }
    // The clip command on the closed loop of the square (contour not clipped), in the mode.
    CKOpClip* clipSquare(int mode, int kindCode = 111) {
        auto* op = run<CKOpClip>(1012);
        if (!op) return nullptr;
        op->m_nMode = mode;
        op->ckSetCmdValue(kindCode, 0, 0);
        clickAt({5, 0});
        EXPECT_TRUE(op->ckIsEnableTermpoint()) << "the loop of the square is picked";
        EXPECT_TRUE(clickBar(189));
        return op;
    }
    // The lines that lie on y = yy between x0 and x1 (both ends).
    int linesAt(double x0, double x1, double yy) {
        int n = 0;
        for (int i = 0; i < entityCount(); ++i)
            if (auto* l = lineAt(i)) {
                const double lo = std::min(l->vs().x, l->ve().x), hi = std::max(l->vs().x, l->ve().x);
                if (std::fabs(l->vs().y - yy) < 1e-9 && std::fabs(l->ve().y - yy) < 1e-9 && std::fabs(lo - x0) < 1e-9 &&
                    std::fabs(hi - x1) < 1e-9)
                    ++n;
            }
        return n;
    }
    bool selectedAt(double x0, double x1, double yy) {
        for (int i = 0; i < entityCount(); ++i)
            if (auto* l = lineAt(i); l && l->ckIsSelected()) {
                const double lo = std::min(l->vs().x, l->ve().x), hi = std::max(l->vs().x, l->ve().x);
                if (std::fabs(l->vs().y - yy) < 1e-9 && std::fabs(lo - x0) < 1e-9 && std::fabs(hi - x1) < 1e-9)
                    return true;
            }
        return false;
    }
};

TEST_F(MoveClipTest, CutLeavesTheInsidePieceSelected) {
    CKOpClip* op = clipSquare(0);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(linesAt(0, 10, 5), 1) << "the piece inside the square";
    EXPECT_EQ(linesAt(-5, 0, 5), 1);
    EXPECT_EQ(linesAt(10, 15, 5), 1);
    EXPECT_EQ(linesAt(-5, 15, 5), 0) << "the crossing line is cut";
    EXPECT_TRUE(selectedAt(0, 10, 5));
    EXPECT_EQ(op->ckGetPoint(), 0) << "ready for the next boundary";
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(MoveClipTest, EraseIsOneUndoStepWithTheCut) {
    const int steps = undoSteps(), count = entityCount();
    CKOpClip* op = clipSquare(3);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(linesAt(0, 10, 5), 0) << "the inside piece is erased";
    EXPECT_EQ(linesAt(-5, 0, 5), 1);
    op->ckReset(0);
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(entityCount(), count);
    EXPECT_EQ(linesAt(-5, 15, 5), 1) << "one undo restores the drawing";
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(MoveClipTest, MovePlacementsAreCumulativeAndBoundUndo) {
    CKOpClip* op = clipSquare(2);
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(clipPrompt(op), QStringLiteral("基準点を指定して下さい"));
    EXPECT_FALSE(op->ckIsUndoEnabled()) << "no placement yet";
    clickAt({0, 0});
    EXPECT_EQ(clipPrompt(op), QStringLiteral("移動先(点)を指定して下さい"));
    const int steps = undoSteps();
    clickAt({0, 0});
    EXPECT_EQ(undoSteps(), steps) << "a zero shift adds nothing";
    EXPECT_EQ(op->m_nPlaced, 0);
    clickAt({1, 1});
    clickAt({3, 3});
    clickAt({3, 4});
    EXPECT_EQ(linesAt(3, 13, 9), 1) << "moved by (1,1), (2,2) and (0,1)";
    EXPECT_EQ(op->m_nPlaced, 3);
    // A placement whose step cannot begin places nothing.
    ckFailUndoBeginsForTests(1);
    clickAt({10, 10});
    ckFailUndoBeginsForTests(0);
    EXPECT_EQ(op->m_nPlaced, 3);
    EXPECT_EQ(linesAt(3, 13, 9), 1);
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(op->ckIsUndoEnabled()) << k;
        keyClick(Qt::Key_Z, Qt::ControlModifier);
    }
    EXPECT_EQ(linesAt(0, 10, 5), 1) << "back where it was cut";
    EXPECT_FALSE(op->ckIsUndoEnabled()) << "refused until step 0";
    EXPECT_EQ(current(), op);
    keyClick(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(linesAt(1, 11, 6), 1) << "redo moves again";
    clickAt({5, 6});
    EXPECT_EQ(linesAt(5, 15, 11), 1) << "the next move goes on from the redone place";
}

TEST_F(MoveClipTest, CopyPlacementsComeFromTheBasePoint) {
    const int count = entityCount();
    CKOpClip* op = clipSquare(1);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(entityCount(), count) << "mode 1 does not cut the drawing";
    EXPECT_EQ(op->m_pieces.size(), 1u);
    clickAt({0, 0});
    clickAt({20, 0});
    clickAt({20, 0});
    EXPECT_EQ(linesAt(20, 30, 5), 2) << "two coincident copies";
    EXPECT_EQ(entityCount(), count + 2);
    setScale(8.0, {12, 5});
    moveTo({24, 2});
    view->repaint();
    EXPECT_TRUE(view->grab().toImage().save(tvtest::artifactPath(QStringLiteral("opclip_place.png"))));
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(entityCount(), count);
    EXPECT_FALSE(op->ckIsUndoEnabled());
    // A right click drops the pieces and returns to the boundary.
    clickAt({0, 0}, Qt::RightButton);
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_TRUE(op->m_pieces.empty());
}

// The drag drawing of the destination step: with the switch on (the Shift key) the clipped
// pieces are drawn where the click would place them, the line inside the square included;
// without it only the frame of their extent follows the pointer. Nothing is placed by moving.
TEST_F(MoveClipTest, DragDrawingShowsThePiecesAtThePointer) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        CKOpClip* op = clipSquare(mode, 112);
        ASSERT_NE(op, nullptr);
        const int count = entityCount();
        clickAt({0, 0});
        ASSERT_EQ(op->ckGetPoint(), 2);
        setScale(8.0, {20, 5});
        // Of 12 points along the line y = yy from x = 20 to 30, those within a pixel of ink.
        auto inked = [&](double yy) {
            view->repaint();
            const QImage& screen = view->ckGetScreenImage();
            const QColor bg = screen.pixelColor(toView({20, 18}));
            int n = 0;
            for (int k = 2; k < 14; ++k) {
                const QPoint p = toView({20 + 10.0 * k / 16, yy});
                bool ink = false;
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy) ink |= screen.pixelColor(p + QPoint(dx, dy)) != bg;
                n += ink;
            }
            return n;
        };
        moveTo({20, 0});
        EXPECT_EQ(inked(5), 0) << "the frame alone";
        EXPECT_GE(inked(10), 11) << "the frame's top";
        keyClick(Qt::Key_Shift);
        ASSERT_TRUE(_CKMVar::sm_bDragDraw);
        EXPECT_TRUE(op->ckIsDragDraw());
        moveTo({20, 0});
        EXPECT_GE(inked(5), 11) << "the inside line at the pointer";
        EXPECT_GE(inked(10), 11) << "the frame and the top edge, not cancelling each other";
        if (mode == 1) {
            EXPECT_TRUE(view->grab().toImage().save(tvtest::artifactPath(QStringLiteral("opclip_drag_draw.png"))));
        }
        EXPECT_EQ(entityCount(), count);
        EXPECT_EQ(linesAt(20, 30, 5), 0) << "nothing placed by moving";
        clickAt({20, 0});
        EXPECT_FALSE(_CKMVar::sm_bDragDraw) << "the placement ends the drag drawing";
        EXPECT_EQ(linesAt(20, 30, 5), 1);
        keyClick(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(linesAt(20, 30, 5), 0);
        clickAt({0, 0}, Qt::RightButton);
    }
}

// A picked loop follows the square's lines: the path tracks depend on entities until the clip
// has run and emptied them.
TEST_F(MoveClipTest, PickedTracksFollowEntities) {
    auto* op = run<CKOpClip>(1012);
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(111, 0, 0);
    EXPECT_FALSE(group()->ckIsDependentPtrkGrp());
    clickAt({5, 0});
    ASSERT_TRUE(op->ckIsEnableTermpoint());
    EXPECT_TRUE(group()->ckIsDependentPtrkGrp());
    ASSERT_TRUE(clickBar(189));
    EXPECT_FALSE(group()->ckIsDependentPtrkGrp());
}

TEST_F(MoveClipTest, KindsMethodsAndPrompts) {
    auto* op = run<CKOpClip>(1012);
    ASSERT_NE(op, nullptr);
    struct Case {
        int code;     // option codes applied in turn
        int kind;
        int selMode;
        const char16_t* prompt;
    };
    const Case cases[] = {
        {110, 0, 5, u"始点を指定して下さい"},       {122, 0, 10, u"要素を指定して下さい"},
        {124, 0, 4, u"解除要素を指定して下さい"},   {111, 1, 7, u"輪郭要素を指定して下さい"},
        {124, 1, 7, u"解除ﾙｰﾌﾟを指定して下さい"}, {122, 1, 9, u"座標を指定して下さい"},
        {112, 2, 9, u"座標を指定して下さい"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        op->ckSetCmdValue(c.code, 0, 0);
        EXPECT_EQ(op->ckGetKind(), c.kind);
        EXPECT_EQ(op->ckGetSelMethod(), c.selMode);
        EXPECT_EQ(clipPrompt(op), QString::fromUtf16(c.prompt));
    }
    // Code 3 keeps the contour choice; code 4 sets it.
    op->ckSetCmdValue(3, 0, 0);
    EXPECT_EQ(op->ckGetKind(), 0);
    op->ckSetCmdValue(3, 1, 0);
    EXPECT_EQ(op->ckGetKind(), 2);
    op->ckSetCmdValue(4, 0, 0);
    EXPECT_EQ(op->ckGetKind(), 1);
    op->ckSetCmdValue(116, 0, 0);
    EXPECT_EQ(op->m_nFilter, 1);
}

TEST_F(MoveClipTest, OpenTraceByOneEntity) {
    auto* op = run<CKOpClip>(1012);
    ASSERT_NE(op, nullptr);
    op->m_nMode = 3;
    op->ckSetCmdValue(110, 0, 0);
    op->ckSetCmdValue(122, 0, 0);
    const int count = entityCount();
    clickAt({-3, 5});
    ASSERT_TRUE(op->ckIsEnableTermpoint()) << "the crossing line is the trace";
    ASSERT_TRUE(clickBar(189));
    // The line itself is the trace and nothing crosses it into pieces: the erase takes it.
    EXPECT_EQ(linesAt(-5, 15, 5), 0);
    EXPECT_TRUE(doc->IsModified());
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(entityCount(), count);
    EXPECT_EQ(linesAt(-5, 15, 5), 1) << "one undo brings back the erased trace, and only that";
    EXPECT_EQ(linesAt(0, 10, 0), 1);
}

} // namespace cliptest
