#include "db/text/dimd.h"

#include "db/core/ent_grp.h"
#include "db/geom/sub_grp.h"

void _CZlDimd::coToImage(BYTE*) const {}
void _CZlDimd::coFromImage(const BYTE*) {}

CZlDimd::CZlDimd() = default;
CZlDimd::CZlDimd(const CZlDimd& o) : CZlDim(o), m_dimd(o.m_dimd) {}
CZlDimd& CZlDimd::operator=(const CZlDimd& o) {
    if (this == &o) return *this;
    CZlDim::operator=(o);
    m_dimd = o.m_dimd;
    return *this;
}
CZlDimd::~CZlDimd() = default;
int CZlDimd::ckType() { return 17; }
CKObjZil* CZlDimd::ckDup(CZlEntGrp* grp) { return {}; }
int CZlDimd::ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* pts, int keep, tagDVT2D* unused) { return {}; }
void CZlDimd::ckMakeDimText(CZlEntGrp* grp) {}
int CZlDimd::ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* pt, int index) { return {}; }
void CZlDimd::_ckReCalcRDHLine(CZlEntGrp* grp, int index) {}
CZlSubGrp* CZlDimd::ckCalcDrawFig(CZlEntGrp* grp) { return {}; }
void CZlDimd::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {}
int CZlDimd::ckGetReg2D(CKDReg2D* reg) { return {}; }
tagDVT2D* CZlDimd::ckGetVtVal() { return {}; }
tagDVT2D* CZlDimd::_ckDimbdrPts() { return {}; }
tagDVT2D* CZlDimd::_ckDimbdrLeaderDir() { return {}; }
int CZlDimd::ckGetHoleDir() { return {}; }
void CZlDimd::_ckGetAuxLineVts(tagDVT2D* out) const {}
int CZlDimd::_ckCalcAuxLineVts(tagDVT2D* start, tagDVT2D* end, double s, int side) { return {}; }
void CZlDimd::ckGetDimentionVt(double w, double s, tagDVT2D* e0, tagDVT2D* e1) {}
void CZlDimd::ckPutCZlDimExAttr(const CZlDimExAttr* attr) {}
void CZlDimd::ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) {}
int CZlDimd::ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* map) { return {}; }
int CZlDimd::ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* map) { return {}; }
int CZlDimd::ckGetFeatureVts(tagDVT2D* out) { return {}; }
tagDVT2D* CZlDimd::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) { return {}; }
int CZlDimd::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) { return {}; }
void CZlDimd::ckMove(double dx, double dy) {}
void CZlDimd::ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) {}
void CZlDimd::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {}
void CZlDimd::_ckMirror(double y) {}
void CZlDimd::ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {}
void CZlDimd::cvAnnScale(CZlEntGrp* grp, double f) {}
