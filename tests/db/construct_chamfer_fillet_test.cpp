// Chamfer and fillet cuts between lines, arcs and circles.

#include "tests/db/construct_support.h"

#include "db/geom/chamfer_fillet.h"
#include "db/geom/tangent_circ.h"

#include <gtest/gtest.h>

#include <random>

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

namespace {

// A fillet of two lines or arcs; every point of the input scaled by s about the origin.
struct FilletCase {
    bool arc1 = false, arc2 = false;
    tagDVT2D a0, a1, b0, b1; // line ends, or for an arc its centre and (radius, unused)
    double a0ang = 0, a1ang = 0, b0ang = 0, b1ang = 0;
    tagDVT2D p1, p2;
    double r;
};

struct FilletOut {
    int res = -1;
    CZlArc arc;
    tagDVT2D e1[2], e2[2]; // the trimmed ends of both outputs (arc: start and end)
};

std::unique_ptr<CZlEnt> part(bool isArc, tagDVT2D a, tagDVT2D b, double t0, double t1, double s) {
    if (isArc) return arc(P(a.x * s, a.y * s), b.x * s, t0, t1, 1);
    return line(P(a.x * s, a.y * s), P(b.x * s, b.y * s));
}

void endsOf(CZlEnt* e, tagDVT2D* out) {
    if (auto* l = dynamic_cast<CZlLine*>(e)) {
        out[0] = l->vt[0];
        out[1] = l->vt[1];
    } else if (auto* a = dynamic_cast<CZlArc*>(e)) {
        out[0] = a->vt[1];
        out[1] = a->vt[2];
    }
}

FilletOut filletAt(const FilletCase& k, double s) {
    auto E1 = part(k.arc1, k.a0, k.a1, k.a0ang, k.a1ang, s), E2 = part(k.arc2, k.b0, k.b1, k.b0ang, k.b1ang, s);
    auto O1 = part(k.arc1, k.a0, k.a1, k.a0ang, k.a1ang, s), O2 = part(k.arc2, k.b0, k.b1, k.b0ang, k.b1ang, s);
    tagDVT2D p1 = P(k.p1.x * s, k.p1.y * s), p2 = P(k.p2.x * s, k.p2.y * s);
    FilletOut o;
    o.res = kCalcFiletElst(k.r * s, E1.get(), E2.get(), &p1, &p2, O1.get(), O2.get(), &o.arc, nullptr);
    endsOf(O1.get(), o.e1);
    endsOf(O2.get(), o.e2);
    return o;
}

// The fillet at scale s is the one at scale 1 scaled.
::testing::AssertionResult sameScaled(const FilletOut& one, const FilletOut& at, double s) {
    const double tol = 1e-9 * s;
    auto sc = [&](const tagDVT2D& v) { return P(v.x * s, v.y * s); };
    if (at.res != one.res) return ::testing::AssertionFailure() << "result " << at.res << " vs " << one.res;
    if (one.res != 1) return ::testing::AssertionSuccess();
    const tagDVT2D a[7] = {one.arc.vt[0], one.arc.vt[1], one.arc.vt[2], one.e1[0], one.e1[1], one.e2[0], one.e2[1]};
    const tagDVT2D b[7] = {at.arc.vt[0], at.arc.vt[1], at.arc.vt[2], at.e1[0], at.e1[1], at.e2[0], at.e2[1]};
    for (int i = 0; i < 7; ++i)
        if (!near(sc(a[i]), b[i], tol)) return ::testing::AssertionFailure() << "point " << i << " " << near(sc(a[i]), b[i], tol).message();
    if (std::fabs(at.arc.r - one.arc.r * s) > tol) return ::testing::AssertionFailure() << "radius " << at.arc.r;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ConstructFillet, CrossingLinesBelowAMillimetre) {
    // Crossing lines with the fillet in the quarter of the picks, at 1e-3 mm and up.
    const FilletCase k{false, false, P(-0.5, 0), P(1.5, 0), P(0, -0.5), P(0, 1.5), 0, 0, 0, 0, P(1, 0), P(0, 1), 0.25};
    const FilletOut one = filletAt(k, 1.0);
    ASSERT_EQ(one.res, 1);
    EXPECT_TRUE(near(one.arc.vt[0], P(0.25, 0.25), 1e-12));
    EXPECT_TRUE(near(one.e1[0], P(0.25, 0), 1e-12));
    EXPECT_TRUE(near(one.e1[1], P(1.5, 0), 0));
    EXPECT_TRUE(near(one.e2[0], P(0, 0.25), 1e-12));
    EXPECT_TRUE(near(one.e2[1], P(0, 1.5), 0));
    for (double s : {1e-3, 1e-2, 1e3, 1e5}) EXPECT_TRUE(sameScaled(one, filletAt(k, s), s)) << s;
}

TEST(ConstructFillet, RandomFilletsKeepTheirShapeAtEveryScale) {
    // Random corners of lines and arcs with picks near the corner: whatever the fillet does at
    // 1 mm it does at 1e-3 mm and at 1e5 mm, scaled.
    std::mt19937 rng(38);
    std::uniform_real_distribution<double> u(0, 1);
    int made = 0;
    for (int trial = 0; trial < 200; ++trial) {
        FilletCase k;
        const double th1 = 2 * kPi * u(rng), th2 = th1 + 0.3 + (kPi - 0.6) * u(rng);
        const tagDVT2D X = P(u(rng) - 0.5, u(rng) - 0.5);
        const tagDVT2D d1 = P(std::cos(th1), std::sin(th1)), d2 = P(std::cos(th2), std::sin(th2));
        const double l1 = 1 + 2 * u(rng), l2 = 1 + 2 * u(rng);
        k.a0 = addOut(X, d1, -0.5 * u(rng));
        k.a1 = addOut(X, d1, l1);
        k.b0 = addOut(X, d2, -0.5 * u(rng));
        k.b1 = addOut(X, d2, l2);
        k.p1 = addOut(X, d1, l1 * (0.5 + 0.4 * u(rng)));
        k.p2 = addOut(X, d2, l2 * (0.5 + 0.4 * u(rng)));
        k.r = 0.05 + 0.4 * u(rng);
        if (trial % 4 == 3) {
            // The second curve an arc bulging away from the first line, through the pick.
            const double R = 2 + 3 * u(rng);
            const tagDVT2D n = rot90v(d2), c = addOut(k.p2, n, trial % 8 == 3 ? R : -R);
            const double a = std::atan2(k.p2.y - c.y, k.p2.x - c.x);
            k.arc2 = true;
            k.b0 = c;
            k.b1 = P(R, 0);
            k.b0ang = a - 0.6;
            k.b1ang = a + 0.6;
        }
        const FilletOut one = filletAt(k, 1.0);
        if (one.res != 1) continue;
        ++made;
        // At 1 mm: the arc touches both curves at its ends.
        EXPECT_NEAR(dist(one.arc.vt[0], one.arc.vt[1]), k.r, 1e-9);
        EXPECT_NEAR(dist(one.arc.vt[0], one.arc.vt[2]), k.r, 1e-9);
        EXPECT_NEAR(lineDist(k.a0, k.a1, one.arc.vt[0]), k.r, 1e-9) << trial;
        for (double s : {1e-3, 1e5}) EXPECT_TRUE(sameScaled(one, filletAt(k, s), s)) << trial << " scale " << s;
    }
    EXPECT_GT(made, 100);
}
