// Printing a drawing to a PDF file through the painter device on a PDF writer (the road a
// printer of the user interface takes), rendered back to an image with pdftoppm.

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/draw/painter_dc.h"
#include "db/draw/print.h"
#include "db/special/block.h"
#include "db/text/atext.h"
#include "db/text/sytext.h"
#include "font/tv_font.h"
#include "print_support.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <numbers>

namespace {

using namespace printtest;

// A text of the kind at the point: font f of the drawing's list (0 the stroke font), h high.
template <class T>
T* text(CZlEntGrp* grp, const tagDVT2D& at, int f, double h, const QString& s, bool clip = false) {
    auto* t = new T();
    static_cast<_CZlEntAttr&>(*t) = attr(1);
    t->m_vtRef = at;
    t->m_font.m_vtDir = {1.0, 0.0};
    t->m_font.m_dHeight = h;
    t->m_font.m_dWidth = h;
    t->m_font.m_dCharPitch = h / 10;
    t->m_font.m_dSlant = std::numbers::pi / 2;
    t->m_font.m_byPlace = 1;
    t->m_font.m_iFont = f;
    if (clip) t->m_font._ckSetClipTextOn();
    t->m_str = s;
    t->ckCalReg2D(nullptr, grp);
    return t;
}

// Dots of the image that are not white.
int inkedDots(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++n;
    return n;
}

} // namespace

TEST_F(PrintDb, DrawingPrintsToAPdfFile) {
    // Lines, a circle, an arc, a paint, a block and a clip text cutting a line.
    for (int i = 0; i < 8; ++i)
        add(new CZlLine(attr(1 + i % 7, 1 + i % 3), {-80.0 + 20 * i, -60}, {-80.0 + 20 * i, 60}));
    // A line through the clip text's box.
    add(new CZlLine(attr(2), {-90, 32}, {-20, 32}));
    add(new CZlLine(attr(2), {-90, 0}, {90, 0}));
    auto* c = new CZlCirc({0, 0}, 40);
    static_cast<_CZlEntAttr&>(*c) = attr(4, 2);
    add(c);
    auto* a = new CZlArc();
    a->vt[0] = {0, 0};
    a->r = 25;
    a->vt[1] = {25, 0};
    a->vt[2] = {0, 25};
    a->dir = 1;
    static_cast<_CZlEntAttr&>(*a) = attr(5, 3);
    add(a);
    auto* blk = new CZlBlock(root());
    static_cast<_CZlEntAttr&>(*blk) = attr(7);
    blk->m_vtIns = {50, 40};
    blk->thisGrp()->ckInc(new CZlLine(attr(6), {50, 40}, {70, 55}), 1, 0, nullptr);
    add(blk);
    Probe* clip = probe(1, 10, 3, 1, {-40, 0}, {-40, 0.5});
    clip->m_clipHalf = 6;
    add(clip);
    // Texts of both kinds in the stroke font and a Qt font, Latin and Japanese; a clip text
    // over the vertical lines.
    TvSetFontDirPath((tvtest::builtDataDir() + "/font").toStdU16String().c_str());
    add(text<CZlAText>(root(), {-90, -75}, 0, 6, QStringLiteral("Stroke 文字 ABC")));
    add(text<CZlSyText>(root(), {-90, -85}, 0, 5, QStringLiteral("Second kind 記号")));
    add(text<CZlAText>(root(), {10, -75}, 2, 6, QStringLiteral("TrueType ゴシック")));
    add(text<CZlSyText>(root(), {10, -85}, 1, 5, QStringLiteral("明朝 Mincho")));
    add(text<CZlAText>(root(), {-62, 30}, 0, 5, QStringLiteral("CLIP 切"), true));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath("drawing.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setResolution(300);
        CPainterDC device(&writer, zlprint::printDeviceInfo(&writer, false));
        ASSERT_TRUE(device.painter().isActive());
        const double dots = 300 / 25.4;
        CKDC dc;
        dc.kInit(writer.width() / 2.0, writer.height() / 2.0, dots, -dots);
        dc.m_dPixelPerMM = dots;
        dc.kOnViewPrint(nullptr, &device, nullptr);
        dc.m_regClient = CKDReg2D(-writer.width() / 2.0 / dots, -writer.height() / 2.0 / dots,
                                  writer.width() / 2.0 / dots, writer.height() / 2.0 / dots);
        dc.m_regUpdate = dc.m_regClient;
        dc.m_regGuard = dc.m_regClient;
        dc.coSetDbBase(&base);
        dc.coSetEntGrp(root());
        base.ckGetCZlEnv()->kSetEnvPlotPenSw(1);
        EXPECT_EQ(print(dc), 1);
    }
    ASSERT_GT(QFile(pdf).size(), 0);

    const QString tool = QStandardPaths::findExecutable("pdftoppm");
    if (tool.isEmpty()) GTEST_SKIP() << "pdftoppm is not installed: the PDF is not rendered";
    QProcess run;
    run.start(tool, {"-png", "-r", "60", "-singlefile", pdf, dir.filePath("page")});
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    QImage page(dir.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height());
    EXPECT_GT(inkedDots(page), 500);
    // The horizontal line is cut around the clip text: the middle of its clip box is white.
    const int cx = int(page.width() / 2.0 - 40 * 60 / 25.4);
    const int cy = page.height() / 2;
    for (int dy = -2; dy <= 2; ++dy)
        EXPECT_EQ(page.pixel(cx + 7, cy + dy) & 0xFFFFFF, 0xFFFFFFu) << dy;
    EXPECT_TRUE(page.save(tvtest::artifactPath("print_drawing_pdf.png"), "PNG"));
}
