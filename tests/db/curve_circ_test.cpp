// Circle and hole entities: scan-line crossings at the top and bottom points, alignment
// points by the snap switches, offsets, feature points, hole extents under rotation and
// mirroring, hole transforms, clones and colours.

#include "db/geom/mvar.h"
#include "tests/db/curve_support.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/geom/scan_crs.h"

#include <gtest/gtest.h>

#include <memory>

using curvetest::kPi;
using curvetest::near;
using curvetest::nearReg;
using curvetest::P;

namespace {

using curvetest::SwitchGuard;

// The fields are stored exactly as given, with no angle brought into range, so tests can start
// from 4 or 7 radians and watch what a transform makes of them.
CZlHole makeHole(tagDVT2D c, double r, double angle, double ext) {
    CZlHole h;
    h.vc = c;
    h.r = r;
    h.m_dAngle = angle;
    h.m_dExtLen = ext;
    return h;
}

} // namespace

TEST(CurveCirc, BasicsAndFeaturePoints) {
    CZlCirc c(P(1, 2), 3);
    EXPECT_EQ(c.ckType(), 3);
    EXPECT_EQ(c.coIsCloseGeo(), 1);
    // The circle reports a valid extent straight after construction, before any ckCalReg2D call.
    EXPECT_EQ(c.coIsValid(), 1);
    EXPECT_NEAR(c.ckCalLength(), 6 * kPi, 1e-12);
    EXPECT_NEAR(c.ckGetDeltaT(), 2 * kPi, 1e-15);
    CKDReg2D reg;
    c.ckCalReg2D(&reg, nullptr);
    EXPECT_TRUE(nearReg(reg, CKDReg2D(-2, -1, 4, 5), 0));
    tagDVT2D f[5];
    // A null output only asks for the count, so a caller can size its buffer first.
    EXPECT_EQ(c.ckGetFeatureVts(nullptr), 5);
    EXPECT_EQ(c.ckGetFeatureVts(f), 5);
    // The centre comes first, then quadrant points counter-clockwise: top at index 2, left at 3,
    // bottom at 4.
    EXPECT_TRUE(near(f[0], P(1, 2), 0));
    EXPECT_TRUE(near(f[2], P(1, 5), 0));
    EXPECT_TRUE(near(f[4], P(1, -1), 0));
    EXPECT_EQ(c.ckGetMiddleVts(nullptr), 4);
    int n = 0, flag = 0;
    BYTE* kinds = nullptr;
    const tagDVT2D* pa = c.ckGetPaFeatureVts(&n, &kinds, &flag);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(kinds[0], 0xFE);
    EXPECT_TRUE(near(pa[3], P(-2, 2), 0));
    BYTE closed = 0;
    EXPECT_TRUE(near(*c._ckGetAnyVt(&closed), P(4, 2), 0));
    EXPECT_EQ(closed, 1);
    tagDVT2D t;
    const tagDVT2D right = P(4, 2);
    EXPECT_EQ(c.ckGetTangentDir(&right, &t), 1);
    EXPECT_TRUE(near(t, P(0, 1)));
    // The centre has no tangent, which shows in the return value of 0.
    EXPECT_EQ(c.ckGetTangentDir(&c.vc, &t), 0);
    tagDVT2D foot;
    const tagDVT2D far = P(1, 12);
    EXPECT_EQ(c.ckGetNearPrjVt(&far, &foot), 1);
    EXPECT_TRUE(near(foot, P(1, 5)));
}

TEST(CurveCirc, ScanLineAtTheTopAndBottom) {
    const CZlCirc c(P(2, 1), 5);
    tagDVT2DMN out[2];
    // A line touching the rim gives one record instead of two. Its n has magnitude 2, and the sign
    // tells the top (-2) from the bottom (2).
    ASSERT_EQ(c.ckCalCrossVt(6, out), 1); // the top point
    EXPECT_DOUBLE_EQ(out[0].x, 2);
    EXPECT_EQ(out[0].n, -2);
    ASSERT_EQ(c.ckCalCrossVt(-4, out), 1); // the bottom point
    EXPECT_EQ(out[0].n, 2);
    // The line is 5e-11 too high, so it is taken as touching and y is snapped to 6, but as two
    // coincident records whose directions cancel. At 2e-10 the line misses.
    ASSERT_EQ(c.ckCalCrossVt(6 + 5e-11, out), 2); // just beyond the top: two at the top
    EXPECT_DOUBLE_EQ(out[0].x, 2);
    EXPECT_DOUBLE_EQ(out[1].x, 2);
    EXPECT_DOUBLE_EQ(out[0].y, 6);
    EXPECT_EQ(out[0].n, 1);
    EXPECT_EQ(out[1].n, -1);
    EXPECT_EQ(c.ckCalCrossVt(6 + 2e-10, out), 0);
    // The line runs 3 above the centre, so half the chord is sqrt(25 - 9) = 4 and the crossings
    // are 2 - 4 and 2 + 4, left one first.
    ASSERT_EQ(c.ckCalCrossVt(4, out), 2);
    EXPECT_DOUBLE_EQ(out[0].x, -2);
    EXPECT_DOUBLE_EQ(out[1].x, 6);
    EXPECT_EQ(out[0].n, 1);
    EXPECT_EQ(out[1].n, -1);
}

TEST(CurveCirc, AlignmentPointsFollowTheSnapSwitches) {
    // The switches are static members and outlive this test, so the guard has to stand before the
    // first write to them.
    SwitchGuard guard;
    CZlCirc c(P(0, 0), 2);
    tagDVT2D out[3];
    _CKMVar::sm_bAutoExExist = 0;
    _CKMVar::sm_bAutoExMiddle = 0;
    EXPECT_EQ(c.czGetAlignXVts(out), 0);
    _CKMVar::sm_bAutoExMiddle = 1;
    EXPECT_EQ(c.czGetAlignXVts(out), 2);
    EXPECT_TRUE(near(out[0], P(-2, 0), 0));
    EXPECT_EQ(c.czGetAlignYVts(out), 2);
    EXPECT_TRUE(near(out[1], P(0, 2), 0));
    _CKMVar::sm_bAutoExExist = 1; // takes precedence
    // With both switches on the count is 3, not 5: the centre is put in front and the rim points
    // move up one index. For Y, out[1] was the top before and is the bottom now.
    EXPECT_EQ(c.czGetAlignXVts(nullptr), 3);
    EXPECT_EQ(c.czGetAlignYVts(out), 3);
    EXPECT_TRUE(near(out[0], P(0, 0), 0));
    EXPECT_TRUE(near(out[1], P(0, -2), 0));
}

TEST(CurveCirc, OffsetKeepsTheCircleWhenTheRadiusWouldVanish) {
    CZlCirc c(P(0, 0), 5);
    // A radius of exactly 5 - 5 = 0 already counts as vanished. The qualified name calls the base
    // class version directly, past any override.
    EXPECT_EQ(c._CZlCirc::ckOffset(-1, 5), 0);
    EXPECT_EQ(c.r, 5);
    // Every ordered comparison with NaN is false, so a plain "too small" check would let it
    // through; the radius must still be 5 afterwards.
    EXPECT_EQ(c._CZlCirc::ckOffset(-1, std::nan("")), 0);
    EXPECT_EQ(c.r, 5);
    EXPECT_EQ(c._CZlCirc::ckOffset(-1, 2), 1); // inwards
    EXPECT_EQ(c.r, 3);
    // Side 0 goes outwards like a positive side, 3 + 2 = 5; the negative side shrinks the circle.
    EXPECT_EQ(c._CZlCirc::ckOffset(0, 2), 1);
    EXPECT_EQ(c.r, 5);
}

TEST(CurveCirc, InsideAndHitTests) {
    const _CZlCirc c{P(0, 0), 5};
    const tagDVT2D rim = P(5, 0), out = P(5.5, 0);
    EXPECT_EQ(c.ckIsInSide(&rim, 0), 1);
    EXPECT_EQ(c.ckIsInSide(&out, 0), 0);
    EXPECT_EQ(c.ckIsInSide(&out, 0.5), 1);
    double d2 = 0;
    EXPECT_EQ(c.ckSelectTolr(&out, 1, &d2), 1);
    // The result is the squared distance to the rim, (5.5 - 5)^2, not to the centre.
    EXPECT_DOUBLE_EQ(d2, 0.25);
    const tagDVT2D centre = P(0, 0);
    // The centre lies inside the disc but 5 away from the rim, so only the curve itself can be
    // hit.
    EXPECT_EQ(c.ckSelectTolr(&centre, 1, &d2), 0);
    const tagDVT2D far = P(7, 0);
    EXPECT_EQ(c.ckSelectTolr(&far, 1, &d2), 0);
}

TEST(CurveHole, ExtentByExtension) {
    CKDReg2D reg;
    CZlHole h = makeHole(P(1, 1), 10, 0.3, 0);
    h.ckCalReg2D(&reg, nullptr);
    // Without an extension the half side is 1.1 times the radius: 11 around (1, 1) gives -10 to
    // 12. A positive extension is added to the radius instead, 10 + 3 = 13, and a negative one
    // falls back to the 1.1 rule.
    EXPECT_TRUE(nearReg(reg, CKDReg2D(-10, -10, 12, 12), 1e-12));
    h.m_dExtLen = 3;
    EXPECT_EQ(h.ckGetReg2D(&reg), 1);
    EXPECT_TRUE(nearReg(reg, CKDReg2D(-12, -12, 14, 14), 1e-12));
    h.m_dExtLen = -2;
    h.ckGetReg2D(&reg);
    EXPECT_TRUE(nearReg(reg, CKDReg2D(-10, -10, 12, 12), 1e-12));
}

TEST(CurveHole, ExtentsAndAnglesUnderRotateAndMirror) {
    CZlHole h = makeHole(P(10, 0), 2, 0.1, 3);
    const tagDVT2D origin = P(0, 0);
    h.ckRotate(&origin, std::sin(-0.3), std::cos(-0.3), nullptr);
    // 0.1 - 0.3 = -0.2 is negative, so a full turn is added.
    EXPECT_NEAR(h.m_dAngle, 2 * kPi - 0.2, 1e-12);
    CKDReg2D reg;
    h.ckGetReg2D(&reg);
    const tagDVT2D c = P(10 * std::cos(-0.3), 10 * std::sin(-0.3));
    // The half side is 2 + 3 = 5 around the turned centre; the square stays parallel to the axes
    // whatever the angle is.
    EXPECT_TRUE(nearReg(reg, CKDReg2D(c.x - 5, c.y - 5, c.x + 5, c.y + 5), 1e-12));

    CZlHole m = makeHole(P(3, 4), 1, 0.5, 0);
    // The argument is the height of a horizontal mirror line: 2 * 1 - 4 = -2. The angle becomes pi
    // minus itself, which describes the same axis as -0.5.
    m._ckMirror(1);
    EXPECT_NEAR(m.m_dAngle, kPi - 0.5, 1e-15);
    EXPECT_TRUE(near(m.vc, P(3, -2), 0));
    m.ckGetReg2D(&reg);
    EXPECT_TRUE(nearReg(reg, CKDReg2D(1.9, -3.1, 4.1, -0.9), 1e-12));
    CZlHole big = makeHole(P(0, 0), 1, 4, 0);
    big._ckMirror(0);
    // pi - 4 is about -0.86, so a full turn is added here as well.
    EXPECT_NEAR(big.m_dAngle, kPi - 4 + 2 * kPi, 1e-15);
    // A general mirror (about the diagonal) keeps the angle non-negative too.
    CZlHole d = makeHole(P(2, 0), 1, 0.2, 0);
    d.ckMirror(&origin, std::sin(kPi / 4), std::cos(kPi / 4), nullptr);
    EXPECT_TRUE(near(d.vc, P(0, 2), 1e-12));
    EXPECT_NEAR(d.m_dAngle, 1.5 * kPi - 0.2, 1e-12); // the same cross as pi/2 - 0.2
    // An angle past 2 pi is kept as it is; a huge negative one does not hang.
    CZlHole w = makeHole(P(0, 0), 1, 7, 0);
    w.ckRotate(&origin, 0, 1, nullptr);
    EXPECT_DOUBLE_EQ(w.m_dAngle, 7);
    // Doubles near 1e300 lie so far apart that adding 2 pi changes nothing, so a loop adding full
    // turns would never end.
    w.m_dAngle = -1e300;
    w.ckRotate(&origin, 0, 1, nullptr);
    EXPECT_GE(w.m_dAngle, 0);
    EXPECT_LT(w.m_dAngle, 2 * kPi);
}

TEST(CurveHole, ScaleFeaturePointsClonesAndColours) {
    CZlHole h = makeHole(P(1, 1), 5, kPi / 2, 0);
    const tagDVT2D origin = P(0, 0);
    h.ckScale(&origin, 2, nullptr);
    EXPECT_EQ(h.r, 10);
    // A zero extension stays zero when scaled, so the hole keeps the 1.1 rule for its extent.
    EXPECT_EQ(h.m_dExtLen, 0);
    EXPECT_TRUE(near(h.vc, P(2, 2), 0));
    h.m_dExtLen = 3;
    h.ckScale(&origin, 0.5, nullptr);
    EXPECT_EQ(h.m_dExtLen, 1.5);

    tagDVT2D f[5];
    EXPECT_EQ(h.ckGetFeatureVts(f), 5);
    EXPECT_TRUE(near(f[0], P(1, 1), 0));
    EXPECT_TRUE(near(f[1], P(1, 6), 1e-12)); // along the axis angle
    EXPECT_TRUE(near(f[2], P(1, -4), 1e-12));
    EXPECT_TRUE(near(f[3], P(-4, 1), 1e-12)); // a quarter turn further
    EXPECT_TRUE(near(f[4], P(6, 1), 1e-12));
    // The flag starts at 7 so that the 0 below proves the call wrote it; a circle reports 1 here.
    int n = 0, flag = 7;
    BYTE* kinds = nullptr;
    const tagDVT2D* pa = h.ckGetPaFeatureVts(&n, &kinds, &flag);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(near(pa[4], f[4], 0));
    EXPECT_EQ(h.czGetAlignXVts(f), 1);
    EXPECT_TRUE(near(f[0], P(1, 1), 0));

    CZlHole other = makeHole(P(1, 1), 5, 0.7, 9);
    EXPECT_EQ(h.ckIsCloneZlEnt(&other, 2), 1); // angle and extension are not compared
    other.r = 5.5;
    EXPECT_EQ(h.ckIsCloneZlEnt(&other, 2), 0);

    h.m_mcColor1.setIndex(3);
    h.m_mcColor2.setIndex(5);
    MCOLOR cols[2];
    EXPECT_EQ(h.coGetColors(cols), 2);
    EXPECT_EQ(cols[1].Index(0), 5);
    EXPECT_EQ(h.coKind(), 4u);
    EXPECT_EQ(h.ckType(), 7);

    std::unique_ptr<CKObjZil, CKObjZilDel> dup(h.ckDup(nullptr));
    auto* c = dynamic_cast<CZlHole*>(dup.get());
    ASSERT_NE(c, nullptr);
    // Angle and extension need their own checks, because the clone test ignores both.
    EXPECT_EQ(c->m_dAngle, h.m_dAngle);
    EXPECT_EQ(c->m_dExtLen, h.m_dExtLen);
}

TEST(CurveHole, DefaultsComeFromTheDrawingsHoleSet) {
    CZlBase base;
    CZlDef* def = base.thisDef();
    ASSERT_NE(def, nullptr);
    // The pointer leads to the drawing's own set: values written through it are what ckLoadDef
    // reads, and what ckSaveDef stores shows up in it again.
    ZlDefHole* set = def->ckGetDefHole();
    set->m_byKind = 5;
    set->m_mcColor.setIndex(6);
    set->m_dV = 2.5;
    CZlHole h;
    h.ckLoadDef(&base, 3); // whatever part is asked
    EXPECT_EQ(h.m_byPen2, 5);
    EXPECT_EQ(h.m_mcColor2.Index(0), 6);
    EXPECT_EQ(h.m_dExtLen, 2.5);
    EXPECT_EQ(h.m_byPen1, def->ckGetDefPen()); // the common defaults first

    h.m_byPen2 = 7;
    h.m_mcColor2.setIndex(2);
    h.m_dExtLen = -1;
    h.ckSaveDef(&base, 9);
    EXPECT_EQ(set->m_byKind, 7);
    EXPECT_EQ(set->m_mcColor.Index(0), 2);
    // The negative extension is stored unchanged, not clamped to zero.
    EXPECT_EQ(set->m_dV, -1);
    // Without a drawing nothing changes.
    CZlHole bare;
    bare.ckLoadDefAttr(nullptr, 0xFFFF);
    EXPECT_EQ(bare.m_byPen2, 0);
}
