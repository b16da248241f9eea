// Filter forwards of the entity group to its drawing.

#include "db/core/base.h"
#include "db/core/ent_grp.h"

_CZlFilterECPLLG* CZlEntGrp::theFilterSel() {
    CZlBase* base = thisDbBase();
    return base ? &base->theFilterSel() : nullptr;
}

void CZlEntGrp::ckSetFilterSel() {
    if (CZlBase* base = thisDbBase()) base->ckSetFilterSel();
}

_CZlFilterEV* CZlEntGrp::coGetLocFilterEV(int) {
    CZlBase* base = thisDbBase();
    return base ? &base->theFilterSelEV() : nullptr;
}
