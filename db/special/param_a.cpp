/*
 * Measures and draws the angle between two arms that meet at a vertex, with its label on the
 * bisector. Label placement and the arc's ends build on one signed bisector, so they agree on
 * which side of the vertex the angle lies. The label's distance from the vertex is also the arc's
 * radius, and its side decides whether the arc meets the arms or their extensions. ckDrawFig
 * caches the figure built by ckCalcDrawFigP, and ckGetReg2D uses that cache, falling back to the
 * points without one.
 */
#include "db/special/param_a.h"

#include "db/core/base.h"
#include "db/draw/kdc.h"
#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"
#include "db/geom/vec_angle.h"
#include "db/text/dim_env.h"

#include <cmath>

namespace {

bool paramASame(const tagDVT2D& a, const tagDVT2D& b) {
    return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6;
}

// u1 + u2, or u1 turned by +90 degrees when they cancel, reversed when the turn from u1 to u2
// is clockwise (not normalised).
tagDVT2D paramABisector(const tagDVT2D& u1, const tagDVT2D& u2) {
    // Arms (1, 0) and (0, 1) give (1, 1). Exchanged, their cross product is -1 and the result (-1,
    // -1) points into the 270 degree side.
    tagDVT2D w{u1.x + u2.x, u1.y + u2.y};
    if (std::hypot(w.x, w.y) < 1e-12) w = {-u1.y, u1.x};
    if (u1.x * u2.y - u1.y * u2.x < 0.0) w = {-w.x, -w.y};
    return w;
}

} // namespace

CZlParamA::CZlParamA() = default;
CZlParamA::~CZlParamA() = default;
int CZlParamA::ckType() {
    return 70;
}

CKObjZil* CZlParamA::ckDup(CZlEntGrp*) {
    return _ckDupInto(new (std::nothrow) CZlParamA());
}

tagDVT2D* CZlParamA::ckPts(int* n) {
    if (n) *n = kPtCn;
    return m_vt;
}

double CZlParamA::ckVGet_MrDist() {
    return _kGet2dAngleOf3P(&m_vt[0], &m_vt[1], &m_vt[2]) * 57.29577951308232;
}

int CZlParamA::coGetDirC(tagDVT2D* dir) const {
    tagDVT2D u1, u2;
    _kGet2dDirOf2P(&m_vt[1], &m_vt[0], &u1);
    _kGet2dDirOf2P(&m_vt[2], &m_vt[0], &u2);
    const tagDVT2D w = paramABisector(u1, u2);
    _kGetUnitVt2D(&w, dir);
    return 1;
}

int CZlParamA::ckGetParamDir(int, tagDVT2D* dir) {
    if (!dir) return 0;
    switch (m_wKind) {
    case 9:
    case 11:
        return _kGet2dDirOf2P(&m_vt[2], &m_vt[0], dir), 1;
    case 12:
    case 14:
        return coGetDirC(dir);
    default:
        return _kGet2dDirOf2P(&m_vt[1], &m_vt[0], dir), 1;
    }
}

int CZlParamA::coGetVtNt(double* r, tagDVT2D* e1, tagDVT2D* e2) const {
    tagDVT2D u1, u2;
    _kGet2dDirOf2P(&m_vt[1], &m_vt[0], &u1);
    _kGet2dDirOf2P(&m_vt[2], &m_vt[0], &u2);
    const tagDVT2D w = paramABisector(u1, u2);
    const tagDVT2D q{m_vt[3].x - m_vt[0].x, m_vt[3].y - m_vt[0].y};
    int res = 1;
    // A negative radius puts the ends on the arms' extensions. With the vertex at the origin, arms
    // (1, 0) and (0, 1), label (-3, -4) and radius 5, they are (-5, 0) and (0, -5).
    if (q.x * w.x + q.y * w.y < 0.0) {
        *r = -std::fabs(*r);
        res = -1;
    }
    *e1 = {m_vt[0].x + *r * u1.x, m_vt[0].y + *r * u1.y};
    *e2 = {m_vt[0].x + *r * u2.x, m_vt[0].y + *r * u2.y};
    return res;
}

void CZlParamA::_coCalTextPDO(tagDVT2D* pt) {
    tagDVT2D b;
    coGetDirC(&b);
    const tagDVT2D q = pt ? *pt : m_vt[3];
    const tagDVT2D d{q.x - m_vt[0].x, q.y - m_vt[0].y};
    if (d.x * b.x + d.y * b.y < 0.0) b = {-b.x, -b.y};
    const double len = std::hypot(d.x, d.y);
    // The label keeps its full distance, not its projection: from (3, 4), with the vertex at the
    // origin and a bisector at 45 degrees, it moves to about (3.54, 3.54).
    m_vt[3] = {m_vt[0].x + len * b.x, m_vt[0].y + len * b.y};
    if (pt) *pt = m_vt[3];
    // The text runs at right angles to the bisector: an upward bisector (0, 1) gives the direction
    // (1, 0).
    m_strAttr.m_font.ckSetFontDirOnLn({b.y, -b.x});
    _ckSetLabelOffsets();
    coInvalidate();
}

void CZlParamA::_coMakeMrValStr(CZlBase* base) {
    if (base) base->coGetAngleStr(ckVGet_MrDist(), m_strAttr.m_str);
}

int CZlParamA::ckGetReg2D(CKDReg2D* reg) {
    if (!reg) return 1;
    if (m_regTbl.m_pFig) {
        reg->kPreReg();
        m_regTbl.m_pFig->ckGetReg2D(reg);
        CKDC* dc = CKDC::s_ckGetRegKDC();
        tagDVT2D box[4];
        if (dc && ckGetTextBoxParam(dc, box)) reg->kExpand(4, box);
        return 1;
    }
    _ckRegOfPts(reg, 0, 3);
    return 1;
}

tagDVT2D* CZlParamA::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    if (n) *n = kPtCn;
    if (kinds) *kinds = nullptr;
    if (flag) *flag = 0;
    return m_vt;
}

void CZlParamA::_ckMirror(double y) {
    CZlParamEnt::_ckMirror(y);
    // A mirror reverses the sense of turning. Arms at 0 and 90 degrees would afterwards measure
    // 270, and the exchange brings the angle back to 90.
    std::swap(m_vt[1], m_vt[2]);
    if (m_wKind == 8)
        m_wKind = 9;
    else if (m_wKind == 9)
        m_wKind = 8;
}

CZlSubGrp* CZlParamA::ckCalcDrawFigP(CKDC* dc) {
    double r = std::hypot(m_vt[3].x - m_vt[0].x, m_vt[3].y - m_vt[0].y);
    tagDVT2D e1, e2;
    coGetVtNt(&r, &e1, &e2);
    const double ar = std::fabs(r);
    auto fig = std::make_unique<CZlSubGrp>();
    // Kind 12 needs five places, for two extension lines, the arc and two marks; the others have
    // one mark. The index i advances only when an element was stacked, so the used places stay
    // contiguous.
    if (!fig->ckInit(m_wKind == 12 ? 5 : 4)) return nullptr;
    USHORT i = 0;
    if (!paramASame(m_vt[1], e1) && fig->ckStackLine(i, m_vt[1], e1, 0)) ++i;
    // Coinciding ends mean either a full turn or no angle at all, and only the measured angle
    // tells them apart. Without an arc or circle no marks are added.
    const bool closed = paramASame(e1, e2);
    bool arc = false;
    if (!closed) {
        arc = fig->ckStackArc(i, m_vt[0], e1, e2, ar, 0) != 0;
    } else if (ckVGet_MrDist() > 359.999999) {
        arc = fig->ckStackCircle(i, m_vt[0], ar, 0) != 0;
    }
    if (arc) ++i;
    if (!paramASame(m_vt[2], e2) && fig->ckStackLine(i, m_vt[2], e2, 0)) ++i;
    const double t = s_ckTermSize(dc, dimenv::plotScale(dc ? dc->thisDbBase() : nullptr), false);
    // Counter-clockwise tangents at the arc's ends: the mark at e2 points along the arc, the
    // one at e1 against it.
    tagDVT2D t1, t2;
    _kGet2dDir_Circ(&e1, &m_vt[0], ar, &t1);
    _kGet2dDir_Circ(&e2, &m_vt[0], ar, &t2);
    if (arc && m_wKind == 12 && fig->ckStackTermMark(i, 1, e1, {e1.x + t1.x * t, e1.y + t1.y * t}, t, 0)) ++i;
    if (arc && fig->ckStackTermMark(i, 1, e2, {e2.x - t2.x * t, e2.y - t2.y * t}, t, 0)) ++i;
    if (i == 0) return nullptr;
    fig->ckSetSizeEx(i);
    return fig.release();
}

int CZlParamA::ckDrawFig(CKDC* dc) {
    if (!dc) return 1;
    // The old figure goes before the kind is tested, so a parameter that draws nothing does not
    // leave a stale figure for ckGetReg2D.
    m_regTbl.m_pFig.reset();
    if (coIsDimParam()) return 1;
    m_regTbl.m_pFig.reset(ckCalcDrawFigP(dc));
    if (m_regTbl.m_pFig) m_regTbl.m_pFig->ckDraw(dc);
    return 1;
}
