#pragma once
// Shared set-up of the operation life-cycle tests: the application of the service tests with
// its three drawings (each with a view), and a test command that takes one point per step,
// ends or hands back control at a chosen count, and counts what the base asks of it.

#include "appsvc_support.h"

#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_select.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace oplifetest {

// The test command. Each step stores the input point; at finishAt points the step answers
// finishResult (-1 finished, -2 handled) instead of the count.
class LifeOp : public CKOperate {
public:
    explicit LifeOp(bool overlay = false) { ckSetOverlayMode(overlay ? 1 : 0); }

    int undoLimit = -1;
    int undoMode = 0;
    int selKind = -1;
    int finishAt = 0;
    int finishResult = -1;
    UINT stepMsgId = 0, cmdNameId = 0, modeNameId = 0;
    // Counts: rubber-band drawings (toggles with 0, repaints with 1), status shows, restarts.
    int drawsToggle = 0, drawsRepaint = 0, statusShows = 0, restarts = 0;
    // Whether each step ran while a point given by value was being entered.
    std::vector<int> stepIncFlags;
    // Remembered values: what ckOnCmdParam saw, and the value it writes when storing.
    std::vector<CKCmdPack> seen;
    double option = 0.0;
    int setValueIndex = -99;
    double setValue = 0.0;
    int setValueMode = -1;

    int ckGetUndoLimit() override { return undoLimit; }
    int ckGetSelKind() override { return selKind; }
    int ckGetUndoMode() override { return undoMode; }
    UINT ckGetStepMessageID() override { return stepMsgId; }
    UINT ckGetCmdNameID() override { return cmdNameId; }
    UINT ckGetModeNameID() override { return modeNameId; }
    BOOL ckDrawOpe(CKDC&, int arg) override {
        ++(arg ? drawsRepaint : drawsToggle);
        return 1;
    }
    void ckShowStatus() override {
        ++statusShows;
        CKOperate::ckShowStatus();
    }
    BOOL ckRestart(int flag) override {
        ++restarts;
        return CKOperate::ckRestart(flag);
    }
    int ckOnStep() override {
        stepIncFlags.push_back(ckIsFlag40());
        if (m_nPoint < m_nPointMax) m_pvtPoint[m_nPoint] = m_vtInput;
        ckSetCurPoint(m_vtInput);
        ++m_nPoint;
        if (finishAt > 0 && m_nPoint >= finishAt) return finishResult;
        return CKOperate::ckOnStep();
    }
    int ckOnCmdParam(CKCmdPack* pack) override {
        CKCmdPack copy(pack->m_nMode, pack->m_nIndex, pack->m_pValues->m_nCmdID);
        *copy.m_pValues = *pack->m_pValues;
        seen.push_back(std::move(copy));
        if (pack->m_nMode == CKCmdPack::kStore)
            pack->m_pValues->ckSetValue(0, option);
        else if (pack->m_pValues->m_nCount > 0)
            option = pack->m_pValues->ckGetValue(0);
        return 1;
    }
    void ckSetCmdValue(int index, double value, int mode) override {
        setValueIndex = index;
        setValue = value;
        setValueMode = mode;
    }
};

// The service application with three drawings A, B, C (C active), each with a view.
class OpLifeTest : public tvtest::AppSvcTest {
protected:
    void SetUp() override {
        AppSvcTest::SetUp();
        m_app->ckGetCmdPrmList().clear();
        m_frame->commands.clear();
    }

    // Runs the posted commands.
    static void drain() {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    // Makes op the current command of doc (command id 1091 unless given).
    static LifeOp* start(CZilDoc* doc, LifeOp* op, UINT id = 1091, UINT autoFlags = 0) {
        EXPECT_TRUE(doc->ckNewOperate(op, id, doc, 0, 1, autoFlags));
        return op;
    }
    // A line in doc (not recorded for undo), selected.
    static void addSelectedLine(CZilDoc* doc, double s) {
        CZlEntGrp* grp = doc->thisEntGrp();
        grp->ckInc(new CZlLine(_CZlEntAttr(), {0.0, 0.0}, {s, s}), 1, 0, nullptr);
        grp->ckIncSel(grp->ckGetEntCn() - 1);
    }
    size_t count(UINT id) const { return size_t(std::count(m_frame->commands.begin(), m_frame->commands.end(), id)); }
};

} // namespace oplifetest
