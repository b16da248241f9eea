/*
 * Keeps a length parameter as six points and derives the measured distance, the regions and the
 * drawing from them. Drawing copies the points into a temporary linear dimension, sets its
 * attributes and leaves the calculated figure in m_regTbl.m_pFig, which the next ckDrawFig
 * replaces. Parameter-point items are translated from codes to point indexes in one place, so the
 * region and the marks agree. Symmetric placement works out on which side of the reference axis a
 * point lies.
 */
#include "db/special/paraml.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/ppp_tbl.h"
#include "db/draw/kdc.h"
#include "db/geom/projection.h"
#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"
#include "db/text/dim_env.h"
#include "db/text/diml.h"

#include <cmath>

namespace {

// The group a surface draws for: its own, else its drawing's edited group.
CZlEntGrp* paramDrawGrp(CKDC* dc) {
    if (CZlEntGrp* g = dc->thisEntGrp()) return g;
    CZlBase* base = dc->thisDbBase();
    return base ? base->thisEntGrp() : nullptr;
}

// The point a parameter code names on a length parameter: 603 point 0, 606 + j point j, a j
// past the points point 0; -1 for codes outside 601..820.
int paramlPointOfCode(int code) {
    // Code 609 gives j = 3 and so point 3; 603 gives j = -3 and 612 gives j = 6, both outside
    // 1..5, so they fall back to point 0.
    if (code <= 600 || code >= 821) return -1;
    const int j = code - 606;
    return (j >= 1 && j < CZlParaml::kPtCn) ? j : 0;
}

} // namespace

void CZlDiml::_ckSetParamlAttr(CKDC* dc, int kind, int /*dcKind: the surface's own*/, double plot) {
    CZlDimAttr& a = m_dimAttr;
    a.m_byFlags = 0;
    a.ckSetDimA_sw1(1);
    a.ckSetDimA_sw2(1);
    a.kmDimA_SetInsideDir();
    a.m_byDecimals = 6;
    a.m_byLeaderMode = 0;
    // The symmetric kinds get a start terminator too; the one-sided kind has one at the end alone.
    a.m_byTermStart = (kind == 1 || kind == 3) ? 1 : 0;
    a.m_byTermEnd = 1;
    a.m_byLeaderTerm = 0;
    ckSetDimBreak(0.0, 0);
    m_diml.breakValue = 0.0;
    m_diml.dimDistance = 0.0;
    m_diml.overshoot = 0.0;
    m_diml.shaftLength = 0.0;
    m_diml.termLengthStart = m_diml.termLengthEnd = CZlParamEnt::s_ckTermSize(dc, plot, true);
}

CZlParaml::CZlParaml() = default;
CZlParaml::~CZlParaml() = default;
int CZlParaml::ckType() {
    return 44;
}

CKObjZil* CZlParaml::ckDup(CZlEntGrp*) {
    // The nothrow form yields null when memory runs out, and that null is handed on to _ckDupInto.
    return _ckDupInto(new (std::nothrow) CZlParaml());
}

tagDVT2D* CZlParaml::ckPts(int* n) {
    if (n) *n = kPtCn;
    return m_vt;
}

double CZlParaml::ckVGet_MrDist() {
    return std::hypot(m_vt[4].x - m_vt[3].x, m_vt[4].y - m_vt[3].y);
}

int CZlParaml::ckGetReg2D(CKDReg2D* reg) {
    if (reg) _ckRegOfPts(reg, 1, 5);
    return 1;
}

tagDVT2D* CZlParaml::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    // Five, not kPtCn: the label position, point 5, is left out.
    if (n) *n = 5;
    if (kinds) *kinds = nullptr;
    if (flag) *flag = 0;
    return m_vt;
}

int CZlParaml::ckGetParamPntsReg2D(int n, _CZlPpp* items, CKDReg2D* reg) {
    if (n <= 0 || !items || !reg) return 0;
    // The region is reset first; when no item qualifies it stays in that state and the result is
    // still 1.
    reg->kPreReg();
    for (int i = 0; i < n; ++i) {
        const int j = paramlPointOfCode(items[i].m_wPntCode);
        if (j >= 0 && items[i].m_wFlag == 0) reg->kExpand(m_vt[j]);
    }
    return 1;
}

int CZlParaml::ckDrawParamPnts(CKDC* dc, int n, _CZlPpp* items) {
    if (!dc || n <= 0 || !items) return 0;
    for (int i = 0; i < n; ++i) {
        // The same test as in ckGetParamPntsReg2D, so the marks drawn are those the region was
        // expanded for.
        const int j = paramlPointOfCode(items[i].m_wPntCode);
        if (j >= 0 && items[i].m_wFlag == 0) dc->kDrawMarkX(m_vt[j]);
    }
    return 1;
}

int CZlParaml::ckDrawFig(CKDC* dc) {
    if (!dc) return 1;
    // Dropped before the early returns, so kinds 2 and 3 do not keep a figure from an earlier
    // kind.
    m_regTbl.m_pFig.reset();
    const int kind = m_wKind;
    if (kind == 2) return 1;
    if (kind == 1 || kind == 3) dc->kDrawMarkX(m_vt[0]);
    if (kind == 3) return 1;
    CZlEntGrp* grp = paramDrawGrp(dc);
    CZlBase* base = dc->thisDbBase();
    CZlDiml dim;
    _CZlDiml& d = dim.m_diml;
    // The dimension takes its points in several roles: measured points 3 and 4 fill slots 0 to 3,
    // 6 and 7, the line ends 1 and 2 fill 4, 5, 8 and 9, and the label fills 10.
    d.pts[4] = m_vt[1];
    d.pts[5] = m_vt[2];
    d.pts[0] = d.pts[2] = d.pts[6] = m_vt[3];
    d.pts[1] = d.pts[3] = d.pts[7] = m_vt[4];
    d.pts[8] = m_vt[1];
    d.pts[9] = m_vt[2];
    d.pts[10] = m_vt[5];
    dim.m_strAttr.m_font.ckInitFontRef();
    dim._ckSetParamlAttr(dc, kind, dc->ckGetDCType(), dimenv::plotScale(base));
    dim.m_dimAttr.m_byKind = 44;
    m_regTbl.m_pFig.reset(dim.ckCalcDrawFig(grp));
    if (m_regTbl.m_pFig) m_regTbl.m_pFig->ckDraw(dc);
    return 1;
}

void CZlParaml::_ckCalParamlCentVt(const tagDVT2D& pt, tagDVT2D* move, tagDVT2D* out) const {
    // f is the foot of the reference point on the measured line, and the axis runs through both.
    // With points 3 and 4 at (0,0) and (10,0) and the reference at (5,8), the axis is x = 5.
    tagDVT2D f{0.0, 0.0}, g{0.0, 0.0};
    double t = 0.0;
    _kGetPrjVt_Line(&m_vt[0], &m_vt[3], &m_vt[4], &f, &t);
    _kGetPrjVt_Line(&pt, &f, &m_vt[0], &g, &t);
    // On the axis the caller's move is cleared as well as out, so move is an in-out argument.
    if (std::hypot(pt.x - g.x, pt.y - g.y) < 1e-6) {
        *move = {0.0, 0.0};
        *out = {0.0, 0.0};
        return;
    }
    const tagDVT2D mid{(m_vt[3].x + m_vt[4].x) / 2.0, (m_vt[3].y + m_vt[4].y) / 2.0};
    const tagDVT2D m{m_vt[4].x - mid.x, m_vt[4].y - mid.y};
    const tagDVT2D v{pt.x - g.x, pt.y - g.y};
    // The side is judged against point 4: with the axis x = 5, pt (8,3) gives 3 * 5 > 0 and keeps
    // move, while pt (1,3) gives -4 * 5 and reverses it.
    const bool same = v.x * m.x + v.y * m.y > 0.0;
    *out = same ? *move : tagDVT2D{-move->x, -move->y};
}
