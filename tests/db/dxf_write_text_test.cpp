// Texts in DXF output: the segment layout of program texts, and texts written as TEXT, MTEXT
// and stroke polylines, read back by the engine and by ezdxf.
#include "tests/db/dxf_write_support.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/dxf/read/cnv_dxf.h"
#include "db/dxf/write/text_segs.h"
#include "db/text/str_attr.h"
#include "db/text/atext.h"
#include "db/text/baln2.h"
#include "db/text/diml.h"
#include "db/text/font_table.h"
#include "db/text/ltext.h"
#include "db/text/marker2.h"
#include "db/core/line.h"
#include "tests/db/text_diml_support.h"
#include "tests/db/text_dimrad_support.h"
#include "db/text/text_measure.h"
#include "font/font_store.h"
#include "platform/gdi_types.h"
#include "font/tsf_format.h"
#include "font/tv_font.h"

#include <QJsonArray>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <random>

using namespace dxfwrite;

namespace {

constexpr double kTxPi = 3.14159265358979323846;
// Private-use code units that the program texts carry in-band. The tests below use kUp and kLow to
// open a raised and a lower part, kStk between two parts that start at the same x, and kEnd to
// close them; kOver comes out as "%%o". They are single UTF-16 units, so QChar can append them to
// a string.
constexpr char16_t kUp = 0xE082, kLow = 0xE083, kBrk = 0xE084, kStk = 0xE085, kEnd = 0xE086, kOver = 0xE089;

QString txStr(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

// Lengths are in drawing units and the angle in radians, stored as a unit direction vector. The
// slant of pi / 2 stands for upright letters, which the writer turns into oblique angle 0. Font
// index 0 serves here as a stroke font; trueType() replaces the index to reach the other path.
_CZlFont txFont(double h, double w, double gap, double pitch, int place = 1, double angle = 0.0) {
    _CZlFont f;
    f.m_vtDir = {std::cos(angle), std::sin(angle)};
    f.m_dHeight = h;
    f.m_dWidth = w;
    f.m_dCharPitch = gap;
    f.m_dLinePitch = pitch;
    f.m_dSlant = kTxPi / 2;
    f.m_byPlace = BYTE(place);
    f.m_iFont = 0;
    return f;
}

CZlStrAttr txAttr(const _CZlFont& f, const QString& s) {
    CZlStrAttr a;
    a.m_font = f;
    a.m_str = s;
    return a;
}

struct TxSeg {
    QString text;
    tagDVT2D start, end;
    double width, height;
    uint8_t line;
};

std::vector<TxSeg> txSegs(const CDxfTextSegs& segs) {
    std::vector<TxSeg> out;
    // No count is asked for: the loop ends at the first index ckGetSeg refuses. Segments with
    // empty text are collected too, so a test that counts visible pieces has to filter them out
    // itself.
    for (int i = 0;; ++i) {
        TxSeg s;
        if (!segs.ckGetSeg(i, &s.text, &s.start, &s.end, &s.width, &s.height, &s.line)) break;
        out.push_back(s);
    }
    return out;
}

// The layout's part ratio of a drawing.
double txPartRatio(CZlBase* base) { return zlRatioTolerance(base->ckGetEnvTextRatio()) / 100.0; }

} // namespace

// ---- segment layout

class DxfTextSegs : public ::testing::Test {
protected:
    CZlBase base;
    // gtest builds a fresh fixture for each test, but the loops inside a test reuse this one
    // object. Those loops therefore call ckReset before each further layout, while tests with a
    // single layout go without it.
    CDxfTextSegs segs;
};

TEST_F(DxfTextSegs, OneLineLengthIsTheAdvancesLessTheLastGap) {
    // Half-width characters advance half a full width; no gap after the last character.
    std::mt19937 rng(112);
    // Four ASCII characters and four Japanese ones, so that c < 0x80 below is enough to tell half
    // width from full width. The point is left out on purpose of the sum: it advances by another
    // amount, as NoGapIsTakenAfterAPointOrTriangleMark shows.
    const char16_t pool[] = {u'A', u'x', u'7', u'-', 0x65E5, 0x672C, 0x3042, 0x30C6};
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int trial = 0; trial < 20; ++trial) {
            const double H = 3.5 * scale, W = 3.0 * scale, G = (trial % 3) * 0.25 * scale;
            QString s;
            double want = 0.0;
            // From 1 to 12 characters. At least one is needed, since the gap taken off after the
            // loop must have been added by some character.
            const int n = 1 + int(rng() % 12);
            for (int i = 0; i < n; ++i) {
                const char16_t c = pool[rng() % 8];
                s += QChar(c);
                // At scale 1 with G 0.25, "A" followed by 0x65E5 adds 0.25 + 1.5 and 0.25 + 3,
                // which makes 5; taking the one surplus gap off leaves 4.75.
                want += G + (c < 0x80 ? W / 2 : W);
            }
            want -= G;
            segs.ckReset();
            const double L = segs.ckLayout(&base, txAttr(txFont(H, W, G, scale), s), {0, 0}, 0.0, 0);
            // Runs after the layout and before the segments are read, because the end points
            // compared below are set by this step. The length itself is already returned by
            // ckLayout, so a test that needs nothing else can leave this call out.
            segs.ckSetSegEnds(0.0);
            // The tolerance is relative to the length, which lets one check hold from 1e-3 to 1e7,
            // where a fixed limit would be too loose at one end or too strict at the other.
            EXPECT_NEAR(L, want, 1e-12 * want) << s.toStdString();
            const auto got = txSegs(segs);
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].text, s);
            EXPECT_NEAR(got[0].end.x - got[0].start.x, want, 1e-12 * want);
        }
    }
}

TEST_F(DxfTextSegs, PlacementAndAngleMoveTheBlock) {
    // Two lines "ABCD" and "AB" (H 4, W 4, G 0, P 2): block length 8, height 4 + 6.
    const double H = 4, P = 2, L = 8, T = H + (H + P);
    // With L 8 and T 10 the wanted starts are (0, 6) for place 1, (0, 1) for 2, (0, -4) for 3,
    // (-4, 1) for 5 and (-8, -4) for 9. Codes 1 to 3 thus put the reference at the bottom, middle
    // and top of the block's left side, 5 at its centre and 9 at its top right.
    struct Row {
        int place;
        double dx, dy; // the first line's start in the text's own axes
    } rows[] = {{1, 0, H + P}, {2, 0, H + P - T / 2}, {3, 0, H + P - T}, {5, -L / 2, H + P - T / 2}, {9, -L, H + P - T}};
    for (const Row& row : rows) {
        for (double a : {0.0, 0.7, kTxPi / 2, -2.5}) {
            for (double scale : {1e-3, 1.0, 1e7}) {
                SCOPED_TRACE(row.place * 1000 + a);
                _CZlFont f = txFont(H * scale, 4 * scale, 0, P * scale, row.place, a);
                const tagDVT2D ref{12.5 * scale, -3.0 * scale};
                segs.ckReset();
                // The returned length is that of the longest line: "ABCD" gives 4 x 2 = 8, and the
                // shorter "AB" with 4 does not change it. The length is also the same at each
                // angle.
                EXPECT_NEAR(segs.ckLayout(&base, txAttr(f, txStr(u"ABCD\r\nAB")), ref, a, 0), L * scale, 1e-12 * scale);
                segs.ckSetSegEnds(a);
                const auto got = txSegs(segs);
                ASSERT_EQ(got.size(), 2u);
                // Turns the offset from the text's own axes into drawing axes. For place 1 at a
                // quarter turn the offset (0, 6) becomes (-6, 0): the first line then lies to the
                // left of the reference point, because up has become left.
                const double x = std::cos(a) * row.dx - std::sin(a) * row.dy, y = std::sin(a) * row.dx + std::cos(a) * row.dy;
                EXPECT_NEAR(got[0].start.x, ref.x + x * scale, 1e-9 * scale);
                EXPECT_NEAR(got[0].start.y, ref.y + y * scale, 1e-9 * scale);
                EXPECT_EQ(got[0].line, 0);
                EXPECT_EQ(got[1].line, 1);
                EXPECT_EQ(got[1].text, QStringLiteral("AB"));
                // The second line lies H + P below the first, along the up vector.
                EXPECT_NEAR(got[0].start.x - got[1].start.x, -std::sin(a) * (H + P) * scale, 1e-9 * scale);
                EXPECT_NEAR(got[0].start.y - got[1].start.y, std::cos(a) * (H + P) * scale, 1e-9 * scale);
                tagDVT2D s, e;
                // Line numbers count from 0, so 1 is "AB", whose extent is 2 x 2 = 4 before
                // scaling. The distance is taken with hypot because the line may run at an angle.
                ASSERT_TRUE(segs.ckGetLineExtent(1, &s, &e));
                EXPECT_NEAR(std::hypot(e.x - s.x, e.y - s.y), 4 * scale, 1e-9 * scale);
                // The text has two lines, so index 2 is the first one past the end and must be
                // refused.
                EXPECT_FALSE(segs.ckGetLineExtent(2, &s, &e));
            }
        }
    }
}

// With these sizes "10" takes 2 x (2 + 1) = 6, so both tolerance parts start at x = 6: the gap
// after the last full-size character is kept, since more text follows. The lower part shares the
// baseline of "10", and the upper one stands its own height above it.
TEST_F(DxfTextSegs, ToleranceTextGivesThreeSegments) {
    // The part ratio is read from the drawing's own setting instead of being written here as a
    // number, so the expected heights follow the default of a new drawing.
    const double H = 5, W = 4, G = 1, rU = txPartRatio(&base);
    const QString s = QStringLiteral("10") + QChar(kUp) + QStringLiteral("+0.1") + QChar(kStk) + QChar(kLow) +
                      QStringLiteral("-0.2") + QChar(kEnd);
    segs.ckLayout(&base, txAttr(txFont(H, W, G, 2), s), {0, 0}, 0.0, 0);
    segs.ckSetSegEnds(0.0);
    auto got = txSegs(segs);
    // Segments that hold no text are dropped before counting, because the test is about the three
    // visible pieces and their order.
    std::erase_if(got, [](const TxSeg& g) { return g.text.isEmpty(); });
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].text, QStringLiteral("10"));
    EXPECT_EQ(got[1].text, QStringLiteral("+0.1"));
    EXPECT_EQ(got[2].text, QStringLiteral("-0.2"));
    EXPECT_DOUBLE_EQ(got[0].height, H);
    EXPECT_DOUBLE_EQ(got[1].height, H * rU);
    // "10" is two half-width characters with one gap between them and one after.
    EXPECT_DOUBLE_EQ(got[1].start.x, 2 * (W / 2 + G));
    EXPECT_DOUBLE_EQ(got[2].start.x, got[1].start.x);
    EXPECT_DOUBLE_EQ(got[1].start.y - got[0].start.y, H * rU); // raised by its own height
    EXPECT_DOUBLE_EQ(got[2].start.y, got[0].start.y);
}

TEST_F(DxfTextSegs, NoGapIsTakenAfterAPointOrTriangleMark) {
    const double W = 4, G = 1;
    // With W 4 and G 1 the wanted lengths are 5, 4, 4, 9 and 5. Two U+E080 marks still have one
    // gap between them, but no length includes a gap behind its last character.
    struct Row {
        std::u16string_view text;
        double length;
    } rows[] = {
        {u"AB", 2 * (W / 2) + G},
        {u"A.", W / 2 + G + W / 4}, // the point advances half the (half-width) width, no gap after
        {u"\uE080", W},
        {u"\uE080\uE080", 2 * W + G},
        {u"\u25A1", 5 + G - G}, // the square advances its height and gap; the gap comes off
    };
    for (const Row& row : rows) {
        segs.ckReset();
        EXPECT_DOUBLE_EQ(segs.ckLayout(&base, txAttr(txFont(5, W, G, 2), txStr(row.text)), {0, 0}, 0.0, 0), row.length)
            << QString(txStr(row.text)).toStdString();
    }
}

TEST_F(DxfTextSegs, SegmentsOfCodesAloneKeepTheFontWidth) {
    // A segment whose characters are only decoration codes has no character to share its
    // length among: its width stays the font's (the old divisor gave a negative or zero width).
    const double W = 4;
    // The three texts cover a code that stands alone, a code directly before a raised part, and a
    // code after a letter followed by a raised part without content. Each leaves at least one
    // place where a segment could consist of nothing but its decoration.
    for (const std::u16string_view text : {std::u16string_view(u"\uE089"), std::u16string_view(u"\uE089\uE0821\uE086"),
                                           std::u16string_view(u"A\uE089\uE082")}) {
        segs.ckReset();
        segs.ckLayout(&base, txAttr(txFont(5, W, 1, 2), txStr(text)), {0, 0}, 0.0, 0);
        segs.ckSetSegEnds(0.0);
        for (const TxSeg& s : txSegs(segs)) {
            // Segments with a letter or digit have a real character to share the length and are
            // not the subject here. What remains must start with the overline code. Its width is
            // scaled by its own height over the font height 5, so a raised part gets a
            // proportionally smaller width.
            if (s.text.isEmpty() || s.text.contains(QLatin1Char('A')) || s.text.contains(QLatin1Char('1'))) continue;
            EXPECT_EQ(s.text.left(3), QStringLiteral("%%o"));
            // The full-width width of the segment's own size.
            EXPECT_DOUBLE_EQ(s.width, W * s.height / 5) << QString(txStr(text)).toStdString();
        }
    }
}

// Each segment is written as a string of its own, and a "%%o" has no effect beyond the string it
// stands in. The overline opened before "AB" must therefore be stated again in front of the raised
// "1", or the line would stop halfway through the text.
TEST_F(DxfTextSegs, OpenDecorationCarriesIntoTheNextSegment) {
    const QString s = QChar(kOver) + QStringLiteral("AB") + QChar(kUp) + QStringLiteral("1") + QChar(kEnd);
    segs.ckLayout(&base, txAttr(txFont(5, 4, 1, 2), s), {0, 0}, 0.0, 0);
    segs.ckSetSegEnds(0.0);
    const auto got = txSegs(segs);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].text, QStringLiteral("%%oAB"));
    EXPECT_EQ(got[1].text, QStringLiteral("%%o1"));
}

// The result tells whether the line taken has any characters, not whether text is left: "\nCD"
// gives 0 with "CD" still to come. Without a break the text stays as it was, "AB" giving line "AB"
// and rest "AB", so a caller cannot loop until the rest is empty. U+E084 separates lines just as a
// line feed does.
TEST_F(DxfTextSegs, TakeTextLine) {
    struct Row {
        std::u16string_view in, line, rest;
        int r;
    } rows[] = {{u"AB\r\nCD", u"AB", u"CD", 1}, {u"AB", u"AB", u"AB", 1}, {u"", u"", u"", 0},
                {u"\nCD", u"", u"CD", 0},       {u"A\uE084B", u"A", u"B", 1}};
    for (const Row& row : rows) {
        QString line, text = txStr(row.in);
        EXPECT_EQ(_coTakeTextLine(line, text), row.r);
        EXPECT_EQ(line, txStr(row.line));
        EXPECT_EQ(text, txStr(row.rest));
    }
}

// ---- writing texts

namespace {

// TEXT, MTEXT and LWPOLYLINE records of the model space as ezdxf reads them.
const char* const kTxDump = R"PY(
import sys, json, ezdxf
doc = ezdxf.readfile(sys.argv[1])
out = []
for e in doc.modelspace():
    t = e.dxftype()
    d = {"type": t}
    if t == "TEXT":
        d.update(text=e.dxf.text, insert=list(e.dxf.insert)[:2], align=list(e.dxf.get("align_point", (0, 0)))[:2],
                 height=e.dxf.height, rotation=e.dxf.get("rotation", 0), width=e.dxf.get("width", 1),
                 oblique=e.dxf.get("oblique", 0), style=e.dxf.style, halign=e.dxf.get("halign", 0))
    elif t == "MTEXT":
        d.update(text=e.text, insert=list(e.dxf.insert)[:2], height=e.dxf.char_height, width=e.dxf.get("width", 0),
                 attach=e.dxf.get("attachment_point", 0))
    elif t == "LWPOLYLINE":
        d.update(points=[[p[0], p[1]] for p in e.get_points("xy")])
    out.append(d)
print(json.dumps(out))
)PY";

} // namespace

// A stroke font of the test, every glyph one vertical stroke in the middle of its cell.
class TxStrokeFont {
public:
    // Writes a complete font file into a temporary folder and points the font store at it, so the
    // stroke tests do not depend on installed fonts. The store is reset first, because glyphs or
    // paths kept from an earlier test would otherwise take the place of this font.
    TxStrokeFont() {
        tvfont::resetFontStoreForTests();
        std::vector<uint32_t> header(tvfont::kTsfCellCount, 0);
        const uint8_t glyph[] = {uint8_t(tvfont::kTsfPenMove), 128, 8, 1, 128, 240, uint8_t(tvfont::kTsfPenEnd), 0, 0};
        QByteArray data;
        // Cell 0 keeps its header value 0, while all others get the same value and so share the
        // one glyph that follows the header.
        for (int cell = 1; cell < tvfont::kTsfCellCount; ++cell) header[size_t(cell)] = 1;
        // Header values go out low byte first by shifting, so the file is the same whatever the
        // byte order of the machine: 1 becomes the bytes 1, 0, 0, 0.
        for (uint32_t h : header)
            for (int s = 0; s < 32; s += 8) data.append(char((h >> s) & 0xFF));
        data.append(reinterpret_cast<const char*>(glyph), sizeof glyph);
        QFile f(m_dir.path() + QStringLiteral("/DUdavUda.tsf"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(data) == data.size());
        // Closed before the folder is registered, since QFile buffers its writes and the store
        // must find the whole file.
        f.close();
        EXPECT_EQ(TvSetFontDirPath(m_dir.path().toStdU16String().c_str()), 1);
    }
    // Runs while the folder still exists: m_dir is destroyed after this body and removes the font
    // file with it. The reset keeps later tests from using a store that points to a deleted
    // folder.
    ~TxStrokeFont() { tvfont::resetFontStoreForTests(); }

private:
    QTemporaryDir m_dir;
};

// Tests write in one of two ways. writeAs() sends the whole drawing through a new converter, with
// the settings in out. The other way is tablesOnly(), then a writer called for single entities,
// then finish(); there the settings go directly into cnv->m_prms, and out is not looked at. Both
// ways end in a file that texts() or dump() reads.
class DxfWriteText : public DrawingWriteFixture {
protected:
    // Adds the text at the end of the root group, so texts are written in the order of these
    // calls, and tests may compare record i with the i-th text. The group keeps the entity; tests
    // use the returned pointer but do not delete it.
    CZlAText* text(const QString& s, const _CZlFont& f, tagDVT2D at = {0, 0}) {
        auto* t = new CZlAText(_CZlEntAttr(), at, f, s);
        t->m_wLayer = 1;
        t->m_byLType = 1;
        t->m_byPen1 = 1;
        group()->ckInsert(group()->ckGetEntCn(), t, 1);
        return t;
    }
    // A TrueType font of the drawing's list.
    _CZlFont trueType(double h, double w) {
        _CZlFont f = txFont(h, w, 0.5, 2);
        f.m_iFont = base->theZlFont().ckGetFontID(QStringLiteral("IPAGothic"), 1, 1);
        // Guards the tests built on this font: if the index led to a stroke font, they would run
        // the stroke path and their width and style checks would fail for a misleading reason.
        EXPECT_FALSE(f.ckIsStrokeFont(base.get()));
        return f;
    }
    // Makes a new converter for each file, so nothing carries over from an earlier write in the
    // same test. Output type 3, AC1015, replaces whatever out holds. A failed write gives an empty
    // name, which callers must check before they read the file.
    QString writeAs(const QString& name) {
        cnv = std::make_unique<CCnvDXF>(group());
        cnv->m_prms.m_out = out;
        cnv->m_prms.m_out.m_nOutDataType = 3;
        const QString file = path(name);
        return cnv->coCDxfWrite(file) == 1 ? file : QString();
    }
    // When the file cannot be read, a failure is recorded and an empty list returned, so callers
    // have to assert the number of records before they index into it. TEXT records of the model
    // space are taken, other kinds are left out.
    std::vector<morrit::Record> texts(const QString& file) {
        const morrit::Space* sp = readBack(file);
        EXPECT_TRUE(sp);
        return sp ? recordsOf(sp->modelSpace, "TEXT") : std::vector<morrit::Record>{};
    }
    // An empty array means that ezdxf is not installed, or that its output could not be parsed;
    // the latter follows a failed script, which is reported here. Callers skip their ezdxf checks
    // on an empty array and rely on what the engine read. The file is audited before its entities
    // are listed.
    QJsonArray dump(const QString& file) {
        if (tvtest::ezdxfPython().isEmpty()) return {};
        ezdxfClean(file);
        QByteArray json;
        QString why;
        EXPECT_TRUE(tvtest::ezdxfScriptOutput(QString::fromUtf8(kTxDump), {file}, &json, &why)) << why.toStdString();
        return QJsonDocument::fromJson(json).array();
    }
    static double real(const morrit::Record& r, int g) { return morrit::engGetItemReal(r, g); }
    _CZlDxfOutPrmStrs out;
};

TEST_F(DxfWriteText, TrueTypeTextByTheWidthSwitch) {
    // "ON": 0.896 x height, width factor 0.8 with the Windows-font width setting 0; "OFF": the
    // full height and width factor 1. Justification 0 either way; Japanese read back whole.
    const QString jp = QStringLiteral("日本語の文字列");
    // For height 5 the switch at 0 gives 0.896 x 5 = 4.48 and width factor 0.8, the switch at 1
    // gives 5 and 1.0.
    struct Row {
        int sw;
        double height, wf;
    } rows[] = {{0, 0.896 * 5, 0.8}, {1, 5, 1.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sw);
        // Takes out the text of the previous row. text() appends, so without this the second file
        // would hold two records where one is expected.
        group()->_ckRemove(0, group()->ckGetEntCn(), 1);
        base->ckGetCZlEnv()->kSetEnvWinFontWd(0);
        text(jp, trueType(5, 5), {10, 20});
        out.m_nOutStrWidthSw = row.sw;
        const QString file = writeAs(QStringLiteral("tt%1.dxf").arg(row.sw));
        ASSERT_FALSE(file.isEmpty());
        const auto recs = texts(file);
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_NEAR(real(recs[0], 40), row.height, 1e-9);
        EXPECT_NEAR(real(recs[0], 41), row.wf, 1e-12);
        EXPECT_EQ(morrit::engGetItemInt(recs[0], 72), 0);
        EXPECT_NEAR(real(recs[0], 10), 10, 1e-9);
        EXPECT_NEAR(real(recs[0], 20), 20, 1e-9);
        const QJsonArray d = dump(file);
        // Goes on to the next row instead of returning, so the engine's checks run for both switch
        // values even without ezdxf.
        if (d.isEmpty()) continue;
        ASSERT_EQ(d.size(), 1);
        const QJsonObject t = d[0].toObject();
        EXPECT_EQ(t[QStringLiteral("text")].toString(), jp);
        EXPECT_NEAR(t[QStringLiteral("height")].toDouble(), row.height, 1e-9);
        EXPECT_TRUE(t[QStringLiteral("style")].toString().startsWith(QStringLiteral("WinFont")))
            << t[QStringLiteral("style")].toString().toStdString();
    }
}

TEST_F(DxfWriteText, StrokeTextsAreFittedBetweenTheirEnds) {
    // Random angles and sizes from 1e-3 to 1e7: one TEXT per line, justification 5 ("fit")
    // between the segment's start and end, rotation the text angle.
    std::mt19937 rng(160);
    std::uniform_real_distribution<double> ang(-kTxPi, kTxPi);
    struct Want {
        tagDVT2D a, b;
        double h, rot;
    };
    std::vector<Want> want;
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int i = 0; i < 4; ++i) {
            // The first text at each scale has angle exactly 0, which random angles would
            // practically never hit; the others are spread over a full turn.
            const double a = i == 0 ? 0.0 : ang(rng), H = 3 * scale, W = 2.5 * scale, G = 0.5 * scale;
            const tagDVT2D at{100 * scale * std::cos(a + 1), 100 * scale * std::sin(a + 1)};
            text(QStringLiteral("AB-12字"), txFont(H, W, G, scale, 1, a), at);
            // Five half-width characters, one full-width character and the five gaps between the
            // six: at scale 1 that is 6.25 + 2.5 + 2.5 = 11.25. The second point of the fitted
            // text must lie this far along the direction, with no gap behind the last character.
            const double L = 5 * (W / 2) + W + 5 * G;
            want.push_back({at, {at.x + L * std::cos(a), at.y + L * std::sin(a)}, H, a * 180 / kTxPi});
        }
    }
    out.m_nOutStrWidthSw = 0;
    const QString file = writeAs(QStringLiteral("stroke.dxf"));
    ASSERT_FALSE(file.isEmpty());
    const auto recs = texts(file);
    ASSERT_EQ(recs.size(), want.size());
    for (size_t i = 0; i < recs.size(); ++i) {
        // The points lie 100 x scale from the origin, so the limit grows with the size: about 3e-7
        // at scale 1 and 3 at scale 1e7, where coordinates reach 1e9. Below that it stays at 1e-9.
        const double tol = 1e-9 * std::max(1.0, want[i].h * 100);
        EXPECT_EQ(textOf(recs[i], 1), QStringLiteral("AB-12字"));
        EXPECT_EQ(morrit::engGetItemInt(recs[i], 72), 5) << i;
        EXPECT_NEAR(real(recs[i], 10), want[i].a.x, tol) << i;
        EXPECT_NEAR(real(recs[i], 20), want[i].a.y, tol) << i;
        EXPECT_NEAR(real(recs[i], 11), want[i].b.x, tol) << i;
        EXPECT_NEAR(real(recs[i], 21), want[i].b.y, tol) << i;
        EXPECT_NEAR(real(recs[i], 40), want[i].h, 1e-12 * want[i].h);
        // The angle is expected as it was given, from -180 to 180 degrees; negative angles are not
        // moved into 0 to 360. Turning texts to read upright belongs to dimension values, not to
        // plain texts.
        EXPECT_NEAR(real(recs[i], 50), want[i].rot, 1e-9);
        EXPECT_NEAR(real(recs[i], 51), 0.0, 1e-12);
    }
    const QJsonArray d = dump(file);
    if (d.isEmpty()) return;
    ASSERT_EQ(d.size(), int(want.size()));
    for (int i = 0; i < d.size(); ++i) {
        const QJsonObject t = d[i].toObject();
        EXPECT_EQ(t[QStringLiteral("text")].toString(), QStringLiteral("AB-12字"));
        EXPECT_NEAR(t[QStringLiteral("height")].toDouble(), want[size_t(i)].h, 1e-12 * want[size_t(i)].h);
        EXPECT_NEAR(t[QStringLiteral("rotation")].toDouble(), want[size_t(i)].rot, 1e-9);
        EXPECT_EQ(t[QStringLiteral("halign")].toInt(), 5);
        EXPECT_EQ(t[QStringLiteral("style")].toString(), QStringLiteral("STANDARD"));
    }
}

TEST_F(DxfWriteText, LinesAndToleranceParts) {
    const double H = 4, P = 2;
    text(QStringLiteral("ONE\r\nTWO\r\nTHREE"), txFont(H, 3, 0.5, P), {0, 0});
    text(QStringLiteral("10") + QChar(kUp) + QStringLiteral("+0.1") + QChar(kStk) + QChar(kLow) +
             QStringLiteral("-0.2") + QChar(kEnd),
         txFont(H, 3, 0.5, P), {50, 0});
    const QString file = writeAs(QStringLiteral("lines.dxf"));
    ASSERT_FALSE(file.isEmpty());
    const auto recs = texts(file);
    // Three lines and three tolerance parts. The exact count matters: a record written for a
    // segment without text would show up here as a seventh.
    ASSERT_EQ(recs.size(), 6u);
    const QStringList want{"ONE", "TWO", "THREE", "10", "+0.1", "-0.2"};
    for (size_t i = 0; i < recs.size(); ++i) EXPECT_EQ(textOf(recs[i], 1), want[int(i)]);
    // With H 4 and P 2 the three lines stand at y = 12, 6 and 0, since placement 1 refers to the
    // bottom of the block and the last line rests on the reference point.
    EXPECT_NEAR(real(recs[0], 20) - real(recs[1], 20), H + P, 1e-12);
    EXPECT_NEAR(real(recs[1], 20) - real(recs[2], 20), H + P, 1e-12);
    EXPECT_NEAR(real(recs[2], 20), 0.0, 1e-12); // the last line on the reference point
    EXPECT_NEAR(real(recs[4], 10), real(recs[5], 10), 1e-12);
    EXPECT_GT(real(recs[4], 20), real(recs[5], 20));
    EXPECT_NEAR(real(recs[5], 20), real(recs[3], 20), 1e-12);
    const QJsonArray d = dump(file);
    if (!d.isEmpty()) {
        EXPECT_EQ(d.size(), 6);
    }
}

TEST_F(DxfWriteText, ObliqueAngleOfTheSlant) {
    // The oblique angle is 90 degrees less the slant: 75 gives 15, 120 gives -30, 45 gives 45. A
    // slant of 30 would give 60 but is written as 0, so strong slants are dropped rather than cut
    // to a limit. The last row differs from upright by less than the tolerance used below.
    struct Row {
        double slantDeg, oblique;
    } rows[] = {{90, 0}, {75, 15}, {30, 0}, {120, -30}, {45, 45}, {90 - 1e-10, 0}};
    for (const Row& row : rows) {
        _CZlFont f = txFont(3, 3, 0.5, 1);
        f.m_dSlant = row.slantDeg * kTxPi / 180;
        text(QStringLiteral("AB"), f);
    }
    const QString file = writeAs(QStringLiteral("slant.dxf"));
    ASSERT_FALSE(file.isEmpty());
    const auto recs = texts(file);
    ASSERT_EQ(recs.size(), std::size(rows));
    for (size_t i = 0; i < recs.size(); ++i) EXPECT_NEAR(real(recs[i], 51), rows[i].oblique, 1e-9) << i;
}

TEST_F(DxfWriteText, FinishMarksAreCutOutOfStrokeTexts) {
    // The result is the number of pieces. Marks next to each other become separate pieces with
    // nothing empty between them, yet an empty text still gives one empty piece, so the count is
    // at least 1 in these cases.
    struct Row {
        std::u16string_view in;
        std::vector<std::u16string_view> pieces;
    } rows[] = {
        {u"AB", {u"AB"}},
        {u"", {u""}},
        {u"A\u25A1B", {u"A", u"\u25A1", u"B"}},
        {u"\uE080\uE081", {u"\uE080", u"\uE081"}},
        {u"R\uE0803.2", {u"R", u"\uE080", u"3.2"}},
    };
    for (const Row& row : rows) {
        QStringList got;
        EXPECT_EQ(CCnvDXF::_coCDxfSplitFinishSym(txStr(row.in), &got), int(row.pieces.size()));
        QStringList want;
        for (auto p : row.pieces) want.push_back(txStr(p));
        EXPECT_EQ(got, want);
    }
}

TEST_F(DxfWriteText, MTextPerSegment) {
    // Starts the write and puts out the line types and layers before any entity that refers to
    // them. The entity writer below adds to this open write, and finish() closes it.
    tablesOnly();
    cnv->m_prms.m_out.m_nOutStrWidthSw = 0;
    CZlAText* t = text(QStringLiteral("A") + QChar(kOver) + QStringLiteral("BC") + QChar(0xE08C) + QStringLiteral("\nDE"),
                       txFont(4, 4, 1, 2, 1, 0.5), {3, 4});
    ASSERT_EQ(cnv->_coCDxfEntText2DXF(t, nullptr, 1, 0), 1);
    const QString file = path(QStringLiteral("mtext.dxf"));
    ASSERT_EQ(finish(file, 3), 1);
    const morrit::Space* sp = readBack(file);
    ASSERT_TRUE(sp);
    const auto recs = recordsOf(sp->modelSpace, "MTEXT");
    ASSERT_EQ(recs.size(), 2u);
    // Decoration changes inside a line do not split it: the overline is switched on and off by
    // codes within one MTEXT. The line feed does split, so the two lines arrive as two records.
    EXPECT_EQ(textOf(recs[0], 1), QStringLiteral("A\\OBC\\o"));
    EXPECT_EQ(textOf(recs[1], 1), QStringLiteral("DE"));
    // Attachment 7 is the bottom left corner in DXF, the counterpart of placement 1, so the
    // insertion point is the start of each line.
    EXPECT_EQ(morrit::engGetItemInt(recs[0], 71), 7);
    EXPECT_NEAR(real(recs[0], 40), 4, 1e-12);
    EXPECT_NEAR(real(recs[1], 10), 3, 1e-12); // the last line on the reference point
    EXPECT_NEAR(real(recs[1], 20), 4, 1e-12);
    EXPECT_EQ(recordsOf(sp->modelSpace, "TEXT").size(), 0u);
}

TEST_F(DxfWriteText, StrokeTextsAsPolylinesWhenAsked) {
    // Must live until the text has been written, because its destructor resets the font store and
    // removes the font file.
    TxStrokeFont strokeFont;
    tablesOnly();
    cnv->m_nPdfStroke2Poly = 1;
    CZlAText* t = text(QStringLiteral("AB"), txFont(10, 10, 1, 2), {100, 50});
    ASSERT_EQ(cnv->_coCDxfEntText2DXF(t, nullptr, 0, 0), 1);
    // A TrueType text is no stroke text.
    EXPECT_EQ(cnv->_coCDxfEntText2PolylineDXF(text(QStringLiteral("AB"), trueType(10, 10)), 0, nullptr), 0);
    const QString file = path(QStringLiteral("strokes.dxf"));
    ASSERT_EQ(finish(file, 3), 1);
    const morrit::Space* sp = readBack(file);
    ASSERT_TRUE(sp);
    EXPECT_EQ(recordsOf(sp->modelSpace, "TEXT").size(), 0u);
    const size_t strokes = recordsOf(sp->modelSpace, "LWPOLYLINE").size();
    // "AB" has two characters and each glyph holds one stroke, so at least two polylines must come
    // out; a single one would mean that a character was lost.
    EXPECT_GT(strokes, 1u);
    if (tvtest::ezdxfPython().isEmpty()) GTEST_SKIP() << "ezdxf not available";
    const QJsonArray d = dump(file);
    ASSERT_EQ(size_t(d.size()), strokes);
    for (const auto& v : d) {
        const QJsonObject o = v.toObject();
        ASSERT_EQ(o[QStringLiteral("type")].toString(), QStringLiteral("LWPOLYLINE"));
        for (const auto& p : o[QStringLiteral("points")].toArray()) {
            const QJsonArray xy = p.toArray();
            // Every stroke point lies in the text's box (two cells of 10 with a gap).
            EXPECT_GE(xy[0].toDouble(), 100 - 1e-6);
            // The upper limit is two cells of width 10 and the gap of 1, measured from the start
            // at x = 100.
            EXPECT_LE(xy[0].toDouble(), 100 + 21 + 1e-6);
            EXPECT_GE(xy[1].toDouble(), 50 - 1e-6);
            EXPECT_LE(xy[1].toDouble(), 50 + 10 + 1e-6);
        }
    }
}

TEST_F(DxfWriteText, LinesAlignedPerLineShareTheirMiddleOrEnd) {
    // Reference per line with placement 5 (centre) and 8 (right): each line is moved along its
    // direction so that the lines end, or have their middles, on one perpendicular.
    struct Row {
        int place;
        double along; // 0.5 the middle, 1 the end of each line
    } rows[] = {{5, 0.5}, {8, 1.0}};
    for (const Row& row : rows) {
        for (double a : {0.0, 1.1}) {
            for (double scale : {1e-3, 1.0, 1e6}) {
                SCOPED_TRACE(row.place * 1000 + a + scale);
                group()->_ckRemove(0, group()->ckGetEntCn(), 1);
                _CZlFont f = txFont(3 * scale, 3 * scale, 0.5 * scale, scale, row.place, a);
                // Makes the placement apply to each line rather than to the block. At scale 1 the
                // lines are 15.5, 3.5 and 9.5 long, so with placement 8 the second and third start
                // 12 and 6 further along than the first, and with placement 5 they start 6 and 3
                // further along.
                f._ckSetRefPerLine(1);
                text(QStringLiteral("ABCDEFGH\r\nAB\r\nABCDE"), f, {7 * scale, 9 * scale});
                const QString file = writeAs(QStringLiteral("perline.dxf"));
                ASSERT_FALSE(file.isEmpty());
                const auto recs = texts(file);
                ASSERT_EQ(recs.size(), 3u);
                // The position of the chosen point of each line along the text direction.
                std::vector<double> at;
                for (const auto& r : recs) {
                    // Groups 10/20 and 11/21 are the two ends of the fitted text, so a share of
                    // 0.5 gives the middle of the line and 1 its end.
                    const double x = real(r, 10) + row.along * (real(r, 11) - real(r, 10));
                    const double y = real(r, 20) + row.along * (real(r, 21) - real(r, 20));
                    // The dot product with the text direction drops the part across the lines,
                    // which differs from line to line, and leaves the position along them, which
                    // must agree.
                    at.push_back(x * std::cos(a) + y * std::sin(a));
                }
                EXPECT_NEAR(at[1], at[0], 1e-9 * scale);
                EXPECT_NEAR(at[2], at[0], 1e-9 * scale);
            }
        }
    }
}

// ---- readable angles

TEST(DxfReadableAngle, QuadrantsAndTurns) {
    const double pi = kTxPi;
    // An angle within 1e-7 of an axis is snapped to it, while 1e-5 is kept. Angles whose up vector
    // would point down are turned by half a turn: pi - 0.3 becomes 2 pi - 0.3, and pi + 0.3
    // becomes 0.3. Of the two vertical directions, 1.5 pi becomes pi / 2.
    struct Row {
        double in, want;
        int quadrant;
    } rows[] = {
        {0, 0, 1},          {1e-7, 0, 1},           {pi - 1e-7, 0, 2},     {pi, 0, 3},
        {2 * pi - 1e-7, 0, 4}, {pi / 2, pi / 2, 2},  {1.5 * pi, pi / 2, 4}, {pi / 2 - 1e-7, pi / 2, 1},
        {0.3, 0.3, 1},      {pi - 0.3, 2 * pi - 0.3, 2}, {pi + 0.3, 0.3, 3}, {2 * pi - 0.3, 2 * pi - 0.3, 4},
        {-0.3, 2 * pi - 0.3, 4}, {-pi + 0.3, 0.3, 3}, {4 * pi + 0.3, 0.3, 1}, {1e-5, 1e-5, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        // The quadrant comes from the angle as given, without the snapping: pi - 1e-7 is still in
        // 2 although its readable angle is 0. An angle exactly on an axis counts to the quadrant
        // that begins there, so pi / 2 is in 2 and pi in 3.
        EXPECT_EQ(_coDxfAngleQuadrant(row.in), row.quadrant);
        double a = row.in;
        // Starts with values no unit vector can have, so a function that left the vector unwritten
        // would fail the checks below.
        tagDVT2D up{9, 9};
        _coDxfReadableAngle(&a, &up);
        EXPECT_NEAR(a, row.want, 1e-12);
        EXPECT_NEAR(up.x, -std::sin(a), 1e-15);
        EXPECT_NEAR(up.y, std::cos(a), 1e-15);
    }
}

TEST(DxfReadableAngle, ReadableAnglesAreTheSameLineAndPointUp) {
    // Any angle gives one on the same line whose up vector never points down; readable angles
    // stay; a null up vector is allowed.
    std::mt19937 rng(113);
    // Covers a little over three full turns each way, so the input also has to be brought into a
    // single turn.
    std::uniform_real_distribution<double> u(-20.0, 20.0);
    for (int i = 0; i < 2000; ++i) {
        const double in = u(rng);
        double a = in;
        tagDVT2D up;
        _coDxfReadableAngle(&a, &up);
        EXPECT_GE(a, 0.0);
        EXPECT_LT(a, 2 * kTxPi);
        EXPECT_GE(up.y, -1e-12) << in;
        // Doubling the angle makes a and a + pi give the same sine and cosine, so the check
        // accepts a half turn and refuses any other change of direction. Both functions are
        // needed, as the sine alone would let other angles pass.
        EXPECT_NEAR(std::sin(2 * a), std::sin(2 * in), 1e-9) << in; // same line
        EXPECT_NEAR(std::cos(2 * a), std::cos(2 * in), 1e-9) << in;
        double again = a;
        _coDxfReadableAngle(&again, nullptr);
        EXPECT_NEAR(again, a, 1e-12) << in;
    }
}

// ---- texts of leader texts, balloons, markers and dimensions

class DxfWriteKindText : public DxfWriteText {
protected:
    // Makes an entity that is not put into the drawing's group; the owned list holds it, and the
    // pointer is good until that list is cleared. The font size stays 4 by 3 whatever scale a test
    // uses for its points. T needs both pens, a font and a string.
    template <class T> T* kind(double angle, const QString& s = QStringLiteral("AB")) {
        auto* e = new T();
        e->m_wLayer = 1;
        e->m_byLType = 1;
        e->m_byPen1 = e->m_byPen2 = 1;
        e->m_font = txFont(4, 3, 0.5, 1, 1, angle);
        e->m_str = s;
        owned.emplace_back(e);
        return e;
    }
    // The TEXT records the writer gives for the entity alone, or none when it fails.
    std::vector<morrit::Record> written(CZlEnt* e, const QString& name, int expect = 1) {
        // Each call begins a write of its own and finishes it, so the file holds this one entity.
        // Finishing must succeed even when the entity is expected to write nothing.
        tablesOnly();
        EXPECT_EQ(cnv->_coCDxfEntText2DXF(e, nullptr, 0, 0), expect);
        const QString file = path(name);
        EXPECT_EQ(finish(file, 3), 1);
        last = file;
        return texts(file);
    }
    std::vector<std::unique_ptr<CZlEnt>> owned;
    QString last;
};

TEST_F(DxfWriteKindText, LeaderBalloonAndMarkerTexts) {
    // Balloons and markers read horizontally at their text point whatever their font's
    // direction; a leader text follows its direction from its drawn reference point.
    const double a = 0.5;
    for (double scale : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(scale);
        auto* b = kind<CZlBaln>(a);
        b->m_vtCentre = {3 * scale, -2 * scale};
        auto* b2 = kind<CZlBaln2>(a);
        b2->m_vtCentre = {-scale, 5 * scale};
        auto* m = kind<CZlMarker>(a);
        m->m_vtPos = {7 * scale, 7 * scale};
        auto* m2 = kind<CZlMarker2>(a);
        m2->m_vtPos = {0, -scale};
        auto* l = kind<CZlLtext>(a);
        l->m_vtTip = {-2 * scale, -8 * scale};
        l->m_vtKnee = {-2 * scale, -2.5 * scale};
        l->m_vtEnd = {0, -2.5 * scale};
        l->m_font.m_vtDir = {1, 0};
        // Must come before the direction and the text point are read: the wanted values are taken
        // from the leader text as this call leaves it, not from what was set above.
        l->ckCalReg2D(nullptr, group());
        const double la = std::atan2(l->m_font.m_vtDir.y, l->m_font.m_vtDir.x);
        tagDVT2D lref;
        ASSERT_EQ(l->_coGetTxPos(base.get(), &lref), 1);
        struct Row {
            CZlEnt* e;
            tagDVT2D at;
            double rot;
        } rows[] = {{b, b->m_vtCentre, 0}, {b2, b2->m_vtCentre, 0}, {m, m->m_vtPos, 0}, {m2, m2->m_vtPos, 0}, {l, lref, la}};
        // The first four kinds have a font direction of 0.5 radians, yet rotation 0 is wanted. For
        // the leader text the wanted rotation is its own direction.
        for (const Row& row : rows) {
            SCOPED_TRACE(row.e->ckType());
            const auto recs = written(row.e, QStringLiteral("kind%1.dxf").arg(row.e->ckType()));
            ASSERT_EQ(recs.size(), 1u);
            EXPECT_EQ(textOf(recs[0], 1), QStringLiteral("AB"));
            EXPECT_NEAR(real(recs[0], 10), row.at.x, 1e-9 * scale + 1e-12);
            EXPECT_NEAR(real(recs[0], 20), row.at.y, 1e-9 * scale + 1e-12);
            EXPECT_NEAR(real(recs[0], 50), row.rot * 180 / kTxPi, 1e-9);
            EXPECT_NEAR(real(recs[0], 40), 4, 1e-12);
        }
        owned.clear();
    }
}

TEST_F(DxfWriteKindText, OnlyTextEntitiesAreMirrored) {
    // A balloon's mirror flag is not taken over: the text starts at its point as unmirrored.
    auto* b = kind<CZlBaln>(0.0, QStringLiteral("ABC"));
    b->m_vtCentre = {10, 20};
    b->m_font._ckSetMirror(1);
    const auto recs = written(b, QStringLiteral("mirror.dxf"));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_NEAR(real(recs[0], 10), 10, 1e-12);
    EXPECT_NEAR(real(recs[0], 20), 20, 1e-12);
    // The second point lies to the right of the first, so the text runs forward from its point; a
    // mirrored one would run to the left.
    EXPECT_GT(real(recs[0], 11), 10.0);
}

TEST_F(DxfWriteKindText, KindsWithoutTextWriteNothing) {
    auto* line = new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1});
    owned.emplace_back(line);
    EXPECT_TRUE(written(line, QStringLiteral("line.dxf"), 0).empty());
    // The write has already been ended by written(), so this shows that a null entity is refused
    // without an open write.
    EXPECT_EQ(cnv->_coCDxfEntText2DXF(nullptr, nullptr, 0, 0), 0);
}

TEST_F(DxfWriteKindText, DimensionValueTextsReadUpright) {
    // The value at scale 1 from the dimension's text point, turned so that it reads upright.
    _CKMVar::_ckInitConsts();
    // Directions whose up vector points down are turned by 180 degrees: 135 gives 315, 225 gives
    // 45, 180 gives 0. Of the verticals, 270 becomes 90. A direction of -30 already reads upright
    // and is just brought into 0 to 360 as 330.
    struct Row {
        double dirDeg, rot;
    } rows[] = {{0, 0}, {45, 45}, {135, 315}, {180, 0}, {225, 45}, {270, 90}, {90, 90}, {-30, 330}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dirDeg);
        std::unique_ptr<CZlDiml> d(dimltest::makeDiml(group(), {0, 0}, {10, 0}, {5, 5}));
        const double r = row.dirDeg * kTxPi / 180;
        d->m_strAttr.m_font.m_vtDir = {std::cos(r), std::sin(r)};
        // The value string is worked out on a copy, so the dimension that is written afterwards
        // has not been touched by this calculation.
        std::unique_ptr<CZlDim> copy(dynamic_cast<CZlDim*>(d->ckDup(group())));
        QString value;
        copy->ckCalDimnValueStr(group(), &value, 0);
        ASSERT_FALSE(value.isEmpty());
        double angle = 99;
        // gtest takes both arguments by reference, so angle is compared after the call has filled
        // it. The starting value 99 would differ from the result if the function left it alone.
        EXPECT_EQ(cnv->_coCDxfGetDxfOutDtexPosAngle(d.get(), &angle), angle);
        EXPECT_NEAR(angle * 180 / kTxPi, row.rot, 1e-9);
        const tagDVT2D at = *d->ckGetVtVal();
        const auto recs = written(d.get(), QStringLiteral("dim.dxf"));
        ASSERT_FALSE(recs.empty());
        QString all;
        // The value may be cut into several TEXT records, so their texts are joined in writing
        // order before they are compared.
        for (const auto& rec : recs) all += textOf(rec, 1);
        EXPECT_EQ(all, value);
        for (const auto& rec : recs) EXPECT_NEAR(real(rec, 50), row.rot, 1e-9);
        // The first line's start lies on the text block around the text point.
        EXPECT_LT(std::hypot(real(recs[0], 10) - at.x, real(recs[0], 20) - at.y), 20.0);
    }
}

TEST_F(DxfWriteKindText, AngleValuesFollowTheArcUpright) {
    // On the arc the value runs along the tangent at its point, its up vector along the radius
    // and never pointing down; arcs in every quadrant, at several sizes.
    _CKMVar::_ckInitConsts();
    for (double scale : {1e-3, 1.0, 1e4}) {
        for (double mid : {20.0, 70.0, 100.0, 160.0, 200.0, 250.0, 290.0, 340.0}) {
            SCOPED_TRACE(scale * 1000 + mid);
            const double m = mid * kTxPi / 180, h = 15 * kTxPi / 180, R = 20 * scale;
            const tagDVT2D c{3 * scale, -4 * scale};
            // Gives the point at an angle on a circle of radius r around the centre c; the arms of
            // the dimension lie at 2 R, its arc at R.
            const auto on = [&](double a, double r) { return tagDVT2D{c.x + r * std::cos(a), c.y + r * std::sin(a)}; };
            std::unique_ptr<CZlDima> d(
                dimradtest::makeDima(group(), c, on(m - h, 2 * R), on(m + h, 2 * R), on(m, R)));
            // Without offsets the text point is not pushed away from the arc, so the radius
            // through it is the one the up vector must follow.
            d->m_strAttr.m_font.m_dRefOffX = d->m_strAttr.m_font.m_dRefOffY = 0;
            d->m_strAttr.m_font.m_vtDir = {1, 0}; // the arc decides, not the stored direction
            d->m_dima.pts[9] = on(m + h / 2, R);  // away from the middle: not along the chord
            const tagDVT2D at = *d->ckGetVtVal();
            const double dx = at.x - c.x, dy = at.y - c.y, r = std::hypot(dx, dy);
            ASSERT_GT(r, 0.0);
            const auto recs = written(d.get(), QStringLiteral("dima.dxf"));
            ASSERT_FALSE(recs.empty());
            const double rot = real(recs[0], 50) * kTxPi / 180;
            const tagDVT2D up{-std::sin(rot), std::cos(rot)};
            // The absolute value allows both senses along the radius. On an arc around 250 degrees
            // the outward radius points down, so the upright text has its up vector towards the
            // centre, and the product is -1.
            EXPECT_NEAR(std::fabs(up.x * dx + up.y * dy) / r, 1.0, 1e-9);
            EXPECT_GE(up.y, -1e-9);
        }
    }
}

// ---- single-record writers

TEST(DxfFontPitchFamily, CallbackHandsOverTheByteAndStops) {
    for (BYTE b : {BYTE(0), BYTE(0x02), BYTE(0x31), BYTE(0xFF)}) {
        LOGFONTW lf;
        lf.lfPitchAndFamily = b;
        // Filled with a value that none of the tested bytes has, so an output left unwritten is
        // noticed. The result 0 tells the Windows font enumeration to stop, which means the first
        // match decides.
        BYTE out = 0x5A;
        EXPECT_EQ(_coDxfFontPitchFamilyProc(&lf, &out), 0);
        EXPECT_EQ(out, b);
    }
    EXPECT_EQ(_coDxfFontPitchFamilyProc(nullptr, nullptr), 0);
    EXPECT_EQ(kDxfFacePitchFamily(QStringLiteral("No Such Face 65")), 0);
    // The two low bits hold the pitch: 1 is fixed and 2 variable. A 0 here would be the default
    // pitch, which is also what an unknown face gives above.
    const int pitch = kDxfFacePitchFamily(QStringLiteral("IPAGothic")) & 3;
    EXPECT_TRUE(pitch == 1 || pitch == 2) << pitch;
}

TEST_F(DxfWriteKindText, SingleMTextRecord) {
    // Attachment from the placement code (or 7 at a leader), height 0.6 x (H + P), width the
    // text's length whatever its direction; TrueType texts carry their face and pitch.
    const double H = 4, P = 2;
    // Placements count up each column from the bottom, starting at the left, while DXF attachments
    // count along rows from the top. Placement 4, bottom centre, therefore becomes 8, and 9, top
    // right, becomes 3. Placement 0 is passed on as 0.
    struct Row {
        int place, attach;
    } rows[] = {{1, 7}, {2, 4}, {3, 1}, {4, 8}, {5, 5}, {6, 2}, {7, 9}, {8, 6}, {9, 3}, {0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.place);
        for (double a : {0.0, 0.9}) {
            for (bool tt : {false, true}) {
                _CZlFont f = tt ? trueType(H, H) : txFont(H, 3, 0.5, P, row.place, a);
                // Placement, line pitch and direction are set again for both kinds, because
                // trueType() takes none of them and would leave placement 1 and angle 0.
                f.m_byPlace = BYTE(row.place);
                f.m_dLinePitch = P;
                f.m_vtDir = {std::cos(a), std::sin(a)};
                CZlAText t(_CZlEntAttr(), {5, -6}, f, QStringLiteral("ABC"));
                CDxfTextSegs segs;
                // Measured at angle 0 although the text may be turned: the width in the record
                // must be this length in both directions.
                const double len = segs.ckLayout(base.get(), t, {0, 0}, 0.0, 0);
                tablesOnly();
                ASSERT_EQ(cnv->_coCDxfCZlAText2MText(&t, nullptr, 0), 1);
                const QString file = path(QStringLiteral("one_mtext.dxf"));
                ASSERT_EQ(finish(file, 3), 1);
                const morrit::Space* sp = readBack(file);
                ASSERT_TRUE(sp);
                const auto recs = recordsOf(sp->modelSpace, "MTEXT");
                ASSERT_EQ(recs.size(), 1u);
                EXPECT_EQ(morrit::engGetItemInt(recs[0], 71), row.attach);
                // With H 4 and P 2 the character height is 0.6 x 6 = 3.6, unlike the MTEXT of
                // _coCDxfEntText2DXF above, which keeps the font height.
                EXPECT_NEAR(real(recs[0], 40), 0.6 * (H + P), 1e-12);
                EXPECT_NEAR(real(recs[0], 41), len, 1e-9);
                EXPECT_NEAR(real(recs[0], 10), 5, 1e-12);
                EXPECT_NEAR(real(recs[0], 20), -6, 1e-12);
                EXPECT_NEAR(real(recs[0], 11), std::cos(a), 1e-12);
                EXPECT_NEAR(real(recs[0], 21), std::sin(a), 1e-12);
                const QString text = textOf(recs[0], 1);
                if (tt) {
                    // The prefix stops before the pitch digit, since that depends on the installed
                    // face. The closing brace checked next ends the group, so the font and width
                    // codes do not reach beyond this text.
                    EXPECT_TRUE(text.startsWith(QStringLiteral("{\\fIPAGothic|b0|i0|c128|p"))) << text.toStdString();
                    EXPECT_TRUE(text.endsWith(QStringLiteral(";\\W1.0;ABC}"))) << text.toStdString();
                    EXPECT_FALSE(text.contains(u')')) << "no stray character in the text";
                    if (!tvtest::ezdxfPython().isEmpty()) {
                        QByteArray plain;
                        QString why;
                        const QString script = QStringLiteral(
                            "import sys, ezdxf\n"
                            "from ezdxf.tools.text import plain_mtext\n"
                            "doc = ezdxf.readfile(sys.argv[1])\n"
                            "print(plain_mtext(doc.modelspace().query('MTEXT')[0].text), end='')\n");
                        ASSERT_TRUE(tvtest::ezdxfScriptOutput(script, {file}, &plain, &why)) << why.toStdString();
                        // The script prints without a line end, so the bytes must be exactly
                        // "ABC": ezdxf has to recognise the whole prefix as codes and leave none
                        // of it in the text.
                        EXPECT_EQ(plain, QByteArray("ABC"));
                    }
                } else {
                    EXPECT_EQ(text, QStringLiteral("ABC"));
                }
            }
        }
    }
    // A leader text at its drawn text point, attachment 7.
    auto* l = kind<CZlLtext>(0.0);
    // By the table above placement 3 would give attachment 1. Choosing it here shows that a leader
    // text gets 7 because of the last argument, not through its placement.
    l->m_font.m_byPlace = 3;
    l->m_vtTip = {-2, -8};
    l->m_vtKnee = {-2, -2.5};
    l->m_vtEnd = {0, -2.5};
    l->ckCalReg2D(nullptr, group());
    tagDVT2D at;
    ASSERT_EQ(l->_coGetTxPos(base.get(), &at), 1);
    tablesOnly();
    ASSERT_EQ(cnv->_coCDxfCZlAText2MText(l, nullptr, 1), 1);
    const QString file = path(QStringLiteral("leader_mtext.dxf"));
    ASSERT_EQ(finish(file, 3), 1);
    const morrit::Space* sp = readBack(file);
    ASSERT_TRUE(sp);
    const auto recs = recordsOf(sp->modelSpace, "MTEXT");
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(morrit::engGetItemInt(recs[0], 71), 7);
    EXPECT_NEAR(real(recs[0], 10), at.x, 1e-12);
    EXPECT_NEAR(real(recs[0], 20), at.y, 1e-12);
}

TEST_F(DxfWriteKindText, SingleTextRecord) {
    // Fitted between the reference point and its length along the direction; width factor
    // W / H for stroke fonts, else 0.8 (0.4 without the old-text conversion flag); the
    // oblique angle as for every text.
    struct Row {
        // The stroke rows have W 3 and H 4, hence 0.75. The TrueType rows have equal width and
        // height, so their factors 0.8 and 0.4 cannot come from W / H; they differ by the flag
        // alone.
        bool tt;
        int antDos;
        double slantDeg, wf, oblique;
    } rows[] = {{false, 0, 90, 0.75, 0}, {false, 1, 75, 0.75, 15}, {true, 1, 90, 0.8, 0}, {true, 0, 90, 0.4, 0}};
    for (const Row& row : rows) {
        for (double scale : {1e-3, 1.0, 1e7}) {
            SCOPED_TRACE(row.wf * 100 + scale);
            // Set for each row, because the drawing and its settings stay the same through the
            // loops and would keep the previous row's flag.
            base->ckGetCZlEnv()->kSetEnvAntDosCv(row.antDos);
            const double a = -2.2;
            _CZlFont f = row.tt ? trueType(4 * scale, 4 * scale) : txFont(4 * scale, 3 * scale, 0.5 * scale, scale, 1);
            f.m_vtDir = {std::cos(a), std::sin(a)};
            f.m_dSlant = row.slantDeg * kTxPi / 180;
            CZlAText t(_CZlEntAttr(), {scale, 2 * scale}, f, QStringLiteral("A") + QChar(0x65E5) + QStringLiteral("Z"));
            CDxfTextSegs segs;
            // The same layout the other tests check supplies the wanted length, which keeps the
            // test right for TrueType texts, whose gap of 0.5 does not grow with the scale.
            const double len = segs.ckLayout(base.get(), t, {0, 0}, 0.0, 0);
            // With a length of 0 both ends would coincide and the direction checks below would say
            // nothing.
            ASSERT_GT(len, 0.0);
            tablesOnly();
            ASSERT_EQ(cnv->_coCDxfCZlAText2Text(&t, nullptr), 1);
            const QString file = path(QStringLiteral("one_text.dxf"));
            ASSERT_EQ(finish(file, 3), 1);
            const auto recs = texts(file);
            ASSERT_EQ(recs.size(), 1u);
            EXPECT_EQ(textOf(recs[0], 1), t.m_str);
            EXPECT_NEAR(real(recs[0], 41), row.wf, 1e-12);
            EXPECT_NEAR(real(recs[0], 51), row.oblique, 1e-9);
            EXPECT_NEAR(real(recs[0], 50), a * 180 / kTxPi, 1e-9);
            EXPECT_EQ(morrit::engGetItemInt(recs[0], 72), 5);
            EXPECT_NEAR(real(recs[0], 40), 4 * scale, 1e-12 * scale);
            EXPECT_NEAR(real(recs[0], 10), scale, 1e-9 * scale);
            EXPECT_NEAR(real(recs[0], 11) - real(recs[0], 10), len * std::cos(a), 1e-9 * scale);
            EXPECT_NEAR(real(recs[0], 21) - real(recs[0], 20), len * std::sin(a), 1e-9 * scale);
        }
    }
}

namespace {

// The texts of a drawing's root group, in order.
QStringList textsOfDrawing(CZlEntGrp* g) {
    // Entities of other kinds are skipped, so a text read back as something else would make the
    // list shorter and fail the comparison.
    QStringList out;
    for (int i = 0; i < g->ckGetEntCn(); ++i)
        if (auto* t = dynamic_cast<CZlAText*>(g->ckGetEntAt(i))) out << t->m_str;
    return out;
}

} // namespace

// Texts holding what DXF readers take for codes ("%%" codes, escapes, carets, control
// characters, MTEXT codes) come back as they were written: as TEXT and as MTEXT, in every
// version, read by the program and clean to ezdxf.
TEST_F(DxfWriteText, TextsComeBackAsTheyWere) {
    // Each string must survive as plain characters: "\U+0041" has to come back as those seven
    // characters, not as "A", and "%%c" not as a diameter sign. Backslashes at both ends and a
    // lone caret at the end test codes that are cut off by the end of the string.
    const QStringList written = {
        QStringLiteral("%%c%%d%%p 100%"), QStringLiteral("\\U+0041 \\M+19573"),
        QStringLiteral("a\tb") + QChar(1) + QStringLiteral("c") + QChar(0x1F), QStringLiteral("^J and ^"),
        QStringLiteral("{x}\\P;1,2^3") + QChar(0xB1) + QStringLiteral(";4%%"),
        QStringLiteral("\\") + QChar(0x20AC) + QChar(0x4E0D) + QStringLiteral("\\"),
    };
    // The list includes AC1006 and AC1009, which are older than the MTEXT entity, so asking for
    // MTEXT there must still give texts that read back the same.
    for (const VersionRow& v : kVersionCodes) {
        for (bool mtext : {false, true}) {
            SCOPED_TRACE(std::string(v.acadver) + (mtext ? " MTEXT" : " TEXT"));
            group()->_ckRemove(0, group()->ckGetEntCn(), 1);
            tablesOnly();
            cnv->m_prms.m_out.m_nOutStrWidthSw = 0;
            double y = 0;
            for (const QString& s : written) {
                // Each text is placed 10 below the one before, well beyond its height of 4, so
                // that no two share a place.
                CZlAText* t = text(s, txFont(4, 3, 0.5, 2), {0, y -= 10});
                ASSERT_EQ(cnv->_coCDxfEntText2DXF(t, nullptr, mtext ? 1 : 0, 0), 1);
            }
            const QString file = path(QStringLiteral("codes_%1_%2.dxf").arg(QLatin1String(v.acadver)).arg(mtext));
            ASSERT_EQ(finish(file, v.code), 1);
            ezdxfClean(file);
            // Read into a new drawing through a converter of its own, so no text can be found that
            // was left over from writing.
            CZlBase back;
            CCnvDXF reader(back.thisEntGrpRoot());
            ASSERT_EQ(reader.coCDxfRead(file, 1, 1, 1), 1);
            // Compares content, number and order at once: a text that was split, lost or moved
            // fails as surely as a changed character.
            EXPECT_EQ(textsOfDrawing(back.thisEntGrpRoot()), written);
        }
    }
}
