#pragma once
// Writing SXF files: the frame of CZlEntGrp::ckWriteSXF (db/core/ent_grp.h) and its paper size.

#include "db/geom/dvt2d.h"
#include "db/geom/reg2d.h"

#include <QString>
#include <QStringList>

#include <vector>

class CZlEntGrp;
class _CZlNurbs;

namespace sxfwrite {

// Writes the group to path as the file that target will be once the caller puts it there:
// target's name goes into the file (and names a sheet without drawing name), raster files go
// beside it, and the path limit of 256 characters applies to it. CZlEntGrp::ckWriteSXF(path)
// is writeAs(grp, path, path). 1 when the whole file was written, else 0 (after the box).
int writeAs(CZlEntGrp& grp, const QString& path, const QString& target);

// Paper of the sheet: type (0 A0 ... 4 A4, 9 free size), orientation (1 landscape) and, for
// a free size, width and height in whole millimetres.
struct Paper {
    int type = 4;
    int orient = 1;
    int width = 0;
    int height = 0;
};
// The paper of a drawing's extent, widened to contain the point (0, 0).
Paper paperOf(const CKDReg2D& extent);

// The sheet name of a drawing without drawing name: the base name of the file being written.
QString sheetNameFallback();

// The logon name of the user running the program (from the user database, else $USER).
QString logonName();

// The cubic Bezier control polygon of a free curve of n points (3n - 2 points when open,
// 3n + 1 when closed; empty below two points).
std::vector<tagDVT2D> bezierPolygon(const tagDVT2D* p, int n, bool closed);

// The cubic Bezier control polygon (relative to origin) of a NURBS curve, one segment per span
// or more: exact for curves of degree 3 or less without weights, within a ten-millionth of the
// curve's size for the others. Empty for a curve without spans.
std::vector<tagDVT2D> nurbsBezierPolygon(const _CZlNurbs& curve, const tagDVT2D& origin);

// The lines of a text's display form (broken by U+E084 or CR LF).
QStringList textLines(const QString& text);

} // namespace sxfwrite
