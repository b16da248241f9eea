// Stages whose writers are not built yet: the entity loop and the dimension variables and
// style. See docs/PENDING.md.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/ent_grp.h"

int CCnvDXF::_coCDxfEntGrp2DXF() {
    // No entity writer exists yet: only a group without entities is written.
    return m_pEntGrp && m_pEntGrp->ckGetEntCn() == 0 ? 1 : 0;
}

int CCnvDXF::_coCDxfZlDefDim2DXF() {
    // The dimension header variables are left to their readers' defaults until written.
    return 1;
}

int CCnvDXF::_coCDxfZlDefDim2DimStyle() {
    // No dimension style or terminal block is written yet; the engine adds "STANDARD".
    return 1;
}
