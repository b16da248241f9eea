#include "ui/settings/profile_cust_tbar.h"

#include "platform/ini.h"
#include "ui/settings/app_profile.h"
#include "ui/settings/pfile.h"
#include "ui/settings/profile_id_info.h"
#include "ui/settings/ui_paths.h"
#include "ui/settings/wide_conv.h"

namespace {

constexpr char16_t kDefaultFile[] = u"ZilTInf.ini";
constexpr char16_t kDockFile[] = u"ZilTStat.ini";
constexpr char16_t kSectionProfileCustTbar[] = u"ToolBar";
constexpr char16_t kToolBarKind[] = u"ToolBar";
constexpr char16_t kPopupKind[] = u"Popup";
constexpr UINT kTbarUser = 20;     // "TBAR_USER"
constexpr UINT kPopupUser = 120;   // "POPUP_USER"

QStringView fileOrDefault(QStringView fileName) {
    return fileName.isEmpty() ? QStringView(kDefaultFile) : fileName;
}

QString userKey(QStringView kind, QLatin1String what, int n) {
    QString k = QLatin1String("Usr") + kind.toString() + what;
    if (n > 0) k += QString::number(n);
    return k;
}

QString btnKey(int n) {
    return QLatin1String("BtnInfo") + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

bool isUserBar(int id) {
    return id >= int(CkProfileCustTbar::kUserBarFirst) && id <= int(CkProfileCustTbar::kUserBarLast);
}
bool isUserPopup(int id) {
    return id >= int(CkProfileCustTbar::kUserPopupFirst) && id <= int(CkProfileCustTbar::kUserPopupLast);
}
bool isPopup(int id) {
    return id >= int(CkProfileCustTbar::kPopupFirst) && id <= int(CkProfileCustTbar::kUserPopupLast);
}

// A section name made only of digits, signs and points (an old user toolbar's number).
bool isNumberName(QStringView name) {
    if (name.isEmpty()) return false;
    for (const QChar c : name)
        if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.')) return false;
    return true;
}

} // namespace

CkProfileCustTbar::CkProfileCustTbar() = default;

CkProfileCustTbar::~CkProfileCustTbar() = default;

int CkProfileCustTbar::findList(int barId) const {
    for (int i = 0; i < m_arrButtons.size(); ++i)
        if (m_arrButtons.at(i).barId == barId) return i;
    return -1;
}

int CkProfileCustTbar::nameToId(QStringView name) const {
    const int id = m_pIdInfo->GetId(name);
    if (id != -1) return id;
    if (name.contains(u"TBAR_USER")) {
        const int n = tvui::wtoi(name.mid(9));
        return n >= 1 && n <= m_arrUsrTbarId.size() ? int(m_arrUsrTbarId.at(n - 1)) : -1;
    }
    if (name.contains(u"POPUP_USER")) {
        const int n = tvui::wtoi(name.mid(10));
        return n >= 1 && n <= m_arrUsrPopupId.size() ? int(m_arrUsrPopupId.at(n - 1)) : -1;
    }
    return -1;
}

QString CkProfileCustTbar::barName(UINT id) const {
    if (id == 0) return QString();
    const QList<UINT>* list = nullptr;
    UINT prefixId = 0;
    if (isUserBar(int(id))) {
        list = &m_arrUsrTbarId;
        prefixId = kTbarUser;
    } else if (isUserPopup(int(id))) {
        list = &m_arrUsrPopupId;
        prefixId = kPopupUser;
    }
    if (list) {
        const char16_t* prefix = m_pIdInfo->GetString(prefixId);
        const qsizetype pos = list->indexOf(id);
        const qsizetype n = pos < 0 ? list->size() + 1 : pos + 1;
        return (prefix ? QString::fromUtf16(prefix) : QString()) + QString::number(n);
    }
    const char16_t* name = m_pIdInfo->GetString(id);
    return name ? QString::fromUtf16(name) : QString();
}

bool CkProfileCustTbar::readHead(CkPFile& file, int force) {
    const int version = file.GetInt(kSectionProfileCustTbar, u"DockedStVer", kVersion);
    m_nButtonSize = file.GetInt(kSectionProfileCustTbar, u"BigSize", 0);
    if (version != kVersion) {
        m_nVersion = kVersion;
        if (!force) return false;
    }
    return true;
}

void CkProfileCustTbar::readUserList(CkPFile& file, QStringView kind, QList<UINT>& ids, QStringList& names) {
    const int count = file.GetInt(kSectionProfileCustTbar, userKey(kind, QLatin1String("Count"), 0), 0);
    // Only the entries the file holds are visited, whatever the count says.
    for (const int n :
         file.GetIndexedKeys(kSectionProfileCustTbar, userKey(kind, QLatin1String("ID"), 0), 0, 1, count)) {
        const int id = file.GetInt(kSectionProfileCustTbar, userKey(kind, QLatin1String("ID"), n), 0);
        const QString name =
            file.GetString(kSectionProfileCustTbar, userKey(kind, QLatin1String("Name"), n), u"");
        if (id == 0 || name.isEmpty()) continue;
        ids.append(UINT(id));
        names.append(name);
    }
}

int CkProfileCustTbar::read(QStringView fileName, int force, Scope scope) {
    if (!m_pIdInfo) return 0;
    CkPFile file(fileOrDefault(fileName));
    if (!file.ReadData()) return 0;
    if (!readHead(file, force)) return 0;
    if (scope != Scope::UserPopups) readUserList(file, kToolBarKind, m_arrUsrTbarId, m_arrUsrTbarName);
    if (scope != Scope::UserBars) readUserList(file, kPopupKind, m_arrUsrPopupId, m_arrUsrPopupName);

    QStringList sections;
    file.GetAllSection(sections);
    file.StartOrder();
    for (const QString& section : std::as_const(sections)) {
        int barId = nameToId(section);
        if (barId == -1 && isNumberName(section)) barId = nameToId(QString(QLatin1String("TBAR_USER") + section));
        if (barId == 0 || barId == -1) continue;
        if (scope == Scope::UserBars && isPopup(barId)) continue;
        if (scope == Scope::UserPopups && !isUserPopup(barId)) continue;

        ButtonList list;
        list.barId = barId;
        const int count = file.GetInt(section, u"BtnCount", 0);
        int remaining = count;
        for (const int n : file.GetIndexedKeys(section, u"BtnInfo", 3, 1, count)) {
            const QString value = file.GetString(section, btnKey(n), u"");
            if (value.isEmpty()) continue;
            const QString text = value.trimmed();
            const qsizetype comma = text.indexOf(u',');
            const QStringView name = comma < 0 ? QStringView(text) : QStringView(text).left(comma);
            const int image = comma < 0 ? 0 : tvui::wtoi(QStringView(text).mid(comma + 1));
            const int id = nameToId(name);
            if (id == -1) {
                --remaining;
                continue;
            }
            list.commands.append(UINT(id));
            list.styles.append(0);
            list.images.append(UINT(image));
        }
        if (remaining == 0) {
            if (isUserBar(barId)) {
                for (qsizetype i = m_arrUsrTbarId.size() - 1; i >= 0; --i) {
                    if (m_arrUsrTbarId.at(i) != UINT(barId)) continue;
                    m_arrUsrTbarId.removeAt(i);
                    m_arrUsrTbarName.removeAt(i);
                }
            }
            continue;
        }
        // A bar read again replaces its record (a second one would never be found).
        const int existing = findList(barId);
        if (existing >= 0)
            m_arrButtons[existing] = list;
        else
            m_arrButtons.append(list);
    }
    file.EndOrder();
    if (scope != Scope::UserPopups) linkBarButtons();
    return 1;
}

void CkProfileCustTbar::linkBarButtons() {
    for (ButtonList& list : m_arrButtons) {
        if (list.barId < 1 || list.barId > 99) continue;
        for (qsizetype i = 0; i < list.commands.size(); ++i) {
            const int ref = int(list.commands.at(i));
            if (!((ref >= 1 && ref <= 99) || isPopup(ref))) continue;
            const int target = findList(ref);
            if (target < 0 || m_arrButtons.at(target).commands.isEmpty()) continue;
            list.commands[i] = m_arrButtons.at(target).commands.first();
            list.styles[i] = (DWORD(ref) << kBarShift) | kBarButtonStyle;
        }
    }
}

int CkProfileCustTbar::Read(QStringView fileName, int force) {
    return read(fileName, force, Scope::All);
}

int CkProfileCustTbar::ReadUsrTBar(QStringView fileName, int force) {
    return read(fileName, force, Scope::UserBars);
}

int CkProfileCustTbar::ReadUsrPopup(QStringView fileName, int force) {
    return read(fileName, force, Scope::UserPopups);
}

int CkProfileCustTbar::Write(QStringView fileName, int force, int append) {
    if (!m_pIdInfo) return 0;
    if (!m_bChanged && !force) return 0;
    m_bChanged = 0;
    CkPFile file(fileOrDefault(fileName));
    file.SetInt(kSectionProfileCustTbar, u"DockedStVer", m_nVersion);
    file.SetInt(kSectionProfileCustTbar, u"BigSize", m_nButtonSize);
    const auto writeUsers = [&](QStringView kind, const QList<UINT>& ids, const QStringList& names) {
        file.SetInt(kSectionProfileCustTbar, userKey(kind, QLatin1String("Count"), 0), int(ids.size()));
        for (int i = 0; i < ids.size(); ++i) {
            file.SetInt(kSectionProfileCustTbar, userKey(kind, QLatin1String("ID"), i + 1), int(ids.at(i)));
            file.SetString(kSectionProfileCustTbar, userKey(kind, QLatin1String("Name"), i + 1),
                           names.value(i));
        }
    };
    writeUsers(kToolBarKind, m_arrUsrTbarId, m_arrUsrTbarName);
    writeUsers(kPopupKind, m_arrUsrPopupId, m_arrUsrPopupName);

    for (const ButtonList& list : std::as_const(m_arrButtons)) {
        const QString section = barName(UINT(list.barId));
        if (section.isEmpty()) continue;
        file.SetInt(section, u"BtnCount", int(list.commands.size()));
        for (int i = 0; i < list.commands.size(); ++i) {
            const DWORD style = list.styles.value(i);
            const UINT image = list.images.value(i);
            QString text;
            if (style >> kBarShift) {
                text = barName(style >> kBarShift);
            } else {
                const char16_t* name = m_pIdInfo->GetString(list.commands.at(i));
                text = name ? QString::fromUtf16(name) : QString();
                if (image != 0) text += QLatin1String(", ") + QString::number(image);
            }
            file.SetString(section, btnKey(i + 1), text);
        }
    }
    return file.WriteData(append) ? 1 : 0;
}

int CkProfileCustTbar::ReadButtonSize() {
    CkPFile file(QStringView{kDefaultFile});
    if (!file.ReadData()) return 0;
    m_nButtonSize = file.GetInt(kSectionProfileCustTbar, u"BigSize", 0);
    return m_nButtonSize;
}

void CkProfileCustTbar::SetButtonSize(int size) {
    if (size == m_nButtonSize) return;
    m_nButtonSize = size;
    m_bChanged = 1;
}

int CkProfileCustTbar::GetUserBarInfo(int popups, QList<UINT>& ids, QStringList& names) const {
    ids = popups ? m_arrUsrPopupId : m_arrUsrTbarId;
    names = popups ? m_arrUsrPopupName : m_arrUsrTbarName;
    return int(ids.size());
}

int CkProfileCustTbar::SetUserBarInfo(int popups, const QList<UINT>& ids, const QStringList& names) {
    QList<UINT>& myIds = popups ? m_arrUsrPopupId : m_arrUsrTbarId;
    QStringList& myNames = popups ? m_arrUsrPopupName : m_arrUsrTbarName;
    QStringList given = names.mid(0, ids.size());
    while (given.size() < ids.size()) given.append(QString());
    if (myIds == ids && myNames == given) return int(ids.size());
    myIds = ids;
    myNames = given;
    m_bChanged = 1;
    return int(ids.size());
}

int CkProfileCustTbar::GetTbarButtonInf(int barId, QList<UINT>* commands, QList<DWORD>* styles,
                                        QList<UINT>* images) const {
    const int at = findList(barId);
    if (at < 0) return 0;
    const ButtonList& list = m_arrButtons.at(at);
    if (commands) *commands = list.commands;
    if (styles) *styles = list.styles;
    if (images) *images = list.images;
    return int(list.commands.size());
}

int CkProfileCustTbar::SetTbarButtonInf(int barId, const QList<UINT>& commands, const QList<DWORD>& styles,
                                        const QList<UINT>& images) {
    const qsizetype count = commands.size();
    ButtonList list;
    list.barId = barId;
    list.commands = commands;
    for (qsizetype i = 0; i < count; ++i) {
        list.styles.append(styles.value(i));
        list.images.append(images.value(i));
    }
    const int at = findList(barId);
    if (at >= 0) {
        const ButtonList& old = m_arrButtons.at(at);
        bool same = old.commands == list.commands;
        for (qsizetype i = 0; same && i < count; ++i) {
            if ((old.styles.value(i) >> kBarShift) != (list.styles.at(i) >> kBarShift)) same = false;
            if (list.images.at(i) != 0 && old.images.value(i) != list.images.at(i)) same = false;
        }
        if (same) return int(count);
        m_arrButtons[at] = list;
    } else {
        m_arrButtons.append(list);
    }
    m_bChanged = 1;
    return int(count);
}

void CkProfileCustTbar::RemoveAllUserTBar() {
    m_arrButtons.removeIf([](const ButtonList& list) { return isUserBar(list.barId); });
    m_arrUsrTbarId.clear();
    m_arrUsrTbarName.clear();
}

void CkProfileCustTbar::RemoveAllUserPopup() {
    m_arrButtons.removeIf([](const ButtonList& list) { return isUserPopup(list.barId); });
    m_arrUsrPopupId.clear();
    m_arrUsrPopupName.clear();
}

QString CkProfileCustTbar::GetCurSection() {
    return QString::fromUtf16(kSectionProfileCustTbar);
}

int CkProfileCustTbar::BeginTbarDockInf(int write) {
    m_pApp = CkAppProfile::current();
    const QString style = Zilui_GetStylePath();
    m_strDockStateFile = style.isEmpty() ? QString() : style + QString::fromUtf16(kDockFile);
    if (m_strDockStateFile.isEmpty()) {
        EndTbarDockInf();
        return 0;
    }
    if (write) {
        if (plat::iniWriteString(m_strDockStateFile, GetCurSection(), QStringLiteral("DockedStVer"),
                                 QString::number(kVersion)))
            return 1;
        EndTbarDockInf();
        return 0;
    }
    if (int(plat::iniReadInt(m_strDockStateFile, GetCurSection(), QStringLiteral("DockedStVer"), 0)) == kVersion)
        return 1;
    EndTbarDockInf();
    return 0;
}

void CkProfileCustTbar::EndTbarDockInf() {
    m_pApp = nullptr;
}
