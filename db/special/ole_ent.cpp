#include "db/special/ole_ent.h"

#include "db/core/pending.h"

CZlOleEnt::CZlOleEnt(CZlEntGrp*) {}
CZlOleEnt::~CZlOleEnt() = default;
int CZlOleEnt::ckType() { return 48; }

void CZlOleEnt::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlOleEnt::ckRead(plat::CFile*) { return 0; }
void CZlOleEnt::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlOleEnt::ckReadZil(plat::CFile*, int) { return 0; }
int CZlOleEnt::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlOleEnt::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
