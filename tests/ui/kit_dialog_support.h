#pragma once
// Dialogs and pages for the tests of the kit's bases: the template and the data exchange are
// given by the test, and what reaches the handlers is recorded.

#include "db/draw/kui.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_dialog.h"
#include "ui/kit/qn_page.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <utility>
#include <vector>

namespace kittest {

// Creates a control of class W with the id in the window's layout (made on first use).
template <class W>
W* addCtrl(QWidget* window, int id) {
    auto* layout = qobject_cast<QVBoxLayout*>(window->layout());
    if (!layout) layout = new QVBoxLayout(window);
    auto* w = new W(window);
    layout->addWidget(w);
    if (id != 0) tvui::SetDlgCtrlID(w, id);
    return w;
}

// Shows the window and makes it the active one, so that focus changes happen.
inline bool showActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

// A dialog whose template and exchanges the test gives; commands reaching its handlers and
// Enter reports are recorded.
class TestDialog : public CqnDialog {
public:
    explicit TestDialog(UINT templateId = 26900) : CqnDialog(templateId, nullptr) {}
    std::function<void(TestDialog*)> build;
    std::function<void(CDataExchange*)> exchange;
    std::vector<std::pair<UINT, int>> commands;
    std::vector<UINT> entered;
    int okRuns = 0;

    void BuildTemplate() override {
        if (build) build(this);
    }
    void DoDataExchange(CDataExchange* pDX) override {
        if (exchange) exchange(pDX);
    }
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override {
        commands.push_back({id, code});
        return CqnDialog::OnCmdMsg(id, code, cmdUI);
    }
    void OnOK() override {
        ++okRuns;
        CqnDialog::OnOK();
    }
    void DoEditEntkey(UINT id) override { entered.push_back(id); }
    // Builds the template and loads the variables as the modeless creation does.
    void make() { Create(nullptr); }
};

// A page whose template and exchanges the test gives, recording its handlers.
class TestPage : public CqnPropertyPage {
public:
    TestPage() : CqnPropertyPage(26901, 0) {}
    std::function<void(TestPage*)> build;
    std::function<void(CDataExchange*)> exchange;
    int applied = 0;
    std::vector<std::pair<UINT, int>> focus, checks;
    std::vector<UINT> combos;

    void BuildTemplate() override {
        if (build) build(this);
    }
    void DoDataExchange(CDataExchange* pDX) override {
        if (exchange) exchange(pDX);
    }
    BOOL OnApply() override {
        ++applied;
        return CqnPropertyPage::OnApply();
    }
    void DoEditFocus(UINT id, int gained) override { focus.push_back({id, gained}); }
    void DoEditCheck(UINT id, int how) override { checks.push_back({id, how}); }
    void DoCombChxState(UINT id) override { combos.push_back(id); }
};

// Keeps the display decimals of lengths, angles and scales and puts them back.
class ScopedDecimals {
public:
    ScopedDecimals(int l, int a, int s) {
        CKUi::sm_nDecL = l;
        CKUi::sm_nDecA = a;
        CKUi::sm_nDecS = s;
    }
    ~ScopedDecimals() {
        CKUi::sm_nDecL = m_l;
        CKUi::sm_nDecA = m_a;
        CKUi::sm_nDecS = m_s;
    }
    ScopedDecimals(const ScopedDecimals&) = delete;
    ScopedDecimals& operator=(const ScopedDecimals&) = delete;

private:
    int m_l = CKUi::sm_nDecL, m_a = CKUi::sm_nDecA, m_s = CKUi::sm_nDecS;
};

} // namespace kittest
