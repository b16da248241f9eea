// Entity records of the kinds bounded by an outline loop: paints and fills. Each is the
// common header, the kind's own fields and the loop (the composite curve, then the chain
// table when content bit 7 is set). Revisions up to 10 write the loop without NURBS pieces and
// without the chain table.

#include "db/core/fill.h"
#include "db/core/paint.h"
#include "db/file/records/rec_io.h"
#include "db/file/records/records.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <vector>

using namespace zlrec;

namespace {

constexpr BYTE kOptLoop = 0x40;   // the outline loop follows
constexpr BYTE kOptChains = 0x80; // the loop's chain table follows
constexpr BYTE kOptPaint = 0x40;
constexpr BYTE kOptFill = 0x54;
constexpr BYTE kOptFillTable = 0x08; // the fill's pattern values follow

} // namespace

BYTE zlLoopOptZil(_CTvLoop& loop, BYTE cls, int version) {
    return version > 10 && loop.ckCheckChain() ? BYTE(cls | kOptChains) : cls;
}

void zlWriteLoopZil(_CTvLoop& loop, plat::CFile* file, BYTE opt, int version) {
    if (!(opt & kOptLoop)) return;
    if (version <= 10)
        loop.ckWriteLoopZorp(file, 0);
    else
        loop.ckWriteLoop(file, opt);
}

int zlReadLoopZil(_CTvLoop& loop, plat::CFile* file, BYTE opt, int version) {
    if (version <= 10) opt &= BYTE(~kOptChains);
    return loop.ckReadLoop(file, opt);
}

namespace {

// Paints and fills always carry their outline: a record whose flags lost the loop bit (a
// record cut before them reads them as 0) fails on the missing loop instead of reading as an
// empty region.
int readOwnLoop(_CTvLoop& loop, plat::CFile* file, BYTE opt, int version) {
    return zlReadLoopZil(loop, file, BYTE(opt | kOptLoop), version);
}

} // namespace

// ---------------------------------------------------------------- paint

void CZlPaint::ckWriteZil(plat::CFile* file, int version) {
    _ckWriteZilHead(file, version, zlLoopOptZil(*this, kOptPaint, version));
    if (version >= 15) writeU32(file, uint32_t(m_nValue));
    zlWriteLoopZil(*this, file, m_byOpt, version);
}

int CZlPaint::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    uint32_t value = 0;
    if (version >= 15 && !readU32(file, value)) return 0;
    if (!readOwnLoop(*this, file, m_byOpt, version)) return 0;
    m_nValue = int32_t(value);
    CKObjZil::coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- fill

namespace {

// The fields of a fill record after the common header, before the loop.
struct FillRecBody {
    tagDVT2D pass{0.0, 0.0};
    int32_t type = 0;
    std::vector<double> pat;
};

void writeFillRec(CZlEnt& ent, _CTvLoop& loop, const FillRecBody& b, plat::CFile* file, int version) {
    BYTE cls = kOptFill;
    if (!b.pat.empty()) cls |= kOptFillTable;
    const int n = CZlFill::_ckGetPatternSize(b.type) / 8;
    // Revisions below 10 know no line type of fills; the entity keeps its own.
    struct LineType {
        CZlEnt& e;
        BYTE kept;
        ~LineType() { e.m_byLType = kept; }
    } keep{ent, ent.m_byLType};
    if (version < 10) ent.m_byLType = 0;
    ent._ckWriteZilHead(file, version, zlLoopOptZil(loop, cls, version));
    writeF64(file, b.pass.x);
    writeF64(file, b.pass.y);
    writeU32(file, uint32_t(b.type));
    writeU32(file, uint32_t(n));
    if (!b.pat.empty())
        for (int i = 0; i < n; ++i)
            writeF64(file, i < int(b.pat.size()) ? b.pat[std::size_t(i)] : 0.0);
    zlWriteLoopZil(loop, file, ent.m_byOpt, version);
}

// The record into b and loop; the line type of the entity 0 becomes 1. 0 on a short record.
int readFillRec(CZlEnt& ent, _CTvLoop& loop, FillRecBody& b, plat::CFile* file, int version) {
    if (!ent.CZlEnt::ckReadZil(file, version)) return 0;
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
        pat.assign(std::size_t(CZlFill::_ckGetPatternSize(int(type)) / 8), 1.0);
        const int angles = type == 2 ? 2 : 1;
        for (int i = 0; i < angles && i < int(pat.size()); ++i)
            pat[std::size_t(i)] = i * std::numbers::pi / 2;
    } else if (n > 0 && (ent.m_byOpt & kOptFillTable)) {
        if (uint64_t(n) * 8 > bytesLeft(file)) return 0;
        pat.resize(n);
        for (double& v : pat)
            if (!readF64(file, v) || !std::isfinite(v)) return 0;
        if (pat.size() > std::size_t(CZlFill::kMaxVal)) pat.resize(std::size_t(CZlFill::kMaxVal));
    }
    if (!readOwnLoop(loop, file, ent.m_byOpt, version)) return 0;
    if (ent.m_byLType == 0) ent.m_byLType = 1;
    b.pass = pass;
    b.type = int32_t(type);
    b.pat = std::move(pat);
    return 1;
}

} // namespace

void CZlFill::ckWriteZil(plat::CFile* file, int version) {
    writeFillRec(*this, *this, FillRecBody{m_vtPass, m_nType, m_pat}, file, version);
}

int CZlFill::ckReadZil(plat::CFile* file, int version) {
    FillRecBody b;
    if (!readFillRec(*this, *this, b, file, version)) return 0;
    m_vtPass = b.pass;
    m_nType = b.type;
    m_pat = std::move(b.pat);
    CKObjZil::coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- fill of older files

// Its record is the fill's: type 1 keeps values 1 and 3 as its table, type 2 all four, the
// other types none; the outline without chain table.
void CZlFillOld::ckWriteZil(plat::CFile* file, int version) {
    FillRecBody b{m_vt, m_nType, {}};
    if (m_nType == 1) b.pat = {m_dVal[1], m_dVal[3]};
    else if (m_nType == 2) b.pat.assign(std::begin(m_dVal), std::end(m_dVal));
    _CTvLoop loop;
    if (!m_subGrp._ckDup(loop.theSubGrp())) throw plat::CMemoryException();
    writeFillRec(*this, loop, b, file, version);
}

int CZlFillOld::ckReadZil(plat::CFile* file, int version) {
    FillRecBody b;
    _CTvLoop loop;
    if (!readFillRec(*this, loop, b, file, version)) return 0;
    double val[4] = {};
    if (b.type == 1 && b.pat.size() >= 2) {
        val[1] = b.pat[0];
        val[3] = b.pat[1];
    } else if (b.type == 2) {
        for (std::size_t i = 0; i < 4 && i < b.pat.size(); ++i) val[i] = b.pat[i];
    }
    m_vt = b.pass;
    m_nType = b.type;
    std::copy(std::begin(val), std::end(val), std::begin(m_dVal));
    m_subGrp.ckEmpty();
    m_subGrp.coAppendMv(loop.theSubGrp());
    return 1;
}
