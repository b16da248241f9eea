// The drawing surface: mapping, regions, flags, line types, pattern adjustment and pens.

#include "db/core/base.h"
#include "db/core/filter_state.h"
#include "db/core/int_array.h"
#include "db/draw/dc.h"
#include "db/draw/ltype.h"
#include "db/draw/painter_dc.h"
#include "db/draw/record_dc.h"
#include "draw_test_support.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>
#include <type_traits>

namespace {

using drawtest::ClipBox;
using drawtest::DrawEnv;

static_assert(!std::is_copy_constructible_v<CKDC> && !std::is_copy_assignable_v<CKDC>,
              "a surface owns its pen and bitmap: copies would delete them twice");

TEST_F(DrawEnv, FreshSurfaceMapsWorldToDeviceOneToOne) {
    CKDC dc;
    tagDVT2D d;
    dc.kMMtoDC({12.5, -3}, d);
    EXPECT_EQ(d.x, 12.5);
    EXPECT_EQ(d.y, -3);
    EXPECT_EQ(dc.kIsInitialized(), 0);
    CPoint p;
    dc.kMMtoIDC({-2.5, 2.5}, p);
    EXPECT_EQ(p, CPoint(-3, 3));
    dc.kMMtoIDC({-2.4999, 1e30}, p); // beyond the 32-bit range: held, never undefined
    EXPECT_EQ(p.x, -2);
    EXPECT_GT(p.y, 2000000000);
}

TEST_F(DrawEnv, ViewSetUpRegions) {
    CRecordDC rec(800, 600);
    CKDC dc;
    dc.kInit(400, 300, 2, -2);
    EXPECT_EQ(dc.kIsInitialized(), 1);
    dc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 800, 600), CRect(10, 20, 30, 40));
    EXPECT_EQ(dc.m_regClient.vmin.x, -200);
    EXPECT_EQ(dc.m_regClient.vmin.y, -150);
    EXPECT_EQ(dc.m_regClient.vmax.x, 200);
    EXPECT_EQ(dc.m_regClient.vmax.y, 150);
    EXPECT_EQ(dc.m_regGuard.vmin.x, -16200);
    EXPECT_EQ(dc.m_regGuard.vmin.y, -15850);
    EXPECT_EQ(dc.m_regGuard.vmax.x, 15800);
    EXPECT_EQ(dc.m_regGuard.vmax.y, 16150);
    EXPECT_EQ(dc.m_rcUpdate, CRect(9, 19, 31, 41));
    EXPECT_EQ(dc.m_dPixelPerMM, 4.0);
    EXPECT_EQ(CKDC::sm_ckLType.m_dDotPerMM, 4.0);
    // Device rectangle to region and back.
    CKDReg2D reg;
    dc.kDCtoMM(CRect(-7, 3, 250, 419), reg);
    CRect back;
    dc.kMMtoIDC(reg, back);
    EXPECT_EQ(back, CRect(-7, 3, 250, 419));
    // The drawing's origin moved.
    dc.ckOnChxZlBaseOrgVt(5, 5);
    tagDVT2D o;
    dc.kMMtoDC({5, 5}, o);
    EXPECT_EQ(o.x, 400);
    EXPECT_EQ(o.y, 300);
}

TEST_F(DrawEnv, DrawAsFlags) {
    CKDC dc;
    dc.theDrawAs() = 0x08;
    EXPECT_EQ(dc.ckSetDrawAsOp(1), 0);
    EXPECT_EQ(dc.theDrawAs(), 0x09u);
    dc.m_iLType = 3;
    EXPECT_EQ(dc.ckIsDrawAsSolid(), 0); // patterns stay in force
    dc.theDrawAs() = 0x01;
    EXPECT_EQ(dc.ckIsDrawAsSolid(), 1);
    dc.theDrawAs() = 0;
    EXPECT_EQ(dc.coSetDrawAsCline(1, 5), 0);
    EXPECT_EQ(dc.iColorAsC(), 5);
    EXPECT_EQ(dc.coSetDrawAsCline(1, 6), 1); // already set: the colour stays
    EXPECT_EQ(dc.iColorAsC(), 5);
    EXPECT_EQ(dc.rgbColorAsC(), CKUi::sm_rgbCxs[5]);
}

TEST_F(DrawEnv, TransformAppliesOnlyWhenNeeded) {
    CKDC dc;
    dc.kInit(10, 10, 2, -2);
    CKTrans t;
    t.ckInitAsMove(100, 0);
    dc.setTrans(&t, 1);
    tagDVT2D a, b;
    dc.coMMtoDC({1, 1}, a);
    EXPECT_EQ(a.x, 212);
    dc._setTransDone(1);
    dc.coMMtoDC({1, 1}, a);
    dc.kMMtoDC({1, 1}, b);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(dc.ckIsNeedTextClip(), 0);
}

TEST_F(DrawEnv, TextClipFocusFindsTheNearWindows) {
    ClipBox near(0, 0, 10, 5), far(100, 100, 110, 105);
    std::vector<CZlEnt*> stack{&far, &near};
    CKDC dc;
    dc.m_pcClipStack = &stack;
    CKIntAr list;
    dc.ckSetTextClip(1);
    EXPECT_EQ(dc.ckFocusTextClipBegin(CKDReg2D(5, 2, 20, 20), &list), nullptr);
    ASSERT_EQ(list.ckGetCn(), 1);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(dc.m_pcFocusTextClip, &list);
    EXPECT_EQ(dc.ckIsNeedTextClip(), 1);
    CKIntAr none;
    CKIntAr* prev = dc.ckFocusTextClipBegin(CKDReg2D(10, 5, 20, 20), &none); // touching only
    EXPECT_EQ(none.ckGetCn(), 0);
    EXPECT_EQ(dc.ckIsNeedTextClip(), 0);
    dc.ckFocusTextClipEnd(prev);
    EXPECT_EQ(dc.ckIsNeedTextClip(), 1);
    EXPECT_EQ(dc.m_pcFocusTextClip, &list);
}

TEST_F(DrawEnv, TextOutputTestOnlyLimitsPrinters) {
    CKDC dc;
    CRecordDC screen(100, 100);
    dc.kOnViewDraw(nullptr, &screen, CRect(0, 0, 100, 100), CRect(0, 0, 10, 10));
    const CKDReg2D far(1000, 1000, 1001, 1001);
    EXPECT_EQ(dc.coIsTextOutAble(far), 1);
    CDeviceInfo info;
    info.horzRes = 1000;
    info.vertRes = 1000;
    info.horzSizeMM = 100;
    info.vertSizeMM = 100;
    info.printing = true;
    info.technology = DT_RASPRINTER;
    CRecordDC printer(info);
    dc.m_regUpdate = CKDReg2D(0, 0, 10, 10);
    dc.kOnViewPrint(nullptr, &printer, nullptr);
    EXPECT_EQ(dc.m_rcUpdate, CRect(-1, -1, 1001, 1001));
    EXPECT_EQ(dc.coIsTextOutAble(far), 0);
    EXPECT_EQ(dc.coIsTextOutAble(CKDReg2D(10, 0, 12, 5)), 0); // touching
    EXPECT_EQ(dc.coIsTextOutAble(CKDReg2D(9, 0, 12, 5)), 1);
}

TEST_F(DrawEnv, OffScreenBitmapFollowsTheDevice) {
    CDeviceInfo info;
    info.horzRes = 64;
    info.vertRes = 32;
    // Every depth gets an image the surface can draw on, rubber bands included.
    for (int bits : {8, 16, 24, 32}) {
        info.bitsPixel = bits;
        CRecordDC device(info);
        auto bitmap = mgCreateDIB(&device, 64, 32);
        ASSERT_TRUE(bitmap) << bits;
        QImage& image = bitmap->image();
        EXPECT_EQ(image.size(), QSize(64, 32));
        EXPECT_EQ(image.depth(), bits <= 16 ? 16 : 32) << bits;
        image.fill(qRgb(0, 0, 255));
        const QImage blue = image.copy();
        CPen band(PS_SOLID, 0, RGB(90, 200, 17));
        CPen red(PS_SOLID, 0, RGB(255, 0, 0));
        {
            CImageDC dc(&image);
            for (int k = 0; k < 2; ++k) _kDrawLine(&dc, CPoint(0, 9), CPoint(64, 20), R2_XORPEN, &band);
        }
        EXPECT_EQ(image, blue) << bits << ": a reversible rubber band drawn twice leaves nothing";
        {
            CImageDC dc(&image);
            _kDrawLine(&dc, CPoint(0, 5), CPoint(64, 5), R2_COPYPEN, &red);
        }
        EXPECT_EQ(image.pixel(10, 5), qRgb(255, 0, 0)) << bits;
    }
    info.bitsPixel = 32;
    CRecordDC d32(info);
    CKDC dc;
    dc.kOnViewDraw(nullptr, &d32, CRect(0, 0, 64, 32), CRect(0, 0, 64, 32));
    CBitmap* bm = dc.ckCreateBitmapOffDevice();
    ASSERT_TRUE(bm);
    EXPECT_EQ(bm->image().format(), QImage::Format_RGB32);
    EXPECT_EQ(bm->image().size(), QSize(64, 32));
    EXPECT_EQ(dc.ckCreateBitmapOffDevice(), bm); // same client: kept
    EXPECT_EQ(mgCreateDIB(&d32, 0, 5), nullptr);
}

TEST_F(DrawEnv, LineTypeTablesScaleToTheDevice) {
    CKLType lt;
    lt.kInit();
    lt.kSetDCLType(4.0);
    double pitch = 0;
    const double* e = nullptr;
    ASSERT_EQ(lt.kGetDCLType(3, pitch, e), 5);
    EXPECT_EQ(pitch, 36);
    const double want[5] = {1.0 / 3, -1.0 / 9, 1.0 / 9, -1.0 / 9, 1.0 / 3};
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(e[i], want[i]);
    // The same resolution again changes nothing, even after the tables were changed otherwise.
    CKLType::sm_LTRtables[3].pitch = 1;
    lt.kSetDCLType(4.0);
    EXPECT_EQ(lt.kGetDCLType(3, pitch, e), 5);
    EXPECT_EQ(pitch, 1);
    lt.kSetDCLType(2.0);
    lt.kGetDCLType(3, pitch, e);
    EXPECT_EQ(pitch, 18);
    // Every pattern's elements add up to one period; line types outside the table are solid.
    for (int t = 0; t < CKLType::kCount; ++t) {
        const int n = lt.kGetDCLType(t, pitch, e);
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += std::abs(e[i]);
        EXPECT_DOUBLE_EQ(sum, 1.0) << t;
    }
    EXPECT_EQ(lt.kGetDCLType(17, pitch, e), 1);
    EXPECT_EQ(lt.kGetDCLType(-3, pitch, e), 1);
}

TEST_F(DrawEnv, PatternAdjustment) {
    const double dot[3] = {1.0 / 3, -1.0 / 3, 1.0 / 3};
    double first = 0;
    EXPECT_EQ(CKDC::_ckAdjustPattern(3, dot, 12, 18, first), 1); // 1.5 periods
    EXPECT_DOUBLE_EQ(first, 1.0 / 12);
    EXPECT_EQ(CKDC::_ckAdjustPattern(3, dot, 12, 24, first), 0); // whole periods ending in a dash
    EXPECT_EQ(CKDC::_ckAdjustPattern(3, dot, 12, 14, first), 0); // ends inside a dash
    EXPECT_EQ(CKDC::_ckAdjustPattern(1, dot, 12, 18, first), 0);
    // Ends inside a gap too long for the next dash to absorb.
    const double chain[5] = {1.0 / 3, -1.0 / 9, 1.0 / 9, -1.0 / 9, 1.0 / 3};
    EXPECT_EQ(CKDC::_ckAdjustPattern(5, chain, 9, 9 * (1.0 / 3 + 1.0 / 18), first), 1);
    EXPECT_DOUBLE_EQ(first, (1.0 / 3 - 1.0 / 18) * 0.5);
    // A pattern ending in a gap over whole periods.
    const double gapEnd[2] = {0.5, -0.5};
    EXPECT_EQ(CKDC::_ckAdjustPattern(2, gapEnd, 10, 20, first), 1);
    EXPECT_DOUBLE_EQ(first, 0.25);
}

TEST_F(DrawEnv, PensAndTolerances) {
    CRecordDC rec(800, 600);
    CKDC dc;
    dc.kInit(400, 300, 4, -4);
    dc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
    EXPECT_EQ(dc.ckGetDdaTolr(), 0.125);
    EXPECT_EQ(dc.ckGetDdaTolrp2(), 0.015625);
    EXPECT_EQ(dc.ckGetPenWidth(0), 0);
    dc._ckSelectPlotPen(2, 0);
    EXPECT_EQ(rec.currentPen().color(), 0xFF0000u);
    const CPen* pen = dc.m_pcPen.get();
    dc._ckSelectPlotPen(2, 1); // same plot pen: only the line type changes
    EXPECT_EQ(dc.m_pcPen.get(), pen);
    EXPECT_EQ(dc.ckGetLType(), 1);
    dc._coSelectDrawPen(0xFF0000, 0, 4); // same colour and width: no new pen
    EXPECT_EQ(dc.m_pcPen.get(), pen);
    dc._coSelectDrawPen(0x00FF00, 0, 4);
    EXPECT_NE(dc.m_pcPen.get(), pen);
    EXPECT_EQ(rec.currentPen().color(), 0x00FF00u);
    dc._ckSelectPlotPen(2, 1); // the plot pen index did not change: not selected again
    EXPECT_EQ(rec.currentPen().color(), 0x00FF00u);
    // Printers have no approximation tolerance.
    CDeviceInfo info;
    info.horzRes = 1180;
    info.horzSizeMM = 100;
    info.printing = true;
    CRecordDC printer(info);
    dc.kOnViewPrint(nullptr, &printer, nullptr);
    EXPECT_EQ(dc.ckGetDdaTolr(), 0.0);
}

TEST_F(DrawEnv, ClipBoxOfSmallScreenTextIsTheTextBox) {
    CRecordDC rec(800, 600);
    CKDC dc;
    dc.kInit(0, 0, 4, -4);
    dc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
    const tagDVT2D box[4] = {{0, 0}, {5, 0}, {5, 1}, {0, 1}};
    tagDVT2D out[4];
    dc._ckGetClipBox(box, out, {1, 0}, 1.0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].x, box[i].x);
        EXPECT_EQ(out[i].y, box[i].y);
    }
    // A taller text is shrunk by 2 device units (0.5 mm) on every side, in its own direction.
    const tagDVT2D tall[4] = {{0, 0}, {0, 10}, {-3, 10}, {-3, 0}}; // text running up the page
    dc._ckGetClipBox(tall, out, {0, 1}, 3.0);
    EXPECT_NEAR(out[0].x, -0.5, 1e-12);
    EXPECT_NEAR(out[0].y, 0.5, 1e-12);
    EXPECT_NEAR(out[2].x, -2.5, 1e-12);
    EXPECT_NEAR(out[2].y, 9.5, 1e-12);
}

TEST_F(DrawEnv, RegisteredSurfaceNeedsADocument) {
    // No document can name its surface yet: nothing is registered.
    EXPECT_EQ(CKDC::s_ckBeginGetReg2DAllViews(static_cast<CZilDocBase*>(nullptr), 0), 0);
    EXPECT_EQ(CKDC::sm_cnRegKDC, 0);
    CKDC::s_ckEndGetReg2DAllViews(1);
    EXPECT_EQ(CKDC::s_ckGetRegKDC(), nullptr);
    CKDC dc;
    CKDC::s_ckBeginGetReg2DView(&dc);
    EXPECT_EQ(CKDC::s_ckGetRegKDC(), &dc);
    CKDC::s_ckEndGetReg2DView();
    EXPECT_EQ(CKDC::s_ckGetRegKDC(), nullptr);
}

TEST_F(DrawEnv, DrawingPassBracket) {
    CRecordDC rec(100, 100);
    CKDC dc;
    dc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 100, 100), CRect(0, 0, 100, 100));
    rec.SetBkMode(OPAQUE);
    dc.kBeginDraw();
    EXPECT_EQ(CKDC::sm_pcKDC, &dc);
    EXPECT_EQ(rec.GetBkMode(), TRANSPARENT);
    EXPECT_EQ(rec.GetBkColor(), CKUi::sm_rgbBkg);
    dc.kEndDraw();
    EXPECT_EQ(CKDC::sm_pcKDC, nullptr);
    EXPECT_EQ(rec.GetBkMode(), OPAQUE);
}

} // namespace

namespace {

using drawtest::DrawEnv;

// A printer of 11.8 pixels per millimetre.
CDeviceInfo printerInfo() {
    CDeviceInfo info;
    info.horzRes = 1180;
    info.vertRes = 1180;
    info.horzSizeMM = 100;
    info.vertSizeMM = 100;
    info.printing = true;
    info.technology = DT_RASPRINTER;
    return info;
}

TEST_F(DrawEnv, PenWidthsComeFromTheDrawingEnvironment) {
    CZlBase base(1);
    CZlEnv* env = base.ckGetCZlEnv();
    env->m_dPlotPenWd[2] = 0.35;
    env->m_wDispPenWd[2] = 3;
    CKDC dc;
    dc.coSetDbBase(&base);
    CRecordDC printer(printerInfo());
    dc.kOnViewDraw(nullptr, &printer, CRect(0, 0, 1180, 1180), CRect(0, 0, 1180, 1180));
    env->kSetEnvPlotPenSw(0);
    EXPECT_EQ(dc.ckGetPenWidth(3), 0); // plot widths off: the thinnest pen
    env->kSetEnvPlotPenSw(1);
    EXPECT_EQ(dc.ckGetPenWidth(3), 4); // 0.35 x 11.8 + 0.5 = 4.63
    EXPECT_EQ(dc.ckGetPenWidth(0), 0);
    CRecordDC screen(800, 600);
    dc.kOnViewDraw(nullptr, &screen, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
    EXPECT_EQ(dc.ckGetPenWidth(3), 3);
    EXPECT_EQ(dc.ckGetPenWidth(300), env->kGetEnvDispPenWd(7)); // pen numbers beyond 8 are held at 8
    dc.ckSetDCType(4);
    EXPECT_EQ(dc.ckGetPenWidth(3), 30);
}

TEST_F(DrawEnv, VisibilityFollowsTheDisplayFilter) {
    CZlBase base(1);
    CKDC dc;
    EXPECT_EQ(dc.coIsVisCPL(MCOLOR(5), 3, 2), 1); // no database: everything is shown
    dc.coSetDbBase(&base);
    _CZlFilterECPLLG& f = base.theFilterDisp();
    std::fill(std::begin(f.m_byColor), std::end(f.m_byColor), BYTE(1));
    std::fill(std::begin(f.m_byPen), std::end(f.m_byPen), BYTE(1));
    std::fill(std::begin(f.m_byLType), std::end(f.m_byLType), BYTE(1));
    f.m_byColor[4] = 0; // index 5
    f.m_byColor[262] = 0;
    f.m_byPen[0] = 0;   // pens 0 and 1
    f.m_byLType[15] = 0;
    EXPECT_EQ(dc.coIsVisColor(MCOLOR(5)), 1); // filter switched off
    f.m_iColorOn = f.m_iPenOn = f.m_iLTypeOn = 1;
    EXPECT_EQ(dc.coIsVisColor(MCOLOR(5)), 0);
    EXPECT_EQ(dc.coIsVisColor(MCOLOR(6)), 1);
    EXPECT_EQ(dc.coIsVisColor(MCOLOR(40000)), 0); // beyond the palette: the last byte
    EXPECT_EQ(dc.coIsVisPen(0), 0);
    EXPECT_EQ(dc.coIsVisPen(2), 1);
    EXPECT_EQ(dc.coIsVisLtype(16), 0);
    EXPECT_EQ(dc.coIsVisLtype(200), 0); // held at the last line type
    EXPECT_EQ(dc.coIsVisCP(MCOLOR(6), 2), 1);
    EXPECT_EQ(dc.coIsVisCPL(MCOLOR(6), 2, 16), 0);
}

TEST_F(DrawEnv, ClipBoxShrinksBySmallMarginsInTextModeOne) {
    CZlBase base(1);
    base.ckGetCZlEnv()->kSetEnvTextMode(1);
    CRecordDC rec(800, 600);
    CKDC dc;
    dc.coSetDbBase(&base);
    dc.kInit(0, 0, 4, -4);
    dc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
    const tagDVT2D box[4] = {{0, 0}, {5, 0}, {5, 1.5}, {0, 1.5}};
    tagDVT2D out[4];
    dc._ckGetClipBox(box, out, {1, 0}, 1.0);
    EXPECT_NEAR(out[0].x, 0.5, 1e-12);
    EXPECT_NEAR(out[0].y, 0.5, 1e-12);
    EXPECT_NEAR(out[2].x, 4.5, 1e-12);
    EXPECT_NEAR(out[2].y, 1.0, 1e-12);
    // On a printer the margin is 0.18 of the device units per millimetre.
    CRecordDC printer(printerInfo());
    dc.kOnViewPrint(nullptr, &printer, nullptr);
    dc._ckGetClipBox(box, out, {1, 0}, 1.0);
    EXPECT_NEAR(out[0].x, 0.18, 1e-12);
}

// Device rounding is half away from zero as std::round, at every scale, on ties and on the
// doubles beside them, with out-of-range values held and NaN as 0.
TEST(DeviceRounding, HalfAwayFromZeroAtEveryScale) {
    const auto reference = [](double v) -> LONG {
        if (!(v == v)) return 0;
        if (v > 2147483000.0) return 2147483000;
        if (v < -2147483000.0) return -2147483000;
        return LONG(std::round(v));
    };
    std::vector<double> values{0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                               2147482999.5, -2147482999.5, 2147483000.0, 2147483000.5, -2147483000.5, 1e300,
                               -1e300, std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::denorm_min(), 4503599627370495.5};
    std::mt19937_64 rng(80);
    for (double scale : {1e-3, 1.0, 1e3, 1e6, 1e7, 1e9}) {
        std::uniform_real_distribution<double> u(-scale, scale);
        for (int i = 0; i < 2000; ++i) values.push_back(u(rng));
        // Ties and their neighbours.
        std::uniform_int_distribution<long long> k(-(long long)scale, (long long)scale);
        for (int i = 0; i < 500; ++i) {
            const double tie = double(k(rng)) + 0.5;
            values.insert(values.end(), {tie, std::nextafter(tie, 0.0), std::nextafter(tie, tie * 2 + 1), -tie});
        }
    }
    for (double v : values) EXPECT_EQ(kRoundDC(v), reference(v)) << v;
}

} // namespace
