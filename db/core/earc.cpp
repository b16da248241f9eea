#include "db/core/earc.h"
#include "db/select/pick_state.h"
#include "db/geom/reg2d.h"

#include "db/core/num_util.h"
#include "db/core/prim_frame.h"

#include <numbers>

CZlEarc::CZlEarc() : _CZlEarc() {}
CZlEarc::CZlEarc(const CZlEarc& o) = default;
CZlEarc& CZlEarc::operator=(const CZlEarc& o) = default;
CZlEarc::~CZlEarc() = default;

int CZlEarc::ckType() {
    return 6;
}
CKObjZil* CZlEarc::ckDup(CZlEntGrp*) {
    return zlDupPrimEnt(*this);
}

void CZlEarc::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    _CZlEarc::ckCalReg2D(&m_reg);
    _coValidate();
    if (reg) ckGetReg2D(reg);
}

int CZlEarc::ckGetReg2D(CKDReg2D* reg) {
    if (!reg) return 1;
    *reg = m_reg;
    if (_oIsRegCent()) reg->kExpand(vt[0]);
    return 1;
}

double CZlEarc::ckCalLength() {
    return _CZlEarc::ckCalLength();
}
double CZlEarc::ckGetDeltaT() {
    return 2.0 * std::numbers::pi;
}
int CZlEarc::ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) {
    return _CZlEarc::ckGetNearPrjVt(pt, out);
}
int CZlEarc::ckGetFeatureVts(tagDVT2D* out) {
    return _CZlEarc::ckGetFeatureVts(out);
}
int CZlEarc::czGetAlignXVts(tagDVT2D* out) {
    return _CZlEarc::czGetAlignXVts(out);
}
int CZlEarc::czGetAlignYVts(tagDVT2D* out) {
    return _CZlEarc::czGetAlignYVts(out);
}
tagDVT2D* CZlEarc::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    return _CZlEarc::ckGetPaFeatureVts(n, kinds, flag);
}
int CZlEarc::coGetChkPoint(tagDVT2D* out) {
    return _CZlEarc::coGetChkPoint(out);
}
int CZlEarc::ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) {
    return _CZlEarc::ckGetTangentDir(pt, dir);
}

void CZlEarc::ckMove(double dx, double dy) {
    _CZlEarc::ckMove(dx, dy);
    coInvalidate();
}

void CZlEarc::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    _CZlEarc::ckScale(base, f);
    coInvalidate();
}

void CZlEarc::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    _CZlEarc::ckRotate(base, sin, cos);
    coInvalidate();
}

void CZlEarc::_ckMirror(double y) {
    _CZlEarc::_ckMirror(y);
    coInvalidate();
}

int CZlEarc::ckDraw(CKDC* dc) {
    if (IsTrimed()) return coDrawTrim(dc);
    _CZlEarc::ckDraw(dc);
    return 1;
}

int CZlEarc::ckIsCloneZlEnt(CZlEnt* other, UINT which) {
    auto* o = dynamic_cast<CZlEarc*>(other);
    if (!o) return 0;
    return zlIsClonePrimEnt(*this, *o, which, _CZlEarc::ckIsClone(o) != 0);
}

tagDVT2D* CZlEarc::ckGetKnotVt(int* count) {
    if (count) *count = 2;
    return &vt[1];
}

tagDVT2D* CZlEarc::_ckGetAnyVt(BYTE* closed) {
    if (closed) *closed = 0;
    return &vt[1];
}

int CZlEarc::ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) {
    if (!_CZlEarc::ckChxTermVt(i, pt)) return 0;
    ckCalReg2D(nullptr, grp);
    return 1;
}

int CZlEarc::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    return _CZlEarc::ckGetDrawExVts(out, count);
}

int CZlEarc::ckIsToArcAble() {
    return 1;
}

// ---------------------------------------------------------------- hit tests

int CZlEarc::ckSelect(const tagDVT2D* pt, int*, double* dist) {
    CKDReg2D reg;
    if (!coGetReg2D(&reg, nullptr) || !reg.kIsInSide(*pt, _kGetSelectTolr())) return 0;
    return _kSelectTolrHit<_CZlEarc>(*this, pt, dist);
}

int CZlEarc::ckSelectCross(const tagDVT2D* line) { return _CZlEarc::_ckSelectCross(line, 1) > 0 ? 1 : 0; }
