// Group counters: the counter of each type code, the sums, and the selection classification.

#include "db/core/grp_cn.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Exercises per-type counters and the selection built on them. CZlGrpCn turns a type code into a
// counter, and its sums add up families of codes. CKSelCnAr joins such counters to a list of
// entity indexes and condenses the selected types into one code. The tests start from fresh
// objects, raise counters by type code, and compare the running counts, sums and classification
// with hand-counted values.
TEST(GrpCn, EachCountedTypeHasItsSlotAndOthersNone) {
    // Type codes with a counter, and the aliases that share one.
    const std::vector<int> counted = {1,  2,  3,  4,  5,  6,  7,  9,  58, 10, 11, 54, 12, 13, 14, 15, 16,
                                      17, 18, 19, 20, 71, 21, 22, 23, 24, 56, 57, 25, 49, 26, 27, 28, 29,
                                      30, 44, 45, 53, 70, 46, 48, 99, 60, 61, 62, 55};
    CZlGrpCn cn;
    for (int t : counted) EXPECT_GT(cn.kInc(t), 0) << t;
    EXPECT_EQ(cn.kGetKindTotal(), int(counted.size()));
    // The loop raised 11 and 54 once apiece, so the shared counter reads 2 through either alias.
    // The kind total still equals the 46 listed codes, because it adds up entities and not
    // distinct slots.
    EXPECT_EQ(cn.kGetCn(11), 2); // 11 and 54 share a counter
    EXPECT_EQ(cn.kGetCn(49), 2); // 25 and 49
    EXPECT_EQ(cn.kGetCn(53), 2); // 45 and 53
    for (int t : {0, 8, 31, 47, 50, 100, 200, -1}) {
        EXPECT_EQ(cn.kInc(t), 0) << t;
        EXPECT_EQ(cn.kDec(t), 0) << t;
    }
    // Code 1 was raised once, so lowering it leaves 0. That is also the answer for a code without
    // a counter, so a 0 from kDec does not tell the two apart.
    EXPECT_EQ(cn.kDec(1), 0);
    CZlGrpCn copy = cn;
    EXPECT_TRUE(copy == cn);
    cn.ckEmpty();
    EXPECT_EQ(cn.kGetKindTotal(), 0);
    EXPECT_TRUE(copy != cn);
}

TEST(GrpCn, Sums) {
    CZlGrpCn cn;
    for (int t : {99, 99, 25, 49, 26}) cn.kInc(t);
    EXPECT_EQ(cn.kGetBlockCn(), 2);
    // 25 and 49 contribute 2 through their shared counter and 26 adds 1.
    EXPECT_EQ(cn.kGetFillCn(), 3);

    CZlGrpCn re;
    for (int t : {27, 28, 29, 30, 44, 45, 53, 70}) re.kInc(t);
    EXPECT_EQ(re.kGetReBlockCn(), 7); // sheet frames do not count
    EXPECT_EQ(re.kGetParamCn(), 4);
    EXPECT_EQ(re.kGetRefEntCn(), 2);

    // The 19 kinds with a font; leader lines and tolerance leaders have none.
    CZlGrpCn f;
    for (int t : {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 71, 22, 23, 24, 56, 57, 60, 62}) f.kInc(t);
    EXPECT_EQ(f.kGetExFontCn(), 19);
    EXPECT_EQ(f.kGetDimCn(), 10);
    // Codes 21 and 61 are raised after the first font check, so an unchanged 19 shows that neither
    // enters the font sum, while both enter the leader family below.
    f.kInc(21);
    f.kInc(61);
    EXPECT_EQ(f.kGetExFontCn(), 19);
    EXPECT_EQ(f.kGetTolDatCn(), 3);
    EXPECT_EQ(f.kGetTolLnCn(), 1);
    // Leader family: 21, 22, 23, 24, 56, 57, 60, 61, 62.
    EXPECT_EQ(f.kGetExLlinCn(), 9);

    CZlGrpCn s;
    EXPECT_EQ(s.kIncMarkup(), 1);
    EXPECT_EQ(s.kIncMarkup(), 2);
    EXPECT_EQ(s.kDecMarkup(), 1);
    EXPECT_EQ(s.kIncCLine(), 1);
    EXPECT_EQ(s.kIncBlanked(), 1);
    EXPECT_EQ(s.kIncClipRgn(), 1);
    EXPECT_EQ(s.kGetKindTotal(), 0); // states are not kinds
}

struct SelCase {
    std::vector<int> types;
    int expected;
};

TEST(SelCnAr, ClassifiesTheSelection) {
    // A selection of one kind mostly gives its own code, and a mixture gives a family code or 0.
    // Some mixtures resolve to one member: {3, 4} gives 3 and {5, 6} gives 5, yet {1, 3} gives 0.
    // A lone 30 also gives 0 although it has a counter.
    const std::vector<SelCase> cases = {
        {{}, 0},
        {{1, 1}, 1},
        {{2}, 2},
        {{4, 4, 4}, 4},
        {{3, 3, 3, 4, 4}, 3},
        {{3}, 3},
        {{1, 3}, 0},
        {{5, 6}, 5},
        {{7}, 7},
        {{9}, 9},
        {{58}, 58},
        {{10, 10}, 10},
        {{11, 54}, 54},
        {{12, 71, 20}, 102},
        {{60}, 60},
        {{61}, 61},
        {{62}, 62},
        {{60, 61}, 63},
        {{60, 62}, 64},
        {{21}, 21},
        {{22}, 22},
        {{23}, 23},
        {{24}, 24},
        {{56}, 56},
        {{57}, 57},
        {{56, 57}, 105},
        {{21, 22, 60}, 103},
        {{25, 49}, 49},
        {{26}, 26},
        {{27}, 27},
        {{28}, 28},
        {{29}, 29},
        {{44, 70, 53}, 44},
        {{46}, 46},
        {{48}, 48},
        {{10, 12}, 101},
        {{55}, 55},
        {{99}, 99},
        {{99, 1}, 0},
        {{30}, 0},
    };
    for (const SelCase& c : cases) {
        // A new selection for every case keeps the counts of one row out of the next.
        CKSelCnAr sel;
        for (size_t i = 0; i < c.types.size(); ++i) sel.kIncCnAr(c.types[i], int(i));
        EXPECT_EQ(sel.ckDetectOpSelEnt(), c.expected) << "case of " << c.types.size() << " entities, first "
                                                      << (c.types.empty() ? 0 : c.types[0]);
    }
}

TEST(SelCnAr, ListAndCounters) {
    CKSelCnAr sel;
    int mn = -5, mx = -5;
    EXPECT_EQ(sel.coGetMinMax(mn, mx), 0);
    sel.kIncCnAr(1, 7);
    sel.kIncCnAr(3, 2);
    sel.kIncCnAr(1, 9);
    EXPECT_EQ(sel.coGetMinMax(mn, mx), 1);
    EXPECT_EQ(mn, 2);
    EXPECT_EQ(mx, 9);
    // The second argument is a position in the list, unlike in kIncCnAr, where it is the entity
    // index. The list goes from 7, 2, 9 to 2, 9, so 9 is then found at position 1.
    sel.kDecCnAr(1, 0); // removes the entry at position 0 (index 7)
    EXPECT_EQ(sel.ckGetCn(), 2);
    EXPECT_EQ(sel[0], 2u);
    EXPECT_EQ(sel.theCn().kGetCn(1), 1);
    EXPECT_EQ(sel.ckFind(9), 1);
    EXPECT_EQ(sel.ckFind(7), -1);
    sel.ckEmptySel();
    EXPECT_EQ(sel.ckGetCn(), 0);
    EXPECT_EQ(sel.theCn().kGetCn(3), 0);
}

} // namespace
