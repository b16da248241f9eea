#pragma once
// The layout lister: reads a DXF (or a DWG through the engine's converter) with the record
// engine's reader into a store of its own and lists the file's layouts. Linked, never loaded
// by file name; one file at a time, on the caller's thread.

#include <QString>

namespace sellan {

// Reads the file; false when it could not be read. Anything read before is freed first.
bool readFileFast(const QString& path);
// True when the file read last has layouts.
bool isLayoutExists();
// Layouts in tab order, the model layout at index 0 (an empty entry when the file lacks it).
int layoutCount();
// The name of layout index (code page 932 bytes as read); false outside 0 to count - 1.
bool layoutName(int index, QByteArray& name);
// Frees what the last read kept.
void freeDb();

} // namespace sellan

// Appends the names of the paper-space layouts of a DXF or DWG file, in tab order, with their
// "\U+" and "\M+" escapes decoded. 1 when every layout was listed; 0 when the file cannot be
// read or has no layouts (nothing is then appended).
int ckGetDxfFile_LayoutNameList(const QString& path, QStringList& names);
