// Arc entity: exact extents by quadrant, the extent cache and the region-centre switch,
// terminal angles and measures, scan-line crossings with the end-point fallback, offsets,
// mirroring, terminal changes and hit tests.

#include "db/geom/mvar.h"
#include "tests/db/curve_support.h"

#include "db/core/num_util.h"
#include "db/geom/scan_crs.h"

#include <gtest/gtest.h>

#include <random>

using curvetest::kPi;
using curvetest::near;
using curvetest::nearReg;
using curvetest::P;
using curvetest::setArc;

namespace {

CZlArc makeArc(tagDVT2D c, double r, double a0deg, double a1deg, int dir) {
    CZlArc a;
    setArc(a, c, r, a0deg * kPi / 180, a1deg * kPi / 180, dir);
    return a;
}

CKDReg2D calReg(const _CZlArc& a) {
    CKDReg2D reg;
    a.ckCalReg2D(&reg);
    return reg;
}

using curvetest::SwitchGuard;

} // namespace

TEST(CurveArc, ExtentByQuadrant) {
    const double r = 10;
    const double c80 = r * std::cos(80 * kPi / 180), s80 = r * std::sin(80 * kPi / 180);
    struct Case {
        double a0, a1;
        int dir;
        CKDReg2D reg;
    };
    const Case cases[] = {
        {0, 90, 1, {0, 0, r, r}},             // quarter, counter-clockwise
        {0, 90, 0, {-r, -r, r, r}},           // clockwise the long way: three quadrants
        {90, 180, 1, {-r, 0, 0, r}},          // starts on an axis
        {80, 100, 1, {-c80, s80, c80, r}},    // passes the top
        {170, 190, 1, {-r, -c80, -s80, c80}}, // the left
        {260, 280, 1, {-c80, -r, c80, -s80}}, // the bottom
        {350, 10, 1, {s80, -c80, r, c80}},    // the right
        {60, 30, 1, {-r, -r, r, r}},          // one quadrant, start after end: the long way
        {30, 60, 0, {-r, -r, r, r}},          // the same clockwise
        {100, 80, 0, {-c80, s80, c80, r}},    // clockwise over the top
        {45, 45, 1, {-r, -r, r, r}},          // start equals end: the full circle
        {0, 270, 0, {0, -r, r, 0}},           // clockwise from the right to the bottom
    };
    for (const Case& c : cases) {
        const CZlArc a = makeArc(P(0, 0), r, c.a0, c.a1, c.dir);
        EXPECT_TRUE(nearReg(calReg(a), c.reg, 1e-9)) << c.a0 << " " << c.a1 << " dir " << c.dir;
    }
    CZlArc dot;
    dot.vt[0] = dot.vt[1] = dot.vt[2] = P(2, 3);
    dot.r = 0;
    EXPECT_TRUE(nearReg(calReg(dot), CKDReg2D(2, 3, 2, 3), 0));
}

TEST(CurveArc, ExtentMatchesDenseSamplingOnRandomArcs) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(-1000, 1000);
    std::uniform_real_distribution<double> rad(0.01, 500);
    std::uniform_real_distribution<double> ang(-2 * kPi, 2 * kPi);
    for (int i = 0; i < 1500; ++i) {
        CZlArc a;
        const double r = rad(rng);
        // Every fifth arc starts or ends exactly on an axis.
        double a0 = ang(rng), a1 = ang(rng);
        if (i % 5 == 0) a0 = std::round(a0 / (kPi / 2)) * (kPi / 2);
        if (i % 5 == 1) a1 = std::round(a1 / (kPi / 2)) * (kPi / 2);
        setArc(a, P(pos(rng), pos(rng)), r, a0, a1, int(i % 2));
        EXPECT_TRUE(nearReg(calReg(a), curvetest::sampledArcReg(a), r * 1e-7 + 1e-9)) << "arc " << i;
    }
}

TEST(CurveArc, CacheAndRegionCentreSwitch) {
    CZlArc a = makeArc(P(0, 0), 100, 44, 46, 1);
    EXPECT_EQ(a.coIsValid(), 0);
    CKDReg2D reg;
    a.coGetReg2D(&reg, nullptr);
    EXPECT_EQ(a.coIsValid(), 1);
    EXPECT_GT(reg.vmin.x, 60);
    const int old = _oSetRegCent(1);
    CKDReg2D withCentre;
    a.ckGetReg2D(&withCentre);
    _oSetRegCent(old);
    EXPECT_TRUE(nearReg(withCentre, CKDReg2D(0, 0, reg.vmax.x, reg.vmax.y), 0));
    EXPECT_GT(a.m_reg.vmin.x, 60); // the cache itself never holds the centre

    a.ckMove(5, 0);
    EXPECT_EQ(a.coIsValid(), 0);
    a.coGetReg2D(&reg, nullptr);
    EXPECT_NEAR(reg.vmax.x, 100 * std::cos(44 * kPi / 180) + 5, 1e-9);
}

TEST(CurveArc, TerminalAnglesLengthAndMiddlePoints) {
    CZlArc a = makeArc(P(1, 1), 2, 30, 30, 1); // coinciding ends
    double a0 = 0, a1 = 0;
    EXPECT_EQ(a._ckGetTermAngle(&a0, &a1, 1), 1);
    EXPECT_NEAR(a1 - a0, 2 * kPi, 1e-12);
    EXPECT_EQ(a._ckGetTermAngle(&a0, &a1, 0), 0);
    EXPECT_NEAR(a1 - a0, 0, 1e-12);
    EXPECT_NEAR(a.ckCalLength(), 4 * kPi, 1e-12);
    tagDVT2D m[4];
    EXPECT_EQ(a.ckGetMiddleVts(m), 4);
    EXPECT_EQ(a.ckGetMiddleVts(nullptr), 4);
    EXPECT_TRUE(near(m[1], P(1, 3)));

    CZlArc cw = makeArc(P(0, 0), 3, 90, 0, 0); // clockwise quarter from the top to the right
    EXPECT_EQ(cw._ckGetTermAngle(&a0, &a1, 1), 0);
    EXPECT_NEAR(a0, 0, 1e-12);
    EXPECT_NEAR(a1, kPi / 2, 1e-12);
    EXPECT_NEAR(cw.ckCalLength(), 1.5 * kPi, 1e-12);
    EXPECT_EQ(cw.ckGetMiddleVts(m), 1);
    EXPECT_TRUE(near(m[0], P(3 * std::cos(kPi / 4), 3 * std::sin(kPi / 4))));
    EXPECT_EQ(cw.coGetChkPoint(m), 1);
    EXPECT_TRUE(near(m[0], P(3 * std::cos(kPi / 4), 3 * std::sin(kPi / 4))));

    CZlArc dot;
    dot.vt[0] = P(4, 4);
    EXPECT_EQ(dot.ckGetMiddleVts(m), 1);
    EXPECT_TRUE(near(m[0], P(4, 4), 0));

    // Points come in place: feature, alignment, parameter and knot points.
    int n = 0, flag = 0;
    BYTE* kinds = nullptr;
    EXPECT_EQ(cw.ckGetPaFeatureVts(&n, &kinds, &flag), cw.vt);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(kinds[0], 0xFE);
    EXPECT_EQ(kinds[2], 0);
    EXPECT_EQ(cw.ckGetTermVt(), &cw.vt[1]);
    EXPECT_EQ(cw.czGetAlignXVts(m), 3);
    EXPECT_TRUE(near(m[2], cw.ve(), 0));
}

TEST(CurveArc, InsideTests) {
    const CZlArc a = makeArc(P(0, 0), 10, 0, 90, 1);
    struct Case {
        tagDVT2D p;
        double tol;
        int inSide, inArc;
    };
    const Case cases[] = {
        {{5, 5}, 0, 1, 1},  {{10, 0}, 0, 1, 1}, // the limit counts as inside
        {{8, 8}, 0, 0, 1},                      // beyond the radius
        {{8, 8}, 2, 1, 1},                      // ... within the tolerance
        {{-1, 5}, 0, 0, 0},                     // outside the sweep
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.ckIsInSide(&c.p, c.tol), c.inSide) << c.p.x << " " << c.p.y;
        EXPECT_EQ(a._ckIsInArc(&c.p), c.inArc) << c.p.x << " " << c.p.y;
    }
    // The sweep test allows 1e-6 radians on either side.
    const CZlArc b = makeArc(P(0, 0), 10, 10, 90, 1);
    const double a0 = 10 * kPi / 180;
    const tagDVT2D justBefore = P(10 * std::cos(a0 - 5e-7), 10 * std::sin(a0 - 5e-7));
    const tagDVT2D before = P(10 * std::cos(a0 - 5e-6), 10 * std::sin(a0 - 5e-6));
    EXPECT_EQ(b._ckIsInArc(&justBefore), 1);
    EXPECT_EQ(b._ckIsInArc(&before), 0);
    const CZlArc full = makeArc(P(0, 0), 10, 30, 30, 1);
    const tagDVT2D any = P(-3, -3);
    EXPECT_EQ(full.ckIsInSide(&any, 0), 1);
}

TEST(CurveArc, ScanLineThroughTheTopPoint) {
    const CZlArc upper = makeArc(P(3, 4), 10, 0, 180, 1);
    tagDVT2DMN out[2];
    // Exactly through the top: two coincident crossings.
    ASSERT_EQ(upper.ckCalCrossVt(14, out), 2);
    EXPECT_DOUBLE_EQ(out[0].x, 3);
    EXPECT_DOUBLE_EQ(out[1].x, 3);
    EXPECT_EQ(out[0].n, 1);
    EXPECT_EQ(out[1].n, -1);
    // Less than 1e-6 above: snapped onto the top.
    ASSERT_EQ(upper.ckCalCrossVt(14 + 5e-7, out), 2);
    EXPECT_DOUBLE_EQ(out[0].y, 14);
    EXPECT_DOUBLE_EQ(out[1].x, 3);
    EXPECT_EQ(upper.ckCalCrossVt(14 + 2e-6, out), 0);
    // Through both end points.
    ASSERT_EQ(upper.ckCalCrossVt(4, out), 2);
    EXPECT_DOUBLE_EQ(out[0].x, -7);
    EXPECT_DOUBLE_EQ(out[1].x, 13);
    // The lower half has no top point; the upper half none below its ends.
    const CZlArc lower = makeArc(P(3, 4), 10, 180, 360, 1);
    EXPECT_EQ(lower.ckCalCrossVt(14, out), 0);
    EXPECT_EQ(upper.ckCalCrossVt(0, out), 0);
    // Directions follow the arc's direction.
    const CZlArc lowerCw = makeArc(P(3, 4), 10, 0, 180, 0);
    ASSERT_EQ(lowerCw.ckCalCrossVt(0, out), 2);
    EXPECT_EQ(out[0].n, -1);
    EXPECT_EQ(out[1].n, 1);
}

TEST(CurveArc, ScanLinePacksTheCrossingsOnTheArc) {
    const CZlArc a = makeArc(P(0, 0), 10, 60, 200, 1); // holds the left crossing of y = 5 only
    tagDVT2DMN out[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    ASSERT_EQ(a.ckCalCrossVt(5, out), 1);
    EXPECT_NEAR(out[0].x, -std::sqrt(75.0), 1e-12);
    EXPECT_EQ(out[0].n, 1);
    const CZlArc b = makeArc(P(0, 0), 10, 0, 45, 1); // the right crossing only
    ASSERT_EQ(b.ckCalCrossVt(5, out), 1);
    EXPECT_NEAR(out[0].x, std::sqrt(75.0), 1e-12);
    EXPECT_EQ(out[0].n, -1);
    const CZlArc full = makeArc(P(0, 0), 10, 10, 10, 0);
    EXPECT_EQ(full.ckCalCrossVt(-3, out), 2);
}

TEST(CurveArc, ScanLineFallsBackToTheEndPointsWhileSwitched) {
    SwitchGuard guard;
    // An arc whose stored end lies a little below its true end at 60 degrees: the crossing of
    // the true end's height misses the sweep and the end-point tolerance of 1e-5.
    const double y = 10 * std::sin(kPi / 3);
    struct Case {
        double off;
        int plain, switched;
    };
    const Case cases[] = {{5e-6, 1, 1}, {5e-5, 0, 1}, {5e-4, 0, 1}, {5e-3, 0, 0}};
    for (const Case& c : cases) {
        CZlArc a = makeArc(P(0, 0), 10, 0, 60, 1);
        a.vt[2].y -= c.off;
        tagDVT2DMN out[2];
        _CKMVar::sm_bMustHasCrossP = 0;
        EXPECT_EQ(a.ckCalCrossVt(y, out), c.plain) << c.off;
        _CKMVar::sm_bMustHasCrossP = 1;
        ASSERT_EQ(a.ckCalCrossVt(y, out), c.switched) << c.off;
        if (c.switched) {
            // The second crossing moved to the front.
            EXPECT_NEAR(out[0].x, 5, 1e-9);
            EXPECT_EQ(out[0].n, -1);
        }
    }
}

TEST(CurveArc, OffsetFailsBelowTheLeastRadiusAndKeepsTheArc) {
    CZlArc ccw = makeArc(P(1, 2), 5, 0, 90, 1);
    const CZlArc before = ccw;
    EXPECT_EQ(ccw._CZlArc::ckOffset(-1, 6), 0);
    EXPECT_EQ(ccw._CZlArc::ckIsClone(&before), 1);
    EXPECT_EQ(ccw._CZlArc::ckOffset(-1, 5 - 5e-7), 0);
    EXPECT_EQ(ccw._CZlArc::ckIsClone(&before), 1);
    EXPECT_EQ(ccw._CZlArc::ckOffset(-1, std::nan("")), 0);
    EXPECT_EQ(ccw._CZlArc::ckIsClone(&before), 1);
    EXPECT_EQ(ccw._CZlArc::ckOffset(1, 6), 1);
    EXPECT_DOUBLE_EQ(ccw.r, 11);
    EXPECT_TRUE(near(ccw.vs(), P(12, 2)));
    EXPECT_TRUE(near(ccw.ve(), P(1, 13)));
    // Clockwise arcs take the side the other way round.
    CZlArc cw = makeArc(P(0, 0), 5, 90, 0, 0);
    EXPECT_EQ(cw._CZlArc::ckOffset(1, 6), 0);
    EXPECT_EQ(cw._CZlArc::ckOffset(-1, 6), 1);
    EXPECT_DOUBLE_EQ(cw.r, 11);
    // An arc without radius cannot be offset.
    CZlArc dot;
    EXPECT_EQ(dot._CZlArc::ckOffset(1, 3), 0);
    EXPECT_EQ(dot.r, 0);
}

TEST(CurveArc, MirrorTogglesTheDirectionAndTheTangents) {
    CZlArc a = makeArc(P(0, 0), 10, 0, 90, 1);
    tagDVT2D t;
    EXPECT_EQ(a.ckGetTangentDir(&a.vs(), &t), 1);
    EXPECT_TRUE(near(t, P(0, 1)));
    a._ckMirror(0);
    EXPECT_EQ(a.dir, 0);
    EXPECT_TRUE(near(a.ve(), P(0, -10)));
    EXPECT_EQ(a.ckGetTangentDir(&a.vs(), &t), 1);
    EXPECT_TRUE(near(t, P(0, -1))); // clockwise: downwards at (10, 0)
    CKDReg2D reg;
    a.coGetReg2D(&reg, nullptr);
    EXPECT_TRUE(nearReg(reg, CKDReg2D(0, -10, 10, 0)));
    const tagDVT2D centre = P(0, 0);
    EXPECT_EQ(a.ckGetTangentDir(&centre, &t), 0);
    EXPECT_TRUE(near(t, P(1, 0), 0));

    a.ckReverseDir();
    EXPECT_EQ(a.dir, 1);
    EXPECT_TRUE(near(a.vs(), P(0, -10)));
    EXPECT_TRUE(nearReg(calReg(a), CKDReg2D(0, -10, 10, 0)));
}

TEST(CurveArc, TerminalChangeRecalculatesTheExtent) {
    CZlArc a = makeArc(P(0, 0), 10, 0, 90, 1);
    CKDReg2D reg;
    a.coGetReg2D(&reg, nullptr);
    tagDVT2D onStart = P(10 + 1e-7, 0);
    EXPECT_EQ(a.ckChxKnotVt(1, &onStart, nullptr), 0);
    tagDVT2D end = P(-10, 0);
    EXPECT_EQ(a.ckChxKnotVt(1, &end, nullptr), 1);
    EXPECT_EQ(a.coIsValid(), 1);
    EXPECT_TRUE(nearReg(a.m_reg, CKDReg2D(-10, 0, 10, 10)));
    tagDVT2D start = P(0, -10);
    EXPECT_EQ(a.ckChxKnotVt(0, &start, nullptr), 1);
    EXPECT_TRUE(nearReg(a.m_reg, CKDReg2D(-10, -10, 10, 10)));
}

TEST(CurveArc, DuplicateKeepsTheCacheAndCloneComparesTheRecord) {
    CZlArc a = makeArc(P(0, 0), 10, 0, 90, 1);
    a.ckCalReg2D(nullptr, nullptr);
    std::unique_ptr<CKObjZil, CKObjZilDel> dup(a.ckDup(nullptr));
    auto* c = dynamic_cast<CZlArc*>(dup.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->coIsValid(), 1);
    EXPECT_TRUE(nearReg(c->m_reg, a.m_reg, 0));
    EXPECT_EQ(a.ckIsCloneZlEnt(c, 3), 1);
    c->dir = 0;
    EXPECT_EQ(a.ckIsCloneZlEnt(c, 2), 0);
}

TEST(CurveArc, HitTestWithThePickTolerance) {
    const CZlArc a = makeArc(P(0, 0), 10, 0, 90, 1);
    double d2 = -1;
    const tagDVT2D onArc = P(0.5 * std::sqrt(2.0) * 10.5, 0.5 * std::sqrt(2.0) * 10.5);
    EXPECT_EQ(a.ckSelectTolr(&onArc, 1, &d2), 1);
    EXPECT_NEAR(d2, 0.25, 1e-12);
    const tagDVT2D offSweep = P(-10, 0);
    EXPECT_EQ(a.ckSelectTolr(&offSweep, 1, &d2), 0);
    const tagDVT2D nearStart = P(10.3, -0.4);
    EXPECT_EQ(a.ckSelectTolr(&nearStart, 1, &d2), 1);
    EXPECT_NEAR(d2, 0.09 + 0.16, 1e-12);
    const tagDVT2D centre = P(0, 0);
    EXPECT_EQ(a.ckSelectTolr(&centre, 1, &d2), 0);
}
