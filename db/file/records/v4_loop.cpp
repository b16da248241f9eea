// Oldest-layout records (revisions 1 to 3) of the kinds bounded by an outline: paints, fills
// and the fills of the older form (type 25), and the empty record of the sheet.

#include "db/core/base.h"
#include "db/core/fill.h"
#include "db/core/paint.h"
#include "db/file/records/v4_io.h"
#include "db/geom/sub_grp.h"
#include "db/special/sheet.h"

#include <algorithm>
#include <vector>

using namespace zlrec;

namespace {

constexpr BYTE kV4OptPaint = 0x40;
constexpr BYTE kV4OptFill = 0x54;
constexpr BYTE kV4OptFillTable = 0x08;
constexpr int kTypePaintLoop = 26;
constexpr int kTypeFillLoop = 49;
constexpr int kTypeFillOldLoop = 25;

void writeHeadLoop(CZlEnt& e, plat::CFile* file, BYTE cls) {
    e.m_byOpt = BYTE((e.m_byOpt & (CZlEnt::OPT_PROP | CZlEnt::OPT_PPP)) | cls);
    e.CZlEnt::ckWrite(file);
}

// The fill type of a record: above 14 its low byte, and 1 when that is still above 14.
int32_t fillTypeV4(uint32_t type) {
    if (type > 14) type &= 0xFF;
    if (type > 14) type = 1;
    return int32_t(type);
}

// The older form's four values as a pattern table: type 1 keeps values 1 and 3, type 2 all
// four, other types none.
std::vector<double> v4OldFillTable(int32_t type, const double* v) {
    if (type == 1) return {v[1], v[3]};
    if (type == 2) return {v[0], v[1], v[2], v[3]};
    return {};
}

// Fields of the older fill form: u16 1, base point; u16 4, four values; u16 1, type word.
void v4WriteOldFillBody(plat::CFile* file, const tagDVT2D& pass, const double* val, int32_t type) {
    writeU16(file, 1);
    zlv4::writePt(file, pass);
    writeU16(file, 4);
    for (int i = 0; i < 4; ++i)
        writeF64(file, val[i]);
    writeU16(file, 1);
    writeU32(file, uint32_t(type));
}

bool v4ReadOldFillBody(plat::CFile* file, tagDVT2D& pass, double* val, uint32_t& type) {
    if (!zlv4::skipCount(file) || !zlv4::readPt(file, pass) || !zlv4::skipCount(file)) return false;
    for (int i = 0; i < 4; ++i)
        if (!zlv4::readVal(file, val[i])) return false;
    return zlv4::skipCount(file) && readU32(file, type);
}

} // namespace

// ---------------------------------------------------------------- paint

void CZlPaint::ckWrite(plat::CFile* file) {
    writeHeadLoop(*this, file, kV4OptPaint);
    ckWriteLoopZorp(file, 1);
}

int CZlPaint::ckRead(plat::CFile* file) {
    if (!CZlEnt::ckRead(file) || !theSubGrp().ckRead(file, kTypePaintLoop)) return 0;
    m_chainAr.clear();
    m_nChain = 0;
    CKObjZil::coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- fill

void CZlFill::ckWrite(plat::CFile* file) {
    writeHeadLoop(*this, file, BYTE(kV4OptFill | (m_pat.empty() ? 0 : kV4OptFillTable)));
    writeU16(file, 1);
    zlv4::writePt(file, m_vtPass);
    if (!m_pat.empty()) {
        writeU16(file, uint16_t(m_pat.size()));
        for (double v : m_pat)
            writeF64(file, v);
    }
    writeU16(file, 1);
    writeU32(file, uint32_t(m_nType == 14 ? 3 : m_nType));
    ckWriteLoopZorp(file, 1);
}

int CZlFill::ckRead(plat::CFile* file) {
    if (!CZlEnt::ckRead(file)) return 0;
    tagDVT2D pass;
    if (!zlv4::skipCount(file) || !zlv4::readPt(file, pass)) return 0;
    std::vector<double> pat;
    if (m_byOpt & kV4OptFillTable) {
        uint16_t n;
        if (!readU16(file, n) || uint64_t(n) * 8 > bytesLeft(file)) return 0;
        pat.resize(n);
        for (double& v : pat)
            if (!zlv4::readVal(file, v)) return 0;
        if (pat.size() > size_t(kMaxVal)) pat.resize(size_t(kMaxVal));
    }
    uint32_t type;
    if (!zlv4::skipCount(file) || !readU32(file, type) || !theSubGrp().ckRead(file, kTypeFillLoop)) return 0;
    m_vtPass = pass;
    m_nType = fillTypeV4(type);
    m_pat = std::move(pat);
    if (m_byLType == 0) m_byLType = 1;
    m_chainAr.clear();
    m_nChain = 0;
    CKObjZil::coInvalidate();
    return 1;
}

int CZlFill::ckReadOld(plat::CFile* file) {
    tagDVT2D pass;
    double val[4];
    uint32_t type;
    if (!CZlEnt::ckRead(file) || !v4ReadOldFillBody(file, pass, val, type) ||
        !theSubGrp().ckRead(file, kTypeFillOldLoop))
        return 0;
    m_vtPass = pass;
    m_nType = int32_t(type);
    m_pat = v4OldFillTable(m_nType, val);
    if (m_byLType == 0) m_byLType = 1;
    m_chainAr.clear();
    m_nChain = 0;
    CKObjZil::coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- fill of the older form

void CZlFillOld::ckWrite(plat::CFile* file) {
    writeHeadLoop(*this, file, kV4OptFill);
    v4WriteOldFillBody(file, m_vt, m_dVal, m_nType);
    m_subGrp.ckWrite(file);
}

int CZlFillOld::ckRead(plat::CFile* file) {
    tagDVT2D pass;
    double val[4];
    uint32_t type;
    if (!CZlEnt::ckRead(file) || !v4ReadOldFillBody(file, pass, val, type) ||
        !m_subGrp.ckRead(file, kTypeFillOldLoop))
        return 0;
    m_vt = pass;
    m_nType = int32_t(type);
    std::copy(val, val + 4, m_dVal);
    if (m_byLType == 0) m_byLType = 1;
    return 1;
}

// ---------------------------------------------------------------- sheet

// The layout has no sheet record: the readers skip it by its length.
void CZlSheet::ckWrite(plat::CFile*) {}
int CZlSheet::ckRead(plat::CFile*) {
    return 0;
}

// Old-version files have no sheet either.
int CZlSheet::ckReadOldV(plat::CFile*, CZlEntGrp*) {
    return 0;
}
