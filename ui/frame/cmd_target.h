#pragma once
// Command targets and their handler tables. A command (menu item, toolbar button, key) is a
// QAction carrying its id; it reaches the main frame's OnCommand(id, 0, nullptr), and the frame's
// OnCmdMsg offers it along the road: the frame's own handlers, the active drawing window, its
// active view, the view's document, the application. The same road answers update requests
// (CN_UPDATE_COMMAND_UI with a CCmdUI) and handler probes (CN_COMMAND with a non-null CCmdUI:
// TRUE when a handler exists, nothing is run).

#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <functional>
#include <unordered_map>
#include <vector>

class QAction;
class QObject;

// A non-window command target: documents and the application. Windows of ours are command
// targets through CKWnd::OnCmdMsg, which has the same meaning.
class CKCmdTarget {
public:
    virtual ~CKCmdTarget() = default;
    // The target's handlers for (id, code): CN_COMMAND with a null cmdUI runs the command;
    // CN_COMMAND with a cmdUI only asks whether a handler exists; CN_UPDATE_COMMAND_UI runs
    // the update handler. TRUE = handled (an update handler that called ContinueRouting is
    // not). FALSE when the target has no handler.
    virtual BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI);
};

// A handler table: command handlers by id or id range and update handlers by id or range,
// first match wins in the order they were added. A target's OnCmdMsg calls Dispatch. Single ids
// are looked up by hash, ranges in order, so a look-up does not scan the single entries.
class CKCmdMap {
public:
    using Handler = std::function<void()>;
    using RangeHandler = std::function<void(UINT id)>;
    using UpdateHandler = std::function<void(CCmdUI* cmdUI)>;

    // ON_COMMAND
    CKCmdMap& OnCommand(UINT id, Handler handler);
    // ON_COMMAND_RANGE (first..last inclusive); the handler gets the id.
    CKCmdMap& OnCommandRange(UINT first, UINT last, RangeHandler handler);
    // ON_UPDATE_COMMAND_UI
    CKCmdMap& OnUpdate(UINT id, UpdateHandler handler);
    // ON_UPDATE_COMMAND_UI_RANGE; the CCmdUI carries the id.
    CKCmdMap& OnUpdateRange(UINT first, UINT last, UpdateHandler handler);

    // Runs the matching entry as CKCmdTarget::OnCmdMsg describes; FALSE when none matches.
    BOOL Dispatch(UINT id, int code, CCmdUI* cmdUI) const;
    bool HasCommand(UINT id) const;
    // A command entry of this id alone (not a range) exists.
    bool HasSingleCommand(UINT id) const;
    // An entry of first..last added now could never match: an earlier range of the same kind
    // (command or update) covers it. Debug builds warn when such an entry is added.
    bool IsCovered(UINT first, UINT last, bool update) const;

private:
    struct Entry {
        UINT first;
        UINT last;
        bool update;
        RangeHandler command;
        UpdateHandler updater;
    };
    // The first entry of each single id, by kind (-1: none).
    struct Singles {
        int command = -1;
        int update = -1;
    };
    void add(Entry entry);
    // The index of the winning entry for (id, kind), -1 when none matches.
    int find(UINT id, bool update) const;

    std::vector<Entry> m_entries;
    std::unordered_map<UINT, Singles> m_singles;
    std::vector<int> m_commandRanges;
    std::vector<int> m_updateRanges;
};

namespace tvui {

// Gives the action its command id (SetDlgCtrlID) and makes its triggering reach the main
// window's OnCommand(id, 0, nullptr) (the main window when it is triggered; nothing without
// one), connected once whatever the number of calls. A trigger while TrackPopupMenu runs a
// menu is left to TrackPopupMenu, which sends or returns the chosen id itself. The command
// actions of the registry (cmd_actions.h) are wired this way.
void SetCmdAction(QAction* action, int id);

// Offers an update request for one action along target's road: a CCmdUI for the action is
// given to target->OnCmdMsg(id, CN_UPDATE_COMMAND_UI); when no update handler takes it and
// disableIfNoHandler is set, the action is disabled unless a command handler exists (probe);
// with a command handler and no update handler it is enabled. Actions without an id, separators
// and submenu actions are left alone. TRUE when an update handler took it.
BOOL UpdateCmdAction(CKWnd* target, QAction* action, BOOL disableIfNoHandler);

} // namespace tvui
