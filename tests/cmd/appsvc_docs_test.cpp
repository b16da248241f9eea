// The application's services over its documents: enumeration, broadcasts, the automation
// waits, the quick buttons and print setup.

#include "appsvc_support.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/ops/bars/select_rbar.h"
#include "db/core/base.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/ex_toolbar.h"

#include "platform/dialogs.h"

#include <QApplication>

namespace {

using tvtest::AppSvcTest;
using tvtest::kAreaCmd;
using tvtest::kLengthCmd;
using tvtest::kPointCmd;
using tvtest::Later;
using tvtest::OpRecord;
using tvtest::RecordingOp;

TEST_F(AppSvcTest, EnumerationFollowsTheOpenDocuments) {
    ASSERT_EQ(m_app->ckGetDocCn(), 3);
    EXPECT_EQ(m_app->ckGetDocument(m_app->ckGetDocCn()), nullptr);
    EXPECT_EQ(m_app->ckGetDocument(-1), nullptr);
    EXPECT_EQ(m_app->ckGetDocIndex(C), 2);
    EXPECT_EQ(m_app->ckGetDocIndex(nullptr), -1);

    A->SetPathName(QStringLiteral("/tmp/work/Plan.TVG"));
    EXPECT_EQ(m_app->ckGetSamePathDoc(QStringLiteral("/TMP/work/plan.tvg")), A);
    EXPECT_EQ(m_app->ckGetSamePathDoc(QStringLiteral("/tmp/work/other.tvg")), nullptr);
    // Untitled drawings have no path: an empty path names none of them.
    EXPECT_EQ(m_app->ckGetSamePathDoc(QString()), nullptr);

    const CZilDoc* closed = B;
    m_app->ckGetDocTemplate()->CloseDocument(B);
    B = nullptr;
    EXPECT_EQ(m_app->ckGetDocIndex(closed), -1);
    EXPECT_EQ(m_app->ckIsValidZilDoc(closed), 0);
    EXPECT_EQ(m_app->ckGetDocCn(), 2);
    EXPECT_EQ(m_app->ckGetDocument(1), C);
}

TEST_F(AppSvcTest, BroadcastStartsTheActiveDocumentLastWithTheOriginAsSource) {
    const int reached = m_app->ckNewOpCommand(kAreaCmd, A, B, 1, 0);
    EXPECT_EQ(reached, 3);
    ASSERT_EQ(RecordingOp::starts().size(), 3u);
    const CZilDoc* order[] = {A, C, B};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(RecordingOp::starts()[i].doc, order[i]) << i;
        EXPECT_EQ(RecordingOp::starts()[i].srcDoc, A) << i;
        EXPECT_EQ(RecordingOp::starts()[i].cmdId, int(kAreaCmd)) << i;
    }

    // Without the active one: A and C only.
    RecordingOp::starts().clear();
    m_app->ckNewOpCommand(kLengthCmd, A, B, 0, 0);
    ASSERT_EQ(RecordingOp::starts().size(), 2u);
    EXPECT_EQ(RecordingOp::starts()[0].doc, A);
    EXPECT_EQ(RecordingOp::starts()[1].doc, C);
    // B still runs the area command; its operation is valid, a closed-over one is not.
    ASSERT_NE(B->ckGetOperate(), nullptr);
    EXPECT_EQ(m_app->ckIsValidOpe(B->ckGetOperate()), 1);
    EXPECT_EQ(m_app->ckIsValidOpe(nullptr), 0);
    RecordingOp loose;
    EXPECT_EQ(m_app->ckIsValidOpe(&loose), 0);
    // The source operation of the area command running elsewhere than A: B's source is A,
    // whose command is no longer the area command.
    EXPECT_EQ(m_app->ckGetOperateSrc(kAreaCmd, A), nullptr);
    EXPECT_EQ(m_app->ckGetOperateSrc(kLengthCmd, A), A->ckGetOperate());
    EXPECT_EQ(m_app->ckGetOperateSrc(9999, nullptr), nullptr);
}

TEST_F(AppSvcTest, OperationBroadcastsReachEveryOtherDocument) {
    m_app->ckNewOpCommand(kAreaCmd, A, A, 1, 0);
    for (CZilDoc* d : {A, B, C}) ASSERT_NE(d->ckGetOperate(), nullptr);
    m_app->ckChxAllOpeDocSrc(C);
    for (CZilDoc* d : {A, B, C}) EXPECT_EQ(d->ckGetOperate()->ckGetSrcDocRaw(), C);

    // An operation view is taken from every document but the origin.
    CZilView* viewOfC = C->ckGetFirstView();
    ASSERT_NE(viewOfC, nullptr);
    C->ckGetOperate()->ckSetView(viewOfC);
    m_app->ckSetOtherDocOpeView(C, nullptr);
    EXPECT_EQ(C->ckGetOperate()->ckGetView(), viewOfC);
    m_app->ckSetOtherDocOpeView(A, nullptr);
    EXPECT_EQ(C->ckGetOperate()->ckGetView(), nullptr);
}

// A command that starts no operation ends the wait at once without a result.
TEST_F(AppSvcTest, AutomationCommandWithoutOperationReturnsAtOnce) {
    for (UINT id : {1441u, 1444u, 9999u}) {
        bool loopRan = false;
        Later mark(0, [&] { loopRan = true; });
        // Without the early return the wait would last until the program quits.
        Later watchdog(2000, [&] { m_app->ckEndAutoWait(m_app->ckCurrentAutoWait(), 99); });
        EXPECT_EQ(m_app->ckRunOpeCmdActiveX(id, A, A, OPAUTO_STARTED), 2) << id;
        EXPECT_FALSE(loopRan) << id;
        EXPECT_EQ(m_app->ckCurrentAutoWait(), 0) << id;
    }
}

TEST_F(AppSvcTest, AutomationWaitReturnsHowTheOperationEnded) {
    struct Case {
        const char* what;
        std::function<void(CZilApp*, CZilDoc*)> end;
        int result;
    } cases[] = {
        {"completed", [](CZilApp* app, CZilDoc*) { app->ckEndAutoWait(app->ckCurrentAutoWait(), 1); }, 1},
        {"own value", [](CZilApp* app, CZilDoc*) { app->ckEndAutoWait(app->ckCurrentAutoWait(), 5); }, 5},
        {"replaced", [](CZilApp* app, CZilDoc* doc) { app->ckNewOpCommand(kLengthCmd, doc, doc, 1, 0); }, 2},
        {"escape", [](CZilApp*, CZilDoc* doc) { doc->ckOnEscape(); }, 0},
    };
    for (const Case& c : cases) {
        RecordingOp::starts().clear();
        m_app->idleCalls = 0;
        Later end(20, [&] { c.end(m_app.get(), A); });
        EXPECT_EQ(m_app->ckRunOpeCmdActiveX(kPointCmd, A, A, OPAUTO_STARTED), c.result) << c.what;
        // Each document's operation took the wait's number.
        ASSERT_GE(RecordingOp::starts().size(), 3u) << c.what;
        for (size_t i = 0; i < 3; ++i) EXPECT_GT(RecordingOp::starts()[i].wait, 0) << c.what;
        EXPECT_EQ(m_app->ckCurrentAutoWait(), 0) << c.what;
        EXPECT_GT(m_app->idleCalls, 0) << c.what;
    }
}

TEST_F(AppSvcTest, NestedWaitLeavesTheOuterResultAlone) {
    int inner = -1, outerResultAfterInner = -1;
    bool outerRunningAfterInner = false;
    std::unique_ptr<Later> endInner, endOuter;
    Later nest(10, [&] {
        const int outerWait = m_app->ckCurrentAutoWait();
        // The save-as loop's shape: open a wait, start the work, loop.
        const int wait = m_app->ckBeginAutoWait();
        EXPECT_EQ(m_app->ckCurrentAutoWait(), wait);
        endInner = std::make_unique<Later>(10, [&, wait] { m_app->ckEndAutoWait(wait, 7); });
        inner = m_app->ckLoopOpeCmdActiveX(wait);
        outerRunningAfterInner = m_app->ckIsAutoRunning(outerWait) != 0;
        outerResultAfterInner = m_app->ckGetAutoResult(outerWait);
        endOuter = std::make_unique<Later>(10, [&, outerWait] { m_app->ckEndAutoWait(outerWait, 1); });
    });
    EXPECT_EQ(m_app->ckRunOpeCmdActiveX(kPointCmd, A, A, OPAUTO_STARTED), 1);
    EXPECT_EQ(inner, 7);
    EXPECT_TRUE(outerRunningAfterInner);
    EXPECT_EQ(outerResultAfterInner, 2);

    // The outer one ending while an inner wait runs leaves the inner running until it ends.
    int innerResult = -1, innerRunning = -1;
    Later nest2(10, [&] {
        const int outerWait = m_app->ckCurrentAutoWait();
        const int wait = m_app->ckBeginAutoWait();
        endOuter = std::make_unique<Later>(5, [&, outerWait] { m_app->ckEndAutoWait(outerWait, 1); });
        endInner = std::make_unique<Later>(30, [&, wait] {
            innerRunning = m_app->ckIsAutoRunning(wait);
            m_app->ckEndAutoWait(wait, 3);
        });
        innerResult = m_app->ckLoopOpeCmdActiveX(wait);
    });
    EXPECT_EQ(m_app->ckRunOpeCmdActiveX(kPointCmd, A, A, OPAUTO_STARTED), 1);
    EXPECT_EQ(innerRunning, 1);
    EXPECT_EQ(innerResult, 3);
}

TEST_F(AppSvcTest, QuittingDuringAWaitReturnsZeroAndTheProgramQuits) {
    int result = -1;
    bool returned = false;
    std::unique_ptr<Later> quit;
    Later run(0, [&] {
        quit = std::make_unique<Later>(20, [] { QCoreApplication::quit(); });
        result = m_app->ckRunOpeCmdActiveX(kPointCmd, A, A, OPAUTO_STARTED);
        returned = true;
    });
    // A watchdog: the test fails rather than hangs when the quit is lost.
    bool watchdog = false;
    Later guard(5000, [&] {
        watchdog = true;
        QCoreApplication::exit(1);
    });
    const int code = QApplication::exec();
    EXPECT_FALSE(watchdog);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(returned);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m_app->ckCurrentAutoWait(), 0);
}

TEST_F(AppSvcTest, QuickButtonRecordsAreCopiedForIndexesZeroToSeven) {
    QBtnInfo out;
    out.commandId = 77;
    EXPECT_EQ(m_app->ckGetQBtnInfo(8, &out), 0);
    EXPECT_EQ(m_app->ckGetQBtnInfo(-1, &out), 0);
    EXPECT_EQ(out.commandId, 77);
    EXPECT_EQ(m_app->ckGetQBtnInfo(0, &out), 1);
    EXPECT_EQ(out.commandId, 3006);
    EXPECT_EQ(QString::fromUtf16(out.label), QStringLiteral("ペ"));
}

TEST_F(AppSvcTest, CommandLockIsTheActiveDocuments) {
    CZilDoc* active = CZilDoc::s_ckGetActiveDocument();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(_kIsCmdLocked(), 0);
    active->m_bCmdLock = 1;
    EXPECT_EQ(_kIsCmdLocked(), 1);
    active->m_bCmdLock = 0;
}

TEST_F(AppSvcTest, PrintSetupStartsFromTheDrawingsPaperAndKeepsACancelledChoice) {
    std::vector<plat::PrintSetupRequest> asked;
    std::optional<plat::PrintSetupAnswer> answer;
    const plat::PrintSetupHandler previous = plat::setPrintSetupHandler([&](const plat::PrintSetupRequest& r) {
        asked.push_back(r);
        return answer;
    });
    tvprint::selectDefaultPrinter();
    CZilDoc* active = CZilDoc::s_ckGetActiveDocument();
    ASSERT_NE(active, nullptr);
    active->m_nPaperSize = 8; // A3
    active->m_nPaperOrient = 2;
    m_app->OnCmdMsg(ID_FILE_PRINT_SETUP, CN_COMMAND, nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].paperSize, 8);
    EXPECT_EQ(asked[0].orientation, 2);
    EXPECT_EQ(asked[0].owner, m_frame);
    EXPECT_TRUE(tvprint::selectedPrinterName().isEmpty());

    // A printer that does not exist leaves the system's default.
    answer = plat::PrintSetupAnswer{QStringLiteral("no such printer"), 9, 1};
    m_app->OnFilePrintSetup();
    EXPECT_TRUE(tvprint::selectedPrinterName().isEmpty());
    plat::setPrintSetupHandler(previous);
}

// The block-edit bar follows the active document: shown while that drawing edits inside a
// block, hidden on another drawing, released with its drawing.
TEST_F(AppSvcTest, BlockBarFollowsTheActiveDocument) {
    auto childOf = [](CZilDoc* doc) -> CkExMDIChildWnd* {
        for (QWidget* w = doc ? doc->ckGetFirstView() : nullptr; w; w = w->parentWidget())
            if (auto* child = dynamic_cast<CkExMDIChildWnd*>(w)) return child;
        return nullptr;
    };
    auto activate = [&](CZilDoc* doc) {
        CkExMDIChildWnd* child = childOf(doc);
        ASSERT_NE(child, nullptr);
        child->MDIActivate();
        tvtest::spin();
    };
    CkExMFCToolBar* pane = dynamic_cast<CkExMFCToolBar*>(CkExMDIFrameWnd::GetPane(m_frame, 12));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(CZilDoc::s_ckGetBlockBar(FALSE), nullptr) << "made on the first block edit";
    activate(A);
    EXPECT_FALSE(pane->isVisible());

    A->ckGetDBase()->theGrpIAr().ckAdd(0); // A edits inside a block
    CorBlockRBar* bar = CZilDoc::s_ckGetBlockBar(TRUE);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(CZilDoc::s_ckGetBlockBar(TRUE), bar) << "one bar for the program";
    activate(B);
    EXPECT_FALSE(pane->isVisible());
    EXPECT_EQ(bar->m_pDoc, B);
    activate(A);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(bar->m_pDoc, A);
    activate(C);
    EXPECT_FALSE(pane->isVisible());
    activate(A);
    EXPECT_TRUE(pane->isVisible());

    // Closing A leaves the bar bound to no document and hidden.
    A->ckGetDBase()->theGrpIAr().SetMaxSize(0, 0);
    A->SetModifiedFlag(FALSE);
    childOf(A)->close();
    tvtest::spin();
    ASSERT_EQ(CZilDoc::s_ckGetBlockBar(FALSE), bar);
    EXPECT_NE(bar->m_pDoc, A);
    A = nullptr;
}

} // namespace
