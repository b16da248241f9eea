#pragma once
// Shared pieces of the document tests: a view base that records the hints it takes, an
// operation that records the calls the document makes on it, and a main window that records
// the commands posted to it.

#include "cmd/app/doc.h"
#include "cmd/ops/core/operate.h"
#include "db/core/hints.h"
#include "db/core/view_base.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace doctest {

// A view without a window that records each hint (with a copy of a region it carries).
class HintLog : public CZilViewBase {
public:
    struct Hint {
        CZilViewBase* sender;
        LPARAM hint;
        void* object;
        std::optional<CKDReg2D> region;
    };
    void OnUpdate(CZilViewBase* sender, LPARAM hint, void* object) override {
        Hint h{sender, hint, object, std::nullopt};
        if (object && zlHintKind(hint) == 1) h.region = *static_cast<const CKDReg2D*>(object);
        hints.push_back(h);
        if (log) log->push_back(this);
    }
    std::vector<Hint> hints;
    // The views in the order their OnUpdate ran (shared by several views).
    std::vector<CZilViewBase*>* log = nullptr;
};

// An operation that records the calls of the document and answers its queries as told.
class RecOp : public CKOperate {
public:
    struct Call {
        std::string name;
        UINT flags = 0;
        int x = 0, y = 0;
        CZilView* view = nullptr;
    };
    BOOL ckSetView(CZilView* view) override {
        calls.push_back({"view", 0, 0, 0, view});
        // The base shows the status on a new view; only the document's own calls count.
        inSetView = true;
        const BOOL done = CKOperate::ckSetView(view);
        inSetView = false;
        return done;
    }
#define TV_REC_MOUSE(name)                                                                                   \
    BOOL name(UINT flags, int x, int y, CZilView* view) override {                                           \
        calls.push_back({#name, flags, x, y, view});                                                         \
        return answer;                                                                                       \
    }
    TV_REC_MOUSE(ckOnLButtonDown)
    TV_REC_MOUSE(ckOnLButtonUp)
    TV_REC_MOUSE(ckOnRButtonDown)
    TV_REC_MOUSE(ckOnRButtonUp)
    TV_REC_MOUSE(ckOnLButtonDblClk)
    TV_REC_MOUSE(ckOnRButtonDblClk)
    TV_REC_MOUSE(ckOnMouseMove)
#undef TV_REC_MOUSE
    void ckOnKeyDown(UINT key, BOOL down, CZilView* view, UINT modifiers) override {
        calls.push_back({"key", key, int(down), int(modifiers), view});
    }
    BOOL ckIsNeedExecKeyProc(UINT key, UINT modifiers) override {
        calls.push_back({"need", key, int(modifiers)});
        return answer;
    }
    void ckToolDefault() override { calls.push_back({"tooldefault"}); }
    void ckOnDefChange(int arg) override { calls.push_back({"defchange", UINT(arg)}); }
    void ckShowStatus() override {
        if (!inSetView) calls.push_back({"status"});
    }
    void ckOnActivate(BOOL own) override { calls.push_back({"activate", UINT(own)}); }
    void ckOnInputTermpoint(int arg) override { calls.push_back({"term", UINT(arg)}); }
    void ckOnSubCmdExec(int id) override { calls.push_back({"sub", UINT(id)}); }
    void ckOnSelPoly(int arg) override { calls.push_back({"poly", UINT(arg)}); }
    void ckOnInputDimInt(int id) override { calls.push_back({"dimint", UINT(id)}); }
    void ckOnInputDimLay(int id) override { calls.push_back({"dimlay", UINT(id)}); }
    void ckOnInputSkipPoint(int arg) override { calls.push_back({"skip", UINT(arg)}); }
    void ckOnInputBackPoint(int arg) override { calls.push_back({"back", UINT(arg)}); }
    int ckOnEditStepBack(int n) override {
        calls.push_back({"stepback", UINT(n)});
        return 0;
    }
    void ckOnOpecmdInc(int kind, const tagDVT2D* p) override {
        calls.push_back({p ? "inc-point" : "inc", UINT(kind)});
    }
    void ckOnDrawOpe(CKDC& dc) override {
        calls.push_back({"drawope"});
        grpWhileDrawing = dc.thisEntGrp();
    }
    void ckOnDrawCapture(CKDC&) override { calls.push_back({"capture"}); }
    BOOL ckIsEnableTermpoint() override { return enable.termpoint; }
    BOOL ckIsEnableSubCmdExec(int id) override {
        queried = id;
        return enable.subcmd;
    }
    BOOL ckIsEnableSelPoly() override { return enable.selpoly; }
    BOOL ckIsEnableDimInt(CCmdUI*) override { return enable.dimint; }
    BOOL ckIsEnableDimLay() override { return enable.dimlay; }
    BOOL ckIsEnableSkipPoint() override { return enable.skip; }
    BOOL ckIsEnableBackPoint() override { return enable.back; }
    BOOL ckIsCmdLocked() override { return locked; }

    // The names of the calls, in order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Call& c : calls) out.push_back(c.name);
        return out;
    }

    std::vector<Call> calls;
    BOOL answer = 1;
    BOOL locked = 0;
    struct {
        BOOL termpoint = 0, subcmd = 0, selpoly = 0, dimint = 0, dimlay = 0, skip = 0, back = 0;
    } enable;
    int queried = -1;
    bool inSetView = false;
    CZlEntGrp* grpWhileDrawing = nullptr;
};

// A main window that records the commands posted to it.
class CommandLog : public QWidget, public CKWnd {
public:
    CommandLog() : CKWnd(this) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) commands.push_back(UINT(wParam & 0xFFFF));
        return CKWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> commands;
};

// Gives the document an operation of its own (the document owns it from then on).
inline RecOp* giveOp(CZilDoc& doc, int cmdId = 1100) {
    auto* op = new RecOp;
    op->ckInitialize(&doc, &doc, doc.ckGetDBase(), cmdId, 4, 0);
    delete doc.m_pOperate;
    doc.m_pOperate = op;
    doc.m_nCurrCmdID = UINT(cmdId);
    return op;
}

// Runs the posted events (commands posted to windows).
inline void runPosted() { QCoreApplication::processEvents(); }

} // namespace doctest
