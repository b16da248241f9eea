// Parameter-point tables: merge rules, the 16-bit limit, arrays of entries, extents and
// marks of the points, and damaged codes from files.

#include "tests/db/param_support.h"

#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/line.h"
#include "db/core/paint.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/geom/mvar.h"
#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"
#include "platform/file.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace paramtest;

namespace {

_CZlPpp pt(int code, DWORD id, int sub = 0) {
    return {WORD(sub), WORD(code), id};
}

TEST(PppTable, MergeRules) {
    struct Case {
        int remove, toggle;
        bool present;
        int count; // after the merge, from one point
    } cases[] = {{0, 0, true, 1}, {0, 0, false, 2}, {1, 0, true, 0}, {1, 0, false, 1},
                 {0, 1, true, 0}, {0, 1, false, 2}, {1, 1, true, 0}, {1, 1, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.remove << c.toggle << c.present);
        CZlPppTbl t;
        t.ckExInc(pt(607, 1));
        // Only the parameter id differs: the same point.
        EXPECT_EQ(t.ckExAppendItem(c.remove, c.present ? pt(607, 99) : pt(608, 1), 0, c.toggle), 1);
        EXPECT_EQ(t.ckGetCn(), c.count);
    }
    // Toggling twice restores.
    CZlPppTbl t;
    t.ckExInc(pt(607, 1));
    t.ckExInc(pt(608, 1));
    CZlPppTbl pick;
    pick.ckExInc(pt(608, 1));
    pick.ckExInc(pt(609, 1));
    t.ckExAppend(0, pick, 0, 1);
    ASSERT_EQ(t.ckGetCn(), 2);
    EXPECT_EQ(t.ckSeek(pt(609, 5)), 1);
    t.ckExAppend(0, pick, 0, 1);
    ASSERT_EQ(t.ckGetCn(), 2);
    EXPECT_EQ(t.ckSeek(pt(608, 0)), 1);
}

TEST(PppTable, TheSixtyFiveThousandFiveHundredThirtySixthPointIsRefused) {
    CZlPppTbl t;
    for (int i = 0; i < 0xFFFF; ++i)
        ASSERT_EQ(t.ckExInc(pt(607, DWORD(i))), 1);
    EXPECT_EQ(t.ckGetCn(), 0xFFFF);
    EXPECT_EQ(t.ckExInc(pt(607, 1)), 0);
    EXPECT_EQ(t.ckExAppendItem(0, pt(700, 1), 0, 0), 0);
    EXPECT_EQ(t.ckIns(0, pt(700, 1)), 0);
    CZlPppTbl one;
    one.ckExInc(pt(608, 1));
    EXPECT_EQ(t.ckAppendOther(one), 0);
    EXPECT_EQ(t.ckExAppend(0, one, 0, 0), 0);
    ASSERT_EQ(t.ckGetCn(), 0xFFFF);
    EXPECT_EQ(t.ckGetItemI(0xFFFE)->m_dwParamID, DWORD(0xFFFE));
    // The entity's append is refused the same way and keeps its table.
    CZlLine l({}, {0, 0}, {1, 0});
    l.m_pPppTbl = std::make_unique<CZlPppTbl>(t);
    l.ckIncParamPnts(one);
    EXPECT_EQ(l.m_pPppTbl->ckGetCn(), 0xFFFF);
    // Appending to itself doubles only while it fits.
    CZlPppTbl half;
    for (int i = 0; i < 0x8000; ++i)
        half.ckExInc(pt(607, 1));
    EXPECT_EQ(half.ckAppendOther(half), 0);
    EXPECT_EQ(half.ckGetCn(), 0x8000);
}

TEST(PppTable, ParameterQueries) {
    CZlPppTbl t;
    for (int i = 0; i < 6; ++i)
        t.ckExInc(pt(607 + i, DWORD(i % 2 ? 7 : 9)));
    EXPECT_EQ(t.ckGetParamCn(7), 3);
    CZlPppTbl out;
    out.ckExInc(pt(1, 1)); // replaced
    EXPECT_EQ(t.ckGetParamPnts(9, out), 3);
    ASSERT_EQ(out.ckGetCn(), 3);
    EXPECT_EQ(out.ckGetItemI(1)->m_wPntCode, 609);
    EXPECT_EQ(t.ckRemoveParamPnts(9), 3);
    EXPECT_EQ(t.ckGetItemI(0)->m_wPntCode, 608);
    EXPECT_EQ(t.ckGetItemI(2)->m_wPntCode, 612);
    t.ckShiftParamID(-2);
    EXPECT_EQ(t.ckGetParamCn(5), 3);
    t.ckExSetParamID(1);
    EXPECT_EQ(t.ckGetParamCn(1), 3);
    EXPECT_FALSE(CZlPppTbl().ckDup());
    // Removing the last point of the entity frees its table.
    CZlLine l({}, {0, 0}, {1, 0});
    EXPECT_EQ(l.ckGetParamPnts(1, out), 0);
    l.ckIncParamPnts(t);
    ASSERT_TRUE(l.m_pPppTbl);
    l.ckRemoveParamPnts(1);
    EXPECT_FALSE(l.m_pPppTbl);
}

TEST(PppTable, SortAndRunsByPiece) {
    _CZlPpp items[] = {pt(607, 1, 3), pt(608, 1, 1), pt(609, 1, 3), pt(607, 1, 2), pt(610, 1, 1)};
    _CZlPpp::s_ckSort_wnSubEntInc(5, items);
    for (int i = 1; i < 5; ++i)
        EXPECT_LE(items[i - 1].m_wFlag, items[i].m_wFlag);
    EXPECT_EQ(_CZlPpp::s_ckGetSubPppCn(5, items, 2), 3);
    int next = -1;
    EXPECT_EQ(_CZlPpp::s_ckGetNextSubPpp(5, items, 0xFFFF, &next), 2);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(_CZlPpp::s_ckGetNextSubPpp(5, items, 1, &next), 1);
    EXPECT_EQ(next, 2);
    EXPECT_EQ(_CZlPpp::s_ckGetNextSubPpp(5, items, 3, &next), 0);
}

TEST(PppArray, EntriesMergeAndLeaveWhenEmpty) {
    CZlExPppTblAr ar;
    CZlPppTbl a, b;
    a.ckExInc(pt(607, 0));
    b.ckExInc(pt(608, 0));
    EXPECT_EQ(CZlExPppTbl::s_ckExInc(0, ar, 0, 0, 5, a), 1);
    EXPECT_EQ(CZlExPppTbl::s_ckExInc(0, ar, 0, 0, 2, b), 1);
    EXPECT_EQ(CZlExPppTbl::s_ckExInc(0, ar, 0, 0, 9, a), 1);
    EXPECT_EQ(CZlExPppTbl::s_ckExInc(0, ar, 0, 0, 5, a), 0); // already there
    EXPECT_EQ(CZlExPppTbl::s_ckExInc(1, ar, 0, 0, 7, a), 1); // nothing to remove, nothing added
    ASSERT_EQ(ar.size(), 3u);
    // Removing the only point of entity 5 drops its entry; the others keep their order.
    EXPECT_EQ(CZlExPppTbl::s_ckExInc(1, ar, 0, 0, 5, a), 1);
    std::vector<int> ents;
    EXPECT_EQ(CZlExPppTbl::s_ckGetEntAr(ar, ents), 2);
    EXPECT_EQ(ents, (std::vector<int>{2, 9}));
    CZlExPppTbl::s_ckExSetParamID(ar, 44);
    EXPECT_EQ(ar[1]->m_tbl.ckGetItemI(0)->m_dwParamID, 44u);
    CZlExPppTblAr copy;
    CZlExPppTbl::s_ckCopyPtrAr(copy, ar);
    CZlExPppTbl::s_ckEmptyPtrAr(ar);
    EXPECT_TRUE(ar.empty());
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0]->m_iEnt, 2);
}

// ---- points on entities ----

class PppGroup : public ParamDb {
protected:
    CKDReg2D extentOf(CZlEnt& e, std::vector<_CZlPpp> items) {
        CKDReg2D r;
        e.ckGetParamPntsReg2D(int(items.size()), items.data(), &r);
        return r;
    }
};

TEST_F(PppGroup, ExtentsFollowTheCodes) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        CZlLine l({}, {0, 0}, {10 * s, 5 * s});
        struct Case {
            int code;
            double x0, x1; // extent in x
        } cases[] = {{607, 0, 0},   {608, 10, 10}, {609, 0, 0},  {610, 10, 10}, {611, 0, 0},
                     {612, 10, 10}, {613, 0, 10},  {614, 0, 10}, {601, 10, 10}};
        for (const Case& c : cases) {
            const CKDReg2D r = extentOf(l, {pt(c.code, 1)});
            EXPECT_DOUBLE_EQ(r.vmin.x, c.x0 * s) << c.code;
            EXPECT_DOUBLE_EQ(r.vmax.x, c.x1 * s) << c.code;
        }
        // A circle counts whole for any of its points.
        CZlCirc c({s, s}, 2 * s);
        c.ckCalReg2D(nullptr, nullptr);
        const CKDReg2D rc = extentOf(c, {pt(607, 1)});
        EXPECT_NEAR(rc.vmin.x, -s, 1e-12 * s);
        EXPECT_NEAR(rc.vmax.y, 3 * s, 1e-12 * s);
        // A length parameter: 603 point 0, 606 + j point j, past its points point 0.
        Own<CZlParaml> p(makeLength({0, 0}, {10 * s, 0}, 4 * s, "L", 1, 1));
        const CKDReg2D r3 = extentOf(*p, {pt(603, 1)});
        EXPECT_DOUBLE_EQ(r3.vmin.x, 5 * s);
        const CKDReg2D r10 = extentOf(*p, {pt(610, 1)});
        EXPECT_DOUBLE_EQ(r10.vmin.x, 10 * s); // point 4
        const CKDReg2D r12 = extentOf(*p, {pt(612, 1)});
        EXPECT_DOUBLE_EQ(r12.vmin.x, 5 * s); // point 0 again
    }
}

TEST_F(PppGroup, DamagedCodesAreSkippedAndDroppedOnRead) {
    // A line offers 607-614 only; a circle five points; a piece number past the curve nothing.
    CZlLine l({}, {0, 0}, {10, 0});
    EXPECT_EQ(zlppp::isValidParamPnt(&l, pt(614, 1)), 1);
    EXPECT_EQ(zlppp::isValidParamPnt(&l, pt(615, 1)), 0);
    EXPECT_EQ(zlppp::isValidParamPnt(&l, pt(820, 1)), 0);
    EXPECT_EQ(zlppp::isValidParamPnt(&l, pt(509, 1)), 1); // not a point code: passed over
    // A line has no curve: a piece number is passed over, not taken as damage.
    EXPECT_EQ(zlppp::isValidParamPnt(&l, pt(607, 1, 3)), 1);
    CZlCirc c({0, 0}, 1);
    EXPECT_EQ(zlppp::isValidParamPnt(&c, pt(611, 1)), 1);
    EXPECT_EQ(zlppp::isValidParamPnt(&c, pt(612, 1)), 0);
    // Pieces of a curve: a line piece and a circle piece.
    CZlPaint paint;
    paint.theSubGrp().ckStackLine(0, {0, 0}, {4, 0}, 0);
    paint.theSubGrp().ckStackCircle(1, {10, 0}, 2, 0);
    EXPECT_EQ(zlppp::isValidParamPnt(&paint, pt(608, 1, 1)), 1);
    EXPECT_EQ(zlppp::isValidParamPnt(&paint, pt(611, 1, 1)), 1); // a line piece's codes
    EXPECT_EQ(zlppp::isValidParamPnt(&paint, pt(615, 1, 1)), 0);
    EXPECT_EQ(zlppp::isValidParamPnt(&paint, pt(607, 1, 2)), 1);
    EXPECT_EQ(zlppp::isValidParamPnt(&paint, pt(607, 1, 3)), 0); // past the pieces
    EXPECT_EQ(zlppp::isValidParamPnt(&paint, pt(606, 1, 1)), 0); // pieces carry 607 on
    // The circle piece counts whole for its code 607.
    const CKDReg2D rp = extentOf(paint, {pt(607, 1, 2), pt(607, 1, 3), pt(608, 1, 1)});
    EXPECT_NEAR(rp.vmin.x, 4, 1e-12);
    EXPECT_NEAR(rp.vmax.x, 12, 1e-12);
    EXPECT_NEAR(rp.vmax.y, 2, 1e-12);
    // The extent and the marks pass over the bad ones.
    const CKDReg2D r = extentOf(l, {pt(650, 1), pt(607, 1), pt(820, 1)});
    EXPECT_EQ(r.vmin.x, 0);
    EXPECT_EQ(r.vmax.x, 0);
    // A table read from a file keeps only the points that exist; a table left empty goes.
    auto* line = new CZlLine({}, {0, 0}, {10, 0});
    line->m_pPppTbl = std::make_unique<CZlPppTbl>();
    for (int code : {607, 700, 608, 0x7FFF, 509})
        line->m_pPppTbl->ckExInc(pt(code, 3));
    auto* bad = new CZlLine({}, {0, 0}, {10, 0});
    bad->m_pPppTbl = std::make_unique<CZlPppTbl>();
    bad->m_pPppTbl->ckExInc(pt(650, 3));
    g()->ckInc(line, 1, 1, nullptr);
    g()->ckInc(bad, 1, 1, nullptr);
    plat::CMemFile f;
    for (CZlEnt* e : g()->theEntAr())
        g()->ckWriteZilRecord(&f, e, e->ckType(), 20, CZlEntGrp::ZIL_FILE);
    const QByteArray bytes = bytesOf(f);
    CZlBase other(1);
    plat::CMemFile in(reinterpret_cast<const BYTE*>(bytes.constData()), UINT(bytes.size()));
    int left = -1;
    ASSERT_EQ(other.thisEntGrpRoot()->ckReadZilRecords(&in, 20, CZlEntGrp::ZIL_FILE, left), 1);
    ASSERT_EQ(other.thisEntGrpRoot()->ckGetEntCn(), 2);
    CZlEnt* back = other.thisEntGrpRoot()->ckGetEntAt(0);
    ASSERT_TRUE(back->m_pPppTbl);
    // Codes outside 601..820 name no feature point and are passed over, not dropped.
    ASSERT_EQ(back->m_pPppTbl->ckGetCn(), 4);
    EXPECT_EQ(back->m_pPppTbl->ckGetItemI(1)->m_wPntCode, 608);
    EXPECT_EQ(back->m_pPppTbl->ckGetItemI(2)->m_wPntCode, 0x7FFF);
    EXPECT_EQ(back->m_pPppTbl->ckGetItemI(3)->m_wPntCode, 509);
    EXPECT_FALSE(other.thisEntGrpRoot()->ckGetEntAt(1)->m_pPppTbl);
}

// A drawing opened whole: the points of parameters it does not hold go from every entity, the
// entity carrying them first, in the middle or last of several chunks of plain lines, at
// several scales; without any points the plain lines are read as they were written.
TEST_F(PppGroup, OpenedDrawingDropsPointsOfParametersItDoesNotHold) {
    constexpr int kLines = 40000; // three chunks and more
    for (const double s : {1e-3, 1.0, 1e7}) {
        for (const int at : {-1, 0, kLines / 2, kLines - 1}) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " points at " << at);
            CZlBase src(1);
            for (int i = 0; i < kLines; ++i) {
                auto* l = new CZlLine({}, {i * s, 0}, {i * s, s});
                if (i == at) {
                    l->m_pPppTbl = std::make_unique<CZlPppTbl>();
                    l->m_pPppTbl->ckExInc(pt(607, 3));
                    l->m_pPppTbl->ckExInc(pt(608, 5));
                    l->m_byOpt |= CZlEnt::OPT_PPP;
                }
                src.thisEntGrpRoot()->ckInc(l, 1, 0, nullptr);
            }
            plat::CMemFile f;
            {
                plat::CArchive ar(&f, plat::CArchive::store);
                src.ckWrite(ar);
                ar.Close();
            }
            f.SeekToBegin();
            CZlBase back(1);
            {
                plat::CArchive ar(&f, plat::CArchive::load);
                ASSERT_EQ(back.ckRead(ar, 1, 3, 1), 1);
            }
            CZlEntGrp* g = back.thisEntGrpRoot();
            ASSERT_EQ(g->ckGetEntCn(), kLines);
            for (int i = 0; i < kLines; ++i) {
                const CZlEnt* e = g->ckGetEntAt(i);
                ASSERT_FALSE(e->m_pPppTbl) << i;
                ASSERT_EQ(e->m_byOpt & CZlEnt::OPT_PPP, 0) << i;
            }
            EXPECT_DOUBLE_EQ(static_cast<const CZlLine*>(g->ckGetEntAt(kLines - 1))->vt[0].x, (kLines - 1) * s);
        }
    }
}

// The marks of a line's points: the start for 607, nothing for a code past the line's points.
TEST_F(PppGroup, MarksPassOverDamagedCodes) {
    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
    CKDC kdc;
    kdc.kInit(100, 100, 4, -4);
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    CImageDC painter(&image);
    kdc.kOnViewDraw(nullptr, &painter, CRect(0, 0, 200, 200), CRect(0, 0, 200, 200));
    kdc.kBeginDraw();
    CZlLine l({}, {-10, 0}, {10, 0});
    _CZlPpp items[] = {pt(607, 1), pt(650, 1), pt(0x7FFF, 1), pt(607, 1, 9)};
    EXPECT_EQ(l.ckDrawParamPnts(&kdc, 4, items), 1);
    kdc.kEndDraw();
    auto inkNear = [&](int cx, int cy) {
        int ink = 0;
        for (int x = cx - 6; x <= cx + 6; ++x)
            for (int y = cy - 6; y <= cy + 6; ++y) ink += image.pixel(x, y) != qRgb(255, 255, 255);
        return ink;
    };
    EXPECT_GT(inkNear(60, 100), 0);  // the start (-10, 0)
    EXPECT_EQ(inkNear(140, 100), 0); // the end (10, 0): nothing names it
    EXPECT_EQ(inkNear(100, 100), 0);
}

TEST_F(PppGroup, GroupQueriesBackupAndHandOver) {
    Own<CZlParaml> p(makeLength({0, 0}, {10, 0}, 3, "L", 1));
    p->ckSetID(501);
    auto* a = new CZlLine({}, {0, 0}, {10, 0});
    auto* b = new CZlLine({}, {0, 5}, {10, 5});
    auto* c = new CZlLine({}, {0, 9}, {10, 9});
    g()->ckInc(a, 1, 0, nullptr);
    g()->ckInc(b, 1, 0, nullptr);
    g()->ckInc(c, 1, 0, nullptr);
    CZlPppTbl one, two;
    one.ckExInc(pt(608, 0));
    two.ckExInc(pt(607, 0));
    two.ckExInc(pt(608, 0));
    CZlExPppTblAr& sel = g()->theExPppTblAr();
    CZlExPppTbl::s_ckExInc(0, sel, 0, 0, 2, two);
    CZlExPppTbl::s_ckExInc(0, sel, 0, 0, 0, one);
    EXPECT_EQ(g()->ckGetExPppTblArCn(), 2);
    CKDReg2D r;
    ASSERT_EQ(g()->ckGetParamPntsReg2D(sel, &r), 1);
    EXPECT_EQ(r.vmin.y, 0);
    EXPECT_EQ(r.vmax.y, 9);
    // Backup, a pick step, restore.
    CZlExPppTblAr backup;
    g()->ckBackupPppTblAr(backup);
    CZlExPppTbl::s_ckExInc(1, sel, 0, 0, 0, one);
    EXPECT_EQ(g()->ckGetExPppTblArCn(), 1);
    g()->ckRestorePppTblAr(backup);
    ASSERT_EQ(g()->ckGetExPppTblArCn(), 2);
    EXPECT_EQ(sel[1]->m_iEnt, 0);
    // Handing over gives the points the parameter's identifier.
    EXPECT_EQ(g()->ckSetParamEffPnts(p.get(), nullptr, 1), 1);
    EXPECT_EQ(g()->ckGetExPppTblArCn(), 0);
    ASSERT_TRUE(c->m_pPppTbl && a->m_pPppTbl);
    EXPECT_EQ(c->m_pPppTbl->ckGetParamCn(501), 2);
    EXPECT_FALSE(b->m_pPppTbl);
    // Collected again per entity, skipping some, and removed.
    CZlExPppTblAr got;
    EXPECT_EQ(g()->ckGetParamPnts(501, got), 1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->m_iEnt, 0);
    EXPECT_EQ(got[1]->m_tbl.ckGetCn(), 2);
    g()->ckEmptyParamPntsAr(got);
    const std::vector<int> skip{0};
    EXPECT_EQ(g()->ckGetParamPnts(501, got, &skip), 1);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(g()->ckGetParamPnts(502, got), 0);
    g()->ckRemoveParamPnts(501);
    EXPECT_FALSE(a->m_pPppTbl);
    EXPECT_FALSE(c->m_pPppTbl);
}

} // namespace
