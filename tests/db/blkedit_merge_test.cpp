// Joining touching curves of the selection, with the key entity (first selected) keeping its
// place and attributes; members of different symbols stay apart.

#include "tests/db/attrchg_support.h"

#include "db/special/symb.h"
#include "db/text/baln2.h"
#include "db/text/marker2.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tvtest;

CZlLine* segMerge(double x0, double y0, double x1, double y1, WORD layer, BYTE symb = 0) {
    auto* l = new CZlLine(_CZlEntAttr(), {x0, y0}, {x1, y1});
    l->m_wLayer = layer;
    l->m_bySymb = symb;
    return l;
}

void selectMerge(CZlEntGrp& g, std::initializer_list<int> order) {
    for (CZlEnt* e : g.theEntAr())
        e->_ckSelOff();
    g.ckReBuildGrpCnAr(1);
    for (int i : order)
        g.ckIncSel(i);
}

// Three collinear pieces given out of order join into one line, whatever the scale; the
// first selected entity keeps its slot and layer; undo gives the pieces back.
TEST(Merge, CollinearPiecesJoinAtTheKey) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        g.ckInc(segMerge(2 * s, 0, 3 * s, 0, 1), 1, 0, nullptr);
        g.ckInc(segMerge(0, 5 * s, s, 6 * s, 9), 1, 0, nullptr); // apart
        g.ckInc(segMerge(0, 0, s, 0, 2), 1, 0, nullptr);
        g.ckInc(segMerge(s, 0, 2 * s, 0, 3), 1, 0, nullptr);
        selectMerge(g, {2, 0, 1, 3});
        EXPECT_EQ(g.ckIsEnableMerge(), 1);
        ASSERT_EQ(g.ckCmdMerge(0, 0), 1);
        ASSERT_EQ(g.ckGetEntCn(), 2);
        auto* joined = lineAt(g, 1);
        ASSERT_NE(joined, nullptr);
        EXPECT_EQ(joined->m_wLayer, 2) << "the key's attributes";
        const double lo = std::min(joined->vt[0].x, joined->vt[1].x);
        const double hi = std::max(joined->vt[0].x, joined->vt[1].x);
        EXPECT_NEAR(lo, 0.0, 1e-9 * s);
        EXPECT_NEAR(hi, 3 * s, 1e-9 * s);
        EXPECT_EQ(lineAt(g, 0)->m_wLayer, 9);
        USHORT type = 0;
        ASSERT_TRUE(db.ckOnEditUndo(type));
        ASSERT_EQ(g.ckGetEntCn(), 4);
        EXPECT_EQ(lineAt(g, 2)->m_wLayer, 2);
        EXPECT_EQ(lineAt(g, 3)->vt[1].x, 2 * s);
        ASSERT_TRUE(db.ckOnEditRedo(type));
        EXPECT_EQ(g.ckGetEntCn(), 2);
        EXPECT_EQ(consistencyFault(&g), "");
    }
}

// Members of two symbols never join, though they touch; members of one symbol do.
TEST(Merge, MembersOfDifferentSymbolsStayApart) {
    for (bool sameSymbol : {false, true}) {
        SCOPED_TRACE(sameSymbol ? "one symbol" : "two symbols");
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        g.ckInc(new CZlSymb(), 1, 0, nullptr);
        g.ckInc(segMerge(0, 0, 1, 0, 1, 1), 1, 0, nullptr);
        if (!sameSymbol) g.ckInc(new CZlSymb(), 1, 0, nullptr);
        g.ckInc(segMerge(1, 0, 2, 0, 1, 1), 1, 0, nullptr);
        const int second = sameSymbol ? 2 : 3;
        selectMerge(g, {1, second});
        EXPECT_EQ(g.ckIsEnableMerge(), 1) << "two members";
        const int n = g.ckGetEntCn();
        EXPECT_EQ(g.ckCmdMerge(0, 0), sameSymbol ? 1 : 0);
        EXPECT_EQ(g.ckGetEntCn(), sameSymbol ? n - 1 : n);
        EXPECT_EQ(db.ckGetCmdCn() > 0, sameSymbol);
        if (sameSymbol) {
            EXPECT_EQ(g.ckGetEntAt(1)->m_bySymb, 1) << "the joined line stays a member";
        }
        EXPECT_EQ(g.ckGetSelCn(), sameSymbol ? 1 : 0);
    }
}

TEST(Merge, EnableAndNothingToJoin) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(segMerge(0, 0, 1, 0, 1), 1, 0, nullptr);
    g.ckInc(segMerge(0, 1, 1, 1, 1), 1, 0, nullptr); // parallel, apart
    auto* cl = segMerge(1, 0, 2, 0, 1);
    cl->m_wFlag |= _CZlEntAttr::CLINE;
    g.ckInc(cl, 1, 0, nullptr);
    g.ckInc(segMerge(5, 5, 6, 6, 1, 1), 1, 0, nullptr); // a member on its own
    selectMerge(g, {0});
    EXPECT_EQ(g.ckIsEnableMerge(), 0) << "one line";
    selectMerge(g, {0, 2});
    EXPECT_EQ(g.ckIsEnableMerge(), 0) << "a construction line does not count";
    selectMerge(g, {0, 3});
    EXPECT_EQ(g.ckIsEnableMerge(), 0) << "a member and a non-member are counted apart";
    selectMerge(g, {0, 1});
    EXPECT_EQ(g.ckIsEnableMerge(), 1);
    EXPECT_EQ(g.ckCmdMerge(0, 0), 0) << "nothing touches";
    EXPECT_EQ(g.ckGetSelCn(), 0) << "the selection is dropped";
    EXPECT_EQ(g.ckGetEntCn(), 4);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    // With the attribute flag, lines of different layers stay apart.
    g.ckInc(segMerge(1, 1, 2, 1, 7), 1, 0, nullptr);
    selectMerge(g, {1, 4});
    EXPECT_EQ(g.ckCmdMerge(0, 1), 0);
    selectMerge(g, {1, 4});
    EXPECT_EQ(g.ckCmdMerge(0, 0), 1);
}

// Balloons add their pieces and two records, markers their pieces and one, a text with the
// separate-piece character one more; entities written unchanged for newer targets add none.
TEST(Merge, BalloonAndMarkerRecordCount) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    auto* b = new CZlBaln();
    auto* b2 = new CZlBaln2();
    b2->m_str = QStringLiteral("A") + QChar(char16_t(0xE084));
    auto* m = new CZlMarker();
    auto* m2 = new CZlMarker2();
    for (CZlEnt* e : std::initializer_list<CZlEnt*>{b, segMerge(0, 0, 1, 1, 1), b2, m, m2})
        g.ckInc(e, 1, 0, nullptr);
    const int pb = b->_ckGetMarkDrawSub(nullptr, 1.0);
    const int pb2 = b2->_ckGetMarkDrawSub(nullptr, 1.0);
    const int pm = m->_ckGetMarkDrawSub(nullptr, 1.0);
    const int pm2 = m2->_ckGetMarkDrawSub(nullptr, 1.0);
    const int all = (pb + 2) + (pb2 + 3) + (pm + 1) + (pm2 + 1);
    for (int rev : {4, 8}) {
        db.m_iRevTarget = rev;
        EXPECT_EQ(db.ckGetDTxPnt2SymbCn(0), all) << "revision " << rev;
    }
    db.m_iRevTarget = 20;
    int newer = 0;
    if (!b->ckIsCompatible() && !b->ckIsSlotType()) newer += pb + 2;
    if (!b2->ckIsCompatible() && !b2->ckIsSlotType()) newer += pb2 + 3;
    if (!m->ckIsCompatible() && !m->ckIsSlotType()) newer += pm + 1;
    if (!m2->ckIsCompatible() && !m2->ckIsSlotType()) newer += pm2 + 1;
    EXPECT_EQ(db.ckGetDTxPnt2SymbCn(0), newer);
    // Writing the selection only: the selected balloon with the special character.
    db.m_iRevTarget = 8;
    db.m_bSelOnly = 1;
    selectMerge(g, {2});
    EXPECT_EQ(db.ckGetDTxPnt2SymbCn(0), pb2 + 3);
    selectMerge(g, {1});
    EXPECT_EQ(db.ckGetDTxPnt2SymbCn(0), 0);
}

} // namespace
