// Monochrome images: the row code, flips, inversion, quarter turns, the scaled row fetch, the
// spans of plot output and the RLC stream.

#include "image/qn_image.h"
#include "platform/file.h"
#include "res/zil_res.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A bit row from a string of '1' (set) and '0' (clear).
Bytes monoBitsOf(const std::string& px) {
    // Rounds up to whole bytes, so 10 pixels take 2. Pixel 0 is the top bit of byte 0 and pixel 9
    // is 0x40 of byte 1; pad bits stay clear.
    Bytes b((px.size() + 7) / 8, 0);
    for (size_t i = 0; i < px.size(); ++i)
        if (px[i] == '1') b[i / 8] |= uint8_t(0x80 >> (i % 8));
    return b;
}

// The caller must read the result to tell uniform rows apart: an all-set row returns 0, an
// all-clear row -1 and a row that does not fit -2, and all three come back here as an empty
// vector. A positive result is the code length.
Bytes monoCode(const Bytes& bits, int width, int* result = nullptr) {
    Bytes dst(size_t(width) * 8 + 2);
    const int n = CqnImgMono::CompressLine(dst.data(), int(dst.size()), bits.data(), width);
    if (result) *result = n;
    dst.resize(n > 0 ? size_t(n) : 0);
    return dst;
}

// A random image of w x h pixels with runs of random lengths, as top-first bit rows.
Bytes monoRandomBits(std::mt19937& rng, unsigned w, unsigned h, int maxRun) {
    const size_t stride = (w + 7) / 8;
    Bytes bits(stride * h, 0);
    std::uniform_int_distribution<int> run(1, maxRun);
    std::uniform_int_distribution<int> kind(0, 9);
    // Each row draws a kind from 0 to 9. About one row in ten is all ink, one in ten all paper,
    // and the rest are mixed, so that uniform rows turn up beside coded ones in the same image.
    for (unsigned y = 0; y < h; ++y) {
        const int k = kind(rng);
        if (k == 0) continue; // all ink
        // Paper rows are filled by whole bytes, so their pad bits beyond the width are set too,
        // while those of other rows stay clear.
        if (k == 1) {
            for (size_t i = 0; i < stride; ++i) bits[y * stride + i] = 0xFF;
            continue;
        }
        unsigned x = 0;
        bool set = rng() & 1;
        while (x < w) {
            // The last run is cut to what is left of the row, so no bit is written beyond w.
            const unsigned n = std::min<unsigned>(w - x, unsigned(run(rng)));
            if (set)
                for (unsigned i = x; i < x + n; ++i) bits[y * stride + i / 8] |= uint8_t(0x80 >> (i % 8));
            x += n;
            set = !set;
        }
    }
    return bits;
}

// A monochrome image of top-first bit rows.
struct TestMono : CqnImgMono {
    // EXPECT and not ASSERT, because gtest's fatal checks return from the function and cannot be
    // used in a constructor.
    TestMono(const Bytes& bits, unsigned w, unsigned h) { EXPECT_EQ(SetFromBits(w, h, bits.data(), (w + 7) / 8), 1); }
};

int monoPixel(const Bytes& bits, unsigned w, unsigned x, unsigned y) {
    // Bit 1 is paper and 0 is ink. For x = 10 this reads byte 1 of the row and shifts it right by
    // 5.
    return (bits[y * ((w + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
}

// The sizes are compared first so that the pixel loop stays inside both images. A failed ASSERT
// leaves only this helper, and the calling test runs on.
void expectSamePixels(CqnImgMono& a, CqnImgMono& b) {
    ASSERT_EQ(a.GetWidthOrg(), b.GetWidthOrg());
    ASSERT_EQ(a.GetHeightOrg(), b.GetHeightOrg());
    for (unsigned y = 0; y < a.GetHeightOrg(); ++y)
        for (unsigned x = 0; x < a.GetWidthOrg(); ++x)
            ASSERT_EQ(a._GetPixel(x, y), b._GetPixel(x, y)) << x << "," << y;
}

} // namespace

// The code is a list of run lengths that alternate set, clear, set, clear. A row that begins clear
// opens with an empty set run, and one that ends set closes with an empty clear run, hence 00 04
// 0C 00. Lengths up to 127 take one byte; longer ones take two, high byte first with its top bit
// as the mark, so 200 (0x00C8) becomes 80 C8.
TEST(MonoRowCode, VectorsOfTheRowCode) {
    struct Case {
        const char* name;
        std::string pixels;
        Bytes code;
        int result;
    };
    const std::string s200(200, '1'), c200(200, '0');
    const std::vector<Case> cases = {
        {"clear 4 then set 12", "0000111111111111", {0x00, 0x04, 0x0C, 0x00}, 4},
        {"set 5 then clear 5", "1111100000", {0x05, 0x05}, 2},
        {"all set", "1111111111", {}, 0},
        {"all clear", "0000000000", {}, -1},
        {"set 200 clear 200", s200 + c200, {0x80, 0xC8, 0x80, 0xC8}, 4},
        {"clear 1 set 1", "01", {0x00, 0x01, 0x01, 0x00}, 4},
    };
    for (const Case& c : cases) {
        int n = 0;
        const Bytes code = monoCode(monoBitsOf(c.pixels), int(c.pixels.size()), &n);
        EXPECT_EQ(n, c.result) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
    // A run of 40,000 set pixels is split: FF FF, an empty clear run, then the rest (7233).
    const int w = 40010;
    std::string px(40000, '1');
    px += std::string(10, '0');
    const Bytes code = monoCode(monoBitsOf(px), w);
    // The longest run a two-byte length holds is 32767 (FF FF). 40000 - 32767 = 7233 = 0x1C41,
    // which becomes 9C 41 with the mark bit. The 00 between them keeps the set and clear turns in
    // step, and 0A is the ten clear pixels.
    EXPECT_EQ(code, (Bytes{0xFF, 0xFF, 0x00, 0x9C, 0x41, 0x0A}));
    Bytes back((w + 7) / 8);
    EXPECT_EQ(CqnImgMono::DecompressLine(back.data(), int(back.size()), code.data(), int(code.size())), w);
    EXPECT_EQ(back, monoBitsOf(px));
    // A width of 0 codes nothing.
    EXPECT_EQ(CqnImgMono::CompressLine(nullptr, 0, nullptr, 0), 0);
}

TEST(MonoRowCode, DecompressLineBufferEdges) {
    const Bytes code = {0x00, 0x04, 0x0C, 0x00};
    Bytes three(3, 0xAA), two(2, 0xAA);
    EXPECT_EQ(CqnImgMono::DecompressLine(three.data(), 3, code.data(), 4), 16);
    EXPECT_EQ(three, (Bytes{0x0F, 0xFF, 0x00}));
    // The set run here ends exactly on the last bit of the buffer. Both bytes come out right, yet
    // the result is -1; with one spare byte, as above, it is the pixel count of 16.
    EXPECT_EQ(CqnImgMono::DecompressLine(two.data(), 2, code.data(), 4), -1);
    EXPECT_EQ(two, (Bytes{0x0F, 0xFF}));
    Bytes b(2, 0x12);
    // A uniform row has no code bytes, so its size alone says what to fill in: 0 fills the buffer
    // with set pixels and 0xFFFF with clear ones. Both return 0 and not a pixel count.
    EXPECT_EQ(CqnImgMono::DecompressLine(b.data(), 2, nullptr, 0), 0);
    EXPECT_EQ(b, (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(CqnImgMono::DecompressLine(b.data(), 2, nullptr, 0xFFFF), 0);
    EXPECT_EQ(b, (Bytes{0x00, 0x00}));
    // A cut two-byte run and runs beyond the buffer never write outside it.
    const Bytes cut = {0x02, 0x81};
    // 0x81 announces a two-byte length whose second byte is not there. Decoding stops before it
    // and reports the 2 pixels of the first run.
    EXPECT_EQ(CqnImgMono::DecompressLine(b.data(), 2, cut.data(), 2), 2);
    // A clear run of 127 pixels cannot fit the 16 pixels of the buffer, so the result is -1.
    const Bytes far = {0x00, 0x7F, 0x7F, 0x00};
    EXPECT_EQ(CqnImgMono::DecompressLine(b.data(), 2, far.data(), 4), -1);
}

// CompressLine needs a buffer at least one byte larger than the code it writes: 4 bytes of code
// are refused at size 4 and accepted at size 5.
TEST(MonoRowCode, CapacityIsTheSizeLessOne) {
    const std::string px = "0000111111111111";
    const Bytes bits = monoBitsOf(px);
    Bytes dst(8);
    EXPECT_EQ(CqnImgMono::CompressLine(dst.data(), 4, bits.data(), 16), -2); // needs 4 bytes
    EXPECT_EQ(CqnImgMono::CompressLine(dst.data(), 5, bits.data(), 16), 4);
    // 200 set and 5 clear pixels code as 80 C8 05, so the same rule is checked for a row that
    // holds a two-byte length: 3 bytes need a size of 4.
    const std::string px2 = std::string(200, '1') + std::string(5, '0');
    const Bytes bits2 = monoBitsOf(px2);
    EXPECT_EQ(CqnImgMono::CompressLine(dst.data(), 3, bits2.data(), 205), -2);
    EXPECT_EQ(CqnImgMono::CompressLine(dst.data(), 4, bits2.data(), 205), 3);
}

TEST(MonoRowCode, RandomRoundTripAtSeveralWidthsAndRunLengths) {
    std::mt19937 rng(1234);
    // The widths lie around the places where the code changes form: whole bytes (7, 8, 9),
    // one-byte and two-byte lengths (127, 128) and the split of long runs (32767, 32768).
    for (int width : {1, 7, 8, 9, 127, 128, 1000, 32767, 32768, 70000}) {
        for (int maxRun : {1, 3, 200, 40000}) {
            const Bytes bits = monoRandomBits(rng, unsigned(width), 1, maxRun);
            int n = 0;
            const Bytes code = monoCode(bits, width, &n);
            ASSERT_NE(n, -2);
            // One byte more than the row, so that a set run ending the row is not cut short.
            Bytes back(bits.size() + 1);
            // An all-clear row has an empty code just like an all-set one, so its size is passed
            // as 0xFFFF; for an all-set row code.size() is already 0.
            const int got = CqnImgMono::DecompressLine(back.data(), int(back.size()), code.data(),
                                                       n == -1 ? 0xFFFF : int(code.size()));
            back.resize(bits.size());
            // Uniform rows decode with a result of 0, so the width is expected only where there is
            // real code.
            if (n > 0) {
                EXPECT_EQ(got, width) << width << " " << maxRun;
            }
            // Pad bits beyond the width are not compared.
            if (width % 8) {
                // For a width of 9 one pixel lies in the last byte, and 0xFF << 7 cut to a byte is
                // 0x80, which keeps just that pixel. The random rows may have their pad bits set,
                // so both sides are masked.
                back.back() &= uint8_t(0xFF << (8 - width % 8));
                Bytes want = bits;
                want.back() &= uint8_t(0xFF << (8 - width % 8));
                EXPECT_EQ(back, want) << width << " " << maxRun;
            } else {
                EXPECT_EQ(back, bits) << width << " " << maxRun;
            }
        }
    }
}

TEST(MonoImage, FlipsAndReverseAreInvolutionsAndMatchPixels) {
    std::mt19937 rng(99);
    for (auto [w, h, maxRun] : {std::tuple{10u, 3u, 4}, {33u, 17u, 9}, {300u, 40u, 300}, {1u, 1u, 1}}) {
        const Bytes bits = monoRandomBits(rng, w, h, maxRun);
        TestMono img(bits, w, h);
        TestMono orig(bits, w, h);
        ASSERT_EQ(img.Reverse(), 1);
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) ASSERT_EQ(img._GetPixel(x, y), 1 - monoPixel(bits, w, x, y));
        ASSERT_EQ(img.Reverse(), 1);
        for (unsigned y = 0; y < h; ++y) {
            // Inverting twice must restore the coded bytes and not merely the pixels, so a row may
            // not come back in a longer but equal code.
            ASSERT_EQ(img.GetLineSize(y), orig.GetLineSize(y));
            // GetLine can be null for a row, and memcmp must not be given a null pointer.
            if (img.GetLine(y)) {
                EXPECT_EQ(std::memcmp(img.GetLine(y), orig.GetLine(y), img.GetLineSize(y)), 0);
            }
        }
        ASSERT_EQ(img.FlipHorz(), 1);
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) ASSERT_EQ(img._GetPixel(x, y), monoPixel(bits, w, w - 1 - x, y));
        ASSERT_EQ(img.FlipHorz(), 1);
        expectSamePixels(img, orig);
        ASSERT_EQ(img.FlipVert(), 1);
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) ASSERT_EQ(img._GetPixel(x, y), monoPixel(bits, w, x, h - 1 - y));
    }
    // The row 05 05 flips to 00 05 05 00.
    const Bytes bits = monoBitsOf("1111100000");
    // The mirrored row is 5 clear then 5 set, so it needs an empty run at both ends and its code
    // grows from 2 to 4 bytes. A flip cannot count on the old row size.
    TestMono img(bits, 10, 1);
    ASSERT_EQ(img.FlipHorz(), 1);
    ASSERT_EQ(img.GetLineSize(0), 4u);
    EXPECT_EQ(Bytes(img.GetLine(0), img.GetLine(0) + 4), (Bytes{0x00, 0x05, 0x05, 0x00}));
    // Column 10 is one past the last column. The read gives 0 there, although column 9 beside it
    // is set.
    EXPECT_EQ(img._GetPixel(10, 0), 0);
}

TEST(MonoImage, RotateReportsTheBoundingSize) {
    Bytes bits(125, 0x0F);
    TestMono img(bits, 1000, 1);
    double s = 1, c = 0;
    img.Rotate(s, c);
    EXPECT_EQ(img.GetWidth(), 1u);
    EXPECT_EQ(img.GetHeight(), 1000u);
    TestMono img2(bits, 1000, 1);
    double s2 = std::sin(M_PI / 4), c2 = std::cos(M_PI / 4);
    img2.Rotate(s2, c2);
    // At 45 degrees the box of a 1000 x 1 image is about (1000 + 1) * 0.7071 = 707.8 on each side;
    // the size reported is 707.
    EXPECT_EQ(img2.GetWidth(), 707u);
    EXPECT_EQ(img2.GetHeight(), 707u);
    double s3 = -std::sin(M_PI / 4), c3 = std::cos(M_PI / 4);
    // Turns add up: 45 degrees and then -45 give exactly 0. The width is 1000 again, so the box
    // must come from the size of the unturned image and not from the 707 of the turn before.
    img2.Rotate(s3, c3);
    EXPECT_EQ(img2.GetAngle(), 0.0);
    EXPECT_EQ(img2.GetWidth(), 1000u);
}

TEST(MonoImage, Rotate90MatchesPixelByPixelTurns) {
    std::mt19937 rng(7);
    for (auto [w, h] : {std::pair{1u, 1u}, {13u, 7u}, {64u, 9u}, {150u, 41u}}) {
        const Bytes bits = monoRandomBits(rng, w, h, 12);
        for (int flag : {0, 1}) {
            TestMono img(bits, w, h);
            // The two resolutions differ so that a turn which forgets to swap them along with
            // width and height is noticed.
            img.SetDPI(40.0f, 80.0f);
            ASSERT_EQ(img.Rotate90(flag), 1);
            ASSERT_EQ(img.GetWidthOrg(), h);
            ASSERT_EQ(img.GetHeightOrg(), w);
            EXPECT_EQ(img.GetDPI_X(), 80.0f);
            for (unsigned i = 0; i < w; ++i)
                for (unsigned j = 0; j < h; ++j) {
                    // With flag 1 the new top left pixel (i = 0, j = 0) is the old bottom left
                    // one, a clockwise turn. With flag 0 it is the old top right one, a
                    // counterclockwise turn.
                    const int want = flag ? monoPixel(bits, w, i, h - 1 - j) : monoPixel(bits, w, w - 1 - i, j);
                    ASSERT_EQ(img._GetPixel(j, i), want) << flag << " " << i << "," << j;
                }
            // The turn must not leave an abort hook set behind it; the Escape test checks the same
            // for a turn that was broken off.
            EXPECT_EQ(__ZilAbortProc, nullptr);
        }
    }
}

TEST(MonoImage, EscapeDuringRotate90LeavesTheImageUnchanged) {
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    std::mt19937 rng(3);
    const Bytes bits = monoRandomBits(rng, 200, 60, 20);
    TestMono img(bits, 200, 60);
    TestMono orig(bits, 200, 60);
    QObject sink;
    // The key press waits in the queue until the turn itself looks at events, so no timing is
    // involved. The queue owns the event once it is posted, and it must come from new.
    QCoreApplication::postEvent(&sink, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(img.Rotate90(1), 0);
    EXPECT_EQ(__ZilAbortProc, nullptr);
    expectSamePixels(img, orig);
    // Delivers whatever is still queued, so that no leftover key can break off the next turn.
    QCoreApplication::sendPostedEvents();
    // Without a key it turns.
    EXPECT_EQ(img.Rotate90(1), 1);
}

TEST(MonoImage, ScaledRowFetchAndSpans) {
    // Rows: paper, ink, half (set 4 clear 4), other half (clear 4 set 4).
    const Bytes bits = {0xFF, 0x00, 0xF0, 0x0F};
    TestMono img(bits, 8, 4);
    // Starts at a value no call should return, so a count that is left untouched shows up. A null
    // result with count 0 means a row of paper, and with -1 a row of ink.
    int count = 9;
    EXPECT_EQ(img.GetInterpolateBits(count, 0, 1.0, 1.0), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(img.GetInterpolateBits(count, 1, 1.0, 1.0), nullptr);
    EXPECT_EQ(count, -1);
    const int* runs = img.GetInterpolateBits(count, 2, 1.0, 1.0);
    ASSERT_NE(runs, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(runs[0], 4);
    EXPECT_EQ(runs[1], 4);
    // At half size output row 1 merges rows 2 and 3: ink in either wins, all ink here.
    runs = img.GetInterpolateBits(count, 1, 1.0, 0.5);
    // The merged row 0xF0 and 0x0F is all ink, yet it arrives as a run list and not as null with
    // -1 like row 1 above. Callers have to handle both forms.
    ASSERT_NE(runs, nullptr);
    int set = 0, total = 0;
    // Runs alternate set and clear from index 0, so the even ones are paper. They must add up to 0
    // while all runs together cover the 8 pixels of the row.
    for (int k = 0; k < count; ++k) {
        total += runs[k];
        if (k % 2 == 0) set += runs[k];
    }
    EXPECT_EQ(total, 8);
    EXPECT_EQ(set, 0);
    std::vector<int> spans;
    // The last argument picks the pixel value, 1 for paper and 0 for ink; the list holds pairs of
    // start and end. Paper in columns 0 to 3 gives 0, 4, while runs that reach the right edge end
    // on the last column, 15 at double width and 7 at full size.
    EXPECT_EQ(img.GetOvpCoods(spans, 2, 1.0, 1.0, 1), 1);
    EXPECT_EQ(spans, (std::vector<int>{0, 4}));
    spans.clear();
    EXPECT_EQ(img.GetOvpCoods(spans, 2, 2.0, 1.0, 0), 1);
    EXPECT_EQ(spans, (std::vector<int>{8, 15}));
    spans.clear();
    // The row is all ink, so there is no paper span and the result is 0. The list is not cleared
    // before the next call, whose exact comparison also shows that nothing was left in it.
    EXPECT_EQ(img.GetOvpCoods(spans, 1, 1.0, 1.0, 1), 0);
    EXPECT_EQ(img.GetOvpCoods(spans, 1, 1.0, 1.0, 0), 1);
    EXPECT_EQ(spans, (std::vector<int>{0, 7}));
}

TEST(MonoImage, AnImageWithoutCodedRowsStillReportsItsInk) {
    const Bytes bits = {0x00, 0xFF, 0x00};
    TestMono img(bits, 8, 3);
    // Uniform rows store no code, so the largest row size is 0. Such an image must still be drawn
    // and not be taken for an empty one.
    ASSERT_EQ(img.GetMaxLineSize(), 0u);
    int count = 0;
    EXPECT_EQ(img.GetInterpolateBits(count, 0, 1.0, 1.0), nullptr);
    EXPECT_EQ(count, -1);
    std::vector<int> spans;
    EXPECT_EQ(img.GetOvpCoods(spans, 2, 1.0, 1.0, 0), 1);
    QImage canvas(8, 3, QImage::Format_RGB32);
    // Green is neither the ink nor the paper colour, so a row that is never painted cannot pass
    // for either.
    canvas.fill(Qt::green);
    CqnImageTarget target(&canvas);
    img.Draw(target, 0, 0, 1.0, 1.0, 0x000000, 0xFFFFFF, 0, -1, 0);
    EXPECT_EQ(canvas.pixel(3, 0), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(3, 1), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(3, 2), qRgb(0, 0, 0));
}

TEST(MonoImage, DupAndCopyAreDeep) {
    std::mt19937 rng(5);
    const Bytes bits = monoRandomBits(rng, 90, 30, 10);
    TestMono img(bits, 90, 30);
    double s = 0.5, c = std::sqrt(0.75);
    img.Rotate(s, c);
    std::unique_ptr<CqnImage> dup(img.Dup());
    ASSERT_TRUE(dup);
    EXPECT_NEAR(dup->GetAngle(), 30.0, 1e-9);
    // Inverting the source after the copy would change the duplicate as well if the two shared
    // their rows. The duplicate is read at unturned coordinates although it carries the 30 degree
    // angle.
    img.Reverse();
    for (unsigned y = 0; y < 30; ++y)
        for (unsigned x = 0; x < 90; ++x) ASSERT_EQ(dup->GetPixel(x, y), unsigned(monoPixel(bits, 90, x, y)));
    CqnImgDIB dib;
    // Copy refuses a source of another image class and returns 0.
    EXPECT_EQ(dib.Copy(img), 0);
}

// ---------------------------------------------------------------- RLC stream

TEST(MonoRlc, ThreeRowStream) {
    const Bytes bits = {0xFF, 0xF0, 0x00};
    TestMono img(bits, 8, 3);
    // Resolutions are held in dots per centimetre: 300 / 2.54 = 118.11. The stream keeps the whole
    // number of dots per inch at offset 6, hence the 300 below.
    img.SetDPI(float(300 / 2.54), float(300 / 2.54));
    plat::CMemFile f;
    ASSERT_EQ(img.SaveMonoRLC(f), 1);
    // A header of 111 bytes, then the row codes (only 0xF0 has any, 04 04), then a 16-bit size for
    // each of the three rows.
    ASSERT_EQ(f.GetLength(), 111u + 2 + 6);
    const uint8_t* d = f.data();
    EXPECT_EQ(plat::getLE16(d), 8);
    EXPECT_EQ(plat::getLE16(d + 2), 3);
    EXPECT_EQ(plat::getLE16(d + 6), 300);
    // The total size of the row codes is two 16-bit words, the high one first: 0 and 2. The row
    // sizes follow the codes at 113, with 0 for an all-set row and 0xFFFF for an all-clear one.
    EXPECT_EQ(plat::getLE16(d + 107), 0);
    EXPECT_EQ(plat::getLE16(d + 109), 2);
    EXPECT_EQ(plat::getLE16(d + 113), 0);
    EXPECT_EQ(plat::getLE16(d + 115), 2);
    EXPECT_EQ(plat::getLE16(d + 117), 0xFFFF);
    // The stream read back from inside a larger file ends where it began plus its length.
    plat::CMemFile g;
    const Bytes lead(17, 0x55);
    g.Write(lead.data(), 17);
    g.Write(d, UINT(f.GetLength()));
    g.Write(lead.data(), 5);
    g.Seek(17, plat::CFile::begin);
    CqnImgMono back;
    ASSERT_EQ(back.LoadMonoRLC(g), 1);
    EXPECT_EQ(g.GetPosition(), 17 + f.GetLength());
    expectSamePixels(back, img);
    EXPECT_NEAR(back.GetDPI_X(), 300 / 2.54, 1e-4);
}

TEST(MonoRlc, ResolutionsComeBackAsWritten) {
    // 3,780 dots per metre (96.012 dpi), 300 dpi, and two resolutions that differ: the
    // whole-number dots per inch stay at offset 6 for other readers, both exact values come back.
    const Bytes bits = {0xFF, 0xF0, 0x00};
    for (auto [x, y] : {std::pair{37.8f, 37.8f}, {float(300 / 2.54), float(300 / 2.54)}, {118.11f, 47.24f}}) {
        SCOPED_TRACE(x);
        TestMono img(bits, 8, 3);
        img.SetDPI(x, y);
        plat::CMemFile f;
        ASSERT_EQ(img.SaveMonoRLC(f), 1);
        // Rounded and not cut: 118.11 * 2.54 is 299.9994, which must be stored as 300.
        EXPECT_EQ(plat::getLE16(f.data() + 6), int(x * 2.54 + 0.5));
        f.SeekToBegin();
        CqnImgMono back;
        ASSERT_EQ(back.LoadMonoRLC(f), 1);
        EXPECT_EQ(back.GetDPI_X(), x);
        EXPECT_EQ(back.GetDPI_Y(), y);
        // A stream of another writer (nothing past offset 8) or one whose exact value does not
        // agree with offset 6 reads the whole-number resolution.
        for (int damage : {0, 1}) {
            // Works on a copy of the stream. Damage 0 clears offsets 8 to 19; damage 1 raises the
            // whole number, for example 96 to 101, so that it contradicts the exact value. The
            // loader then gives 101 / 2.54 for both axes, even where the two were saved
            // differently.
            Bytes raw(f.data(), f.data() + f.GetLength());
            if (damage == 0) std::fill(raw.begin() + 8, raw.begin() + 20, 0);
            else plat::putLE16(raw.data() + 6, uint16_t(plat::getLE16(raw.data() + 6) + 5));
            plat::CMemFile g;
            g.Write(raw.data(), UINT(raw.size()));
            g.SeekToBegin();
            CqnImgMono old;
            ASSERT_EQ(old.LoadMonoRLC(g), 1);
            EXPECT_FLOAT_EQ(old.GetDPI_X(), float(plat::getLE16(raw.data() + 6) / 2.54));
            EXPECT_EQ(old.GetDPI_Y(), old.GetDPI_X());
        }
    }
}

TEST(MonoRlc, RandomImagesRoundTripAtSeveralSizes) {
    std::mt19937 rng(11);
    for (auto [w, h] : {std::pair{1u, 1u}, {17u, 5u}, {640u, 100u}, {5000u, 3u}}) {
        const Bytes bits = monoRandomBits(rng, w, h, 50);
        TestMono img(bits, w, h);
        plat::CMemFile f;
        ASSERT_EQ(img.Save(f, 0), 1);
        f.SeekToBegin();
        std::unique_ptr<CqnImage> back(CqnImage::_Load(f, kQnFileRLC, 1));
        ASSERT_TRUE(back);
        // The cast relies on an RLC stream loading as a monochrome image.
        expectSamePixels(static_cast<CqnImgMono&>(*back), img);
        // A monochrome image asked for JPEG writes RLC.
        plat::CMemFile j;
        EXPECT_EQ(img.SaveJPG(j, 90), 1);
        EXPECT_EQ(j.GetLength(), f.GetLength());
    }
}

TEST(MonoRlc, ImagesTooLargeForTheStreamAreRefused) {
    // 70,000 pixels wide: the 16-bit width cannot hold it.
    Bytes wide((70000 + 7) / 8, 0xFF);
    // Mixes ink into the first byte, as a row of nothing but paper would have no code at all.
    wide[0] = 0x0F;
    TestMono img(wide, 70000, 1);
    plat::CMemFile f;
    EXPECT_EQ(img.SaveMonoRLC(f), 0);
    // The refusal comes before the first byte is written, so the file is not left with half a
    // stream.
    EXPECT_EQ(f.GetLength(), 0u);
    // A row whose code needs 0xFFFF bytes or more.
    Bytes stripes((140000 + 7) / 8, 0xAA);
    CqnImgMono s;
    ASSERT_EQ(s.SetFromBits(140000, 1, stripes.data(), stripes.size()), 1);
    EXPECT_GT(s.GetLineSize(0), 0xFFFFu);
    EXPECT_EQ(s.SaveMonoRLC(f), 0);
}

TEST(MonoRlc, DamagedStreamsFailCleanly) {
    const Bytes bits = {0xFF, 0xF0, 0x00, 0x3C};
    TestMono img(bits, 8, 4);
    plat::CMemFile f;
    ASSERT_EQ(img.SaveMonoRLC(f), 1);
    const Bytes good(f.data(), f.data() + f.GetLength());
    // Also checks that a failed load leaves the image invalid, so that a caller cannot go on with
    // half-read rows.
    auto load = [](const Bytes& b) {
        plat::CMemFile m(b.data(), UINT(b.size()));
        CqnImgMono out;
        const int r = out.LoadMonoRLC(m);
        EXPECT_EQ(out.IsValid(), r);
        return r;
    };
    EXPECT_EQ(load(good), 1);
    struct Damage {
        const char* name;
        size_t at;
        uint8_t value;
    };
    // The codes 04 04 and 00 02 04 02 fill offsets 111 to 116 and the four row sizes start at 117.
    // So 112 makes row 1 decode to 5 pixels in place of 8, 119 makes the sizes add up to 5 against
    // a total of 6, and 121 turns the 0xFFFF mark into 0xFFFE.
    for (const Damage& d : std::vector<Damage>{{"width 0", 0, 0},
                                               {"total beyond the file", 107, 0x7F},
                                               {"total above the sizes", 110, 9},
                                               {"row size against total", 119, 1},
                                               {"row code of another width", 112, 1},
                                               {"clear mark damaged", 121, 0xFE}}) {
        Bytes b = good;
        b[d.at] = d.value;
        // The width has two bytes, and both must be 0.
        if (d.at == 0) b[1] = 0;
        EXPECT_EQ(load(b), 0) << d.name;
    }
    // Cuts at nothing, inside the header, right after the header, and one byte short of the last
    // row size.
    for (size_t cut : {size_t(0), size_t(50), size_t(111), good.size() - 1})
        EXPECT_EQ(load(Bytes(good.begin(), good.begin() + long(cut))), 0) << cut;
}
