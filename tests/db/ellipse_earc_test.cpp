// Elliptic arc entity: terminal parameters, exact extents by quadrant and rotation against
// dense sampling, the region-centre switch, scan-line crossings with the end-point rule,
// offsets that succeed whole or change nothing, mirroring, terminal changes and hit tests.

#include "tests/db/ellipse_support.h"

#include "db/core/arc.h"
#include "db/core/num_util.h"
#include "db/geom/scan_crs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

using elltest::ellPt;
using elltest::kPi;
using elltest::near;
using elltest::nearReg;
using elltest::P;
using elltest::setEarc;

namespace {

// t0 and t1 are eccentric angles measured from the first axis and given in travel order: t0 is the
// start (vt[1]) and t1 the end (vt[2]). With dir 0 the same pair therefore covers the rest of the
// ellipse, not the same piece backwards.
CZlEarc makeEarc(tagDVT2D c, double a, double b, double phi, double t0, double t1, int dir) {
    CZlEarc e;
    setEarc(e, c, a, b, phi, t0, t1, dir);
    return e;
}

// Taking the base type selects the overload that hands the box back by pointer. Tests that look at
// m_reg call the two-argument form on the CZlEarc itself.
CKDReg2D earcCalReg(const _CZlEarc& e) {
    CKDReg2D reg;
    e.ckCalReg2D(&reg);
    return reg;
}

// _ckGetTermParam gives an ascending range for both directions, so plain interpolation covers the
// sweep of a clockwise arc too. Both ends are sampled, and since every sample lies on the arc, the
// result can fall short of the true extent but not exceed it, rounding aside.
CKDReg2D earcSampledReg(const _CZlEarc& e, int steps = 5000) {
    double t0 = 0, t1 = 0;
    e._ckGetTermParam(&t0, &t1);
    CKDReg2D reg;
    reg.kPreReg();
    for (int i = 0; i <= steps; ++i)
        reg.kExpand(e.ckGetPointAt(t0 + (t1 - t0) * i / steps));
    return reg;
}

// The switch is global state. Resetting it in a destructor also covers a test that returns early,
// so later tests do not get boxes widened by the centre. It goes back to 0, not to the value found
// before.
struct RegCentGuard {
    ~RegCentGuard() { _oSetRegCent(0); }
};

} // namespace

TEST(EllipseEarc, TerminalParameters) {
    const CZlEarc e = makeEarc(P(1, 1), 4, 2, 0.5, 1.0, 2.5, 1);
    double t0 = 0, t1 = 0;
    e._ckGetTermParam(&t0, &t1);
    EXPECT_NEAR(t0, 1.0, 1e-12);
    EXPECT_NEAR(t1, 2.5, 1e-12);
    const CZlEarc cw = makeEarc(P(1, 1), 4, 2, 0.5, 1.0, 2.5, 0);
    cw._ckGetTermParam(&t0, &t1);
    // A clockwise arc is reported as the counter-clockwise sweep over the same points: its end,
    // 2.5, comes first, and its start, 1.0, is raised by a full turn to about 7.28 so that t1 is
    // not below t0.
    EXPECT_NEAR(t0, 2.5, 1e-12);
    EXPECT_NEAR(t1, 1.0 + 2 * kPi, 1e-12);
    const CZlEarc neg = makeEarc(P(0, 0), 4, 2, 0, -1.0, 0.5, 1);
    neg._ckGetTermParam(&t0, &t1);
    // The start is brought into one positive turn, -1.0 becoming about 5.28, and the end follows
    // it upwards to about 6.78, which keeps the sweep at 1.5.
    EXPECT_NEAR(t0, 2 * kPi - 1.0, 1e-12);
    EXPECT_NEAR(t1, 2 * kPi + 0.5, 1e-12);
}

TEST(EllipseEarc, ExtentByQuadrantAndRotation) {
    const double a = 6, b = 3;
    // From the end of the first axis to the end of the second.
    EXPECT_TRUE(
        nearReg(earcCalReg(makeEarc(P(2, 1), a, b, 0, 0, kPi / 2, 1)), CKDReg2D(2, 1, 2 + a, 1 + b), 1e-12));
    // Clockwise between the same ends, the arc passes the lowest and leftmost points and has its
    // ends on the other two extremes, so its box is that of the whole ellipse.
    EXPECT_TRUE(nearReg(earcCalReg(makeEarc(P(2, 1), a, b, 0, 0, kPi / 2, 0)),
                        CKDReg2D(2 - a, 1 - b, 2 + a, 1 + b), 1e-12));
    // Equal ends: an empty sweep, the extent of the point.
    EXPECT_TRUE(
        nearReg(earcCalReg(makeEarc(P(0, 0), a, b, 0.3, 1, 1, 1)), CKDReg2D(ellPt(P(0, 0), a, b, 0.3, 1)), 0));
    std::mt19937 rng(21);
    // Angles beyond one turn on either side exercise the normalising of axis angle and parameters,
    // and independent radii let the second axis be the longer one.
    std::uniform_real_distribution<double> rad(0.01, 300), ang(-7, 7), pos(-1000, 1000);
    for (int i = 0; i < 400; ++i) {
        const double ra = rad(rng), rb = rad(rng);
        const CZlEarc e = makeEarc(P(pos(rng), pos(rng)), ra, rb, ang(rng), ang(rng), ang(rng), i % 2);
        const CKDReg2D exact = earcCalReg(e);
        const CKDReg2D sampled = earcSampledReg(e);
        // 5000 steps over at most 2 pi are about 0.00126 apart, so an extreme lies within 0.00063
        // of a sample. The box then misses at most r * 0.00063^2 / 2, about 2e-7 r, which the 5e-7
        // factor covers.
        EXPECT_TRUE(nearReg(exact, sampled, 5e-7 * std::max(ra, rb) + 1e-9)) << i;
    }
}

TEST(EllipseEarc, CircleShapedArcMatchesTheArc) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> ang(0, 2 * kPi);
    for (int i = 0; i < 200; ++i) {
        const double t0 = ang(rng), t1 = ang(rng), phi = ang(rng);
        const int dir = i % 2;
        // Same points: on a circle the eccentric angle is the polar angle less the axis angle.
        CZlEarc e = makeEarc(P(3, 3), 5, 5, phi, t0, t1, dir);
        CZlArc arc;
        // Sharing the defining points avoids converting angles: parameter t on the ellipse is
        // polar angle t + phi on the circle.
        arc.vt[0] = e.vt[0];
        arc.vt[1] = e.vt[1];
        arc.vt[2] = e.vt[2];
        arc.r = 5;
        arc.dir = dir;
        CKDReg2D ra;
        arc._CZlArc::ckCalReg2D(&ra);
        EXPECT_TRUE(nearReg(earcCalReg(e), ra, 1e-9)) << i;
        EXPECT_NEAR(e.ckCalLength(), arc._CZlArc::ckCalLength(), 1e-9);
        tagDVT2D m1, m2;
        e.coGetChkPoint(&m1);
        arc._CZlArc::coGetChkPoint(&m2);
        EXPECT_TRUE(near(m1, m2, 1e-9));
    }
}

TEST(EllipseEarc, RegionCentreSwitch) {
    RegCentGuard g;
    // This piece spans x from about 2.16 to 3.92 and y from about 0.40 to 1.68, so the centre lies
    // outside its box and adding it visibly moves vmin to 0.
    CZlEarc e = makeEarc(P(0, 0), 4, 2, 0, 0.2, 1.0, 1);
    e.ckCalReg2D(nullptr, nullptr);
    CKDReg2D plain, withC;
    e.ckGetReg2D(&plain);
    _oSetRegCent(1);
    e.ckGetReg2D(&withC);
    EXPECT_GT(plain.vmin.x, 0);
    EXPECT_EQ(withC.vmin.x, 0);
    EXPECT_EQ(withC.vmin.y, 0);
    EXPECT_GT(e.m_reg.vmin.x, 0); // the cache does not hold the centre
}

TEST(EllipseEarc, ScanLineCrossings) {
    tagDVT2DMN out[2];
    // Upper half, counter-clockwise.
    CZlEarc up = makeEarc(P(0, 0), 5, 3, 0, 0, kPi, 1);
    // Crossings come sorted by x. The sign of n tells the travel direction: 1 where the arc runs
    // downwards, here on the left, and -1 where it runs upwards.
    ASSERT_EQ(up.ckCalCrossVt(1.5, out), 2);
    EXPECT_LT(out[0].x, out[1].x);
    EXPECT_EQ(out[0].n, 1);
    EXPECT_EQ(out[1].n, -1);
    EXPECT_EQ(up.ckCalCrossVt(-1.5, out), 0);
    ASSERT_EQ(up.ckCalCrossVt(3.0, out), 1); // touching the top
    // A touch counts once, with magnitude 2, and its sign follows the horizontal travel: -2 moving
    // left, as here over the top, and 2 moving right, as on the counter-clockwise bottom below.
    EXPECT_EQ(out[0].n, -2);
    CZlEarc down = makeEarc(P(0, 0), 5, 3, 0, kPi, 2 * kPi, 1);
    ASSERT_EQ(down.ckCalCrossVt(-3.0, out), 1);
    EXPECT_EQ(out[0].n, 2);
    CZlEarc downCw = makeEarc(P(0, 0), 5, 3, 0, 2 * kPi, kPi, 0);
    ASSERT_EQ(downCw.ckCalCrossVt(-3.0, out), 1);
    EXPECT_EQ(out[0].n, -2);
    ASSERT_EQ(downCw.ckCalCrossVt(-1.0, out), 2);
    EXPECT_EQ(out[0].n, -1);
    EXPECT_EQ(out[1].n, 1);
    // Only the right crossing of a right-hand arc is kept.
    CZlEarc right = makeEarc(P(0, 0), 5, 3, 0, -1.0, 1.0, 1);
    ASSERT_EQ(right.ckCalCrossVt(0.5, out), 1);
    EXPECT_GT(out[0].x, 0);
    // A terminal point off the crossing by less than 0.001 still counts.
    CZlEarc top = makeEarc(P(0, 0), 5, 3, 0, 1.0, 2.0, 1);
    const double yEnd = top.vt[1].y;
    top.vt[1].x += 0.0008; // the start point no longer lies on the ellipse
    // At this height the ellipse's left crossing has parameter pi - 1, about 2.14, past the end at
    // 2.0. A hit must therefore come from the right side, where the shifted start is 0.0008 off
    // the curve.
    const int n = top.ckCalCrossVt(yEnd, out);
    ASSERT_GE(n, 1);
    EXPECT_NEAR(out[n - 1].x, top.vt[1].x, 0.001);
}

TEST(EllipseEarc, OffsetMovesEndsAlongTheirRays) {
    const double a = 8, b = 3, phi = 0.6;
    CZlEarc e = makeEarc(P(1, 2), a, b, phi, 0.4, 2.0, 1);
    const CZlEarc before = e;
    ASSERT_EQ(e.ckOffset(1, 0.5), 1); // right of a counter-clockwise arc: outwards
    EXPECT_EQ(e.a, 8.5);
    EXPECT_EQ(e.b, 3.5);
    for (int i = 1; i <= 2; ++i) {
        const tagDVT2D q = P(e.vt[i].x - 1, e.vt[i].y - 2), o = P(before.vt[i].x - 1, before.vt[i].y - 2);
        // A zero cross product also fits the opposite ray, hence the dot product check after it.
        // Ends move along rays from the centre, not along normals, so their parameters change: 0.4
        // becomes about 0.37.
        EXPECT_NEAR(q.x * o.y - q.y * o.x, 0.0, 1e-9); // same ray
        EXPECT_GT(q.x * o.x + q.y * o.y, 0.0);
        // Turning the point back by phi gives its coordinates along the axes, where the equation
        // of the enlarged ellipse can be checked directly.
        const double u = q.x * std::cos(phi) + q.y * std::sin(phi),
                     v = -q.x * std::sin(phi) + q.y * std::cos(phi);
        EXPECT_NEAR(u * u / (8.5 * 8.5) + v * v / (3.5 * 3.5), 1.0, 1e-12);
    }
    // Clockwise: the same side value shrinks it.
    CZlEarc cw = makeEarc(P(0, 0), a, b, phi, 2.0, 0.4, 0);
    ASSERT_EQ(cw.ckOffset(1, 0.5), 1);
    EXPECT_EQ(cw.b, 2.5);
    // Too far inwards: nothing changes.
    CZlEarc in = before;
    // The second radius would become 3 - 3 = 0, so the offset is refused although the first would
    // still be 5.
    EXPECT_EQ(in.ckOffset(-1, 3), 0);
    EXPECT_EQ(std::memcmp(in.vt, before.vt, kZlEarcRecSize), 0);
    // The end point cannot be moved (it sits on the centre): the start stays where it was too.
    CZlEarc bad = before;
    // An end on the centre has no ray to move along. The byte comparison below would also catch
    // radii or a start point written before that failure is found.
    bad.vt[2] = bad.vt[0];
    const CZlEarc badBefore = bad;
    EXPECT_EQ(bad.ckOffset(1, 0.5), 0);
    EXPECT_EQ(std::memcmp(bad.vt, badBefore.vt, kZlEarcRecSize), 0);
}

TEST(EllipseEarc, MirrorTwiceRestores) {
    CZlEarc e = makeEarc(P(1, 2), 5, 2, 0.7, 0.3, 2.0, 1);
    const CZlEarc before = e;
    // The argument is the height of a horizontal mirror line, so y becomes 2 * 4 - y and the
    // centre goes from 2 to 6. Mirroring reverses the sense of travel, so dir must flip along with
    // the angle.
    e._ckMirror(4);
    EXPECT_EQ(e.dir, 0);
    EXPECT_NEAR(e.angle, 2 * kPi - 0.7, 1e-15);
    EXPECT_TRUE(near(e.vt[0], P(1, 6)));
    // The mirrored arc runs over the mirrored points of the original.
    const tagDVT2D mid = ellPt(P(1, 2), 5, 2, 0.7, 1.15);
    tagDVT2D m;
    e.coGetChkPoint(&m);
    EXPECT_TRUE(near(m, P(mid.x, 8 - mid.y), 1e-9));
    e._ckMirror(4);
    EXPECT_EQ(e.dir, 1);
    EXPECT_NEAR(e.angle, 0.7, 1e-12);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(near(e.vt[i], before.vt[i], 1e-12));
}

TEST(EllipseEarc, RotateScaleMove) {
    CZlEarc e = makeEarc(P(1, 0), 4, 2, 0.2, 0.5, 1.5, 1);
    const tagDVT2D o = P(0, 0);
    // The sine and cosine are passed, not the angle, so the new axis angle has to be recovered
    // from them: 0.2 - 1.0 = -0.8 is stored as about 5.48. Parameters count from the first axis
    // and stay 0.5 and 1.5.
    e.ckRotate(&o, std::sin(-1.0), std::cos(-1.0), nullptr);
    EXPECT_NEAR(e.angle, 0.2 - 1.0 + 2 * kPi, 1e-12);
    // The ends stay on the turned ellipse at their parameters.
    EXPECT_TRUE(near(e.vt[1], e.ckGetPointAt(0.5), 1e-12));
    EXPECT_TRUE(near(e.vt[2], e.ckGetPointAt(1.5), 1e-12));
    e.ckScale(&o, 3, nullptr);
    EXPECT_EQ(e.a, 12.0);
    EXPECT_TRUE(near(e.vt[2], e.ckGetPointAt(1.5), 1e-11));
    e.ckMove(5, 5);
    EXPECT_TRUE(near(e.vt[1], e.ckGetPointAt(0.5), 1e-11));
    EXPECT_FALSE(e.coIsValid());
}

TEST(EllipseEarc, TangentsFollowTheDirection) {
    CZlEarc ccw = makeEarc(P(0, 0), 4, 2, 0, 0, 1, 1);
    CZlEarc cw = makeEarc(P(0, 0), 4, 2, 0, 1, 0, 0);
    // This point has parameter pi / 2, outside the sweep from 0 to 1 of both arcs: the tangent is
    // that of the whole ellipse, and dir merely sets its sign.
    const tagDVT2D p = P(0, 2);
    tagDVT2D d1, d2;
    ASSERT_EQ(ccw.ckGetTangentDir(&p, &d1), 1);
    ASSERT_EQ(cw.ckGetTangentDir(&p, &d2), 1);
    EXPECT_TRUE(near(d1, P(-1, 0), 1e-12));
    EXPECT_TRUE(near(d2, P(1, 0), 1e-12));
}

TEST(EllipseEarc, TerminalChangesAndKnots) {
    CZlEarc e = makeEarc(P(0, 0), 4, 2, 0, 0, kPi / 2, 1);
    e.ckCalReg2D(nullptr, nullptr);
    tagDVT2D onEnd = P(e.vt[2].x + 5e-7, e.vt[2].y);
    // Knot 0 is the start, vt[1]. Moving it to within 5e-7 of the end would make the ends
    // coincide, so the change is refused.
    EXPECT_EQ(e.ckChxKnotVt(0, &onEnd, nullptr), 0);
    tagDVT2D np = P(-4, 0);
    EXPECT_EQ(e.ckChxKnotVt(1, &np, nullptr), 1);
    EXPECT_TRUE(near(e.vt[2], np));
    EXPECT_TRUE(e.coIsValid());
    // No recalculation is asked for here: the successful change has itself brought the cached box
    // up to the new upper half.
    EXPECT_TRUE(nearReg(e.m_reg, CKDReg2D(-4, 0, 4, 2), 1e-12));
    int n = 0;
    EXPECT_EQ(e.ckGetKnotVt(&n), &e.vt[1]);
    EXPECT_EQ(n, 2);
    ASSERT_NE(e.ckGetTermVt(), nullptr);
    BYTE closed = 9;
    EXPECT_EQ(e._ckGetAnyVt(&closed), &e.vt[1]);
    EXPECT_EQ(closed, 0);
    BYTE* kinds = nullptr;
    int flag = 0;
    // Unlike the knots, which begin at vt[1], the feature points include the centre, hence three
    // of them starting at vt[0].
    EXPECT_EQ(e.ckGetPaFeatureVts(&n, &kinds, &flag), e.vt);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(kinds[0], 0xFE);
    tagDVT2D f[3];
    EXPECT_EQ(e.ckGetFeatureVts(f), 3);
    EXPECT_EQ(e.czGetAlignYVts(f), 3);
    EXPECT_EQ(e.ckGetMiddleVts(f), 0);
    EXPECT_EQ(e.ckIsToArcAble(), 1);
}

TEST(EllipseEarc, InArcAndHitTests) {
    CZlEarc e = makeEarc(P(0, 0), 6, 3, 0, 0, kPi / 2, 1);
    // The test concerns the angular range, not nearness to the curve: this point is deep inside
    // the ellipse and still counts.
    const tagDVT2D inside = P(1, 1), below = P(1, -1);
    EXPECT_EQ(e._ckIsInArc(&inside), 1);
    EXPECT_EQ(e._ckIsInArc(&below), 0);
    double d2 = 0;
    const tagDVT2D onArc = P(0, 3.02);
    EXPECT_EQ(e.ckSelectTolr(&onArc, 0.05, &d2), 1);
    EXPECT_NEAR(d2, 0.02 * 0.02, 1e-12);
    const tagDVT2D onOther = P(0, -3.0); // the ellipse, but outside the sweep
    EXPECT_EQ(e.ckSelectTolr(&onOther, 0.05, &d2), 0);
    const tagDVT2D nearStart = P(6.03, -0.02); // just before the start: the end-point test
    EXPECT_EQ(e.ckSelectTolr(&nearStart, 0.05, &d2), 1);
    // The distance is returned squared, and is taken to the start point (6, 0): 0.0009 + 0.0004 =
    // 0.0013, below the squared tolerance of 0.0025.
    EXPECT_NEAR(d2, 0.03 * 0.03 + 0.02 * 0.02, 1e-12);
}

TEST(EllipseEarc, CloneAndDuplicate) {
    CZlEarc a = makeEarc(P(1, 2), 3, 4, 0.5, 0.1, 0.9, 1);
    CZlEarc b = a;
    b.dir = 0;
    EXPECT_EQ(a.ckIsCloneZlEnt(&b, 2), 0);
    b.dir = 1;
    EXPECT_EQ(a.ckIsCloneZlEnt(&b, 2), 1);
    a.ckCalReg2D(nullptr, nullptr);
    std::unique_ptr<CKObjZil, CKObjZilDel> dup(a.ckDup(nullptr));
    auto* d = dynamic_cast<CZlEarc*>(dup.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ckIsCloneZlEnt(&a, 3), 1);
    // Zero tolerance: the duplicate must carry the very same cached box as its source.
    EXPECT_TRUE(nearReg(d->m_reg, a.m_reg, 0));
    std::unique_ptr<CZlEnt, CKObjZilDel> made(CZlEnt::ckCreate(6, nullptr));
    ASSERT_NE(dynamic_cast<CZlEarc*>(made.get()), nullptr);
}
