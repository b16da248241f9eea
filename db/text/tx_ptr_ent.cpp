#include "db/text/tx_ptr_ent.h"

#include "db/core/pending.h"

CZlTxPtrEnt::CZlTxPtrEnt() = default;
CZlTxPtrEnt::~CZlTxPtrEnt() = default;

void CZlTxPtrEnt::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlTxPtrEnt::ckRead(plat::CFile*) { return 0; }
void CZlTxPtrEnt::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlTxPtrEnt::ckReadZil(plat::CFile*, int) { return 0; }
int CZlTxPtrEnt::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlTxPtrEnt::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
