#include "db/core/head_rec.h"

int CZlRef::ckGetReg2D(CKDReg2D* out) const {
    if (!(m_reg.vmax.x > m_reg.vmin.x)) return 0;
    if (out) *out = CKDReg2D(m_reg);
    return 1;
}
