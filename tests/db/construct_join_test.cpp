// Joining two curve entities on one carrier.

#include "tests/db/construct_support.h"

#include "db/core/point.h"
#include "db/geom/join2.h"

#include <gtest/gtest.h>

using namespace constest;

namespace {

// Runs ckJoin2Ent on the pair, passes its return code out through res and gives the resulting
// entity to an EntPtr, so it is destroyed with ckDel when the caller's pointer goes out of scope.
EntPtr join(CZlEnt* a, CZlEnt* b, int* res) {
    // A deliberately non-null start value: ckJoin2Ent has to write null itself when it joins
    // nothing, otherwise the nullptr checks fail and the EntPtr would call ckDel on this address.
    CZlEnt* out = reinterpret_cast<CZlEnt*>(0x1);
    *res = ckJoin2Ent(a, b, &out);
    return EntPtr(out);
}

} // namespace

// Each case is given in unit coordinates and multiplied by every scale, so the same verdict is
// demanded for a gap of 0.001 as for one of 1e7.
TEST(ConstructJoin, LinesAtSeveralScales) {
    struct Case {
        const char* name;
        tagDVT2D s1, e1, s2, e2;
        int want;
        // Expected ends, read only when want is 1. They run in the first line's direction: 3 to 4
        // joined with 10 to 0 gives 0 to 10.
        tagDVT2D rs, re;
    } cases[] = {
        {"end to end", P(0, 0), P(5, 0), P(5, 0), P(9, 0), 1, P(0, 0), P(9, 0)},
        {"reversed second", P(0, 0), P(5, 0), P(9, 0), P(5, 0), 1, P(0, 0), P(9, 0)},
        {"inside a longer one", P(3, 0), P(4, 0), P(10, 0), P(0, 0), 1, P(0, 0), P(10, 0)},
        {"overlapping before the start", P(2, 2), P(6, 6), P(4, 4), P(-1, -1), 1, P(-1, -1), P(6, 6)},
        {"gap", P(0, 0), P(1, 0), P(2, 0), P(3, 0), 0, {}, {}},
        {"gap before", P(2, 0), P(3, 0), P(0, 0), P(1, 0), 0, {}, {}},
        {"parallel", P(0, 0), P(2, 0), P(1, 1), P(3, 1), 0, {}, {}},
        {"crossing", P(0, 0), P(2, 0), P(1, -1), P(1, 1), 0, {}, {}},
    };
    for (double sc : {1e-3, 1.0, 1e3, 1e7}) {
        for (const Case& k : cases) {
            auto l1 = line(P(k.s1.x * sc, k.s1.y * sc), P(k.e1.x * sc, k.e1.y * sc));
            auto l2 = line(P(k.s2.x * sc, k.s2.y * sc), P(k.e2.x * sc, k.e2.y * sc));
            // Neither valid result, so a code that was never written cannot pass for 0 or 1.
            int res = -1;
            EntPtr r = join(l1.get(), l2.get(), &res);
            ASSERT_EQ(res, k.want) << k.name << " " << sc;
            if (!k.want) {
                EXPECT_EQ(r.get(), nullptr);
                continue;
            }
            auto* l = dynamic_cast<CZlLine*>(r.get());
            ASSERT_NE(l, nullptr);
            // The tolerance grows only above scale 1: 1e-5 at 1e7, but still 1e-12 at 1e-3.
            EXPECT_TRUE(near(l->vt[0], P(k.rs.x * sc, k.rs.y * sc), 1e-12 * std::max(1.0, sc))) << k.name << sc;
            EXPECT_TRUE(near(l->vt[1], P(k.re.x * sc, k.re.y * sc), 1e-12 * std::max(1.0, sc))) << k.name << sc;
        }
    }
}

TEST(ConstructJoin, ArcsAndCircles) {
    int res = -1;
    const tagDVT2D c = P(1, 2);
    // Meeting at both ends: a circle of the first's centre and radius.
    {
        auto a1 = arc(c, 3, 0, kPi, 1);
        // The end at 2 pi comes from cos and sin, so it may miss the first arc's start at angle 0
        // by rounding and must still count as meeting it.
        auto a2 = arc(c, 3, kPi, 2 * kPi, 1);
        EntPtr r = join(a1.get(), a2.get(), &res);
        ASSERT_EQ(res, 1);
        auto* ci = dynamic_cast<CZlCirc*>(r.get());
        ASSERT_NE(ci, nullptr);
        EXPECT_TRUE(near(ci->vc, c, 0));
        EXPECT_EQ(ci->r, 3);
    }
    // Touching at one end: one arc in the first arc's direction (clockwise here).
    {
        // Both arcs start at the top, (1, 5), and run apart; together they cover 0 to pi.
        auto a1 = arc(c, 3, kPi / 2, 0, 0);
        auto a2 = arc(c, 3, kPi / 2, kPi, 1);
        EntPtr r = join(a1.get(), a2.get(), &res);
        ASSERT_EQ(res, 1);
        auto* a = dynamic_cast<CZlArc*>(r.get());
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->dir, 0);
        EXPECT_TRUE(near(a->vt[1], P(-2, 2), 1e-12)); // clockwise from pi to 0
        EXPECT_TRUE(near(a->vt[2], P(4, 2), 1e-12));
    }
    // Overlapping, disjoint, other radius, circle with arc either way.
    struct Case {
        double r2, b0, b1;
        // Against the first arc's span 0 to 1: 0.5 to 2 overlaps, 2 to 3 leaves a gap, and 0.5 to
        // 0.8 lies inside it but fails on a radius 1e-7 larger.
        int want;
    } cases[] = {{3, 0.5, 2.0, 1}, {3, 2.0, 3.0, 0}, {3.0000001, 0.5, 0.8, 0}};
    for (const Case& k : cases) {
        auto a1 = arc(c, 3, 0, 1, 1);
        auto a2 = arc(c, k.r2, k.b0, k.b1, 1);
        EntPtr r = join(a1.get(), a2.get(), &res);
        EXPECT_EQ(res, k.want) << k.r2 << " " << k.b0;
    }
    auto ci = circ(c, 3);
    auto a = arc(c, 3, 2, 3, 1);
    // Same radius, centre moved by 0.5: the circles cross but are not one carrier.
    auto ci2 = circ(P(1, 2.5), 3);
    EntPtr r1 = join(ci.get(), a.get(), &res);
    EXPECT_EQ(res, 1);
    EXPECT_NE(dynamic_cast<CZlCirc*>(r1.get()), nullptr);
    EntPtr r2 = join(a.get(), ci.get(), &res);
    EXPECT_EQ(res, 1);
    EXPECT_NE(dynamic_cast<CZlCirc*>(r2.get()), nullptr);
    EntPtr r3 = join(ci.get(), ci2.get(), &res);
    EXPECT_EQ(res, 0);
}

TEST(ConstructJoin, OvalsAndEllipticArcs) {
    int res = -1;
    const Ell el{P(2, -1), 6, 3, 0.5};
    // Half a turn maps an ellipse onto itself, so only the stored angle differs from el.
    const Ell flipped{P(2, -1), 6, 3, 0.5 + kPi};
    auto ov = flipped.oval();
    auto ea = earc(el, 0.2, 1.5, 1);
    // Axis angles that differ by pi are one ellipse: the oval results.
    EntPtr r = join(ea.get(), ov.get(), &res);
    ASSERT_EQ(res, 1);
    auto* o = dynamic_cast<CZlOval*>(r.get());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->angle, 0.5 + kPi); // the oval's own
    // Two elliptic arcs: overlapping, full turn, disjoint, another ellipse.
    auto e1 = earc(el, 0.2, 1.5, 1);
    // Shares 1.0 to 1.5 with e1, so the union runs from 0.2 to 2.5.
    auto e2 = earc(el, 1.0, 2.5, 1);
    EntPtr u = join(e1.get(), e2.get(), &res);
    ASSERT_EQ(res, 1);
    auto* ue = dynamic_cast<CZlEarc*>(u.get());
    ASSERT_NE(ue, nullptr);
    EXPECT_TRUE(near(ue->vt[1], el.at(0.2), 1e-12));
    EXPECT_TRUE(near(ue->vt[2], el.at(2.5), 1e-12));
    // Counter-clockwise from 1.5 through 2 pi to 0.2, exactly the part e1 leaves open.
    auto e3 = earc(el, 1.5, 0.2, 1);
    EntPtr full = join(e1.get(), e3.get(), &res);
    ASSERT_EQ(res, 1);
    EXPECT_NE(dynamic_cast<CZlOval*>(full.get()), nullptr);
    auto e4 = earc(el, 2.0, 3.0, 1);
    EntPtr none = join(e1.get(), e4.get(), &res);
    EXPECT_EQ(res, 0);
    // Turned by 0.1 only; the parameter ranges overlap from 1.0 to 1.5, so the differing axis
    // angle alone must prevent the join.
    const Ell other{P(2, -1), 6, 3, 0.6};
    auto e5 = earc(other, 1.0, 2.5, 1);
    EntPtr none2 = join(e1.get(), e5.get(), &res);
    EXPECT_EQ(res, 0);
}

// The kinds of the entities decide here, even where the geometry would fit: the line ends where
// the arc starts, at (1, 0).
TEST(ConstructJoin, UnsupportedPairsMakeNothing) {
    auto l = line(P(0, 0), P(1, 0));
    auto a = arc(P(0, 0), 1, 0, 1, 1);
    auto c = circ(P(0, 0), 1);
    // With equal half axes this oval covers the same points as the circle c, yet the pair is still
    // refused.
    auto o = Ell{P(0, 0), 1, 1, 0}.oval();
    auto pt = std::make_unique<CZlPoint>();
    CZlEnt* pairs[][2] = {{l.get(), a.get()}, {a.get(), l.get()}, {c.get(), o.get()}, {pt.get(), pt.get()},
                          {l.get(), nullptr}};
    for (auto& p : pairs) {
        // Reset for each pair, so a 0 from the previous one cannot hide a missing write.
        int res = -1;
        EntPtr r = join(p[0], p[1], &res);
        EXPECT_EQ(res, 0);
        EXPECT_EQ(r.get(), nullptr);
    }
}
