/*
 * Keeps a radius parameter as three points and measures it as the distance between the first two.
 * Drawing fills a temporary radius dimension from the points, and its calculated figure stays in
 * m_regTbl.m_pFig after the dimension is gone.
 */
#include "db/special/paramr.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/draw/kdc.h"
#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"
#include "db/text/dim_env.h"
#include "db/text/dimr.h"

#include <cmath>

void CZlDimr::_ckSetParamrAttr(CKDC* dc, int /*dcKind: the surface's own*/, double plot) {
    CZlDimAttr& a = m_dimAttr;
    a.m_byFlags = 0;
    a.ckSetDimA_sw1(1);
    a.ckSetDimA_sw2(1);
    a.kmDimA_SetInsideDir();
    a.m_byDecimals = 6;
    a.m_byLeaderMode = 0;
    a.m_byTermStart = 1;
    m_dimr.shaftLength = 0.0;
    m_dimr.termLength = CZlParamEnt::s_ckTermSize(dc, plot, true);
}

CZlParamr::CZlParamr() = default;
CZlParamr::~CZlParamr() = default;
int CZlParamr::ckType() {
    return 45;
}

CKObjZil* CZlParamr::ckDup(CZlEntGrp*) {
    // A failed allocation reaches _ckDupInto as null instead of throwing.
    return _ckDupInto(new (std::nothrow) CZlParamr());
}

tagDVT2D* CZlParamr::ckPts(int* n) {
    if (n) *n = kPtCn;
    return m_vt;
}

double CZlParamr::ckVGet_MrDist() {
    return std::hypot(m_vt[1].x - m_vt[0].x, m_vt[1].y - m_vt[0].y);
}

int CZlParamr::ckGetReg2D(CKDReg2D* reg) {
    if (reg) _ckRegOfPts(reg, 0, 2);
    return 1;
}

tagDVT2D* CZlParamr::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    if (n) *n = kPtCn;
    if (kinds) *kinds = nullptr;
    if (flag) *flag = 1;
    return m_vt;
}

int CZlParamr::ckDrawFig(CKDC* dc) {
    if (!dc) return 1;
    // Reset before the kind is tested, so a parameter of kind 2 keeps no earlier figure.
    m_regTbl.m_pFig.reset();
    if (m_wKind == 2) return 1;
    CZlEntGrp* grp = dc->thisEntGrp();
    CZlBase* base = dc->thisDbBase();
    if (!grp && base) grp = base->thisEntGrp();
    CZlDimr dim;
    dim.m_dimr.pts[0] = m_vt[0];
    dim.m_dimr.pts[1] = m_vt[1];
    // The label position serves two slots, as the point on the circle does with pts[1] and auxPt.
    dim.m_dimr.pts[2] = m_vt[2];
    dim.m_dimr.pts[3] = m_vt[2];
    dim.m_dimr.auxPt = m_vt[1];
    dim._ckSetParamrAttr(dc, dc->ckGetDCType(), dimenv::plotScale(base));
    dim.m_dimAttr.m_byKind = 45;
    dim.m_strAttr.m_font.ckInitFontRef();
    // Has to follow _ckSetParamrAttr, which sets this switch to 1; in the other order the 0 would
    // be lost.
    dim.m_dimAttr.ckSetDimA_sw1(0);
    m_regTbl.m_pFig.reset(dim.ckCalcDrawFig(grp));
    if (m_regTbl.m_pFig) m_regTbl.m_pFig->ckDraw(dc);
    return 1;
}
