#pragma once
// Shared set-up of the command input bar tests: a bar in pane 6 of the fixture's main frame,
// bound to the document and a test command that records what the bar routes to it.

#include "op_fixture.h"

#include "cmd/ops/bars/rbar_items.h"
#include "cmd/ops/bars/rubber_bar.h"
#include "cmd/ops/core/operate.h"
#include "db/geom/mvar.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/ex_toolbar.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <utility>
#include <vector>

namespace rbartest {

// A command that records every command and notification routed to it; update requests of the
// ids in `disabled` disable their controls, those of `checked` check them.
class BarOp : public CKOperate {
public:
    std::vector<std::pair<UINT, int>> received;
    std::vector<UINT> disabled, checked;
    int reserved172 = 0, reserved173 = 0, focusAsked = 0;
    const CKRBarItemDef* mainDef = nullptr;
    const CKRBarItemDef* selDef = nullptr;

    const CKRBarItemDef* ckGetRBarDef() override { return mainDef; }
    const CKRBarItemDef* ckGetSelRBarDef() override { return selDef; }
    void ckReserved172() override { ++reserved172; }
    void ckReserved173() override { ++reserved173; }
    void ckSetBarFocus(int) override { ++focusAsked; }
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override {
        if (code == CN_UPDATE_COMMAND_UI && cmdUI) {
            for (UINT d : disabled)
                if (d == id) return cmdUI->Enable(FALSE), TRUE;
            for (UINT c : checked)
                if (c == id) return cmdUI->SetCheck(1), TRUE;
            return FALSE;
        }
        if (cmdUI) return FALSE;
        received.emplace_back(id, code);
        return TRUE;
    }
    bool got(UINT id, int code) const {
        for (const auto& r : received)
            if (r.first == id && r.second == code) return true;
        return false;
    }
};

class BarTest : public optest::OpFixture {
protected:
    void SetUp() override {
        OpFixture::SetUp();
        if (HasFatalFailure()) return;
        pane6 = pane(6);
        ASSERT_NE(pane6, nullptr);
    }
    void TearDown() override {
        // The tests' commands live on their stacks: unbound as an owner does when one ends.
        if (bar) bar->m_pOperate = nullptr;
        delete bar.data();
        OpFixture::TearDown();
    }
    CkExMFCToolBar* pane(int id) const {
        return dynamic_cast<CkExMFCToolBar*>(CkExMDIFrameWnd::GetPane(frame, UINT(id)));
    }
    // A bar in pane 6 bound to the document (and the command when given), with a fixed unit.
    CorRubberBar* makeBar(BarOp* op = nullptr, int unit = 8) {
        CorRubberBar::ckResetCharUnit(unit);
        // The owner shows the pane first.
        CkExMDIFrameWnd::ShowPane(frame, 6, 1);
        bar = new CorRubberBar(0);
        bar->m_pDoc = doc;
        bar->m_pOperate = op;
        bar->ckCreateIn(pane6);
        return bar;
    }
    QWidget* ctrl(int id) const { return tvui::GetDlgItem(bar, id); }
    // Types into the bar's edit or combo with the id, then Enter.
    bool typeBar(int id, const QString& text) {
        auto* combo = qobject_cast<QComboBox*>(ctrl(id));
        QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(ctrl(id));
        if (!edit) return false;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        spin(0);
        return true;
    }
    // Clicks the middle of the bar's control with the id.
    bool clickBar(int id) {
        QWidget* w = ctrl(id);
        if (!w) return false;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        spin(0);
        return true;
    }
    // A command through the main frame, as a menu or key would send it.
    void command(UINT id) {
        tvui::SendMessage(frame, WM_COMMAND, id, 0);
        spin(0);
    }

    CkExMFCToolBar* pane6 = nullptr;
    QPointer<CorRubberBar> bar;
};

// A command driven through its option bar: point modes off while the test runs, and the bar's
// controls found through commandBar() (which the fixture points at its bar).
class CommandBarTest : public BarTest {
protected:
    void SetUp() override {
        BarTest::SetUp();
        if (HasFatalFailure()) return;
        m_pmode = _CKMVar::sm_iPmode;
        m_regSw = _CKMVar::sm_bPmodeRegSw;
        _CKMVar::sm_iPmode = 0;
        _CKMVar::sm_bPmodeRegSw = 0;
        m_oldSource = CKRBarExchange::ckSetContainerSource(barSource);
        m_set = true;
    }
    void TearDown() override {
        if (m_set) {
            CKRBarExchange::ckSetContainerSource(m_oldSource);
            _CKMVar::sm_iPmode = m_pmode;
            _CKMVar::sm_bPmodeRegSw = m_regSw;
        }
        commandBar() = nullptr;
        BarTest::TearDown();
    }
    static QPointer<QWidget>& commandBar() {
        static QPointer<QWidget> host;
        return host;
    }
    // A new bar made the command's own and filled from its tables.
    void showBar(CKOperate* op) {
        makeBar();
        bar->m_pOperate = op;
        commandBar() = bar;
        bar->ckSetItemDef(op->ckGetSelRBarDef(), op->ckGetRBarDef(), 1);
        op->ckUpdateRBar(0, 0);
        spin(0);
    }

private:
    static QWidget* barSource(CKOperate*, int which) { return which ? nullptr : commandBar().data(); }
    int m_pmode = 0, m_regSw = 0;
    bool m_set = false;
    CKRBarExchange::ContainerSource m_oldSource = nullptr;
};

} // namespace rbartest
