#pragma once
// Shared set-up of the view input tests: the application with its main frame and one drawing
// window whose view can hand out an operation menu, a current operation that records what
// reaches it, popup menus answered by a recorder, and mouse events sent through the window
// as the platform sends them.

#include "appshell_support.h"

#include "cmd/ops/core/operate.h"
#include "platform/dialogs.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/or_menu.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMdiSubWindow>
#include <QTest>
#include <QWidgetAction>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace viewinput {

// One call that reached the operation.
struct OpCall {
    std::string slot; // "LDown", "LUp", "LDbl", "RDown", "RUp", "RDbl", "Move", "Key"
    UINT flags = 0;
    int x = 0, y = 0;
    CZilView* view = nullptr;
};

class RecordingOp : public CKOperate {
public:
    BOOL ckOnLButtonDown(UINT f, int x, int y, CZilView* v) override { return rec("LDown", f, x, y, v); }
    BOOL ckOnLButtonUp(UINT f, int x, int y, CZilView* v) override { return rec("LUp", f, x, y, v); }
    BOOL ckOnLButtonDblClk(UINT f, int x, int y, CZilView* v) override { return rec("LDbl", f, x, y, v); }
    BOOL ckOnRButtonDown(UINT f, int x, int y, CZilView* v) override {
        rec("RDown", f, x, y, v);
        return rightDownResult;
    }
    BOOL ckOnRButtonUp(UINT f, int x, int y, CZilView* v) override { return rec("RUp", f, x, y, v); }
    BOOL ckOnRButtonDblClk(UINT f, int x, int y, CZilView* v) override { return rec("RDbl", f, x, y, v); }
    BOOL ckOnMouseMove(UINT f, int x, int y, CZilView* v) override { return rec("Move", f, x, y, v); }
    void ckOnKeyDown(UINT key, BOOL down, CZilView* v, UINT mods) override {
        calls.push_back({"Key", UINT(key), int(down), int(mods), v});
    }
    void ckToolDefault() override {
        ++escapes;
        if (onEscape) onEscape();
    }
    UINT ckGetPopupMenuID() override { return popupMenu; }
    void ckOnSetNaviCursor(CZilView* v) override { naviCursorView = v; }

    // The slots of the calls, moves left out.
    std::vector<std::string> clicks() const {
        std::vector<std::string> out;
        for (const OpCall& c : calls)
            if (c.slot != "Move") out.push_back(c.slot);
        return out;
    }
    const OpCall* last(const std::string& slot) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->slot == slot) return &*it;
        return nullptr;
    }

    std::vector<OpCall> calls;
    int rightDownResult = 1;
    UINT popupMenu = 0;
    int escapes = 0;
    std::function<void()> onEscape;
    CZilView* naviCursorView = nullptr;

private:
    BOOL rec(const char* slot, UINT f, int x, int y, CZilView* v) {
        calls.push_back({slot, f, x, y, v});
        return 1;
    }
};

// A view whose operation menu resource is a test menu: one popup titled "作図補助" with two
// commands.
class InputView : public CZilView {
public:
    QMenu* ckLoadOpePopupMenu(UINT menuId) override {
        loadedMenu = menuId;
        auto* bar = new QMenu;
        QMenu* sub = bar->addMenu(QStringLiteral("作図補助"));
        for (int id : {1901, 1996}) tvui::SetDlgCtrlID(sub->addAction(QStringLiteral("cmd %1").arg(id)), id);
        return bar;
    }
    UINT loadedMenu = 0;
    // A key press straight to the view, past the application's key routing.
    void key(QKeyEvent* event) { keyPressEvent(event); }
};

class InputApp : public CZilApp {
public:
    InputApp() { ckSetArguments({}); }
    CZilDocTemplate* NewMultiDocTemplate(UINT resourceId) override {
        return new CZilDocTemplate(resourceId, {}, [] { return new InputView; });
    }
};

// What one popup showed: the title, the colour band's text, the command ids in order (a
// submenu as -1 with its text), and the submenu's commands.
struct PopupSeen {
    QString title;
    std::vector<int> ids;
    std::vector<QString> texts;
    std::vector<int> subIds;
    QPoint screenPos;
};

// Answers popup menus with a command (0: none), recording them; runs an action while a
// menu is up.
class PopupRecorder {
public:
    PopupRecorder() {
        m_previous = plat::setPopupMenuHandler([this](const plat::PopupMenuRequest& r) -> UINT {
            auto* menu = qobject_cast<QMenu*>(r.menu);
            PopupSeen seen;
            seen.screenPos = r.screenPos;
            for (QAction* a : menu ? menu->actions() : QList<QAction*>{}) {
                // The title item of the owner-drawn copy: command 0, disabled, at the top.
                if (dynamic_cast<CorMenu*>(menu) && a == menu->actions().first() && !a->isEnabled() &&
                    tvui::GetDlgCtrlID(a) == 0) {
                    seen.title = a->text();
                    continue;
                }
                if (a->menu()) {
                    seen.ids.push_back(-1);
                    for (QAction* s : a->menu()->actions()) seen.subIds.push_back(tvui::GetDlgCtrlID(s));
                } else {
                    seen.ids.push_back(tvui::GetDlgCtrlID(a));
                }
                seen.texts.push_back(a->text());
            }
            shown.push_back(seen);
            if (whileShown) whileShown();
            return answer;
        });
    }
    ~PopupRecorder() { plat::setPopupMenuHandler(m_previous); }

    std::vector<PopupSeen> shown;
    UINT answer = 0;
    std::function<void()> whileShown;

private:
    plat::PopupMenuHandler m_previous;
};

inline void spin(int ms = 30) { tvtest::spinEvents(ms); }

// The application started, its drawing window's view with a recording operation.
class InputTest : public tvtest::AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        m_app = std::make_unique<InputApp>();
        ASSERT_TRUE(m_app->InitInstance());
        m_frame = m_app->ckGetMainFrame();
        m_frame->resize(900, 700);
        m_frame->show();
        spin();
        CkExMDIChildWnd* child = m_frame->MDIGetActive();
        ASSERT_NE(child, nullptr);
        if (auto* sub = dynamic_cast<QMdiSubWindow*>(child)) sub->showMaximized();
        spin();
        view = dynamic_cast<InputView*>(child->GetActiveViewWidget());
        ASSERT_NE(view, nullptr);
        doc = view->GetDocument();
        ASSERT_NE(doc, nullptr);
        delete doc->m_pOperate;
        op = new RecordingOp;
        doc->m_pOperate = op;
        app().ckSetDragMenuOn(0);
        app().ckSetPopMenuDir(0);
        app().ckSetPopMenuActiveLen(20);
        app().ckSetPopMenuGuide(0);
        app().ckSetPopMenuNameDisp(0);
    }
    void TearDown() override {
        if (m_frame && !m_frame->IsDestroyed()) m_frame->close();
        m_app->ExitInstance();
        m_app.reset();
        AppShellTest::TearDown();
    }
    InputApp& app() { return *m_app; }
    QWindow* window() const { return view->window()->windowHandle(); }
    // A view point in the coordinates of the top-level window.
    QPoint at(QPoint viewPoint) const { return view->mapTo(view->window(), viewPoint); }
    void press(Qt::MouseButton b, QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mousePress(window(), b, m, at(p)); }
    void release(Qt::MouseButton b, QPoint p, Qt::KeyboardModifiers m = {}) {
        QTest::mouseRelease(window(), b, m, at(p));
    }
    void click(Qt::MouseButton b, QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mouseClick(window(), b, m, at(p)); }
    void move(QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, m, at(p)); }
    // The view point of the cursor now.
    QPoint cursorInView() const { return view->mapFromGlobal(QCursor::pos()); }

    std::unique_ptr<InputApp> m_app;
    CMainFrame* m_frame = nullptr;
    InputView* view = nullptr;
    CZilDoc* doc = nullptr;
    RecordingOp* op = nullptr;
};

} // namespace viewinput
