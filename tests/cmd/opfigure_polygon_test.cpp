// The regular polygon command (1097) through clicks and the option bar, checked in the database.

#include "opfigure_support.h"

#include "cmd/ops/draw/op_in_ct_polygon.h"

#include <cmath>
#include <random>

namespace {

using figuretest::FigureTest;
using figuretest::Segment;
using figuretest::dist;

using curvetest::kPi;

double polyDegrees(const tagDVT2D& c, const tagDVT2D& p) {
    // fmod keeps the sign of its first argument, so 360 is added before it: -90 becomes 270.
    // Unlike pointDegrees, a value a hair below zero stays just under 360, so angles near zero
    // need a comparison that wraps.
    return std::fmod(std::atan2(p.y - c.y, p.x - c.x) * 180 / kPi + 360, 360);
}
// Distance of c from the infinite line through a and b.
double polyLineDistance(const tagDVT2D& c, const Segment& s) {
    const double L = dist(s.a, s.b);
    // The cross product of the side and the vector from a to c is twice the area of their
    // triangle; divided by the side's length it is the height. For a side from (10, -10) to (10,
    // 10) and c at the origin it is 200 / 20 = 10. The two ends must differ, as L is the divisor.
    return std::fabs((s.b.x - s.a.x) * (c.y - s.a.y) - (s.b.y - s.a.y) * (c.x - s.a.x)) / L;
}

// Fixture for the polygon tests. They read the sides back as line entities, and chainCorners turns
// these into corners to measure.
class PolygonTest : public FigureTest {
protected:
    void SetUp() override {
        FigureTest::SetUp();
        if (HasFatalFailure()) return;
        setScale(10.0);
    }
};

TEST_F(PolygonTest, RowMakesTheCommandWithItsPromptsAndBar) {
    auto* op = startRow<CKOpInCtPolygon>(1097);
    ASSERT_NE(op, nullptr);
    QString name, mode;
    op->ckGetCmdName(name);
    op->ckGetModeName(mode);
    EXPECT_EQ(name, QStringLiteral("直線"));
    EXPECT_EQ(mode, QStringLiteral("多角形"));
    EXPECT_EQ(op->ckGetPopupMenuID(), 460u);
    for (int id : {91, 52, 31, 46, 164, 174}) EXPECT_NE(ctrl(id), nullptr) << id;
    const QString prompts[] = {QStringLiteral("中心点を指定して下さい"), QStringLiteral("円周点(半径)を指定して下さい"),
                               QStringLiteral("外接円､内接円を指定して下さい"), QStringLiteral("回転角を指定して下さい")};
    // Centre, a point on the circle, and (1, 1), which lies inside the radius of 10 and so chooses
    // the inscribed form. The last step is looked at but gets no click.
    const tagDVT2D clicks[] = {{0, 0}, {10, 0}, {1, 1}};
    for (int step = 0; step < 4; ++step) {
        EXPECT_EQ(op->ckGetPoint(), step);
        EXPECT_EQ(prompt(op), prompts[step]);
        // The click in step 2 only chooses inside or outside.
        EXPECT_EQ(op->ckIsPmodeEnabled() != 0, step != 2);
        if (step < 3) clickAt(clicks[step]);
    }
}

TEST_F(PolygonTest, InscribedAndCircumscribedSquares) {
    // The third click decides the size: inside the circle its radius goes to the corners, outside
    // it goes to the middles of the sides. For a square the corners then lie at 10 / cos 45
    // degrees, about 14.14.
    const struct {
        const char* what;
        tagDVT2D third;
        double cornerRadius;
    } cases[] = {{"inside: inscribed", {3, 2}, 10.0}, {"outside: circumscribed", {12, 3}, 10.0 / std::cos(kPi / 4)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = entityCount();
        auto* op = startRow<CKOpInCtPolygon>(1097);
        ASSERT_NE(op, nullptr);
        clickAt({0, 0});
        clickAt({10, 0});
        clickAt(c.third);
        // Choosing inside or outside makes no lines yet, because the tilt is still open.
        EXPECT_EQ(entityCount(), before);
        clickAt({0, 10});
        ASSERT_EQ(entityCount(), before + 4);
        const std::vector<Segment> lines = linesFrom(before);
        const std::vector<tagDVT2D> corners = chainCorners(lines, 1e-9);
        // The tilt click straight above the centre gives 90 degrees. The first corner of an even
        // polygon lies at tilt + 90 - 180 / n, here 90 + 90 - 45 = 135, and the others follow
        // counter-clockwise.
        const double angles[] = {135, 225, 315, 45};
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(dist(corners[i], {0, 0}), c.cornerRadius, 1e-9);
            EXPECT_NEAR(polyDegrees({0, 0}, corners[i]), angles[i], 1e-9);
            // Circumscribed: every side touches the circle of radius 10.
            if (c.cornerRadius > 10.0) {
                EXPECT_NEAR(polyLineDistance({0, 0}, lines[i]), 10.0, 1e-9);
            }
        }
        EXPECT_EQ(op->ckGetPoint(), 0);
        undo();
        EXPECT_EQ(entityCount(), before);
    }
}

TEST_F(PolygonTest, TiltFixedZeroPutsACornerOfAnOddPolygonOnTop) {
    auto* op = startRow<CKOpInCtPolygon>(1097);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(typeBar(31, "3"));
    EXPECT_EQ(op->m_nCorners, 3);
    ASSERT_TRUE(typeBar(174, "0"));
    // Typing a value into the tilt box fixes it, even when it is 0, and that removes the fourth
    // click.
    EXPECT_TRUE(op->m_bTiltFix);
    clickAt({2, 1});
    clickAt({2, 9});
    // The third click chooses inscribed and makes it.
    clickAt({2, 2});
    ASSERT_EQ(entityCount(), 3);
    const std::vector<tagDVT2D> corners = chainCorners(linesFrom(0), 1e-9);
    // The radius is 8, from (2, 1) to (2, 9). With an odd count no half step is taken off, so tilt
    // 0 puts the first corner at 90 degrees, on the clicked point.
    EXPECT_NEAR(corners[0].x, 2, 1e-9);
    EXPECT_NEAR(corners[0].y, 9, 1e-9);
}

TEST_F(PolygonTest, FixedSideAndTiltMakeAHexagonFromOneClick) {
    auto* op = startRow<CKOpInCtPolygon>(1097);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(typeBar(31, "6"));
    ASSERT_TRUE(pickFromButton(46, 2));
    EXPECT_EQ(op->m_nSizeMode, 2);
    ASSERT_TRUE(typeBar(164, "20"));
    ASSERT_TRUE(typeBar(174, "0"));
    EXPECT_TRUE(op->m_bSideFix && op->m_bTiltFix);
    // Side and tilt are now known, but without a centre nothing can be made. The single click that
    // follows supplies it.
    EXPECT_EQ(entityCount(), 0);
    clickAt({-3, 4});
    ASSERT_EQ(entityCount(), 6);
    const std::vector<Segment> lines = linesFrom(0);
    chainCorners(lines, 1e-9);
    for (const Segment& s : lines) {
        // In a regular hexagon the side equals the radius, so the same 20 holds for the sides and
        // for the distance of the corners from the centre.
        EXPECT_NEAR(dist(s.a, s.b), 20, 1e-9);
        EXPECT_NEAR(dist(s.a, {-3, 4}), 20, 1e-9);
    }
    // An even polygon with tilt 0 has a horizontal top side.
    double top = -1e9;
    for (const Segment& s : lines) top = std::max(top, s.a.y);
    int onTop = 0;
    // Each corner is the start of one side, so two starts at the greatest height mean that the
    // upper corners, at 60 and 120 degrees, are level.
    for (const Segment& s : lines) onTop += std::fabs(s.a.y - top) < 1e-9;
    EXPECT_EQ(onTop, 2);
    // A changed corner count keeps the fixed side.
    ASSERT_TRUE(typeBar(31, "5"));
    clickAt({0, 0});
    ASSERT_EQ(entityCount(), 11);
    for (const Segment& s : linesFrom(6)) EXPECT_NEAR(dist(s.a, s.b), 20, 1e-9);
}

TEST_F(PolygonTest, DiameterModeShowsAndReadsTwiceTheRadius) {
    auto* op = startRow<CKOpInCtPolygon>(1097);
    ASSERT_NE(op, nullptr);
    // Value command 101 switches to size mode 1, in which the bar deals in diameters while
    // m_dRadius goes on holding the radius: the pointer at (6, 8) is 10 away and shows 20, and a
    // typed 50 is stored as 25.
    op->ckSetCmdValue(101, 0, 0);
    spin(0);
    ASSERT_EQ(op->m_nSizeMode, 1);
    showBar(op);
    clickAt({0, 0});
    moveTo({6, 8});
    EXPECT_EQ(barText(164).toDouble(), 20.0);
    ASSERT_TRUE(typeBar(164, "50"));
    EXPECT_TRUE(op->m_bRadiusFix);
    EXPECT_DOUBLE_EQ(op->m_dRadius, 25.0);
    // With the radius fixed the command waits for the inside or outside click.
    EXPECT_EQ(op->ckGetPoint(), 2);
}

TEST_F(PolygonTest, CornerCountsBelowThreeAreIgnored) {
    auto* op = startRow<CKOpInCtPolygon>(1097);
    ASSERT_NE(op, nullptr);
    for (const char* text : {"2", "0", "-5"}) {
        SCOPED_TRACE(text);
        // The result of typeBar is left unchecked, as what counts is that the command still holds
        // its starting count of 4.
        typeBar(31, text);
        EXPECT_EQ(op->m_nCorners, 4);
    }
    ASSERT_TRUE(typeBar(31, "65535"));
    EXPECT_EQ(op->m_nCorners, 65535);
}

TEST_F(PolygonTest, SizeModeChangeRestartsAndReleasesTheSizeSwitches) {
    auto* op = startRow<CKOpInCtPolygon>(1097);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(typeBar(164, "8"));
    EXPECT_TRUE(op->m_bRadiusFix);
    clickAt({0, 0});
    // A fixed radius makes the point on the circle needless, so the centre leads straight to step
    // 2.
    EXPECT_EQ(op->ckGetPoint(), 2);
    ASSERT_TRUE(pickFromButton(46, 2));
    EXPECT_EQ(op->m_nSizeMode, 2);
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_FALSE(op->m_bRadiusFix);
    EXPECT_FALSE(op->m_bSideFix);
    // In side-length mode a point on the circle gives the side and goes to the tilt.
    clickAt({0, 0});
    clickAt({0, 5});
    EXPECT_EQ(op->ckGetPoint(), 3);
    // The point lies 5 from the centre and the count is 4, so the side is the chord of 90 degrees,
    // 2 * 5 * sin 45, about 7.07. The distance is taken as the radius to the corners, which is why
    // inside or outside is not asked.
    EXPECT_NEAR(op->m_dSide, 2 * 5 * std::sin(kPi / 4), 1e-9);
    // A right click skips the unused step 2.
    clickAt({0, 0}, Qt::RightButton);
    EXPECT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(entityCount(), 0);
}

// Random polygons at every scale: corners on one circle, equal sides, the clicked tilt.
TEST_F(PolygonTest, RegularAtEveryScale) {
    std::mt19937 rng(1097);
    std::uniform_int_distribution<int> px(-120, 120), corners(3, 12);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(scale);
        // The view scale is the inverse of the drawing scale, so the same pixel offsets give
        // polygons from thousandths to millions of units.
        setScale(1.0 / scale);
        auto* op = startRow<CKOpInCtPolygon>(1097);
        ASSERT_NE(op, nullptr);
        const QPoint mid = toView({0, 0});
        for (int k = 0; k < 6; ++k) {
            const int n = corners(rng);
            ASSERT_TRUE(typeBar(31, QString::number(n)));
            const QPoint c = mid + QPoint(px(rng), px(rng));
            QPoint r = c + QPoint(px(rng), px(rng));
            // Two random offsets of 0 would give a radius of zero, so the point is moved 3 pixels
            // aside.
            if (r == c) r += QPoint(3, 0);
            const tagDVT2D centre = toDrawing(c), onCircle = toDrawing(r);
            const double R = dist(centre, onCircle);
            const int before = entityCount();
            clickAtPixel(c);
            clickAtPixel(r);
            clickAtPixel(c + QPoint(0, 1) == r ? c + QPoint(1, 0) : c + QPoint(0, 1));
            // Setting the lowest bit makes the x offset odd and so not 0. The tilt point can then
            // not fall on the centre, where it would have no direction.
            const QPoint tiltPixel = c + QPoint(px(rng) | 1, px(rng));
            clickAtPixel(tiltPixel);
            ASSERT_EQ(entityCount(), before + n) << k;
            const std::vector<Segment> lines = linesFrom(before);
            const double tol = 1e-9 * scale;
            chainCorners(lines, tol);
            for (const Segment& s : lines) {
                EXPECT_NEAR(dist(s.a, centre), R, tol);
                EXPECT_NEAR(dist(s.a, s.b), 2 * R * std::sin(kPi / n), tol);
            }
            const double tilt = polyDegrees(centre, toDrawing(tiltPixel));
            const double first = tilt + 90 - (n % 2 == 0 ? 180.0 / n : 0.0);
            // remainder brings the difference into -180 to 180, so 359.9999999 and 0 count as
            // close. The expected first corner follows the clicked tilt: for tilt 0 it is 90 with
            // five corners and 60 with six.
            EXPECT_NEAR(std::remainder(polyDegrees(centre, lines[0].a) - first, 360.0), 0.0, 1e-7);
        }
    }
}

TEST(PolygonCorners, NearDegenerateAndHuge) {
    // Three corners at the smallest radius the command takes, and many corners far out.
    for (const auto& [r, n, c] : {std::tuple{1e-6, 3, tagDVT2D{0, 0}}, std::tuple{1e7, 65535, tagDVT2D{-5e6, 3e6}}}) {
        const std::vector<tagDVT2D> out = kRegularPolygonCorners(c, r, n, 0.3);
        // The list is closed, with the first corner repeated at the end. The two must be equal
        // without any tolerance, so that lines drawn from it meet exactly even at 65535 corners.
        ASSERT_EQ(out.size(), size_t(n) + 1);
        EXPECT_EQ(out.front().x, out.back().x);
        EXPECT_EQ(out.front().y, out.back().y);
        for (const tagDVT2D& p : out) EXPECT_NEAR(dist(p, c), r, r * 1e-12);
    }
}

} // namespace
