// The drag drawing of the move command: with drag drawing on, the selection itself is drawn
// through the transform at the pointer on every overlay repaint; without it the frame alone.

#include "opmove_support.h"

#include "tests/support/test_env.h"

#include <QImage>

namespace {

using movetest::MoveTest;

class MoveDragDrawTest : public MoveTest {
protected:
    // Of 12 points inside the segment a-b (clear of its ends), those within a pixel of ink.
    int inkedAlong(const QImage& screen, const QColor& bg, tagDVT2D a, tagDVT2D b) const {
        int cn = 0;
        const int n = 16;
        for (int k = 2; k < n - 2; ++k) {
            const QPoint p = toView({a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n});
            bool ink = false;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) ink |= screen.pixelColor(p + QPoint(dx, dy)) != bg;
            cn += ink;
        }
        return cn;
    }
};

TEST_F(MoveDragDrawTest, SelectionFollowsThePointerOnlyWhileDragDrawing) {
    addSelectedLines({{{1, 1}, {3, 2}}, {{-2, 0}, {-2, 4}}});
    setScale(8.0, {15, -8});
    CKOpMove* op = run(1031);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    const tagDVT2D a{31, -19}, b{33, -18}; // the first line moved by (30, -20)
    for (int drag : {0, 1}) {
        SCOPED_TRACE(drag);
        _CKMVar::sm_bDragDraw = drag;
        moveTo({30, -20});
        view->repaint();
        const QImage& screen = view->ckGetScreenImage();
        const QColor bg = screen.pixelColor(toView({10, -40}));
        if (drag) {
            EXPECT_TRUE(view->grab().toImage().save(tvtest::artifactPath(QStringLiteral("opmove_drag_draw.png"))));
            EXPECT_GE(inkedAlong(screen, bg, a, b), 11) << "the moved line is drawn";
        } else {
            EXPECT_EQ(inkedAlong(screen, bg, a, b), 0) << "the frame alone";
        }
    }
    // The selection itself has not moved.
    EXPECT_NEAR(lineAt(0)->vs().x, 1, 1e-12);
    EXPECT_EQ(entityCount(), 2);
}

} // namespace
