#pragma once
// Parts of the old-version entity bodies (".pi3", ".sy3", ".pr3") that several classes share:
// points, the geometry records of the primitive curves (direction flags as one byte), the old
// composite curve, and the body length the writers put before a body. Every read is checked:
// a short or non-finite part fails the body.

#include "db/core/prim_records.h"
#include "db/file/records/rec_io.h"
#include "db/geom/dvt2d.h"
#include "platform/file.h"

#include <cmath>
#include <cstdint>

namespace zloldv {

// Sizes of the geometry records.
constexpr int kLineLen = 32;
constexpr int kCircLen = 24;
constexpr int kArcLen = 57;
constexpr int kOvalLen = 40;
constexpr int kEarcLen = 73;

inline bool readPt(plat::CFile* f, tagDVT2D& p) {
    double x, y;
    if (!zlrec::readF64(f, x) || !zlrec::readF64(f, y) || !std::isfinite(x) || !std::isfinite(y)) return false;
    p = {x, y};
    return true;
}
inline bool readVal(plat::CFile* f, double& v) {
    return zlrec::readF64(f, v) && std::isfinite(v);
}
inline void writePt(plat::CFile* f, const tagDVT2D& p) {
    zlrec::writeF64(f, p.x);
    zlrec::writeF64(f, p.y);
}
// The u16 body length; a body that does not fit raises CFileException.
void writeLen(plat::CFile* f, uint64_t n);

// Geometry records. A direction byte of 1 reads as 1, any other as 0; the writers store the
// low byte of the flag.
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

// Writes the body that write puts into a memory file, after its u16 length.
template <class F> void writeBody(plat::CFile* f, F&& write) {
    plat::CMemFile body;
    write(&body);
    writeLen(f, body.GetLength());
    if (body.GetLength() > 0) f->Write(body.data(), UINT(body.GetLength()));
}

} // namespace zloldv
