#pragma once
// What the database asks of the program when it reads files it does not own: the name of the
// file to read for a drawing, symbol or foreign file (a converted copy for foreign and
// old-version files), and the converter of foreign files into native drawings. The database
// library cannot link the UI library: the program registers both at start-up, as it does the
// printer query (db/core/printer_caps.h).

#include <QString>

// Answers the file to read for a path; empty when there is none (the reading ends).
using KReadNameResolver = QString (*)(const QString& path);
// Converts the source file into a native drawing at destination; non-zero on success.
using KConvertToPiwProc = int (*)(const QString& source, const QString& destination);

// Installs the resolver (null: none); the previous one.
KReadNameResolver kSetReadNameResolver(KReadNameResolver proc);
// Installs the converter (null: none); the previous one.
KConvertToPiwProc kSetConvertToPiw(KConvertToPiwProc proc);
// The installed converter, null when none is.
KConvertToPiwProc kGetConvertToPiw();
// For a program that does not link the UI library: loads the library file at the absolute
// path (never a bare name, which the loader would search for) and installs its converter (the
// C function "TvanConvertToPiw", paths as zero-terminated UTF-16). 1 when installed; 0 for a
// relative path, a path that is no regular file, or a library without the converter (the
// converter installed before stays).
int kBindConvertToPiw(const QString& libraryPath);

// The file to read for a path: in conversion mode (CZlBase::sm_bConvertMode) the path as it
// is; otherwise the installed resolver's answer. Without a resolver a native drawing or
// symbol file and an old-version file (".pi3", ".sy3", ".pr3", which this library reads
// itself) pass unchanged and any other name (foreign kinds) gives empty.
QString kResolveReadName(const QString& path);
