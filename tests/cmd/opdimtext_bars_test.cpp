// The option bars of the dimension kinds, their symbol lists with the user-defined symbols,
// and the head and scale field of the family's option string.

#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/dim/op_dim_opt.h"
#include "cmd/ops/dim/op_dim_text.h"
#include "opdimtext_support.h"

#include "db/core/def.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace {

using namespace dimopt;
using namespace Qt::Literals::StringLiterals;

// Walks the table up to the entry whose code is zero and keeps only the RBC_MASK part of each
// code, so the cases can name plain item numbers. A null table gives an empty vector.
std::vector<int> barCodes(const CKRBarItemDef* def) {
    std::vector<int> out;
    for (; def && def->code; ++def) out.push_back(def->code & RBC_MASK);
    return out;
}

// Same walk and mask as barCodes, returning the first match. Null means either a null table or an
// item the bar lacks.
const CKRBarItemDef* barItem(const CKRBarItemDef* def, int code) {
    for (; def && def->code; ++def)
        if ((def->code & RBC_MASK) == code) return def;
    return nullptr;
}

// Clears 255 units before copying, so a shorter name leaves no tail of the earlier one and ends in
// a zero as long as it has at most 254 units. An empty name just empties the slot.
void nameUser(CZlDef& def, int n, const QString& name) {
    char16_t* slot = def.ckGetDefDimValTx()->m_szTx[0][n];
    std::fill(slot, slot + 255, u'\0');
    std::copy(name.utf16(), name.utf16() + name.size(), slot);
}

TEST(DimBars, ItemsOfEachKind) {
    struct Case {
        int kind, shape;
        std::set<int> has, hasNot;
        // Expected length of the value position list; valuePosCount and the list of item 70 must
        // both give it.
        int valuePos;
    } cases[] = {
        {1, 0, {103, 108, 97, 135, 53, 61, 43, 72, 51, 70, 73, 31, 52, 71, 167, 112}, {63, 174, 65}, 4},
        {3, 0, {61, 63, 72, 70, 167}, {43, 73, 174}, 2},
        {4, 0, {61, 72, 70, 167}, {43, 63, 73}, 2},
        {5, 0, {43, 72, 70, 174, 116, 167}, {61, 73}, 4},
        {6, 0, {61, 62, 63, 72, 70, 167}, {43, 73}, 2},
        {7, 0, {65, 66, 72, 70}, {167, 61}, 3},
        {7, 1, {65, 66, 72, 70}, {167}, 2},
        {8, 0, {65, 72, 70}, {66, 167}, 3},
        {8, 1, {65, 72, 70}, {66}, 2},
        {9, 0, {68, 72, 70}, {167, 61}, 3},
        {10, 0, {69, 43, 81, 72, 70}, {167, 61}, 4},
    };
    for (const Case& c : cases) {
        // Kind and shape in one number: 71 is kind 7 with shape 1, 100 is kind 10 with shape 0.
        SCOPED_TRACE(c.kind * 10 + c.shape);
        const CKRBarItemDef* def = barDef(c.kind, c.shape);
        ASSERT_NE(def, nullptr);
        const std::vector<int> codes = barCodes(def);
        const std::set<int> all(codes.begin(), codes.end());
        for (int id : c.has) EXPECT_TRUE(all.count(id)) << id;
        for (int id : c.hasNot) EXPECT_FALSE(all.count(id)) << id;
        EXPECT_EQ(codes.front(), 103);
        EXPECT_EQ(valuePosCount(c.kind, c.shape), c.valuePos);
        const CKRBarItemDef* pos = barItem(def, 70);
        ASSERT_TRUE(pos && pos->data.list);
        EXPECT_EQ(pos->data.list->count, c.valuePos);
        // The oblique kind's slant angle stands before the spacing.
        if (c.kind == 5) {
            const auto slant = std::find(codes.begin(), codes.end(), 174);
            const auto spacing = std::find(codes.begin(), codes.end(), 167);
            EXPECT_LT(slant, spacing);
        }
    }
    // Kinds without a bar answer with null, not with an empty table.
    EXPECT_EQ(barDef(2, 0), nullptr);
    EXPECT_EQ(barDef(0, 0), nullptr);
    // The mould kind's direction list has no automatic entry.
    const CKRBarItemDef* dir = barItem(barDef(6, 0), 61);
    ASSERT_TRUE(dir && dir->data.list);
    EXPECT_EQ(dir->data.list->count, 5);
    EXPECT_EQ(QString::fromUtf16(dir->data.list->texts[0]), u"水平方向"_s);
    EXPECT_EQ(QString::fromUtf16(barItem(barDef(1, 0), 61)->data.list->texts[0]), u"自動認識"_s);
}

TEST(DimBars, UserSymbolsJoinEveryList) {
    auto def = std::make_unique<CZlDef>();
    // symbolList takes no drawing, so the lists are shared state. Loading from a fresh definition
    // first removes user names an earlier load may have left.
    loadUserSymbols(*def);
    struct Case {
        int kind, builtIn;
    } cases[] = {{1, 15}, {5, 15}, {7, 9}, {8, 9}, {3, 3}, {10, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(symbolList(c.kind)->count, c.builtIn) << c.kind;
        // With no user symbol loaded the first index is -1, not the list's count.
        EXPECT_EQ(firstUserSymbol(c.kind), -1) << c.kind;
    }
    for (int n = 0; n < 20; ++n) nameUser(*def, n, QString::fromUtf16(u"記号%1").arg(n));
    loadUserSymbols(*def);
    for (const Case& c : cases) {
        const CKRBarBmpList* list = symbolList(c.kind);
        EXPECT_EQ(list->count, c.builtIn + 20) << c.kind;
        // User entries follow the built-in ones, so the built-in count is also the index of the
        // first user symbol.
        EXPECT_EQ(firstUserSymbol(c.kind), c.builtIn);
        // User bitmaps are numbered in slot order: slot 0 has 9227 and slot 19 has 9227 + 19 =
        // 9246.
        EXPECT_EQ(list->bitmaps[c.builtIn], 9227u);
        EXPECT_EQ(list->bitmaps[c.builtIn + 19], 9246u);
        EXPECT_EQ(QString::fromUtf16(list->texts[c.builtIn + 19]), u"記号19"_s);
        // Every entry decodes to a code of the kind's table.
        EXPECT_EQ(dimtext::symbolCode(c.kind, c.builtIn + 19), 2067);
    }
    EXPECT_EQ(symbolList(1)->count, 35);
    // An empty name ends the user entries; loading again cuts back first.
    nameUser(*def, 2, {});
    loadUserSymbols(*def);
    // Slots 0 and 1 stand before the gap, giving 15 + 2 = 17 and 3 + 2 = 5. Slots 3 to 19 still
    // hold names but are not reached.
    EXPECT_EQ(symbolList(1)->count, 17);
    EXPECT_EQ(symbolList(3)->count, 5);
    // Loading an empty definition also puts the shared lists back to their built-in length for
    // whatever runs next.
    loadUserSymbols(CZlDef{});
    EXPECT_EQ(symbolList(1)->count, 15);
}

TEST(DimBars, OptionHeadRangesAndRoundTrip) {
    // In order: length unit, angle unit, colour, pen, second colour, second pen, centre-line code,
    // layer and RC bit. Pens and layer are written one lower and the centre-line code 17 lower, so
    // 2 is pen 3, 7 is code 24 and 254 is layer 255. The second colour 263 is the last valid one,
    // as 264 is refused below.
    const DimOptionHead ok{3, 1, 5, 2, 263, 7, 7, 254, 1};
    EXPECT_TRUE(headValid(ok));
    const QString text = formatHead(ok) + u"1/2_1_0"_s;
    EXPECT_EQ(formatHead(ok), u"3_1_5_2_263_7_7_254_1_"_s);
    qsizetype pos = 0;
    DimOptionHead h;
    // A successful read moves pos past the underscore that closes the ninth number, so the scale
    // field starts right there.
    ASSERT_TRUE(readHead(text, pos, h));
    EXPECT_EQ(formatHead(h), formatHead(ok));
    EXPECT_EQ(text.mid(pos), u"1/2_1_0"_s);
    QString field;
    double v = 0.0;
    // The field ends at the next underscore and is evaluated as a quotient: "1/2" gives 0.5.
    EXPECT_TRUE(readScaleField(text, pos, &field, &v));
    EXPECT_EQ(field, u"1/2"_s);
    EXPECT_DOUBLE_EQ(v, 0.5);

    struct Bad {
        const char16_t* text;
    } bad[] = {
        {u"0_0_1_0_1_0_0_0_"},            // eight numbers
        {u"8_0_1_0_1_0_0_0_0_1"},         // length unit
        {u"0_2_1_0_1_0_0_0_0_1"},         // angle unit
        {u"0_0_0_0_1_0_0_0_0_1"},         // colour 0
        {u"0_0_1_8_1_0_0_0_0_1"},         // pen 9
        {u"0_0_1_0_264_0_0_0_0_1"},       // second colour
        {u"0_0_1_0_1_-1_0_0_0_1"},        // second pen 0
        {u"0_0_1_0_1_0_8_0_0_1"},         // centre-line code 25
        {u"0_0_1_0_1_0_0_299_0_1"},       // layer 300
        {u"0_0_1_0_1_0_0_-1_0_1"},        // layer 0
        {u"0_0_1_0_1_0_0_0_2_1"},         // RC bit
        {u"0_0_1_0_1_0_0_0_x_1"},         // not a number
        {u""},
    };
    for (const Bad& b : bad) {
        qsizetype at = 0;
        // Starts from valid numbers so that a partly stored head would show up: a refused read
        // must leave both the position and the output as they were.
        DimOptionHead out = ok;
        EXPECT_FALSE(readHead(QString::fromUtf16(b.text), at, out)) << QString::fromUtf16(b.text).toStdString();
        EXPECT_EQ(at, 0);
        EXPECT_EQ(formatHead(out), formatHead(ok));
    }
    // An option string of the eight-number layout cannot pass as this one.
    qsizetype at = 0;
    // The ninth field here is "1/1", which is no plain number, and the third, the colour, is 0.
    EXPECT_FALSE(readHead(u"0_0_0_1_0_0_0_0_1/1_1"_s, at, h));
}

TEST(DimBars, ScaleFieldRefusesZeroAndText) {
    struct Case {
        const char16_t* field;
        bool ok;
        double value;
    } cases[] = {
        {u"1/1", true, 1.0}, {u"2", true, 2.0},      {u"1/1000", true, 0.001}, {u"1000", true, 1000.0},
        {u"0", false, 0.0},  {u"abc", false, 0.0},   {u"", false, 0.0},        {u"1/0", false, 0.0},
        {u"0/5", false, 0.0},
    };
    for (const Case& c : cases) {
        // Nine one-digit numbers with an underscore after each take 18 characters, so the scale
        // field begins at index 18.
        const QString text = u"0_0_1_0_1_0_0_0_0_"_s + QString::fromUtf16(c.field) + u"_3"_s;
        double v = -1.0;
        // The field text is optional; with null only the value is returned.
        EXPECT_EQ(readScaleField(text, 18, nullptr, &v), c.ok) << QString::fromUtf16(c.field).toStdString();
        if (c.ok) EXPECT_DOUBLE_EQ(v, c.value);
    }
}

} // namespace
