// The generated default stroke font, read through the store.

#include "font/font_store.h"
#include "font/tsf_format.h"
#include "font/tv_font.h"
#include "platform/codepage.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <vector>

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
        int pieces = 0; // lines between consecutive points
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
            b.pieces += counts[k] - 1;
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
    // "A" full-width, "あ", "漢", "日".
    for (int code : {0x8260, 0x82A0, 0x8ABF, 0x93FA}) {
        const Box b = glyphBox(code);
        EXPECT_GT(b.strokes, 0) << std::hex << code;
        EXPECT_GT(b.maxY - b.minY, 180) << std::hex << code;
    }
    // Kanji fill the cell (x 10-246, y 8-244, y up), a few units over its edges at most.
    const Box kanji = glyphBox(0x8ABF);
    EXPECT_NEAR(kanji.minY, 8, 2);
    EXPECT_NEAR(kanji.maxY, 244, 10);
    EXPECT_GE(kanji.minX, 5);
    EXPECT_LE(kanji.maxX, 251);
    EXPECT_GT(kanji.maxX - kanji.minX, 180);
    // Latin capitals stand on the same baseline, nearly as high, centred on x 128.
    const Box a = glyphBox(0x8260);
    EXPECT_EQ(a.minY, 8);
    EXPECT_GT(a.maxY, 225);
    EXPECT_NEAR((a.minX + a.maxX) / 2, 128, 4);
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

// Stroke text as the drawing surface lays it out: a full-width character takes the cell width W,
// a half-width one W / 2, each followed by the spacing S; glyph point (gx, gy) lands at
// ((gx - 10) w / 236, (gy - 8) H / 236) from the pen and the baseline (y up).
struct PlacedChar {
    QChar ch;
    std::vector<std::vector<QPointF>> strokes;
};

std::vector<PlacedChar> layOutText(const QString& text, double height, double width, double spacing) {
    std::vector<PlacedChar> out;
    double pen = 0;
    for (const QChar ch : text) {
        const bool half = ch.unicode() < 0x80;
        const double w = half ? width / 2 : width;
        PlacedChar placed{ch, {}};
        int code = ch.unicode();
        if (!half) {
            const QByteArray bytes = plat::fromUnicode(QStringView(&ch, 1));
            code = bytes.size() == 2 ? (uint8_t(bytes[0]) << 8) | uint8_t(bytes[1]) : 0;
        }
        int n = 0;
        int* counts = nullptr;
        const double** points = nullptr;
        if (ch != u' ' && ch != QChar(0x3000) && TvGetFont(0, code, &n, &counts, &points) == 1) {
            for (int k = 0; k < n; ++k) {
                placed.strokes.emplace_back();
                for (int j = 0; j < counts[k]; ++j)
                    placed.strokes.back().emplace_back(pen + (points[k][2 * j] - 10) * w / 236,
                                                       (points[k][2 * j + 1] - 8) * height / 236);
            }
        }
        out.push_back(std::move(placed));
        pen += w + spacing;
    }
    return out;
}

// Lowest and highest y of the characters of a text that are in the set.
std::pair<double, double> verticalExtent(const std::vector<PlacedChar>& text, const QString& set) {
    double low = 1e300, high = -1e300;
    for (const PlacedChar& c : text)
        if (set.contains(c.ch))
            for (const auto& s : c.strokes)
                for (const QPointF& p : s) low = std::min(low, p.y()), high = std::max(high, p.y());
    return {low, high};
}

using tvtest::artifactPath;

const QString kSampleText = QStringLiteral("図面 寸法 ABC 123 あア");
const QString kKanji = QStringLiteral("図面寸法");

TEST_F(DefaultFontTest, MixedTextSharesOneBaselineAndHeight) {
    const double height = 100, width = 100, spacing = 10;
    const std::vector<PlacedChar> text = layOutText(kSampleText, height, width, spacing);
    for (const PlacedChar& c : text)
        EXPECT_EQ(c.strokes.empty(), c.ch == u' ') << qPrintable(QString(c.ch));

    // The kanji stand on the text's baseline and fill its height; Latin letters and digits stand
    // on the same baseline, nearly as high.
    const auto [kanjiLow, kanjiHigh] = verticalExtent(text, kKanji);
    EXPECT_NEAR(kanjiLow, 0, 0.01 * height);
    EXPECT_NEAR(kanjiHigh, height, 0.05 * height);
    const auto [latinLow, latinHigh] = verticalExtent(text, QStringLiteral("ABC"));
    EXPECT_NEAR(latinLow, kanjiLow, 0.01 * height);
    EXPECT_GT(latinHigh - latinLow, 0.9 * (kanjiHigh - kanjiLow));
    // The single-stroke font draws its digits up to one unit of its 32-unit design grid higher.
    const auto [digitLow, digitHigh] = verticalExtent(text, QStringLiteral("123"));
    EXPECT_NEAR(digitLow, kanjiLow, 0.04 * height);
    EXPECT_GT(digitHigh - digitLow, 0.9 * (kanjiHigh - kanjiLow));

    // Drawn for people to look at, baseline 40 pixels above the bottom.
    const int margin = 20, baseline = 140;
    QImage image(1300, 180, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 2));
        for (const PlacedChar& c : text)
            for (const auto& s : c.strokes) {
                QPolygonF poly;
                for (const QPointF& p : s) poly << QPointF(margin + p.x(), baseline - p.y());
                painter.drawPolyline(poly);
            }
        painter.setPen(QPen(Qt::red, 1));
        painter.drawLine(0, baseline + 2, image.width(), baseline + 2);
    }
    const QString path = artifactPath(QStringLiteral("default_font_text.png"));
    ASSERT_TRUE(image.save(path, "PNG")) << qPrintable(path);

    // In the picture, too, the lowest black pixel under "ABC" is that under the kanji.
    auto lowestInk = [&](const QString& set) {
        int lowest = -1;
        for (const PlacedChar& c : text)
            if (set.contains(c.ch))
                for (const auto& s : c.strokes)
                    for (const QPointF& p : s) {
                        const int x = int(margin + p.x());
                        for (int y = image.height() - 1; y > lowest; --y)
                            if (qGray(image.pixel(x, y)) < 64) lowest = y;
                    }
        return lowest;
    };
    EXPECT_NEAR(lowestInk(QStringLiteral("ABC")), lowestInk(kKanji), 0.01 * height);
}

// The drafting symbols of the private characters U+E080, U+E081, U+E08D, U+E092-U+E094 have
// glyphs of their own cells, drawn in the cell and on the baseline like a kanji.
TEST_F(DefaultFontTest, DraftingSymbolsStandInTheCell) {
    struct Symbol {
        int code;
        const char* name;
        double minY, maxY; // expected vertical reach on the grid, within 12 units
    } symbols[] = {
        {0x8563, "triangle", 8, 212},         {0x8564, "wave", 70, 160},
        {0x8565, "circled P", 8, 244},        {0x8567, "deep counterbore", 8, 108},
        {0x8568, "counterbore", 8, 118},      {0x8569, "hole depth", 8, 244},
    };
    for (const Symbol& s : symbols) {
        const Box b = glyphBox(s.code);
        ASSERT_GT(b.strokes, 0) << s.name;
        if (s.code != 0x8564) EXPECT_NEAR(b.minY, s.minY, 12) << s.name;
        if (s.code != 0x8564) EXPECT_NEAR(b.maxY, s.maxY, 12) << s.name;
        EXPECT_GE(b.minY, s.minY - 12) << s.name;
        EXPECT_LE(b.maxY, s.maxY + 12) << s.name;
        EXPECT_GE(b.minX, 8) << s.name;
        EXPECT_LE(b.maxX, 248) << s.name;
        EXPECT_NEAR((b.minX + b.maxX) / 2, 128, 8) << s.name;
    }

    // Drawn after a kanji, each in a cell of the same size, for people to look at.
    const double cell = 100;
    const int margin = 20, baseline = 140;
    QImage image(margin * 2 + 7 * int(cell * 1.2), 180, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    auto drawCode = [&](int code, double pen) {
        int n = 0;
        int* counts = nullptr;
        const double** points = nullptr;
        if (TvGetFont(0, code, &n, &counts, &points) != 1) return;
        painter.setPen(QPen(Qt::black, 2));
        for (int k = 0; k < n; ++k) {
            QPolygonF poly;
            for (int j = 0; j < counts[k]; ++j)
                poly << QPointF(margin + pen + (points[k][2 * j] - 10) * cell / 236,
                                baseline - (points[k][2 * j + 1] - 8) * cell / 236);
            painter.drawPolyline(poly);
        }
    };
    drawCode(0x8C8A, 0); // 穴
    for (int i = 0; i < 6; ++i) drawCode(symbols[i].code, (i + 1) * cell * 1.2);
    painter.setPen(QPen(Qt::red, 1));
    painter.drawLine(0, baseline + 1, image.width(), baseline + 1);
    painter.end();
    const QString path = artifactPath(QStringLiteral("default_font_drafting_symbols.png"));
    ASSERT_TRUE(image.save(path, "PNG")) << qPrintable(path);
}

// Figures of the glyphs of a single-stroke (LFF) font as its file gives them: one stroke per
// line, consecutive lines that meet making one stroke, pieces of no length drawing nothing.
// Glyphs with arcs or references are left out.
struct Figures {
    int strokes = 0;
    int pieces = 0;
};

std::map<char32_t, Figures> readSourceFigures(const QString& path) {
    std::map<char32_t, Figures> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return out;
    Figures* current = nullptr;
    QPointF lastEnd(qQNaN(), qQNaN());
    auto point = [](const QString& text) {
        const QStringList xy = text.split(u',');
        return QPointF(xy.value(0).toDouble(), xy.value(1).toDouble());
    };
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            const char32_t cp = line.mid(1, line.indexOf(u']') - 1).toUInt(nullptr, 16);
            out.erase(cp); // a code point given twice keeps its last glyph
            current = &out[cp];
            lastEnd = QPointF(qQNaN(), qQNaN());
            continue;
        }
        if (!current) continue;
        if (line.startsWith(u'C') || line.contains(u'A')) {
            current->strokes = -1;
            continue;
        }
        const QStringList points = line.split(u';', Qt::SkipEmptyParts);
        int pieces = 0;
        for (qsizetype i = 1; i < points.size(); ++i)
            if (point(points[i]) != point(points[i - 1])) ++pieces;
        if (pieces == 0 || current->strokes < 0) continue;
        current->pieces += pieces;
        if (point(points.front()) != lastEnd) ++current->strokes;
        lastEnd = point(points.back());
    }
    return out;
}

TEST_F(DefaultFontTest, CharactersOfTheSingleStrokeFontAreItsStrokes) {
    const QString source = QStringLiteral(TVAN_TEST_SINGLE_STROKE_FONT);
    if (source.isEmpty() || !QFileInfo(source).isFile())
        GTEST_SKIP() << "the single-stroke font (Debian package librecad-data) was not there when the font was built";
    const std::map<char32_t, Figures> figures = readSourceFigures(source);
    ASSERT_GT(figures.size(), 6000u);

    // The sample text: single strokes as in the file, not the outlines of a traced font.
    for (const PlacedChar& c : layOutText(kSampleText, 1, 1, 0)) {
        if (c.ch == u' ') continue;
        // A half-width character is drawn with the glyph of its full-width form.
        const char32_t full = c.ch.unicode() < 0x80 ? c.ch.unicode() - 0x20 + 0xFF00 : c.ch.unicode();
        const Figures& want = figures.at(full);
        int strokes = 0, pieces = 0;
        for (const auto& s : c.strokes) ++strokes, pieces += int(s.size()) - 1;
        EXPECT_EQ(strokes, want.strokes) << qPrintable(QString(c.ch));
        EXPECT_EQ(pieces, want.pieces) << qPrintable(QString(c.ch));
    }

    // Every cell whose character the file has, whatever its kind.
    int compared = 0;
    for (int cell = 1; cell < tvfont::kTsfCellCount; ++cell) {
        const int code = tvfont::tsfCodeOfCell(cell);
        const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
        const QString text = plat::toUnicode(QByteArrayView(bytes, 2));
        if (text.size() != 1 || (text[0] == QChar(0x30FB) && code != 0x8145)) continue;
        const auto it = figures.find(text[0].unicode());
        if (it == figures.end() || it->second.strokes <= 0) continue;
        const Box got = glyphBox(code);
        EXPECT_EQ(got.strokes, it->second.strokes) << std::hex << code;
        EXPECT_EQ(got.pieces, it->second.pieces) << std::hex << code;
        ++compared;
    }
    EXPECT_GT(compared, 6000);
}

} // namespace
