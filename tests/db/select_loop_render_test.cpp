// Draws the loop selection of a drawing, painted, with its tracks and a free path over it, and
// keeps it as a PNG ("select_loops.png" among the test artefacts).

#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/geom/ptrk_grp.h"
#include "select_support.h"
#include "tests/support/test_env.h"

#include <QFileInfo>
#include <QImage>

namespace {

using namespace seltest;

TEST_F(SelDb, DrawsPaintedLoopsToPng) {
    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
    // A 4 x 3 grid of 20 mm cells from (-40, -30); a circle in the cell right of the middle.
    for (int i = 0; i <= 4; ++i) add(line({-40.0 + 20 * i, -30}, {-40.0 + 20 * i, 30}));
    for (int j = 0; j <= 3; ++j) add(line({-40, -30.0 + 20 * j}, {40, -30.0 + 20 * j}));
    add(circle({10, 0}, 6));
    add(line({-60, -45}, {60, -45}));
    grp()->ckSetPtrkGrpLoop(new CZlPtrkGrp(&base));
    grp()->ckSetPtrkGrpFree(new CZlPtrkGrp(&base));
    CZlPtrkGrp* loops = grp()->thisPtrkGrpLoop();
    CKDReg2D reg;
    const tagDVT2D a{-30, 20}, b{17, 8}, c{25, -20};
    ASSERT_EQ(grp()->ckSelLoopAuto(0, &a, loops, &reg, 0, 0, 0, 0), 1);
    ASSERT_EQ(grp()->coSelLoopAutoEx(0, &b, loops, &reg, 0, 0, 0, 0, 0), 1); // cell with the circle as island
    ASSERT_EQ(grp()->ckSelLoopAuto(0, &c, loops, &reg, 0, 0, 0, 0), 1);
    EXPECT_EQ(loops->m_loopCn, (std::vector<UINT>{4, 4, 1, 4}));
    const tagDVT2D f{0, -45};
    _kPreSelect(&base, 1.0, nullptr);
    ASSERT_EQ(grp()->ckSelAutoTraceFree(0, &f, grp()->thisPtrkGrpFree(), &reg, 0, 0, 0, 0, nullptr), 1);

    CKDC kdc;
    kdc.kInit(400, 300, 4, -4);
    QImage image(800, 600, QImage::Format_RGB32);
    const QColor bkg = QColor::fromRgb(GetRValue(CKUi::sm_rgbBkg), GetGValue(CKUi::sm_rgbBkg), GetBValue(CKUi::sm_rgbBkg));
    image.fill(bkg);
    {
        CImageDC dc(&image);
        kdc.kOnViewDraw(nullptr, &dc, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
        kdc.coSetDbBase(&base);
        kdc.coSetEntGrp(grp());
        kdc.kBeginDraw();
        EXPECT_EQ(zldraw::ckDrawRoot(grp(), &kdc), 1);
        kdc.kEndDraw();
    }
    const QString path = tvtest::artifactPath("select_loops.png");
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
    EXPECT_GT(QFileInfo(path).size(), 0);

    // Pixels that are not the background within a box of world coordinates.
    auto inked = [&](double x0, double y0, double x1, double y1) {
        int n = 0;
        for (int px = int(400 + 4 * x0); px <= int(400 + 4 * x1); ++px)
            for (int py = int(300 - 4 * y1); py <= int(300 - 4 * y0); ++py)
                if (image.pixelColor(px, py) != bkg) ++n;
        return n;
    };
    EXPECT_GT(inked(-38, 12, -22, 28), 20);  // the first picked cell is painted
    EXPECT_EQ(inked(-18, 12, -2, 28), 0);    // its neighbour is not
    EXPECT_GT(inked(2, -8, 18, -7.5), 0);    // the circle's cell around the island
    EXPECT_EQ(inked(8, -2, 12, 2), 0);       // the island stays clear
    EXPECT_GT(inked(22, -28, 38, -12), 20);  // the third cell
    const COLORREF sel = CKUi::sm_rgbExs[0];
    const QRgb onFree = image.pixel(400 + 4 * 50, 300 + 4 * 45);
    EXPECT_EQ(RGB(qRed(onFree), qGreen(onFree), qBlue(onFree)), sel); // the free path in the selection colour
    CKUi::_ckResetStatics();
}

} // namespace
