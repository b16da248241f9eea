/*
 * Gives symbol-file references type code 28 and copies that _ckDupInto fills.
 */
#include "db/special/rsym.h"

CZlRsym::CZlRsym(CZlEntGrp* grp) : CZlRefEnt(grp) {}
CZlRsym::~CZlRsym() = default;
int CZlRsym::ckType() { return 28; }
CKObjZil* CZlRsym::ckDup(CZlEntGrp* grp) { return _ckDupInto(new CZlRsym(grp ? grp : thisGrpPa())); }
