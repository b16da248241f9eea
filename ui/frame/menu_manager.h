#pragma once
// The user-editable popup menus of the drawing view: CqnMenuCmdInfo (a row of the
// application's command-name table), CqnMenuItem (an entry of an item list: command,
// separator or submenu), and CqnMenuManager (keyed menus with title and title colour, built
// into QMenus on first use, copied to and from the menu-key settings).

#include "platform/win_types.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

class CkProfileMenuKey;
class CkProfileOutsideCmd;
class QMenu;

// One row of the application's command-name table. The rows are sorted ascending by id
// before the table is handed over. Rows of outside commands (ID_OUTSIDE_FIRST to
// ID_OUTSIDE_LAST) point to writable buffers of at least kOutsideNameSize characters: name
// look-up writes the command's current name into them.
struct CqnMenuCmdInfo {
    UINT nID;
    const char16_t* lpszName;
};
inline constexpr int kOutsideNameMax = 30;
inline constexpr int kOutsideNameSize = kOutsideNameMax + 1;

// The name of a command id in a command-name table of count rows ("" when missing); an outside
// command's row first takes the command's current name (at most 30 characters).
QString LookupCmdName(const CqnMenuCmdInfo* table, int count, CkProfileOutsideCmd* outside, UINT id);

// An entry of an item list. A list is a contiguous array (new[]) closed by an end marker.
class CqnMenuItem {
public:
    static constexpr int kEnd = -2;       // end marker (an item constructed empty)
    static constexpr int kSeparator = -1;
    static constexpr int kSubItems = -3;  // an item that got sub-items through AddSubItem

    CqnMenuItem() = default;
    CqnMenuItem(int id, std::optional<QString> text = std::nullopt) : m_nID(id), m_text(std::move(text)) {}
    ~CqnMenuItem();
    CqnMenuItem(const CqnMenuItem& other) { CopyItem(other); }
    CqnMenuItem& operator=(const CqnMenuItem& other);

    // Number of items before the end marker; 0 for a null list.
    static int CountOfItems(const CqnMenuItem* list);
    // A list of n items, all end markers, plus the closing end marker.
    static CqnMenuItem* NewList(int n);
    // Makes no copy: always null.
    static CqnMenuItem* DupMenu(const CqnMenuItem* list);

    // n <= 0: 0. Otherwise replaces the sub-items by n + 1 end markers and sets the id to -3;
    // non-zero when the list was made.
    int AddSubItem(int n);
    void DelSubItem();
    // Deletes the text and the sub-items; the id becomes the end marker.
    void Clear();
    // Clears this item and copies id, text and, recursively, the sub-items; 1.
    int CopyItem(const CqnMenuItem& other);

    bool IsNull() const { return m_nID == kEnd; }
    bool IsSeparator() const { return m_nID == kSeparator; }
    bool IsPopup() const { return m_pSub != nullptr; }
    int GetSubItemNum() const { return CountOfItems(m_pSub); }

    int m_nID = kEnd;
    std::optional<QString> m_text;   // none: the name comes from the command table
    CqnMenuItem* m_pSub = nullptr;   // owned list, or null
};

// One keyed menu.
struct CqnMenuEntry {
    UINT key = 0;
    CqnMenuItem* items = nullptr;
    QString title;
    COLORREF color = 0;
    std::unique_ptr<QMenu> popup; // built on first request
    int popupKind = 1;            // 1 popup menu, 0 menu bar (both are built as a QMenu)
    int ownsItems = 0;            // the entry deletes its list

    CqnMenuEntry();
    ~CqnMenuEntry();
    CqnMenuEntry(const CqnMenuEntry&) = delete;
    CqnMenuEntry& operator=(const CqnMenuEntry&) = delete;
};

class CqnMenuManager {
public:
    // Submenus written to the settings are numbered kFirstSub .. kFirstSub + kMaxSubs - 1.
    static constexpr UINT kFirstSub = 600;
    static constexpr int kMaxSubs = 100;

    CqnMenuManager();
    virtual ~CqnMenuManager();
    CqnMenuManager(const CqnMenuManager&) = delete;
    CqnMenuManager& operator=(const CqnMenuManager&) = delete;

    // Borrows the command table (sorted by id), the menu-key settings and the outside commands.
    void InitMenuMgr(const CqnMenuCmdInfo* table, int count, CkProfileMenuKey* settings,
                     CkProfileOutsideCmd* outside);
    CkProfileMenuKey* GetProfile() const { return m_pProfile; }

    // Appends a default / current menu; 0 for a null title; 1 (nothing changed) when a menu
    // with the key exists already. With ownsItems the entry deletes the list, also when it is
    // not used.
    int AddDefMenu(UINT key, const char16_t* title, CqnMenuItem* items, int popupKind, int ownsItems, COLORREF color);
    int AddMenu(UINT key, const char16_t* title, CqnMenuItem* items, int popupKind, int ownsItems, COLORREF color);

    int GetMenuNum() const { return int(m_menus.size()); }
    // The key of the current menu at the index, 0 out of range.
    UINT GetMenuID(int index) const;
    CqnMenuItem* GetMenuTab(UINT key) const;
    CqnMenuItem* GetMenuDefTab(UINT key) const;
    // The title, or null when there is no such menu or its title is empty.
    const QString* GetMenuTitle(UINT key) const;
    // The title colour, 0 when there is no such menu.
    COLORREF GetMenuTitleColor(UINT key) const;
    int SetMenuTitle(UINT key, const QString& text);
    int SetMenuTitleColor(UINT key, COLORREF color);

    // The name of a command id from the table ("" when missing); an outside command's row
    // first takes the command's current name (at most 30 characters).
    QString GetMenuName(UINT id) const;
    // The item's own text, else the name of its id; "" for null.
    QString GetMenuName(const CqnMenuItem* item) const;

    // The popup of the current menu with the key, built on first request and kept (owned by
    // the manager); null when there is no such menu, it has no items or there is no table.
    QMenu* GetMenu(UINT key);
    // Removes the current menu: its list when owned, its popup when deletePopup is set (else
    // the popup stays alive, for a caller still showing it, until the manager goes).
    void DeleteMenu(UINT key, int deletePopup);
    void ckSortMenuMan();

    // Adds the menus of the settings object (a key already present keeps its entry); 0
    // without a settings object, else 1.
    int ReadMenu();
    // Replaces the settings object's menus and submenus by the current menus, submenus
    // renumbered from 600 depth first; 0 without a settings object, else 1.
    int WriteMenu();
    // Re-adds the default menus (lists shared, not owned); 0 when the two sets differ in size.
    int ResetMenu();
    // Re-reads the current menus from the settings (first from the file when one is named);
    // 0 when the two sets differ in size.
    int RestoreMenu(QStringView fileName = {});

    // Builds a QMenu from a list: submenus as nested QMenus, -1 as separators, other ids as
    // the command's action of the registry (cmd_actions.h; an item with its own text gets an
    // action of its own, wired the same way). Null for an empty list or without a table.
    QMenu* BuildMenu(const CqnMenuItem* list, int popupKind) const;

private:
    CqnMenuEntry* find(const std::vector<std::unique_ptr<CqnMenuEntry>>& set, UINT key) const;
    int addTo(std::vector<std::unique_ptr<CqnMenuEntry>>& set, UINT key, const char16_t* title,
              CqnMenuItem* items, int popupKind, int ownsItems, COLORREF color);
    CqnMenuItem* readList(const QList<UINT>& ids, std::vector<int>& path) const;
    QList<UINT> writeList(const CqnMenuItem* list, int& subCount) const;
    void deleteAllCurrent();

    std::vector<std::unique_ptr<CqnMenuEntry>> m_menus;
    std::vector<std::unique_ptr<CqnMenuEntry>> m_defMenus;
    std::vector<std::unique_ptr<QMenu>> m_detached;
    const CqnMenuCmdInfo* m_pCmdTable = nullptr;
    int m_nCmdCount = 0;
    CkProfileMenuKey* m_pProfile = nullptr;
    CkProfileOutsideCmd* m_pOutside = nullptr;
};
