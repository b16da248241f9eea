#pragma once
// Accelerator tables: a list of accelerator entries that a window carries as its shortcuts.
// Attached to a window, each key becomes a window shortcut (a QAction carrying the command
// id) whose press sends the command to the window's OnCommand(id, 0, null). Edit fields
// that want the key claim it through the ShortcutOverride event, as Qt does.

#include "platform/win_types.h"
#include "ui/settings/profile_menu_key.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <vector>

class QAction;
class QKeyEvent;

class CqnAccelTable {
public:
    CqnAccelTable(const ACCEL* entries, int count);
    ~CqnAccelTable(); // removes its shortcuts from the window it is attached to
    CqnAccelTable(const CqnAccelTable&) = delete;
    CqnAccelTable& operator=(const CqnAccelTable&) = delete;

    const std::vector<ACCEL>& Entries() const { return m_entries; }
    // The command of the first entry with this key and these Shift, Ctrl and Alt flags (the
    // virtual-key and no-invert bits do not take part), 0 when none.
    UINT FindCommand(BYTE flags, WORD key) const;

    // Makes the entries shortcuts of the window (replacing an earlier attachment); keys that
    // have no Qt key, and second entries of a key, are left out.
    void Attach(QWidget* window);
    void Detach();
    QWidget* AttachedWindow() const { return m_window; }
    // The shortcut actions of the attachment, one per key taken.
    QList<QAction*> Actions() const;

private:
    std::vector<ACCEL> m_entries;
    QPointer<QWidget> m_window;
    QList<QPointer<QAction>> m_actions;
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
