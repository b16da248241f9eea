#include "db/core/fill.h"

#include "db/core/pending.h"

CZlFill::CZlFill() = default;
CZlFill::~CZlFill() = default;
int CZlFill::ckType() { return 49; }

void CZlFill::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlFill::ckRead(plat::CFile*) { return 0; }
void CZlFill::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlFill::ckReadZil(plat::CFile*, int) { return 0; }
int CZlFill::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlFill::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
