/*
 * Holds shortcut tables and runs the command a key press maps to. TranslateAccelerator turns the
 * Qt event into a flag byte and key code, asks the table for a command and passes it to the
 * window's OnCommand. Command 0 stands for no match, so an entry with command 0 is never run.
 */
#include "ui/frame/key_accel.h"

#include "ui/frame/key_vk.h"
#include "ui/kit/kit_wnd.h"

#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace {

constexpr BYTE kModifierBits = FSHIFT | FCONTROL | FALT;

// Sends a command to a window of ours as a menu or key command does.
void sendCommand(QWidget* window, UINT id) {
    if (CKWnd* wnd = CKWnd::FromWidget(window)) wnd->OnCommand(id, 0, nullptr);
}

} // namespace

CqnAccelTable::CqnAccelTable(const ACCEL* entries, int count) {
    if (entries && count > 0) m_entries.assign(entries, entries + count);
}

UINT CqnAccelTable::FindCommand(BYTE flags, WORD key) const {
    // FVIRTKEY must agree as well, since it decides what the number means: 112 is F1 with it and
    // the character p without. FNOINVERT is ignored.
    for (const ACCEL& a : m_entries) {
        if (a.key == key && (a.fVirt & kModifierBits) == (flags & kModifierBits) &&
            (a.fVirt & FVIRTKEY) == (flags & FVIRTKEY))
            return a.cmd;
    }
    return 0;
}

namespace tvui {

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    if (!entries || count < 1) return nullptr;
    return new CqnAccelTable(entries, count);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    if (!table) return FALSE;
    delete table;
    return TRUE;
}

int CopyAcceleratorTable(HACCEL table, ACCEL* out, int capacity) {
    if (!table) return 0;
    const int size = int(table->Entries().size());
    if (!out) return size;
    // A negative capacity counts as 0: copying 5 entries with capacity -1 gives min(5, 0) = 0.
    const int n = std::min(size, std::max(capacity, 0));
    std::copy_n(table->Entries().begin(), n, out);
    return n;
}

BOOL TranslateAccelerator(QWidget* window, HACCEL table, const QKeyEvent* event) {
    if (!table || !event || event->type() != QEvent::KeyPress) return FALSE;
    BYTE flags = 0;
    WORD key = 0;
    if (!keyEventToAccel(event, flags, key)) return FALSE;
    const UINT id = table->FindCommand(flags, key);
    if (id == 0) return FALSE;
    sendCommand(window, id);
    return TRUE;
}

} // namespace tvui
