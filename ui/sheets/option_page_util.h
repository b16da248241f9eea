#pragma once
// What the options sheet's pages share: the sheet a page sits in, its setting file while one is
// loaded or saved, and the options profile a page reads and writes (that file, else
// "ZilCustm.ini").

#include "ui/settings/profile_customize.h"
#include "ui/sheets/dlg_set_option.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace tvsheet {

inline QString optText(const char16_t* s) { return QString::fromUtf16(s); }

inline CDlgSetOption* optionSheetOf(const QWidget* page) {
    return page ? dynamic_cast<CDlgSetOption*>(page->parentWidget()) : nullptr;
}
// The sheet's setting file, empty when none is loaded or saved.
inline QString optionFileOf(const QWidget* page) {
    const CDlgSetOption* sheet = optionSheetOf(page);
    return sheet ? sheet->GetSetFile() : QString();
}
inline std::unique_ptr<CkProfileCustomize> optionProfile(const QString& file) {
    return file.isEmpty() ? std::make_unique<CkProfileCustomize>() : std::make_unique<CkProfileCustomize>(nullptr, file);
}
// A folder with a trailing separator ("/" or "\\" kept as the folder has it).
inline QString withTrailingSeparator(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) return folder;
    return folder + QLatin1Char('/');
}

} // namespace tvsheet
