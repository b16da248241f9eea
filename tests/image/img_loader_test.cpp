// Image files: kinds, the BMP readers, TIFF and JPEG streams over the file class, the loading
// and saving dispatch, and the image corpus checked against independent decoders.

#include "image/qn_image.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "tests/support/test_env.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;

// Stores v low byte first, as BMP headers need: 0x1234 becomes 34 12. Indexing is unchecked, so at
// + 1 must lie inside b.
void ldPut16(Bytes& b, size_t at, uint16_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); }
// Low byte first whatever the host's byte order. Signed fields go through a cast to uint32_t, so a
// height of -100 is stored as 9C FF FF FF.
void ldPut32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Recipe for ldMakeBmp. The defaults give a file of 62 bytes: 14 + 40 of headers, no palette and
// two rows of 4 bytes. The number of colours is not written into the header, so tests that load a
// palette bitmap fill in the full 2, 16 or 256 entries.
struct BmpSpec {
    int32_t width = 4, height = 2;
    uint16_t bits = 8;
    uint32_t compression = 0;
    bool core = false;          // 12-byte header with 3-byte colour entries
    std::vector<uint32_t> colours; // 0xRRGGBB
    int32_t ppm = 0;
    std::function<uint8_t(int x, int y)> pixel; // palette index or grey, y from the top
};

// A BMP file written by the test itself.
Bytes ldMakeBmp(const BmpSpec& s) {
    const size_t info = s.core ? 12 : 40;
    const size_t entry = s.core ? 3 : 4;
    // BMP rows are padded to a multiple of 4 bytes. Width 5 at 4 bits is 20 bits, (20 + 31) / 32 =
    // 1 word, so 4 bytes; width 3 at 24 bits is 72 bits and takes 12 bytes.
    const size_t stride = ((size_t(s.width) * s.bits + 31) / 32) * 4;
    const size_t rows = size_t(std::abs(s.height));
    // The pixels follow straight after the palette. A core header with 16 entries puts them at 14
    // + 12 + 48 = 74, and this is the value stored at byte 10.
    const size_t off = 14 + info + entry * s.colours.size();
    Bytes b(off + stride * rows, 0);
    b[0] = 'B', b[1] = 'M';
    ldPut32(b, 2, uint32_t(b.size()));
    ldPut32(b, 10, uint32_t(off));
    ldPut32(b, 14, uint32_t(info));
    // The core header holds width and height in 16 bits, so the planes and bit count fields sit at
    // 22 and 24 instead of 26 and 28. It has no compression or resolution fields, and
    // s.compression and s.ppm are ignored.
    if (s.core) {
        ldPut16(b, 18, uint16_t(s.width));
        ldPut16(b, 20, uint16_t(s.height));
        ldPut16(b, 22, 1);
        ldPut16(b, 24, s.bits);
    } else {
        ldPut32(b, 18, uint32_t(s.width));
        ldPut32(b, 22, uint32_t(s.height));
        ldPut16(b, 26, 1);
        ldPut16(b, 28, s.bits);
        ldPut32(b, 30, s.compression);
        ldPut32(b, 38, uint32_t(s.ppm));
        ldPut32(b, 42, uint32_t(s.ppm));
    }
    for (size_t i = 0; i < s.colours.size(); ++i) {
        uint8_t* e = b.data() + 14 + info + entry * i;
        // Palette entries are stored blue, green, red. In a 40-byte header file the fourth byte of
        // each entry keeps the zero it got when b was created.
        e[0] = uint8_t(s.colours[i]), e[1] = uint8_t(s.colours[i] >> 8), e[2] = uint8_t(s.colours[i] >> 16);
    }
    for (size_t r = 0; r < rows; ++r) {
        uint8_t* row = b.data() + off + r * stride;
        const int y = int(rows - 1 - r);
        for (int x = 0; x < s.width; ++x) {
            const uint8_t v = s.pixel ? s.pixel(x, y) : uint8_t(x + y);
            // The leftmost pixel goes into the highest bits, so x = 9 at one bit is bit 6 of byte
            // 1. Packed pixels are ORed in, which works because b starts zeroed; at 24 bits one
            // value fills all three channels and gives a grey.
            if (s.bits == 1) row[x / 8] |= uint8_t((v & 1) << (7 - x % 8));
            else if (s.bits == 4) row[x / 2] |= uint8_t((x & 1) ? (v & 15) : (v & 15) << 4);
            else if (s.bits == 8) row[x] = v;
            else if (s.bits == 24) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
        }
    }
    return b;
}

// Tests pass temporaries here, as in ldMem(ldMakeBmp(core)), so they depend on the returned file
// not needing b once the statement has ended.
plat::CMemFile ldMem(const Bytes& b) { return plat::CMemFile(b.data(), UINT(b.size())); }

// Puts n filler bytes in front of b to imitate a picture embedded in a larger file. The filler is
// not zero and matches no image signature, so a reader that starts at position 0 instead of n
// cannot succeed by accident.
Bytes ldPrefixed(const Bytes& b, size_t n) {
    Bytes out(n, 0xA5);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Recipe for ldMakeTiff. The default is a 6 by 3 grey picture in strips of two rows, so the second
// strip is short and holds one row.
struct TiffSpec {
    uint32_t width = 6, length = 3;
    uint16_t bps = 8, spp = 1, photometric = PHOTOMETRIC_MINISBLACK, compression = COMPRESSION_NONE;
    // When set, the length must be 3 * 2^bps, because libtiff reads 2^bps values from each of the
    // three arrays: 768 values for 8 bits, 6 for one bit.
    std::vector<uint16_t> map; // red, green, blue arrays one after the other
    float xres = 0;            // 0: no resolution tags
    uint16_t unit = RESUNIT_INCH;
    uint32_t rowsPerStrip = 2;
    std::function<uint8_t(uint32_t x, uint32_t y, uint16_t s)> sample;
};

// A TIFF file written with libtiff by the test itself.
Bytes ldMakeTiff(const TiffSpec& s) {
    // libtiff writes to a named file here, so the picture goes through a temporary folder that is
    // deleted on return. The bytes are therefore copied out before the function ends.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("t.tif")));
    TIFF* t = TIFFOpen(path.constData(), "w");
    // A fatal ASSERT needs a function returning void, and this one returns bytes, so a failed open
    // is recorded without stopping here.
    EXPECT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, s.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, s.length);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, s.bps);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, s.spp);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, s.photometric);
    TIFFSetField(t, TIFFTAG_COMPRESSION, s.compression);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, s.rowsPerStrip);
    // RGB accounts for three samples. The fourth has to be declared as an extra sample, here alpha
    // that is not multiplied into the colours.
    if (s.spp == 4) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (!s.map.empty()) {
        const size_t n = s.map.size() / 3;
        TIFFSetField(t, TIFFTAG_COLORMAP, s.map.data(), s.map.data() + n, s.map.data() + 2 * n);
    }
    if (s.xres > 0) {
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, s.unit);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, double(s.xres));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, double(s.xres));
    }
    // Must come after the tags above, since libtiff works the line size out from width, depth,
    // samples and planar layout.
    const tmsize_t scan = TIFFScanlineSize(t);
    std::vector<uint8_t> row(size_t(scan) + 8);
    for (uint32_t y = 0; y < s.length; ++y) {
        // Depths below 8 bits are ORed into the row, so bits left from the previous line would
        // show up in this one.
        std::fill(row.begin(), row.end(), 0);
        for (uint32_t x = 0; x < s.width; ++x)
            for (uint16_t k = 0; k < s.spp; ++k) {
                const uint8_t v = s.sample ? s.sample(x, y, k) : uint8_t(x * 40 + y * 7 + k * 60);
                // Samples of one pixel lie side by side: with three samples, x = 2 and k = 1 give
                // index 7. The packing below counts in samples, not pixels.
                const uint32_t i = x * s.spp + k;
                // The first sample takes the highest bits of a byte. A 16-bit sample gets the same
                // byte in both halves, so its value is v * 257 in either byte order.
                if (s.bps == 1) row[i / 8] |= uint8_t((v & 1) << (7 - i % 8));
                else if (s.bps == 2) row[i / 4] |= uint8_t((v & 3) << (6 - 2 * (i % 4)));
                else if (s.bps == 4) row[i / 2] |= uint8_t((i & 1) ? (v & 15) : (v & 15) << 4);
                else if (s.bps == 8) row[i] = v;
                else if (s.bps == 16) row[2 * i] = row[2 * i + 1] = v;
            }
        TIFFWriteScanline(t, row.data(), y, 0);
    }
    // Closing writes out the last strip and the tag directory, so the file can be read back only
    // after this call.
    TIFFClose(t);
    QFile f(dir.filePath(QStringLiteral("t.tif")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    return Bytes(all.begin(), all.end());
}

// Runs fn on a TIFF read back from bytes with libtiff.
void ldWithTiff(const Bytes& bytes, const std::function<void(TIFF*)>& fn) {
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("r.tif"));
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    // Closing flushes Qt's write buffer; otherwise libtiff could open a file that is still short.
    f.close();
    TIFF* t = TIFFOpen(QFile::encodeName(p).constData(), "r");
    ASSERT_NE(t, nullptr);
    // An ASSERT that fails inside fn returns from fn alone, so the TIFF is still closed and the
    // calling test carries on after ldWithTiff.
    fn(t);
    TIFFClose(t);
}

// Returns 0xRRGGBB with the palette looked up and the alpha byte masked off; y counts from the
// top. The whole picture is converted on each call, which is fine for single probes but slow in
// loops over large images.
uint32_t ldPixelRgb(const CqnImgDIB& img, int x, int y) {
    const QImage q = img.toQImage();
    return q.pixel(x, y) & 0xFFFFFF;
}

// Message boxes are answered and counted.
class Loaders : public ::testing::Test {
protected:
    tvtest::MessageBoxRecorder boxes{IDOK};
};

} // namespace

// Works on names alone, with no files behind them. Case does not matter, the last extension
// decides ("c.tar.gz" gives 0), and a dot in a folder name does not count, so "dir.tif/x" has no
// kind.
TEST(ImageKinds, KindsByExtension) {
    struct Case {
        const char* name;
        int kind;
    };
    for (const Case& c : {Case{"a.TIFF", 102}, Case{"a.tif", 102}, Case{"b.Jpeg", 103}, Case{"b.jpg", 103},
                          Case{"c.tar.gz", 0}, Case{"noext", 0}, Case{"d.pdf", 105}, Case{"e.trc", 100},
                          Case{"f.BMP", 101}, Case{"f.dib", 101}, Case{"g.gif", 104}, Case{"dir.tif/x", 0},
                          Case{"", 0}})
        EXPECT_EQ(CqnImage::_GetBmpFileType(QString::fromUtf8(c.name)), c.kind) << c.name;
}

TEST_F(Loaders, MonoProbeAndDispatch) {
    QTemporaryDir dir;
    // Writes b under name and returns the full path. The QFile is destroyed on return, which
    // closes and flushes it before the path is used.
    auto write = [&](const char* name, const Bytes& b) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(b.data()), qint64(b.size()));
        return f.fileName();
    };
    BmpSpec colour;
    colour.bits = 24;
    BmpSpec mono;
    mono.bits = 1;
    mono.colours = {0x000000, 0xFFFFFF};
    TiffSpec bilevel;
    bilevel.bps = 1;
    bilevel.photometric = PHOTOMETRIC_MINISWHITE;
    struct Case {
        QString path;
        int mono, kind;
    };
    // The .trc and .gif files are never created, so their answers must come from the extension.
    // The TIFF cases need the content: a broken or missing one gives kind 0. The broken one ends
    // after 6 bytes, inside the 8-byte header. Later lines pick entries by index, so the order
    // matters.
    const std::vector<Case> cases = {
        {write("c.bmp", ldMakeBmp(colour)), 0, 101},
        {write("m.bmp", ldMakeBmp(mono)), 1, 101},
        {dir.filePath(QStringLiteral("absent.trc")), 1, 100},
        {dir.filePath(QStringLiteral("x.gif")), 0, 104},
        {write("b.tif", ldMakeTiff(bilevel)), 1, 102},
        {write("g.tif", ldMakeTiff(TiffSpec{})), 0, 102},
        {write("broken.tif", Bytes{'I', 'I', 42, 0, 1, 2}), 0, 0},
        {dir.filePath(QStringLiteral("missing.tif")), 0, 0},
    };
    for (const Case& c : cases) {
        // A value that is no valid kind, so the check for 0 below proves that the probe wrote its
        // result.
        int kind = -5;
        EXPECT_EQ(CqnImage::_IsMonoImage(c.path, &kind), c.mono) << c.path.toStdString();
        EXPECT_EQ(kind, c.kind) << c.path.toStdString();
    }
    // The damaged TIFF was reported once, with the image-format message.
    ASSERT_FALSE(boxes.requests().empty());
    EXPECT_EQ(boxes.requests().front().text, QStringLiteral("ｲﾒｰｼﾞﾌｧｲﾙ・ﾌｫｰﾏｯﾄｴﾗｰ"));
    EXPECT_EQ(boxes.requests().size(), 1u);
    // Entry 1 is the one-bit BMP and must arrive as the mono type 100; entry 5, the 8-bit grey
    // TIFF, as type 102. The returned pointer is owned by the caller, hence the unique_ptr.
    std::unique_ptr<CqnImage> m(CqnImage::_Load(cases[1].path));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetType(), 100);
    std::unique_ptr<CqnImage> g(CqnImage::_Load(cases[5].path));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetType(), 102);
    EXPECT_EQ(CqnImage::_Load(cases[3].path), nullptr);
    // The kind passed in decides which reader runs: valid BMP bytes are refused as kind 104 and
    // also as JPEG, 103. The rewind in between makes both calls start at the first byte.
    plat::CMemFile any = ldMem(ldMakeBmp(colour));
    EXPECT_EQ(CqnImage::_Load(any, 104, 0), nullptr);
    any.SeekToBegin();
    EXPECT_EQ(CqnImage::_Load(any, 103, 1), nullptr);
    // A folder or a pipe under an image name is refused without blocking.
    EXPECT_EQ(CqnImage::_Load(dir.path() + QStringLiteral("/sub.bmp")), nullptr);
    // The same path is tried twice, first while nothing exists there and then as a folder.
    QDir(dir.path()).mkdir(QStringLiteral("sub.bmp"));
    EXPECT_EQ(CqnImage::_Load(dir.path() + QStringLiteral("/sub.bmp")), nullptr);
}

TEST_F(Loaders, BmpReadersFollowTheHeader) {
    // 12-byte core header, 4 bits: 16 entries built from 3-byte triples.
    BmpSpec core;
    core.core = true;
    core.bits = 4;
    core.width = 5;
    // Entry i is the grey with i in the high digit of each channel, so entry 3 is 0x303030 and a
    // wrong entry size or channel order shows up at once.
    for (uint32_t i = 0; i < 16; ++i) core.colours.push_back(i * 0x101010u);
    CqnImgDIB img;
    plat::CMemFile f = ldMem(ldMakeBmp(core));
    ASSERT_EQ(img.LoadDIB(f), 1);
    EXPECT_EQ(img.GetColorCount(), 16);
    EXPECT_EQ(img.GetColor(3), 0x303030u);
    EXPECT_EQ(ldPixelRgb(img, 4, 1), 0x505050u); // index 4 + 1
    EXPECT_EQ(img.GetDPI_X(), 50.0f);
    // The pixels per metre give the resolution, as for one-bit bitmaps; none gives 50.
    for (const int32_t ppm : {11811, 3937, 0}) {
        BmpSpec res;
        res.bits = 24;
        res.width = 3;
        res.ppm = ppm;
        plat::CMemFile rf = ldMem(ldMakeBmp(res));
        CqnImgDIB r;
        ASSERT_EQ(r.LoadDIB(rf), 1) << ppm;
        // Resolution is kept in dots per centimetre: 11811 pixels per metre are 118.11, which is
        // 300 per inch. A header value of 0 falls back to 50.
        const float dpc = ppm ? float(ppm / 100.0) : 50.0f;
        EXPECT_FLOAT_EQ(r.GetDPI_X(), dpc) << ppm;
        EXPECT_FLOAT_EQ(r.GetDPI_Y(), dpc) << ppm;
        // The logical width is in millimetres: 3 pixels at 118.11 per centimetre are 3 * 10 /
        // 118.11, about 0.254.
        EXPECT_NEAR(r.GetLogWidth(), 3 * 10.0 / dpc, 1e-9) << ppm;
    }
    // Embedded at offset 1000 of a larger file.
    BmpSpec pal;
    // Each index appears in green alone. Pixel (3, 1) has the default index 3 + 1 = 4, which gives
    // 0x000400.
    for (uint32_t i = 0; i < 256; ++i) pal.colours.push_back(i << 8);
    const Bytes plain = ldMakeBmp(pal);
    plat::CMemFile e = ldMem(ldPrefixed(plain, 1000));
    // Loading begins at the current position. The pixel offset in the header, 14 + 40 + 1024 =
    // 1078, counts from the bitmap's own start, so the reader has to add 1000 to it.
    e.Seek(1000, plat::CFile::begin);
    CqnImgDIB emb;
    ASSERT_EQ(emb.LoadDIB(e), 1);
    EXPECT_EQ(ldPixelRgb(emb, 3, 1), 0x000400u);
    // Refused: top-down, compressed, empty, bits beyond the end, other header sizes.
    struct Bad {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    // Each entry breaks one property of the 1086-byte bitmap in plain; the offsets are those of
    // the 40-byte header. "huge" claims 3.6 billion pixel bytes, more than a signed 32-bit size
    // holds, and "cut" lacks just the last byte of the last row.
    const std::vector<Bad> bad = {
        {"height -100", [](Bytes& b) { ldPut32(b, 22, uint32_t(-100)); }},
        {"compression 1", [](Bytes& b) { ldPut32(b, 30, 1); }},
        {"width 0", [](Bytes& b) { ldPut32(b, 18, 0); }},
        {"width -4", [](Bytes& b) { ldPut32(b, 18, uint32_t(-4)); }},
        {"height 0", [](Bytes& b) { ldPut32(b, 22, 0); }},
        {"huge", [](Bytes& b) { ldPut32(b, 18, 60000), ldPut32(b, 22, 60000); }},
        {"bits offset beyond", [](Bytes& b) { ldPut32(b, 10, 1u << 30); }},
        {"header 108", [](Bytes& b) { ldPut32(b, 14, 108); }},
        {"signature", [](Bytes& b) { b[1] = 'A'; }},
        {"bit count 2", [](Bytes& b) { ldPut16(b, 28, 2); }},
        {"cut", [](Bytes& b) { b.resize(b.size() - 1); }},
    };
    for (const Bad& c : bad) {
        Bytes b = plain;
        c.damage(b);
        plat::CMemFile m = ldMem(b);
        // A fresh object for every case, so IsValid shows that a refused load leaves no half-built
        // picture behind. The second reader gets its own file so that it too starts at position 0.
        CqnImgDIB d;
        EXPECT_EQ(d.LoadDIB(m), 0) << c.name;
        EXPECT_EQ(d.IsValid(), 0) << c.name;
        plat::CMemFile m2 = ldMem(b);
        CqnImgMono mm;
        EXPECT_EQ(mm.LoadMonoDIB(m2), 0) << c.name;
        EXPECT_EQ(mm.IsValid(), 0) << c.name;
    }
}

TEST_F(Loaders, MonoBmpPolarityAndResolution) {
    for (bool whiteFirst : {false, true}) {
        BmpSpec s;
        s.bits = 1;
        s.width = 19;
        s.height = 3;
        s.colours = whiteFirst ? std::vector<uint32_t>{0xFFFFFF, 0x000000} : std::vector<uint32_t>{0x000000, 0xFFFFFF};
        s.ppm = whiteFirst ? 3937 : 0;
        // Black where x < 5 on every row.
        const uint8_t black = whiteFirst ? 1 : 0;
        // Returns the palette index that means black in this file: 1 when white comes first,
        // otherwise 0. The picture is thus the same in both runs while the stored bits are
        // opposite.
        s.pixel = [black](int x, int) { return x < 5 ? black : uint8_t(1 - black); };
        plat::CMemFile f = ldMem(ldMakeBmp(s));
        CqnImgMono img;
        ASSERT_EQ(img.LoadMonoDIB(f), 1);
        // In a loaded mono image 0 is black and 1 is white whatever the palette order was, so the
        // reader has to look at the colours and not just copy bits.
        EXPECT_EQ(img._GetPixel(2, 1), 0) << whiteFirst;
        EXPECT_EQ(img._GetPixel(10, 1), 1) << whiteFirst;
        EXPECT_NEAR(img.GetDPI_X(), whiteFirst ? 39.37 : 50.0, 1e-4);
    }
}

TEST_F(Loaders, TiffPalettesGreysAndDepths) {
    // Palette with 8-bit values in the map, and with full 16-bit values.
    for (bool wide : {false, true}) {
        TiffSpec s;
        s.photometric = PHOTOMETRIC_PALETTE;
        s.map.assign(3 * 256, 0);
        // Fills the red array, which comes first in the map. The narrow map holds values up to
        // 255, as some writers store them; the wide one spreads them over 16 bits, where 257
        // stands for 1.
        for (int i = 0; i < 256; ++i) s.map[size_t(i)] = uint16_t(wide ? (i == 1 ? 257 : i * 257) : i);
        // Index 256 + 7 is green of entry 7. Its red is 7, so the colour must come out as 0x07C800
        // from 200, or as 0x07FF00 from 65535.
        s.map[256 + 7] = uint16_t(wide ? 65535 : 200);
        s.sample = [](uint32_t x, uint32_t, uint16_t) { return uint8_t(x); };
        plat::CMemFile f = ldMem(ldMakeTiff(s));
        CqnImgDIB img;
        ASSERT_EQ(img.LoadTiff(f), 1);
        EXPECT_EQ(img.GetBitCount(), 8);
        EXPECT_EQ(img.GetColor(1), wide ? 0x010000u : 0x010000u);
        EXPECT_EQ(img.GetColor(7), wide ? 0x07FF00u : 0x07C800u);
        EXPECT_EQ(ldPixelRgb(img, 5, 2), 0x050000u);
    }
    // Grey ramps: black is zero, and white is zero (inverted); 4 and 8 bits, 2 bits widened.
    struct Grey {
        uint16_t bps, photometric;
        uint8_t sample;
        uint32_t rgb;
    };
    // Expected greys stretch the sample to 8 bits: 5 of 15 is 5 * 17 = 0x55 and 2 of 3 is 2 * 85 =
    // 0xAA. With white as zero the value is inverted: 255 - 200 = 55 = 0x37.
    for (const Grey& g : {Grey{8, PHOTOMETRIC_MINISBLACK, 200, 0xC8C8C8}, Grey{8, PHOTOMETRIC_MINISWHITE, 200, 0x373737},
                          Grey{4, PHOTOMETRIC_MINISBLACK, 5, 0x555555}, Grey{4, PHOTOMETRIC_MINISWHITE, 15, 0x000000},
                          Grey{2, PHOTOMETRIC_MINISBLACK, 2, 0xAAAAAA}, Grey{1, PHOTOMETRIC_MINISWHITE, 1, 0x000000}}) {
        TiffSpec s;
        s.bps = g.bps;
        s.photometric = g.photometric;
        s.width = 9;
        // Column 3 alone carries the sample. Nine pixels do not fill whole bytes at 1, 2 or 4
        // bits, so the end of each row has unused bits.
        s.sample = [&g](uint32_t x, uint32_t, uint16_t) { return x == 3 ? g.sample : uint8_t(0); };
        plat::CMemFile f = ldMem(ldMakeTiff(s));
        CqnImgDIB img;
        ASSERT_EQ(img.LoadTiff(f), 1) << g.bps;
        EXPECT_EQ(ldPixelRgb(img, 3, 1), g.rgb) << g.bps << " " << g.photometric;
    }
    // RGB is stored blue-green-red; 16-bit samples and four samples are refused.
    TiffSpec rgb;
    rgb.spp = 3;
    rgb.photometric = PHOTOMETRIC_RGB;
    rgb.sample = [](uint32_t, uint32_t, uint16_t k) { return uint8_t(k == 0 ? 10 : k == 1 ? 20 : 30); };
    rgb.xres = 300;
    plat::CMemFile f = ldMem(ldMakeTiff(rgb));
    CqnImgDIB img;
    ASSERT_EQ(img.LoadTiff(f), 1);
    // The file holds 10, 20, 30 as red, green, blue; the first byte in memory is blue, 30. Read as
    // a colour the pixel is still 0x0A141E.
    EXPECT_EQ(img.GetLineBitAddr(0)[0], 30);
    EXPECT_EQ(ldPixelRgb(img, 2, 2), 0x0A141Eu);
    EXPECT_NEAR(img.GetDPI_X(), 118.11, 0.01);
    TiffSpec deep = rgb;
    deep.bps = 16;
    plat::CMemFile fd = ldMem(ldMakeTiff(deep));
    // The image loaded before is reused on purpose: a refusal must come before the old picture is
    // given up.
    EXPECT_EQ(img.LoadTiff(fd), 0);
    EXPECT_EQ(img.GetWidth(), 6u); // the old image stays
    TiffSpec rgba = rgb;
    rgba.spp = 4;
    plat::CMemFile fa = ldMem(ldMakeTiff(rgba));
    EXPECT_EQ(img.LoadTiff(fa), 0);
    TiffSpec grey16;
    grey16.bps = 16;
    plat::CMemFile fg = ldMem(ldMakeTiff(grey16));
    EXPECT_EQ(img.LoadTiff(fg), 0);
    // Centimetre units are read as they are; other units give 50.
    TiffSpec cm;
    cm.xres = 40;
    cm.unit = RESUNIT_CENTIMETER;
    plat::CMemFile fc = ldMem(ldMakeTiff(cm));
    ASSERT_EQ(img.LoadTiff(fc), 1);
    EXPECT_FLOAT_EQ(img.GetDPI_X(), 40.0f);
    // The value 40 stays in the file, but without a unit it says nothing about size, so the
    // default of 50 applies.
    cm.unit = RESUNIT_NONE;
    plat::CMemFile fn = ldMem(ldMakeTiff(cm));
    ASSERT_EQ(img.LoadTiff(fn), 1);
    EXPECT_FLOAT_EQ(img.GetDPI_X(), 50.0f);
}

TEST_F(Loaders, TiffEmbeddedAtOffsetAndBilevelPolarity) {
    struct Case {
        uint16_t photometric;
        bool paletteWhiteFirst;
        int inkBit; // the sample value of ink in the file
    };
    // Ink is black. It is sample 1 when white is zero, sample 0 when black is zero, and for
    // palettes the index of the black entry.
    for (const Case& c : {Case{PHOTOMETRIC_MINISWHITE, false, 1}, Case{PHOTOMETRIC_MINISBLACK, false, 0},
                          Case{PHOTOMETRIC_PALETTE, true, 1}, Case{PHOTOMETRIC_PALETTE, false, 0}}) {
        TiffSpec s;
        s.bps = 1;
        s.width = 70;
        s.length = 9;
        s.photometric = c.photometric;
        s.compression = COMPRESSION_CCITTFAX4;
        // Nine lines in strips of 4 make strips of 4, 4 and 1, so the fax decoder has to restart
        // twice and handle a short last strip.
        s.rowsPerStrip = 4;
        if (c.photometric == PHOTOMETRIC_PALETTE) {
            const uint16_t w = 65535, k = 0;
            // The map is two reds, two greens, two blues, so the alternating order makes entry 0
            // white and entry 1 black, or the reverse.
            s.map = c.paletteWhiteFirst ? std::vector<uint16_t>{w, k, w, k, w, k} : std::vector<uint16_t>{k, w, k, w, k, w};
        }
        const int ink = c.inkBit;
        // A diagonal pattern with one pixel in three as ink. Inverted or shifted by one column it
        // no longer matches itself, so both errors are caught.
        s.sample = [ink](uint32_t x, uint32_t y, uint16_t) { return uint8_t((x + y) % 3 == 0 ? ink : 1 - ink); };
        plat::CMemFile f = ldMem(ldPrefixed(ldMakeTiff(s), 1000));
        f.Seek(1000, plat::CFile::begin);
        CqnImgMono img;
        ASSERT_EQ(img.LoadMonoTiff(f), 1) << c.photometric;
        ASSERT_EQ(img.GetWidthOrg(), 70u);
        for (unsigned y = 0; y < 9; ++y)
            for (unsigned x = 0; x < 70; ++x)
                ASSERT_EQ(img._GetPixel(x, y), (x + y) % 3 == 0 ? 0 : 1) << c.photometric << " " << x << "," << y;
        // The mono reader has moved the position, so the colour reader needs the seek again. Both
        // must find the TIFF's internal offsets relative to byte 1000.
        f.Seek(1000, plat::CFile::begin);
        CqnImgDIB dib;
        ASSERT_EQ(dib.LoadTiff(f), 1);
        EXPECT_EQ(ldPixelRgb(dib, 0, 0), 0x000000u) << c.photometric;
        EXPECT_EQ(ldPixelRgb(dib, 1, 0), 0xFFFFFFu) << c.photometric;
    }
    EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(Loaders, SaveTiffTagsReadBackWithLibtiff) {
    struct Case {
        int bits, compression;
        uint16_t wantCompression, wantPhotometric, wantSpp;
        uint32_t wantRowsPerStrip;
        int width;
    };
    for (const Case& c : {Case{24, 0, COMPRESSION_LZW, PHOTOMETRIC_RGB, 3, 2, 1000},
                          Case{24, 7, COMPRESSION_LZW, PHOTOMETRIC_RGB, 3, 2, 1000},
                          Case{24, 1, COMPRESSION_NONE, PHOTOMETRIC_RGB, 3, 2, 1000},
                          Case{8, 5, COMPRESSION_LZW, PHOTOMETRIC_PALETTE, 1, 8192 / 10, 10},
                          Case{4, 1, COMPRESSION_NONE, PHOTOMETRIC_PALETTE, 1, 8192 / 6, 11},
                          Case{1, 4, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISBLACK, 1, 8192 / 14, 100},
                          Case{32, 1, COMPRESSION_NONE, PHOTOMETRIC_RGB, 4, 8192 / 16, 4}}) {
        CqnImgDIB img;
        ASSERT_EQ(img.CreateDIB(c.width, 5, c.bits, 0), 1);
        // SetDPI takes dots per centimetre, while the file is expected to hold dots per inch,
        // hence 300 and 150 below. The two axes differ so that a swap would be noticed.
        img.SetDPI(float(300 / 2.54), float(150 / 2.54));
        // Each channel grows at its own rate: entry 3 is 0x030609, checked below as red 3, green 6
        // and blue 9.
        for (int i = 0; i < img.GetColorCount(); ++i) img.SetColor(i, uint32_t(i) * 0x010203u);
        for (unsigned y = 0; y < 5; ++y)
            for (uint32_t i = 0; i < img.GetStride(); ++i) img.GetLineBitAddr(y)[i] = uint8_t(i * 7 + y);
        plat::CMemFile f;
        const Bytes lead(33, 1);
        // Saving starts at byte 33, not 0. The bytes after the lead are later read as a file of
        // their own, which works only if the offsets in the TIFF count from where Save began.
        f.Write(lead.data(), 33);
        ASSERT_EQ(img.Save(f, c.compression), 1) << c.bits;
        const Bytes all(f.data(), f.data() + f.GetLength());
        // A second save at the same position must give identical bytes.
        plat::CMemFile again;
        again.Write(lead.data(), 33);
        ASSERT_EQ(img.Save(again, c.compression), 1);
        EXPECT_TRUE(Bytes(again.data(), again.data() + again.GetLength()) == all) << c.bits;
        ldWithTiff(Bytes(all.begin() + 33, all.end()), [&](TIFF* t) {
            uint16_t comp = 0, photo = 0, spp = 0, orient = 0, unit = 0;
            uint32_t rps = 0;
            float xr = 0, yr = 0;
            char* soft = nullptr;
            char* date = nullptr;
            TIFFGetField(t, TIFFTAG_COMPRESSION, &comp);
            TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photo);
            TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
            TIFFGetField(t, TIFFTAG_ROWSPERSTRIP, &rps);
            TIFFGetField(t, TIFFTAG_ORIENTATION, &orient);
            TIFFGetField(t, TIFFTAG_RESOLUTIONUNIT, &unit);
            TIFFGetField(t, TIFFTAG_XRESOLUTION, &xr);
            TIFFGetField(t, TIFFTAG_YRESOLUTION, &yr);
            EXPECT_TRUE(TIFFGetField(t, TIFFTAG_SOFTWARE, &soft));
            // No time stamp: two saves of one picture are the same bytes.
            EXPECT_FALSE(TIFFGetField(t, TIFFTAG_DATETIME, &date));
            EXPECT_EQ(comp, c.wantCompression) << c.bits << " " << c.compression;
            EXPECT_EQ(photo, c.wantPhotometric);
            EXPECT_EQ(spp, c.wantSpp);
            EXPECT_EQ(rps, c.wantRowsPerStrip) << c.bits;
            EXPECT_EQ(orient, ORIENTATION_TOPLEFT);
            EXPECT_EQ(unit, RESUNIT_INCH);
            EXPECT_NEAR(xr, 300, 1e-3);
            EXPECT_NEAR(yr, 150, 1e-3);
            if (photo == PHOTOMETRIC_PALETTE) {
                uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
                ASSERT_TRUE(TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b));
                // The TIFF colour map has 16 bits per value, so an 8-bit 3 is stored as 3 * 257 =
                // 0x0303 and 255 would reach 65535.
                EXPECT_EQ(r[3], 3 * 257);
                EXPECT_EQ(g[3], 6 * 257);
                EXPECT_EQ(b[3], 9 * 257);
                EXPECT_EQ(r[0], 0);
            }
        });
        // Our reader gets the same pixels and colours back.
        f.Seek(33, plat::CFile::begin);
        // A 32-bit picture is written with four samples per pixel, and LoadTiff refuses those, so
        // there is nothing to read back.
        if (c.bits == 32) continue;
        CqnImgDIB back;
        ASSERT_EQ(back.LoadTiff(f), 1) << c.bits;
        EXPECT_EQ(back.GetBitCount(), c.bits);
        // One-bit images are written black-is-zero without a colour map.
        if (c.bits != 1) {
            for (int i = 0; i < img.GetColorCount(); ++i) {
                EXPECT_EQ(back.GetColor(i), img.GetColor(i));
            }
        }
        // Bytes that hold pixels, without the row padding: 11 pixels at 4 bits take (44 + 7) / 8 =
        // 6. The comparison stops before the last of them, as it may have unused bits; here its
        // low half belongs to no pixel.
        const uint32_t rowBytes = (uint32_t(c.width) * c.bits + 7) / 8;
        for (unsigned y = 0; y < 5; ++y) {
            const uint8_t* a = img.GetLineBitAddr(y);
            const uint8_t* b = back.GetLineBitAddr(y);
            for (uint32_t i = 0; i < rowBytes - 1; ++i) ASSERT_EQ(a[i], b[i]) << c.bits << " row " << y << " byte " << i;
        }
    }
    CqnImgDIB sixteen;
    ASSERT_EQ(sixteen.CreateDIB(4, 4, 16, 0), 1);
    plat::CMemFile f;
    EXPECT_EQ(sixteen.SaveTiff(f, 1), 0);
}

TEST_F(Loaders, JpegStreams) {
    // Empty and truncated files; an 8-bit image is not written.
    plat::CMemFile empty;
    CqnImgDIB img;
    EXPECT_EQ(img.LoadJPG(empty), 0);
    CqnImgDIB eight;
    ASSERT_EQ(eight.CreateDIB(8, 8, 8, 0), 1);
    // The length check below shows that the 8-bit image is turned down before a single byte is
    // written.
    plat::CMemFile none;
    EXPECT_EQ(eight.SaveJPG(none, 90), 0);
    EXPECT_EQ(none.GetLength(), 0u);

    CqnImgDIB src;
    ASSERT_EQ(src.CreateDIB(64, 48, 24, 0), 1);
    for (unsigned y = 0; y < 48; ++y)
        for (unsigned x = 0; x < 64; ++x) {
            uint8_t* p = src.GetLineBitAddr(y) + 3 * x;
            // Blue and green rise smoothly, to 252 and 235 at most, so nothing wraps and the lossy
            // coding stays close. At (30, 20) the source is 120, 100, 180, which the check below
            // accepts within 6.
            p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 5), p[2] = 180;
        }
    plat::CMemFile f;
    ASSERT_EQ(src.SaveJPG(f, 95), 1);
    const Bytes jpg(f.data(), f.data() + f.GetLength());
    plat::CMemFile r = ldMem(ldPrefixed(jpg, 1000));
    r.Seek(1000, plat::CFile::begin);
    ASSERT_EQ(img.LoadJPG(r), 1);
    EXPECT_EQ(img.GetWidth(), 64u);
    EXPECT_EQ(img.GetDPI_X(), 50.0f);
    const uint8_t* p = img.GetLineBitAddr(20) + 3 * 30;
    EXPECT_NEAR(p[0], 120, 6);
    EXPECT_NEAR(p[1], 100, 6);
    EXPECT_NEAR(p[2], 180, 6);
    // Cut in the middle of the scan data.
    size_t sos = 0;
    for (size_t i = 2; i + 1 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xDA) sos = i;
    ASSERT_GT(sos, 0u);
    // Keeps all headers and half of the coded data. Such a file still loads, at its full height of
    // 48, whereas the tiny cuts below end before the frame header and are refused.
    plat::CMemFile cut = ldMem(Bytes(jpg.begin(), jpg.begin() + long((sos + jpg.size()) / 2)));
    CqnImgDIB half;
    EXPECT_EQ(half.LoadJPG(cut), 1);
    EXPECT_EQ(half.GetHeight(), 48u);
    for (size_t n : {size_t(1), size_t(2), size_t(20)}) {
        plat::CMemFile tiny = ldMem(Bytes(jpg.begin(), jpg.begin() + long(n)));
        CqnImgDIB t;
        EXPECT_EQ(t.LoadJPG(tiny), 0) << n;
    }
    // A header claiming far more pixels than its stream can code is refused before allocating.
    {
        Bytes big = jpg;
        // Position of FF C0, the baseline frame header. Height is at +5 and width at +7, high byte
        // first, so EA 60 is 60000; the loop bound keeps those four bytes inside the buffer.
        size_t sof = 0;
        for (size_t i = 2; i + 8 < big.size(); ++i)
            if (big[i] == 0xFF && big[i + 1] == 0xC0) sof = i;
        ASSERT_GT(sof, 0u);
        big[sof + 5] = 0xEA, big[sof + 6] = 0x60; // height 60000
        big[sof + 7] = 0xEA, big[sof + 8] = 0x60; // width 60000
        plat::CMemFile m = ldMem(big);
        CqnImgDIB di;
        EXPECT_EQ(di.LoadJPG(m), 0);
        EXPECT_EQ(di.IsValid(), 0);
    }
    // Densities: 300 dots per inch, and an aspect ratio only.
    for (auto [unit, want] : {std::pair{1, 118.11f}, {0, 50.0f}}) {
        Bytes d = jpg;
        // JFIF APP0: FF D8 FF E0 len(2) "JFIF\0" ver(2) unit x(2) y(2)
        ASSERT_EQ(d[6], 'J');
        d[13] = uint8_t(unit);
        // 1, 44 is 256 + 44 = 300, high byte first. With unit 1 that is 300 per inch, or 118.11
        // per centimetre; with unit 0 the numbers give just a ratio and the default of 50 is used.
        d[14] = 1, d[15] = 44, d[16] = 1, d[17] = 44;
        plat::CMemFile m = ldMem(d);
        CqnImgDIB di;
        ASSERT_EQ(di.LoadJPG(m), 1);
        EXPECT_NEAR(di.GetDPI_X(), want, 0.01);
    }
    // A grey JPEG loads as 24 bits with equal channels.
    QImage grey(10, 10, QImage::Format_Grayscale8);
    grey.fill(77);
    QByteArray gb;
    QBuffer buf(&gb);
    buf.open(QIODevice::WriteOnly);
    // Qt may lack a JPEG writer; the grey case is then passed over without a failure.
    if (grey.save(&buf, "JPG")) {
        plat::CMemFile m(reinterpret_cast<const BYTE*>(gb.constData()), UINT(gb.size()));
        CqnImgDIB di;
        ASSERT_EQ(di.LoadJPG(m), 1);
        const uint8_t* q = di.GetLineBitAddr(5);
        EXPECT_EQ(q[0], q[1]);
        EXPECT_EQ(q[1], q[2]);
    }
}

// Every file of the image corpus loads or is refused as these readers define, and what loads
// matches an independent decoding.
TEST_F(Loaders, CorpusFilesMatchIndependentDecoders) {
    const QString corpus = tvtest::corpusDir();
    // The corpus is optional, so its absence is reported as a skipped test and not as a failure.
    if (corpus.isEmpty() || !QDir(corpus + QStringLiteral("/images")).exists()) GTEST_SKIP() << "no image corpus";
    QDir dir(corpus + QStringLiteral("/images"));
    int checked = 0;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        const QString path = dir.filePath(name);
        SCOPED_TRACE(name.toStdString());
        int kind = 0;
        // The probe runs first because its kind picks the branch below, and its mono answer tells
        // which class the loaded BMP has before the static_cast.
        const int mono = CqnImage::_IsMonoImage(path, &kind);
        std::unique_ptr<CqnImage> img(CqnImage::_Load(path));
        // Run-length coded and top-down bitmaps are recognised by file name. The BMP reader must
        // refuse them, and they are not counted in checked.
        const bool refused = name.contains(QLatin1String("rle")) || name.contains(QLatin1String("topdown"));
        if (kind == kQnFileBMP) {
            if (refused) {
                EXPECT_EQ(img, nullptr);
                continue;
            }
            ASSERT_TRUE(img);
            const QImage ref(path);
            ASSERT_FALSE(ref.isNull());
            ASSERT_EQ(int(img->GetWidth()), ref.width());
            ASSERT_EQ(int(img->GetHeight()), ref.height());
            for (int y = 0; y < ref.height(); ++y)
                for (int x = 0; x < ref.width(); ++x) {
                    const QRgb want = ref.pixel(x, y) & 0xFFFFFF;
                    if (mono) {
                        // A two-colour palette need not be pure black and white. The reference
                        // colour is reduced to grey, and from 128 upwards it counts as white, 1.
                        const int grey = qGray(int(want));
                        ASSERT_EQ(int(img->GetPixel(unsigned(x), unsigned(y))), grey >= 128 ? 1 : 0) << x << "," << y;
                    } else {
                        ASSERT_EQ(ldPixelRgb(static_cast<CqnImgDIB&>(*img), x, y), want) << x << "," << y;
                    }
                }
        } else if (kind == kQnFileTIFF) {
            // libtiff's RGBA interface as the reference.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray all = f.readAll();
            ldWithTiff(Bytes(all.begin(), all.end()), [&](TIFF* t) {
                uint32_t w = 0, h = 0;
                uint16_t bps = 0, photo = 0;
                TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
                TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
                TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
                TIFFGetFieldDefaulted(t, TIFFTAG_PHOTOMETRIC, &photo);
                EXPECT_EQ(mono, bps == 1 ? 1 : 0);
                std::vector<uint32_t> rgba(size_t(w) * h);
                // The last argument makes libtiff stop at the first error, so one bad strip makes
                // the result false. Top-left orientation puts pixel (x, y) at y * w + x, the order
                // the loop below relies on.
                const bool decodes = TIFFReadRGBAImageOriented(t, w, h, rgba.data(), ORIENTATION_TOPLEFT, 1);
                // A file libtiff cannot decode whole is refused.
                if (!decodes) {
                    EXPECT_EQ(img, nullptr);
                    return;
                }
                ASSERT_TRUE(img);
                EXPECT_EQ(img->GetType(), bps == 1 ? 100 : 102);
                ASSERT_EQ(img->GetWidth(), w);
                ASSERT_EQ(img->GetHeight(), h);
                QImage q;
                if (img->GetType() == 102) q = static_cast<CqnImgDIB&>(*img).toQImage();
                if (name.contains(QLatin1String("gray"))) {
                    EXPECT_EQ(static_cast<CqnImgDIB&>(*img).GetBitCount(), 8);
                }
                // Thins out large pictures to about 200000 probes: 1000 by 1000 gives a step of 5.
                // The lower limit of 1 keeps the loop moving on small ones.
                const uint32_t step = std::max<uint32_t>(1, w * h / 200000);
                for (uint64_t i = 0; i < uint64_t(w) * h; i += step) {
                    const uint32_t x = uint32_t(i % w), y = uint32_t(i / w);
                    const uint32_t p = rgba[i];
                    const int r = int(TIFFGetR(p)), g = int(TIFFGetG(p)), b = int(TIFFGetB(p));
                    if (img->GetType() == 100) {
                        ASSERT_EQ(int(img->GetPixel(x, y)), r >= 128 ? 1 : 0) << x << "," << y;
                    } else {
                        const QRgb v = q.pixel(int(x), int(y));
                        // One step of difference per channel is allowed for rounding when samples
                        // are scaled to 8 bits.
                        ASSERT_LE(std::abs(qRed(v) - r), 1) << x << "," << y;
                        ASSERT_LE(std::abs(qGreen(v) - g), 1) << x << "," << y;
                        ASSERT_LE(std::abs(qBlue(v) - b), 1) << x << "," << y;
                    }
                }
            });
        } else if (kind == kQnFileJPEG) {
            const QImage ref(path);
            if (ref.isNull()) continue; // no independent decoder for this file
            ASSERT_TRUE(img);
            ASSERT_EQ(int(img->GetWidth()), ref.width());
            ASSERT_EQ(int(img->GetHeight()), ref.height());
            const QImage q = static_cast<CqnImgDIB&>(*img).toQImage();
            // Looks at every third pixel of every third line, keeps the largest channel difference
            // and judges it once. JPEG decoders may round differently, so up to 4 is accepted.
            int worst = 0;
            for (int y = 0; y < ref.height(); y += 3)
                for (int x = 0; x < ref.width(); x += 3) {
                    const QRgb a = ref.pixel(x, y), b = q.pixel(x, y);
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b))});
                }
            EXPECT_LE(worst, 4);
        } else {
            continue;
        }
        ++checked;
    }
    // Guards against a corpus that is present but nearly empty, where the loop would pass with
    // hardly anything compared.
    EXPECT_GT(checked, 10);
}
