// The entity filter record: initial states, table indexing, summaries, the kind and
// attribute tables, and the selection and display tests of single entities.

#include "db/core/base.h"
#include "db/core/filter_state.h"
#include "db/core/prop.h"
#include "db/special/block.h"
#include "group_test_ents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using tvtest::BoxEnt;
using F = _CZlFilterECPLLG;

namespace {

std::unique_ptr<BoxEnt> ent(int type, int colour = 1, int pen = 1, int ltype = 1, WORD flags = 0) {
    auto e = std::make_unique<BoxEnt>(type);
    e->m_mcColor1 = MCOLOR(colour);
    e->m_byPen1 = BYTE(pen);
    e->m_byLType = BYTE(ltype);
    e->m_wFlag = flags;
    e->m_wLayer = 1;
    return e;
}

// A block whose origin kind says it was made from a symbol (1) or not (0).
std::unique_ptr<CZlBlock> blockFrom(int kind) {
    auto b = std::make_unique<CZlBlock>(nullptr);
    b->coSetBlkFrom(kind);
    b->m_mcColor1 = MCOLOR(1);
    b->m_wLayer = 1;
    return b;
}

// Every flag of a table set to v, then one position to w.
template <size_t N> void fill(BYTE (&t)[N], BYTE v, int pos = -1, BYTE w = 0) {
    std::fill(std::begin(t), std::end(t), v);
    if (pos >= 0) t[pos] = w;
}

} // namespace

TEST(FilterRecord, InitialStates) {
    F sel;  // ckInit(0)
    F disp;
    disp.ckInit(1);
    struct Row {
        const char* what;
        int sel, disp;
    } rows[] = {
        {"kinds summary", sel.m_iKindOn != 0, disp.m_iKindOn != 0},
        {"colours summary", sel.m_iColorOn, disp.m_iColorOn},
        {"pens summary", sel.m_iPenOn, disp.m_iPenOn},
        {"line-type summary", sel.m_iLTypeOn, disp.m_iLTypeOn},
        {"kind flag", sel.m_byKind[20], disp.m_byKind[20]},
        {"construction lines", sel.m_byCLine, disp.m_byCLine},
        {"markup only", sel.m_byMarkup, disp.m_byMarkup},
        {"blanked only", sel.m_byBlanked, disp.m_byBlanked},
        {"layer filter", sel.m_byLayerOn, disp.m_byLayerOn},
        {"group filter", sel.m_byGroupOn, disp.m_byGroupOn},
        {"symbol members", sel.m_bySymbSub, disp.m_bySymbSub},
        {"reserved after symbol members", sel.m_byRes2, disp.m_byRes2},
        {"layer flag", sel.m_byLayer[254], disp.m_byLayer[254]},
        {"group number", sel.m_wGroup, disp.m_wGroup},
        {"colour flag", sel.m_byColor[262], disp.m_byColor[262]},
        {"pen flag", sel.m_byPen[7], disp.m_byPen[7]},
        {"line-type flag", sel.m_byLType[15], disp.m_byLType[15]},
    };
    const int expect[][2] = {{0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 0}, {0, 0}, {0, 0},
                             {0, 0}, {1, 0}, {0, 0}, {0, 1}, {1, 0}, {0, 1}, {0, 1}, {0, 1}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(rows[i].sel, expect[i][0]) << rows[i].what;
        EXPECT_EQ(rows[i].disp, expect[i][1]) << rows[i].what;
    }
    EXPECT_EQ(sel.ckGetFilterSelStatus(), 0);
    // A display record fresh from ckInit(1) counts as on, yet passes every entity.
    EXPECT_EQ(disp.ckGetFilterDispStatus(), 1);
    disp.ckDetectDispFilter();
    EXPECT_EQ(disp.m_iKindOn, 0);
    for (int type : {1, 3, 7, 10, 27, 48, 60, 99}) EXPECT_EQ(disp.ckIsEntDispON(ent(type).get()), 1) << type;
    EXPECT_EQ(disp.ckIsEntDispON(ent(1, 1, 1, 1, _CZlEntAttr::CLINE).get()), 1);

    // A new filter set: display record for display, selection records for selection.
    CZlBase base(1);
    EXPECT_EQ(base.m_filterDisp.m_byLayer[0], 1);
    EXPECT_EQ(base.m_filterSel.m_byLayer[0], 0);
    EXPECT_EQ(base.m_filterSelB.m_bySymbSub, 1);
    EXPECT_EQ(base.m_filterSelEV.m_iOn, 0);
    EXPECT_EQ(base.m_bFilterDispOn[0] | base.m_bFilterDispOn[1] | base.m_bFilterDispOn[2], 0);
    EXPECT_EQ(base.m_bFilterSelOn | base.m_bFilterPropOn | base.ckGetFilterMode(), 0);
    EXPECT_EQ(base.m_filterSelEV.isEV_ON(), 0);
    EXPECT_EQ(base.m_filterSelEV.IsEnSelEV(nullptr), 1);
}

TEST(FilterRecord, TablesAreIndexedFromOneWithEndsHeld) {
    F f;
    f.ckInit(1);
    f.m_byColor[0] = 0;   // colours 0 and 1
    f.m_byColor[262] = 0; // colour 263 and beyond
    f.m_byPen[0] = 0;     // pens 0 and 1
    f.m_byLType[0] = 0;   // line types 0 and 1
    f.m_byPen[7] = 0;
    f.m_byLType[15] = 0;
    struct Case {
        int value;
        int colour, pen, ltype; // expected flags
    } cases[] = {
        {0, 0, 0, 0}, {1, 0, 0, 0}, {2, 1, 1, 1}, {8, 1, 0, 1}, {9, 1, 0, 1}, {16, 1, 0, 0},
        {17, 1, 0, 0}, {262, 1, 0, 0}, {263, 0, 0, 0}, {264, 0, 0, 0}, {40000, 0, 0, 0}, {-5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.coIsColorON(MCOLOR(c.value)), c.colour) << c.value;
        // The summaries are clear: everything visible until a recompute.
        EXPECT_EQ(f.coIsVisColor(MCOLOR(c.value)), 1) << c.value;
    }
    f.ckDetectDispFilter();
    ASSERT_TRUE(f.m_iColorOn && f.m_iPenOn && f.m_iLTypeOn);
    for (const Case& c : cases) {
        EXPECT_EQ(f.coIsVisColor(MCOLOR(c.value)), c.colour) << c.value;
        EXPECT_EQ(f.coIsVisPen(c.value), c.pen) << c.value;
        EXPECT_EQ(f.coIsVisLtype(c.value), c.ltype) << c.value;
        EXPECT_EQ(f.coIsVisCPL(MCOLOR(c.value), c.value, c.value), c.colour && c.pen && c.ltype) << c.value;
    }
    // Large stored indexes read the last flag too, never the first.
    f.m_byColor[0] = 1;
    for (int big : {264, 32767, 32768, 40000, 65535}) EXPECT_EQ(f.coIsVisColor(MCOLOR(big)), 0) << big;
    EXPECT_EQ(f.coIsVisColor(MCOLOR(0)), 1);
    f.m_byColor[0] = 0;
    // Positions are 0-based.
    EXPECT_EQ(f.ckIsColorON(0), 0);
    EXPECT_EQ(f.ckIsColorON(1), 1);
    EXPECT_EQ(f.ckIsPenON(7), 0);
    EXPECT_EQ(f.ckIsLtypeON(14), 1);
    // Any-of lists: an empty list fails while the summary is set.
    const MCOLOR cs[] = {MCOLOR(1), MCOLOR(300), MCOLOR(5)};
    EXPECT_EQ(f.coIsAnyVisColor(2, cs), 0);
    EXPECT_EQ(f.coIsAnyVisColor(3, cs), 1);
    EXPECT_EQ(f.coIsAnyVisColor(0, cs), 0);
    const int ps[] = {0, 8, 3};
    EXPECT_EQ(f.coIsAnyVisPen(2, ps), 0);
    EXPECT_EQ(f.coIsAnyVisPen(3, ps), 1);
    f.m_iColorOn = f.m_iPenOn = 0;
    EXPECT_EQ(f.coIsAnyVisColor(0, cs), 1);
    EXPECT_EQ(f.coIsAnyVisPen(0, ps), 1);

    // The layer and group of the selection test: layer 0 reads layer 1.
    F s;
    s.m_byLayerOn = 1;
    s.m_byLayer[0] = 1;
    auto e = ent(1);
    for (int layer : {0, 1, 2, 255}) {
        e->m_wLayer = WORD(layer);
        EXPECT_EQ(s.ckIsEntSelcON(e.get()), layer <= 1) << layer;
    }
}

TEST(FilterRecord, SummariesForSelectionAndDisplay) {
    struct Case {
        BYTE fill;
        int pos;    // one flag set to the other value (-1 none)
        int selOn;  // selection: not all equal
        int dispOn; // display: some flag 0
    } cases[] = {{0, -1, 0, 1}, {1, -1, 0, 0}, {0, 3, 1, 1}, {1, 3, 1, 1}};
    for (const Case& c : cases) {
        F f;
        fill(f.m_byKind, c.fill, c.pos, BYTE(!c.fill));
        fill(f.m_byColor, c.fill, c.pos, BYTE(!c.fill));
        fill(f.m_byPen, c.fill, c.pos, BYTE(!c.fill));
        fill(f.m_byLType, c.fill, c.pos, BYTE(!c.fill));
        f.ckDetectSelcFilter();
        for (int w : {f.m_iKindOn, f.m_iColorOn, f.m_iPenOn, f.m_iLTypeOn}) EXPECT_EQ(w != 0, c.selOn != 0);
        f.ckDetectDispFilter();
        for (int w : {f.m_iKindOn, f.m_iColorOn, f.m_iPenOn, f.m_iLTypeOn}) EXPECT_EQ(w != 0, c.dispOn != 0);
    }
    // Selection status: each switch alone turns it on.
    BYTE F::*switches[] = {&F::m_byLayerOn, &F::m_byGroupOn, &F::m_byMarkup, &F::m_byBlanked};
    for (BYTE F::*sw : switches) {
        F f;
        f.*sw = 1;
        EXPECT_EQ(f.ckGetFilterSelStatus(), 1);
    }
    F f;
    f.m_bySymbSub = 0;
    EXPECT_EQ(f.ckGetFilterSelStatus(), 1);
    f.ckCheckDispAllOFF();
    EXPECT_EQ(f.m_iKindOn & f.m_iColorOn & f.m_iPenOn & f.m_iLTypeOn, -1);
    F d;
    d.ckInit(1);
    d.ckDetectDispFilter();
    d.m_byLayerOn = 1;
    EXPECT_EQ(d.ckGetFilterDispStatus(), 0);
    d.m_iPenOn = 1;
    EXPECT_EQ(d.ckGetFilterDispStatus(), 1);
}

TEST(FilterRecord, KindTableAndAttributeClasses) {
    // Every code with a kind flag, by position; every other code has none.
    const std::vector<std::vector<int>> byPos = {
        {1}, {2}, {3}, {4}, {5}, {6}, {7}, {9, 58}, {10}, {54}, {12}, {13}, {14}, {15}, {16}, {17}, {18}, {19}, {20}, {71},
        {21}, {22}, {23, 56}, {24, 57}, {26}, {49}, {27}, {29}, {28}, {44}, {45}, {70}, {46}, {48}, {55}, {60}, {61},
        {62}, {99}};
    ASSERT_EQ(byPos.size(), size_t(F::kKindCn));
    std::vector<int> pos(300, -1);
    for (size_t k = 0; k < byPos.size(); ++k)
        for (int t : byPos[k]) pos[size_t(t)] = int(k);
    for (int t = -2; t < 300; ++t) EXPECT_EQ(F::s_ckKindIndex(t), t < 0 ? -1 : pos[size_t(t)]) << t;

    struct Class {
        int bits;
        std::vector<int> types;
    } classes[] = {
        {F::CHK_COLOR | F::CHK_PEN | F::CHK_LTYPE, {1, 3, 4, 5, 6, 9, 30, 46, 49, 54, 58}},
        {F::CHK_SECOND | F::CHK_COLOR | F::CHK_PEN | F::CHK_LTYPE, {7}},
        {F::CHK_COLOR | F::CHK_PEN, {10, 21, 26, 61}},
        {F::CHK_SECOND | F::CHK_COLOR | F::CHK_PEN, {12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 23, 24, 41, 56, 57, 60, 62, 71}},
        {F::CHK_COLOR, {2, 28, 29, 44, 45, 55, 70}},
    };
    std::vector<int> bits(300, 0);
    for (const Class& c : classes)
        for (int t : c.types) bits[size_t(t)] = c.bits;
    for (int t = 0; t < 300; ++t) EXPECT_EQ(F::_ckIsEntChkType(t), bits[size_t(t)]) << t;

    // Group setters and queries.
    struct Group {
        void (F::*set)(int);
        int (F::*query)() const;
        std::vector<int> types;
    } groups[] = {
        {&F::ckSetCircArc, &F::ckIsOnCircArc, {3, 4}},
        {&F::ckSetOvalEarc, &F::ckIsOnOvalEarc, {5, 6}},
        {&F::ckSetText, &F::ckIsOnText, {10, 54}},
        {&F::ckSetDim, &F::ckIsOnDim, {12, 13, 14, 15, 16, 17, 18, 19, 20, 71}},
        {&F::ckSetPointer, &F::ckIsOnPointer, {21, 22, 23, 24, 56, 57}},
        {&F::ckSetMeasureDim, &F::ckIsOnMeasureDim, {44, 45, 70}},
        {&F::ckSetTlrDtm, &F::ckIsOnTlrDtm, {60, 61, 62}},
    };
    for (const Group& g : groups) {
        F f;
        (f.*g.set)(7);
        EXPECT_EQ((f.*g.query)(), 1);
        int on = 0;
        for (int t = 0; t < 300; ++t) on += f._ckIsEntSelcON(t);
        int expect = 0;
        for (int t : g.types) expect += f._ckIsEntDispON(t);
        EXPECT_EQ(expect, int(g.types.size()));
        EXPECT_EQ(on, int(g.types.size()));
        (f.*g.set)(0);
        EXPECT_EQ((f.*g.query)(), 0);
    }
    F f;
    f.ckSetTlrDtm(0x102);
    EXPECT_EQ(f.m_byKind[F::K_TOLER], 2); // the low byte itself
    f.ckSetOrderAble(1);
    for (int t : {1, 2, 3, 4, 5, 6, 7, 9, 26, 49, 27, 29, 28, 48, 55, 99}) EXPECT_EQ(f._ckIsEntDispON(t), 1) << t;
    for (int t : {10, 12, 21, 44, 46, 60}) EXPECT_EQ(f._ckIsEntDispON(t), t == 60) << t;
}

TEST(FilterRecord, SelectionTest) {
    F f;
    f.ckInit(0);
    auto line = ent(1, 5, 2, 3);
    EXPECT_EQ(f.ckIsEntSelcON(line.get()), 1); // nothing restricts
    // Markup only / blanked only select exactly one side.
    auto markup = ent(1, 5, 2, 3, _CZlEntAttr::MARKUP);
    auto blanked = ent(1, 5, 2, 3, _CZlEntAttr::BLANKED);
    EXPECT_EQ(f.ckIsEntSelcON(markup.get()), 0);
    EXPECT_EQ(f.ckIsEntSelcON(blanked.get()), 0);
    f.m_byMarkup = 1;
    EXPECT_EQ(f.ckIsEntSelcON(markup.get()), 1);
    EXPECT_EQ(f.ckIsEntSelcON(line.get()), 0);
    f.m_byMarkup = 0;
    f.m_byBlanked = 1;
    EXPECT_EQ(f.ckIsEntSelcON(blanked.get()), 1);
    EXPECT_EQ(f.ckIsEntSelcON(line.get()), 0);
    f.m_byBlanked = 0;
    // Group filter: the bit of the group number.
    f.m_byGroupOn = 1;
    f.m_wGroup = 3;
    line->m_wGroup = 0x4;
    EXPECT_EQ(f.ckIsEntSelcON(line.get()), 1);
    line->m_wGroup = 0x3;
    EXPECT_EQ(f.ckIsEntSelcON(line.get()), 0);
    f.m_wGroup = 0; // no group: nothing passes
    EXPECT_EQ(f.ckIsEntSelcON(line.get()), 0);
    f.m_byGroupOn = 0;

    // While a colour is wanted, construction lines and kinds without a colour never pass.
    f.m_byColor[4] = 1; // colour 5
    f.ckDetectSelcFilter();
    ASSERT_TRUE(f.m_iColorOn && !f.m_iKindOn);
    auto cline = ent(1, 5, 2, 3, _CZlEntAttr::CLINE);
    EXPECT_EQ(f.ckIsEntSelcON(line.get()), 1);
    EXPECT_EQ(f.ckIsEntSelcON(cline.get()), 0);
    for (int type : {27, 99, 48, 25, 11, 8, 53})
        EXPECT_EQ(f.ckIsEntSelcON(ent(type, 5).get()), 0) << type;
    for (int type : {2, 7, 10, 12, 28, 55, 61}) EXPECT_EQ(f.ckIsEntSelcON(ent(type, 5).get()), 1) << type;
    EXPECT_EQ(f.ckIsEntSelcON(ent(1, 6).get()), 0);
    // The second colour takes no part.
    auto hole = ent(7, 6);
    hole->m_mcColor2 = MCOLOR(5);
    EXPECT_EQ(f.ckIsEntSelcON(hole.get()), 0);

    // Pens and line types: kinds without them fail.
    F p;
    p.m_byPen[1] = 1;   // pen 2
    p.m_byLType[2] = 1; // line type 3
    p.ckDetectSelcFilter();
    EXPECT_EQ(p.ckIsEntSelcON(ent(1, 9, 2, 3).get()), 1);
    EXPECT_EQ(p.ckIsEntSelcON(ent(1, 9, 2, 4).get()), 0);
    EXPECT_EQ(p.ckIsEntSelcON(ent(1, 9, 1, 3).get()), 0);
    EXPECT_EQ(p.ckIsEntSelcON(ent(10, 9, 2, 3).get()), 0); // texts have no line type
    EXPECT_EQ(p.ckIsEntSelcON(ent(1, 9, 2, 3, _CZlEntAttr::CLINE).get()), 0);

    // Kinds: a block made from a symbol is looked up as a symbol.
    F k;
    k.m_byKind[F::K_SYMB] = 1;
    k.ckDetectSelcFilter();
    EXPECT_EQ(k.ckIsEntSelcON(blockFrom(1).get()), 1);
    EXPECT_EQ(k.ckIsEntSelcON(blockFrom(0).get()), 0);
    EXPECT_EQ(k.ckIsEntSelcON(ent(27).get()), 1);
    k.m_byKind[F::K_SYMB] = 0;
    k.m_byKind[F::K_BLOCK] = 1;
    EXPECT_EQ(k.ckIsEntSelcON(blockFrom(1).get()), 0);
    EXPECT_EQ(k.ckIsEntSelcON(blockFrom(0).get()), 1);
    // Codes without a flag never pass while kinds restrict.
    for (int type : {8, 11, 25, 30, 53}) EXPECT_EQ(k.ckIsEntSelcON(ent(type).get()), 0) << type;
}

TEST(FilterRecord, DisplayTest) {
    auto shownBy = [](const F& f, CZlEnt* e) { return f.ckIsEntDispON(e); };
    F f;
    f.ckInit(1);
    f.ckDetectDispFilter();
    // Construction lines: their byte alone decides; colours never hide them.
    auto cline = ent(1, 5, 2, 3, _CZlEntAttr::CLINE);
    f.m_byColor[4] = 0;
    f.m_byPen[1] = 0;
    f.m_byLType[2] = 0;
    f.ckDetectDispFilter();
    EXPECT_EQ(shownBy(f, cline.get()), 1);
    EXPECT_EQ(shownBy(f, ent(1, 5).get()), 0);
    EXPECT_EQ(shownBy(f, ent(1, 6, 2).get()), 0);
    EXPECT_EQ(shownBy(f, ent(1, 6, 3, 3).get()), 0);
    EXPECT_EQ(shownBy(f, ent(1, 6, 3, 4).get()), 1);
    EXPECT_EQ(shownBy(f, ent(10, 6, 3, 3).get()), 1); // no line type on texts
    EXPECT_EQ(shownBy(f, ent(27, 5, 2, 3).get()), 1); // no attribute class
    f.m_byCLine = 0;
    EXPECT_EQ(shownBy(f, cline.get()), 0);
    f.m_byCLine = 1;

    // Second colour and pen as alternatives of holes and annotations only.
    for (int type : {7, 12, 23, 1}) {
        auto e = ent(type, 5, 2, 1);
        e->m_mcColor2 = MCOLOR(6);
        e->m_byPen2 = 3;
        EXPECT_EQ(shownBy(f, e.get()), type != 1) << type;
    }
    // Tolerance frames, datums and parts lists: by the colours they report.
    for (int type : {60, 62, 46}) {
        auto e = ent(type, 5, 3, 3);
        e->m_twoColors = true;
        e->m_mcColor2 = MCOLOR(7);
        EXPECT_EQ(shownBy(f, e.get()), 1) << type; // colour 7 passes; no line-type test
        e->m_mcColor2 = MCOLOR(5);
        EXPECT_EQ(shownBy(f, e.get()), 0) << type;
        e->m_mcColor2 = MCOLOR(7);
        e->m_byPen1 = 2;
        e->m_byPen2 = 2;
        EXPECT_EQ(shownBy(f, e.get()), 0) << type;
    }

    // Kinds: a block made from a symbol shows with either the block or the symbol flag.
    F k;
    k.ckInit(1);
    struct Case {
        BYTE symb, block;
        int fromSymb, plain;
    } cases[] = {{1, 1, 1, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        k.m_byKind[F::K_SYMB] = c.symb;
        k.m_byKind[F::K_BLOCK] = c.block;
        k.ckDetectDispFilter();
        EXPECT_EQ(shownBy(k, blockFrom(1).get()), c.fromSymb) << int(c.symb) << int(c.block);
        EXPECT_EQ(shownBy(k, blockFrom(0).get()), c.plain) << int(c.symb) << int(c.block);
    }
    k.ckInit(1);
    k.m_byKind[F::K_LINE] = 0;
    k.ckDetectDispFilter();
    EXPECT_EQ(shownBy(k, ent(1).get()), 0);
    EXPECT_EQ(shownBy(k, ent(3).get()), 1);
    for (int type : {8, 11, 25, 30}) EXPECT_EQ(shownBy(k, ent(type).get()), 0) << type;
}

TEST(FilterProp, CheckedEntriesDecideWhichPropertiesPass) {
    _CZlFilterProp f;
    EXPECT_EQ(f.ckAddSFilterProp(nullptr, u"x"), 0);
    EXPECT_EQ(f.ckAddSFilterProp(u"", u"x"), 0);
    // The drawing's pairs, none checked.
    f.m_keys = QStringList{"A", "A", "B"};
    f.m_values = QStringList{"", "1", "2"};
    CZlProp p;
    p.ckAddItem(u"A", u"7");
    EXPECT_EQ(f.ckIsEnableProp(p), 0);
    // Checking (A, x) takes the unchecked any-value entry of A: every value of A passes.
    EXPECT_EQ(f.ckAddSFilterProp(u"A", u"x"), 1);
    EXPECT_EQ(f.m_checked, std::vector<int32_t>{0});
    EXPECT_EQ(f.ckIsEnableProp(p), 1);
    EXPECT_EQ(f.ckAddSFilterProp(u"A", u"1"), 1); // already passes: nothing changes
    EXPECT_EQ(f.m_checked, std::vector<int32_t>{0});
    // A value of B: the matching entry; another value is appended.
    EXPECT_EQ(f.ckAddSFilterProp(u"B", u"2"), 1);
    EXPECT_EQ(f.ckAddSFilterProp(u"B", u"3"), 1);
    EXPECT_EQ(f.m_checked, (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(f.m_keys, (QStringList{"A", "A", "B", "B"}));
    EXPECT_EQ(f.m_values, (QStringList{"", "1", "2", "3"}));
    EXPECT_EQ(f.ckGetChkedPropCn(), 3);
    struct Case {
        const char16_t *name, *value;
        int pass;
    } cases[] = {{u"A", u"", 1}, {u"B", u"2", 1}, {u"B", u"3", 1}, {u"B", u"4", 0}, {u"b", u"2", 0}, {u"C", u"2", 0}};
    for (const Case& c : cases) {
        CZlProp q;
        q.ckAddItem(u"other", u"2");
        q.ckAddItem(c.name, c.value);
        EXPECT_EQ(f.ckIsEnableProp(q), c.pass) << QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(f.ckIsEnablePropItem(*q.ckGetItemI(1)), c.pass);
    }
    EXPECT_EQ(f.ckIsEnableProp(CZlProp()), 0);
    // Any value for a new name; copies are whole.
    _CZlFilterProp g;
    EXPECT_EQ(g.ckAddSFilterProp(u"N", nullptr), 1);
    EXPECT_EQ(g.m_values, QStringList{""});
    g.ckCopy(f);
    EXPECT_EQ(g.m_keys, f.m_keys);
    EXPECT_EQ(g.m_checked, f.m_checked);
    // A checked index beyond the lists is ignored.
    g.m_checked.push_back(99);
    EXPECT_EQ(g.ckIsEnableProp(p), 1);
    g.ckEmpty();
    EXPECT_EQ(g.ckGetChkedPropCn(), 0);
}
