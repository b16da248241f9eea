// Object and entity bases: selection, transforms through the object interface, copies,
// optional parts, grips, figures and their trimmed pieces, pieces of composite curves.

#include "tests/db/core_test_ents.h"

#include "db/core/base.h"
#include "db/core/ppp_tbl.h"
#include "db/core/prop.h"
#include "db/geom/sub_grp.h"
#include "db/geom/trans.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using tvtest::LinePiece;
using tvtest::PtEnt;

namespace {

std::unique_ptr<CZlPppTbl> table(std::initializer_list<_CZlPpp> items) {
    auto t = std::make_unique<CZlPppTbl>();
    for (const _CZlPpp& i : items) t->ckIns(t->ckGetCn(), i);
    return t;
}

std::unique_ptr<CZlSubGrp> pieces(int n) {
    auto g = std::make_unique<CZlSubGrp>();
    g->ckInit(n);
    for (int i = 0; i < n; ++i) g->ckSet(USHORT(i), new LinePiece({double(i), 0}, {double(i + 1), 0}));
    return g;
}

} // namespace

TEST(Entity, SelectionFlagsAndMask) {
    PtEnt e;
    EXPECT_EQ(e.ckSelOn(), 1);
    EXPECT_EQ(e.ckIsSelected(), 1);
    EXPECT_EQ(e.ckSelOn(), 0);
    EXPECT_EQ(e.ckSelOff(), 1);
    EXPECT_EQ(e.ckSelOff(), 0);
    e.ckSetAttr(_CZlEntAttr::SELMASK);
    EXPECT_EQ(e.ckSelOn(), 1); // reports a change although the mask kept the flag clear
    EXPECT_EQ(e.ckIsSelected(), 0);
    EXPECT_EQ(e.IsSelMasked(), 1);
}

TEST(Entity, TransformThroughTheObjectMatchesThePointTransform) {
    // Mirrors are made of rotations and a horizontal mirror; the parts go in the order mirror,
    // scale, rotate, move. Both axis mirrors together are a point reflection.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-100, 100);
    std::uniform_real_distribution<double> ang(-std::numbers::pi, std::numbers::pi);
    for (int round = 0; round < 300; ++round) {
        const double a = ang(rng);
        const double m = ang(rng);
        CKTrans t;
        const int kind = round % 4;
        if (kind == 0) t.ckInitAs({u(rng), u(rng)}, {u(rng), u(rng)}, std::sin(a), std::cos(a), 0.5 + std::fabs(u(rng)) / 50, 1, 1);
        else if (kind == 1) t.ckInitAs({u(rng), u(rng)}, {u(rng), u(rng)}, std::sin(a), std::cos(a), 2, round % 3 == 0, 0);
        else if (kind == 2) t.ckInitAsMirror(tagDVT2D{u(rng), u(rng)}, std::sin(m), std::cos(m));
        else t.ckInitAs({u(rng), u(rng)}, {u(rng), u(rng)}, std::sin(a), std::cos(a), 3, 0, 1);
        PtEnt e;
        e.m_pt = {u(rng), u(rng)};
        tagDVT2D expect = e.m_pt;
        t.ckTransVt(expect);
        e.ckTrans(t, nullptr);
        EXPECT_NEAR(e.m_pt.x, expect.x, 1e-9) << "round " << round;
        EXPECT_NEAR(e.m_pt.y, expect.y, 1e-9) << "round " << round;
    }
    PtEnt p;
    p.m_pt = {3, 4};
    CKTrans both;
    both.ckInitAsMirror(tagDVT2D{1, 1}, 1, 1);
    p.ckTrans(both, nullptr);
    EXPECT_NEAR(p.m_pt.x, -1, 1e-12);
    EXPECT_NEAR(p.m_pt.y, -2, 1e-12);
}

TEST(Entity, CopiesAreDeepAndDupFamilyChoosesParts) {
    PtEnt a;
    a.m_pProp = std::make_unique<CZlProp>();
    a.m_pProp->ckExSet(0, ZlPropItem{u"name", u"value"});
    a.m_pPppTbl = table({{0, 607, 5}, {0, 608, 6}});
    a.m_byOpt = CZlEnt::OPT_PROP | CZlEnt::OPT_PPP;
    {
        PtEnt b(a);
        PtEnt c;
        c = b;
        const PtEnt& self = c;
        c = self; // self-assignment keeps the parts
        ASSERT_NE(c.m_pPppTbl, nullptr);
        EXPECT_EQ(c.m_pPppTbl->ckGetCn(), 2);
        b.m_pPppTbl->ckDel(0);
        EXPECT_EQ(a.m_pPppTbl->ckGetCn(), 2);
        EXPECT_NE(b.m_pProp.get(), a.m_pProp.get());
    } // b and c free their own parts here
    EXPECT_EQ(a.ckGetPropCn(), 1);

    // ckDup of the test class keeps the properties only; ckDupZlEnt adds the table.
    std::unique_ptr<CZlEnt, CKObjZilDel> d(static_cast<CZlEnt*>(a.ckDup(nullptr)));
    EXPECT_EQ(d->m_pPppTbl, nullptr);
    EXPECT_EQ(d->m_byOpt, CZlEnt::OPT_PROP);
    std::unique_ptr<CZlEnt, CKObjZilDel> z(a.ckDupZlEnt(nullptr));
    ASSERT_NE(z->m_pPppTbl, nullptr);
    EXPECT_NE(z->m_pPppTbl.get(), a.m_pPppTbl.get());
    EXPECT_EQ(z->m_pPppTbl->ckGetCn(), 2);
    a.m_pPppTbl.reset();
    std::unique_ptr<CZlEnt, CKObjZilDel> z2(a.ckDupZlEnt(nullptr));
    EXPECT_EQ(z2->m_byOpt, CZlEnt::OPT_PROP);

    PtEnt target;
    target.m_byOpt = CZlEnt::OPT_PROP | CZlEnt::OPT_PPP;
    target.m_pPppTbl = table({{0, 601, 1}});
    a._ckDupPropParam(&target, CZlEnt::OPT_PPP); // no properties asked for, no table to give
    EXPECT_EQ(target.m_pProp, nullptr);
    EXPECT_EQ(target.m_pPppTbl, nullptr);
    EXPECT_EQ(target.m_byOpt, 0);
}

TEST(Entity, ParameterPointTables) {
    PtEnt e;
    e.ckIncParamPnts(*table({{0, 607, 1}, {0, 608, 2}}));
    e.ckIncParamPnts(*table({{0, 609, 1}}));
    ASSERT_EQ(e.m_pPppTbl->ckGetCn(), 3);
    e.ckIncParamPnts(*e.m_pPppTbl); // its own table doubles
    EXPECT_EQ(e.m_pPppTbl->ckGetCn(), 6);
    e.ckRemoveParamPnts(1);
    ASSERT_EQ(e.m_pPppTbl->ckGetCn(), 2);
    EXPECT_EQ(e.m_pPppTbl->ckGetItemI(0)->m_dwParamID, 2u);
    e.ckRemoveParamPnts(2);
    EXPECT_EQ(e.m_pPppTbl, nullptr); // dropped when empty
    e.ckIncParamPnts(*table({{0, 607, 1}}));
    e.ckRemoveParamPnts(-1);
    EXPECT_EQ(e.m_pPppTbl, nullptr);
    CZlPppTbl out;
    EXPECT_EQ(e.ckGetParamPnts(1, out), 0);
}

TEST(Entity, ParameterPointExtent) {
    PtEnt e;
    e.m_knots = {{0, 0}, {10, 5}, {-3, 2}};
    _CZlPpp items[] = {{0, 603, 1}, {0, 608, 1}, {0, 700, 1}, {0, 900, 1}};
    CKDReg2D r;
    EXPECT_EQ(e.ckGetParamPntsReg2D(0, items, &r), 0);
    ASSERT_EQ(e.ckGetParamPntsReg2D(4, items, &r), 1);
    EXPECT_EQ(r.vmin.x, 0); // codes below 607 name feature point 0, 608 names point 1,
    EXPECT_EQ(r.vmax.x, 10); // codes out of reach or out of range name nothing
    EXPECT_EQ(r.vmax.y, 5);
}

TEST(Entity, ClonesAndMergeableAttributes) {
    PtEnt a, b;
    a.ckSetID(7);
    b.ckSetID(7);
    EXPECT_FALSE(a.ckIsClone(&b, 3)); // the class's own test says no
    EXPECT_EQ(a.ckIsClone(static_cast<const _CZlEntAttr&>(b)), 1);
    b.m_wFlag |= _CZlEntAttr::SELECTED; // other flags do not count
    EXPECT_TRUE(a._ckIsAttrMergeAble(&b));
    b.m_wLayer = 3;
    EXPECT_FALSE(a._ckIsAttrMergeAble(&b));
    a.m_wFlag |= _CZlEntAttr::CLINE;
    b.m_wFlag |= _CZlEntAttr::CLINE; // construction lines compare colour code and groups only
    EXPECT_TRUE(a._ckIsAttrMergeAble(&b));
    b.m_wGroup = 1;
    EXPECT_FALSE(a._ckIsAttrMergeAble(&b));
}

TEST(Entity, TerminalPointsAndGrips) {
    PtEnt e;
    e.m_knots = {{0, 0}, {4, 2}};
    EXPECT_EQ(e.ckGetTermVt(), e.m_knots.data());
    CKVt2DMNAr grips;
    EXPECT_EQ(e.czGetCtrlVt(grips), 3);
    EXPECT_EQ(grips[0].x, 2);
    EXPECT_EQ(grips[0].m, 2);
    EXPECT_EQ(grips[0].n, 0);
    EXPECT_EQ(grips[2].m, 1);
    EXPECT_EQ(grips[2].n, 2);
    e.m_knots.push_back({9, 9});
    EXPECT_EQ(e.ckGetTermVt(), nullptr);

    tagDVT2D to{1, 1};
    tvtest::GrpStub grp;
    EXPECT_EQ(e.czSetCtrlVt(grp, to, 2, 0), 1);
    EXPECT_EQ(e.m_knots[1].x, 1);
    EXPECT_EQ(e.czSetCtrlVt(grp, to, 4, 0), 0);
    e.m_knots.clear();
    e.m_pt = {5, 5};
    e.coInvalidate();
    to = {0, 0};
    EXPECT_EQ(e.czSetCtrlVt(grp, to, 0, 0), 1); // moves the extent's centre onto the point
    EXPECT_EQ(e.m_pt.x, 0);
    EXPECT_EQ(e.coIsValid(), 0);
}

TEST(Entity, ExtentsConstructionLinesAndSides) {
    PtEnt e;
    e.m_pt = {2, 3};
    CKDReg2D r(0, 0, 0, 0), rc(0, 0, 0, 0);
    EXPECT_EQ(e.coGetEntReg2D(&r, &rc, nullptr), 1u);
    EXPECT_EQ(r.vmin.x, 2);
    EXPECT_EQ(e.coIsValid(), 1);
    e.ckSetAttr(_CZlEntAttr::CLINE);
    e.m_pt = {8, 8};
    e.coInvalidate();
    EXPECT_EQ(e.coGetEntReg2D(&r, &rc, nullptr), 2u);
    EXPECT_EQ(rc.vmin.x, 8);
    EXPECT_EQ(r.vmin.x, 2);
    EXPECT_EQ(e.coIsSelPossible(), 1);
    e.ckSetAttr(0);
    EXPECT_EQ(e.coIsSelPossible(), 1); // no current database
    const tagDVT2D left{5, 1}, right{5, -1}, on{5, 0};
    EXPECT_EQ(e.ckGetRefDir(&left), -1);
    EXPECT_EQ(e.ckGetRefDir(&right), 1);
    EXPECT_EQ(e.ckGetRefDir(&on), 1);
}

TEST(Entity, SymbolWritingAndFlags) {
    PtEnt e;
    e.m_bySymb = 1;
    e.ckSetAttr(_CZlEntAttr::CLINE | _CZlEntAttr::MARKUP);
    EXPECT_EQ(e.ckIsSymbolized(), 1);
    BYTE symb = 0;
    USHORT flags = 0;
    e._ckWriteSymbPre(symb, flags);
    EXPECT_EQ(e.m_bySymb, 0);
    EXPECT_EQ(e.ckGetAttr(), _CZlEntAttr::MARKUP);
    e._ckWriteSymbPost(symb, flags);
    EXPECT_EQ(e.m_bySymb, 1);
    EXPECT_EQ(e.ckGetAttr(), unsigned(_CZlEntAttr::CLINE | _CZlEntAttr::MARKUP));
    EXPECT_EQ(e._ckPopinReverse(), 1);
    EXPECT_EQ(e._ckPopinReverse(), 0);
}

TEST(Entity, TypeTests) {
    EXPECT_FALSE(CZlEnt::s_ckIsPrintAbleEnt(27));
    EXPECT_FALSE(CZlEnt::s_ckIsPrintAbleEnt(2));
    EXPECT_TRUE(CZlEnt::s_ckIsPrintAbleEnt(99));
    EXPECT_TRUE(CZlEnt::s_ckIsTangentable(6));
    EXPECT_FALSE(CZlEnt::s_ckIsTangentable(2));
    EXPECT_TRUE(CKObjZil::kIsClipTextEntity(10));
    EXPECT_TRUE(CKObjZil::kIsClipTextEntity(20));
    EXPECT_FALSE(CKObjZil::kIsClipTextEntity(21));
}

TEST(Entity, EmptyPtrArrayDestroysAndKeepsTheSize) {
    std::vector<CZlEnt*> ar{new PtEnt, nullptr, new PtEnt};
    CZlEnt::s_ckEmptyPtrAr(ar);
    ASSERT_EQ(ar.size(), 3u);
    EXPECT_EQ(ar[0], nullptr);
    EXPECT_EQ(ar[2], nullptr);
}

// The entity part of the oldest layout: symbol mark, the 16-byte attribute record (one-byte
// colours) and content flags; the reader first takes the record's length and discards it.
TEST(Entity, OldestLayoutRecordOfTheEntityPart) {
    PtEnt e;
    e.m_bySymb = 1;
    e.m_wLayer = 7;
    e.m_wGroup = 3;
    e.m_byLType = 2;
    CMemFile f;
    EXPECT_NO_THROW(e.ckWrite(&f));
    EXPECT_EQ(f.GetLength(), 18u);
    const UINT n = UINT(f.GetLength());
    std::vector<BYTE> rec(n + 2, 0);
    rec[0] = 0xFF; // the length, whatever it says, is not used
    f.SeekToBegin();
    ASSERT_EQ(f.Read(rec.data() + 2, n), n);
    for (UINT keep : {n + 2, n + 1, 1u}) {
        CMemFile in(rec.data(), keep);
        PtEnt back;
        EXPECT_EQ(back.ckRead(&in), keep == n + 2 ? 1 : 0) << keep;
        if (keep != n + 2) continue;
        EXPECT_EQ(back.m_bySymb, 1);
        EXPECT_EQ(back.m_wLayer, 7);
        EXPECT_EQ(back.m_wGroup, 3);
        EXPECT_EQ(back.m_byLType, 2);
    }
    {
        // The current record's common header (symbol byte, attributes, content flags).
        CMemFile g;
        CArchive ar(&g, CArchive::store);
        EXPECT_NO_THROW(e.ckWriteZil(ar, 20));
        ar.Close();
        EXPECT_EQ(g.GetLength(), 28u);
    }
    CMemFile none;
    EXPECT_EQ(e.ckReadOldV(&none, nullptr), 1); // older records are accepted as they are
    EXPECT_EQ(e.ckDrawAttrA(nullptr, nullptr, 1), 0); // no drawing surface yet
}

TEST(Figure, TrimmedPieces) {
    PtEnt f;
    f.m_pTrimGrp = pieces(1);
    EXPECT_FALSE(f.IsTrimed()); // one piece is no trimming
    f.m_pTrimGrp = pieces(2);
    EXPECT_TRUE(f.IsTrimed());

    PtEnt copy(f);
    ASSERT_TRUE(copy.IsTrimed());
    EXPECT_NE(copy.m_pTrimGrp.get(), f.m_pTrimGrp.get());
    EXPECT_NE(copy.m_pTrimGrp->ckGetObj(0), f.m_pTrimGrp->ckGetObj(0));

    PtEnt other;
    other.m_pTrimGrp = pieces(3);
    f._coCopyTrimFig(&other);
    EXPECT_EQ(other.m_pTrimGrp->ckGetCn(), 2);

    const tagDVT2D base{0, 0};
    f.ckPrintRotate(&base, 1, 0, nullptr); // a quarter turn of the entity and of its pieces
    auto* p = static_cast<LinePiece*>(f.m_pTrimGrp->ckGetObj(1));
    EXPECT_NEAR(p->m_b.x, 0, 1e-12);
    EXPECT_NEAR(p->m_b.y, 2, 1e-12);
    EXPECT_EQ(f.coIsValid(), 1);

    f.m_wFlag |= _CZlEntAttr::POPIN;
    f.coInvalidate();
    EXPECT_EQ(f.m_pTrimGrp, nullptr);
    EXPECT_EQ(f.m_wFlag & _CZlEntAttr::POPIN, 0);
    EXPECT_EQ(f.coIsValid(), 0);
    f._coTrimFig(nullptr, 0, nullptr);
    EXPECT_EQ(f.m_pTrimGrp, nullptr);
}

TEST(Piece, BeltPointsChooseTheCrossingOnTheSide) {
    LinePiece up({0, 0}, {2, 4});
    tagDVT2D out[2] = {{-1, -1}, {-1, -1}};
    ASSERT_EQ(up._ckCalBeltVts(1, 3, 1, out), 1);
    EXPECT_EQ(out[0].x, 0.5);
    EXPECT_EQ(out[1].x, 1.5);
    EXPECT_EQ(up._ckCalBeltVts(1, 9, 1, out), 0); // no crossing at y = 9
    EXPECT_EQ(out[1].x, 1.5);
    EXPECT_EQ(up.isSubEnt(), 1);
    EXPECT_EQ(up.m_nIdx, -1);
    CKDReg2D r;
    EXPECT_EQ(up.ckGetReg2D(&r), 1);
    EXPECT_EQ(r.vmax.y, 4);
}

TEST(SubGrp, DupCopiesEveryPiece) {
    auto g = pieces(3);
    g->m_wFlags = 5;
    CZlSubGrp out;
    ASSERT_EQ(g->_ckDup(out), 1);
    EXPECT_EQ(out.ckGetCn(), 3);
    EXPECT_EQ(out.m_wFlags, 5);
    EXPECT_NE(out.ckGetObj(2), g->ckGetObj(2));
    out.ckEmpty();
    EXPECT_EQ(out.ckGetCn(), 0);
}
