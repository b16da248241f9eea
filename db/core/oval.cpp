#include "db/core/oval.h"

#include "db/core/pending.h"

CZlOval::CZlOval() = default;
CZlOval::~CZlOval() = default;
int CZlOval::ckType() { return 5; }

void CZlOval::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlOval::ckRead(plat::CFile*) { return 0; }
void CZlOval::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlOval::ckReadZil(plat::CFile*, int) { return 0; }
int CZlOval::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlOval::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
