#include "db/text/dim.h"

#include "db/draw/draw_attr.h"

CZlDim::CZlDim() = default;
CZlDim::~CZlDim() = default;
int CZlDim::ckType() { return 0; }

int CZlDim::ckDrawFig(CKDC*) { return 0; }
int CZlDim::ckPrintFig(CKDC*) { return 0; }
int CZlDim::ckPrintStr(CKDC*) { return 0; }
int CZlDim::ckDrawStr(CKDC*) { return 0; }

void CZlDim::ckDrawTermMark(CKDC* dc, int kind, const tagDVT2D& tip, const tagDVT2D& dir, double size) {
    zldraw::ckDrawTermMark(dc, kind, tip, dir, size);
}
