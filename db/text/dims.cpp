#include "db/text/dims.h"

#include "db/core/ent_grp.h"
#include "db/geom/sub_grp.h"

void _CZlDims::coToImage(BYTE*) const {}
void _CZlDims::coFromImage(const BYTE*) {}

CZlDims::CZlDims() = default;
CZlDims::CZlDims(const CZlDims& o) : CZlDim(o), m_dims(o.m_dims) {}
CZlDims& CZlDims::operator=(const CZlDims& o) {
    if (this == &o) return *this;
    CZlDim::operator=(o);
    m_dims = o.m_dims;
    return *this;
}
CZlDims::~CZlDims() = default;
int CZlDims::ckType() { return 20; }
CKObjZil* CZlDims::ckDup(CZlEntGrp* grp) { return {}; }
int CZlDims::ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* pts, int keep, tagDVT2D* unused) { return {}; }
int CZlDims::ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* pt, int unused) { return {}; }
void CZlDims::ckMakeDimText(CZlEntGrp* grp) {}
CZlSubGrp* CZlDims::ckCalcDrawFig(CZlEntGrp* grp) { return {}; }
void CZlDims::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {}
int CZlDims::ckGetReg2D(CKDReg2D* reg) { return {}; }
tagDVT2D* CZlDims::ckGetVtVal() { return {}; }
double CZlDims::ckGetDimBreak() { return {}; }
void CZlDims::ckSetDimBreak(double value, int on) {}
double CZlDims::ckGetDimSpan() { return {}; }
void CZlDims::ckDecDimLay(int n, double step) {}
void CZlDims::ckCalDimlSpan(int kind, int mode, tagDVT2D* pts, const tagDVT2D* r, double* b, double* sin, double* cos, const double* prev) {}
void CZlDims::ckPutCZlDimExAttr(const CZlDimExAttr* attr) {}
void CZlDims::ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) {}
int CZlDims::ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* map) { return {}; }
int CZlDims::ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* map) { return {}; }
void CZlDims::_ckRePutCZlDimAttr(int tier, int flag, double value) {}
int CZlDims::ckGetFeatureVts(tagDVT2D* out) { return {}; }
tagDVT2D* CZlDims::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) { return {}; }
int CZlDims::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) { return {}; }
void CZlDims::ckMove(double dx, double dy) {}
void CZlDims::ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) {}
void CZlDims::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {}
void CZlDims::_ckMirror(double y) {}
void CZlDims::ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {}
void CZlDims::cvAnnScale(CZlEntGrp* grp, double f) {}
void CZlDims::ckGetDimentionVt(int m, const tagDVT2D& k, double a, double w, double h, double s, tagDVT2D* e0, tagDVT2D* e1) const {}
