#include "db/special/symb.h"

#include "db/core/pending.h"

CZlSymb::CZlSymb() = default;
CZlSymb::~CZlSymb() = default;
int CZlSymb::ckType() { return 27; }

void CZlSymb::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlSymb::ckRead(plat::CFile*) { return 0; }
void CZlSymb::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlSymb::ckReadZil(plat::CFile*, int) { return 0; }
int CZlSymb::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlSymb::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
