#include "ui/frame/cmd_target.h"

#include "ui/kit/ctrl_id.h"

#include <QAction>
#include <QMenu>

BOOL CKCmdTarget::OnCmdMsg(UINT, int, CCmdUI*) { return FALSE; }

CKCmdMap& CKCmdMap::OnCommand(UINT id, Handler handler) {
    m_entries.push_back({id, id, false, [h = std::move(handler)](UINT) { h(); }, {}});
    return *this;
}

CKCmdMap& CKCmdMap::OnCommandRange(UINT first, UINT last, RangeHandler handler) {
    m_entries.push_back({first, last, false, std::move(handler), {}});
    return *this;
}

CKCmdMap& CKCmdMap::OnUpdate(UINT id, UpdateHandler handler) {
    m_entries.push_back({id, id, true, {}, std::move(handler)});
    return *this;
}

CKCmdMap& CKCmdMap::OnUpdateRange(UINT first, UINT last, UpdateHandler handler) {
    m_entries.push_back({first, last, true, {}, std::move(handler)});
    return *this;
}

bool CKCmdMap::HasCommand(UINT id) const {
    for (const Entry& e : m_entries)
        if (!e.update && id >= e.first && id <= e.last) return true;
    return false;
}

BOOL CKCmdMap::Dispatch(UINT id, int code, CCmdUI* cmdUI) const {
    const bool update = code == CN_UPDATE_COMMAND_UI;
    if (!update && code != CN_COMMAND) return FALSE;
    if (update && !cmdUI) return FALSE;
    for (const Entry& e : m_entries) {
        if (e.update != update || id < e.first || id > e.last) continue;
        if (!update) {
            // A probe only asks whether the handler exists.
            if (!cmdUI) e.command(id);
            return TRUE;
        }
        cmdUI->m_nID = id;
        cmdUI->m_bContinueRouting = FALSE;
        e.updater(cmdUI);
        return cmdUI->m_bContinueRouting ? FALSE : TRUE;
    }
    return FALSE;
}

namespace tvui {

void SetCmdAction(QAction* action, int id) {
    if (!action) return;
    SetDlgCtrlID(action, id);
    // One connection per action, whatever the number of calls.
    if (action->property("tvanCmdWired").toBool()) return;
    action->setProperty("tvanCmdWired", true);
    QObject::connect(action, &QAction::triggered, action, [action] {
        const int cmd = GetDlgCtrlID(action);
        if (cmd == 0) return;
        if (CKWnd* main = CKWnd::FromWidget(mainWindow())) main->OnCommand(UINT(cmd), 0, nullptr);
    });
}

BOOL UpdateCmdAction(CKWnd* target, QAction* action, BOOL disableIfNoHandler) {
    if (!target || !action || action->isSeparator() || action->menu()) return FALSE;
    const int id = GetDlgCtrlID(action);
    if (id <= 0) return FALSE;
    CCmdUI ui(action, UINT(id));
    if (target->OnCmdMsg(UINT(id), CN_UPDATE_COMMAND_UI, &ui)) return TRUE;
    if (disableIfNoHandler && !ui.m_bEnableChanged) {
        CCmdUI probe(nullptr, UINT(id));
        ui.m_bContinueRouting = FALSE;
        ui.Enable(target->OnCmdMsg(UINT(id), CN_COMMAND, &probe) ? TRUE : FALSE);
    }
    return FALSE;
}

} // namespace tvui
