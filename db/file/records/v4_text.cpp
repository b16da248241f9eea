// Oldest-layout records (revisions 1 to 3) of texts, leader lines, leader texts, balloons and
// markers: the font split into its direction, its seven values and its four bytes, each group
// after a u16 count.

#include "db/file/records/v4_io.h"
#include "db/text/atext.h"
#include "db/text/baln.h"
#include "db/text/baln2.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/marker.h"
#include "db/text/marker2.h"

#include <cmath>
#include <vector>

using namespace zlrec;

namespace {

// Each writer emits the common head and then, except for leader lines, the font direction with the
// points, the font values with the sizes, the font bytes with any small fields, and last the
// string. Readers take the fields in that same order into locals and assign the class's own
// members after the last read succeeds. Fields the record does not carry are then given fixed or
// derived values.
constexpr BYTE kV4OptText = 0x3C;
constexpr BYTE kV4OptLeaderLine = 0x1C;
constexpr int kTypeBaln2V4 = 56;
constexpr int kTypeMarker2V4 = 57;

// Takes over the option byte except for OPT_PROP and OPT_PPP, then runs the base writer by its
// qualified name so that the call does not come back to the derived ckWrite.
void writeHeadText(CZlEnt& e, plat::CFile* file, BYTE cls) {
    e.m_byOpt = BYTE((e.m_byOpt & (CZlEnt::OPT_PROP | CZlEnt::OPT_PPP)) | cls);
    e.CZlEnt::ckWrite(file);
}

// Second kinds of balloons and markers are written with the symbol mark 1.
class V4SecondKindMark {
public:
    // Has to be constructed before writeHeadText and stay alive through it. zlv4::writeRecord may
    // already have cleared the mark for a symbol member; setting it here, later, means a second
    // kind still goes out with 1.
    V4SecondKindMark(CZlEnt& e, int secondType) : m_e(e), m_symb(e.m_bySymb) {
        if (e.ckType() == secondType) e.m_bySymb = 1;
    }
    // Also runs when a write throws, so the entity gets its own mark back either way.
    ~V4SecondKindMark() { m_e.m_bySymb = m_symb; }
    V4SecondKindMark(const V4SecondKindMark&) = delete;
    V4SecondKindMark& operator=(const V4SecondKindMark&) = delete;

private:
    CZlEnt& m_e;
    BYTE m_symb;
};

void writeZerosV4(plat::CFile* file, int n) {
    for (int i = 0; i < n; ++i)
        writeU8(file, 0);
}

// A point group whose count the reader takes: the font direction, then count - 1 points of
// which the first want are kept (fewer fail the record).
bool v4ReadCountedPts(plat::CFile* file, _CZlFont& font, tagDVT2D* out, int want) {
    uint16_t n;
    // The count includes the font direction, so want 3 needs n of at least 4. The size test, at 16
    // bytes per entry, rejects a count that the rest of the file cannot hold.
    if (!readU16(file, n) || n < want + 1 || uint64_t(n) * 16 > bytesLeft(file)) return false;
    if (!zlv4::readFontDir(file, font)) return false;
    // Surplus points are read too, to leave the file at the next group: n = 6 with want 3 reads
    // five points and discards two.
    for (int i = 0; i < n - 1; ++i) {
        tagDVT2D p;
        if (!zlv4::readPt(file, p)) return false;
        if (i < want) out[i] = p;
    }
    return true;
}

// A zero or non-finite length yields {0, 0} instead of a division; (3, 4) has length 5 and yields
// (0.6, 0.8).
tagDVT2D v4UnitOrZero(const tagDVT2D& d) {
    const double l = std::hypot(d.x, d.y);
    return l > 0.0 && std::isfinite(l) ? tagDVT2D{d.x / l, d.y / l} : tagDVT2D{0.0, 0.0};
}

} // namespace

// ---------------------------------------------------------------- text

void CZlAText::ckWrite(plat::CFile* file) {
    writeHeadText(*this, file, kV4OptText);
    // The font direction counts as a point, hence 2 with the reference point.
    writeU16(file, 2);
    zlv4::writeFontDir(file, m_font);
    zlv4::writePt(file, m_vtRef);
    writeU16(file, 7);
    zlv4::writeFontVals(file, m_font);
    // This group is counted in units of four bytes: the four font bytes make 1.
    writeU16(file, 1);
    zlv4::writeFontBytes(file, m_font);
    zlv4::writeStr(file, m_str);
}

int CZlAText::ckRead(plat::CFile* file) {
    // Starts as a copy, so a failed read leaves m_font alone and anything the font reads do not
    // set keeps its present value.
    _CZlFont font = m_font;
    tagDVT2D ref;
    QString text;
    if (!CZlEnt::ckRead(file) || !zlv4::skipCount(file) || !zlv4::readFontDir(file, font) || !zlv4::readPt(file, ref) ||
        !zlv4::skipCount(file) || !zlv4::readFontVals(file, font) || !zlv4::skipCount(file) || !zlv4::readFontBytes(file, font) ||
        !zlv4::readStr(file, text))
        return 0;
    m_font = font;
    m_vtRef = ref;
    m_str = text;
    coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- leader line

void CZlLlin::ckWrite(plat::CFile* file) {
    writeHeadText(*this, file, kV4OptLeaderLine);
    const size_t n = std::min<size_t>(m_pts.size(), 0xFFFF);
    writeU16(file, uint16_t(n));
    for (size_t i = 0; i < n; ++i)
        zlv4::writePt(file, m_pts[i]);
    writeU16(file, 1);
    writeF64(file, m_dTermSize);
    // One four-byte unit: the point count again as u16, the terminator kind and a zero byte.
    writeU16(file, 1);
    writeU16(file, uint16_t(n));
    writeU8(file, m_byTermKind);
    writeU8(file, 0);
}

int CZlLlin::ckRead(plat::CFile* file) {
    if (!CZlEnt::ckRead(file)) return 0;
    std::vector<tagDVT2D> pts;
    if (!zlv4::readPtGroup(file, pts)) return 0;
    double size;
    BYTE tail[4];
    if (!zlv4::skipCount(file) || !zlv4::readVal(file, size) || !zlv4::skipCount(file) || !readExact(file, tail, 4)) return 0;
    m_pts = std::move(pts);
    m_dTermSize = size;
    // Bytes 0 and 1 hold the repeated point count, so the kind is at index 2 here, not at 0 as in
    // leader texts and balloons.
    m_byTermKind = tail[2];
    coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- leader text

void CZlLtext::ckWrite(plat::CFile* file) {
    writeHeadText(*this, file, kV4OptText);
    writeU16(file, 4);
    zlv4::writeFontDir(file, m_font);
    zlv4::writePt(file, m_vtTip);
    zlv4::writePt(file, m_vtKnee);
    zlv4::writePt(file, m_vtEnd);
    // Seven font values and the terminator size.
    writeU16(file, 8);
    zlv4::writeFontVals(file, m_font);
    writeF64(file, m_dTermSize);
    // Two units of four bytes: the font bytes, then the terminator kind, a 1 and two zeros.
    writeU16(file, 2);
    zlv4::writeFontBytes(file, m_font);
    writeU8(file, m_byTermKind);
    writeU8(file, 1);
    writeZerosV4(file, 2);
    zlv4::writeStr(file, m_str);
}

int CZlLtext::ckRead(plat::CFile* file) {
    if (!CZlEnt::ckRead(file)) return 0;
    _CZlFont font = m_font;
    tagDVT2D pts[3];
    double size;
    BYTE tail[4];
    QString text;
    if (!v4ReadCountedPts(file, font, pts, 3) || !zlv4::skipCount(file) || !zlv4::readFontVals(file, font) ||
        !zlv4::readVal(file, size) || !zlv4::skipCount(file) || !zlv4::readFontBytes(file, font) || !readExact(file, tail, 4) ||
        !zlv4::readStr(file, text))
        return 0;
    // The font runs along the shelf when that is where the stored direction points; else the
    // stored direction stays and the shelf end is moved onto it.
    const tagDVT2D shelf = v4UnitOrZero({pts[2].x - pts[1].x, pts[2].y - pts[1].y});
    const tagDVT2D stored = font.m_vtDir;
    // With knee (0, 0), end (3, 4) and stored direction (1, 0), the shelf direction is (0.6, 0.8),
    // so the end moves to (5, 0) and the length 5 is kept. A knee equal to the end gives length 0,
    // and the end stays in place.
    if (std::hypot(shelf.x - stored.x, shelf.y - stored.y) > 1e-6) {
        const double len = std::hypot(pts[2].x - pts[1].x, pts[2].y - pts[1].y);
        const tagDVT2D moved{pts[1].x + len * stored.x, pts[1].y + len * stored.y};
        // A result that is not finite is dropped and the end stays as read.
        if (zlv4::finite(moved)) pts[2] = moved;
    }
    // Both pitches are cleared after the font reads, so zero holds whatever the record contained.
    font.m_dLinePitch = 0.0;
    font.m_dCharPitch = 0.0;
    m_font = font;
    m_vtTip = pts[0];
    m_vtKnee = pts[1];
    m_vtEnd = pts[2];
    m_dTermSize = size;
    m_byTermKind = tail[0];
    m_str = text;
    coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- balloon

void CZlBaln::ckWrite(plat::CFile* file) {
    V4SecondKindMark mark(*this, kTypeBaln2V4);
    writeHeadText(*this, file, kV4OptText);
    writeU16(file, 3);
    zlv4::writeFontDir(file, m_font);
    zlv4::writePt(file, m_vtTip);
    zlv4::writePt(file, m_vtCentre);
    // Seven font values, the balloon size and the terminator size.
    writeU16(file, 9);
    zlv4::writeFontVals(file, m_font);
    writeF64(file, m_dSize);
    writeF64(file, m_dTermSize);
    writeU16(file, 2);
    zlv4::writeFontBytes(file, m_font);
    writeU8(file, m_byTermKind);
    writeZerosV4(file, 3);
    zlv4::writeStr(file, m_str);
}

int CZlBaln::ckRead(plat::CFile* file) {
    _CZlFont font = m_font;
    tagDVT2D tip, centre;
    double size, termSize;
    BYTE tail[4];
    QString text;
    if (!CZlEnt::ckRead(file) || !zlv4::skipCount(file) || !zlv4::readFontDir(file, font) || !zlv4::readPt(file, tip) ||
        !zlv4::readPt(file, centre) || !zlv4::skipCount(file) || !zlv4::readFontVals(file, font) || !zlv4::readVal(file, size) ||
        !zlv4::readVal(file, termSize) || !zlv4::skipCount(file) || !zlv4::readFontBytes(file, font) || !readExact(file, tail, 4) ||
        !zlv4::readStr(file, text))
        return 0;
    // The stored direction is read to keep the position in the file, then replaced: balloons come
    // in horizontal.
    font.m_vtDir = {1.0, 0.0};
    m_font = font;
    m_vtTip = tip;
    m_vtCentre = centre;
    // The record has one size, so both size members receive it.
    m_dSize = m_dSize2 = size;
    m_dTermSize = termSize;
    m_byTermKind = tail[0];
    // Kind and clip have no field in this record; they are reset so that no earlier values remain.
    m_byKind = 0;
    m_byClip = 0;
    m_str = text;
    coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- marker

void CZlMarker::ckWrite(plat::CFile* file) {
    V4SecondKindMark mark(*this, kTypeMarker2V4);
    writeHeadText(*this, file, kV4OptText);
    writeU16(file, 2);
    zlv4::writeFontDir(file, m_font);
    zlv4::writePt(file, m_vtPos);
    // Seven font values and the marker size; there is no terminator size as in a balloon.
    writeU16(file, 8);
    zlv4::writeFontVals(file, m_font);
    writeF64(file, m_dSize);
    // Only the four font bytes, without the extra four that balloons add, so ckRead goes straight
    // on to the string.
    writeU16(file, 1);
    zlv4::writeFontBytes(file, m_font);
    zlv4::writeStr(file, m_str);
}

int CZlMarker::ckRead(plat::CFile* file) {
    _CZlFont font = m_font;
    tagDVT2D pos;
    double size;
    QString text;
    if (!CZlEnt::ckRead(file) || !zlv4::skipCount(file) || !zlv4::readFontDir(file, font) || !zlv4::readPt(file, pos) ||
        !zlv4::skipCount(file) || !zlv4::readFontVals(file, font) || !zlv4::readVal(file, size) || !zlv4::skipCount(file) ||
        !zlv4::readFontBytes(file, font) || !zlv4::readStr(file, text))
        return 0;
    // As for balloons, the direction from the file is replaced by the horizontal one, and below
    // the single size fills both members.
    font.m_vtDir = {1.0, 0.0};
    m_font = font;
    m_vtPos = pos;
    m_dSize = m_dSize2 = size;
    m_byKind = 0;
    m_byClip = 0;
    m_str = text;
    coInvalidate();
    return 1;
}
