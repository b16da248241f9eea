// Lines from a point tangent to NURBS curves: the touching point nearest the pick, checked
// against touching points found independently by a sign scan of the tangency condition on
// the basis-function evaluation.

#include "db/core/nurbs.h"
#include "db/geom/tangent_line.h"
#include "tests/db/nurbs_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

// Inside the helpers' namespace: the program's other sources use same-named helpers of their own.
namespace nurbstest {
namespace {

double cross(const tagDVT2D& a, const tagDVT2D& b) { return a.x * b.y - a.y * b.x; }
tagDVT2D vsub(const tagDVT2D& a, const tagDVT2D& b) { return {a.x - b.x, a.y - b.y}; }

// The spans of distinct knots.
std::vector<std::pair<double, double>> spans(const _CZlNurbs& c) {
    std::vector<std::pair<double, double>> out;
    const int p = c.degree();
    for (int k = p; k + p + 1 < c.knotCount(); ++k)
        if (c.m_knots[size_t(k + 1)] > c.m_knots[size_t(k)]) out.push_back({c.m_knots[size_t(k)], c.m_knots[size_t(k + 1)]});
    return out;
}

// Tangent direction inside a span by a central difference that stays in it.
tagDVT2D dirAt(const _CZlNurbs& c, double t, double a, double b) {
    const double h = (b - a) * 1e-7;
    const double lo = std::max(a, t - h), hi = std::min(b, t + h);
    return vsub(coxDeBoor(c, hi), coxDeBoor(c, lo));
}

double tangency(const _CZlNurbs& c, const tagDVT2D& P, double t, double a, double b) {
    const tagDVT2D d = dirAt(c, t, a, b);
    const tagDVT2D v = vsub(coxDeBoor(c, t), P);
    return cross(d, v) / (std::hypot(d.x, d.y) + 1e-300);
}

// Touching points of lines from P: sign changes of the tangency condition on a dense scan of
// every span, closed by bisection, and the joints where the tangent turns across the line
// from P. Worked on a copy moved to its first control point, so far curves keep their digits.
std::vector<tagDVT2D> referenceTouches(const _CZlNurbs& orig, const tagDVT2D& from) {
    _CZlNurbs c;
    orig._ckCopy_Nurbs(c);
    const tagDVT2D o = c.m_ctrl[0];
    for (tagDVT2D& q : c.m_ctrl) q = vsub(q, o);
    const tagDVT2D P = vsub(from, o);
    std::vector<tagDVT2D> out;
    constexpr int kSteps = 1500;
    double lastEnd = HUGE_VAL;
    tagDVT2D lastPt{0, 0};
    for (auto [a, b] : spans(c)) {
        double t0 = a, f0 = tangency(c, P, a, a, b);
        const tagDVT2D start = coxDeBoor(c, a);
        if (lastEnd != HUGE_VAL && dist(start, lastPt) < 1e-12 * (1 + dist(start, P)) && (lastEnd < 0) != (f0 < 0))
            out.push_back(start);
        for (int i = 1; i <= kSteps; ++i) {
            const double t1 = a + (b - a) * i / kSteps;
            const double f1 = tangency(c, P, t1, a, b);
            if ((f0 < 0) != (f1 < 0)) {
                double lo = t0, hi = t1, flo = f0;
                for (int it = 0; it < 80; ++it) {
                    const double m = (lo + hi) / 2, fm = tangency(c, P, m, a, b);
                    if ((fm < 0) == (flo < 0))
                        lo = m, flo = fm;
                    else
                        hi = m;
                }
                out.push_back(coxDeBoor(c, (lo + hi) / 2));
            }
            t0 = t1;
            f0 = f1;
        }
        lastEnd = f0;
        lastPt = coxDeBoor(c, b);
    }
    for (tagDVT2D& q : out) q = {q.x + o.x, q.y + o.y};
    return out;
}

// An ellipse of the rational quadratic form, centre ctr, radii a along x and b along y.
void ellipseCurve(_CZlNurbs& c, tagDVT2D ctr, double a, double b) {
    circleCurve(c, P(0, 0), 1);
    for (tagDVT2D& q : c.m_ctrl) q = {ctr.x + a * q.x, ctr.y + b * q.y};
    c.ckInvalidTmp();
}

} // namespace

// The flat oval of the report: both picks on its upper side find the upper touching point of
// the closed form, where the old step iteration gave up for one of them.
TEST(ConstructTangentNurbs, FlatOvalFromAFarPoint) {
    CZlNurbs e;
    const double a = 22, b = 3.5;
    ellipseCurve(e.m_nurbs, P(0, 0), a, b);
    const tagDVT2D from = P(66, 0.5);
    const double u = from.x / a, v = from.y / b;
    const double t = std::atan2(v, u) + std::acos(1.0 / std::hypot(u, v));
    const tagDVT2D expect = P(a * std::cos(t), b * std::sin(t));
    ASSERT_NEAR(expect.x, 6.330, 1e-3);
    ASSERT_NEAR(expect.y, 3.352, 1e-3);
    for (const tagDVT2D pick : {P(-15, 2.5), P(0, 3.5), P(6, 3.4)}) {
        tagDVT2D out;
        ASSERT_EQ(_kCalcTangentLinePT(&from, &pick, &e, &out), 1) << pick.x;
        EXPECT_LT(dist(out, expect), 1e-9) << pick.x;
    }
    // A pick below the axis takes the lower one.
    const tagDVT2D low = P(5, -3.4);
    tagDVT2D out;
    ASSERT_EQ(_kCalcTangentLinePT(&from, &low, &e, &out), 1);
    const double t2 = std::atan2(v, u) - std::acos(1.0 / std::hypot(u, v));
    EXPECT_LT(dist(out, P(a * std::cos(t2), b * std::sin(t2))), 1e-9);
}

// Random curves at several sizes and far from the origin, P outside their control box: the
// result is the reference touching point nearest the pick's projection, to the rounding of
// the coordinates.
TEST(ConstructTangentNurbs, RandomCurvesAtSeveralScales) {
    std::mt19937 rng(44);
    std::uniform_real_distribution<double> u(-1, 1);
    struct Scale {
        double size, offset;
    } scales[] = {{1e-3, 0}, {1, 0}, {1e3, 0}, {1e7, 0}, {1, 1e7}, {1e-3, 1e5}};
    for (const Scale& sc : scales) {
        int checked = 0;
        for (int trial = 0; trial < 60; ++trial) {
            CZlNurbs e;
            const tagDVT2D ctr = P(sc.offset, -sc.offset / 2);
            randomCurve(rng, e.m_nurbs, sc.size, ctr, trial % 2 == 1, 2);
            const double ang = 3.14159 * u(rng);
            const tagDVT2D from = P(ctr.x + 1.5 * sc.size * std::cos(ang), ctr.y + 1.5 * sc.size * std::sin(ang));
            const std::vector<tagDVT2D> ref = referenceTouches(e.m_nurbs, from);
            if (ref.empty()) continue;
            const tagDVT2D pick = P(ctr.x + 0.5 * sc.size * u(rng), ctr.y + 0.5 * sc.size * u(rng));
            tagDVT2D q;
            e.ckGetNearPrjVt(&pick, &q);
            double best = HUGE_VAL, second = HUGE_VAL;
            for (const tagDVT2D& r : ref) {
                const double d = dist(r, q);
                if (d < best)
                    second = best, best = d;
                else
                    second = std::min(second, d);
            }
            const double tol = 1e-7 * sc.size + 1e-14 * sc.offset;
            if (second - best < 10 * tol) continue; // two equally near: either is right
            tagDVT2D out;
            ASSERT_EQ(_kCalcTangentLinePT(&from, &pick, &e, &out), 1) << sc.size << " " << trial;
            double nearestRef = HUGE_VAL;
            for (const tagDVT2D& r : ref) nearestRef = std::min(nearestRef, dist(r, out));
            EXPECT_LT(nearestRef, tol) << sc.size << " " << trial;
            EXPECT_NEAR(dist(out, q), best, tol) << sc.size << " " << trial;
            ++checked;
        }
        EXPECT_GT(checked, 30) << sc.size;
    }
}

// Near-degenerate picks: P on the curve, P a hair off it, a corner of a polyline, P on the
// carrier of a straight curve and a curve of one point.
TEST(ConstructTangentNurbs, DegenerateCases) {
    for (double s : {1e-3, 1.0, 1e5}) {
        CZlNurbs e;
        ellipseCurve(e.m_nurbs, P(3 * s, s), 2 * s, s);
        // On the curve, picked there: a second point on the tangent, 10 away.
        const double t = 0.7;
        const tagDVT2D on = coxDeBoor(e.m_nurbs, t);
        tagDVT2D out;
        ASSERT_EQ(_kCalcTangentLinePT(&on, &on, &e, &out), 1) << s;
        EXPECT_NEAR(dist(out, on), 10, 1e-9);
        const tagDVT2D d = dirAt(e.m_nurbs, t, 0, 1);
        EXPECT_LT(std::fabs(cross(d, vsub(out, on))) / std::hypot(d.x, d.y), 1e-8 * 10) << s;
        // A hair outside: the touching points lie by the foot and touch.
        const tagDVT2D nrm = P(d.y / std::hypot(d.x, d.y), -d.x / std::hypot(d.x, d.y));
        for (double h : {1e-6, -1e-6}) {
            const tagDVT2D near = P(on.x + h * s * nrm.x, on.y + h * s * nrm.y);
            const int r = _kCalcTangentLinePT(&near, &on, &e, &out);
            if (r == 0) continue; // inside: no tangent
            EXPECT_LT(dist(out, on), 0.01 * s) << s << " " << h;
            if (dist(out, near) > 1e-6 * s) {
                const std::vector<tagDVT2D> ref = referenceTouches(e.m_nurbs, near);
                double m = HUGE_VAL;
                for (const tagDVT2D& x : ref) m = std::min(m, dist(x, out));
                EXPECT_LT(m, 1e-5 * s) << s << " " << h;
            }
        }
        // A corner of a polyline touches a line from P that keeps both legs on one side.
        CZlNurbs poly;
        setCurve(poly.m_nurbs, 1, {P(0, 0), P(10 * s, 0), P(10 * s, 10 * s), P(0, 10 * s)}, {}, clamped(1, {1, 2}, 0, 3));
        const tagDVT2D side = P(20 * s, 5 * s), pick = P(9 * s, 0.5 * s);
        ASSERT_EQ(_kCalcTangentLinePT(&side, &pick, &poly, &out), 1) << s;
        EXPECT_LT(dist(out, P(10 * s, 0)), 1e-12 * s) << s;
        // A line through the corner that crosses it touches nothing there.
        const tagDVT2D across = P(20 * s, -5 * s);
        if (_kCalcTangentLinePT(&across, &pick, &poly, &out)) {
            EXPECT_GT(dist(out, P(10 * s, 0)), s) << s;
        }
        // P on the carrier of a straight curve: every point touches; no single answer.
        CZlNurbs straight;
        setCurve(straight.m_nurbs, 2, {P(0, 0), P(5 * s, 0), P(10 * s, 0)}, {}, clamped(2, {}));
        const tagDVT2D ahead = P(20 * s, 0), mid = P(5 * s, s);
        EXPECT_EQ(_kCalcTangentLinePT(&ahead, &mid, &straight, &out), 0) << s;
        // A curve of one point has no tangent.
        CZlNurbs dot;
        setCurve(dot.m_nurbs, 2, {P(s, s), P(s, s), P(s, s)}, {}, clamped(2, {}));
        EXPECT_EQ(_kCalcTangentLinePT(&ahead, &mid, &dot, &out), 0) << s;
    }
}

}  // namespace nurbstest
