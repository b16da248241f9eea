#include "db/text/atext.h"

#include "db/core/pending.h"

CZlAText::CZlAText() = default;
CZlAText::~CZlAText() = default;
int CZlAText::ckType() { return 10; }

void CZlAText::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlAText::ckRead(plat::CFile*) { return 0; }
void CZlAText::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlAText::ckReadZil(plat::CFile*, int) { return 0; }
int CZlAText::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlAText::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
