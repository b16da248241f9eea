// The rectangle command (1096) through clicks and the option bar, checked in the database.

#include "opfigure_support.h"

#include "cmd/ops/draw/op_in_circle.h"
#include "cmd/ops/draw/op_in_ct_polygon.h"
#include "cmd/ops/draw/op_in_rect.h"
#include "db/core/ent_grp.h"
#include "db/geom/mvar.h"

#include <cmath>
#include <random>

namespace {

using figuretest::FigureTest;
using figuretest::Segment;
using figuretest::dist;

using curvetest::kPi;

// Fixture for the rectangle tests. expectCorners looks at the four newest lines, so it has to be
// called before anything else is added or undone.
class RectTest : public FigureTest {
protected:
    void SetUp() override {
        FigureTest::SetUp();
        if (HasFatalFailure()) return;
        setScale(4.0, {40.0, 10.0});
    }
    // Expects the last four lines to be the rectangle with these corners, in this order.
    void expectCorners(const std::vector<tagDVT2D>& corners, double tol = 1e-9) {
        // Also keeps the start index below from going negative. A fatal failure in this helper
        // ends the helper and not the test that called it.
        ASSERT_GE(entityCount(), 4);
        const std::vector<Segment> lines = linesFrom(entityCount() - 4);
        ASSERT_EQ(lines.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(lines[i].a.x, corners[i].x, tol);
            EXPECT_NEAR(lines[i].a.y, corners[i].y, tol);
            // The end of each line must be the next corner, with index 3 going back to 0. This
            // checks the order and direction of the lines as well as their positions, so a
            // rectangle drawn the other way round fails.
            EXPECT_NEAR(lines[i].b.x, corners[(i + 1) % 4].x, tol);
            EXPECT_NEAR(lines[i].b.y, corners[(i + 1) % 4].y, tol);
        }
    }
};

TEST_F(RectTest, RowMakesTheCommandWithItsTextsAndBar) {
    auto* op = startRow<CKOpInRect>(1096);
    ASSERT_NE(op, nullptr);
    QString name, mode;
    op->ckGetCmdName(name);
    op->ckGetModeName(mode);
    EXPECT_EQ(name, QStringLiteral("直線"));
    EXPECT_EQ(mode, QStringLiteral("矩形"));
    EXPECT_EQ(prompt(op), QStringLiteral("対角点(１点目)を指定して下さい"));
    EXPECT_EQ(op->ckGetPopupMenuID(), 460u);
    for (int id : {91, 52, 61, 172, 171, 174}) EXPECT_NE(ctrl(id), nullptr) << id;
    clickAt({0, 0});
    EXPECT_EQ(prompt(op), QStringLiteral("対角点(２点目)を指定して下さい"));
}

TEST_F(RectTest, ClicksMakeFourLinesInOneUndoStep) {
    // (30, 40) points at 53 degrees and (-30, -20) at 214, both near enough to a diagonal to be
    // taken as the opposite corner. (100, 10) at 5.7 degrees is not, so Shift is needed. The
    // corners run from the first click along x, to the second click, then back along y.
    const struct {
        const char* what;
        tagDVT2D second;
        Qt::KeyboardModifiers mods;
        std::vector<tagDVT2D> corners;
    } cases[] = {
        {"diagonal direction: opposite corners", {30, 40}, {}, {{0, 0}, {30, 0}, {30, 40}, {0, 40}}},
        {"to the lower left: still opposite corners", {-30, -20}, {}, {{0, 0}, {-30, 0}, {-30, -20}, {0, -20}}},
        {"Shift: opposite corners though not diagonal", {100, 10}, Qt::ShiftModifier,
         {{0, 0}, {100, 0}, {100, 10}, {0, 10}}},
        {"Shift to the upper left", {-60, 5}, Qt::ShiftModifier, {{0, 0}, {-60, 0}, {-60, 5}, {0, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = entityCount();
        auto* op = startRow<CKOpInRect>(1096);
        ASSERT_NE(op, nullptr);
        clickAt({0, 0});
        // The pointer is moved with the same keys held before the click, as in real use.
        moveTo(c.second, c.mods);
        clickAt(c.second, Qt::LeftButton, c.mods);
        ASSERT_EQ(entityCount(), before + 4);
        expectCorners(c.corners);
        EXPECT_EQ(op->ckGetPoint(), 0);
        undo();
        EXPECT_EQ(entityCount(), before);
    }
}

TEST_F(RectTest, SideThenHeight) {
    auto* op = startRow<CKOpInRect>(1096);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    clickAt({100, 10});
    // 5.7 degrees is no diagonal: the two points are the first side.
    ASSERT_EQ(entityCount(), 0);
    ASSERT_EQ(op->ckGetPoint(), 2);
    EXPECT_EQ(prompt(op), QStringLiteral("高さ(幅)を指定して下さい"));
    EXPECT_NEAR(op->m_dWidth, std::hypot(100, 10), 1e-9);
    EXPECT_NEAR(op->m_dAngle, std::atan2(10, 100) * 180 / kPi, 1e-9);
    // A click on the side's line gives no height.
    clickAt({50, 5});
    // The point (50, 5) lies on the line from (0, 0) to (100, 10), so the height would be zero.
    // The click is passed over and the next one can still give it.
    EXPECT_EQ(entityCount(), 0);
    // About 20 to the left of the side.
    const tagDVT2D third{-2, 19.75};
    clickAt(third);
    ASSERT_EQ(entityCount(), 4);
    const double L = std::hypot(100, 10);
    const tagDVT2D u{100 / L, 10 / L}, n{-u.y, u.x};
    // As the side starts at the origin, the cross product of its unit vector with the click is the
    // signed distance from it, positive to the left: 0.995 * 19.75 + 0.0995 * 2 is about 19.85.
    // The far corners are then the near ones moved by H along n.
    const double H = u.x * third.y - u.y * third.x;
    EXPECT_NEAR(H, 20, 0.2);
    expectCorners({{0, 0}, {100, 10}, {100 + H * n.x, 10 + H * n.y}, {H * n.x, H * n.y}}, 1e-9);
    undo();
    EXPECT_EQ(entityCount(), 0);
}

TEST_F(RectTest, FixedSizeAndAngleWithOneClickAtEachReference) {
    // Width 50, height 20, angle 30: the click lies at the reference position.
    const struct {
        int pos;
        double fx, fy; // where the click lies on the rectangle, in its own frame (0..1)
    } rows[] = {{0, 0, 1}, {1, 0, 0.5}, {2, 0, 0}, {3, 0.5, 1}, {4, 0.5, 0.5}, {5, 0.5, 0}, {6, 1, 1}, {7, 1, 0.5}, {8, 1, 0}};
    auto* op = startRow<CKOpInRect>(1096);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(typeBar(172, "50"));
    ASSERT_TRUE(typeBar(171, "20"));
    ASSERT_TRUE(typeBar(174, "30"));
    // Width, height and angle are all fixed, so the command needs no diagonal and its prompt asks
    // for a position instead.
    EXPECT_TRUE(op->m_bWidthFix && op->m_bHeightFix && op->m_bAngleFix);
    EXPECT_EQ(prompt(op), QStringLiteral("矩形の位置を指定して下さい"));
    const double a = 30 * kPi / 180;
    const tagDVT2D u{std::cos(a), std::sin(a)}, n{-u.y, u.x};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.pos);
        // One position from the button's menu, the others by value commands 160-168.
        if (r.pos == 1) {
            ASSERT_TRUE(pickFromButton(61, r.pos));
        } else {
            op->ckSetCmdValue(160 + r.pos, 0, 0);
            spin(0);
        }
        EXPECT_EQ(op->m_nBasePos, r.pos);
        const int before = entityCount();
        const tagDVT2D P{10, 5};
        clickAt(P);
        ASSERT_EQ(entityCount(), before + 4);
        // Steps back from the click to the rectangle's first corner. For position 4 that is 25
        // along u and 10 along n, which puts c0 at about (-6.65, -16.16) for the click at (10, 5).
        const tagDVT2D c0{P.x - r.fx * 50 * u.x - r.fy * 20 * n.x, P.y - r.fx * 50 * u.y - r.fy * 20 * n.y};
        const auto at = [&](double w, double h) { return tagDVT2D{c0.x + w * u.x + h * n.x, c0.y + w * u.y + h * n.y}; };
        expectCorners({c0, at(50, 0), at(50, 20), at(0, 20)}, 1e-9);
        if (r.pos == 4) {
            // Centred on the click.
            double cx = 0, cy = 0;
            // Each corner starts one of the four lines, so the mean of the starts is the centre.
            for (const Segment& s : linesFrom(entityCount() - 4)) cx += s.a.x / 4, cy += s.a.y / 4;
            EXPECT_NEAR(cx, P.x, 1e-9);
            EXPECT_NEAR(cy, P.y, 1e-9);
        }
    }
    undo();
    // Nine rectangles were placed and one undo takes back the last, leaving eight of four lines
    // each.
    EXPECT_EQ(entityCount(), 4 * 8);
}

TEST_F(RectTest, FixingWidthAndAngleInStepOneAsksForTheHeight) {
    auto* op = startRow<CKOpInRect>(1096);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    ASSERT_EQ(op->ckGetPoint(), 1);
    ASSERT_TRUE(typeBar(172, "40"));
    // A width without an angle does not settle the side, so the command goes on waiting. The typed
    // angle completes it, and step 2 follows without another click.
    EXPECT_EQ(op->ckGetPoint(), 1);
    ASSERT_TRUE(typeBar(174, "90"));
    EXPECT_EQ(op->ckGetPoint(), 2);
    EXPECT_EQ(prompt(op), QStringLiteral("高さ(幅)を指定して下さい"));
    // The side runs up from the first click; a click 15 to its right gives the height.
    clickAt({15, 20});
    ASSERT_EQ(entityCount(), 4);
    // The height is measured across the side, so the y of 20 in the click has no effect. The click
    // to the right of an upward side puts the far corners at x 15, and the list still starts with
    // the side itself.
    expectCorners({{0, 0}, {0, 40}, {15, 40}, {15, 0}}, 1e-9);
}

TEST_F(RectTest, AngleAndWidthFixedTakeTheSideFromTheFirstClick) {
    auto* op = startRow<CKOpInRect>(1096);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(typeBar(172, "30"));
    ASSERT_TRUE(typeBar(174, "0"));
    clickAt({5, 5});
    // The side is known from the first click, running from (5, 5) to (35, 5), so the step for the
    // second point is passed over.
    EXPECT_EQ(op->ckGetPoint(), 2);
    clickAt({20, -5});
    ASSERT_EQ(entityCount(), 4);
    // The click lies 10 below the side, so the rectangle is built downwards from it.
    expectCorners({{5, 5}, {35, 5}, {35, -5}, {5, -5}}, 1e-9);
    // A right click from the height goes back to the start, not to a side step.
    clickAt({0, 0});
    ASSERT_EQ(op->ckGetPoint(), 2);
    clickAt({0, 0}, Qt::RightButton);
    // Step 1 was passed over on the way forward, so the way back must pass over it too; stopping
    // there would ask for a side that is already fixed.
    EXPECT_EQ(op->ckGetPoint(), 0);
}

TEST_F(RectTest, RefusedPointsMakeNothing) {
    auto* op = startRow<CKOpInRect>(1096);
    ASSERT_NE(op, nullptr);
    clickAt({3, 3});
    // The second click on the first stays in step 1.
    clickAt({3, 3});
    EXPECT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(entityCount(), 0);
    // Coincident opposite corners: nothing is made.
    op->m_nCorner = 4;
    // The corners are written straight into the command, since clicks cannot place them this
    // close. Corners 0 and 2 are 5e-7 apart in x and y, while corner 1 is 5 away, so it is the
    // opposite pair that has to be found coincident.
    for (auto& c : op->m_vtCorner) c = {3, 3};
    op->m_vtCorner[1] = {3, 8};
    op->m_vtCorner[2] = {3 + 5e-7, 3 - 5e-7};
    EXPECT_FALSE(op->ckMakeRect());
    EXPECT_EQ(entityCount(), 0);
}

TEST_F(RectTest, BarShowsTheLiveValuesButNotFixedOrTypedOnes) {
    auto* op = startRow<CKOpInRect>(1096);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(typeBar(171, "12"));
    clickAt({0, 0});
    moveTo({30, 0});
    EXPECT_EQ(barText(172).toDouble(), 30.0);
    EXPECT_EQ(barText(174).toDouble(), 0.0);
    // The height was typed and is therefore fixed, so pointer moves must leave its box at 12 while
    // width and angle follow the pointer.
    EXPECT_EQ(barText(171).toDouble(), 12.0);
    moveTo({0, 25});
    EXPECT_EQ(barText(172).toDouble(), 25.0);
    EXPECT_EQ(barText(174).toDouble(), 90.0);
    // A typed text that is not confirmed stays.
    auto* combo = qobject_cast<QComboBox*>(ctrl(174));
    ASSERT_NE(combo, nullptr);
    combo->lineEdit()->setFocus();
    combo->lineEdit()->selectAll();
    // The text is typed without Enter, so it is not yet a value of the command. The next move has
    // to leave this box alone and still refresh the width.
    QTest::keyClicks(combo->lineEdit(), "7");
    moveTo({20, 20});
    EXPECT_EQ(barText(174), QStringLiteral("7"));
    // The wide tolerance leaves room for the rounding of the displayed number, 28.28 for the move
    // to (20, 20).
    EXPECT_NEAR(barText(172).toDouble(), std::hypot(20.0, 20.0), 0.01);
}

// Diagonal clicks at every scale: right angles, the clicked points as opposite corners.
TEST_F(RectTest, DiagonalRectanglesAtEveryScale) {
    std::mt19937 rng(1096);
    std::uniform_int_distribution<int> px(-150, 150);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(scale);
        setScale(1.0 / scale);
        auto* op = startRow<CKOpInRect>(1096);
        ASSERT_NE(op, nullptr);
        const QPoint mid = toView({0, 0});
        int made = 0;
        for (int k = 0; k < 12; ++k) {
            const QPoint p0 = mid + QPoint(px(rng), px(rng));
            QPoint p1 = p0 + QPoint(px(rng), px(rng));
            const tagDVT2D a = toDrawing(p0), b = toDrawing(p1);
            const double dir = std::fmod(std::atan2(b.y - a.y, b.x - a.x) * 180 / kPi + 360, 360);
            // Keeps to directions within 24 degrees of a diagonal, 21 to 69 in the first quadrant
            // and likewise in the others, and to offsets clearly above zero. Outside these the
            // second click could be taken as the end of a side.
            const bool diagonal = std::fabs(b.x - a.x) > 1e-6 * scale && std::fabs(b.y - a.y) > 1e-6 * scale &&
                                  ((dir > 21 && dir < 69) || (dir > 111 && dir < 159) || (dir > 201 && dir < 249) ||
                                   (dir > 291 && dir < 339));
            if (!diagonal) continue;
            const int before = entityCount();
            clickAtPixel(p0);
            clickAtPixel(p1);
            ASSERT_EQ(entityCount(), before + 4) << k;
            const std::vector<Segment> lines = linesFrom(before);
            const double tol = 1e-9 * scale;
            const std::vector<tagDVT2D> c = chainCorners(lines, tol);
            EXPECT_NEAR(c[0].x, a.x, tol);
            EXPECT_NEAR(c[0].y, a.y, tol);
            EXPECT_NEAR(c[2].x, b.x, tol);
            EXPECT_NEAR(c[2].y, b.y, tol);
            // Compared without a tolerance: a side must share x or y exactly at both ends, so that
            // it is truly horizontal or vertical at each scale.
            for (const Segment& s : lines) EXPECT_TRUE(s.a.x == s.b.x || s.a.y == s.b.y);
            ++made;
        }
        // Pairs that are not diagonal are skipped, so this makes sure that some rectangles were
        // really tested.
        EXPECT_GE(made, 3);
    }
}

// The rectangle and the regular polygon turn the angle snap off for their navigation update
// while the navigation is off, and put it back after; other commands keep it.
template <class Op>
class AngSnapProbe : public Op {
public:
    using Op::Op;
    // Notes the setting as it stands inside the navigation update, which cannot be seen from
    // outside because it is put back before ckUpdateNavi returns, and then does the normal work.
    BOOL ckSnapNaviPoint(UINT flags, int x, int y) override {
        seen = _CKMVar::sm_bSnapAng;
        return Op::ckSnapNaviPoint(flags, x, y);
    }
    // Stays -1 if the snap function is not called, which matches neither 0 nor 1 and so fails the
    // test.
    int seen = -1;
};

template <class Op, class... Args>
int angSnapSeen(Args... args) {
    AngSnapProbe<Op> op(args...);
    op.ckUpdateNavi(0, nullptr, 0);
    return op.seen;
}

TEST(RectNavi, AngleSnapClearedOnlyWhileTheNavigationIsOff) {
    // The settings are static and shared with the other tests, so they are kept here and put back
    // at the end. The checks in between are EXPECTs, which do not leave the function early.
    const int savedNavi = _CKMVar::sm_bNavi, savedAng = _CKMVar::sm_bSnapAng;
    // Only with the navigation off and the angle snap on do the commands differ: rectangle and
    // polygon see 0 and the circle sees 1. In the other rows all three see the setting as it is.
    const struct {
        int navi, ang, rectSeen, otherSeen;
    } cases[] = {{0, 1, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "navi " << c.navi << " angle " << c.ang);
        _CKMVar::sm_bNavi = c.navi;
        _CKMVar::sm_bSnapAng = c.ang;
        EXPECT_EQ(angSnapSeen<CKOpInRect>(), c.rectSeen);
        EXPECT_EQ(_CKMVar::sm_bSnapAng, c.ang);
        EXPECT_EQ(angSnapSeen<CKOpInCtPolygon>(), c.rectSeen);
        EXPECT_EQ(_CKMVar::sm_bSnapAng, c.ang);
        EXPECT_EQ(angSnapSeen<CKOpInCircle>(0, 0, 0), c.otherSeen);
        EXPECT_EQ(_CKMVar::sm_bSnapAng, c.ang);
    }
    _CKMVar::sm_bNavi = savedNavi;
    _CKMVar::sm_bSnapAng = savedAng;
}

} // namespace
