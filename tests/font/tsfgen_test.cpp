// The stroke-font generator: its readers, the placement on the font grid and the assembly of
// the default font.

#include "font/tsf_format.h"
#include "font/tsfgen/font_builder.h"
#include "font/tsfgen/hershey_font.h"
#include "font/tsfgen/input_file.h"
#include "font/tsfgen/lff_font.h"
#include "font/tsfgen/outline_font.h"
#include "font/tsfgen/stroke_glyph.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <random>
#include <sys/stat.h>
#include <tuple>

using namespace tsfgen;

namespace {

using Strokes = LffFont::Strokes;

LffFont parsed(const char* text) {
    LffFont font;
    QString error;
    EXPECT_TRUE(font.parse(QByteArray(text), QStringLiteral("test.lff"), &error)) << qPrintable(error);
    return font;
}

TEST(LffFont, ReadsStrokesAndJoinsThoseThatMeet) {
    const LffFont font = parsed("# Format:            LibreCAD Font 1\n"
                                "# LetterSpacing:     3\n"
                                "\n"
                                "[0041] A\n"
                                "0,0;1,2\n"
                                "1,2;2,0\n"
                                "# 5,5;6,6\n"
                                "0.5,1;1.5,1;\r\n"
                                "\n"
                                "[0042] B\n"
                                "0,0;1,1\n"
                                "1,1;1,1\n" // no length: draws nothing, breaks nothing
                                "1,1;2,0\n"
                                "3,3\n"
                                "[0043]\n"
                                "C0041\n"
                                "2,0;3,3\n"
                                "[0041] A again\n"
                                "7,7;8,8\n"
                                "[2F800]\n"
                                "0,0;0,1\n"
                                "[3000]\n");
    const Strokes a{{{7, 7}, {8, 8}}}; // a code point given twice keeps its last glyph
    const Strokes b{{{0, 0}, {1, 1}, {2, 0}}};
    EXPECT_EQ(font.strokes(0x41), a);
    EXPECT_EQ(font.strokes(0x42), b);
    // A reference takes over the strokes of the glyph as finally given; the next stroke joins.
    EXPECT_EQ(font.strokes(0x43), (Strokes{{{7, 7}, {8, 8}}, {{2, 0}, {3, 3}}}));
    EXPECT_EQ(font.strokes(0x2F800), (Strokes{{{0, 0}, {0, 1}}}));
    EXPECT_TRUE(font.has(0x3000));
    EXPECT_TRUE(font.strokes(0x3000).empty());
    EXPECT_FALSE(font.has(0x44));
    EXPECT_EQ(font.glyphCount(), 5);
    EXPECT_EQ(font.lowestY(), 0);
    EXPECT_EQ(font.highestY(), 8);
}

TEST(LffFont, RefusesMalformedFilesNamingTheLine) {
    const struct {
        const char* text;
        int line;
    } cases[] = {
        {"0,0;1,1\n", 1},                      // strokes before any glyph
        {"[zz]\n", 1},                         // code point not hexadecimal
        {"[110000]\n", 1},                     // past the last code point
        {"[0041\n", 1},                        // unclosed
        {"[0041]\n0,0;x,1\n", 2},              // bad number
        {"[0041]\n0,0;1\n", 2},                // point without y
        {"[0041]\n0,0;nan,1\n", 2},            // not finite
        {"[0041]\n0,0;1e999,1\n", 2},          // not finite
        {"[0041]\n0,0;1,1,B2\n", 2},           // unknown point field
        {"[0041]\n0,0;1,1,Ax\n", 2},           // bad bulge
        {"[0041]\n\n\nC0042\n", 4},            // missing glyph
        {"[0041]\nC0042\n[0042]\nC0041\n", 2}, // cycle
        {"[0041]\nC0041\n", 2},                // refers to itself
        {"[0041]\nCxyz\n", 2},                 // bad reference
    };
    for (const auto& c : cases) {
        LffFont font;
        QString error;
        EXPECT_FALSE(font.parse(QByteArray(c.text), QStringLiteral("bad.lff"), &error)) << c.text;
        EXPECT_TRUE(error.startsWith(QStringLiteral("bad.lff:%1: ").arg(c.line)))
            << c.text << " -> " << qPrintable(error);
        EXPECT_EQ(font.glyphCount(), 0) << c.text;
    }
}

TEST(LffFont, CapsThePointsOfAGlyph) {
    // References that double at every level would make 2^16 copies.
    QByteArray text = "[0]\n0,0;1,1;2,2;3,3\n";
    for (int i = 1; i <= 16; ++i)
        text += QStringLiteral("[%1]\nC%2\nC%2\n").arg(i, 0, 16).arg(i - 1, 0, 16).toLatin1();
    LffFont font;
    QString error;
    EXPECT_FALSE(font.parse(text, QStringLiteral("big.lff"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("points"))) << qPrintable(error);
}

// An arc from a to b of the given bulge (tan of a quarter of its sweep, counter-clockwise
// when positive), flattened by the reader.
std::vector<QPointF> arc(QPointF a, QPointF b, double bulge) {
    const QByteArray text = QStringLiteral("[41]\n%1,%2;%3,%4,A%5\n")
                                .arg(a.x(), 0, 'g', 17)
                                .arg(a.y(), 0, 'g', 17)
                                .arg(b.x(), 0, 'g', 17)
                                .arg(b.y(), 0, 'g', 17)
                                .arg(bulge, 0, 'g', 17)
                                .toLatin1();
    LffFont font;
    QString error;
    EXPECT_TRUE(font.parse(text, QStringLiteral("arc.lff"), &error)) << qPrintable(error);
    return font.strokes(0x41).empty() ? std::vector<QPointF>() : font.strokes(0x41).front();
}

TEST(LffFont, FlattensArcsOntoTheirCircleAtEveryScale) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int i = 0; i < 200; ++i) {
            const QPointF offset(scale * 10 * unit(rng), scale * 10 * unit(rng));
            const QPointF a = offset + QPointF(scale * unit(rng), scale * unit(rng));
            const QPointF b = offset + QPointF(scale * unit(rng), scale * unit(rng));
            double bulge = 2 * unit(rng);
            if (std::abs(bulge) < 1e-3) bulge = 0.5;
            const std::vector<QPointF> pts = arc(a, b, bulge);
            ASSERT_GE(pts.size(), 2u);
            // The ends are the given points; one chord per 10 degrees at most.
            EXPECT_EQ(pts.front(), a);
            EXPECT_EQ(pts.back(), b);
            const double sweep = 4 * std::atan(std::abs(bulge));
            const double step = std::numbers::pi / 18;
            EXPECT_EQ(pts.size() - 1, size_t(std::ceil(sweep / step)));
            // Every point lies on the side the bulge says, as far from the chord as the arc allows
            // (the sagitta is |bulge| half chords), and on one circle through both ends.
            const QPointF d = b - a;
            const double chord = std::hypot(d.x(), d.y());
            const double tol = 1e-9 * (scale * 10 + chord);
            double farthest = 0;
            for (const QPointF& p : pts) {
                const double side = (d.x() * (p.y() - a.y()) - d.y() * (p.x() - a.x())) / chord;
                EXPECT_LE(bulge > 0 ? side : -side, tol);
                farthest = std::max(farthest, std::abs(side));
            }
            const double r = chord / 2 / std::sin(sweep / 2);
            EXPECT_LE(farthest, std::abs(bulge) * chord / 2 + tol);
            // Some point lies within half a chord's angle of the arc's middle.
            if (pts.size() > 2) {
                EXPECT_GE(farthest, r * (std::cos(step / 2) - std::cos(sweep / 2)) - tol);
            }
            const QPointF mid = (a + b) / 2;
            const double toCentre = chord / 2 / std::tan(sweep / 2) * (bulge > 0 ? 1 : -1);
            const QPointF centre = mid + QPointF(-d.y(), d.x()) / chord * toCentre;
            for (const QPointF& p : pts)
                EXPECT_NEAR(std::hypot(p.x() - centre.x(), p.y() - centre.y()), r, tol + 1e-9 * r);
        }
    }
}

TEST(LffFont, NearlyStraightAndDegenerateArcs) {
    // Too small a bulge for a second chord: the straight piece.
    EXPECT_EQ(arc({0, 0}, {1, 0}, 1e-12), (std::vector<QPointF>{{0, 0}, {1, 0}}));
    // An arc of no length draws nothing.
    EXPECT_TRUE(arc({1, 1}, {1, 1}, 1).empty());
    // A bulge near infinity closes the circle: far off, but never a point that is not finite.
    for (const QPointF& p : arc({0, 0}, {1e-6, 0}, 1e300))
        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
    // The half circle of bulge 1 from (0, 0) to (2, 0) passes (1, -1).
    const std::vector<QPointF> half = arc({0, 0}, {2, 0}, 1);
    ASSERT_EQ(half.size(), 19u);
    EXPECT_NEAR(half[9].x(), 1, 1e-12);
    EXPECT_NEAR(half[9].y(), -1, 1e-12);
}

TEST(GridPlacement, PutsBaselineAndFaceOnTheCellAndSqueezesTheRestAtEveryScale) {
    std::mt19937 rng(3);
    for (double size : {1e-3, 1.0, 1e3, 1e7}) {
        // A font of face height `size` on its baseline, with descenders and accents beyond.
        GridPlacement p;
        p.scale = kGridCellSize / size;
        p.baselineY = 0.2 * size + 1e3 * size; // far from the origin
        p.centreX = 0.5 * size;
        p.lowestY = p.baselineY - 0.3 * size;
        p.highestY = p.baselineY + 1.25 * size;
        const double tol = 1e-6;
        EXPECT_NEAR(p.toGrid({p.centreX, p.baselineY}).x(), kGridCentreX, tol);
        EXPECT_NEAR(p.toGrid({p.centreX, p.baselineY}).y(), kGridBaseline, tol);
        EXPECT_NEAR(p.toGrid({0, p.baselineY + size}).y(), kGridTop, tol);
        EXPECT_NEAR(p.toGrid({0, p.baselineY + 0.5 * size}).y(), kGridBaseline + kGridCellSize / 2, tol);
        EXPECT_NEAR(p.toGrid({0, p.lowestY}).y(), 0, tol);
        EXPECT_NEAR(p.toGrid({0, p.highestY}).y(), kGridMax, tol);
        // Continuous at the baseline and the top, increasing throughout.
        EXPECT_NEAR(p.toGrid({0, p.baselineY - 1e-9 * size}).y(), kGridBaseline, 1e-3);
        EXPECT_NEAR(p.toGrid({0, p.baselineY + size * (1 + 1e-9)}).y(), kGridTop, 1e-3);
        std::uniform_real_distribution<double> along(p.lowestY, p.highestY);
        std::vector<double> ys(500);
        for (double& y : ys)
            y = along(rng);
        std::sort(ys.begin(), ys.end());
        for (size_t i = 1; i < ys.size(); ++i)
            EXPECT_LE(p.toGrid({0, ys[i - 1]}).y(), p.toGrid({0, ys[i]}).y() + 1e-9);
    }
    // A font that fits is not squeezed.
    GridPlacement fits;
    fits.scale = 1;
    fits.lowestY = -8;
    fits.highestY = 247;
    EXPECT_DOUBLE_EQ(fits.toGrid({0, -4}).y(), 4);
    EXPECT_DOUBLE_EQ(fits.toGrid({0, 246}).y(), 254);
}

TEST(StrokeGlyph, RoundsClampsAndDropsWhatCannotBeDrawn) {
    const double nan = std::nan("");
    const struct {
        std::vector<QPointF> in;
        GridStroke out; // empty: no stroke
    } cases[] = {
        {{{10.4, 20.6}, {30.5, 40.49}}, {{10, 21}, {31, 40}}},
        {{{-5, 300}, {1e12, -1e12}}, {{0, 255}, {255, 0}}}, // far off: clamped, not wrapped
        {{{1, 1}, {nan, 5}, {2, 2}, {3, std::numeric_limits<double>::infinity()}}, {{1, 1}, {2, 2}}},
        {{{1, 1}, {1.2, 0.9}, {0.8, 1.1}}, {}}, // one grid point
        {{{nan, nan}, {5, 5}}, {}},
    };
    for (const auto& c : cases) {
        GridGlyph glyph;
        appendStroke(glyph, c.in);
        if (c.out.empty()) {
            EXPECT_TRUE(glyph.empty());
        } else {
            ASSERT_EQ(glyph.size(), 1u);
            EXPECT_EQ(glyph[0], c.out);
        }
    }
}

TEST(InputFile, ReadsRegularFilesOfBoundedSizeOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString small = dir.filePath(QStringLiteral("small.txt"));
    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    {
        QFile f(small);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0123456789");
        QFile e(empty);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    const struct {
        QString path;
        qint64 limit;
        bool ok;
        QByteArray data;
    } cases[] = {
        {small, 10, true, "0123456789"},
        {small, 9, false, {}},
        {empty, 10, true, {}},
        {dir.path(), 10, false, {}},
        {pipe, 10, false, {}},
        {QStringLiteral("/dev/zero"), 10, false, {}},
        {dir.filePath(QStringLiteral("missing")), 10, false, {}},
    };
    for (const auto& c : cases) {
        // A pipe without a writer must not block the reader.
        auto result = std::async(std::launch::async, [&] {
            QByteArray data = "stale";
            QString error;
            const bool ok = readInputFile(c.path, c.limit, &data, &error);
            return std::make_tuple(ok, data, error);
        });
        ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready) << qPrintable(c.path);
        const auto [ok, data, error] = result.get();
        EXPECT_EQ(ok, c.ok) << qPrintable(c.path);
        EXPECT_EQ(data, c.data) << qPrintable(c.path);
        EXPECT_EQ(error.isEmpty(), c.ok) << qPrintable(c.path);
        if (!c.ok) {
            EXPECT_TRUE(error.contains(c.path)) << qPrintable(error);
        }
    }
}

// Header entry of a cell in a built font file.
uint32_t headerEntry(const QByteArray& font, int code) {
    const int cell = tvfont::tsfCellOfCode(code);
    const auto* p = reinterpret_cast<const uint8_t*>(font.constData()) + 4 * cell;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

TEST(FontBuilder, TakesEachCellFromTheFirstSourceThatDrawsIt) {
    // Single-stroke glyphs of 図 and the wave dash, and an empty one of full-width A.
    const LffFont strokes = parsed("[56f3] 図\n0.31,0.62;0.31,9.06\n"
                                   "[301c] 〜\n0,4;2,5;4,4\n"
                                   "[ff21] Ａ\n");
    // A Hershey file from the blank to 'A'.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString jhf = dir.filePath(QStringLiteral("font.jhf"));
    {
        QFile f(jhf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (char c = ' '; c <= 'A'; ++c)
            f.write(c == 'A' ? "12345  9I[RFJ[ RRFZ[ RMTWT\n" : "12345  1JZ\n");
    }
    HersheyFont hershey;
    QString error;
    ASSERT_TRUE(hershey.load(jhf, &error)) << qPrintable(error);

    FontSources sources;
    sources.strokes = &strokes;
    sources.hershey = &hershey;
    const BuiltFont built = buildDefaultFont(sources);
    EXPECT_TRUE(built.complete);
    EXPECT_EQ(built.fromStrokes, 2);
    EXPECT_EQ(built.fromHershey, 1);
    EXPECT_EQ(built.fromOutline, 0);
    EXPECT_EQ(built.fromSymbols, 6);
    EXPECT_EQ(built.glyphs, 3 + 6);
    // Code page 932 reads 0x8160 as U+FF5E; the font has it as U+301C.
    for (int code : {0x907D, 0x8160, 0x8260})
        EXPECT_NE(headerEntry(built.bytes, code), 0u) << std::hex << code;
    EXPECT_EQ(headerEntry(built.bytes, 0x8261), 0u); // Ｂ: no source has it
    // Records in cell order: the dash (move, line, line, end), Ａ (three strokes of two points,
    // end), 図 (move, line, end).
    EXPECT_EQ(headerEntry(built.bytes, 0x8160), 1u);
    EXPECT_EQ(headerEntry(built.bytes, 0x8260), 1u + 3 * 4);
    EXPECT_EQ(headerEntry(built.bytes, 0x907D), 1u + 3 * (4 + 7));
    // The drafting symbols follow the source glyphs; the wave is the font's wave dash.
    EXPECT_EQ(headerEntry(built.bytes, 0x8563), 1u + 3 * (4 + 7 + 3));
    const auto glyphRecords = [&](int code) {
        const int at = tvfont::kTsfHeaderSize + int(headerEntry(built.bytes, code) - 1);
        int end = at;
        while (end < built.bytes.size() && uint8_t(built.bytes[end]) != tvfont::kTsfPenEnd) end += 3;
        return built.bytes.mid(at, end - at);
    };
    EXPECT_EQ(glyphRecords(0x8564), glyphRecords(0x8160));
    // 図 from (0.31, 0.62) to (0.31, 9.06) of the 32-unit design grid: on the cell's left edge,
    // from the baseline to the top.
    const auto* rec =
        reinterpret_cast<const uint8_t*>(built.bytes.constData()) + tvfont::kTsfHeaderSize + 3 * (4 + 7);
    EXPECT_EQ(rec[0], tvfont::kTsfPenMove);
    EXPECT_NEAR(rec[1], kGridCellLeft + 8, 1);
    EXPECT_EQ(rec[2], kGridBaseline);
    EXPECT_NEAR(rec[5], kGridBaseline + 27 * kGridCellSize / 28, 1);
    EXPECT_EQ(rec[6], tvfont::kTsfPenEnd);
    // Hershey's A stands on the baseline as high as the capitals of the single-stroke font.
    const auto* a =
        reinterpret_cast<const uint8_t*>(built.bytes.constData()) + tvfont::kTsfHeaderSize + 3 * 4;
    EXPECT_EQ(a[2], std::lround(kGridBaseline + kGridCapHeight)); // apex
    EXPECT_EQ(a[5], kGridBaseline);                               // left foot
}

// The packaged source fonts, when this machine has them.
struct RealSources {
    LffFont strokes;
    HersheyFont hershey;
    OutlineFont outline;
    bool strokesOk = false; // the single-stroke font the default font was built from
    bool othersOk = false;
};

const RealSources& realSources() {
    static RealSources s = [] {
        RealSources r;
        QString error;
        const QString lff = QStringLiteral(TVAN_TEST_SINGLE_STROKE_FONT);
        r.strokesOk = !lff.isEmpty() && r.strokes.load(lff, &error);
        r.othersOk = r.hershey.load(QStringLiteral(TVAN_TEST_HERSHEY_FONT), &error) &&
                     r.outline.load(QStringLiteral(TVAN_TEST_OUTLINE_FONT), &error);
        return r;
    }();
    return s;
}

TEST(FontBuilder, PackagedFontsBuildTheSameFileEveryTime) {
    const RealSources& real = realSources();
    if (!real.othersOk)
        GTEST_SKIP() << "the packaged fonts (hershey-fonts-data, fonts-ipafont-gothic) are absent";
    const FontSources sources{real.strokesOk ? &real.strokes : nullptr, &real.hershey, &real.outline};
    const BuiltFont first = buildDefaultFont(sources);
    const BuiltFont second = buildDefaultFont(sources);
    EXPECT_EQ(first.bytes, second.bytes);
    EXPECT_TRUE(first.complete);
    EXPECT_GT(first.glyphs, 6900);
    EXPECT_EQ(first.glyphs, first.fromStrokes + first.fromHershey + first.fromOutline + first.fromSymbols);
    EXPECT_EQ(first.fromSymbols, 6);
    if (real.strokesOk) {
        EXPECT_GT(first.fromStrokes, 6000);
    }
}

TEST(FontBuilder, SingleStrokeGlyphsFitTheGridUncut) {
    const RealSources& real = realSources();
    if (!real.strokesOk)
        GTEST_SKIP() << "the single-stroke font (librecad-data) was not there when the font was built";
    // Nothing of KST32B needs clamping: descenders and accents are squeezed into the margins.
    const GridPlacement placement = singleStrokePlacement(real.strokes);
    int glyphs = 0;
    for (char32_t cp = 0x20; cp < 0x10000; ++cp) {
        if (!real.strokes.has(cp)) continue;
        ++glyphs;
        for (const auto& s : real.strokes.strokes(cp))
            for (const QPointF& p : s) {
                const QPointF g = placement.toGrid(p);
                ASSERT_TRUE(g.x() >= -0.5 && g.x() <= 255.5 && g.y() >= -0.5 && g.y() <= 255.5)
                    << std::hex << uint(cp) << " " << g.x() << " " << g.y();
            }
    }
    EXPECT_GT(glyphs, 6000);
}

} // namespace
