/*
 * Keeps the user's shortcut keys as an ordered list and checks them against a fixed table of keys
 * and the modifiers each may take. ReadKey fills the list from the settings object and WriteKey
 * puts the assigned keys back, so InitKeyMgr has to come before both. For editing, SetKeyCmdTable
 * lists the assignable keys with command 0, RefKeyCmdTable lays another manager's commands over
 * them, and SortKeyCmdTable uses the two together to reorder a list. Throughout, command 0 means
 * the key is unassigned.
 */
#include "ui/frame/key_manager.h"

namespace {

// Which combinations of a key may carry a command: plain, Shift, Ctrl (Shift+Ctrl passes
// where either does).
constexpr BYTE kPlain = 1, kShift = 2, kCtrl = 4;

// allow is a bit mask of the combinations above. A row with 0 still gives the key its name but is
// never offered or accepted for a command.
struct KeyRow {
    const char16_t* name;
    WORD code;
    BYTE allow;
};

// The table of keys, in the order of the full table (and so of the sorted user keys).
// clang-format off
constexpr KeyRow kKeyTable[] = {
    {u"LButton", 1, 0}, {u"RButton", 2, 0}, {u"Cancel", 3, 0}, {u"MButton", 4, 0},
    {u"Back", 8, 0}, {u"Tab", 9, 0}, {u"Clear", 12, 0}, {u"Enter", 13, 0}, {u"Shift", 16, 0},
    {u"Control", 17, 0}, {u"Menu", 18, 0}, {u"Pause", 19, 0}, {u"Capital", 20, 0},
    {u"Kana", 21, 0}, {u"Kanji", 25, 0}, {u"Escape", 27, 0}, {u"Space", 32, 0},
    {u"PageUp", 33, kPlain | kShift | kCtrl}, {u"PageDown", 34, kPlain | kShift | kCtrl},
    {u"End", 35, 0}, {u"Home", 36, 0},
    {u"←", 37, kPlain | kShift | kCtrl}, {u"↑", 38, kPlain | kShift | kCtrl},
    {u"→", 39, kPlain | kShift | kCtrl}, {u"↓", 40, kPlain | kShift | kCtrl},
    {u"Select", 41, 0}, {u"Print", 42, 0}, {u"Execute", 43, 0}, {u"PrintScreen", 44, 0},
    {u"Insert", 45, 0},
    {u"Delete", 46, kPlain | kShift | kCtrl},
    {u"Help", 47, 0},
    {u"NumPad0", 96, kCtrl}, {u"NumPad1", 97, kCtrl}, {u"NumPad2", 98, kCtrl},
    {u"NumPad3", 99, kCtrl}, {u"NumPad4", 100, kCtrl}, {u"NumPad5", 101, kCtrl},
    {u"NumPad6", 102, kCtrl}, {u"NumPad7", 103, kCtrl}, {u"NumPad8", 104, kCtrl},
    {u"NumPad9", 105, kCtrl}, {u"*", 106, kCtrl}, {u"+", 107, kCtrl}, {u"=", 108, kCtrl},
    {u"-", 109, kCtrl}, {u".", 110, kCtrl}, {u"/", 111, kCtrl},
    {u"F1", 112, kCtrl},
    {u"F2", 113, kShift | kCtrl}, {u"F3", 114, kShift | kCtrl}, {u"F4", 115, kShift | kCtrl},
    {u"F5", 116, kShift | kCtrl},
    {u"F6", 117, kCtrl},
    {u"F7", 118, kShift | kCtrl}, {u"F8", 119, kShift | kCtrl}, {u"F9", 120, kShift | kCtrl},
    {u"F10", 121, kShift | kCtrl},
    {u"F11", 122, kPlain | kShift | kCtrl}, {u"F12", 123, kPlain | kShift | kCtrl},
    {u"F13", 124, kPlain | kShift | kCtrl}, {u"F14", 125, kPlain | kShift | kCtrl},
    {u"F15", 126, kPlain | kShift | kCtrl}, {u"F16", 127, kPlain | kShift | kCtrl},
    {u"F17", 128, kPlain | kShift | kCtrl}, {u"F18", 129, kPlain | kShift | kCtrl},
    {u"F19", 130, kPlain | kShift | kCtrl}, {u"F20", 131, kPlain | kShift | kCtrl},
    {u"F21", 132, kPlain | kShift | kCtrl}, {u"F22", 133, kPlain | kShift | kCtrl},
    {u"F23", 134, kPlain | kShift | kCtrl}, {u"F24", 135, kPlain | kShift | kCtrl},
    {u"NumLock", 144, 0}, {u"Scroll", 145, 0},
    {u"0", 48, 0}, {u"1", 49, 0}, {u"2", 50, 0}, {u"3", 51, 0}, {u"4", 52, 0},
    {u"5", 53, 0}, {u"6", 54, 0}, {u"7", 55, 0}, {u"8", 56, 0}, {u"9", 57, 0},
    {u"A", 65, kCtrl}, {u"B", 66, kCtrl}, {u"C", 67, kCtrl}, {u"D", 68, kCtrl}, {u"E", 69, kCtrl},
    {u"F", 70, kCtrl}, {u"G", 71, kCtrl}, {u"H", 72, kCtrl}, {u"I", 73, kCtrl}, {u"J", 74, kCtrl},
    {u"K", 75, kCtrl}, {u"L", 76, kCtrl}, {u"M", 77, kCtrl}, {u"N", 78, kCtrl}, {u"O", 79, kCtrl},
    {u"P", 80, kCtrl}, {u"Q", 81, kCtrl}, {u"R", 82, kCtrl}, {u"S", 83, kCtrl}, {u"T", 84, kCtrl},
    {u"U", 85, kCtrl}, {u"V", 86, kCtrl}, {u"W", 87, kCtrl}, {u"X", 88, kCtrl}, {u"Y", 89, kCtrl},
    {u"Z", 90, kCtrl},
    {u"XButton1", 5, kPlain}, {u"XButton2", 6, kPlain},
};
// clang-format on

const KeyRow* findKey(WORD code) {
    for (const KeyRow& row : kKeyTable) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

// The combination code of a flag byte: Shift 2, Ctrl 4, both 6; neither: 1 for a
// virtual-key entry, else 0.
BYTE combination(BYTE flags) {
    // Alt has no bit of its own: a virtual key with only Alt counts as plain, so Alt+F11 passes
    // keyChk and Alt+A, whose row allows just Ctrl, does not.
    BYTE code = 0;
    if (flags & FSHIFT) code |= kShift;
    if (flags & FCONTROL) code |= kCtrl;
    if (code == 0 && (flags & FVIRTKEY)) code = kPlain;
    return code;
}

} // namespace

// ------------------------------------------------------------------------------ CqnKeyItem

int CqnKeyItem::keyChk() const {
    const KeyRow* row = findKey(m_accel.key);
    // One shared bit is enough. Shift+Ctrl+F1 gives 6 & 4 = 4 and passes, while Shift+F1 gives 2 &
    // 4 = 0 and fails.
    return (row && (row->allow & combination(m_accel.fVirt))) ? 1 : 0;
}

void CqnKeyItem::setKeyName(int withModifiers) {
    const KeyRow* row = findKey(m_accel.key);
    // Leaving before the prefixes keeps an unknown key from getting a name such as a bare Ctrl+.
    if (!row) return;
    if (withModifiers) {
        if (m_accel.fVirt & FSHIFT) m_strName += u"Shift+";
        if (m_accel.fVirt & FCONTROL) m_strName += u"Ctrl+";
        if (m_accel.fVirt & FALT) m_strName += u"Alt+";
    }
    m_strName += QString::fromUtf16(row->name);
}

// --------------------------------------------------------------------------- CqnKeyManager

CqnKeyManager::CqnKeyManager() = default;
CqnKeyManager::~CqnKeyManager() = default;

// The manager never deletes the settings object, which must outlive each manager that holds the
// pointer.
void CqnKeyManager::InitKeyMgr(CkProfileMenuKey* settings) { m_pProfile = settings; }

void CqnKeyManager::InitKeyMgr(const CqnKeyManager* other) {
    m_pProfile = other ? other->m_pProfile : nullptr;
}

int CqnKeyManager::AddKey(const ACCEL* accel, int withModifiers) {
    if (!accel) return 0;
    // No check for duplicates: a second item with the same key or command is stored, and the
    // lookups return the first.
    auto item = std::make_unique<CqnKeyItem>(*accel);
    item->setKeyName(withModifiers);
    m_items.push_back(std::move(item));
    return 1;
}

int CqnKeyManager::CreateKey(const ACCEL* accel, int count) {
    if (!accel) return 0;
    for (int i = 0; i < count; ++i) AddKey(&accel[i], 1);
    return 1;
}

void CqnKeyManager::DeleteKey() { m_items.clear(); }

int CqnKeyManager::ReadKey() {
    // Items already in the list stay, so reloading needs DeleteKey first.
    if (!m_pProfile) return 0;
    const int n = m_pProfile->GetKeyNum();
    if (n <= 0) return 0;
    std::vector<ACCEL> keys(static_cast<size_t>(n));
    if (!m_pProfile->GetKey(keys.data(), n)) return 0;
    CreateKey(keys.data(), n);
    return 1;
}

int CqnKeyManager::WriteKey(QStringView fileName, int append) {
    if (!m_pProfile) return 0;
    std::vector<ACCEL> keys;
    for (const auto& item : m_items) {
        if (item->m_accel.cmd != 0) keys.push_back(item->m_accel);
    }
    int result = m_pProfile->SetKey(keys.empty() ? nullptr : keys.data(), int(keys.size()));
    if (!fileName.isEmpty()) result = m_pProfile->Write(fileName, append);
    return result;
}

// The list holds its items by pointer, so a result survives later AddKey calls but not DeleteKey,
// SetKeyCmdTable or SortKeyCmdTable, which destroy the items.
CqnKeyItem* CqnKeyManager::GetItem(int indexOrId, int mode) const {
    if (mode == 0) {
        // A bad index answers null rather than reading outside the list.
        if (indexOrId < 0 || indexOrId >= GetSize()) return nullptr;
        return m_items[size_t(indexOrId)].get();
    }
    if (mode == 1) {
        const int i = GetIndex(UINT(indexOrId));
        return i >= 0 ? m_items[size_t(i)].get() : nullptr;
    }
    return nullptr;
}

CqnKeyItem* CqnKeyManager::GetItem(WORD key, BYTE flags) const {
    const int i = GetIndex(key, flags);
    return i >= 0 ? m_items[size_t(i)].get() : nullptr;
}

int CqnKeyManager::GetIndex(UINT cmdId) const {
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->m_accel.cmd == cmdId) return int(i);
    }
    return -1;
}

int CqnKeyManager::GetIndex(WORD key, BYTE flags) const {
    for (size_t i = 0; i < m_items.size(); ++i) {
        // The whole flag byte is compared, FNOINVERT included, so entries that differ just in that
        // bit count as different keys. CqnAccelTable::FindCommand is looser.
        if (m_items[i]->m_accel.key == key && m_items[i]->m_accel.fVirt == flags) return int(i);
    }
    return -1;
}

UINT CqnKeyManager::GetCmdId(int index) const {
    const CqnKeyItem* item = GetItem(index, 0);
    return item ? item->m_accel.cmd : 0;
}

const QString* CqnKeyManager::GetKeyName(int indexOrId, int mode) const {
    const CqnKeyItem* item = GetItem(indexOrId, mode);
    return item ? &item->m_strName : nullptr;
}

void CqnKeyManager::SetKeyCmdTable(BYTE flags) {
    DeleteKey();
    auto addGroup = [this](BYTE groupFlags, BYTE allowMask) {
        for (const KeyRow& row : kKeyTable) {
            // A row joins a group when one bit matches: A allows Ctrl, so it is listed under Ctrl
            // and again under Shift+Ctrl.
            if (!(row.allow & allowMask)) continue;
            const ACCEL accel{groupFlags, row.code, 0};
            AddKey(&accel, 0);
        }
    };
    if (flags != 0) {
        // Flags without FVIRTKEY, FSHIFT or FCONTROL give mask 0, which leaves the list empty.
        addGroup(flags, combination(flags));
        return;
    }
    // The group order, and the table order inside each group, is the order SortKeyCmdTable
    // produces. The flags carry FNOINVERT because RefKeyCmdTable matches the exact byte, and
    // keyEventToAccel sets the same two bits.
    addGroup(FVIRTKEY | FNOINVERT, kPlain);
    addGroup(FVIRTKEY | FNOINVERT | FCONTROL, kCtrl);
    addGroup(FVIRTKEY | FNOINVERT | FSHIFT, kShift);
    addGroup(FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL, kShift | kCtrl);
}

void CqnKeyManager::RefKeyCmdTable(const CqnKeyManager* other, int add, int copyMenus) {
    if (!other || other->GetSize() == 0) return;
    for (const auto& theirs : other->m_items) {
        if (CqnKeyItem* mine = GetItem(theirs->m_accel.key, theirs->m_accel.fVirt)) {
            // The last duplicate wins: if the other list has Ctrl+A twice, with 10 and then 20,
            // this item ends with 20. A command of 0 is copied too and clears the key.
            mine->m_accel.cmd = theirs->m_accel.cmd;
        } else if (add) {
            AddKey(&theirs->m_accel, 0);
        }
    }
    if (copyMenus && m_pProfile && other->m_pProfile) m_pProfile->CopyMenu(other->m_pProfile);
}

void CqnKeyManager::SortKeyCmdTable() {
    // A scratch manager holds the full table while this list's commands are merged into it. Keys
    // outside the table are appended, which puts them last. With FVIRTKEY | FNOINVERT set, Ctrl+B,
    // F11, Ctrl+A comes back as F11, Ctrl+A, Ctrl+B.
    CqnKeyManager full;
    full.SetKeyCmdTable(0);
    full.RefKeyCmdTable(this, 1, 0);
    DeleteKey();
    for (const auto& item : full.m_items) {
        if (item->m_accel.cmd != 0) AddKey(&item->m_accel, 1);
    }
}
