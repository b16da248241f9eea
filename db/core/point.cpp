/*
 * Implements an entity made of one position and one shape code, so the methods that hand out knots
 * or feature points all yield that single position. Moving, scaling, rotating, mirroring and knot
 * edits call geoTouch before they change it. The extent and the crossing test turn a fixed size in
 * device units into drawing units, so their results follow the scale of the surface in use, while
 * drawing converts the position to device coordinates instead.
 */
#include "db/core/point.h"
#include "db/select/pick_state.h"
#include "db/draw/kdc.h"
#include "db/geom/line_cross.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/geo_stamp.h"
#include "db/core/prim_frame.h"
#include "db/draw/kdc.h"
#include "db/geom/distance.h"
#include "db/geom/point_transform.h"
#include "db/geom/reg2d.h"

#include <cmath>

namespace {
// Half size of the mark's extent in device units.
constexpr double kMarkHalfDC = 2.0;
} // namespace

CZlPoint::CZlPoint() : tagZlPOINT{{0.0, 0.0}, 0} {}

CZlPoint::CZlPoint(const tagDVT2D& pos, BYTE shape) : tagZlPOINT{pos, shape} {}

CZlPoint::CZlPoint(const CZlPoint& o) = default;
CZlPoint& CZlPoint::operator=(const CZlPoint& o) = default;
CZlPoint::~CZlPoint() = default;

int CZlPoint::ckType() {
    return 2;
}
int CZlPoint::coIsValid() {
    return 1;
}
void CZlPoint::coInvalidate() {
    CKObjZil::coInvalidate();
}
CKObjZil* CZlPoint::ckDup(CZlEntGrp*) {
    return zlDupPrimEnt(*this);
}

void CZlPoint::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    // A null reg skips the measuring, but the validity bit is still set.
    if (reg) ckGetReg2D(reg);
    _coValidate();
}

double CZlPoint::ckGetMarkReach() {
    const CKDC* dc = CKDC::s_ckGetRegKDC();
    if (!dc) return 0.0;
    const double scale = std::fabs(dc->m_dScaleX);
    // The absolute value covers a flipped axis: at a scale of 4 or -4 the reach is 2 / 4 = 0.5
    // drawing units. A zero or non-finite scale yields 0, which keeps infinities out of the
    // extent.
    return scale > 0.0 && std::isfinite(scale) ? kMarkHalfDC / scale : 0.0;
}

int CZlPoint::ckGetReg2D(CKDReg2D* reg) {
    if (!reg) return 1;
    *reg = CKDReg2D(vt);
    if (const double reach = ckGetMarkReach(); reach > 0.0) reg->kExpand(reach);
    return 1;
}

int CZlPoint::ckGetFeatureVts(tagDVT2D* out) {
    if (out) *out = vt;
    return 1;
}

// The pointer aliases vt, so a write through it moves the point without a geoTouch call.
tagDVT2D* CZlPoint::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    if (n) *n = 1;
    if (kinds) *kinds = nullptr;
    if (flag) *flag = 0;
    return &vt;
}

void CZlPoint::ckMove(double dx, double dy) {
    zlgeo::geoTouch(this);
    _kMoveVt2Ds(1, &vt, dx, dy);
}

void CZlPoint::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    const tagDVT2D b = *base; // base may be the position itself
    zlgeo::geoTouch(this);
    vt = {b.x + f * (vt.x - b.x), b.y + f * (vt.y - b.y)};
}

void CZlPoint::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    zlgeo::geoTouch(this);
    _kRotateVt2Ds(1, &vt, base, sin, cos);
}

void CZlPoint::_ckMirror(double y) {
    zlgeo::geoTouch(this);
    // With the axis at y = 5, a point at y = 3 lands at 10 - 3 = 7; x stays.
    vt.y = 2.0 * y - vt.y;
}

int CZlPoint::ckDraw(CKDC* dc) {
    if (!dc || !dc->thisDC()) return 1;
    CPoint d;
    dc->coMMtoIDC(vt, d);
    switch (byShape) {
    case 1:
        _kDrawPointPoint(dc->thisDC(), d.x, d.y);
        break;
    case 2:
        _kDrawPointRect(dc->thisDC(), d.x, d.y);
        break;
    case 3:
        _kDrawPointCross(dc->thisDC(), d.x, d.y);
        break;
    default:
        break;
    }
    return 1;
}

UINT CZlPoint::coKind() {
    return 4;
}

void CZlPoint::ckLoadDef(CZlBase* base, int part) {
    if (part == -1 || part == 0) ckLoadDefAttr(base, 0xFFFF);
    if (part == -1 || part == 1) {
        CZlDef* def = base ? base->thisDef() : nullptr;
        // Without a defaults object the shape keeps its present value.
        if (def) byShape = def->ckGetDefPntInf();
    }
}

void CZlPoint::ckSaveDef(CZlBase* base, int part) {
    if (part == -1 || part == 0) ckSaveDefAttr(base);
    if (part == -1 || part == 1) {
        CZlDef* def = base ? base->thisDef() : nullptr;
        if (def) def->ckSetDefPntInf(byShape);
    }
}

tagDVT2D* CZlPoint::ckGetMovKnots(int* count) {
    if (count) *count = 1;
    return &vt;
}

int CZlPoint::ckChxKnotVt(int, tagDVT2D* pt, CZlEntGrp*) {
    zlgeo::geoTouch(this);
    vt = *pt;
    return 1;
}

int CZlPoint::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    if (out) *out = vt;
    if (count) *count = 1;
    return 1;
}

// Squares are compared, so no root is needed and the boundary counts as a hit: an offset of (2, 2)
// gives 8, within 9 for t = 3. dist2 is filled on a miss too.
int CZlPoint::ckSelectTolr(const tagDVT2D* pt, double t, double* dist2) const {
    const double d2 = kDistance2Dp2(pt, &vt);
    if (dist2) *dist2 = d2;
    return d2 <= t * t ? 1 : 0;
}

// ---------------------------------------------------------------- hit tests

int CZlPoint::ckSelect(const tagDVT2D* pt, int*, double* dist) { return _kSelectTolrHit<CZlPoint>(*this, pt, dist); }

// The square of half-width 2 device units of the pick surface around the point.
int CZlPoint::ckSelectCross(const tagDVT2D* line) {
    CKDC* dc = _kGetSelectKDC();
    if (!dc) return 0;
    const double h = dc->kDCtoMM(2.0);
    const tagDVT2D sq[4] = {{vt.x - h, vt.y - h}, {vt.x + h, vt.y - h}, {vt.x + h, vt.y + h}, {vt.x - h, vt.y + h}};
    // Only whether a crossing exists matters, so the buffer has room for one.
    tagDVT2D x[1];
    return _kGetCrossVtP2LnPoly(x, line, 4, sq, 1, 1) > 0 ? 1 : 0;
}
