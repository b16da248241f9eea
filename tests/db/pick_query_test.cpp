// Selection queries: extent, sorted list, order-able information, kinds; joint and movable
// knot searches at several scales.

#include "select_support.h"

namespace {

using namespace seltest;

class QueryTest : public SelDb {
protected:
    // Empties the group between two rounds of a scale loop: all is selected first, then ckDec()
    // gets the full entity count with a null list. Tests take their indices from add() afterwards.
    void clear() {
        grp()->ckSelectAll(0, 0, 0, 0, 0, 0);
        grp()->ckDec(grp()->ckGetEntCn(), nullptr);
    }
    // ASSERT_TRUE leaves only this helper when it fails, not the test that called it, so the
    // calling test runs on after a failed selection.
    void select(int i) {
        grp()->ckIncSel(i);
        ASSERT_TRUE(sel(i));
    }
};

// The selected line spans x from -2s to 3s at y = s; the circle spans x from 3s to 7s and y from
// -6s to -2s. Together they give (-2s, -6s) to (7s, s). The unselected line far out at 100s would
// widen this if it were counted.
TEST_F(QueryTest, SelectionExtentAtSeveralScales) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        clear();
        const int a = add(line({-2 * s, 1 * s}, {3 * s, 1 * s}));
        add(line({100 * s, 100 * s}, {200 * s, 200 * s}));
        const int c = add(circle({5 * s, -4 * s}, 2 * s));
        CKDReg2D r;
        EXPECT_EQ(grp()->ckGetSelReg2D(&r), 0);
        select(a);
        select(c);
        ASSERT_EQ(grp()->ckGetSelReg2D(&r), 1);
        // The tolerance grows with the scale, from 1e-12 at 1e-3 to 0.01 at 1e7, because rounding
        // errors grow with the coordinates.
        const double tol = 1e-9 * s;
        EXPECT_NEAR(r.vmin.x, -2 * s, tol);
        EXPECT_NEAR(r.vmin.y, -6 * s, tol);
        EXPECT_NEAR(r.vmax.x, 7 * s, tol);
        EXPECT_NEAR(r.vmax.y, 1 * s, tol);
        ASSERT_EQ(grp()->ckGetSelReg2D_Print(&r), 1);
        EXPECT_NEAR(r.vmin.x, -2 * s, tol);
        EXPECT_NEAR(r.vmax.y, 1 * s, tol);
    }
}

// The construction line is the only selected entity, so the print extent has nothing left to
// measure and returns 0.
TEST_F(QueryTest, PrintExtentLeavesConstructionLinesOut) {
    CZlLine* cl = line({0, 0}, {10, 10});
    cl->m_wFlag |= _CZlEntAttr::CLINE;
    const int i = add(cl);
    select(i);
    CKDReg2D r;
    EXPECT_EQ(grp()->ckGetSelReg2D_Print(&r), 0);
    EXPECT_EQ(grp()->ckGetSelReg2D(&r), 1) << "the display extent counts it";
}

// The selection keeps the order of picking, 7, 2, 5, and ckSortGetSelAr() sorts into a separate
// array. coGetEntSelAt() counts in picking order, so position 0 is entity 7, and a position
// outside the selection gives null.
TEST_F(QueryTest, SortedSelectionAndEntriesByPosition) {
    for (int i = 0; i < 9; ++i) add(line({double(i), 0}, {double(i), 1}));
    CKIntAr out;
    EXPECT_EQ(grp()->ckSortGetSelAr(out), 0);
    for (int i : {7, 2, 5}) select(i);
    ASSERT_EQ(grp()->ckSortGetSelAr(out), 1);
    ASSERT_EQ(out.ckGetCn(), 3);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[2], 7);
    EXPECT_EQ(selList(), (std::vector<int>{7, 2, 5})) << "the selection itself is unchanged";
    EXPECT_EQ(grp()->coGetEntSelAt(0), at(7));
    EXPECT_EQ(grp()->coGetEntSelAt(2), at(5));
    EXPECT_EQ(grp()->coGetEntSelAt(3), nullptr);
    EXPECT_EQ(grp()->coGetEntSelAt(-1), nullptr);
}

// One fitting entity is enough: the line stays selected when the oval is added, and the answer
// still turns to 1.
TEST_F(QueryTest, ArcAbleNeedsOvalsOrEllipticArcsSelected) {
    const int l = add(line({0, 0}, {1, 0}));
    const int o = add(oval({5, 5}, 2, 1, 0));
    EXPECT_EQ(grp()->ckIsArcAble(), 0);
    select(l);
    EXPECT_EQ(grp()->ckIsArcAble(), 0);
    select(o);
    EXPECT_EQ(grp()->ckIsArcAble(), 1);
    EXPECT_EQ(grp()->coGetSelBlkCnOf(nullptr), 0) << "no block selected";
}

// Entity 0 is a construction line and is left out, so five of six count and the first is 1. With 4
// and 2 selected the return value drops to the three unselected ones, and first and last selected
// follow the index, not the order of picking. The start value -7 is no valid index, so an
// untouched output can be told.
TEST_F(QueryTest, OrderAbleInformation) {
    for (int i = 0; i < 6; ++i) add(line({double(i), 0}, {double(i), 1}));
    at(0)->m_wFlag |= _CZlEntAttr::CLINE;
    int selCn = -1, fs = -7, ls = -7, fu = -7, lu = -7;
    // Nothing selected: count 0, the selected outputs untouched, the others set.
    EXPECT_EQ(grp()->coGetInfoOrderAble(&selCn, &fs, &ls, &fu, &lu), 5);
    EXPECT_EQ(selCn, 0);
    EXPECT_EQ(fs, -7);
    EXPECT_EQ(ls, -7);
    EXPECT_EQ(fu, 1);
    EXPECT_EQ(lu, 5);
    select(4);
    select(2);
    EXPECT_EQ(grp()->coGetInfoOrderAble(&selCn, &fs, &ls, &fu, &lu), 3);
    EXPECT_EQ(selCn, 2);
    EXPECT_EQ(fs, 2);
    EXPECT_EQ(ls, 4);
    EXPECT_EQ(fu, 1);
    EXPECT_EQ(lu, 5);
}

// The result codes which end touches j: a plain index for the first point, -1 - index for the
// second. Entity 0 touching with its second point would be reported as -1.
TEST_F(QueryTest, JointsHeadToTailAtSeveralScales) {
    for (double s : {1e-3, 1.0, 1e3, 1e5}) {
        SCOPED_TRACE(s);
        clear();
        const tagDVT2D j{3 * s, 4 * s};
        const int a = add(line({0, 0}, j));        // second point at j
        const int b = add(line(j, {9 * s, 1 * s})); // first point at j
        add(line({j.x + 2e-6, j.y}, {50 * s, 0}));  // just outside the coincidence tolerance
        // The offset of 5e-7 on both axes is a distance of about 7.1e-7, against 2e-6 for the line
        // before. Neither is multiplied by s, so the tolerance has to be an absolute length.
        const int d = add(line({-s, -s}, {j.x + 5e-7, j.y - 5e-7})); // inside it
        CKIntAr out;
        // -1 is index 0 in the coded form: "none" is an index outside the group.
        const int none = 1 << 30;
        ASSERT_EQ(grp()->_ckGetAllJointObjsEx(&j, none, grp()->ckGetEntCn(), nullptr, out), 1);
        ASSERT_EQ(out.ckGetCn(), 3);
        EXPECT_EQ(out[0], -1 - a);
        EXPECT_EQ(out[1], b);
        EXPECT_EQ(out[2], -1 - d);
        // The excluded index, plain or coded.
        for (int ex : {a, -1 - a}) {
            ASSERT_EQ(grp()->_ckGetAllJointObjsEx(&j, ex, grp()->ckGetEntCn(), nullptr, out), 1);
            EXPECT_EQ(out.ckGetCn(), 2);
        }
        // This variant reports plain indices whichever end touches, so a and d appear uncoded; b
        // is excluded.
        ASSERT_EQ(grp()->_ckGetAllJointObjs(&j, b, grp()->ckGetEntData(), grp()->ckGetEntCn(), nullptr, out), 1);
        ASSERT_EQ(out.ckGetCn(), 2);
        EXPECT_EQ(out[0], a);
        EXPECT_EQ(out[1], d);
        // An index list restricts the search.
        const int only[] = {b};
        ASSERT_EQ(grp()->_ckGetAllJointObjsEx(&j, none, 1, only, out), 1);
        EXPECT_EQ(out.ckGetCn(), 1);
        const tagDVT2D nowhere{-77 * s, 3 * s};
        EXPECT_EQ(grp()->_ckGetAllJointObjsEx(&nowhere, none, grp()->ckGetEntCn(), nullptr, out), 0);
    }
}

// ents and knots run in parallel, one entry for each knot found. The point at x = 10.1 is 0.1 from
// the end of the first line (knot 1) and 0.4 from the start of the second (knot 0), so both are
// listed and the first line is the best hit.
TEST_F(QueryTest, NearestMovableKnots) {
    const int a = add(line({0, 0}, {10, 0}));
    add(circle({0, 0}, 3)); // circles carry no movable knots
    const int b = add(line({10.5, 0}, {20, 0}));
    CKIntAr ents, knots;
    int be = -1, bk = -1;
    const tagDVT2D p{10.1, 0};
    ASSERT_EQ(grp()->_ckGetAllNearMovKnots(&p, grp()->ckGetEntData(), grp()->ckGetEntCn(), nullptr, ents, knots,
                                           &be, &bk, 1.0),
              1);
    ASSERT_EQ(ents.ckGetCn(), 2);
    EXPECT_EQ(ents[0], a);
    EXPECT_EQ(knots[0], 1);
    EXPECT_EQ(ents[1], b);
    EXPECT_EQ(knots[1], 0);
    EXPECT_EQ(be, a);
    EXPECT_EQ(bk, 1);
    // The limit is strict.
    be = bk = -9;
    // 0.01 is the square of the 0.1 gap to the nearer knot, and the limit lies just below it. With
    // nothing found the best-hit outputs keep their earlier values.
    EXPECT_EQ(grp()->_ckGetAllNearMovKnots(&p, grp()->ckGetEntData(), grp()->ckGetEntCn(), nullptr, ents, knots,
                                           &be, &bk, 0.01 - 1e-12),
              0);
    EXPECT_EQ(be, -9);
    // Construction lines are passed over while the group hides them.
    at(a)->m_wFlag |= _CZlEntAttr::CLINE;
    ASSERT_EQ(grp()->_ckGetAllNearMovKnots(&p, grp()->ckGetEntData(), grp()->ckGetEntCn(), nullptr, ents, knots,
                                           &be, &bk, 1.0),
              1);
    // The second line is still in reach, so the search succeeds either way; whether the first one
    // is listed depends on the group's setting for construction lines.
    EXPECT_EQ(ents.kIsThere(a), grp()->coIsVisGrpCLine() != 0);
}

} // namespace
