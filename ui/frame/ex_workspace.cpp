// The workspace under other section names and its ini form.

#include "ui/frame/ex_workspace.h"

#include "ui/frame/ex_app.h"

#include "platform/ini.h"
#include "platform/registry.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/ex_group_bar.h"
#include "ui/frame/ex_toolbar_mgr.h"
#include "ui/settings/app_profile.h"
#include "ui/settings/profile.h"

#include <QtEndian>

namespace {

// The registry section that both ini routines pass the state through. Each removes it again before
// returning, so its contents are not kept between calls.
const QString kTemp = QStringLiteral("Workspace_Temp");
const QString kIniRoot = QStringLiteral("ToolBarState");
// The registry types of the ini form.
constexpr int kRegSz = 1, kRegBinary = 3, kRegDword = 4;
// An empty data block in the profile's binary form: a count of 0.
const QString kEmptyBlock = QStringLiteral("000000");

// Nesting is spelled out in the section name, since an ini file is flat: subkey 2 of
// "ToolBarState" is "ToolBarState-SK2", and that one's subkey 0 is "ToolBarState-SK2-SK0".
QString sub(const QString& section, int i) { return QStringLiteral("%1-SK%2").arg(section).arg(i); }

// One value as (type, bytes): strings as UTF-16 with their closing 0, numbers in 4 bytes.
bool valueBytes(const plat::RegKey& key, const QString& name, int& type, QByteArray& data) {
    switch (key.valueType(name)) {
    case plat::RegType::String: {
        const QString text = key.queryString(name).value_or(QString());
        // The size counts the closing 0, which utf16() supplies: "ab" gives 3 units, 6 bytes. An
        // empty string thus still has 2 bytes and is not taken for an empty block.
        data = QByteArray(reinterpret_cast<const char*>(text.utf16()), (text.size() + 1) * 2);
        type = kRegSz;
        return true;
    }
    case plat::RegType::Dword: {
        // Stored little-endian whatever the host's byte order; setValue converts back the same
        // way.
        const quint32 v = qToLittleEndian(quint32(key.queryDword(name).value_or(0)));
        data = QByteArray(reinterpret_cast<const char*>(&v), 4);
        type = kRegDword;
        return true;
    }
    case plat::RegType::Binary:
        data = key.queryBinary(name).value_or(QByteArray());
        type = kRegBinary;
        return true;
    // Values of other registry types are refused here, and keyToIni then leaves them out of its
    // count.
    default:
        return false;
    }
}

bool setValue(plat::RegKey& key, const QString& name, int type, const QByteArray& data) {
    switch (type) {
    case kRegSz: {
        QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2);
        // Drops the closing 0 that valueBytes added, along with whatever follows the first 0.
        if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0) text.truncate(nul);
        return key.setString(name, text);
    }
    case kRegDword: {
        if (data.size() < 4) return false;
        return key.setDword(name, qFromLittleEndian<quint32>(data.constData()));
    }
    // Any other type number is set as binary, including the 0 that iniToKey gets when the "VT"
    // entry is missing.
    default:
        return key.setBinary(name, data);
    }
}

// The registry subtree under section s of the profile. Only what is written is counted, and
// empty data is an empty block, so that reading it back gets every value.
bool keyToIni(const plat::RegKey& key, const QString& path, CkProfile& ini, const QString& s) {
    struct Value {
        QString name;
        int type;
        QByteArray data;
    };
    // The values are gathered before anything is written, because the count and the largest size
    // go out first and must match the entries that follow.
    std::vector<Value> values;
    for (const QString& name : key.valueNames()) {
        Value v{name, 0, {}};
        if (valueBytes(key, name, v.type, v.data)) values.push_back(std::move(v));
    }
    std::vector<std::pair<QString, plat::RegKey>> subkeys;
    for (const QString& name : key.subKeys()) {
        plat::RegKey child;
        // A subkey that cannot be opened is skipped before numbering, so the "-SK" numbers run
        // from 0 without gaps, as iniToKey expects.
        if (child.open(plat::RegRoot::CurrentUser, path + u'\\' + name)) subkeys.emplace_back(name, std::move(child));
    }
    qsizetype maxSize = 0;
    // The reader sizes its one buffer for the section from this maximum, so it has to cover the
    // largest value written.
    for (const Value& v : values) maxSize = std::max(maxSize, v.data.size());
    if (!ini.WriteInt(s, u"ValueNum", int(values.size())) || !ini.WriteInt(s, u"SubKeyNum", int(subkeys.size())) ||
        !ini.WriteInt(s, u"ValueMaxSize", int(maxSize)))
        return false;
    for (size_t i = 0; i < values.size(); ++i) {
        const Value& v = values[i];
        const QString n = QString::number(i);
        if (!ini.WriteText(s, QStringLiteral("VN") + n, v.name) || !ini.WriteInt(s, QStringLiteral("VT") + n, v.type))
            return false;
        const QString vd = QStringLiteral("VD") + n;
        const BOOL ok = v.data.isEmpty() ? ini.WriteText(s, vd, kEmptyBlock)
                                         : ini.WriteBinary(s, vd, reinterpret_cast<const BYTE*>(v.data.constData()),
                                                           UINT(v.data.size()));
        if (!ok) return false;
    }
    for (size_t i = 0; i < subkeys.size(); ++i) {
        const QString child = sub(s, int(i));
        // The child's name goes into the child's own section, beside the counts that the recursive
        // call writes there.
        if (!ini.WriteText(child, u"KeyName", subkeys[i].first)) return false;
        if (!keyToIni(subkeys[i].second, path + u'\\' + subkeys[i].first, ini, child)) return false;
    }
    return true;
}

bool iniToKey(plat::RegKey& key, const QString& path, CkProfile& ini, const QString& s, int depth) {
    // The nesting comes from the file, so the recursion is bounded: the root is depth 0 and depth
    // 65 fails.
    if (depth > 64) return false;
    const int values = int(ini.ReadInt(s, u"ValueNum", 0));
    const int subkeys = int(ini.ReadInt(s, u"SubKeyNum", 0));
    const int maxSize = int(ini.ReadInt(s, u"ValueMaxSize", 0));
    // Checked before the buffer is allocated, since the numbers come from the file and a negative
    // or huge size must not reach the allocation.
    if (values < 0 || subkeys < 0 || maxSize < 0 || maxSize > int(CkProfile::kMaxBinaryLength)) return false;
    // The limit given to ReadBinary below is maxSize + 1, which stays inside these maxSize + 10
    // bytes.
    std::vector<BYTE> buffer(size_t(maxSize) + 10);
    for (int i = 0; i < values; ++i) {
        const QString n = QString::number(i);
        const QString name = ini.ReadText(s, QStringLiteral("VN") + n);
        const int type = int(ini.ReadInt(s, QStringLiteral("VT") + n, 0));
        const QString vd = QStringLiteral("VD") + n;
        QByteArray data;
        // The marker for empty data is recognised before ReadBinary is tried; data then stays
        // empty and the value is still set.
        if (ini.ReadText(s, vd) != kEmptyBlock) {
            UINT length = 0;
            if (!ini.ReadBinary(s, vd, buffer.data(), length, UINT(maxSize) + 1)) return false;
            data = QByteArray(reinterpret_cast<const char*>(buffer.data()), qsizetype(length));
        }
        if (!setValue(key, name, type, data)) return false;
    }
    for (int i = 0; i < subkeys; ++i) {
        const QString child = sub(s, i);
        const QString name = ini.ReadText(child, u"KeyName");
        // The name must be one path component. An empty one would lead back to the parent key, and
        // one with a backslash would reach further down than one level.
        if (name.isEmpty() || name.contains(u'\\')) return false;
        plat::RegKey childKey;
        if (!childKey.create(plat::RegRoot::CurrentUser, path + u'\\' + name)) return false;
        if (!iniToKey(childKey, path + u'\\' + name, ini, child, depth + 1)) return false;
    }
    return true;
}

// Removes an exported tree: the sub-sections first, then the section.
void removeIniTree(CkProfile& ini, const QString& s, int depth) {
    if (depth > 64) return;
    // The count has to be read before RemoveSection takes it away; without it the sub-sections
    // could no longer be found.
    const int subkeys = int(ini.ReadInt(s, u"SubKeyNum", 0));
    for (int i = 0; i < subkeys; ++i) removeIniTree(ini, sub(s, i), depth + 1);
    ini.RemoveSection(s);
}

// Paths from GetToolbarStateSectionPath end in a backslash, while the tree routines join names
// with their own; stripping it first avoids doubled separators.
QString withoutSeparatorExWorkspace(QString path) {
    while (path.endsWith(u'\\')) path.chop(1);
    return path;
}

} // namespace

namespace tvui {

BOOL WriteRegTreeToIni(const QString& regPath, CkProfile& ini, const QString& section) {
    const QString root = withoutSeparatorExWorkspace(regPath);
    plat::RegKey key;
    // The key is opened before the old tree is removed, so a missing key leaves an earlier export
    // in the file untouched.
    if (!key.open(plat::RegRoot::CurrentUser, root)) return FALSE;
    removeIniTree(ini, section, 0);
    return keyToIni(key, root, ini, section) ? TRUE : FALSE;
}

BOOL ReadRegTreeFromIni(const QString& regPath, CkProfile& ini, const QString& section) {
    const QString root = withoutSeparatorExWorkspace(regPath);
    plat::RegKey key;
    if (!key.create(plat::RegRoot::CurrentUser, root)) return FALSE;
    // A file without the section reads as counts of 0, so this gives TRUE with nothing copied.
    return iniToKey(key, root, ini, section, 0) ? TRUE : FALSE;
}

} // namespace tvui

QString CkExWinApp::GetToolbarStateSectionPath(const QString& section) const {
    return CkAppProfile::current()->sectionPath(section) + u'\\';
}

BOOL CkExWinApp::SaveToolbarState(const QString& section) {
    auto* frame = dynamic_cast<CkExMDIFrameWnd*>(GetMainWnd());
    // The application's own section is refused in any letter case, because the steps below start
    // by deleting the section's tree.
    if (section.isEmpty() || section.compare(m_strRegSection, Qt::CaseInsensitive) == 0 || !frame) return FALSE;
    // The state's many values reach the registry file in one write.
    plat::RegWriteHold hold;
    // Without this, values of an earlier save that the new state no longer writes would remain in
    // the section.
    RemoveToolbarState(section);
    const BOOL saved = SaveState(section, frame);
    // release() stands first so that the && cannot skip it when SaveState failed.
    return hold.release() && saved;
}

BOOL CkExWinApp::LoadToolbarState(const QString& section) {
    auto* frame = dynamic_cast<CkExMDIFrameWnd*>(GetMainWnd());
    if (section.isEmpty() || section.compare(m_strRegSection, Qt::CaseInsensitive) == 0 || !frame) return FALSE;
    plat::RegWriteHold hold;
    CkExMFCToolBar::HideAllGroupToolbar();
    CkExToolBarManager* manager = frame->GetToolbarManager();
    // The user tool bars are made again from the section.
    if (manager)
        for (int i = manager->GetToolbarCount() - 1; i >= 0; --i) {
            // Counting down keeps the remaining indexes right while bars are taken out of the
            // array.
            CkExMFCToolBar* bar = manager->GetToolBar_idx(i);
            if (bar && CkExToolBarManager::IsUserToolBar(bar) && !dynamic_cast<CkExMFCGroupToolBar*>(bar)) {
                // The bar leaves the manager's array before it is deleted, so the array never
                // holds a dangling pointer.
                manager->RemoveTBarFromArray(bar);
                delete bar;
            }
        }
    LoadState(section, frame);
    // The look stored with the workspace.
    plat::RegKey look;
    // A section without a stored look keeps the current one, and an equal look is not applied
    // again.
    if (look.open(plat::RegRoot::CurrentUser, GetToolbarStateSectionPath(section) + QStringLiteral("LastState")))
        if (const auto stored = look.queryDword(QStringLiteral("AppLook")); stored && int(*stored) != frame->m_nAppLook)
            frame->ChangeAppLook(int(*stored), FALSE);
    if (manager) manager->RemoveAllNotUsedPopupBar();
    EnsureFloatingToolbarVisible();
    return TRUE;
}

void CkExWinApp::RemoveToolbarState(const QString& section) {
    if (section.isEmpty()) return;
    plat::regDeleteTree(plat::RegRoot::CurrentUser,
                        withoutSeparatorExWorkspace(GetToolbarStateSectionPath(section)));
}

BOOL CkExWinApp::SaveToolbarStateToIniFile(const QString& path) {
    BOOL result = FALSE;
    // The state passes through the registry and into the file with one write of each.
    plat::RegWriteHold hold;
    if (SaveToolbarState(kTemp)) {
        CkProfile ini(nullptr, path);
        plat::IniWriteHold held(ini.GetProfileName());
        result = tvui::WriteRegTreeToIni(GetToolbarStateSectionPath(kTemp), ini, kIniRoot);
        // The writes are held back until here, so a failed release means the file was not written
        // even when each call succeeded.
        if (!held.release()) result = FALSE;
    }
    // Done on failure too, and before the hold is released, so the temporary section is already
    // gone when the registry is written out.
    RemoveToolbarState(kTemp);
    if (!hold.release()) result = FALSE;
    return result;
}

BOOL CkExWinApp::LoadToolbarStateFromIniFile(const QString& path) {
    plat::RegWriteHold hold;
    // Leftovers in the temporary section would otherwise mix with what the file brings.
    RemoveToolbarState(kTemp);
    const QString root = withoutSeparatorExWorkspace(GetToolbarStateSectionPath(kTemp));
    BOOL result = FALSE;
    plat::RegKey key;
    if (key.create(plat::RegRoot::CurrentUser, root)) {
        // The key was opened only to make sure the section can be created; ReadRegTreeFromIni
        // opens its own.
        key.close();
        // A partly read file still loads what reached the section.
        CkProfile ini(nullptr, path);
        tvui::ReadRegTreeFromIni(root, ini, kIniRoot);
        result = LoadToolbarState(kTemp);
    }
    RemoveToolbarState(kTemp);
    return result;
}

void CkExWinApp::EnsureFloatingToolbarVisible() {
    QWidget* main = GetMainWnd();
    // Only bars that float and are not hidden are shown again; group bars are passed over.
    for (CkExMFCToolBar* bar : CkExMFCToolBar::AllBars())
        if (bar->isFloating() && !dynamic_cast<CkExMFCGroupToolBar*>(bar) && !bar->isHidden())
            CkExMDIFrameWnd::ShowPane(main, bar, TRUE, FALSE, FALSE);
}
