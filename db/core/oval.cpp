#include "db/core/oval.h"
#include "db/select/pick_state.h"
#include "db/geom/reg2d.h"

#include "db/core/prim_frame.h"

#include <numbers>

CZlOval::CZlOval() : _CZlOval() {}

CZlOval::CZlOval(const tagDVT2D& centre, double ra, double rb, double ang) : _CZlOval() {
    vc = centre;
    a = ra;
    b = rb;
    angle = ang;
}

CZlOval::CZlOval(const CZlOval& o) = default;
CZlOval& CZlOval::operator=(const CZlOval& o) = default;
CZlOval::~CZlOval() = default;

int CZlOval::ckType() {
    return 5;
}
int CZlOval::coIsCloseGeo() {
    return 1;
}
CKObjZil* CZlOval::ckDup(CZlEntGrp*) {
    return zlDupPrimEnt(*this);
}

void CZlOval::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    _CZlOval::ckCalReg2D(&m_reg);
    _coValidate();
    if (reg) *reg = m_reg;
}

int CZlOval::ckGetReg2D(CKDReg2D* reg) {
    if (reg) *reg = m_reg;
    return 1;
}

double CZlOval::ckCalLength() {
    return _CZlOval::ckCalLength();
}
double CZlOval::ckGetDeltaT() {
    return 2.0 * std::numbers::pi;
}
int CZlOval::ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) {
    return _CZlOval::ckGetNearPrjVt(pt, out);
}
int CZlOval::ckGetFeatureVts(tagDVT2D* out) {
    return _CZlOval::ckGetFeatureVts(out);
}
int CZlOval::czGetAlignXVts(tagDVT2D* out) {
    return _CZlOval::czGetAlignXVts(out);
}
int CZlOval::czGetAlignYVts(tagDVT2D* out) {
    return _CZlOval::czGetAlignYVts(out);
}
tagDVT2D* CZlOval::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    return _CZlOval::ckGetPaFeatureVts(n, kinds, flag);
}
int CZlOval::coGetChkPoint(tagDVT2D* out) {
    if (out) *out = vc;
    return 1;
}
int CZlOval::ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) {
    return _CZlOval::ckGetTangentDir(pt, dir);
}

void CZlOval::ckMove(double dx, double dy) {
    _CZlOval::ckMove(dx, dy);
    coInvalidate();
}

void CZlOval::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    _CZlOval::ckScale(base, f);
    coInvalidate();
}

void CZlOval::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    _CZlOval::ckRotate(base, sin, cos);
    coInvalidate();
}

void CZlOval::_ckMirror(double y) {
    _CZlOval::_ckMirror(y);
    coInvalidate();
}

int CZlOval::ckDraw(CKDC* dc) {
    if (IsTrimed()) return coDrawTrim(dc);
    _CZlOval::ckDraw(dc);
    return 1;
}

int CZlOval::ckIsCloneZlEnt(CZlEnt* other, UINT which) {
    auto* o = dynamic_cast<CZlOval*>(other);
    if (!o) return 0;
    return zlIsClonePrimEnt(*this, *o, which, _CZlOval::ckIsClone(o) != 0);
}

tagDVT2D* CZlOval::_ckGetAnyVt(BYTE* closed) {
    return _CZlOval::_ckGetAnyVt(closed);
}

int CZlOval::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    return _CZlOval::ckGetDrawExVts(out, count);
}

int CZlOval::ckIsToArcAble() {
    return 1;
}

// ---------------------------------------------------------------- hit tests

int CZlOval::ckSelect(const tagDVT2D* pt, int*, double* dist) {
    CKDReg2D reg;
    if (!coGetReg2D(&reg, nullptr) || !reg.kIsInSide(*pt, _kGetSelectTolr())) return 0;
    return _kSelectTolrHit<_CZlOval>(*this, pt, dist);
}

int CZlOval::ckSelectCross(const tagDVT2D* line) { return _CZlOval::_ckSelectCross(line, 1) > 0 ? 1 : 0; }
