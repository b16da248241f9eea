#include "db/special/rpict.h"

CZlRpict::CZlRpict(CZlEntGrp* grp) : CZlRefEnt(grp) {}
CZlRpict::~CZlRpict() = default;
int CZlRpict::ckType() { return 29; }
