// NURBS entity (58) and NURBS piece (314): validity, records, copies, pieces and drawing.

#include "db/core/nurbs.h"
#include "db/core/spline.h"
#include "db/core/sub_nurbs.h"
#include "db/draw/painter_dc.h"
#include "db/draw/record_dc.h"
#include "db/geom/segk.h"
#include "draw_test_support.h"
#include "nurbs_support.h"

#include <QImage>
#include <type_traits>

namespace {

using namespace nurbstest;
using Kind = CDrawRecord::Kind;

// Owned copies share no arrays: plain assignment is not offered.
static_assert(!std::is_copy_assignable_v<_CZlNurbs>);
static_assert(!std::is_copy_assignable_v<CZlNurbs>);
static_assert(!std::is_copy_assignable_v<CZlSubNurbs>);
static_assert(!std::is_copy_assignable_v<CZlSpline>);

// Follows one entity through computing, moving and invalidating, checking after each step whether
// its stored extent still counts as valid.
TEST(NurbsEntity, ValidityNeedsTheEntitysOwnExtent) {
    CZlNurbs e;
    circleCurve(e.m_nurbs, P(0, 0), 5);
    EXPECT_EQ(e.ckType(), 58);
    CKDReg2D r;
    e.m_nurbs.ckCalReg2D(&r); // through the curve only
    EXPECT_FALSE(e.coIsValid());
    // Null outputs are allowed: the extent is still computed and kept, which is what makes the
    // entity valid.
    e.ckCalReg2D(nullptr, nullptr);
    EXPECT_TRUE(e.coIsValid());
    e.ckMove(1, 0);
    EXPECT_FALSE(e.coIsValid());
    e.ckCalReg2D(&r, nullptr);
    // The circle's left edge at -5 has moved by 1.
    EXPECT_NEAR(r.vmin.x, -4, 1e-9);
    e.coInvalidate();
    EXPECT_FALSE(e.coIsValid());
    // Invalidating the entity also drops the curve's subdivision points, not just the extent.
    EXPECT_EQ(e.m_nurbs.ddaCount(), 0);
    EXPECT_EQ(e.ckGetMiddleVts(nullptr), 0);
    EXPECT_EQ(e.ckIsToArcAble(), 1);
    EXPECT_EQ(e.coIsCloseGeo(), 1);
    EXPECT_NEAR(e.ckCalLength(), 2 * std::numbers::pi * 5, 5e-3);
}

// Round trips through memory files: an equal clone, equal bytes on rewriting and a fully consumed
// input together show that reader and writer agree.
TEST(NurbsEntity, RecordsByRevision) {
    CZlNurbs e;
    circleCurve(e.m_nurbs, P(1, 2), 5);
    e.m_wLayer = 3;
    e.m_byPen1 = 2;
    // Revision 10 produces no bytes at all for this entity, while revision 20 does.
    EXPECT_TRUE(bytesOf([&](plat::CFile* f) { e.ckWriteZil(f, 10); }).empty());
    const std::vector<BYTE> b = bytesOf([&](plat::CFile* f) { e.ckWriteZil(f, 20); });
    ASSERT_FALSE(b.empty());
    // The mask ignores the two lowest bits; 28 is 0x1C, so it lies wholly in the upper six.
    EXPECT_EQ(e.m_byOpt & 0xFC, 28);
    plat::CMemFile f(b.data(), UINT(b.size()));
    CZlNurbs r;
    ASSERT_EQ(r.ckReadZil(&f, 20), 1);
    // The reader must stop exactly at the record's end, or whatever follows in a stream would be
    // read from the wrong place.
    EXPECT_EQ(f.GetPosition(), b.size());
    EXPECT_EQ(r.ckIsCloneZlEnt(&e, 3), 1);
    // Rewriting also catches a difference in stored fields that the clone comparison might not
    // look at.
    EXPECT_EQ(bytesOf([&](plat::CFile* g) { r.ckWriteZil(g, 20); }), b);
    // A damaged curve part fails the whole record.
    std::vector<BYTE> cut(b.begin(), b.end() - 5);
    plat::CMemFile g(cut.data(), UINT(cut.size()));
    CZlNurbs bad;
    EXPECT_EQ(bad.ckReadZil(&g, 20), 0);
    // The piece writes the curve record alone, the same for every revision.
    CZlSubNurbs piece;
    e.m_nurbs._ckCopy_Nurbs(piece.m_nurbs);
    const std::vector<BYTE> p5 = bytesOf([&](plat::CFile* h) { piece.ckWriteZil(h, 5); });
    EXPECT_EQ(p5, bytesOf([&](plat::CFile* h) { piece.ckWriteZil(h, 20); }));
    EXPECT_EQ(p5, bytesOf([&](plat::CFile* h) { e.m_nurbs.ckWrite(h); }));
    plat::CMemFile h(p5.data(), UINT(p5.size()));
    CZlSubNurbs back;
    // Written with revision 5 and read with 3: the number makes no difference to a piece.
    ASSERT_EQ(back.ckReadZil(&h, 3), 1);
    EXPECT_TRUE(back.m_nurbs.ckIsClone(&piece.m_nurbs));
}

TEST(NurbsEntity, CopiesPiecesAndEntitiesOfPieces) {
    CZlNurbs e;
    circleCurve(e.m_nurbs, P(0, 0), 5);
    e.m_wLayer = 9;
    std::unique_ptr<CKObjZil, CKObjZilDel> dup(e.ckDup(nullptr));
    auto* d = dynamic_cast<CZlNurbs*>(dup.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ckIsCloneZlEnt(&e, 3), 1);
    // Changing the copy must leave the original's first control point at 0 + 5, which proves the
    // arrays are separate.
    d->m_nurbs.m_ctrl[0].x = 100;
    EXPECT_EQ(e.m_nurbs.m_ctrl[0].x, 5.0);
    // The third argument selects what is compared: with 1 the changed control point goes
    // unnoticed, with 2 it makes the entities differ.
    EXPECT_EQ(d->ckIsCloneZlEnt(&e, 1), 1);
    EXPECT_EQ(d->ckIsCloneZlEnt(&e, 2), 0);
    const double a = 1.0, b = 2.0;
    _CZlSegk seg;
    seg.Set(_CZlSegk::A_POPIN, _CZlSegk::E_CUT, &a, _CZlSegk::E_CUT, &b);
    std::unique_ptr<CZlSubEnt, CKObjZilDel> piece(e.ckGetSubEnt(seg));
    auto* sp = dynamic_cast<CZlSubNurbs*>(piece.get());
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->ckType(), 314);
    EXPECT_EQ(sp->m_byFlag & 0x80, 0x80);
    // Parameters 1 to 2 cover a quarter of the circle, 2 * pi * 5 / 4, about 7.854.
    EXPECT_NEAR(sp->ckCalLength(), std::numbers::pi * 5 / 2, 5e-3);
    std::unique_ptr<CZlEnt, CKObjZilDel> asEnt(sp->ckCreateCZlEnt());
    ASSERT_EQ(asEnt->ckType(), 58);
    EXPECT_NEAR(asEnt->ckCalLength(), sp->ckCalLength(), 1e-12);
    std::unique_ptr<CKObjZil, CKObjZilDel> pdup(sp->ckDup(nullptr));
    EXPECT_EQ(dynamic_cast<CZlSubNurbs*>(pdup.get())->m_nurbs.ckIsClone(&sp->m_nurbs), 1);
    // A start value that is neither 0 nor 1, so the check below passes only if the call writes the
    // flag.
    BYTE closed = 7;
    // The result points into the curve's own control array, so it holds only until that array is
    // reallocated.
    EXPECT_EQ(e._ckGetAnyVt(&closed), e.m_nurbs.m_ctrl.data());
    EXPECT_EQ(closed, 1);
}

// The line y = 1 meets the circle at x = ±sqrt(24), about ±4.899, well inside the segment's ends
// at ±10, so both crossings count.
TEST(NurbsEntity, CrossingsThroughTheVirtualInterface) {
    CZlNurbs e;
    circleCurve(e.m_nurbs, P(0, 0), 5);
    const tagDVT2D seg[2] = {P(-10, 1), P(10, 1)};
    CKVt2Ds out;
    ASSERT_EQ(e.ckCalLnCrossVt(seg, out, 1), 2);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(dist(out[i], P(0, 0)), 5.0, 1e-6);
    CZlSubNurbs piece;
    e.m_nurbs._ckCopy_Nurbs(piece.m_nurbs);
    // `out` still holds the entity's two crossings here; the piece must again return 2, not a
    // running total.
    EXPECT_EQ(piece.ckCalLnCrossVt(seg, out, 1), 2);
    const tagDVT2D inside = P(1, 1);
    EXPECT_EQ(piece.ckIsInSide(&inside, 0), 1);
}

// ---------------------------------------------------------------- drawing

using NurbsDraw = nurbstest::RecordedView;

// Takes a curve without control points through zero, one and two through points; only the last
// leaves a record.
TEST_F(NurbsDraw, CurvesWithoutTwoPointsDrawNothing) {
    CZlNurbs e;
    EXPECT_EQ(e.ckDraw(&dc), 1);
    e.m_nurbs.m_through = {P(3, 3)};
    // The count is kept apart from the array, so both have to be set together.
    e.m_nurbs.m_nThrough = 1;
    e.ckDraw(&dc);
    EXPECT_TRUE(rec.records().empty());
    e.m_nurbs.m_through = {P(0, 0), P(10, 5)};
    e.m_nurbs.m_nThrough = 2;
    e.ckDraw(&dc);
    ASSERT_EQ(rec.records().size(), 1u);
    EXPECT_EQ(rec.records()[0].kind, Kind::LINE);
    // The point (10, 5) lands at 400 + 4 * 10 = 440 and 300 - 4 * 5 = 280, with y pointing down.
    EXPECT_EQ(rec.records()[0].pts[1], CPoint(440, 280));
}

TEST_F(NurbsDraw, ZoomedOutDrawingKeepsEveryFourthStepAndSpanEnds) {
    CZlNurbs e;
    setCurve(e.m_nurbs, 3, {P(0, 0), P(30, 20), P(60, -20), P(90, 0), P(120, 20), P(150, 0)}, {},
             clamped(3, {0.5, 0.5}));
    _CZlNurbs& c = e.m_nurbs;
    // The deviations in `m_dev` come from this call, and the zoom below is worked out from them.
    c.ckCalDda();
    // A zoom whose device tolerance lies between the deviations of levels 6 and 5.
    const double tol2 = std::sqrt(c.m_dev[5] * c.m_dev[6]);
    // Half a pixel is then sqrt(tol2) in world units. The root is needed because `m_dev` holds
    // squared distances.
    const double scale = 0.5 / std::sqrt(tol2);
    // A screen that shows the whole curve at that zoom.
    CRecordDC wide(6000, 4000);
    dc.kInit(100, 2000, scale, -scale);
    dc.kOnViewDraw(nullptr, &wide, CRect(0, 0, 6000, 4000), CRect(0, 0, 6000, 4000));
    // Skipping two levels means a step of 1 << 2 = 4, which is the 4 in the count below.
    ASSERT_EQ(c._ckGetSkipTolrPw(dc.ckGetDdaTolrp2()), 2);
    // Room for every point, since the number kept is known only after the call.
    std::vector<tagDVT2D> dev(size_t(c.ddaCount()));
    int expect = 0;
    for (int i = 0; i < c.ddaCount(); ++i) expect += c.ddaPoints()[i].n % 4 == 0;
    const int kept = c.ckGetDda(dev.data(), &dc);
    ASSERT_EQ(kept, expect);
    // Without this check the test would also pass at a zoom where no point is dropped.
    ASSERT_LT(kept, c.ddaCount());
    dev.resize(size_t(kept));
    e.ckDraw(&dc);
    // One stroke per kept chord, in order from the curve's start.
    ASSERT_EQ(wide.records().size(), dev.size() - 1);
    for (size_t i = 0; i + 1 < dev.size(); ++i) {
        EXPECT_EQ(wide.records()[i].kind, Kind::LINE);
        EXPECT_EQ(wide.records()[i].pts[0], CPoint(kRoundDC(dev[i].x), kRoundDC(dev[i].y)));
    }
    // Span k is numbered from k * s to k * s + s, so only span ends are multiples of s.
    const int s = 1 << c.ddaPw();
    int ends = 0;
    for (int i = 0; i < c.ddaCount(); ++i) ends += c.ddaPoints()[i].n % s == 0;
    EXPECT_EQ(ends, 3); // both spans' ends, the shared one counted once
}

TEST_F(NurbsDraw, PictureOfCurvesPiecesAndDivision) {
    QImage image(800, 600, QImage::Format_RGB32);
    // Opaque white, the same value that the ink test below compares pixels with.
    image.fill(0xFFFFFFFF);
    image.setDotsPerMeterX(4000);
    image.setDotsPerMeterY(4000);
    CImageDC idc(&image);
    CKDC pdc;
    pdc.kInit(400, 300, 4, -4);
    pdc.kOnViewDraw(nullptr, &idc, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
    // A rational circle, a random cubic, a figure eight from a spline and a piece of the circle.
    CZlNurbs circ;
    circleCurve(circ.m_nurbs, P(-50, 20), 30);
    circ.ckDraw(&pdc);
    CZlNurbs cubic;
    setCurve(cubic.m_nurbs, 3, {P(0, -60), P(20, 0), P(40, -50), P(60, 10), P(80, -40), P(95, 50)}, {},
             clamped(3, {0.3, 0.7}));
    cubic.ckDraw(&pdc);
    cubic.m_nurbs._ckDrawDiv(&pdc);
    std::vector<tagDVT2D> pts;
    for (int k = 0; k < 8; ++k) {
        // The samples are odd multiples of pi / 8, so none falls on the crossing at pi / 2 and 3 *
        // pi / 2; the spline has to pass through it by itself.
        const double t = std::numbers::pi / 8 + k * std::numbers::pi / 4;
        pts.push_back(P(-40 + 30 * std::cos(t), -45 + 15 * std::sin(2 * t)));
    }
    CZlSpline sp;
    sp.ckSetPoints(8, pts.data(), true);
    sp.ckDraw(&pdc);
    // The start lies beyond the end, so the piece runs across the closed circle's seam.
    const double a = 3.5, b = 0.5;
    _CZlSegk seg;
    seg.Set(0, _CZlSegk::E_CUT, &a, _CZlSegk::E_CUT, &b);
    CZlNurbs piece;
    circ.m_nurbs._ckClipCopy_Nurbs(piece.m_nurbs, seg);
    piece.m_nurbs.ckMove(0, -1.5);
    pdc._ckSelectNewPen(2, RGB(255, 0, 0));
    piece.ckDraw(&pdc);
    circ._ckDrawClipTest(&pdc);
    drawtest::keepImage(image, "nurbs_curves.png");
    // Ink near the circle and on the figure eight's crossing at (-40, -45).
    auto inked = [&](tagDVT2D w) {
        // Repeats the mapping given to `kInit`, so (-20, 20) is looked up at pixel (320, 220). The
        // 3 by 3 neighbourhood absorbs rounding.
        const int x = int(400 + 4 * w.x), y = int(300 - 4 * w.y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.pixel(x + dx, y + dy) != 0xFFFFFFFF) return true;
        return false;
    };
    EXPECT_TRUE(inked(P(-20, 20)));
    EXPECT_TRUE(inked(P(-50, 50)));
    EXPECT_TRUE(inked(P(-40, -45)));
    EXPECT_FALSE(inked(P(-50, 20))); // the circle's centre stays blank
}

} // namespace
