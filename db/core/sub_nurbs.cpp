#include "db/core/sub_nurbs.h"

#include "db/core/nurbs.h"
#include "db/geom/vt2d.h"

CZlSubNurbs::CZlSubNurbs() = default;
CZlSubNurbs::~CZlSubNurbs() = default;

int CZlSubNurbs::ckType() { return 314; }
int CZlSubNurbs::coIsCloseGeo() { return m_nurbs._ckIsClose() ? 1 : 0; }
void CZlSubNurbs::ckWrite(plat::CFile* file) { m_nurbs.ckWrite(file); }
int CZlSubNurbs::ckRead(plat::CFile* file) { return m_nurbs.ckRead(file); }
void CZlSubNurbs::ckWriteZil(plat::CFile* file, int) { m_nurbs.ckWrite(file); }
int CZlSubNurbs::ckReadZil(plat::CFile* file, int) { return m_nurbs.ckRead(file); }

CKObjZil* CZlSubNurbs::ckDup(CZlEntGrp*) {
    auto* copy = new CZlSubNurbs();
    m_nurbs._ckCopy_Nurbs(copy->m_nurbs);
    return copy;
}

void CZlSubNurbs::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) { m_nurbs.ckCalReg2D(reg); }
int CZlSubNurbs::ckGetReg2D(CKDReg2D* reg) { return m_nurbs.ckGetReg2D(reg); }
double CZlSubNurbs::ckCalLength() { return m_nurbs.ckCalLength(); }
tagDVT2D* CZlSubNurbs::ckGetTermVt() { return m_nurbs.ckGetTermVt(); }
double CZlSubNurbs::ckGetDeltaT() { return m_nurbs._ckGetDeltaT(); }
int CZlSubNurbs::ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) { return m_nurbs.ckGetNearPrjVt(pt, out); }
int CZlSubNurbs::ckGetFeatureVts(tagDVT2D* out) { return m_nurbs.ckGetFeatureVts(out); }
tagDVT2D* CZlSubNurbs::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    return m_nurbs.ckGetPaFeatureVts(n, kinds, flag);
}
int CZlSubNurbs::coGetChkPoint(tagDVT2D* out) { return m_nurbs._ckGetSegMiddleVt(out); }
int CZlSubNurbs::ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) { return m_nurbs.ckGetTangentDir(pt, dir); }
int CZlSubNurbs::ckCalCrossVt(double y, CKVt2DMNAr& out) { return m_nurbs.ckCalCrossVt(y, out); }

int CZlSubNurbs::ckCalLnCrossVt(const tagDVT2D* seg, CKVt2Ds& out, int bounded) {
    _CZlCrsAr recs;
    m_nurbs._ckCalCrossVt_Ln(seg, recs, bounded);
    return recs.ckGetVts(out);
}

void CZlSubNurbs::ckMove(double dx, double dy) {
    m_nurbs.ckMove(dx, dy);
    m_dwValid = 0;
}

void CZlSubNurbs::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    m_nurbs.ckScale(base, f);
    m_dwValid = 0;
}

void CZlSubNurbs::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    m_nurbs.ckRotate(base, sin, cos);
    m_dwValid = 0;
}

void CZlSubNurbs::_ckMirror(double y) {
    m_nurbs._ckMirror(y);
    m_dwValid = 0;
}

int CZlSubNurbs::ckSelect(const tagDVT2D* pt, int* part, double* dist) { return m_nurbs.ckSelect(pt, part, dist); }
int CZlSubNurbs::ckDraw(CKDC* dc) { return m_nurbs.ckDraw(dc); }

CZlEnt* CZlSubNurbs::ckCreateCZlEnt() {
    auto* e = new CZlNurbs();
    m_nurbs._ckCopy_Nurbs(e->m_nurbs);
    return e;
}

void CZlSubNurbs::ckReverseDir() { m_nurbs.ckReverseDir(); }
int CZlSubNurbs::ckIsInSide(const tagDVT2D* pt, double margin) { return m_nurbs.ckIsInSide(pt, margin); }
int CZlSubNurbs::_ckSelectCross(const tagDVT2D* pts, int) { return m_nurbs.ckSelectCross(pts); }
int CZlSubNurbs::ckGetDda(tagDVT2D* out, CKDC* dc) { return m_nurbs.ckGetDda(out, dc); }
int CZlSubNurbs::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    return m_nurbs.ckExecuteParam(info, n, items);
}
