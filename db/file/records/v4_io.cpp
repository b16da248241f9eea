// Shared parts of the oldest entity layout: font groups, strings, geometry parts, the
// composite outline.

#include "db/file/records/v4_io.h"

#include "db/core/str_field.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "db/text/font.h"

#include <memory>
#include <vector>

using namespace zlrec;

namespace zlv4 {

// Writes and reads the groups that make up the oldest entity records: point groups, font fields,
// strings, curve geometry and outlines of typed pieces. Nothing in the stream names a field, so
// each writer and its reader must keep the same order and widths. The readers check every group
// and return false on a short one, and the caller's points, string, geometry or outline change
// only once the whole group has been read. The outline functions put a code before each piece and
// pass its geometry to the matching writeGeom or readGeom overload; CZlSubGrp::ckWrite and ckRead
// are the entry points to them.
bool readPtGroup(plat::CFile* f, std::vector<tagDVT2D>& pts) {
    uint16_t n;
    if (!readU16(f, n) || uint64_t(n) * 16 > bytesLeft(f)) return false;
    std::vector<tagDVT2D> read(n);
    for (tagDVT2D& p : read)
        if (!readPt(f, p)) return false;
    pts = std::move(read);
    return true;
}

// ---------------------------------------------------------------- font groups

void writeFontDir(plat::CFile* f, const _CZlFont& font) {
    writePt(f, font.m_vtDir);
}

void writeFontVals(plat::CFile* f, const _CZlFont& font) {
    // The order is the file format: readFontVals maps v[0] to v[6] back to the same members, with
    // the Y offset ahead of the X offset.
    for (double v : {font.m_dHeight, font.m_dWidth, font.m_dLinePitch, font.m_dCharPitch, font.m_dSlant,
                     font.m_dRefOffY, font.m_dRefOffX})
        writeF64(f, v);
}

// Only the low byte of m_iFont goes into the record, so an index of 300 is stored as 44. n may be
// 4 at most, the size of b; with 3 the underline byte is left out.
void writeFontBytes(plat::CFile* f, const _CZlFont& font, int n) {
    const BYTE b[4] = {BYTE(font.m_iFont & 0xFF), font.m_byPlace, font.m_byFlags, font.m_byUnderline};
    f->Write(b, UINT(n));
}

// A length within the tolerance leaves the vector exactly as read, so rounding does not shift it
// on each load. Otherwise it is scaled: (3, 4) has length 5 and becomes (0.6, 0.8). The test for l
// > 0 keeps a zero vector from being divided by zero.
void normaliseFontDir(_CZlFont& font) {
    tagDVT2D& d = font.m_vtDir;
    const double l = std::hypot(d.x, d.y);
    if (l >= 0.999999 && l <= 1.000001) return;
    if (l > 0.0) d = {d.x / l, d.y / l};
    else d = {1.0, 0.0};
}

bool readFontDir(plat::CFile* f, _CZlFont& font) {
    if (!readPt(f, font.m_vtDir)) return false;
    normaliseFontDir(font);
    return true;
}

bool readFontVals(plat::CFile* f, _CZlFont& font) {
    // All seven values are collected before the first one is assigned, so a short or non-finite
    // group leaves the font as it was.
    double v[7];
    for (double& x : v)
        if (!readVal(f, x)) return false;
    font.m_dHeight = v[0];
    font.m_dWidth = v[1];
    font.m_dLinePitch = v[2];
    font.m_dCharPitch = v[3];
    font.m_dSlant = v[4];
    font.m_dRefOffY = v[5];
    font.m_dRefOffX = v[6];
    return true;
}

bool readFontBytes(plat::CFile* f, _CZlFont& font, int n) {
    BYTE b[4] = {};
    if (!readExact(f, b, uint64_t(n))) return false;
    // Both font members receive the same stored byte, so m_iFont comes back in the range 0 to 255.
    font.m_byOldFont = b[0];
    font.m_iFont = b[0];
    font.m_byPlace = b[1];
    font.m_byFlags = b[2];
    // A three-byte group carries no underline byte; the member then keeps its value instead of
    // taking the zero from b.
    if (n > 3) font.m_byUnderline = b[3];
    return true;
}

// ---------------------------------------------------------------- strings

void writeStr(plat::CFile* f, const QString& s) {
    muWriteStr(f, s, kFieldRevision, 1);
}

bool readStr(plat::CFile* f, QString& s) {
    // The temporary keeps s unchanged when the read fails.
    QString t;
    if (!muReadStr(f, t, kFieldRevision, 1)) return false;
    s = t;
    return true;
}

// ---------------------------------------------------------------- geometry parts

void writeGeom(plat::CFile* f, const tagZlLINE& g) {
    writeU16(f, 2);
    writePt(f, g.vt[0]);
    writePt(f, g.vt[1]);
}

void writeGeom(plat::CFile* f, const tagZlCIRC& g) {
    writeU16(f, 1);
    writePt(f, g.vc);
    writeU16(f, 1);
    writeF64(f, g.r);
}

// Each count gives the number of items in its group, not bytes. An arc takes 48 bytes of points, 8
// of radius, 4 of direction and three 2-byte counts, 66 in all.
void writeGeom(plat::CFile* f, const tagZlARC& g) {
    writeU16(f, 3);
    for (const tagDVT2D& p : g.vt)
        writePt(f, p);
    writeU16(f, 1);
    writeF64(f, g.r);
    writeU16(f, 1);
    writeU32(f, uint32_t(g.dir));
}

void writeGeom(plat::CFile* f, const tagZlOVAL& g) {
    writeU16(f, 1);
    writePt(f, g.vc);
    writeU16(f, 3);
    writeF64(f, g.a);
    writeF64(f, g.b);
    writeF64(f, g.angle);
}

void writeGeom(plat::CFile* f, const tagZlEARC& g) {
    writeU16(f, 3);
    for (const tagDVT2D& p : g.vt)
        writePt(f, p);
    writeU16(f, 3);
    writeF64(f, g.a);
    writeF64(f, g.b);
    writeF64(f, g.angle);
    writeU16(f, 1);
    writeU32(f, uint32_t(g.dir));
}

bool readGeom(plat::CFile* f, tagZlLINE& g) {
    // Filling a local first means a failed read leaves g with its former geometry; the other
    // readGeom overloads do the same.
    tagZlLINE r;
    if (!skipCount(f) || !readPt(f, r.vt[0]) || !readPt(f, r.vt[1])) return false;
    g = r;
    return true;
}

bool readGeom(plat::CFile* f, tagZlCIRC& g) {
    tagZlCIRC r;
    if (!skipCount(f) || !readPt(f, r.vc) || !skipCount(f) || !readVal(f, r.r)) return false;
    g = r;
    return true;
}

bool readGeom(plat::CFile* f, tagZlARC& g) {
    tagZlARC r;
    uint32_t dir;
    if (!skipCount(f) || !readPt(f, r.vt[0]) || !readPt(f, r.vt[1]) || !readPt(f, r.vt[2]) || !skipCount(f) ||
        !readVal(f, r.r) || !skipCount(f) || !readU32(f, dir))
        return false;
    // Only the lowest bit of the direction word counts, so -1, stored as 0xFFFFFFFF, is read as 1
    // and a 2 is read as 0.
    r.dir = int32_t(dir & 1);
    g = r;
    return true;
}

bool readGeom(plat::CFile* f, tagZlOVAL& g) {
    tagZlOVAL r;
    if (!skipCount(f) || !readPt(f, r.vc) || !skipCount(f) || !readVal(f, r.a) || !readVal(f, r.b) ||
        !readVal(f, r.angle))
        return false;
    g = r;
    return true;
}

bool readGeom(plat::CFile* f, tagZlEARC& g) {
    tagZlEARC r;
    uint32_t dir;
    if (!skipCount(f) || !readPt(f, r.vt[0]) || !readPt(f, r.vt[1]) || !readPt(f, r.vt[2]) || !skipCount(f) ||
        !readVal(f, r.a) || !readVal(f, r.b) || !readVal(f, r.angle) || !skipCount(f) || !readU32(f, dir))
        return false;
    r.dir = int32_t(dir & 1);
    g = r;
    return true;
}

// ---------------------------------------------------------------- composite outline

namespace {

// These values are written to the file as piece codes and compared with the low byte of ckType(),
// so they cannot be renumbered.
constexpr int kV4PieceLine = 1, kV4PieceCirc = 3, kV4PieceArc = 4, kV4PieceOval = 5, kV4PieceEarc = 6;

// Zero words after a piece's part: two after a line, one after a circle or an oval.
int v4PieceZeroWords(int code) {
    return code == kV4PieceLine ? 2 : (code == kV4PieceCirc || code == kV4PieceOval) ? 1 : 0;
}

// The type code alone decides the unchecked downcast, so it has to agree with the real class of p.
// The outer cast to the geometry base selects the writeGeom overload.
void writeV4Piece(plat::CFile* f, CZlSubEnt* p) {
    const int code = p->ckType() & 0xFF;
    switch (code) {
    case kV4PieceLine:
        writeGeom(f, static_cast<const tagZlLINE&>(*static_cast<CZlSubLine*>(p)));
        break;
    case kV4PieceCirc:
        writeGeom(f, static_cast<const tagZlCIRC&>(*static_cast<CZlSubCirc*>(p)));
        break;
    case kV4PieceArc:
        writeGeom(f, static_cast<const tagZlARC&>(*static_cast<CZlSubArc*>(p)));
        break;
    case kV4PieceOval:
        writeGeom(f, static_cast<const tagZlOVAL&>(*static_cast<CZlSubOval*>(p)));
        break;
    case kV4PieceEarc:
        writeGeom(f, static_cast<const tagZlEARC&>(*static_cast<CZlSubEarc*>(p)));
        break;
    default:
        // A piece the layout has no part for (NURBS pieces are turned into arcs before).
        throw plat::CFileException(plat::CFileException::genericException);
    }
    for (int i = v4PieceZeroWords(code); i > 0; --i)
        writeU32(f, 0);
}

template <class Piece, class Rec> CZlSubEnt* readV4PieceAs(plat::CFile* f) {
    auto p = std::make_unique<Piece>();
    // When the geometry fails, the unique_ptr deletes the half-read piece; on success release()
    // hands ownership to the caller.
    if (!readGeom(f, static_cast<Rec&>(*p))) return nullptr;
    // The geometry was written straight into the base record, past the piece's own methods, so the
    // piece has to be told that it changed.
    p->coInvalidate();
    return p.release();
}

// Returns a piece the caller owns, or null. An unknown code carries no length to skip by, so it
// ends the reading of the whole outline.
CZlSubEnt* readV4Piece(plat::CFile* f, int code) {
    CZlSubEnt* p = nullptr;
    switch (code) {
    case kV4PieceLine:
        p = readV4PieceAs<CZlSubLine, tagZlLINE>(f);
        break;
    case kV4PieceCirc:
        p = readV4PieceAs<CZlSubCirc, tagZlCIRC>(f);
        break;
    case kV4PieceArc:
        p = readV4PieceAs<CZlSubArc, tagZlARC>(f);
        break;
    case kV4PieceOval:
        p = readV4PieceAs<CZlSubOval, tagZlOVAL>(f);
        break;
    case kV4PieceEarc:
        p = readV4PieceAs<CZlSubEarc, tagZlEARC>(f);
        break;
    default:
        return nullptr;
    }
    // The count comes from the same function the writer uses: a line is followed by 2 words, so 8
    // bytes are skipped. Missing them would make the next piece code start inside the padding.
    if (p && !skipBytes(f, 4 * v4PieceZeroWords(code))) {
        p->ckDel();
        return nullptr;
    }
    return p;
}

constexpr int kTypePaintV4 = 26;

// Whether the chains of the pieces can be worked out (on copies: the analysis reorders and
// drops pieces).
bool v4ChainsClose(const CZlSubGrp& grp) {
    CZlSubGrp copy;
    for (int i = 0; i < grp.ckGetCn(); ++i) {
        // Every slot must hold a piece here, since the pointer is used without a test; readSubGrp
        // fills the group without gaps before calling.
        auto* dup = static_cast<CZlSubEnt*>(grp.ckGetObj(i)->ckDup(nullptr));
        if (!dup) throw plat::CMemoryException();
        copy.ckSetEx(USHORT(i), dup);
    }
    return copy.ckCheckChain(nullptr) >= 0;
}

} // namespace

void writeSubGrp(plat::CFile* f, CZlSubGrp& grp) {
    // Empty slots are left out of the count, because the loop below writes nothing for them. Slots
    // of line, null, arc give a count of 2. The limit is checked before the first byte of the
    // outline goes out.
    int n = 0;
    for (int i = 0; i < grp.ckGetCn(); ++i)
        if (grp.ckGetObj(i)) ++n;
    if (n > 0xFFFF) throw plat::CFileException(plat::CFileException::genericException);
    writeU16(f, uint16_t(n));
    for (int i = 0; i < grp.ckGetCn(); ++i) {
        CZlSubEnt* p = grp.ckGetObj(i);
        if (!p) continue;
        writeU8(f, uint8_t(p->ckType() & 0xFF));
        writeV4Piece(f, p);
    }
}

bool readSubGrp(plat::CFile* f, CZlSubGrp& grp, int ownerType) {
    uint16_t n;
    // Every piece takes at least its one code byte, so a count above the bytes left cannot be
    // genuine and is refused before memory is reserved for it.
    if (!readU16(f, n) || n > bytesLeft(f)) return false;
    std::vector<CZlSubEnt*> pieces;
    // Deletes the pieces still in the vector on every way out. It holds a reference, so it also
    // covers pieces added after it was built.
    struct Owner {
        std::vector<CZlSubEnt*>& v;
        ~Owner() {
            for (CZlSubEnt* p : v)
                if (p) p->ckDel();
        }
    } owner{pieces};
    pieces.reserve(n);
    for (int i = 0; i < n; ++i) {
        uint8_t code;
        if (!readU8(f, code)) return false;
        CZlSubEnt* p = readV4Piece(f, code);
        if (!p) return false;
        pieces.push_back(p);
    }
    // The group is emptied only now that all pieces are in memory, and its flags are carried
    // across the call so that reading an outline does not alter them.
    const WORD flags = grp.m_wFlags;
    grp.ckEmpty();
    grp.m_wFlags = flags;
    for (size_t i = 0; i < pieces.size(); ++i) {
        grp.ckSetEx(USHORT(i), pieces[i]);
        // The group now holds the piece; clearing the slot keeps Owner from deleting it as well.
        pieces[i] = nullptr;
    }
    // A paint whose chain of lines stays open is closed by a line from the first start to
    // the last end.
    const int cn = grp.ckGetCn();
    if (ownerType == kTypePaintV4 && cn > 0) {
        CZlSubEnt* first = grp.ckGetObj(0);
        CZlSubEnt* last = grp.ckGetObj(cn - 1);
        // Only the first and last pieces have to be lines; those between may be of other kinds.
        // The type tests come first because the chain check copies the whole group.
        if ((first->ckType() & 0xFF) == kV4PieceLine && (last->ckType() & 0xFF) == kV4PieceLine &&
            !v4ChainsClose(grp)) {
            const tagDVT2D s = static_cast<tagZlLINE&>(*static_cast<CZlSubLine*>(first)).vt[0];
            const tagDVT2D e = static_cast<tagZlLINE&>(*static_cast<CZlSubLine*>(last)).vt[1];
            // Lines (0,0)-(10,0) and (10,0)-(10,5) give s = (0,0) and e = (10,5), about 11.18
            // apart, so a third line is added at index 2. Ends within 1e-6 of each other get none,
            // which avoids a line of practically no length.
            if (std::hypot(s.x - e.x, s.y - e.y) > 1e-6) grp.ckStackLine(USHORT(cn), s, e, 0);
        }
    }
    return true;
}

} // namespace zlv4

// The oldest layout's composite curve.
void CZlSubGrp::ckWrite(plat::CFile* file) {
    zlv4::writeSubGrp(file, *this);
}

int CZlSubGrp::ckRead(plat::CFile* file, int ownerType) {
    return zlv4::readSubGrp(file, *this, ownerType) ? 1 : 0;
}
