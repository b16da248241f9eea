#include "db/core/earc.h"

#include "db/core/pending.h"

CZlEarc::CZlEarc() = default;
CZlEarc::~CZlEarc() = default;
int CZlEarc::ckType() { return 6; }

void CZlEarc::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlEarc::ckRead(plat::CFile*) { return 0; }
void CZlEarc::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlEarc::ckReadZil(plat::CFile*, int) { return 0; }
int CZlEarc::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlEarc::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
