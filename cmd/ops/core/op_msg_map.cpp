/*
 * Splits a command's handlers over two stores: commands and update requests go to the shared
 * command table, other notification codes to a list searched in the order of adding. Dispatch
 * chooses the store by code alone.
 */
#include "cmd/ops/core/op_msg_map.h"

CKOpMsgMap& CKOpMsgMap::On(UINT first, UINT last, int code, Handler handler) {
    if (code == CN_COMMAND) {
        if (first == last) {
            // The table's single-id handler takes no argument, so the id is captured here.
            m_commands.OnCommand(first, [handler, first] { handler(first); });
        } else {
            m_commands.OnCommandRange(first, last, std::move(handler));
        }
    } else {
        m_notes.push_back({first, last, code, std::move(handler)});
    }
    return *this;
}

CKOpMsgMap& CKOpMsgMap::OnUpdate(UINT first, UINT last, UpdateHandler handler) {
    if (first == last)
        m_commands.OnUpdate(first, std::move(handler));
    else
        m_commands.OnUpdateRange(first, last, std::move(handler));
    return *this;
}

BOOL CKOpMsgMap::Dispatch(UINT id, int code, CCmdUI* cmdUI) const {
    if (code == CN_COMMAND || code == CN_UPDATE_COMMAND_UI) return m_commands.Dispatch(id, code, cmdUI);
    for (const Note& n : m_notes) {
        if (n.code != code || id < n.first || id > n.last) continue;
        if (!cmdUI) n.handler(id);
        return TRUE;
    }
    return FALSE;
}
