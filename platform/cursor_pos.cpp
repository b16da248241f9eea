#include "platform/cursor_pos.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include <cstdint>
#include <cstring>

namespace plat {
namespace {

// The pointer events of an X server, core and of the input extension (a generic event with
// its own type at byte 8), share their numbers: 4 press, 5 release, 6 motion, 7 enter, 8 leave.
// Any but a leave shows the pointer in a window of ours (or grabbed by us), at the root
// coordinates it carries: 16-bit integers at byte 20 in a core event, 16.16 fixed point at
// bytes 36 and 40 in one of the extension as libxcb hands it on (after the full sequence
// number it puts at byte 32).
constexpr std::uint8_t kXGenericEvent = 35;
constexpr int kXFirstPointerEvent = 4, kXLeave = 8;

template <class T>
T readAt(const std::uint8_t* ev, int offset) {
    T v;
    std::memcpy(&v, ev + offset, sizeof v);
    return v;
}

// Where an X pointer event puts the pointer, in the coordinates QCursor::pos() answers in:
// the server's own while no screen is scaled and all share one root.
bool rootPoint(const std::uint8_t* ev, bool extension, QPoint& at) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary || primary->virtualSiblings().size() != screens.size()) return false;
    for (const QScreen* s : screens)
        if (s->devicePixelRatio() != 1.0) return false;
    if (extension)
        at = QPoint(readAt<std::int32_t>(ev, 36) >> 16, readAt<std::int32_t>(ev, 40) >> 16);
    else
        at = QPoint(readAt<std::int16_t>(ev, 20), readAt<std::int16_t>(ev, 22));
    return true;
}

class CursorKeeper : public QObject, public QAbstractNativeEventFilter {
public:
    using QObject::QObject;
    QPoint pos;
    bool kept = false;   // pos answers until the next event of the window system
    bool inside = false; // the server last showed the pointer in a window of ours
    int passes = 0;
    bool passRead = false;
    unsigned long queries = 0;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        kept = false;
        if (!message || type != "xcb_generic_event_t") return false;
        const auto* ev = static_cast<const std::uint8_t*>(message);
        const bool extension = (ev[0] & 0x7f) == kXGenericEvent;
        const int kind = extension ? readAt<std::uint16_t>(ev, 8) : ev[0] & 0x7f;
        if (kind == kXLeave) {
            inside = false;
        } else if (kind >= kXFirstPointerEvent && kind < kXLeave) {
            inside = true;
            // The place the event reports is the one asking now would give.
            kept = rootPoint(ev, extension, pos);
        }
        return false;
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Input the platform delivers without native events (and any window going away from
        // under the pointer) also ends the answer, but for pointer events at the kept place
        // (as those of the native events read above); painting and timers do not move it.
        switch (e->type()) {
        case QEvent::Paint:
        case QEvent::UpdateRequest:
        case QEvent::Timer:
        case QEvent::MetaCall:
            break;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Enter:
            if (e->spontaneous()) {
                const auto* at = dynamic_cast<const QSinglePointEvent*>(e);
                if (!at || at->globalPosition() != QPointF(pos)) kept = false;
            }
            break;
        default:
            if (e->spontaneous()) kept = false;
            break;
        }
        if (e->type() == QEvent::Hide && watched->isWindowType()) {
            kept = false;
            inside = false;
        }
        return QObject::eventFilter(watched, e);
    }
};

QPointer<CursorKeeper>& keeper() {
    static QPointer<CursorKeeper> k;
    return k;
}

CursorKeeper* ensureKeeper() {
    if (keeper()) return keeper();
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return nullptr;
    keeper() = new CursorKeeper(app);
    app->installEventFilter(keeper());
    app->installNativeEventFilter(keeper());
    return keeper();
}

} // namespace

QPoint cursorPos() {
    CursorKeeper* k = ensureKeeper();
    if (!k) return QCursor::pos();
    if (k->kept || (k->passes > 0 && k->passRead)) return k->pos;
    k->pos = QCursor::pos();
    ++k->queries;
    k->passRead = k->passes > 0;
    k->kept = k->inside;
    return k->pos;
}

void forgetCursorPos() {
    if (keeper()) {
        keeper()->kept = false;
        keeper()->passRead = false;
    }
}

CursorPosPass::CursorPosPass() {
    if (CursorKeeper* k = ensureKeeper(); k && k->passes++ == 0) k->passRead = false;
}

CursorPosPass::~CursorPosPass() {
    if (CursorKeeper* k = keeper(); k && k->passes > 0 && --k->passes == 0) k->passRead = false;
}

unsigned long cursorPosQueries() { return keeper() ? keeper()->queries : 0; }

} // namespace plat
