// The segment layout of program texts for DXF TEXT records.
#include "tests/db/dxf_write_support.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/dxf/write/text_segs.h"
#include "db/text/str_attr.h"
#include "db/text/text_measure.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <memory>
#include <random>

using namespace dxfwrite;

namespace {

constexpr double kTxPi = 3.14159265358979323846;
constexpr char16_t kUp = 0xE082, kLow = 0xE083, kBrk = 0xE084, kStk = 0xE085, kEnd = 0xE086, kOver = 0xE089;

QString txStr(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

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
    CDxfTextSegs segs;
};

TEST_F(DxfTextSegs, OneLineLengthIsTheAdvancesLessTheLastGap) {
    // Half-width characters advance half a full width; no gap after the last character.
    std::mt19937 rng(112);
    const char16_t pool[] = {u'A', u'x', u'7', u'-', 0x65E5, 0x672C, 0x3042, 0x30C6};
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int trial = 0; trial < 20; ++trial) {
            const double H = 3.5 * scale, W = 3.0 * scale, G = (trial % 3) * 0.25 * scale;
            QString s;
            double want = 0.0;
            const int n = 1 + int(rng() % 12);
            for (int i = 0; i < n; ++i) {
                const char16_t c = pool[rng() % 8];
                s += QChar(c);
                want += G + (c < 0x80 ? W / 2 : W);
            }
            want -= G;
            segs.ckReset();
            const double L = segs.ckLayout(&base, txAttr(txFont(H, W, G, scale), s), {0, 0}, 0.0, 0);
            segs.ckSetSegEnds(0.0);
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
                EXPECT_NEAR(segs.ckLayout(&base, txAttr(f, txStr(u"ABCD\r\nAB")), ref, a, 0), L * scale, 1e-12 * scale);
                segs.ckSetSegEnds(a);
                const auto got = txSegs(segs);
                ASSERT_EQ(got.size(), 2u);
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
                ASSERT_TRUE(segs.ckGetLineExtent(1, &s, &e));
                EXPECT_NEAR(std::hypot(e.x - s.x, e.y - s.y), 4 * scale, 1e-9 * scale);
                EXPECT_FALSE(segs.ckGetLineExtent(2, &s, &e));
            }
        }
    }
}

TEST_F(DxfTextSegs, ToleranceTextGivesThreeSegments) {
    const double H = 5, W = 4, G = 1, rU = txPartRatio(&base);
    const QString s = QStringLiteral("10") + QChar(kUp) + QStringLiteral("+0.1") + QChar(kStk) + QChar(kLow) +
                      QStringLiteral("-0.2") + QChar(kEnd);
    segs.ckLayout(&base, txAttr(txFont(H, W, G, 2), s), {0, 0}, 0.0, 0);
    segs.ckSetSegEnds(0.0);
    auto got = txSegs(segs);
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
    for (const std::u16string_view text : {std::u16string_view(u"\uE089"), std::u16string_view(u"\uE089\uE0821\uE086"),
                                           std::u16string_view(u"A\uE089\uE082")}) {
        segs.ckReset();
        segs.ckLayout(&base, txAttr(txFont(5, W, 1, 2), txStr(text)), {0, 0}, 0.0, 0);
        segs.ckSetSegEnds(0.0);
        for (const TxSeg& s : txSegs(segs)) {
            if (s.text.isEmpty() || s.text.contains(QLatin1Char('A')) || s.text.contains(QLatin1Char('1'))) continue;
            EXPECT_EQ(s.text.left(3), QStringLiteral("%%o"));
            // The full-width width of the segment's own size.
            EXPECT_DOUBLE_EQ(s.width, W * s.height / 5) << QString(txStr(text)).toStdString();
        }
    }
}

TEST_F(DxfTextSegs, OpenDecorationCarriesIntoTheNextSegment) {
    const QString s = QChar(kOver) + QStringLiteral("AB") + QChar(kUp) + QStringLiteral("1") + QChar(kEnd);
    segs.ckLayout(&base, txAttr(txFont(5, 4, 1, 2), s), {0, 0}, 0.0, 0);
    segs.ckSetSegEnds(0.0);
    const auto got = txSegs(segs);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].text, QStringLiteral("%%oAB"));
    EXPECT_EQ(got[1].text, QStringLiteral("%%o1"));
}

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
