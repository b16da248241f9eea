// Elliptic arcs approximated by chains of circular arcs.

#include "db/core/arc.h"
#include "db/geom/earc_to_arcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {


tagDVT2D pt(double x, double y) {
    return {x, y};
}

::testing::AssertionResult nearPt(const tagDVT2D& a, const tagDVT2D& b, double tol = 1e-9) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

// Point of the ellipse (c, a, b, phi) at parameter t.
tagDVT2D elps(tagDVT2D c, double a, double b, double phi, double t) {
    const double x = a * std::cos(t), y = b * std::sin(t);
    return {c.x + x * std::cos(phi) - y * std::sin(phi), c.y + x * std::sin(phi) + y * std::cos(phi)};
}

struct Chain {
    int n = 0;
    CZlArc arcs[9];
};

Chain approx(tagDVT2D c, tagDVT2D s, tagDVT2D e, double phi, double ra, double rb, int dir) {
    Chain ch;
    ch.n = kVecCalcEllipseToArc(&c, &s, &e, phi, ra, rb, dir, ch.arcs);
    return ch;
}

// Unit counter-clockwise tangent of an arc at its point p.
tagDVT2D tangent(const CZlArc& a, const tagDVT2D& p) {
    const double dx = p.x - a.vt[0].x, dy = p.y - a.vt[0].y;
    const double l = std::hypot(dx, dy);
    return {-dy / l, dx / l};
}

// Each arc's ends lie on its circle, runs counter-clockwise, and joins the next with a common
// point and a common tangent.
void expectSmoothChain(const Chain& ch) {
    for (int i = 0; i < ch.n; ++i) {
        const CZlArc& a = ch.arcs[i];
        EXPECT_EQ(a.dir, 1);
        EXPECT_NEAR(std::hypot(a.vt[1].x - a.vt[0].x, a.vt[1].y - a.vt[0].y), a.r, 1e-9);
        EXPECT_NEAR(std::hypot(a.vt[2].x - a.vt[0].x, a.vt[2].y - a.vt[0].y), a.r, 1e-9);
        if (i + 1 < ch.n) {
            const CZlArc& b = ch.arcs[i + 1];
            EXPECT_TRUE(nearPt(a.vt[2], b.vt[1], 1e-9)) << "joint " << i;
            EXPECT_TRUE(nearPt(tangent(a, a.vt[2]), tangent(b, b.vt[1]), 1e-9)) << "tangent at joint " << i;
        }
    }
}

TEST(EllipseToArcs, FullLoopOfTenByFive) {
    _CKElpsArcWork::_ckReset();
    const Chain ch = approx(pt(0, 0), pt(10, 0), pt(10, 0), 0.0, 10.0, 5.0, 1);
    ASSERT_EQ(ch.n, 9);
    const double Rm = std::sqrt(50.0);
    const double radii[9] = {2.5, Rm, 20.0, Rm, 2.5, Rm, 20.0, Rm, 2.5};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(ch.arcs[i].r, radii[i], 1e-9) << i;
    expectSmoothChain(ch);
    // Curvature circles at the axis ends: the first arc runs from (10, 0), the third passes (0, 5).
    EXPECT_TRUE(nearPt(ch.arcs[0].vt[1], pt(10, 0)));
    EXPECT_TRUE(nearPt(ch.arcs[0].vt[0], pt(7.5, 0)));
    EXPECT_TRUE(nearPt(ch.arcs[2].vt[0], pt(0, -15)));
    EXPECT_TRUE(nearPt(ch.arcs[8].vt[2], pt(10, 0)));
    // The chain closes and stays close to the ellipse.
    for (int i = 0; i < 9; ++i) {
        const CZlArc& a = ch.arcs[i];
        double a0 = std::atan2(a.vt[1].y - a.vt[0].y, a.vt[1].x - a.vt[0].x);
        double a1 = std::atan2(a.vt[2].y - a.vt[0].y, a.vt[2].x - a.vt[0].x);
        if (a1 < a0) a1 += 2 * std::numbers::pi;
        for (int k = 0; k <= 20; ++k) {
            const double t = a0 + (a1 - a0) * k / 20;
            const double x = a.vt[0].x + a.r * std::cos(t), y = a.vt[0].y + a.r * std::sin(t);
            EXPECT_NEAR(std::hypot(x / 10.0, y / 5.0), 1.0, 0.03);
        }
    }
}

TEST(EllipseToArcs, FullLoopAtJointGivesEight) {
    // The joint between the first-axis arc and the middle arc: one split piece has no length.
    const Chain nine = approx(pt(0, 0), pt(10, 0), pt(10, 0), 0.0, 10.0, 5.0, 1);
    const tagDVT2D joint = nine.arcs[0].vt[2];
    const Chain ch = approx(pt(0, 0), joint, joint, 0.0, 10.0, 5.0, 1);
    ASSERT_EQ(ch.n, 8);
    expectSmoothChain(ch);
    EXPECT_TRUE(nearPt(ch.arcs[0].vt[1], joint, 1e-9));
    EXPECT_TRUE(nearPt(ch.arcs[7].vt[2], joint, 1e-9));
}

TEST(EllipseToArcs, CircleShapedArcs) {
    // Quarter turn: one quarter arc.
    Chain ch = approx(pt(1, 2), pt(4, 2), pt(1, 5), 0.0, 3.0, 3.0, 1);
    ASSERT_EQ(ch.n, 1);
    EXPECT_NEAR(ch.arcs[0].r, 3.0, 1e-12);
    EXPECT_TRUE(nearPt(ch.arcs[0].vt[0], pt(1, 2)));
    EXPECT_TRUE(nearPt(ch.arcs[0].vt[1], pt(4, 2)));
    EXPECT_TRUE(nearPt(ch.arcs[0].vt[2], pt(1, 5)));
    // Start equals end: one closed arc.
    ch = approx(pt(1, 2), pt(1, 5), pt(1, 5), 0.3, 3.0, 3.0, 1);
    ASSERT_EQ(ch.n, 1);
    EXPECT_TRUE(nearPt(ch.arcs[0].vt[1], ch.arcs[0].vt[2], 0.0));
    EXPECT_TRUE(nearPt(ch.arcs[0].vt[1], pt(1, 5)));
    // Half a turn: a half arc, not a closed circle.
    ch = approx(pt(0, 0), pt(2, 0), pt(-2, 0), 0.0, 2.0, 2.0, 1);
    ASSERT_EQ(ch.n, 1);
    EXPECT_TRUE(nearPt(ch.arcs[0].vt[1], pt(2, 0)));
    EXPECT_TRUE(nearPt(ch.arcs[0].vt[2], pt(-2, 0)));
}

TEST(EllipseToArcs, SwappedRadiiAndClockwiseGiveTheSameArcs) {
    const tagDVT2D c = pt(3, -1);
    const double phi = 0.4;
    const tagDVT2D s = elps(c, 10, 5, phi, 0.3);
    const tagDVT2D e = elps(c, 10, 5, phi, 2.9);
    const Chain ref = approx(c, s, e, phi, 10.0, 5.0, 1);
    ASSERT_GT(ref.n, 1);
    expectSmoothChain(ref);
    const Chain swapped = approx(c, s, e, phi - std::numbers::pi / 2, 5.0, 10.0, 1);
    const Chain clockwise = approx(c, e, s, phi, 10.0, 5.0, 0);
    for (const Chain* other : {&swapped, &clockwise}) {
        ASSERT_EQ(other->n, ref.n);
        for (int i = 0; i < ref.n; ++i) {
            EXPECT_NEAR(other->arcs[i].r, ref.arcs[i].r, 1e-9);
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(nearPt(other->arcs[i].vt[k], ref.arcs[i].vt[k], 1e-9));
        }
    }
    // The chain starts and ends on the rays from the centre through the given ends.
    auto onRay = [&](const tagDVT2D& p, const tagDVT2D& q) {
        return std::fabs((p.x - c.x) * (q.y - c.y) - (p.y - c.y) * (q.x - c.x)) < 1e-9 &&
               (p.x - c.x) * (q.x - c.x) + (p.y - c.y) * (q.y - c.y) > 0;
    };
    EXPECT_TRUE(onRay(ref.arcs[0].vt[1], s));
    EXPECT_TRUE(onRay(ref.arcs[ref.n - 1].vt[2], e));
}

TEST(EllipseToArcs, ArcWithinOneSectorAndWrappingArc) {
    // Both ends inside the first-axis sector, end after start: one arc.
    const tagDVT2D c = pt(0, 0);
    Chain ch = approx(c, elps(c, 10, 5, 0, -0.1), elps(c, 10, 5, 0, 0.1), 0.0, 10.0, 5.0, 1);
    ASSERT_EQ(ch.n, 1);
    EXPECT_NEAR(ch.arcs[0].r, 2.5, 1e-12);
    // The same ends the other way round run once round the ellipse: nine arcs.
    ch = approx(c, elps(c, 10, 5, 0, 0.1), elps(c, 10, 5, 0, -0.1), 0.0, 10.0, 5.0, 1);
    EXPECT_EQ(ch.n, 9);
    expectSmoothChain(ch);
}

TEST(EllipseToArcs, DegenerateInputGivesNothing) {
    const tagDVT2D c = pt(0, 0);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a, b, phi;
    } cases[] = {{10, 0, 0}, {10, 5e-7, 0}, {0, 0, 0}, {inf, 5, 0}, {10, nan, 0}, {10, 5, inf}};
    for (const Case& k : cases) {
        const Chain ch = approx(c, pt(10, 0), pt(0, 5), k.phi, k.a, k.b, 1);
        EXPECT_EQ(ch.n, 0) << k.a << " " << k.b << " " << k.phi;
    }
    EXPECT_EQ(_kVecCalcEllipseArcs(5.0, 10.0, &c, 0.0, 0.0, 1.0, 0), 0); // A below B
    // A huge axis angle is still an angle: the call ends with a chain.
    const Chain huge = approx(c, pt(10, 0), pt(0, 5), 1e300, 10.0, 5.0, 1);
    EXPECT_GE(huge.n, 1);
    EXPECT_LE(huge.n, 9);
}

TEST(EllipseToArcs, SmallHelpers) {
    EXPECT_DOUBLE_EQ(_kVecCalcNormAngle(2 * std::numbers::pi), 2 * std::numbers::pi);
    EXPECT_NEAR(_kVecCalcNormAngle(-0.5), 2 * std::numbers::pi - 0.5, 1e-15);
    EXPECT_NEAR(_kVecCalcNormAngle(5 * std::numbers::pi), std::numbers::pi, 1e-12);
    // Huge angles land in the turn at once (a loop of whole turns would never end).
    for (double huge : {1e300, -1e300, 1e17, -1e17, -1e-300}) {
        const double t = _kVecCalcNormAngle(huge);
        EXPECT_GE(t, 0.0) << huge;
        EXPECT_LE(t, 2 * std::numbers::pi) << huge;
    }
    EXPECT_EQ(_kVecCalcNormOctant(-1), 7);
    EXPECT_EQ(_kVecCalcNormOctant(9), 1);
    EXPECT_DOUBLE_EQ(_kVecCalcDist2P(pt(0, 0), pt(3, 4)), 5.0);
    // Ray from inside a circle: the one crossing ahead; from outside: the farther one.
    tagDVT2D p;
    const tagDVT2D o = pt(0, 0), cc = pt(5, 0);
    ASSERT_EQ(_kVecCalcRayCircle(&p, &cc, 1.0, &o, 0.0), 1);
    EXPECT_TRUE(nearPt(p, pt(6, 0)));
    EXPECT_EQ(_kVecCalcRayCircle(&p, &cc, 1.0, &o, std::numbers::pi), 0);
    EXPECT_EQ(p.x, kElpsArcNoPnt);
    ASSERT_EQ(_kVecCalcRayCircle(&p, &cc, 10.0, &o, std::numbers::pi), 1);
    EXPECT_TRUE(nearPt(p, pt(-5, 0)));
    // Two circles: the crossing nearer to the origin.
    const tagDVT2D c1 = pt(0, 10), c2 = pt(2, 10);
    ASSERT_EQ(_kVecCalcCross2CirNear(&p, &c1, 2.0, &c2, 2.0), 1);
    EXPECT_TRUE(nearPt(p, pt(1, 10 - std::sqrt(3.0)), 1e-12));
    EXPECT_EQ(_kVecCalcCross2CirNear(&p, &c1, 0.5, &c2, 0.5), 0);
}

} // namespace
