#pragma once
// The settings store of a framework application: its profile in the registry, one key per
// section below HKEY_CURRENT_USER\Software\<registry root> (the framework's GetProfile... and
// WriteProfile... functions). Settings objects without a file of their own use it.

#include "platform/win_types.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

// The registry profile of one application.
class CkAppProfile {
public:
    // registryRoot: the key below HKEY_CURRENT_USER\Software, e.g. "Vorne\\TvaneLT\\2013".
    explicit CkAppProfile(QString registryRoot);

    // The profile of the running application; by default the program's own registry root.
    static CkAppProfile* current();
    // Makes another profile the running application's (null restores the default); returns
    // the one it replaces. The caller keeps ownership.
    static CkAppProfile* setCurrent(CkAppProfile* profile);

    // The full key path of a section ("Software\\...\\section").
    QString sectionPath(QStringView section) const;

    // A number: a 32-bit value as stored, a text value by its leading integer, else the default.
    UINT GetProfileInt(QStringView section, QStringView entry, int defaultValue) const;
    // A text value, or the default when the value is missing or not a text.
    QString GetProfileString(QStringView section, QStringView entry, QStringView defaultValue = {}) const;
    // A binary value; nullopt when missing or of another type.
    std::optional<QByteArray> GetProfileBinary(QStringView section, QStringView entry) const;

    // Stores a 32-bit number.
    BOOL WriteProfileInt(QStringView section, QStringView entry, int value);
    // Stores a text. A null entry deletes the section's key; a null value deletes the value.
    BOOL WriteProfileString(QStringView section, QStringView entry, QStringView value);
    // Stores a binary value.
    BOOL WriteProfileBinary(QStringView section, QStringView entry, const BYTE* data, UINT length);

private:
    QString m_registryRoot;
};
