// Entity records of the primitive curves, the point, the hole and the spline: the common header, then
// the class's geometry. Values that are not finite make a record fail: no drawing holds them.
// A reader marks only the cached extent stale (CKObjZil::coInvalidate): the figures' own
// invalidation would also clear the pop-in flag just read.

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "db/core/spline.h"
#include "db/file/records/rec_io.h"
#include "db/file/records/records.h"

#include <cmath>

using namespace zlrec;

namespace {

// Class values of the content-flag byte.
constexpr BYTE kOptLine = 0x04;
constexpr BYTE kOptClosed = 0x0C; // circle, oval; hole up to revision 15
constexpr BYTE kOptPoint = 0x14;  // point, spline
constexpr BYTE kOptOpen = 0x1C;   // arc, elliptic arc; hole from revision 16
// Content bit of the hole's extension.
constexpr BYTE kOptHoleExt = 0x10;

bool finitePrimRecords(double v) {
    return std::isfinite(v);
}
bool finitePrimRecords(const tagDVT2D& p) {
    return finitePrimRecords(p.x) && finitePrimRecords(p.y);
}

bool finitePrimRecords(const tagZlLINE& g) {
    return finitePrimRecords(g.vt[0]) && finitePrimRecords(g.vt[1]);
}
bool finitePrimRecords(const tagZlCIRC& g) {
    return finitePrimRecords(g.vc) && finitePrimRecords(g.r);
}
bool finitePrimRecords(const tagZlARC& g) {
    return finitePrimRecords(g.vt[0]) && finitePrimRecords(g.vt[1]) && finitePrimRecords(g.vt[2]) &&
           finitePrimRecords(g.r);
}
bool finitePrimRecords(const tagZlOVAL& g) {
    return finitePrimRecords(g.vc) && finitePrimRecords(g.a) && finitePrimRecords(g.b) &&
           finitePrimRecords(g.angle);
}
bool finitePrimRecords(const tagZlEARC& g) {
    return finitePrimRecords(g.vt[0]) && finitePrimRecords(g.vt[1]) && finitePrimRecords(g.vt[2]) &&
           finitePrimRecords(g.a) && finitePrimRecords(g.b) && finitePrimRecords(g.angle);
}

// Reads the geometry part into a copy and takes it only when whole and finite.
template <class G> int readGeom(plat::CFile* file, G& into) {
    G g = into;
    if (!zlReadGeomZil(file, g) || !finitePrimRecords(g)) return 0;
    into = g;
    return 1;
}

bool readPtPrimRecords(plat::CFile* file, tagDVT2D& p) {
    double x, y;
    if (!readF64(file, x) || !readF64(file, y) || !finitePrimRecords(x) || !finitePrimRecords(y))
        return false;
    p = {x, y};
    return true;
}

bool readFinite(plat::CFile* file, double& v) {
    return readF64(file, v) && finitePrimRecords(v);
}

void writePtPrimRecords(plat::CFile* file, const tagDVT2D& p) {
    writeF64(file, p.x);
    writeF64(file, p.y);
}

// Records that are the header and one geometry part.
template <class G> void writeGeomRecord(CZlEnt& e, const G& g, plat::CFile* file, int version, BYTE cls) {
    e._ckWriteZilHead(file, version, cls);
    zlWriteGeomZil(file, g);
}

template <class G> int readGeomRecord(CZlEnt& e, G& g, plat::CFile* file, int version) {
    if (!e.CZlEnt::ckReadZil(file, version) || !readGeom<G>(file, g)) return 0;
    e.CKObjZil::coInvalidate();
    return 1;
}

} // namespace

void CZlLine::ckWriteZil(plat::CFile* file, int version) {
    writeGeomRecord<tagZlLINE>(*this, *this, file, version, kOptLine);
}
int CZlLine::ckReadZil(plat::CFile* file, int version) {
    return readGeomRecord<tagZlLINE>(*this, *this, file, version);
}

void CZlCirc::ckWriteZil(plat::CFile* file, int version) {
    writeGeomRecord<tagZlCIRC>(*this, *this, file, version, kOptClosed);
}
int CZlCirc::ckReadZil(plat::CFile* file, int version) {
    return readGeomRecord<tagZlCIRC>(*this, *this, file, version);
}

// Content bit 4 is set on arcs and elliptic arcs too; it means nothing there.
void CZlArc::ckWriteZil(plat::CFile* file, int version) {
    writeGeomRecord<tagZlARC>(*this, *this, file, version, kOptOpen);
}
int CZlArc::ckReadZil(plat::CFile* file, int version) {
    return readGeomRecord<tagZlARC>(*this, *this, file, version);
}

void CZlOval::ckWriteZil(plat::CFile* file, int version) {
    writeGeomRecord<tagZlOVAL>(*this, *this, file, version, kOptClosed);
}
int CZlOval::ckReadZil(plat::CFile* file, int version) {
    return readGeomRecord<tagZlOVAL>(*this, *this, file, version);
}

void CZlEarc::ckWriteZil(plat::CFile* file, int version) {
    writeGeomRecord<tagZlEARC>(*this, *this, file, version, kOptOpen);
}
int CZlEarc::ckReadZil(plat::CFile* file, int version) {
    return readGeomRecord<tagZlEARC>(*this, *this, file, version);
}

// ---------------------------------------------------------------- point

void CZlPoint::ckWriteZil(plat::CFile* file, int version) {
    _ckWriteZilHead(file, version, kOptPoint);
    writePtPrimRecords(file, vt);
    writeU32(file, byShape);
}

int CZlPoint::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    // The point and the shape in one read.
    BYTE b[20];
    if (!readExact(file, b, sizeof b)) return 0;
    const tagDVT2D p{plat::getLEDouble(b), plat::getLEDouble(b + 8)};
    if (!finitePrimRecords(p)) return 0;
    vt = p;
    byShape = BYTE(plat::getLE32(b + 16));
    CKObjZil::coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- hole

void CZlHole::ckWriteZil(plat::CFile* file, int version) {
    // From revision 16 the hole carries its extension, flagged by content bit 4.
    _ckWriteZilHead(file, version, version >= 16 ? kOptOpen : kOptClosed);
    writePtPrimRecords(file, vc);
    writeF64(file, r);
    writeF64(file, m_dAngle);
    if (m_byOpt & kOptHoleExt) writeF64(file, m_dExtLen);
}

int CZlHole::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    tagDVT2D c;
    double radius, angle, ext = 0.0;
    if (!readPtPrimRecords(file, c) || !readFinite(file, radius) || !readFinite(file, angle)) return 0;
    if ((m_byOpt & kOptHoleExt) && !readFinite(file, ext)) return 0;
    vc = c;
    r = radius;
    m_dAngle = angle;
    m_dExtLen = ext;
    CKObjZil::coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- spline

void CZlSpline::ckWriteZil(plat::CFile* file, int version) {
    // The count field holds 16 bits: a longer list cannot be stored whole.
    if (m_pts.size() > 0xFFFF) throw plat::CFileException(plat::CFileException::genericException);
    _ckWriteZilHead(file, version, kOptPoint);
    writeU16(file, uint16_t(m_byClose));
    writeU16(file, uint16_t(m_pts.size()));
    for (const tagDVT2D& p : m_pts)
        writePtPrimRecords(file, p);
}

int CZlSpline::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    // The closed word carries no count check: a short read leaves 0.
    uint16_t closed = 0, n = 0;
    readU16(file, closed);
    if (!readU16(file, n) || uint64_t(n) * 16 > bytesLeft(file)) return 0;
    std::vector<tagDVT2D> pts(n);
    for (tagDVT2D& p : pts)
        if (!readPtPrimRecords(file, p)) return 0;
    _ckFreeMemory();
    m_pts = std::move(pts);
    m_byClose = BYTE(closed & 0xFF);
    coInvalidate();
    return 1;
}
