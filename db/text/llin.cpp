#include "db/text/llin.h"

#include "db/core/pending.h"

CZlLlin::CZlLlin() = default;
CZlLlin::~CZlLlin() = default;
int CZlLlin::ckType() { return 21; }

void CZlLlin::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlLlin::ckRead(plat::CFile*) { return 0; }
void CZlLlin::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlLlin::ckReadZil(plat::CFile*, int) { return 0; }
int CZlLlin::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlLlin::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
