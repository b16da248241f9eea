// Rational curves at their edges: pieces of closed curves across the origin when the end
// weights differ, and evaluation far from the origin with weights of very different size.

#include "db/geom/nurbs.h"
#include "db/geom/segk.h"
#include "nurbs_support.h"

#include <cfloat>

namespace {

using namespace nurbstest;

// The piece from a to b (a > b runs across the origin of a closed curve).
int clipAcross(_CZlNurbs& c, _CZlNurbs& dest, double a, double b) {
    _CZlSegk s;
    s.Set(0, _CZlSegk::E_CUT, &a, _CZlSegk::E_CUT, &b);
    return c._ckClipCopy_Nurbs(dest, s);
}

// Every point of the piece (knots a .. b + period) lies on the source at the same parameter.
void expectPieceOnSource(_CZlNurbs& c, _CZlNurbs& piece, double a, double b, double tol) {
    const double T0 = c._ckGetT0(), L = c._ckGetT1() - T0;
    ASSERT_NEAR(piece._ckGetT0(), a, 1e-12);
    ASSERT_NEAR(piece._ckGetT1(), b + L, 1e-12);
    for (int i = 0; i <= 40; ++i) {
        const double u = std::min(a + (b + L - a) * i / 40, piece._ckGetT1());
        const double v = u > T0 + L ? u - L : u;
        EXPECT_LT(dist(coxDeBoor(piece, u), coxDeBoor(c, v)), tol) << "u " << u;
    }
}

TEST(NurbsRational, PieceAcrossTheOriginKeepsDifferentEndWeights) {
    _CZlNurbs c, piece;
    setCurve(c, 2, {P(0, 0), P(1, 0), P(1, 1), P(0, 0)}, {1, 1, 1, 2}, {0, 0, 0, 0.5, 1, 1, 1});
    c.m_wFlag |= _CZlNurbs::F_CLOSE;
    ASSERT_EQ(clipAcross(c, piece, 0.75, 0.25), 1);
    const tagDVT2D end = coxDeBoor(piece, piece._ckGetT1());
    EXPECT_LT(dist(end, P(0.75, 0.125)), 1e-12);
    EXPECT_LT(dist(end, coxDeBoor(c, 0.25)), 1e-12);
    EXPECT_LT(dist(coxDeBoor(piece, 1.0), P(0, 0)), 1e-12); // the origin, where the periods meet
    expectPieceOnSource(c, piece, 0.75, 0.25, 1e-12);
}

TEST(NurbsRational, RandomPiecesAcrossTheOriginStayOnTheCurve) {
    std::mt19937 rng(75);
    std::uniform_real_distribution<double> u(-0.5, 0.5), wd(0.2, 5.0), f(0.0, 1.0);
    for (double scale : {1e-3, 1.0, 1e5}) {
        for (int trial = 0; trial < 75; ++trial) {
            const int p = 1 + trial % 3;
            const int n = p + 2 + trial % 4;
            std::vector<tagDVT2D> pts;
            std::vector<double> w;
            const tagDVT2D ctr = P(scale * 3 * u(rng), scale * 3 * u(rng));
            for (int i = 0; i < n; ++i) {
                pts.push_back(i == n - 1 ? pts.front() : P(ctr.x + scale * u(rng), ctr.y + scale * u(rng)));
                w.push_back(wd(rng));
            }
            // The end weights always differ, now and then by orders of magnitude.
            if (trial % 5 == 0) w.back() = w.front() * 100;
            std::vector<double> inner;
            for (int i = 0; i < n - p - 1; ++i) inner.push_back(0.05 + 0.9 * f(rng));
            std::sort(inner.begin(), inner.end());
            _CZlNurbs c, piece;
            setCurve(c, p, pts, w, clamped(p, inner));
            c.m_wFlag |= _CZlNurbs::F_CLOSE;
            const double a = 0.5 + 0.45 * f(rng), b = 0.05 + 0.45 * f(rng);
            ASSERT_EQ(clipAcross(c, piece, a, b), 1) << scale << " " << trial;
            expectPieceOnSource(c, piece, a, b, 1e-9 * scale);
        }
    }
}

TEST(NurbsRational, EvaluationFarFromTheOriginWithTinyWeights) {
    // A weight of 1e-8 beside one of 1 at x = 1e7: the end is the last control point.
    _CZlNurbs c;
    setCurve(c, 1, {P(10000000, 0), P(10000001, 0)}, {1, 1e-8}, {0, 0, 1, 1});
    tagDVT2D pt;
    ASSERT_EQ(c.ckCalVt(1.0, c._ckGetKi(1.0), &pt), 1);
    EXPECT_EQ(pt.x, 10000001.0);
    EXPECT_EQ(pt.y, 0.0);
    ASSERT_EQ(c.ckCalVt(0.0, c._ckGetKi(0.0), &pt), 1);
    EXPECT_EQ(pt.x, 10000000.0);
}

TEST(NurbsRational, EvaluationDoesNotDependOnWhereTheCurveLies) {
    // The same curve at the origin and moved far away: the points differ by the move, within
    // the rounding of the far coordinates.
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> frac(0.0, 1.0), lw(-8.0, 0.0);
    for (double size : {1e-3, 1.0, 1e3}) {
        for (double offset : {1e5, 1e7}) {
            for (int trial = 0; trial < 30; ++trial) {
                _CZlNurbs at0, far;
                randomCurve(rng, at0, size, P(0, 0), true);
                for (double& w : at0.m_weights) w = std::pow(10.0, lw(rng));
                std::vector<tagDVT2D> moved = at0.m_ctrl;
                for (tagDVT2D& q : moved) q = P(q.x + offset, q.y - offset);
                setCurve(far, at0.degree(), moved, at0.m_weights, at0.m_knots);
                const double tol = 1e-9 * size + 8 * DBL_EPSILON * offset;
                for (int s = 0; s <= 16; ++s) {
                    const double t = s == 16 ? 1.0 : frac(rng);
                    tagDVT2D a, b, da, db;
                    ASSERT_TRUE(at0.ckCalVt(t, at0._ckGetKi(t), &a));
                    ASSERT_TRUE(far.ckCalVt(t, far._ckGetKi(t), &b));
                    EXPECT_LT(dist(P(a.x + offset, a.y - offset), b), tol) << size << " " << offset << " " << t;
                    ASSERT_TRUE(at0.ckCalVtDt(t, at0._ckGetKi(t), &da));
                    ASSERT_TRUE(far.ckCalVtDt(t, far._ckGetKi(t), &db));
                    EXPECT_LT(dist(da, db), tol) << size << " " << offset << " " << t;
                }
            }
        }
    }
}

} // namespace
