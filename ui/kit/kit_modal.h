#pragma once
// Modal dialogs and popup menus of the kit, answered by the platform hooks when a handler is
// installed (tests), run for a person otherwise.

#include "platform/win_types.h"

#include <QPoint>
#include <functional>

class QDialog;
class QMenu;
class QWidget;

namespace tvui {

// Runs an initialised dialog modally and returns its end code (the value given to done()).
// With a modal-dialog handler installed the dialog is shown without a nested loop, the
// handler answers a button id, pressButton presses it (the dialog's own button handling:
// IDOK runs its OK handling), and a dialog that is still open then ends with IDCANCEL.
int execModal(QDialog* dialog, UINT templateId, const std::function<void(int button)>& pressButton);

// Opens the menu at the screen position and returns the command id chosen (the id of the
// action, tvui::GetDlgCtrlID), 0 for none. With a popup-menu handler installed the handler
// answers instead. Without TPM_RETURNCMD in flags a chosen command also goes to the owner's
// OnCommand (a window of ours) and the result is non-zero when a command was chosen.
UINT TrackPopupMenu(QMenu* menu, const QPoint& screenPos, UINT flags, QWidget* owner);
// True while TrackPopupMenu runs a menu: the chosen command is its result, so actions that
// would send their command themselves when triggered leave it alone.
bool IsTrackingPopupMenu();
// The owner given to the innermost TrackPopupMenu that runs a menu, null when none runs (or
// it was given none). The menus a window shows update their items through that owner, as
// Windows sends the menu's initialisation to it: a control's list of its own items is not a
// menu of commands.
QWidget* TrackingPopupOwner();

} // namespace tvui
