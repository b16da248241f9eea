#pragma once
// Pieces shared by the popup-menu and key pages of the menu settings sheet: the command tree
// filled from an item list, and a command's description line.

#include "platform/win_types.h"

#include <QString>

class CkProfileOutsideCmd;
class CqnMenuItem;
class CqnMenuManager;
class QTreeWidget;
class QTreeWidgetItem;

namespace tvui {

// The text of a separator item.
inline constexpr char16_t kMenuSeparatorText[] = u"----------------";
// The item data role carrying an item's id.
inline constexpr int kMenuIdRole = 0x0100 + 7;

// Appends the items of a list (up to its end marker) under parent (null: the root): the
// separator text for -1, else the manager's name of the item, the id as item data, the
// children below. FALSE at the first item that cannot be made.
BOOL FillMenuTree(QTreeWidget* tree, QTreeWidgetItem* parent, const CqnMenuItem* list, const CqnMenuManager* menus);
// The id an item carries.
int MenuTreeId(const QTreeWidgetItem* item);
// The description of a command: its string up to the first line feed; for a named outside
// command only the text before a line feed (empty without one).
QString CommandDescription(int id, CkProfileOutsideCmd* outside);
// Whether a menu settings file holds menu or key sections (reading one that holds neither
// would empty the menus and keys).
bool FileHoldsMenuKeys(const QString& path);

} // namespace tvui
