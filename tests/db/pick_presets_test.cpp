// Selection presets and the search-filter setters: which kinds each preset admits, the
// offset preset over a user filter, and the range checks of the setters.

#include "pick_support.h"

#include "db/select/pickers.h"

#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace {

using namespace seltest;
using F = _CZlFilterECPLLG;

// Every type code with a kind flag.
const int kTypes[] = {1,  2,  3,  4,  5,  6,  7,  9,  10, 54, 12, 13, 14, 15, 16, 17, 18, 19, 20, 71,
                      21, 22, 23, 24, 26, 49, 27, 28, 29, 44, 45, 70, 46, 48, 55, 60, 61, 62, 99};

// Turns a filter into the set of listed codes it lets through, so a preset can be compared as one
// whole set. While m_iKindOn is 0 the filter puts no limit on kinds and all of kTypes is returned;
// with it set, only the codes whose flag is on are, so an empty result means that nothing can be
// picked.
std::set<int> admitted(const F& f) {
    std::set<int> s;
    for (int t : kTypes)
        if (!f.m_iKindOn || f._ckIsEntSelcON(t)) s.insert(t);
    return s;
}

using PresetTest = FilterDb;

// Each table row is one preset call with the exact set of codes it must admit. Comparing whole
// sets catches a kind that is missing as well as one too many, which single checks would not.
TEST_F(PresetTest, EachPresetAdmitsItsKindsAndClearsTheUserFilter) {
    const std::set<int> dims = {12, 13, 14, 15, 16, 17, 18, 19, 20, 71};
    std::set<int> txLine = {1, 3, 4, 21, 22, 23};
    // The text-line preset is six kinds of its own plus the ten dimension codes, sixteen in all;
    // building it from dims keeps it in step with the "dim" row.
    txLine.insert(dims.begin(), dims.end());
    struct Case {
        const char* name;
        std::function<void(CZlEntGrp*)> preset;
        std::set<int> kinds;
    } cases[] = {
        {"line", [](CZlEntGrp* g) { g->ckSetFilterSelLineOnly(); }, {1}},
        {"circarc", [](CZlEntGrp* g) { g->ckSetFilterSelCircArcOnly(); }, {3, 4}},
        {"ovalearc", [](CZlEntGrp* g) { g->ckSetFilterSelOvalEarcOnly(); }, {5, 6}},
        {"arcable", [](CZlEntGrp* g) { g->ckSetFilterSelArcAbleOnly(); }, {5, 6, 9}},
        {"arcfig", [](CZlEntGrp* g) { g->ckSetFilterSelArcFigOnly(); }, {4}},
        {"tangent0", [](CZlEntGrp* g) { g->ckSetFilterSelTangentOnly(0); }, {3, 4, 5, 6, 9}},
        {"tangent1", [](CZlEntGrp* g) { g->ckSetFilterSelTangentOnly(1); }, {1, 3, 4, 5, 6, 9}},
        {"divable0", [](CZlEntGrp* g) { g->ckSetFilterSelDivAbleOnly(0); }, {3, 4, 5, 6}},
        {"divable1", [](CZlEntGrp* g) { g->ckSetFilterSelDivAbleOnly(1); }, {1, 3, 4, 5, 6}},
        {"clipmod", [](CZlEntGrp* g) { g->ckSetFilterSelClipModEnt(); }, {1, 3, 4, 5, 6}},
        {"proj0", [](CZlEntGrp* g) { g->ckSetFilterSelProjAbleOnly(0); }, {1, 3, 4, 5, 6, 7}},
        {"proj1", [](CZlEntGrp* g) { g->ckSetFilterSelProjAbleOnly(1); }, {1, 3, 4, 5, 6, 7, 9}},
        {"circarchole", [](CZlEntGrp* g) { g->ckSetFilterSelCircArcHole(); }, {3, 4, 7}},
        {"corner", [](CZlEntGrp* g) { g->ckSetFilterSelCornerArcOnly(); }, {1, 3, 4}},
        {"sepable", [](CZlEntGrp* g) { g->ckSetFilterSelSepAbleOnly(); }, {1, 3, 4}},
        {"term0", [](CZlEntGrp* g) { g->ckSetFilterSelTermObjOnly(0); }, {1, 4, 6}},
        {"term1", [](CZlEntGrp* g) { g->ckSetFilterSelTermObjOnly(1); }, {1, 4, 6, 9}},
        {"knot", [](CZlEntGrp* g) { g->ckSetFilterSelKnotObjOnly(); }, {1, 4, 6, 9}},
        {"param", [](CZlEntGrp* g) { g->ckSetFilterParamOnly(); }, {44, 45, 70}},
        {"dim", [](CZlEntGrp* g) { g->ckSetFilterDimOnly(); }, dims},
        {"symb", [](CZlEntGrp* g) { g->ckSetFilterSelCZlSymbOnly(0); }, {27}},
        {"blocksymb", [](CZlEntGrp* g) { g->ckSetFilterSelBlockAndSymb(); }, {27, 99}},
        {"orderable", [](CZlEntGrp* g) { g->ckSetFilterSelOrderAbleOnly(); },
         {1, 2, 3, 4, 5, 6, 7, 9, 26, 49, 27, 29, 28, 48, 55, 99}},
        {"gt", [](CZlEntGrp* g) { g->ckSetFilterSelGTOnly(); },
         {1, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 60}},
        {"txline", [](CZlEntGrp* g) { g->ckSetFilterSelTxLine(); }, txLine},
        {"offset0", [](CZlEntGrp* g) { g->ckSetFilterSelOffset(0); }, {1, 3, 4, 5, 6, 7}},
    };
    // The whole table runs under both values of the process-wide hold, so a preset has to reach
    // the filter that theFilterSel() returns in either mode.
    for (int hold = 0; hold < 2; ++hold) {
        _CTvFilter::ckSetSelFilterSysHold(hold);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " hold " + std::to_string(hold));
            // A user filter with a colour condition is put in place before each preset. Without it
            // the later check that m_iColorOn is 0 would pass even if the preset cleared nothing,
            // and a leftover from the previous row could hide an error.
            userFilter();
            c.preset(grp());
            const F& f = base.theFilterSel();
            EXPECT_EQ(f.m_iKindOn, 1);
            EXPECT_EQ(base.m_bFilterSelOn, 1);
            EXPECT_EQ(admitted(f), c.kinds);
            EXPECT_EQ(f.m_iColorOn, 0) << "the user's colour filter is cleared";
            // Splines and NURBS share a flag.
            EXPECT_EQ(f._ckIsEntSelcON(9), f._ckIsEntSelcON(58));
        }
    }
}

TEST_F(PresetTest, SymbolPresetStoresTheMemberByte) {
    // 0x101 has a bit above the low byte. 0x101 & 0xFF is 1, so this value tells cutting to the
    // low byte from limiting to 255.
    for (int members : {0, 1, 0x101}) {
        grp()->ckSetFilterSelCZlSymbOnly(members);
        EXPECT_EQ(base.theFilterSel().m_bySymbSub, members & 0xFF);
    }
}

// These two presets select by an attribute flag and not by kind: m_iKindOn stays 0 while
// m_bFilterSelOn is 1, and ckIsEnableSelcEnt() must still refuse entities without the flag. A line
// and a circle both carry the markup flag to show that the kind plays no part.
TEST_F(PresetTest, MarkupAndBlankedPresetsLeaveKindsUnrestricted) {
    CZlLine* plain = line({0, 0}, {1, 0});
    CZlLine* markup = line({0, 1}, {1, 1});
    markup->m_wFlag |= _CZlEntAttr::MARKUP;
    CZlCirc* blanked = circle({5, 5}, 1);
    blanked->m_wFlag |= _CZlEntAttr::BLANKED;
    CZlCirc* markupCircle = circle({9, 9}, 1);
    markupCircle->m_wFlag |= _CZlEntAttr::MARKUP;
    // The list type is spelled out because the four pointers have two different classes, and a
    // plain braced list could not deduce a common element type.
    for (CZlEnt* e : std::initializer_list<CZlEnt*>{plain, markup, blanked, markupCircle}) add(e);

    grp()->ckSetFilterSelMarkupOnly();
    EXPECT_EQ(base.theFilterSel().m_iKindOn, 0);
    EXPECT_EQ(base.m_bFilterSelOn, 1);
    EXPECT_EQ(base.ckIsEnableSelcEnt(markup), 1);
    EXPECT_EQ(base.ckIsEnableSelcEnt(markupCircle), 1);
    EXPECT_EQ(base.ckIsEnableSelcEnt(plain), 0);

    // Applied straight on top of the markup preset, without a reset. The markup line is refused
    // below, which shows that the second preset replaces the condition of the first and does not
    // add to it.
    grp()->ckSetFilterSelBlankedOnly();
    EXPECT_EQ(base.theFilterSel().m_iKindOn, 0);
    EXPECT_EQ(base.ckIsEnableSelcEnt(blanked), 1);
    EXPECT_EQ(base.ckIsEnableSelcEnt(plain), 0);
    EXPECT_EQ(base.ckIsEnableSelcEnt(markup), 0);
}

TEST_F(PresetTest, OffsetKeepingTheUserFilter) {
    // A user filter restricting kinds keeps its kinds minus splines and NURBS.
    userFilter();
    // With argument 1 the preset narrows the user's kinds and does not replace them. Only code 1
    // is left here, where argument 0 would give the six kinds of the "offset0" row.
    grp()->ckSetFilterSelOffset(1);
    EXPECT_EQ(admitted(base.theFilterSel()), (std::set<int>{1}));
    EXPECT_EQ(base.theFilterSel().m_iColorOn, 1) << "the colour part of the user filter stays";
    EXPECT_EQ(base.m_bFilterSelOn, 1);

    // Without a kind restriction the six offset kinds are added and the summary forced on.
    F& f = base.theFilterSel();
    // f refers to the live filter, so its flags are edited in place. ckSetFilterSel() has to
    // follow such an edit before the preset is applied, because the preset's result depends on
    // whether m_iKindOn says that kinds are restricted.
    f.ckInit(0);
    // Slots count from 0 and pens from 1, so slot 2 is pen 3. The pen condition has to survive the
    // preset, as m_iPenOn shows at the end of this case.
    f.m_byPen[2] = 1;
    base.ckSetFilterSel();
    ASSERT_EQ(f.m_iKindOn, 0);
    grp()->ckSetFilterSelOffset(1);
    EXPECT_EQ(f.m_iKindOn, 1);
    EXPECT_EQ(admitted(f), (std::set<int>{1, 3, 4, 5, 6, 7}));
    EXPECT_EQ(f.m_iPenOn, 1);

    // A user filter of splines only admits nothing: the summary still restricts.
    f.ckInit(0);
    f.m_byKind[F::K_SPLINE] = 1;
    base.ckSetFilterSel();
    grp()->ckSetFilterSelOffset(1);
    // The preset takes away the only kind flag that was on. If m_iKindOn were then derived from
    // the flags again it would fall to 0, and a filter meant to admit nothing would admit
    // everything.
    EXPECT_EQ(f.m_iKindOn, 1);
    EXPECT_TRUE(admitted(f).empty());
}

// Tries each setter just outside and exactly on both ends of its range. The outer values still fit
// the type they are cast to, for instance 256 as a short for the layer, so a refusal comes from
// the setter's own check and not from a value wrapped by the cast.
TEST(SearchFilterSetters, RangesAreCheckedAndNothingChangesOnRefusal) {
    struct Case {
        const char* name;
        std::function<int(F&, int)> set;
        int lo, hi;
    } cases[] = {
        {"colour", [](F& f, int v) { return ckSetSFilterColor(f, WORD(v)); }, 1, 263},
        {"pen", [](F& f, int v) { return ckSetSFilterPen(f, BYTE(v)); }, 1, 8},
        {"ltype", [](F& f, int v) { return ckSetSFilterLType(f, BYTE(v)); }, 1, 16},
        {"layer", [](F& f, int v) { return ckSetSFilterLayer(f, short(v)); }, 1, 255},
        {"group", [](F& f, int v) { return ckSetSFilterGroup(f, WORD(v)); }, 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int v : {c.lo - 1, c.hi + 1}) {
            F f;
            const F before = f;
            EXPECT_EQ(c.set(f, v), 0) << v;
            // The whole object is compared byte for byte, so a write to any field shows up,
            // including one that has nothing to do with the setter under test.
            EXPECT_EQ(std::memcmp(&f, &before, sizeof f), 0) << v;
        }
        for (int v : {c.lo, c.hi}) {
            F f;
            EXPECT_EQ(c.set(f, v), 1) << v;
            // The setters only record flags and leave the summary words alone. A caller that wants
            // the filter to take effect has to derive those words afterwards, as the entity type
            // test does with ckDetectSelcFilter().
            EXPECT_EQ(f.m_iKindOn | f.m_iColorOn | f.m_iPenOn | f.m_iLTypeOn, 0) << "no summary word changes";
        }
    }
    // The top values show the step from numbers counted from 1 to slots counted from 0: colour 263
    // lands in slot 262 and pen 8 in slot 7.
    F f;
    ckSetSFilterColor(f, 263);
    EXPECT_EQ(f.m_byColor[262], 1);
    ckSetSFilterPen(f, 8);
    EXPECT_EQ(f.m_byPen[7], 1);
}

// The group is a single number, so 7 overwrites 3. Layers have one flag each, so 2 and 255 are
// both on afterwards, in slots 1 and 254, while slot 0 for layer 1 stays off.
TEST(SearchFilterSetters, GroupReplacesLayersAddUp) {
    F f;
    ASSERT_EQ(ckSetSFilterGroup(f, 3), 1);
    ASSERT_EQ(ckSetSFilterGroup(f, 7), 1);
    EXPECT_EQ(f.m_wGroup, 7);
    EXPECT_EQ(f.m_byGroupOn, 1);
    ASSERT_EQ(ckSetSFilterLayer(f, 2), 1);
    ASSERT_EQ(ckSetSFilterLayer(f, 255), 1);
    EXPECT_EQ(f.m_byLayerOn, 1);
    EXPECT_EQ(f.m_byLayer[1], 1);
    EXPECT_EQ(f.m_byLayer[254], 1);
    EXPECT_EQ(f.m_byLayer[0], 0);
}

// A code can name one kind, stand in for another code (11 gives 54, 25 gives 49, 53 gives 45, 58
// gives 9) or switch on a group, such as 34 for 3 and 4. Code 30 is accepted although it turns on
// none of the listed kinds, so the return value and the set are checked separately.
TEST(SearchFilterSetters, EntityTypeAndKindGroupCodes) {
    struct Case {
        int code;
        int result;
        std::set<int> kinds;
    } cases[] = {
        {1, 1, {1}},       {11, 1, {54}},     {54, 1, {54}},       {25, 1, {49}},         {49, 1, {49}},
        {53, 1, {45}},     {58, 1, {9}},      {9, 1, {9}},         {30, 1, {}},           {34, 1, {3, 4}},
        {35, 1, {5, 6}},   {36, 1, {1, 3, 4}}, {37, 1, {1, 3}},    {38, 1, {3, 5}},       {39, 1, {1, 4, 5}},
        {40, 1, {1, 4}},   {42, 1, {21, 22, 23, 24}},            {43, 1, {10, 54}},     {47, 1, {44, 45, 70}},
        {50, 1, {3, 4, 7}}, {51, 1, {1, 3, 4, 7}},               {52, 1, {1, 4, 7}},    {63, 1, {60, 61}},
        {64, 1, {60, 61, 62}},                                   {41, 1, {12, 13, 14, 15, 16, 17, 18, 19, 20, 71}},
        {8, 0, {}},        {31, 0, {}},       {33, 0, {}},         {56, 0, {}},           {57, 0, {}},
        {59, 0, {}},       {65, 0, {}},       {69, 0, {}},         {72, 0, {}},           {98, 0, {}},
        {0, 0, {}},        {100, 0, {}},      {-1, 0, {}},
    };
    for (const Case& c : cases) {
        F f;
        EXPECT_EQ(ckSetSFilterEntType(f, c.code), c.result) << c.code;
        f.ckDetectSelcFilter();
        std::set<int> got;
        // The flags are asked directly and not through admitted(). That helper returns all codes
        // while m_iKindOn is 0, which would turn the empty set expected for a refused code into
        // the full one.
        for (int t : kTypes)
            if (f._ckIsEntSelcON(t)) got.insert(t);
        EXPECT_EQ(got, c.kinds) << c.code;
    }
}

} // namespace
