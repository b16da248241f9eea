// Subdivision steps and polygons of circles, ellipses and their arcs.

#include "db/geom/mvar.h"
#include "db/geom/subdivide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Checks two stages of curve drawing: choosing an angular step for a radius, then turning a step
// into the points of a circle, ellipse or arc. The step functions are compared with tables of
// exact values, the point functions by count, position and direction of travel. Point functions
// called with a null output return the count alone, which is also the size a caller's buffer
// needs. Steps are in degrees while atan2 gives radians, hence this factor.
constexpr double kDeg = std::numbers::pi / 180.0;

class Subdivide : public ::testing::Test {
protected:
    // Runs before each test, so a test run alone still finds the constants set up.
    void SetUp() override { _CKMVar::_ckInitConsts(); }
};

TEST_F(Subdivide, DeviceStepTable) {
    struct Case {
        double r;
        double step;
    };
    // Pairs of close radii pin the limits: 101.9 still gives 10 degrees and 102 already 6, while
    // 1230 keeps 4.5 and 1231 drops to 2.5.
    const Case cases[] = {{0.5, 90}, {1, 90},     {1.5, 45},  {2, 45},     {8, 22.5},  {16, 18},   {32, 15},
                          {33, 10},  {101.9, 10}, {102, 6},   {410, 6},    {1230, 4.5}, {1231, 2.5}, {4981, 2.5},
                          {9341, 2}, {18682, 1.5}, {18683, 1}, {1e9, 1}};
    for (const Case& c : cases) EXPECT_EQ(_kGetArcStepDeg(c.r, 0, 123.0, 1), c.step) << "r = " << c.r;
}

TEST_F(Subdivide, ToleranceStepTable) {
    struct Case {
        double r, tol;
        int fine;
        double step;
    };
    // The fine flag divides the step by eight, 45 to 5.625 at radius 5 and 30 to 3.75 at radius
    // 10, but the result stops at 0.5, as the two rows for radius 1e6 show. A zero tolerance also
    // gives 0.5.
    const Case cases[] = {{5, 10, 0, 45},   {5, 10, 1, 5.625}, {10, 10, 0, 30},  {10, 10, 1, 3.75},
                          {20, 10, 0, 20},  {40, 10, 1, 1.875}, {80, 10, 1, 1.5}, {160, 10, 1, 1},
                          {320, 10, 1, 0.75}, {640, 10, 1, 0.5}, {5120, 10, 0, 1}, {10000, 10, 0, 0.5},
                          {1e6, 1, 1, 0.5}, {1e6, 1, 0, 0.5}, {5, 0, 0, 0.5}};
    for (const Case& c : cases)
        EXPECT_EQ(_kGetArcStepDeg(c.r, 1, c.tol, c.fine), c.step) << c.r << " / " << c.tol << " fine " << c.fine;
}

TEST_F(Subdivide, CirclePointCounts) {
    struct Case {
        double step;
        int points;
    };
    // 4k + 1 points, k points per quarter from the half-degree step.
    const Case cases[] = {{90, 5}, {45, 9}, {22.5, 17}, {18, 21}, {15, 25}, {10, 37}, {7, 49},
                          {6, 61}, {4.5, 81}, {3.5, 105}, {2.5, 145}, {2, 181}, {1, 361}, {0.5, 721}};
    for (const Case& c : cases) {
        EXPECT_EQ(_kGetDdaCirc({0, 0}, 1.0, nullptr, c.step), c.points) << c.step;
        // Same count as the circle: axes and rotation have no influence on it.
        EXPECT_EQ(_kGetDdaOval({0, 0}, 2.0, 1.0, 0.3, nullptr, c.step), c.points) << c.step;
    }
}

TEST_F(Subdivide, CircleOfNinetyDegreeSteps) {
    tagDVT2D out[5];
    ASSERT_EQ(_kGetDdaCirc({10, 20}, 3.0, out, 90), 5);
    // Counterclockwise from the +x side, with the first point repeated to close the polygon.
    const tagDVT2D want[5] = {{13, 20}, {10, 23}, {7, 20}, {10, 17}, {13, 20}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(out[i].x, want[i].x) << i;
        EXPECT_DOUBLE_EQ(out[i].y, want[i].y) << i;
    }
}

TEST_F(Subdivide, UnevenStepShortensTheLastStepOfEachQuarter) {
    // 3.5 degrees: 7 half degrees, 26 points per quarter, the last step 5 half degrees.
    std::vector<tagDVT2D> out(105);
    ASSERT_EQ(_kGetDdaCirc({0, 0}, 1.0, out.data(), 3.5), 105);
    EXPECT_NEAR(std::atan2(out[25].y, out[25].x), 87.5 * kDeg, 1e-12);
    // Compared with an absolute tolerance, since EXPECT_DOUBLE_EQ against zero would reject the
    // tiny rounding residue of a cosine.
    EXPECT_NEAR(out[26].x, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(out[26].y, 1.0);
    for (const tagDVT2D& p : out) EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12);
}

TEST_F(Subdivide, OvalPointsLieOnTheEllipseInItsParameter) {
    const double a = 5, b = 2, ang = 0.5;
    std::vector<tagDVT2D> out(37);
    ASSERT_EQ(_kGetDdaOval({1, 1}, a, b, ang, out.data(), 10), 37);
    for (int i = 0; i < 37; ++i) {
        const double dx = out[i].x - 1, dy = out[i].y - 1;
        // Turns the offset back by the ellipse's rotation, so the plain axis equation applies.
        const double u = dx * std::cos(ang) + dy * std::sin(ang);
        const double w = -dx * std::sin(ang) + dy * std::cos(ang);
        EXPECT_NEAR(u * u / (a * a) + w * w / (b * b), 1.0, 1e-12) << i;
    }
    // The end of the second axis closes the first quarter.
    EXPECT_NEAR(out[9].x, 1 - b * std::sin(ang), 1e-12);
    EXPECT_NEAR(out[9].y, 1 + b * std::cos(ang), 1e-12);
    EXPECT_DOUBLE_EQ(out[36].x, out[0].x);
}

TEST_F(Subdivide, QuarterArcBothWays) {
    const tagDVT2D c{0, 0}, s{10, 0}, e{0, 10};
    // Room for the longer, clockwise sweep; the functions are not told the buffer's size.
    tagDVT2D out[8];
    double len = 0;
    ASSERT_EQ(_kGetDdaArc(c, s, e, 10, nullptr, 45, 1, nullptr), 4);
    ASSERT_EQ(_kGetDdaArc(c, s, e, 10, out, 45, 1, &len), 4);
    EXPECT_EQ(out[0].x, 10);
    // Inner points lie on a grid starting half a degree after the start: 0, 0.5, 45.5, then the
    // end at 90, because 90.5 would overshoot.
    EXPECT_NEAR(std::atan2(out[1].y, out[1].x), 0.5 * kDeg, 1e-12);
    EXPECT_NEAR(std::atan2(out[2].y, out[2].x), 45.5 * kDeg, 1e-12);
    EXPECT_EQ(out[3].y, 10);
    // The length is the sum of the chords, about 15.31 here, not the true arc length of 15.71.
    EXPECT_NEAR(len, std::hypot(out[1].x - 10, out[1].y) + std::hypot(out[2].x - out[1].x, out[2].y - out[1].y) +
                         std::hypot(out[3].x - out[2].x, out[3].y - out[2].y),
                1e-12);
    // Clockwise, the same points sweep the other three quarters and still run from start to end.
    ASSERT_EQ(_kGetDdaArc(c, s, e, 10, out, 45, 0, nullptr), 8);
    EXPECT_EQ(out[0].x, 10);
    EXPECT_EQ(out[7].y, 10);
    EXPECT_NEAR(std::atan2(out[6].y, out[6].x), 90.5 * kDeg, 1e-12);
    // atan2 reports this point as -44.5 degrees, so a full turn is added.
    EXPECT_NEAR(std::atan2(out[1].y, out[1].x) + 2 * std::numbers::pi, 315.5 * kDeg, 1e-12);
}

TEST_F(Subdivide, TinyArcHasOnlyItsEnds) {
    // A sweep of 0.2 degrees ends before the first inner point at 0.5.
    const tagDVT2D s{10, 0}, e{10 * std::cos(0.2 * kDeg), 10 * std::sin(0.2 * kDeg)};
    EXPECT_EQ(_kGetDdaArc({0, 0}, s, e, 10, nullptr, 1, 1, nullptr), 2);
}

TEST_F(Subdivide, EllipticArcOnACircleMatchesTheArc) {
    const tagDVT2D c{3, 4}, s{3 + 5 * std::cos(0.3), 4 + 5 * std::sin(0.3)}, e{3 + 5 * std::cos(2.9), 4 + 5 * std::sin(2.9)};
    for (int ccw = 0; ccw <= 1; ++ccw) {
        tagDVT2D a[800], b[800];
        const int n = _kGetDdaArc(c, s, e, 5, a, 6, ccw, nullptr);
        // Equal axes and no rotation reduce the ellipse to the circle, so both functions must
        // agree in count and order, either way round.
        ASSERT_EQ(_kGetDdaEarc(c, s, e, 5, 5, 0, b, 6, ccw, nullptr), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(a[i].x, b[i].x, 1e-12);
            EXPECT_NEAR(a[i].y, b[i].y, 1e-12);
        }
    }
}

TEST_F(Subdivide, StepsOutsideTheRangeAreHeldInIt) {
    // 0.1 is raised to 0.5, giving 4 * 180 + 1 points; 500 is lowered to 90, giving 4 * 1 + 1.
    EXPECT_EQ(_kGetDdaCirc({0, 0}, 1, nullptr, 0.1), 721);
    EXPECT_EQ(_kGetDdaCirc({0, 0}, 1, nullptr, 500), 5);
}

} // namespace
