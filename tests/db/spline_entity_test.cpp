// Spline entity: curve definition, conversion to and from its NURBS form, subdivision and
// drawing through the recording device.

#include "db/core/nurbs.h"
#include "db/core/spline.h"
#include "db/draw/record_dc.h"
#include "db/geom/segk.h"
#include "draw_test_support.h"
#include "nurbs_support.h"

namespace {

using namespace nurbstest;
using Kind = CDrawRecord::Kind;

// The Hermite segment of the curve definition.
tagDVT2D hermite(const tagDVT2D& P, const tagDVT2D& E, const tagDVT2D& Ts, const tagDVT2D& Te, double o) {
    auto c = [&](double p, double e, double ts, double te) {
        return p + ts * o + (3 * (e - p) - 2 * ts - te) * o * o + (2 * (p - e) + ts + te) * o * o * o;
    };
    return {c(P.x, E.x, Ts.x, Te.x), c(P.y, E.y, Ts.y, Te.y)};
}

TEST(SplineConvert, OpenAndClosedSplinesOfThreePoints) {
    const tagDVT2D q[3] = {P(0, 0), P(10, 10), P(20, 0)};
    CZlSpline open;
    open.ckSetPoints(3, q, false);
    _CZlNurbs a;
    a._ckMSpline2Nurbs(open);
    EXPECT_EQ(a.ctrlCount(), 7);
    EXPECT_EQ(a.m_knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(a.m_ctrl[1].x, a.m_ctrl[0].x); // the end handles coincide with the end points
    EXPECT_EQ(a.m_ctrl[5].y, a.m_ctrl[6].y);
    EXPECT_EQ(a.m_wFlag, 8);
    EXPECT_EQ(a.m_sSrcKind, 9);
    EXPECT_EQ(a.m_nThrough, 3);
    CZlSpline closed;
    closed.ckSetPoints(3, q, true);
    _CZlNurbs c;
    c._ckMSpline2Nurbs(closed);
    EXPECT_EQ(c.ctrlCount(), 10);
    EXPECT_EQ(c.m_knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3}));
    EXPECT_EQ(c._ckGetT0(), 0.0);
    EXPECT_EQ(c._ckGetT1(), 3.0);
    EXPECT_EQ(c.m_wFlag, 9);
    EXPECT_TRUE(c._ckIsClose());
}

TEST(SplineConvert, NurbsFormTracesTheHermiteSegmentsAtEveryScale) {
    std::mt19937 rng(12);
    std::uniform_real_distribution<double> u(-1, 1);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (int trial = 0; trial < 10; ++trial) {
            const int n = 2 + trial;
            std::vector<tagDVT2D> q;
            for (int i = 0; i < n; ++i) q.push_back(P(s * u(rng), s * u(rng)));
            const bool closed = trial % 2 == 1 && n >= 3;
            CZlSpline sp;
            sp.ckSetPoints(n, q.data(), closed);
            _CZlNurbs c;
            c._ckMSpline2Nurbs(sp);
            const int segs = n - 1 + (closed ? 1 : 0);
            for (int i = 0; i < segs; ++i) {
                const int j = (i + 1) % n;
                for (double o = 0; o <= 1.0; o += 0.125) {
                    const tagDVT2D h = hermite(q[size_t(i)], q[size_t(j)], sp.ckGetTangent(i), sp.ckGetTangent(j), o);
                    EXPECT_LT(dist(coxDeBoor(c, i + o), h), 1e-12 * s) << n << " " << i << " " << o;
                }
            }
        }
    }
}

TEST(SplineConvert, BackConversionUntilThePieceIsModified) {
    const tagDVT2D q[4] = {P(0, 0), P(10, 10), P(20, 0), P(30, 5)};
    CZlSpline sp;
    sp.ckSetPoints(4, q, true);
    sp.m_wLayer = 7;
    std::unique_ptr<CZlNurbs, CKObjZilDel> e(CZlNurbs::s_ckMakeNurbs(&sp));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->m_wLayer, 7);
    std::unique_ptr<CZlSpline, CKObjZilDel> back(e->ckMakeMSpline());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->ckGetCn(), 4);
    EXPECT_TRUE(back->ckIsClosed());
    EXPECT_EQ(back->m_wLayer, 7);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back->ckGetPts()[i].x, q[i].x);
    // A piece is modified: it cannot go back.
    const double a = 0.5, b = 2.5;
    _CZlSegk seg;
    seg.Set(0, _CZlSegk::E_CUT, &a, _CZlSegk::E_CUT, &b);
    std::unique_ptr<CZlEnt, CKObjZilDel> piece(e->ckGetSegEnt(seg, 1));
    auto* pn = dynamic_cast<CZlNurbs*>(piece.get());
    ASSERT_NE(pn, nullptr);
    EXPECT_TRUE(pn->m_nurbs._isModified());
    EXPECT_EQ(pn->ckMakeMSpline(), nullptr);
    CZlSpline empty;
    EXPECT_EQ(CZlNurbs::s_ckMakeNurbs(&empty), nullptr);
}

TEST(SplineEntity, MovingAKnotAndTheExtent) {
    const tagDVT2D q[3] = {P(0, 0), P(10, 10), P(20, 0)};
    CZlSpline sp;
    sp.ckSetPoints(3, q, false);
    tagDVT2D same = q[1], moved = P(10, 20);
    EXPECT_EQ(sp.ckChxKnotVt(1, &same, nullptr), 0);
    EXPECT_EQ(sp.ckChxKnotVt(1, &moved, nullptr), 1);
    CKDReg2D r;
    sp.ckGetReg2D(&r);
    EXPECT_NEAR(r.vmax.y, 20.0, 1e-12); // recomputed through the moved point
    EXPECT_LE(r.vmin.y, 0.0);
    EXPECT_TRUE(sp.coIsValid());
    sp.ckMove(1, 1);
    EXPECT_FALSE(sp.coIsValid());
}

using SplineDraw = nurbstest::RecordedView;

TEST_F(SplineDraw, FewPointsDrawNothingOrOneLine) {
    CZlSpline sp;
    EXPECT_EQ(sp.ckDraw(&dc), 1);
    const tagDVT2D q[2] = {P(0, 0), P(10, 5)};
    sp.ckSetPoints(1, q, false);
    EXPECT_EQ(sp.ckDraw(&dc), 1);
    EXPECT_TRUE(rec.records().empty());
    sp.ckSetPoints(2, q, false);
    sp.ckDraw(&dc);
    ASSERT_EQ(rec.records().size(), 1u);
    EXPECT_EQ(rec.records()[0].kind, Kind::LINE);
    EXPECT_EQ(rec.records()[0].pts[1], CPoint(440, 280));
}

TEST_F(SplineDraw, SegmentsAreDrawnOnTheCurveAndOffScreenRunsShrink) {
    const tagDVT2D q[4] = {P(-50, 0), P(-20, 30), P(20, -30), P(50, 0)};
    CZlSpline sp;
    sp.ckSetPoints(4, q, false);
    sp.ckDraw(&dc);
    ASSERT_NE(sp.theDrawnPts(), nullptr);
    const int all = sp.theDrawnPts()->ckGetCn();
    EXPECT_GT(all, 20);
    // Each segment is its own polyline: one stroke per chord, no stroke between segments.
    EXPECT_EQ(rec.records().size(), size_t(all - 3));
    // Every drawn point lies on the curve definition's segment it belongs to.
    const tagDVT2D* d = sp.theDrawnPts()->ckGetVts();
    for (int i = 0; i < all; ++i) {
        double best = 1e300;
        for (int sgm = 0; sgm < 3; ++sgm)
            for (double o = 0; o <= 1.0; o += 1e-3)
                best = std::min(best, dist(d[i], hermite(q[sgm], q[sgm + 1], sp.ckGetTangent(sgm), sp.ckGetTangent(sgm + 1), o)));
        EXPECT_LT(best, 0.05);
    }
    // Zoomed in on the middle: most points lie off screen and are dropped.
    rec.clear();
    CKDC zoom;
    zoom.kInit(400, 300, 40, -40);
    zoom.kOnViewDraw(nullptr, &rec, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
    sp.ckDraw(&zoom);
    // Ten times the zoom, a tenth of the curve visible: far fewer than ten times the strokes.
    EXPECT_GT(rec.records().size(), 0u);
    EXPECT_LT(rec.records().size(), size_t(all) * 4);
    // Without a surface the step follows the polyline length.
    CKDReg2D reg;
    sp.ckCalReg2D(&reg, nullptr);
    EXPECT_NEAR(reg.vmin.x, -50, 1e-12);
    EXPECT_GT(reg.vmax.y, 5.0);
}

} // namespace

namespace {

TEST_F(SplineDraw, SegmentsFarLongerThanTheViewTakeBoundedSteps) {
    // Segments of 1e9 mm at 4 pixels per millimetre: a step of a hundredth of the view's
    // diagonal would take 4e8 steps per segment.
    const tagDVT2D q[3] = {P(-1e9, -1), P(0, 1), P(1e9, -1)};
    CZlSpline sp;
    sp.ckSetPoints(3, q, false);
    sp.ckDraw(&dc);
    ASSERT_NE(sp.theDrawnPts(), nullptr);
    EXPECT_LT(sp.theDrawnPts()->ckGetCn(), 1 << 16); // off-screen runs keep their ends only
    EXPECT_GT(rec.records().size(), 0u);
}

} // namespace

namespace {

TEST_F(SplineDraw, HitsUseTheDrawnPointsOnceThereAreAny) {
    // Between its two middle points the curve rises above the straight edge joining them.
    const tagDVT2D q[4] = {P(0, 0), P(10, 10), P(20, 10), P(30, 0)};
    CZlSpline sp;
    sp.ckSetPoints(4, q, false);
    // A selection line just above that edge.
    const tagDVT2D line[2] = {P(15, 10.2), P(15, 12)};
    EXPECT_EQ(sp.ckSelectCross(line), 0); // the polygon of the points
    sp.ckDraw(&dc);
    EXPECT_EQ(sp.ckSelectCross(line), 1); // the drawn curve rises above 10 between the points
}

} // namespace
