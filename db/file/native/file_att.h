#pragma once
// The attributes of a native drawing or symbol file read without loading the drawing: the
// revision text, the file attributes (project, name, comment, password, dates) and the
// property items of the head; the preview bitmap; and the rewrite of attributes and
// properties in place.

#include "platform/win_types.h"

#include <QImage>
#include <QString>

#include <cstddef>
#include <string>

namespace plat {
class CFile;
}
class CZlFileAtt;
class CZlProp;

// Reads the directory, the revision section and the head's attribute sub-section (and the
// property sub-section when prop is given) of the regular file at path. att and prop may be
// null; revText, when given, receives the revision text as soon as it is read (empty when the
// file has none). Non-zero when the head could be read: a missing file, a file of an unknown
// revision or a damaged head give 0 with att and prop unchanged.
int _kLoadZlFileAtt(const QString& path, CZlFileAtt* att, CZlProp* prop, std::string* revText);
// The same on a file open for reading, from its start.
int _kArchiveZlFileAtt(plat::CFile* file, CZlFileAtt* att, CZlProp* prop, std::string* revText);

// The preview of the regular file at path (section 1) scaled nearest-neighbour to width x
// height; the first integer is not used. Null when the file, its directory or its preview
// cannot be read or the preview is inconsistent in any way (sizes, colour count, bytes).
QImage _kLoadZlPrevBitmap(const QString& path, int unused, int width, int height);
// The same on a file open for reading.
QImage _kArchiveZlPrevBitmap(plat::CFile* file, int unused, int width, int height);

namespace zlnative {
// The largest side of a preview the readers decode or make.
constexpr int kPreviewSideMax = 4096;
// Decodes a preview section (a 40-byte or longer information header, the colour table and
// the pixel rows, all within len bytes) at its own size; null when anything does not fit.
QImage ckDecodePreview(const BYTE* data, size_t len);
} // namespace zlnative

// Rewrites the regular file at path with new attributes and/or properties (either may be
// null) written for revision: every other byte stays as it was, the directory's head length
// and the offsets of the sections after the head follow the change in size. The new file
// replaces the old one only when it was written whole (plat::AtomicFile); the old one is
// otherwise untouched and no scratch file stays. 1, or 0 when the file cannot be read, has no
// directory or head, its head's chain is broken, or the write fails.
int _kSaveZlFileAtt(const QString& path, const CZlFileAtt* att, const CZlProp* prop, int revision);
