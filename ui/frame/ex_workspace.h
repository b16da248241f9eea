#pragma once
// The ini form of a registry subtree: section s holds "ValueNum", "SubKeyNum", "ValueMaxSize"
// and "VN%d", "VT%d", "VD%d" of each value; subkey i is the section "%s-SK%d" beginning with
// its "KeyName". Values are counted only when written, and empty data is an empty block, so
// that reading a file back restores every value.

#include "platform/win_types.h"

#include <QString>

class CkProfile;

namespace tvui {

// Writes the subtree at the registry path (below HKEY_CURRENT_USER) into section s, after
// removing the tree an earlier write left there. FALSE when the key cannot be read or a write
// fails.
BOOL WriteRegTreeToIni(const QString& regPath, CkProfile& ini, const QString& section);
// Copies section s of the file into the registry path (created when missing). FALSE when a
// value or a subkey cannot be read or set; what was copied before stays.
BOOL ReadRegTreeFromIni(const QString& regPath, CkProfile& ini, const QString& section);

} // namespace tvui
