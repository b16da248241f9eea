// The clip scroll and the partial zoom over a waiting line command: confinement, the zoom
// rectangle in the overlay, the 2-pixel minimum and the right click.

#include "opint_support.h"

#include "cmd/app/view.h"
#include "cmd/ops/core/op_view_int.h"
#include "cmd/ops/draw/op_in_line.h"
#include "tests/support/test_env.h"

namespace {

// Starts view commands on top of a line command that already holds its first point, and drives
// them through real clicks and moves on the view. Tests get the line from waitingLine, issue the
// view command and cast current() to its type before going on. Where a test leaves the view
// command, it compares current() with the kept line pointer and expects the line still at one
// point, so an interrupt must neither replace the waiting command nor feed it clicks.
class ViewIntTest : public opint::IntTest {
protected:
    // Null when the command did not start, so callers assert before use. The click enters one
    // point, hence the later ckGetPoint() of 1.
    CKOpInLine* waitingLine() {
        auto* line = startCmd<CKOpInLine>(1091);
        if (line) clickAt({-40, -20});
        return line;
    }
};

TEST_F(ViewIntTest, ZoomRectangleTooThinStaysAtTheSecondCorner) {
    CKOpInLine* line = waitingLine();
    ASSERT_NE(line, nullptr);
    command(ID_ZOOM_RECT_OUT);
    auto* zoom = dynamic_cast<CKOpZoom*>(current());
    ASSERT_NE(zoom, nullptr);
    const double scale = view->theKDC().m_dScaleX;
    // Kept in pixels so that the offsets below are exact screen distances at whatever scale the
    // view has.
    const QPoint a = toView({-20, -20});
    clickAtPixel(a);
    EXPECT_TRUE(view->m_bClipRect) << "the pointer is confined while dragging";
    // 1 pixel wide, and 1 pixel high: nothing.
    for (QPoint b : {a + QPoint(1, 40), a + QPoint(40, 1)}) {
        // A refused corner leaves the step at 1, so the next try still measures from a.
        clickAtPixel(b);
        EXPECT_EQ(zoom->ckGetPoint(), 1);
        EXPECT_EQ(view->theKDC().m_dScaleX, scale);
    }
    // 2 pixels each way zooms (out).
    clickAtPixel(a + QPoint(40, 30));
    EXPECT_EQ(zoom->ckGetPoint(), 0);
    EXPECT_LT(view->theKDC().m_dScaleX, scale);
    EXPECT_FALSE(view->m_bClipRect);
}

TEST_F(ViewIntTest, RightClickDropsTheRectangleThenReturns) {
    CKOpInLine* line = waitingLine();
    ASSERT_NE(line, nullptr);
    spin(20);
    const QImage clean = view->ckGetScreenImage().copy();
    command(ID_ZOOM_RECT_IN);
    auto* zoom = dynamic_cast<CKOpZoom*>(current());
    ASSERT_NE(zoom, nullptr);
    clickAt({-30, 30});
    // Two moves make the rectangle be redrawn once; a remnant of the first would fail the final
    // image comparison.
    moveTo({25, -15});
    moveTo({30, -20});
    const QImage drawn = view->ckGetScreenImage().copy();
    EXPECT_NE(drawn, clean) << "the rectangle is shown";
    drawn.save(tvtest::artifactPath(QStringLiteral("opint_zoom_rectangle.png")));
    clickAt({30, -20}, Qt::RightButton);
    spin(20);
    ASSERT_EQ(current(), zoom);
    EXPECT_EQ(zoom->ckGetPoint(), 0);
    EXPECT_FALSE(view->m_bClipRect);
    const QImage after = view->ckGetScreenImage();
    EXPECT_TRUE(after == clean) << "drawing and removing the rectangle leaves the image as it was";
    clickAt({30, -20}, Qt::RightButton);
    spin(20);
    ASSERT_EQ(current(), line);
    EXPECT_EQ(line->ckGetPoint(), 1);
}

TEST_F(ViewIntTest, ScrollConfinesAndReleases) {
    CKOpInLine* line = waitingLine();
    ASSERT_NE(line, nullptr);
    command(1408);
    auto* scroll = dynamic_cast<CKOpScroll*>(current());
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->ckGetInterruptType(), 3);
    EXPECT_EQ(scroll->ckGetParentOp(), line);
    EXPECT_EQ(scroll->ckGetCursorID(), 7006);
    // Clicks alternate between confining and releasing. The odd count ends confined, which the
    // edge push below needs.
    struct Step {
        bool confined;
        int cursor;
        UINT prompt;
    } steps[] = {{true, 7007, 10920}, {false, 7006, 10850}, {true, 7007, 10920}};
    for (const Step& s : steps) {
        clickAt({0, 0});
        EXPECT_EQ(bool(view->m_bClipRect), s.confined);
        EXPECT_EQ(view->m_iClipCursor != 0, s.confined);
        EXPECT_EQ(scroll->ckGetCursorID(), s.cursor);
        EXPECT_EQ(scroll->ckGetStepMessageID(), s.prompt);
    }
    EXPECT_EQ(entityCount(), 0) << "no point is entered";
    // Pushing the confined pointer against the right edge scrolls.
    const double ox = view->theKDC().m_dOrgX;
    const CRect client = view->ckGetClientRect();
    moveToPixel(QPoint(client.right - 40, client.Height() / 2));
    // From 40 pixels inside to the last pixel column, a 39-pixel move to the right.
    moveToPixel(QPoint(client.right - 1, client.Height() / 2));
    EXPECT_NE(view->theKDC().m_dOrgX, ox);
    // A right click releases and finishes, back to the line.
    clickAt({0, 0}, Qt::RightButton);
    spin(20);
    EXPECT_FALSE(view->m_bClipRect);
    ASSERT_EQ(current(), line);
    EXPECT_EQ(line->ckGetPoint(), 1);
}

} // namespace
