// Symbol codes of each kind's list, prefixes, user-defined symbols, the cleaner and the
// composition of decorated value texts, with a plain finder of the automatic value "10".

#include "cmd/ops/dim/op_dim_text.h"
#include "opdimtext_support.h"

#include "db/core/def.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using dimtexttest::box;
using dimtexttest::setUser;

using namespace dimtext;
using namespace Qt::Literals::StringLiterals;

// Finds the first "10" not preceded or followed by another digit.
bool findTen(const QString& text, int* start, int* end) {
    // The scan takes the first match from the left, and the end it hands back is inclusive: in
    // "L=10" start is 2 and end is 3. When nothing matches, start and end keep whatever the caller
    // had in them.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.mid(i, 2) != u"10") continue;
        // The neighbours on both sides are checked, so "110" and "100" hold no value while "R10"
        // and "10mm" do.
        if (i > 0 && text[i - 1].isDigit()) continue;
        if (i + 2 < text.size() && text[i + 2].isDigit()) continue;
        *start = int(i);
        *end = int(i + 1);
        return true;
    }
    return false;
}



TEST(DimSymbolCodes, TablesByKind) {
    struct Case {
        int kind, index, code;
    } cases[] = {
        {1, 0, 0},     {1, 1, 16},    {1, 6, 9},     {1, 7, 34},    {1, 14, 6},   {1, 15, 2048}, {1, 34, 2067},
        {1, 35, 0},    {5, 11, 10},   {7, 3, 18},    {7, 8, 7},     {7, 9, 2048}, {7, 28, 2067}, {7, 29, 0},
        {8, 3, 20},    {8, 7, 36},    {8, 9, 2048},  {3, 2, 32},    {3, 3, 2048}, {3, 22, 2067}, {3, 23, 0},
        {10, 1, 16},   {6, 3, 2048},  {9, 22, 2067}, {2, 0, 0},     {1, -1, 0},   {11, 0, 0},
    };
    // The user-defined symbols follow each list's own entries as 20 consecutive codes from 2048:
    // kind 1 has 15 entries of its own, so index 15 gives 2048 and index 34, which is 15 + 19,
    // gives 2067. An index outside the list or an unknown kind gives 0, the same code as the first
    // entry of kind 1.
    for (const Case& c : cases) EXPECT_EQ(symbolCode(c.kind, c.index), c.code) << c.kind << " " << c.index;
    // The sizes include the 20 user slots: 15 + 20 for kind 1 and 9 + 20 for kinds 7 and 8. Kind 2
    // offers no symbols at all.
    EXPECT_EQ(symbolListSize(1), 35);
    EXPECT_EQ(symbolListSize(7), 29);
    EXPECT_EQ(symbolListSize(8), 29);
    EXPECT_EQ(symbolListSize(4), 23);
    EXPECT_EQ(symbolListSize(2), 0);
}

// Codes 9 and 10 drop the number and leave only the bracketed letter. The full flag widens the
// added letters and brackets but not the value passed in. An input that is already decorated loses
// its old decoration first, so "R10" under code 2 stays "R10" and does not become "RR10".
TEST(DimSymbolCodes, ComposedTextsByCodeAndWidth) {
    struct Case {
        int code;
        bool full, measured;
        QString v, want;
    } cases[] = {
        {9, false, true, u"10"_s, u"(R)"_s},
        {9, true, true, u"10"_s, u"（Ｒ）"_s},
        {10, false, true, u"10"_s, u"(φ)"_s},
        {10, true, false, u"10"_s, u"（φ）"_s},
        {34, false, true, u"10"_s, u"(R10)"_s},
        {34, true, true, u"10"_s, u"（Ｒ10）"_s},
        {36, false, true, u"10"_s, u"(φ10)"_s},
        {16, false, true, u"10±0.1"_s, box(u"10±0.1"_s)},
        {16, false, false, u"10"_s, box(QString(QChar(kAutoValue)))},
        {18, false, true, u"10"_s, u"R"_s + box(u"10"_s)},
        {20, true, true, u"10"_s, u"φ"_s + box(u"10"_s)},
        {32, false, false, u"10"_s, u"("_s + QChar(kAutoValue) + u")"_s},
        {2, false, true, u"R10"_s, u"R10"_s},
        {3, true, true, u"(10)"_s, u"ＳＲ10"_s},
        {7, false, true, u"10"_s, u"Rint10"_s},
        {8, true, true, u"10"_s, u"φｉｎｔ10"_s},
        {1, false, true, box(u"10"_s), u"□10"_s},
    };
    for (const Case& c : cases) {
        QString out;
        // With measured false the text carries the kAutoValue character in place of the number in
        // v. The null defaults are enough here because no case uses a user-defined code.
        EXPECT_TRUE(composeSymbolText(c.code, c.full, c.measured, c.v, nullptr, findTen, out)) << c.code;
        EXPECT_EQ(out, c.want) << c.code << " " << c.full;
    }
    // The output starts non-empty so that the check below shows a refused code clearing it.
    QString out = u"x"_s;
    EXPECT_FALSE(composeSymbolText(0, false, true, u"10"_s, nullptr, findTen, out));
    EXPECT_TRUE(out.isEmpty());
}

// Prefixes go in one fixed order, which is why "φ□8" loses both signs and "□φ8" only one.
// Half-width and full-width forms are both recognised, nested brackets come off together, and a
// decoration with nothing inside leaves an empty text.
TEST(DimSymbolCodes, CleanerRemovesInOrder) {
    struct Case {
        QString in, want;
    } cases[] = {
        {u"（ＳＲ12）"_s, u"12"_s},
        {u"Rint5"_s, u"5"_s},
        {u"φ□8"_s, u"8"_s},
        {u"□φ8"_s, u"φ8"_s}, // □ is tried after φ
        {u"((R3))"_s, u"3"_s},
        {u"Ｓφ4"_s, u"4"_s},
        {u"int2"_s, u"2"_s},
        {box(u"7"_s), u"7"_s},
        {u"7"_s + QChar(kBoxClose), u"7"_s + QChar(kBoxClose)}, // no box opened
        {u""_s, u""_s},
        {u"()"_s, u""_s},
        {u"R"_s, u""_s},
    };
    for (const Case& c : cases) EXPECT_EQ(stripValueText(c.in, {}, findTen), c.want) << c.in.toStdString();
}

TEST(DimSymbolCodes, UserSymbolsEndAtFirstEmptyName) {
    auto def = std::make_unique<CZlDef>();
    EXPECT_TRUE(userSymbols(*def).empty());
    // All the slots have to be named, since the list is read from slot 0 and stops at the first
    // empty name.
    for (int n = 0; n < kUserSymbolMax; ++n) setUser(*def, n, QString::fromUtf16(u"S%1").arg(n), u"<"_s, u">"_s);
    EXPECT_EQ(int(userSymbols(*def).size()), 20);
    // Only slot 5 loses its name. Slots 6 to 19 are still filled, yet the list shrinks to slots 0
    // to 4.
    setUser(*def, 5, u""_s, u"["_s, u"]"_s);
    EXPECT_EQ(int(userSymbols(*def).size()), 5);
    // A slot past the empty name still composes with its own prefix and suffix.
    QString out;
    EXPECT_TRUE(composeSymbolText(kUserSymbolCode + 5, false, true, u"10"_s, def.get(), findTen, out));
    EXPECT_EQ(out, u"[10]"_s);
    // A long name and texts of 254 units come back whole.
    const QString longText(254, QChar(u'あ'));
    // setUser writes no terminator of its own; the end of a text is the zero fill it lays down
    // before copying.
    setUser(*def, 0, longText, longText, u""_s);
    EXPECT_EQ(userSymbolAt(*def, 0).prefix, longText);
    // Slot 20 is one past the last and -1 one before the first; both give an empty symbol.
    EXPECT_TRUE(userSymbolAt(*def, 20).name.isEmpty());
    EXPECT_TRUE(userSymbolAt(*def, -1).name.isEmpty());
}

TEST(DimSymbolCodes, UserSymbolsAroundTheValueAreCleaned) {
    auto def = std::make_unique<CZlDef>();
    setUser(*def, 0, u"Depth"_s, u"深さ"_s, u"mm"_s);
    setUser(*def, 1, u"Pitch"_s, u"P="_s, u""_s);
    const std::vector<UserSymbol> users = userSymbols(*def);
    struct Case {
        QString in, want;
    } cases[] = {
        {u"深さ10mm"_s, u"10"_s},
        {u"P=10"_s, u"10"_s},
        {u"10深さ"_s, u"10深さ"_s},     // a prefix after the value stays
        {u"mm10"_s, u"mm10"_s},         // a suffix before it too
        {u"深さ12mm"_s, u"深さ12mm"_s}, // no automatic value: nothing of the users' removed
    };
    // User texts are matched by their position around the automatic value, so the finder has to
    // succeed first. In "深さ12mm" it finds no "10" and the text comes back unchanged.
    for (const Case& c : cases) EXPECT_EQ(stripValueText(c.in, users, findTen), c.want) << c.in.toStdString();
    QString out;
    // The old symbol's "深さ" and "mm" are taken off before the new prefix goes on; otherwise the
    // result would be "P=深さ10mm".
    EXPECT_TRUE(composeSymbolText(kUserSymbolCode + 1, false, true, u"深さ10mm"_s, def.get(), findTen, out));
    EXPECT_EQ(out, u"P=10"_s);
}

TEST(DimSymbolCodes, ValuePartTakesToleranceAlong) {
    const QString tol = u"10"_s + QChar(kTolOpen) + u"+0.1"_s + QChar(kTolClose);
    struct Case {
        QString text;
        bool ok;
        QString part;
    } cases[] = {
        {u"10"_s, true, u"10"_s},
        {u"10±0.1"_s, true, u"10±0.1"_s},
        {u"L=10±0.25 typ"_s, true, u"10±0.25"_s},
        {tol + u"x"_s, true, tol},
        {u"10"_s + QChar(kTolOpen) + u"+0.1"_s, true, u"10"_s + QChar(kTolOpen) + u"+0.1"_s},
        {u"10 10"_s, false, {}},
        {u"10±10"_s, true, u"10±10"_s}, // the tolerance number is part of the value part
        {u"abc"_s, true, u"abc"_s},     // without the value: the whole text
        {u""_s, true, u""_s},
        {u"10±"_s, true, u"10±"_s},
        // A boxed value goes with its box.
        {u"R"_s + box(u"10"_s) + u"x"_s, true, box(u"10"_s)},
        {box(u"10±0.1"_s), true, box(u"10±0.1"_s)},
        {QChar(kBoxOpen) + u"10 y"_s, true, u"10"_s},
    };
    for (const Case& c : cases) {
        QString part;
        // A second value outside the first one's part makes the text ambiguous and the call fails,
        // as in "10 10". An unclosed tolerance runs to the end of the text, while an unclosed box
        // is left out of the part.
        EXPECT_EQ(valuePart(c.text, findTen, 0, &part), c.ok) << c.text.toStdString();
        // The part is compared only after success; its content after a failure is not part of the
        // contract tested here.
        if (c.ok) EXPECT_EQ(part, c.part) << c.text.toStdString();
    }
}

} // namespace
