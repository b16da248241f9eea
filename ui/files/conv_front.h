#pragma once
// The conversion front end: converts a foreign or older drawing file into a native drawing
// file and back, through our converter program TvConv or, when the DXF parameters ask for it,
// by reading the DXF in process.

#include <QString>

// A DXF, DWG or older picture file into a native file at the destination. 1 when the
// destination was written, and also when the user stopped the conversion or the in-process
// read failed (nothing written then); 0 on failure or bad arguments.
int ConvertToPiw(const QString& source, const QString& destination);
// A native file into a DXF/DWG (or older) file at the destination; 1 when it was written.
int ConvertFromPiw(const QString& source, const QString& destination);
// An SXF file (".sfc" or Part 21) into a native file; 1 when the destination was written.
int ConvSXF2Piw(const QString& source, const QString& destination);

// The symbol name of TvanConvertToPiw, which programs that do not link this library bind at
// run time (kBindConvertToPiw, db/core/file_hooks.h).
inline constexpr char kConvertToPiwSymbol[] = "TvanConvertToPiw";
// ConvertToPiw with the paths as zero-terminated UTF-16 texts.
extern "C" int TvanConvertToPiw(const char16_t* source, const char16_t* destination);

namespace tvui {

// The converter's name for a conversion between base and kind: the kind suffix is the kind
// path from its first full stop on; when kind and base both have a full stop, base is cut
// before its last one and gets ".syw" for the suffix ".sy3" (any case), else ".piw";
// otherwise base itself.
QString convTempName(const QString& base, const QString& kind);
// The converter program: TvConv in the program folder, or the one set for tests.
QString converterProgram();
// Tests: the converter program to start (empty: TvConv in the program folder again).
void setConverterProgramForTests(const QString& program);

} // namespace tvui
