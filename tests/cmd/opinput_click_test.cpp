// The exclusive-or input model through the view: clicks snapped by the point mode, the Ctrl
// lock, Alt, refused clicks, the snap cursors and a double click.

#include "opinput_support.h"

#include "db/core/env.h"

#include <cmath>

namespace opinput {

namespace {

void expectNear(const tagDVT2D& got, const tagDVT2D& want, double tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

} // namespace

// The lock after the first point keeps the larger offset from it; equal offsets go vertical.
// Checked at several scales of the drawing, with the first point away from the origin.
TEST_F(InputTest, CtrlLocksToTheLargerOffsetFromTheBasePoint) {
    _CKMVar::sm_iPmode = 0;
    struct Case {
        double dx, dy;
        tagDVT2D want; // in units of the offset
    } const cases[] = {{10, 3, {10, 0}}, {3, 10, {0, 10}}, {5, 5, {0, 5}}, {-10, 3, {-10, 0}}, {3, -10, {0, -10}},
                       {-5, -5, {0, -5}}};
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        // Four pixels per offset unit, the view centred on the first point.
        const tagDVT2D first{7 * scale, -3 * scale};
        setScale(4.0 / scale, first);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " offset " << c.dx << "," << c.dy);
            PointOp* op = startPoints();
            clickAt(first);
            const tagDVT2D p{first.x + c.dx * scale, first.y + c.dy * scale};
            clickAt(p, Qt::LeftButton, Qt::ControlModifier);
            ASSERT_EQ(op->points.size(), 2u);
            expectNear(op->points[1], {first.x + c.want.x * scale, first.y + c.want.y * scale}, 1e-9 * std::max(1.0, scale));
            // Without Ctrl the pointer is taken as it is.
            clickAt(p);
            ASSERT_EQ(op->points.size(), 3u);
            expectNear(op->points[2], p, 1e-9 * std::max(1.0, scale));
        }
    }
}

// Clicks on the axes give coordinates of +0, with and without rounding to the snap grid
// (a -0 would survive into the drawing and its files).
TEST_F(InputTest, PointsOnTheAxesHaveNoNegativeZero) {
    _CKMVar::sm_iPmode = 0;
    for (DWORD snap : {DWORD(0), DWORD(1)}) {
        SCOPED_TRACE(testing::Message() << "snap rounding " << snap);
        base()->m_env.m_dwSnapSw = snap;
        PointOp* op = startPoints();
        const tagDVT2D clicks[] = {{0, 0}, {25, 0}, {-25, 0}, {0, 12}, {0, -12}};
        for (const tagDVT2D& p : clicks) clickAt(p);
        ASSERT_EQ(op->points.size(), std::size(clicks));
        for (size_t i = 0; i < std::size(clicks); ++i) {
            SCOPED_TRACE(i);
            expectNear(op->points[i], clicks[i], 1e-9);
            if (clicks[i].x == 0.0) {
                EXPECT_EQ(op->points[i].x, 0.0);
                EXPECT_FALSE(std::signbit(op->points[i].x));
            }
            if (clicks[i].y == 0.0) {
                EXPECT_EQ(op->points[i].y, 0.0);
                EXPECT_FALSE(std::signbit(op->points[i].y));
            }
        }
    }
    base()->m_env.m_dwSnapSw = 0;
}

// Ctrl before any point has no base: the point is taken where it is.
TEST_F(InputTest, CtrlAtTheFirstPointLocksNothing) {
    _CKMVar::sm_iPmode = 0;
    PointOp* op = startPoints();
    clickAt({10, 3}, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(op->points.size(), 1u);
    expectNear(op->points[0], {10, 3}, 1e-9);
}

// Which modes accept a click where nothing can be snapped: free points in the automatic mode
// only when allowed, the grid and the last point always, the others never; a refused click
// draws the band again and enters nothing. With Alt nothing snaps and every click counts.
TEST_F(InputTest, ClicksWithNothingToSnapByModeAndAlt) {
    struct Case {
        int mode;
        int free;
        bool accepted;
    } const cases[] = {{0, 0, true},  {1, 1, true},  {1, 0, false}, {2, 1, false}, {3, 0, true},
                       {4, 1, false}, {5, 1, false}, {6, 1, false}, {7, 1, false}, {8, 1, false},
                       {9, 0, true},  {10, 1, false}, {11, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " free " << c.free);
        _CKMVar::sm_iPmode = c.mode;
        _CKMVar::sm_bAutoOptFree = c.free;
        PointOp* op = startPoints();
        moveTo({20, 20});
        const int drawsBefore = op->draws;
        clickAt({20, 20});
        EXPECT_EQ(op->points.size(), c.accepted ? 1u : 0u);
        if (!c.accepted) {
            EXPECT_GT(op->draws, drawsBefore);
        }
        clickAt({30, 20}, Qt::LeftButton, Qt::AltModifier);
        ASSERT_EQ(op->points.size(), c.accepted ? 2u : 1u);
        expectNear(op->points.back(), {30, 20}, 1e-9);
    }
}

// Near the end of a line the existing-point mode snaps to it; Alt takes the pointer instead.
TEST_F(InputTest, AltSwitchesSnappingOff) {
    addLine({0, 0}, {40, 0});
    _CKMVar::sm_iPmode = 2;
    PointOp* op = startPoints();
    clickAt({41, 1});
    ASSERT_EQ(op->points.size(), 1u);
    expectNear(op->points[0], {40, 0}, 1e-9);
    clickAt({41, 1}, Qt::LeftButton, Qt::AltModifier);
    ASSERT_EQ(op->points.size(), 2u);
    expectNear(op->points[1], {41, 1}, 1e-9);
}

// The cursor of a move: found (7019) except in the grid mode, else 7014 before the first
// point and 7018 after; the snap-area variants of the region switch; without snapping the
// command's own cursor.
TEST_F(InputTest, SnapCursorsOfAMove) {
    addLine({0, 0}, {40, 0});
    struct Case {
        int mode, regSw, regSize;
        tagDVT2D at;
        UINT before, after; // before the first point, after it
    } const cases[] = {
        {3, 0, 1, {41, 1}, 7014, 7018},  {3, 1, 0, {41, 1}, 7027, 7026},  {3, 1, 2, {41, 1}, 7022, 7024},
        {3, 1, 1, {41, 1}, 7014, 7018},  {3, 1, 5, {41, 1}, 7014, 7018},  {2, 0, 1, {41, 1}, 7019, 7019},
        {2, 1, 1, {90, 90}, 7014, 7018}, {2, 1, 0, {90, 90}, 7027, 7026}, {0, 1, 0, {41, 1}, 7013, 7015},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " switch " << c.regSw << " size " << c.regSize);
        _CKMVar::sm_iPmode = c.mode;
        _CKMVar::sm_bPmodeRegSw = c.regSw;
        _CKMVar::sm_iPmodeRegSize = c.regSize;
        _CKMVar::sm_bAutoOptFree = 1;
        PointOp* op = startPoints();
        moveTo(c.at);
        EXPECT_EQ(view->ckGetCursorID(), c.before);
        clickAt({20, 30}, Qt::LeftButton, Qt::AltModifier);
        ASSERT_EQ(op->ckGetPoint(), 1);
        moveTo(c.at);
        EXPECT_EQ(view->ckGetCursorID(), c.after);
    }
}

// A quick double click enters one point; the second press reaches the command as a double
// click only.
TEST_F(InputTest, QuickDoubleClickEntersOnePoint) {
    _CKMVar::sm_iPmode = 0;
    PointOp* op = startPoints();
    doubleClickAt({12, 8});
    spin(20);
    EXPECT_EQ(op->points.size(), 1u);
    EXPECT_EQ(op->doubleClicks, 1);
}

// The document's cursor setting swaps 7014 and 7018 for the snap-area size; the navigation's
// "no point" cursor 7032 only where the navigation asks for it.
TEST_F(InputTest, RegionCursorTable) {
    struct Case {
        int sw, size, id;
        int doc, navi;
    } const cases[] = {{1, 0, 7014, 7027, 7027}, {1, 2, 7014, 7022, 7022}, {1, 0, 7018, 7026, 7026},
                       {1, 2, 7018, 7024, 7024}, {1, 0, 7032, 7032, 7034}, {1, 2, 7032, 7032, 7033},
                       {1, 1, 7014, 7014, 7014}, {1, 3, 7032, 7032, 7032}, {0, 0, 7014, 7014, 7014},
                       {1, 0, 7019, 7019, 7019}, {1, 2, 7013, 7013, 7013}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << " " << c.size << " " << c.id);
        _CKMVar::sm_bPmodeRegSw = c.sw;
        _CKMVar::sm_iPmodeRegSize = c.size;
        EXPECT_EQ(ckPmodeRegCursorID(c.id, 0), c.doc);
        EXPECT_EQ(ckPmodeRegCursorID(c.id, 1), c.navi);
        doc->kSetCursor(UINT(c.id));
        EXPECT_EQ(view->ckGetCursorID(), UINT(c.doc));
    }
}

// Events to a command whose view has gone are refused and change nothing.
TEST_F(InputTest, ClickWithoutALiveViewIsRefused) {
    _CKMVar::sm_iPmode = 0;
    PointOp* op = startPoints();
    CZilView other;
    op->m_pView = &other; // not a view of the document
    EXPECT_EQ(op->ckOnLButtonDown(0, 10, 10, &other), 0);
    EXPECT_EQ(op->ckOnMouseMove(0, 10, 10, &other), 0);
    EXPECT_EQ(op->ckSnapClickPoint(0, 10, 10, 1), 0);
    EXPECT_TRUE(op->points.empty());
    op->m_pView = nullptr;
}

} // namespace opinput
