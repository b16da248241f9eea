/*
 * Gives picture references their construction and type code 29 on top of CZlRefEnt.
 */
#include "db/special/rpict.h"

CZlRpict::CZlRpict(CZlEntGrp* grp) : CZlRefEnt(grp) {}
CZlRpict::~CZlRpict() = default;
int CZlRpict::ckType() { return 29; }
CKObjZil* CZlRpict::ckDup(CZlEntGrp* grp) { return _ckDupInto(new CZlRpict(grp ? grp : thisGrpPa())); }
