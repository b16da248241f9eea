// Chamfer and fillet cuts between lines, arcs and circles.

#include "tests/db/construct_support.h"

#include "db/geom/chamfer_fillet.h"
#include "db/geom/tangent_circ.h"

#include <gtest/gtest.h>

using namespace constest;

namespace {

struct Chamfer {
    CZlLine o1, o2, c;
    int flags[2] = {-9, -9};
    int res = -1;
};

Chamfer chamfer(double l1, double l2, int mode, tagDVT2D s1, tagDVT2D e1, tagDVT2D s2, tagDVT2D e2, tagDVT2D p1,
                tagDVT2D p2) {
    CZlLine L1({}, s1, e1), L2({}, s2, e2);
    Chamfer r;
    r.o1 = L1;
    r.o2 = L2;
    r.res = kCalcCutElst(l1, l2, mode, &L1, &L2, &p1, &p2, &r.o1, &r.o2, &r.c, r.flags);
    return r;
}

} // namespace

TEST(ConstructChamfer, CornerLengthsAndAnglesAtSeveralScales) {
    for (double sc : {1e-3, 1.0, 1e3}) {
        const tagDVT2D O = P(0, 0), X10 = P(10 * sc, 0), Y10 = P(0, 10 * sc);
        // Picked near the shared corner, or both at it: cut toward the far ends.
        for (tagDVT2D p1 : {P(0.1 * sc, 0), P(0, 0)}) {
            const tagDVT2D p2 = p1.x == 0 ? P(0, 0) : P(0, 0.1 * sc);
            Chamfer r = chamfer(2 * sc, -1, 0, O, X10, O, Y10, p1, p2);
            ASSERT_EQ(r.res, 1) << sc;
            EXPECT_TRUE(near(r.o1.vt[0], P(2 * sc, 0), 1e-12 * sc));
            EXPECT_TRUE(near(r.o1.vt[1], X10, 0));
            EXPECT_TRUE(near(r.o2.vt[0], P(0, 2 * sc), 1e-12 * sc));
            EXPECT_TRUE(near(r.c.vt[0], P(2 * sc, 0), 1e-12 * sc));
            EXPECT_TRUE(near(r.c.vt[1], P(0, 2 * sc), 1e-12 * sc));
            EXPECT_EQ(r.flags[0], 0);
            EXPECT_EQ(r.flags[1], 1);
        }
        // The whole available length is accepted, a little more is refused (on either line).
        EXPECT_EQ(chamfer(10 * sc, 10 * sc, 0, O, X10, O, Y10, P(sc, 0), P(0, sc)).res, 1);
        EXPECT_EQ(chamfer(10 * sc + 1e-9, 10 * sc, 0, O, X10, O, Y10, P(sc, 0), P(0, sc)).res, 0);
        EXPECT_EQ(chamfer(10 * sc, 10 * sc + 1e-9, 0, O, X10, O, Y10, P(sc, 0), P(0, sc)).res, 0);
        // An angle of pi/4 on perpendicular lines: equal lengths.
        Chamfer a = chamfer(3 * sc, kPi / 4, 1, O, X10, O, Y10, P(sc, 0), P(0, sc));
        ASSERT_EQ(a.res, 1);
        EXPECT_TRUE(near(a.c.vt[0], P(3 * sc, 0), 1e-9 * sc));
        EXPECT_TRUE(near(a.c.vt[1], P(0, 3 * sc), 1e-9 * sc));
    }
    // Length 0: lines short of their crossing are extended to it; crossing lines lose the end
    // nearer to each pick.
    Chamfer s = chamfer(0, 0, 0, P(1, 0), P(5, 0), P(0, 1), P(0, 5), P(3, 0), P(0, 3));
    ASSERT_EQ(s.res, 1);
    EXPECT_TRUE(near(s.o1.vt[0], P(0, 0), 0));
    EXPECT_TRUE(near(s.o2.vt[0], P(0, 0), 0));
    Chamfer x = chamfer(0, 0, 0, P(-5, 0), P(5, 0), P(0, -5), P(0, 5), P(-3, 0), P(0, 3));
    ASSERT_EQ(x.res, 1);
    EXPECT_TRUE(near(x.o1.vt[0], P(0, 0), 0));
    EXPECT_TRUE(near(x.o1.vt[1], P(5, 0), 0));
    EXPECT_TRUE(near(x.o2.vt[1], P(0, 0), 0));
    // Refusals: parallel lines, lengths out of range.
    EXPECT_EQ(chamfer(1, 1, 0, P(0, 0), P(5, 0), P(0, 1), P(5, 1), P(1, 0), P(1, 1)).res, 0);
    EXPECT_EQ(chamfer(-1, 1, 0, P(0, 0), P(5, 0), P(0, 0), P(0, 5), P(1, 0), P(0, 1)).res, 0);
    EXPECT_EQ(chamfer(1, 2e15, 0, P(0, 0), P(5, 0), P(0, 0), P(0, 5), P(1, 0), P(0, 1)).res, 0);
}

TEST(ConstructFillet, PerpendicularLinesAtSeveralScales) {
    for (double sc : {1e-3, 1.0, 1e3, 1e7}) {
        const double R = 5 * sc;
        // The first line runs toward the corner, the second away from it.
        CZlLine L1({}, P(20 * sc, 0), P(0, 0)), L2({}, P(0, 0), P(0, 20 * sc));
        CZlLine o1 = L1, o2 = L2;
        CZlArc arcOut;
        tagDVT2D p1 = P(10 * sc, sc), p2 = P(sc, 10 * sc);
        int flags[2] = {-9, -9};
        ASSERT_EQ(kCalcFiletElst(R, &L1, &L2, &p1, &p2, &o1, &o2, &arcOut, flags), 1) << sc;
        EXPECT_TRUE(near(arcOut.vt[0], P(R, R), 1e-9 * sc));
        EXPECT_EQ(arcOut.r, R);
        EXPECT_EQ(arcOut.dir, 1);
        // A counter-clockwise quarter turn from T1 to T2.
        EXPECT_TRUE(near(arcOut.vt[1], P(0, R), 1e-9 * sc));
        EXPECT_TRUE(near(arcOut.vt[2], P(R, 0), 1e-9 * sc));
        EXPECT_TRUE(near(o1.vt[0], P(20 * sc, 0), 0));
        EXPECT_TRUE(near(o1.vt[1], P(R, 0), 1e-9 * sc));
        EXPECT_TRUE(near(o2.vt[0], P(0, R), 1e-9 * sc));
        EXPECT_TRUE(near(o2.vt[1], P(0, 20 * sc), 0));
        EXPECT_EQ(flags[0], 1); // the first line kept its start
        EXPECT_EQ(flags[1], 0);
    }
}

TEST(ConstructFillet, CornerArcsAndRefusals) {
    // Radius 0: the picked ends move to the corner.
    CZlLine L1({}, P(1, 0), P(5, 0)), L2({}, P(0, 1), P(0, 5));
    CZlLine o1 = L1, o2 = L2;
    tagDVT2D p1 = P(2, 0), p2 = P(0, 2);
    ASSERT_EQ(kCalcFiletElst(0, &L1, &L2, &p1, &p2, &o1, &o2, nullptr, nullptr), 1);
    EXPECT_TRUE(near(o1.vt[0], P(0, 0), 1e-12));
    EXPECT_TRUE(near(o2.vt[0], P(0, 0), 1e-12));
    // A line and an arc: the arc is trimmed at its tangent point.
    auto a = arc(P(0, 10), 5, -kPi / 2 - 1, -kPi / 2 + 1, 1);
    CZlLine ln({}, P(-20, 0), P(20, 0));
    CZlArc ao = *a;
    CZlLine lo = ln;
    CZlArc f;
    tagDVT2D q1 = P(5, 0), q2 = a->vt[2];
    int flags[2];
    ASSERT_EQ(kCalcFiletElst(3, &ln, a.get(), &q1, &q2, &lo, &ao, &f, flags), 1);
    EXPECT_NEAR(f.vt[0].y, 3, 1e-9);
    EXPECT_NEAR(dist(f.vt[0], P(0, 10)), 8, 1e-9);
    EXPECT_NEAR(f.vt[0].x, std::sqrt(15.0), 1e-9);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], -1);
    const bool arcEndMoved = near(ao.vt[2], f.vt[1], 1e-9) || near(ao.vt[2], f.vt[2], 1e-9) ||
                             near(ao.vt[1], f.vt[1], 1e-9) || near(ao.vt[1], f.vt[2], 1e-9);
    EXPECT_TRUE(arcEndMoved);
    // A fillet circle that is the arc's own circle would lie on the arc: refused.
    {
        auto on = arc(P(0, 0), 5, 0, kPi / 2, 1);
        auto other = circ(P(12, 0), 7); // touches the arc's circle at (5, 0)
        tagDVT2D s1 = P(0, -5), s2 = P(5, 0), w[2], cc;
        ASSERT_EQ(_kCalcTangentCircR2T(5, &s1, &s2, on.get(), other.get(), w, &cc), 1);
        ASSERT_TRUE(near(cc, P(0, 0), 1e-9));
        CZlArc ao2 = *on;
        CZlCirc co2 = *other;
        EXPECT_EQ(kCalcFiletElst(5, on.get(), other.get(), &s1, &s2, &ao2, &co2, &f, nullptr), 0);
    }
    // Parallel lines have no fillet.
    CZlLine h1({}, P(0, 0), P(10, 0)), h2({}, P(0, 4), P(10, 4));
    CZlLine g1 = h1, g2 = h2;
    tagDVT2D r1 = P(1, 0), r2 = P(1, 4);
    EXPECT_EQ(kCalcFiletElst(1, &h1, &h2, &r1, &r2, &g1, &g2, &f, nullptr), 0);
}
