// Point entity: the extent by the device scale of the drawing surfaces, the marks it draws,
// defaults, transforms, knots and duplicates; ovals and elliptic arcs on the drawing surface.

#include "tests/db/ellipse_support.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/point.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/record_dc.h"
#include "db/geom/mvar.h"

#include <gtest/gtest.h>

#include <memory>

using elltest::near;
using elltest::nearReg;
using elltest::P;

namespace {

// Checks how a point entity measures, draws, transforms and copies itself, and how ovals and
// elliptic arcs come out as polylines. The drawing tests share a fixture whose surface passes its
// marks to a recorder, so expected values are whole device coordinates read back after ckDraw. The
// recorder accumulates, so it is cleared before the next entity is examined. Surfaces are also
// reachable through static pointers that outlive a test; the guard nulls them at scope exit, so a
// later test cannot follow one to a destroyed local surface.
struct KdcGuard {
    ~KdcGuard() {
        CKDC::sm_pcKDC = nullptr;
        CKDC::sm_pcRegKDC = nullptr;
    }
};

class PointDraw : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        // The UI state is static and shared between tests, so it is reset before kInit here and
        // again in TearDown.
        CKUi::_ckResetStatics();
        CKDC::sm_ckUI.kInit(0);
        // Origin (400, 300) and scales 4 and -4: device y grows downwards, drawing y upwards.
        dc.kInit(400, 300, 4, -4);
        dc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
    }
    void TearDown() override { CKUi::_ckResetStatics(); }
    // Declared before dc, so that dc, which draws into it, is destroyed first.
    CRecordDC rec{800, 600};
    CKDC dc;
};

} // namespace

TEST(EllipsePoint, ExtentFollowsTheDeviceScale) {
    KdcGuard g;
    CZlPoint p(P(10, 20), 3);
    CKDReg2D reg;
    EXPECT_EQ(p.ckGetReg2D(&reg), 1);
    EXPECT_TRUE(nearReg(reg, CKDReg2D(10, 20, 10, 20), 0)); // no surface: the position alone
    CKDC regDc, curDc;
    regDc.kInit(0, 0, 8, -8);
    curDc.kInit(0, 0, 2, -2);
    CKDC::sm_pcRegKDC = &regDc;
    p.ckGetReg2D(&reg);
    // The margin is 2 device units divided by the scale: 2 / 8 = 0.25 here, and 2 / 2 = 1 for the
    // surface of scale 2 below.
    EXPECT_TRUE(nearReg(reg, CKDReg2D(9.75, 19.75, 10.25, 20.25), 1e-12));
    CKDC::s_ckBeginGetReg2DView(&curDc); // the current surface wins
    p.ckCalReg2D(&reg, nullptr);
    EXPECT_TRUE(nearReg(reg, CKDReg2D(9, 19, 11, 21), 1e-12));
    CKDC::s_ckEndGetReg2DView();
    EXPECT_EQ(p.coIsValid(), 1);
    p.coInvalidate();
    EXPECT_EQ(p.coIsValid(), 1); // nothing is cached
}

TEST_F(PointDraw, MarksByShape) {
    struct Case {
        BYTE shape;
        CDrawRecord::Kind kind;
        size_t count;
    };
    // Device point of (10, 5): (440, 280).
    const Case cases[] = {{1, CDrawRecord::ARC, 1}, {2, CDrawRecord::POLYLINE, 1}, {3, CDrawRecord::LINE, 2}};
    for (const Case& c : cases) {
        rec.clear();
        CZlPoint p(P(10, 5), c.shape);
        EXPECT_EQ(p.ckDraw(&dc), 1);
        // Fatal on a mismatch, because the next line indexes the first record.
        ASSERT_EQ(rec.records().size(), c.count) << int(c.shape);
        EXPECT_EQ(rec.records()[0].kind, c.kind);
    }
    rec.clear();
    CZlPoint p1(P(10, 5), 1);
    p1.ckDraw(&dc);
    EXPECT_EQ(rec.records()[0].pts[0], CPoint(438, 278)); // the box of radius 2
    EXPECT_EQ(rec.records()[0].pts[1], CPoint(442, 282));
    rec.clear();
    CZlPoint p2(P(10, 5), 2);
    p2.ckDraw(&dc);
    // Half side 1 around (440, 280); the first corner is repeated to close the outline.
    const std::vector<CPoint> sq = {CPoint(439, 279), CPoint(441, 279), CPoint(441, 281), CPoint(439, 281),
                                    CPoint(439, 279)};
    EXPECT_EQ(rec.records()[0].pts, sq);
    rec.clear();
    CZlPoint p3(P(10, 5), 3);
    p3.ckDraw(&dc);
    EXPECT_EQ(rec.records()[0].pts[0], CPoint(438, 278));
    // Each stroke of the cross starts 2 units before the centre and ends 3 units past it: 440 + 3
    // = 443, 280 + 3 = 283. The second stroke rises instead, ending at 280 - 3 = 277.
    EXPECT_EQ(rec.records()[0].pts[1], CPoint(443, 283));
    EXPECT_EQ(rec.records()[1].pts[0], CPoint(438, 282));
    EXPECT_EQ(rec.records()[1].pts[1], CPoint(443, 277));
    // Shape 0 draws nothing but can still be hit.
    rec.clear();
    CZlPoint p0(P(10, 5), 0);
    EXPECT_EQ(p0.ckDraw(&dc), 1);
    EXPECT_TRUE(rec.records().empty());
    // Offset (0.3, 0.4), so the distance is 0.5. The tolerance is compared with that distance,
    // while d2 receives its square, 0.25.
    const tagDVT2D pick = P(10.3, 5.4);
    double d2 = 0;
    EXPECT_EQ(p0.ckSelectTolr(&pick, 0.51, &d2), 1);
    EXPECT_NEAR(d2, 0.25, 1e-12);
    EXPECT_EQ(p0.ckSelectTolr(&pick, 0.49, &d2), 0);
}

TEST(EllipsePoint, DefaultsByPart) {
    CZlBase base;
    CZlDef* def = base.thisDef();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->ckGetDefPntInf(), 3);
    def->ckSetDefPntInf(1);
    def->ckSetDefPen(6);
    CZlPoint p(P(0, 0), 2);
    // The last argument picks the part: 1 the shape, 0 the attributes, -1 both. Saving uses the
    // same codes.
    p.ckLoadDef(&base, 1);
    EXPECT_EQ(p.byShape, 1);
    EXPECT_NE(p.m_byPen1, 6); // only the shape
    p.byShape = 2;
    p.ckLoadDef(&base, 0);
    EXPECT_EQ(p.byShape, 2); // only the attributes
    EXPECT_EQ(p.m_byPen1, 6);
    p.ckLoadDef(&base, -1);
    EXPECT_EQ(p.byShape, 1);
    // Both values differ from the stored defaults 1 and 6, so each save shows which part it wrote.
    p.byShape = 3;
    p.m_byPen1 = 4;
    p.ckSaveDef(&base, 1);
    EXPECT_EQ(def->ckGetDefPntInf(), 3);
    EXPECT_EQ(def->ckGetDefPen(), 6);
    p.ckSaveDef(&base, -1);
    EXPECT_EQ(def->ckGetDefPen(), 4);
    p.ckLoadDef(nullptr, -1); // without a drawing nothing changes
    EXPECT_EQ(p.byShape, 3);
}

TEST(EllipsePoint, TransformsAndKnots) {
    CZlPoint p(P(1, 2), 3);
    const tagDVT2D o = P(0, 0);
    p.ckMove(1, 1);
    EXPECT_TRUE(near(p.vt, P(2, 3)));
    p.ckScale(&o, 2, nullptr);
    EXPECT_TRUE(near(p.vt, P(4, 6)));
    // The sine comes before the cosine: (1, 0) is a quarter turn counter-clockwise, taking (4, 6)
    // to (-6, 4).
    p.ckRotate(&o, 1, 0, nullptr);
    EXPECT_TRUE(near(p.vt, P(-6, 4), 1e-12));
    // Mirrors across the horizontal line y = 1, so y becomes 2 * 1 - 4 = -2 and x stays.
    p._ckMirror(1);
    EXPECT_TRUE(near(p.vt, P(-6, -2), 1e-12));
    const tagDVT2D axis = P(0, 0);
    p._ckMirrorY(&axis, nullptr);
    EXPECT_TRUE(near(p.vt, P(6, -2), 1e-12));
    tagDVT2D np = P(7, 7);
    EXPECT_EQ(p.ckChxKnotVt(5, &np, nullptr), 1); // any index, never refused
    EXPECT_TRUE(near(p.vt, np));
    int n = 0;
    // The result points at the entity's own position, not at a copy, so writing through it would
    // move the point.
    EXPECT_EQ(p.ckGetMovKnots(&n), &p.vt);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(p.ckGetKnotVt(&n), nullptr);
    tagDVT2D f;
    EXPECT_EQ(p.ckGetFeatureVts(&f), 1);
    EXPECT_TRUE(near(f, np));
    // Deliberately wrong starting values, to prove that the call overwrites both outputs. The
    // pointer is only compared, never dereferenced.
    BYTE* kinds = reinterpret_cast<BYTE*>(1);
    int flag = 1;
    EXPECT_EQ(p.ckGetPaFeatureVts(&n, &kinds, &flag), &p.vt);
    EXPECT_EQ(kinds, nullptr);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(p.ckGetDrawExVts(&f, &n, 0), 1);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(p.ckCalLength(), 0.0);
    tagDVT2D dir;
    EXPECT_EQ(p.ckGetTangentDir(&np, &dir), 0);
    EXPECT_EQ(p.coKind(), 4u);
    EXPECT_EQ(p.ckType(), 2);
}

TEST(EllipsePoint, DuplicateAndFactory) {
    CZlPoint p(P(1, 2), 1);
    p.m_byPen1 = 3;
    // The caller owns the duplicate and the created entity, and releases both through the
    // CKObjZilDel deleter.
    std::unique_ptr<CKObjZil, CKObjZilDel> dup(p.ckDup(nullptr));
    auto* d = dynamic_cast<CZlPoint*>(dup.get());
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(near(d->vt, p.vt));
    EXPECT_EQ(d->byShape, 1);
    EXPECT_EQ(d->m_byPen1, 3);
    // 2 is the number ckType reports for a point; a point made this way starts with shape 0, which
    // draws nothing.
    std::unique_ptr<CZlEnt, CKObjZilDel> made(CZlEnt::ckCreate(2, nullptr));
    auto* m = dynamic_cast<CZlPoint*>(made.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->byShape, 0);
}

TEST_F(PointDraw, OvalAndEllipticArcAreDrawnAsPolylines) {
    // Device (x, y) = (400 + 4 x, 300 - 4 y).
    auto toDev = [](const tagDVT2D& p) { return P(400 + 4 * p.x, 300 - 4 * p.y); };
    CZlOval o(P(10, 5), 20, 8, 0.5);
    EXPECT_EQ(o.ckDraw(&dc), 1);
    ASSERT_EQ(rec.records().size(), 1u);
    const CDrawRecord& r = rec.records()[0];
    ASSERT_EQ(r.kind, CDrawRecord::POLYLINE);
    ASSERT_GT(r.pts.size(), 20u);
    EXPECT_EQ(r.pts.front(), r.pts.back()); // closed
    const tagDVT2D c = toDev(o.vc);
    // Vertices are whole device units. Rounding by half a unit is 0.125 in drawing units, about
    // 0.016 of the short radius 8, which takes up most of the 0.02 tolerance.
    for (const CPoint& q : r.pts) {
        // Back into the ellipse's frame (device y points down, so the angle turns over).
        const double dx = (q.x - c.x) / 4.0, dy = -(q.y - c.y) / 4.0;
        const double u = dx * std::cos(0.5) + dy * std::sin(0.5),
                     v = -dx * std::sin(0.5) + dy * std::cos(0.5);
        EXPECT_NEAR(std::hypot(u / 20, v / 8), 1.0, 0.02);
    }
    rec.clear();
    CZlEarc e;
    // A quarter from (20, 0) to (0, 8), which map to device (480, 300) and (400, 268).
    elltest::setEarc(e, P(0, 0), 20, 8, 0, 0, elltest::kPi / 2, 1);
    EXPECT_EQ(e.ckDraw(&dc), 1);
    ASSERT_EQ(rec.records().size(), 1u);
    const CDrawRecord& ra = rec.records()[0];
    ASSERT_GT(ra.pts.size(), 3u);
    EXPECT_EQ(ra.pts.front(), CPoint(480, 300));
    EXPECT_EQ(ra.pts.back(), CPoint(400, 268));
    // The quarter stays right of and above the centre; running the other way round between the
    // same ends would break these bounds.
    for (const CPoint& q : ra.pts) {
        EXPECT_GE(q.x, 400);
        EXPECT_LE(q.y, 300);
    }
}
