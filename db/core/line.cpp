#include "db/core/line.h"
#include "db/select/pick_state.h"

#include "db/core/prim_frame.h"
#include "db/geom/reg2d.h"

CZlLine::CZlLine() : _CZlLine() {}

CZlLine::CZlLine(const _CZlEntAttr& attr, const tagDVT2D& start, const tagDVT2D& end)
    : _CZlLine() {
    static_cast<_CZlEntAttr&>(*this) = attr;
    vt[0] = start;
    vt[1] = end;
}

CZlLine::CZlLine(const CZlLine& o) = default;
CZlLine& CZlLine::operator=(const CZlLine& o) = default;
CZlLine::~CZlLine() = default;

int CZlLine::ckType() {
    return 1;
}
int CZlLine::coIsValid() {
    return 1;
}
CKObjZil* CZlLine::ckDup(CZlEntGrp*) {
    return zlDupPrimEnt(*this);
}

void CZlLine::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    _CZlLine::ckCalReg2D(reg);
    _coValidate();
}

int CZlLine::ckGetReg2D(CKDReg2D* reg) {
    _CZlLine::ckCalReg2D(reg);
    return 1;
}

double CZlLine::ckCalLength() {
    return _CZlLine::ckCalLength();
}
double CZlLine::ckGetDeltaT() {
    return 1.0;
}
int CZlLine::ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) {
    return _CZlLine::ckGetNearPrjVt(pt, out);
}
int CZlLine::ckGetFeatureVts(tagDVT2D* out) {
    return _CZlLine::ckGetFeatureVts(out);
}
int CZlLine::czGetAlignXVts(tagDVT2D* out) {
    return _CZlLine::czGetAlignXVts(out);
}
int CZlLine::czGetAlignYVts(tagDVT2D* out) {
    return _CZlLine::czGetAlignYVts(out);
}

tagDVT2D* CZlLine::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    return _CZlLine::ckGetPaFeatureVts(n, kinds, flag);
}

int CZlLine::ckGetMiddleVts(tagDVT2D* out) {
    return _CZlLine::ckGetMiddleVts(out);
}
int CZlLine::coGetChkPoint(tagDVT2D* out) {
    return _CZlLine::ckGetMiddleVts(out);
}
int CZlLine::ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) {
    return _CZlLine::ckGetTangentDir(pt, dir);
}
void CZlLine::ckMove(double dx, double dy) {
    _CZlLine::ckMove(dx, dy);
}
void CZlLine::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    _CZlLine::ckScale(base, f);
}

void CZlLine::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    _CZlLine::ckRotate(base, sin, cos);
}

void CZlLine::_ckMirror(double y) {
    _CZlLine::_ckMirror(y);
}

int CZlLine::ckDraw(CKDC* dc) {
    if (IsTrimed()) return coDrawTrim(dc);
    _CZlLine::ckDraw(dc);
    return 1;
}

int CZlLine::ckIsCloneZlEnt(CZlEnt* other, UINT which) {
    auto* o = dynamic_cast<CZlLine*>(other);
    if (!o) return 0;
    return zlIsClonePrimEnt(*this, *o, which, _CZlLine::ckIsClone(o) != 0);
}

tagDVT2D* CZlLine::ckGetKnotVt(int* count) {
    if (count) *count = 2;
    return vt;
}

tagDVT2D* CZlLine::ckGetMovKnots(int* count) {
    return ckGetKnotVt(count);
}

tagDVT2D* CZlLine::_ckGetAnyVt(BYTE* closed) {
    if (closed) *closed = 0;
    return &vt[0];
}

int CZlLine::ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp*) {
    return _CZlLine::ckChxTermVt(i, pt);
}

int CZlLine::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    return _CZlLine::ckGetDrawExVts(out, count);
}

// ---------------------------------------------------------------- hit tests

int CZlLine::ckSelect(const tagDVT2D* pt, int*, double* dist) { return _kSelectTolrHit<_CZlLine>(*this, pt, dist); }

int CZlLine::ckSelectCross(const tagDVT2D* line) { return _CZlLine::_ckSelectCross(line, 1) > 0 ? 1 : 0; }
