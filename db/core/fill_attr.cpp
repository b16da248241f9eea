/*
 * Stores a fill's extended attributes as a fixed 72-byte little-endian record and folds the
 * attributes of several fills into one set. Reading and writing use the same offsets, so a change
 * to one needs the other. The merge leaves in each map byte whether the fills so far agree.
 */
#include "db/core/fill_attr.h"

#include "platform/file.h"

#include <cmath>
#include <cstring>

void _CZlFillExAttr::coWrite(plat::CFile* f) const {
    BYTE b[kBytes] = {};
    plat::putLE32(b, uint32_t(m_nType));
    plat::putLEDouble(b + 8, m_vtPass.x);
    plat::putLEDouble(b + 16, m_vtPass.y);
    for (int i = 0; i < kMaxVal; ++i)
        plat::putLEDouble(b + 24 + 8 * i, m_dVal[i]);
    plat::putLE32(b + 64, uint32_t(m_nValCn));
    f->Write(b, kBytes);
}

void _CZlFillExAttr::coRead(plat::CFile* f) {
    BYTE b[kBytes];
    // The check comes before the first assignment, so a short read leaves the members as they
    // were.
    if (f->Read(b, kBytes) != UINT(kBytes))
        throw plat::CFileException(plat::CFileException::endOfFile, 0, f->GetFilePath());
    m_nType = int32_t(plat::getLE32(b));
    m_vtPass = {plat::getLEDouble(b + 8), plat::getLEDouble(b + 16)};
    for (int i = 0; i < kMaxVal; ++i)
        m_dVal[i] = plat::getLEDouble(b + 24 + 8 * i);
    m_nValCn = int32_t(plat::getLE32(b + 64));
}

namespace {

constexpr BYTE kNA = 0x40, kVaries = 0x80;

// One byte of the merge; same tells whether the values agree.
int mergeByte(BYTE& by, BYTE other, bool same, const auto& take) {
    if (by & kVaries) return 0;
    if (by & kNA) {
        if (other & kNA) return 1;
        // The value is adopted although the byte is then marked varying: 0x41 merged with 0x01
        // becomes 0x81.
        take();
        by = BYTE((by & 0x3F) | kVaries);
        return 0;
    }
    if ((other & kNA) || !same) {
        by |= kVaries;
        return 0;
    }
    return 1;
}

bool near(double a, double b) { return std::fabs(a - b) < 1e-6; }

} // namespace

int _CZlFillExMap::ckMergeMap(_CZlFillExAttr& acc, const _CZlFillExMap& otherMap, const _CZlFillExAttr& other) {
    int left = mergeByte(m_by[PASS], otherMap.m_by[PASS],
                         near(acc.m_vtPass.x, other.m_vtPass.x) && near(acc.m_vtPass.y, other.m_vtPass.y),
                         [&] { acc.m_vtPass = other.m_vtPass; });
    const int n = acc.ckGetValCn();
    for (int i = 0; i < n; ++i) {
        const bool has = i < other.ckGetValCn();
        // A value past the other fill's count is treated as not applicable, so its slot is not
        // compared.
        const BYTE o = has ? otherMap.m_by[VAL0 + i] : BYTE(kNA);
        left |= mergeByte(m_by[VAL0 + i], o, has && near(acc.m_dVal[i], other.m_dVal[i]),
                          [&] { acc.m_dVal[i] = other.m_dVal[i]; });
    }
    return left;
}
