// Draws a small drawing after a window, a segment and a point pick and keeps it as a PNG
// ("select_sample.png" among the test artefacts); the selected
// entities are drawn in the selection colour.

#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "select_render_support.h"
#include "select_support.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace {

using namespace seltest;

TEST_F(SelDb, DrawsTheSelectionToPng) {
    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
    // Left: a window catches the square; middle: a segment crosses the circle and the long
    // line; right: a point pick takes the arc. The rest stays unselected.
    const tagDVT2D sq[4] = {{-80, -20}, {-50, -20}, {-50, 10}, {-80, 10}};
    for (int i = 0; i < 4; ++i) add(line(sq[i], sq[(i + 1) % 4]));
    add(circle({-10, 0}, 12));
    add(line({-40, 40}, {60, 40}));
    add(arc({50, 0}, 15, 0, 3.0));
    add(oval({0, -50}, 30, 8, 0.2));
    add(line({-90, -60}, {-60, -30}));

    CKDReg2D win(-85, -25, -45, 15);
    ASSERT_EQ(grp()->ckSelectRect(0, &win, 0, 0, 0, 0, 1, nullptr), 1);
    const tagDVT2D seg[2] = {{-10, -20}, {-10, 60}};
    ASSERT_EQ(grp()->ckSelectCross(0, seg, 0, 0, 0, 1, nullptr, nullptr), 1);
    ASSERT_EQ(pick({50 + 15 * std::cos(1.0), 15 * std::sin(1.0) + 0.5}), 1);
    EXPECT_EQ(selFlags(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

    const QImage image = drawRootImage(base, grp());
    const QString path = tvtest::artifactPath("select_sample.png");
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
    EXPECT_GT(QFileInfo(path).size(), 0);

    auto px = [&](double x, double y) {
        const QRgb p = image.pixel(int(std::lround(400 + 4 * x)), int(std::lround(300 - 4 * y)));
        return RGB(qRed(p), qGreen(p), qBlue(p));
    };
    const COLORREF selected = CKUi::sm_rgbExs[0];
    EXPECT_EQ(px(-65, -20), selected); // the square
    EXPECT_EQ(px(-22, 0), selected);   // the circle
    EXPECT_EQ(px(0, 40), selected);    // the long line
    EXPECT_EQ(px(65, 0), selected);    // the arc
    EXPECT_NE(px(-75, -45), selected);  // the lone line stays unselected
    EXPECT_NE(px(-75, -45), CKUi::sm_rgbBkg);
    CKUi::_ckResetStatics();
}

} // namespace
