#include "db/special/ref_ent.h"

#include "db/core/pending.h"

CZlRefEnt::CZlRefEnt(CZlEntGrp*) {}
CZlRefEnt::~CZlRefEnt() = default;

void CZlRefEnt::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlRefEnt::ckRead(plat::CFile*) { return 0; }
void CZlRefEnt::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlRefEnt::ckReadZil(plat::CFile*, int) { return 0; }
int CZlRefEnt::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlRefEnt::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
