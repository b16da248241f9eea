// The execution context of a parameter: filling it from the parametric entities and the
// point transforms.

#include "db/special/param_exe.h"

#include "db/core/ent_grp.h"
#include "db/special/param_ent.h"
#include "db/special/param_order.h"

CZlBase* _CKParamExeInfo::thisDbBase() const {
    return m_pGrp ? m_pGrp->thisDbBase() : nullptr;
}

int CZlParamEnt::ckGetParamExeInfo(CZlEntGrp* grp, const _CKParamExe& rec, _CKParamExeInfo& info, int) {
    info._ckSetEnt(grp, this, rec.m_iEnt);
    return 1;
}

void CZlParamEnt::_coExePostChx(_CKParamExeInfo&, CZlEnt*) {}

void _CKParamExeInfo::_ckSetEnt(CZlEntGrp* grp, CZlParamEnt* ent, int index) {
    *this = _CKParamExeInfo();
    m_pGrp = grp;
    m_pEnt = ent;
    m_iEnt = index;
    if (!ent) return;
    m_iID = int32_t(ent->ckGetID());
    m_iType = ent->ckType();
    m_wKind = ent->m_wKind;
}
