/*
 * Keeps one window as the receiving end of the main-frame message bus. Registering stores its
 * widget and installs a handler, which looks the window up again for each message and answers 0
 * when it is gone.
 */
#include "ui/frame/frame_bus.h"

#include "ui/kit/kit_wnd.h"

#include <QPointer>
#include <QWidget>

namespace tvui {

namespace {
// The receiver, guarded through its widget: a destroyed window never gets a message.
QPointer<QWidget>& receiverWidget() {
    static QPointer<QWidget> w;
    return w;
}
} // namespace

void RegisterFrameBusHandler(CKWnd* frame) {
    if (!frame) return;
    receiverWidget() = frame->widget();
    plat::setMainFrameHandler([](const plat::BusMessage& m) -> LRESULT {
        CKWnd* target = CKWnd::FromWidget(receiverWidget());
        if (!target) return 0;
        if (auto* bus = dynamic_cast<CKBusTarget*>(target)) return bus->OnBusMessage(m);
        return target->WindowProc(m.message, m.wParam, m.lParam);
    });
}

void UnregisterFrameBusHandler(CKWnd* frame) {
    // A late call from a replaced window must not cut off the receiver that took its place.
    if (!frame || receiverWidget() != frame->widget()) return;
    receiverWidget() = nullptr;
    plat::setMainFrameHandler({});
}

CKWnd* FrameBusReceiver() { return CKWnd::FromWidget(receiverWidget()); }

} // namespace tvui
