#pragma once
// Parts of the oldest entity layout (revisions 1 to 3) that several record families share:
// the u16-counted groups of points and values, the font split into its groups, the geometry
// parts of the primitive curves, the strings. Every read is checked: a short or non-finite
// group fails the record.

#include "db/core/prim_records.h"
#include "db/file/records/rec_io.h"
#include "db/geom/dvt2d.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <vector>

class _CZlFont;
class CZlSubGrp;
class CZlEnt;
class CZlEntGrp;

namespace zlv4 {

// The revision whose field forms the oldest layout borrows: one-byte colours in the attribute
// record, 82-byte property items, the coded multibyte strings.
constexpr int kFieldRevision = 3;
constexpr int kAttrRevision = 13;

inline bool finite(double v) {
    return std::isfinite(v);
}
inline bool finite(const tagDVT2D& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

inline void writePt(plat::CFile* f, const tagDVT2D& p) {
    zlrec::writeF64(f, p.x);
    zlrec::writeF64(f, p.y);
}
inline bool readPt(plat::CFile* f, tagDVT2D& p) {
    double x, y;
    if (!zlrec::readF64(f, x) || !zlrec::readF64(f, y) || !finite(x) || !finite(y)) return false;
    p = {x, y};
    return true;
}
inline bool readVal(plat::CFile* f, double& v) {
    return zlrec::readF64(f, v) && finite(v);
}
// A group's count word, whose value the readers ignore where the group has a fixed size.
inline bool skipCount(plat::CFile* f) {
    uint16_t n;
    return zlrec::readU16(f, n);
}
inline bool skipBytes(plat::CFile* f, int n) {
    BYTE b[8];
    while (n > 0) {
        const int k = n > 8 ? 8 : n;
        if (!zlrec::readExact(f, b, uint64_t(k))) return false;
        n -= k;
    }
    return true;
}

// A point group read whole: u16 n (checked against the bytes left), n finite points.
bool readPtGroup(plat::CFile* f, std::vector<tagDVT2D>& pts);

// The font groups: direction (a point), the seven values height to spacing 2, and the four
// bytes short index, placement, style flags, reserved.
void writeFontDir(plat::CFile* f, const _CZlFont& font);
void writeFontVals(plat::CFile* f, const _CZlFont& font);
void writeFontBytes(plat::CFile* f, const _CZlFont& font, int n = 4);
// Readers into a font copy; the direction is normalised (a zero vector becomes (1, 0)) when its
// length lies outside 1 +- 1e-6.
bool readFontDir(plat::CFile* f, _CZlFont& font);
bool readFontVals(plat::CFile* f, _CZlFont& font);
bool readFontBytes(plat::CFile* f, _CZlFont& font, int n = 4);
void normaliseFontDir(_CZlFont& font);

// Strings of this layout: the coded record with special switch 1.
void writeStr(plat::CFile* f, const QString& s);
bool readStr(plat::CFile* f, QString& s);

// Geometry parts with their counts: line (2 points), circle (centre; radius), arc (centre,
// start, end; radius; direction word), oval (centre; two radii and axis angle), elliptic arc
// (centre, start, end; two radii and angle; direction word). Readers: 1 when whole and finite.
void writeGeom(plat::CFile* f, const tagZlLINE& g);
void writeGeom(plat::CFile* f, const tagZlCIRC& g);
void writeGeom(plat::CFile* f, const tagZlARC& g);
void writeGeom(plat::CFile* f, const tagZlOVAL& g);
void writeGeom(plat::CFile* f, const tagZlEARC& g);
bool readGeom(plat::CFile* f, tagZlLINE& g);
bool readGeom(plat::CFile* f, tagZlCIRC& g);
bool readGeom(plat::CFile* f, tagZlARC& g);
bool readGeom(plat::CFile* f, tagZlOVAL& g);
bool readGeom(plat::CFile* f, tagZlEARC& g);

// The composite outline: u16 piece count, per piece its type code and its part (line, circle
// and oval pieces followed by zero words). ownerType: the type of the entity it belongs to (a
// paint, 26, closes an open chain of lines). False on a short or damaged outline.
void writeSubGrp(plat::CFile* f, CZlSubGrp& grp);
bool readSubGrp(plat::CFile* f, CZlSubGrp& grp, int ownerType);

// Steps of the section readers and writers (db/file/records/v4_section.cpp) that the
// placement readers and the symbol-file writer share.
// Skips the record after a type code by its length field (u32 for OLE entities); false when
// the length is short or passes the end of the file.
bool skipRecord(plat::CFile* f, int type);
// Reads the record after a type code into a new entity of that type for grp (older fills,
// 25, through CZlFill::ckReadOld): 1 with the entity in *out; 0 when the code makes no
// entity (sheets, codes above 100, codes without a class; nothing read); -1 when the record
// fails to read.
int readRecord(CZlEntGrp& grp, plat::CFile* f, int type, CZlEnt** out);
// Whether an entity just read is dropped: a fill or paint without outline pieces, a closed arc.
bool droppedAfterRead(CZlEnt* ent);
// A dimension's typed-text switch from its value text (kinds 8 and 9 keep theirs).
void setDimTextFlag(CZlEntGrp& grp, CZlEnt* ent);
// An older spline becomes the NURBS curve made from it (the spline is deleted; null when it
// has none); other entities pass.
CZlEnt* splineToNurbs(CZlEnt* ent);
// Writes the framed record(s) of an entity: images and parametric entities of type 70 write
// nothing, kinds the layout cannot hold raise CFileException; split splits older splines
// (and NURBS curves, written as such) into records of at most 100 points; member writes the
// flag word reduced to bit 0 and no symbol mark (both restored).
void writeRecord(plat::CFile* f, CZlEnt* ent, bool split, bool member);

} // namespace zlv4
