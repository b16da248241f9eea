#include "db/special/img_ent.h"

#include "db/core/pending.h"

CZlImgEnt::CZlImgEnt() = default;
CZlImgEnt::~CZlImgEnt() = default;
int CZlImgEnt::ckType() { return 55; }

void CZlImgEnt::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlImgEnt::ckRead(plat::CFile*) { return 0; }
void CZlImgEnt::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlImgEnt::ckReadZil(plat::CFile*, int) { return 0; }
int CZlImgEnt::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlImgEnt::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
