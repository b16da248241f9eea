#pragma once
// The user's shortcut keys: CqnKeyItem (one accelerator entry with its display name) and
// CqnKeyManager (the list, read from and written to the menu-key settings, the table of keys
// that may carry a command, and the copying and sorting the key settings page uses).

#include "platform/win_types.h"
#include "ui/settings/profile_menu_key.h"

#include <QString>

#include <memory>
#include <vector>

// One shortcut key: the accelerator entry and its display name.
class CqnKeyItem {
public:
    CqnKeyItem() = default;
    explicit CqnKeyItem(const ACCEL& accel) : m_accel(accel) {}

    // Non-zero when the key and its modifiers may carry a command (the key table's rule:
    // Shift+Ctrl passes where Shift or Ctrl does).
    int keyChk() const;
    // Appends the key's display name to the name, prefixed with "Shift+", "Ctrl+", "Alt+" as
    // set when withModifiers is non-zero; a key not in the table adds nothing.
    void setKeyName(int withModifiers);

    ACCEL m_accel;
    QString m_strName;
};

class CqnKeyManager {
public:
    CqnKeyManager();
    virtual ~CqnKeyManager();
    CqnKeyManager(const CqnKeyManager&) = delete;
    CqnKeyManager& operator=(const CqnKeyManager&) = delete;

    // Uses the settings object (borrowed), or the one of another manager.
    void InitKeyMgr(CkProfileMenuKey* settings);
    void InitKeyMgr(const CqnKeyManager* other);
    CkProfileMenuKey* GetProfile() const { return m_pProfile; }

    int GetSize() const { return int(m_items.size()); }
    // Adds one item per entry, named with its modifiers; 0 for a null entry list.
    int CreateKey(const ACCEL* accel, int count);
    // Adds one item copying the entry, named with or without its modifiers; 0 for null.
    int AddKey(const ACCEL* accel, int withModifiers);
    void DeleteKey();
    // Adds one item per key of the settings object, named with modifiers. 1, or 0 without a
    // settings object, when it holds no keys or they cannot be copied.
    int ReadKey();
    // Stores the items that carry a command in the settings object (replacing its keys;
    // none stored gives 0); with a file name the settings object then writes its whole file
    // there (append as given) and that is the result. 0 without a settings object.
    int WriteKey(QStringView fileName = {}, int append = 0);

    // mode 0: the item at the index (null outside 0 .. size-1); mode 1: the first item whose
    // command is the identifier, or null; other modes null.
    CqnKeyItem* GetItem(int indexOrId, int mode) const;
    // The item with exactly this key code and flag byte, or null.
    CqnKeyItem* GetItem(WORD key, BYTE flags) const;
    // Index of the first item carrying the command, -1 when none.
    int GetIndex(UINT cmdId) const;
    // Index of the item with exactly this key code and flag byte, -1 when none.
    int GetIndex(WORD key, BYTE flags) const;
    // The command of the item at the index, 0 when out of range.
    UINT GetCmdId(int index) const;
    // The name of the item GetItem gives for the arguments, or null.
    const QString* GetKeyName(int indexOrId, int mode) const;

    // Replaces all items by the assignable keys of the flags (0: the full table of every
    // allowed combination), all with command 0 and names without modifiers.
    void SetKeyCmdTable(BYTE flags);
    // Takes over the other manager's commands: an item with the same key and flags gets the
    // command; a key this manager lacks is appended when add is set. With copyMenus the
    // settings object copies the other's menus and submenus.
    void RefKeyCmdTable(const CqnKeyManager* other, int add, int copyMenus);
    // Puts the items in the full table's order (keys outside it last), drops items without
    // a command and names them with their modifiers.
    void SortKeyCmdTable();

private:
    std::vector<std::unique_ptr<CqnKeyItem>> m_items;
    CkProfileMenuKey* m_pProfile = nullptr;
};
