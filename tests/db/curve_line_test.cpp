// Line entity: the common frame (construction, duplicate, clone), measures, scan-line
// crossings, offsets, terminal changes, alignment points and hit tests.

#include "db/geom/mvar.h"
#include "tests/db/curve_support.h"

#include "db/core/ppp_tbl.h"
#include "db/core/prop.h"
#include "db/geom/scan_crs.h"
#include "db/geom/sub_grp.h"

#include <gtest/gtest.h>

#include <memory>

using curvetest::near;
using curvetest::nearReg;
using curvetest::P;

namespace {

using curvetest::SwitchGuard;

} // namespace

TEST(CurveLine, ConstructionCopiesAttributesThenPoints) {
    _CZlEntAttr attr;
    attr.m_wLayer = 7;
    attr.m_byPen1 = 3;
    attr.m_wFlag = _CZlEntAttr::CLINE;
    CZlLine l(attr, P(1, 2), P(4, 6));
    EXPECT_EQ(l.ckType(), 1);
    EXPECT_EQ(l.m_wLayer, 7);
    EXPECT_EQ(l.ckIsCLine(), 1);
    EXPECT_TRUE(near(l.vs(), P(1, 2)));
    EXPECT_TRUE(near(l.ve(), P(4, 6)));
    EXPECT_EQ(l.m_pProp, nullptr);
    EXPECT_EQ(l.m_pTrimGrp, nullptr);
    // The ends differ by (3, 4), hence the length 5.
    EXPECT_DOUBLE_EQ(l.ckCalLength(), 5.0);
    EXPECT_EQ(l.coIsValid(), 1);
    EXPECT_DOUBLE_EQ(l.ckGetDeltaT(), 1.0);

    const CZlLine def;
    EXPECT_EQ(def.m_wFlag, 0);
    EXPECT_EQ(def.vt[0].x, 0.0);
    EXPECT_EQ(def.vt[1].y, 0.0);
}

TEST(CurveLine, ZeroLengthLine) {
    CZlLine l({}, P(3, 4), P(3, 4));
    CKDReg2D reg;
    EXPECT_EQ(l.ckGetReg2D(&reg), 1);
    EXPECT_TRUE(nearReg(reg, CKDReg2D(3, 4, 3, 4), 0));
    EXPECT_EQ(l.ckCalLength(), 0.0);
    // The odd start value shows that the fallback direction (1, 0) is written even though the call
    // returns 0. A null point is accepted because a straight line has one direction throughout.
    tagDVT2D dir{9, 9};
    EXPECT_EQ(l.ckGetTangentDir(nullptr, &dir), 0);
    EXPECT_TRUE(near(dir, P(1, 0), 0));

    CZlLine left = l;
    // The offset uses the same fallback direction: left of (1, 0) is up, so y goes from 4 to 6,
    // and side 0 goes down to 2.
    EXPECT_EQ(left._CZlLine::ckOffset(-1, 2), 1);
    EXPECT_TRUE(near(left.vs(), P(3, 6), 0));
    EXPECT_TRUE(near(left.ve(), P(3, 6), 0));
    CZlLine right = l;
    EXPECT_EQ(right._CZlLine::ckOffset(0, 2), 1);
    EXPECT_TRUE(near(right.vs(), P(3, 2), 0));
}

TEST(CurveLine, OffsetMovesAlongTheNormalAndNeverFails) {
    CZlLine l({}, P(0, 0), P(10, 0));
    EXPECT_EQ(l._CZlLine::ckOffset(-1, 2.5), 1); // left of the direction of travel
    EXPECT_TRUE(near(l.vs(), P(0, 2.5)));
    EXPECT_TRUE(near(l.ve(), P(10, 2.5)));
    EXPECT_EQ(l._CZlLine::ckOffset(1, 2.5), 1);
    EXPECT_TRUE(near(l.vs(), P(0, 0)));
    // Right of the travel direction is down, so a distance of -1 there moves the line up, from y =
    // 0 to 1.
    EXPECT_EQ(l._CZlLine::ckOffset(1, -1), 1); // a negative distance is applied unchanged
    EXPECT_TRUE(near(l.ve(), P(10, 1)));
    EXPECT_EQ(l._CZlLine::ckOffset(-1, 0), 1);
}

TEST(CurveLine, ScanLineCrossings) {
    struct Case {
        tagDVT2D s, e;
        double y;
        int n;
        double x;
        int dir;
    };
    // Upward lines give -1 and downward ones 1, and both ends count as on the line. The slanted
    // line ends at 10, and a scan only 1e-6 above that finds nothing. In the last case y = -2 is a
    // quarter of the way down to -8, so x is a quarter of 4.
    const Case cases[] = {
        {{5, 0}, {5, 10}, 0, 1, 5, -1},  // vertical, upwards, at its start
        {{5, 0}, {5, 10}, 10, 1, 5, -1}, // ... at its end
        {{5, 10}, {5, 0}, 10, 1, 5, 1},  // downwards
        {{5, 10}, {5, 0}, 0, 1, 5, 1},
        {{0, 0}, {10, 10}, 2.5, 1, 2.5, -1}, // slanted
        {{0, 0}, {10, 10}, 10.000001, 0, 0, 0},
        {{0, 3}, {10, 3}, 3, 0, 0, 0}, // horizontal, on its own height
        {{0, 0}, {4, -8}, -2, 1, 1, 1},
    };
    for (const Case& c : cases) {
        const CZlLine l({}, c.s, c.e);
        tagDVT2DMN out{-1, -1, 77, 0};
        ASSERT_EQ(l.ckCalCrossVt(c.y, &out), c.n) << c.y;
        if (c.n) {
            EXPECT_DOUBLE_EQ(out.x, c.x);
            EXPECT_DOUBLE_EQ(out.y, c.y);
            EXPECT_EQ(out.n, c.dir);
            EXPECT_EQ(out.m, 77); // the caller's number is left alone
        }
    }
}

TEST(CurveLine, AlignmentFeatureAndMiddlePoints) {
    SwitchGuard guard;
    CZlLine l({}, P(0, 0), P(4, 2));
    tagDVT2D out[3];
    _CKMVar::sm_bAutoExMiddle = 0;
    EXPECT_EQ(l.czGetAlignXVts(out), 2);
    EXPECT_EQ(l.czGetAlignYVts(nullptr), 2);
    _CKMVar::sm_bAutoExMiddle = 1;
    // Both ends are offered in either state of the switch; turning it on appends the middle as a
    // third point.
    EXPECT_EQ(l.czGetAlignXVts(out), 3);
    EXPECT_TRUE(near(out[2], P(2, 1)));
    EXPECT_EQ(l.ckGetFeatureVts(nullptr), 2);
    EXPECT_EQ(l.ckGetMiddleVts(out), 1);
    EXPECT_TRUE(near(out[0], P(2, 1)));
    EXPECT_EQ(l.coGetChkPoint(out), 1);

    int n = 0;
    // Any non-null address will do here, since it is never read through; it lets the check below
    // prove that the call sets the pointer to null.
    BYTE* kinds = reinterpret_cast<BYTE*>(&n);
    int flag = 5;
    // The result is the line's own array, not a copy, so writing through such a pointer changes
    // the line and it must not outlive the line.
    EXPECT_EQ(l.ckGetPaFeatureVts(&n, &kinds, &flag), l.vt); // in place
    EXPECT_EQ(n, 2);
    EXPECT_EQ(kinds, nullptr);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(l.ckGetTermVt(), l.vt);
    int cnt = 0;
    EXPECT_EQ(l.ckGetMovKnots(&cnt), l.vt);
    EXPECT_EQ(cnt, 2);
    BYTE closed = 9;
    EXPECT_EQ(l._ckGetAnyVt(&closed), &l.vt[0]);
    EXPECT_EQ(closed, 0);
    tagDVT2D ex[2];
    EXPECT_EQ(l.ckGetDrawExVts(ex, &cnt, 0), 1);
    EXPECT_EQ(cnt, 2);
    EXPECT_TRUE(near(ex[1], P(4, 2)));
}

TEST(CurveLine, TerminalChangeRefusesTheOtherEnd) {
    CZlLine l({}, P(0, 0), P(10, 0));
    // Both coordinates are within 5e-7 of the other end, which counts as the same point. The
    // change is refused, since it would leave a line without length, and the start stays put.
    tagDVT2D onEnd = P(10 + 5e-7, -5e-7);
    EXPECT_EQ(l.ckChxKnotVt(0, &onEnd, nullptr), 0);
    EXPECT_TRUE(near(l.vs(), P(0, 0), 0));
    tagDVT2D p = P(-3, 4);
    EXPECT_EQ(l.ckChxKnotVt(0, &p, nullptr), 1);
    EXPECT_TRUE(near(l.vs(), p, 0));
    tagDVT2D q = P(7, 7);
    EXPECT_EQ(l.ckChxKnotVt(1, &q, nullptr), 1);
    EXPECT_TRUE(near(l.ve(), q, 0));
}

TEST(CurveLine, TangentAndProjection) {
    CZlLine l({}, P(1, 1), P(4, 5));
    tagDVT2D d;
    EXPECT_EQ(l.ckGetTangentDir(nullptr, &d), 1);
    EXPECT_TRUE(near(d, P(0.6, 0.8)));
    tagDVT2D f;
    tagDVT2D far = P(100, -50);
    // The far point is 99 * 0.6 - 51 * 0.8 = 18.6 along the direction from the start, while the
    // line is only 5 long, so the foot is about (12.16, 15.88).
    EXPECT_EQ(l.ckGetNearPrjVt(&far, &f), 1);
    // The foot lies on the unbounded line, beyond the end here.
    EXPECT_NEAR((f.x - 1) * 0.8 - (f.y - 1) * 0.6, 0.0, 1e-9);
    // The vector from the foot to the far point must be perpendicular to the line; together with
    // the check above this fixes the foot.
    EXPECT_NEAR((far.x - f.x) * 0.6 + (far.y - f.y) * 0.8, 0.0, 1e-9);
}

TEST(CurveLine, DuplicateGivesOwnPropertiesNoPiecesNoTable) {
    CZlLine l({}, P(0, 0), P(1, 1));
    l.m_pProp = std::make_unique<CZlProp>();
    ZlPropItem item{};
    item.m_szName[0] = u'a';
    l.m_pProp->ckExInc(item, 1);
    l.m_pPppTbl = std::make_unique<CZlPppTbl>();
    l.m_pPppTbl->ckIns(0, _CZlPpp{0, 607, 3});
    // The option bits are set by hand to match the parts attached above. The copy's bits have to
    // follow the parts it really receives, so only the property bit survives there.
    l.m_byOpt = CZlEnt::OPT_PROP | CZlEnt::OPT_PPP;
    l.m_pTrimGrp = std::make_unique<CZlSubGrp>();

    std::unique_ptr<CKObjZil, CKObjZilDel> dup(l.ckDup(nullptr));
    auto* c = dynamic_cast<CZlLine*>(dup.get());
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->m_pProp, nullptr);
    // The two records must be separate objects, because each line owns its record through a
    // unique_ptr and deletes it.
    EXPECT_NE(c->m_pProp.get(), l.m_pProp.get());
    EXPECT_EQ(c->m_pProp->ckGetCn(), 1);
    EXPECT_EQ(c->m_pPppTbl, nullptr);
    EXPECT_EQ(c->m_pTrimGrp, nullptr);
    EXPECT_EQ(c->m_byOpt, CZlEnt::OPT_PROP);
    EXPECT_TRUE(near(c->ve(), P(1, 1), 0));
    // The source keeps its parts.
    EXPECT_NE(l.m_pPppTbl, nullptr);
    EXPECT_NE(l.m_pTrimGrp, nullptr);
    EXPECT_EQ(l.m_byOpt, CZlEnt::OPT_PROP | CZlEnt::OPT_PPP);

    // Without a property record the copy clears bit 0.
    CZlLine bare({}, P(0, 0), P(1, 1));
    // The bit is set with no record behind it, a mismatch the copy must not inherit.
    bare.m_byOpt = CZlEnt::OPT_PROP;
    std::unique_ptr<CKObjZil, CKObjZilDel> dup2(bare.ckDup(nullptr));
    EXPECT_EQ(static_cast<CZlLine*>(dup2.get())->m_byOpt, 0);

    // ckDupZlEnt adds a copy of the parameter table.
    std::unique_ptr<CZlEnt, CKObjZilDel> full(l.ckDupZlEnt(nullptr));
    ASSERT_NE(full->m_pPppTbl, nullptr);
    EXPECT_EQ(full->m_pPppTbl->ckGetCn(), 1);
}

TEST(CurveLine, CloneTestByMask) {
    CZlLine a({}, P(0, 0), P(1, 1));
    CZlLine same({}, P(0, 0), P(1, 1));
    CZlLine reversed({}, P(1, 1), P(0, 0));
    // Bit 1 of the mask compares the geometry and bit 0 the attributes. The order of the ends
    // matters, so a reversed line is no clone under mask 2, and mask 0 compares neither.
    EXPECT_EQ(a.ckIsCloneZlEnt(&same, 2), 1);
    EXPECT_EQ(a.ckIsCloneZlEnt(&reversed, 2), 0);
    EXPECT_EQ(a.ckIsCloneZlEnt(&reversed, 1), 1); // attributes only
    EXPECT_EQ(a.ckIsCloneZlEnt(&reversed, 0), 1);
    same.m_byPen1 = 4;
    // The points still agree, but mask 3 also looks at the attributes, and the pen now differs.
    EXPECT_EQ(a.ckIsCloneZlEnt(&same, 3), 0);
    CZlCirc other;
    EXPECT_EQ(a.ckIsCloneZlEnt(&other, 0), 0); // another class is never a clone
}

TEST(CurveLine, HitTestWithThePickTolerance) {
    // The empty braces zero the record, so only the end needs setting and the line runs from the
    // origin to (10, 0).
    _CZlLine l{};
    l.vt[1] = P(10, 0);
    double d2 = -1;
    const tagDVT2D onIt = P(5, 0.5);
    EXPECT_EQ(l.ckSelectTolr(&onIt, 1.0, &d2), 1);
    EXPECT_DOUBLE_EQ(d2, 0.25);
    const tagDVT2D side = P(5, 1.5);
    EXPECT_EQ(l.ckSelectTolr(&side, 1.0, &d2), 0);
    const tagDVT2D beyond = P(10.5, 0.5);
    // The foot would fall past the end, so the distance is taken to (10, 0) itself: 0.25 + 0.25 =
    // 0.5, squared as before and within the squared tolerance of 1.
    EXPECT_EQ(l.ckSelectTolr(&beyond, 1.0, &d2), 1);
    EXPECT_DOUBLE_EQ(d2, 0.5); // the end point's distance
    // On the line's own axis but 2 past its end: the hit test treats the line as bounded, unlike
    // the projection above.
    const tagDVT2D outside = P(12, 0);
    EXPECT_EQ(l.ckSelectTolr(&outside, 1.0, &d2), 0);
}
