#include "db/text/dima.h"

#include "db/core/ent_grp.h"
#include "db/geom/sub_grp.h"

void _CZlDima::coToImage(BYTE*) const {}
void _CZlDima::coFromImage(const BYTE*) {}

CZlDima::CZlDima() = default;
CZlDima::CZlDima(const CZlDima& o) : CZlDim(o), m_dima(o.m_dima) {}
CZlDima& CZlDima::operator=(const CZlDima& o) {
    if (this == &o) return *this;
    CZlDim::operator=(o);
    m_dima = o.m_dima;
    return *this;
}
CZlDima::~CZlDima() = default;
int CZlDima::ckType() { return 13; }
CKObjZil* CZlDima::ckDup(CZlEntGrp* grp) { return {}; }
int CZlDima::ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* pts, int keep, tagDVT2D* legs) { return {}; }
void CZlDima::ckMakeDimText(CZlEntGrp* grp) {}
int CZlDima::ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* pt, int unused) { return {}; }
CZlSubGrp* CZlDima::ckCalcDrawFig(CZlEntGrp* grp) { return {}; }
void CZlDima::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {}
int CZlDima::ckGetReg2D(CKDReg2D* reg) { return {}; }
tagDVT2D* CZlDima::ckGetVtVal() { return {}; }
int CZlDima::ckGetHPDir(tagDVT2D* out) { return {}; }
void CZlDima::s_ckDimaBasePoint(tagDVT2D* pts, const tagDVT2D& r) {}
tagDVT2D CZlDima::ckGetVtNtCent(double* radius) { return {}; }
tagDVT2D CZlDima::ckGetVtParlHP() { return {}; }
int CZlDima::ckGetDimaMrLines(CZlEntGrp* grp, tagDVT2D* out, int* clines) { return {}; }
void CZlDima::ckCalDimaHLs(CZlEntGrp* grp, tagDVT2D* pts, const tagDVT2D* legs, int setSw, const int* keep) {}
void CZlDima::ckCalDimaHLs(CZlEntGrp* grp, int setSw, int useClines) {}
void CZlDima::ckCalDimaVts(CZlEntGrp* grp, tagDVT2D* pts, const tagDVT2D* legs) {}
int CZlDima::_ckCalDimaStdTextRefOffset(CZlBase* base, double* ox, double* oy, const tagDVT2D* pts) { return {}; }
void CZlDima::_ckSetDimaTextDir(CZlBase* base, const tagDVT2D* pts, const tagDVT2D& t, double oy, double ox) {}
void CZlDima::ckGetDimentionVt(int m, double w, double h, double d, tagDVT2D* e0, tagDVT2D* e1, tagDVT2D* d0, tagDVT2D* d1) {}
void CZlDima::ckPutCZlDimExAttr(const CZlDimExAttr* attr) {}
void CZlDima::ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) {}
int CZlDima::ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* map) { return {}; }
int CZlDima::ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* map) { return {}; }
int CZlDima::ckGetFeatureVts(tagDVT2D* out) { return {}; }
tagDVT2D* CZlDima::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) { return {}; }
int CZlDima::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) { return {}; }
void CZlDima::ckMove(double dx, double dy) {}
void CZlDima::ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) {}
void CZlDima::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {}
void CZlDima::_ckMirror(double y) {}
void CZlDima::ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {}
void CZlDima::cvAnnScale(CZlEntGrp* grp, double f) {}
void CZlDima::_ckMdfAnnScale(CZlEntGrp* grp, double f) {}
void CZlDima::swapSides() {}
