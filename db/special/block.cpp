#include "db/special/block.h"

#include "db/core/pending.h"

CZlBlock::CZlBlock(CZlEntGrp*) {}
CZlBlock::~CZlBlock() = default;
int CZlBlock::ckType() { return 99; }

void CZlBlock::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlBlock::ckRead(plat::CFile*) { return 0; }
void CZlBlock::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlBlock::ckReadZil(plat::CFile*, int) { return 0; }
int CZlBlock::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlBlock::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
