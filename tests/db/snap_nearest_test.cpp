// Points on curves: the on-entity snap and the hit distance of ellipses take the true foot of
// the perpendicular; feet on arcs and elliptic arcs stay within their spans.

#include "select_support.h"

#include "db/select/nav_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using seltest::arc;
using seltest::earc;
using seltest::hitOf;
using seltest::oval;

constexpr double kPi = 3.14159265358979323846;

// The ellipse (c, a, b, phi) between the eccentric angles t0 and t0 + sweep.
struct EllRef {
    tagDVT2D c;
    double a, b, phi, t0 = 0, sweep = 2 * kPi;

    tagDVT2D at(double t) const {
        const double x = a * std::cos(t), y = b * std::sin(t);
        return {c.x + x * std::cos(phi) - y * std::sin(phi), c.y + x * std::sin(phi) + y * std::cos(phi)};
    }
    // The nearest point to p: 20,000 samples and a golden-section refinement.
    tagDVT2D nearest(const tagDVT2D& p) const {
        const int n = 20000;
        auto d = [&](double t) { return std::hypot(at(t).x - p.x, at(t).y - p.y); };
        double bestT = t0;
        for (int i = 0; i <= n; ++i)
            if (d(t0 + sweep * i / n) < d(bestT)) bestT = t0 + sweep * i / n;
        double lo = std::max(t0, bestT - sweep / n), hi = std::min(t0 + sweep, bestT + sweep / n);
        const double g = (std::sqrt(5.0) - 1) / 2;
        for (int i = 0; i < 100; ++i) {
            const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
            if (d(m1) < d(m2))
                hi = m2;
            else
                lo = m1;
        }
        return d((lo + hi) / 2) < d(bestT) ? at((lo + hi) / 2) : at(bestT);
    }
};

double dist(const tagDVT2D& p, const tagDVT2D& q) { return std::hypot(p.x - q.x, p.y - q.y); }

class SnapNearest : public seltest::SelDb {
protected:
    void SetUp() override {
        SelDb::SetUp();
        saved = {_CKMVar::sm_bPmodeRegSw, _CKMVar::sm_iPmodeRegSize, _CKMVar::sm_bNavi};
        _CKMVar::sm_bPmodeRegSw = 1;
        _CKMVar::sm_iPmodeRegSize = 1;
        _CKMVar::sm_bNavi = 0;
    }
    void TearDown() override {
        _CKMVar::sm_bPmodeRegSw = saved[0];
        _CKMVar::sm_iPmodeRegSize = saved[1];
        _CKMVar::sm_bNavi = saved[2];
        SelDb::TearDown();
    }
    // Snap mode 4 (a point on an entity): the kind and the point.
    int onEntity(tagDVT2D p, tagDVT2D* out) { return grp()->ckSnapNavPoint(4, &p, out, nav, 0); }
    void clear() { grp()->ckDec(grp()->ckGetEntCn(), nullptr); }
    std::vector<int> saved;
    _CZtNavi nav;
};

TEST_F(SnapNearest, TrueFootOnAFlatOval) {
    const EllRef el{{0, 0}, 20, 1.4, 0};
    add(oval(el.c, el.a, el.b, el.phi));
    // On the entity: the true foot, about 0.10 away (the ray through the centre gave a point
    // 0.70 away).
    const tagDVT2D cursor{15.168, 1.0127};
    tagDVT2D q;
    ASSERT_EQ(onEntity(cursor, &q), 4);
    const tagDVT2D want = el.nearest(cursor);
    EXPECT_LT(dist(q, want), 1e-7);
    EXPECT_NEAR(dist(q, cursor), dist(want, cursor), 1e-12);
    EXPECT_NEAR(dist(q, cursor), 0.10, 0.01);
    // Hit within the tolerance 1 by the true distance 0.25 (by the ray 1.69).
    const tagDVT2D near{15.1773, 1.1626};
    const seltest::Hit h = hitOf(at(0), near);
    EXPECT_EQ(h.hit, 1);
    const double d = dist(near, el.nearest(near));
    EXPECT_NEAR(d, 0.25, 0.01);
    EXPECT_NEAR(h.d2, d * d, 1e-9);
    // A point just beyond the tolerance along the normal misses.
    const tagDVT2D f = el.at(0.3), nf = el.at(0.3 + 1e-7);
    const double tx = nf.x - f.x, ty = nf.y - f.y, tl = std::hypot(tx, ty);
    EXPECT_EQ(hitOf(at(0), {f.x + 1.02 * ty / tl, f.y - 1.02 * tx / tl}).hit, 0);
    EXPECT_EQ(hitOf(at(0), {f.x + 0.98 * ty / tl, f.y - 0.98 * tx / tl}).hit, 1);
}

TEST_F(SnapNearest, FeetOutsideAnArcsSpanTakeTheNearerEnd) {
    add(arc({0, 0}, 10, 0, kPi / 2));                 // 0: quarter arc
    add(earc({40, 0}, 10, 5, 0, 0, kPi));             // 1: upper half of an ellipse
    struct Case {
        tagDVT2D cursor, want;
    } cases[] = {
        {{10.3, -0.5}, {10, 0}},                   // past the arc's start
        {{-0.5, 10.3}, {0, 10}},                   // past its end
        {{7.3, 7.2}, {10 * std::cos(std::atan2(7.2, 7.3)), 10 * std::sin(std::atan2(7.2, 7.3))}},
        {{50.3, -0.4}, {50, 0}},                   // past the elliptic arc's start
        {{29.6, -0.3}, {30, 0}},                   // past its end
    };
    for (const Case& k : cases) {
        tagDVT2D q;
        ASSERT_EQ(onEntity(k.cursor, &q), 4) << k.cursor.x;
        EXPECT_NEAR(q.x, k.want.x, 1e-9) << k.cursor.x;
        EXPECT_NEAR(q.y, k.want.y, 1e-9) << k.cursor.x;
    }
}

// Random ellipses, elliptic arcs and arcs at several scales with the cursor within the pick
// tolerance of the curve: the snap gives the nearest point of the curve as drawn, and the hit
// distance of an oval is the true one.
TEST_F(SnapNearest, RandomCursorsNearCurvesAtScales) {
    std::mt19937 rng(404);
    std::uniform_real_distribution<double> u(0, 1);
    for (double s : {1e-3, 1.0, 1e5}) {
        const double t = 0.05 * s;
        _kPreSelect(&base, t, nullptr);
        int tested = 0;
        for (int i = 0; i < 60; ++i) {
            clear();
            const int kind = i % 3; // 0 oval, 1 elliptic arc, 2 arc
            EllRef el{{s * (u(rng) - 0.5), s * (u(rng) - 0.5)}, s * (0.5 + u(rng)), 0, 2 * kPi * u(rng)};
            el.b = kind == 2 ? el.a : el.a * (0.05 + 0.9 * u(rng));
            if (kind == 2) el.phi = 0;
            if (kind != 0) {
                el.t0 = 2 * kPi * u(rng);
                el.sweep = 0.5 + 4 * u(rng);
            }
            if (kind == 0) add(oval(el.c, el.a, el.b, el.phi));
            if (kind == 1) add(earc(el.c, el.a, el.b, el.phi, el.t0, el.t0 + el.sweep));
            if (kind == 2) add(arc(el.c, el.a, el.t0, el.t0 + el.sweep));
            // A curve point pushed off along its normal by up to 0.9 t (inwards less than the
            // least radius of curvature), or a point beyond an end.
            const double tp = el.t0 + el.sweep * (i % 4 == 3 ? (u(rng) < 0.5 ? -0.02 : 1.02) : u(rng));
            const tagDVT2D f = el.at(tp), g = el.at(tp + 1e-7);
            const double tx = g.x - f.x, ty = g.y - f.y, tl = std::hypot(tx, ty);
            const double off = t * 0.9 * (2 * u(rng) - 1) * (u(rng) < 0.5 ? 1 : std::min(1.0, el.b * el.b / el.a / t / 2));
            const tagDVT2D cursor{f.x + off * ty / tl, f.y - off * tx / tl};
            const tagDVT2D want = el.nearest(cursor);
            if (dist(want, cursor) > 0.95 * t) continue; // beyond an end, out of reach
            ++tested;
            tagDVT2D q;
            ASSERT_EQ(onEntity(cursor, &q), 4) << s << " " << i;
            EXPECT_LT(dist(q, want), 1e-6 * s) << s << " " << i << " kind " << kind;
            EXPECT_NEAR(dist(q, cursor), dist(want, cursor), 1e-10 * s) << s << " " << i << " kind " << kind;
            if (kind == 0) {
                const seltest::Hit h = hitOf(at(0), cursor);
                EXPECT_EQ(h.hit, 1) << s << " " << i;
                EXPECT_NEAR(h.d2, std::pow(dist(want, cursor), 2), 1e-9 * s * s) << s << " " << i;
            }
        }
        EXPECT_GT(tested, 45) << s;
    }
    _kPreSelect(&base, 1.0, nullptr);
}

} // namespace
