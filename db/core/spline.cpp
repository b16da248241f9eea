#include "db/core/spline.h"

#include "db/core/pending.h"

CZlSpline::CZlSpline() = default;
CZlSpline::~CZlSpline() = default;
int CZlSpline::ckType() { return 9; }

void CZlSpline::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlSpline::ckRead(plat::CFile*) { return 0; }
void CZlSpline::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlSpline::ckReadZil(plat::CFile*, int) { return 0; }
int CZlSpline::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlSpline::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
