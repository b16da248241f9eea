// Stroke-font text drawing on a recording device, with stroke fonts written by the test:
// one whose every glyph fills its cell (layout against measurement) and one whose glyphs
// tell their own code (glyph lookup).

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/str_util.h"
#include "db/draw/kdc.h"
#include "db/draw/kdc_text.h"
#include "db/draw/record_dc.h"
#include "db/geom/reg2d.h"
#include "db/text/font.h"
#include "db/text/text_measure.h"
#include "draw_test_support.h"
#include "text_entity_support.h"
#include "font/font_store.h"
#include "font/tsf_format.h"
#include "font/tv_font.h"

#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using Stroke = std::vector<std::array<int, 2>>;
using Glyph = std::vector<Stroke>;

// Writes a stroke font: glyphOf(cell) for every served cell (empty: no glyph).
template <class F>
bool writeFont(const QString& folder, F glyphOf) {
    std::vector<uint32_t> header(tvfont::kTsfCellCount, 0);
    std::vector<uint8_t> data;
    for (int cell = 1; cell < tvfont::kTsfCellCount; ++cell) {
        const Glyph g = glyphOf(cell);
        if (g.empty()) continue;
        header[size_t(cell)] = uint32_t(data.size() + 1);
        for (const Stroke& s : g)
            for (size_t i = 0; i < s.size(); ++i) {
                data.push_back(uint8_t(i == 0 ? tvfont::kTsfPenMove : 1));
                data.push_back(uint8_t(s[i][0]));
                data.push_back(uint8_t(s[i][1]));
            }
        data.insert(data.end(), {uint8_t(tvfont::kTsfPenEnd), 0, 0});
    }
    QByteArray bytes;
    for (uint32_t h : header)
        for (int s = 0; s < 32; s += 8) bytes.append(char((h >> s) & 0xFF));
    bytes.append(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    QFile f(folder + "/DUdavUda.tsf");
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

const int kCellA = tvfont::tsfCellOfCode(0x8260); // full-width A, the glyph of "A"

// Every glyph fills its cell (outline and a diagonal), except "A": one slanting stroke.
Glyph fillGlyph(int cell) {
    if (cell == kCellA) return {{{20, 8}, {200, 100}}};
    return {{{10, 8}, {246, 8}, {246, 244}, {10, 244}, {10, 8}}, {{10, 8}, {246, 244}}};
}

// A glyph whose first point tells its cell: x 20 + cell % 200, y 20 + cell / 200.
Glyph codeGlyph(int cell) { return {{{20 + cell % 200, 20 + cell / 200}, {20 + cell % 200, 250}}}; }

class FontScope {
public:
    template <class F>
    explicit FontScope(F glyphOf) {
        tvfont::resetFontStoreForTests();
        EXPECT_TRUE(m_dir.isValid());
        EXPECT_TRUE(writeFont(m_dir.path(), glyphOf));
        const std::u16string folder = m_dir.path().toStdU16String();
        EXPECT_EQ(TvSetFontDirPath(folder.c_str()), 1);
    }
    ~FontScope() { tvfont::resetFontStoreForTests(); }

private:
    QTemporaryDir m_dir;
};

using texttest::strokeFont;

// A surface over a recording device of 20000 x 20000 units with the world origin at its
// middle, scale device units a world unit.
struct Surface {
    explicit Surface(double scale, bool printing = false)
        : rec(CDeviceInfo{20000, 20000, 5000, 5000, 32, printing ? DT_RASPRINTER : DT_RASDISPLAY, printing}) {
        dc.kInit(10000, 10000, scale, -scale);
        dc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 20000, 20000), CRect(0, 0, 20000, 20000));
    }
    // Every point of the lines and polylines drawn, in world units.
    std::vector<tagDVT2D> worldPoints() const {
        std::vector<tagDVT2D> out;
        for (const CDrawRecord& r : rec.records()) {
            if (r.kind != CDrawRecord::POLYLINE && r.kind != CDrawRecord::LINE) continue;
            for (const CPoint& p : r.pts) {
                tagDVT2D w;
                dc.kDCtoMM(p, w);
                out.push_back(w);
            }
        }
        return out;
    }
    // Number of segments drawn.
    size_t segments() const { return worldPoints().size() / 2; }
    void draw(const std::u16string& text, const _CZlFont& f, tagDVT2D ref = {0, 0}, int numeric = 0) {
        dc.kDrawTextMF(&ref, nullptr, int(text.size()) + 1, text.c_str(), &f, numeric, 1, 0, 1, nullptr);
    }
    CRecordDC rec;
    CKDC dc;
};

class StrokeDraw : public drawtest::DrawEnv {
protected:
    FontScope m_font{fillGlyph};
};

// ---- layout against measurement ----

// Text coordinates of a world point in a box (corner 0 origin, along corner 1, up corner 3).
tagDVT2D inBox(const tagDVT2D* box, const tagDVT2D& p) {
    const double w = std::hypot(box[1].x - box[0].x, box[1].y - box[0].y);
    const double h = std::hypot(box[3].x - box[0].x, box[3].y - box[0].y);
    const double ux = (box[1].x - box[0].x) / w, uy = (box[1].y - box[0].y) / w;
    const double vx = (box[3].x - box[0].x) / h, vy = (box[3].y - box[0].y) / h;
    const double dx = p.x - box[0].x, dy = p.y - box[0].y;
    return {dx * ux + dy * uy, dx * vx + dy * vy};
}

TEST_F(StrokeDraw, EveryStrokeStaysInTheMeasuredBox) {
    // Latin letters, digits, kana, kanji, blanks, squares and the layout controls (not the
    // joint U+E080: alone on a line it measures its spacing short).
    const std::u16string pool =
        u"AbgQz19あカ漢字國　 □\u3000\uE082\uE083\uE085\uE086\uE087\uE088\uE089\uE08A\uE08B\uE08C\uE08F\uE090";
    const std::u16string breaks[] = {u"\r\n", u"\r", u"\n", u"\uE084"};
    std::mt19937 rng(27);
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    size_t drawn = 0;
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int round = 0; round < 60; ++round) {
            std::u16string text;
            const int n = 1 + int(rng() % 14);
            for (int i = 0; i < n; ++i) {
                if (rng() % 10 == 0) text += breaks[rng() % 4];
                else text += pool[rng() % pool.size()];
            }
            const double H = scale * uni(0.5, 2), W = H * uni(0.3, 1.5);
            _CZlFont f = strokeFont(H, W, H * uni(0, 0.3), H * uni(0, 0.6), 1 + int(rng() % 9));
            const double a = uni(-M_PI, M_PI);
            f.m_vtDir = {std::cos(a), std::sin(a)};
            const bool slantedText = rng() % 3 == 0;
            if (slantedText) {
                // Slanted raised parts lean out by their lift, and a frame (a rectangle) by its
                // corners' shift, beyond the measured slant room.
                f.m_dSlant = uni(50, 130) * M_PI / 180;
                std::erase_if(text, [](char16_t ch) { return ch == u'\uE082' || ch == u'\uE090' || ch == u'\uE08F'; });
            }
            f._ckSetMirror(!slantedText && rng() % 4 == 0);
            f._ckSetRefPerLine(rng() % 2);
            f.m_dRefOffX = H * uni(-1, 1);
            f.m_dRefOffY = H * uni(-1, 1);
            const tagDVT2D ref{scale * uni(-3, 3), scale * uni(-3, 3)};
            // The box as measured.
            tyTEXTVOL vol;
            double tanSlant = 0.0;
            const int slanted = _kGetATextTanSlan(f.m_dSlant, &tanSlant);
            _kGetTextVolumeMF(int(text.size()) + 1, text.c_str(), &f, kZlTextRatioNoBase, &vol, 0, slanted, 0);
            if (!(vol.m_dWidth > 0)) continue;
            tagDVT2D box[4];
            const tagDVT2D origin{ref.x + f.m_dRefOffX, ref.y + f.m_dRefOffY};
            _kGetATextBox(box, &origin, H, f.m_vtDir.x, f.m_vtDir.y, &vol, f.m_byPlace, tanSlant, slanted);
            Surface s(400 / H);
            s.draw(text, f, ref);
            const std::vector<tagDVT2D> pts = s.worldPoints();
            drawn += pts.size();
            const double bw = std::hypot(box[1].x - box[0].x, box[1].y - box[0].y);
            const double bh = std::hypot(box[3].x - box[0].x, box[3].y - box[0].y);
            const double tol = 0.01 * H;
            // Raised parts carry the mark lift, which the measurement leaves to the marks.
            const double lift = text.find(u'\uE082') != std::u16string::npos ? H * 37 / 236 * 0.5 : 0.0;
            // A line measured alone keeps the spacing before a control at its second place,
            // which the same line within the text gives up: aligned lines may move by it.
            const double tolX = tol + (f.ckIsRefPerLine() ? f.m_dCharPitch : 0.0);
            // An exact-value frame reaches a tenth of the line spacing below its characters.
            const double tolLow = tol + (text.find(u'\uE08F') != std::u16string::npos ? 0.1 * f.m_dLinePitch : 0.0);
            for (const tagDVT2D& p : pts) {
                const tagDVT2D q = inBox(box, p);
                const bool inside = q.x >= -tolX && q.x <= bw + tolX && q.y >= -tolLow && q.y <= bh + tol + lift;
                ASSERT_TRUE(inside) << "scale " << scale << " round " << round << " at " << q.x << ", " << q.y
                                    << " box " << bw << " x " << bh << " text "
                                    << QString::fromStdU16String(text).toUtf8().toHex().toStdString() << " code "
                                    << int(f.m_byPlace) << " mirror " << f.ckIsMirror() << " perline "
                                    << f.ckIsRefPerLine() << " slant " << f.m_dSlant << " H " << H << " W " << W
                                    << " S " << f.m_dCharPitch << " LS " << f.m_dLinePitch;
            }
        }
    }
    EXPECT_GT(drawn, 1000u);
}

TEST_F(StrokeDraw, MirrorRunsBackFromTheUprightWidth) {
    // "A" (one stroke from (20, 8) to (200, 100)), a cell of 236 x 236 units at 1 unit a pixel.
    const _CZlFont f = strokeFont(236, 472, 10, 0);
    _CZlFont m = f;
    m._ckSetMirror(1);
    Surface plain(1), mirrored(1);
    plain.draw(u"A", f);
    mirrored.draw(u"A", m);
    const std::vector<tagDVT2D> a = plain.worldPoints(), b = mirrored.worldPoints();
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    // x becomes 255 - x within the same cell; y is kept.
    EXPECT_DOUBLE_EQ(a[0].x, 10);
    EXPECT_DOUBLE_EQ(a[1].x, 190);
    EXPECT_DOUBLE_EQ(b[0].x, 225);
    EXPECT_DOUBLE_EQ(b[1].x, 45);
    EXPECT_DOUBLE_EQ(a[1].y, 92);
    EXPECT_DOUBLE_EQ(b[1].y, 92);
    // A right-aligned mirrored text keeps the box of the upright one.
    _CZlFont r = m;
    r.m_byPlace = 7;
    Surface right(1);
    right.draw(u"A", r);
    const std::vector<tagDVT2D> c = right.worldPoints();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_DOUBLE_EQ(c[0].x, 225 - 236);
}

TEST_F(StrokeDraw, BlanksAdvanceWithoutStrokes) {
    const _CZlFont f = strokeFont(236, 472, 10, 0);
    struct Case {
        std::u16string text;
        double secondX; // where the second "A" starts
    } cases[] = {{u"A A", 2 * (236 + 10)}, {u"A\u3000A", 236 + 10 + 472 + 10}};
    for (const Case& k : cases) {
        Surface s(1);
        s.draw(k.text, f);
        const std::vector<tagDVT2D> pts = s.worldPoints();
        ASSERT_EQ(pts.size(), 4u); // two glyphs of one stroke: nothing for the blank
        EXPECT_DOUBLE_EQ(pts[2].x, k.secondX + 10);
    }
}

// The level segments drawn (the glyph of "A" slants), in world units.
std::vector<std::pair<tagDVT2D, tagDVT2D>> lines(const Surface& s) {
    std::vector<std::pair<tagDVT2D, tagDVT2D>> out;
    const std::vector<tagDVT2D> pts = s.worldPoints();
    for (size_t i = 0; i + 1 < pts.size(); i += 2)
        if (pts[i].y == pts[i + 1].y) out.emplace_back(pts[i], pts[i + 1]);
    return out;
}

TEST_F(StrokeDraw, OverAndUnderlinesSpanTheirCells) {
    // Cells of 100 (half-width 50), spacing 10, line spacing 20.
    const _CZlFont f = strokeFont(100, 100, 10, 20);
    struct Case {
        std::u16string text;
        double y;
    } cases[] = {
        // Exactly the two cells and the gap between them, not the spacing after the second.
        {u"\uE089AA\uE08CA", 110},
        // From the first character to the end of the text, half the line spacing down.
        {u"\uE08AAA", -10},
    };
    for (const Case& k : cases) {
        Surface s(1);
        s.draw(k.text, f);
        const auto l = lines(s);
        ASSERT_EQ(l.size(), 1u);
        EXPECT_DOUBLE_EQ(std::min(l[0].first.x, l[0].second.x), 0);
        EXPECT_NEAR(std::max(l[0].first.x, l[0].second.x), 110, 1);
        EXPECT_DOUBLE_EQ(l[0].first.y, k.y);
    }
    {
        // An underline running over a line break is drawn on both lines.
        Surface s(1);
        s.draw(u"\uE08AAA\r\nA", f);
        const auto l = lines(s);
        ASSERT_EQ(l.size(), 2u);
        EXPECT_DOUBLE_EQ(l[0].first.y, 110);
        EXPECT_DOUBLE_EQ(l[1].first.y, -10);
        EXPECT_NEAR(std::max(l[1].first.x, l[1].second.x), 50, 1);
    }
}

TEST_F(StrokeDraw, RaisedStackedAndReducedParts) {
    // "A" cells of 236 x 236 (half of 472), spacing 10, ratios 50/50: a raised part sits on
    // B = t H with the mark lift H x 37 / 236 x (1 - t) and half the sizes.
    const _CZlFont f = strokeFont(236, 472, 10, 20);
    const double lift = 236 * 37 / 236.0 * 0.5;
    struct Case {
        std::u16string text;
        std::vector<tagDVT2D> starts; // first point of each "A" (glyph (20, 8))
    } cases[] = {
        {u"AA", {{10, 0}, {246 + 5, 118 + lift}}},
        {u"AA", {{10, 0}, {246 + 5, lift}}},
        // Stacked: the lower part starts where the upper one did; normal goes on after the
        // longer of the two with the full spacing.
        {u"AAAA", {{10, 0}, {251, 118 + lift}, {251, lift}, {374 + 10, 0}}},
        // Reduced (ratio 1/2) and back.
        {u"AAA", {{10, 0}, {251, lift}, {374 + 10, 0}}},
        // Centred between baseline and top.
        {u"AA", {{10, 0}, {251, 0.375 * 118 + lift}}},
    };
    for (const Case& k : cases) {
        Surface s(1);
        s.draw(k.text, f);
        const std::vector<tagDVT2D> pts = s.worldPoints();
        ASSERT_EQ(pts.size(), 2 * k.starts.size()) << QString::fromStdU16String(k.text).toStdString();
        for (size_t i = 0; i < k.starts.size(); ++i) {
            EXPECT_NEAR(pts[2 * i].x, k.starts[i].x, 0.5) << i;
            EXPECT_NEAR(pts[2 * i].y, k.starts[i].y, 0.5) << i;
        }
    }
}

TEST_F(StrokeDraw, BoxInsteadOfStrokesBySizeModeAndDevice) {
    const _CZlFont f = strokeFont(1, 1, 0.1, 0.2);
    // "AB": one segment of "A" and five of "B"; a box four.
    // A 1 mm text: a box at 5 px/mm, strokes at 6 px/mm.
    Surface small(5), big(6);
    small.draw(u"AB", f);
    big.draw(u"AB", f);
    EXPECT_EQ(small.segments(), 4u);
    EXPECT_EQ(big.segments(), 6u);
    // Mode 2: the box on screen whatever the size, strokes when printing.
    CZlBase base{1};
    base.ckGetCZlEnv()->kSetEnvTextMode(2);
    Surface screen(50), printer(50, true);
    screen.dc.coSetDbBase(&base);
    printer.dc.coSetDbBase(&base);
    screen.draw(u"AB", f);
    printer.draw(u"AB", f);
    EXPECT_EQ(screen.segments(), 4u);
    EXPECT_EQ(printer.segments(), 6u);
    // Sizes in device units are always drawn stroke by stroke.
    Surface device(5);
    const tagDVT2D at{0, 0};
    device.dc.kDrawTextMF(&at, nullptr, 3, u"AB", &f, 0, 0, 0, 1, nullptr);
    EXPECT_EQ(device.segments(), 6u);
    // Operation drawing without the text part: the box only.
    Surface op(50);
    op.dc._ckSetDrawAsOp(1);
    op.draw(u"AB", f);
    EXPECT_EQ(op.segments(), 4u);
    op.dc._ckSetDrawAsOpTx(1);
    op.rec.clear();
    op.draw(u"AB", f);
    EXPECT_EQ(op.segments(), 6u);
    // A printed text outside the page draws nothing.
    Surface page(1, true);
    page.draw(u"AB", strokeFont(100, 100, 0, 0), {1e6, 1e6});
    EXPECT_TRUE(page.rec.records().empty());
}

TEST_F(StrokeDraw, CollectingModeGathersStrokesInsteadOfDrawing) {
    Surface s(10);
    s.dc.m_bCollectArc = 1;
    s.draw(u"\uE08AAB", strokeFont(10, 10, 1, 2));
    EXPECT_TRUE(s.rec.records().empty());
    ASSERT_TRUE(s.dc.m_pcCollectCnts);
    // "A", the outline and diagonal of "B", and the underline.
    EXPECT_EQ(*s.dc.m_pcCollectCnts, (std::vector<UINT>{2, 5, 2, 2}));
    EXPECT_EQ(s.dc.m_pcCollectVts->size(), 11u);
}

TEST_F(StrokeDraw, LinesAlignedOneByOne) {
    // Right-aligned lines of "AAA" and "A" (cells 100, spacing 10): with the per-line flag the
    // short line ends where the long one does.
    _CZlFont f = strokeFont(100, 200, 10, 20, 7);
    const double longLine = 3 * 100 + 2 * 10;
    for (int perLine : {0, 1}) {
        f._ckSetRefPerLine(perLine);
        Surface s(1);
        s.draw(u"AAA\r\nA", f);
        const std::vector<tagDVT2D> pts = s.worldPoints();
        ASSERT_EQ(pts.size(), 8u);
        // The last "A" starts at its line's start; glyph x 20 is 10 units in.
        const double start = pts[6].x - 10 * 100.0 / 236;
        EXPECT_NEAR(start, perLine ? -100 : -longLine, 0.5) << perLine;
    }
}

TEST_F(StrokeDraw, SizesPreparedForTheSurface) {
    Surface s(4);
    _CZlFont f = strokeFont(8, 8, 4, 2);
    f.m_dRefOffX = 4;
    f.m_dRefOffY = -8;
    DWORD ratio = 0;
    // Device units: divided by the scale, ratio 100/100.
    _CZlFont d = f;
    EXPECT_EQ(s.dc._kGetEnvTextFont_And_RatioMF(0, 0, 1, &ratio, &d), 1.0);
    EXPECT_EQ(ratio, kZlTextRatioDevice);
    EXPECT_DOUBLE_EQ(d.m_dHeight, 2);
    EXPECT_DOUBLE_EQ(d.m_dCharPitch, 1);
    EXPECT_DOUBLE_EQ(d.m_dRefOffY, -2);
    // World units without a drawing: 50/50.
    d = f;
    EXPECT_EQ(s.dc._kGetEnvTextFont_And_RatioMF(1, 0, 1, &ratio, &d), 1.0);
    EXPECT_EQ(ratio, kZlTextRatioNoBase);
    EXPECT_DOUBLE_EQ(d.m_dHeight, 8);
    // With a drawing: its ratio and plot scale.
    CZlBase base{1};
    base.ckGetCZlEnv()->ckSetPScaleEx(2.0);
    s.dc.coSetDbBase(&base);
    d = f;
    EXPECT_EQ(s.dc._kGetEnvTextFont_And_RatioMF(1, 0, 1, &ratio, &d), 2.0);
    EXPECT_EQ(ratio, base.ckGetEnvTextRatio());
    EXPECT_DOUBLE_EQ(d.m_dHeight, 16);
    EXPECT_DOUBLE_EQ(d.m_dRefOffX, 8);
    d = f;
    EXPECT_EQ(s.dc._kGetEnvTextFont_And_RatioMF(1, 1, 1, &ratio, &d), 1.0);
    EXPECT_EQ(ratio, kZlTextRatioDevice);
    EXPECT_DOUBLE_EQ(d.m_dHeight, 8);
    // The text box follows the same preparation; no box for an empty length.
    tagDVT2D box[4];
    const tagDVT2D at{0, 0};
    _CZlFont g = strokeFont(3, 3, 1, 2);
    EXPECT_EQ(s.dc.kGetTextBox(&at, 0, u"AB", &g, box, 0, 1, 0), 0);
    ASSERT_EQ(s.dc.kGetTextBox(&at, 3, u"AB", &g, box, 0, 1, 0), 1);
    EXPECT_DOUBLE_EQ(box[1].x, 8); // "AB" is 4 wide, times the plot scale
    EXPECT_DOUBLE_EQ(box[3].y, 6);
}

TEST(StrokeDrawGlyphs, CodesThroughCodePage932) {
    FontScope font(codeGlyph);
    struct Case {
        char16_t ch;
        int code; // 0: no glyph
    } cases[] = {
        {u'A', 0x8260},    {u'\uFF21', 0x8260}, {u'あ', 0x82A0},    {u'漢', 0x8ABF},
        {u'\uE000', 0x849F}, {u'\uE05D', 0x84FC}, {u'\uE05E', 0x8540}, {u'\uE07F', 0x8561},
        {u'\uE080', 0x8563}, {u'\uE081', 0x8564}, {u'\uE08D', 0x8565}, {u'\uE092', 0x8567},
        {u'\uE093', 0x8568}, {u'\uE094', 0x8569}, {u'\uE0BB', 0},      {u'\u20AC', 0},
        {char16_t(0xD800), 0},
    };
    for (const Case& k : cases) {
        Surface s(1);
        const std::u16string text(1, k.ch);
        s.draw(text, strokeFont(236, 472, 0, 0));
        const std::vector<tagDVT2D> pts = s.worldPoints();
        if (!k.code) {
            EXPECT_TRUE(pts.empty()) << int(k.ch);
            continue;
        }
        ASSERT_EQ(pts.size(), 2u) << int(k.ch);
        const double sx = muIsFullWidth(k.ch) || k.ch == u'\uE08D' ? 2.0 : 1.0;
        const double squareX = k.ch == u'\uE08D' ? 1.0 : sx; // squares take the height as width
        const int gx = int(std::lround(pts[0].x / squareX)) + 10, gy = int(std::lround(pts[0].y)) + 8;
        EXPECT_EQ((gy - 20) * 200 + (gx - 20), tvfont::tsfCellOfCode(k.code)) << int(k.ch);
    }
}

} // namespace
