// The splash box (frameless, on top, input passing through, pure blue cut out, the picture at its
// natural size) and the about box (its picture scaled by nearest neighbour to the button), with
// the dialog units of their templates.

#include "app/logo_dialogs.h"
#include "app/program_res.h"
#include "tests/support/test_env.h"
#include "ui/kit/ctrl_id.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The source pixel of destination pixel (x, y), in exact integer arithmetic.
QRgb expectedPixel(const QImage& source, int x, int y, int width, int height) {
    const int sx = int(int64_t(x) * source.width() / width);
    const int sy = int(int64_t(y) * source.height() / height);
    return source.pixel(sx, sy);
}

// Counts the pixels of the scaled image that differ from the formula.
int64_t mismatches(const QImage& source, const QImage& scaled) {
    int64_t bad = 0;
    for (int y = 0; y < scaled.height(); ++y)
        for (int x = 0; x < scaled.width(); ++x)
            if (scaled.pixel(x, y) != expectedPixel(source, x, y, scaled.width(), scaled.height())) ++bad;
    return bad;
}

QImage randomImage(QRandomGenerator& rng, int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int i = 0; i < 3 * width; ++i) line[i] = uchar(rng.bounded(256));
    }
    return image;
}

TEST(LogoButton, PictureFollowsTheTruncFormulaOnButtonsLargerAndSmaller) {
    const QImage picture = duLoadBitmap(IDB_ZIL_ABOUT);
    ASSERT_EQ(picture.size(), QSize(606, 299));
    for (const QSize size : {QSize(700, 420), QSize(300, 150), QSize(606, 299), QSize(607, 298), QSize(1, 1)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        CBtnZilLogo button;
        button.resize(size);
        const QImage shown = button.grab().toImage().convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(shown.size(), size);
        EXPECT_EQ(mismatches(picture, shown), 0);
    }
}

// Random pictures scaled by factors from 1e-3 to 1e3, and the near-degenerate sizes (one pixel,
// the picture's own size and one pixel either side).
TEST(LogoButton, ScalingIsExactAtEveryScale) {
    QRandomGenerator rng(20261214);
    for (int round = 0; round < 20; ++round) {
        const int bw = 1 + int(rng.bounded(97)), bh = 1 + int(rng.bounded(61));
        const QImage source = randomImage(rng, bw, bh);
        const double scales[] = {1e-3, 0.013, 0.5, 0.999, 1.0, 1.001, 3.7, 61.0, 1e3};
        for (double sx : scales) {
            const double sy = scales[rng.bounded(int(std::size(scales)))];
            // Keep the image small: a large factor on one side goes with a small one on the other.
            const int w = std::max(1, int(bw * sx));
            const int h = std::max(1, std::min(int(bh * sy), 200000 / w));
            const QImage scaled = CBtnZilLogo::ScaleNearest(source, w, h);
            ASSERT_EQ(scaled.size(), QSize(w, h));
            EXPECT_EQ(mismatches(source, scaled), 0) << bw << "x" << bh << " -> " << w << "x" << h;
        }
        for (const QSize size : {QSize(1, 1), QSize(bw, bh), QSize(bw + 1, bh + 1), QSize(std::max(1, bw - 1), std::max(1, bh - 1))}) {
            const QImage scaled = CBtnZilLogo::ScaleNearest(source, size.width(), size.height());
            EXPECT_EQ(mismatches(source, scaled), 0) << bw << "x" << bh << " -> " << size.width() << "x" << size.height();
        }
    }
}

// Very wide sources and destinations: the products reach 1e13 and stay exact.
TEST(LogoButton, ScalingIsExactForHugeRatios) {
    QRandomGenerator rng(7);
    const QImage wide = randomImage(rng, 10000000, 1);
    for (int w : {1, 3, 7, 999}) {
        const QImage scaled = CBtnZilLogo::ScaleNearest(wide, w, 2);
        EXPECT_EQ(mismatches(wide, scaled), 0) << w;
    }
    const QImage narrow = randomImage(rng, 3, 2);
    const QImage stretched = CBtnZilLogo::ScaleNearest(narrow, 3000001, 1);
    EXPECT_EQ(mismatches(narrow, stretched), 0);
}

TEST(LogoButton, NothingForAnEmptyPictureOrSize) {
    QRandomGenerator rng(1);
    const QImage source = randomImage(rng, 4, 4);
    EXPECT_TRUE(CBtnZilLogo::ScaleNearest(QImage(), 10, 10).isNull());
    EXPECT_TRUE(CBtnZilLogo::ScaleNearest(source, 0, 10).isNull());
    EXPECT_TRUE(CBtnZilLogo::ScaleNearest(source, 10, -1).isNull());
    // Other formats are read as 24-bit colour.
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(mismatches(source, CBtnZilLogo::ScaleNearest(argb, 9, 5)), 0);
}

TEST(AboutBox, TemplateLayoutAndPicture) {
    CDlgZilAbout about;
    ASSERT_TRUE(about.Create(nullptr));
    about.show();
    QApplication::processEvents();
    const CDuDialogUnits units(about.font());
    EXPECT_EQ(about.size(), QSize(units.x(363), units.y(281)));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("バージョン情報"));
    CBtnZilLogo* logo = about.ckGetLogoButton();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(tvui::GetDlgCtrlID(logo), IDC_ZIL_LOGO_BTN);
    EXPECT_EQ(logo->geometry(), units.rect(7, 7, 349, 202));
    auto* ok = qobject_cast<QPushButton*>(tvui::GetDlgItem(&about, IDOK));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->text(), QStringLiteral("ＯＫ"));
    EXPECT_EQ(ok->geometry(), units.rect(160, 258, 42, 14));
    const QImage shown = about.grab().toImage().convertToFormat(QImage::Format_RGB888);
    shown.save(tvtest::artifactPath(QStringLiteral("app_about.png")));
    EXPECT_EQ(mismatches(duLoadBitmap(IDB_ZIL_ABOUT), shown.copy(logo->geometry())), 0);
    // OK closes it.
    ok->click();
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), IDOK);
}

// The pixels cut out of the splash window are exactly the pure blue ones of the picture.
TEST(SplashBox, KeyedRegionCutsExactlyThePureBluePixels) {
    const QRgb near[] = {qRgb(0, 0, 255), qRgb(0, 0, 254), qRgb(1, 0, 255), qRgb(0, 1, 255), qRgb(0, 0, 0), qRgb(255, 255, 255)};
    QRandomGenerator rng(99);
    for (int round = 0; round < 30; ++round) {
        const int pw = 1 + int(rng.bounded(40)), ph = 1 + int(rng.bounded(30));
        QImage picture(pw, ph, QImage::Format_RGB888);
        // Runs of one colour, so that regions of several pixels occur.
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                picture.setPixel(x, y, (x > 0 && rng.bounded(3)) ? picture.pixel(x - 1, y) : near[rng.bounded(6)]);
        const QSize window(1 + int(rng.bounded(50)), 1 + int(rng.bounded(40)));
        const QRegion shown = CDlgZilLogo::KeyedRegion(picture, window);
        int bad = 0;
        for (int y = -1; y <= window.height(); ++y)
            for (int x = -1; x <= window.width(); ++x) {
                const bool inside = x >= 0 && y >= 0 && x < window.width() && y < window.height();
                const bool keyed = x >= 0 && y >= 0 && x < pw && y < ph && picture.pixel(x, y) == qRgb(0, 0, 255);
                if (shown.contains(QPoint(x, y)) != (inside && !keyed)) ++bad;
            }
        EXPECT_EQ(bad, 0) << pw << "x" << ph << " in " << window.width() << "x" << window.height();
    }
    // Without a picture the whole window shows.
    EXPECT_EQ(CDlgZilLogo::KeyedRegion(QImage(), QSize(5, 4)), QRegion(0, 0, 5, 4));
}

TEST(SplashBox, FramelessOnTopInputTransparentWithTheBlueCutOut) {
    CDlgZilLogo splash;
    ASSERT_TRUE(splash.Create(nullptr));
    const Qt::WindowFlags flags = splash.windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowTransparentForInput);
    EXPECT_TRUE(splash.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(splash.parentWidget(), nullptr);
    const CDuDialogUnits units(splash.font());
    ASSERT_EQ(splash.size(), QSize(units.x(346), units.y(199)));

    const QImage picture = duLoadBitmap(IDB_ZIL_LOGO);
    ASSERT_FALSE(picture.isNull());
    splash.show();
    QApplication::processEvents();
    const QRegion mask = splash.mask();
    const QImage shown = splash.grab().toImage().convertToFormat(QImage::Format_RGB888);
    // Every window pixel: cut out exactly where the picture is pure blue; elsewhere the picture
    // at its natural size from the top-left.
    int wrongMask = 0, wrongPixel = 0;
    QImage artifact = shown.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < splash.height(); ++y)
        for (int x = 0; x < splash.width(); ++x) {
            const bool inPicture = x < picture.width() && y < picture.height();
            const bool blue = inPicture && picture.pixel(x, y) == qRgb(0, 0, 255);
            if (mask.contains(QPoint(x, y)) == blue) ++wrongMask;
            if (inPicture && !blue && shown.pixel(x, y) != picture.pixel(x, y)) ++wrongPixel;
            // What a desktop would show through: a grey chequer.
            if (!mask.contains(QPoint(x, y))) artifact.setPixel(x, y, ((x / 8 + y / 8) % 2) ? qRgb(200, 200, 200) : qRgb(150, 150, 150));
        }
    EXPECT_EQ(wrongMask, 0);
    EXPECT_EQ(wrongPixel, 0);
    artifact.save(tvtest::artifactPath(QStringLiteral("app_splash.png")));
}

TEST(DialogUnits, MappingRoundsAsMulDiv) {
    const CDuDialogUnits units(6, 15);
    struct Case {
        int in, x, y;
    };
    // x: in * 6 / 4, y: in * 15 / 8, halves away from zero.
    const Case cases[] = {{0, 0, 0}, {1, 2, 2}, {3, 5, 6}, {346, 519, 649}, {199, 299, 373}, {-1, -2, -2}, {-3, -5, -6}};
    for (const Case& c : cases) {
        EXPECT_EQ(units.x(c.in), c.x) << c.in;
        EXPECT_EQ(units.y(c.in), c.y) << c.in;
    }
    EXPECT_EQ(units.rect(7, 7, 349, 202), QRect(11, 13, 524, 379));
}

TEST(DialogUnits, TemplateFontIsThePMinchoFace) {
    const QFont font = duDialogFont();
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 9.0);
    if (QFontDatabase::families().contains(QStringLiteral("IPAPMincho"))) {
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAPMincho"));
    }
    const CDuDialogUnits units(font);
    const QFontMetrics fm(font);
    EXPECT_EQ(units.baseY(), fm.height());
    const int cx = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(units.baseX(), (cx / 26 + 1) / 2);
}

} // namespace
