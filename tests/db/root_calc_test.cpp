// The formula calculator: precedence, powers, unary minus, variables, failures, and that no
// input crashes or hangs it.

#include "db/core/calculator.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Variables a = 4, b = 0.5, 長さ = 10; everything else unknown. Counts the calls.
int vars(const char16_t* name, double& value, void* ctx) {
    // ctx is an optional int counter. calc() passes null, so formulas run through it are not
    // counted.
    if (ctx) ++*static_cast<int*>(ctx);
    const QString n = QString::fromUtf16(name);
    if (n == "a") value = 4.0;
    else if (n == "b") value = 0.5;
    else if (n == u"長さ") value = 10.0;
    else return 0;
    return 1;
}

// Records the names it is given and accepts them all.
int collect(const char16_t* name, double&, void* ctx) {
    // ctx is cast without a null check, so callers must pass a live vector. Names are appended and
    // the vector is not cleared, so a list reused across calls keeps growing. The value argument
    // is left unwritten.
    static_cast<std::vector<QString>*>(ctx)->push_back(QString::fromUtf16(name));
    return 1;
}

// Passing c_str() means the formula ends at its first zero character, whatever the string's own
// length.
int calc(const std::u16string& f, double& r) { return kCalculator(r, f.c_str(), vars, nullptr); }

TEST(Calculator, Table) {
    struct Case {
        const char16_t* formula;
        int result;
        double value;
    };
    // Powers group from the right: 2^3^2 is 2^9 = 512, and the minus in -2^2 applies after the
    // power. A second decimal point and its digits are dropped, so 1.5.7*2 is 1.5*2 = 3. In "2 3"
    // the later operand wins. A signed exponent needs brackets, and a bracketed base is refused.
    // Result -1 is kept apart from 0 for division by zero.
    const Case cases[] = {
        {u"1+2*3", 1, 7.0},        {u"(1+2)*3", 1, 9.0},     {u"10/4", 1, 2.5},
        {u"2^3", 1, 8.0},          {u"2^3^2", 1, 512.0},     {u"-2^2", 1, -4.0},
        {u"-3", 1, -3.0},          {u"2*-3", 1, -3.0},       {u"1-2-3", 1, -4.0},
        {u"8/4/2", 1, 1.0},        {u"2*3^2", 1, 18.0},      {u" 1 +\t2 ", 1, 3.0},
        {u"1+2)", 1, 3.0},         {u"1+2,5", 1, 3.0},       {u"a*2", 1, 8.0},
        {u"b+a^b", 1, 2.5},        {u"長さ/4", 1, 2.5},       {u"2 3", 1, 3.0},
        {u"2^(3)", 1, 8.0},        {u"2^(1+1)", 1, 4.0},     {u"2^(0-1)", 1, 0.5},
        {u"0^(0-1)", 1, 0.0},      {u"1.5.7*2", 1, 3.0},     {u".5*4", 1, 2.0},
        {u"((((1))))", 1, 1.0},
        {u"1/0", -1, 0.0},         {u"1/(a-4)", -1, 0.0},
        {u"1+", 0, 0.0},           {u"", 0, 0.0},            {u"   ", 0, 0.0},
        {u"(1+2", 0, 0.0},         {u"x*2", 0, 0.0},         {u"2^", 0, 0.0},
        {u"2^-1", 0, 0.0},         {u"1x", 0, 0.0},          {u"a=1", 0, 0.0},
        {u"3 $ 4", 0, 0.0},        {u"(1+1)^2", 0, 0.0},
    };
    for (const Case& c : cases) {
        // No case expects 99, so a success that forgot to write r would show up.
        double r = 99.0;
        EXPECT_EQ(calc(c.formula, r), c.result) << QString::fromUtf16(c.formula).toStdString();
        if (c.result == 1) {
            EXPECT_DOUBLE_EQ(r, c.value) << QString::fromUtf16(c.formula).toStdString();
        }
    }
}

TEST(Calculator, NeedsCallbackAndText) {
    double r = 5.0;
    EXPECT_EQ(kCalculator(r, u"1+2", nullptr, nullptr), 0);
    // r held 5.0 before the call, so this proves that a refused call still overwrites it with 0.
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(kCalculator(r, nullptr, vars, nullptr), 0);
}

TEST(Calculator, HugeNumbersFailInsteadOfGivingInfinity) {
    double r = 0.0;
    // An operand of 79 characters is the longest accepted here. 79 nines are 1e79 - 1, which is
    // nearest to 1e79 as a double.
    const std::u16string digits79(79, u'9');
    EXPECT_EQ(calc(digits79, r), 1);
    EXPECT_DOUBLE_EQ(r, 1e79);
    EXPECT_EQ(calc(digits79 + u"9", r), 0); // an 80-character operand
    EXPECT_EQ(calc(digits79 + u"^" + digits79, r), 0);
    // 10^400 is above the largest double, about 1.8e308, so it has to come back as a failure and
    // not as infinity.
    EXPECT_EQ(calc(u"10^400", r), 0);
    EXPECT_EQ(calc(u"(0-8)^(0.5)", r), 0);
}

TEST(Calculator, DeepNestingFailsCleanly) {
    double r = 0.0;
    const std::u16string deep = std::u16string(10000, u'(') + u"1" + std::u16string(10000, u')');
    EXPECT_EQ(calc(deep, r), 0);
    std::u16string powers = u"1";
    // The value would be 1 at any length, so the failure can come only from the depth: powers
    // group from the right and each one nests in the last.
    for (int i = 0; i < 10000; ++i) powers += u"^1";
    EXPECT_EQ(calc(powers, r), 0);
    // A run of signs is read one operator at a time, without nesting.
    std::u16string signs(10000, u'-');
    // 10000 is an even number of signs, yet the result is -1: a run of minus signs counts as one
    // minus and does not cancel in pairs.
    EXPECT_EQ(calc(signs + u"1", r), 1);
    EXPECT_EQ(r, -1.0);
    // Moderate nesting still works.
    const std::u16string ok = std::u16string(100, u'(') + u"2" + std::u16string(100, u')');
    EXPECT_EQ(calc(ok, r), 1);
    EXPECT_EQ(r, 2.0);
}

TEST(Calculator, GarbageNeverCrashes) {
    // The last two characters are an accented letter and half of a surrogate pair, so malformed
    // UTF-16 is fed in as well.
    const char16_t alphabet[] = u"0123456789.+-*/^(),= \tab長x$\u00e9\xd800";
    // The fixed seed repeats the same number sequence on each run, so a failing formula can be
    // reproduced.
    std::mt19937 rng(12345);
    // std::size counts the closing zero too, so the last usable index is the size minus 2. Picking
    // the zero would cut formulas short.
    std::uniform_int_distribution<int> pick(0, int(std::size(alphabet)) - 2);
    std::uniform_int_distribution<int> len(0, 60);
    for (int k = 0; k < 20000; ++k) {
        std::u16string f;
        for (int n = len(rng); n > 0; --n) f += alphabet[pick(rng)];
        double r = 0.0;
        const int res = calc(f, r);
        EXPECT_TRUE(res == 1 || res == 0 || res == -1);
        if (res == 1) {
            EXPECT_TRUE(std::isfinite(r));
        }
        std::vector<QString> names;
        // The results are ignored on purpose, since these two calls need only return.
        kGetVarNmLst(f.c_str(), collect, &names);
        kCheckFormula(f.c_str());
    }
}

TEST(Calculator, VariableNames) {
    std::vector<QString> names;
    EXPECT_EQ(kGetVarNmLst(u"a*(b+c1)/0", collect, &names), 1); // no division is made
    EXPECT_EQ(names, (std::vector<QString>{"a", "b", "c1"}));
    EXPECT_EQ(kGetVarNmLst(u"a+", collect, &names), 0);
    EXPECT_EQ(kGetVarNmLst(u"a", nullptr, nullptr), 0);
    int calls = 0;
    // Both names reach the callback, which is why the counter ends at 2: a is accepted, then the
    // refusal of zz makes the listing fail.
    EXPECT_EQ(kGetVarNmLst(u"a+zz", vars, &calls), 0); // the callback refuses zz
    EXPECT_EQ(calls, 2);
    // The calculator accepts this same text with value 0 in Table, but the name listing returns 0
    // for it.
    EXPECT_EQ(kGetVarNmLst(u"0^(0-1)", collect, &names), 0);
}

// No callback is passed, so names need not be known. A bare name or "name = expression" passes,
// while an expression without a target does not, and a name may not begin with a digit.
TEST(Calculator, CheckFormula) {
    EXPECT_EQ(kCheckFormula(u"x"), 1);
    EXPECT_EQ(kCheckFormula(u"  x  "), 1);
    EXPECT_EQ(kCheckFormula(u"x = a + 1"), 1);
    EXPECT_EQ(kCheckFormula(u"長さ2=3*幅"), 1);
    EXPECT_EQ(kCheckFormula(u"1x = 2"), 0);
    EXPECT_EQ(kCheckFormula(u"x + 1"), 0);
    EXPECT_EQ(kCheckFormula(u"x ="), 0);
    EXPECT_EQ(kCheckFormula(u""), 0);
    EXPECT_EQ(kCheckFormula(nullptr), 0);
}

} // namespace
