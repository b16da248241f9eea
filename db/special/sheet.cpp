/*
 * Implements a sheet entity that can be copied but has no record content.
 */
#include "db/special/sheet.h"

CZlSheet::CZlSheet() = default;
CZlSheet::~CZlSheet() = default;
int CZlSheet::ckType() { return 30; }

CKObjZil* CZlSheet::ckDup(CZlEntGrp*) {
    auto* copy = new CZlSheet;
    // Assigns the entity part only; properties follow separately.
    static_cast<CZlEnt&>(*copy) = *this;
    _ckDupPropParam(copy, OPT_PROP);
    return copy;
}

void CZlSheet::ckWriteZil(plat::CFile*, int) {}
int CZlSheet::ckReadZil(plat::CFile*, int) { return 0; }
