// The paint entity: outline chains filled even-odd in the pen colour, clipped to the device
// when it is larger than the window; selection drawing, copies, hit and crossing tests.

#include "db/core/paint.h"
#include "db/draw/painter_dc.h"
#include "db/geom/sub_grp.h"
#include "db/select/pick_state.h"
#include "draw_test_support.h"
#include <type_traits>

#include <gtest/gtest.h>

#include <QImage>

#include <memory>

namespace region_paint_test {

constexpr QRgb kPaper = 0xFFFF00FFu; // magenta: never drawn by the tests
constexpr COLORREF kPen = RGB(0, 0, 255);

void square(CZlSubGrp& g, int first, double x0, double y0, double x1, double y1) {
    g.ckStackLine(USHORT(first), {x0, y0}, {x1, y0}, 0);
    g.ckStackLine(USHORT(first + 1), {x1, y0}, {x1, y1}, 0);
    g.ckStackLine(USHORT(first + 2), {x1, y1}, {x0, y1}, 0);
    g.ckStackLine(USHORT(first + 3), {x0, y1}, {x0, y0}, 0);
}

// A 200 x 200 image at 10 pixels per millimetre, y up, origin at the lower left.
class PaintDraw : public drawtest::DrawEnv {
protected:
    void SetUp() override {
        DrawEnv::SetUp();
        image = QImage(200, 200, QImage::Format_RGB32);
        image.fill(kPaper);
        idc = std::make_unique<CImageDC>(&image);
        dc.kInit(0, 200, 10, -10);
        dc.kOnViewDraw(nullptr, idc.get(), CRect(0, 0, 200, 200), CRect(0, 0, 200, 200));
        dc._ckSelectNewPen(0, kPen);
    }
    void finish() {
        dc.kEndDraw();
        idc.reset();
    }
    QRgb at(double x, double y) const { return image.pixel(int(x * 10), int(200 - y * 10)); }

    QImage image;
    std::unique_ptr<CImageDC> idc;
    CKDC dc;
};

TEST_F(PaintDraw, OpenOutlineDrawsNothingAndIsNotAnalysedAgain) {
    CZlPaint p;
    p.theSubGrp().ckStackLine(0, {2, 2}, {18, 2}, 0);
    p.theSubGrp().ckStackLine(1, {18, 2}, {18, 18}, 0);
    EXPECT_EQ(p.ckDraw(&dc), 1);
    EXPECT_LT(p.ckGetChainCn(), 0);
    // Closing it later changes nothing: the outline is known not to chain.
    p.theSubGrp().ckStackLine(2, {18, 18}, {2, 2}, 0);
    EXPECT_EQ(p.ckDraw(&dc), 1);
    EXPECT_EQ(p._ckDrawSel(&dc), 1);
    finish();
    EXPECT_EQ(image, [] {
        QImage blank(200, 200, QImage::Format_RGB32);
        blank.fill(kPaper);
        return blank;
    }());
    _kSetSelectTolr(1.0);
    const tagDVT2D in{15, 5};
    EXPECT_EQ(p.ckSelect(&in, nullptr, nullptr), 0);
}

TEST_F(PaintDraw, RingKeepsItsHole) {
    CZlPaint p;
    square(p.theSubGrp(), 0, 2, 2, 18, 18);
    p.theSubGrp().ckStackCircle(4, {10, 10}, 4, 0);
    EXPECT_EQ(p.ckDraw(&dc), 1);
    finish();
    EXPECT_EQ(at(4, 4), QColor(0, 0, 255).rgb());
    EXPECT_EQ(at(10, 10), kPaper);
    EXPECT_EQ(at(1, 1), kPaper);
    EXPECT_EQ(p.ckGetChainCn(), 2);
}

// A paint far larger than the window (a frame around it with a diagonal hole across it) gives
// the pixels of the same polygon set filled whole.
TEST_F(PaintDraw, LargePaintIsClippedToTheSamePixels) {
    CZlPaint p;
    CZlSubGrp& g = p.theSubGrp();
    square(g, 0, -1e5, -1e5, 1e5, 1e5);
    // A hole: a diagonal band 4 mm high across the window, its ends far outside.
    g.ckStackLine(4, {-3e4, -3e4 - 2}, {3e4, 3e4 - 2}, 0);
    g.ckStackLine(5, {3e4, 3e4 - 2}, {3e4, 3e4 + 2}, 0);
    g.ckStackLine(6, {3e4, 3e4 + 2}, {-3e4, -3e4 + 2}, 0);
    g.ckStackLine(7, {-3e4, -3e4 + 2}, {-3e4, -3e4 - 2}, 0);
    EXPECT_EQ(p.ckDraw(&dc), 1);
    finish();
    drawtest::keepImage(image, "paint_large_clipped.png");

    // The same chains, filled unclipped through the surface.
    QImage whole(200, 200, QImage::Format_RGB32);
    whole.fill(kPaper);
    {
        CImageDC wdc(&whole);
        CKDC k;
        k.kInit(0, 200, 10, -10);
        k.kOnViewDraw(nullptr, &wdc, CRect(0, 0, 200, 200), CRect(0, 0, 200, 200));
        k._ckSelectNewPen(0, kPen);
        std::vector<int> per(2);
        const int n = g._ckGetPolyPolygon(&k, 2, p.theChainAr().data(), per.data(), nullptr);
        std::vector<tagDVT2D> pts(static_cast<std::size_t>(n));
        g._ckGetPolyPolygon(&k, 2, p.theChainAr().data(), per.data(), pts.data());
        k._ckDrawPolyPolygonDC(pts.data(), per.data(), n, 2, 1);
        k.kEndDraw();
    }
    drawtest::keepImage(whole, "paint_large_unclipped.png");
    int differ = 0, painted = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            differ += image.pixel(x, y) != whole.pixel(x, y);
            painted += image.pixel(x, y) != kPaper;
        }
    // Cut points are whole device units: at most a pixel along the few cut edges may differ.
    EXPECT_LE(differ, 40);
    EXPECT_GT(painted, 5000);
    EXPECT_LT(painted, 35000);
    EXPECT_EQ(at(0.5, 19.5), QColor(0, 0, 255).rgb()); // frame corner
    EXPECT_EQ(at(10, 10), kPaper);                      // hole
    EXPECT_EQ(at(15, 5), QColor(0, 0, 255).rgb());      // below the band
}

// Far outside the device range (1e9 device units) a paint and a loop's background still cover
// the whole window: the device never receives those coordinates.
TEST_F(PaintDraw, HugeOutlinesCoverTheWindow) {
    CZlPaint p;
    square(p.theSubGrp(), 0, -1e8, -1e8, 1e8, 1e8);
    p.theSubGrp().ckStackLine(4, {-1e8, 5}, {1e8, 5.5}, 0); // a thin sliver below y = 5.5
    p.theSubGrp().ckStackLine(5, {1e8, 5.5}, {-1e8, 5.5}, 0);
    p.theSubGrp().ckStackLine(6, {-1e8, 5.5}, {-1e8, 5}, 0);
    EXPECT_EQ(p.ckDraw(&dc), 1);
    _CTvLoop loop;
    square(loop.theSubGrp(), 0, -2e8, 12, 2e8, 2e8);
    loop.coDrawBkg(&dc);
    finish();
    drawtest::keepImage(image, "paint_huge_outline.png");
    EXPECT_EQ(at(1, 1), QColor(0, 0, 255).rgb());
    EXPECT_EQ(at(19.5, 4), QColor(0, 0, 255).rgb());
    EXPECT_EQ(at(10, 8), QColor(0, 0, 255).rgb());
    EXPECT_EQ(at(10, 5.4), kPaper); // the sliver
    EXPECT_EQ(at(10, 15), QColor(CKUi::sm_rgbBkg & 0xFF, (CKUi::sm_rgbBkg >> 8) & 0xFF, (CKUi::sm_rgbBkg >> 16) & 0xFF).rgb());
}

TEST_F(PaintDraw, SelectionDrawingHatchesInThePenColour) {
    CZlPaint p;
    square(p.theSubGrp(), 0, 2, 2, 18, 18);
    EXPECT_EQ(p._ckDrawSel(&dc), 1);
    finish();
    drawtest::keepImage(image, "paint_selection_hatch.png");
    int pen = 0, paper = 0, diagonal = 0, inks = 0;
    for (int y = 40; y < 160; ++y)
        for (int x = 40; x < 160; ++x) {
            const QRgb c = image.pixel(x, y);
            pen += c == QColor(0, 0, 255).rgb();
            paper += c == kPaper;
            if (c == QColor(0, 0, 255).rgb()) {
                ++inks;
                diagonal += image.pixel(x + 1, y - 1) == c; // backward diagonal: up to the right
            }
        }
    EXPECT_GT(pen, 500);
    EXPECT_GT(paper, 5000);
    EXPECT_GT(diagonal, inks * 9 / 10);
    EXPECT_EQ(at(1, 1), kPaper);
}

TEST(Paint, CopyIsIndependentAndTransformsInvalidate) {
    CZlPaint p;
    square(p.theSubGrp(), 0, 0, 0, 10, 10);
    p.m_nValue = 7;
    p.ckCalReg2D(nullptr, nullptr);
    std::unique_ptr<CKObjZil, CKObjZilDel> c(p.ckDup(nullptr));
    auto* copy = dynamic_cast<CZlPaint*>(c.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ckType(), 26);
    EXPECT_EQ(copy->m_nValue, 7);
    EXPECT_NE(copy->theSubGrp().ckGetObj(0), p.theSubGrp().ckGetObj(0));
    copy->ckMove(100, 0);
    CKDReg2D a, b;
    p.ckGetReg2D(&a);
    copy->ckGetReg2D(&b);
    EXPECT_EQ(a.vmax.x, 10);
    EXPECT_EQ(b.vmax.x, 110);
    copy->_ckMirror(0);
    copy->ckGetReg2D(&b);
    EXPECT_EQ(b.vmin.y, -10);
    static_assert(!std::is_copy_constructible_v<CZlPaint> && !std::is_copy_assignable_v<CZlPaint>);
}

TEST(Paint, HitAndCrossingTests) {
    _kSetSelectTolr(0.5);
    CZlPaint p;
    square(p.theSubGrp(), 0, 0, 0, 10, 10);
    p.theSubGrp().ckStackCircle(4, {5, 5}, 2, 0);
    struct Case {
        tagDVT2D pt;
        int hit;
    };
    for (const Case& c : {Case{{1, 1}, 1}, Case{{5, 5}, 0}, Case{{11, 5}, 0}, Case{{9.9, 9.9}, 1}}) {
        double d = -1;
        EXPECT_EQ(p.ckSelect(&c.pt, nullptr, &d), c.hit) << c.pt.x << "," << c.pt.y;
        if (c.hit) { EXPECT_DOUBLE_EQ(d, 0.25 / 10); }
    }
    const tagDVT2D across[2] = {{-1, 5}, {1, 5}}, inside[2] = {{1, 1}, {2, 1}}, hole[2] = {{4, 5}, {8, 5}};
    EXPECT_EQ(p.ckSelectCross(across), 1);
    EXPECT_EQ(p.ckSelectCross(inside), 0);
    EXPECT_EQ(p.ckSelectCross(hole), 1);
}

} // namespace region_paint_test
