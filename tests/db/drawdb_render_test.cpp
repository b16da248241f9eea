// Renders a small sample drawing into an image and keeps it as a PNG for people to look at
// ("drawdb_sample.png" among the test artefacts).

#include "db/draw/draw_db.h"
#include "db/draw/painter_dc.h"
#include "drawdb_support.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cmath>
#include <numbers>
#include <utility>

namespace {

using namespace drawdbtest;

TEST_F(DrawDb, RendersASampleDrawingToPng) {
    // A flange-like part: outline, bolt circle, centre lines, a hidden layer and a selection.
    const double pi = std::numbers::pi;
    add(line({-60, -40}, {60, -40}, attr(1, 1)));
    add(line({60, -40}, {60, 40}, attr(1, 1)));
    add(line({60, 40}, {-60, 40}, attr(1, 1)));
    add(line({-60, 40}, {-60, -40}, attr(1, 1)));
    add(circle({0, 0}, 25, attr(5, 2)));
    for (int i = 0; i < 6; ++i) {
        const double a = i * pi / 3;
        add(circle({35 * std::cos(a), 35 * std::sin(a)}, 3, attr(2, 2)));
    }
    add(arc({0, 0}, 35, {35, 0}, {0, 35}, attr(4, 3, 4)));
    CZlLine* axis = line({-70, 0}, {70, 0}, attr(3, 3));
    axis->m_wFlag |= _CZlEntAttr::CLINE;
    add(axis);
    add(line({0, -50}, {0, 50}, attr(6, 3, 6)));
    add(line({-80, -70}, {80, 70}, attr(7, 4))); // on a hidden layer
    base.ckGetCZlPicInfo()->ckSetLayerDisp(3, 0);
    CZlLine* chosen = line({-50, -30}, {-20, -30}, attr(1, 1));
    chosen->_ckSelOn();
    add(chosen);

    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(
        QColor::fromRgb(GetRValue(CKUi::sm_rgbBkg), GetGValue(CKUi::sm_rgbBkg), GetBValue(CKUi::sm_rgbBkg)));
    {
        CImageDC dc(&image);
        kdc.kOnViewDraw(nullptr, &dc, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
        kdc.kBeginDraw();
        EXPECT_EQ(zldraw::ckDrawRoot(root(), &kdc), 1);
        kdc.kEndDraw();
    }
    const QString path = tvtest::artifactPath("drawdb_sample.png");
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
    EXPECT_GT(QFileInfo(path).size(), 0);

    auto at = [&](double x, double y) {
        const QRgb p = image.pixel(int(std::lround(400 + 4 * x)), int(std::lround(300 - 4 * y)));
        return RGB(qRed(p), qGreen(p), qBlue(p));
    };
    EXPECT_EQ(at(0, -40), rgb(1));                        // outline
    for (const auto& [x, y] : {std::pair{-60, -40}, {60, -40}, {60, 40}, {-60, 40}})
        EXPECT_EQ(at(x, y), rgb(1)) << "outline corner " << x << "," << y;
    EXPECT_EQ(at(-25, 0), rgb(5));                        // large circle
    EXPECT_EQ(at(-35, -30), CKUi::sm_rgbExs[0]);          // the selected line
    EXPECT_EQ(at(-80 * 0.9, -70 * 0.9), CKUi::sm_rgbBkg); // hidden layer: background
}

} // namespace
