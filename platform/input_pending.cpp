#include "platform/input_pending.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QTimerEvent>

#include <memory>
#include <typeinfo>
#include <vector>

namespace plat {

namespace {

constexpr qint64 kPollEveryMs = 5;
constexpr int kMaxHeld = 100000; // beyond this, events are no longer held but run

bool isCancelEvent(const QEvent* e) {
    if (e->type() == QEvent::KeyPress) return static_cast<const QKeyEvent*>(e)->key() == Qt::Key_Escape;
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
        const Qt::MouseButton b = static_cast<const QMouseEvent*>(e)->button();
        return b == Qt::LeftButton || b == Qt::RightButton;
    }
    return false;
}

// Holds every event delivered while it is installed: a faithful copy and its receiver.
class HoldFilter : public QObject {
public:
    struct Held {
        QPointer<QObject> to;
        std::unique_ptr<QEvent> ev;
    };

    bool eventFilter(QObject* o, QEvent* e) override {
        if (!o || int(held.size()) >= kMaxHeld) return false;
        if (e->type() == QEvent::Timer) {
            // A timer that fires again is held once.
            const int id = static_cast<QTimerEvent*>(e)->timerId();
            for (const Held& h : held)
                if (h.to == o && h.ev->type() == QEvent::Timer && static_cast<QTimerEvent*>(h.ev.get())->timerId() == id)
                    return true;
        }
        std::unique_ptr<QEvent> copy(e->clone());
        // An event kind without its own copy (a queued call) cannot be held: it runs.
        if (!copy || typeid(*copy) != typeid(*e)) return false;
        if (isCancelEvent(e)) cancel = true;
        held.push_back({QPointer<QObject>(o), std::move(copy)});
        return true;
    }

    std::vector<Held> held;
    bool cancel = false;
};

struct PeekState {
    int depth = 0;
    HoldFilter* filter = nullptr;
    QElapsedTimer sincePoll;
    bool polled = false;
    bool inPass = false;
};

PeekState& state() {
    static PeekState s;
    return s;
}

bool onUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

InputPeekScope::InputPeekScope() {
    if (!onUiThread()) return;
    PeekState& s = state();
    if (s.depth++ == 0) {
        s.filter = new HoldFilter;
        s.polled = false;
    }
}

InputPeekScope::~InputPeekScope() {
    if (!onUiThread()) return;
    PeekState& s = state();
    if (s.depth == 0 || --s.depth > 0) return;
    std::unique_ptr<HoldFilter> filter(s.filter);
    s.filter = nullptr;
    for (HoldFilter::Held& h : filter->held)
        if (h.to) QCoreApplication::postEvent(h.to, h.ev.release());
}

bool isCancelInputPending() {
    if (!onUiThread()) return false;
    PeekState& s = state();
    if (s.depth == 0 || !s.filter || s.inPass) return s.filter && s.filter->cancel;
    if (!s.filter->cancel && (!s.polled || s.sincePoll.elapsed() >= kPollEveryMs)) {
        s.inPass = true;
        QCoreApplication* app = QCoreApplication::instance();
        app->installEventFilter(s.filter);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        app->removeEventFilter(s.filter);
        s.inPass = false;
        s.polled = true;
        s.sincePoll.start();
    }
    return s.filter->cancel;
}

int heldInputEventCount() {
    const PeekState& s = state();
    return s.filter ? int(s.filter->held.size()) : 0;
}

} // namespace plat
