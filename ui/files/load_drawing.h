#pragma once
// Reading a whole drawing file into a new database, as the document and the automation facade
// both do: the main frame names the file to read (a converted copy for foreign and older
// files) through its synchronous read-name request, and the database reads it.

#include <QString>

class CZlBase;

// The file to read for a path, as the main frame's read-name request (WM_USER+2005, sent)
// answers: the path itself when it needs no conversion, a converted native file, or empty
// after a failure the frame has shown. Without a main frame nothing can be converted: the
// path itself.
QString zilFileToReadFor(const QString& path);

// A new database of base's document holding the whole file at path (the caller owns it); null
// when base is null, when the path names no regular file (message 3034 shown), when the read
// name is empty or no regular file, or when the file cannot be opened or read.
CZlBase* zilLoadDrawingFile(CZlBase* base, const QString& path);
