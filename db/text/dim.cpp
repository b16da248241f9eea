#include "db/text/dim.h"

#include "db/core/pending.h"
#include "db/draw/draw_attr.h"

CZlDim::CZlDim() = default;
CZlDim::~CZlDim() = default;
int CZlDim::ckType() { return 0; }

void CZlDim::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlDim::ckRead(plat::CFile*) { return 0; }
void CZlDim::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlDim::ckReadZil(plat::CFile*, int) { return 0; }
int CZlDim::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlDim::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }

void CZlDim::ckDrawTermMark(CKDC* dc, int kind, const tagDVT2D& tip, const tagDVT2D& dir, double size) {
    zldraw::ckDrawTermMark(dc, kind, tip, dir, size);
}
