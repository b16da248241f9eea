// Picking by a point: the nearest rule, select-next cycling, masks, the selection backup with
// step back and restore.

#include "select_support.h"

#include <cmath>

namespace {

using namespace seltest;

// A line reporting another type code (here: an OLE object, excluded by symbol mode 1).
class OleLine : public CZlLine {
public:
    OleLine(tagDVT2D a, tagDVT2D b) : CZlLine(attr(), a, b) {}
    int ckType() override { return 48; }
};

class PickTest : public SelDb {
protected:
    // Nearest by _ckSelObj: index and squared distance.
    std::pair<int, double> nearest(tagDVT2D p) {
        CZlEnt* e = nullptr;
        int idx = -1, part = 0;
        double d = -1;
        if (!grp()->_ckSelObj(&p, &e, &idx, 1, 0, nullptr, &part, &d, nullptr, 1)) return {-1, -1};
        return {idx, d};
    }
};

TEST_F(PickTest, TiesGoToTheSmallerExtentThenToTheRealEntity) {
    _kSetSelectTolr(2.0);
    // Equal distances 1 from (2, 1): the shorter line wins in either order; a horizontal
    // line has the area of its width.
    for (int order = 0; order < 2; ++order) {
        grp()->ckDec(grp()->ckGetEntCn(), nullptr);
        CZlLine* longer = line({0, 0}, {10, 0});
        CZlLine* shorter = line({0, 2}, {4, 2});
        const int il = add(order ? shorter : longer);
        const int is = add(order ? longer : shorter);
        EXPECT_EQ(nearest({2, 1}).first, order ? il : is);
    }
    // Equal distance and equal extent: the line beats the construction line either way.
    for (int order = 0; order < 2; ++order) {
        grp()->ckDec(grp()->ckGetEntCn(), nullptr);
        CZlLine* real = line({0, 0}, {10, 0});
        CZlLine* cline = line({0, 2}, {10, 2});
        cline->m_wFlag |= _CZlEntAttr::CLINE;
        const int first = add(order ? cline : real);
        const int second = add(order ? real : cline);
        EXPECT_EQ(nearest({5, 1}).first, order ? second : first);
    }
}

TEST_F(PickTest, TieWindowIsOneTenBillionth) {
    _kSetSelectTolr(2.0);
    struct Case {
        double gap; // squared-distance excess of the smaller candidate
        bool smallerWins;
    } cases[] = {{5e-11, true}, {2e-10, false}, {0.0, true}};
    for (const Case& k : cases) {
        grp()->ckDec(grp()->ckGetEntCn(), nullptr);
        const double dy = std::sqrt(1.0 + k.gap) - 1.0;
        add(line({0, 0}, {10, 0}));         // d2 = 1, area 10
        add(line({3, 2 + dy}, {7, 2 + dy})); // d2 = 1 + gap, area 4
        const auto [idx, d] = nearest({5, 1});
        EXPECT_EQ(idx, k.smallerWins ? 1 : 0) << k.gap;
        EXPECT_DOUBLE_EQ(d, 1.0) << "the best distance stays the first one found";
    }
}

TEST_F(PickTest, SelectNextCyclesThroughOverlappingEntitiesAndWraps) {
    // Three lines through the origin (areas 10, 6, 16) and one elsewhere, selected first.
    add(line({-5, 0}, {5, 0}));
    add(line({0, -3}, {0, 3}));
    add(line({-2, -2}, {2, 2}));
    add(line({20, 20}, {30, 20}));
    ASSERT_EQ(pick({25, 20}), 1);
    ASSERT_EQ(pick({0, 0}), 1);
    EXPECT_EQ(selFlags(), (std::vector<int>{1, 3}));
    EXPECT_EQ(grp()->ckGetSelNextCount(), 3);
    EXPECT_EQ(grp()->ckGetSelNextAt(), 1);
    EXPECT_EQ(grp()->ckIsAbleSelNext(), 1);
    const int expect[] = {2, 0, 1, 2};
    for (int want : expect) {
        int idx = -1;
        ASSERT_EQ(grp()->ckSelectNext(&idx), 1);
        EXPECT_EQ(idx, want);
        // The selection before the pick, plus the new candidate.
        EXPECT_EQ(selFlags(), (want < 3 ? std::vector<int>{want, 3} : std::vector<int>{3}));
        EXPECT_EQ(selList().front(), 3) << "the first selected entity stays first";
        EXPECT_EQ(grp()->ckGetSelCn(), 2);
    }
    int idx = -1;
    ASSERT_EQ(grp()->ckSelectNextAt(0, &idx), 1);
    EXPECT_EQ(idx, 0);
    EXPECT_EQ(selFlags(), (std::vector<int>{0, 3}));
    EXPECT_EQ(grp()->ckSelectNextAt(3, &idx), 0);
    grp()->ckEmptySelNextAr();
    EXPECT_EQ(grp()->ckSelectNext(&idx), 0);
    EXPECT_EQ(grp()->ckGetSelNextCount(), 0);
}

TEST_F(PickTest, ModesAndMasksDecideTheCandidates) {
    add(line({0, 0}, {10, 0}));
    add(line({0, 0.5}, {10, 0.5}));
    // Deselect mode without toggle: only selected entities are candidates.
    EXPECT_EQ(pick({5, 0}, 1, 0), 0);
    EXPECT_TRUE(selFlags().empty());
    ASSERT_EQ(pick({5, 0.5}), 1);
    EXPECT_EQ(pick({50, 50}, 1, 0), 0) << "empty space";
    EXPECT_EQ(selFlags(), (std::vector<int>{1}));
    ASSERT_EQ(pick({5, 0.1}, 1, 0), 1) << "the selected line is the only candidate";
    EXPECT_TRUE(selFlags().empty());
    EXPECT_EQ(grp()->ckGetSelCn(), 0);
    // Both modes off: a selected entity is no candidate, so the farther one is picked.
    grp()->ckIncSel(0);
    ASSERT_EQ(pick({5, 0.1}, 0, 0), 1);
    EXPECT_EQ(selFlags(), (std::vector<int>{0, 1}));
    grp()->ckExSelectAll(0, 0, 0, 0);

    // A masked entity is never picked by the interactive pick, but by the nearest rule.
    grp()->ckSetSelMaskBit(at(0), 0);
    ASSERT_EQ(pick({5, 0}), 1);
    EXPECT_EQ(selFlags(), (std::vector<int>{1}));
    tagDVT2D p{5, 0};
    int idx = -1;
    EXPECT_EQ(grp()->_ckSelObj(&p, nullptr, &idx, 1, 0, nullptr, nullptr, nullptr, nullptr, 1), 1);
    EXPECT_EQ(idx, 0);
    grp()->ckIncSel(0);
    EXPECT_FALSE(sel(0)) << "a masked entity is not selected";
    EXPECT_EQ(grp()->ckClearAllSelMaskBit(0), 1);
    EXPECT_EQ(grp()->ckClearAllSelMaskBit(0), 0);
    // The mask-next switch masks the entity the next pick selects, once.
    grp()->ckExSelectAll(0, 0, 0, 0);
    grp()->ckSetSelMaskNext(1);
    ASSERT_EQ(pick({5, 0}), 1);
    EXPECT_TRUE(at(0)->m_wFlag & _CZlEntAttr::SELMASK);
    EXPECT_EQ(grp()->theSelPickMem().maskNext, 0);
    EXPECT_EQ(grp()->ckClearSelMaskBit(at(0), 0), 1);
    EXPECT_FALSE(at(0)->m_wFlag & _CZlEntAttr::SELMASK);
    EXPECT_EQ(grp()->ckClearSelMaskBit(at(0), 0), 0);
}

TEST_F(PickTest, ConstructionLineModes) {
    add(line({0, 0}, {10, 0}));
    CZlLine* c = line({0, 0.2}, {10, 0.2});
    c->m_wFlag |= _CZlEntAttr::CLINE;
    add(c);
    EXPECT_EQ(pick({5, 0.2}, 0, 1, 0, 1), 1);
    EXPECT_EQ(selFlags(), (std::vector<int>{0}));
    grp()->ckExSelectAll(0, 0, 0, 0);
    EXPECT_EQ(pick({5, 0}, 0, 1, 0, 2), 1);
    EXPECT_EQ(selFlags(), (std::vector<int>{1}));
}

TEST_F(PickTest, StepBackAndRestore) {
    for (int i = 0; i < 4; ++i) add(line({0, 10.0 * i}, {10, 10.0 * i}));
    add(new OleLine({0, 40}, {10, 40}));
    // Backing up nothing makes no backup.
    EXPECT_EQ(grp()->ckBackupSel(1, nullptr), 0);
    EXPECT_EQ(grp()->ckOnUpdateSelStepBack(), 0);

    // Step back after a pick that selected one more entity.
    ASSERT_EQ(pick({5, 20}), 1);
    ASSERT_EQ(pick({5, 0}), 1);
    ASSERT_EQ(pick({5, 10}), 1);
    EXPECT_EQ(selList(), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(grp()->ckOnUpdateSelStepBack(), 1);
    EXPECT_EQ(grp()->ckOnUpdateSelRestore(), 0);
    EXPECT_EQ(grp()->ckOnSelStepBack(), 1);
    EXPECT_EQ(selList(), (std::vector<int>{2, 0}));
    EXPECT_EQ(grp()->ckOnUpdateSelStepBack(), 0);

    // A restore backup, then a select-all that changes everything, then restore.
    EXPECT_EQ(grp()->ckBackupSel(2, nullptr), 1);
    EXPECT_EQ(grp()->ckOnUpdateSelRestore(), 1);
    EXPECT_EQ(grp()->ckSelectAll(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(grp()->ckGetSelCn(), 5);
    EXPECT_EQ(grp()->ckOnSelRestore(0), 1);
    EXPECT_EQ(selList(), (std::vector<int>{2, 0}));
    EXPECT_EQ(grp()->ckOnUpdateSelRestore(), 0);

    // Restore with symbol mode 1 leaves the OLE object of the backup unselected.
    grp()->ckIncSel(4);
    EXPECT_EQ(grp()->ckBackupSel(2, nullptr), 1);
    grp()->ckExSelectAll(0, 0, 0, 0);
    EXPECT_EQ(grp()->ckOnSelRestore(1), 1);
    EXPECT_EQ(selList(), (std::vector<int>{2, 0}));

    // Restore without a backup: the marks are gone, so everything is deselected.
    EXPECT_EQ(grp()->_ckRestoreSel(0), 1);
    EXPECT_TRUE(selFlags().empty());
    EXPECT_EQ(grp()->ckGetSelCn(), 0);
}

TEST_F(PickTest, AddingRemovingAndChangedLists) {
    for (int i = 0; i < 5; ++i) add(line({0, 10.0 * i}, {10, 10.0 * i}));
    grp()->ckIncSel(1, 3);
    const int ex[] = {-1 - 4, 0};
    grp()->ckIncSelEx(2, ex);
    EXPECT_EQ(selList(), (std::vector<int>{1, 2, 3, 4, 0}));
    grp()->ckDecSel(2);
    EXPECT_EQ(selList(), (std::vector<int>{1, 2, 3}));
    const int dec[] = {1};
    grp()->ckDecSelEx(1, dec);
    EXPECT_EQ(selList(), (std::vector<int>{2, 3}));
    EXPECT_EQ(grp()->_ckSelDecObj(at(3)), 1);
    EXPECT_EQ(grp()->_ckSelDecObj(at(3)), 0);
    EXPECT_EQ(selList(), (std::vector<int>{2}));
    // The changed list of a pick: the entry that left, then the entries that joined.
    CKIntAr changed;
    tagDVT2D p{5, 20};
    CZlEnt* e = nullptr;
    int idx = -1;
    ASSERT_EQ(grp()->ckSelectObj(0, &p, nullptr, &e, &idx, 0, 1, 0, 0, 1, &changed, nullptr), 1);
    ASSERT_EQ(changed.ckGetCn(), 1);
    EXPECT_EQ(changed[0], 2);
    p = {5, 40};
    ASSERT_EQ(grp()->ckSelectObj(0, &p, nullptr, &e, &idx, 0, 1, 0, 0, 1, &changed, nullptr), 1);
    ASSERT_EQ(changed.ckGetCn(), 1);
    EXPECT_EQ(changed[0], 4);
}

} // namespace
