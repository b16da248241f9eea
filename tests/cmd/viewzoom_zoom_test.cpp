// Zoom all, zoom steps and their limits, zoom at the cursor, zoom to a rectangle, previous
// view and copying another view's transform.

#include "tests/cmd/viewzoom_support.h"

#include "cmd/app/cmd_ids.h"
#include "platform/msgbox.h"

#include <QString>

#include <climits>
#include <limits>

#include <string>
#include <vector>

using zoomtest::ZoomFixture;

namespace {

// The two ends of a line to add, or one point given twice.
struct Seg {
    tagDVT2D a, b;
};

struct ZoomAllCase {
    const char* name;
    std::vector<Seg> lines; // a == b: a point entity
    int cw, ch;             // client size
    double startScale;      // 0: no transform yet
    double scale;           // expected
    tagDVT2D centre;        // drawing point expected at the client centre
};

} // namespace

TEST_F(ZoomFixture, ZoomAllFitsTheAxesWithASizeAndKeepsAFiniteScale) {
    const std::vector<ZoomAllCase> cases = {
        {"empty drawing", {}, 800, 600, 0, 1.0, {0, 0}},
        {"empty drawing keeps no old scale", {}, 800, 600, 5, 1.0, {0, 0}},
        {"box", {{{0, 0}, {100, 50}}}, 800, 600, 0, 7.68, {50, 25}},
        {"tall", {{{0, 0}, {10, 1000}}}, 800, 600, 0, 0.568, {5, 500}},
        {"horizontal line: height 0", {{{-50, 5}, {150, 5}}}, 800, 600, 0, 3.84, {50, 5}},
        {"vertical line: width 0", {{{3, 0}, {3, 400}}}, 800, 600, 0, 1.42, {3, 200}},
        {"one point keeps the scale", {{{7, -3}, {7, -3}}}, 800, 600, 2.5, 2.5, {7, -3}},
        {"one point on a new view", {{{7, -3}, {7, -3}}}, 800, 600, 0, 1.0, {7, -3}},
        {"20 x 20 client keeps the scale", {{{0, 0}, {100, 50}}}, 20, 20, 4, 4, {50, 25}},
        {"32 x 32 client keeps the scale", {{{0, 0}, {100, 50}}}, 32, 32, 0.5, 0.5, {50, 25}},
        {"33 x 33 client", {{{0, 0}, {100, 50}}}, 33, 33, 0.5, 0.01, {50, 25}},
    };
    for (const ZoomAllCase& c : cases) {
        SCOPED_TRACE(c.name);
        clearDrawing();
        for (const Seg& s : c.lines) {
            // Equal ends become a point entity, which gives an extent without width and height.
            if (s.a.x == s.b.x && s.a.y == s.b.y) addPoint(s.a);
            else addLine(s.a, s.b);
        }
        // The client size decides the room: 32 x 32 leaves 0 pixels inside the margins, while 33 x
        // 33 leaves 1, so the scale is 1 / 100 = 0.01.
        setClient(c.cw, c.ch);
        // Clears the mark of a valid transform left by the case before; a start scale of 0 relies
        // on it.
        dc().m_uFlags &= ~1u;
        if (c.startScale > 0) setTransform(c.startScale, 11, 22);
        // Both thumbs start off the middle, so that finding them at 0 shows that zoom all centred
        // them.
        view->m_pHScroll->setValue(1234);
        view->m_pVScroll->setValue(-99);
        view->kZoomAll(0);
        ASSERT_TRUE(transformFinite());
        EXPECT_DOUBLE_EQ(dc().m_dScaleX, c.scale);
        EXPECT_DOUBLE_EQ(dc().m_dScaleY, -c.scale);
        // The centre is a whole pixel even when the client size is odd, so the expected device
        // point is taken from it and not from half the size.
        const CPoint mid = view->ckGetClientRect().CenterPoint();
        const tagDVT2D d = toDevice(c.centre);
        EXPECT_NEAR(d.x, mid.x, 1e-9);
        EXPECT_NEAR(d.y, mid.y, 1e-9);
        EXPECT_EQ(view->m_pHScroll->value(), 0);
        EXPECT_EQ(view->m_pVScroll->value(), 0);
        // Zoom all saves the view it replaces. The previous view command is therefore enabled just
        // when there was a transform to save.
        EXPECT_EQ(updateState(1407), c.startScale > 0 ? 1 : 0);
    }
}

// The construction line is far wider than the drawing but has the same centre (50, 25). Plain zoom
// all must ignore it and give 7.68; with construction lines the width is 2100 and the scale 768 /
// 2100.
TEST_F(ZoomFixture, ZoomConstructionLinesCountsThemOnlyWhenAsked) {
    addLine({0, 0}, {100, 50});
    // The command is disabled as long as the drawing has no construction line.
    EXPECT_EQ(updateState(ID_ZOOM_ALL_CLINE), 0);
    addLine({-1000, 25}, {1100, 25}, true);
    EXPECT_EQ(updateState(ID_ZOOM_ALL_CLINE), 1);
    ASSERT_TRUE(runCommand(ID_ZOOM_ALL));
    EXPECT_DOUBLE_EQ(dc().m_dScaleX, 7.68);
    ASSERT_TRUE(runCommand(ID_ZOOM_ALL_CLINE));
    EXPECT_DOUBLE_EQ(dc().m_dScaleX, 768.0 / 2100);
    const tagDVT2D d = toDevice({50, 25});
    EXPECT_NEAR(d.x, 400, 1e-9);
    EXPECT_NEAR(d.y, 300, 1e-9);
}

// Drawings from a thousandth of a millimetre to ten kilometres, near and far from the
// origin, degenerate ones included: zoom all leaves a finite transform that round-trips and
// shows the whole extent inside the margin.
TEST_F(ZoomFixture, ZoomAllStaysFiniteAtEveryScale) {
    // Sizes and places are combined so that the scale, the coordinates and the ratio between them
    // all reach extremes, such as 0.001 mm at a distance of 1e7 mm.
    for (double size : {1e-3, 1.0, 1e3, 1e7}) {
        for (double offset : {0.0, -3.5 * size, 1e7}) {
            for (int shape = 0; shape < 3; ++shape) {
                SCOPED_TRACE(std::to_string(size) + " at " + std::to_string(offset) + " shape " +
                             std::to_string(shape));
                clearDrawing();
                const tagDVT2D a{offset, offset / 2};
                // Shape 0 is a sloping line, shape 1 a horizontal line without height, and shape 2
                // a single point at a.
                const tagDVT2D b{offset + size, offset / 2 + (shape == 1 ? 0.0 : size / 3)};
                if (shape == 2) addPoint(a);
                else addLine(a, b);
                // A known scale for the point case, which has no size to fit and must keep 2.
                setTransform(2.0, 0, 0);
                view->kZoomAll(0);
                ASSERT_TRUE(transformFinite());
                if (shape == 2) {
                    EXPECT_DOUBLE_EQ(dc().m_dScaleX, 2.0);
                }
                for (const tagDVT2D& p : {a, b}) {
                    const tagDVT2D d = toDevice(p);
                    // For a point entity b is not part of the drawing, so the margin check does
                    // not apply to it. The round trip below has to hold for both points anyway.
                    if (shape != 2) {
                        // Far from the origin a tiny drawing is as exact as its coordinates.
                        const double tol = 1e-6 + 1e-14 * std::abs(offset) * dc().m_dScaleX;
                        // The margin of 16 pixels leaves 16 to 784 across and 16 to 584 down. If
                        // 0.001 mm at 1e7 is fitted to 768 pixels, the scale is 768000 and the
                        // tolerance grows to about 0.08 pixels.
                        EXPECT_GE(d.x, 16 - tol);
                        EXPECT_LE(d.x, 784 + tol);
                        EXPECT_GE(d.y, 16 - tol);
                        EXPECT_LE(d.y, 584 + tol);
                    }
                    const tagDVT2D back = toDrawing(d);
                    // Relative to the largest coordinate, because the precision of a double falls
                    // as the numbers grow; near the origin it stays at 1e-9.
                    const double tol = 1e-9 * std::max({1.0, std::abs(p.x), std::abs(p.y)});
                    EXPECT_NEAR(back.x, p.x, tol);
                    EXPECT_NEAR(back.y, p.y, tol);
                }
            }
        }
    }
}

namespace {

// One zoom step: start scale, ratio and direction, and the message expected if it is refused.
struct LimitCase {
    double start, ratio;
    bool in;
    const char* refusal; // null: the zoom happens
};

} // namespace

// The scale that would result is what counts. 16383 * 2 = 32766 is accepted and 20000 * 2 = 40000
// refused; at the small end 4e-240 / 2 = 2e-240 is accepted and 1e-240 refused. With ratio 0,
// zooming out divides by zero and gets the message for too large, while zooming in gives scale 0
// and the message for too small.
TEST_F(ZoomFixture, ZoomStepsStopAtTheLimitsWithAMessage) {
    const std::vector<LimitCase> cases = {
        {20000, 2, true, "これ以上は拡大できません。"},
        {32767, 1.5, true, "これ以上は拡大できません。"},
        {16383, 2, true, nullptr},
        {2e-240, 2, false, "これ以上は縮小できません。"},
        {4e-240, 2, false, nullptr},
        {1, 0, false, "これ以上は拡大できません。"}, // ratio 0: zoom out by infinity
        {1, 0, true, "これ以上は縮小できません。"},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + (c.in ? " in" : " out"));
        base()->m_env.m_dPanZoom = c.ratio;
        setTransform(c.start, 100, 200);
        // The recorder keeps the messages of earlier cases, so the number is taken before the
        // step.
        const size_t asked = boxes.requests().size();
        if (c.in) view->OnZoomIn();
        else view->OnZoomOut();
        if (c.refusal) {
            ASSERT_EQ(boxes.requests().size(), asked + 1);
            const plat::MessageBoxRequest& r = boxes.requests().back();
            EXPECT_EQ(r.text, QString::fromUtf8(c.refusal));
            EXPECT_EQ(r.caption, plat::applicationName());
            EXPECT_EQ(r.type, UINT(MB_OK | MB_ICONINFORMATION));
            // A refused step must leave scale and origin exactly as they were, hence the exact
            // comparison.
            EXPECT_EQ(dc().m_dScaleX, c.start);
            EXPECT_EQ(dc().m_dOrgX, 100);
        } else {
            EXPECT_EQ(boxes.requests().size(), asked);
            EXPECT_DOUBLE_EQ(dc().m_dScaleX, c.in ? c.start * c.ratio : c.start / c.ratio);
        }
    }
}

// A NaN fails any comparison with a limit. The step must then do nothing at all: no message, no
// change, and no previous view saved, which is why 1407 stays disabled.
TEST_F(ZoomFixture, AZoomRatioThatIsNoNumberLeavesTheView) {
    base()->m_env.m_dPanZoom = std::numeric_limits<double>::quiet_NaN();
    setTransform(3, 1, 2);
    view->OnZoomIn();
    view->OnZoomOut();
    EXPECT_EQ(dc().m_dScaleX, 3);
    EXPECT_EQ(dc().m_dOrgX, 1);
    EXPECT_TRUE(boxes.requests().empty());
    EXPECT_EQ(updateState(1407), 0);
}

// The main frame's wheel sets the zoom point in screen coordinates: the drawing point under it
// stays, at every scale and anywhere in the client area; without it the client centre stays.
TEST_F(ZoomFixture, ZoomAtTheCursorKeepsThePointUnderIt) {
    // With 1.5 the largest scale goes from 20000 to 30000 and back, which stays below the limit,
    // so no message may appear in the whole loop.
    base()->m_env.m_dPanZoom = 1.5;
    for (double scale : {1e-3, 1.0, 1e3, 2e4}) {
        for (double far : {0.0, 1e7}) {
            for (const CPoint at : {CPoint(0, 0), CPoint(799, 599), CPoint(123, 456), CPoint(400, 300)}) {
                SCOPED_TRACE(std::to_string(scale) + " far " + std::to_string(far) + " at " + std::to_string(at.x) +
                             "," + std::to_string(at.y));
                // Puts the drawing point (far, far) at the client centre.
                setTransform(scale, 400 - scale * far, 300 + scale * far);
                const tagDVT2D under = toDrawing(tagDVT2D{double(at.x), double(at.y)});
                for (bool in : {true, false}) {
                    const QPoint screen = view->mapToGlobal(QPoint(at.x, at.y));
                    // The point serves one zoom and is then dropped, as the check after the
                    // command shows, so it has to be set again before zooming out.
                    view->ckSetZoomPoint(CPoint(screen.x(), screen.y()), 1);
                    ASSERT_TRUE(runCommand(in ? ID_ZOOM_IN : ID_ZOOM_OUT));
                    EXPECT_EQ(view->ckIsZoomPointUsed(), 0);
                    ASSERT_TRUE(transformFinite());
                    const tagDVT2D d = toDevice(under);
                    // The tolerance grows with scale * far, the distance of the origin in pixels,
                    // because that is where the rounding comes from.
                    EXPECT_NEAR(d.x, at.x, 1e-6 * std::max(1.0, scale * far));
                    EXPECT_NEAR(d.y, at.y, 1e-6 * std::max(1.0, scale * far));
                }
                // One step in and one step out must cancel each other.
                EXPECT_NEAR(dc().m_dScaleX, scale, scale * 1e-12);
            }
        }
    }
    EXPECT_TRUE(boxes.requests().empty());
    setTransform(2, 10, 20);
    const tagDVT2D centre = toDrawing(tagDVT2D{400, 300});
    // No zoom point is set here, so the client centre is the fixed point and the scale goes from 2
    // to 2 * 1.5 = 3.
    view->OnZoomIn();
    EXPECT_DOUBLE_EQ(dc().m_dScaleX, 3);
    const tagDVT2D d = toDevice(centre);
    EXPECT_NEAR(d.x, 400, 1e-9);
    EXPECT_NEAR(d.y, 300, 1e-9);
}

namespace {

// A rectangle in device pixels with command 1405 to zoom in or 1406 to zoom out, and the expected
// return value and scale factor.
struct RectCase {
    int x1, y1, x2, y2;
    UINT id;
    int result;
    double factor;
    int hThumb; // INT_MIN: from the centre inside the extent
};

} // namespace

// Zooming in uses the factor min(800 / width, 600 / height), zooming out its inverse. A rectangle
// without width or height returns 0 and must leave the view alone.
TEST_F(ZoomFixture, ZoomRectBringsTheRectangleToTheCentre) {
    addLine({0, 0}, {1000, 500});
    const std::vector<RectCase> cases = {
        {100, 100, 100, 300, 1405, 0, 1, INT_MIN},    // zero width
        {100, 100, 300, 100, 1406, 0, 1, INT_MIN},    // zero height
        {100, 100, 300, 200, 1405, 1, 4, INT_MIN},    // min(800 / 200, 600 / 100)
        {300, 200, 100, 100, 1405, 1, 4, INT_MIN},    // corners either way
        {100, 100, 300, 200, 1406, 1, 0.25, INT_MIN}, // zoom out
        // Larger than the client; its centre x 1500 lies beyond the extent, which widens to it.
        {0, 0, 1600, 300, 1405, 1, 0.5, 32000},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " " + std::to_string(c.x2) + "," +
                     std::to_string(c.y2) + " " + std::to_string(c.id));
        // At scale 0.5 and origin (50, 400) the middle of the 1600 pixel rectangle is at (800 -
        // 50) / 0.5 = 1500, beyond the drawing's 1000.
        setTransform(0.5, 50, 400);
        const tagDVT2D centre = toDrawing(tagDVT2D{(c.x1 + c.x2) / 2.0, (c.y1 + c.y2) / 2.0});
        // A marker value: a refused rectangle must leave the thumb at 777.
        view->m_pHScroll->setValue(777);
        EXPECT_EQ(view->kZoomRect(c.x1, c.y1, c.x2, c.y2, c.id, 1), c.result);
        EXPECT_DOUBLE_EQ(dc().m_dScaleX, 0.5 * c.factor);
        if (!c.result) {
            EXPECT_EQ(dc().m_dOrgX, 50);
            EXPECT_EQ(view->m_pHScroll->value(), 777);
            continue;
        }
        const tagDVT2D d = toDevice(centre);
        EXPECT_NEAR(d.x, 400, 1e-9);
        EXPECT_NEAR(d.y, 300, 1e-9);
        // The thumbs follow the new centre against the drawing's extent.
        EXPECT_EQ(view->m_pHScroll->value(), c.hThumb != INT_MIN ? c.hThumb : int((centre.x - 500) * 64000 / 1000));
        EXPECT_EQ(view->m_pVScroll->value(), int((250 - centre.y) * 64000 / 500));
    }
    // The automation form takes drawing points.
    setTransform(1, 0, 600);
    // At scale 1 these points span 200 x 100 pixels, so the factor is 4 again. The last argument 0
    // zooms in, 1 zooms out.
    EXPECT_EQ(view->cxZoomRect({100, 100}, {300, 200}, 0), 1);
    EXPECT_DOUBLE_EQ(dc().m_dScaleX, 4);
    setTransform(1, 0, 600);
    EXPECT_EQ(view->cxZoomRect({100, 100}, {300, 200}, 1), 1);
    EXPECT_DOUBLE_EQ(dc().m_dScaleX, 0.25);
    EXPECT_EQ(view->cxZoomRect({100, 100}, {100, 200}, 0), 0);
}

TEST_F(ZoomFixture, PreviousViewSwapsBackAndForth) {
    EXPECT_EQ(updateState(1407), 0);
    // The command counts as handled even though it has nothing to go back to.
    EXPECT_TRUE(runCommand(1407)); // nothing saved: nothing happens
    EXPECT_FALSE(dc().kIsInitialized());
    // Saving without a transform marks the previous view invalid.
    view->ckBackupView();
    EXPECT_EQ(updateState(1407), 0);

    addLine({0, 0}, {100, 50});
    view->kZoomAll(0);
    const double scaleA = dc().m_dScaleX, oxA = dc().m_dOrgX, oyA = dc().m_dOrgY;
    tagDVT2D centreA;
    view->_ckGetViewCenterVt(centreA);
    // 800 / 200 and 600 / 150 are both 4, so the scale goes from 7.68 to 30.72; the zoom saves the
    // first view before it changes it.
    view->kZoomRect(0, 0, 200, 150, 1405, 1);
    const double scaleB = dc().m_dScaleX, oxB = dc().m_dOrgX;
    ASSERT_NE(scaleA, scaleB);
    EXPECT_EQ(updateState(1407), 1);
    ASSERT_TRUE(runCommand(1407));
    // The comparisons are exact because the saved values must come back as they were and not be
    // worked out again.
    EXPECT_EQ(dc().m_dScaleX, scaleA);
    EXPECT_EQ(dc().m_dScaleY, -scaleA);
    EXPECT_EQ(dc().m_dOrgX, oxA);
    EXPECT_EQ(dc().m_dOrgY, oyA);
    tagDVT2D centre;
    view->_ckGetViewCenterVt(centre);
    EXPECT_DOUBLE_EQ(centre.x, centreA.x);
    EXPECT_DOUBLE_EQ(centre.y, centreA.y);
    // Going back saves the view it leaves, so a second run returns to the zoomed view and a third
    // to the first one.
    ASSERT_TRUE(runCommand(1407));
    EXPECT_EQ(dc().m_dScaleX, scaleB);
    EXPECT_EQ(dc().m_dOrgX, oxB);
    ASSERT_TRUE(runCommand(1407));
    EXPECT_EQ(dc().m_dScaleX, scaleA);
}

TEST_F(ZoomFixture, CopyViewInfoTakesTheOtherTransform) {
    CZilView other;
    doc.AddView(&other);
    other.theKDC().kInit(12, 34, 5, -5);
    setTransform(2, 1, 2);
    // Copying saves this view's own transform first, so 1407 below brings back scale 2 and origin
    // 1.
    view->kCopyViewInfo(&other);
    EXPECT_EQ(dc().m_dScaleX, 5);
    EXPECT_EQ(dc().m_dScaleY, -5);
    EXPECT_EQ(dc().m_dOrgX, 12);
    EXPECT_EQ(dc().m_dOrgY, 34);
    ASSERT_TRUE(runCommand(1407));
    EXPECT_EQ(dc().m_dScaleX, 2);
    EXPECT_EQ(dc().m_dOrgX, 1);
    // The local view leaves the document before it is destroyed, as the document lives on in the
    // fixture.
    doc.RemoveView(&other);
}
