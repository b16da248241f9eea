// Dimension base behaviour and value texts: formatting, the dimension's own scale, edited
// texts and the attribute exchange.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/str_util.h"
#include "db/text/dim.h"
#include "outside/calc/tvan_calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// A linear-like dimension measuring from p2 to p3.
class TestDim : public CZlDim {
public:
    // Starts with two decimals and trailing zeros dropped, which is why a length of 50 shows as
    // "50" in the tests below. Tests that need every digit switch the dropping off with
    // ckSetDimA_zomit(0).
    explicit TestDim(int kind = 0, int type = 12) : m_type(type) {
        m_dimAttr.m_byKind = BYTE(kind);
        m_dimAttr.m_byDecimals = 2;
        m_dimAttr.ckSetDimA_zomit(1);
    }
    int ckType() override { return m_type; }
    // Hands out the member array itself, so a caller writing through the pointer changes this
    // dimension. The count must stay equal to the size of m_pts; the other two outputs are left
    // untouched.
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE**, int*) override {
        if (n) *n = 12;
        return m_pts;
    }
    // Sets both point pairs, 0/1 and 2/3, to the same segment on the x axis, so the length comes
    // out the same whichever pair is measured.
    void setLength(double len) {
        m_pts[2] = {0.0, 0.0};
        m_pts[3] = {len, 0.0};
        m_pts[0] = {0.0, 0.0};
        m_pts[1] = {len, 0.0};
    }
    tagDVT2D m_pts[12] = {};
    int m_type;
};

QString num(double v, int digits, int form = 0) { return CZlDim::_kNumberToText(0, v, digits, form); }

TEST(DimValueFormat, NumbersZerosGroupsAndAngles) {
    // A value that rounds to zero loses its minus sign, and the tie 2.5 goes up to 3 rather than
    // to the even 2.
    EXPECT_EQ(num(-0.0000004, 2), u"0.00"_qs);
    EXPECT_EQ(num(12.345, 2), u"12.35"_qs);
    EXPECT_EQ(num(2.5, 0), u"3"_qs);
    EXPECT_EQ(CZlDim::_kNumberToText(4, 1.5, 1, 1), u"1.5 in."_qs);
    EXPECT_EQ(CZlDim::_kNumberToText(9, 1.5, 1, 1), u"1.5"_qs);
    // Decimal digits come from files as a byte: any count formats whole.
    EXPECT_EQ(num(1.0, 255).size(), 257);

    // Zeros go only after a decimal point, and the point goes with them when nothing is left
    // behind it; the zero of "120" is part of the number.
    const struct {
        QString in, want;
    } omit[] = {{u"12.500"_qs, u"12.5"_qs}, {u"12.000"_qs, u"12"_qs}, {u"120"_qs, u"120"_qs}, {u"0.0"_qs, u"0"_qs}};
    for (const auto& r : omit) {
        QString s = r.in;
        CZlDim::_kOmitZero(s);
        EXPECT_EQ(s, r.want);
    }
    const struct {
        QString in;
        int mode;
        QString want;
    } comma[] = {
        {u"1234567.89"_qs, 1, u"1,234,567.89"_qs}, {u"123.4"_qs, 1, u"123.4"_qs},
        {u"1234567.89"_qs, 2, u"1 234 567.89"_qs}, {u"1234"_qs, 0, u"1234"_qs},
        {u".1234"_qs, 1, u".1234"_qs}, {u"123456"_qs, 1, u"123,456"_qs},
        {u"12\uE0863456"_qs, 1, u"12\uE0863456"_qs}, {u"1234\uE087x"_qs, 1, u"1,234\uE087x"_qs},
    };
    for (const auto& r : comma) {
        QString s = r.in;
        CZlDim::_kInsertComma(s, r.mode);
        EXPECT_EQ(s, r.want) << r.in.toStdString();
    }
    // 29.99999 degrees is 0.036 seconds short of 30, so rounding the seconds has to carry through
    // the minutes into the degrees instead of showing 60 seconds.
    EXPECT_EQ(CZlDim::_kDegreeToDMSText(29.99999), u"30\u00B00\u20320\u2033"_qs);
    EXPECT_EQ(CZlDim::_kDegreeToDMSText(-10.5), u"-10\u00B030\u20320\u2033"_qs);
    // The rounding carries to 7200 degrees, which is twenty full turns and therefore shows as 0.
    EXPECT_EQ(CZlDim::_kDegreeToDMSText(7199.99999), u"0\u00B00\u20320\u2033"_qs);
    // Zero parts are dropped from the end only. The 0 minutes in front of 5 seconds stay, since
    // without them the text would skip a place.
    const struct {
        QString in, want;
    } dms[] = {
        {u"30\u00B00\u20320\u2033"_qs, u"30\u00B0"_qs},
        {u"30\u00B015\u20320\u2033"_qs, u"30\u00B015\u2032"_qs},
        {u"30\u00B00\u20325\u2033"_qs, u"30\u00B00\u20325\u2033"_qs},
        {u"30\u00B015"_qs, u"30\u00B015"_qs},
    };
    for (const auto& r : dms) {
        QString s = r.in;
        CZlDim::_kOmitZeroDMS(s);
        EXPECT_EQ(s, r.want);
    }
}

// Measured values at a half unit of the last digit round away from zero at every scale,
// though the coordinates' rounding leaves them a few units in the last place short; values
// just short of the half and values far below 1e-6 print as they are.
TEST(DimValueFormat, TiesRoundAwayFromZeroAtEveryScale) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    // In the first row 1051298.623 - 1000000.123 should be 51298.5, but doubles of this size are
    // spaced about 1e-10 apart and the difference can land just under the half. The second row is
    // short by a real 0.001 and must stay at 51298, so the tolerance for ties has to lie between
    // the two.
    const struct {
        double from, to;
        int digits, kind; // kind 0: the distance; 24: the signed difference
        const char16_t* want;
    } rows[] = {
        {1000000.123, 1051298.623, 0, 0, u"51299"},
        {1000000.123, 1051298.622, 0, 0, u"51298"},
        {1051298.623, 1000000.123, 0, 24, u"-51299"},
        {1000000.123, 1051298.623, 0, 24, u"51299"},
        {10000000.1, 12500000.6, 0, 0, u"2500001"},
        {12500000.6, 10000000.1, 0, 24, u"-2500001"},
        {3300000.0, 3300012.345, 2, 0, u"12.35"},
        {3300012.345, 3300000.0, 2, 24, u"-12.35"},
        {1000.15, 1000.3, 1, 0, u"0.2"},
        {0.0001, 0.0006, 3, 0, u"0.001"},
        {0.0006, 0.0001, 3, 24, u"-0.001"},
        {0.0012, 0.0027, 3, 0, u"0.002"},
        {0.0, 5e-7, 7, 0, u"0.0000005"},
        {5e-7, 0.0, 7, 24, u"-0.0000005"},
        {0.0, 4.9e-7, 7, 0, u"0.0000005"},
        {0.0, 4.4e-7, 7, 0, u"0.0000004"},
        {4e-7, 0.0, 2, 24, u"0"},
        {0.0, 3e-12, 12, 0, u"0.000000000003"},
        {0.0, 1.0, 19, 0, u"1"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.from << " -> " << r.to << " at " << r.digits);
        TestDim d;
        // Both points share y = 3, so the distance is simply the difference in x.
        d.m_pts[0] = d.m_pts[2] = {r.from, 3.0};
        d.m_pts[1] = d.m_pts[3] = {r.to, 3.0};
        d.m_dimAttr.m_byDecimals = BYTE(r.digits);
        QString out;
        if (r.kind == 0) {
            // The measured distance.
            d.ckCalDimnValueStr(&g, &out, 0);
        } else {
            // A signed value (as coordinates give): the difference of the two.
            CZlDimExAttr attr;
            // The attributes are read out after the row's digit count has been stored in the
            // dimension, so they carry that count.
            d.ckGetCZlDimExAttr(&db, &attr);
            d.ckDimValueToText(&g, r.to - r.from, out, &attr, 1.0);
        }
        EXPECT_EQ(out, QString::fromUtf16(r.want));
    }
    // Without dropping zeros: all the digits asked for, the tie rounded up.
    EXPECT_EQ(num(51298.49999999988, 3), u"51298.500"_qs);
    EXPECT_EQ(num(0.0004999999999999999, 3), u"0.001"_qs);
    EXPECT_EQ(num(-0.0004999999999999999, 3), u"-0.001"_qs);
    EXPECT_EQ(num(-2.5, 0), u"-3"_qs);
    EXPECT_EQ(num(-1e-9, 3), u"0.000"_qs) << "zero carries no sign";
    EXPECT_EQ(num(1.0, 20), u"1.00000000000000000000"_qs) << "no tolerance shows in the digits";
    // Being 1e-7 short of the half is far more than rounding error at this size, so it is not
    // treated as a tie.
    EXPECT_EQ(num(2.4999999, 0), u"2"_qs);
}

TEST(DimValueFormat, TiesOfShortValuesFarFromTheOrigin) {
    // Typed points (four decimals) whose distance is a tie of the third decimal: the tie rounds
    // away from zero however far from the origin the points lie.
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    // Shows the dimension between two x positions given as text: kind 0 goes through the measured
    // distance, any other kind formats the signed difference. Parsing the text gives the same
    // nearest doubles that typed input would.
    const auto shown = [&](const QString& from, const QString& to, int kind) {
        TestDim d;
        d.m_pts[0] = d.m_pts[2] = {from.toDouble(), 3.0};
        d.m_pts[1] = d.m_pts[3] = {to.toDouble(), 3.0};
        d.m_dimAttr.m_byDecimals = 3;
        // Keeping the zeros makes each result carry exactly three decimals, the form in which the
        // loop below builds its expected text.
        d.m_dimAttr.ckSetDimA_zomit(0);
        QString out;
        if (kind == 0) {
            d.ckCalDimnValueStr(&g, &out, 0);
        } else {
            CZlDimExAttr attr;
            d.ckGetCZlDimExAttr(&db, &attr);
            d.ckDimValueToText(&g, d.m_pts[1].x - d.m_pts[0].x, out, &attr, 1.0);
        }
        return out;
    };
    // The true distance is 0.0145, a tie at the third decimal, so it shows as 0.015.
    EXPECT_EQ(shown(QStringLiteral("100000.138"), QStringLiteral("100000.1525"), 0), u"0.015"_qs);
    EXPECT_EQ(shown(QStringLiteral("1000000.976"), QStringLiteral("1000019.9865"), 0), u"19.011"_qs);
    EXPECT_EQ(shown(QStringLiteral("1000019.9865"), QStringLiteral("1000000.976"), 24), u"-19.011"_qs);
    std::mt19937 rng(125);
    for (double s : {1e-3, 1.0, 1e3, 1e5, 1e6, 1e7}) {
        int failed = 0;
        for (int i = 0; i < 200; ++i) {
            // from = s plus a whole number of 1e-4; the distance (10 m + 5) 1e-4 rounds to m + 1.
            const long long k = (long long)(rng() % 1000000);
            // Everything is counted in whole units of 1e-4, so the expected text involves no
            // floating-point rounding. With m = 14 the distance is 10 * 14 + 5 = 145 units, or
            // 0.0145, and m + 1 = 15 gives "0.015".
            const long long m = (long long)(rng() % 30000);
            const long long base = (long long)std::llround(s * 10000.0) + k;
            const long long end = base + 10 * m + 5;
            // Builds the decimal text from the units: 1001525 becomes "100.1525". The remainder is
            // padded to four digits, otherwise 25 units would read as .25 instead of .0025.
            const auto typed = [](long long units) {
                return QString::number(units / 10000) + u'.' + QString::number(units % 10000).rightJustified(4, u'0');
            };
            const QString want = QString::number((m + 1) / 1000) + u'.' + QString::number((m + 1) % 1000).rightJustified(3, u'0');
            // About half the cases swap the points to try the negative side. Since m + 1 is at
            // least 1, the expected text never becomes a signed zero.
            const bool down = rng() % 2 == 0;
            const QString got = down ? shown(typed(end), typed(base), 24) : shown(typed(base), typed(end), 0);
            if (got != (down ? u'-' + want : want)) {
                ++failed;
                ADD_FAILURE() << typed(base).toStdString() << " to " << typed(end).toStdString() << " shows " << got.toStdString();
            }
            // Stops a scale after its fourth failure, so that a broken rounding rule does not
            // flood the log.
            if (failed > 3) break;
        }
    }
}

TEST(DimValueFormat, AngleTextOfTheDrawing) {
    CZlBase db;
    db.thisDef()->m_dim.m_byV1 = 2;
    db.thisDef()->m_wFlag |= CZlDef::F_ZERODISPOFF;
    QString s;
    db.coGetAngleStr(45.5, s);
    EXPECT_EQ(s, u"45.5\u00B0"_qs);
    // The environment flag switches the same call to degrees, minutes and seconds: 0.25 degrees is
    // 15 minutes, and the zero seconds are dropped.
    db.ckGetCZlEnv()->m_dwFlag |= CZlEnv::F_UNITANG;
    db.coGetAngleStr(30.25, s);
    EXPECT_EQ(s, u"30\u00B015\u2032"_qs);
}

TEST(DimScale, TextsThatCannotBeAScaleGiveOne) {
    // Zero, a zero divisor, an overflowing number, plain words and two statements in one text all
    // fall back to 1. Of the function calls listed, only sqrt is evaluated.
    const struct {
        const char* text;
        double want;
    } rows[] = {
        {"1/2", 0.5}, {"  3/1", 3.0}, {"", 1.0}, {"abc", 1.0}, {"0", 1.0}, {"0/5", 1.0}, {"1/0", 1.0},
        {"1e999", 1.0}, {"-1e999", 1.0}, {"system(\"rm -rf /\")", 1.0}, {"Open(\"a.txt\")", 1.0},
        {"1; 2", 1.0}, {"sqrt(4)", 2.0},
    };
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        TestDim d;
        // The text is copied straight into the field, going around the checks of ckSetDimScale, so
        // ckGetDimScale itself must cope with it. A new row has to fit the buffer with its
        // terminator.
        std::strcpy(d.m_szScale, r.text);
        EXPECT_DOUBLE_EQ(d.ckGetDimScale(), r.want);
        d.setLength(50.0);
        QString out;
        d.ckCalDimnValueStr(&g, &out, 0);
        EXPECT_FALSE(out.contains(u"inf"_qs) || out.contains(u"nan"_qs)) << out.toStdString();
    }
    // The calculator itself evaluates arithmetic only.
    double v = 0.0;
    // The calculator reports success through its return value, 1 or 0; the number comes back
    // through the pointer.
    EXPECT_EQ(tvsMacroGetScriptValueReal("1/2;", &v), 1);
    EXPECT_EQ(v, 0.5);
    EXPECT_EQ(tvsMacroGetScriptValueReal("x=1;", &v), 0);
}

TEST(DimScale, HalfScaleDoublesTheShownValueAndSetRefusesZero) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    TestDim d;
    d.setLength(50.0);
    std::strcpy(d.m_szScale, "1/2");
    QString out;
    d.ckCalDimnValueStr(&g, &out, 0);
    // The shown value is the measured length divided by the scale: 50 / (1/2) = 100. This is why a
    // scale of zero must never get through.
    EXPECT_EQ(out, u"100"_qs);

    // A refused value returns 0 and leaves the stored text as it was.
    EXPECT_EQ(d.ckSetDimScale(&g, 0.0, 1), 0);
    EXPECT_STREQ(d.m_szScale, "1/2");
    EXPECT_EQ(d.ckSetDimScale(&g, std::nan(""), 1), 0);
    // With 1 as the last argument the value is stored as its reciprocal, so 4 reads back as 0.25.
    // The block scaling below then multiplies it by 2, giving 0.5.
    EXPECT_EQ(d.ckSetDimScale(&g, 4.0, 1), 1);
    EXPECT_DOUBLE_EQ(d.ckGetDimScale(), 0.25);
    EXPECT_EQ(d.coBlockSepChxScale(&g, 2.0), 1);
    EXPECT_DOUBLE_EQ(d.ckGetDimScale(), 0.5);
    TestDim angle(9, 13);
    std::strcpy(angle.m_szScale, "1/3");
    // Scaling the geometry does not change an angle, so the angular dimension declines and keeps
    // its own scale text.
    EXPECT_EQ(angle.coBlockSepChxScale(&g, 2.0), 0);
    EXPECT_STREQ(angle.m_szScale, "1/3");
}

TEST(DimValueText, SymbolsTemplatesAndTheLengthCut) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    TestDim r(10, 15);
    r.setLength(12.5);
    r.m_dimAttr.ckSetDimA_UnitDisp(1);
    QString out;
    r.ckCalDimnValueStr(&g, &out, 0);
    EXPECT_EQ(out, u"R12.5"_qs);

    TestDim d;
    d.setLength(1234.5);
    d.m_dimAttr.m_byGroupMark = 1;
    d.ckCalDimnValueStr(&g, &out, 0);
    EXPECT_EQ(out, u"1,234.5"_qs);

    // A fixed text keeps its words and refills the value placeholder.
    TestDim f;
    f.setLength(30.0);
    f.m_dimAttr.ckSetDimA_textFlag(1);
    f.m_strAttr.m_str = u"L=\uE08B max"_qs;
    f.ckCalDimnValueStr(&g, &out, 0);
    EXPECT_EQ(out, u"L=30 max"_qs);
    f.setLength(45.0);
    f.ckCalDimnValueStr(&g, &out, 0);
    EXPECT_EQ(out, u"L=45 max"_qs);

    // 255 decimals from a file: the text is cut at 254 characters, never overrun.
    TestDim big;
    big.setLength(1.0);
    big.m_dimAttr.m_byDecimals = 255;
    // Without this the zeros would be dropped and the text would shrink to "1", never reaching the
    // cut.
    big.m_dimAttr.ckSetDimA_zomit(0);
    big.ckCalDimnValueStr(&g, &out, 0);
    EXPECT_EQ(out.size(), CZlDim::kMaxValueText);
    EXPECT_TRUE(out.startsWith(u"1.000"_qs));
}

// The drawing's full-width switch (the "寸法値全角表示" display switch) writes value texts in
// full-width digits; off, they stay half width.
TEST(DimValueText, FullWidthSwitchOfTheDrawing) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    TestDim d;
    d.setLength(1234.5);
    d.m_dimAttr.m_byGroupMark = 1;
    QString out;
    d.ckCalDimnValueStr(&g, &out, 0);
    EXPECT_EQ(out, u"1,234.5"_qs);
    db.ckGetCZlEnv()->kSetEnvAntDosCv(1);
    d.ckCalDimnValueStr(&g, &out, 0);
    ASSERT_FALSE(out.isEmpty());
    // U+FF11 is the full-width digit one, the first digit of 1234.5.
    EXPECT_EQ(out.front(), QChar(0xFF11));
    EXPECT_TRUE(out.contains(QChar(0xFF11))) << out.toStdString();
    for (QChar c : out) EXPECT_FALSE(c.unicode() >= u'0' && c.unicode() <= u'9') << out.toStdString();
    QString half;
    muStr2HalfWidth(out, half);
    // The full-width text carries private-use characters that survive the conversion to half
    // width, so they are removed before the comparison.
    half.removeIf([](QChar c) { return c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF; }); // layout codes
    EXPECT_EQ(half, u"1,234.5"_qs);
    // Switching back must restore the plain text, which shows that the width is decided at each
    // call and not stored in the dimension.
    db.ckGetCZlEnv()->kSetEnvAntDosCv(0);
    d.ckCalDimnValueStr(&g, &out, 0);
    EXPECT_EQ(out, u"1,234.5"_qs);
}

TEST(DimValueText, EditedTextFollowsTheGeometry) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    TestDim d(10, 15);
    d.setLength(25.0);
    CZlDimExAttr attr;
    d.ckGetCZlDimExAttr(&db, &attr);
    const QString typed = u"about R25 (check)"_qs;
    // The typed text contains "R25", which is the current measurement, so the text stays automatic
    // and only that part is replaced when the length becomes 30.
    d.ckOpInDimValueStr(&g, &attr, &typed);
    EXPECT_EQ(d.m_dimAttr.kmDimA_textFlag(), 0);
    EXPECT_EQ(d.m_strAttr.m_str, typed);
    d.setLength(30.0);
    QString out;
    d.ckCalDimnValueStr(&g, &out, 0);
    EXPECT_EQ(out, u"about R30 (check)"_qs);

    // A text that does not hold the measurement is fixed.
    const QString other = u"about R99"_qs;
    // The length is 30 by now and "R99" does not match it, so there is nothing to keep up to date
    // and the fixed flag is set.
    d.ckOpInDimValueStr(&g, &attr, &other);
    EXPECT_EQ(d.m_dimAttr.kmDimA_textFlag(), 1);

    // An angle text never gets two degree marks.
    TestDim a(8, 13);
    a.m_pts[0] = {0, 0};
    a.m_pts[1] = {10, 0};
    a.m_pts[2] = {0, 10};
    a.m_strAttr.m_str = u"angle 90\u00B0"_qs;
    a.m_pts[2] = {10, 10};
    a.m_iValPostTop = 6;
    a.m_iValPostLast = 1;
    a.ckCalDimnValueStr(&g, &out, 0);
    EXPECT_EQ(out, u"angle 45\u00B0"_qs);
}

TEST(DimBase, ValuePositionsMirrorsAndExchange) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    TestDim d;
    EXPECT_EQ(d.ckVGet_CZlFont(1), nullptr);
    EXPECT_EQ(d.ckVGet_CZlFont(0), &d.m_strAttr.m_font);
    d.m_strAttr.m_str = u"12345"_qs;
    // The text has five characters, so position 5 is already past its end; an invalid position
    // leaves both fields at -1.
    d.ckSetValPost(5, 0, 0);
    EXPECT_EQ(d.ckIsValidValPost(0), 0);
    EXPECT_EQ(d.m_iValPostTop, -1);
    EXPECT_EQ(d.m_iValPostLast, -1);

    d.m_strAttr.m_font.m_byPlace = 2;
    d.m_dimAttr.m_byLeaderMode = 2;
    d._ckMirrorDimFontLfFree(1.0, 0.0);
    EXPECT_EQ(d.m_strAttr.m_font.m_byPlace, 8);
    EXPECT_EQ(d.m_dimAttr.m_byLeaderMode, 3);

    CZlDimExAttr x;
    d.ckGetCZlDimExAttr(&db, &x);
    x.m_byTierNo = 4;
    x.m_byLeaderMode = 5;
    x.m_byTermInside = 2;
    // Values out of range are replaced on storing, not kept: tier 4 becomes 1 and leader mode 5
    // becomes 0, although the mode held 3 just before.
    d.ckPutCZlDimExAttr(&x);
    EXPECT_EQ(d.m_dimAttr.m_byTierNo, 1);
    EXPECT_EQ(d.m_dimAttr.m_byLeaderMode, 0);
    EXPECT_EQ(d.m_dimAttr.kmDimA_dir(), 0);

    // Asking for an automatic text keeps a fixed one that differs from the measurement.
    d.setLength(10.0);
    d.m_dimAttr.ckSetDimA_textFlag(1);
    d.m_strAttr.m_str = u"typed"_qs;
    _CZlDimExMap map;
    map.ckInit_CZlDim(0, 1);
    map.m_by[27] |= 1;
    x.m_byFixedText = 0;
    d.ckChxCZlDimExAttr(&g, &x, &map);
    EXPECT_EQ(d.m_dimAttr.kmDimA_textFlag(), 1);
    // Marks the decimals for comparison as well. The dimension still holds the 2 from its
    // constructor, so 2 matches and 3 does not.
    map.m_by[23] |= 1;
    x.m_byDecimals = 2;
    EXPECT_EQ(d.ckIsSameCZlDimExAttr(&x, &map), 1);
    x.m_byDecimals = 3;
    EXPECT_EQ(d.ckIsSameCZlDimExAttr(&x, &map), 0);

    EXPECT_EQ(d.ckIsMLAExec(&g), 0);
    d.m_dimAttr.ckSetDimAEx_MLAnnotate(1);
    db.ckGetCZlEnv()->kSetEnvDimMode_sstd(0);
    EXPECT_EQ(d.ckIsMLAExec(&g), 1);

    // Copies take everything but the figure.
    std::strcpy(d.m_szScale, "1/5");
    // The copy belongs to the caller and is released with ckDel. Its figure pointer starts out
    // null, so the two dimensions do not share one figure.
    TestDim* copy = CZlDim::ckDupDim(d);
    EXPECT_STREQ(copy->m_szScale, "1/5");
    EXPECT_EQ(copy->m_strAttr.m_str, d.m_strAttr.m_str);
    EXPECT_EQ(copy->m_pDrawFig, nullptr);
    copy->ckDel();
}

TEST(DimBase, ChamferMark) {
    TestDim c(21, 18);
    int len = -1;
    // The mark starts at the blank before the x, index 2, and runs for six characters to the
    // degree sign: blank, x, blank, 4, 5 and the sign.
    EXPECT_EQ(c.ckFindX45(u"C5 x 45\u00B0"_qs, &len), 2);
    EXPECT_EQ(len, 6);
    EXPECT_EQ(c.ckFindX45(u"C5"_qs, &len), -1);
    TestDim l;
    // A dimension of the default kind returns 0 with length 0, so a result of 0 does not by itself
    // mean a mark at the start; the length has to be checked too.
    EXPECT_EQ(l.ckFindX45(u"C5 x 45\u00B0"_qs, &len), 0);
    EXPECT_EQ(len, 0);
}

} // namespace
