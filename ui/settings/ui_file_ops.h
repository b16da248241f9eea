#pragma once
// Small file operations of the user-interface library: file age comparison, copying with a
// report, the folder-browse dialog and today's date number.

#include "platform/win_types.h"

#include <QDate>
#include <QString>

class QWidget;

// -1 when the first file cannot be examined, 1 when the second cannot; otherwise positive
// when the first was written later, 0 for the same time, negative when it is older.
int Zilui_CheckFileWhichNew(const QString& first, const QString& second);

// Copies a file over the destination: 1 on success, -1 when the source does not exist,
// 0 after showing the system's reason in an information box.
int Zilui_CopyFileProgress(const QString& source, const QString& destination);

// The folder-browse dialog (file-system folders, the initial folder selected); the chosen
// folder without a trailing separator, or an empty string.
QString Zilui_FolderBrowseDialog(QWidget* owner, const QString& title, const QString& initialFolder);

// Today's local date as year * 10000 + month * 100 + day - 19000000 (1 May 2013: 1130501).
LONG GetCurrentDate();

// 1 while a validated edit of the dialog kit holds an invalid value (CqnEdit::QNEDIT_ERRNO
// is set), else 0.
int IsQnControlInputError();

namespace tvui {

// The date number of GetCurrentDate for a given day.
LONG dateNumber(const QDate& date);

// Copies source over destination atomically (the destination appears whole or not at all)
// and leaves the copy writable by its owner. On failure *error holds the system's reason.
bool copyFileReplacing(const QString& source, const QString& destination, QString* error = nullptr);

} // namespace tvui
