/*
 * Keeps and draws a jogged dimension line that starts on an arc and steps towards its centre. All
 * the geometry sits in the point array of m_dimb, which is handed to the base class's radius code
 * by pointer, so that most methods only pass this class's array and lengths on. Recomputation goes
 * through ckChxEntPnt, ckCalcDrawFig turns the points into a polyline and a mark, and the move,
 * scale, rotate and mirror methods change the array in place and then call coInvalidate.
 */
#include "db/text/dimb.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/geom/point_transform.h"
#include "db/geom/sub_grp.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"
#include "db/text/dim_image.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace dimgeo;

// ---------------------------------------------------------------- record image

void _CZlDimb::coToImage(BYTE* out) const {
    // The order of the fields is the layout and must match coFromImage: five points of two 8-byte
    // doubles take 80 bytes and the two lengths 16, which gives the 96 of kImageSize.
    dimimage::Writer(out).pts(pts, kPtCn).d(termLength).d(shaftLength);
}

void _CZlDimb::coFromImage(const BYTE* in) {
    dimimage::Reader(in).pts(pts, kPtCn).d(termLength).d(shaftLength);
}

// ---------------------------------------------------------------- construction

CZlDimb::CZlDimb() = default;
CZlDimb::CZlDimb(const CZlDimb& o) : CZlDim(o), m_dimb(o.m_dimb) {}

CZlDimb& CZlDimb::operator=(const CZlDimb& o) {
    if (this == &o) return *this;
    CZlDim::operator=(o);
    m_dimb = o.m_dimb;
    return *this;
}

CZlDimb::~CZlDimb() = default;

int CZlDimb::ckType() {
    return 16;
}

CKObjZil* CZlDimb::ckDup(CZlEntGrp*) {
    return ckDupDim(*this);
}

tagDVT2D* CZlDimb::_ckDimbdrPts() {
    return m_dimb.pts;
}

// Slots are terminal length, shaft length, extension gap and overshoot; null marks a length this
// type does not have. The pointers lead into the record, so a write through them changes the
// dimension itself.
CZlDim::DimRadLens CZlDimb::_ckRadLens() {
    return {&m_dimb.termLength, &m_dimb.shaftLength, nullptr, nullptr};
}

// ---------------------------------------------------------------- re-computation

int CZlDimb::ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* q, int keep, tagDVT2D*) {
    return _ckChxEntPntDimbdr(grp, q, keep, m_dimb.pts);
}

void CZlDimb::ckMakeDimText(CZlEntGrp* grp) {
    _ckMakeDimrText(grp, m_dimb.pts, m_dimb.termLength);
}

tagDVT2D* CZlDimb::ckGetVtVal() {
    return &m_dimb.pts[2];
}

int CZlDimb::ckGetHPDir(tagDVT2D* dir) {
    if (dir) *dir = {0.0, 0.0};
    return 0;
}

CZlSubGrp* CZlDimb::ckCalcDrawFig(CZlEntGrp* grp) {
    const double s = dimenv::plotScale(grp ? grp->thisDbBase() : nullptr);
    tagDVT2D* p = m_dimb.pts;
    auto fig = std::make_unique<CZlSubGrp>();
    USHORT i = 0;
    // The index advances only when a piece was really stacked, so the pieces are numbered without
    // gaps and i ends up as their count.
    if (fig->ckStackPolyline(i, 4, p + 1, 1, 0)) ++i;
    if (fig->ckStackTermMark(i, m_dimAttr.m_byTermStart, p[1], p[0], s * m_dimb.termLength, 0)) ++i;
    // With nothing stacked the caller gets null and the unique_ptr frees the empty group;
    // otherwise release hands the group over to the caller.
    if (i == 0) return nullptr;
    fig->ckSetSizeEx(i);
    return fig.release();
}

void CZlDimb::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    _ckCalReg2DRad(reg, grp, {0.0, 0.0}, 0, nullptr, 0);
}

int CZlDimb::ckGetReg2D(CKDReg2D* reg) {
    if (reg) *reg = m_reg;
    return 1;
}

int CZlDimb::ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* g, int index) {
    tagDVT2D* p = m_dimb.pts;
    if (!g) return 0;
    // Turn from the present direction of P1 to that of g, both seen from the centre. With P0 (0,
    // 0), P1 (10, 0) and g (0, 5) it is 90 degrees; the distance of g plays no part.
    const double rho = std::atan2(g->y - p[0].y, g->x - p[0].x) - std::atan2(p[1].y - p[0].y, p[1].x - p[0].x);
    for (int i = 1; i <= 4; ++i)
        p[i] = turnAbout(p[i], p[0], rho);
    return _ckMoveRadFinish(grp, index, rho);
}

// ---------------------------------------------------------------- attributes

void CZlDimb::ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) {
    _ckGetRadAttr(base, attr);
}

void CZlDimb::ckPutCZlDimExAttr(const CZlDimExAttr* attr) {
    _ckPutRadAttr(attr);
}

int CZlDimb::ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* caller) {
    return _ckIsSameRadAttr(attr, caller);
}

int CZlDimb::ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* caller) {
    return _ckChxRadAttr(grp, attr, caller);
}

// ---------------------------------------------------------------- points

int CZlDimb::ckGetFeatureVts(tagDVT2D* out) {
    if (out) std::copy(m_dimb.pts, m_dimb.pts + 5, out);
    return 5;
}

// Hands out the live array, not a copy, so changes made through it reach the record. The kinds
// argument is left untouched.
tagDVT2D* CZlDimb::ckGetPaFeatureVts(int* n, BYTE**, int* flag) {
    if (n) *n = 5;
    if (flag) *flag = 1;
    return m_dimb.pts;
}

int CZlDimb::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    if (out) std::copy(m_dimb.pts, m_dimb.pts + 5, out);
    if (count) *count = 5;
    return 1;
}

// ---------------------------------------------------------------- transforms

void CZlDimb::ckMove(double dx, double dy) {
    _kMoveVt2Ds(_CZlDimb::kPtCn, m_dimb.pts, dx, dy);
    coInvalidate();
}

void CZlDimb::ckScale(const tagDVT2D* c, double f, CZlEntGrp* grp) {
    _ckScaleKeepingValue(grp, [&] {
        _kScaleVt2Ds(_CZlDimb::kPtCn, m_dimb.pts, c, f);
        coInvalidate();
    });
}

void CZlDimb::ckRotate(const tagDVT2D* c, double sn, double cs, CZlEntGrp*) {
    // In leader mode 1 the text offset is turned here too. It is a vector, so the centre c does
    // not enter: (2, 0) with sn 1 and cs 0 becomes (0, 2). Both old components are read first
    // because each new one needs them.
    if (m_dimAttr.m_byLeaderMode == 1) {
        _CZlFont& f = m_strAttr.m_font;
        const double x = f.m_dRefOffX, y = f.m_dRefOffY;
        f.m_dRefOffX = x * cs - y * sn;
        f.m_dRefOffY = x * sn + y * cs;
    }
    _kRotateVt2Ds(_CZlDimb::kPtCn, m_dimb.pts, c, sn, cs);
    coInvalidate();
}

void CZlDimb::_ckMirror(double y) {
    _kMirrorVt2Ds(_CZlDimb::kPtCn, m_dimb.pts, y);
    coInvalidate();
}

void CZlDimb::ckMirror(const tagDVT2D* c, double sn, double cs, CZlEntGrp*) {
    if (m_dimAttr.m_byLeaderMode == 1) _ckMirrorDimFontLfText(sn, cs);
    _kMirrorVT2Ds(_CZlDimb::kPtCn, m_dimb.pts, c, sn, cs);
    coInvalidate();
}

void CZlDimb::cvAnnScale(CZlEntGrp* grp, double f) {
    // The text offset scales in every leader mode.
    _ckAnnScaleRad(grp, f, m_dimb.pts, -1);
}
