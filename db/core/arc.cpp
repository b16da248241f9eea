#include "db/core/arc.h"
#include "db/select/pick_state.h"
#include "db/geom/reg2d.h"

#include "db/core/num_util.h"
#include "db/core/prim_frame.h"

#include <numbers>

CZlArc::CZlArc() : _CZlArc() {}
CZlArc::CZlArc(const CZlArc& o) = default;
CZlArc& CZlArc::operator=(const CZlArc& o) = default;
CZlArc::~CZlArc() = default;

int CZlArc::ckType() {
    return 4;
}
CKObjZil* CZlArc::ckDup(CZlEntGrp*) {
    return zlDupPrimEnt(*this);
}

void CZlArc::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    _CZlArc::ckCalReg2D(&m_reg);
    _coValidate();
    if (reg) ckGetReg2D(reg);
}

int CZlArc::ckGetReg2D(CKDReg2D* reg) {
    if (!reg) return 1;
    *reg = m_reg;
    if (_oIsRegCent()) reg->kExpand(vt[0]);
    return 1;
}

double CZlArc::ckCalLength() {
    return _CZlArc::ckCalLength();
}
double CZlArc::ckGetDeltaT() {
    return 2.0 * std::numbers::pi;
}
int CZlArc::ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) {
    return _CZlArc::ckGetNearPrjVt(pt, out);
}
int CZlArc::ckGetFeatureVts(tagDVT2D* out) {
    return _CZlArc::ckGetFeatureVts(out);
}
int CZlArc::czGetAlignXVts(tagDVT2D* out) {
    return _CZlArc::czGetAlignXVts(out);
}
int CZlArc::czGetAlignYVts(tagDVT2D* out) {
    return _CZlArc::czGetAlignYVts(out);
}

tagDVT2D* CZlArc::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    return _CZlArc::ckGetPaFeatureVts(n, kinds, flag);
}

int CZlArc::ckGetMiddleVts(tagDVT2D* out) {
    return _CZlArc::ckGetMiddleVts(out);
}
int CZlArc::coGetChkPoint(tagDVT2D* out) {
    return _CZlArc::coGetChkPoint(out);
}
int CZlArc::ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) {
    return _CZlArc::ckGetTangentDir(pt, dir);
}

void CZlArc::ckMove(double dx, double dy) {
    _CZlArc::ckMove(dx, dy);
    coInvalidate();
}

void CZlArc::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    _CZlArc::ckScale(base, f);
    coInvalidate();
}

void CZlArc::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    _CZlArc::ckRotate(base, sin, cos);
    coInvalidate();
}

void CZlArc::_ckMirror(double y) {
    _CZlArc::_ckMirror(y);
    coInvalidate();
}

int CZlArc::ckDraw(CKDC* dc) {
    if (IsTrimed()) return coDrawTrim(dc);
    _CZlArc::ckDraw(dc);
    return 1;
}

int CZlArc::ckIsCloneZlEnt(CZlEnt* other, UINT which) {
    auto* o = dynamic_cast<CZlArc*>(other);
    if (!o) return 0;
    return zlIsClonePrimEnt(*this, *o, which, _CZlArc::ckIsClone(o) != 0);
}

tagDVT2D* CZlArc::ckGetKnotVt(int* count) {
    if (count) *count = 2;
    return &vt[1];
}

tagDVT2D* CZlArc::_ckGetAnyVt(BYTE* closed) {
    if (closed) *closed = 0;
    return &vt[1];
}

int CZlArc::ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) {
    if (!_CZlArc::ckChxTermVt(i, pt)) return 0;
    ckCalReg2D(nullptr, grp);
    return 1;
}

int CZlArc::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    return _CZlArc::ckGetDrawExVts(out, count);
}

// ---------------------------------------------------------------- hit tests

int CZlArc::ckSelect(const tagDVT2D* pt, int*, double* dist) {
    CKDReg2D reg;
    if (!coGetReg2D(&reg, nullptr) || !reg.kIsInSide(*pt, _kGetSelectTolr())) return 0;
    return _kSelectTolrHit<_CZlArc>(*this, pt, dist);
}

int CZlArc::ckSelectCross(const tagDVT2D* line) { return _CZlArc::_ckSelectCross(line, 1) > 0 ? 1 : 0; }
