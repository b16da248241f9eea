// Context help of the MDI main-frame base: F1 over an open menu, Shift+F1 help mode and the
// help contexts of points and window parts.

#include "ui/frame/ex_frame.h"
#include "ui/frame/ex_app.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/win_msg.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QToolBar>

namespace {

// Help contexts of commands, panes and window parts.
constexpr DWORD kHelpBaseCommand = 0x10000, kHelpBasePane = 0x20000, kHelpBaseNonClient = 0x40000;
constexpr DWORD kNoHelpContext = DWORD(-1);
// Prompts of the status bar.
constexpr UINT kPromptIdle = 57345, kPromptHelpMode = 57346;

// Help has already been shown for this F1 (set by OnHelp, consumed by OnHelpInfo).
int s_nF1Shown = 0;

tvui::HelpTopicHook& helpHook() {
    static tvui::HelpTopicHook hook;
    return hook;
}

LPARAM packPoint(QPoint p) { return LPARAM((DWORD(p.y() & 0xFFFF) << 16) | DWORD(p.x() & 0xFFFF)); }

// The context a command under the point of a menu or tool bar gives; 0 for none.
DWORD commandContext(QWidget* w, QPoint local) {
    QAction* action = nullptr;
    if (auto* menu = qobject_cast<QMenu*>(w)) {
        action = menu->actionAt(local);
        if (!action) action = menu->activeAction();
    } else if (auto* bar = qobject_cast<QToolBar*>(w)) {
        action = bar->actionAt(local);
    }
    if (!action || action->isSeparator() || action->menu()) return 0;
    const int id = tvui::GetDlgCtrlID(action);
    return id > 0 ? kHelpBaseCommand + DWORD(id) : 0;
}

// WM_HELPHITTEST of one window at a client point.
DWORD helpHitTest(QWidget* w, QPoint local) {
    if (CKWnd* wnd = CKWnd::FromWidget(w)) {
        if (const LRESULT r = wnd->WindowProc(WM_HELPHITTEST, 0, packPoint(local))) return DWORD(r);
    }
    if (const DWORD context = commandContext(w, local)) return context;
    // Panes of a frame: tool bars, dock widgets, status and menu bars with an id.
    const bool pane = qobject_cast<QToolBar*>(w) || qobject_cast<QStatusBar*>(w) || qobject_cast<QMenuBar*>(w) ||
                      w->inherits("QDockWidget");
    const int id = pane ? tvui::GetDlgCtrlID(w) : 0;
    return id > 0 ? kHelpBasePane + DWORD(id) : 0;
}

// The menu that F1 is for: the window with the mouse grab, the focus window, the window under
// the cursor, then the open popup.
QMenu* menuForHelp() {
    if (auto* m = qobject_cast<QMenu*>(QWidget::mouseGrabber())) return m;
    if (QWidget* f = QApplication::focusWidget(); f)
        if (auto* m = qobject_cast<QMenu*>(f->window())) return m;
    if (QWidget* u = QApplication::widgetAt(QCursor::pos()); u)
        if (auto* m = qobject_cast<QMenu*>(u->window())) return m;
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The title bar and borders of a drawing window.
int subWindowHitTest(QMdiSubWindow* sub, QPoint local) {
    if (sub->isMaximized() || !sub->rect().contains(local)) return HTCLIENT;
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = int(sub->windowState());
    option.text = sub->windowTitle();
    const int titleHeight = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub);
    const int border = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    const bool left = local.x() < border, right = local.x() >= sub->width() - border;
    const bool top = local.y() < border, bottom = local.y() >= sub->height() - border;
    if (top || bottom) {
        if (left) return top ? HTTOPLEFT : HTBOTTOMLEFT;
        if (right) return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
        return top ? HTTOP : HTBOTTOM;
    }
    if (local.y() < titleHeight) {
        option.rect = QRect(0, 0, sub->width(), titleHeight);
        switch (sub->style()->hitTestComplexControl(QStyle::CC_TitleBar, &option, local, sub)) {
        case QStyle::SC_TitleBarSysMenu:
            return HTSYSMENU;
        case QStyle::SC_TitleBarMinButton:
            return HTMINBUTTON;
        case QStyle::SC_TitleBarMaxButton:
        case QStyle::SC_TitleBarNormalButton:
            return HTMAXBUTTON;
        case QStyle::SC_TitleBarCloseButton:
            return HTCLOSE;
        case QStyle::SC_TitleBarContextHelpButton:
            return HTHELP;
        default:
            return HTCAPTION;
        }
    }
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    return HTCLIENT;
}

bool inMenuBar(QWidget* w) {
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (qobject_cast<QMenuBar*>(w)) return true;
    return false;
}

void closePopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup) break;
    }
}

} // namespace

namespace tvui {

void SetHelpTopicHook(HelpTopicHook hook) { helpHook() = std::move(hook); }
const HelpTopicHook& GetHelpTopicHook() { return helpHook(); }

} // namespace tvui

DWORD CkExMDIFrameWnd::HelpContextAt(QWidget* widget, QPoint global) {
    DWORD context = 0;
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        context = helpHitTest(w, w->mapFromGlobal(global));
        if (context) break;
    }
    return context ? context : kNoHelpContext;
}

DWORD CkExMDIFrameWnd::NonClientHelpContext(int hitCode) {
    return hitCode > HTHELP ? kNoHelpContext : kHelpBaseNonClient + DWORD(hitCode);
}

int CkExMDIFrameWnd::HitTest(QWidget* widget, QPoint global) {
    if (!widget) return HTNOWHERE;
    if (CKWnd* wnd = CKWnd::FromWidget(widget)) {
        if (const LRESULT r = wnd->WindowProc(WM_NCHITTEST, 0, packPoint(global))) return int(r);
    }
    // A click on the title bar or border of a drawing window lands on the subwindow itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(widget)) return subWindowHitTest(sub, sub->mapFromGlobal(global));
    return HTCLIENT;
}

void CkExMDIFrameWnd::OnHelp() {
    if (QMenu* menu = menuForHelp()) {
        // Help is shown for this F1 either way: the following help request adds none.
        s_nF1Shown = 1;
        const DWORD context = HelpContextAt(menu, QCursor::pos());
        if (context != 0 && context != kNoHelpContext) {
            showHelpContext(context);
            return;
        }
    }
    OnHelpDefault();
}

BOOL CkExMDIFrameWnd::OnHelpInfo() {
    if (s_nF1Shown) {
        s_nF1Shown = 0;
        return TRUE;
    }
    OnCommand(ID_HELP, 0, nullptr);
    return TRUE;
}

void CkExMDIFrameWnd::OnHelpDefault() { HtmlHelpW(0, tvui::HH_HELP_CONTEXT); }

BOOL CkExMDIFrameWnd::WinHelpW(DWORD data, UINT command) { return HtmlHelpW(data, command); }

BOOL CkExMDIFrameWnd::HtmlHelpW(DWORD data, UINT command) {
    if (!data && m_bContextHelp) {
        OnContextHelp();
        return TRUE;
    }
    const tvui::HelpTopicHook& hook = tvui::GetHelpTopicHook();
    return hook ? hook(data, command) : FALSE;
}

void CkExMDIFrameWnd::showHelpContext(DWORD context) {
    if (CkExWinApp* app = AfxGetApp()) app->WinHelpInternal(context, tvui::HELP_CONTEXT);
    else HtmlHelpW(context, tvui::HELP_CONTEXT);
}

void CkExMDIFrameWnd::ExitHelpMode() {
    if (m_nHelpMode == 1) endHelpMode(0);
    else if (m_nHelpMode == 2) m_bExitHelpPending = true;
}

void CkExMDIFrameWnd::endHelpMode(DWORD context) {
    m_dwHelpContext = context;
    m_nHelpMode = 0;
    if (m_pHelpLoop) m_pHelpLoop->quit();
}

void CkExMDIFrameWnd::OnContextHelp() {
    // A call from inside help mode leaves the running one's flag as it was.
    const BOOL wasInContextHelp = m_bContextHelp;
    m_bContextHelp = TRUE;
    const bool canEnter = !m_bDestroyed && isVisible();
    if (m_nHelpMode == 1 || !canEnter || m_bExitHelpPending) {
        if (m_nHelpMode == 2) m_nHelpMode = 0;
        m_bExitHelpPending = false;
    } else if (m_nHelpMode == 0) {
        // Entered from the event loop, once the menu or key that asked has finished.
        m_nHelpMode = 2;
        // A timer, not a posted event: the help loop then runs outside the posted-event
        // dispatch, which does not deliver the events posted inside it.
        auto* enter = new QTimer(this);
        enter->setSingleShot(true);
        QObject::connect(enter, &QTimer::timeout, this, [this, enter] {
            enter->deleteLater();
            OnContextHelp();
        });
        enter->start(0);
    } else {
        m_nHelpMode = 1;
        m_dwHelpContext = 0;
        QStatusBar* status = GetStatusBar();
        const QString previous = status ? status->currentMessage() : QString();
        if (status) {
            QString prompt;
            tvui::LoadResString(kPromptHelpMode, prompt);
            status->showMessage(prompt);
        }
        QApplication::setOverrideCursor(Qt::WhatsThisCursor);
        QPointer<CkExMDIFrameWnd> self(this);
        QEventLoop loop;
        m_pHelpLoop = &loop;
        // A quit of the application ends every loop, this one included.
        loop.exec();
        QApplication::restoreOverrideCursor();
        if (!self) return;
        m_pHelpLoop = nullptr;
        m_nHelpMode = 0;
        if (QStatusBar* bar = GetStatusBar()) {
            QString prompt = previous;
            if (prompt.isEmpty()) tvui::LoadResString(kPromptIdle, prompt);
            bar->showMessage(prompt);
        }
        // Help without a context is the help system's default, not help mode again.
        m_bContextHelp = FALSE;
        const DWORD context = m_dwHelpContext;
        m_dwHelpContext = 0;
        if (context == kNoHelpContext) tvui::SendMessage(this, WM_COMMAND, ID_DEFAULT_HELP, 0);
        else if (context) showHelpContext(context);
        if (!self) return;
        RequestIdleUpdate();
        return;
    }
    m_bContextHelp = wasInContextHelp;
}

bool CkExMDIFrameWnd::processHelpEvent(QObject* watched, QEvent* event) {
    if (m_nHelpMode != 1) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    auto* menu = qobject_cast<QMenu*>(w->window());
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Escape belongs to help mode before any key translation claims it.
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
        event->accept();
        return true;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            closePopups();
            endHelpMode(0);
            return true;
        }
        // Menus keep their keys; the frame's keys are translated, never typed.
        if (menu || !IsKeyWindowOf(w)) return false;
        PreTranslateKey(key);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (menu) {
            // A menu item pressed gives its help; the menu works as usual otherwise.
            if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) return false;
            const DWORD context = commandContext(menu, menu->mapFromGlobal(global));
            if (!context) return false;
            closePopups();
            endHelpMode(context);
            return true;
        }
        if (!IsKeyWindowOf(w)) return false;
        if (event->type() != QEvent::MouseButtonPress || mouse->button() != Qt::LeftButton) return true;
        const int code = HitTest(w, global);
        if (code == HTCLIENT) {
            if (inMenuBar(w)) return false;
            endHelpMode(HelpContextAt(w, global));
        } else if (code == HTMENU || code == HTSYSMENU) {
            return false;
        } else {
            endHelpMode(NonClientHelpContext(code));
        }
        return true;
    }
    default:
        return false;
    }
}
