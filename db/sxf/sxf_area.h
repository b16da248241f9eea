#pragma once
// Composite curves, paints, hatching and raster figures of the SXF exchange: helpers shared by
// the area reader and the writers.

#include "db/geom/dvt2d.h"

#include <QString>

class _CZlNurbs;
namespace sxf {
struct SplineRec;
}

namespace sxfarea {

// The cubic curve of a "SPLINE" record (Bezier segments joined at every third point), for a
// free curve of the sheet or a piece of a composite curve: false after the reading box when the
// record is no curve of that form.
bool splineCurve(const sxf::SplineRec& r, _CZlNurbs& curve);

// The file-name part (no folder, no extension) of a stored path, split at either separator.
QString rasterBaseName(const QString& path);

} // namespace sxfarea
