#pragma once
// The main frame's end of the message bus (platform/msgbus.h): the frame registers itself, and
// every WM_USER+n message that another library sends or posts reaches its OnBusMessage.

#include "platform/msgbus.h"

class CKWnd;

namespace tvui {

// A window that takes the bus messages; CKWnd windows without it get them in WindowProc.
class CKBusTarget {
public:
    virtual ~CKBusTarget() = default;
    virtual LRESULT OnBusMessage(const plat::BusMessage& message) = 0;
};

// Makes the window the bus's receiver: its OnBusMessage when it is a CKBusTarget, else its
// WindowProc(message, wParam, lParam). Replaces an earlier receiver.
void RegisterFrameBusHandler(CKWnd* frame);
// Removes the window's registration (nothing when another window is registered).
void UnregisterFrameBusHandler(CKWnd* frame);
// The registered window, null when none.
CKWnd* FrameBusReceiver();

} // namespace tvui
