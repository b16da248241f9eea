#pragma once
// Shared set-up of the command-state tests: a view that records the hints it takes, a command
// update probe that keeps the enabled and checked state, makers for the operation classes of
// chosen commands, and the process-wide switches saved and put back around each test.

#include "op_fixture.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/geom/mvar.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace docstate {

// A drawing view that records every hint before it handles it.
class HintView : public CZilView {
public:
    void OnUpdate(CZilViewBase* sender, LPARAM hint, void* object) override {
        hints.push_back(hint);
        CZilView::OnUpdate(sender, hint, object);
    }
    std::vector<LPARAM> hints;
};

// The state an update handler leaves.
class Probe : public CCmdUI {
public:
    explicit Probe(UINT id) : CCmdUI(nullptr, id) {}
    void SetCheck(int check) override { checked = check; }
    int checked = -1; // -1: not set
};

// A plain command with a state word the test can set.
class PlainOp : public CKOperate {
public:
    void setState(unsigned bits) { m_uState |= bits; }
};

// A selection-edit operation.
class SelEditOp : public CKOperate {
public:
    BOOL ckIsSelEditOp() override { return 1; }
};

// Process-wide switches, saved and restored.
struct Switches {
    int pmode = _CKMVar::sm_iPmode;
    int regSw = _CKMVar::sm_bPmodeRegSw;
    int regSize = _CKMVar::sm_iPmodeRegSize;
    int navi = _CKMVar::sm_bNavi;
    int naviLimit = _CKMVar::sm_bNaviLimit;
    int dynDrag = _CKMVar::sm_bEnDynamicDrag;
    int blank = _CKMVar::sm_bBlankEditMode;
    void restore() const {
        _CKMVar::sm_iPmode = pmode;
        _CKMVar::sm_bPmodeRegSw = regSw;
        _CKMVar::sm_iPmodeRegSize = regSize;
        _CKMVar::sm_bNavi = navi;
        _CKMVar::sm_bNaviLimit = naviLimit;
        _CKMVar::sm_bEnDynamicDrag = dynDrag;
        _CKMVar::sm_bBlankEditMode = blank;
    }
};

class DocStateTest : public optest::OpFixture {
protected:
    DocStateTest() {
        useView([] { return new HintView; });
    }
    void SetUp() override {
        OpFixture::SetUp();
        m_saved = Switches{};
    }
    void TearDown() override {
        for (auto& [name, maker] : m_makers) ckRegisterOpMaker(name, maker);
        m_makers.clear();
        m_saved.restore();
        OpFixture::TearDown();
    }
    HintView* hintView() const { return static_cast<HintView*>(view); }
    std::vector<LPARAM>& hints() const { return hintView()->hints; }

    // The commands' rows start a plain command (their makers put back after the test).
    void giveMakers(std::initializer_list<UINT> ids) {
        for (UINT id : ids) {
            const CKCmdRow* row = ckFindCmdRow(id);
            if (!row || !row->className || m_makers.count(row->className)) continue;
            m_makers[row->className] =
                ckRegisterOpMaker(row->className, [](const std::vector<int>&) { return new PlainOp; });
        }
    }
    // The document's update of one command.
    Probe update(UINT id) {
        Probe p(id);
        doc->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &p);
        return p;
    }
    // Selects every entity of the edited group without a redraw.
    void selectAll() { group()->ckExSelectAll(1, 0, 0, 0); }
    // Enters or leaves a block edit level as far as the enabling rules see it.
    void setBlockEdit(bool on) {
        if (on)
            base()->theGrpIAr().Add(0);
        else
            base()->theGrpIAr().RemoveAll();
    }

    Switches m_saved;
    std::map<std::string, CKOpMaker> m_makers;
};

} // namespace docstate
