// Wide printf-style formatting with the Windows runtime's output, and C-locale number parsing.

#include "platform/numfmt.h"

#include <QLocale>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using plat::formatW;

namespace {

// Compares formatted text and parsed numbers with fixed expected results. Most formatting tests
// build lists of these pairs, and a shared helper compares them in order; the format calls run
// while the list is being built. Parsing has its own table, which checks both the success flag and
// the value. The locale test changes process-wide state and must put it back before it ends,
// because later tests run in the same process.
struct Case {
    QString got;
    const char* expected; // UTF-8
};

// Reports the zero-based position of a differing pair, since the pairs carry no name of their own.
// The expectation is not fatal, so the remaining pairs are still compared.
void check(std::initializer_list<Case> cases) {
    int i = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, QString::fromUtf8(c.expected)) << "case " << i;
        ++i;
    }
}

} // namespace

// Exponents have at least three digits, and %g uses one when the exponent is below -4 or reaches
// the precision: 1e6 has exponent 6 with the default precision 6, so it prints 1e+006, while
// 100000 stays plain. Exact ties round away from zero, so 0.125 gives 0.13 and 2.5 gives 3. Zero
// padding goes after the sign: -1.50e+000 has 10 characters, so width 12 inserts two zeros behind
// the minus.
TEST(NumFmt, FloatingPoint) {
    check({
        {formatW(u"%g", 1e15), "1e+015"},
        {formatW(u"%g", 1e-6), "1e-006"},
        {formatW(u"%g", 0.0001), "0.0001"},
        {formatW(u"%g", 100000.0), "100000"},
        {formatW(u"%g", 1e6), "1e+006"},
        {formatW(u"%g", 1.5), "1.5"},
        {formatW(u"%g", 0.0), "0"},
        {formatW(u"%g", -2.5e-7), "-2.5e-007"},
        {formatW(u"%g", 1e100), "1e+100"},
        {formatW(u"%g", 123456789.0), "1.23457e+008"},
        {formatW(u"%G", 1e-10), "1E-010"},
        {formatW(u"%.15g", 0.1), "0.1"},
        {formatW(u"%.17g", 0.1), "0.10000000000000001"},
        {formatW(u"%.9g", 1.0 / 3.0), "0.333333333"},
        {formatW(u"%#g", 1.0), "1.00000"},
        {formatW(u"%.0g", 25.0), "3e+001"},
        {formatW(u"%5.2f", 3.14159), " 3.14"},
        {formatW(u"%f", 0.0), "0.000000"},
        {formatW(u"%f", -1.0 / 3.0), "-0.333333"},
        {formatW(u"%.0f", 2.5), "3"}, // ties round away from zero
        {formatW(u"%.2f", 0.125), "0.13"},
        {formatW(u"%.0f", 0.5), "1"},
        {formatW(u"%.1f", 0.25), "0.3"},
        {formatW(u"%.2f", 9.996), "10.00"},
        {formatW(u"%.20f", 0.1), "0.10000000000000001000"}, // zeros after 17 digits
        {formatW(u"%#.0f", 3.0), "3."},
        {formatW(u"%+.1f|% .1f", 1.0, 1.0), "+1.0| 1.0"},
        {formatW(u"%08.2f|%-8.2f|%8.2f", -1.5, -1.5, -1.5), "-0001.50|-1.50   |   -1.50"},
        {formatW(u"%e", 1.5e-7), "1.500000e-007"},
        {formatW(u"%E", 0.0), "0.000000E+000"},
        {formatW(u"%.2e", 9.999), "1.00e+001"},
        {formatW(u"%13.3e|", 1234.5), "   1.235e+003|"},
        {formatW(u"%012.2e", -1.5), "-001.50e+000"},
        {formatW(u"%.3e", 1e-300), "1.000e-300"},
        {formatW(u"%f", 1e20), "100000000000000000000.000000"},
        {formatW(u"%g|%f|%G", std::numeric_limits<double>::infinity(),
                 -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()),
         "inf|-inf|NAN"},
        {plat::formatG(1e15), "1e+015"},
        {plat::formatG(1234.5678, 6), "1234.57"},
        {plat::formatG(0.000012345, 3), "1.23e-005"},
    });
}

// Length prefixes narrow the argument before printing: 70000 - 65536 = 4464 for %hd, and 200 - 256
// = -56 for %hhd. A precision sets the minimum digits apart from the width, so %8.3d of -5 is -005
// padded to eight. A negative width passed through * means left alignment with its absolute value.
// An unknown conversion and a lone percent sign at the end are copied as they stand.
TEST(NumFmt, IntegersAndLengths) {
    check({
        {formatW(u"%d|%i|%u", -42, 7, 3000000000u), "-42|7|3000000000"},
        {formatW(u"%-5d|", 42), "42   |"},
        {formatW(u"%5d|%05d|%+d|% d", 42, -42, 42, 42), "   42|-0042|+42| 42"},
        {formatW(u"%.3d|%8.3d", 5, -5), "005|    -005"},
        {formatW(u"%x|%X|%#x|%#o|%o", 255, 255, 255, 8, 8), "ff|FF|0xff|010|10"},
        {formatW(u"%08X", 0xBEEFu), "0000BEEF"},
        {formatW(u"%ld|%lu|%lx", int32_t(-1), uint32_t(4000000000u), uint32_t(0xFFFFFFFFu)),
         "-1|4000000000|ffffffff"},
        {formatW(u"%lld|%I64d|%I64X", -9000000000LL, 9000000000LL, 0x123456789ABLL),
         "-9000000000|9000000000|123456789AB"},
        {formatW(u"%hd|%hu|%hhd", 70000, 70000, 200), "4464|4464|-56"},
        {formatW(u"%*d|%-*d|%.*d", 4, 1, 4, 2, 3, 3), "   1|2   |003"},
        {formatW(u"%*d|", -4, 1), "1   |"},
        {formatW(u"%%|100%%"), "%|100%"},
        {formatW(u"%p", reinterpret_cast<void*>(uintptr_t(0xABCDEF))),
         sizeof(void*) == 8 ? "0000000000ABCDEF" : "00ABCDEF"},
        {formatW(u"%q|%"), "%q|%"},
    });
}

TEST(NumFmt, StringsAndCharacters) {
    // Plain %s reads UTF-16 and %S reads UTF-8; the prefixes h, l and w fix the kind instead. Null
    // strings print (null), and the 0 flag pads strings with zeros too.
    const QString japanese = QString::fromUtf8("図面ファイル「ａｂｃ」");
    // Long enough to show that the output is not cut to a short fixed length.
    const QString longText(2000, u'あ');
    check({
        {formatW(u"[%s]", japanese.utf16()), "[図面ファイル「ａｂｃ」]"},
        {formatW(u"[%S]", "UTF-8 図面"), "[UTF-8 図面]"},
        {formatW(u"[%hs|%ls|%ws]", "n", u"w", u"w"), "[n|w|w]"},
        {formatW(u"[%s|%S]", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr)),
         "[(null)|(null)]"},
        {formatW(u"[%6s|%-6s|%.2s|%06s]", u"ab", u"ab", u"abcdef", u"ab"), "[    ab|ab    |ab|0000ab]"},
        {formatW(u"[%c%c%3c|%-3c]", u'A', 0x3042, u'z', u'y'), "[Aあ  z|y  ]"},
        {formatW(u"[%C%hc%lc]", 'n', 'h', 0x3042), "[nhあ]"},
    });
    const QString formatted = formatW(u"%s: %d", longText.utf16(), 2101);
    // The six extra characters are the colon, the space and the four digits of 2101.
    EXPECT_EQ(formatted.size(), 2000 + 6);
    EXPECT_EQ(formatted, longText + QStringLiteral(": 2101"));
    EXPECT_TRUE(formatW(nullptr).isEmpty());
    // A leading U+FEFF or U+FFFE is text, not a byte-order mark.
    EXPECT_EQ(formatW(u"[%s|%s]", u"\uFEFFa", u"\uFFFEb"), QString::fromUtf16(u"[\uFEFFa|\uFFFEb]"));
}

TEST(NumFmt, IgnoresTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string that the returned
    // pointer refers to.
    const std::string saved = previous ? previous : "C";
    // A locale with a decimal comma, when the machine has one.
    const bool switched =
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    EXPECT_EQ(formatW(u"%.2f|%g", 1.25, 0.5), QStringView(u"1.25|0.5").toString());
    bool ok = false;
    EXPECT_DOUBLE_EQ(plat::parseDouble(u"1.5", &ok), 1.5);
    EXPECT_TRUE(ok);
    // Restored before the skip below, which returns from the test. The checks above are EXPECT and
    // not ASSERT, so a failure among them cannot jump over this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
    // The checks have already run in the current locale; the skip only records that no decimal
    // comma was in force.
    if (!switched) GTEST_SKIP() << "no locale with a decimal comma installed";
}

TEST(NumFmt, ParseDouble) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // The whole text must be a number. Blanks around it are accepted, but a trailing letter, an
    // unfinished exponent, a comma or a full-width digit makes it fail. Failure gives the value 0,
    // also for 1e999, which exceeds the range of a double.
    const Case cases[] = {
        {"1.5", true, 1.5},    {"  -2.25e3 ", true, -2250},
        {"+.5", true, 0.5},    {"7.", true, 7},
        {"1E-3", true, 0.001}, {"0", true, 0},
        {"", false, 0},        {"   ", false, 0},
        {"1,5", false, 0},     {"1.5x", false, 0},
        {"abc", false, 0},     {".", false, 0},
        {"1e", false, 0},      {"1e+", false, 0},
        {"inf", false, 0},     {"nan", false, 0},
        {"0x10", false, 0},    {"1e999", false, 0},
        {"--1", false, 0},     {"１", false, 0},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected flag, so a parser that leaves it unwritten fails
        // the row.
        bool ok = !c.ok;
        const double v = plat::parseDouble(QString::fromUtf8(c.text), &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    // The flag pointer may be left out.
    EXPECT_DOUBLE_EQ(plat::parseDouble(QStringLiteral("3.25")), 3.25);
}
