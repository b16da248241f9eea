// Rounding to display precisions, typed-value change tests, formats, fractions and the small
// number helpers.

#include "db/core/items.h"
#include "db/core/num_util.h"
#include "db/draw/kui.h"
#include "platform/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Puts the display precisions back after each test.
class NumUtil : public ::testing::Test {
protected:
    // These precisions are process-wide, and a test that changes them would otherwise alter the
    // rounding in later ones.
    void TearDown() override {
        CKUi::sm_nDecL = 3;
        CKUi::sm_nDecA = 3;
        CKUi::sm_nDecS = 6;
        CKUi::sm_bDlgDecimal = 1;
        CKUi::sm_iRatioDlgDecimal = 1000;
    }
};

TEST_F(NumUtil, RoundTable) {
    struct Case {
        double x;
        int n;
        double expect;
    };
    // Halves go away from zero, so -0.5 becomes -1. The nearest double to 1.005 lies slightly
    // below it, yet 1.01 is expected: rounding follows the decimal reading and not the exact
    // binary value.
    const Case cases[] = {
        {2.345, 2, 2.35},   {2.344, 2, 2.34},   {-2.345, 2, -2.35}, {-0.5, 0, -1.0},
        {0.5, 0, 1.0},      {1e-9, 3, 0.0},     {0.0, 3, 0.0},      {1.005, 2, 1.01},
        {123456.7891, 3, 123456.789}, {3000000.0005, 3, 3000000.001}, {9.9999, 3, 10.0},
        {1.23456789, 6, 1.234568},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(kiRound(c.x, c.n), c.expect) << c.x << " " << c.n;
    // n < 0 and values the runtime cannot print come back as they are.
    EXPECT_EQ(kiRound(1.23456, -1), 1.23456);
    EXPECT_TRUE(std::isinf(kiRound(std::numeric_limits<double>::infinity(), 3)));
    EXPECT_TRUE(std::isnan(kiRound(std::nan(""), 3)));
    EXPECT_EQ(kiRound(1e300, 3), 1e300);
}

TEST_F(NumUtil, RoundDoubleAndFixCalcError) {
    // The second argument is the number of steps per unit: 2.3 * 4 = 9.2, which rounds to 9, and 9
    // / 4 = 2.25.
    EXPECT_DOUBLE_EQ(_kRoundDouble(2.3, 4), 2.25);
    EXPECT_DOUBLE_EQ(_kRoundDouble(-0.1, 2), 0.0);
    EXPECT_EQ(_kRoundDouble(2.3, 0), 2.3); // no division by zero
    EXPECT_EQ(kiFixCalcError(0.30000000000000004, 0), 0.3);
    // 0.1 + 0.2 is 0.30000000000000004 as a double. The exact comparison matters, because
    // EXPECT_DOUBLE_EQ would accept the uncorrected value as well.
    EXPECT_EQ(kiFixCalcError(0.1 + 0.2, 1), 0.3);
    EXPECT_EQ(kiFixCalcError(-0.30000000000000004, 0), -0.3);
    EXPECT_EQ(kiFixCalcError(2.0, 1), 2.0);
}

TEST_F(NumUtil, InvRoundWritesOnlyRealChanges) {
    double stored = 1.2345;
    // At three decimals 1.2345 and 1.2346 both round to 1.235, so nothing is written and the
    // stored value keeps its fourth decimal.
    EXPECT_EQ(kiInvRoundL(1.2346, stored), 0);
    EXPECT_EQ(stored, 1.2345);
    // 1.2356 rounds to 1.236, which is a change. The value is then stored as given and not
    // rounded.
    EXPECT_EQ(kiInvRoundL(1.2356, stored), 1);
    EXPECT_EQ(stored, 1.2356);

    // Beyond 2^31 units at three decimals the values stay distinct.
    stored = 3000000.0;
    // In thousandths these are 3e9 and 4e9, beyond a 32-bit count, so a comparison that clamped
    // them would miss the change.
    EXPECT_EQ(kiInvRoundL(4000000.0, stored), 1);
    EXPECT_EQ(stored, 4000000.0);
    EXPECT_EQ(kiInvRoundL(4000000.00001, stored), 0);
    stored = -3000000.0;
    EXPECT_EQ(kiInvRoundA(-4000000.0, stored), 1);
    stored = 1e30;
    EXPECT_EQ(kiInvRoundC(2e30, stored), 1);

    // A negative precision compares exactly.
    CKUi::sm_nDecL = -1;
    stored = 1.0;
    EXPECT_EQ(kiInvRoundL(1.0000001, stored), 1);

    // Scales at six decimals.
    stored = 0.5;
    // 0.5000001 rounds to 0.500000 and counts as the same, while 0.500002 differs in the sixth
    // decimal.
    EXPECT_EQ(kiInvRoundC(0.5000001, stored), 0);
    EXPECT_EQ(kiInvRoundC(0.500002, stored), 1);
}

TEST_F(NumUtil, InvDlgDouble) {
    double stored = 3000000.0;
    EXPECT_EQ(_kInvDlgDouble(4000000.0, stored), 1);
    // This relies on the call before having stored 4000000. A difference of 0.0002 is lost at a
    // ratio of 1000, but counts once sm_bDlgDecimal is 0.
    EXPECT_EQ(_kInvDlgDouble(4000000.0002, stored), 0);
    CKUi::sm_bDlgDecimal = 0;
    EXPECT_EQ(_kInvDlgDouble(4000000.0002, stored), 1);
}

TEST_F(NumUtil, RoundValueFormat) {
    // The precision is the number of digits before the point plus the decimals of the kind: 123.4
    // gives 3 + 3 = 6, and 2.0 as kind 2 gives 1 + 6 = 7. Very large values and NaN fall back to
    // 4.
    EXPECT_EQ(QString::fromStdU16String(kiGetRoundValFmtStr(123.4, 0)), "%.6g");
    EXPECT_EQ(QString::fromStdU16String(kiGetRoundValFmtStr(0.5, 0)), "%.4g");
    EXPECT_EQ(QString::fromStdU16String(kiGetRoundValFmtStr(123456789.0, 0)), "%.4g");
    EXPECT_EQ(QString::fromStdU16String(kiGetRoundValFmtStr(-45.0, 1)), "%.5g");
    EXPECT_EQ(QString::fromStdU16String(kiGetRoundValFmtStr(2.0, 2)), "%.7g");
    EXPECT_EQ(QString::fromStdU16String(kiGetRoundValFmtStr(2.0, 5)), "%g");
    EXPECT_EQ(QString::fromStdU16String(kiGetRoundValFmtStr(std::nan(""), 0)), "%.4g");
    // The flag selects the decimals here: 1234567 has 7 digits, and 7 + 3 = 10.
    EXPECT_EQ(kGetValuePrecision(1234567.0, 0x1000), "%.10g");
    EXPECT_EQ(kGetValuePrecision(12.0, 0x2000), "%.5g");
    EXPECT_EQ(kGetValuePrecision(12.0, 0x4000), "%.8g");
    EXPECT_EQ(kGetValuePrecision(12.0, 0x8000), "%g");
}

TEST_F(NumUtil, FractionTable) {
    struct Case {
        double x;
        const char* text;
    };
    const Case cases[] = {
        {0.25, "1/4"},      {1.0 / 3, "1/3"},  {2.5, "5/2"}, {3.0, "3/1"},  {1.0, "1/1"},
        {0.0, "0"},         {3.14159, "314159/100000"},      {0.5, "1/2"},  {50.0, "50/1"},
        {1e15, "1000000000000000/1"},
    };
    for (const Case& c : cases) EXPECT_EQ(tfDouble2Fraction(c.x), QByteArray(c.text)) << c.x;
    // Negative input gives an empty result, so callers have to handle the sign themselves.
    EXPECT_TRUE(tfDouble2Fraction(-0.25).isEmpty());
    EXPECT_FALSE(tfDouble2Fraction(1e300).isEmpty());
    EXPECT_EQ(tfDouble2Fraction(std::numeric_limits<double>::infinity()), QByteArray("inf"));
}

TEST_F(NumUtil, SortingAndLookup) {
    int items[] = {5, -1, 3, 3, 0};
    _kSort_INT32Inc(5, items);
    EXPECT_EQ(items[0], -1);
    EXPECT_EQ(items[4], 5);

    const double values[] = {3.0, std::nan(""), 1.0, 2.0, std::nan(""), 0.5};
    int idx[] = {0, 1, 2, 3, 4, 5};
    // Only the index array is reordered and the values stay put. NaN entries go last, and their
    // order among themselves is not relied on below.
    _kSort_DoubleIndexInc(6, idx, values);
    EXPECT_EQ(idx[0], 5);
    EXPECT_EQ(idx[1], 2);
    EXPECT_EQ(idx[2], 3);
    EXPECT_EQ(idx[3], 0);
    EXPECT_TRUE(std::isnan(values[idx[4]]) && std::isnan(values[idx[5]]));

    const SHORT table[] = {4, 7, 7, 9};
    // With duplicates the first position is returned. The next call limits the search to one
    // entry, so 7 is not found.
    EXPECT_EQ(kFindShortInTable(4, table, 7), 1);
    EXPECT_EQ(kFindShortInTable(1, table, 7), -1);
    EXPECT_EQ(kFindShortInTable(4, table, 8), -1);
}

TEST_F(NumUtil, SmallHelpers) {
    const int32_t d = kGetCurrentDate();
    EXPECT_GE(d, 1000101); // year 2000 and later: seven digits beginning 1
    EXPECT_LT(d, 2000000);
    EXPECT_EQ(_kDeg2Rad(180.0), 180.0 * 0.017453292519943295);

    QString s(254, u'a');
    EXPECT_EQ(_ohTrimStrLen(s, 0), 0);
    s.append(u'b');
    // 254 characters are kept as they are. The 255th is cut off, and 1 reports that the string was
    // shortened.
    EXPECT_EQ(_ohTrimStrLen(s, 0), 1);
    EXPECT_EQ(s.size(), 254);
    QString l(70000, u'x');
    EXPECT_EQ(_ohTrimStrLen(l, 1), 1);
    EXPECT_EQ(l.size(), 65526);

    EXPECT_EQ(_oIsRegCent(), 0);
    // The setter returns the previous state, so the last call of this group both checks the 1 and
    // puts the switch back to 0.
    EXPECT_EQ(_oSetRegCent(1), 0);
    EXPECT_EQ(_oIsRegCent(), 1);
    EXPECT_EQ(_oSetRegCent(0), 1);

    // Each edge differs by exactly 1, so the rectangles match with tolerance 1 and not with 0.
    const RECT a{0, 0, 10, 10}, b{1, -1, 11, 9};
    EXPECT_EQ(_kIsEqualRect(a, b, 1), 1);
    EXPECT_EQ(_kIsEqualRect(a, b, 0), 0);
    const RECT big{INT32_MIN, 0, INT32_MAX, 0}, big2{INT32_MAX, 0, INT32_MIN, 0};
    EXPECT_EQ(_kIsEqualRect(big, big2, 1), 0); // no overflow in the difference

    CPoint out(-1, -1);
    _kCursorPos_Set(nullptr, CPoint(5, 6), &out);
    EXPECT_EQ(out.x, 5);
    EXPECT_EQ(out.y, 6);
}

TEST_F(NumUtil, ItemsEmpty) {
    TCKItems<int> items;
    // Setting index 3 in an empty list extends it to 4 entries, so the count follows the highest
    // index and not the number of calls.
    ASSERT_EQ(items.ckExSet(3, 7), 1);
    EXPECT_EQ(items.ckGetCn(), 4);
    items.ckEmpty();
    EXPECT_EQ(items.ckGetCn(), 0);
    EXPECT_EQ(items.ckGetItemE(), nullptr);
}

} // namespace
