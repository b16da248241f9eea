#include "db/special/rsym.h"

CZlRsym::CZlRsym(CZlEntGrp* grp) : CZlRefEnt(grp) {}
CZlRsym::~CZlRsym() = default;
int CZlRsym::ckType() { return 28; }
