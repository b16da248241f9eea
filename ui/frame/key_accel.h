#pragma once
// Accelerator tables: a list of accelerator entries. Keys are not window shortcuts: the
// application's key filter looks each key press up in the frame's table before it is
// dispatched (TranslateAccelerator), so no key is ever claimed twice; edit fields that keep a
// key claim it first.

#include "platform/win_types.h"
#include "ui/settings/profile_menu_key.h"

#include <vector>

class QKeyEvent;
class QWidget;

class CqnAccelTable {
public:
    CqnAccelTable(const ACCEL* entries, int count);
    CqnAccelTable(const CqnAccelTable&) = delete;
    CqnAccelTable& operator=(const CqnAccelTable&) = delete;

    const std::vector<ACCEL>& Entries() const { return m_entries; }
    // The command of the first entry with this key and these Shift, Ctrl and Alt flags (the
    // virtual-key and no-invert bits do not take part), 0 when none.
    UINT FindCommand(BYTE flags, WORD key) const;

private:
    std::vector<ACCEL> m_entries;
};

using HACCEL = CqnAccelTable*;

namespace tvui {

// A new table of the entries (owned by the caller); null for a null list or a count below 1.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
// Deletes the table; FALSE for null.
BOOL DestroyAcceleratorTable(HACCEL table);
// Copies up to capacity entries (null output: none) and returns the number copied, or the
// table's size when out is null.
int CopyAcceleratorTable(HACCEL table, ACCEL* out, int capacity);
// Looks the key press up in the table; when an entry has it, sends the command to the
// window's OnCommand(id, 0, null) and returns TRUE.
BOOL TranslateAccelerator(QWidget* window, HACCEL table, const QKeyEvent* event);

} // namespace tvui
