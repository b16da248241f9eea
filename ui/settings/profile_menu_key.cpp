/*
 * Converts the user's menus, submenus and shortcut keys between in-memory lists and a settings
 * file in which commands stand by name instead of number. A command-name table has to be set
 * first; until then Read and Write return 0. Read checks the version, then rebuilds the key list
 * and both menu lists, turning names into ids. Write goes the other way with the same section
 * names, key names and field order. The getters and setters work on the lists alone, so a change
 * reaches the file at the next Write.
 */
#include "ui/settings/profile_menu_key.h"

#include "ui/settings/pfile.h"
#include "ui/settings/profile_id_info.h"
#include "ui/settings/wide_conv.h"

namespace {

constexpr char16_t kDefaultFileProfileMenuKey[] = u"ZilMenuK.ini";
constexpr char16_t kMenuSection[] = u"ZilMenu";
constexpr char16_t kSubSection[] = u"ZilMenuSub";
constexpr char16_t kKeySection[] = u"ZilKey";

QStringView fileOrDefaultProfileMenuKey(QStringView fileName) {
    return fileName.isEmpty() ? QStringView(kDefaultFileProfileMenuKey) : fileName;
}

// Menu sections count from 0 without padding: index 3 gives "ZilMenu-Menu3" for menus and
// "ZilMenuSub-Menu3" for submenus.
QString menuSection(QStringView base, int index) {
    return base.toString() + QLatin1String("-Menu") + QString::number(index);
}

// The number is padded to at least three digits, so 7 after "Key" gives "Key007". The readers pass
// the same width of 3 to GetIndexedKeys, and the two must agree.
QString numberedKeyProfileMenuKey(QStringView prefix, int index) {
    return prefix.toString() + QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0'));
}

QString nameOf(const CkProfileIdInfo* table, UINT id) {
    const char16_t* name = table->GetString(id);
    return name ? QString::fromUtf16(name) : QString();
}

// Up to four comma-separated decimal numbers as the C scanner reads "%d,%d,%d,%d": reading
// stops at the first field that is not a number or is not followed by a comma; fields not
// reached stay 0.
void scanFlags(QStringView text, int (&flags)[4]) {
    qsizetype pos = 0;
    for (int f = 0; f < 4; ++f) {
        flags[f] = 0;
    }
    for (int f = 0; f < 4; ++f) {
        // White space is skipped before a number but not after it: "1,0 ,1,1" gives 1,0,0,0, since
        // the blank after the 0 is not a comma and ends the scan.
        qsizetype p = pos;
        while (p < text.size() && text[p].isSpace()) ++p;
        qsizetype digits = p;
        if (digits < text.size() && (text[digits] == u'+' || text[digits] == u'-')) ++digits;
        qsizetype end = digits;
        while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
        if (end == digits) return;
        flags[f] = tvui::wtoi(text.mid(p, end - p));
        if (end >= text.size() || text[end] != u',') return;
        pos = end + 1;
    }
}

} // namespace

CkProfileMenuKey::CkProfileMenuKey() = default;

CkProfileMenuKey::~CkProfileMenuKey() = default;

COLORREF CkProfileMenuKey::DefaultMenuColor(int id) {
    // Indexed by id - 500. The values are COLORREFs with red in the low byte, so 255 is red and
    // 16711680 (0xFF0000) is blue. The zeros of 504-509 are black, a real colour and not kNoColor.
    static constexpr COLORREF kColors[21] = {
        16776960, 38400, 16711680, 255, 0, 0, 0, 0, 0, 0,                   // 500-509
        16776960, 38400, 16711680, 255, 8421504, 65280, 65535, 4227327,      // 510-517
        16512, 14596715, 16711808,                                          // 518-520
    };
    if (id < 500 || id > 520) return kNoColor;
    return kColors[id - 500];
}

// The pointer is kept for later Read and Write calls, so the table must stay alive that long. With
// a null table Read returns at once and the lists stay as they were.
void CkProfileMenuKey::SetIdInfo(CkProfileIdInfo* idInfo) {
    m_pIdInfo = idInfo;
    Read();
}

int CkProfileMenuKey::Read(QStringView fileName) {
    if (!m_pIdInfo) return 0;
    CkPFile file(fileOrDefaultProfileMenuKey(fileName));
    if (!file.ReadData()) return 0;

    int version = file.GetInt(kMenuSection, u"ZilMenuK_Ver", 0);
    // A missing or zero version counts as the current one. Write stores 0 when the object has not
    // yet taken a version from a file, and such a file is accepted here.
    if (version == 0) version = kVersion;
    if (version != kVersion) {
        m_nVersion = kVersion;
        return 0;
    }
    m_nVersion = version;

    // Keys. Counts come from the file: only the entries it holds are visited.
    m_arrKey.clear();
    const int keyCount = file.GetInt(kKeySection, u"KeyNum", 0);
    for (const int i : file.GetIndexedKeys(kKeySection, u"Key", 3, 0, keyCount)) {
        const QString value = file.GetString(kKeySection, numberedKeyProfileMenuKey(u"Key", i));
        if (value.isEmpty()) continue;
        // An entry is name, key code and four flags. "NAME,78,0,1,0,1" gives code 78 with Control
        // and virtual key, so fVirt becomes 0x02 | 0x08 | 0x01 = 0x0B.
        const qsizetype comma = value.indexOf(u',');
        const QStringView name = comma < 0 ? QStringView(value) : QStringView(value).left(comma);
        const QStringView rest = comma < 0 ? QStringView() : QStringView(value).mid(comma + 1);
        const qsizetype comma2 = rest.indexOf(u',');
        // The comma after the code is required although the flags may be missing: "NAME,78," is
        // read with four zero flags, "NAME,78" is skipped.
        if (comma2 < 0) continue;
        const int code = tvui::wtoi(rest.left(comma2));
        int flags[4];
        scanFlags(rest.mid(comma2 + 1), flags);
        const int id = m_pIdInfo->GetId(name);
        if (id == int(CkProfileIdInfo::kRetiredId) || id < 0 || code == 0) continue;
        ACCEL accel;
        // FNOINVERT has no field in the file and is set on each key read.
        accel.fVirt = FNOINVERT;
        if (flags[0]) accel.fVirt |= FALT;
        if (flags[1]) accel.fVirt |= FCONTROL;
        if (flags[2]) accel.fVirt |= FSHIFT;
        if (flags[3]) accel.fVirt |= FVIRTKEY;
        accel.key = WORD(code);
        accel.cmd = WORD(id);
        m_arrKey.append(accel);
    }

    // Menus and submenus.
    const QString subPrefix = nameOf(m_pIdInfo, kMenuPop);
    // readMenus appends, so both lists have to be emptied first.
    RemoveMenuAll();
    readMenus(file, kMenuSection, u"Menus", false, subPrefix, m_arrMenu);
    readMenus(file, kSubSection, u"MenuSubs", true, subPrefix, m_arrMenuSub);
    return 1;
}

void CkProfileMenuKey::readMenus(CkPFile& file, QStringView sectionBase, QStringView countKey, bool sub,
                                 QStringView subPrefix, QList<MenuRec>& out) const {
    // Menu and submenu counts both stand in the main section "ZilMenu"; only the numbered sections
    // differ by sectionBase.
    const int count = file.GetInt(kMenuSection, countKey, 0);
    for (const int i : file.GetIndexedSections(sectionBase.toString() + QLatin1String("-Menu"), count)) {
        const QString section = menuSection(sectionBase, i);
        MenuRec menu;
        menu.id = file.GetInt(section, u"MenuId", 0);
        // A section without an id, or with id 0, is passed over. List positions can therefore
        // differ from the section numbers read; writeMenus numbers the sections anew.
        if (menu.id == 0) continue;
        menu.title = file.GetString(section, u"MenuName", u"");
        const COLORREF colorDefault = sub ? kNoColor : DefaultMenuColor(menu.id);
        menu.color = COLORREF(file.GetInt(section, u"MenuColor", int(colorDefault)));
        const int itemCount = file.GetInt(section, u"MenuNum", 0);
        for (const int n : file.GetIndexedKeys(section, u"Item", 3, 1, itemCount)) {
            const QString value = file.GetString(section, numberedKeyProfileMenuKey(u"Item", n));
            if (value.isEmpty()) continue;
            const QString text = value.trimmed();
            // Any text contains the empty string, so without the isEmpty test a table with no
            // submenu name would turn each item into a submenu reference. The number behind the
            // prefix is added to kMenuPop: 12 gives 612.
            if (!subPrefix.isEmpty() && text.contains(subPrefix)) {
                menu.items.append(kMenuPop + UINT(tvui::wtoi(QStringView(text).mid(subPrefix.size()))));
                continue;
            }
            const int id = m_pIdInfo->GetId(text);
            // A retired command vanishes from the menu, while other names with an id of 0 or below
            // become separators.
            if (id == int(CkProfileIdInfo::kRetiredId)) continue;
            menu.items.append(id <= 0 ? kSeparator : UINT(id));
        }
        out.append(menu);
    }
}

int CkProfileMenuKey::Write(QStringView fileName, int append) {
    if (!m_pIdInfo) return 0;
    CkPFile file(fileOrDefaultProfileMenuKey(fileName));
    file.SetInt(kMenuSection, u"ZilMenuK_Ver", m_nVersion);

    file.SetInt(kKeySection, u"KeyNum", GetKeyNum());
    for (int i = 0; i < m_arrKey.size(); ++i) {
        const ACCEL& a = m_arrKey.at(i);
        // Read depends on this field order: name, code, Alt, Control, Shift, virtual key.
        const QString value = QStringLiteral("%1,%2,%3,%4,%5,%6")
                                  .arg(nameOf(m_pIdInfo, a.cmd))
                                  .arg(int(a.key))
                                  .arg((a.fVirt & FALT) ? 1 : 0)
                                  .arg((a.fVirt & FCONTROL) ? 1 : 0)
                                  .arg((a.fVirt & FSHIFT) ? 1 : 0)
                                  .arg((a.fVirt & FVIRTKEY) ? 1 : 0);
        file.SetString(kKeySection, numberedKeyProfileMenuKey(u"Key", i), value);
    }

    const QString subPrefix = nameOf(m_pIdInfo, kMenuPop);
    writeMenus(file, kMenuSection, u"Menus", m_arrMenu, subPrefix);
    writeMenus(file, kSubSection, u"MenuSubs", m_arrMenuSub, subPrefix);
    return file.WriteData(append) ? 1 : 0;
}

void CkProfileMenuKey::writeMenus(CkPFile& file, QStringView sectionBase, QStringView countKey,
                                  const QList<MenuRec>& menus, QStringView subPrefix) const {
    // Separators are written as the table's name for id 0, which readMenus turns back into
    // kSeparator when GetId answers 0 or less for it.
    const QString separator = nameOf(m_pIdInfo, 0);
    file.SetInt(kMenuSection, countKey, int(menus.size()));
    for (int i = 0; i < menus.size(); ++i) {
        const MenuRec& menu = menus.at(i);
        const QString section = menuSection(sectionBase, i);
        file.SetInt(section, u"MenuId", menu.id);
        file.SetString(section, u"MenuName", menu.title);
        // kNoColor is written as -1 and cast back to the same value on reading. As the key is then
        // present, the default colour of the id is no longer used.
        file.SetInt(section, u"MenuColor", int(menu.color));
        file.SetInt(section, u"MenuNum", int(menu.items.size()));
        for (int n = 0; n < menu.items.size(); ++n) {
            const UINT item = menu.items.at(n);
            QString text;
            if (item == kSeparator)
                text = separator;
            else if (item >= kMenuPop && item <= kMenuPopEnd)
                text = subPrefix.toString() + QString::number(item - kMenuPop);
            else
                text = nameOf(m_pIdInfo, item);
            file.SetString(section, numberedKeyProfileMenuKey(u"Item", n + 1), text);
        }
    }
}

// A result of 0 also comes from a menu without items. In that case the outputs are filled, while a
// bad index leaves them untouched.
int CkProfileMenuKey::GetMenu(int index, int& id, QString& title, COLORREF& color, QList<UINT>& items) const {
    if (index < 0 || index >= m_arrMenu.size()) return 0;
    const MenuRec& menu = m_arrMenu.at(index);
    id = menu.id;
    title = menu.title;
    color = menu.color;
    items = menu.items;
    return int(items.size());
}

int CkProfileMenuKey::GetMenuSub(int id, QString& title, COLORREF& color, QList<UINT>& items) const {
    if (m_arrMenu.isEmpty()) return 0;
    for (const MenuRec& menu : m_arrMenuSub) {
        if (menu.id != id) continue;
        title = menu.title;
        color = menu.color;
        items = menu.items;
        return int(items.size());
    }
    return 0;
}

// Replacing in place keeps the menu's position, and with it the index used by GetMenu and the
// section number in the file.
int CkProfileMenuKey::setMenuIn(QList<MenuRec>& list, int id, QStringView title, COLORREF color,
                                const QList<UINT>& items) {
    for (MenuRec& menu : list) {
        if (menu.id != id) continue;
        menu.title = title.toString();
        menu.color = color;
        menu.items = items;
        return 1;
    }
    list.append(MenuRec{id, title.toString(), color, items});
    return 1;
}

int CkProfileMenuKey::SetMenu(int id, QStringView title, COLORREF color, const QList<UINT>& items) {
    return setMenuIn(m_arrMenu, id, title, color, items);
}

int CkProfileMenuKey::SetMenuSub(int id, QStringView title, COLORREF color, const QList<UINT>& items) {
    if (items.isEmpty()) return 0;
    return setMenuIn(m_arrMenuSub, id, title, color, items);
}

void CkProfileMenuKey::RemoveMenuAll() {
    m_arrMenu.clear();
    m_arrMenuSub.clear();
}

void CkProfileMenuKey::CopyMenu(const CkProfileMenuKey* other) {
    if (!other || other == this) return;
    m_arrMenu = other->m_arrMenu;
    m_arrMenuSub = other->m_arrMenuSub;
}

int CkProfileMenuKey::GetKey(ACCEL* accel, int capacity) const {
    if (!accel || capacity < 1) return 0;
    const int n = std::min(capacity, GetKeyNum());
    for (int i = 0; i < n; ++i) accel[i] = m_arrKey.at(i);
    return 1;
}

int CkProfileMenuKey::SetKey(const ACCEL* accel, int count) {
    m_arrKey.clear();
    if (!accel || count < 1) return 0;
    m_arrKey.reserve(count);
    for (int i = 0; i < count; ++i) m_arrKey.append(accel[i]);
    return 1;
}

void CkProfileMenuKey::RemoveKeyAll() {
    m_arrKey.clear();
}
