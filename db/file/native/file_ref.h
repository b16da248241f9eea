#pragma once
// The reference record of a drawing file read without loading the drawing.

#include <QString>

class CZlRef;

// Opens the file (a regular file only; other than native drawing and symbol files, the file
// the installed resolver names, db/core/file_hooks.h) and reads its reference record: base
// point and extent (head sub-section 3; a file without one gives 1 with out unchanged).
// Old-version files (".pi3", ".sy3", ".pr3") give the base point and extents of their head. 0
// when the file cannot be opened or read.
int _kLoadZlFileRef(const QString& path, CZlRef* out);
