#include "db/special/gt_ent.h"

#include "db/core/pending.h"

CZlGtEnt::CZlGtEnt() = default;
CZlGtEnt::~CZlGtEnt() = default;

void CZlGtEnt::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlGtEnt::ckRead(plat::CFile*) { return 0; }
void CZlGtEnt::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlGtEnt::ckReadZil(plat::CFile*, int) { return 0; }
int CZlGtEnt::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlGtEnt::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
