// Dimensions of every kind written as an SXF file and read back, both drawings drawn side by
// side and kept as "sxf_dims_roundtrip.png" for people to compare.

#include "sxf_test_fixture.h"

#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/geom/mvar.h"
#include "db/text/atext.h"
#include "db/text/font_global.h"
#include "font/tv_font.h"
#include "tests/db/dim_kinds_support.h"
#include "tests/support/test_env.h"

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>

using namespace sxftest;

namespace {

// Draws the group into the part of the image at left, width w.
void drawDimsInto(QImage& image, CZlBase& base, int left, int w) {
    CZlEntGrp* grp = base.thisEntGrpRoot();
    CKDReg2D reg;
    ASSERT_EQ(grp->ckGetReg2D(&reg), 1);
    const double rw = reg.vmax.x - reg.vmin.x, rh = reg.vmax.y - reg.vmin.y;
    const int h = image.height();
    const double scale = 0.9 * std::min(w / std::max(rw, 1e-9), h / std::max(rh, 1e-9));
    CKDC kdc;
    kdc.kInit(left + w / 2 - scale * (reg.vmin.x + rw / 2), h / 2 + scale * (reg.vmin.y + rh / 2), scale, -scale);
    CImageDC painter(&image);
    kdc.kOnViewDraw(nullptr, &painter, CRect(0, 0, image.width(), h), CRect(0, 0, image.width(), h));
    kdc.coSetDbBase(&base);
    kdc.coSetEntGrp(grp);
    kdc.kBeginDraw();
    EXPECT_EQ(zldraw::ckDrawRoot(grp, &kdc), 1);
    kdc.kEndDraw();
}

} // namespace

TEST(SxfDimsDrawn, WrittenAndReadBackSideBySide) {
    const QString fonts = tvtest::builtDataDir() + QStringLiteral("/font");
    if (!tvtest::builtDataDir().isEmpty()) {
        TvSetFontDirPath(fonts.toStdU16String().c_str());
        kGlobalInitFont(fonts.toStdU16String().c_str());
    }
    _CKMVar::_ckInitConsts();
    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
    Boxes boxes;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CZlBase src{1};
    CZlEntGrp* g = src.thisEntGrpRoot();
    // Kinds 0-19: linear, angle, arc length, radius, diameter, half, large arc, chamfer, each
    // in a cell of a 5 by 4 grid.
    for (int kind = 0; kind < 20; ++kind) {
        // The large-arc and chamfer kinds lie far from their cell's point: smaller.
        const double size = kind < 16 ? 6.0 : 1.5;
        CZlDim* d = tvtest::dimKindAt(g, kind, size, {double(kind % 5) * 150.0, double(kind / 5) * -150.0});
        g->ckInc(d, 1, 0, nullptr);
    }
    // A text of the dimensions' font, which the font table of the file then holds.
    auto* t = dynamic_cast<CZlAText*>(CZlEnt::ckCreate(10, g));
    ASSERT_TRUE(t);
    t->ckLoadDef(&src, -1);
    t->ckLoadDefAttr(&src, 0xFFFF);
    t->m_str = QStringLiteral("dims");
    t->m_vtRef = {0.0, 150.0};
    t->m_font.m_iFont = 0;
    t->ckCalReg2D(nullptr, g);
    g->ckInc(t, 1, 0, nullptr);
    const QString path = dir.filePath(QStringLiteral("dims.sfc"));
    ASSERT_EQ(g->ckWriteSXF(path), 1);
    src.ckClearSXFCvTab(1);
    CZlBase dst{1};
    ASSERT_EQ(dst.thisEntGrpRoot()->ckReadSXF(path), 1);
    dst.ckClearSXFCvTab(0);
    EXPECT_TRUE(boxes.texts.empty());
    int dims = 0;
    for (int i = 0; i < dst.thisEntGrpRoot()->ckGetEntCn(); ++i) {
        const int type = dst.thisEntGrpRoot()->ckGetEntAt(i)->ckType();
        dims += type == 12 || type == 13 || type == 15 || type == 17;
    }
    // Linear 0-3 and half 14-15, angle 4-5, radius 7-10 and large arc 16-17, diameter 11-13.
    EXPECT_EQ(dims, 4 + 2 + 2 + 4 + 2 + 3);

    // The read-back drawing stays within the original's extent (nothing longer, no stray arc).
    CKDReg2D r0, r1;
    ASSERT_EQ(src.thisEntGrpRoot()->ckGetReg2D(&r0), 1);
    ASSERT_EQ(dst.thisEntGrpRoot()->ckGetReg2D(&r1), 1);
    // The file's coordinates start at the original's minimum corner.
    const double slack = 0.01 * std::max(r0.vmax.x - r0.vmin.x, r0.vmax.y - r0.vmin.y);
    EXPECT_GE(r1.vmin.x + r0.vmin.x, r0.vmin.x - slack);
    EXPECT_GE(r1.vmin.y + r0.vmin.y, r0.vmin.y - slack);
    EXPECT_LE(r1.vmax.x + r0.vmin.x, r0.vmax.x + slack);
    EXPECT_LE(r1.vmax.y + r0.vmin.y, r0.vmax.y + slack);

    // Diameters come back without auxiliary arcs; the plain diameter of cell 11 keeps its size.
    CZlDimd* dia0 = nullptr;
    CZlDimd* dia1 = nullptr;
    for (int i = 0; i < g->ckGetEntCn() && !dia0; ++i) dia0 = dynamic_cast<CZlDimd*>(g->ckGetEntAt(i));
    for (int i = 0; i < dst.thisEntGrpRoot()->ckGetEntCn(); ++i) {
        auto* d = dynamic_cast<CZlDimd*>(dst.thisEntGrpRoot()->ckGetEntAt(i));
        if (!d) continue;
        if (!dia1) dia1 = d;
        EXPECT_TRUE(dimradtest::piecesWith(*d, CZlDimd::FIG_AUX).empty()) << i;
    }
    ASSERT_TRUE(dia0 && dia1);
    CKDReg2D d0, d1;
    ASSERT_EQ(dia0->ckGetReg2D(&d0), 1);
    ASSERT_EQ(dia1->ckGetReg2D(&d1), 1);
    EXPECT_NEAR(d1.vmax.x - d1.vmin.x, d0.vmax.x - d0.vmin.x, 1e-6 * (d0.vmax.x - d0.vmin.x));
    EXPECT_NEAR(d1.vmax.y - d1.vmin.y, d0.vmax.y - d0.vmin.y, 1e-6 * (d0.vmax.y - d0.vmin.y));

    const int pw = 1800, ph = 800;
    QImage image(pw, ph, QImage::Format_RGB32);
    const COLORREF bkg = CKUi::sm_rgbBkg;
    image.fill(qRgb(GetRValue(bkg), GetGValue(bkg), GetBValue(bkg)));
    drawDimsInto(image, src, 0, pw / 2);
    drawDimsInto(image, dst, pw / 2, pw / 2);
    const QString png = tvtest::artifactPath(QStringLiteral("sxf_dims_roundtrip.png"));
    EXPECT_TRUE(image.save(png, "PNG")) << png.toStdString();
    // Both halves hold ink.
    for (const int half : {0, 1}) {
        int ink = 0;
        for (int y = 0; y < ph; y += 2)
            for (int x = half * pw / 2; x < (half + 1) * pw / 2; x += 2) ink += image.pixel(x, y) != image.pixel(0, 0);
        EXPECT_GT(ink, 100) << half;
    }
    CKUi::_ckResetStatics();
    _kGlobalResetFont();
}
