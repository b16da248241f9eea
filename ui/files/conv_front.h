#pragma once
// The conversion front end: converts a foreign or older drawing file into a native drawing
// file and back through the outside converter.

#include <QString>

// A DXF, DWG or older picture file into a native file at the destination; non-zero when the
// destination was written.
int ConvertToPiw(const QString& source, const QString& destination);
// A native file back into the older picture kind; non-zero when the destination was written.
int ConvertFromPiw(const QString& source, const QString& destination);
// An SXF file into a native file; non-zero when the destination was written.
int ConvSXF2Piw(const QString& source, const QString& destination);

// The symbol name of TvanConvertToPiw, which programs that do not link this library bind at
// run time (kBindConvertToPiw, db/core/file_hooks.h).
inline constexpr char kConvertToPiwSymbol[] = "TvanConvertToPiw";
// ConvertToPiw with the paths as zero-terminated UTF-16 texts.
extern "C" int TvanConvertToPiw(const char16_t* source, const char16_t* destination);
