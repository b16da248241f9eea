/*
 * Reads and writes the named values of an application's registry sections. Every call opens the
 * section's key afresh, so no handle or cached value carries over between calls. The readers only
 * open the key and fall back when it is absent, while the writers create it when they have
 * something to store. A process-wide pointer picks the profile that current() hands out, with a
 * default built on demand behind it.
 */
#include "ui/settings/app_profile.h"

#include "platform/registry.h"
#include "res/zil_res.h"
#include "ui/settings/wide_conv.h"

namespace {

// Not owned here; null means that current() falls back to defaultProfile().
CkAppProfile* g_current = nullptr;

CkAppProfile& defaultProfile() {
    // Built on the first call, so the root path is asked for then and not while static objects are
    // being set up.
    static CkAppProfile profile(_ZilGetRegRootPath());
    return profile;
}

} // namespace

CkAppProfile::CkAppProfile(QString registryRoot) : m_registryRoot(std::move(registryRoot)) {}

CkAppProfile* CkAppProfile::current() {
    return g_current ? g_current : &defaultProfile();
}

CkAppProfile* CkAppProfile::setCurrent(CkAppProfile* profile) {
    // May be null when the default was in force; handing that null back to setCurrent restores the
    // default.
    CkAppProfile* previous = g_current;
    g_current = profile;
    return previous;
}

QString CkAppProfile::sectionPath(QStringView section) const {
    // With the root "Vorne\\TvaneLT\\2013" the section "View" gives
    // "Software\\Vorne\\TvaneLT\\2013\\View".
    return QStringLiteral("Software\\") + m_registryRoot + QLatin1Char('\\') + section.toString();
}

UINT CkAppProfile::GetProfileInt(QStringView section, QStringView entry, int defaultValue) const {
    plat::RegKey key;
    if (!key.open(plat::RegRoot::CurrentUser, sectionPath(section))) return UINT(defaultValue);
    const QString name = entry.toString();
    switch (key.valueType(name)) {
    case plat::RegType::Dword:
        return key.queryDword(name).value_or(UINT(defaultValue));
    case plat::RegType::String: {
        // Numbers written through the text functions read back as numbers.
        const QString text = key.queryString(name).value_or(QString());
        // A blank text counts as no number and yields the default, not 0.
        return text.trimmed().isEmpty() ? UINT(defaultValue) : UINT(tvui::wtoi(text));
    }
    default:
        return UINT(defaultValue);
    }
}

QString CkAppProfile::GetProfileString(QStringView section, QStringView entry, QStringView defaultValue) const {
    plat::RegKey key;
    if (key.open(plat::RegRoot::CurrentUser, sectionPath(section))) {
        if (const auto v = key.queryString(entry.toString())) return *v;
    }
    return defaultValue.toString();
}

std::optional<QByteArray> CkAppProfile::GetProfileBinary(QStringView section, QStringView entry) const {
    plat::RegKey key;
    if (!key.open(plat::RegRoot::CurrentUser, sectionPath(section))) return std::nullopt;
    return key.queryBinary(entry.toString());
}

BOOL CkAppProfile::WriteProfileInt(QStringView section, QStringView entry, int value) {
    plat::RegKey key;
    if (!key.create(plat::RegRoot::CurrentUser, sectionPath(section))) return FALSE;
    // A negative value keeps its bits: -1 is stored as 0xFFFFFFFF, and GetProfileInt returns those
    // same bits.
    return key.setDword(entry.toString(), DWORD(value)) ? TRUE : FALSE;
}

BOOL CkAppProfile::WriteProfileString(QStringView section, QStringView entry, QStringView value) {
    // Null and empty differ: an empty but non-null value is stored as an empty text, and only a
    // null one deletes.
    if (entry.isNull()) {
        plat::regDeleteTree(plat::RegRoot::CurrentUser, sectionPath(section));
        return TRUE;
    }
    plat::RegKey key;
    if (value.isNull()) {
        // Opened, not created, so that deleting from an absent section leaves no empty key behind;
        // a value already gone counts as success.
        if (!key.open(plat::RegRoot::CurrentUser, sectionPath(section))) return TRUE;
        key.deleteValue(entry.toString());
        return TRUE;
    }
    if (!key.create(plat::RegRoot::CurrentUser, sectionPath(section))) return FALSE;
    return key.setString(entry.toString(), value.toString()) ? TRUE : FALSE;
}

BOOL CkAppProfile::WriteProfileBinary(QStringView section, QStringView entry, const BYTE* data, UINT length) {
    plat::RegKey key;
    if (!key.create(plat::RegRoot::CurrentUser, sectionPath(section))) return FALSE;
    // Null data stores an empty value whatever length says.
    const QByteArray bytes = data ? QByteArray(reinterpret_cast<const char*>(data), qsizetype(length)) : QByteArray();
    return key.setBinary(entry.toString(), bytes) ? TRUE : FALSE;
}
