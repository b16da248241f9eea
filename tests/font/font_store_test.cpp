// The stroke-font store over synthetic font files built in the test.

#include "font/font_store.h"
#include "font/tsf_format.h"
#include "font/tv_font.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>
#include <vector>

using namespace tvfont;

namespace {

using Record = std::array<int, 3>; // pen code, x, y

// A stroke font file assembled in memory: header entries and the glyph data stream.
struct TsfImage {
    std::vector<uint32_t> header = std::vector<uint32_t>(kTsfCellCount, 0);
    std::vector<uint8_t> data;

    // Writes records at a stream position and points the code's cell at it.
    void putGlyph(int code, size_t position, const std::vector<Record>& records) {
        header[size_t(tsfCellOfCode(code))] = uint32_t(position + 1);
        putRecords(position, records);
    }
    void putRecords(size_t position, const std::vector<Record>& records) {
        if (data.size() < position + 3 * records.size()) data.resize(position + 3 * records.size());
        for (const Record& r : records) {
            data[position++] = uint8_t(r[0]);
            data[position++] = uint8_t(r[1]);
            data[position++] = uint8_t(r[2]);
        }
    }
    QByteArray bytes() const {
        QByteArray out;
        for (uint32_t h : header)
            for (int s = 0; s < 32; s += 8) out.append(char((h >> s) & 0xFF));
        out.append(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
        return out;
    }
};

// One decoded glyph as returned by TvGetFont.
struct Strokes {
    int result = 0;
    int count = 0;
    int* counts = nullptr;
    const double** points = nullptr;

    std::vector<std::vector<int>> asInts() const {
        std::vector<std::vector<int>> out;
        for (int k = 0; k < count; ++k) {
            out.emplace_back();
            for (int j = 0; j < 2 * counts[k]; ++j) out.back().push_back(int(points[k][j]));
        }
        return out;
    }
};

Strokes getFont(int id, int code) {
    Strokes s;
    s.result = TvGetFont(id, code, &s.count, &s.counts, &s.points);
    return s;
}

const char16_t* u16(const QString& s) { return reinterpret_cast<const char16_t*>(s.utf16()); }

class FontStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetFontStoreForTests();
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { resetFontStoreForTests(); }

    QString fontPath() const { return m_dir.path() + "/DUdavUda.tsf"; }
    void writeFont(const QByteArray& bytes) {
        QFile f(fontPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Writes the font and registers the folder.
    void useFont(const QByteArray& bytes) {
        writeFont(bytes);
        ASSERT_EQ(TvSetFontDirPath(u16(m_dir.path())), 1);
    }

    QTemporaryDir m_dir;
};

TEST(TsfCell, CellOfCode) {
    struct Case {
        int code, cell;
    };
    const Case cases[] = {
        {0x8140, 0},    {0x8141, 1},    {0x817E, 62},   {0x8180, 63},   {0x81FC, 187},  {0x8240, 188},
        {0x889F, 1410}, {0x9FFC, 5827}, {0xE040, 5828}, {0xEAA4, 7807}, {0xEAFC, 7895}, {0xEB40, 7896},
        // Not double-byte codes: lead byte outside the ranges, trail byte outside or 0x7F.
        {0x8040, -1},   {0xA040, -1},   {0xDF40, -1},   {0xFD40, -1},   {0x813F, -1},   {0x817F, -1},
        {0x81FD, -1},   {0x41, -1},     {0x18141, -1},  {-1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(tsfCellOfCode(c.code), c.cell) << std::hex << c.code;
    EXPECT_FALSE(tsfIsServedCell(0));
    EXPECT_TRUE(tsfIsServedCell(1));
    EXPECT_TRUE(tsfIsServedCell(7895));
    EXPECT_FALSE(tsfIsServedCell(7896));
    for (int cell = 1; cell < kTsfCellCount; ++cell) ASSERT_EQ(tsfCellOfCode(tsfCodeOfCell(cell)), cell);
}

// Every cell holds a glyph that names its cell: one stroke (cell low byte, cell high byte) - (1, 2).
TEST_F(FontStoreTest, LooksUpTheCellOfEachCode) {
    TsfImage img;
    for (int cell = 1; cell < kTsfCellCount; ++cell) {
        img.header[size_t(cell)] = uint32_t(img.data.size() + 1);
        img.putRecords(img.data.size(), {{0, cell & 0xFF, cell >> 8}, {1, 1, 2}, {7, 0, 0}});
    }
    img.header[0] = 1; // never served, even when set
    useFont(img.bytes());

    struct Case {
        int code, cell; // cell 0: no glyph
    };
    const Case cases[] = {
        {0x8140, 0},    {0x8141, 1},    {0x889F, 1410}, {0xEAA4, 7807}, {0xEAFC, 7895},
        {0xEB40, 0},    {0xF040, 0},    {0xFCFC, 0},
        // Single bytes: the full-width form ("A" is 0x8260, half-width "ｱ" is "ア" 0x8341).
        {0x41, tsfCellOfCode(0x8260)},  {0xB1, tsfCellOfCode(0x8341)},  {0x31, tsfCellOfCode(0x8250)},
        {0x5C, tsfCellOfCode(0x815F)},  {0x7E, tsfCellOfCode(0x8160)},
        // Not a double-byte code: its low byte ("A", "@").
        {0x18141, tsfCellOfCode(0x8260)}, {0xA040, tsfCellOfCode(0x8197)},
        // No full-width form, or only one outside the cells: no glyph.
        {0x20, 0},      {0x80, 0},      {0x7F, 0},      {0x22, 0},
    };
    for (const Case& c : cases) {
        const Strokes s = getFont(0, c.code);
        if (c.cell == 0) {
            EXPECT_EQ(s.result, 0) << std::hex << c.code;
            continue;
        }
        ASSERT_EQ(s.result, 1) << std::hex << c.code;
        const std::vector<std::vector<int>> want{{c.cell & 0xFF, c.cell >> 8, 1, 2}};
        EXPECT_EQ(s.asInts(), want) << std::hex << c.code;
    }
}

TEST_F(FontStoreTest, DecodesStrokesAndCachesThem) {
    TsfImage img;
    // Two strokes; any code but 0 and 7 (here 1, 5 and -1) continues a stroke.
    img.putGlyph(0x8260, 0, {{0, 10, 20}, {1, 30, 40}, {5, 50, 60}, {0, 70, 80}, {-1, 90, 100}, {7, 9, 9}, {0, 1, 1}});
    img.putGlyph(0x8261, 30, {{7, 0, 0}}); // an empty glyph
    useFont(img.bytes());

    const Strokes a = getFont(0, 0x8260);
    ASSERT_EQ(a.result, 1);
    const std::vector<std::vector<int>> want{{10, 20, 30, 40, 50, 60}, {70, 80, 90, 100}};
    EXPECT_EQ(a.asInts(), want);

    const Strokes again = getFont(0, 0x8260);
    EXPECT_EQ(again.counts, a.counts);
    EXPECT_EQ(again.points, a.points);
    EXPECT_EQ(again.points[0], a.points[0]);
    const Strokes single = getFont(0, 'A');
    EXPECT_EQ(single.points, a.points);

    const Strokes empty = getFont(0, 0x8261);
    EXPECT_EQ(empty.result, 1);
    EXPECT_EQ(empty.count, 0);
}

TEST_F(FontStoreTest, ReadsAcrossBlockBoundaries) {
    TsfImage img;
    // Starts on the last two records of block 2 and ends in block 3.
    img.putGlyph(0x8260, 2 * kTsfBlockSize - 6, {{0, 1, 2}, {1, 3, 4}, {1, 5, 6}, {0, 7, 8}, {1, 9, 10}, {7, 0, 0}});
    // Starts exactly at the second block.
    img.putGlyph(0x8261, kTsfBlockSize, {{0, 11, 12}, {1, 13, 14}, {7, 0, 0}});
    // Ends with the last record of the first block.
    img.putGlyph(0x8262, kTsfBlockSize - 9, {{0, 15, 16}, {1, 17, 18}, {7, 0, 0}});
    img.data.resize(2 * kTsfBlockSize + 100); // a short third block
    useFont(img.bytes());

    const std::vector<std::vector<int>> crossing{{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10}};
    EXPECT_EQ(getFont(0, 0x8260).asInts(), crossing);
    const std::vector<std::vector<int>> second{{11, 12, 13, 14}};
    EXPECT_EQ(getFont(0, 0x8261).asInts(), second);
    const std::vector<std::vector<int>> first{{15, 16, 17, 18}};
    EXPECT_EQ(getFont(0, 0x8262).asInts(), first);
}

TEST_F(FontStoreTest, DamagedGlyphsGiveNothing) {
    TsfImage img;
    img.putGlyph(0x8260, 0, {{0, 1, 1}, {1, 2, 2}, {7, 0, 0}});
    img.header[size_t(tsfCellOfCode(0x8261))] = 0;           // position -1
    img.header[size_t(tsfCellOfCode(0x8262))] = 0xFFFFFFFF;  // far past the data
    img.header[size_t(tsfCellOfCode(0x8263))] = 2 * kTsfBlockSize + 1; // the block after the last
    // Runs past the end of the last (full) block without an end record.
    img.putGlyph(0x8264, 9, {{0, 1, 1}});
    img.putRecords(12, std::vector<Record>(kTsfBlockSize / 3 - 4, Record{1, 3, 3}));
    img.putGlyph(0x8265, kTsfBlockSize, {{0, 1, 1}});
    img.putRecords(kTsfBlockSize + 3, std::vector<Record>(kTsfBlockSize / 3 - 1, Record{1, 3, 3}));
    ASSERT_EQ(img.data.size(), size_t(2 * kTsfBlockSize));
    useFont(img.bytes());

    EXPECT_EQ(getFont(0, 0x8260).result, 1);
    for (int code : {0x8261, 0x8262, 0x8263, 0x8264, 0x8265}) EXPECT_EQ(getFont(0, code).result, 0) << std::hex << code;
}

TEST_F(FontStoreTest, ShortLastBlockEndsMidRecord) {
    TsfImage img;
    img.putGlyph(0x8260, 0, {{0, 1, 1}, {1, 2, 2}, {7, 0, 0}});
    img.putGlyph(0x8261, 9, {{0, 1, 1}, {1, 2, 2}, {7, 0, 0}});
    img.data.resize(img.data.size() - 1); // the end record of the second glyph is cut
    useFont(img.bytes());

    EXPECT_EQ(getFont(0, 0x8260).result, 1);
    EXPECT_EQ(getFont(0, 0x8261).result, 0);
}

TEST_F(FontStoreTest, HeaderOnlyFileHasNoGlyphs) {
    TsfImage img;
    for (uint32_t& h : img.header) h = 1;
    const QByteArray bytes = img.bytes();
    ASSERT_EQ(bytes.size(), 31584);
    useFont(bytes);
    for (int code : {0x8141, 0x8260, 0x889F, 0xEAFC, 0x41}) EXPECT_EQ(getFont(0, code).result, 0) << std::hex << code;
}

TEST_F(FontStoreTest, TruncatedFileLoadsLater) {
    TsfImage img;
    img.putGlyph(0x8260, 0, {{0, 1, 1}, {1, 2, 2}, {7, 0, 0}});
    const QByteArray whole = img.bytes();
    useFont(whole.left(kTsfHeaderSize - 1));
    EXPECT_EQ(getFont(0, 0x8260).result, 0);
    // The failed load left the font unloaded: the next request reads the file again.
    writeFont(whole);
    EXPECT_EQ(getFont(0, 0x8260).result, 1);
}

TEST_F(FontStoreTest, MissingFileGivesNothing) {
    useFont(TsfImage().bytes());
    ASSERT_TRUE(QFile::remove(fontPath()));
    EXPECT_EQ(getFont(0, 0x8260).result, 0);
}

TEST_F(FontStoreTest, FolderSearch) {
    EXPECT_EQ(TvSetFontDirPath(nullptr), 0);
    EXPECT_EQ(TvSetFontDirPath(u""), 0);
    EXPECT_EQ(TvSetFontDirPath(u16(m_dir.path() + "/absent")), 0);

    // Other stroke fonts, but not the default one.
    for (const char* name : {"other.tsf", "DUdavUda.tsf.bak", "DUdavUda.ttf"}) {
        QFile f(m_dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(TvSetFontDirPath(u16(m_dir.path())), 0);
    char16_t buffer[256] = {};
    EXPECT_EQ(TvGetFontName(0, buffer), 0);
    EXPECT_EQ(TvGetFontPath(0, buffer), 0);
    EXPECT_EQ(getFont(0, 0x8260).result, 0);

    writeFont(TsfImage().bytes());
    EXPECT_EQ(TvSetFontDirPath(u16(m_dir.path() + "/")), 1);
    ASSERT_EQ(TvGetFontName(0, buffer), 1);
    EXPECT_EQ(QString::fromUtf16(buffer), "dudavuda");
    ASSERT_EQ(TvGetFontPath(0, buffer), 1);
    EXPECT_EQ(QString::fromUtf16(buffer), fontPath());
    EXPECT_EQ(TvGetFontName(1, buffer), 0);
    EXPECT_EQ(TvGetFontPath(-1, buffer), 0);
    EXPECT_EQ(getFont(1, 0x8260).result, 0);
}

TEST_F(FontStoreTest, FileNameFoundIgnoringCase) {
    QFile f(m_dir.path() + "/dudavuda.TSF");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_EQ(TvSetFontDirPath(u16(m_dir.path())), 1);
    char16_t buffer[256] = {};
    ASSERT_EQ(TvGetFontPath(0, buffer), 1);
    EXPECT_EQ(QString::fromUtf16(buffer), m_dir.path() + "/dudavuda.TSF");
}

TEST_F(FontStoreTest, LongPathIsCutAt255Units) {
    QString dir = m_dir.path();
    while (dir.size() < 300) dir += "/" + QString(60, u'd');
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile f(dir + "/DUdavUda.tsf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_EQ(TvSetFontDirPath(u16(dir)), 1);

    std::vector<char16_t> buffer(300, u'#');
    ASSERT_EQ(TvGetFontPath(0, buffer.data()), 1);
    EXPECT_EQ(QString::fromUtf16(buffer.data()), (dir + "/DUdavUda.tsf").left(255));
    EXPECT_EQ(buffer[255], 0);
    EXPECT_EQ(buffer[256], u'#');
}

} // namespace
