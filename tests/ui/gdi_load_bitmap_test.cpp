// Loading BMP files for picture buttons: scaling into a box, palettes and row orders, and
// damaged files (sizes the file does not hold, absurd sizes, unknown compressions, files that
// are not regular) that must give 0 without reading outside the data.

#include "tests/support/test_env.h"
#include "ui/settings/load_bitmap.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

// Describes a BMP file field by field. The values are not checked against each other, so a test
// can state a size or offset that the data does not bear out. The defaults give an uncompressed
// 24-bit file with a 40-byte header.
struct Bmp {
    int32_t width = 0, height = 0;
    uint16_t bits = 24;
    // Numbers of the BMP format: 0 is uncompressed, 1 is 8-bit run lengths, 3 is bit fields, 4 is
    // JPEG and 5 is PNG.
    uint32_t compression = 0;
    // 0 means a full table for the bit depth, for example 2 entries at 1 bit and 256 at 8 bits.
    uint32_t clrUsed = 0;
    uint32_t sizeImage = 0;
    uint32_t infoSize = 40;
    QList<QRgb> palette;     // written as given
    QByteArray pixels;       // written as given after the palette
    int64_t offBits = -1;    // -1: right after the palette
};

// BMP numbers are little-endian, so the bytes are put in that order whatever the machine uses.
void put16(QByteArray& b, uint16_t v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void put32(QByteArray& b, uint32_t v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// Builds the info header and palette first, because the file header in front of them states sizes
// that depend on their length.
QByteArray encode(const Bmp& s) {
    QByteArray body;
    put32(body, s.infoSize);
    put32(body, uint32_t(s.width));
    // A negative height keeps its bit pattern in the cast: -100 is written as 0xFFFFFF9C, which a
    // reader takes as a signed number meaning rows from top to bottom.
    put32(body, uint32_t(s.height));
    put16(body, 1);
    put16(body, s.bits);
    put32(body, s.compression);
    put32(body, s.sizeImage);
    put32(body, 2835);
    put32(body, 2835);
    put32(body, s.clrUsed);
    put32(body, 0);
    // Fills up longer headers with zeros. A stated size below 40 cuts nothing: all 40 bytes are
    // written and just the size field differs.
    while (body.size() < qsizetype(s.infoSize) && body.size() < 4096)
        body.append('\0');
    // Palette entries are stored as blue, green, red and a zero byte.
    for (QRgb c : s.palette) {
        body.append(char(qBlue(c)));
        body.append(char(qGreen(c)));
        body.append(char(qRed(c)));
        body.append('\0');
    }
    // The file header takes 14 bytes. With a 40-byte info header and no palette the pixels
    // therefore begin at 54; two palette entries move them to 62.
    const uint32_t off = s.offBits >= 0 ? uint32_t(s.offBits) : uint32_t(14 + body.size());
    QByteArray file("BM");
    // This size is counted from the real bytes, so it stays correct even when a test shortens the
    // pixels.
    put32(file, uint32_t(14 + body.size() + s.pixels.size()));
    put32(file, 0);
    put32(file, off);
    return file + body + s.pixels;
}

// The colour of pixel (x, y) of the test pictures.
QRgb shade(int x, int y) { return qRgb((x * 7) & 0xFF, (y * 13) & 0xFF, 128); }

// A 24-bit picture of shade(), bottom-up unless topDown.
Bmp picture24(int w, int h, bool topDown = false) {
    Bmp s;
    s.width = w;
    s.height = topDown ? -h : h;
    // Rows are padded to a multiple of 4 bytes. At width 5, 120 bits become 4 units of 32 bits, so
    // 16 bytes hold 15 bytes of colour. At width 200 a row takes exactly 600.
    const int stride = ((24 * w + 31) / 32) * 4;
    for (int row = 0; row < h; ++row) {
        // The first row in the file is the bottom one unless the height is negative, so y runs
        // backwards from h - 1.
        const int y = topDown ? row : h - 1 - row;
        QByteArray line;
        for (int x = 0; x < w; ++x) {
            line.append(char(qBlue(shade(x, y))));
            line.append(char(qGreen(shade(x, y))));
            line.append(char(qRed(shade(x, y))));
        }
        line.append(QByteArray(stride - line.size(), '\0'));
        s.pixels += line;
    }
    return s;
}

// An 8-bit RLE picture of w x h: each row two runs of colour 0 and 1.
Bmp pictureRle8(int w, int h) {
    Bmp s;
    s.width = w;
    s.height = h;
    s.bits = 8;
    s.compression = 1;
    s.clrUsed = 2;
    s.palette = {qRgb(255, 0, 0), qRgb(0, 0, 255)};
    for (int y = 0; y < h; ++y) {
        // A run is a count followed by a palette index: width 9 gives 4 pixels of colour 0, then 5
        // of colour 1. Widths below 2 do not work here, since a count of 0 introduces a control
        // code.
        s.pixels.append(char(w / 2)).append('\0');
        s.pixels.append(char(w - w / 2)).append('\1');
        s.pixels.append('\0').append('\0'); // end of line
    }
    s.pixels.append('\0').append('\1'); // end of bitmap
    // Taken last, when all codes are in. A 6 x 3 picture has 6 bytes per row and 2 for the end,
    // which makes 20.
    s.sizeImage = uint32_t(s.pixels.size());
    return s;
}

class LoadBitmapTest : public ::testing::Test {
protected:
    // With the default name each call replaces the previous file, so a path kept from an earlier
    // call then leads to the new content. The file is closed on return, before a loader opens it.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("p.bmp")) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // Loads into an image that already holds something, so that failures must empty it.
    int load(const QString& path, int w, int h, QImage& out) {
        out = QImage(3, 3, QImage::Format_RGB32);
        return Zilui_LoadBitmap(out, path, w, h);
    }
    QTemporaryDir m_dir;
};

TEST_F(LoadBitmapTest, ScaledToFitTheBoxWithItsAspectRatio) {
    const QString path = write(encode(picture24(200, 100)));
    struct Case {
        int boxW, boxH;
        QSize expected;
    };
    // The smaller of the two scale factors wins, and 0 sets no limit on that side. For 300 x 100
    // the factors are 1.5 and 1, so 200 x 100 stays; 400 x 400 enlarges by 2. For 1 x 1 the height
    // of 0.5 is raised to 1.
    const Case cases[] = {
        {100, 100, {100, 50}}, {0, 0, {200, 100}}, {50, 0, {50, 25}},  {0, 20, {40, 20}},
        {400, 400, {400, 200}}, {300, 100, {200, 100}}, {1, 1, {1, 1}}, // the height would be 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.boxW << " x " << c.boxH);
        QImage img;
        ASSERT_EQ(load(path, c.boxW, c.boxH, img), 1);
        EXPECT_EQ(img.size(), c.expected);
    }
    // Without scaling the colours must match exactly. Points at the corners reveal a picture that
    // was flipped or mirrored.
    QImage own;
    ASSERT_EQ(load(path, 0, 0, own), 1);
    for (QPoint p : {QPoint(0, 0), QPoint(199, 0), QPoint(17, 63), QPoint(199, 99)})
        EXPECT_EQ(own.pixel(p), shade(p.x(), p.y())) << p.x() << "," << p.y();
    QImage none;
    // A negative side is an error and not "no limit", and the image passed in must come back
    // empty.
    EXPECT_EQ(load(path, -1, 10, none), 0);
    EXPECT_TRUE(none.isNull());
}

TEST_F(LoadBitmapTest, PalettesRowOrdersAndRunLengths) {
    // Top-down rows.
    QImage img;
    ASSERT_EQ(load(write(encode(picture24(5, 4, true))), 0, 0, img), 1);
    // The points lie in the first and last rows, whose colours differ, so a picture loaded upside
    // down fails.
    EXPECT_EQ(img.pixel(4, 0), shade(4, 0));
    EXPECT_EQ(img.pixel(1, 3), shade(1, 3));

    // 8 bits with a two-colour table; the rows are padded to 4 bytes.
    Bmp p8;
    p8.width = 3;
    p8.height = 2;
    p8.bits = 8;
    // Two entries instead of 256 put the pixels at 62. A loader that ignored this count would look
    // for them far beyond the end.
    p8.clrUsed = 2;
    p8.palette = {qRgb(10, 20, 30), qRgb(200, 100, 0)};
    p8.pixels = QByteArray("\x01\x00\x01\x00\x00\x01\x00\x00", 8); // bottom row first
    ASSERT_EQ(load(write(encode(p8)), 0, 0, img), 1);
    // The bottom row holds the indexes 1, 0, 1 and the top row 0, 1, 0; the fourth byte of each is
    // padding.
    EXPECT_EQ(img.pixel(0, 1), qRgb(200, 100, 0));
    EXPECT_EQ(img.pixel(1, 1), qRgb(10, 20, 30));
    EXPECT_EQ(img.pixel(1, 0), qRgb(200, 100, 0));

    // 1 bit, full table.
    Bmp p1;
    p1.width = 9;
    p1.height = 1;
    p1.bits = 1;
    p1.palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    // The highest bit is the leftmost pixel. 0x80 sets pixel 0, and the second 0x80 sets pixel 8,
    // the first one of the next byte.
    p1.pixels = QByteArray("\x80\x80\x00\x00", 4);
    ASSERT_EQ(load(write(encode(p1)), 0, 0, img), 1);
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(8, 0), qRgb(255, 255, 255));

    ASSERT_EQ(load(write(encode(pictureRle8(6, 3))), 0, 0, img), 1);
    EXPECT_EQ(img.size(), QSize(6, 3));
    // In each row the first three pixels are red and the last three blue, so these two points
    // cover both runs as well as the first and last rows.
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(5, 2), qRgb(0, 0, 255));
}

TEST_F(LoadBitmapTest, DamagedHeadersAndShortFilesGiveNothing) {
    const QByteArray good = encode(picture24(200, 100));
    using Edit = std::function<void(Bmp&)>;
    struct Case {
        const char* what;
        Bmp bmp;
    };
    // Takes the picture by value, so an edit changes the copy and the base stays intact for the
    // following cases.
    auto with = [](Bmp s, const Edit& e) {
        e(s);
        return s;
    };
    const Bmp base = picture24(200, 100);
    // The limits have to be tested before any arithmetic that could overflow: INT32_MIN has no
    // positive counterpart in 32 bits. Run-length data says nothing about the size of the picture,
    // so 20 bytes claiming 16384 x 16384 need a limit on the pixels themselves.
    const Case cases[] = {
        {"pixels promised beyond the end", with(base, [](Bmp& s) { s.pixels.truncate(s.pixels.size() / 2); })},
        {"one row short", with(base, [](Bmp& s) { s.pixels.chop(600); })},
        {"height larger than the data", with(base, [](Bmp& s) { s.height = 101; })},
        {"absurd width", with(base, [](Bmp& s) { s.width = 1000000; })},
        {"absurd height", with(base, [](Bmp& s) { s.height = 70000; })},
        {"smallest height", with(base, [](Bmp& s) { s.height = INT32_MIN; })},
        {"zero width", with(base, [](Bmp& s) { s.width = 0; })},
        {"negative width", with(base, [](Bmp& s) { s.width = -200; })},
        {"zero height", with(base, [](Bmp& s) { s.height = 0; })},
        {"JPEG compression", with(base, [](Bmp& s) { s.compression = 4; })},
        {"PNG compression", with(base, [](Bmp& s) { s.compression = 5; })},
        {"unknown compression", with(base, [](Bmp& s) { s.compression = 0x7FFF; })},
        {"run lengths on 24 bits", with(base, [](Bmp& s) { s.compression = 1; })},
        {"bit fields on 24 bits", with(base, [](Bmp& s) { s.compression = 3; })},
        {"13 bits", with(base, [](Bmp& s) { s.bits = 13; })},
        {"0 bits", with(base, [](Bmp& s) { s.bits = 0; })},
        {"core header", with(base, [](Bmp& s) { s.infoSize = 12; })},
        {"header longer than any", with(base, [](Bmp& s) { s.infoSize = 2000; })},
        {"pixel offset beyond the end", with(base, [](Bmp& s) { s.offBits = 1 << 30; })},
        {"run lengths beyond the end", with(pictureRle8(6, 3), [](Bmp& s) { s.sizeImage += 100; })},
        {"run lengths without a size", with(pictureRle8(6, 3), [](Bmp& s) { s.sizeImage = 0; })},
        {"run lengths of an absurd picture", with(pictureRle8(6, 3), [](Bmp& s) { s.width = s.height = 16384; })},
        {"run lengths top-down", with(pictureRle8(6, 3), [](Bmp& s) { s.height = -3; })},
        {"palette beyond the end", with(base, [](Bmp& s) {
             // Sixteen pixels would easily fit into the 100 bytes. What does not fit is the full
             // table of 256 entries, 1024 bytes, which the count of 0 calls for.
             s.bits = 8;
             s.pixels = QByteArray(100, '\0');
             s.width = s.height = 4;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage img;
        EXPECT_EQ(load(write(encode(c.bmp)), 100, 100, img), 0);
        EXPECT_TRUE(img.isNull());
    }

    // No bytes, the file header alone, one byte less than both headers together (54), and a
    // complete file with the wrong signature.
    for (const QByteArray& bytes : {QByteArray(), good.left(14), good.left(53), QByteArray("MB") + good.mid(2)}) {
        QImage img;
        EXPECT_EQ(load(write(bytes), 0, 0, img), 0) << bytes.size();
        EXPECT_TRUE(img.isNull());
    }
}

TEST_F(LoadBitmapTest, OnlyRegularFilesOfBoundedSize) {
    QImage img;
    EXPECT_EQ(load(m_dir.filePath(QStringLiteral("missing.bmp")), 0, 0, img), 0);
    EXPECT_TRUE(img.isNull());
    // A directory exists and has a name like any other, but it is not a regular file.
    EXPECT_EQ(load(m_dir.path(), 0, 0, img), 0);
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.bmp"));
    // An ordinary open for reading waits on a pipe until somebody writes to it. Nobody does here,
    // so a loader that opened it that way would hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(load(fifo, 0, 0, img), 0) << "a pipe is refused without blocking";

    // A file larger than 64 MiB (sparse) is refused before it is read.
    const QString big = write(encode(picture24(4, 4)), QStringLiteral("big.bmp"));
    QFile f(big);
    // One byte over the limit. The picture at the front is a valid 4 x 4 one, so the size of the
    // file is the sole reason for refusal.
    ASSERT_TRUE(f.resize((qint64(64) << 20) + 1));
    EXPECT_EQ(load(big, 0, 0, img), 0);
    EXPECT_TRUE(img.isNull());
}

// Every cut of valid files and random damage to their headers: no crash and no read outside
// the data (AddressSanitizer builds), and a success only with a sane image.
TEST_F(LoadBitmapTest, CutAndScrambledFilesNeverReadOutside) {
    // The fixed seed repeats the same damage in every run, so a failure can be reproduced.
    QRandomGenerator rng(20);
    for (const QByteArray& good : {encode(picture24(7, 5)), encode(pictureRle8(9, 4)), encode(picture24(3, 3, true))}) {
        // Goes through each shorter length from 0 to one byte less than the file. Even a single
        // missing byte at the end must be refused.
        for (qsizetype n = 0; n < good.size(); ++n) {
            QImage img;
            EXPECT_EQ(load(write(good.left(n)), 0, 0, img), 0) << n;
        }
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes = good;
            // One to four bytes are replaced among the first 70. That covers both headers and, in
            // the run-length file, also the palette and the first few codes.
            const int flips = 1 + rng.bounded(4);
            for (int i = 0; i < flips; ++i)
                bytes[rng.bounded(std::min<int>(bytes.size(), 70))] = char(rng.bounded(256));
            QImage img;
            // Random damage may hit a harmless field, so both results are allowed. The image must
            // agree with the result: filled on 1, empty on 0.
            if (load(write(bytes), 0, 0, img) == 1) {
                EXPECT_FALSE(img.isNull());
                // 2 to the power of 26 is 67108864 pixels, a quarter of the 16384 x 16384 that the
                // test of damaged headers expects to be refused.
                EXPECT_LE(qint64(img.width()) * img.height(), qint64(1) << 26);
            } else {
                EXPECT_TRUE(img.isNull());
            }
        }
    }
}

} // namespace
