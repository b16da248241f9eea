#include "db/special/plist.h"

#include "db/core/pending.h"

CZlPlist::CZlPlist() = default;
CZlPlist::~CZlPlist() = default;
int CZlPlist::ckType() { return 46; }

void CZlPlist::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlPlist::ckRead(plat::CFile*) { return 0; }
void CZlPlist::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlPlist::ckReadZil(plat::CFile*, int) { return 0; }
int CZlPlist::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlPlist::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
