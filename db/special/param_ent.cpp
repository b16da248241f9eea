#include "db/special/param_ent.h"

#include "db/core/pending.h"

CZlParamEnt::CZlParamEnt() = default;
CZlParamEnt::~CZlParamEnt() = default;

void CZlParamEnt::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlParamEnt::ckRead(plat::CFile*) { return 0; }
void CZlParamEnt::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlParamEnt::ckReadZil(plat::CFile*, int) { return 0; }
int CZlParamEnt::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlParamEnt::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
