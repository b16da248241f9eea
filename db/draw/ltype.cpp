/*
 * Keeps dash patterns as fixed lengths and as a device copy whose elements are fractions of the
 * period. A change of resolution therefore rewrites only the periods. The tables are shared, but
 * the flag and the last resolution belong to the instance, and normalising has to precede reading
 * a pattern.
 */
#include "db/draw/ltype.h"

namespace {
constexpr tagZlLTypeData kSolid{1, 30, {30}};
constexpr tagZlLTypeData kDot{3, 3, {1, -1, 1}};
constexpr tagZlLTypeData kFineDot{3, 3, {0.5, -2, 0.5}};
constexpr tagZlLTypeData kChain{5, 9, {3, -1, 1, -1, 3}};
constexpr tagZlLTypeData kChain2{7, 10, {2.5, -1, 1, -1, 1, -1, 2.5}};
constexpr tagZlLTypeData kDash{3, 7, {2.5, -2, 2.5}};
constexpr tagZlLTypeData kLongChain{5, 23, {8.5, -2, 2, -2, 8.5}};
constexpr tagZlLTypeData kLongChain2{7, 25, {6.5, -2, 3, -2, 3, -2, 6.5}};
} // namespace

tagZlLTypeData CKLType::sm_LTtables[kCount] = {kSolid,     kDot,  kFineDot, kChain,    kChain2, kDash,
                                               kLongChain, kLongChain2, kSolid, kDot,     kFineDot, kChain,
                                               kChain2,    kDash, kLongChain, kLongChain2, kDot};
tagZlLTypeData CKLType::sm_LTRtables[kCount] = {};

void CKLType::kInit() {
    if (m_bInit) return;
    m_bInit = 1;
    for (int i = 0; i < kCount; ++i) _kInit(sm_LTtables[i], sm_LTRtables[i]);
}

void CKLType::_kInit(const tagZlLTypeData& src, tagZlLTypeData& dev) {
    dev.count = src.count;
    dev.pitch = src.pitch;
    // For kChain the first dash becomes 3 / 9, and multiplying by the device pitch restores its
    // length.
    for (int i = 0; i < src.count && i < 20; ++i) dev.dash[i] = src.dash[i] / src.pitch;
}

void CKLType::kSetDCLType(double dotPerMM) {
    // The device table must be normalised before it can be scaled.
    kInit();
    if (dotPerMM == m_dDotPerMM) return;
    m_dDotPerMM = dotPerMM;
    // Starts from the source pitch, so repeated changes do not accumulate: 9 at 4 dots gives 36.
    for (int i = 0; i < kCount; ++i) sm_LTRtables[i].pitch = sm_LTtables[i].pitch * dotPerMM;
}

int CKLType::kGetDCLType(int ltype, double& pitch, const double*& elements) const {
    if (ltype < 0 || ltype >= kCount) ltype = 0;
    const tagZlLTypeData& d = sm_LTRtables[ltype];
    pitch = d.pitch;
    elements = d.dash;
    return d.count;
}
