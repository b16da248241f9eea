// Lines tangent to curves: at an angle, from a point, to two curves, and the touching test.

#include "tests/db/construct_support.h"

#include "db/core/nurbs.h"
#include "db/geom/tangent_line.h"
#include "tests/db/nurbs_support.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

using namespace constest;

TEST(ConstructTangentLine, AtAngleTouchesOnThePicksSide) {
    auto c = circ(P(0, 0), 5);
    const double L = 8;
    struct Case {
        tagDVT2D pick;
        double y;
    } cases[] = {{P(1, 7), 5}, {P(-2, -0.5), -5}};
    for (const Case& k : cases) {
        tagDVT2D s, e, f;
        ASSERT_EQ(_kCalcLineTAn(c.get(), 0, L, &k.pick, &s, &e, &f), 1);
        EXPECT_TRUE(near(s, P(L / 2, k.y), 1e-12));
        EXPECT_TRUE(near(e, P(-L / 2, k.y), 1e-12));
        EXPECT_TRUE(near(f, P(0, k.y), 1e-12));
    }
    // A pick on the ellipse's axis has no side: the line runs through the centre.
    auto o = Ell{P(3, 4), 10, 5, 0}.oval();
    tagDVT2D s, e;
    const tagDVT2D onAxis = P(3, 9);
    ASSERT_EQ(_kCalcLineTAn(o.get(), kPi / 2, 6, &onAxis, &s, &e, nullptr), 1);
    EXPECT_TRUE(near(s, P(3, 7), 1e-12));
    EXPECT_TRUE(near(e, P(3, 1), 1e-12));
    auto l = line(P(0, 0), P(1, 0));
    EXPECT_EQ(_kCalcLineTAn(l.get(), 0, 1, &onAxis, &s, &e, nullptr), 0);
}

TEST(ConstructTangentLine, AtAngleOnRotatedEllipsesAtSeveralScales) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int i = 0; i < 200; ++i) {
            const Ell el{P(scale * (u(rng) - 0.5), scale * (u(rng) - 0.5)), scale * (0.2 + u(rng)),
                         scale * (0.2 + u(rng)), 2 * kPi * (u(rng) - 0.5)};
            auto o = el.oval();
            const double ang = 2 * kPi * u(rng), L = scale;
            const tagDVT2D pick = el.at(2 * kPi * u(rng));
            tagDVT2D s, e, f;
            ASSERT_EQ(_kCalcLineTAn(o.get(), ang, L, &pick, &s, &e, &f), 1);
            const tagDVT2D d{e.x - s.x, e.y - s.y};
            EXPECT_NEAR(dist(s, e), L, 1e-9 * scale);
            EXPECT_LT(std::fabs(d.x * std::sin(ang) - d.y * std::cos(ang)), 1e-9 * scale); // along the angle
            // The support distance of the ellipse in the line's normal direction.
            const double psi = ang - el.phi;
            const double h = std::sqrt(el.a * el.a * std::sin(psi) * std::sin(psi) +
                                       el.b * el.b * std::cos(psi) * std::cos(psi));
            EXPECT_NEAR(dist(f, el.c), h, 1e-9 * scale);
            // The pick lies on the line's side of the centre, or on the line.
            const double sideF = (f.x - el.c.x) * (pick.x - el.c.x) + (f.y - el.c.y) * (pick.y - el.c.y);
            EXPECT_GE(sideF, -1e-9 * scale * scale);
        }
    }
}

TEST(ConstructTangentLine, FromAPoint) {
    auto c = circ(P(0, 0), 5);
    tagDVT2D t;
    const tagDVT2D P10 = P(10, 0);
    struct Case {
        tagDVT2D pick, want;
    } cases[] = {{P(2, 4), P(2.5, 5 * std::sqrt(3.0) / 2)}, {P(1, -6), P(2.5, -5 * std::sqrt(3.0) / 2)}};
    for (const Case& k : cases) {
        ASSERT_EQ(_kCalcTangentLinePT(&P10, &k.pick, c.get(), &t), 1);
        EXPECT_TRUE(near(t, k.want, 1e-9));
    }
    // A point on the curve gives a second point of the tangent there.
    const tagDVT2D on = P(0, 5);
    ASSERT_EQ(_kCalcTangentLinePT(&on, &on, c.get(), &t), 1);
    EXPECT_NEAR(t.y, 5, 1e-12);
    EXPECT_GT(std::fabs(t.x), 1);
    const Ell el{P(1, 1), 8, 3, 0.4};
    auto o = el.oval();
    const tagDVT2D onE = el.at(1.1);
    ASSERT_EQ(_kCalcTangentLinePT(&onE, &onE, o.get(), &t), 1);
    EXPECT_LT(across({t.x - onE.x, t.y - onE.y}, el.normal(onE)), 1e-9);
    // The centre has no tangent; a line gives the foot, a point on it nothing.
    const tagDVT2D ctr = P(0, 0);
    EXPECT_EQ(_kCalcTangentLinePT(&ctr, &on, c.get(), &t), 0);
    auto l = line(P(0, 0), P(10, 0));
    const tagDVT2D above = P(3, 4), onL = P(4, 0);
    ASSERT_EQ(_kCalcTangentLinePT(&above, &onL, l.get(), &t), 1);
    EXPECT_TRUE(near(t, P(3, 0), 1e-12));
    EXPECT_EQ(_kCalcTangentLinePT(&onL, &onL, l.get(), &t), 0);
}

// The touching point lies on the curve and the line from P to it is tangent there, or 0.
TEST(ConstructTangentLine, FromAPointPropertyAtSeveralScales) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 1);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        int found = 0, tries = 0;
        for (int i = 0; i < 300; ++i) {
            const bool round = i % 3 == 0;
            const double a = scale * (0.2 + u(rng));
            const Ell el{P(scale * (u(rng) - 0.5), scale * (u(rng) - 0.5)), a, round ? a : scale * (0.2 + u(rng)),
                         round ? 0 : 2 * kPi * u(rng)};
            const std::unique_ptr<CZlEnt> cv = circOrOval(el, round);
            // An outside point: a curve point pushed out along its normal, from just off to far.
            const double t0 = 2 * kPi * u(rng);
            const tagDVT2D base = el.at(t0), n = el.normal(base);
            const double off = scale * (i % 5 == 0 ? 1e-3 : 0.05 + 3 * u(rng));
            const tagDVT2D Pt{base.x + off * n.x, base.y + off * n.y};
            const tagDVT2D pick = el.at(t0 + (u(rng) < 0.5 ? 1 : -1) * (0.3 + u(rng)));
            tagDVT2D t;
            ++tries;
            if (!_kCalcTangentLinePT(&Pt, &pick, cv.get(), &t)) continue;
            ++found;
            EXPECT_LT(el.residual(t), 1e-8) << scale;
            EXPECT_LT(across({Pt.x - t.x, Pt.y - t.y}, el.normal(t)), 1e-6) << scale;
        }
        EXPECT_GT(found, tries * 9 / 10) << scale;
    }
}

TEST(ConstructTangentLine, FromAFarPointWithAPickAroundTheCurve) {
    // A long flat oval seen from far along its axis: the pick far round the curve still gives
    // the tangent on its side.
    const Ell el{P(0, 0), 22, 3.5, 0};
    auto o = el.oval();
    const tagDVT2D Pt = P(66, 0.5);
    tagDVT2D t;
    for (tagDVT2D pick : {P(0, 3.5), P(-15, 2.5), P(-21.9, 0.3)}) {
        ASSERT_EQ(_kCalcTangentLinePT(&Pt, &pick, o.get(), &t), 1) << pick.x;
        EXPECT_TRUE(near(t, P(6.330, 3.352), 1e-3)) << pick.x;
        EXPECT_LT(el.residual(t), 1e-12);
        EXPECT_LT(across(sub(Pt, t), el.normal(t)), 1e-12);
    }
    const tagDVT2D below = P(-15, -2.5);
    ASSERT_EQ(_kCalcTangentLinePT(&Pt, &below, o.get(), &t), 1);
    EXPECT_LT(t.y, -3);
    EXPECT_LT(across(sub(Pt, t), el.normal(t)), 1e-12);
    // A point inside has no tangent.
    const tagDVT2D inside = P(10, 0.5);
    EXPECT_EQ(_kCalcTangentLinePT(&inside, &below, o.get(), &t), 0);
}

// From far points and with picks anywhere on the curve: always found, on the curve, tangent,
// and the touching point the pick lies near when it lies near one.
TEST(ConstructTangentLine, FromFarPointsPropertyAtSeveralScales) {
    std::mt19937 rng(20);
    std::uniform_real_distribution<double> u(0, 1);
    for (double scale : {1e-3, 1.0, 1e5}) {
        for (int i = 0; i < 300; ++i) {
            const double a = scale * (0.5 + 20 * u(rng));
            const bool round = i % 4 == 0;
            const Ell el{P(scale * (u(rng) - 0.5), scale * (u(rng) - 0.5)), a, round ? a : a * (0.02 + 0.5 * u(rng)),
                         round ? 0 : 2 * kPi * u(rng)};
            const std::unique_ptr<CZlEnt> cv = circOrOval(el, round);
            const double t0 = 2 * kPi * u(rng);
            const tagDVT2D base = el.at(t0), n = el.normal(base);
            tagDVT2D Pt = addOut(base, n, a * (0.01 + 5 * u(rng)));
            if (i % 2 == 1) {
                // Far out near the line of the major axis, where the tangents touch near its end.
                const double along = a * (1.5 + 4 * u(rng)) * (u(rng) < 0.5 ? 1 : -1), off = el.b * (u(rng) - 0.5);
                Pt = P(el.c.x + along * std::cos(el.phi) - off * std::sin(el.phi),
                       el.c.y + along * std::sin(el.phi) + off * std::cos(el.phi));
            }
            tagDVT2D t;
            // Anywhere on the curve.
            const tagDVT2D pick = el.at(2 * kPi * u(rng));
            ASSERT_EQ(_kCalcTangentLinePT(&Pt, &pick, cv.get(), &t), 1) << scale << " " << i;
            EXPECT_LT(el.residual(t), 1e-9) << scale << " " << i;
            EXPECT_LT(across(sub(Pt, t), el.normal(t)), 1e-7) << scale << " " << i;
            // At the touching point found: the same point again.
            tagDVT2D again;
            ASSERT_EQ(_kCalcTangentLinePT(&Pt, &t, cv.get(), &again), 1);
            EXPECT_TRUE(near(again, t, 1e-7 * a)) << scale << " " << i;
        }
    }
}

TEST(ConstructTangentLine, NonFiniteAngleOrLengthIsRefused) {
    auto c = circ(P(0, 0), 5);
    auto o = Ell{P(3, 4), 10, 5, 0.5}.oval();
    const tagDVT2D pick = P(1, 7);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    const struct {
        double angle, length;
    } bad[] = {{nan, 8}, {inf, 8}, {-inf, 8}, {0.5, nan}, {0.5, inf}};
    for (CZlEnt* e : {static_cast<CZlEnt*>(c.get()), static_cast<CZlEnt*>(o.get())})
        for (const auto& k : bad) {
            tagDVT2D s{1, 1}, en{1, 1}, f{1, 1};
            EXPECT_EQ(_kCalcLineTAn(e, k.angle, k.length, &pick, &s, &en, &f), 0) << k.angle << " " << k.length;
        }
}

TEST(ConstructTangentLine, ToTwoCurves) {
    auto c1 = circ(P(0, 0), 5);
    auto c2 = circ(P(20, 0), 5);
    tagDVT2D t[2];
    const tagDVT2D p1 = P(0, 6), p2 = P(20, 6);
    ASSERT_EQ(_kCalcTangentLineTT(&p1, &p2, c1.get(), c2.get(), t), 1);
    EXPECT_TRUE(near(t[0], P(0, 5), 1e-9));
    EXPECT_TRUE(near(t[1], P(20, 5), 1e-9));
    // The inner tangent, picked across.
    const tagDVT2D q2 = P(20, -6);
    ASSERT_EQ(_kCalcTangentLineTT(&p1, &q2, c1.get(), c2.get(), t), 1);
    EXPECT_TRUE(near(t[0], P(2.5, 5 * std::sqrt(3.0) / 2), 1e-9));
    EXPECT_TRUE(near(t[1], P(17.5, -5 * std::sqrt(3.0) / 2), 1e-9));
    // Concentric circles have no common tangent.
    auto c3 = circ(P(0, 0), 8);
    const tagDVT2D p3 = P(0, 8);
    EXPECT_EQ(_kCalcTangentLineTT(&p1, &p3, c1.get(), c3.get(), t), 0);
}

TEST(ConstructTangentLine, ToTwoCurvesPropertyAtSeveralScales) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 1);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        int found = 0;
        const int n = 150;
        for (int i = 0; i < n; ++i) {
            const Ell e1{P(0, 0), scale * (0.5 + u(rng)), scale * (0.3 + u(rng)), kPi * u(rng)};
            const double dAng = 2 * kPi * u(rng), dLen = scale * (4 + 3 * u(rng));
            const bool round = i % 2 == 0;
            const double a2 = scale * (0.3 + u(rng));
            const Ell e2{P(dLen * std::cos(dAng), dLen * std::sin(dAng)), a2, round ? a2 : scale * (0.3 + u(rng)),
                         round ? 0 : kPi * u(rng)};
            auto k1 = e1.oval();
            std::unique_ptr<CZlEnt> k2;
            if (round)
                k2 = circ(e2.c, a2);
            else
                k2 = e2.oval();
            // Picks on the same side of the line of centres: the outer tangent there.
            const tagDVT2D side{-std::sin(dAng), std::cos(dAng)};
            const tagDVT2D p1{e1.c.x + 2 * scale * side.x, e1.c.y + 2 * scale * side.y};
            const tagDVT2D p2{e2.c.x + 2 * scale * side.x, e2.c.y + 2 * scale * side.y};
            tagDVT2D t[2];
            if (!_kCalcTangentLineTT(&p1, &p2, k1.get(), k2.get(), t)) continue;
            ++found;
            const tagDVT2D d{t[1].x - t[0].x, t[1].y - t[0].y};
            EXPECT_LT(e1.residual(t[0]), 1e-8) << scale;
            EXPECT_LT(e2.residual(t[1]), 1e-8) << scale;
            EXPECT_LT(across(d, e1.normal(t[0])), 1e-6) << scale;
            EXPECT_LT(across(d, e2.normal(t[1])), 1e-6) << scale;
        }
        EXPECT_GT(found, n * 9 / 10) << scale;
    }
}

TEST(ConstructTangentLine, TouchingTestOfTwoConics) {
    tagDVT2D t[2];
    const tagDVT2D q1 = P(5, 1), q2 = P(5, -1);
    struct Case {
        double r2, cx; // second circle (cx, 0) r2 beside the first (0, 0) r 5
        int want;
        tagDVT2D at;
    } cases[] = {{5, 10, 1, P(5, 0)}, {2, 3, 1, P(5, 0)}, {3, 0, 0, {}}, {5, 0, 0, {}}, {4, 10, 0, {}}};
    for (const Case& k : cases) {
        auto c1 = circ(P(0, 0), 5);
        auto c2 = circ(P(k.cx, 0), k.r2);
        ASSERT_EQ(_kCalcTouch2Conic(c1.get(), c2.get(), &q1, &q2, t), k.want) << k.r2 << " " << k.cx;
        if (!k.want) continue;
        EXPECT_TRUE(near(t[0], k.at, 1e-9));
        EXPECT_NEAR(t[1].x, 5, 1e-9); // the common tangent is vertical
        EXPECT_GT(std::fabs(t[1].y), 1);
    }
    // An ellipse touching a circle at the end of its axis.
    const Ell el{P(0, 0), 10, 4, 0};
    auto o = el.oval();
    auto c = circ(P(13, 0), 3);
    const tagDVT2D r1 = P(9, 1), r2 = P(11, 1);
    ASSERT_EQ(_kCalcTouch2Conic(o.get(), c.get(), &r1, &r2, t), 1);
    EXPECT_TRUE(near(t[0], P(10, 0), 1e-9));
    EXPECT_NEAR(t[1].x, 10, 1e-9);
}

// A NURBS circle goes through the curve's own tangent operations: the results touch the circle
// it draws, to the accuracy of the curve's polygon (its tangent points are polygon vertices).
TEST(ConstructTangentLine, NurbsCurvePaths) {
    CZlNurbs n;
    nurbstest::circleCurve(n.m_nurbs, P(0, 0), 5);
    const double onTol = 5e-3, angTol = 0.03, posTol = 0.15;
    tagDVT2D s, e, f;
    const tagDVT2D above = P(0.5, 7);
    ASSERT_EQ(_kCalcLineTAn(&n, 0, 4, &above, &s, &e, &f), 1);
    EXPECT_NEAR(f.y, 5, onTol);
    EXPECT_NEAR(s.y, 5, onTol);
    EXPECT_NEAR(dist(s, e), 4, onTol);
    const tagDVT2D P10 = P(10, 0), pick = P(2, 4);
    tagDVT2D t;
    ASSERT_EQ(_kCalcTangentLinePT(&P10, &pick, &n, &t), 1);
    EXPECT_NEAR(dist(t, P(0, 0)), 5, onTol);
    EXPECT_LT(across(sub(P10, t), P(t.x / 5, t.y / 5)), angTol);
    EXPECT_TRUE(near(t, P(2.5, 5 * std::sqrt(3.0) / 2), posTol));
    auto c2 = circ(P(20, 0), 5);
    tagDVT2D tt[2];
    const tagDVT2D p1 = P(0, 6), p2 = P(20, 6);
    ASSERT_EQ(_kCalcTangentLineTT(&p1, &p2, &n, c2.get(), tt), 1);
    EXPECT_NEAR(dist(tt[0], P(0, 0)), 5, onTol);
    EXPECT_NEAR(dist(tt[1], P(20, 0)), 5, 1e-9);
    EXPECT_TRUE(near(tt[0], P(0, 5), posTol));
    EXPECT_TRUE(near(tt[1], P(20, 5), posTol));
}
