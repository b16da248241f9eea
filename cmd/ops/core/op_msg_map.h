#pragma once
// The message map of a command: its handlers of option-bar notifications (click 0, selection
// change or combo value 1, value entered 5, ...), of commands routed to it and of update
// requests, by control id or id range. First match wins in the order added: a derived command
// adds its own entries before its base's.

#include "ui/frame/cmd_target.h"

#include <functional>
#include <vector>

class CKOpMsgMap {
public:
    using Handler = std::function<void(UINT id)>;
    using UpdateHandler = std::function<void(CCmdUI* cmdUI)>;

    // Handler of notification code (0: click or command) for the ids first..last.
    CKOpMsgMap& On(UINT first, UINT last, int code, Handler handler);
    CKOpMsgMap& On(UINT id, int code, Handler handler) { return On(id, id, code, std::move(handler)); }
    CKOpMsgMap& OnUpdate(UINT first, UINT last, UpdateHandler handler);
    CKOpMsgMap& OnUpdate(UINT id, UpdateHandler handler) { return OnUpdate(id, id, std::move(handler)); }

    // As CKCmdTarget::OnCmdMsg: runs the handler of (id, code); a probe (code 0 with a cmdUI)
    // only asks; CN_UPDATE_COMMAND_UI runs the update handler. FALSE when none matches.
    BOOL Dispatch(UINT id, int code, CCmdUI* cmdUI) const;

private:
    struct Note {
        UINT first, last;
        int code;
        Handler handler;
    };
    // Code 0 and the update handlers: the command handler table.
    CKCmdMap m_commands;
    // The other notification codes.
    std::vector<Note> m_notes;
};
