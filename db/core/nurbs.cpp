#include "db/core/nurbs.h"

#include "db/core/pending.h"

CZlNurbs::CZlNurbs() = default;
CZlNurbs::~CZlNurbs() = default;
int CZlNurbs::ckType() { return 58; }

void CZlNurbs::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlNurbs::ckRead(plat::CFile*) { return 0; }
void CZlNurbs::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlNurbs::ckReadZil(plat::CFile*, int) { return 0; }
int CZlNurbs::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlNurbs::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
