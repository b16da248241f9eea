#pragma once
// The message bus to the main frame: the WM_USER+n window messages that other libraries send or
// post to the application's main window. The main frame registers the handler; libraries below
// the user interface reach it here without linking the UI.

#include "platform/win_types.h"

#include <QString>
#include <any>
#include <functional>
#include <utility>

namespace plat {

// One message: the window message number, its two parameters, and a text for posted messages
// that carry one (a posted message cannot point at the sender's data). A typed message carries
// its payload instead (ui/frame/frame_msgs.h): a pointer to the sender's struct when sent, a
// shared copy when posted; its parameters are then 0.
struct BusMessage {
    BusMessage(UINT msg = 0, WPARAM w = 0, LPARAM l = 0, QString t = QString())
        : message(msg), wParam(w), lParam(l), text(std::move(t)) {}
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    QString text;
    std::any payload;
};

using BusHandler = std::function<LRESULT(const BusMessage&)>;

// Registers the main frame's handler and returns the one it replaces; an empty handler
// unregisters. Posted messages not yet delivered stay queued for the new handler.
BusHandler setMainFrameHandler(BusHandler handler);
bool hasMainFrameHandler();

// Sends a message: the handler's result, or 0 without a handler. From a thread other than the
// application's, the call waits until the application's thread has handled it.
LRESULT sendToMainFrame(const BusMessage& message);
// Posts a message: queued on the application's event loop and delivered after the current
// handler returns, in posting order. FALSE (nothing queued) without a handler or an
// application object. May be called from any thread.
BOOL postToMainFrame(BusMessage message);
// Drops queued posts of the message number (every queued post for 0); returns how many.
int removePostedToMainFrame(UINT message);

} // namespace plat
