#pragma once
// Control and command ids on widgets and actions, and finding a dialog's controls by id.

#include <QList>

class QObject;
class QWidget;

namespace tvui {

// Gives a widget or action its id (the dynamic property "tvanId"). A widget's notifications
// are wired to its owner at the first id it gets (notify.h).
void SetDlgCtrlID(QObject* object, int id);
// The id of a widget or action, 0 when it has none.
int GetDlgCtrlID(const QObject* object);
// The name of the dynamic property that holds the id.
const char* DlgCtrlIDPropertyName();

// The controls of a dialog or page in creation order: widgets with an id found depth first
// through plain containers (group boxes, frames), not inside a control nor inside a nested
// window of ours or a top-level window. This is the sibling order of the dialog.
QList<QWidget*> GetDlgItems(const QWidget* dialog);
// The first control of the dialog with the id, or null.
QWidget* GetDlgItem(const QWidget* dialog, int id);

} // namespace tvui
