// Shared geometry the constructions rest on, at every size: feet on circles from far points,
// circles of a radius through two points, and crossings of short lines.

#include "tests/db/construct_support.h"
#include "tests/support/test_math.h"

#include "db/geom/geom_band.h"
#include "db/geom/vec_algebra.h"
#include "db/geom/vec_calc.h"
#include "db/geom/vec_calc_ent.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <random>

using namespace constest;

namespace {

using tvtest::kScales;

} // namespace

TEST(ConstructGeomScale, CircleFeetFromFarPointsLieOnTheCircle) {
    // A point ten thousand radii away: the near and the far foot lie on the circle to the
    // rounding of its own coordinates, on the ray through the point.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1, 1);
    for (const double s : kScales) {
        for (int i = 0; i < 200; ++i) {
            const tagDVT2D c = P(s * u(rng), s * u(rng));
            const double r = s * (0.1 + std::fabs(u(rng)));
            const double ang = kPi * u(rng);
            const tagDVT2D p = P(c.x + 1e4 * s * std::cos(ang), c.y + 1e4 * s * std::sin(ang));
            auto ci = circ(c, r);
            auto ar = arc(c, r, 0.3, 2.0, 1);
            const double tol = 8 * DBL_EPSILON * (r + geomband::magnitude(c));
            for (CZlEnt* e : {static_cast<CZlEnt*>(ci.get()), static_cast<CZlEnt*>(ar.get())}) {
                tagDVT2D f{};
                double d = 0;
                kVecCalcDistNear(e, &p, &c, &f, &d);
                EXPECT_NEAR(dist(f, c), r, tol) << s << " " << i;
                EXPECT_NEAR(f.x - c.x, r * std::cos(ang), tol) << s << " " << i;
                EXPECT_NEAR(f.y - c.y, r * std::sin(ang), tol) << s << " " << i;
                kVecCalcDistFar(e, &p, &c, &f, &d);
                EXPECT_NEAR(f.x - c.x, -r * std::cos(ang), tol) << s << " " << i;
                EXPECT_NEAR(f.y - c.y, -r * std::sin(ang), tol) << s << " " << i;
            }
        }
    }
}

TEST(ConstructGeomScale, CircleOfRadiusThroughTwoPoints) {
    std::mt19937 rng(12);
    std::uniform_real_distribution<double> u(-1, 1);
    for (const double s : kScales) {
        for (int i = 0; i < 200; ++i) {
            const tagDVT2D off = P(s * 100 * u(rng), s * 100 * u(rng));
            const double ang = kPi * u(rng), h = s * (0.1 + std::fabs(u(rng)));
            const tagDVT2D p1 = P(off.x - h * std::cos(ang), off.y - h * std::sin(ang));
            const tagDVT2D p2 = P(off.x + h * std::cos(ang), off.y + h * std::sin(ang));
            const double hh = dist(p1, p2) / 2;
            const double tol = 1e-12 * (hh + geomband::magnitude(off));
            // Well apart: both points on the circle, the centre on the left, not the midpoint.
            tagDVT2D c{};
            const double r = hh * (1.05 + std::fabs(u(rng)));
            ASSERT_EQ(_kCalcCirc2PR(&p1, &p2, r, &c), 1) << s;
            EXPECT_NEAR(dist(c, p1), r, 4 * tol) << s << " " << i;
            EXPECT_NEAR(dist(c, p2), r, 4 * tol) << s << " " << i;
            const tagDVT2D d = sub(p2, p1), w = sub(c, p1);
            EXPECT_GT(d.x * w.y - d.y * w.x, 0) << s << " " << i;
            // Exactly half the distance: the midpoint; clearly shorter: none.
            ASSERT_EQ(_kCalcCirc2PR(&p1, &p2, hh, &c), 1) << s << " " << i;
            EXPECT_TRUE(near(c, P((p1.x + p2.x) / 2, (p1.y + p2.y) / 2), tol)) << s << " " << i;
            EXPECT_EQ(_kCalcCirc2PR(&p1, &p2, hh * (1 - 1e-3), &c), 0) << s << " " << i;
        }
    }
    // Unchanged at ordinary sizes: inside the band of 1e-6 on r^2 - h^2 counts as touching.
    const tagDVT2D p1 = P(-5, 0), p2 = P(5, 0);
    tagDVT2D c{};
    ASSERT_EQ(_kCalcCirc2PR(&p1, &p2, std::sqrt(25.0 + 5e-7), &c), 1);
    EXPECT_TRUE(near(c, P(0, 0), 0));
    EXPECT_EQ(_kCalcCirc2PR(&p1, &p2, std::sqrt(25.0 - 2e-6), &c), 0);
}

TEST(ConstructGeomScale, ShortLinesCross) {
    // Two lines of the scale's length crossing at an angle from 1 to 179 degrees: the crossing
    // is found where it lies.
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> u(-1, 1);
    for (const double s : kScales) {
        for (int i = 0; i < 200; ++i) {
            const tagDVT2D x = P(s * 10 * u(rng), s * 10 * u(rng));
            const double a1 = kPi * u(rng), a2 = a1 + kPi / 180 * (1 + 178 * std::fabs(u(rng)));
            const double t1 = u(rng), t2 = u(rng);
            const tagDVT2D d1 = P(s * std::cos(a1), s * std::sin(a1)),
                           d2 = P(s * std::cos(a2), s * std::sin(a2));
            const tagDVT2D l1[2] = {addOut(x, d1, t1 - 1), addOut(x, d1, t1)};
            const tagDVT2D l2[2] = {addOut(x, d2, t2 - 1), addOut(x, d2, t2)};
            tagDVT2D out{};
            ASSERT_EQ(kVecCalcCross2Lin(l1, l2, &out), 1) << s << " " << i;
            EXPECT_TRUE(near(out, x, 1e-9 * s + 1e-14 * geomband::magnitude(x))) << s << " " << i;
        }
        // Parallel lines: a crossing only where one continues the other from a shared end.
        const tagDVT2D a[2] = {P(0, 0), P(s, 0)}, b[2] = {P(s, 0), P(2 * s, 0)},
                       c[2] = {P(s / 2, 0), P(3 * s, 0)}, e[2] = {P(0, s / 10), P(s, s / 10)};
        tagDVT2D out = P(-1, -1);
        ASSERT_EQ(kVecCalcCross2Lin(a, b, &out), 1) << s;
        EXPECT_TRUE(near(out, P(s, 0), 0)) << s;
        EXPECT_EQ(kVecCalcCross2Lin(a, c, &out), 0) << s;
        EXPECT_EQ(kVecCalcCross2Lin(a, e, &out), 0) << s;
    }
    // Lines of 1 mm and more keep the absolute band: long lines 1e-7 radians apart still cross.
    const tagDVT2D l1[2] = {P(0, 0), P(100, 0)}, l2[2] = {P(0, 1), P(100, 1 + 1e-5)};
    tagDVT2D out{};
    ASSERT_EQ(kVecCalcCross2Lin(l1, l2, &out), 1);
    EXPECT_NEAR(out.x, -1e7, 1);
}
