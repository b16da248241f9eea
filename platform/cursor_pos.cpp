#include "platform/cursor_pos.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>

#include <cstdint>
#include <cstring>

namespace plat {
namespace {

// The pointer events of an X server, core and of the input extension (a generic event with
// its own type at byte 8), share their numbers: 4 press, 5 release, 6 motion, 7 enter, 8 leave.
// Any but a leave shows the pointer in a window of ours (or grabbed by us).
constexpr std::uint8_t kXGenericEvent = 35;
constexpr int kXFirstPointerEvent = 4, kXLeave = 8;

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
        int kind = ev[0] & 0x7f;
        if (kind == kXGenericEvent) {
            std::uint16_t sub = 0;
            std::memcpy(&sub, ev + 8, sizeof sub);
            kind = sub;
        }
        if (kind == kXLeave)
            inside = false;
        else if (kind >= kXFirstPointerEvent && kind < kXLeave)
            inside = true;
        return false;
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Input the platform delivers without native events (and any window going away from
        // under the pointer) also ends the answer; painting and timers do not move the pointer.
        switch (e->type()) {
        case QEvent::Paint:
        case QEvent::UpdateRequest:
        case QEvent::Timer:
        case QEvent::MetaCall:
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

unsigned long cursorPosQueries() {
    return keeper() ? keeper()->queries : 0;
}

} // namespace plat
