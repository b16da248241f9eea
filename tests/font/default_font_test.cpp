// The generated default stroke font, read through the store.

#include "font/font_store.h"
#include "font/tsf_format.h"
#include "font/tv_font.h"
#include "tests/support/test_env.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class DefaultFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        tvfont::resetFontStoreForTests();
        const QString dir = tvtest::builtDataDir() + "/font";
        ASSERT_TRUE(QFileInfo(dir + "/DUdavUda.tsf").isFile()) << "the build did not generate " << qPrintable(dir);
        ASSERT_EQ(TvSetFontDirPath(reinterpret_cast<const char16_t*>(dir.utf16())), 1);
    }
    void TearDown() override { tvfont::resetFontStoreForTests(); }

    struct Box {
        int strokes = 0;
        double minX = 255, maxX = 0, minY = 255, maxY = 0;
    };
    // Bounding box of a glyph; every stroke must have two points or more on the 0-255 grid.
    static Box glyphBox(int code) {
        Box b;
        int n = 0;
        int* counts = nullptr;
        const double** pts = nullptr;
        if (TvGetFont(0, code, &n, &counts, &pts) != 1) return b;
        b.strokes = n;
        for (int k = 0; k < n; ++k) {
            EXPECT_GE(counts[k], 2) << std::hex << code;
            for (int j = 0; j < counts[k]; ++j) {
                const double x = pts[k][2 * j], y = pts[k][2 * j + 1];
                EXPECT_TRUE(x >= 0 && x <= 255 && y >= 0 && y <= 255) << std::hex << code;
                b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
                b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
            }
        }
        return b;
    }
};

TEST_F(DefaultFontTest, NameIsDudavuda) {
    char16_t name[256] = {};
    ASSERT_EQ(TvGetFontName(0, name), 1);
    EXPECT_EQ(QString::fromUtf16(name), "dudavuda");
}

TEST_F(DefaultFontTest, LatinKanaAndKanjiHaveStrokes) {
    // "A" full-width, "あ", "漢", "日": Latin from the vector font, the others from outlines.
    for (int code : {0x8260, 0x82A0, 0x8ABF, 0x93FA}) {
        const Box b = glyphBox(code);
        EXPECT_GT(b.strokes, 0) << std::hex << code;
        EXPECT_GT(b.maxY - b.minY, 100) << std::hex << code;
    }
    // Kana and kanji fill the cell (x 10-246, y 8-244, y up).
    const Box kanji = glyphBox(0x8ABF);
    EXPECT_GE(kanji.minX, 10);
    EXPECT_LE(kanji.maxX, 246);
    EXPECT_GE(kanji.minY, 8);
    EXPECT_LE(kanji.maxY, 244);
    EXPECT_GT(kanji.maxX - kanji.minX, 180);
    // Latin capitals stand on the baseline 37 units above the cell bottom, centred on x 128.
    const Box a = glyphBox(0x8260);
    EXPECT_EQ(a.minY, 45);
    EXPECT_NEAR((a.minX + a.maxX) / 2, 128, 2);
}

TEST_F(DefaultFontTest, EveryCellDecodes) {
    // The generator and the reader agree on every header entry: each glyph decodes whole.
    int glyphs = 0;
    for (int cell = 1; cell < tvfont::kTsfCellCount; ++cell)
        if (glyphBox(tvfont::tsfCodeOfCell(cell)).strokes > 0) ++glyphs;
    EXPECT_GT(glyphs, 6500);
}

TEST_F(DefaultFontTest, SingleByteUsesFullWidthGlyph) {
    int n1 = 0, n2 = 0;
    int* c1 = nullptr;
    int* c2 = nullptr;
    const double** p1 = nullptr;
    const double** p2 = nullptr;
    ASSERT_EQ(TvGetFont(0, 'A', &n1, &c1, &p1), 1);
    ASSERT_EQ(TvGetFont(0, 0x8260, &n2, &c2, &p2), 1);
    EXPECT_EQ(n1, n2);
    EXPECT_EQ(c1, c2);
    EXPECT_EQ(p1, p2);
}

TEST_F(DefaultFontTest, CellsWithoutGlyph) {
    int n = 0;
    int* c = nullptr;
    const double** p = nullptr;
    EXPECT_EQ(TvGetFont(0, 0x8140, &n, &c, &p), 0); // cell 0
    EXPECT_EQ(TvGetFont(0, 0x85A0, &n, &c, &p), 0); // undefined in the code page
    EXPECT_EQ(TvGetFont(0, 0xEB40, &n, &c, &p), 0); // past the last cell
    EXPECT_EQ(TvGetFont(0, ' ', &n, &c, &p), 0);    // the ideographic space is cell 0
}

} // namespace
