#pragma once
// CZilMenuKeys: one frame's key manager, menu manager and accelerator table, on the
// application's command-name table, its fifteen right-click menus (500-503, 510-520) and its
// built-in accelerators; the command trees of the menu and key customisation pages; and the
// name <-> id look-ups lent to the symbol manager.

#include "platform/win_types.h"
#include "ui/frame/key_accel.h"
#include "ui/frame/key_manager.h"
#include "ui/frame/menu_manager.h"

#include <QString>
#include <QStringView>

#include <span>

class CkProfileMenuKey;
class CkProfileOutsideCmd;
class QMenu;
class QWidget;

// The command-name table of the process (316 rows; sorted ascending by id at the first
// construction of a CZilMenuKeys).
inline constexpr int kZilCmdInfoCount = 316;
extern CqnMenuCmdInfo g_zilCmdInfo[kZilCmdInfoCount];

class CZilMenuKeys {
public:
    // Keys of the built-in right-click menus, in the order they are added.
    static constexpr UINT kMenuKeys[15] = {503, 500, 501, 502, 510, 511, 512, 513, 514, 515, 516, 517, 518, 519, 520};
    static constexpr int kBuiltInAccelCount = 32;

    // Sorts the command table (once per process), sets up the menu manager on it and on the
    // application's menu-key and outside-command settings (both borrowed, may be null),
    // adds the built-in menus as defaults, reads the user's menus, completes them with the
    // built-in ones and writes the set back into the settings; the key manager uses the same
    // menu-key settings. No accelerator table yet.
    CZilMenuKeys(CkProfileMenuKey* menuKey, CkProfileOutsideCmd* outsideCmd);
    // Destroys the accelerator table, then the menu manager, then the key manager.
    ~CZilMenuKeys();
    CZilMenuKeys(const CZilMenuKeys&) = delete;
    CZilMenuKeys& operator=(const CZilMenuKeys&) = delete;

    // Builds the accelerator table once: from the user's keys, or from the 32 built-in keys
    // (which then also fill the key manager) when the settings hold none. The table stays
    // owned by this object; null when the key manager already held keys (built before) or
    // the table cannot be made.
    HACCEL ckCreateAccel();
    HACCEL ckGetAccel() const { return m_hAccel; }
    // Takes the keys of the menu-key settings again and rebuilds the accelerator table.
    void ckReloadKeys();

    // The command of a key with the modifiers, 0 when none.
    UINT ckGetKeyCommand(UINT key, BOOL shift, BOOL ctrl, BOOL alt) const;
    // How a key is treated while an edit field has the focus: 2 the accelerators act on it,
    // 1 it carries a clipboard command, 0 it carries another command (both left to the field).
    int ckGetKeyKind(UINT key, BOOL shift, BOOL ctrl, BOOL alt) const;

    QMenu* ckGetMenu(UINT key) { return m_menus.GetMenu(key); }
    const QString* ckGetMenuTitle(UINT key) const { return m_menus.GetMenuTitle(key); }
    COLORREF ckGetMenuTitleColor(UINT key) const { return m_menus.GetMenuTitleColor(key); }

    // Sorts the keys and writes each command's key name after a tab into the menu's texts.
    void ckSetMenuShortcuts(QMenu* menu);
    // Writes the key names into the menu (recursively through submenus).
    void ckSetMenuKeyTexts(QMenu* menu);

    // Sets up the menu and key pages of the customisation dialog (menu page tree, this menu
    // manager; the built-in keys for restoring defaults, ckCreateAccel, the key page tree).
    // FALSE when the dialog is no menu settings sheet.
    BOOL ckInitCustomizePages(QWidget* dialog);

    CqnKeyManager& ckGetKeyManager() { return m_keys; }
    CqnMenuManager& ckGetMenuManager() { return m_menus; }

    // The 32 built-in accelerator entries.
    static std::span<const ACCEL> ckBuiltInAccel();
    // The command trees of the menu and key customisation pages (item lists closed by an end
    // marker; categories carry -(entries + 3), a title and their entries): the first variant
    // with the solid modeller installed, the second without. Process-wide, never freed.
    static const CqnMenuItem* ckMenuPageTree(BOOL modeller);
    static const CqnMenuItem* ckKeyPageTree(BOOL modeller);

private:
    void ckAddBuiltInMenus(bool asDefaults);

    CqnKeyManager m_keys;
    CqnMenuManager m_menus;
    HACCEL m_hAccel = nullptr;
};

// Sorts the command-name table ascending by id (once per process).
void _ckSortCmdInfo();
// The menu text of a command: an outside command's current name, the command-name table's
// name, or the names of the menu entries the table does not name; empty when none.
QString ckGetMenuCommandText(UINT id);
// Makes the command actions (tvui::CKCmdActions) take their texts from ckGetMenuCommandText.
void ckInstallCmdActionTexts();
// The id of a command name (without regard to case); "仮想線-角度" 1074 and "計算-角度" 1341
// tell the two commands named "角度" apart; 0 when none.
UINT _ckGetCmdIdByName(QStringView name);
// The name of a command id ("仮想線-角度" for 1074, "計算-角度" for 1341); empty when none.
QString _ckGetCmdNameById(UINT id);
