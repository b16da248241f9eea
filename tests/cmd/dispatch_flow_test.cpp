// Commands across documents: interruptions and the way back, the selection rules of the
// factory, the previous-command record, remembered parameters and child documents.

#include "dispatch_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_select.h"
#include "db/core/base.h"
#include "db/geom/mvar.h"
#include "db/special/rsym.h"

using namespace dispatchtest;

namespace {

// A recording operation with a command name.
class NamedOp : public RecOp {
public:
    explicit NamedOp(QString name) : RecOp("named", {}), m_name(std::move(name)) {}
    void ckGetCmdName(QString& name) override { name = m_name; }

private:
    QString m_name;
};

} // namespace

TEST_F(DispatchTest, EscapeInAZoomOverALineReturnsToTheLineInEveryDocument) {
    C->OnOpeCommand(ID_LINE_CONTINUE);
    std::map<CZilDoc*, CKOperate*> lines;
    for (CZilDoc* d : docs()) {
        ASSERT_NE(current(d), nullptr);
        EXPECT_EQ(current(d)->cls, "CKOpInLine");
        lines[d] = d->ckGetOperate();
        lines[d]->ckSetStep(2, 0);
    }
    C->OnOpeCommand(ID_ZOOM_RECT_IN);
    for (CZilDoc* d : docs()) {
        auto* zoom = dynamic_cast<CKOpInterupt*>(d->ckGetOperate());
        ASSERT_NE(zoom, nullptr);
        EXPECT_EQ(zoom->ckGetParentOp(), lines[d]);
        EXPECT_EQ(d->ckGetCurrCmdID(), 1405u);
    }
    // A zoom does not interrupt itself; the other zoom takes over the same parent.
    const size_t before = made().size();
    for (CZilDoc* d : docs())
        EXPECT_FALSE(d->ckNewOpCommand(ID_ZOOM_RECT_IN, C, 0));
    EXPECT_EQ(made().size(), before);
    C->OnOpeCommand(ID_ZOOM_RECT_OUT);
    EXPECT_EQ(made().size(), before + 3);
    for (CZilDoc* d : docs()) {
        auto* zoom = dynamic_cast<CKOpInterupt*>(d->ckGetOperate());
        ASSERT_NE(zoom, nullptr);
        EXPECT_EQ(zoom->ckGetCmdID(), ID_ZOOM_RECT_OUT);
        EXPECT_EQ(zoom->ckGetParentOp(), lines[d]);
    }

    C->ckOnEscape();
    drain();
    EXPECT_EQ(std::count(m_frame->commands.begin(), m_frame->commands.end(), 2147u), 1);
    for (CZilDoc* d : docs()) {
        EXPECT_EQ(d->ckGetOperate(), lines[d]);
        EXPECT_EQ(d->ckGetCurrCmdID(), 1091u);
        EXPECT_EQ(d->ckGetOperate()->ckGetPoint(), 2);
        // Never ended; only the origin document's command hears that it is back.
        const std::string& calls = current(d)->calls;
        EXPECT_EQ(calls.find('e'), std::string::npos);
        EXPECT_EQ(calls.find('c') != std::string::npos, d == C);
        EXPECT_EQ(d->ckGetOperate()->m_bReturned, d == C ? 1 : 0);
    }
    for (const Made& m : made())
        if (m.cls == "CKOpZoom") {
            EXPECT_EQ(m.calls.back(), 'd');
        }

    // Escape in the line command leaves it for the default command.
    m_frame->commands.clear();
    C->ckOnEscape();
    drain();
    EXPECT_EQ(std::count(m_frame->commands.begin(), m_frame->commands.end(), 1601u), 1);
    for (CZilDoc* d : docs()) {
        EXPECT_NE(dynamic_cast<CKOpSelect*>(d->ckGetOperate()), nullptr);
        EXPECT_EQ(d->ckGetCurrCmdID(), 1011u);
    }
}

TEST_F(DispatchTest, AnInterruptionWithoutACommandStartsTheDefaultCommandFirst) {
    delete A->m_pOperate;
    A->m_pOperate = nullptr;
    EXPECT_TRUE(A->ckNewOpCommand(ID_ZOOM_RECT_IN, A, 0));
    auto* zoom = dynamic_cast<CKOpInterupt*>(A->ckGetOperate());
    ASSERT_NE(zoom, nullptr);
    EXPECT_NE(dynamic_cast<CKOpSelect*>(zoom->ckGetParentOp()), nullptr);
    // Back to the parent by 1085 on the active document.
    C->ckNewOpCommand(ID_VIEW_CLIPSCROLL, C, 0);
    ASSERT_NE(dynamic_cast<CKOpInterupt*>(C->ckGetOperate()), nullptr);
    C->OnCLineRoot();
    drain();
    EXPECT_NE(dynamic_cast<CKOpSelect*>(C->ckGetOperate()), nullptr);
    // 1085 over an ordinary command does nothing.
    CKOperate* plain = C->ckGetOperate();
    C->OnCLineRoot();
    drain();
    EXPECT_EQ(C->ckGetOperate(), plain);
}

TEST_F(DispatchTest, AHigherInterruptionEndsTheZoomAndItsParent) {
    A->ckNewOpCommand(ID_LINE_CONTINUE, A, 0);
    A->ckNewOpCommand(ID_ZOOM_RECT_IN, A, 0);
    const Made* line = &made()[0];
    ASSERT_EQ(line->cls, "CKOpInLine");
    // A level-1 interruption over the zoom: the zoom and the line end, no parent is left.
    A->ckNewOpCommand(ID_SET_OBJ_LAYACTV, A, 0);
    auto* layer = dynamic_cast<CKOpInterupt*>(A->ckGetOperate());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->ckGetParentOp(), nullptr);
    EXPECT_EQ(made()[0].calls.back(), 'd');
    EXPECT_EQ(made()[1].calls.back(), 'd');
    // Finishing without a parent goes to the default command.
    layer->ckEndInterupt();
    drain();
    EXPECT_EQ(std::count(m_frame->commands.begin(), m_frame->commands.end(), 1601u), 1);
    // An ordinary command over an interruption resumes the parent first, then ends it.
    made().clear();
    A->ckNewOpCommand(ID_LINE, A, 0);
    A->ckNewOpCommand(ID_VIEW_CLIPSCROLL, A, 0);
    A->ckNewOpCommand(ID_LINE_CONTINUE, A, 0);
    ASSERT_EQ(made().size(), 3u);
    EXPECT_EQ(made()[0].calls.find('e') != std::string::npos, true);
    EXPECT_EQ(made()[1].calls.back(), 'd');
    EXPECT_EQ(current(A), &made()[2]);
}

TEST_F(DispatchTest, MoveKeepsTheOriginSelectionAndClearsTheOthers) {
    ckRegisterOpMaker("CKOpMove", [](const std::vector<int>& a) -> CKOperate* { return new RecEdit("CKOpMove", a); });
    for (CZilDoc* d : docs()) addLine(d, 3.0, true);
    A->OnOpeCommand(ID_MOVE);
    for (CZilDoc* d : docs()) {
        ASSERT_NE(current(d), nullptr);
        EXPECT_EQ(current(d)->cls, "CKOpMove");
        EXPECT_EQ(current(d)->srcDoc, A);
        EXPECT_EQ(d->thisEntGrp()->ckGetSelCn(), d == A ? 1 : 0);
    }
}

TEST_F(DispatchTest, MirrorOfReferencesOnlyWarnsOnceAndStartsTheDefaultCommand) {
    const int saved = _CKMVar::sm_nMode_SelRestore;
    _CKMVar::sm_nMode_SelRestore = 1;
    // Every drawing has a selection backup that a new backup of nothing would drop.
    for (CZilDoc* d : docs()) {
        addLine(d, 2.0, true);
        d->ckGetDBase()->ckBackupSel(2);
        d->thisEntGrp()->ckSelectAll(0, 0, 0, 0, 0, 1);
        ASSERT_TRUE(d->ckGetDBase()->ckOnUpdateSelRestore());
    }
    CZlEntGrp* grp = A->thisEntGrp();
    grp->ckInc(new CZlRsym(grp), 1, 0, nullptr);
    grp->ckIncSel(grp->ckGetEntCn() - 1);
    grp->ckInc(new CZlRsym(grp), 1, 0, nullptr);
    grp->ckIncSel(grp->ckGetEntCn() - 1);
    ASSERT_EQ(grp->ckGetSelCn(), 2);

    A->OnOpeCommand(ID_COPY_MIRROR_H);
    drain();
    int warnings = 0;
    for (const auto& r : m_boxes.requests()) warnings += r.messageId == 3026 ? 1 : 0;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(grp->ckGetSelCn(), 0);
    for (const Made& m : made()) EXPECT_NE(m.cls, "CKOpMirror");
    for (CZilDoc* d : docs()) {
        EXPECT_NE(dynamic_cast<CKOpSelect*>(d->ckGetOperate()), nullptr);
        EXPECT_TRUE(d->ckGetDBase()->ckOnUpdateSelRestore());
    }

    // With a line selected too, the references go and the mirror runs on the line.
    ckRegisterOpMaker("CKOpMirror", [](const std::vector<int>& a) -> CKOperate* { return new RecEdit("CKOpMirror", a); });
    addLine(A, 2.0, true);
    grp->ckInc(new CZlRsym(grp), 1, 0, nullptr);
    grp->ckIncSel(grp->ckGetEntCn() - 1);
    A->OnOpeCommand(ID_MOVE_AXISMIRROR);
    EXPECT_EQ(grp->ckGetSelCn(), 1);
    ASSERT_NE(current(A), nullptr);
    EXPECT_EQ(current(A)->cls, "CKOpMirror");
    EXPECT_EQ(current(A)->args, std::vector<int>{0});
    _CKMVar::sm_nMode_SelRestore = saved;
}

TEST_F(DispatchTest, RememberedParametersShareTheirEntries) {
    struct Case {
        UINT id;
        UINT key;
    };
    for (const Case c : {Case{1005, 1005}, Case{1006, 1005}, Case{1007, 1005}, Case{1101, 1101}, Case{1102, 1101},
                         Case{1111, 1101}, Case{1112, 1112}, Case{1120, 1120}, Case{1121, 1101}, Case{1131, 1101},
                         Case{1132, 1132}, Case{1337, 1336}, Case{1336, 1336}}) {
        CKCmdPack pack(CKCmdPack::kLoad, -1, 0);
        EXPECT_EQ(A->ckCommandParam(c.id, &pack), 0) << c.id;
        EXPECT_EQ(pack.m_pValues->m_nCmdID, int(c.key)) << c.id;
        EXPECT_EQ(pack.m_pValues->m_nCount, 0);
    }
    // A write for 1007 makes 1005's entry; a second write replaces it; a read of 1006 finds it.
    CKCmdPack w(CKCmdPack::kStore, -1, 0);
    w.m_pValues->ckSetValue(2, 1e7);
    EXPECT_EQ(A->ckCommandParam(ID_FILE_PRINT_MOVE, &w), 1);
    EXPECT_EQ(w.m_pValues->m_nCmdID, ID_FILE_PRINT_SHEETSET);
    w.m_pValues->ckSetValue(0, -1e-3);
    EXPECT_EQ(B->ckCommandParam(ID_FILE_PRINT_SHEETSET, &w), 1);
    ASSERT_EQ(m_app->ckGetCmdPrmList().size(), 1u);
    EXPECT_EQ(m_app->ckGetCmdPrmList()[0].m_nCmdID, ID_FILE_PRINT_SHEETSET);
    EXPECT_EQ(A->ckCommandParam(ID_FILE_PRINT_MODIFY, nullptr), 1);
    CKCmdPack r(CKCmdPack::kLoad, -1, 0);
    EXPECT_EQ(C->ckCommandParam(ID_FILE_PRINT_MODIFY, &r), 1);
    EXPECT_EQ(r.m_pValues->m_nCount, 3);
    EXPECT_EQ(r.m_pValues->ckGetValue(0), -1e-3);
    EXPECT_EQ(r.m_pValues->ckGetValue(2), 1e7);
    EXPECT_EQ(r.m_pValues->ckGetValue(3), 0.0);
    EXPECT_EQ(r.m_pValues->m_nCmdID, ID_FILE_PRINT_SHEETSET);
}

TEST_F(DispatchTest, PreviousCommandRecord) {
    struct Case {
        UINT prev;
        UINT cur;
        const char* name;
        UINT newId;
        UINT wantPrev;
        QString wantText;
    };
    const QString keep = QStringLiteral("(kept)");
    const Case cases[] = {
        {0, 1091, "作図", 1092, 1091, QStringLiteral("作図 - 連続直線")},
        {0, 1091, "", 1092, 1091, QStringLiteral("連続直線")},
        {0, 1091, "連続直線", 1092, 1091, QStringLiteral("連続直線")},
        {0, 1011, "選択", 1091, 1011, QStringLiteral("選択")},
        {0, 1311, "要素分割", 1091, 1311, QStringLiteral("要素分割")},
        // The default command after a command: the record names that command.
        {1091, 1011, "選択", 1092, 1091, keep},
        // Starting the command the record names clears it.
        {1091, 1011, "選択", 1091, 0, QString()},
        {1091, 1091, "作図", 1092, 1091, keep},
        {1092, 1091, "作図", 1091, 1092, keep},
        {0, 1071, "", 1086, 1086, QStringLiteral("仮想線 - 仮想要素全消去")},
        {0, 1071, "", 1087, 1087, QStringLiteral("仮想線 - 含ﾌﾞﾛｯｸ仮想全消去")},
        {0, 1405, "拡大", 1092, 0, keep},
        {0, 1091, "作図", 1409, 0, keep},
        {0, 1091, "作図", 1373, 0, keep},
        // A command without a short name takes the operation's name.
        {0, 1003, "範囲", 1092, 1003, QStringLiteral("範囲")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newId);
        SCOPED_TRACE(c.cur);
        delete A->m_pOperate;
        A->m_pOperate = new NamedOp(QString::fromUtf8(c.name));
        A->m_nPrevCmdID = c.prev;
        A->m_nCurrCmdID = c.cur;
        A->m_strPrevCmd = keep;
        A->ckBackupPrevCmdInfo(c.newId);
        EXPECT_EQ(A->m_nPrevCmdID, c.wantPrev);
        EXPECT_EQ(A->m_strPrevCmd, c.wantText);
    }
    delete A->m_pOperate;
    A->m_pOperate = nullptr;
}

TEST_F(DispatchTest, ChildDocumentEndsOnceAndUnlocksOnAbort) {
    A->m_nChildStatus = 4;
    A->ckAbortChildDoc();
    A->ckAbortChildDoc();
    A->ckFinishChildDoc();
    EXPECT_EQ(A->m_nChildResult, ID_ABORT_CHILD_DOC);
    // Closing the frame afterwards does not end it again.
    EXPECT_TRUE(A->CanCloseFrame(nullptr));
    drain();
    EXPECT_EQ(std::count(m_frame->commands.begin(), m_frame->commands.end(), 2081u), 1);
    EXPECT_EQ(std::count(m_frame->commands.begin(), m_frame->commands.end(), 2082u), 0);

    B->m_bCmdLock = 1;
    EXPECT_TRUE(B->ckIsCmdLocked());
    B->OnAbortChildDoc();
    EXPECT_FALSE(B->ckIsCmdLocked());
    B->OnFinshChildDoc();

    made().clear();
    EXPECT_EQ(C->ckChildParamExec(), 1);
    ASSERT_EQ(made().size(), 1u);
    EXPECT_EQ(made()[0].cls, "CKOpParamExe");
    EXPECT_EQ(made()[0].doc, C);
}

TEST_F(DispatchTest, HandlersOfTheTable) {
    // 1027 selects everything in the origin only.
    for (CZilDoc* d : docs()) addLine(d, 5.0, false);
    A->OnOpeCommand(ID_EDIT_SELALL);
    EXPECT_NE(dynamic_cast<CKOpSelect*>(A->ckGetOperate()), nullptr);
    for (CZilDoc* d : docs()) EXPECT_EQ(d->thisEntGrp()->ckGetSelCn() > 0, d == A);
    // 1011 started by automation keeps the flags and the selection.
    EXPECT_TRUE(A->ckNewOpCommand(ID_SELECT, A, 0x10000000u));
    EXPECT_EQ(A->ckGetOperate()->ckGetAutoFlags(), 0x10000000u);
    EXPECT_GT(A->thisEntGrp()->ckGetSelCn(), 0);
    // 1047 marks the filter selection.
    EXPECT_TRUE(A->ckNewOpCommand(ID_EDIT_FILTATTR, A, 0));
    EXPECT_EQ(A->ckGetOperate()->ckGetAutoFlags(), 0x10000u);
    EXPECT_EQ(A->ckGetCurrCmdID(), 1011u);
    // 1381 is not built: nothing started.
    EXPECT_FALSE(A->ckNewOpCommand(ID_SET_ORGPOINT, A, 0));
}
