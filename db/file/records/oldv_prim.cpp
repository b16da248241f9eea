// Old-version bodies of the primitive curves, the point, the hole, the spline and the composite
// curve, with the shared parts of oldv_io.h.

#include "db/file/records/oldv_io.h"
#include "db/file/records/records.h"

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "db/core/spline.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace zlrec;

namespace zloldv {

void writeLen(plat::CFile* f, uint64_t n) {
    // Tested before the cast, which would wrap: 65536 would go out as 0. The composite curve also
    // uses this function for its piece count, so the same limit holds there.
    if (n > 0xFFFF) throw plat::CFileException(plat::CFileException::genericException);
    writeU16(f, uint16_t(n));
}

namespace {

bool readDir(plat::CFile* f, int32_t& dir) {
    uint8_t b;
    if (!readU8(f, b)) return false;
    dir = b == 1 ? 1 : 0;
    return true;
}

} // namespace

// Lines, circles and ovals are stored as in the current layout; arcs keep a direction byte.
void writeGeom(plat::CFile* f, const tagZlLINE& g) { zlWriteGeomZil(f, g); }
void writeGeom(plat::CFile* f, const tagZlCIRC& g) { zlWriteGeomZil(f, g); }
// Three points, the radius and the direction byte give 48 + 8 + 1 = 57 bytes, which must stay
// equal to kArcLen, because the entity writer announces that length beforehand.
void writeGeom(plat::CFile* f, const tagZlARC& g) {
    for (const tagDVT2D& p : g.vt)
        writePt(f, p);
    writeF64(f, g.r);
    writeU8(f, uint8_t(g.dir & 0xFF));
}
void writeGeom(plat::CFile* f, const tagZlOVAL& g) { zlWriteGeomZil(f, g); }
// Three points, three reals and the direction byte give 48 + 24 + 1 = 73 bytes, the value of
// kEarcLen.
void writeGeom(plat::CFile* f, const tagZlEARC& g) {
    for (const tagDVT2D& p : g.vt)
        writePt(f, p);
    writeF64(f, g.a);
    writeF64(f, g.b);
    writeF64(f, g.angle);
    writeU8(f, uint8_t(g.dir & 0xFF));
}

// As in the other readers below, the record is filled in a local copy and assigned at the end, so
// a failed read leaves g as it was.
bool readGeom(plat::CFile* f, tagZlLINE& g) {
    tagZlLINE r;
    if (!readPt(f, r.vt[0]) || !readPt(f, r.vt[1])) return false;
    g = r;
    return true;
}
bool readGeom(plat::CFile* f, tagZlCIRC& g) {
    tagZlCIRC r;
    if (!readPt(f, r.vc) || !readVal(f, r.r)) return false;
    g = r;
    return true;
}
bool readGeom(plat::CFile* f, tagZlARC& g) {
    tagZlARC r;
    for (tagDVT2D& p : r.vt)
        if (!readPt(f, p)) return false;
    if (!readVal(f, r.r) || !readDir(f, r.dir)) return false;
    g = r;
    return true;
}
bool readGeom(plat::CFile* f, tagZlOVAL& g) {
    tagZlOVAL r;
    if (!readPt(f, r.vc) || !readVal(f, r.a) || !readVal(f, r.b) || !readVal(f, r.angle)) return false;
    g = r;
    return true;
}
bool readGeom(plat::CFile* f, tagZlEARC& g) {
    tagZlEARC r;
    for (tagDVT2D& p : r.vt)
        if (!readPt(f, p)) return false;
    if (!readVal(f, r.a) || !readVal(f, r.b) || !readVal(f, r.angle) || !readDir(f, r.dir)) return false;
    g = r;
    return true;
}

} // namespace zloldv

namespace {

// The callers pass the same object twice, as entity and as its geometry record. The invalidation
// comes after the new geometry is in place and is skipped when the read fails.
template <class Rec> int readOldVGeom(CZlEnt& e, Rec& g, plat::CFile* file) {
    if (!zloldv::readGeom(file, g)) return 0;
    e.CKObjZil::coInvalidate();
    return 1;
}

// len is written first and not measured, unlike in writeBody, so it must equal the bytes that
// writeGeom puts out for Rec.
template <class Rec> void writeOldVGeom(const Rec& g, plat::CFile* file, int len) {
    zloldv::writeLen(file, uint64_t(len));
    zloldv::writeGeom(file, g);
}

// Keeps the flag word and the symbol mark of an entity written as a symbol member.
class OldVMemberScope {
public:
    explicit OldVMemberScope(CZlEnt& e) : m_e(e), m_flags(e.m_wFlag), m_symb(e.m_bySymb) {
        // Only bit 0 of the flag word stays visible while the scope lives: 0x0013 becomes 0x0001.
        e.m_wFlag &= WORD(1);
        e.m_bySymb = 0;
    }
    // Restoring in the destructor also covers a write that throws, for example from writeLen.
    ~OldVMemberScope() {
        m_e.m_wFlag = m_flags;
        m_e.m_bySymb = m_symb;
    }
    // A copy would restore the entity a second time, possibly over later changes.
    OldVMemberScope(const OldVMemberScope&) = delete;
    OldVMemberScope& operator=(const OldVMemberScope&) = delete;

private:
    CZlEnt& m_e;
    WORD m_flags;
    BYTE m_symb;
};

// Tolerance per coordinate, not a distance: both x and y must differ by less than this for two
// points to count as one.
constexpr double kOldVSameSplinePt = 1e-6;

// Old piece codes: the piece's type code minus 1.
constexpr int kOldVPieceLine = 0;
// Code 1 has no constant: the reader passes over it and the writer raises an exception.
constexpr int kOldVPieceCirc = 2;
constexpr int kOldVPieceArc = 3;
constexpr int kOldVPieceOval = 4;
constexpr int kOldVPieceEarc = 5;

// Returns a piece the caller must take over, or null when the record is short or not finite; in
// that case the unique_ptr frees the piece.
template <class Piece, class Rec> CZlSubEnt* readOldVPiece(plat::CFile* f) {
    auto p = std::make_unique<Piece>();
    if (!zloldv::readGeom(f, static_cast<Rec&>(*p))) return nullptr;
    p->coInvalidate();
    return p.release();
}

// The downcast is unchecked, so Piece must match the code; the switch in CZlSubGrp::ckWriteOldV
// pairs them.
template <class Piece, class Rec> void writeOldVPiece(plat::CFile* f, int code, CZlSubEnt* p) {
    writeU8(f, uint8_t(code));
    zloldv::writeGeom(f, static_cast<const Rec&>(*static_cast<Piece*>(p)));
}

} // namespace

// ---------------------------------------------------------------- primitive curves

int CZlLine::ckReadOldV(plat::CFile* file, CZlEntGrp*) {
    return readOldVGeom<tagZlLINE>(*this, *this, file);
}
void CZlLine::ckWriteOldV(plat::CFile* file, CZlEntGrp*) {
    writeOldVGeom<tagZlLINE>(*this, file, zloldv::kLineLen);
}

int CZlCirc::ckReadOldV(plat::CFile* file, CZlEntGrp*) {
    return readOldVGeom<tagZlCIRC>(*this, *this, file);
}
void CZlCirc::ckWriteOldV(plat::CFile* file, CZlEntGrp*) {
    writeOldVGeom<tagZlCIRC>(*this, file, zloldv::kCircLen);
}

int CZlArc::ckReadOldV(plat::CFile* file, CZlEntGrp*) {
    return readOldVGeom<tagZlARC>(*this, *this, file);
}
void CZlArc::ckWriteOldV(plat::CFile* file, CZlEntGrp*) {
    writeOldVGeom<tagZlARC>(*this, file, zloldv::kArcLen);
}

int CZlOval::ckReadOldV(plat::CFile* file, CZlEntGrp*) {
    return readOldVGeom<tagZlOVAL>(*this, *this, file);
}
void CZlOval::ckWriteOldV(plat::CFile* file, CZlEntGrp*) {
    writeOldVGeom<tagZlOVAL>(*this, file, zloldv::kOvalLen);
}

int CZlEarc::ckReadOldV(plat::CFile* file, CZlEntGrp*) {
    return readOldVGeom<tagZlEARC>(*this, *this, file);
}
void CZlEarc::ckWriteOldV(plat::CFile* file, CZlEntGrp*) {
    writeOldVGeom<tagZlEARC>(*this, file, zloldv::kEarcLen);
}

// ---------------------------------------------------------------- point and hole

int CZlPoint::ckReadOldV(plat::CFile* file, CZlEntGrp*) {
    tagDVT2D p;
    if (!zloldv::readPt(file, p)) return 0;
    vt = p;
    // The old body holds only the position, so the shape is set to a fixed value instead of
    // keeping what the object had before.
    byShape = 1;
    CKObjZil::coInvalidate();
    return 1;
}
void CZlPoint::ckWriteOldV(plat::CFile* file, CZlEntGrp*) {
    zloldv::writeLen(file, 16);
    zloldv::writePt(file, vt);
}

int CZlHole::ckReadOldV(plat::CFile* file, CZlEntGrp*) {
    tagDVT2D c;
    double radius, angle;
    if (!zloldv::readPt(file, c) || !zloldv::readVal(file, radius) || !zloldv::readVal(file, angle)) return 0;
    vc = c;
    r = radius;
    m_dAngle = angle;
    // The old body has no extension length; resetting it keeps a value from before the read out of
    // the result.
    m_dExtLen = 0.0;
    CKObjZil::coInvalidate();
    return 1;
}
void CZlHole::ckWriteOldV(plat::CFile* file, CZlEntGrp*) {
    zloldv::writeLen(file, 32);
    zloldv::writePt(file, vc);
    writeF64(file, r);
    writeF64(file, m_dAngle);
}

// Returns 1 for a hole, 0 for a short or bad body and 2 when the radius or the second real is
// practically zero. With 2 the hole is unchanged and only the first 32 bytes are consumed, so the
// caller must not assume the file stands at the end of the body.
int CZlHole::ckReadOldV2(plat::CFile* file, CZlEntGrp*) {
    constexpr double kTiny = 1e-6;
    tagDVT2D c;
    double radius, second;
    if (!zloldv::readPt(file, c) || !zloldv::readVal(file, radius) || !readF64(file, second)) return 0;
    // The negated comparisons matter for the second real, which is read without a finite check:
    // NaN fails every comparison and so gives 2 as well.
    if (!(std::fabs(radius) >= kTiny) || !(std::fabs(second) >= kTiny)) return 2;
    // Two blocks, each with a u16 length in front, are skipped. The length is compared with the
    // bytes left because the seek itself is not checked here.
    for (int i = 0; i < 2; ++i) {
        uint16_t n;
        if (!readU16(file, n) || n > bytesLeft(file)) return 0;
        file->Seek(n, plat::CFile::current);
    }
    uint8_t colourSw;
    double skipped;
    uint16_t word, pen, colour;
    if (!readU8(file, colourSw) || !readF64(file, skipped) || !readU16(file, word) || !readU16(file, pen) ||
        !readU16(file, colour))
        return 0;
    vc = c;
    r = radius;
    m_dAngle = 0.0;
    m_dExtLen = 0.0;
    // Pen and colour apply only when the switch byte is 0; otherwise the hole keeps its own. The
    // low four bits of the pen plus 1 give 1 to 16, so 0x13 becomes pen 4.
    if (colourSw == 0) {
        m_mcColor2.setIndexCvt(colour & 0xF);
        m_byPen2 = BYTE((pen & 0xF) + 1);
    }
    CKObjZil::coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- spline

int CZlSpline::ckReadOldV(plat::CFile* file, CZlEntGrp*) {
    uint8_t closed;
    uint16_t n;
    // The size is tested before the vector is allocated, so a count of 1000 is refused unless
    // 16000 bytes are left.
    if (!readU8(file, closed) || !readU16(file, n) || uint64_t(n) * 16 > bytesLeft(file)) return 0;
    std::vector<tagDVT2D> pts(n);
    for (tagDVT2D& p : pts)
        if (!zloldv::readPt(file, p)) return 0;
    std::vector<tagDVT2D> kept;
    kept.reserve(pts.size());
    for (const tagDVT2D& p : pts) {
        // Compares with the last kept point, not the last one read, so small steps add up: x
        // values 0, 0.6e-6 and 1.2e-6 with equal y keep the first and the third.
        if (!kept.empty() && std::fabs(p.x - kept.back().x) < kOldVSameSplinePt &&
            std::fabs(p.y - kept.back().y) < kOldVSameSplinePt)
            continue;
        kept.push_back(p);
    }
    // Counted after the duplicates are gone: many equal points fail too, and the spline keeps its
    // former points.
    if (kept.size() < 2) return 0;
    // A spline marked closed is opened when fewer than three points remain.
    ckSetPoints(int(kept.size()), kept.data(), kept.size() >= 3 && closed == 1);
    return 1;
}

// Splines are written in old-version form only through ckWriteSepOldV.
void CZlSpline::ckWriteOldV(plat::CFile*, CZlEntGrp*) {}

// n includes the closing point. With closing set and n = 5, four points come from pts and the
// fifth is the spline's own first point, or pts[0] if it has none; the body is 83 bytes and is
// marked open.
void CZlSpline::ckWriteSepOldV(plat::CFile* file, int n, const tagDVT2D* pts, int closing) {
    if (n < 0 || (closing && n < 1)) throw plat::CFileException(plat::CFileException::genericException);
    // This check also bounds n to 4095, since 16 * 4096 + 3 exceeds 65535, so the u16 count below
    // loses nothing.
    zloldv::writeLen(file, 16 * uint64_t(n) + 3);
    writeU8(file, closing ? 0 : m_byClose);
    writeU16(file, uint16_t(n));
    const int own = closing ? n - 1 : n;
    for (int i = 0; i < own; ++i)
        zloldv::writePt(file, pts[i]);
    if (closing) zloldv::writePt(file, m_pts.empty() ? pts[0] : m_pts.front());
}

void CZlSpline::ckWriteSymbSepOldV(plat::CFile* file, int n, const tagDVT2D* pts, int closing) {
    OldVMemberScope member(*this);
    ckWriteSepOldV(file, n, pts, closing);
}

void CZlEnt::ckWriteSymbOldV(plat::CFile* file, CZlEntGrp* grp) {
    OldVMemberScope member(*this);
    ckWriteOldV(file, grp);
}

// ---------------------------------------------------------------- composite curve

int CZlSubGrp::ckReadOldV(plat::CFile* file, int) {
    uint16_t n;
    if (!readU16(file, n)) return 0;
    // Pieces are gathered here first, so a short body returns before ckEmpty and leaves the
    // present outline untouched.
    std::vector<std::unique_ptr<CZlSubEnt, CKObjZilDel>> pieces;
    for (int i = 0; i < n; ++i) {
        uint8_t code;
        if (!readU8(file, code)) return 0;
        CZlSubEnt* p = nullptr;
        switch (code) {
        case kOldVPieceLine: p = readOldVPiece<CZlSubLine, tagZlLINE>(file); break;
        case kOldVPieceCirc: p = readOldVPiece<CZlSubCirc, tagZlCIRC>(file); break;
        case kOldVPieceArc: p = readOldVPiece<CZlSubArc, tagZlARC>(file); break;
        case kOldVPieceOval: p = readOldVPiece<CZlSubOval, tagZlOVAL>(file); break;
        case kOldVPieceEarc: p = readOldVPiece<CZlSubEarc, tagZlEARC>(file); break;
        default: continue; // left out, no bytes
        }
        if (!p) return 0;
        pieces.emplace_back(p);
    }
    // The flag word belongs to the curve and not to the old body, so it is carried across ckEmpty.
    const WORD flags = m_wFlags;
    ckEmpty();
    m_wFlags = flags;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Indexes run without gaps over the pieces kept: codes 0, 1, 3 give a line at 0 and an arc
        // at 1. Ownership is released only after ckSetEx succeeds; until then the vector still
        // frees the piece.
        if (!ckSetEx(USHORT(i), pieces[i].get())) return 0;
        pieces[i].release();
    }
    return 1;
}

void CZlSubGrp::ckWriteOldV(plat::CFile* file, CZlEntGrp*) {
    constexpr int kFirstPieceType = 257;
    int n = 0;
    for (int i = 0; i < ckGetCn(); ++i)
        if (ckGetObj(i)) ++n;
    // This word is the number of pieces, not a byte length, and ckReadOldV reads it as such. Empty
    // slots are left out of the count just as the loop below skips them; the two must agree.
    zloldv::writeLen(file, uint64_t(n));
    for (int i = 0; i < ckGetCn(); ++i) {
        CZlSubEnt* p = ckGetObj(i);
        if (!p) continue;
        // Type 257 gives 0, a line, and 259 gives 2, a circle.
        const int code = p->ckType() - kFirstPieceType;
        switch (code) {
        case kOldVPieceLine: writeOldVPiece<CZlSubLine, tagZlLINE>(file, code, p); break;
        case kOldVPieceCirc: writeOldVPiece<CZlSubCirc, tagZlCIRC>(file, code, p); break;
        case kOldVPieceArc: writeOldVPiece<CZlSubArc, tagZlARC>(file, code, p); break;
        case kOldVPieceOval: writeOldVPiece<CZlSubOval, tagZlOVAL>(file, code, p); break;
        case kOldVPieceEarc: writeOldVPiece<CZlSubEarc, tagZlEARC>(file, code, p); break;
        // By now the count and earlier pieces are written. For a fill they are in the memory file
        // of writeBody, so the target file receives nothing of the body.
        default: throw plat::CFileException(plat::CFileException::genericException);
        }
    }
}
