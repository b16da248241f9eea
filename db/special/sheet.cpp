#include "db/special/sheet.h"

#include "db/core/pending.h"

CZlSheet::CZlSheet() = default;
CZlSheet::~CZlSheet() = default;
int CZlSheet::ckType() { return 30; }

void CZlSheet::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlSheet::ckRead(plat::CFile*) { return 0; }
void CZlSheet::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlSheet::ckReadZil(plat::CFile*, int) { return 0; }
int CZlSheet::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlSheet::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
