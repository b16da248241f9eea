// Circles tangent to curves: given centre, radius through a point, two points, a point and two
// curves, three curves, radius and two curves; the oval with a given centre.

#include "tests/db/construct_support.h"

#include "db/core/point.h"
#include "db/geom/tangent_circ.h"

#include <gtest/gtest.h>

#include <random>

using namespace constest;

TEST(ConstructTangentCirc, GivenCentre) {
    tagDVT2D t;
    double r = 0;
    auto l = line(P(0, 0), P(10, 0));
    const tagDVT2D z = P(3, 4), pickL = P(7, 1);
    ASSERT_EQ(_kCalcTangentCircCT(&z, &pickL, l.get(), &t, &r), 1);
    EXPECT_DOUBLE_EQ(r, 4);
    EXPECT_TRUE(near(t, P(3, 0), 1e-12));
    // Near or far side of a circle by the pick.
    auto c = circ(P(10, 4), 2);
    struct Case {
        tagDVT2D pick;
        double r;
    } cases[] = {{P(7, 4), 5}, {P(13, 4), 9}};
    for (const Case& k : cases) {
        ASSERT_EQ(_kCalcTangentCircCT(&z, &k.pick, c.get(), &t, &r), 1);
        EXPECT_NEAR(r, k.r, 1e-12);
    }
}

TEST(ConstructTangentCirc, OvalAxisAngleIsTwoPiToTheRight) {
    auto l = line(P(5, -10), P(5, 10));
    const tagDVT2D z = P(1, 0), pick = P(5, 3);
    tagDVT2D v;
    double semi = 0, given = 0, ang = 0;
    ASSERT_EQ(_kCalcTangentOvalCrT(2.5, &z, &pick, l.get(), &v, &semi, &given, &ang), 1);
    EXPECT_TRUE(near(v, P(4, 0), 1e-12));
    EXPECT_EQ(semi, 4);
    EXPECT_EQ(given, 2.5);
    EXPECT_EQ(ang, 2 * kPi);
    auto up = line(P(-5, 3), P(5, 3));
    ASSERT_EQ(_kCalcTangentOvalCrT(2.5, &z, &pick, up.get(), &v, &semi, &given, &ang), 1);
    EXPECT_NEAR(ang, kPi / 2, 1e-12);
    // A curve through the centre gives none.
    const tagDVT2D onZ = P(1, 0);
    auto through = line(P(-5, 0), P(5, 0));
    EXPECT_EQ(_kCalcTangentOvalCrT(2.5, &onZ, &pick, through.get(), &v, &semi, &given, &ang), 0);
}

TEST(ConstructTangentCirc, RadiusThroughAPoint) {
    const double R = 3;
    tagDVT2D c, w;
    // A point on a line, picked off it: the circle lies on the pick's side and touches at P.
    auto l = line(P(0, 0), P(10, 0));
    const tagDVT2D P4 = P(4, 0);
    for (double side : {1.0, -1.0}) {
        const tagDVT2D A = P(6, 2 * side), qa = P(6, 0);
        ASSERT_EQ(_kCalcTangentCircRTP(R, &A, &P4, &qa, l.get(), &w, &c), 1);
        EXPECT_TRUE(near(c, P(4, 3 * side), 1e-12));
    }
    // Pick on the line too: the quarter turn of the crossing with larger x.
    const tagDVT2D onA = P(6, 0);
    ASSERT_EQ(_kCalcTangentCircRTP(R, &onA, &P4, &onA, l.get(), &w, &c), 1);
    EXPECT_TRUE(near(c, P(4, 3), 1e-12));
    // A point of a circle picked at itself: centre on the ray at r + R.
    auto ci = circ(P(1, 1), 5);
    const tagDVT2D on = P(4, 5);
    ASSERT_EQ(_kCalcTangentCircRTP(R, &on, &on, &on, ci.get(), &w, &c), 1);
    EXPECT_TRUE(near(c, P(1 + 3 * 8.0 / 5, 1 + 4 * 8.0 / 5), 1e-12));
    // A point of an ellipse picked at itself: outside, touching there.
    const Ell el{P(0, 0), 10, 4, 0.3};
    auto o = el.oval();
    const tagDVT2D onE = el.at(0.7);
    ASSERT_EQ(_kCalcTangentCircRTP(R, &onE, &onE, &onE, o.get(), &w, &c), 1);
    EXPECT_NEAR(dist(c, onE), R, 1e-9);
    EXPECT_NEAR(ellDist(el, c), R, 1e-7);
    EXPECT_GT(dist(c, el.c), dist(onE, el.c));
}

// Every circle returned touches its curve; most random cases give one.
TEST(ConstructTangentCirc, RadiusThroughAPointPropertyAtSeveralScales) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 1);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        int found = 0;
        const int n = 120;
        for (int i = 0; i < n; ++i) {
            const bool round = i % 2 == 0;
            const double a = scale * (0.5 + u(rng));
            const Ell el{P(scale * u(rng), scale * u(rng)), a, round ? a : scale * (0.3 + u(rng)), kPi * u(rng)};
            const std::unique_ptr<CZlEnt> cv = circOrOval(el, round);
            const double t = 2 * kPi * u(rng);
            const tagDVT2D on = el.at(t), nn = el.normal(on);
            const double R = scale * (0.2 + 0.5 * u(rng));
            const tagDVT2D Pt = addOut(on, nn, R * (0.3 + u(rng)));
            const tagDVT2D A = el.at(t + 0.2);
            tagDVT2D w, c;
            if (!_kCalcTangentCircRTP(R, &A, &Pt, &A, cv.get(), &w, &c)) continue;
            ++found;
            EXPECT_NEAR(dist(c, Pt), R, 1e-6 * scale) << scale;
            EXPECT_TRUE(touchesAt(el, w, c, R, 1e-6 * scale)) << scale;
        }
        EXPECT_GT(found, n * 8 / 10) << scale;
    }
}

TEST(ConstructTangentCirc, ThroughTwoPoints) {
    tagDVT2D c, w;
    double r = 0;
    // One point on a line: the circle touches the line there.
    auto l = line(P(0, 0), P(10, 0));
    const tagDVT2D p1 = P(3, 0), p2 = P(6, 4), pick = P(3, 0);
    ASSERT_EQ(_kCalcTangentCirc2PT(&p1, &p2, &pick, l.get(), &w, &c, &r), 1);
    EXPECT_NEAR(c.x, 3, 1e-12);
    EXPECT_NEAR(r, c.y, 1e-12);
    EXPECT_NEAR(dist(c, p2), r, 1e-12);
    // Both on the line: none.
    const tagDVT2D p3 = P(8, 0);
    EXPECT_EQ(_kCalcTangentCirc2PT(&p1, &p3, &pick, l.get(), &w, &c, &r), 0);
    // Two points off a circle: the iteration touches it.
    auto ci = circ(P(0, 0), 5);
    const tagDVT2D a = P(8, 1), b = P(8, -1), pk = P(5, 0);
    ASSERT_EQ(_kCalcTangentCirc2PT(&a, &b, &pk, ci.get(), &w, &c, &r), 1);
    EXPECT_NEAR(dist(c, a), r, 1e-9);
    EXPECT_NEAR(std::fabs(dist(c, P(0, 0)) - 5), r, 1e-4);
}

TEST(ConstructTangentCirc, ThroughAPointTangentToTwoCurves) {
    tagDVT2D c, w[2];
    double r = 0;
    // Two lines y = 0 and y = 10 and a point between: radius 5.
    auto l1 = line(P(-10, 0), P(10, 0));
    auto l2 = line(P(-10, 10), P(10, 10));
    const tagDVT2D p = P(0, 5), q1 = P(2, 0), q2 = P(2, 10);
    ASSERT_EQ(_kCalcTangentCirc2TP(&q1, &q2, &p, l1.get(), l2.get(), w, &c, &r), 1);
    EXPECT_NEAR(r, 5, 1e-7);
    EXPECT_NEAR(c.y, 5, 1e-7);
    // Two circles touching outside, P on the line of centres: the diameter P-K.
    auto c1 = circ(P(0, 0), 2);
    auto c2 = circ(P(5, 0), 3);
    const tagDVT2D p2 = P(-6, 0), k1 = P(0, 2), k2 = P(5, 3);
    ASSERT_EQ(_kCalcTangentCirc2TP(&k1, &k2, &p2, c1.get(), c2.get(), w, &c, &r), 1);
    EXPECT_NEAR(dist(c, p2), r, 1e-9);
    EXPECT_TRUE(touches(c, r, P(0, 0), 2, 1e-7));
    EXPECT_TRUE(touches(c, r, P(5, 0), 3, 1e-7));
}

namespace {

// The circle (c, R) runs through P and touches the line and the circle within tol.
::testing::AssertionResult throughAndTouching(const tagDVT2D& c, double R, const tagDVT2D& Pt, const CZlLine& l,
                                              const tagDVT2D& cc, double rr, double tol) {
    const double dP = dist(c, Pt) - R, dL = lineDist(l.vt[0], l.vt[1], c) - R;
    if (std::fabs(dP) > tol || std::fabs(dL) > tol || !touches(c, R, cc, rr, tol))
        return ::testing::AssertionFailure() << "centre (" << c.x << ", " << c.y << ") R " << R << ": off P " << dP
                                             << ", off the line " << dL << ", off the circle "
                                             << std::min(std::fabs(dist(c, cc) - R - rr),
                                                         std::fabs(dist(c, cc) - std::fabs(R - rr)));
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ConstructTangentCirc, ThroughAPointTangentToALineAndACircleOrNone) {
    // A case where the line-and-circle fallback made a circle through P touching the line only.
    auto l = line(P(0.7537819515145356, -0.3385721998428932), P(2.689461975480131, -0.8417052287930438));
    const tagDVT2D cc = P(0.4460395503029795, -0.7720690463131281);
    const double rr = 0.24942233733484503;
    auto ci = circ(cc, rr);
    const tagDVT2D q1 = P(1.0624511556943352, -0.4188032657834566), q2 = P(0.6279490390258339, -0.6014219242331852);
    const tagDVT2D Pt = P(-0.4218753112236553, 0.6130204096361334);
    tagDVT2D c, w[2];
    double R = 0;
    for (int order = 0; order < 2; ++order) {
        const int got = order == 0 ? _kCalcTangentCirc2TP(&q1, &q2, &Pt, l.get(), ci.get(), w, &c, &R)
                                   : _kCalcTangentCirc2TP(&q2, &q1, &Pt, ci.get(), l.get(), w, &c, &R);
        if (got) {
            EXPECT_TRUE(throughAndTouching(c, R, Pt, *l, cc, rr, 1e-7)) << order;
        }
    }
    // Random lines, circles and points at several scales: what is reported is right.
    std::mt19937 rng(361);
    std::uniform_real_distribution<double> u(-1, 1), f(0, 1);
    for (double scale : {1e-3, 1.0, 1e5}) {
        int found = 0;
        for (int i = 0; i < 361; ++i) {
            const tagDVT2D a = P(scale * u(rng), scale * u(rng)), b = P(scale * u(rng), scale * u(rng));
            if (dist(a, b) < 0.2 * scale) continue;
            auto rl = line(a, b);
            const tagDVT2D rc = P(scale * u(rng), scale * u(rng));
            const double r = scale * (0.05 + 0.5 * f(rng));
            auto rci = circ(rc, r);
            const double ang = 2 * kPi * f(rng);
            const tagDVT2D p1 = addOut(a, sub(b, a), f(rng)), p2 = P(rc.x + r * std::cos(ang), rc.y + r * std::sin(ang));
            const tagDVT2D rp = P(scale * u(rng), scale * u(rng));
            const bool lineFirst = i % 2 == 0;
            const int got = lineFirst ? _kCalcTangentCirc2TP(&p1, &p2, &rp, rl.get(), rci.get(), w, &c, &R)
                                      : _kCalcTangentCirc2TP(&p2, &p1, &rp, rci.get(), rl.get(), w, &c, &R);
            if (!got) continue;
            ++found;
            EXPECT_TRUE(throughAndTouching(c, R, rp, *rl, rc, r, 1e-6 * std::max(scale, R))) << scale << " " << i;
        }
        EXPECT_GT(found, 150) << scale;
    }
}

TEST(ConstructTangentCirc, TangentToThreeCurves) {
    // The incircle of the 3-4-5 triangle: centre (1, 1), radius 1.
    auto a = line(P(0, 0), P(4, 0));
    auto b = line(P(0, 0), P(0, 3));
    auto h = line(P(4, 0), P(0, 3));
    const tagDVT2D q1 = P(1, 0), q2 = P(0, 1), q3 = P(2, 1.5);
    tagDVT2D c, w[3];
    double r = 0;
    ASSERT_EQ(_kCalcTangentCirc3T(&q1, &q2, &q3, a.get(), b.get(), h.get(), w, &c, &r), 1);
    EXPECT_TRUE(near(c, P(1, 1), 1e-7));
    EXPECT_NEAR(r, 1, 1e-7);
}

TEST(ConstructTangentCirc, RadiusTangentToTwoLines) {
    const double R = 2;
    tagDVT2D c, w[2];
    for (double half : {kPi / 4, kPi / 6, 0.05}) {
        // Lines through the origin at +-half from +x; picks on their right-hand rays.
        auto l1 = line(P(-std::cos(half), -std::sin(half)), P(std::cos(half), std::sin(half)));
        auto l2 = line(P(-std::cos(half), std::sin(half)), P(std::cos(half), -std::sin(half)));
        const tagDVT2D q1 = P(3 * std::cos(half), 3 * std::sin(half)), q2 = P(3 * std::cos(half), -3 * std::sin(half));
        ASSERT_EQ(_kCalcTangentCircR2T(R, &q1, &q2, l1.get(), l2.get(), w, &c), 1);
        EXPECT_TRUE(near(c, P(R / std::sin(half), 0), 1e-9)) << half;
    }
    auto p1 = line(P(0, 0), P(10, 0));
    auto p2 = line(P(0, 4), P(10, 4));
    const tagDVT2D a = P(1, 0), b = P(1, 4);
    EXPECT_EQ(_kCalcTangentCircR2T(R, &a, &b, p1.get(), p2.get(), w, &c), 0);
}

TEST(ConstructTangentCirc, RadiusTangentToLineAndCircle) {
    const double R = 1;
    tagDVT2D c, w[2];
    auto l = line(P(-10, 0), P(10, 0));
    auto ci = circ(P(0, 3), 2);
    const tagDVT2D ql = P(3, 0), qc = P(1.5, 1.7);
    for (int order = 0; order < 2; ++order) {
        if (order == 0)
            ASSERT_EQ(_kCalcTangentCircR2T(R, &ql, &qc, l.get(), ci.get(), w, &c), 1);
        else
            ASSERT_EQ(_kCalcTangentCircR2T(R, &qc, &ql, ci.get(), l.get(), w, &c), 1);
        EXPECT_NEAR(c.y, 1, 1e-9);
        EXPECT_NEAR(dist(c, P(0, 3)), 3, 1e-9);
        EXPECT_GT(c.x, 0);
    }
    // A circle touching the line: the centre beside the touching point.
    auto t = circ(P(0, 4), 4);
    const tagDVT2D qt = P(3, 1.4);
    ASSERT_EQ(_kCalcTangentCircR2T(R, &ql, &qt, l.get(), t.get(), w, &c), 1);
    EXPECT_TRUE(near(c, P(4, 1), 1e-9));
}

TEST(ConstructTangentCirc, RadiusTangentToTwoCircles) {
    const double R = 1;
    tagDVT2D c, w[2];
    auto c1 = circ(P(0, 0), 3);
    auto c2 = circ(P(7, 0), 3);
    const tagDVT2D q1 = P(2, 2), q2 = P(5, 2);
    ASSERT_EQ(_kCalcTangentCircR2T(R, &q1, &q2, c1.get(), c2.get(), w, &c), 1);
    EXPECT_TRUE(near(c, P(3.5, std::sqrt(16 - 3.5 * 3.5)), 1e-9));
    // Farther apart than 2R: no circle touches both from outside.
    auto far = circ(P(10, 0), 3);
    const tagDVT2D q3 = P(8, 2);
    EXPECT_EQ(_kCalcTangentCircR2T(R, &q1, &q3, c1.get(), far.get(), w, &c), 0);
    // Inside the first circle and outside the second: the radius offsets take their signs.
    auto big = circ(P(0, 0), 10);
    auto small = circ(P(7, 0), 2);
    const tagDVT2D b1 = P(0, 10), b2 = P(7, 2);
    ASSERT_EQ(_kCalcTangentCircR2T(R, &b1, &b2, big.get(), small.get(), w, &c), 1);
    EXPECT_NEAR(dist(c, P(0, 0)), 9, 1e-9);
    EXPECT_NEAR(dist(c, P(7, 0)), 3, 1e-9);
    EXPECT_GT(c.y, 0);
}

// Any curve with an ellipse goes to the iteration; every circle returned touches both curves.
TEST(ConstructTangentCirc, RadiusTangentIterationPropertyAtSeveralScales) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(0, 1);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        int found = 0;
        const int n = 60;
        for (int i = 0; i < n; ++i) {
            const Ell e1{P(0, 0), scale * (1 + u(rng)), scale * (0.5 + u(rng)), kPi * u(rng)};
            auto o = e1.oval();
            const tagDVT2D on = e1.at(2 * kPi * u(rng)), nn = e1.normal(on);
            // A line beside the ellipse, closer than 2R: circles fit on both sides of the gap.
            const tagDVT2D out = addOut(on, nn, scale * (0.05 + 0.3 * u(rng)));
            const double tilt = 0.3 * (u(rng) - 0.5);
            const tagDVT2D dir{-nn.y * std::cos(tilt) - nn.x * std::sin(tilt), nn.x * std::cos(tilt) - nn.y * std::sin(tilt)};
            auto l = line(addOut(out, dir, -scale), addOut(out, dir, scale));
            const double R = scale * 0.2;
            const tagDVT2D q1 = on, q2 = out;
            tagDVT2D c, w[2];
            if (!_kCalcTangentCircR2T(R, &q1, &q2, o.get(), l.get(), w, &c)) continue;
            ++found;
            EXPECT_TRUE(touchesAt(e1, w[0], c, R, 1e-6 * scale)) << scale;
            EXPECT_NEAR(lineDist(l->vt[0], l->vt[1], c), R, 1e-6 * scale) << scale;
        }
        EXPECT_GT(found, n * 8 / 10) << scale;
    }
}

TEST(ConstructTangentCirc, UnsupportedSecondCurveGivesNone) {
    // An oval first with a curve kind that has no feet.
    const Ell el{P(0, 0), 5, 3, 0};
    auto o = el.oval();
    auto pt = std::make_unique<CZlPoint>();
    const tagDVT2D q1 = P(5, 0), q2 = P(7, 0);
    tagDVT2D c{123, 456}, w[2];
    EXPECT_EQ(_kCalcTangentCircR2T(1, &q1, &q2, o.get(), pt.get(), w, &c), 0);
}
