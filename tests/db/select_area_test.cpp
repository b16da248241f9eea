// Selection by a window, a segment and a fence polygon, select-all, the symbol checks, the
// masks and the print extent of the selection.

#include "db/special/symb.h"
#include "select_support.h"

#include <functional>

namespace {

using namespace seltest;

// A line that counts how often its crossing test runs.
class CountingLine : public CZlLine {
public:
    CountingLine(tagDVT2D a, tagDVT2D b) : CZlLine(attr(), a, b) {}
    int ckSelectCross(const tagDVT2D* seg) override {
        ++calls;
        return CZlLine::ckSelectCross(seg);
    }
    int calls = 0;
};

class AreaTest : public SelDb {
protected:
    // 0 line, 1 circle, 2 long line, 3 half arc, 4 point.
    void drawing() {
        add(line({0, 0}, {10, 0}));
        add(circle({20, 5}, 3));
        add(line({5, 5}, {35, 5}));
        add(arc({40, 0}, 4, 0, 3.14159265358979));
        add(point({50, 50}));
    }
    int rect(CKDReg2D r, int outside, int deselect = 0, int toggle = 0) {
        return grp()->ckSelectRect(deselect, &r, outside, toggle, 0, 0, 1, nullptr);
    }
    int cross(tagDVT2D a, tagDVT2D b, int deselect = 0, int toggle = 0) {
        const tagDVT2D seg[2] = {a, b};
        return grp()->ckSelectCross(deselect, seg, toggle, 0, 0, 1, nullptr, nullptr);
    }
    int fence(std::vector<tagDVT2D> poly, int outside = 0) {
        return grp()->_ckSelectPolygonVts(int(poly.size()), poly.data(), 0, nullptr, outside, 0, 0, 1, nullptr);
    }
    void clear() { grp()->ckExSelectAll(0, 0, 0, 0); }
};

TEST_F(AreaTest, WindowCrossingAndFenceGiveTheExpectedSets) {
    drawing();
    struct Case {
        const char* what;
        std::function<int()> run;
        std::vector<int> selected;
    };
    const Case cases[] = {
        {"window inside", [&] { return rect({-1, -1, 25, 10}, 0); }, {0, 1}},
        {"window inside, edges touching", [&] { return rect({0, -3, 23, 8}, 0); }, {0, 1}},
        {"window outside", [&] { return rect({-1, -1, 25, 10}, 1); }, {2, 3, 4}},
        {"segment through the long line only", [&] { return cross({15, -5}, {15, 20}); }, {2}},
        {"segment through circle and long line", [&] { return cross({20, -5}, {20, 20}); }, {1, 2}},
        {"segment over the arc's open side", [&] { return cross({30, -1}, {50, -1}); }, {}},
        {"segment through the arc", [&] { return cross({40, -1}, {40, 10}); }, {3}},
        {"fence triangle", [&] { return fence({{-1, -1}, {12, -1}, {-1, 12}}); }, {0}},
        {"fence around both", [&] { return fence({{-1, -1}, {25, -1}, {25, 10}, {-1, 10}}); }, {0, 1}},
        {"fence outside", [&] { return fence({{-1, -1}, {25, -1}, {25, 10}, {-1, 10}}, 1); }, {2, 3, 4}},
        {"fence in empty space", [&] { return fence({{100, 100}, {110, 100}, {100, 110}}); }, {}},
    };
    for (const Case& k : cases) {
        clear();
        EXPECT_EQ(k.run(), k.selected.empty() ? 0 : 1) << k.what;
        EXPECT_EQ(selFlags(), k.selected) << k.what;
        EXPECT_EQ(grp()->ckGetSelCn(), int(k.selected.size())) << k.what;
    }
    // Deselect mode: a window over a selected entity deselects it.
    clear();
    ASSERT_EQ(rect({-1, -1, 60, 60}, 0), 1);
    ASSERT_EQ(rect({-1, -1, 25, 10}, 0, 1, 0), 1);
    EXPECT_EQ(selFlags(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(grp()->ckOnUpdateSelStepBack(), 1);
    EXPECT_EQ(grp()->ckOnSelStepBack(), 1);
    EXPECT_EQ(selFlags(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(AreaTest, SegmentPretestSkipsEntitiesItsLineMisses) {
    auto* a = new CountingLine({0, 0}, {10, 10});
    add(a);
    // The segment's extent overlaps the line's, but its line passes beside that extent.
    const tagDVT2D seg[2] = {{5, 11}, {12, 11.5}};
    EXPECT_EQ(grp()->ckSelectCross(0, seg, 0, 0, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(a->calls, 0);
    // Touching the extent's corner exactly passes the pre-test; the entity then decides.
    const tagDVT2D corner[2] = {{10, 10}, {12, 8}};
    EXPECT_EQ(grp()->ckSelectCross(0, corner, 0, 0, 0, 0, nullptr, nullptr), 1);
    EXPECT_EQ(a->calls, 1);
    // The collecting form lists without selecting.
    clear();
    CKIntAr out;
    const tagDVT2D through[2] = {{0, 10}, {10, 0}};
    EXPECT_EQ(grp()->ckSelectCross(out, through, 0, 0, 0), 1);
    ASSERT_EQ(out.ckGetCn(), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_TRUE(selFlags().empty());
}

TEST_F(AreaTest, SelectAllTwiceAndDeselectAll) {
    drawing();
    CZlLine* markup = line({0, 60}, {10, 60});
    markup->m_wFlag |= _CZlEntAttr::MARKUP;
    add(markup);
    EXPECT_EQ(grp()->ckSelectAll(1, 0, 1, 0, 0, 1), 1);
    EXPECT_EQ(grp()->ckSelectAll(1, 0, 1, 0, 0, 1), 0);
    EXPECT_EQ(selFlags(), (std::vector<int>{0, 1, 2, 3, 4})) << "markups skipped";
    EXPECT_EQ(grp()->ckSelectAll(0, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(grp()->ckSelectAll(0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(grp()->ckGetSelCn(), 0);
    // Select-all keeps the first selected entity first.
    grp()->ckIncSel(3);
    EXPECT_EQ(grp()->ckExSelectAll(1, 0, 0, 0), 1);
    EXPECT_EQ(selList().front(), 3);
    CZlBase emptyBase{1};
    EXPECT_EQ(emptyBase.thisEntGrpRoot()->ckSelectAll(1, 0, 0, 0, 0, 0), 0);
}

// Select-all asked for a restore backup keeps an existing one while the process-wide restore
// switch is on, and replaces it while the switch is off.
TEST_F(AreaTest, SelectAllKeepsTheRestoreBackupUnderTheRestoreSwitch) {
    const int saved = _CKMVar::sm_nMode_SelRestore;
    drawing();
    for (int sw : {0, 1}) {
        _CKMVar::sm_nMode_SelRestore = sw;
        clear();
        grp()->ckIncSel(0, 1);
        ASSERT_EQ(grp()->ckBackupSel(2, nullptr), 1);
        clear();
        grp()->ckIncSel(3);
        EXPECT_EQ(grp()->ckSelectAll(1, 0, 2, 0, 0, 1), 1) << sw;
        ASSERT_EQ(grp()->ckOnUpdateSelRestore(), 1) << sw;
        EXPECT_EQ(grp()->ckOnSelRestore(0), 1) << sw;
        EXPECT_EQ(selFlags(), sw ? (std::vector<int>{0, 1}) : (std::vector<int>{3})) << sw;
    }
    // A step-back backup is replaced whatever the switch says.
    clear();
    grp()->ckIncSel(0, 1);
    ASSERT_EQ(grp()->ckBackupSel(1, nullptr), 1);
    clear();
    grp()->ckIncSel(4);
    grp()->ckSelectAll(1, 0, 1, 0, 0, 1);
    EXPECT_EQ(grp()->ckOnSelStepBack(), 1);
    EXPECT_EQ(selFlags(), (std::vector<int>{4}));
    _CKMVar::sm_nMode_SelRestore = saved;
}

TEST_F(AreaTest, OrderMaskStripsConstructionLines) {
    CZlLine* c1 = line({0, 0}, {10, 0});
    CZlLine* c2 = line({0, 5}, {10, 5});
    c1->m_wFlag |= _CZlEntAttr::CLINE;
    c2->m_wFlag |= _CZlEntAttr::CLINE;
    add(c1);
    add(c2);
    add(line({0, 9}, {10, 9}));
    grp()->ckIncSel(0, 1);
    CKDReg2D region;
    EXPECT_EQ(grp()->_ckSelMaskOrderAble(&region), 1);
    EXPECT_TRUE(selFlags().empty());
    EXPECT_EQ(grp()->ckGetSelCn(), 0);
    EXPECT_DOUBLE_EQ(region.vmax.y, 5.0);
    EXPECT_EQ(grp()->ckGetEntCn(), 3);
    EXPECT_EQ(grp()->ckGetCLineCn(), 2) << "counters rebuilt";
    grp()->ckIncSel(2);
    EXPECT_EQ(grp()->_ckSelMaskOrderAble(nullptr), 0);
    EXPECT_EQ(selFlags(), (std::vector<int>{2}));
}

TEST_F(AreaTest, SymbolWithMembers) {
    auto* s = new CZlSymb();
    static_cast<_CZlEntAttr&>(*s) = attr();
    s->m_vtIns = {0, 0};
    add(s);
    for (int k = 0; k < 2; ++k) {
        CZlLine* m = line({100, 100.0 + k}, {110, 100.0 + k});
        m->m_bySymb = 1;
        add(m);
    }
    add(line({0, 50}, {10, 50}));
    grp()->ckReBuildGrpCnAr(1);
    // A window around the insertion point selects the symbol; with no selection filter in
    // force its members are not selected with it.
    ASSERT_EQ(rect({-1, -1, 1, 1}, 0), 1);
    EXPECT_EQ(selFlags(), (std::vector<int>{0}));
    EXPECT_EQ(grp()->ckIsSymbEditAble(), 0);
    // The whole figure without the insertion point selects the members only.
    clear();
    ASSERT_EQ(rect({90, 90, 120, 120}, 0), 1);
    EXPECT_EQ(selFlags(), (std::vector<int>{1, 2}));
    grp()->ckIncSel(0);
    EXPECT_EQ(grp()->ckIsSymbEditAble(), 1);
    const int one[] = {2};
    grp()->ckDecSelEx(1, one);
    EXPECT_EQ(grp()->ckIsSymbEditAble(), 0) << "a member is not selected";
    EXPECT_EQ(grp()->ckIsSymbOpeEditAble(1), 1);
    EXPECT_EQ(grp()->ckIsSymbEditAble(), 1) << "members selected with their symbol";
    EXPECT_EQ(grp()->ckIsEnableRegSymbSel(), 1);
    EXPECT_EQ(grp()->_ckSelSymbMaskFile(nullptr), 1);
    EXPECT_EQ(selFlags(), (std::vector<int>{1, 2}));
    EXPECT_EQ(grp()->_ckSelSymbMaskDyna(nullptr), 1);
    EXPECT_TRUE(selFlags().empty());
}

TEST_F(AreaTest, PrintExtentOfTheSelection) {
    drawing();
    CZlLine* c = line({-100, -100}, {100, 100});
    c->m_wFlag |= _CZlEntAttr::CLINE;
    const int ic = add(c);
    CKDReg2D r;
    EXPECT_EQ(base.ckGetSelReg2D_Print(&r), 0);
    grp()->ckIncSel(ic);
    EXPECT_EQ(base.ckGetSelReg2D_Print(&r), 0) << "construction lines only";
    grp()->ckIncSel(4); // points do not print
    EXPECT_EQ(base.ckGetSelReg2D_Print(&r), 0);
    grp()->ckIncSel(0);
    grp()->ckIncSel(1);
    ASSERT_EQ(base.ckGetSelReg2D_Print(&r), 1);
    EXPECT_DOUBLE_EQ(r.vmin.x, 0);
    EXPECT_DOUBLE_EQ(r.vmax.x, 23);
    EXPECT_DOUBLE_EQ(r.vmax.y, 8);
}

} // namespace
