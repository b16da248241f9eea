// Gravelin converts TIFF files into Windows bitmaps: the bitmap (read by Qt's own reader) has
// the pixels libtiff's own decoder gives for the TIFF; broken input leaves no bitmap.

#include "image/qn_image.h"
#include "platform/run_program.h"
#include "tests/support/test_env.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kGravWidth = 61;
constexpr int kGravHeight = 37;

plat::ProgramRun runGravelin(const QString& source, const QString& target) {
    return plat::runProgram(QStringLiteral(TVAN_GRAVELIN), {source, target}, 60'000);
}

// The TIFF as libtiff decodes it: 0xAARRGGBB per pixel, top row first.
std::vector<uint32_t> decodeTiff(const QString& path, int& width, int& height, int stopOnError = 0) {
    std::vector<uint32_t> out;
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif) return out;
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    std::vector<uint32_t> raster(size_t(w) * h);
    if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, stopOnError)) {
        out = std::move(raster);
        width = int(w), height = int(h);
    }
    TIFFClose(tif);
    return out;
}

// Counts the pixels of the bitmap that differ from the TIFF's; -1 when sizes differ or a file
// does not read.
long long differingPixels(const QString& tiff, const QString& bmp) {
    int w = 0, h = 0;
    const std::vector<uint32_t> ref = decodeTiff(tiff, w, h);
    QImage img(bmp, "BMP");
    if (ref.empty() || img.isNull() || img.width() != w || img.height() != h) return -1;
    img = img.convertToFormat(QImage::Format_RGB32);
    long long bad = 0;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t t = ref[size_t(y) * w + x];
            const QRgb b = row[x];
            if (qRed(b) != int(TIFFGetR(t)) || qGreen(b) != int(TIFFGetG(t)) || qBlue(b) != int(TIFFGetB(t))) ++bad;
        }
    }
    return bad;
}

// The same count against the program's own image library, a decoder of its own: bilevel
// images as set (white) or clear pixels, others as colours within 1.
long long differingFromImageLibrary(const QString& tiff, const QString& bmp) {
    std::unique_ptr<CqnImage> ref(CqnImage::_Load(tiff));
    QImage img(bmp, "BMP");
    if (!ref || img.isNull() || int(ref->GetWidth()) != img.width() || int(ref->GetHeight()) != img.height()) return -1;
    img = img.convertToFormat(QImage::Format_RGB32);
    const bool mono = ref->GetType() == kQnImgMono;
    const QImage colours = mono ? QImage() : static_cast<CqnImgDIB&>(*ref).toQImage().convertToFormat(QImage::Format_RGB32);
    long long bad = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb b = img.pixel(x, y);
            if (mono) {
                bad += (qRed(b) >= 128) != (ref->GetPixel(unsigned(x), unsigned(y)) == 1) ? 1 : 0;
            } else {
                const QRgb r = colours.pixel(x, y);
                bad += (std::abs(qRed(b) - qRed(r)) > 1 || std::abs(qGreen(b) - qGreen(r)) > 1 ||
                        std::abs(qBlue(b) - qBlue(r)) > 1)
                           ? 1
                           : 0;
            }
        }
    return bad;
}

struct TiffKind {
    const char* name;
    uint16_t compression;
    uint16_t bps, spp, photometric;
};

bool bitAt(int x, int y) { return ((x * 3 + y * 5) % 7 == 0) || (x > 40 && y < 10); }

// A small TIFF of the kind with a pattern in every row, in strips of 8 rows.
bool writeFixture(const QString& path, const TiffKind& k) {
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(kGravWidth));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(kGravHeight));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, k.bps);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, k.spp);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, k.photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, k.compression);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(8));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 200.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 200.0f);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (k.compression == COMPRESSION_CCITTFAX3) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
    std::vector<uint16_t> r(256), g(256), b(256);
    if (k.photometric == PHOTOMETRIC_PALETTE) {
        for (int i = 0; i < 256; ++i) {
            r[i] = uint16_t(i * 257), g[i] = uint16_t((255 - i) * 257), b[i] = uint16_t(((i * 7) & 255) * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    const tmsize_t scan = TIFFScanlineSize(tif);
    std::vector<uint8_t> line(static_cast<size_t>(scan));
    bool ok = true;
    for (int y = 0; y < kGravHeight && ok; ++y) {
        std::fill(line.begin(), line.end(), 0);
        for (int x = 0; x < kGravWidth; ++x) {
            if (k.bps == 1) {
                if (bitAt(x, y)) line[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            } else if (k.spp == 3) {
                line[size_t(3 * x)] = uint8_t(x * 4), line[size_t(3 * x + 1)] = uint8_t(y * 6);
                line[size_t(3 * x + 2)] = uint8_t(x ^ (y * 3));
            } else {
                line[size_t(x)] = uint8_t(x * 7 + y * 13);
            }
        }
        ok = TIFFWriteScanline(tif, line.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

const TiffKind kGravKinds[] = {
    {"bilevel-g3", COMPRESSION_CCITTFAX3, 1, 1, PHOTOMETRIC_MINISWHITE},
    {"bilevel-g4", COMPRESSION_CCITTFAX4, 1, 1, PHOTOMETRIC_MINISWHITE},
    {"bilevel-packbits", COMPRESSION_PACKBITS, 1, 1, PHOTOMETRIC_MINISBLACK},
    {"bilevel-lzw", COMPRESSION_LZW, 1, 1, PHOTOMETRIC_MINISWHITE},
    {"bilevel-raw", COMPRESSION_NONE, 1, 1, PHOTOMETRIC_MINISBLACK},
    {"grey8-lzw", COMPRESSION_LZW, 8, 1, PHOTOMETRIC_MINISBLACK},
    {"grey8-packbits", COMPRESSION_PACKBITS, 8, 1, PHOTOMETRIC_MINISWHITE},
    {"palette8-packbits", COMPRESSION_PACKBITS, 8, 1, PHOTOMETRIC_PALETTE},
    {"rgb8-lzw", COMPRESSION_LZW, 8, 3, PHOTOMETRIC_RGB},
    {"rgb8-raw", COMPRESSION_NONE, 8, 3, PHOTOMETRIC_RGB},
};

TEST(GravelinConvert, FixtureBitmapsHoldTheTiffPixels) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const TiffKind& k : kGravKinds) {
        SCOPED_TRACE(k.name);
        const QString tiff = dir.filePath(QString::fromLatin1(k.name) + QStringLiteral(".tif"));
        const QString bmp = dir.filePath(QString::fromLatin1(k.name) + QStringLiteral(".bmp"));
        ASSERT_TRUE(writeFixture(tiff, k));
        const plat::ProgramRun run = runGravelin(tiff, bmp);
        ASSERT_TRUE(run.succeeded()) << run.errText.constData();
        EXPECT_EQ(differingPixels(tiff, bmp), 0);
        EXPECT_EQ(differingFromImageLibrary(tiff, bmp), 0);
    }
}

TEST(GravelinConvert, CorpusBitmapsHoldTheTiffPixels) {
    const QString corpus = tvtest::corpusDir();
    if (corpus.isEmpty() || !QDir(corpus + QStringLiteral("/images")).exists()) GTEST_SKIP() << "no image corpus";
    const QFileInfoList files =
        QDir(corpus + QStringLiteral("/images")).entryInfoList({QStringLiteral("*.tif"), QStringLiteral("*.tiff")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QFileInfo& f : files) {
        SCOPED_TRACE(f.fileName().toStdString());
        const QString bmp = dir.filePath(f.completeBaseName() + QStringLiteral(".bmp"));
        const plat::ProgramRun run = runGravelin(f.absoluteFilePath(), bmp);
        int w = 0, h = 0;
        // A file libtiff does not decode whole gives no bitmap.
        if (decodeTiff(f.absoluteFilePath(), w, h, 1).empty()) {
            EXPECT_FALSE(run.succeeded());
            EXPECT_FALSE(QFileInfo::exists(bmp));
            continue;
        }
        ASSERT_TRUE(run.succeeded()) << run.errText.constData();
        EXPECT_EQ(differingPixels(f.absoluteFilePath(), bmp), 0);
        QFile::remove(bmp);
    }
}

// Cut or damaged files, and calls without a usable source, end with a non-zero code; an
// existing target keeps its bytes and no other file appears.
TEST(GravelinConvert, BrokenInputLeavesNoBitmap) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("good.tif"));
    ASSERT_TRUE(writeFixture(good, kGravKinds[1]));
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    in.close();
    struct Case {
        const char* name;
        std::function<QByteArray()> content; // null: no source file at all
    };
    const Case cases[] = {
        {"cut at a quarter", [&] { return bytes.left(bytes.size() / 4); }},
        {"cut before the last byte", [&] { return bytes.left(bytes.size() - 1); }},
        {"header only", [&] { return bytes.left(8); }},
        {"empty", [] { return QByteArray(); }},
        {"directory past the end",
         [&] {
             QByteArray b = bytes;
             b[4] = char(0xF0), b[5] = char(0xFF), b[6] = char(0xFF), b[7] = char(0x7F);
             return b;
         }},
        {"not a TIFF", [] { return QByteArray("plain text, not an image\n"); }},
        {"missing", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString src = dir.filePath(QStringLiteral("bad.tif"));
        QFile::remove(src);
        if (c.content) {
            QFile out(src);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.content());
            out.close();
        }
        const QString target = dir.filePath(QStringLiteral("out.bmp"));
        QFile::remove(target);
        // A fresh target, as the placement makes it.
        {
            QFile t(target);
            ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        }
        const plat::ProgramRun run = runGravelin(src, target);
        EXPECT_EQ(run.end, plat::ProgramRun::End::Exited);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_EQ(QFileInfo(target).size(), 0);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.content ? 3 : 2);
    }
}

TEST(GravelinConvert, WrongArgumentsAreRefused) {
    QTemporaryDir dir;
    const QString tiff = dir.filePath(QStringLiteral("a.tif"));
    ASSERT_TRUE(writeFixture(tiff, kGravKinds[5]));
    const QString prog = QStringLiteral(TVAN_GRAVELIN);
    for (const QStringList& args : {QStringList{}, QStringList{tiff}, QStringList{tiff, dir.filePath("x.bmp"), "extra"}}) {
        const plat::ProgramRun run = plat::runProgram(prog, args, 30'000);
        EXPECT_EQ(run.end, plat::ProgramRun::End::Exited);
        EXPECT_NE(run.exitCode, 0);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.bmp"))));
}

} // namespace
