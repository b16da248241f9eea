// Entity records of the kinds bounded by an outline loop: paints and fills. Each is the
// common header, the kind's own fields and the loop (the composite curve, then the chain
// table when content bit 7 is set). Revisions up to 10 write the loop without NURBS pieces and
// without the chain table.

#include "db/core/fill.h"
#include "db/core/paint.h"
#include "db/file/records/rec_io.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace zlrec;

namespace {

constexpr BYTE kOptLoop = 0x40;   // the outline loop follows
constexpr BYTE kOptChains = 0x80; // the loop's chain table follows
constexpr BYTE kOptPaint = 0x40;
constexpr BYTE kOptFill = 0x54;
constexpr BYTE kOptFillTable = 0x08; // the fill's pattern values follow

// The class value with the chain-table bit when the revision stores the table and the
// outline chains.
BYTE withChains(_CTvLoop& loop, BYTE cls, int version) {
    return version > 10 && loop.ckCheckChain() ? BYTE(cls | kOptChains) : cls;
}

void writeLoop(_CTvLoop& loop, plat::CFile* file, BYTE opt, int version) {
    if (version <= 10)
        loop.ckWriteLoopZorp(file, 0);
    else
        loop.ckWriteLoop(file, opt);
}

int readLoop(_CTvLoop& loop, plat::CFile* file, BYTE opt, int version) {
    if (version <= 10) opt &= BYTE(~kOptChains);
    return loop.ckReadLoop(file, opt);
}

} // namespace

// ---------------------------------------------------------------- paint

void CZlPaint::ckWriteZil(plat::CFile* file, int version) {
    _ckWriteZilHead(file, version, withChains(*this, kOptPaint, version));
    if (version >= 15) writeU32(file, uint32_t(m_nValue));
    writeLoop(*this, file, m_byOpt, version);
}

int CZlPaint::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    uint32_t value = 0;
    if (version >= 15 && !readU32(file, value)) return 0;
    if (!readLoop(*this, file, m_byOpt, version)) return 0;
    m_nValue = int32_t(value);
    CKObjZil::coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- fill

void CZlFill::ckWriteZil(plat::CFile* file, int version) {
    BYTE cls = kOptFill;
    if (!m_pat.empty()) cls |= kOptFillTable;
    const int n = _ckGetPatternSize(m_nType) / 8;
    // Revisions below 10 know no line type of fills; the entity keeps its own.
    struct LineType {
        CZlFill& f;
        BYTE kept;
        ~LineType() { f.m_byLType = kept; }
    } keep{*this, m_byLType};
    if (version < 10) m_byLType = 0;
    _ckWriteZilHead(file, version, withChains(*this, cls, version));
    writeF64(file, m_vtPass.x);
    writeF64(file, m_vtPass.y);
    writeU32(file, uint32_t(m_nType));
    writeU32(file, uint32_t(n));
    if (!m_pat.empty())
        for (int i = 0; i < n; ++i)
            writeF64(file, i < int(m_pat.size()) ? m_pat[std::size_t(i)] : 0.0);
    writeLoop(*this, file, m_byOpt, version);
}

int CZlFill::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    tagDVT2D pass;
    uint32_t type = 0, n = 0;
    if (!readF64(file, pass.x) || !readF64(file, pass.y) || !std::isfinite(pass.x) ||
        !std::isfinite(pass.y) || !readU32(file, type) || !readU32(file, n))
        return 0;
    std::vector<double> pat;
    if (type == 0 || type >= 15) {
        // An old record: the type in its low byte and a table of default values, the angle
        // entries a quarter turn apart and every other entry 1.
        type &= 0xFF;
        if (type >= 15) type = 1;
        pat.assign(std::size_t(_ckGetPatternSize(int(type)) / 8), 1.0);
        const int angles = type == 2 ? 2 : 1;
        for (int i = 0; i < angles && i < int(pat.size()); ++i)
            pat[std::size_t(i)] = i * std::numbers::pi / 2;
    } else if (n > 0 && (m_byOpt & kOptFillTable)) {
        if (uint64_t(n) * 8 > bytesLeft(file)) return 0;
        pat.resize(n);
        for (double& v : pat)
            if (!readF64(file, v) || !std::isfinite(v)) return 0;
        if (pat.size() > std::size_t(kMaxVal)) pat.resize(std::size_t(kMaxVal));
    }
    if (!readLoop(*this, file, m_byOpt, version)) return 0;
    if (m_byLType == 0) m_byLType = 1;
    m_vtPass = pass;
    m_nType = int32_t(type);
    m_pat = std::move(pat);
    CKObjZil::coInvalidate();
    return 1;
}
