#include "db/text/dimr.h"

#include "db/core/ent_grp.h"
#include "db/geom/sub_grp.h"

void _CZlDimr::coToImage(BYTE*) const {}
void _CZlDimr::coFromImage(const BYTE*) {}

CZlDimr::CZlDimr() = default;
CZlDimr::CZlDimr(const CZlDimr& o) : CZlDim(o), m_dimr(o.m_dimr) {}
CZlDimr& CZlDimr::operator=(const CZlDimr& o) {
    if (this == &o) return *this;
    CZlDim::operator=(o);
    m_dimr = o.m_dimr;
    return *this;
}
CZlDimr::~CZlDimr() = default;
int CZlDimr::ckType() { return 15; }
CKObjZil* CZlDimr::ckDup(CZlEntGrp* grp) { return {}; }
int CZlDimr::ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* pts, int keep, tagDVT2D* unused) { return {}; }
void CZlDimr::ckMakeDimText(CZlEntGrp* grp) {}
int CZlDimr::ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* pt, int index) { return {}; }
void CZlDimr::_ckReCalcRDHLine(CZlEntGrp* grp, int index) {}
CZlSubGrp* CZlDimr::ckCalcDrawFig(CZlEntGrp* grp) { return {}; }
void CZlDimr::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {}
int CZlDimr::ckGetReg2D(CKDReg2D* reg) { return {}; }
tagDVT2D* CZlDimr::ckGetVtVal() { return {}; }
tagDVT2D* CZlDimr::_ckDimbdrPts() { return {}; }
tagDVT2D* CZlDimr::_ckDimbdrLeaderDir() { return {}; }
int CZlDimr::ckGetHoleDir() { return {}; }
void CZlDimr::_ckGetAuxLineVts(tagDVT2D* start, tagDVT2D* end) const {}
int CZlDimr::_ckCalcAuxLineVts(tagDVT2D* start, tagDVT2D* end, double s) { return {}; }
void CZlDimr::ckGetDimentionVt(double w, double s, tagDVT2D* e0, tagDVT2D* e1) {}
void CZlDimr::ckPutCZlDimExAttr(const CZlDimExAttr* attr) {}
void CZlDimr::ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) {}
int CZlDimr::ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* map) { return {}; }
int CZlDimr::ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* map) { return {}; }
int CZlDimr::ckGetFeatureVts(tagDVT2D* out) { return {}; }
tagDVT2D* CZlDimr::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) { return {}; }
int CZlDimr::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) { return {}; }
void CZlDimr::ckMove(double dx, double dy) {}
void CZlDimr::ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) {}
void CZlDimr::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {}
void CZlDimr::_ckMirror(double y) {}
void CZlDimr::ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {}
void CZlDimr::cvAnnScale(CZlEntGrp* grp, double f) {}
