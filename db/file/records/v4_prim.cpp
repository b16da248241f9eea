// Oldest-layout records (revisions 1 to 3) of the common header, the primitive curves, the
// point, the hole and the older spline.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "db/core/spline.h"
#include "db/file/records/v4_io.h"

#include <vector>

using namespace zlrec;

namespace {

// Class values of the content-flag byte.
constexpr BYTE kV4OptLine = 0x04;
// Circle, oval and hole share this value, arc and elliptic arc share kV4OptOpen, and point and
// older spline share kV4OptPoint, so the flag byte alone does not identify the type.
constexpr BYTE kV4OptClosed = 0x0C;
constexpr BYTE kV4OptPoint = 0x14;
constexpr BYTE kV4OptOpen = 0x1C;

constexpr int kTypeOleV4 = 48;
constexpr int kTypeFillV4 = 49;

// Entities whose records are written with line type 1 (the entity keeps its own).
bool writesLineType1(int type) {
    // For fills the answer depends on two global switches: line type 1 is written only while both
    // are off.
    if (type == kTypeFillV4) return !CZlBase::sm_bNeedCvt && !CZlBase::sm_bConvertMode;
    return (type >= 10 && type <= 27) || type == 46;
}

// Writes the common header with the class value.
void writeHeadV4(CZlEnt& e, plat::CFile* file, BYTE cls) {
    // Only the OPT_PROP and OPT_PPP bits survive from the old flags; the rest is replaced by the
    // class value. The entity itself keeps the new byte after the write.
    e.m_byOpt = BYTE((e.m_byOpt & (CZlEnt::OPT_PROP | CZlEnt::OPT_PPP)) | cls);
    // The qualified name runs the common header writer; a virtual call would lead back to the
    // derived class's ckWrite.
    e.CZlEnt::ckWrite(file);
}

// The same object arrives twice, as entity for the header and as geometry record for the body, so
// one template serves all five primitive curves.
template <class G> void writeGeomV4(CZlEnt& e, const G& g, plat::CFile* file, BYTE cls) {
    writeHeadV4(e, file, cls);
    zlv4::writeGeom(file, g);
}

template <class G> int readGeomV4(CZlEnt& e, G& g, plat::CFile* file) {
    // The header must be read first, as it precedes the geometry. If the geometry then fails, the
    // header fields may already have changed, so a result of 0 means the entity is not usable as
    // read.
    if (!e.CZlEnt::ckRead(file) || !zlv4::readGeom(file, g)) return 0;
    e.CKObjZil::coInvalidate();
    return 1;
}

} // namespace

// ---------------------------------------------------------------- common header

void CZlEnt::ckWrite(plat::CFile* file) {
    // Puts the line type back when the function is left, even if the header write throws.
    struct Keep {
        CZlEnt& e;
        BYTE lt;
        ~Keep() { e.m_byLType = lt; }
    } keep{*this, m_byLType};
    if (writesLineType1(ckType())) m_byLType = 1;
    _ckWriteZilHead(file, zlv4::kAttrRevision, m_byOpt);
}

int CZlEnt::ckRead(plat::CFile* file) {
    // The record's length (u32 for OLE entities) is read and discarded: the readers take what
    // their class holds, whatever the low 16 bits written say.
    uint32_t len32;
    uint16_t len16;
    // The width has to match the type: 4 bytes for type 48, otherwise 2. Reading the wrong width
    // would shift every later field.
    if (ckType() == kTypeOleV4 ? !readU32(file, len32) : !readU16(file, len16)) return 0;
    // Symbol mark, attribute record and content flags must all be there.
    if (bytesLeft(file) < 2 + uint64_t(_CZlEntAttr::coSize(zlv4::kAttrRevision))) return 0;
    return CZlEnt::ckReadZil(file, zlv4::kAttrRevision);
}

// ---------------------------------------------------------------- primitive curves

void CZlLine::ckWrite(plat::CFile* file) {
    // The explicit template argument binds the second *this to its geometry base, so G is the
    // plain record and not the entity class.
    writeGeomV4<tagZlLINE>(*this, *this, file, kV4OptLine);
}
int CZlLine::ckRead(plat::CFile* file) {
    return readGeomV4<tagZlLINE>(*this, *this, file);
}

void CZlCirc::ckWrite(plat::CFile* file) {
    writeGeomV4<tagZlCIRC>(*this, *this, file, kV4OptClosed);
}
int CZlCirc::ckRead(plat::CFile* file) {
    return readGeomV4<tagZlCIRC>(*this, *this, file);
}

void CZlArc::ckWrite(plat::CFile* file) {
    writeGeomV4<tagZlARC>(*this, *this, file, kV4OptOpen);
}
int CZlArc::ckRead(plat::CFile* file) {
    return readGeomV4<tagZlARC>(*this, *this, file);
}

void CZlOval::ckWrite(plat::CFile* file) {
    writeGeomV4<tagZlOVAL>(*this, *this, file, kV4OptClosed);
}
int CZlOval::ckRead(plat::CFile* file) {
    return readGeomV4<tagZlOVAL>(*this, *this, file);
}

void CZlEarc::ckWrite(plat::CFile* file) {
    writeGeomV4<tagZlEARC>(*this, *this, file, kV4OptOpen);
}
int CZlEarc::ckRead(plat::CFile* file) {
    return readGeomV4<tagZlEARC>(*this, *this, file);
}

// ---------------------------------------------------------------- point and hole

void CZlPoint::ckWrite(plat::CFile* file) {
    writeHeadV4(*this, file, kV4OptPoint);
    writeU16(file, 1);
    zlv4::writePt(file, vt);
    writeU16(file, 1);
    // The shape takes a full 32-bit word in the record; ckRead keeps only its low byte, so a word
    // of 0x105 would come back as 5.
    writeU32(file, byShape);
}

int CZlPoint::ckRead(plat::CFile* file) {
    // Position and shape go into locals first, so vt and byShape change only when the whole record
    // has been read.
    tagDVT2D p;
    uint32_t shape;
    if (!CZlEnt::ckRead(file) || !zlv4::skipCount(file) || !zlv4::readPt(file, p) || !zlv4::skipCount(file) || !readU32(file, shape))
        return 0;
    vt = p;
    byShape = BYTE(shape);
    CKObjZil::coInvalidate();
    return 1;
}

// The layout holds no extension of the centre lines.
void CZlHole::ckWrite(plat::CFile* file) {
    writeHeadV4(*this, file, kV4OptClosed);
    writeU16(file, 1);
    zlv4::writePt(file, vc);
    // This group counts two values, radius and then angle, which ckRead takes in the same order.
    writeU16(file, 2);
    writeF64(file, r);
    writeF64(file, m_dAngle);
}

int CZlHole::ckRead(plat::CFile* file) {
    tagDVT2D c;
    double radius, angle;
    if (!CZlEnt::ckRead(file) || !zlv4::skipCount(file) || !zlv4::readPt(file, c) || !zlv4::skipCount(file) || !zlv4::readVal(file, radius) ||
        !zlv4::readVal(file, angle))
        return 0;
    vc = c;
    r = radius;
    m_dAngle = angle;
    // The record has no field for this length, so it is set to zero instead of keeping whatever
    // the object held before.
    m_dExtLen = 0.0;
    CKObjZil::coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- older spline

namespace {

// The closing point is included in the total: 100 points plus closeWith give 101, written in both
// count words. A total above 65535 would not fit them and throws before any of the body is
// written.
void writeSplineBodyV4(plat::CFile* file, int n, const tagDVT2D* pts, const tagDVT2D* closeWith, BYTE closed) {
    const int total = n + (closeWith ? 1 : 0);
    if (total > 0xFFFF) throw plat::CFileException(plat::CFileException::genericException);
    writeU16(file, uint16_t(total));
    for (int i = 0; i < n; ++i)
        zlv4::writePt(file, pts[i]);
    if (closeWith) zlv4::writePt(file, *closeWith);
    writeU16(file, 1);
    // These last four bytes are what ckRead takes as its tail: the repeated count in bytes 0 and
    // 1, the closed mark in byte 2 and a zero in byte 3.
    writeU16(file, uint16_t(total));
    writeU8(file, closed);
    writeU8(file, 0);
}

} // namespace

void CZlSpline::ckWriteV4(plat::CFile* file, int n, const tagDVT2D* pts, int closing) {
    writeHeadV4(*this, file, kV4OptPoint);
    // The closing point is the first point of the whole spline, not pts[0], so a run taken from
    // the middle still ends at the true start. The closed mark is then written as 0, because the
    // repeated point already closes the curve.
    const tagDVT2D* first = closing && !m_pts.empty() ? &m_pts.front() : nullptr;
    writeSplineBodyV4(file, n, pts, first, closing ? 0 : m_byClose);
}

void CZlSpline::ckWriteSymbV4(plat::CFile* file, int n, const tagDVT2D* pts, int closing) {
    // Restores the flag word and symbol mark on every exit, including an exception from the
    // writer, so the reduced values exist only during the write.
    struct Keep {
        CZlEnt& e;
        WORD flags;
        BYTE symb;
        ~Keep() {
            e.m_wFlag = flags;
            e.m_bySymb = symb;
        }
    } keep{*this, m_wFlag, m_bySymb};
    // Only bit 0 is kept: flags of 0x0007 become 0x0001 for this record.
    m_wFlag &= WORD(1);
    m_bySymb = 0;
    ckWriteV4(file, n, pts, closing);
}

int CZlSpline::ckRead(plat::CFile* file) {
    if (!CZlEnt::ckRead(file)) return 0;
    std::vector<tagDVT2D> pts;
    if (!zlv4::readPtGroup(file, pts)) return 0;
    BYTE tail[4];
    if (!zlv4::skipCount(file) || !readExact(file, tail, 4)) return 0;
    // The old points are released only after the new ones and the tail have been read, so a short
    // record leaves them in place.
    _ckFreeMemory();
    m_pts = std::move(pts);
    // Only a mark of exactly 1 means closed; any other value gives 0. The repeated count in the
    // first two tail bytes is not compared with the number of points read.
    m_byClose = tail[2] == 1 ? 1 : 0;
    coInvalidate();
    return 1;
}
