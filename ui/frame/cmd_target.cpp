/*
 * Finds and runs the handler for a command or update request, and ties QActions to that road.
 * CKCmdMap keeps its entries in the order added and indexes them twice, single ids by hash and
 * ranges by list; find compares entry positions so that the earliest match wins across both.
 * SetCmdAction sends a triggered action to the main window, and UpdateCmdAction asks a target for
 * the action's state, probing for a command handler when no update handler answers.
 */
#include "ui/frame/cmd_target.h"

#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_modal.h"

#include <QAction>
#include <QMenu>
#include <QtGlobal>

BOOL CKCmdTarget::OnCmdMsg(UINT, int, CCmdUI*) { return FALSE; }

CKCmdMap& CKCmdMap::OnCommand(UINT id, Handler handler) {
    add({id, id, false, [h = std::move(handler)](UINT) { h(); }, {}});
    return *this;
}

CKCmdMap& CKCmdMap::OnCommandRange(UINT first, UINT last, RangeHandler handler) {
    add({first, last, false, std::move(handler), {}});
    return *this;
}

CKCmdMap& CKCmdMap::OnUpdate(UINT id, UpdateHandler handler) {
    add({id, id, true, {}, std::move(handler)});
    return *this;
}

CKCmdMap& CKCmdMap::OnUpdateRange(UINT first, UINT last, UpdateHandler handler) {
    add({first, last, true, {}, std::move(handler)});
    return *this;
}

bool CKCmdMap::IsCovered(UINT first, UINT last, bool update) const {
    for (int i : update ? m_updateRanges : m_commandRanges) {
        const Entry& e = m_entries[size_t(i)];
        if (e.first <= first && last <= e.last) return true;
    }
    return false;
}

void CKCmdMap::add(Entry entry) {
#ifndef NDEBUG
    // Has to run before the entry is indexed, or a range would be found to cover itself.
    if (IsCovered(entry.first, entry.last, entry.update))
        qWarning("CKCmdMap: the %s entry %u-%u never matches: an earlier range covers it",
                 entry.update ? "update" : "command", entry.first, entry.last);
#endif
    const int index = int(m_entries.size());
    if (entry.first == entry.last) {
        Singles& s = m_singles[entry.first];
        int& slot = entry.update ? s.update : s.command;
        // A later entry for the same id and kind does not replace the first, which keeps the
        // first-match rule for single ids.
        if (slot < 0) slot = index;
    } else {
        (entry.update ? m_updateRanges : m_commandRanges).push_back(index);
    }
    m_entries.push_back(std::move(entry));
}

int CKCmdMap::find(UINT id, bool update) const {
    int best = -1;
    if (const auto it = m_singles.find(id); it != m_singles.end()) best = update ? it->second.update : it->second.command;
    // Ranges are few; the first one added before the single entry wins.
    for (int i : update ? m_updateRanges : m_commandRanges) {
        // Range positions ascend, so the search can stop at the first range added after the single
        // entry. With a single entry at position 3, a matching range at 1 wins and one at 5 loses.
        if (best >= 0 && i > best) break;
        const Entry& e = m_entries[size_t(i)];
        if (id >= e.first && id <= e.last) return i;
    }
    return best;
}

bool CKCmdMap::HasCommand(UINT id) const { return find(id, false) >= 0; }

bool CKCmdMap::HasSingleCommand(UINT id) const {
    const auto it = m_singles.find(id);
    return it != m_singles.end() && it->second.command >= 0;
}

BOOL CKCmdMap::Dispatch(UINT id, int code, CCmdUI* cmdUI) const {
    const bool update = code == CN_UPDATE_COMMAND_UI;
    if (!update && code != CN_COMMAND) return FALSE;
    if (update && !cmdUI) return FALSE;
    const int index = find(id, update);
    if (index < 0) return FALSE;
    // The reference points into m_entries, so a handler must not add entries to this map while it
    // runs: the vector could move them.
    const Entry& e = m_entries[size_t(index)];
    if (!update) {
        // A probe only asks whether the handler exists.
        if (!cmdUI) e.command(id);
        return TRUE;
    }
    cmdUI->m_nID = id;
    // Reset before each handler, so that a request passed on by an earlier target does not count
    // as passed on by this one.
    cmdUI->m_bContinueRouting = FALSE;
    e.updater(cmdUI);
    return cmdUI->m_bContinueRouting ? FALSE : TRUE;
}

namespace tvui {

void SetCmdAction(QAction* action, int id) {
    if (!action) return;
    // The id is set on every call and read again at trigger time, so an action given a new id
    // sends the new one through its existing connection.
    SetDlgCtrlID(action, id);
    // One connection per action, whatever the number of calls.
    if (action->property("tvanCmdWired").toBool()) return;
    action->setProperty("tvanCmdWired", true);
    QObject::connect(action, &QAction::triggered, action, [action] {
        const int cmd = GetDlgCtrlID(action);
        if (cmd == 0 || IsTrackingPopupMenu()) return;
        if (CKWnd* main = CKWnd::FromWidget(mainWindow())) main->OnCommand(UINT(cmd), 0, nullptr);
    });
}

BOOL UpdateCmdAction(CKWnd* target, QAction* action, BOOL disableIfNoHandler) {
    if (!target || !action || action->isSeparator() || action->menu()) return FALSE;
    const int id = GetDlgCtrlID(action);
    if (id <= 0) return FALSE;
    CCmdUI ui(action, UINT(id));
    if (target->OnCmdMsg(UINT(id), CN_UPDATE_COMMAND_UI, &ui)) return TRUE;
    // If a handler set the enabled state but let routing continue, that state is kept and no probe
    // is made.
    if (disableIfNoHandler && !ui.m_bEnableChanged) {
        // The probe must be passed as a non-null pointer: with a null one, CN_COMMAND would run
        // the command during a mere state update.
        CCmdUI probe(nullptr, UINT(id));
        ui.m_bContinueRouting = FALSE;
        ui.Enable(target->OnCmdMsg(UINT(id), CN_COMMAND, &probe) ? TRUE : FALSE);
    }
    return FALSE;
}

} // namespace tvui
