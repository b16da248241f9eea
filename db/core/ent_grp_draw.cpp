// Drawing operations of the entity group: members that hand over to the drawing loop of the
// database (zldraw, db/draw/draw_db.cpp and draw_attr.cpp).

#include "db/core/ent_grp.h"
#include "db/draw/draw_attr.h"
#include "db/draw/draw_db.h"

static_assert(zldraw::CLASS_CN == 16, "ckSplitGrp takes sixteen class lists");

int CZlEntGrp::ckDrawRoot(CKDC* dc) {
    return zldraw::ckDrawRoot(this, dc);
}

int CZlEntGrp::ckDrawEnts(CKDC* dc, CZlEnt** ents, const CKIntAr& list) {
    return zldraw::ckDrawEnts(this, dc, ents, list);
}

int CZlEntGrp::ckDrawSelEnts(CKDC* dc, CZlEnt** ents, const CKIntAr& list) {
    return zldraw::ckDrawSelEnts(this, dc, ents, list);
}

int CZlEntGrp::ckDrawLayerEnts(CKDC* dc, CZlEnt** ents, const CKIntAr& list) {
    return zldraw::ckDrawLayerEnts(this, dc, ents, list);
}

int CZlEntGrp::ckDrawLayer(CKDC* dc, int layer) {
    return zldraw::ckDrawLayer(this, dc, layer);
}

int CZlEntGrp::ckDrawLayer(CDC* dc, const CRect& rect, int layerIndex) {
    return zldraw::ckDrawLayer(this, dc, rect, layerIndex);
}

int CZlEntGrp::ckDrawSheetFrame(CKDC* dc) {
    return zldraw::ckDrawSheetFrame(this, dc);
}

int CZlEntGrp::ckDrawEntsAs(CKDC* dc, int mode, int count, const int* list) {
    return zldraw::ckDrawEntsAs(this, dc, mode, count, list);
}

int CZlEntGrp::ckDrawEntsAs(CKDC* dc, int mode, int first, int last) {
    return zldraw::ckDrawEntsAs(this, dc, mode, first, last);
}

int CZlEntGrp::ckDrawParamPnts(CKDC* dc, const CKDReg2D& reg) {
    return zldraw::ckDrawParamPnts(this, dc, reg);
}

int CZlEntGrp::ckDrawAutoDimVts(CKDC* dc) {
    return zldraw::ckDrawAutoDimVts(this, dc);
}

int CZlEntGrp::ckDrawExPnts(CKDC* dc, CZlEnt** ents, int count, const int* list) {
    return zldraw::ckDrawExPnts(this, dc, ents, count, list);
}

int CZlEntGrp::ckRegClipEx(CZlEnt** ents, int count, const CKIntAr* list, CKIntAr& out, const CKDReg2D* reg,
                           const CKDReg2D& guard, int disp, int& partly) {
    return zldraw::ckRegClipEx(this, ents, count, list, out, reg, guard, disp, partly);
}

int CZlEntGrp::ckSplitGrp(CZlEnt** ents, int count, const CKIntAr* list, CKIntAr lists[16]) {
    return zldraw::ckSplitGrp(this, ents, count, list, lists);
}

int CZlEntGrp::ckSplitGrpClipTxt(CZlEnt** ents, int count, const CKIntAr* list, CKIntAr& unsel,
                                 CKIntAr& sel) {
    return zldraw::ckSplitGrpClipTxt(this, ents, count, list, unsel, sel);
}

int CZlEntGrp::ckLayerClip(CZlEnt** ents, int count, const CKIntAr* list, CKIntAr& out, int layer) {
    return zldraw::ckLayerClip(this, ents, count, list, out, layer);
}

int CZlEntGrp::ckClipStack(CKDC* dc, std::vector<CZlEnt*>& stack, int ref, int keepScale, int reselect,
                           int layer) {
    return zldraw::ckClipStack(this, dc, stack, ref, keepScale, reselect, layer);
}

int CZlEntGrp::ckClipStackFree(std::vector<CZlEnt*>& stack) {
    return zldraw::ckClipStackFree(stack);
}

int CZlEntGrp::ckDrawClipArea(CKDC* dc, CZlEnt** ents, const CKIntAr& list) {
    return zldraw::ckDrawClipArea(this, dc, ents, list);
}
