/*
 * Keeps two sets of keyed menus, default and current, and turns item lists into QMenus. An item
 * list is an array closed by an end marker, and an item owns the list of its submenu, so deleting
 * and copying go down the tree. BuildMenu walks a list, taking names from the item or from the
 * command table. ReadMenu and WriteMenu carry the current set from and to the settings, where a
 * submenu is a numbered record instead of a nested list. InitMenuMgr has to come first: without a
 * table no menu is built, and without settings nothing is read or written.
 */
#include "ui/frame/menu_manager.h"

#include "ui/frame/cmd_actions.h"
#include "ui/frame/cmd_target.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/frame_ids.h"
#include "ui/settings/profile_menu_key.h"
#include "ui/settings/profile_small.h"

#include <QMenu>

#include <algorithm>

// ----------------------------------------------------------------------------- CqnMenuItem

CqnMenuItem::~CqnMenuItem() { DelSubItem(); }

CqnMenuItem& CqnMenuItem::operator=(const CqnMenuItem& other) {
    if (this != &other) CopyItem(other);
    return *this;
}

int CqnMenuItem::CountOfItems(const CqnMenuItem* list) {
    if (!list) return 0;
    int n = 0;
    while (!list[n].IsNull()) ++n;
    return n;
}

// Allocates one more than asked, so an end marker remains after the n usable places: n = 3 gives
// four items. A negative n counts as 0 and gives an empty list.
CqnMenuItem* CqnMenuItem::NewList(int n) { return new CqnMenuItem[size_t(std::max(n, 0)) + 1]; }

CqnMenuItem* CqnMenuItem::DupMenu(const CqnMenuItem*) { return nullptr; }

int CqnMenuItem::AddSubItem(int n) {
    if (n <= 0) return 0;
    DelSubItem();
    m_pSub = NewList(n);
    // With its default id the item would still read as an end marker and cut off the list it
    // stands in.
    m_nID = kSubItems;
    return 1;
}

void CqnMenuItem::DelSubItem() {
    delete[] m_pSub; // each sub-item deletes its own sub-items
    m_pSub = nullptr;
}

void CqnMenuItem::Clear() {
    m_text.reset();
    DelSubItem();
    m_nID = kEnd;
}

int CqnMenuItem::CopyItem(const CqnMenuItem& other) {
    if (&other == this) return 1;
    // The other item may sit inside this item's own sub-items: copy before clearing.
    CqnMenuItem* sub = nullptr;
    if (other.m_pSub) {
        const int n = CountOfItems(other.m_pSub);
        sub = NewList(n);
        // Each level makes a list of its own, so the two items share no sub-items afterwards.
        for (int i = 0; i < n; ++i) sub[i].CopyItem(other.m_pSub[i]);
    }
    // Id and text are read before Clear as well, since Clear may delete the other item along with
    // this one's sub-items.
    const int id = other.m_nID;
    std::optional<QString> text = other.m_text;
    Clear();
    m_nID = id;
    m_text = std::move(text);
    m_pSub = sub;
    return 1;
}

// ---------------------------------------------------------------------------- CqnMenuEntry

CqnMenuEntry::CqnMenuEntry() = default;

// Defined here, where QMenu is a complete type, since the unique_ptr has to delete the popup.
// Lists that are not owned, such as those ResetMenu shares, are left alone.
CqnMenuEntry::~CqnMenuEntry() {
    if (ownsItems) delete[] items;
}

// -------------------------------------------------------------------------- CqnMenuManager

namespace {

// The pointer reaches into the string's own buffer and is good only while that string lives
// unchanged. An empty title still gives a non-null pointer, so addTo does not take it for a
// missing one.
const char16_t* utf16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

} // namespace

CqnMenuManager::CqnMenuManager() = default;
CqnMenuManager::~CqnMenuManager() = default;

void CqnMenuManager::InitMenuMgr(const CqnMenuCmdInfo* table, int count, CkProfileMenuKey* settings,
                                 CkProfileOutsideCmd* outside) {
    m_pCmdTable = table;
    m_nCmdCount = table ? std::max(count, 0) : 0;
    m_pProfile = settings;
    m_pOutside = outside;
}

// The pointer returned survives growth and sorting of the set, as the vector moves only the
// unique_ptrs; it ends with the entry.
CqnMenuEntry* CqnMenuManager::find(const std::vector<std::unique_ptr<CqnMenuEntry>>& set, UINT key) const {
    for (const auto& entry : set) {
        if (entry->key == key) return entry.get();
    }
    return nullptr;
}

int CqnMenuManager::addTo(std::vector<std::unique_ptr<CqnMenuEntry>>& set, UINT key, const char16_t* title,
                          CqnMenuItem* items, int popupKind, int ownsItems, COLORREF color) {
    // A list handed over to be owned is deleted also when it is not taken.
    auto dropUnused = [&] {
        if (ownsItems) delete[] items;
    };
    if (!title) {
        dropUnused();
        return 0;
    }
    // The first entry with a key wins. The 1 does not tell the caller whether its list was taken,
    // and an owned list that was not taken is gone on return.
    if (find(set, key)) {
        dropUnused();
        return 1;
    }
    auto entry = std::make_unique<CqnMenuEntry>();
    entry->key = key;
    entry->items = items;
    entry->title = QString::fromUtf16(title);
    entry->color = color;
    entry->popupKind = popupKind;
    entry->ownsItems = ownsItems;
    set.push_back(std::move(entry));
    return 1;
}

int CqnMenuManager::AddDefMenu(UINT key, const char16_t* title, CqnMenuItem* items, int popupKind, int ownsItems,
                               COLORREF color) {
    return addTo(m_defMenus, key, title, items, popupKind, ownsItems, color);
}

int CqnMenuManager::AddMenu(UINT key, const char16_t* title, CqnMenuItem* items, int popupKind, int ownsItems,
                            COLORREF color) {
    return addTo(m_menus, key, title, items, popupKind, ownsItems, color);
}

UINT CqnMenuManager::GetMenuID(int index) const {
    if (index < 0 || index >= GetMenuNum()) return 0;
    return m_menus[size_t(index)]->key;
}

CqnMenuItem* CqnMenuManager::GetMenuTab(UINT key) const {
    const CqnMenuEntry* e = find(m_menus, key);
    return e ? e->items : nullptr;
}

CqnMenuItem* CqnMenuManager::GetMenuDefTab(UINT key) const {
    const CqnMenuEntry* e = find(m_defMenus, key);
    return e ? e->items : nullptr;
}

const QString* CqnMenuManager::GetMenuTitle(UINT key) const {
    const CqnMenuEntry* e = find(m_menus, key);
    return (e && !e->title.isEmpty()) ? &e->title : nullptr;
}

COLORREF CqnMenuManager::GetMenuTitleColor(UINT key) const {
    const CqnMenuEntry* e = find(m_menus, key);
    return e ? e->color : 0;
}

int CqnMenuManager::SetMenuTitle(UINT key, const QString& text) {
    CqnMenuEntry* e = find(m_menus, key);
    if (!e) return 0;
    e->title = text;
    return 1;
}

int CqnMenuManager::SetMenuTitleColor(UINT key, COLORREF color) {
    CqnMenuEntry* e = find(m_menus, key);
    if (!e) return 0;
    e->color = color;
    return 1;
}

QString CqnMenuManager::GetMenuName(UINT id) const { return LookupCmdName(m_pCmdTable, m_nCmdCount, m_pOutside, id); }

QString LookupCmdName(const CqnMenuCmdInfo* table, int count, CkProfileOutsideCmd* outside, UINT id) {
    if (!table || count <= 0) return QString();
    // Coarse walk in steps of a twentieth of the table, then a linear search.
    const int step = count / 20;
    int start = 0;
    // Tables below 20 rows give a step of 0, with which the walk would not advance.
    if (step > 0) {
        // start ends on the last probed row whose id is still smaller, so the row sought cannot
        // lie before it. With 100 rows of ids 0, 10, 20 and so on, id 120 probes rows 0, 5, 10 and
        // 15, stops at 150 and then searches from row 10 to find row 12.
        for (int i = 0; i < count && table[i].nID < id; i += step) start = i;
    }
    const CqnMenuCmdInfo* row = nullptr;
    for (int i = start; i < count; ++i) {
        if (table[i].nID == id) {
            row = &table[i];
            break;
        }
        if (table[i].nID > id) break;
    }
    if (row && id >= ID_OUTSIDE_FIRST && id <= ID_OUTSIDE_LAST && outside) {
        QString name;
        // When this gives no name, the text already in the row is used.
        if (outside->GetCmdName(int(id - ID_OUTSIDE_FIRST), name, 1)) {
            // Outside-command rows are writable buffers of kOutsideNameSize characters.
            auto* buffer = const_cast<char16_t*>(row->lpszName);
            // A name of 45 characters is cut to 30, and the closing zero goes into buffer[30], the
            // last place.
            const qsizetype n = std::min<qsizetype>(name.size(), kOutsideNameMax);
            std::copy_n(name.utf16(), n, buffer);
            buffer[n] = u'\0';
        }
    }
    return (row && row->lpszName) ? QString::fromUtf16(row->lpszName) : QString();
}

QString CqnMenuManager::GetMenuName(const CqnMenuItem* item) const {
    if (!item) return QString();
    // A text that is set but empty still wins over the table.
    if (item->m_text) return *item->m_text;
    return GetMenuName(UINT(item->m_nID));
}

QMenu* CqnMenuManager::BuildMenu(const CqnMenuItem* list, int popupKind) const {
    if (!m_pCmdTable || m_nCmdCount <= 0 || !list || list[0].IsNull()) return nullptr;
    auto menu = std::make_unique<QMenu>();
    for (const CqnMenuItem* item = list; !item->IsNull(); ++item) {
        if (item->GetSubItemNum() > 0) {
            QMenu* sub = BuildMenu(item->m_pSub, 1);
            if (!sub) return nullptr; // nothing half-built is kept
            sub->setTitle(GetMenuName(item));
            // addMenu does not take ownership, so the parent makes the submenu go with the menu.
            // The flags are passed along because setParent without them would drop the popup
            // window type.
            sub->setParent(menu.get(), sub->windowFlags());
            menu->addMenu(sub);
        } else if (item->IsSeparator()) {
            menu->addSeparator();
        } else if (tvui::CKCmdActions* registry = item->m_text || item->m_nID <= 0 ? nullptr : tvui::CKCmdActions::instance()) {
            QAction* shared = registry->Action(UINT(item->m_nID), GetMenuName(item));
            // The command's one action, so that its state shows here as in the main menu.
            menu->addAction(shared);
        } else {
            QAction* action = menu->addAction(GetMenuName(item));
            tvui::SetCmdAction(action, item->m_nID);
        }
    }
    (void)popupKind; // a menu bar is built as a menu of submenus too
    return menu.release();
}

QMenu* CqnMenuManager::GetMenu(UINT key) {
    CqnMenuEntry* e = find(m_menus, key);
    if (!e) return nullptr;
    // Built once: later changes to the item list do not reach the popup. A build that gave null is
    // tried again on the next call.
    if (!e->popup) e->popup.reset(BuildMenu(e->items, e->popupKind));
    return e->popup.get();
}

void CqnMenuManager::DeleteMenu(UINT key, int deletePopup) {
    auto it = std::find_if(m_menus.begin(), m_menus.end(), [key](const auto& e) { return e->key == key; });
    if (it == m_menus.end()) return;
    // The popup has to be moved out before the erase, which destroys the entry and whatever it
    // still holds.
    if (!deletePopup && (*it)->popup) m_detached.push_back(std::move((*it)->popup));
    m_menus.erase(it);
}

void CqnMenuManager::ckSortMenuMan() {
    // Reorders the set itself, so an index used with GetMenuID may name another menu afterwards.
    std::stable_sort(m_menus.begin(), m_menus.end(), [](const auto& a, const auto& b) { return a->key < b->key; });
}

// Turns settings ids into an item list and descends into submenus. path holds the numbers of the
// submenus being read: if A holds B and B holds A again, path is A, B at that point and the inner
// A stays without sub-items. A submenu used twice side by side is read both times, as its number
// is popped in between.
CqnMenuItem* CqnMenuManager::readList(const QList<UINT>& ids, std::vector<int>& path) const {
    CqnMenuItem* list = CqnMenuItem::NewList(int(ids.size()));
    int n = 0;
    for (UINT id : ids) {
        CqnMenuItem& item = list[n++];
        if (id < CkProfileMenuKey::kMenuPop || id > CkProfileMenuKey::kMenuPopEnd) {
            item.m_nID = int(id);
            continue;
        }
        QString title;
        COLORREF color = 0;
        QList<UINT> subIds;
        item.m_nID = -int(id);
        // A submenu that refers to itself through its own items is not followed again.
        const bool onPath = std::find(path.begin(), path.end(), int(id)) != path.end();
        // Asked even for a submenu on the path, because its title is still needed.
        const int count = m_pProfile->GetMenuSub(int(id), title, color, subIds);
        item.m_text = title;
        if (count > 0 && !onPath) {
            path.push_back(int(id));
            item.m_pSub = readList(subIds, path);
            path.pop_back();
        }
    }
    return list;
}

int CqnMenuManager::ReadMenu() {
    if (!m_pProfile) return 0;
    const int n = m_pProfile->GetMenuNum();
    for (int i = 0; i < n; ++i) {
        int key = 0;
        QString title;
        COLORREF color = 0;
        QList<UINT> ids;
        m_pProfile->GetMenu(i, key, title, color, ids);
        std::vector<int> path;
        CqnMenuItem* list = readList(ids, path);
        // The entry takes over the list; if the key exists already, addTo deletes it.
        AddMenu(UINT(key), utf16(title), list, 1, 1, color);
    }
    return 1;
}

// Gives the ids for one list and saves its submenus on the way. subCount runs on through the menus
// of one WriteMenu, so they share one numbering: when an inner submenu takes 600, the outer one
// holding it gets 601.
QList<UINT> CqnMenuManager::writeList(const CqnMenuItem* list, int& subCount) const {
    QList<UINT> ids;
    for (const CqnMenuItem* item = list; item && !item->IsNull(); ++item) {
        if (item->GetSubItemNum() <= 0) {
            ids.append(UINT(item->m_nID));
            continue;
        }
        const QList<UINT> subIds = writeList(item->m_pSub, subCount); // inner submenus first
        if (subCount >= kMaxSubs) continue;                           // no number left for it
        const UINT number = kFirstSub + UINT(subCount);
        if (!m_pProfile->SetMenuSub(int(number), item->m_text.value_or(QString()), CkProfileMenuKey::kNoColor, subIds))
            continue;
        // Counted only after success, so a number that could not be written goes to the next
        // submenu.
        ++subCount;
        ids.append(number);
    }
    return ids;
}

int CqnMenuManager::WriteMenu() {
    if (!m_pProfile) return 0;
    m_pProfile->RemoveMenuAll();
    ckSortMenuMan();
    int subCount = 0;
    for (const auto& e : m_menus) {
        const QList<UINT> ids = writeList(e->items, subCount);
        m_pProfile->SetMenu(int(e->key), e->title, e->color, ids);
    }
    return 1;
}

// Destroys popups and owned lists too, so pointers from GetMenu, GetMenuTab or GetMenuTitle end
// here; popups that DeleteMenu set aside stay alive.
void CqnMenuManager::deleteAllCurrent() { m_menus.clear(); }

int CqnMenuManager::ResetMenu() {
    if (m_menus.size() != m_defMenus.size()) return 0;
    deleteAllCurrent();
    // The lists remain with the default entries, hence the 0 for ownsItems; owning them here too
    // would delete them twice.
    for (const auto& d : m_defMenus) AddMenu(d->key, utf16(d->title), d->items, d->popupKind, 0, d->color);
    return 1;
}

int CqnMenuManager::RestoreMenu(QStringView fileName) {
    if (m_menus.size() != m_defMenus.size()) return 0;
    // Cleared before reading, because AddMenu keeps an entry whose key is there already.
    deleteAllCurrent();
    if (!fileName.isEmpty() && m_pProfile) m_pProfile->Read(fileName);
    ReadMenu();
    return 1;
}
