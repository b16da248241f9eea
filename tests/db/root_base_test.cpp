// The drawing database root: a new database, work copies, print settings and the print
// sheet, the printer's answers (and their absence), moving the origin, group paths, and
// the small records of the head and the filter set.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/printer_caps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Returning 0 is how a query reports that there is no printer. The capability record is left as it
// came in, so a caller must test the result before reading it.
int noPrinter(ZlPrinterCaps&) { return 0; }

// A 300 dpi A4 landscape printer with a printable area 50 dots in from left and top, 30
// dots from right and 20 from bottom.
int fakePrinter(ZlPrinterCaps& c) {
    // All lengths except the last two are in dots. The physical width is 297 / 25.4 * 300, about
    // 3507.9 dots, and the printable width is 80 less (50 left plus 30 right). The height loses 70
    // (50 top plus 20 bottom). m_dHorzSize and m_dVertSize give the printable area again in
    // millimetres, so the width comes to about 290.2.
    c.m_dDpiX = c.m_dDpiY = 300.0;
    c.m_dPhysW = 297.0 / 25.4 * 300.0;
    c.m_dPhysH = 210.0 / 25.4 * 300.0;
    c.m_dOffX = 50.0;
    c.m_dOffY = 50.0;
    c.m_dHorzRes = c.m_dPhysW - 80.0;
    c.m_dVertRes = c.m_dPhysH - 70.0;
    c.m_dHorzSize = c.m_dHorzRes * 25.4 / 300.0;
    c.m_dVertSize = c.m_dVertRes * 25.4 / 300.0;
    return 1;
}

// Installs a printer query for one test.
class PrinterScope {
public:
    // kSetPrinterQuery hands back the query it replaces, and the destructor puts that one back.
    // Scopes may nest, provided they end in reverse order, as local objects do.
    explicit PrinterScope(KPrinterQueryProc p) : m_old(kSetPrinterQuery(p)) {}
    ~PrinterScope() { kSetPrinterQuery(m_old); }

private:
    KPrinterQueryProc m_old;
};

// The tolerance absorbs the rounding of scaled and rotated coordinates; a quarter turn through
// sine and cosine does not land exactly on whole numbers.
void expectPt(const tagDVT2D& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

// The no-printer query is in force only while the database is being constructed, so the print
// resolution starts at 0 whatever machine runs the test. It is gone again on return, and a test
// that asks for the printer later must install its own scope.
std::unique_ptr<CZlBase> newDb() {
    const PrinterScope none(noPrinter);
    return std::make_unique<CZlBase>();
}

TEST(Base, NewDatabase) {
    auto db = newDb();
    EXPECT_EQ(db->ckGetEntCn(), 0);
    EXPECT_FALSE(db->IsBlkEditing());
    EXPECT_EQ(db->ckGetCmdCn(), 0);
    EXPECT_EQ(db->ckIsWorkDB(), 0);
    EXPECT_EQ(db->thisEntGrp(), db->thisEntGrpRoot());
    EXPECT_NE(db->thisEntGrpRoot(), nullptr);
    EXPECT_EQ(db->thisEntGrpRoot()->thisDbBase(), db.get());
    EXPECT_EQ(db->ckIsEmpty(1), 1);
    EXPECT_EQ(db->ckGetCurLayer(), 1);
    EXPECT_NE(db->thisDef(), nullptr);
    EXPECT_NE(db->thisFilter(), nullptr);
    EXPECT_EQ(CZlBase::sm_bConvertMode, 0);
    EXPECT_EQ(CZlBase::sm_bNeedCvt, 0);
    CKDReg2D r;
    EXPECT_EQ(db->ckGetReg2DRef(&r), 0);
    EXPECT_EQ(db->ckIsUndoAble(), 0);
    USHORT type = 9;
    EXPECT_EQ(db->ckOnEditUndo(type), 0);
    EXPECT_EQ(db->kGetPrintPixX(), 0.0);
    // Current layer setting stays within 1-255.
    db->ckSetCurLayer(300);
    EXPECT_EQ(db->ckGetCurLayer(), 1);
    db->ckSetCurLayer(12);
    EXPECT_EQ(db->ckGetCurLayer(), 12);
}

// The constructor argument sets a static flag, so the latest construction decides it for the whole
// process. Building the second database puts the flag back to 0 while the first is still alive,
// and only the second takes its 300 dpi from the printer.
TEST(Base, ConvertModeSkipsPrinter) {
    const PrinterScope fake(fakePrinter);
    CZlBase conv(1);
    EXPECT_EQ(CZlBase::sm_bConvertMode, 1);
    EXPECT_EQ(conv.kGetPrintPixX(), 0.0);
    CZlBase normal;
    EXPECT_EQ(CZlBase::sm_bConvertMode, 0);
    EXPECT_EQ(normal.kGetPrintPixX(), 300.0);
    EXPECT_EQ(normal.kGetPrintPixY(), 300.0);
}

// A work copy takes over the environment (scale 50 reads "1/50") and the defaults (pen 4), and
// shares the document pointer, but it starts with no entities: the line added to the source is not
// in it. The caller owns the returned database.
TEST(Base, WorkCopy) {
    auto db = newDb();
    db->ckGetCZlEnv()->ckSetPScaleEx(50.0);
    db->thisDef()->ckSetDefPen(4);
    db->thisEntGrpRoot()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1}), 1, 0, nullptr);
    std::unique_ptr<CZlBase> work(db->_czNewWorkBb());
    EXPECT_EQ(work->ckIsWorkDB(), 1);
    EXPECT_EQ(work->ckIsNotSuppotUndo(), 1);
    EXPECT_STREQ(work->ckGetCZlEnv()->m_szPScale, "1/50");
    EXPECT_EQ(work->thisDef()->ckGetDefPen(), 4);
    EXPECT_EQ(work->ckGetEntCn(), 0);
    EXPECT_EQ(work->thisDbDoc(), db->thisDbDoc());
}

TEST(Base, PrintSettings) {
    auto db = newDb();
    // The nonzero start value shows that the getter writes (0, 0) even when it returns 0 for an
    // origin that is not set.
    tagDVT2D o{5, 5};
    EXPECT_EQ(db->ckGetPrintOrgVt(&o), 0);
    expectPt(o, 0, 0);
    const double angle = 0.5;
    db->ckSetPrintAngle(&angle);
    double a = 9;
    EXPECT_EQ(db->ckGetPrintAngle(&a), 1);
    EXPECT_EQ(a, 0.0); // origin not set: the angle is reset
    EXPECT_EQ(db->ckGetPrintAngle(nullptr), 0);
    const tagDVT2D org{100, 50};
    db->ckSetPrintOrgVt(&org);
    EXPECT_EQ(db->ckIsPrintOrgVtOn(), 1);
    EXPECT_EQ(db->ckIsPrnSheetEnableDisp(), 1);
    // The angle has to be set again here, because the value given before the origin existed was
    // not kept. Code that sets both must set the origin first.
    db->ckSetPrintAngle(&angle);
    EXPECT_EQ(db->ckGetPrintAngle(&a), 1);
    EXPECT_EQ(a, 0.5);
    db->ckSetPrintAngle(nullptr);
    db->ckGetPrintAngle(&a);
    EXPECT_EQ(a, 0.0);

    // Starting from 7 proves that the default of 1 comes from the call. Setting 1 afterwards
    // cannot tell a stored value from the default; the later change to 0 does.
    int base = 7;
    EXPECT_EQ(db->ckGetPrintBaseType(&base), 1);
    EXPECT_EQ(base, 1);
    const int one = 1, zero = 0;
    db->ckSetPrintBaseType(&one);
    db->ckGetPrintBaseType(&base);
    EXPECT_EQ(base, 1);
    db->ckSetPrintBaseType(&zero);
    db->ckGetPrintBaseType(&base);
    EXPECT_EQ(base, 0);

    const double s = 2.0;
    db->ckSetPrintScale(&s);
    double got = 0;
    EXPECT_EQ(db->ckGetPrintScale(&got), 1);
    EXPECT_EQ(got, 2.0);
    db->_ckPrnSheetDispOn(0);
    EXPECT_EQ(db->ckIsPrnSheetDispOn(), 0);
    // Switching the sheet display off is enough to make this 0, although the print origin is still
    // set.
    EXPECT_EQ(db->ckIsPrnSheetEnableDisp(), 0);
    db->kSetPrnShBase(3);
    EXPECT_EQ(db->kGetPrnShBase(), 3);
}

TEST(Base, PrintSheetRectangle) {
    auto db = newDb();
    CZlEnv* env = db->ckGetCZlEnv();
    env->m_vtSheetSize = {297, 210};
    env->m_regSheetMargin = {{5, 5}, {5, 5}};
    // Marking the size as set makes the rectangle come from the environment's sheet size and
    // margins, so this test needs no printer query.
    db->_ckPrnSheetSizeOn(1);
    const tagDVT2D org{100, 50};
    db->ckSetPrintOrgVt(&org);

    tagDVT2D sheet[4], printable[4];
    const int zero = 0, one = 1;
    db->ckSetPrintBaseType(&zero); // base type 0: the origin is the printable corner
    ASSERT_EQ(db->ckGetPrnSheetRect(sheet, printable, 0, 0, 0), 1);
    // Corners run lower left, upper left, upper right, lower right, with y upwards. Here the 5 mm
    // margins are taken off the origin (100, 50) to reach the sheet corner (95, 45), and adding
    // 297 x 210 gives the opposite corner (392, 255).
    expectPt(sheet[0], 95, 45);
    expectPt(sheet[1], 95, 255);
    expectPt(sheet[2], 392, 255);
    expectPt(sheet[3], 392, 45);
    expectPt(printable[0], 100, 50);
    expectPt(printable[2], 387, 250);

    db->ckSetPrintBaseType(&one); // base type 1: the origin is the sheet corner
    ASSERT_EQ(db->ckGetPrnSheetRect(sheet, printable, 0, 0, 0), 1);
    expectPt(sheet[0], 100, 50);
    expectPt(sheet[2], 397, 260);
    // With the sheet corner on the origin, the margins now go inwards: 100 + 5 and 50 + 5 here,
    // 397 - 5 and 260 - 5 at the opposite corner.
    expectPt(printable[0], 105, 55);
    expectPt(printable[1], 105, 255);
    expectPt(printable[2], 392, 255);
    expectPt(printable[3], 392, 55);

    // Extra margins, a scale and a quarter turn about the origin.
    ASSERT_EQ(db->ckGetPrnSheetRect(sheet, nullptr, 0, 1, 2), 1);
    ASSERT_EQ(db->ckGetPrnSheetRect(sheet, printable, 0, 1, 2), 1);
    // The last two arguments narrow the printable area on both sides, 1 in x and 2 in y: (105, 55)
    // becomes (106, 57) and (392, 255) becomes (391, 253).
    expectPt(printable[0], 106, 57);
    expectPt(printable[2], 391, 253);
    const double s = 2.0, a = std::numbers::pi / 2;
    db->ckSetPrintScale(&s);
    db->ckSetPrintAngle(&a);
    ASSERT_EQ(db->ckGetPrnSheetRect(sheet, printable, 0, 0, 0), 1);
    expectPt(sheet[0], 100, 50);
    // Scale 2 makes the sheet 594 x 420. The quarter turn about the origin sends an offset (x, y)
    // to (-y, x), so the far corner (594, 420) lands at (-420, 594) from it. The margins are
    // scaled too: (5, 5) becomes (10, 10) and turns to (-10, 10).
    expectPt(sheet[2], 100 - 420, 50 + 594);
    expectPt(printable[0], 100 - 10, 50 + 10);
}

TEST(Base, NoPrinterFails) {
    auto db = newDb();
    const PrinterScope none(noPrinter);
    tagDVT2D size{1, 1};
    CKDReg2D m;
    EXPECT_EQ(_kGetPrintPaperSize(size, &m), 0);
    EXPECT_EQ(db->ckGetPrnSheetSize(1.0, size, 1, &m), 0);
    db->_ckPrnSheetSizeOn(1);
    // With the size flag cleared, the next call has to ask the printer. When that fails, the size
    // must still count as not set, so that an unfilled size is not taken for a real one.
    db->ckGetCZlEnv()->m_dwPrnFlag &= ~DWORD(CZlEnv::PRN_SIZESET);
    EXPECT_EQ(db->ckGetPrnSheetSize(1.0, size, 0, &m), 0);
    EXPECT_EQ(db->ckIsPrnSheetSizeOn(), 0);
    EXPECT_EQ(db->_ckUpdatePrnSheetSize(), 0);
    tagDVT2D sheet[4] = {{7, 7}, {7, 7}, {7, 7}, {7, 7}};
    EXPECT_EQ(db->ckGetPrnSheetRect(sheet, nullptr, 0, 0, 0), 0);
    expectPt(sheet[0], 7, 7); // nothing written
    db->kSetPrintPix();
    EXPECT_EQ(db->kGetPrintPixX(), 0.0);
    EXPECT_EQ(db->kGetPrintPixY(), 0.0);
    // The system's own query finds no printer device in a headless test.
    const PrinterScope system(nullptr);
    EXPECT_EQ(_kGetPrintPaperSize(size, &m), 0);
}

TEST(Base, PrinterPaperAndMargins) {
    auto db = newDb();
    const PrinterScope fake(fakePrinter);
    tagDVT2D size{};
    CKDReg2D m;
    ASSERT_EQ(_kGetPrintPaperSize(size, &m), 1);
    EXPECT_NEAR(size.x, 297.0, 1e-9);
    EXPECT_NEAR(size.y, 210.0, 1e-9);
    const double dot = 25.4 / 300.0;
    // The margin record holds four widths, not a rectangle: left and right in the x members,
    // bottom and top in the y members. The right margin is what remains of the paper, 80 - 50 = 30
    // dots, or 2.54 mm.
    EXPECT_NEAR(m.vmin.x, 50 * dot, 1e-9); // left
    EXPECT_NEAR(m.vmax.x, 30 * dot, 1e-9); // right
    EXPECT_NEAR(m.vmax.y, 50 * dot, 1e-9); // top
    EXPECT_NEAR(m.vmin.y, 20 * dot, 1e-9); // bottom
    // A third argument of 1 accepts only a size already known and does not ask the printer; 0 asks
    // it and, on success, marks the size as set. The free function called above stores nothing in
    // the database, so the first call still fails.
    EXPECT_EQ(db->ckGetPrnSheetSize(2.0, size, 1, &m), 0); // not known yet
    ASSERT_EQ(db->ckGetPrnSheetSize(2.0, size, 0, &m), 1);
    EXPECT_EQ(db->ckIsPrnSheetSizeOn(), 1);
    EXPECT_NEAR(size.x, 594.0, 1e-9);
    // The scale applies to the margins as well as the paper: 50 dots at scale 2 count as 100,
    // about 8.47 mm.
    EXPECT_NEAR(m.vmin.x, 100 * dot, 1e-9);
}

TEST(Base, MovingTheOriginMovesEverything) {
    auto db = newDb();
    CZlEntGrp* root = db->thisEntGrpRoot();
    auto* line = new CZlLine(_CZlEntAttr(), {0, 0}, {5, 5});
    root->ckInc(line, 1, 0, nullptr);
    const tagDVT2D org{1, 2};
    db->ckSetPrintOrgVt(&org);
    db->ckSetCurrentVt({3, 3});
    db->theZlRef().m_reg = {{0, 0}, {10, 10}};
    // Everything with a position is given one before the shift, so that each can be checked after
    // it: the entity, print origin, current point, grid origin and reference region must all move
    // by the same (10, 0). A new stored coordinate belongs in this list.
    db->ckChxZlBaseOrgVt(10, 0);
    expectPt(line->vs(), 10, 0);
    expectPt(line->ve(), 15, 5);
    tagDVT2D o{};
    db->ckGetPrintOrgVt(&o);
    expectPt(o, 11, 2);
    expectPt(db->ckGetCurrentVt(), 13, 3);
    EXPECT_EQ(db->ckGetCZlEnv()->m_dGridOrgX, 10.0);
    CKDReg2D r;
    ASSERT_EQ(db->ckGetReg2DRef(&r), 1);
    EXPECT_EQ(r.vmin.x, 10.0);
    ASSERT_EQ(db->ckGetReg2D(&r), 1);
    EXPECT_EQ(r.vmin.x, 10.0);
    EXPECT_EQ(r.vmax.x, 15.0);
}

TEST(Base, ForwardsToTheEditedGroup) {
    auto db = newDb();
    CZlEntGrp* root = db->thisEntGrpRoot();
    auto* a = new CZlLine(_CZlEntAttr(), {0, 0}, {1, 0});
    auto* b = new CZlLine(_CZlEntAttr(), {0, 0}, {0, 1});
    b->m_wFlag |= _CZlEntAttr::CLINE;
    root->ckInc(a, 1, 0, nullptr);
    root->ckInc(b, 1, 0, nullptr);
    EXPECT_EQ(db->ckGetEntCn(), 2);
    EXPECT_EQ(db->ckGetEntAt(1), b);
    EXPECT_EQ(db->ckGetEntAt(2), nullptr);
    EXPECT_EQ(db->ckGetEntAt(-1), nullptr);
    EXPECT_EQ(db->ckGetEntAtLast(), b);
    EXPECT_EQ(db->ckGetNaviEntAt(-1), nullptr);
    EXPECT_EQ(db->ckGetCLineCn(), 1);
    EXPECT_EQ(db->ckIsEmpty(0), 0);
    a->ckSelOn();
    // ckSelOn marks only the entity. The group's counts are rebuilt before the selection count is
    // read.
    root->ckReBuildGrpCnAr(1);
    EXPECT_EQ(db->ckGetSelCn(), 1);
    int idx = -1;
    EXPECT_EQ(db->ckGetFirstSelEnt(&idx), a);
    EXPECT_EQ(idx, 0);
    db->ckUpdateEntBegin();
    EXPECT_EQ(db->ckIsNeedUpdateEnt(), 1);
    db->ckUpdateEntEnd();
    EXPECT_EQ(db->ckIsNeedUpdateEnt(), 0);
}

TEST(Base, GroupPathsAndBlockEditPreconditions) {
    auto db = newDb();
    CZlEntGrp* root = db->thisEntGrpRoot();
    root->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 0}), 1, 0, nullptr);
    // A path is a list of entity indexes leading down from the root group, so an empty path means
    // the root itself.
    CKUIntArray path;
    EXPECT_EQ(db->coGetGrpAt(path), root);
    EXPECT_EQ(db->coChxGrpEd(path), root);
    path.Add(0); // a line owns no group
    EXPECT_EQ(db->coGetGrpAt(path), nullptr);
    // A path that cannot be followed returns null and leaves the edited group where it was, as the
    // next two checks show.
    EXPECT_EQ(db->coChxGrpEd(path), nullptr);
    EXPECT_FALSE(db->IsBlkEditing());
    EXPECT_EQ(db->thisEntGrp(), root);
    EXPECT_EQ(db->_coChxGrpEd(nullptr, path), nullptr);
    // Nothing selected, or a selection that is no block: no block edit opens.
    EXPECT_EQ(db->coOnBlockEdit(), 0);
    root->ckGetEntAt(0)->ckSelOn();
    root->ckReBuildGrpCnAr(1);
    EXPECT_EQ(db->coOnBlockEdit(), 0);
    EXPECT_EQ(db->coOnBlockEditBack(), 0);
    db->coSetDisableEdBlockDraw(1);
    // Ending is allowed with no block edit open. It still clears the drawing switch set just above
    // and drops the selection, both the group's count and the mark on the line itself.
    db->coOnBlockEditEnd();
    EXPECT_EQ(db->coIsDisableEdBlockDraw(), 0);
    EXPECT_EQ(db->ckGetSelCn(), 0);
    EXPECT_EQ(root->ckGetEntAt(0)->ckIsSelected(), 0);
    db->coChxGrpEd2Root();
    EXPECT_EQ(db->theGrpIAr().GetSize(), 0);
}

TEST(Base, StacksAndTables) {
    auto db = newDb();
    // Popping an empty stack reports 0 and changes nothing the caller must undo. After a push, the
    // pop brings back the saved values: scale "1/1" and pen 1 replace the edits made in between.
    EXPECT_EQ(db->ckPopEnv(), 0);
    EXPECT_EQ(db->ckPopDef(), 0);
    db->ckPushEnv();
    db->ckGetCZlEnv()->ckSetPScaleEx(10.0);
    EXPECT_EQ(db->ckPopEnv(), 1);
    EXPECT_STREQ(db->ckGetCZlEnv()->m_szPScale, "1/1");
    db->ckPushDef();
    db->thisDef()->ckSetDefPen(6);
    EXPECT_EQ(db->ckPopDef(), 1);
    EXPECT_EQ(db->thisDef()->ckGetDefPen(), 1);

    db->m_aSXFLTypeCv.SetAtGrow(2, 4);
    db->m_mapSXFSFig[QStringLiteral("k")] = std::make_unique<SXFSFigInfo>();
    db->ckClearSXFCvTab(0);
    EXPECT_EQ(db->m_aSXFLTypeCv.GetSize(), 0);
    EXPECT_TRUE(db->m_mapSXFSFig.empty());
}

TEST(Records, LayersGroupsAndReference) {
    CZlLayer l;
    EXPECT_FALSE(l.isLocked());
    EXPECT_TRUE(l._isAbleSel());
    l.setOnlyShow(1);
    EXPECT_TRUE(l.isLocked());
    EXPECT_FALSE(l._isAbleSel());
    EXPECT_FALSE(l._isAbleSnap());
    // The two display modes exclude each other: turning this one on clears ST_ONLY. Both lock the
    // layer against selection, but a back-shown layer can still be snapped to.
    l.setBackShow(1);
    EXPECT_TRUE(l.isLocked());
    EXPECT_FALSE(l._isAbleSel());
    EXPECT_TRUE(l._isAbleSnap());
    EXPECT_EQ(l.m_byStatus & CZlLayer::ST_ONLY, 0);
    l.setBackShow(0);
    EXPECT_FALSE(l.isLocked());

    CZlPicInfo pi;
    EXPECT_EQ(pi.ckGetTvGroup(0)->m_dwDisp, 1u);
    EXPECT_EQ(pi.ckGetTvGroup(10), nullptr);
    EXPECT_EQ(pi.ckIsTheTvGroupUsed(3), 0);
    EXPECT_NE(pi.ckGetTvGroupComment(9), nullptr);
    EXPECT_EQ(pi.ckGetLayer(8)->m_dwColor, 8u);
    // Layer 9 stands apart with colour 256. The higher layers checked here have their number less
    // 8: 17 gives 9 and 255 gives 247.
    EXPECT_EQ(pi.ckGetLayer(9)->m_dwColor, 256u);
    EXPECT_EQ(pi.ckGetLayer(17)->m_dwColor, 9u);
    EXPECT_EQ(pi.ckGetLayer(255)->m_dwColor, 247u);
    EXPECT_EQ(pi.ckGetLayer(0), nullptr);
    // This index counts from 0 while ckGetLayer counts from 1, so 4 here changes layer 5. Index
    // 255 would be layer 256, which does not exist.
    pi.ckSetLayerDisp(4, 0);
    EXPECT_EQ(pi.ckGetLayer(5)->m_byStatus, CZlLayer::ST_HIDDEN);
    pi.ckSetLayerDisp(4, 1);
    EXPECT_EQ(pi.ckGetLayer(5)->m_byStatus, 0);
    pi.ckSetLayerDisp(255, 0); // ignored

    CZlRef ref;
    CKDReg2D r;
    EXPECT_EQ(ref.ckGetReg2D(&r), 0);
    ref.m_reg = {{1, 2}, {3, 4}};
    EXPECT_EQ(ref.ckGetReg2D(&r), 1);
    EXPECT_EQ(r.vmax.y, 4.0);
    _CZlRevEx rev;
    EXPECT_EQ(rev.m_iRevision, 20);
    EXPECT_EQ(CZlTag().ckGetCn(), 0);
    _CTvB2R b2r;
    EXPECT_EQ(b2r.ckIsB2RPreOK(), 0);
    b2r.m_dwFlag = 1;
    EXPECT_EQ(_CTvB2R(b2r).ckIsB2RPreOK(), 1);
    EXPECT_EQ(CoGrpIdxAr().m_bValid, 0);
}

TEST(Records, FilterSet) {
    // The selection filter in force is the process-wide one; later tests get it back as it was.
    struct KeepShared {
        // The copy is taken before the database below is built and put back after it is destroyed,
        // because locals end in reverse order. Keep this object declared first.
        _CZlFilterECPLLG sel = _CTvFilter::sm_ckFilterSel;
        ~KeepShared() { _CTvFilter::sm_ckFilterSel = sel; }
    } keepShared;
    auto db = newDb();
    EXPECT_EQ(db->ckIsFilterDispOn(), 0);
    db->m_bFilterDispOn[1] = 1;
    EXPECT_EQ(db->ckIsFilterDispOn(), 1);
    EXPECT_EQ(db->ckIsEnableSelcSymbMember(), 1);
    EXPECT_EQ(db->theFilterDisp().m_byColor[0], 1);
    EXPECT_EQ(db->theFilterDisp().m_byLayerOn, 0);
    EXPECT_EQ(db->theFilterDisp().m_bySymbSub, 0);
    EXPECT_NE(db->theFilterDisp().m_iKindOn, 0);
    EXPECT_EQ(db->theFilterDisp().m_iColorOn, 0);
    EXPECT_EQ(db->theFilterSel().m_byColor[0], 0);
    EXPECT_EQ(db->theFilterSel().m_wGroup, 1);
    EXPECT_EQ(db->theFilterSelB().ckIsSymbSubON(), 1);
    db->theFilterSel().ckCheckDispAllOFF();
    EXPECT_EQ(db->theFilterSel().m_iPenOn, -1);

    db->theFilterSelProp().m_keys << "k";
    db->theFilterSelProp().m_checked.push_back(0);
    db->m_bFilterSelValid = 1;
    db->m_pBaseFilter = db.get();
    // Invalidating must empty the key list and the check list together, since they are filled in
    // pairs, and must also forget the base filter pointer and the valid flag.
    db->ckInvalidFilterSelProp();
    EXPECT_TRUE(db->theFilterSelProp().m_keys.isEmpty());
    EXPECT_TRUE(db->theFilterSelProp().m_checked.empty());
    EXPECT_EQ(db->m_pBaseFilter, nullptr);
    EXPECT_EQ(db->m_bFilterSelValid, 0);

    EXPECT_EQ(db->ckIsChildUndoMode(), 1);
    db->ckSetUndoMode(2);
    EXPECT_EQ(db->ckIsChildUndoMode(), 0);
    db->ckEnableSelMask();
    EXPECT_EQ(db->ckIsSelMaskEnabled(), 1);
    // The accessor returns a reference, so the assignment writes straight into the member.
    db->theEntityGrow() = 77;
    EXPECT_EQ(db->m_iEntityGrow, 77);
}

} // namespace
