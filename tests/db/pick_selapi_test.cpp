// The selection interface of scripts: selecting by position, range, attribute and type, the
// wrappers of the group selections, the search filter and the search by attribute template;
// and the block picker on a block.

#include "pick_support.h"

#include "db/core/ent_attr_map.h"
#include "db/core/pic_info.h"
#include "db/select/pickers.h"
#include "db/special/block.h"
#include "db/special/ref_ent.h"
#include "db/special/symb.h"

#include <algorithm>
#include <functional>
#include <random>
#include <set>

namespace {

using namespace seltest;

// Fixture with builders for entities and layer states on top of the group the base class supplies
// through grp(). The tests read a result in two ways, through selList() and through selFlags() or
// sel(), because the list and the bits on the entities can differ, as the first test shows.
// Positions are zero-based, and the builders leave adding to the caller.
class SelApiTest : public FilterDb {
protected:
    // Only the attribute part is overwritten, by assigning attr() to the base class slice; the
    // rest stays as ckCreate left it. The entity is not in the group yet, so pass it to addRaw()
    // or add().
    CZlEnt* make(int type) {
        CZlEnt* e = CZlEnt::ckCreate(type, grp());
        static_cast<_CZlEntAttr&>(*e) = attr();
        return e;
    }
    // Goes straight to ckInc; the tests take the answer as the position of the new entity.
    int addRaw(CZlEnt* e) { return grp()->ckInc(e, 0, 0, nullptr); }
    CZlLine* cline(tagDVT2D a, tagDVT2D b) {
        CZlLine* e = line(a, b);
        e->m_wFlag |= _CZlEntAttr::CLINE;
        return e;
    }
    // The static cast is unchecked, so the type code passed to make() and the class cast to have
    // to stay a matching pair.
    CZlSymb* symb(tagDVT2D ins) {
        auto* s = static_cast<CZlSymb*>(make(27));
        s->m_vtIns = ins;
        return s;
    }
    // The bit is set on the layer in the drawing, not on an entity, so it also affects entities
    // that were added to that layer before.
    void lockLayer(int layer) { base.ckGetCZlPicInfo()->ckGetLayer(layer)->m_byStatus |= CZlLayer::ST_ONLY; }
    void backLayer(int layer) { base.ckGetCZlPicInfo()->ckGetLayer(layer)->setBackShow(1); }
    // Four lines, the second and fourth selected.
    void fourLinesTwoSelected() {
        for (int k = 0; k < 4; ++k) add(line({0, double(k)}, {10, double(k)}));
        grp()->ckIncSel(1);
        grp()->ckIncSel(3);
    }
    // Takes its argument by value, so the caller's list keeps its order. Used where the order of
    // selection is not part of what is expected.
    static std::vector<int> sorted(std::vector<int> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
};

// With SELMASK set, selecting answers 1 and lists the entity, yet sel() stays false. Code that
// reads just the bit would miss such an entity.
TEST_F(SelApiTest, SelOnEntListsAMaskedEntityWithoutItsBit) {
    const int a = add(line({0, 0}, {10, 0}));
    const int b = add(line({0, 1}, {10, 1}));
    at(b)->m_wFlag |= _CZlEntAttr::SELMASK;
    EXPECT_EQ(grp()->ckSelOnEnt(b), 1);
    EXPECT_FALSE(sel(b));
    EXPECT_EQ(selList(), std::vector<int>{b});
    EXPECT_EQ(grp()->ckSelOnEnt(a), 1);
    EXPECT_EQ(grp()->ckSelOnEnt(a), 0); // already selected
    // The list follows the order of selecting, not of position: b was taken first, so it stands
    // before a although a has the lower position.
    EXPECT_EQ(selList(), (std::vector<int>{b, a}));
    EXPECT_EQ(grp()->ckSelOffEnt(a), 1);
    EXPECT_EQ(grp()->ckSelOffEnt(a), 0); // not selected
    EXPECT_FALSE(sel(a));
}

// The group holds positions 0 to 3, so -1 and 4 are the nearest invalid ones. Every refused call
// has to answer 0 and leave the selection as it was.
TEST_F(SelApiTest, PositionsAndRangesOutsideTheGroup) {
    fourLinesTwoSelected();
    const std::vector<int> before = selList();
    struct Case {
        const char* what;
        std::function<int(CZlEntGrp*)> call;
    };
    // Mixes a valid position, 0, with an invalid one, 4. The first use passes a count of 0, so
    // neither is read as a request; the call after the loop uses both.
    const int bad[] = {0, 4};
    const int neg[] = {-1};
    // A reversed range such as 2..1 is refused, not swapped. Some entries capture the arrays above
    // by reference, so those arrays must outlive the table.
    const std::vector<Case> cases = {
        {"on -1", [](CZlEntGrp* g) { return g->ckSelOnEnt(-1); }},
        {"on 4", [](CZlEntGrp* g) { return g->ckSelOnEnt(4); }},
        {"off -1", [](CZlEntGrp* g) { return g->ckSelOffEnt(-1); }},
        {"off 4", [](CZlEntGrp* g) { return g->ckSelOffEnt(4); }},
        {"between -1..2", [](CZlEntGrp* g) { return g->ckSelOnBetween(-1, 2, 0); }},
        {"between 0..4", [](CZlEntGrp* g) { return g->ckSelOnBetween(0, 4, 0); }},
        {"between 2..1", [](CZlEntGrp* g) { return g->ckSelOnBetween(2, 1, 0); }},
        {"off between 0..4", [](CZlEntGrp* g) { return g->ckSelOffBetween(0, 4); }},
        {"off between 3..2", [](CZlEntGrp* g) { return g->ckSelOffBetween(3, 2); }},
        {"array n 0", [&](CZlEntGrp* g) { return g->ckSelOnArray(0, bad, 0); }},
        {"array null", [](CZlEntGrp* g) { return g->ckSelOnArray(2, nullptr, 0); }},
        {"symb members of a line", [](CZlEntGrp* g) { return g->ckSelOnSymbMember(0); }},
        {"symb members of 9", [](CZlEntGrp* g) { return g->ckSelOnSymbMember(9); }},
        {"array -1", [&](CZlEntGrp* g) { return g->ckSelOffArray(1, neg); }},
    };
    // The cases run on one group with no reset between them, so a case that changed the selection
    // would also fail the ones after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(grp()), 0);
        EXPECT_EQ(sorted(selList()), sorted(before));
    }
    // A list holding an invalid position still selects the valid ones and answers 0.
    EXPECT_EQ(grp()->ckSelOnArray(2, bad, 0), 0);
    // Position 0 joined 1 and 3: a last argument of 0 adds to the selection that is there.
    EXPECT_EQ(selFlags(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(sorted(selList()), (std::vector<int>{0, 1, 3}));
    const int good[] = {2};
    // A last argument of 1 drops the earlier selection first, so {0, 1, 3} becomes {2}.
    EXPECT_EQ(grp()->ckSelOnArray(1, good, 1), 1);
    EXPECT_EQ(selList(), std::vector<int>{2});
}

TEST_F(SelApiTest, BetweenListsEachSelectedEntityOnce) {
    fourLinesTwoSelected();
    // Positions 1 and 3 are selected already, so 0 and 2 are new. The answer is 1 for these two, a
    // yes or no and not a count.
    EXPECT_EQ(grp()->ckSelOnBetween(0, 3, 0), 1);
    const std::vector<int> list = selList();
    // A set drops duplicates, so equal sizes prove that 1 and 3 were not listed a second time.
    EXPECT_EQ(std::set<int>(list.begin(), list.end()).size(), list.size());
    EXPECT_EQ(sorted(list), (std::vector<int>{0, 1, 2, 3}));
    // Everything already selected: nothing newly selected.
    EXPECT_EQ(grp()->ckSelOnBetween(0, 3, 0), 0);
    // Both ends belong to the range: 1 and 2 go, 0 and 3 stay.
    EXPECT_EQ(grp()->ckSelOffBetween(1, 2), 1);
    EXPECT_EQ(selFlags(), (std::vector<int>{0, 3}));
    // The last argument clears first, so 0 and 3 are gone and only 1 is left.
    EXPECT_EQ(grp()->ckSelOnBetween(1, 1, 1), 1);
    EXPECT_EQ(selList(), std::vector<int>{1});
}

// Positions 0, 1 and 2 lie on layers 1, 2 and 3, of which 2 is locked and 3 is background.
// Whichever way the selection is made, only position 0 may come out.
TEST_F(SelApiTest, LockedAndBackgroundLayersAreLeftAlone) {
    for (int k = 0; k < 3; ++k) {
        CZlLine* l = line({0, double(k)}, {10, double(k)});
        l->m_wLayer = WORD(k + 1);
        add(l);
    }
    lockLayer(2);
    backLayer(3);
    EXPECT_EQ(grp()->ckSelOnEnt(1), 0);
    EXPECT_EQ(grp()->ckSelOnEnt(2), 0);
    grp()->ckSelOnAll();
    EXPECT_EQ(selList(), std::vector<int>{0});
    // The answer is 0 because the layer is locked, but the selection made before is emptied all
    // the same.
    EXPECT_EQ(grp()->ckSelLayer(2), 0);
    EXPECT_TRUE(selList().empty());
    EXPECT_EQ(grp()->ckSelLayer(3), 0);
    EXPECT_EQ(grp()->ckSelLayer(1), 1);
    EXPECT_EQ(selList(), std::vector<int>{0});
    EXPECT_EQ(grp()->ckSelEntType(1), 1);
    EXPECT_EQ(selList(), std::vector<int>{0});
    const int all[] = {0, 1, 2};
    // One selectable entity is enough for an answer of 1; the other two positions are passed over
    // without making the call fail.
    EXPECT_EQ(grp()->ckSelOnArray(3, all, 1), 1);
    EXPECT_EQ(selFlags(), std::vector<int>{0});
    // This range covers just the locked and the background line, so nothing can be selected.
    EXPECT_EQ(grp()->ckSelOnBetween(1, 2, 1), 0);
    CKUIntArray found;
    _CZlEntAttrMAP none;
    // No byte of the map is checked, so the attributes rule nothing out. The count is still 1 of 3
    // lines, which shows that the search skips these layers too.
    EXPECT_EQ(grp()->ckFindEntAll(found, attr(), none, 0), 1);
    grp()->ckSelOffAll();
    EXPECT_TRUE(selFlags().empty());
    EXPECT_TRUE(selList().empty());
}

// Invalid values answer 0 in two different ways: a bad colour, line type or pen keeps the
// selection, while a bad group, layer or identifier empties it. The return value does not tell
// them apart, so the table records it in emptied.
TEST_F(SelApiTest, OutOfRangeAttributesKeepOrEmptyTheSelection) {
    fourLinesTwoSelected();
    struct Case {
        const char* what;
        std::function<int(CZlEntGrp*)> call;
        bool emptied;
    };
    const std::vector<Case> cases = {
        {"colour 0", [](CZlEntGrp* g) { return g->ckSelColor(0); }, false},
        {"colour 264", [](CZlEntGrp* g) { return g->ckSelColor(264); }, false},
        {"line type 0", [](CZlEntGrp* g) { return g->ckSelLType(0); }, false},
        {"line type 17", [](CZlEntGrp* g) { return g->ckSelLType(17); }, false},
        {"pen 0", [](CZlEntGrp* g) { return g->ckSelPen(0); }, false},
        {"pen 9", [](CZlEntGrp* g) { return g->ckSelPen(9); }, false},
        {"group 0", [](CZlEntGrp* g) { return g->ckSelGroup(0); }, true},
        {"group 11", [](CZlEntGrp* g) { return g->ckSelGroup(11); }, true},
        {"layer 0", [](CZlEntGrp* g) { return g->ckSelLayer(0); }, true},
        {"layer 256", [](CZlEntGrp* g) { return g->ckSelLayer(256); }, true},
        {"identifier -1", [](CZlEntGrp* g) { return g->ckSelEntId(-1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The selection is built anew for each case, since a case that empties it would leave the
        // next one nothing to keep.
        grp()->ckSelOffAll();
        grp()->ckIncSel(1);
        grp()->ckIncSel(3);
        EXPECT_EQ(c.call(grp()), 0);
        if (c.emptied) {
            EXPECT_TRUE(selList().empty());
            EXPECT_TRUE(selFlags().empty());
        } else {
            EXPECT_EQ(selList(), (std::vector<int>{1, 3}));
        }
    }
    // An empty group answers 0 at once.
    CZlBase empty{1};
    EXPECT_EQ(empty.thisEntGrpRoot()->ckSelEntType(1), 0);
    EXPECT_EQ(empty.thisEntGrpRoot()->ckSelColor(1), 0);
}

// Three lines share some attributes and differ in others, so each selection has a known answer:
// pen 3 is on red and c, group 3 on red and blue, layer 7 on blue alone.
TEST_F(SelApiTest, AttributeSelectionsAndTheConstructionLineSwitch) {
    CZlLine* red = line({0, 0}, {10, 0});
    red->m_mcColor1.setIndex(2);
    red->m_byPen1 = 3;
    red->m_byLType = 4;
    red->m_wGroup = 0x0004; // group 3
    red->m_dwID = 77;
    const int iRed = add(red);
    // Set again after adding, so that the search for 77 rests on the value the line has inside the
    // group, whatever add() did to the earlier one.
    red->m_dwID = 77;
    CZlLine* c = cline({0, 1}, {10, 1});
    c->m_byPen1 = 3;
    const int iC = add(c);
    c->m_dwID = 78;
    CZlLine* blue = line({0, 2}, {10, 2});
    blue->m_mcColor1.setIndex(5);
    blue->m_wLayer = 7;
    // Group n is bit n - 1: 0x0004 is bit 2, group 3, and 0x0200 is bit 9, group 10. One entity
    // can therefore be in several groups.
    blue->m_wGroup = 0x0204; // groups 3 and 10
    const int iBlue = add(blue);

    EXPECT_EQ(grp()->ckSelColor(2), 1);
    EXPECT_EQ(selList(), std::vector<int>{iRed});
    // A valid colour that no line has empties the selection, unlike a colour out of range, which
    // keeps it.
    EXPECT_EQ(grp()->ckSelColor(9), 0);
    EXPECT_TRUE(selList().empty());
    // With the switch at 0 the construction line c is selected along with red.
    EXPECT_EQ(grp()->ckSelPen(3), 1);
    EXPECT_EQ(selList(), (std::vector<int>{iRed, iC}));
    EXPECT_EQ(grp()->ckSelLType(4), 1);
    EXPECT_EQ(selList(), std::vector<int>{iRed});
    EXPECT_EQ(grp()->ckSelGroup(3), 1);
    EXPECT_EQ(selList(), (std::vector<int>{iRed, iBlue}));
    EXPECT_EQ(grp()->ckSelGroup(10), 1);
    EXPECT_EQ(selList(), std::vector<int>{iBlue});
    EXPECT_EQ(grp()->ckSelLayer(7), 1);
    EXPECT_EQ(selList(), std::vector<int>{iBlue});
    EXPECT_EQ(grp()->ckSelEntId(77), 1);
    EXPECT_EQ(selList(), std::vector<int>{iRed});

    // Switch 2: only construction lines; the identifier selection ignores the switch.
    EXPECT_EQ(grp()->ckGetSelConstSw(), 0);
    // The setter answers with the value it replaces: 0 here, 2 at the next call and 1 at the last
    // one.
    EXPECT_EQ(grp()->ckSetSelConstSw(2), 0);
    EXPECT_EQ(grp()->ckSelPen(3), 1);
    EXPECT_EQ(selList(), std::vector<int>{iC});
    EXPECT_EQ(grp()->ckSelEntId(77), 1);
    EXPECT_EQ(selList(), std::vector<int>{iRed});
    EXPECT_EQ(grp()->ckSelEntType(1), 1);
    EXPECT_EQ(selList(), std::vector<int>{iC});
    // Any value other than 0 and 1 means only construction lines.
    EXPECT_EQ(grp()->ckSetSelConstSw(9), 2);
    // Red and blue were given colours 2 and 5, so c is the one that matches colour 1, and as a
    // construction line it passes the switch.
    EXPECT_EQ(grp()->ckSelColor(1), 1);
    EXPECT_EQ(selList(), std::vector<int>{iC});
    // Switch 1: construction lines excluded.
    grp()->ckSetSelConstSw(1);
    EXPECT_EQ(grp()->ckSelPen(3), 1);
    EXPECT_EQ(selList(), std::vector<int>{iRed});
    // Selecting everything obeys the switch as well: c is left out.
    EXPECT_EQ(grp()->ckSelectAll(short(0)), 1);
    EXPECT_EQ(sorted(selList()), (std::vector<int>{iRed, iBlue}));
    EXPECT_EQ(grp()->ckSetSelConstSw(0), 1);
}

// The same kind code can mean different types to the search and to the filter setter. Codes 41 and
// 52 are checked on both sides, so that nobody merges the two tables by mistake.
TEST_F(SelApiTest, KindGroupCodesOfTheSearchDifferFromTheFilterSetter) {
    const int iLine = add(line({0, 0}, {10, 0}));
    const int iCirc = add(circle({20, 0}, 2));
    const int iArc = add(arc({30, 0}, 2, 0.0, 2.0));
    const int iHole = addRaw(make(7));
    const int iDim = addRaw(make(12));
    const int iDim20 = addRaw(make(20));
    const int iCoord = addRaw(make(71));
    // Types 12 and 20 are the two ends of the range that code 41 covers in the search; type 71
    // stays out although the setter includes it.
    EXPECT_EQ(grp()->ckSelEntType(41), 1);
    EXPECT_EQ(selList(), (std::vector<int>{iDim, iDim20}));
    // In the search, 52 takes lines, circles and holes but no arc, while 50 below takes circles,
    // arcs and holes but no line.
    EXPECT_EQ(grp()->ckSelEntType(52), 1);
    EXPECT_EQ(selList(), (std::vector<int>{iLine, iCirc, iHole}));
    EXPECT_EQ(grp()->ckSelEntType(50), 1);
    EXPECT_EQ(selList(), (std::vector<int>{iCirc, iArc, iHole}));
    EXPECT_EQ(grp()->ckSelEntType(71), 1);
    EXPECT_EQ(selList(), std::vector<int>{iCoord});
    EXPECT_EQ(grp()->ckSelEntType(58), 0);
    EXPECT_TRUE(selList().empty());

    // The setter of the search filter reads 41 with 71 and 52 as lines, arcs and holes.
    _CZlFilterECPLLG f;
    // A local record is used, so the group's own search filter is untouched. It is initialised
    // again before the second code so that nothing from 41 remains.
    f.ckInit(0);
    ASSERT_EQ(ckSetSFilterEntType(f, 41), 1);
    EXPECT_TRUE(f._ckIsEntSelcON(71));
    EXPECT_FALSE(CZlEntGrp::s_ckIsFindType(71, 41));
    f.ckInit(0);
    ASSERT_EQ(ckSetSFilterEntType(f, 52), 1);
    // Type 4 is the arc: the setter's 52 lets it through, the search's 52 does not.
    EXPECT_TRUE(f._ckIsEntSelcON(4));
    EXPECT_FALSE(CZlEntGrp::s_ckIsFindType(4, 52));

    // The whole match table.
    const std::vector<std::pair<int, std::vector<int>>> table = {
        {9, {9, 58}},        {11, {11, 54}},       {25, {25, 49}},        {34, {3, 4}},        {35, {5, 6}},
        {36, {1, 3, 4}},     {37, {1, 3}},         {38, {3, 5}},          {39, {1, 4, 5}},     {40, {1, 4}},
        {41, {12, 13, 14, 15, 16, 17, 18, 19, 20}}, {42, {21, 22, 23, 24, 56, 57}},           {43, {10, 54}},
        {47, {44, 45, 70}},  {50, {3, 4, 7}},      {51, {1, 3, 4, 7}},    {52, {1, 3, 7}},     {63, {60, 61}},
        {64, {60, 61, 62}},  {1, {1}},             {58, {58}},            {99, {99}},
    };
    // Every type from 0 to 119 is tried against each code, so a type too many fails as surely as a
    // missing one. The matches come out in rising order.
    for (const auto& [code, types] : table) {
        SCOPED_TRACE(code);
        std::vector<int> got;
        for (int t = 0; t < 120; ++t)
            if (CZlEntGrp::s_ckIsFindType(t, code)) got.push_back(t);
        std::vector<int> want = types;
        // A code also matches the type with its own number. For 34 the table lists 3 and 4, so the
        // expected list becomes 3, 4, 34; for 9 the number is listed already and is not added
        // twice.
        if (!std::count(want.begin(), want.end(), code)) want.push_back(code);
        EXPECT_EQ(got, sorted(want));
    }
}

// Lines a and b lie above each other at x 0 to 10, and c is off to the right from x 20, so a
// rectangle or point can single them out.
TEST_F(SelApiTest, FilterWrappersRectAndPoint) {
    const int a = add(line({0, 0}, {10, 0}));
    const int b = add(line({0, 5}, {10, 5}));
    const int c = add(line({20, 0}, {30, 0}));
    // Corners in any order.
    EXPECT_EQ(grp()->ckSelectRect({11, 6}, {-1, -1}, 0), 1);
    EXPECT_EQ(sorted(selList()), (std::vector<int>{a, b}));
    tagDVT2D mn{}, mx{};
    // The box spans the selected lines a and b, hence the lowest x of 0 and the highest y of 5.
    // With nothing selected the same call answers 0, as checked below.
    ASSERT_EQ(grp()->ckGetSelRect(&mn, &mx), 1);
    EXPECT_DOUBLE_EQ(mn.x, 0);
    EXPECT_DOUBLE_EQ(mx.y, 5);
    // The rectangle covers y 4 to 6, which holds b at 5 but not a at 0.
    EXPECT_EQ(grp()->ckDeselectRect({-1, 4}, {11, 6}, 0), 1);
    EXPECT_EQ(selList(), std::vector<int>{a});
    EXPECT_EQ(grp()->ckDeselectAll(short(0)), 1);
    EXPECT_TRUE(selList().empty());
    EXPECT_EQ(grp()->ckGetSelRect(&mn, &mx), 0);
    // The search filter built item by item restricts the wrappers.
    grp()->ckSetSFilterColor(2);
    at(c)->m_mcColor1.setIndex(2);
    EXPECT_EQ(grp()->ckSelectAll(short(0)), 1);
    EXPECT_EQ(selList(), std::vector<int>{c});
    grp()->ckClearSFilter();
    EXPECT_TRUE(neutral()); // the summary words follow the cleared record
    // A point with tolerance 0 and no view: 1.0 drawing unit.
    grp()->ckSelOffAll();
    // The point is 0.95 from a and 4.05 from b, so only a is within reach.
    EXPECT_EQ(grp()->ckSelectPoint({5, 0.95}, 0.0, 0), 1);
    EXPECT_DOUBLE_EQ(_kGetSelectTolr(), 1.0);
    EXPECT_EQ(selList(), std::vector<int>{a});
    // Here b is 1.1 away. A tolerance of -2.0 does not act as 2.0, or b would be hit; 1.5 in the
    // next call does reach it, and a stays selected from before.
    EXPECT_EQ(grp()->ckSelectPoint({5, 3.9}, -2.0, 0), 0);
    EXPECT_EQ(grp()->ckSelectPoint({5, 3.9}, 1.5, 0), 1);
    EXPECT_EQ(sorted(selList()), (std::vector<int>{a, b}));
}

// The number setters answer 0 outside their range and 1 at its upper end: colour 263, pen 8, line
// type 16, layer 255, group 10.
TEST_F(SelApiTest, SearchFilterSettersAndClearing) {
    EXPECT_EQ(grp()->ckSetSFilterColor(0), 0);
    EXPECT_EQ(grp()->ckSetSFilterColor(263), 1);
    EXPECT_EQ(grp()->ckSetSFilterPen(9), 0);
    EXPECT_EQ(grp()->ckSetSFilterPen(8), 1);
    EXPECT_EQ(grp()->ckSetSFilterLType(17), 0);
    EXPECT_EQ(grp()->ckSetSFilterLType(16), 1);
    EXPECT_EQ(grp()->ckSetSFilterLayer(0), 0);
    EXPECT_EQ(grp()->ckSetSFilterLayer(255), 1);
    EXPECT_EQ(grp()->ckSetSFilterGroup(11), 0);
    EXPECT_EQ(grp()->ckSetSFilterGroup(-1), 0);
    EXPECT_EQ(grp()->ckSetSFilterGroup(10), 1);
    EXPECT_EQ(grp()->ckSetSFilterEntType(41), 1);
    // A property without a name is refused, and the count of 1 after the next call shows that it
    // left no checked entry behind.
    EXPECT_EQ(grp()->ckSetSFilterProp(u"", u"x"), 0);
    EXPECT_EQ(grp()->ckSetSFilterProp(u"part", u"A"), 1);
    _CZlFilterProp& prop = base.theFilterSelProp();
    EXPECT_EQ(prop.ckGetChkedPropCn(), 1);
    // Both are set only to show that clearing the search filter does not reset them. They are put
    // back by hand before the neutral state is checked.
    base.ckSetFilterSelValid(1);
    base.ckSetBaseFilter(&base);
    grp()->ckClearSFilter();
    EXPECT_EQ(prop.ckGetChkedPropCn(), 0);
    EXPECT_TRUE(prop.m_keys.isEmpty());
    // The valid flag and base drawing of the property filter stay.
    EXPECT_EQ(base.ckGetFilterSelValid(), 1);
    EXPECT_EQ(base.ckGetBaseFilter(), &base);
    base.ckSetFilterSelValid(0);
    base.ckSetBaseFilter(nullptr);
    EXPECT_TRUE(neutral());
}

// The template t holds the wanted values and the map m says which of them are compared. The test
// checks one byte at a time and unchecks it again, so that each result depends on a single
// attribute or on a known pair.
TEST_F(SelApiTest, FindByTemplate) {
    CZlLine* l1 = line({0, 0}, {10, 0});
    l1->m_mcColor1.setIndex(3);
    l1->m_byPen1 = 2;
    l1->m_wGroup = 0x0002;
    const int i1 = add(l1);
    CZlLine* l2 = cline({0, 1}, {10, 1});
    l2->m_mcColor1.setIndex(3);
    const int i2 = add(l2);
    CZlCirc* ci = circle({20, 0}, 3);
    ci->m_mcColor1.setIndex(3);
    ci->m_wLayer = 5;
    const int i3 = add(ci);
    CZlPoint* pt = point({40, 0});
    pt->m_byLType = 0;
    const int i4 = add(pt);

    _CZlEntAttr t = attr(3);
    _CZlEntAttrMAP m;
    CKUIntArray out;
    out.Add(99); // emptied first
    m.m_by[_CZlEntAttrMAP::COLOR1] = ZLMAP_CHECKED;
    // Reads out at the time of the call, so it shows the result of the latest search.
    auto found = [&] {
        std::vector<int> v;
        for (int k = 0; k < out.GetSize(); ++k) v.push_back(int(out[k]));
        return v;
    };
    EXPECT_EQ(grp()->ckFindEntAll(out, t, m, 0), 3);
    EXPECT_EQ(found(), (std::vector<int>{i1, i2, i3}));
    // Kind code 34 stands for types 3 and 4, so of the three entities in colour 3 only the circle
    // is left.
    EXPECT_EQ(grp()->ckFindEntAll(out, t, m, 34), 1);
    EXPECT_EQ(found(), std::vector<int>{i3});
    // Construction-line byte checked: the template's bit picks construction lines or the rest.
    m.m_by[_CZlEntAttrMAP::CLINE] = ZLMAP_CHECKED;
    EXPECT_EQ(grp()->ckFindEntAll(out, t, m, 0), 2);
    t.m_wFlag |= _CZlEntAttr::CLINE;
    EXPECT_EQ(grp()->ckFindEntAll(out, t, m, 0), 1);
    EXPECT_EQ(found(), std::vector<int>{i2});
    t.m_wFlag = 0;
    m.m_by[_CZlEntAttrMAP::CLINE] = 0;
    // Layer, pen, groups.
    m.m_by[_CZlEntAttrMAP::LAYER] = ZLMAP_CHECKED;
    t.m_wLayer = 5;
    EXPECT_EQ(grp()->ckFindEntAll(out, t, m, 0), 1);
    EXPECT_EQ(found(), std::vector<int>{i3});
    m.m_by[_CZlEntAttrMAP::LAYER] = 0;
    // Groups are compared without any byte of the map, and one shared bit is enough: 0x0003 asks
    // for groups 1 and 2, and l1 is in group 2 only.
    t.m_wGroup = 0x0003;
    EXPECT_EQ(grp()->ckFindEntAll(out, t, m, 0), 1);
    EXPECT_EQ(found(), std::vector<int>{i1});
    // Zero lifts the group condition, so the pen search below finds l1 although it has a group and
    // the template has none.
    t.m_wGroup = 0;
    m.m_by[_CZlEntAttrMAP::COLOR1] = 0;
    m.m_by[_CZlEntAttrMAP::PEN1] = ZLMAP_CHECKED;
    t.m_byPen1 = 2;
    EXPECT_EQ(grp()->ckFindEntAll(out, t, m, 0), 1);
    // Line type checked: the point has no line type class.
    m.m_by[_CZlEntAttrMAP::PEN1] = 0;
    m.m_by[_CZlEntAttrMAP::LTYPE] = ZLMAP_CHECKED;
    t.m_byLType = 0;
    // Both the template and the point have line type 0, yet nothing is found, so equal values are
    // not enough here.
    EXPECT_EQ(grp()->ckFindEntAll(out, t, m, 2), 0);
    // With an empty map the same point passes, so it was the line type byte that kept it out. The
    // last argument works like the construction line switch: 0 and 1 admit the point, 2 does not.
    EXPECT_EQ(grp()->_ckIsFindAble(at(i4), t, _CZlEntAttrMAP{}, 2, 0), 1);
    EXPECT_EQ(grp()->_ckIsFindAble(at(i4), t, _CZlEntAttrMAP{}, 2, 1), 1);
    EXPECT_EQ(grp()->_ckIsFindAble(at(i4), t, _CZlEntAttrMAP{}, 2, 2), 0);
    EXPECT_TRUE(selList().empty()); // the search selects nothing
}

// A symbol counts as inside when its insertion point is, a line when all of it is, and an entity
// of type 28 or 29 by its frame corners. Six entities are set up and three of them qualify.
TEST_F(SelApiTest, AreaSearchMeasuresSymbolsByTheirInsertionPoint) {
    CZlSymb* in = symb({5, 5});
    in->m_bySymb = 1;
    const int iIn = addRaw(in);
    CZlLine* member = line({5, 5}, {50, 5}); // the figure reaches outside
    // The same number as the symbol's ties this line to it. The symbol is found although this line
    // runs on to x 50, and the line itself is not found.
    member->m_bySymb = 1;
    const int iMember = add(member);
    CZlSymb* out = symb({15, 5});
    addRaw(out);
    const int iLine = add(line({1, 1}, {9, 1}));
    auto* ref = static_cast<CZlRefEnt*>(make(28));
    ref->m_vtFrame[0] = {1, 1};
    ref->m_vtFrame[1] = {9, 1};
    ref->m_vtFrame[2] = {9, 9};
    ref->m_vtFrame[3] = {1, 9};
    const int iRef = addRaw(ref);
    auto* refOut = static_cast<CZlRefEnt*>(make(29));
    refOut->m_vtFrame[0] = {1, 1};
    // A frame reaching x 11 passes the edge at 10, so this entity stays out while the one of type
    // 28 is found.
    refOut->m_vtFrame[1] = {11, 1};
    refOut->m_vtFrame[2] = {11, 9};
    refOut->m_vtFrame[3] = {1, 9};
    addRaw(refOut);
    CKUIntArray found;
    // The corners are given with the larger one first, which makes no difference to the result.
    EXPECT_EQ(grp()->ckFindEntArea(found, attr(), _CZlEntAttrMAP{}, 0, {10, 10}, {0, 0}), 3);
    std::vector<int> v;
    for (int k = 0; k < found.GetSize(); ++k) v.push_back(int(found[k]));
    EXPECT_EQ(v, (std::vector<int>{iIn, iLine, iRef}));
    (void)iMember;
    // Edges count as inside, with no tolerance.
    EXPECT_EQ(grp()->ckFindEntArea(found, attr(), _CZlEntAttrMAP{}, 1, {1, 1}, {9, 1}), 1);
    EXPECT_EQ(grp()->ckFindEntArea(found, attr(), _CZlEntAttrMAP{}, 1, {1.0000001, 1}, {9, 1}), 0);
}

TEST_F(SelApiTest, PointSearchPrefersSymbolsAndNonConstructionLinesOnATie) {
    // The point search takes no tolerance argument, so the reach of 1.0 has to be set beforehand.
    _kPreSelect(&base, 1.0, nullptr);
    // Line first, symbol at the same distance: the symbol.
    const int iLine = add(line({-10, 0}, {10, 0}));
    const int iSymb = addRaw(symb({0, 1}));
    int pos = -1;
    // The point is 0.5 from the line and 0.5 from the symbol at (0, 1), an exact tie. At y 0.4
    // further down the distances are 0.4 and 0.6, and the line wins.
    ASSERT_EQ(grp()->ckFindEntPoint(&pos, attr(), _CZlEntAttrMAP{}, 0, {0, 0.5}), 1);
    EXPECT_EQ(pos, iSymb);
    // A strictly nearer one wins whatever it is.
    ASSERT_EQ(grp()->ckFindEntPoint(&pos, attr(), _CZlEntAttrMAP{}, 0, {0, 0.4}), 1);
    EXPECT_EQ(pos, iLine);
    // Only lines: a construction line then a line at the same distance gives the line, and
    // a line then a construction line keeps the line.
    const int iC = add(cline({-10, 2}, {10, 2}));
    const int iL2 = add(line({-10, 3}, {10, 3}));
    const int iC2 = add(cline({-10, 4}, {10, 4}));
    // Height 2.5 is midway between the construction line at 2 and the line at 3. Height 3.5 is
    // midway between that line and the construction line at 4, so both orders of adding are
    // covered.
    ASSERT_EQ(grp()->ckFindEntPoint(&pos, attr(), _CZlEntAttrMAP{}, 1, {0, 2.5}), 1);
    EXPECT_EQ(pos, iL2);
    ASSERT_EQ(grp()->ckFindEntPoint(&pos, attr(), _CZlEntAttrMAP{}, 1, {0, 3.5}), 1);
    EXPECT_EQ(pos, iL2);
    (void)iC;
    (void)iC2;
    // The nearest line is at y 4, 26 units away and far beyond the tolerance.
    EXPECT_EQ(grp()->ckFindEntPoint(&pos, attr(), _CZlEntAttrMAP{}, 1, {0, 30}), 0);
}

// Random lines at several scales, in groups small and large enough for the extent index:
// the point search returns the nearest hit line, the same one the brute-force distance gives,
// and the area search exactly the lines inside.
TEST_F(SelApiTest, SearchesAgreeWithBruteForceAtEveryScale) {
    // The fixed seed gives the same sequence of numbers in each run, so a failure can be repeated.
    std::mt19937 rng(86);
    for (int count : {40, 2000})
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(scale);
        SCOPED_TRACE(count);
        // The group is emptied before each round, so that the position of a line in it equals its
        // index in segs; the comparisons below rely on that.
        grp()->ckDec(grp()->ckGetEntCn(), nullptr);
        std::uniform_real_distribution<double> u(-100.0 * scale, 100.0 * scale);
        std::uniform_real_distribution<double> len(-5.0 * scale, 5.0 * scale);
        std::vector<std::pair<tagDVT2D, tagDVT2D>> segs;
        for (int k = 0; k < count; ++k) {
            tagDVT2D a{u(rng), u(rng)};
            // Odd lines run between two random points of the whole field, even ones reach at most
            // 5 units of scale along each axis, so long and short extents are mixed.
            tagDVT2D b = k % 2 ? tagDVT2D{u(rng), u(rng)} : tagDVT2D{a.x + len(rng), a.y + len(rng)};
            segs.push_back({a, b});
            add(line(a, b));
        }
        // The tolerance grows with the scale, and the crowded group gets a tighter one.
        const double tol = (count > 100 ? 0.5 : 5.0) * scale;
        _kPreSelect(&base, tol, nullptr);
        for (int trial = 0; trial < 20; ++trial) {
            const tagDVT2D p{u(rng), u(rng)};
            int best = -1;
            // Distances are compared as squares. Starting from the squared tolerance leaves best
            // at -1 when no line is near enough.
            double bestD = tol * tol;
            for (int k = 0; k < int(segs.size()); ++k) {
                const auto& [a, b] = segs[size_t(k)];
                const double dx = b.x - a.x, dy = b.y - a.y;
                double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
                // Clamping keeps the foot point on the segment. For a line from (0, 0) to (10, 0)
                // and a point at (12, 0), t is 120 / 100 = 1.2 and becomes 1, which gives the
                // distance 2 to the end.
                t = std::clamp(t, 0.0, 1.0);
                const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
                const double d = ex * ex + ey * ey;
                // The margin is relative, so it works alike at every scale; a line nearer by
                // rounding alone does not replace the earlier one.
                if (d < bestD * (1 - 1e-9)) {
                    bestD = d;
                    best = k;
                }
            }
            int pos = -1;
            const int r = grp()->ckFindEntPoint(&pos, attr(), _CZlEntAttrMAP{}, 0, p);
            if (best < 0) continue; // near the tolerance border either answer is fine
            ASSERT_EQ(r, 1);
            EXPECT_EQ(pos, best);
        }
        const tagDVT2D c0{u(rng), u(rng)}, c1{u(rng), u(rng)};
        CKUIntArray found;
        grp()->ckFindEntArea(found, attr(), _CZlEntAttrMAP{}, 0, c0, c1);
        std::vector<int> want;
        for (int k = 0; k < int(segs.size()); ++k) {
            const auto& [a, b] = segs[size_t(k)];
            auto in = [&](const tagDVT2D& q) {
                return q.x >= std::min(c0.x, c1.x) && q.x <= std::max(c0.x, c1.x) && q.y >= std::min(c0.y, c1.y) &&
                       q.y <= std::max(c0.y, c1.y);
            };
            // A rectangle is convex, so a segment lies inside it exactly when both of its ends do.
            if (in(a) && in(b)) want.push_back(k);
        }
        std::vector<int> got;
        for (int k = 0; k < found.GetSize(); ++k) got.push_back(int(found[k]));
        // The comparison includes the order: the area search has to list positions rising.
        EXPECT_EQ(got, want);
    }
}

TEST_F(SelApiTest, SymbolMembersAndNearestExistingPoint) {
    const int iS = addRaw(symb({0, 0}));
    // The symbol and its members are linked by this shared number. Selecting by the symbol's
    // position takes the member m1 but not the symbol itself.
    at(iS)->m_bySymb = 1;
    CZlLine* m1 = line({0, 0}, {5, 0});
    m1->m_bySymb = 1;
    const int i1 = add(m1);
    CZlLine* m2 = line({0, 0}, {0, 5});
    m2->m_bySymb = 1;
    m2->m_wFlag |= _CZlEntAttr::MARKUP; // passed over
    add(m2);
    const int after = add(line({10, 0}, {20, 0}));
    EXPECT_EQ(grp()->ckSelOnSymbMember(iS), 1);
    EXPECT_EQ(selList(), std::vector<int>{i1});
    (void)after;
    tagDVT2D q{};
    int idx = -1;
    double d = -1;
    const tagDVT2D near{19.5, 0.3};
    // The closest existing point is the end (20, 0), about 0.58 away, and idx names the line it
    // belongs to.
    ASSERT_EQ(grp()->cxGetNearestPointExist(&near, &q, &idx, &d), 2);
    EXPECT_EQ(idx, after);
    EXPECT_DOUBLE_EQ(q.x, 20);
}

// The block picker finds a block by its hit test (inside its box with block selection mode
// off; on a member with it on, the member passing although the preset admits only blocks and
// symbols), selects it once and refuses it without include-selected; the selection filter is
// neutral afterwards.
TEST_F(SelApiTest, BlockPickerFindsABlock) {
    add(line({0, 5}, {10, 5}));
    auto* blk = new CZlBlock(grp());
    // The block is built with new instead of make(), so the common attributes are copied here by
    // hand.
    static_cast<_CZlEntAttr&>(*blk) = attr();
    // The member goes into the block's own group, so grp() holds just the line and the block.
    blk->thisGrp()->ckInc(line({20, 0}, {30, 10}), 1, 0, nullptr);
    const int ib = add(blk);
    // The mode is a static shared beyond this test, so its value is saved here and put back after
    // the loop.
    const int savedMode = _CKMVar::sm_bBlockSelMode;
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        _CKMVar::sm_bBlockSelMode = mode;
        grp()->ckSelOffAll();
        // The member runs diagonally from (20, 0) to (30, 10). (22, 7) is inside the box but about
        // 3.5 from the member, while (25, 5.1) is under 0.1 from it and so is hit in both modes.
        const tagDVT2D inBox{22, 7}, onMember{25, 5.1};
        CZlEnt* e = nullptr;
        int idx = -1;
        EXPECT_EQ(grp()->ckSelObjBlockAndSymb(&inBox, &e, &idx, 0, 1, 0), mode == 0 ? 1 : 0);
        // The filter has to be neutral after a pick that found nothing too, as happens here in
        // mode 1.
        EXPECT_TRUE(neutral());
        ASSERT_EQ(grp()->ckSelObjBlockAndSymb(&onMember, &e, &idx, 1, 1, 0), 1);
        EXPECT_EQ(idx, ib);
        // The entity handed back is the block itself, not the member line that was hit.
        EXPECT_EQ(e, at(ib));
        EXPECT_TRUE(neutral());
        EXPECT_EQ(selList(), std::vector<int>{ib});
        EXPECT_EQ(grp()->ckSelObjBlockAndSymb(&onMember, &e, &idx, 1, 1, 0), 1);
        EXPECT_EQ(selList(), std::vector<int>{ib});
        // The fifth argument is now 0, so the block, selected by the calls above, is refused.
        EXPECT_EQ(grp()->ckSelObjBlockAndSymb(&onMember, &e, &idx, 1, 0, 0), 0);
        EXPECT_TRUE(neutral());
        // The line picker does not take the block; the block picker does not take the line.
        EXPECT_EQ(grp()->ckSelObjLine(&onMember, &e, &idx, 0, 1, 0), 0);
        const tagDVT2D onLine{5, 5.1};
        EXPECT_EQ(grp()->ckSelObjBlockAndSymb(&onLine, &e, &idx, 0, 1, 0), 0);
        EXPECT_TRUE(neutral());
    }
    _CKMVar::sm_bBlockSelMode = savedMode;
}

} // namespace
