#include "db/core/point.h"

#include "db/core/pending.h"

CZlPoint::CZlPoint() = default;
CZlPoint::~CZlPoint() = default;
int CZlPoint::ckType() { return 2; }

void CZlPoint::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlPoint::ckRead(plat::CFile*) { return 0; }
void CZlPoint::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlPoint::ckReadZil(plat::CFile*, int) { return 0; }
int CZlPoint::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlPoint::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
