#include "db/core/paint.h"

#include "db/core/pending.h"

CZlPaint::CZlPaint() = default;
CZlPaint::~CZlPaint() = default;
int CZlPaint::ckType() { return 26; }

void CZlPaint::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlPaint::ckRead(plat::CFile*) { return 0; }
void CZlPaint::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlPaint::ckReadZil(plat::CFile*, int) { return 0; }
int CZlPaint::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlPaint::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
