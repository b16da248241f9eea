// DIB images: creation, resolution, rows, flips, quarter turns, rotation from the kept copy,
// grey conversion, conversion of monochrome images and drawing.

#include "image/qn_image.h"
#include "tests/support/test_env.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// A DIB of the bit count filled with a pattern that differs at every pixel position.
struct TestDib : CqnImgDIB {
    TestDib(int w, int h, int bits, unsigned seed = 1) {
        EXPECT_EQ(CreateDIB(w, h, bits, 0), 1);
        std::mt19937 rng(seed);
        for (int y = 0; y < h; ++y) {
            uint8_t* row = GetLineBitAddr(unsigned(y));
            for (uint32_t i = 0; i < GetStride(); ++i) row[i] = uint8_t(rng());
        }
    }
};

uint32_t dibPx(const CqnImgDIB& img, int x, int y) {
    const uint8_t* row = img.GetLineBitAddr(unsigned(y));
    switch (img.GetBitCount()) {
    case 4: return (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
    case 8: return row[x];
    case 24: return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    default: return (row[x / 8] >> (7 - x % 8)) & 1;
    }
}

void expectSameDib(const CqnImgDIB& a, const CqnImgDIB& b) {
    ASSERT_EQ(a.GetWidth(), b.GetWidth());
    ASSERT_EQ(a.GetHeight(), b.GetHeight());
    for (unsigned y = 0; y < a.GetHeight(); ++y)
        for (unsigned x = 0; x < a.GetWidth(); ++x) ASSERT_EQ(dibPx(a, int(x), int(y)), dibPx(b, int(x), int(y)));
}

} // namespace

TEST(DibImage, ResolutionAndLogicalSize) {
    CqnImgDIB img;
    EXPECT_EQ(img.GetDPI_X(), 50.0f);
    EXPECT_EQ(img.GetDPI_Y(), 50.0f);
    struct Case {
        float stored, read;
    };
    for (const Case& c : {Case{19.9f, 50.0f}, Case{20.0f, 20.0f}, Case{0.0f, 50.0f}, Case{-3.0f, 50.0f},
                          Case{118.11f, 118.11f}}) {
        img.SetDPI(c.stored, c.stored);
        EXPECT_EQ(img.GetDPI_X(), c.read) << c.stored;
        EXPECT_EQ(img.GetDPI_Y(), c.read) << c.stored;
    }
    img.SetDPI(50, 50);
    ASSERT_EQ(img.CreateDIB(500, 20, 24, 0), 1);
    EXPECT_DOUBLE_EQ(img.GetLogWidth(), 100.0);
    EXPECT_DOUBLE_EQ(img.GetLogHeight(), 4.0);
}

TEST(DibImage, CreateDibRefusesOtherDepthsAndKeepsTheImage) {
    CqnImgDIB img;
    ASSERT_EQ(img.CreateDIB(7, 3, 1, 0), 1);
    EXPECT_EQ(img.GetColor(0), 0x000000u);
    EXPECT_EQ(img.GetColor(1), 0xFFFFFFu);
    EXPECT_EQ(img.GetStride(), 4u);
    for (int bits : {0, 2, 3, 12, 33, -1}) {
        EXPECT_EQ(img.CreateDIB(10, 10, bits, 0), 0) << bits;
        EXPECT_EQ(img.GetWidth(), 7u);
        EXPECT_EQ(img.GetBitCount(), 1);
    }
    EXPECT_EQ(img.CreateDIB(0, 10, 8, 0), 0);
    EXPECT_EQ(img.CreateDIB(100000, 100000, 32, 0), 0); // beyond the pixel memory cap
    EXPECT_EQ(img.GetWidth(), 7u);
    struct Depth {
        int bits, colours;
        uint32_t stride;
    };
    for (const Depth& d : {Depth{1, 2, 4}, Depth{4, 16, 4}, Depth{8, 256, 8}, Depth{16, 0, 12}, Depth{24, 0, 20},
                           Depth{32, 0, 24}}) {
        ASSERT_EQ(img.CreateDIB(6, 2, d.bits, 0), 1) << d.bits;
        EXPECT_EQ(img.GetColorCount(), d.colours) << d.bits;
        EXPECT_EQ(img.GetStride(), d.stride) << d.bits;
        EXPECT_EQ(uint32_t(img.GetHeader()[20] | img.GetHeader()[21] << 8), 2 * d.stride);
    }
    // Palette indices as the colour table.
    ASSERT_EQ(img.CreateDIB(4, 4, 8, 1), 1);
    EXPECT_EQ(img.GetUsage(), 1);
    const uint8_t* table = img.GetHeader() + 40;
    EXPECT_EQ(table[2 * 200] | table[2 * 200 + 1] << 8, 200);
}

TEST(DibImage, RowAddressing) {
    TestDib img(5, 4, 8);
    EXPECT_EQ(img.GetLineBitAddr(4), img.GetLineBitAddr(0));
    EXPECT_EQ(img.GetLineBitAddr(3), static_cast<const uint8_t*>(img.GetSafeHandle()));
    EXPECT_EQ(img.GetLineBitAddr(0) - img.GetLineBitAddr(1), 8);
    CqnImgDIB empty;
    EXPECT_EQ(empty.GetLineBitAddr(0), nullptr);
    EXPECT_EQ(empty.FlipVert(), 0);
    EXPECT_EQ(empty.FlipHorz(), 0);
    EXPECT_EQ(empty.Rotate90(1), 0);
}

TEST(DibImage, FlipsMatchPixels) {
    for (int bits : {4, 8, 24}) {
        for (int w : {1, 5, 8}) {
            TestDib img(w, 3, bits);
            TestDib orig(w, 3, bits);
            ASSERT_EQ(img.FlipHorz(), 1);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < w; ++x) ASSERT_EQ(dibPx(img, x, y), dibPx(orig, w - 1 - x, y)) << bits;
            ASSERT_EQ(img.FlipVert(), 1);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < w; ++x) ASSERT_EQ(dibPx(img, x, y), dibPx(orig, w - 1 - x, 2 - y)) << bits;
        }
    }
    TestDib mono(9, 2, 1);
    const std::vector<uint8_t> before(mono.GetLineBitAddr(1), mono.GetLineBitAddr(1) + 8);
    EXPECT_EQ(mono.FlipHorz(), 0);
    EXPECT_EQ(std::vector<uint8_t>(mono.GetLineBitAddr(1), mono.GetLineBitAddr(1) + 8), before);
}

TEST(DibImage, QuarterTurnsMatchPixels) {
    for (int bits : {4, 8, 24}) {
        for (int flag : {0, 1}) {
            TestDib img(7, 4, bits, 3);
            TestDib orig(7, 4, bits, 3);
            img.SetDPI(30, 60);
            ASSERT_EQ(img.Rotate90(flag), 1);
            ASSERT_EQ(img.GetWidth(), 4u);
            ASSERT_EQ(img.GetHeight(), 7u);
            EXPECT_EQ(img.GetDPI_X(), 60.0f);
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 4; ++x) {
                    const uint32_t want = flag ? dibPx(orig, y, 3 - x) : dibPx(orig, 6 - y, x);
                    ASSERT_EQ(dibPx(img, x, y), want) << bits << " " << flag;
                }
        }
    }
    TestDib mono(8, 8, 1);
    EXPECT_EQ(mono.Rotate90(1), 0);
}

TEST(DibImage, RotationSizesAndExactReturn) {
    struct Case {
        double degrees;
        unsigned w, h;
    };
    for (const Case& c : {Case{20, 110, 80}, Case{30, 110, 92}, Case{90, 50, 100}, Case{180, 100, 50}}) {
        TestDib img(100, 50, 24);
        const double a = c.degrees * M_PI / 180;
        double s = std::sin(a), co = std::cos(a);
        ASSERT_EQ(img.Rotate(s, co), 1);
        EXPECT_EQ(img.GetWidth(), c.w) << c.degrees;
        EXPECT_EQ(img.GetHeight(), c.h) << c.degrees;
        EXPECT_EQ(img.GetWidthOrg(), 100u);
        EXPECT_NEAR(img.GetAngle(), c.degrees, 1e-9);
    }
    for (int bits : {4, 8, 24, 32}) {
        TestDib img(31, 17, bits, 9);
        TestDib orig(31, 17, bits, 9);
        double s = 1, c = 0;
        ASSERT_EQ(img.Rotate(s, c), 1);
        EXPECT_EQ(img.GetWidth(), 17u);
        double s2 = 1e-3, c2 = 1;
        ASSERT_EQ(img.Rotate(s2, c2), 1); // a small step more, still from the kept copy
        double s3 = -std::sin(M_PI / 2 + 1e-3), c3 = std::cos(M_PI / 2 + 1e-3);
        ASSERT_EQ(img.Rotate(s3, c3), 1);
        EXPECT_EQ(img.GetAngle(), 0.0) << bits;
        if (bits != 32) expectSameDib(img, orig);
        EXPECT_EQ(std::memcmp(img.GetSafeHandle(), orig.GetSafeHandle(), orig.GetStride() * 17), 0);
    }
    TestDib mono(8, 8, 1);
    double s = 0.5, c = 0.8;
    EXPECT_EQ(mono.Rotate(s, c), 0);
}

TEST(DibImage, DupAndCopyAreDeepAndKeepTheAngle) {
    TestDib img(40, 30, 8, 4);
    img.SetDPI(33, 44);
    double s = std::sin(0.5), c = std::cos(0.5);
    ASSERT_EQ(img.Rotate(s, c), 1);
    std::unique_ptr<CqnImage> dup(img.Dup());
    ASSERT_TRUE(dup);
    auto& d = static_cast<CqnImgDIB&>(*dup);
    EXPECT_NEAR(d.GetAngle(), img.GetAngle(), 1e-12);
    EXPECT_EQ(d.GetDPI_Y(), 44.0f);
    expectSameDib(d, img);
    img.FlipVert();
    d.RotateZero();
    EXPECT_EQ(d.GetWidth(), 40u);
    TestDib orig(40, 30, 8, 4);
    expectSameDib(d, orig);
    CqnImgDIB empty;
    EXPECT_EQ(d.Copy(empty), 1);
    EXPECT_EQ(d.IsValid(), 0);
}

TEST(DibImage, GreyConversion) {
    CqnImgDIB img;
    ASSERT_EQ(img.CreateDIB(2, 1, 24, 0), 1);
    uint8_t* row = img.GetLineBitAddr(0);
    const uint8_t px[6] = {10, 200, 30, 255, 255, 255}; // blue, green, red
    std::memcpy(row, px, 6);
    img.CnvGrayscale();
    const int g = (30 * 77 + 200 * 150 + 10 * 29) >> 8;
    EXPECT_EQ(row[0], g);
    EXPECT_EQ(row[1], g);
    EXPECT_EQ(row[2], g);
    EXPECT_EQ(row[3], 255);
    CqnImgDIB pal;
    ASSERT_EQ(pal.CreateDIB(2, 2, 8, 0), 1);
    pal.SetColor(5, 0xFF0000);
    pal.CnvGrayscale();
    EXPECT_EQ(pal.GetColor(5), 0x4C4C4Cu);
}

TEST(DibImage, AttachFromMonoWritesInkAsZero) {
    const uint8_t bits[] = {0xF0, 0xFF, 0x00};
    CqnImgMono mono;
    ASSERT_EQ(mono.SetFromBits(8, 3, bits, 1), 1);
    mono.SetDPI(40, 40);
    CqnImgDIB dib;
    ASSERT_EQ(dib.AttachFromImgMono(mono), 1);
    EXPECT_EQ(dib.GetBitCount(), 1);
    EXPECT_EQ(dib.GetDPI_X(), 40.0f);
    EXPECT_EQ(dib.GetLineBitAddr(0)[0], 0x0F); // clear pixels 4..7 set, the last column too
    EXPECT_EQ(dib.GetLineBitAddr(1)[0], 0x00);
    EXPECT_EQ(dib.GetLineBitAddr(2)[0], 0xFF);
}

TEST(DibImage, AttachFromMonoKeepsEveryColumnAtAnyWidth) {
    // Widths around the byte and row-padding boundaries; random rows plus an all-ink and an
    // all-paper row, ink in the last column of every other row.
    for (const unsigned w : {1u, 7u, 8u, 9u, 13u, 31u, 32u, 33u, 63u, 100u}) {
        const unsigned h = 6;
        const size_t stride = (w + 7) / 8;
        std::vector<uint8_t> bits(stride * h);
        std::mt19937 rng(w);
        for (uint8_t& b : bits) b = uint8_t(rng());
        std::memset(bits.data() + 4 * stride, 0x00, stride);
        std::memset(bits.data() + 5 * stride, 0xFF, stride);
        for (unsigned y = 0; y < 4; y += 2) bits[y * stride + (w - 1) / 8] &= uint8_t(~(0x80 >> ((w - 1) % 8)));
        CqnImgMono mono;
        ASSERT_EQ(mono.SetFromBits(w, h, bits.data(), stride), 1) << w;
        CqnImgDIB dib;
        ASSERT_EQ(dib.AttachFromImgMono(mono), 1) << w;
        ASSERT_EQ(dib.GetWidth(), w);
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                ASSERT_EQ(dibPx(dib, int(x), int(y)), mono._GetPixel(x, y) ? 0u : 1u)
                    << "width " << w << " at " << x << "," << y;
    }
}

TEST(DibImage, DrawStretchesResamplesAndClipsTurnedImages) {
    // A 4 x 2 image of four colours in its top row and white below.
    CqnImgDIB img;
    ASSERT_EQ(img.CreateDIB(4, 2, 24, 0), 1);
    const uint8_t top[12] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};
    std::memcpy(img.GetLineBitAddr(0), top, 12);
    std::memset(img.GetLineBitAddr(1), 255, 12);
    QImage canvas(40, 20, QImage::Format_RGB32);
    canvas.fill(Qt::gray);
    CqnImageTarget target(&canvas);
    img.Draw(target, 0, 0, 10.0, 10.0, 0, 0, 0, -1, 0);
    EXPECT_EQ(canvas.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(15, 5), qRgb(0, 255, 0));
    EXPECT_EQ(canvas.pixel(25, 5), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(35, 15), qRgb(255, 255, 255));
    // Grey output resamples.
    canvas.fill(Qt::gray);
    img.Draw(target, 0, 0, 10.0, 10.0, 0, 0, 1, -1, 0);
    EXPECT_EQ(qRed(canvas.pixel(5, 5)), qGreen(canvas.pixel(5, 5)));
    EXPECT_EQ(qRed(canvas.pixel(5, 5)), (255 * 77) >> 8);
    // A reduction in both directions resamples by nearest pixel.
    TestDib big(64, 64, 8, 2);
    QImage small(32, 32, QImage::Format_RGB32);
    small.fill(Qt::black);
    CqnImageTarget st(&small);
    big.Draw(st, 0, 0, 0.5, 0.5, 0, 0, 0, -1, 0);
    const QImage whole = big.toQImage();
    EXPECT_EQ(small.pixel(3, 5), whole.pixel(6, 10));

    // A turned picture: its corners outside the turned outline stay unpainted.
    CqnImgDIB photo;
    ASSERT_EQ(photo.CreateDIB(120, 60, 24, 0), 1);
    for (unsigned y = 0; y < 60; ++y) {
        uint8_t* row = photo.GetLineBitAddr(y);
        for (unsigned x = 0; x < 120; ++x) {
            row[3 * x] = uint8_t(x * 2);
            row[3 * x + 1] = uint8_t(y * 4);
            row[3 * x + 2] = uint8_t(200);
        }
    }
    double s = std::sin(M_PI / 6), c = std::cos(M_PI / 6);
    ASSERT_EQ(photo.Rotate(s, c), 1);
    QImage pic(200, 160, QImage::Format_RGB32);
    pic.fill(Qt::white);
    CqnImageTarget pt(&pic);
    photo.Draw(pt, 20, 20, 1.0, 1.0, 0, 0, 0, -1, 0);
    EXPECT_EQ(pic.pixel(21, 21), qRgb(255, 255, 255)); // a corner of the turned bitmap, clipped
    const int cx = 20 + int(photo.GetWidth()) / 2, cy = 20 + int(photo.GetHeight()) / 2;
    EXPECT_EQ(qRed(pic.pixel(cx, cy)), 200);
    EXPECT_TRUE(pic.save(tvtest::artifactPath(QStringLiteral("image_dib_turned.png"))));
}

TEST(DibImage, DrawMonoSegmentsTurned) {
    // A frame with a cross, turned by 30 degrees and drawn as segments.
    const unsigned w = 160, h = 100;
    std::vector<uint8_t> bits(size_t((w + 7) / 8) * h, 0xFF);
    auto ink = [&](unsigned x, unsigned y) { bits[y * ((w + 7) / 8) + x / 8] &= uint8_t(~(0x80 >> (x % 8))); };
    for (unsigned x = 0; x < w; ++x) {
        ink(x, 0);
        ink(x, h - 1);
        ink(x, h / 2);
    }
    for (unsigned y = 0; y < h; ++y) {
        ink(0, y);
        ink(w - 1, y);
        ink(w / 2, y);
    }
    CqnImgMono mono;
    ASSERT_EQ(mono.SetFromBits(w, h, bits.data(), (w + 7) / 8), 1);
    QImage pic(300, 320, QImage::Format_RGB32);
    pic.fill(Qt::white);
    CqnImageTarget target(&pic);
    mono.Draw(target, 10, 10, 1.0, 1.0, 0x0000FF, 0xE0E0E0, 0, -1, 0);
    EXPECT_EQ(pic.pixel(15, 10), qRgb(255, 0, 0));
    EXPECT_EQ(pic.pixel(15, 15), qRgb(0xE0, 0xE0, 0xE0));
    double s = std::sin(M_PI / 6), c = std::cos(M_PI / 6);
    mono.Rotate(s, c);
    mono.Draw(target, 120, 130, 0.8, 0.8, 0x000000, 0xC0FFC0, 0, -1, 0);
    EXPECT_TRUE(pic.save(tvtest::artifactPath(QStringLiteral("image_mono_segments.png"))));
}
