#pragma once
// Shared set-up of the drawing-level command tests: the command-state fixture with commands
// sent through the main window as its menus and tool bars send them, and the main window's
// enabling of an item.

#include "docstate_support.h"

#include "cmd/app/main_frame.h"
#include "ui/kit/kit_wnd.h"

namespace doclevel {

class LevelTest : public docstate::DocStateTest {
protected:
    // The command as a menu item sends it to the main window.
    void fire(UINT id) {
        tvui::SendMessage(frame, WM_COMMAND, id, 0);
        spin(0);
    }
    // The main window's update of the item (the active drawing first, as for its menus).
    docstate::Probe frameUpdate(UINT id) {
        docstate::Probe p(id);
        frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &p);
        return p;
    }
};

} // namespace doclevel
