#pragma once
// What the SXF writers of dimensions, leaders, balloons, markers and hole symbols share: the
// attribute head, the arrow and text blocks of the annotation features, the stubs standing for
// hidden extension lines, and the primitives ("LINE", "POLYLINE", "CIRCLE", "ARC", "TEXT")
// they add. Every point taken here is a drawing point; the writers subtract the origin.
// Every write returns 1, or 0 after the output error box (the library's message).
// Table lookups throw std::invalid_argument for an index beyond the drawing's tables.

#include "db/geom/dvt2d.h"
#include "db/sxf/sxf_feature.h"
#include "outside/sxf/sxf_records.h"

#include <QByteArray>
#include <QString>

class CZlBase;
class CZlDim;
class CZlEnt;
class CZlEntGrp;
class CZlSubGrp;
class _CZlFont;

namespace sxfann {

// The paper scale of the group's drawing (1 when it is not a positive number).
double sheetScale(CZlEntGrp& grp);

// ---- attribute head ----

// Layer, colour, line-type and width codes of a feature.
using Head = sxffeat::Codes;
// The head of an annotation entity: its layer, its first colour, line type 1's code whatever
// line type it has, and its first pen's width.
Head headOf(CZlEntGrp& grp, CZlEnt& ent);
// The same with the entity's own line type (hole symbols).
Head headOwnLTypeOf(CZlEntGrp& grp, CZlEnt& ent);
// Copies the head into a record with the four head fields.
template <class Rec> void putHead(Rec& r, const Head& h) {
    r.layer = h.layer;
    r.color = h.colour;
    r.type = h.ltype;
    r.line_width = h.width;
}

// The dimension line of a linear, radius or diameter record, from a to b.
template <class Rec> void putDimLine(Rec& r, const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& origin) {
    r.sun_x1 = a.x - origin.x;
    r.sun_y1 = a.y - origin.y;
    r.sun_x2 = b.x - origin.x;
    r.sun_y2 = b.y - origin.y;
}
// The block of an extension line: flag 1, its base point and its two ends.
sxf::ExtLine extLine(const tagDVT2D& base, const tagDVT2D* ext, const tagDVT2D& origin);

// ---- arrows ----

// The SXF arrow code of a terminal kind: 0 and 1 give 9, 2 gives 10, 3 gives 4, 4 gives 7;
// kinds beyond the table give 7 (the dot used for a missing terminal).
int arrowCode(int kind);
// The written size of a terminal of size z (paper millimetres) at paper scale s: z s / 7.5 for
// an open arrow (kind 1), z s / 2.5 for the other kinds.
double arrowSize(int kind, double z, double s);
// The arrow block of a dimension terminal of kind and size z at tip. Kind 0 (or a kind without
// a mark) writes code 7 of size 1e-6, a dot too small to be seen. The inside/outside code is
// 1 with the terminals inside, else 2.
sxf::Arrow dimArrow(int kind, double z, double s, bool inside, const tagDVT2D& tip, const tagDVT2D& origin);
// The same by the table for every kind, 0 included (code 9), and the inside/outside code 0
// for kind 0 (large-arc radius and the second terminal of the diameter dimension).
sxf::Arrow tableArrow(int kind, double z, double s, bool inside, const tagDVT2D& tip, const tagDVT2D& origin);
// Arrow code and size of a "LABEL" or "BALLOON": kind 0 (or a kind without a mark) gives code
// 7 of size 1e-10.
struct LabelArrow {
    int code = 7;
    double size = 1e-10;
};
LabelArrow labelArrow(int kind, double z, double s);

// ---- texts ----

// The written slant of a slant angle (radians, pi/2 upright): 90 degrees minus it, 0 when
// below 1e-6.
double slantDegrees(double slant);
// A text as one line: line breaks (LF, CR, U+E084) and private control characters dropped.
QString oneLine(const QString& text);
// The coded form of a text as the record holds it: oneLine, code page 932, cut to 256 bytes
// between characters.
QByteArray codedText(const QString& text);
// A text block from a text and its font record at the point at (offsets already added):
// flag 1, the font's code, the coded text, the text's box at angle 0 as height and width,
// spacing times s, the direction and slant in degrees, the placement map, direction 1.
sxf::DimText textBlock(CZlEntGrp& grp, const QString& text, const _CZlFont& font, const tagDVT2D& at,
                       const tagDVT2D& origin);
// The text block of a dimension: its full value text as one line at the
// value-text point plus the font's offsets times s. The flag is 1 (for an empty text too).
sxf::DimText dimTextBlock(CZlEntGrp& grp, CZlDim& dim, const tagDVT2D& origin);
// The value text of a dimension as one line.
QString dimValueText(CZlEntGrp& grp, CZlDim& dim);
// The width of the box at angle 0 of a dimension's value text (drawing units).
double dimTextWidth(CZlEntGrp& grp, CZlDim& dim);

// ---- features ----

// Writes a feature; 1, or 0 after the output error box.
int putFeature(const char* name, const void* record);
// "LINE" from a to b.
int writeSegment(const Head& h, const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& origin);
// "POLYLINE" of n points.
int writePolyline(const Head& h, const tagDVT2D* pts, int n, const tagDVT2D& origin);
// "CIRCLE" about c.
int writeCircle(const Head& h, const tagDVT2D& c, double r, const tagDVT2D& origin);
// "ARC" about c; dir 0 counter-clockwise from start to end (degrees).
int writeArc(const Head& h, const tagDVT2D& c, double r, int dir, double startDeg, double endDeg,
             const tagDVT2D& origin);
// "TEXT" of a text block with the layer of h, the colour code and the block's font.
int writeText(const Head& h, int colour, const sxf::DimText& t);
// The text leader of line modes 2 and 3: "POLYLINE" of the leader start, the knee and the
// knee moved by width along the angle of the leader direction dir.
int writeTextLeader(const Head& h, const tagDVT2D& start, const tagDVT2D& knee, const tagDVT2D& dir, double width,
                    const tagDVT2D& origin);
// A terminal mark of kind at tip pointing away from from, of size (drawing units), as
// primitives: an arrow as "POLYLINE" (wing, tip, wing), a tick as "LINE", an open circle as
// "CIRCLE", a filled circle as "CIRCLE" of half its radius, then of its radius. Other kinds
// and a tip on from write nothing (1).
int writeTermMark(const Head& h, int kind, const tagDVT2D& tip, const tagDVT2D& from, double size,
                  const tagDVT2D& origin);
// The pieces of a shape (built at paper scale), first chained closed: an arc piece as "ARC"
// from 90 to 270 degrees (direction flag 1 when its centre lies not above its start), a circle
// piece as "CIRCLE", any other piece as "LINE" from its first to its second point. A line the
// chaining adds to close an open chain (back along a two-row divider) is not the shape's and is
// not written.
int writeShapePieces(const Head& h, CZlSubGrp& shape, const tagDVT2D& origin);

} // namespace sxfann

// The stub of length 1 standing for extension line index (0 or 1) of a linear or half
// dimension: centred where the extension line (ext[0] start, ext[1] end) meets the dimension
// line dimLn[2] (or at the foot of its start on it), along the extension line (across the
// dimension line when the start lies on it); the end nearer measured[index] first. ext takes
// the stub. 0 (ext unchanged) when the dimension line has no length.
int _kGetSXFStubOnDimLn(const tagDVT2D* dimLn, int index, tagDVT2D* ext, const tagDVT2D* measured);
// The stub of length 1 centred on p1 along the direction from p0 to p1, the end nearer p0
// first, into stub[2]; p0 on p1 gives a stub of no length at p1. 1.
int _kGetSXFStubAtPnt(tagDVT2D* stub, const tagDVT2D& p0, const tagDVT2D& p1);
