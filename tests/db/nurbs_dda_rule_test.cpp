// The DDA points follow the subdivision rule to the bit: a plain recursion that evaluates
// every point with ckCalVt gives the same records and the same per-level deviations.

#include "db/geom/distance.h"
#include "tests/db/nurbs_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace nurbstest;

namespace {

// A reference that `run` fills: it walks the curve's spans while `split` halves each by recursion,
// appending points to `out` and keeping the largest squared deviation per level in `dev`.
struct Rule {
    const _CZlNurbs& c;
    int pw;
    double scale;
    std::vector<double> dev;
    std::vector<tagDVT2DN> out;

    tagDVT2D at(double t, int k) const {
        tagDVT2D p;
        c.ckCalVt(t, k, &p);
        return p;
    }

    // Emits only the chord's end B, since its start is already in `out`. The left half goes first,
    // so points come out in parameter order without repeats.
    void split(double a, double b, int k, tagDVT2D A, tagDVT2D B, int na, int nb, int level) {
        const double mid = (a + b) / 2;
        const tagDVT2D M = at(mid, k);
        const double cx = B.x - A.x, cy = B.y - A.y;
        if (cx * cx + cy * cy <= 1e-200) {
            out.push_back({B.x, B.y, nb});
            return;
        }
        double d2 = 0;
        kDistp2Of_PntToLine(&M, &A, &B, &d2);
        // Recorded before the tolerance test, so accepted chords count too; level `pw` has no slot
        // in `dev`.
        if (level < pw && d2 > dev[size_t(level)]) dev[size_t(level)] = d2;
        // A limit on the squared distance that loosens with depth: for pw 6 and scale 1 it is 0.01
        // / 7000 at level 0 and 0.01 / 1000 at level 6.
        const double tol = 0.01 / ((pw - level + 1) * 1000.0) * scale;
        if (d2 < tol) {
            // An S-shaped stretch can cross its chord at the midpoint, so the quarter points must
            // be close as well before the chord is accepted.
            const tagDVT2D q1 = at((a + mid) / 2, k), q3 = at((mid + b) / 2, k);
            double e1 = 0, e3 = 0;
            kDistp2Of_PntToLine(&q1, &A, &B, &e1);
            kDistp2Of_PntToLine(&q3, &A, &B, &e3);
            if (e1 < tol && e3 < tol) {
                out.push_back({B.x, B.y, nb});
                return;
            }
        }
        if (level < pw) {
            // The halving is exact because nb - na is 1 << (pw - level): with pw 3 and k 2, the
            // range 16..24 splits at 20.
            const int nm = (na + nb) / 2;
            split(a, mid, k, A, M, na, nm, level + 1);
            split(mid, b, k, M, B, nm, nb, level + 1);
        } else {
            out.push_back({B.x, B.y, nb});
        }
    }

    void run() {
        const int spans = c.ckGetPatchCn();
        pw = _CZlNurbs::ckGetPatchDivPw(spans);
        scale = c._ckDdaBandScale();
        dev.assign(size_t(pw), 0.0);
        const int s = 1 << pw;
        double t0, t1;
        int k = c.ckGetPatchFirst(t0, t1);
        for (int i = 0; i < spans; ++i) {
            if (i > 0) {
                k = c.ckGetPatchNext(k, t0, t1);
                // The previous span's end gives way to the start point evaluated in the new span
                // and numbered from it, so the joint appears once.
                out.pop_back();
            }
            const tagDVT2D A = at(t0, k), B = at(t1, k);
            out.push_back({A.x, A.y, k * s});
            split(t0, t1, k, A, B, k * s, k * s + s, 0);
        }
    }
};

// Stricter than ==, as 0.0 and -0.0 differ, while a NaN matches an identical NaN.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectRule(_CZlNurbs& c, const char* what) {
    Rule r{c, 0, 0, {}, {}};
    r.run();
    // Equal counts must be established first, because the loop below indexes both arrays by the
    // reference's size.
    ASSERT_EQ(c.ckCalDda(), int(r.out.size())) << what;
    ASSERT_EQ(c.ddaPw(), r.pw) << what;
    for (size_t i = 0; i < r.out.size(); ++i) {
        const tagDVT2DN& d = c.ddaPoints()[i];
        ASSERT_TRUE(sameBits(d.x, r.out[i].x) && sameBits(d.y, r.out[i].y) && d.n == r.out[i].n) << what << " " << i;
    }
    ASSERT_EQ(c.m_dev.size(), r.dev.size()) << what;
    for (size_t i = 0; i < r.dev.size(); ++i) EXPECT_TRUE(sameBits(c.m_dev[i], r.dev[i])) << what << " " << i;
}

} // namespace

TEST(NurbsDdaRule, RandomCurvesAtSeveralScales) {
    std::mt19937 rng(91);
    for (double size : {1e-3, 1.0, 1e3, 1e7}) {
        for (double offset : {0.0, 1e7}) {
            for (int trial = 0; trial < 40; ++trial) {
                _CZlNurbs c;
                randomCurve(rng, c, size, P(offset, -offset), trial % 2 == 1);
                expectRule(c, "random");
            }
        }
    }
}

TEST(NurbsDdaRule, DegenerateCurves) {
    // Coincident control points (chords of no length), a cusp, a straight run, and a circle.
    struct Case {
        int p;
        std::vector<tagDVT2D> pts;
        // Each case needs pts.size() - p - 1 inner knots: six points of degree 3 take two.
        std::vector<double> inner;
    } cases[] = {
        {2, {P(1, 1), P(1, 1), P(1, 1)}, {}},
        {3, {P(0, 0), P(1, 1), P(1, 1), P(0, 2), P(0, 2), P(3, 0)}, {0.5, 0.5}},
        {3, {P(0, 0), P(1, 0), P(2, 0), P(3, 0)}, {}},
        {1, {P(0, 0), P(0, 0), P(5, 5), P(5, 5)}, {0.3, 0.6}},
    };
    for (double s : {1e-3, 1.0, 1e5}) {
        for (const Case& k : cases) {
            std::vector<tagDVT2D> pts;
            for (const tagDVT2D& q : k.pts) pts.push_back(P(q.x * s, q.y * s));
            _CZlNurbs c;
            setCurve(c, k.p, pts, {}, clamped(k.p, k.inner));
            expectRule(c, "degenerate");
        }
        _CZlNurbs circle;
        circleCurve(circle, P(3 * s, -s), s);
        expectRule(circle, "circle");
    }
}
