#include "ui/kit/kit_wnd.h"

#include "ui/kit/win_msg.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <mutex>
#include <unordered_map>

void CCmdUI::Enable(BOOL on) {
    if (m_pAction) m_pAction->setEnabled(on != 0);
    m_bEnableChanged = TRUE;
    m_bEnabled = on ? TRUE : FALSE;
}

void CCmdUI::SetCheck(int check) {
    if (!m_pAction) return;
    // Only a checked item shows a mark: an unchecked one is a plain item, as on Windows,
    // not an empty check box.
    m_pAction->setCheckable(check != 0);
    m_pAction->setChecked(check != 0);
}

void CCmdUI::SetRadio(BOOL on) { SetCheck(on ? 1 : 0); }

void CCmdUI::SetText(const QString& text) {
    if (m_pAction && m_pAction->text() != text) m_pAction->setText(text);
}

namespace {

// The window part of each widget that has one, from its construction to its destruction: a
// cross-cast between the two bases walks the class hierarchy, comparing names across
// libraries, on every message.
struct WndParts {
    std::mutex lock;
    std::unordered_map<const QWidget*, CKWnd*> byWidget;
};
WndParts& wndParts() {
    static WndParts* parts = new WndParts;
    return *parts;
}

} // namespace

CKWnd::CKWnd(QWidget* self) : m_self(self) {
    if (!self) return;
    WndParts& parts = wndParts();
    const std::lock_guard<std::mutex> hold(parts.lock);
    parts.byWidget[self] = this;
}

CKWnd::~CKWnd() {
    if (!m_self) return;
    WndParts& parts = wndParts();
    const std::lock_guard<std::mutex> hold(parts.lock);
    const auto it = parts.byWidget.find(m_self);
    if (it != parts.byWidget.end() && it->second == this) parts.byWidget.erase(it);
}

CKWnd* CKWnd::FromWidget(const QWidget* w) {
    if (!w) return nullptr;
    WndParts& parts = wndParts();
    const std::lock_guard<std::mutex> hold(parts.lock);
    const auto it = parts.byWidget.find(w);
    return it != parts.byWidget.end() ? it->second : nullptr;
}

LRESULT CKWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A command sent or posted as a message: id in the low word, code in the high word, the
    // reporting control (if any) in lParam.
    if (message == WM_COMMAND) {
        OnCommand(UINT(wParam & 0xFFFF), UINT((wParam >> 16) & 0xFFFF), reinterpret_cast<QWidget*>(lParam));
        return 0;
    }
    return tvui::DefWindowProc(m_self, message, wParam, lParam);
}

BOOL CKWnd::OnCommand(UINT id, UINT code, QWidget* control) {
    if (control) {
        if (CKWnd* c = FromWidget(control); c && c->OnChildNotify(code)) return TRUE;
    }
    return OnCmdMsg(id, int(code), nullptr);
}

BOOL CKWnd::OnChildNotify(UINT) { return FALSE; }

BOOL CKWnd::OnCmdMsg(UINT, int, CCmdUI*) { return FALSE; }

UINT CKWnd::SetTimer(UINT id, UINT elapseMs) {
    if (id == 0) return 0;
    std::unique_ptr<QTimer>& timer = m_timers[id];
    if (!timer) {
        // Stopped timers are kept, not deleted: KillTimer may run inside OnTimer, while the
        // timer is still emitting.
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, m_self, [this, id] { OnTimer(id); });
    }
    // As on Windows, intervals below 10 ms are 10 ms.
    timer->start(int(std::clamp<UINT>(elapseMs, 10, INT32_MAX)));
    return id;
}

BOOL CKWnd::KillTimer(UINT id) {
    const auto it = m_timers.find(id);
    if (it == m_timers.end() || !it->second->isActive()) return FALSE;
    it->second->stop();
    return TRUE;
}

void CKWnd::OnTimer(UINT) {}

UINT CKWnd::TimerInterval(UINT id) const {
    const auto it = m_timers.find(id);
    return (it != m_timers.end() && it->second->isActive()) ? UINT(it->second->interval()) : 0;
}

BOOL CKWnd::FireTimer(UINT id) {
    if (TimerInterval(id) == 0) return FALSE;
    OnTimer(id);
    return TRUE;
}

namespace {

// A window message travelling as an event.
class CKMsgEvent : public QEvent {
public:
    CKMsgEvent(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(QEvent::Type(tvui::MessageEventType(message))), m_message(message), m_wParam(wParam),
          m_lParam(lParam) {}
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
};

// The receiver of the messages posted to one window: a child object of the window, so that
// its queued messages go with it.
class CKMsgPort : public QObject {
public:
    explicit CKMsgPort(QWidget* owner) : QObject(owner), m_owner(owner) {}

    static CKMsgPort* of(QWidget* w, bool create) {
        for (QObject* child : w->children())
            if (auto* port = dynamic_cast<CKMsgPort*>(child)) return port;
        return create ? new CKMsgPort(w) : nullptr;
    }

    bool event(QEvent* e) override {
        auto* msg = dynamic_cast<CKMsgEvent*>(e);
        if (!msg) return QObject::event(e);
        if (auto it = m_pending.find(msg->m_message); it != m_pending.end() && it->second > 0) --it->second;
        tvui::SendMessage(m_owner, msg->m_message, msg->m_wParam, msg->m_lParam);
        return true;
    }

    QWidget* m_owner;
    std::map<UINT, int> m_pending; // queued, not yet delivered, by message
};

} // namespace

namespace tvui {

int MessageEventType(UINT message) {
    static std::mutex lock;
    static std::map<UINT, int> types;
    const std::lock_guard<std::mutex> guard(lock);
    auto it = types.find(message);
    if (it == types.end()) it = types.emplace(message, QEvent::registerEventType()).first;
    return it->second;
}

LRESULT SendMessage(QWidget* target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!target) return 0;
    if (CKWnd* k = CKWnd::FromWidget(target)) return k->WindowProc(message, wParam, lParam);
    return DefWindowProc(target, message, wParam, lParam);
}

BOOL PostMessage(QWidget* target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!target) return FALSE;
    // From another thread the message is posted on the window's own thread.
    if (QThread::currentThread() != target->thread()) {
        QPointer<QWidget> guard(target);
        QMetaObject::invokeMethod(
            target,
            [guard, message, wParam, lParam] {
                if (guard) PostMessage(guard, message, wParam, lParam);
            },
            Qt::QueuedConnection);
        return TRUE;
    }
    CKMsgPort* port = CKMsgPort::of(target, true);
    ++port->m_pending[message];
    QCoreApplication::postEvent(port, new CKMsgEvent(message, wParam, lParam));
    return TRUE;
}

void RemovePostedMessages(QWidget* target, UINT message) {
    CKMsgPort* port = target ? CKMsgPort::of(target, false) : nullptr;
    if (!port) return;
    QCoreApplication::removePostedEvents(port, MessageEventType(message));
    port->m_pending.erase(message);
}

int PostedMessageCount(QWidget* target, UINT message) {
    CKMsgPort* port = target ? CKMsgPort::of(target, false) : nullptr;
    if (!port) return 0;
    const auto it = port->m_pending.find(message);
    return it != port->m_pending.end() ? it->second : 0;
}

LRESULT DefWindowProc(QWidget* w, UINT message, WPARAM wParam, LPARAM) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button || !button->isCheckable()) return 0;
    auto* check = qobject_cast<QCheckBox*>(w);
    switch (message) {
    case BM_GETCHECK:
        if (check && check->checkState() == Qt::PartiallyChecked) return BST_INDETERMINATE;
        return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        if (check && wParam == BST_INDETERMINATE && check->isTristate())
            check->setCheckState(Qt::PartiallyChecked);
        else
            button->setChecked(wParam == BST_CHECKED);
        return 0;
    default:
        return 0;
    }
}

namespace {
QPointer<QWidget>& mainWindowSlot() {
    static QPointer<QWidget> w;
    return w;
}
} // namespace

QWidget* mainWindow() { return mainWindowSlot(); }

QWidget* setMainWindow(QWidget* w) {
    QWidget* previous = mainWindowSlot();
    mainWindowSlot() = w;
    return previous;
}

CRect GetWindowRect(const QWidget* w) {
    if (!w) return CRect();
    if (w->isWindow()) return CRect::fromQRect(w->frameGeometry());
    // The place within the window is summed here and the window maps it once, as mapToGlobal
    // does it, unless a widget on the way has a window of its own or stands in a scene.
    QPoint at(0, 0);
    const QWidget* top = w;
    for (; !top->isWindow(); top = top->parentWidget()) {
        if (top->windowHandle() || top->graphicsProxyWidget())
            return CRect(CPoint::fromQPoint(w->mapToGlobal(QPoint(0, 0))), CSize::fromQSize(w->size()));
        at += top->geometry().topLeft();
    }
    return CRect(CPoint::fromQPoint(top->mapToGlobal(at)), CSize::fromQSize(w->size()));
}

CRect desktopRect(const QWidget* w) {
    QScreen* screen = w ? w->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? CRect::fromQRect(screen->availableGeometry()) : CRect();
}

} // namespace tvui
