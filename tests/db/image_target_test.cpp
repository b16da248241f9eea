// Raster images drawn on device contexts: monochrome rows as pen segments (recorded and
// painted), colour bitmaps stretched on painter devices inside the outline clip.

#include "db/draw/kdc_image.h"
#include "db/draw/painter_dc.h"
#include "db/draw/record_dc.h"
#include "image/qn_image.h"

#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

TEST(ImageOnDC, MonoRowsBecomeSegmentsInTheirColours) {
    // Row 0: ink 0-3, paper 4-7; row 1 paper; row 2 ink.
    const uint8_t bits[] = {0x0F, 0xFF, 0x00};
    CqnImgMono mono;
    ASSERT_EQ(mono.SetFromBits(8, 3, bits, 1), 1);
    CRecordDC rec(100, 100);
    CKImageTarget target(&rec);
    mono.Draw(target, 10, 20, 2.0, 1.0, RGB(255, 0, 0), RGB(0, 0, 255), 0, -1, 0);
    ASSERT_EQ(rec.records().size(), 4u); // the empty set run draws nothing: ink, paper; paper row; ink row
    const auto& r = rec.records();
    EXPECT_EQ(r[0].pts[0], CPoint(10, 20));
    EXPECT_EQ(r[0].pts[1], CPoint(18, 20));
    EXPECT_EQ(r[0].pen.color(), RGB(255, 0, 0));
    EXPECT_EQ(r[1].pts[1], CPoint(25, 20)); // limited to the right end x + 16 - 1
    EXPECT_EQ(r[1].pen.color(), RGB(0, 0, 255));
    EXPECT_EQ(r[2].pen.color(), RGB(0, 0, 255));
    EXPECT_EQ(r[3].pen.color(), RGB(255, 0, 0));
    EXPECT_EQ(r[3].pts[0].y, 22);
    // Ink left out: colour A of all ones draws paper only.
    rec.clear();
    mono.Draw(target, 0, 0, 1.0, 1.0, 0xFFFFFFFFu, RGB(0, 0, 255), 0, -1, 0);
    EXPECT_EQ(rec.records().size(), 2u);
    // Banded output draws the rows asked for.
    rec.clear();
    mono.Draw(target, 0, 0, 1.0, 1.0, RGB(1, 2, 3), RGB(0, 0, 255), 0, 2, 1);
    ASSERT_EQ(rec.records().size(), 1u);
    EXPECT_EQ(rec.records()[0].pts[0].y, 2);
}

TEST(ImageOnDC, ColourBitmapsStretchInsideTheirOutline) {
    CqnImgDIB dib;
    ASSERT_EQ(dib.CreateDIB(10, 10, 24, 0), 1);
    for (unsigned y = 0; y < 10; ++y) std::memset(dib.GetLineBitAddr(y), 0x40, 30);
    QImage canvas(60, 60, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        CImageDC dc(&canvas);
        CKImageTarget target(&dc);
        EXPECT_EQ(target.clipBox(), QRect(0, 0, 60, 60));
        dib.Draw(target, 5, 5, 2.0, 2.0, 0, 0, 0, -1, 0);
        double s = std::sin(M_PI / 4), c = std::cos(M_PI / 4);
        ASSERT_EQ(dib.Rotate(s, c), 1);
        dib.Draw(target, 30, 30, 1.0, 1.0, 0, 0, 0, -1, 0);
    }
    EXPECT_EQ(canvas.pixel(6, 6), qRgb(0x40, 0x40, 0x40));
    EXPECT_EQ(canvas.pixel(24, 24), qRgb(0x40, 0x40, 0x40));
    EXPECT_EQ(canvas.pixel(26, 26), qRgb(255, 255, 255));
    // The turned picture: its centre painted, the corners of its bounding box not.
    const int w = int(dib.GetWidth());
    EXPECT_EQ(canvas.pixel(30 + w / 2, 30 + w / 2), qRgb(0x40, 0x40, 0x40));
    EXPECT_EQ(canvas.pixel(31, 31), qRgb(255, 255, 255));
    // A recorder takes no bitmap.
    CRecordDC rec(50, 50);
    CKImageTarget rt(&rec);
    dib.Draw(rt, 0, 0, 1.0, 1.0, 0, 0, 0, -1, 0);
    EXPECT_TRUE(rec.records().empty());
}

TEST(ImageOnDC, ExportInterfaceOverLibraryImages) {
    const uint8_t bits[] = {0x0F, 0xFF, 0x00};
    CqnImgMono mono;
    ASSERT_EQ(mono.SetFromBits(8, 3, bits, 1), 1);
    CKExportQnImage ex(&mono, 0.0, 2.0);
    EXPECT_EQ(ex.GetType(), 100);
    EXPECT_EQ(ex.GetWidth(), 8);
    EXPECT_DOUBLE_EQ(ex.GetMagnification(), 2.0);
    std::vector<int> runs;
    EXPECT_EQ(ex.GetOvpCoods(runs, 0, 1.0, 1.0, 0), 1);
    EXPECT_EQ(runs, (std::vector<int>{0, 4}));
    QTemporaryDir dir;
    EXPECT_EQ(ex.Save(dir.filePath(QStringLiteral("m.png")), 0, 0), 0); // runs only for one-bit images

    CqnImgDIB dib;
    ASSERT_EQ(dib.CreateDIB(20, 10, 24, 0), 1);
    for (unsigned y = 0; y < 10; ++y)
        for (unsigned x = 0; x < 20; ++x) {
            uint8_t* p = dib.GetLineBitAddr(y) + 3 * x;
            p[0] = 0, p[1] = 0, p[2] = 200; // red
        }
    double s = 1.0, c = 0.0;
    ASSERT_EQ(dib.Rotate(s, c), 1);
    CKExportQnImage ed(&dib, 90.0, 1.0);
    struct Case {
        int turned, grey;
        QSize size;
        QRgb centre;
    };
    for (const Case& k : {Case{1, 0, QSize(10, 20), qRgb(200, 0, 0)}, Case{0, 0, QSize(20, 10), qRgb(200, 0, 0)},
                          Case{0, 1, QSize(20, 10), qRgb(60, 60, 60)}}) {
        const QString path = dir.filePath(QStringLiteral("d%1%2.png").arg(k.turned).arg(k.grey));
        ASSERT_EQ(ed.Save(path, k.turned, k.grey), 1);
        QImageReader reader(path);
        const QImage img = reader.read();
        ASSERT_EQ(img.size(), k.size);
        EXPECT_EQ(img.pixel(img.width() / 2, img.height() / 2), k.centre) << k.turned << k.grey;
    }
    EXPECT_EQ(dib.GetAngle(), 90.0); // the image itself stays turned
    EXPECT_EQ(dib.GetWidth(), 10u);
}
