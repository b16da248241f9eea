#pragma once
// Message texts and message boxes by number, file-type filters, the application name,
// registry paths, file-kind tests, command help ids and the abort hook of long operations.
//
// Message n has resource number n + 30000; numbers up to 1000 name no message. Filter texts
// are resources 34001-34010 and the fixed texts 34101-34104, so message numbers 4001-4010
// and 4101-4104 return those. In the formatting functions %s takes a UTF-16 string
// (const char16_t*, e.g. qUtf16Printable(s)), %d an int and %g a double.

#include "platform/win_types.h"

#include <QString>

// Test polled by long operations: non-zero asks them to stop. Null when none is installed;
// an operation stores its test before its loop and null again when it ends.
using ZilAbortProc = int (*)();
extern ZilAbortProc __ZilAbortProc;

// Shows message nMsg ("  " when it has no text) with the box type nType; returns the button
// pressed, or IDCANCEL without showing anything when nMsg <= 1000.
int _ZilMessageBox(UINT nMsg, UINT nType);
// Shows message nMsg formatted with the further arguments (empty when it has no text);
// returns the button pressed, or IDCANCEL without showing anything when nMsg <= 1000.
int _ZilMessageBoxEx(UINT nMsg, UINT nType, ...);
// The text of message nMsg: " " when nMsg <= 1000, "  " when it has no text.
QString _ZilGetMessage(UINT nMsg);
// Message nMsg formatted with the further arguments: " " when nMsg <= 1000, "" without text.
QString _ZilGetMessageEx(UINT nMsg, ...);

// The file-dialog filter of kind 0-7; other values are taken as a resource number.
// "  " when there is no such text.
QString _ZilGetFileType(UINT nKind);

// "T-Vane LT 2013".
QString _ZilGetAppName();
// The registry root of the program's per-user settings: "Vorne\\TvaneLT\\2013".
QString _ZilGetRegRootPath();
// The per-user style key: "Software\\Vorne\\TvaneLT\\2013\\General".
QString _ZilGetStyleRegPath();
// Value "StylePath" of the style key below HKEY_CURRENT_USER, or "" when it cannot be read.
QString _ZilGetStylePathFromReg();
// The key of the converter program's DXF settings: "Software\\Vorne\\TvConv\\2013LT\\DXF".
QString _ZilGetDxfRegPath();

// Kind of a file by its extension: 1 drawing (.tvg), 2 symbol (.syd), 0 other or no extension.
int IsZilDataFileType(const QString& name);
// Kind of a file by its extension; when the kind is non-zero and either check flag is set,
// 1 when the file (folder + name, joined directly; folder may be null) exists and is not a
// folder, else 0.
int IsZilDataFile(const QString* folder, const QString& name, int checkA, int checkB);
// 1 when the file starts with the archive header "!<arch>\n", else 0.
int IsQuorinFileType(const QString& path);
// 1 when a .dwg/.dwx file starts with the archive header, else 0. A relative name is taken
// inside folder (null or empty: as given).
int IsQuorinFile(const QString* folder, const QString& name);
// How a file is opened or saved: 0 native (.tvg, .syd), 2 DXF (.dxf, .dwg without archive
// header), 3 SXF (.sfc, .p21), 4 archived DWG (.dwg with header, .dwx), 5 PDF, -1 other.
int _ZilIsSupportedExtent(const QString& path);

// Help id of a command (id + 0x10000), or the command of a help id when bReverse is non-zero.
UINT _ZilGetCommandHelpID(UINT nID, int bReverse);
