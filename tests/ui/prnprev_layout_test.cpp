// Where the drawing falls on the sheets of the print preview: automatic division, centring,
// the 2 mm the drawing keeps on the grid, the sheets' shares tiling the region, the
// magnification entry and the origin moved on closing.

#include "ui/files/prn_layout.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A4 portrait with the margins of a common laser printer.
CPrnPaperMetrics a4() {
    CPrnPaperMetrics p;
    p.dotPerMM = 600.0 / 25.4;
    p.paperW = 210.0;
    p.paperH = 297.0;
    p.left = 4.2;
    p.top = 4.2;
    p.right = 4.2;
    p.bottom = 5.0;
    p.dpiX = p.dpiY = 600;
    return p;
}

CkPrnLayout layoutOf(const CKDReg2D& region, double s) {
    CkPrnLayout l;
    l.ckTakePaper(a4());
    l.m_region = region;
    l.m_dScale = s;
    return l;
}

TEST(PrnLayout, AutomaticDivision) {
    const CPrnPaperMetrics p = a4();
    const double usable = p.paperW - p.left - p.right;
    {
        CkPrnLayout l = layoutOf(CKDReg2D(0, 0, 100, 100), 1.0);
        l.RecalcLayout(1, 1);
        EXPECT_EQ(l.m_nCols, 1);
        EXPECT_EQ(l.m_nRows, 1);
        EXPECT_DOUBLE_EQ(l.m_dScale, 1.0);
        ASSERT_EQ(l.m_pages.size(), 1u);
        EXPECT_EQ(l.m_pages[0].m_wFlags, 0x10F);
    }
    {
        CkPrnLayout l = layoutOf(CKDReg2D(0, 0, 2 * usable, 100), 1.0);
        l.RecalcLayout(1, 1);
        EXPECT_GE(l.m_nCols, 2);
        EXPECT_EQ(l.m_nRows, 1);
        EXPECT_EQ(l.m_pages.size(), size_t(l.m_nCols));
    }
    {
        // One sheet: the magnification lowered to fit the printable area.
        CkPrnLayout l = layoutOf(CKDReg2D(0, 0, 1000, 500), 1.0);
        l.RecalcLayout(0, 1);
        EXPECT_EQ(l.m_nCols * l.m_nRows, 1);
        EXPECT_NEAR(l.m_dScale, (p.paperW - p.left - p.right) / 1000.0, 1e-7);
    }
}

// The shares of a divided print tile the region: the first starts at its left and top, each
// next one starts where the last ended, the last ends at its right and bottom; at every
// scale the grid of the automatic division holds the whole drawing.
TEST(PrnLayout, SharesTileTheRegionAtEveryScale) {
    std::mt19937 rng(133);
    std::uniform_real_distribution<double> unit(0.05, 1.0);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int trial = 0; trial < 25; ++trial) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " trial " << trial);
            // Up to about 30 sheets wide and 20 high at the magnification.
            const double s = 1.0 / scale;
            const double w = unit(rng) * 6000.0 * scale, h = unit(rng) * 5000.0 * scale;
            const double x0 = (unit(rng) - 0.5) * 1e4 * scale, y0 = (unit(rng) - 0.5) * 1e4 * scale;
            CkPrnLayout l = layoutOf(CKDReg2D(x0, y0, x0 + w, y0 + h), s);
            l.m_dOriginX = x0 * unit(rng);
            l.m_dOriginY = y0 * unit(rng);
            // The division automatic division takes for drawings larger than the paper, here
            // at every size of drawing unit.
            l.GetAutoDivid(l.m_nCols, l.m_nRows);
            l.RecalcLayout(2, 1);
            ASSERT_GE(l.ckTotalWidth() + 1e-6, s * w);
            ASSERT_GE(l.ckTotalHeight() + 1e-6, s * h);
            const double tol = 1e-6 * std::max(1.0, w + h);
            for (int r = 0; r < l.m_nRows; ++r) {
                const CPageRegion& first = l.m_pages[size_t(r * l.m_nCols)];
                const CPageRegion& last = l.m_pages[size_t(r * l.m_nCols + l.m_nCols - 1)];
                ASSERT_TRUE(first.m_wFlags & CPageRegion::kShows);
                EXPECT_NEAR(first.m_dMinX, x0, tol);
                EXPECT_NEAR(last.m_dMaxX, x0 + w, tol);
                for (int c = 0; c + 1 < l.m_nCols; ++c)
                    EXPECT_NEAR(l.m_pages[size_t(r * l.m_nCols + c)].m_dMaxX,
                                l.m_pages[size_t(r * l.m_nCols + c + 1)].m_dMinX, tol);
            }
            for (int c = 0; c < l.m_nCols; ++c) {
                EXPECT_NEAR(l.m_pages[size_t(c)].m_dMaxY, y0 + h, tol);
                EXPECT_NEAR(l.m_pages[size_t((l.m_nRows - 1) * l.m_nCols + c)].m_dMinY, y0, tol);
                for (int r = 0; r + 1 < l.m_nRows; ++r)
                    EXPECT_NEAR(l.m_pages[size_t(r * l.m_nCols + c)].m_dMinY,
                                l.m_pages[size_t((r + 1) * l.m_nCols + c)].m_dMaxY, tol);
            }
            // Centred: nothing is cut.
            for (const CPageRegion& pg : l.m_pages) EXPECT_EQ(pg.m_wFlags & 0xF0, 0) << pg.m_wFlags;
        }
    }
}

TEST(PrnLayout, ADrawingMovedOffTheGridComesBackWithTwoMillimetres) {
    struct Case {
        double offX, offY;
        const char* edge;
    };
    const Case cases[] = {{-5000, 0, "right"}, {5000, 0, "left"}, {0, 5000, "bottom"}, {0, -5000, "top"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        CkPrnLayout l = layoutOf(CKDReg2D(0, 0, 100, 80), 1.0);
        l.m_nCols = 2;
        l.m_nRows = 2;
        l.RecalcLayout(3, 0);
        l.m_dOffX = c.offX;
        l.m_dOffY = c.offY;
        l.RecalcLayout(3, 0);
        const CPrnPaperMetrics p = a4();
        const double TW = l.ckTotalWidth(), TH = l.ckTotalHeight();
        const double left = l.m_dOffX - p.left, right = left + 100;
        const double top = TH - (l.m_dOffY - p.bottom) - 80, bottom = top + 80;
        const std::string e = c.edge;
        if (e == "right") EXPECT_NEAR(right, 2.0, 1e-9);
        if (e == "left") EXPECT_NEAR(left, TW - 2.0, 1e-9);
        if (e == "bottom") EXPECT_NEAR(bottom, 2.0, 1e-9);
        if (e == "top") EXPECT_NEAR(top, TH - 2.0, 1e-9);
        int showing = 0;
        for (const CPageRegion& pg : l.m_pages) showing += (pg.m_wFlags & CPageRegion::kShows) ? 1 : 0;
        EXPECT_GE(showing, 1);
    }
}

TEST(PrnLayout, ARegionLargerThanOneSheetIsCutAtTheGridsEdges) {
    CkPrnLayout l = layoutOf(CKDReg2D(0, 0, 1000, 1000), 1.0);
    l.RecalcLayout(2, 1);
    ASSERT_EQ(l.m_pages.size(), 1u);
    EXPECT_EQ(l.m_pages[0].m_wFlags, 0x1FF);
    const CPrnPaperMetrics p = a4();
    EXPECT_NEAR(l.m_pages[0].m_dRight - l.m_pages[0].m_dLeft, p.paperW - p.left - p.right, 1e-9);
}

TEST(PrnLayout, MagnificationEntry) {
    const std::pair<const char*, double> cases[] = {
        {"150", 1.5}, {"150%", 1.5}, {" 25 % ", 0.25}, {"x", 0.0}, {"", 0.0}, {"0", 0.0}, {"-50", 0.0},
        {"0.0001", 1e-6}, {"0.00001", 0.0}, {"10000000", 1e5}, {"20000000", 0.0}, {"33.333333333%", 0.3333333}};
    for (const auto& [text, s] : cases) EXPECT_NEAR(CkPrnLayout::ParseScale(QString::fromLatin1(text)), s, 1e-12) << text;
    EXPECT_EQ(CkPrnLayout::ScaleText(1.0), QStringLiteral("100%"));
    EXPECT_EQ(CkPrnLayout::ScaleText(2.5), QStringLiteral("250%"));
    EXPECT_EQ(CkPrnLayout::ScaleText(0.25), QStringLiteral("25%"));
    EXPECT_DOUBLE_EQ(CkPrnLayout::NormalScale(0.123456789), 0.1234568);
    EXPECT_DOUBLE_EQ(CkPrnLayout::NormalScale(1.23456), 1.23);
}

TEST(PrnLayout, ClosingMovesTheOriginByThePaperOffset) {
    CkPrnLayout l;
    l.m_dScale = 0.5;
    l.m_dOffX = 10.0;
    l.m_dOffY = 5.0;
    double x = 100.0, y = 200.0;
    l.ckClosingOrigin(0.0, x, y);
    EXPECT_DOUBLE_EQ(x, 80.0);
    EXPECT_DOUBLE_EQ(y, 190.0);
    // Rotated about the old origin by the print angle.
    x = 100.0;
    y = 200.0;
    l.ckClosingOrigin(90.0, x, y);
    EXPECT_NEAR(x, 110.0, 1e-9);
    EXPECT_NEAR(y, 180.0, 1e-9);
}

} // namespace
