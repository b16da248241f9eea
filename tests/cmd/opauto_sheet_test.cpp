// The print-sheet frame: its outlines for every reference mode and edge switch at scales from
// 1e-3 to 1e7 (the reference on the chosen corner or the printable centre, a change of mode or
// edge keeping the frame in place, the angle turning it counter-clockwise), and the commands
// 1005-1007 on a virtual A4 printer and without one.

#include "opauto_support.h"

#include "cmd/ops/edit/op_set_vt_sh.h"
#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "tests/support/test_env.h"

#include <cmath>
#include <numbers>

namespace {


// A4 at scale s with margins l 5, b 8, r 7, t 6 mm and 600 dpi.
CKPrnSheetGeom a4Geom(double s) {
    CKPrnSheetGeom g;
    g.w = 210 * s;
    g.h = 297 * s;
    g.l = 5 * s;
    g.b = 8 * s;
    g.r = 7 * s;
    g.t = 6 * s;
    g.dx = g.dy = s * 25.4 / 600;
    return g;
}

tagDVT2D centreOf(const tagDVT2D* box) { return {(box[0].x + box[2].x) / 2, (box[0].y + box[2].y) / 2}; }

double pointDistance(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The corner of a closed box (x0 y0, x0 y1, x1 y1, x1 y0) that a reference mode names.
int cornerOfMode(int mode) {
    switch (mode) {
    case 1: return 1;
    case 3: return 3;
    case 4: return 2;
    default: return 0;
    }
}

TEST(SheetOutlineTest, ReferenceLiesOnTheChosenPointAtEveryScale) {
    for (double s : {1e-3, 1.0, 50.0, 1e7}) {
        const CKPrnSheetGeom g = a4Geom(s);
        const tagDVT2D p{3.5 * s, -2.25 * s};
        const double tol = 1e-9 * s * 300;
        for (double a : {0.0, 0.7, -2.0}) {
            for (BOOL outer : {0, 1}) {
                for (int mode = 0; mode <= 4; ++mode) {
                    SCOPED_TRACE(testing::Message() << "s " << s << " a " << a << " outer " << outer << " mode " << mode);
                    CKPrnSheetOutline o;
                    ckPrnSheetOutlines(g, p, a, outer, mode, o);
                    if (mode == 2) {
                        EXPECT_LT(pointDistance(centreOf(o.printable), p), tol) << "the printable area is centred";
                    } else {
                        const tagDVT2D* box = outer ? o.paper : o.printable;
                        EXPECT_LT(pointDistance(box[cornerOfMode(mode)], p), tol);
                    }
                    EXPECT_NEAR(pointDistance(o.paper[0], o.paper[1]), g.h, tol);
                    EXPECT_NEAR(pointDistance(o.paper[1], o.paper[2]), g.w, tol);
                    EXPECT_NEAR(pointDistance(o.printable[1], o.printable[2]), g.w - g.l - g.r - 2 * g.dx, tol);
                    EXPECT_NEAR(pointDistance(o.printable[0], o.printable[1]), g.h - g.b - g.t - 2 * g.dy, tol);
                    EXPECT_LT(pointDistance(o.paper[0], o.paper[4]), tol) << "closed";
                    EXPECT_LT(pointDistance(o.origin, outer ? o.paper[0] : o.printable[0]), tol);
                }
            }
        }
    }
}

TEST(SheetOutlineTest, ChangingModeOrEdgeKeepsTheFrame) {
    for (double s : {1e-3, 1.0, 1e7}) {
        const CKPrnSheetGeom g = a4Geom(s);
        const tagDVT2D p{-11 * s, 4 * s};
        const double a = 0.4, tol = 1e-9 * s * 300;
        for (int from = 0; from < 10; ++from) {
            for (int to = 0; to < 10; ++to) {
                SCOPED_TRACE(testing::Message() << "s " << s << " " << from << " -> " << to);
                const BOOL f0 = from / 5, f1 = to / 5;
                const int m0 = from % 5, m1 = to % 5;
                const tagDVT2D q = ckPrnSheetConvertRef(g, p, a, f0, m0, f1, m1);
                CKPrnSheetOutline before, after;
                ckPrnSheetOutlines(g, p, a, f0, m0, before);
                ckPrnSheetOutlines(g, q, a, f1, m1, after);
                for (int i = 0; i < 5; ++i) {
                    EXPECT_LT(pointDistance(before.paper[i], after.paper[i]), tol);
                    EXPECT_LT(pointDistance(before.printable[i], after.printable[i]), tol);
                }
            }
        }
    }
}

TEST(SheetOutlineTest, QuarterTurnIsCounterClockwiseAboutTheReference) {
    const CKPrnSheetGeom g = a4Geom(2.0);
    const tagDVT2D p{100, 50};
    CKPrnSheetOutline flat, turned;
    ckPrnSheetOutlines(g, p, 0.0, 1, 0, flat);
    ckPrnSheetOutlines(g, p, std::numbers::pi / 2, 1, 0, turned);
    for (int i = 0; i < 5; ++i) {
        const tagDVT2D expected{p.x - (flat.paper[i].y - p.y), p.y + (flat.paper[i].x - p.x)};
        EXPECT_LT(pointDistance(turned.paper[i], expected), 1e-9);
    }
    // The paper's far corner goes to the upper left of the reference.
    EXPECT_LT(turned.paper[2].x, p.x);
    EXPECT_GT(turned.paper[2].y, p.y);
}

TEST(SheetOutlineTest, DegenerateInputs) {
    // Modes outside 0-4 count as 0; a zero-sized paper gives points on the reference.
    EXPECT_EQ(ckPrnSheetRefMode(-1), 0);
    EXPECT_EQ(ckPrnSheetRefMode(5), 0);
    EXPECT_EQ(ckPrnSheetRefMode(4), 4);
    const CKPrnSheetGeom g = a4Geom(1.0);
    CKPrnSheetOutline odd, zero;
    ckPrnSheetOutlines(g, {1, 2}, 0.3, 0, 77, odd);
    ckPrnSheetOutlines(g, {1, 2}, 0.3, 0, 0, zero);
    for (int i = 0; i < 5; ++i) EXPECT_LT(pointDistance(odd.paper[i], zero.paper[i]), 1e-12);
    CKPrnSheetOutline none;
    ckPrnSheetOutlines(CKPrnSheetGeom{}, {1, 2}, 1.0, 1, 2, none);
    for (int i = 0; i < 5; ++i) EXPECT_LT(pointDistance(none.paper[i], {1, 2}), 1e-12);
}

class SheetCmdTest : public opauto::AutoTest {
protected:
    CKOpSetVtSh* sheetOp() const { return dynamic_cast<CKOpSetVtSh*>(current()); }
    double dot() const { return 25.4 / 600; }
    // The stored frame: sheet and printable corners at the scale's dot.
    bool storedFrame(tagDVT2D* sheet, tagDVT2D* printable) const {
        double s = 1.0;
        base()->ckGetPrintScale(&s);
        return base()->ckGetPrnSheetRect(sheet, printable, 1, s * dot(), s * dot()) != 0;
    }
    // Starts 1005 with the mode, edge and line switches given.
    CKOpSetVtSh* startPlace(int mode, BOOL outer, BOOL lines) {
        command(1005);
        CKOpSetVtSh* op = sheetOp();
        if (!op) return nullptr;
        op->ckSetCmdValue(160 + mode, 0, 0);
        if (op->m_bOuterRef != outer) op->ckSetCmdValue(101, 0, 0);
        if (op->m_bDrawLines != lines) op->ckSetCmdValue(102, 0, 0);
        return op;
    }
    int clines() const {
        int n = 0;
        for (int i = 0; i < entityCount(); ++i)
            if (entity(i)->ckIsCLine()) ++n;
        return n;
    }
};

// Placement on the virtual A4 printer: each mode and edge puts its point of the frame on the
// click, and the drawing keeps the frame.
TEST_F(SheetCmdTest, PlacementPutsTheReferenceOnTheClick) {
    for (BOOL outer : {0, 1}) {
        for (int mode = 0; mode <= 4; ++mode) {
            SCOPED_TRACE(testing::Message() << "outer " << outer << " mode " << mode);
            CKOpSetVtSh* op = startPlace(mode, outer, 0);
            ASSERT_NE(op, nullptr);
            EXPECT_EQ(op->m_bNoPrinter, 0);
            ASSERT_EQ(op->m_nRefMode, mode);
            ASSERT_EQ(op->m_bOuterRef, outer);
            const tagDVT2D p{12, -7};
            clickAt(p);
            spin(20);
            EXPECT_EQ(sheetOp(), nullptr) << "one placement ends the command";
            EXPECT_EQ(base()->kGetPrnShBase(), mode);
            tagDVT2D sheet[4], printable[4];
            ASSERT_TRUE(storedFrame(sheet, printable));
            if (mode == 2) {
                EXPECT_LT(pointDistance(centreOf(printable), p), 1e-6);
            } else {
                const tagDVT2D* box = outer ? sheet : printable;
                EXPECT_LT(pointDistance(box[cornerOfMode(mode)], p), 1e-6);
            }
            EXPECT_TRUE(base()->ckIsPrnSheetEnableDisp());
            EXPECT_TRUE(docA->IsModified());
        }
    }
}

// Editing: switching the mode or the edge moves only the reference point; the confirmation
// click stores the same frame.
TEST_F(SheetCmdTest, EditSwitchesKeepTheFrameWhereItIs) {
    ASSERT_NE(startPlace(0, 0, 0), nullptr);
    clickAt({20, 30});
    spin(20);
    tagDVT2D sheet0[4], printable0[4];
    ASSERT_TRUE(storedFrame(sheet0, printable0));
    command(1006);
    CKOpSetVtSh* op = sheetOp();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetStepMessageID(), 10847u);
    op->ckSetCmdValue(162, 0, 0);
    op->ckSetCmdValue(101, 0, 0);
    op->ckSetCmdValue(164, 0, 0);
    EXPECT_EQ(op->m_nRefMode, 4);
    EXPECT_EQ(op->m_bOuterRef, 1);
    clickAt({-50, -50});
    spin(20);
    EXPECT_EQ(sheetOp(), nullptr);
    tagDVT2D sheet1[4], printable1[4];
    ASSERT_TRUE(storedFrame(sheet1, printable1));
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(pointDistance(sheet0[i], sheet1[i]), 1e-6);
        EXPECT_LT(pointDistance(printable0[i], printable1[i]), 1e-6);
    }
    EXPECT_EQ(base()->kGetPrnShBase(), 4);
}

// While the reference point is taken again, a locked X holds against the pointer.
TEST_F(SheetCmdTest, LockedXHoldsDuringTheReferenceEdit) {
    ASSERT_NE(startPlace(0, 0, 0), nullptr);
    clickAt({0, 0});
    spin(20);
    command(1006);
    CKOpSetVtSh* op = sheetOp();
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(104, 0, 0);
    ASSERT_EQ(op->m_bEditRef, 1);
    EXPECT_EQ(op->ckGetStepMessageID(), 10701u);
    op->m_vtRef.x = 15;
    op->m_bLockX = 1;
    moveTo({40, 25});
    moveTo({42, 27});
    EXPECT_EQ(op->m_vtInput.x, 15.0);
    EXPECT_NEAR(op->m_vtInput.y, 27, 1e-9);
    spin(20);
    view->ckGetScreenImage().save(tvtest::artifactPath(QStringLiteral("opauto_sheet_edit.png")));
    clickAt({42, 27});
    spin(20);
    EXPECT_EQ(sheetOp(), nullptr);
    tagDVT2D sheet[4], printable[4];
    ASSERT_TRUE(storedFrame(sheet, printable));
    EXPECT_NEAR(printable[0].x, 15, 1e-6);
    EXPECT_NEAR(printable[0].y, 27, 1e-6);
}

// "仮想線描画": four construction lines along the printable area, one undo step.
TEST_F(SheetCmdTest, DrawLinesAddsFourConstructionLinesInOneStep) {
    CKOpSetVtSh* op = startPlace(0, 0, 1);
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(op->m_bDrawLines, 1);
    const int steps = base()->ckGetCmdCn();
    clickAt({-30, 10});
    spin(20);
    ASSERT_EQ(entityCount(), 4);
    EXPECT_EQ(clines(), 4);
    EXPECT_EQ(base()->ckGetCmdCn(), steps + 1);
    tagDVT2D sheet[4], printable[4];
    ASSERT_TRUE(storedFrame(sheet, printable));
    for (int i = 0; i < 4; ++i) {
        auto* l = dynamic_cast<CZlLine*>(entity(i));
        ASSERT_NE(l, nullptr);
        EXPECT_LT(pointDistance(l->vs(), printable[i]), 1e-6) << "along the printable area, not the paper";
        EXPECT_LT(pointDistance(l->ve(), printable[(i + 1) % 4]), 1e-6);
    }
    undo();
    spin(20);
    EXPECT_EQ(entityCount(), 0);
}

TEST_F(SheetCmdTest, WithoutAPrinterNothingIsWritten) {
    printer.reset();
    base()->_ckPrnSheetSizeOn(0);
    const DWORD flags = base()->ckGetCZlEnv()->m_dwPrnFlag;
    command(1005);
    CKOpSetVtSh* op = sheetOp();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_bNoPrinter, 1);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].messageId, 3054u);
    op->m_bDrawLines = 1;
    clickAt({5, 5});
    spin(20);
    EXPECT_EQ(sheetOp(), nullptr);
    EXPECT_EQ(entityCount(), 0);
    EXPECT_EQ(base()->ckGetCZlEnv()->m_dwPrnFlag, flags);
    EXPECT_FALSE(docA->IsModified());
}

// A stored reference mode outside 0-4 is read as 0 and written back as 0.
TEST_F(SheetCmdTest, StoredModeOutOfRangeCountsAsLowerLeft) {
    base()->kSetPrnShBase(9);
    command(1005);
    CKOpSetVtSh* op = sheetOp();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_nRefMode, 0);
    clickAt({1, 1});
    spin(20);
    EXPECT_EQ(base()->kGetPrnShBase(), 0);
}

} // namespace

namespace {

// The edit command's bar: scale typed into 31 (out of range refused), the reference mode from
// list 61 and the edge check 25 change the reference point, not the frame.
TEST_F(SheetCmdTest, EditBarChangesScaleAndReferenceThroughItsControls) {
    ASSERT_NE(startPlace(0, 0, 0), nullptr);
    clickAt({10, 10});
    spin(20);
    command(1006);
    CKOpSetVtSh* op = sheetOp();
    ASSERT_NE(op, nullptr);
    bindBar();
    for (int id : {31, 174, 61, 25, 26, 8, 158, 7}) EXPECT_NE(ctrl(id), nullptr) << id;
    CKPrnSheetOutline before;
    ASSERT_TRUE(op->ckOutlinesAt(op->m_vtRef, before));
    ASSERT_TRUE(pickFromList(61, 2));
    EXPECT_EQ(op->m_nRefMode, 2);
    ASSERT_TRUE(clickBar(25));
    EXPECT_EQ(op->m_bOuterRef, 1);
    CKPrnSheetOutline after;
    ASSERT_TRUE(op->ckOutlinesAt(op->m_vtRef, after));
    for (int i = 0; i < 5; ++i) EXPECT_LT(pointDistance(before.paper[i], after.paper[i]), 1e-9);
    ASSERT_TRUE(typeBar(31, QStringLiteral("0")));
    EXPECT_EQ(op->m_dScale, 1.0) << "a scale of 0 is refused";
    ASSERT_TRUE(typeBar(31, QStringLiteral("2")));
    EXPECT_EQ(op->m_dScale, 2.0);
    ASSERT_TRUE(typeBar(174, QStringLiteral("90")));
    EXPECT_EQ(op->m_dAngleDeg, 90.0);
    EXPECT_NEAR(op->m_dAngle, std::numbers::pi / 2, 1e-15);
    bar->m_pOperate = nullptr;
    clickAt({0, 0});
    spin(20);
    EXPECT_EQ(sheetOp(), nullptr);
    double s = 0;
    base()->ckGetPrintScale(&s);
    EXPECT_EQ(s, 2.0);
    int outer = -1;
    base()->ckGetPrintBaseType(&outer);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(base()->kGetPrnShBase(), 2);
    double a = 0;
    base()->ckGetPrintAngle(&a);
    EXPECT_NEAR(a, std::numbers::pi / 2, 1e-15);
}

// The printer gone between the start and the click: the outlines cannot be had, so no lines
// are added and the stored origin stays; the other settings are written.
TEST_F(SheetCmdTest, PrinterGoneKeepsTheStoredOrigin) {
    const tagDVT2D kept{1.5, -2.5};
    base()->ckSetPrintOrgVt(&kept);
    CKOpSetVtSh* op = startPlace(2, 1, 1);
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(op->m_bNoPrinter, 0);
    printer.reset();
    base()->_ckPrnSheetSizeOn(0);
    clickAt({40, 40});
    spin(20);
    EXPECT_EQ(sheetOp(), nullptr);
    tagDVT2D org{0, 0};
    EXPECT_TRUE(base()->ckGetPrintOrgVt(&org));
    EXPECT_EQ(org.x, kept.x);
    EXPECT_EQ(org.y, kept.y);
    EXPECT_EQ(entityCount(), 0);
    EXPECT_EQ(base()->kGetPrnShBase(), 2);
}

} // namespace

namespace {

// Button 7 runs the printer setup; the frame then follows the printer's new paper.
TEST_F(SheetCmdTest, PrinterButtonTakesTheNewPaper) {
    CKOpSetVtSh* op = startPlace(0, 1, 0);
    ASSERT_NE(op, nullptr);
    bindBar();
    int asked = 0;
    const plat::PrintSetupHandler old = plat::setPrintSetupHandler([&](const plat::PrintSetupRequest&) {
        ++asked;
        // The person picks A3 landscape in the dialog.
        printer->layout = QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Landscape, QMarginsF(5, 6, 7, 8),
                                      QPageLayout::Millimeter);
        return std::optional<plat::PrintSetupAnswer>();
    });
    ASSERT_TRUE(clickBar(7));
    plat::setPrintSetupHandler(old);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(sheetOp(), op);
    CKPrnSheetOutline o;
    ASSERT_TRUE(op->ckOutlinesAt({0, 0}, o));
    // Sizes come in whole printer dots.
    EXPECT_NEAR(pointDistance(o.paper[1], o.paper[2]), 420, 0.05) << "the frame is A3 landscape now";
    EXPECT_NEAR(pointDistance(o.paper[0], o.paper[1]), 297, 0.05);
}

} // namespace

namespace {

// 1007 shows the stored frame at the pointer; its click ends it and changes nothing.
TEST_F(SheetCmdTest, MoveShowsTheFrameAndItsClickChangesNothing) {
    ASSERT_NE(startPlace(0, 0, 0), nullptr);
    clickAt({3, 4});
    spin(20);
    tagDVT2D org0{0, 0};
    ASSERT_TRUE(base()->ckGetPrintOrgVt(&org0));
    docA->SetModifiedFlag(FALSE);
    command(1007);
    CKOpSetVtSh* op = sheetOp();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetStepMessageID(), 10740u);
    EXPECT_EQ(op->ckGetPopupMenuID(), 470u);
    moveTo({30, 30});
    CKDReg2D reg;
    ASSERT_TRUE(op->ckGetOpeReg2D(reg));
    CKPrnSheetGeom g;
    ASSERT_TRUE(op->ckSheetGeom(op->m_dScale, g));
    EXPECT_NEAR(reg.vmin.x, 30 - g.l - g.dx, 1e-9) << "the frame follows the pointer";
    EXPECT_NEAR(reg.vmin.y, 30 - g.b - g.dy, 1e-9);
    clickAt({30, 30});
    spin(20);
    EXPECT_EQ(sheetOp(), nullptr);
    tagDVT2D org1{0, 0};
    ASSERT_TRUE(base()->ckGetPrintOrgVt(&org1));
    EXPECT_EQ(org1.x, org0.x);
    EXPECT_EQ(org1.y, org0.y);
    EXPECT_FALSE(docA->IsModified());
}

} // namespace
