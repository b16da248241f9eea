#pragma once
// Reading SXF files: the frame of CZlEntGrp::ckReadSXF (db/core/ent_grp.h) and the texts of
// its error box.

#include <QString>

namespace sxfread {
// The message of a library error code; empty for a code the table does not hold.
QString codeMessage(int code);
// Whether a composite-figure name stands for a raster image.
bool isRasterName(const QString& name);
} // namespace sxfread
