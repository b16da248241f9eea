#include "db/core/circ.h"
#include "db/select/pick_state.h"

#include "db/core/prim_frame.h"
#include "db/geom/reg2d.h"

#include <numbers>

CZlCirc::CZlCirc() : _CZlCirc() {}

CZlCirc::CZlCirc(const tagDVT2D& centre, double radius) : _CZlCirc() {
    vc = centre;
    r = radius;
}

CZlCirc::CZlCirc(const CZlCirc& o) = default;
CZlCirc& CZlCirc::operator=(const CZlCirc& o) = default;
CZlCirc::~CZlCirc() = default;

int CZlCirc::ckType() {
    return 3;
}
int CZlCirc::coIsValid() {
    return 1;
}
int CZlCirc::coIsCloseGeo() {
    return 1;
}
CKObjZil* CZlCirc::ckDup(CZlEntGrp*) {
    return zlDupPrimEnt(*this);
}

void CZlCirc::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    _CZlCirc::ckCalReg2D(reg);
    _coValidate();
}

int CZlCirc::ckGetReg2D(CKDReg2D* reg) {
    _CZlCirc::ckCalReg2D(reg);
    return 1;
}

double CZlCirc::ckCalLength() {
    return _CZlCirc::ckCalLength();
}
double CZlCirc::ckGetDeltaT() {
    return 2.0 * std::numbers::pi;
}
int CZlCirc::ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) {
    return _CZlCirc::ckGetNearPrjVt(pt, out);
}
int CZlCirc::ckGetFeatureVts(tagDVT2D* out) {
    return _CZlCirc::ckGetFeatureVts(out);
}
int CZlCirc::czGetAlignXVts(tagDVT2D* out) {
    return _CZlCirc::czGetAlignXVts(out);
}
int CZlCirc::czGetAlignYVts(tagDVT2D* out) {
    return _CZlCirc::czGetAlignYVts(out);
}

tagDVT2D* CZlCirc::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    return _CZlCirc::ckGetPaFeatureVts(n, kinds, flag);
}

int CZlCirc::ckGetMiddleVts(tagDVT2D* out) {
    return _CZlCirc::ckGetMiddleVts(out);
}

int CZlCirc::coGetChkPoint(tagDVT2D* out) {
    if (out) *out = vc;
    return 1;
}

int CZlCirc::ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) {
    return _CZlCirc::ckGetTangentDir(pt, dir);
}
void CZlCirc::ckMove(double dx, double dy) {
    _CZlCirc::ckMove(dx, dy);
}
void CZlCirc::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    _CZlCirc::ckScale(base, f);
}

void CZlCirc::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    _CZlCirc::ckRotate(base, sin, cos);
}

void CZlCirc::_ckMirror(double y) {
    _CZlCirc::_ckMirror(y);
}

int CZlCirc::ckDraw(CKDC* dc) {
    if (IsTrimed()) return coDrawTrim(dc);
    _CZlCirc::ckDraw(dc);
    return 1;
}

int CZlCirc::ckIsCloneZlEnt(CZlEnt* other, UINT which) {
    auto* o = dynamic_cast<CZlCirc*>(other);
    if (!o) return 0;
    return zlIsClonePrimEnt(*this, *o, which, _CZlCirc::ckIsClone(o) != 0);
}

tagDVT2D* CZlCirc::_ckGetAnyVt(BYTE* closed) {
    return _CZlCirc::_ckGetAnyVt(closed);
}

int CZlCirc::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    return _CZlCirc::ckGetDrawExVts(out, count);
}

// ---------------------------------------------------------------- hit tests

int CZlCirc::ckSelect(const tagDVT2D* pt, int*, double* dist) { return _kSelectTolrHit<_CZlCirc>(*this, pt, dist); }

int CZlCirc::ckSelectCross(const tagDVT2D* line) { return _CZlCirc::_ckSelectCross(line, 1) > 0 ? 1 : 0; }
