// The operation base: initialisation, steps, cursors, the end of a command and the automation
// wait it belongs to.

#include "dispatch_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_doc.h"
#include "cmd/ops/core/op_select.h"
#include "db/core/hints.h"
#include "db/geom/reg2d.h"

using namespace dispatchtest;

namespace {

// An operation with a fixed undo limit, an overlay region and steps that take a point each.
class StepOp : public CKOperate {
public:
    int limit = -1;
    bool hasOverlay = false;
    int ckGetUndoLimit() override { return limit; }
    BOOL ckGetOpeReg2D(CKDReg2D& region) override {
        if (!hasOverlay) return 0;
        region = CKDReg2D(-1.0, -2.0, 3.0, 4.0);
        return 1;
    }
    int ckOnStep() override {
        ++m_nPoint;
        return CKOperate::ckOnStep();
    }
};

// A document without windows.
struct Drawing {
    CZilDoc doc;
    Drawing() { doc.OnNewDocument(); }
};

} // namespace

TEST(DispatchOperate, InitialiseTakesTheCapacityOrTwentyAndRefusesMissingParts) {
    Drawing d;
    struct Case {
        int capacity;
        int expected;
    };
    for (const Case c : {Case{4, 4}, Case{0, 20}, Case{-3, 20}, Case{1, 1}, Case{1000, 1000}}) {
        StepOp op;
        ASSERT_TRUE(
            op.ckInitialize(&d.doc, &d.doc, d.doc.ckGetDBase(), ID_LINE_CONTINUE, c.capacity, 0x10000000u));
        EXPECT_EQ(op.ckGetPointMax(), c.expected);
        for (int i = 0; i < c.expected; ++i) EXPECT_EQ(op.m_pvtPoint[i].x, 0.0);
        EXPECT_TRUE(op.ckIsInitialized());
        EXPECT_TRUE(op.ckIsReady());
        EXPECT_EQ(op.ckGetCmdID(), ID_LINE_CONTINUE);
        EXPECT_EQ(op.ckGetAutoFlags(), 0x10000000u);
        ASSERT_EQ(op.ckGetStepBaseAr().size(), 1u);
        EXPECT_EQ(op.ckGetStepBaseAr()[0], 0);
    }
    // Nothing changes without a document or a database.
    StepOp op;
    EXPECT_FALSE(op.ckInitialize(nullptr, &d.doc, d.doc.ckGetDBase(), ID_LINE_CONTINUE, 4, 0));
    EXPECT_FALSE(op.ckInitialize(&d.doc, &d.doc, nullptr, 1091, 4, 0));
    EXPECT_EQ(op.ckGetCmdID(), 0);
    EXPECT_EQ(op.m_pvtPoint, nullptr);
    EXPECT_FALSE(op.ckIsInitialized());
    EXPECT_FALSE(op.ckIsReady());
    // An operation that is not ready takes no mouse event.
    EXPECT_FALSE(op.ckOnLButtonUp(0, 1, 1, nullptr));
    EXPECT_FALSE(op.ckOnRButtonUp(0, 1, 1, nullptr));
    EXPECT_FALSE(op.ckOnMouseMove(0, 1, 1, nullptr));
}

TEST(DispatchOperate, StepsCursorUndoLimitAndStepBase) {
    Drawing d;
    StepOp op;
    op.limit = 2;
    ASSERT_TRUE(op.ckInitialize(&d.doc, &d.doc, d.doc.ckGetDBase(), ID_LINE_CONTINUE, 4, 0));
    ASSERT_TRUE(op.ckRestart(0));
    EXPECT_TRUE(op.ckGetState() & OPST_STARTED);
    EXPECT_EQ(op.ckGetCursorID(), 7013);
    EXPECT_TRUE(op.ckIsUndoEnabled());
    // At step 0 with an empty history the base point is the cursor.
    op.m_vtCursor = {5.0, -7.0};
    tagDVT2D base{};
    ASSERT_TRUE(op.ckGetStepBasePoint(&base));
    EXPECT_EQ(base.x, 5.0);
    EXPECT_EQ(base.y, -7.0);
    EXPECT_EQ(op.ckGetStepBasePointPtr(), nullptr);

    // Two clicks at points of very different sizes: each is kept at its step.
    const tagDVT2D points[] = {{1e-3, -2e-3}, {1e7, 3e6}};
    for (const tagDVT2D& p : points) op.ckInputPointAt(5, &p);
    EXPECT_EQ(op.ckGetPoint(), 2);
    EXPECT_EQ(op.ckGetCursorID(), 7015);
    EXPECT_EQ(op.ckGetHistPoint(0).x, 1e-3);
    EXPECT_EQ(op.ckGetHistPoint(1).y, 3e6);
    // A point given by value is also the cursor; beyond the history: the cursor.
    EXPECT_EQ(op.m_vtCursor.x, 1e7);
    op.m_vtCursor = {5.0, -7.0};
    EXPECT_EQ(op.ckGetHistPoint(7).x, 5.0);
    // The base of step 2 is the point entered at step 1; step 1's base is step 0's point.
    ASSERT_GE(op.ckGetStepBaseAr().size(), 3u);
    EXPECT_EQ(op.ckGetStepBaseAr()[2], 1);
    ASSERT_TRUE(op.ckGetStepBasePoint(&base));
    EXPECT_EQ(base.x, 1e7);
    ASSERT_NE(op.ckGetStepBasePointPtr(), nullptr);
    // Undo limit 2: allowed at steps 0 and 1 only.
    EXPECT_FALSE(op.ckIsUndoEnabled());
    EXPECT_FALSE(op.ckIsRedoEnabled());

    // The same count changes nothing; another count keeps the old one as its base.
    const auto bases = op.ckGetStepBaseAr();
    op.ckSetStep(2, 0);
    EXPECT_EQ(op.ckGetStepBaseAr(), bases);
    op.ckSetStep(1, 0);
    EXPECT_EQ(op.ckGetPoint(), 1);
    EXPECT_EQ(op.ckGetStepBaseAr()[1], 2);
    EXPECT_TRUE(op.ckIsUndoEnabled());

    // Back steps clamp at 0 and report -1 there.
    EXPECT_EQ(op.ckBackStep(1), 0);
    EXPECT_EQ(op.ckBackStep(1), -1);
    EXPECT_EQ(op.ckGetPoint(), 0);
    op.ckSetStep(3, 0);
    EXPECT_EQ(op.ckBackStep(-1), 0);
    // Reset clears the started bit and the count.
    op.ckSetStep(2, 0);
    ASSERT_TRUE(op.ckReset(0));
    EXPECT_EQ(op.ckGetPoint(), 0);
    EXPECT_FALSE(op.ckGetState() & OPST_STARTED);
    ASSERT_TRUE(op.ckReset(1));
    EXPECT_TRUE(op.ckGetState() & OPST_STARTED);
}

TEST(DispatchOperate, StateBitsAndConstantAnswers) {
    Drawing d;
    CKOperate op;
    EXPECT_EQ(op.m_nUndoMark, -1);
    EXPECT_EQ(op.ckGetSelKind(), -1);
    EXPECT_EQ(op.ckGetInterruptType(), 0);
    EXPECT_EQ(op.ckGetPmodeFlags(), 0x201u);
    EXPECT_EQ(op.ckGetCmdEntCount(), -1);
    EXPECT_EQ(op.ckGetUndoLimit(), -1);
    EXPECT_TRUE(op.ckIsPmodeEnabled());
    // The base bar is the attribute strip; no selection items.
    EXPECT_EQ(op.ckGetRBarDef(), g_ckDefaultRBarDef);
    EXPECT_EQ(op.ckGetSelRBarDef(), nullptr);
    int count = 9, show = 9;
    const int* ids = reinterpret_cast<const int*>(&count);
    EXPECT_EQ(op.ckGetPropSheetID(&count, &ids, &show), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ids, nullptr);
    struct Bit {
        void (CKOperate::*set)(BOOL);
        BOOL (CKOperate::*get)() const;
        unsigned bit;
    };
    for (const Bit b : {Bit{&CKOperate::ckSetSelEditFlag, &CKOperate::ckIsSelEditFlag, OPST_SELEDIT},
                        Bit{&CKOperate::ckSetValueEditFlag, &CKOperate::ckIsValueEditFlag, OPST_VALUEEDIT},
                        Bit{&CKOperate::ckSetSelFlag, &CKOperate::ckIsSelFlag, OPST_SELFLAG},
                        Bit{&CKOperate::ckSetOverlayMode, &CKOperate::ckIsOverlayMode, OPST_OVERLAY}}) {
        (op.*b.set)(7);
        EXPECT_EQ((op.*b.get)(), 1);
        EXPECT_EQ(op.ckGetState(), b.bit);
        (op.*b.set)(0);
        EXPECT_EQ((op.*b.get)(), 0);
        EXPECT_EQ(op.ckGetState(), 0u);
    }
    // The skip-capture bit is read once when asked to clear it.
    op.ckSetFlag4(1);
    EXPECT_TRUE(op.ckTestClearCaptureFlag(0));
    EXPECT_TRUE(op.ckTestClearCaptureFlag(1));
    EXPECT_FALSE(op.ckTestClearCaptureFlag(1));
    // The operations built with the document carry their names, prompt, mode and cursor.
    CKOpPaste paste;
    EXPECT_EQ(paste.ckGetCmdNameID(), 10064u);
    EXPECT_EQ(paste.ckGetModeNameID(), 10267u);
    EXPECT_EQ(paste.ckGetStepMessageID(), 10851u);
    CKOpAddSymbWorkDB place;
    EXPECT_TRUE(place.ckIsOverlayMode());
    EXPECT_EQ(place.ckGetCmdNameID(), 10066u);
    EXPECT_EQ(place.ckGetModeNameID(), 10192u);
    EXPECT_EQ(place.ckGetStepMessageID(), 10783u);
    CKDReg2D reg(0, 0, 0, 0);
    EXPECT_FALSE(place.ckGetNaviReg2D(reg));
    CKOpCenterScroll centre;
    EXPECT_EQ(centre.ckGetCursorID(), 1409);
    EXPECT_EQ(centre.ckGetInterruptType(), 1);
    CKOpSeledEdit edit;
    EXPECT_TRUE(edit.ckIsSelEditOp());
    EXPECT_EQ(edit.ckGetCmdNameID(), 10064u);
    ASSERT_TRUE(edit.ckInitialize(&d.doc, &d.doc, d.doc.ckGetDBase(), ID_SYMB_DEL, 4, 0));
    EXPECT_EQ(edit.ckGetCmdNameID(), 10065u);
}

TEST(DispatchOperate, UndoRedoRegionsTakeTheOverlayAndAnswerTheView) {
    StepOp op;
    _CZlHintRegs regs;
    EXPECT_EQ(op.ckOnEditUndoRedoRegs(regs), nullptr);
    EXPECT_FALSE(regs.ckIsHintValid());
    op.hasOverlay = true;
    EXPECT_EQ(op.ckOnEditUndoRedoRegs(regs), nullptr);
    EXPECT_TRUE(regs.ckIsDrawON());
    EXPECT_FALSE(regs.ckIsNaviON());
    EXPECT_EQ(regs.m_regDraw.vmin.x, -1.0);
    EXPECT_EQ(regs.m_regDraw.vmax.y, 4.0);
}

TEST_F(DispatchTest, EndingClearsTheSelectionUnlessKeptAndStoresNothingElse) {
    struct Case {
        unsigned autoFlags;
        bool nextEditsSelection;
        bool kept;
    };
    // A new drawing starts with the default command; these cases begin without one.
    delete A->m_pOperate;
    A->m_pOperate = nullptr;
    for (const Case c : {Case{0, false, false}, Case{0x10000000u, false, true}, Case{0, true, true}}) {
        addLine(A, 1.0, true);
        auto* op = new RecOp("op", {});
        ASSERT_TRUE(A->ckNewOperate(op, ID_LINE_CONTINUE, A, 0, 1, c.autoFlags));
        ASSERT_EQ(A->thisEntGrp()->ckGetSelCn(), 1);
        CKOperate* next = c.nextEditsSelection ? static_cast<CKOperate*>(new CKOpSeledEdit) : new RecOp("next", {});
        A->ckNewOperate(next, ID_LINE, A, 0, 1, 0);
        EXPECT_EQ(A->thisEntGrp()->ckGetSelCn() == 1, c.kept) << c.autoFlags;
        EXPECT_EQ(made()[0].calls.substr(made()[0].calls.size() - 2), "ed");
        A->thisEntGrp()->ckSelectAll(0, 0, 0, 0, 0, 1);
        delete A->m_pOperate;
        A->m_pOperate = nullptr;
        made().clear();
    }
}

TEST_F(DispatchTest, AutomationOperationsEndOnlyTheirOwnWait) {
    // An outer wait with an operation of its own, then a nested wait with another.
    const int outer = m_app->ckBeginAutoWait();
    auto* first = new RecOp("first", {});
    ASSERT_TRUE(A->ckNewOperate(first, ID_LINE_CONTINUE, A, 0, 1, OPAUTO_STARTED));
    EXPECT_EQ(first->ckGetAutoWait(), outer);
    const int inner = m_app->ckBeginAutoWait();
    auto* second = new RecOp("second", {});
    ASSERT_TRUE(B->ckNewOperate(second, ID_LINE_CONTINUE, B, 0, 1, OPAUTO_STARTED));
    EXPECT_EQ(second->ckGetAutoWait(), inner);
    // The inner operation backs out past step 0: its wait ends cancelled, the outer runs on.
    EXPECT_EQ(second->ckBackStep(1), -1);
    EXPECT_FALSE(m_app->ckIsAutoRunning(inner));
    EXPECT_EQ(m_app->ckGetAutoResult(inner), 0);
    EXPECT_TRUE(m_app->ckIsAutoRunning(outer));
    EXPECT_EQ(m_app->ckLoopOpeCmdActiveX(inner), 0);
    // An operation of a user command ends no wait.
    A->ckNewOperate(new RecOp("user", {}), 1092, A, 0, 1, 0);
    EXPECT_FALSE(m_app->ckIsAutoRunning(outer));
    EXPECT_EQ(m_app->ckGetAutoResult(outer), 2);
    m_app->ckSetAutoResult(outer, 7);
    EXPECT_EQ(m_app->ckLoopOpeCmdActiveX(outer), 7);
    const int third = m_app->ckBeginAutoWait();
    C->ckNewOperate(new RecOp("plain", {}), 1091, C, 0, 1, 0);
    C->ckNewOperate(new RecOp("plain2", {}), 1092, C, 0, 1, 0);
    EXPECT_TRUE(m_app->ckIsAutoRunning(third));
    m_app->ckClearAutoRunning(third);
    m_app->ckLoopOpeCmdActiveX(third);
}

TEST_F(DispatchTest, SourceDocumentIsForgottenOnceItCloses) {
    auto* src = new RecOp("src", {});
    ASSERT_TRUE(B->ckNewOperate(src, ID_LINE_CONTINUE, B, 0, 1, 0));
    auto* op = new RecOp("other", {});
    ASSERT_TRUE(A->ckNewOperate(op, ID_LINE_CONTINUE, B, 0, 1, 0));
    EXPECT_TRUE(op->ckIsOtherDoc());
    EXPECT_EQ(op->ckGetSrcDoc(), B);
    EXPECT_EQ(op->ckGetSourceOperate(), src);
    src->ckSetStep(3, 0);
    EXPECT_EQ(op->ckGetSourceStep(), 3);
    // Another command in the source: no source operation any more.
    B->ckNewOperate(new RecOp("src2", {}), 1092, B, 0, 1, 0);
    EXPECT_EQ(op->ckGetSourceOperate(), nullptr);
    EXPECT_EQ(op->ckGetSourceStep(), 0);
    m_app->ckGetDocTemplate()->CloseDocument(B);
    B = nullptr;
    EXPECT_EQ(op->ckGetSrcDoc(), nullptr);
    EXPECT_EQ(op->ckGetSrcBase(), nullptr);
    EXPECT_EQ(op->ckGetSourceOperate(), nullptr);
}

TEST_F(DispatchTest, RightClickLeavesAtStepZeroAndBacksOneStepOtherwise) {
    auto* op = new StepOp;
    ASSERT_TRUE(A->ckNewOperate(op, ID_LINE_CONTINUE, A, 0, 1, 0));
    const tagDVT2D p{1.0, 2.0};
    op->ckInputPointAt(5, &p);
    op->ckInputPointAt(5, &p);
    ASSERT_EQ(op->ckGetPoint(), 2);
    EXPECT_TRUE(op->ckOnRButtonUp(0, 3, 3, nullptr));
    EXPECT_EQ(op->ckGetPoint(), 1);
    // Command 1018 at step 0 stays at step 0 and posts nothing.
    op->ckSetStep(0, 0);
    EXPECT_EQ(op->ckOnEditStepBack(1), -1);
    drain();
    EXPECT_TRUE(m_frame->commands.empty());
    // A right click at step 0 posts the default command, unless the flags say not to.
    EXPECT_TRUE(op->ckOnRButtonUp(0x2000, 3, 3, nullptr));
    drain();
    EXPECT_TRUE(m_frame->commands.empty());
    EXPECT_TRUE(op->ckOnRButtonUp(0, 3, 3, nullptr));
    drain();
    EXPECT_EQ(std::count(m_frame->commands.begin(), m_frame->commands.end(), 1601u), 1);
    EXPECT_NE(dynamic_cast<CKOpSelect*>(C->ckGetOperate()), nullptr);
}
