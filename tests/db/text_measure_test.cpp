// Text measurement: stroke-font layout, TrueType extents, placement offsets, slant shifts and
// text boxes.

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/draw/dc.h"
#include "db/draw/gdi.h"
#include "db/geom/reg2d.h"
#include "db/text/font.h"
#include "db/text/text_measure.h"
#include "tests/support/test_math.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>

namespace {

using tvtest::kPi;
constexpr double kDeg = kPi / 180;

// The reference initialiser runs first, so the values set afterwards replace its defaults.
// Placement 1 puts the reference point at the lower left corner of the text, which keeps expected
// boxes easy to work out.
_CZlFont refStrokeFont(double h, double w, double s, double ls) {
    _CZlFont f;
    f.ckInitFontRef();
    f.m_dHeight = h;
    f.m_dWidth = w;
    f.m_dCharPitch = s;
    f.m_dLinePitch = ls;
    f.m_byPlace = 1;
    return f;
}

// Two percentages share one value: dec in the low byte and tol in the next. ratio(50, 75) is 50 +
// 75 * 256 = 19250. A dec above 255 would spill into tol.
ZlEnvTextRatio ratio(int dec, int tol) { return ZlEnvTextRatio(dec) | (ZlEnvTextRatio(tol) << 8); }

// Runs one stroke-font measurement and returns the volume. The function's own return value is
// passed on only when the caller gives a place for it.
tyTEXTVOL measureMF(const std::u16string& s, const _CZlFont& f, ZlEnvTextRatio r = kZlTextRatioNoBase,
                    int numeric = 0, int slant = 0, int* result = nullptr) {
    tyTEXTVOL v;
    // The length counts the terminator, hence size() + 1; passing the bare size would drop the
    // last character.
    const int got = _kGetTextVolumeMF(int(s.size()) + 1, s.c_str(), &f, r, &v, numeric, slant, 0);
    if (result) *result = got;
    return v;
}

// ---- stroke-font layout ----

TEST(TextMeasureMF, LayoutTable) {
    // With these sizes a full-width cell is 3 wide and a half-width one 1.5, with 1 between
    // characters and 2 between lines. Two full-width letters give 3 + 1 + 3 = 7, and AB gives 1.5
    // + 1 + 1.5 = 4.
    const _CZlFont f = refStrokeFont(3, 3, 1, 2);
    struct Case {
        const char* name;
        std::u16string text;
        // Two lines are 3 + 2 + 3 = 8 high. A line of one character before a break keeps its
        // trailing gap, 3 + 1 = 4, while a line of two loses it and stays at 7.
        double width, height;
    } cases[] = {
        {"two full-width", u"\uFF21\uFF22", 7, 3},
        {"CR LF at index 1 keeps spacing", u"\uFF21\r\n\uFF22", 4, 8},
        {"lone LF", u"\uFF21\n\uFF22", 4, 8},
        {"private line break", u"\uFF21\uE084\uFF22", 4, 8},
        {"half-width", u"AB", 4, 3},
        {"one digit", u"1", 1.5, 3},
        {"two digits", u"12", 4, 3},
        {"break after two drops spacing", u"\uFF21\uFF21\r\n\uFF22", 7, 8},
        {"white square is a square cell", u"\u25A1", 3, 3},
    };
    // The row name is printed on failure, as several rows share the same expected numbers.
    for (const auto& c : cases) {
        const tyTEXTVOL v = measureMF(c.text, f);
        EXPECT_DOUBLE_EQ(v.m_dWidth, c.width) << c.name;
        EXPECT_DOUBLE_EQ(v.m_dHeight, c.height) << c.name;
    }
}

TEST(TextMeasureMF, StackSuperscriptAndMarks) {
    // Two small digits stacked after a half-width X.
    {
        // The X is 1 wide. The two digits are half size, 0.5 each, and stand one above the other,
        // so their width counts once: 1 + 0.5 = 1.5.
        const _CZlFont f = refStrokeFont(2, 2, 0, 0);
        const tyTEXTVOL v = measureMF(u"X\uE0821\uE0852\uE086", f, ratio(50, 50));
        EXPECT_DOUBLE_EQ(v.m_dWidth, 1.5);
    }
    // From here on the height is 4, the size the expected extras below are worked out for.
    const _CZlFont f = refStrokeFont(4, 4, 1, 2);
    // Superscript on the first line: t = 0.75 raises the top by H / 2, t = 0.5 not at all.
    EXPECT_DOUBLE_EQ(measureMF(u"A\uE082B", f, ratio(50, 75)).m_dTopExtra, 2.0);
    EXPECT_DOUBLE_EQ(measureMF(u"A\uE082B", f, ratio(50, 50)).m_dTopExtra, 0.0);
    // The raised top is part of the height: 4 for the line plus 2 for the superscript.
    EXPECT_DOUBLE_EQ(measureMF(u"A\uE082B", f, ratio(50, 75)).m_dHeight, 6.0);
    // On a second line it does not.
    EXPECT_DOUBLE_EQ(measureMF(u"A\r\nB\uE082C", f, ratio(50, 75)).m_dTopExtra, 0.0);
    // Underline and overline extras.
    const tyTEXTVOL u = measureMF(u"\uE08AAB\uE08C", f, ratio(50, 50));
    // An underline takes its extra room at the bottom and leaves the mark extra at 0.
    EXPECT_DOUBLE_EQ(u.m_dUnderExtra, 1.0);
    EXPECT_DOUBLE_EQ(u.m_dMarkExtra, 0.0);
    const tyTEXTVOL o = measureMF(u"\uE089AB\uE08C", f, ratio(50, 50));
    // The expression comes to about 0.314 for a height of 4. It is kept apart from the top extra,
    // which an overline sets as well.
    EXPECT_DOUBLE_EQ(o.m_dMarkExtra, 4 * 37.0 / 236.0 * 0.5);
    EXPECT_DOUBLE_EQ(o.m_dTopExtra, 1.0);
    // The overline must not reserve room below the text, the counterpart of the underline check
    // above.
    EXPECT_DOUBLE_EQ(o.m_dUnderExtra, 0.0);
}

// Numeric texts reduce the digits after a decimal point and count weighted characters.
TEST(TextMeasureMF, NumericDecimals) {
    // Half-width cells are 2 wide here with a gap of 1, so 1.5 measures 2 + 1 + 2 + 1 + 2 = 8 when
    // it is not treated as a number.
    const _CZlFont f = refStrokeFont(4, 4, 1, 2);
    struct Case {
        std::u16string text;
        // When set, the digits after the point are reduced by the ratio's low byte, 50 percent.
        // 1.5 then shrinks from 8 to 5, while the letter in 1.5x is back at full size and adds 2
        // plus a gap of 0.5.
        int numeric;
        double width;
        int result;
    } cases[] = {
        {u"1.5", 0, 8, 2},  {u"1.5", 1, 5, 2},     {u"12.", 1, 7, 2},   {u"1.5x", 1, 7.5, 3},
        {u"AB", 0, 5, 1},   {u"\uFF21\uFF21\r\n\uFF22", 0, 9, 1},
    };
    for (const auto& c : cases) {
        // No row expects -1, so a result that was not passed on cannot go unnoticed.
        int got = -1;
        EXPECT_DOUBLE_EQ(measureMF(c.text, f, ratio(50, 50), c.numeric, 0, &got).m_dWidth, c.width)
            << std::string(c.text.begin(), c.text.end()) << " numeric " << c.numeric;
        EXPECT_EQ(got, c.result);
    }
}

TEST(TextMeasureMF, EmptyAndShortInputs) {
    const _CZlFont f = refStrokeFont(3, 3, 1, 2);
    tyTEXTVOL v;
    // The volume is filled with 9 first, so the zeros checked afterwards must have been written by
    // the call.
    v.m_dWidth = v.m_dHeight = 9;
    // A null text gives 0 even though the length says 3, and the volume is cleared rather than
    // left as it was.
    EXPECT_EQ(_kGetTextVolumeMF(3, nullptr, &f, kZlTextRatioNoBase, &v, 0, 0, 0), 0);
    EXPECT_EQ(v.m_dWidth, 0);
    EXPECT_EQ(v.m_dHeight, 0);
    v.m_dWidth = v.m_dHeight = 9;
    // A length of 0 is treated like no text at all, although the string itself holds two
    // characters.
    EXPECT_EQ(_kGetTextVolumeMF(0, u"AB", &f, kZlTextRatioNoBase, &v, 0, 0, 0), 0);
    EXPECT_EQ(v.m_dWidth, 0);
    // A length of 1 scans nothing: width 0, height H.
    _kGetTextVolumeMF(1, u"AB", &f, kZlTextRatioNoBase, &v, 0, 0, 0);
    EXPECT_EQ(v.m_dWidth, 0);
    // One empty line still has the height of a line. This sets length 1 apart from the inputs
    // above, which clear the height too.
    EXPECT_EQ(v.m_dHeight, 3);
    // A length past the terminator stops at it.
    EXPECT_DOUBLE_EQ(measureMF(u"AB", f).m_dWidth, ([&] {
                         tyTEXTVOL w;
                         // The length 40 is far beyond the two letters, so the scan has to end at
                         // the terminator to give the same width as a length of 3.
                         _kGetTextVolumeMF(40, u"AB", &f, kZlTextRatioNoBase, &w, 0, 0, 0);
                         return w.m_dWidth;
                     })());
}

// A slanted text is wider by the amount its top leans over: height divided by the tangent of the
// slant. For 80 degrees that is 3 / 5.67, about 0.53.
TEST(TextMeasureMF, SlantThroughTheAcceptedRange) {
    _CZlFont f = refStrokeFont(3, 3, 1, 2);
    const double plain = measureMF(u"AB", f).m_dWidth;
    struct Case {
        double deg;
        // 100 degrees leans the other way but adds the same width as 80. At 90.5, 90 and 40
        // degrees the slant is not accepted and adds nothing.
        double extra;
    } cases[] = {{80, 3 / std::tan(80 * kDeg)}, {100, 3 / std::tan(80 * kDeg)}, {90.5, 0}, {90, 0}, {40, 0}};
    for (const auto& c : cases) {
        // The font keeps its slant in radians, while the table is in degrees.
        f.m_dSlant = c.deg * kDeg;
        // The return value says whether the slant is accepted and goes straight into the
        // measurement. The tangent itself is not needed here, and null is allowed in its place.
        const int slant = _kGetATextTanSlan(f.m_dSlant, nullptr);
        EXPECT_NEAR(measureMF(u"AB", f, kZlTextRatioNoBase, 0, slant).m_dWidth, plain + c.extra, 1e-12) << c.deg;
    }
}

// Every size scales the volume by the same factor, at any scale.
TEST(TextMeasureMF, ScalesLinearly) {
    std::mt19937 rng(7);
    // The private codes are mixed in at random, so stacks, superscripts and lines turn up unclosed
    // or in an odd order. Scaling has to hold for such texts too.
    const char16_t pool[] = {u'A', u'x', u'1', u'.', u'\u3042', u'\u6F22', u'\uFF21', u'\uE082', u'\uE083',
                             u'\uE085', u'\uE086', u'\uE087', u'\uE088', u'\uE089', u'\uE08A', u'\uE084',
                             u'\uE090', u'\uE080', u'\u25A1', u' ', u'\u3000'};
    // The pitches and the width are not round multiples of the height, so a size that is left out
    // of the scaling shows up in the result.
    const _CZlFont base = refStrokeFont(3, 2.5, 0.7, 1.3);
    for (double k : {1e-3, 0.37, 1.0, 54.0, 1e7}) {
        for (int rep = 0; rep < 200; ++rep) {
            std::u16string s;
            // Between 1 and 12 characters, so the empty text is left to its own test.
            const int n = 1 + int(rng() % 12);
            for (int i = 0; i < n; ++i) s += pool[rng() % std::size(pool)];
            _CZlFont g = base;
            // The scaling is done on a copy, because base is the reference for each factor.
            g.ckScaleFont(k);
            for (int numeric : {0, 1}) {
                const tyTEXTVOL a = measureMF(s, base, ratio(60, 70), numeric);
                const tyTEXTVOL b = measureMF(s, g, ratio(60, 70), numeric);
                // The tolerance follows both the factor and the size of the text; a fixed one
                // would be meaningless at 1e-3 and too tight at 1e7.
                const double tol = 1e-9 * k * (1 + a.m_dWidth + a.m_dHeight);
                EXPECT_NEAR(b.m_dWidth, a.m_dWidth * k, tol);
                EXPECT_NEAR(b.m_dHeight, a.m_dHeight * k, tol);
                EXPECT_NEAR(b.m_dTopExtra, a.m_dTopExtra * k, tol);
                EXPECT_GE(a.m_dWidth, 0.0);
                // Even a text made up only of control codes takes up one line, so the height
                // cannot fall below the font's.
                EXPECT_GE(a.m_dHeight, base.m_dHeight - 1e-12);
            }
        }
    }
}

// Lines measure apart: the block's width is its widest line, its height the lines stacked.
TEST(TextMeasureMF, BlockIsItsLines) {
    const _CZlFont f = refStrokeFont(3, 3, 1, 2);
    const std::u16string lines[] = {u"ABC", u"\uFF21\uFF22\uFF23\uFF24", u"x"};
    // The middle line is the widest: four cells of 3 and three gaps of 1 make 15, against 6.5 for
    // ABC.
    const double widest = measureMF(lines[1], f).m_dWidth;
    const tyTEXTVOL v = measureMF(lines[0] + u"\r\n" + lines[1] + u"\r\n" + lines[2], f);
    EXPECT_DOUBLE_EQ(v.m_dWidth, widest);
    // Three lines of 3 and two gaps of 2 give 13.
    EXPECT_DOUBLE_EQ(v.m_dHeight, 3 * 3 + 2 * 2);
}

// ---- placement and boxes ----

TEST(TextPlacement, OffsetTable) {
    const double w = 10, h = 4;
    // Codes run down each column and then to the next: 1 to 3 start at the reference point, 4 to 6
    // are centred and 7 to 9 end there. Code 5, for example, gives (-5, -2) for a 10 by 4 text.
    const double xs[] = {0, 0, 0, -5, -5, -5, -10, -10, -10};
    const double ys[] = {0, -2, -4, 0, -2, -4, 0, -2, -4};
    for (int code = 1; code <= 9; ++code) {
        for (int flip : {0, 1}) {
            // Starting from 99 makes sure an expected 0 was really written.
            tagDVT2D o{99, 99};
            _kGetTvTextOffset(code, w, h, &o, flip);
            // The flip mirrors only the sideways part; the vertical offset stays the same.
            EXPECT_DOUBLE_EQ(o.x, flip ? -xs[code - 1] : xs[code - 1]) << code;
            EXPECT_DOUBLE_EQ(o.y, ys[code - 1]) << code;
        }
    }
    // Codes outside 1 to 9 write nothing, so a caller keeps whatever offset it had. The two
    // different values would also reveal x and y being swapped.
    for (int code : {0, 10, -1}) {
        tagDVT2D o{99, 98};
        _kGetTvTextOffset(code, w, h, &o, 0);
        EXPECT_EQ(o.x, 99);
        EXPECT_EQ(o.y, 98);
    }
}

// The full shift is height divided by tangent times the factor: 4 / 2 = 2, or 4 with a factor of
// 2. The placement code and the kind decide whether all, part or none of it applies and with which
// sign.
TEST(TextPlacement, SlantShift) {
    struct Case {
        double h, tan, f;
        // For kind 0, code 8 gives the full shift of 2 for tangent 2 and none for -2. Code 2 does
        // the reverse, and code 5 gives half. Codes 0 and 10 give 0 in kinds 0 and 3, but kinds 6
        // and 7 return a shift even for codes 0 and 12.
        int code, kind;
        double want;
    } cases[] = {
        {4, 2, 1, 8, 0, 2},    {4, -2, 1, 2, 0, -2},  {4, 2, 1, 2, 0, 0},    {4, 2, 1, 5, 0, 1},
        {4, -2, 1, 8, 0, 0},   {4, 2, 1, 2, 1, 0},    {4, 2, 1, 5, 1, 1},    {4, -2, 1, 5, 4, 1},
        {4, -2, 1, 9, 1, 2},   {4, -2, 1, 1, 2, -2},  {4, 2, 1, 6, 2, 0},    {4, -2, 1, 7, 2, 2},
        {4, 2, 1, 3, 3, 2},    {4, 2, 1, 4, 3, 3},    {4, -2, 1, 4, 3, -1},  {4, 2, 1, 9, 3, 4},
        {4, -2, 1, 9, 3, 0},   {4, -2, 1, 1, 5, 2},   {4, 2, 1, 1, 5, 0},    {4, 2, 1, 8, 5, -2},
        {4, -2, 1, 8, 5, 0},   {4, 2, 3, 0, 6, 3},    {4, 2, 2, 12, 7, 1},   {4, 2, 1, 0, 0, 0},
        {4, 2, 1, 10, 3, 0},   {4, 2, 2, 8, 0, 4},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(_kGetTextShiftLen(c.h, c.tan, c.f, c.code, c.kind), c.want)
            << c.h << " " << c.tan << " " << c.code << " kind " << c.kind;
}

// Slants are accepted from about 44.9 to 135.1 degrees, except for a band of roughly one degree on
// either side of upright. The rows sit just inside and just outside each limit, and NaN is
// refused.
TEST(TextPlacement, SlantAcceptance) {
    struct Case {
        double rad;
        int ok;
    } cases[] = {{0.783652834145454, 1}, {0.7836528341, 0}, {2.357939819444339, 1}, {2.3579398195, 0},
                 {kPi / 2, 0},           {kPi / 2 + 0.0174, 0}, {kPi / 2 + 0.0175, 1}, {80 * kDeg, 1},
                 {std::nan(""), 0}};
    for (const auto& c : cases) {
        // A refused slant must leave the output alone, so it is preset to a value that can be
        // recognised.
        double t = 123;
        EXPECT_EQ(_kGetATextTanSlan(c.rad, &t), c.ok) << c.rad;
        if (c.ok) EXPECT_DOUBLE_EQ(t, std::tan(c.rad));
        else EXPECT_EQ(t, 123);
    }
}

// The box keeps the volume's size and turns about the reference point, at every scale.
TEST(TextPlacement, BoxTurnsAboutReference) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u01(0, 1);
    for (double k : {1e-3, 1.0, 1e3, 1e7}) {
        for (int rep = 0; rep < 100; ++rep) {
            tyTEXTVOL v;
            // Adding 0.1 keeps the sizes away from zero, where the box would have no usable sides
            // to measure.
            v.m_dWidth = k * (0.1 + u01(rng));
            v.m_dHeight = k * (0.1 + u01(rng));
            v.m_dUnderExtra = k * 0.1 * u01(rng);
            v.m_dMarkExtra = k * 0.1 * u01(rng);
            const double a = u01(rng) * 2 * kPi;
            const tagDVT2D ref{k * (u01(rng) - 0.5), k * (u01(rng) - 0.5)};
            const int code = 1 + int(rng() % 9);
            tagDVT2D box[4];
            // The direction is passed as cosine and then sine.
            _kGetTextBox(box, &ref, std::cos(a), std::sin(a), &v, code);
            double w, h;
            _kGetBoxVolume(box, &w, &h);
            EXPECT_NEAR(w, v.m_dWidth, 1e-12 * k);
            // The box is taller than the text itself, since the room for marks above and the
            // underline below is added to it.
            EXPECT_NEAR(h, v.m_dHeight + v.m_dMarkExtra + v.m_dUnderExtra, 1e-12 * k);
            // Turned back, the first corner sits at the placement offset less the underline.
            tagDVT2D o{0, 0};
            // The offset for the unturned text is the independent value against which the turned
            // box is compared.
            _kGetTvTextOffset(code, v.m_dWidth, v.m_dHeight, &o, 0);
            const double dx = box[0].x - ref.x, dy = box[0].y - ref.y;
            // Projecting the corner onto the text direction and its normal undoes the turn, so the
            // result can be compared with the plain offset.
            EXPECT_NEAR(dx * std::cos(a) + dy * std::sin(a), o.x, 1e-12 * k);
            EXPECT_NEAR(-dx * std::sin(a) + dy * std::cos(a), o.y - v.m_dUnderExtra, 1e-12 * k);
        }
    }
}

TEST(TextPlacement, SlantedBoxShiftsAlongText) {
    tyTEXTVOL v;
    v.m_dWidth = 10;
    v.m_dHeight = 4;
    const tagDVT2D ref{1, 2};
    tagDVT2D plain[4], slanted[4];
    // The two calls differ only in the last argument, which says whether the slant is accepted.
    // Code 8 with height 4 and tangent 2 gives a shift of 4 / 2 = 2.
    _kGetATextBox(plain, &ref, 4, 1, 0, &v, 8, 2, 0);
    _kGetATextBox(slanted, &ref, 4, 1, 0, &v, 8, 2, 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(slanted[i].x - plain[i].x, 2);
        // The shift follows the text direction, here the x axis, so the heights of the corners do
        // not change.
        EXPECT_DOUBLE_EQ(slanted[i].y, plain[i].y);
    }
}

// ---- in a drawing ----

TEST(TextMeasureBase, RegionFollowsPlotScaleAndPlacement) {
    CZlBase base{1};
    _CZlFont f = refStrokeFont(3, 3, 1, 2);
    f.m_iFont = 0;
    f.m_byPlace = 1;
    const tagDVT2D ref{10, 5};
    CKDReg2D reg{0, 0, 0, 0};
    tagDVT2D box[4];
    // The length 3 is the two letters plus the terminator.
    ASSERT_EQ(base.ckCalReg2D_AText(&ref, 3, u"AB", &f, &reg, box, 0, 0), 1);
    EXPECT_DOUBLE_EQ(reg.vmin.x, 10);
    EXPECT_DOUBLE_EQ(reg.vmin.y, 5);
    // AB is 4 wide and 3 high, and placement 1 starts at the reference point, so the box runs from
    // (10, 5) to (14, 8).
    EXPECT_DOUBLE_EQ(reg.vmax.x, 14);
    EXPECT_DOUBLE_EQ(reg.vmax.y, 8);
    // Doubling the plot scale makes the text 8 by 6. Placement 9 moves it left and down by its
    // full size, from (10, 5) to (2, -1).
    base.ckGetCZlEnv()->ckSetPScaleEx(2.0);
    f.m_byPlace = 9;
    ASSERT_EQ(base.ckCalReg2D_AText(&ref, 3, u"AB", &f, &reg, box, 0, 0), 1);
    EXPECT_DOUBLE_EQ(reg.vmin.x, 2);
    EXPECT_DOUBLE_EQ(reg.vmin.y, -1);
    EXPECT_DOUBLE_EQ(reg.vmax.x, 10);
    EXPECT_DOUBLE_EQ(reg.vmax.y, 5);
    // Unscaled and scaled volumes.
    tyTEXTVOL v;
    // The call with the leading underscore ignores the plot scale and gives 4; the one without it
    // applies the scale of 2 and gives 8.
    base._ckGetTextVolume(3, u"AB", &f, &v, 0, 0);
    EXPECT_DOUBLE_EQ(v.m_dWidth, 4);
    base.ckGetTextVolume(3, u"AB", &f, &v, 0, 0);
    EXPECT_DOUBLE_EQ(v.m_dWidth, 8);
    EXPECT_DOUBLE_EQ(f.m_dHeight, 3); // the caller's record is untouched
}

TEST(TextMeasureBase, Angle0BoxIgnoresDirection) {
    CZlBase base{1};
    _CZlFont f = refStrokeFont(3, 3, 1, 2);
    f.m_iFont = 0; // the default stroke font
    // The text points straight up. If this direction were used, the box would be 3 wide and 4 high
    // instead of 4 by 3.
    f.m_vtDir = {0, 1};
    f.m_byPlace = 3;
    CKDReg2D box{0, 0, 0, 0};
    ASSERT_EQ(base.ckCalAngle0_TextBox(u"AB", &f, &box), 1);
    EXPECT_DOUBLE_EQ(box.vmin.x, 0);
    // No reference point is passed, so the box is relative to the origin; placement 3 puts it
    // entirely below, from -3 to 0.
    EXPECT_DOUBLE_EQ(box.vmin.y, -3);
    EXPECT_DOUBLE_EQ(box.vmax.x, 4);
    EXPECT_DOUBLE_EQ(box.vmax.y, 0);
    // The font is passed by address, so its direction has to read the same after the call as
    // before.
    EXPECT_EQ(f.m_vtDir.x, 0); // restored
    EXPECT_EQ(f.m_vtDir.y, 1);
    // A null text is reported by 0, unlike the 1 for a box that was worked out.
    EXPECT_EQ(base.ckCalAngle0_TextBox(nullptr, &f, &box), 0);
}

// ---- TrueType ----

TEST(TextMeasureTF, LogicalFontFields) {
    CMeasureDC dc;
    _CZlFont f = refStrokeFont(10, 8, 0, 2);
    f._ckSetItalicTextOn();
    f._ckSetBoldTextOn();
    // Straight down is 270 degrees, which a logical font stores in tenths as 2700.
    f.m_vtDir = {0, -1};
    const std::u16string face = u"IPAGothic";
    CFont* stock = dc.currentFont();
    // As when selecting into a device context, the call returns the font that was selected before,
    // so a caller can put it back.
    ASSERT_EQ(_kSetTrueFontA(&dc, 0.5, &f, face.c_str(), 123), stock);
    const LOGFONTW& lf = _kGetTrueLogFont();
    // The height is divided by the scale, 10 / 0.5 = 20, and negated, because a negative lfHeight
    // asks for a character height instead of a cell height.
    EXPECT_EQ(lf.lfHeight, -20);
    // The width field describes a half-width cell: 8 / 0.5 / 2 = 8. It is filled because 123
    // contains bit 64.
    EXPECT_EQ(lf.lfWidth, 8);
    EXPECT_EQ(lf.lfEscapement, 2700);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(dc.currentFont()->font().pixelSize(), 20);
    EXPECT_TRUE(dc.currentFont()->font().italic());
    // Direction (1, 0) gives escapement 0; the width is 0 without bit 64.
    f.m_vtDir = {1, 0};
    // 59 is 123 without bit 64, so the font's own proportions are left to decide the width.
    _kSetTrueFontA(&dc, 0.5, &f, face.c_str(), 59);
    EXPECT_EQ(_kGetTrueLogFont().lfEscapement, 0);
    EXPECT_EQ(_kGetTrueLogFont().lfWidth, 0);
    // The same description gives the same font object.
    CFont* a = dc.currentFont();
    _kSetTrueFontA(&dc, 0.5, &f, face.c_str(), 59);
    // Comparing pointers shows that the font is reused and not created a second time.
    EXPECT_EQ(dc.currentFont(), a);
}

TEST(TextMeasureTF, LongFaceNamesAreCutAndHugeHeightsRefused) {
    CMeasureDC dc;
    _CZlFont f = refStrokeFont(10, 10, 0, 2);
    const std::u16string longFace(40, u'G');
    ASSERT_NE(_kSetTrueFontA(&dc, 1, &f, longFace.c_str(), 59), nullptr);
    // The face name field holds 32 characters including the terminator, so 31 of the 40 remain.
    EXPECT_EQ(std::u16string(_kGetTrueLogFont().lfFaceName), std::u16string(31, u'G'));
    // 32768 device units or more: no font, the selection unchanged.
    CFont* before = dc.currentFont();
    // The logical font is remembered as well, since a refused call must leave it just as untouched
    // as the selection.
    const LONG lastHeight = _kGetTrueLogFont().lfHeight;
    // 32767.6 is refused because it rounds to 32768, while 32767.4 further down rounds to 32767
    // and is accepted. Infinity and NaN must be refused too, not converted to an integer.
    for (double h : {32767.6, 1e9, std::numeric_limits<double>::infinity(), std::nan("")}) {
        f.m_dHeight = h;
        EXPECT_EQ(_kSetTrueFontA(&dc, 1, &f, longFace.c_str(), 59), nullptr) << h;
        EXPECT_EQ(dc.currentFont(), before);
        EXPECT_EQ(_kGetTrueLogFont().lfHeight, lastHeight);
    }
    f.m_dHeight = 32767.4;
    EXPECT_NE(_kSetTrueFontA(&dc, 1, &f, longFace.c_str(), 59), nullptr);
    EXPECT_EQ(_kGetTrueLogFont().lfHeight, -32767);
    // Tiny heights give at least one unit.
    f.m_dHeight = 1e-9;
    EXPECT_NE(_kSetTrueFontA(&dc, 1, &f, longFace.c_str(), 59), nullptr);
    // Rounding would give 0, which in a logical font means a default height, so the smallest
    // height is one unit.
    EXPECT_EQ(_kGetTrueLogFont().lfHeight, -1);
}

TEST(TextMeasureTF, VolumeIsStableAndScalesWithHeight) {
    const std::u16string face = u"ＭＳ ゴシック";
    const std::u16string text = u"Text テキスト 12";
    _CZlFont f = refStrokeFont(10, 10, 0, 2);
    tyTEXTVOL a, b;
    const int cells = _kGetTextVolumeTFA(0, text.c_str(), &f, face.c_str(), kZlTextRatioNoBase, &a, 0, 0, 0);
    // Half-width characters count one cell and full-width ones two: Text, two spaces and 12 make
    // 8, and the four katakana make another 8. The length 0 passed here measures up to the
    // terminator.
    EXPECT_EQ(cells, 16);
    _kGetTextVolumeTFA(0, text.c_str(), &f, face.c_str(), kZlTextRatioNoBase, &b, 0, 0, 0);
    // The repeat must agree exactly, so nothing left over from the first measurement may influence
    // the second.
    EXPECT_EQ(a.m_dWidth, b.m_dWidth);
    EXPECT_EQ(a.m_dHeight, b.m_dHeight);
    EXPECT_GT(a.m_dWidth, 0);
    EXPECT_DOUBLE_EQ(a.m_dHeight, 10);
    // Every font is made 20 units high, so the volume is proportional to the height.
    for (double k : {1e-3, 0.5, 7.0, 1e7}) {
        _CZlFont g = f;
        g.ckScaleFont(k);
        tyTEXTVOL c;
        _kGetTextVolumeTFA(0, text.c_str(), &g, face.c_str(), kZlTextRatioNoBase, &c, 0, 0, 0);
        EXPECT_NEAR(c.m_dWidth, a.m_dWidth * k, 1e-9 * a.m_dWidth * k) << k;
        EXPECT_NEAR(c.m_dHeight, a.m_dHeight * k, 1e-9 * a.m_dHeight * k) << k;
    }
    // Two lines: widest line, heights stacked with the spacing.
    tyTEXTVOL two;
    // The second line is much narrower than the first, so the width of the block stays that of the
    // first line alone.
    const std::u16string block = text + u"\r\nx";
    _kGetTextVolumeTFA(0, block.c_str(), &f, face.c_str(), kZlTextRatioNoBase, &two, 0, 0, 0);
    EXPECT_DOUBLE_EQ(two.m_dWidth, a.m_dWidth);
    // Two lines of 10 with a spacing of 2 between them.
    EXPECT_DOUBLE_EQ(two.m_dHeight, 22);
    // Empty text and an unmakeable font.
    tyTEXTVOL e;
    e.m_dWidth = e.m_dHeight = 5;
    EXPECT_EQ(_kGetTextVolumeTFA(0, u"", &f, face.c_str(), kZlTextRatioNoBase, &e, 0, 0, 0), 0);
    EXPECT_EQ(e.m_dWidth, 0);
    _CZlFont zero = f;
    // No font can be made at height 0. The call then returns 0 and clears the volume, so the 5 set
    // beforehand must be gone.
    zero.m_dHeight = 0;
    e.m_dWidth = e.m_dHeight = 5;
    EXPECT_EQ(_kGetTextVolumeTFA(0, text.c_str(), &zero, face.c_str(), kZlTextRatioNoBase, &e, 0, 0, 0), 0);
    EXPECT_EQ(e.m_dWidth, 0);
    EXPECT_EQ(e.m_dHeight, 0);
}

// Decimals are measured reduced; the first non-digit is full size again.
TEST(TextMeasureTF, NumericDecimals) {
    const std::u16string face = u"IPAGothic";
    const _CZlFont f = refStrokeFont(10, 10, 0, 2);
    // Only the numeric switch differs between calls that use the same text, so any difference in
    // width comes from the reduced decimals.
    auto width = [&](const char16_t* s, int numeric) {
        tyTEXTVOL v;
        _kGetTextVolumeTFA(0, s, &f, face.c_str(), ratio(50, 50), &v, numeric, 0, 0);
        return v.m_dWidth;
    };
    EXPECT_LT(width(u"1.55", 1), width(u"1.55", 0));
    // The x adds exactly the width it has when measured alone. This works out because the font's
    // character pitch is 0, so no gap comes between.
    EXPECT_DOUBLE_EQ(width(u"1.55x", 1) - width(u"1.55", 1), width(u"x", 0));
    // Without a decimal point there is nothing to reduce, and numeric mode changes nothing.
    EXPECT_DOUBLE_EQ(width(u"155", 1), width(u"155", 0));
}

TEST(TextMeasureTF, ItalicWidthReestimate) {
    const std::u16string face = u"ＭＳ ゴシック";
    _CZlFont f = refStrokeFont(10, 10, 0, 2);
    tyTEXTVOL up, it;
    _kGetTextVolumeTFA(0, u"abcd", &f, face.c_str(), kZlTextRatioNoBase, &up, 0, 0, 0);
    f._ckSetItalicTextOn();
    const int cells = _kGetTextVolumeTFA(0, u"abcd", &f, face.c_str(), kZlTextRatioNoBase, &it, 0, 0, 0);
    // The estimate depends on the number of cells, so the four half-width letters are confirmed
    // before the width is looked at.
    ASSERT_EQ(cells, 4);
    // The italic font's extents are re-estimated from their average: a + b (cells - 1).
    EXPECT_GT(it.m_dWidth, 0);
    // The bound is wide because the exact width depends on the fonts installed where the test
    // runs.
    EXPECT_LT(it.m_dWidth, up.m_dWidth * 1.5);
}

TEST(TextMeasureTF, ExtentHelpers) {
    CMeasureDC dc;
    CSize sz(7, 7);
    // A length of 0 and a null text are both reported by 0 and not as an extent of nothing.
    EXPECT_EQ(_kGetTextExtentLPA(&dc, u"abc", 0, &sz), 0);
    EXPECT_EQ(_kGetTextExtentLPA(&dc, nullptr, 3, &sz), 0);
    _CZlFont f = refStrokeFont(10, 10, 0, 2);
    // A font has to be selected first, because the extent is measured with whatever the context
    // currently holds.
    _kSetTrueFontA(&dc, 0.5, &f, u"IPAGothic", 59);
    ASSERT_EQ(_kGetTextExtentLPA(&dc, u"abc", 3, &sz), 1);
    EXPECT_GT(sz.cx, 0);
    EXPECT_GT(sz.cy, 0);
    const int plain = sz.cx;
    f._ckSetBoldTextOn();
    f._ckSetItalicTextOn();
    _kSetTrueFontA(&dc, 0.5, &f, u"IPAGothic", 59);
    ASSERT_EQ(_kGetTextExtentLPA(&dc, u"abc", 3, &sz), 1);
    const QFontMetrics fm(dc.currentFont()->font());
    // Bold italic text is given extra room beyond its plain advance: a third of the font height in
    // whole units, plus 1. A height of 20 would add 6 + 1 = 7.
    EXPECT_EQ(sz.cx, fm.horizontalAdvance(QStringLiteral("abc")) + fm.height() / 3 + 1);
    EXPECT_GE(sz.cx, plain);
    // At least one character is reported even when there is no room for it, and the same holds for
    // an empty text.
    for (int room : {0, 1, 5, 1000}) EXPECT_GE(_kGetCharMaxCn(&dc, room, u"abc", 3), 1);
    EXPECT_EQ(_kGetCharMaxCn(&dc, 100, u"abc", 0), 1);
}

} // namespace
