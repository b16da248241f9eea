// Records of the parametric entities (length, radius and angle) and of their region tables.
// Every field is a checked read; a reader takes the record only when all of it arrived.

#include "db/file/records/rec_io.h"
#include "db/special/param_ent.h"

#include <cmath>
#include <vector>

using namespace zlrec;

namespace {

// Class values of the content-flag byte.
constexpr BYTE kOptParamLR = 60;
constexpr BYTE kOptParamA = 52;
// First revision that writes every region with its kind.
constexpr int kRevRegKinds = 8;
// String fields of the label use special switch 1.
constexpr int kParamSpecial = 1;

// Refuses NaN and infinities as well as a short file, so such coordinates cannot enter an entity.
// On failure p may already be partly overwritten, which is why the callers read into temporaries.
bool readParamPt(plat::CFile* file, tagDVT2D& p) {
    return readF64(file, p.x) && readF64(file, p.y) && std::isfinite(p.x) && std::isfinite(p.y);
}

void writeParamPt(plat::CFile* file, const tagDVT2D& p) {
    writeF64(file, p.x);
    writeF64(file, p.y);
}

} // namespace

// ---------------------------------------------------------------- region table

void CZlParamRegTbl::_ckWriteCns(plat::CFile* file, int revision) const {
    // The count from ckGetcnTbl must equal the number of regions ckIsWritten lets through below,
    // because the reader takes exactly that many counts.
    const int n = ckGetcnTbl(revision);
    writeU16(file, uint16_t(n));
    for (int i = 0; i < ckGetCn(); ++i)
        if (ckIsWritten(i, revision)) writeU16(file, uint16_t(m_regs[size_t(i)]->ckGetCn()));
    // An odd number of counts is followed by a zero word: 3 counts take 6 + 2 = 8 bytes after the
    // leading count. _ckReadCns skips the same word.
    if (n & 1) writeU16(file, 0);
}

void CZlParamRegTbl::_ckWriteVts(plat::CFile* file, int revision) const {
    for (int i = 0; i < ckGetCn(); ++i) {
        // The same filter and order as in _ckWriteCns: the points carry no separators, so a region
        // is recognised only by its place among the counts.
        if (!ckIsWritten(i, revision)) continue;
        const _CZlParamReg& r = *m_regs[size_t(i)];
        for (int k = 0; k < r.ckGetCn(); ++k)
            writeParamPt(file, r.ckPts()[k]);
        if (revision >= kRevRegKinds) writeU32(file, uint32_t(r.m_iKind));
    }
}

int CZlParamRegTbl::_ckReadCns(plat::CFile* file, std::vector<USHORT>& counts) const {
    uint16_t n = 0;
    if (!readU16(file, n)) return 0;
    // Checked before the vector is sized, so a count larger than the rest of the file is refused
    // without allocating for it.
    if (uint64_t(n) * 2 + (n & 1) * 2 > bytesLeft(file)) return 0;
    counts.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        uint16_t c = 0;
        if (!readU16(file, c)) return 0;
        counts[size_t(i)] = c;
    }
    uint16_t pad = 0;
    if ((n & 1) && !readU16(file, pad)) return 0;
    return 1;
}

// Builds the regions in a local table and swaps them in at the end; a failed read leaves m_regs as
// it was.
int CZlParamRegTbl::_ckReadVts(plat::CFile* file, int revision, const std::vector<USHORT>& counts) {
    uint64_t need = 0;
    // A point takes 16 bytes and a kind 4, so a region of 4 points needs 68 bytes from revision 8
    // on and 64 before. The sum is 64-bit so that many large counts cannot wrap it.
    for (USHORT c : counts)
        need += uint64_t(c) * 16 + (revision >= kRevRegKinds ? 4 : 0);
    if (need > bytesLeft(file)) return 0;
    CZlParamRegTbl read;
    std::vector<tagDVT2D> pts;
    for (USHORT c : counts) {
        pts.resize(c);
        for (int k = 0; k < c; ++k)
            if (!readParamPt(file, pts[size_t(k)])) return 0;
        int32_t kind = 0;
        if (revision >= kRevRegKinds && !readI32(file, kind)) return 0;
        if (!read._ckAddTbl(c, pts.data(), kind)) throw plat::CMemoryException();
    }
    m_regs.swap(read.m_regs);
    return 1;
}

// ---------------------------------------------------------------- entity

void CZlParamEnt::ckWriteZil(plat::CFile* file, int version) {
    // The order of the writes below is the record format; ckReadZil has to follow it step by step.
    _ckWriteZilHead(file, version, ckType() == 70 ? kOptParamA : kOptParamLR);
    int n = 0;
    const tagDVT2D* p = ckPts(&n);
    for (int i = 0; i < n; ++i)
        writeParamPt(file, p[i]);
    writeU32(file, uint32_t(m_nParam));
    writeU16(file, m_wKind);
    m_regTbl._ckWriteCns(file, version);
    m_regTbl._ckWriteVts(file, version);
    m_strAttr.ckWriteZil(file, version, kParamSpecial);
}

int CZlParamEnt::ckReadZil(plat::CFile* file, int version) {
    // The base part is read straight into the entity. The rest is gathered in locals and assigned
    // after the label has arrived, so a later failure leaves the points, number, regions and label
    // unchanged.
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    int n = 0;
    tagDVT2D* own = ckPts(&n);
    std::vector<tagDVT2D> pts(size_t(n), tagDVT2D{0.0, 0.0});
    for (int i = 0; i < n; ++i)
        if (!readParamPt(file, pts[size_t(i)])) return 0;
    int32_t number = 0;
    uint16_t kind = 0;
    if (!readI32(file, number) || !readU16(file, kind)) return 0;
    std::vector<USHORT> counts;
    CZlParamRegTbl regs;
    if (!regs._ckReadCns(file, counts) || !regs._ckReadVts(file, version, counts)) return 0;
    CZlStrAttr text = m_strAttr;
    if (!text.ckReadZil(file, version, kParamSpecial)) return 0;
    for (int i = 0; i < n; ++i)
        own[i] = pts[size_t(i)];
    m_nParam = number;
    m_wKind = kind;
    // Only the regions are exchanged; m_pFig of the table is not touched here.
    m_regTbl.m_regs.swap(regs.m_regs);
    m_strAttr = text;
    coInvalidate();
    return 1;
}
