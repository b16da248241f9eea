// Pixels of the image device: last pixels of lines, reversible rubber bands, dash lengths.

#include "db/draw/painter_dc.h"
#include "draw_test_support.h"

#include <QImage>
#include <memory>
#include <vector>

namespace {

using drawtest::DrawEnv;

constexpr QRgb kWhite = 0xFFFFFFFF;

// A 60 x 40 white image with a surface at 4 pixels per millimetre, world origin at (10, 30).
class Pixels : public DrawEnv {
protected:
    void SetUp() override {
        DrawEnv::SetUp();
        image.fill(kWhite);
        image.setDotsPerMeterX(4000);
        image.setDotsPerMeterY(4000);
        idc = std::make_unique<CImageDC>(&image);
        dc.kInit(10, 30, 4, -4);
        dc.kOnViewDraw(nullptr, idc.get(), CRect(0, 0, 60, 40), CRect(0, 0, 60, 40));
    }
    bool black(int x, int y) const { return (image.pixel(x, y) & 0xFFFFFF) == 0; }
    // Runs of painted pixels along row y as (start, length).
    std::vector<std::pair<int, int>> runs(int y) const {
        std::vector<std::pair<int, int>> out;
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == kWhite) continue;
            if (!out.empty() && out.back().first + out.back().second == x) ++out.back().second;
            else out.emplace_back(x, 1);
        }
        return out;
    }
    QImage image{60, 40, QImage::Format_RGB32};
    std::unique_ptr<CImageDC> idc;
    CKDC dc;
};

TEST_F(Pixels, DeviceIsAScreenOfTheImageResolution) {
    EXPECT_EQ(dc.m_dPixelPerMM, 4.0);
    EXPECT_EQ(idc->GetDeviceCaps(HORZRES), 60);
    EXPECT_EQ(idc->IsPrinting(), 0);
}

TEST_F(Pixels, LastPixelOfALineIsNotPainted) {
    idc->MoveTo(5, 5);
    idc->LineTo(15, 5);
    EXPECT_TRUE(black(5, 5));
    EXPECT_TRUE(black(14, 5));
    EXPECT_FALSE(black(15, 5));
    idc->MoveTo(5, 10);
    idc->LineTo(12, 17);
    EXPECT_TRUE(black(11, 16));
    EXPECT_FALSE(black(12, 17));
    // The X mark spans 6 units each way.
    _kDrawMarkX(idc.get(), 40, 20, 0);
    EXPECT_TRUE(black(34, 14));
    EXPECT_TRUE(black(46, 26));
    EXPECT_FALSE(black(47, 27));
    EXPECT_TRUE(black(46, 14));
    EXPECT_FALSE(black(47, 13));
}

TEST_F(Pixels, RubberBandsDrawnTwiceRestoreTheImage) {
    // Something already drawn under the rubber bands.
    dc._coSelectDrawPen(0x00AA00, 0, 0);
    dc.ckDrawCircle({2, 1}, 3);
    dc.ckDrawLine({-2, -5}, {10, 5}, 0);
    const QImage before = image.copy();
    CPen ope(PS_SOLID, 0, CKUi::sm_rgbOpe);
    CPen dot(PS_DOT, 0, 0xFF00FF);
    const tagDVT2D pl[4] = {{-2, -2}, {8, 3}, {3, 6}, {-1, 1}};
    const tagDVT2D box[4] = {{0, 0}, {6, 1}, {5, 5}, {-1, 4}};
    for (int rop : {R2_XORPEN, R2_NOTXORPEN}) {
        for (CPen* pen : {&ope, &dot}) {
            const auto band = [&] {
                dc.kDrawOpLine({-2, 0}, {11, 4}, rop, pen);
                dc.kDrawOpRect({-1, -1}, {7, 5}, rop, pen);
                dc.kDrawOpBox(box, rop, pen);
                dc.kDrawOpPolyLine(4, pl, rop, pen);
                dc.kDrawOpMarkX({4, 2}, rop, pen, 1);
                dc.kDrawOpCtrlVt({1, 1}, rop, pen, 0);
                dc.kDrawOpMarkArrow({0, 5}, {6, 0}, rop, pen, 1.5);
                const int oldRop = idc->SetROP2(rop);
                CPen* oldPen = idc->SelectObject(pen);
                _kDrawPointPoint(idc.get(), 30, 20);
                _kDrawPointRect(idc.get(), 50, 10);
                idc->SelectObject(oldPen);
                idc->SetROP2(oldRop);
            };
            band();
            EXPECT_NE(image, before) << "rop " << rop;
            band();
            EXPECT_EQ(image, before) << "rop " << rop;
        }
    }
}

TEST_F(Pixels, XorOutlinePaintsEveryPixelOnce) {
    // Corners of a reversible outline are painted once, not cancelled by a second stroke.
    CPen pen(PS_SOLID, 0, 0x0000FF);
    _kDrawRect(idc.get(), CPoint(5, 5), CPoint(20, 15), R2_XORPEN, &pen);
    for (const QPoint& c : {QPoint(5, 5), QPoint(20, 5), QPoint(20, 15), QPoint(5, 15), QPoint(12, 5), QPoint(20, 10)})
        EXPECT_EQ(image.pixel(c), qRgb(0, 255, 255)) << c.x() << "," << c.y();
}

TEST_F(Pixels, DashedLineHasTheDashLengthsOfItsTable) {
    // Line type 5: 2.5, -2, 2.5 of 7 mm; at 4 px/mm 10 px dash, 8 px gap, 10 + 10 px dash
    // across the periods. Two periods: 56 px from x = 2.
    dc.kInit(2, 20, 4, -4);
    dc._coSelectDrawPen(0x000000, 0, 5);
    dc.ckDrawLine({0, 0}, {14, 0}, 0);
    EXPECT_EQ(runs(20), (std::vector<std::pair<int, int>>{{2, 10}, {20, 20}, {48, 10}}));
}

TEST_F(Pixels, FilledPolygonsAreOddEven) {
    dc._coSelectDrawPen(0x0000FF, 0, 0);
    const tagDVT2D pts[8] = {{-2, -2}, {8, -2}, {8, 6}, {-2, 6}, {0, 0}, {6, 0}, {6, 4}, {0, 4}};
    const int counts[2] = {4, 4};
    dc._ckDrawPolyPolygon(pts, counts, 8, 2, 1);
    EXPECT_EQ(image.pixel(4, 36), qRgb(255, 0, 0));  // in the ring
    EXPECT_EQ(image.pixel(22, 22), kWhite);           // in the hole
}

} // namespace
