// Draws a drawing through its display filter and keeps the picture as a PNG for people to
// look at ("filter_display.png" among the test artefacts).

#include "db/draw/draw_db.h"
#include "db/draw/painter_dc.h"
#include "drawdb_support.h"
#include "tests/support/test_env.h"

#include <QImage>

#include <cmath>

namespace {

using namespace drawdbtest;

TEST_F(DrawDb, DisplayFilterDecidesWhatIsDrawn) {
    // Six horizontal bars of colours 1 to 6 at y = 50, 30, ... -50; pen 2 on the fourth.
    for (int c = 1; c <= 6; ++c) {
        _CZlEntAttr a = attr(c);
        if (c == 4) a.m_byPen1 = 2;
        add(line({-80, 70 - 20.0 * c}, {80, 70 - 20.0 * c}, a));
    }
    // Colour 5 again: a construction line, a selected line and a line on a hidden layer.
    CZlLine* cline = line({-60, -60}, {-60, 60}, attr(5));
    cline->m_wFlag |= _CZlEntAttr::CLINE;
    add(cline);
    CZlLine* chosen = line({0, -60}, {0, 60}, attr(5));
    chosen->_ckSelOn();
    add(chosen);
    add(line({60, -60}, {60, 60}, attr(2, 3)));
    base.ckGetCZlPicInfo()->ckSetLayerDisp(2, 0);

    // Colour 5 and pen 2 are not displayed.
    _CZlFilterECPLLG& f = base.theFilterDisp();
    f.m_byColor[4] = 0;
    f.m_byPen[1] = 0;
    base.ckSetFilterDisp();

    // Drawn on a picture of the surface's size, kept for people to look at.
    const QImage image = renderRoot("filter_display.png");
    const COLORREF bkg = CKUi::sm_rgbBkg;

    auto at = [&](double x, double y) {
        const QRgb p = image.pixel(int(std::lround(400 + 4 * x)), int(std::lround(300 - 4 * y)));
        return RGB(qRed(p), qGreen(p), qBlue(p));
    };
    EXPECT_EQ(at(40, 50), rgb(1));
    EXPECT_EQ(at(40, 30), rgb(2));
    EXPECT_EQ(at(40, 10), rgb(3));
    EXPECT_EQ(at(40, -10), bkg); // pen 2 hidden
    EXPECT_EQ(at(40, -30), bkg); // colour 5 hidden
    EXPECT_EQ(at(40, -50), rgb(6));
    // Construction lines are not filtered by colour (drawn dashed: look along the line).
    int dashes = 0;
    for (double y = -55; y <= 55; y += 0.25) dashes += at(-60, y) != bkg;
    EXPECT_GT(dashes, 100);
    EXPECT_NE(at(0, 0), bkg);    // the selected line stays
    EXPECT_EQ(at(60, 0), bkg);   // hidden layer
}

} // namespace
