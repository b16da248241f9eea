// Entity records of the leader kinds: leader lines, leader texts, balloons and markers (the
// two-row kinds share the records of their base). Every field is a checked read; a reader
// takes the record into the entity only when all of it arrived.

#include "db/file/records/rec_io.h"
#include "db/text/baln.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/marker.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace zlrec;

namespace {

// Class values of the content-flag byte.
constexpr BYTE kOptLeaderLine = 0x1C;
constexpr BYTE kOptLeaderText = 0x3C;
// Special switches of the string fields.
constexpr int kLeaderTextSpecial = 1;
constexpr int kMarkSpecial = 0;
// First revisions of the outline width and shape code, of the shape clip, of the block-layout
// switch and of the leader text's own reference offsets.
constexpr int kRevMarkWidth = 9;
constexpr int kRevMarkClip = 18;
constexpr int kRevLeaderMLA = 14;
constexpr int kRevLeaderOffsets = 20;

bool readLeaderPt(plat::CFile* file, tagDVT2D& pt) {
    return readF64(file, pt.x) && readF64(file, pt.y) && std::isfinite(pt.x) && std::isfinite(pt.y);
}

bool readLeaderReal(plat::CFile* file, double& v) {
    return readF64(file, v) && std::isfinite(v);
}

void writeLeaderPt(plat::CFile* file, const tagDVT2D& pt) {
    writeF64(file, pt.x);
    writeF64(file, pt.y);
}

void writeZeros(plat::CFile* file, int n) {
    for (int i = 0; i < n; ++i)
        writeU8(file, 0);
}

// The outline fields of balloons and markers after the height: the width and shape code from
// revision 9, the shape clip from 18.
struct MarkFields {
    double size = 0.0;
    double size2 = 0.0;
    BYTE kind = 0;
    BYTE clip = 0;

    void write(plat::CFile* file, int version) const {
        if (version >= kRevMarkWidth) {
            writeF64(file, size2);
            writeU8(file, kind);
        }
        if (version >= kRevMarkClip) writeU8(file, clip);
    }
    // Older records: the width from the height, shape code and clip 0.
    bool read(plat::CFile* file, int version) {
        size2 = size;
        kind = 0;
        clip = 0;
        if (version >= kRevMarkWidth && !(readLeaderReal(file, size2) && readU8(file, kind))) return false;
        if (version >= kRevMarkClip && !readU8(file, clip)) return false;
        return true;
    }
};

// The shelf end moved onto the font direction at the same distance from the knee when the
// shelf, read left to right, runs elsewhere.
tagDVT2D shelfAlongFont(const tagDVT2D& knee, const tagDVT2D& end, const tagDVT2D& dir) {
    const double dx = end.x - knee.x, dy = end.y - knee.y;
    const double len = std::hypot(dx, dy);
    if (!(len > 0) || !std::isfinite(len)) return end;
    double ux = dx / len, uy = dy / len;
    if (std::fabs(ux) < 1e-6) {
        ux = std::fabs(ux);
        uy = std::fabs(uy);
    } else if (ux < 0) {
        ux = -ux;
        uy = -uy;
    }
    if (std::fabs(ux - dir.x) <= 1e-6 && std::fabs(uy - dir.y) <= 1e-6) return end;
    const tagDVT2D moved{knee.x + len * dir.x, knee.y + len * dir.y};
    // At the edge of the doubles the turned end may not exist: the record's end stays.
    return std::isfinite(moved.x) && std::isfinite(moved.y) ? moved : end;
}

// The outline fields of a balloon or marker and its horizontal text taken from a record.
template <class T> void takeMarkFields(T& ent, const MarkFields& mark) {
    ent.m_dSize = mark.size;
    ent.m_dSize2 = mark.size2;
    ent.m_byKind = mark.kind;
    ent.m_byClip = mark.clip;
    ent.m_font.m_vtDir = {1.0, 0.0};
}

// Puts the font's reference offsets back after a write that stored them as zero, also when
// the write raises.
class LeaderOffsetsScope {
public:
    explicit LeaderOffsetsScope(_CZlFont& font) : m_font(font), m_y(font.m_dRefOffY), m_x(font.m_dRefOffX) {
        font.m_dRefOffY = 0.0;
        font.m_dRefOffX = 0.0;
    }
    ~LeaderOffsetsScope() {
        m_font.m_dRefOffY = m_y;
        m_font.m_dRefOffX = m_x;
    }
    LeaderOffsetsScope(const LeaderOffsetsScope&) = delete;
    LeaderOffsetsScope& operator=(const LeaderOffsetsScope&) = delete;

private:
    _CZlFont& m_font;
    double m_y, m_x;
};

} // namespace

// ---------------------------------------------------------------- leader line

void CZlLlin::ckWriteZil(plat::CFile* file, int version) {
    _ckWriteZilHead(file, version, kOptLeaderLine);
    // The count field holds at most 65,535 points; a longer line keeps its first ones.
    const size_t n = std::min<size_t>(m_pts.size(), 0xFFFF);
    writeU16(file, uint16_t(n));
    writeU8(file, m_byTermKind);
    writeU8(file, 0);
    writeF64(file, m_dTermSize);
    for (size_t i = 0; i < n; ++i)
        writeLeaderPt(file, m_pts[i]);
}

int CZlLlin::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    uint16_t n;
    BYTE kind, filler;
    double size;
    if (!readU16(file, n) || !readU8(file, kind) || !readU8(file, filler) || !readLeaderReal(file, size))
        return 0;
    if (uint64_t(n) * 16 > bytesLeft(file)) return 0;
    std::vector<tagDVT2D> pts(n);
    for (tagDVT2D& p : pts)
        if (!readLeaderPt(file, p)) return 0;
    m_pts = std::move(pts);
    m_byTermKind = kind;
    m_dTermSize = size;
    coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- leader text

void CZlLtext::ckWriteZil(plat::CFile* file, int version) {
    _ckWriteZilHead(file, version, kOptLeaderText);
    writeLeaderPt(file, m_vtTip);
    writeLeaderPt(file, m_vtKnee);
    writeLeaderPt(file, m_vtEnd);
    writeF64(file, m_dTermSize);
    writeU8(file, m_byTermKind);
    writeU8(file, version >= kRevLeaderMLA ? m_byMLA : 0);
    writeZeros(file, 2);
    if (version >= kRevLeaderOffsets) {
        CZlStrAttr::ckWriteZil(file, version, kLeaderTextSpecial);
        return;
    }
    LeaderOffsetsScope zeroOffsets(m_font);
    CZlStrAttr::ckWriteZil(file, version, kLeaderTextSpecial);
}

int CZlLtext::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    tagDVT2D tip, knee, end;
    double size;
    BYTE kind, mla, pad[2];
    if (!readLeaderPt(file, tip) || !readLeaderPt(file, knee) || !readLeaderPt(file, end) ||
        !readLeaderReal(file, size) || !readU8(file, kind) || !readU8(file, mla) || !readExact(file, pad, 2))
        return 0;
    if (!CZlStrAttr::ckReadZil(file, version, kLeaderTextSpecial)) return 0;
    m_vtTip = tip;
    m_vtKnee = knee;
    m_vtEnd = shelfAlongFont(knee, end, m_font.m_vtDir);
    m_dTermSize = size;
    m_byTermKind = kind;
    m_byMLA = version >= kRevLeaderMLA ? mla : 0;
    coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- balloon

// Below revision 9 the record has no width and no shape code: it stands for the plain circle
// of the height (the entity keeps its own).
void CZlBaln::ckWriteZil(plat::CFile* file, int version) {
    _ckWriteZilHead(file, version, kOptLeaderText);
    writeLeaderPt(file, m_vtTip);
    writeLeaderPt(file, m_vtCentre);
    writeF64(file, m_dSize);
    writeF64(file, m_dTermSize);
    MarkFields{m_dSize, m_dSize2, m_byKind, m_byClip}.write(file, version);
    writeU8(file, m_byTermKind);
    writeZeros(file, 3);
    CZlStrAttr::ckWriteZil(file, version, kMarkSpecial);
}

int CZlBaln::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    tagDVT2D tip, centre;
    MarkFields mark;
    double termSize;
    BYTE termKind, pad[3];
    if (!readLeaderPt(file, tip) || !readLeaderPt(file, centre) || !readLeaderReal(file, mark.size) ||
        !readLeaderReal(file, termSize) || !mark.read(file, version) || !readU8(file, termKind) ||
        !readExact(file, pad, 3))
        return 0;
    if (!CZlStrAttr::ckReadZil(file, version, kMarkSpecial)) return 0;
    m_vtTip = tip;
    m_vtCentre = centre;
    m_dTermSize = termSize;
    m_byTermKind = termKind;
    takeMarkFields(*this, mark);
    coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- marker

void CZlMarker::ckWriteZil(plat::CFile* file, int version) {
    _ckWriteZilHead(file, version, kOptLeaderText);
    writeLeaderPt(file, m_vtPos);
    writeF64(file, m_dSize);
    MarkFields{m_dSize, m_dSize2, m_byKind, m_byClip}.write(file, version);
    CZlStrAttr::ckWriteZil(file, version, kMarkSpecial);
}

int CZlMarker::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    tagDVT2D pos;
    MarkFields mark;
    if (!readLeaderPt(file, pos) || !readLeaderReal(file, mark.size) || !mark.read(file, version)) return 0;
    if (!CZlStrAttr::ckReadZil(file, version, kMarkSpecial)) return 0;
    m_vtPos = pos;
    takeMarkFields(*this, mark);
    coInvalidate();
    return 1;
}
