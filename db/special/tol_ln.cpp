// Tolerance leader: records, copies, extent, points, transforms, hit and crossing tests,
// drawing, sizes, colours, pens and defaults.

#include "db/special/tol_ln.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/draw/kdc.h"
#include "db/geom/distance.h"
#include "db/geom/line_cross.h"
#include "db/geom/mvar.h"
#include "db/geom/point_transform.h"
#include "db/geom/sub_marks.h"
#include "db/select/pick_state.h"
#include "db/special/param_exe.h"
#include "db/text/dim.h"

#include <QtGlobal>

#include <memory>

// Handles a leader made of a point list, a terminator built from the first two points and an
// optional extension line. The geometry lives in _CTvTolerL, whose methods change the points in
// place; the CZlTolLn overrides call them and then mark the extent out of date. The terminator
// size is stored unscaled and multiplied by the plot scale wherever it is measured, drawn or hit.
// ckSelect recalculates an outdated extent and uses it to turn away distant points before the
// closer tests. CZlToler reuses the protected helpers for its own leader.
CZlTolLn::CZlTolLn() = default;
CZlTolLn::~CZlTolLn() = default;
int CZlTolLn::ckType() { return 61; }
UINT CZlTolLn::coKind() { return 1; }
int CZlTolLn::ckIsGtEnt() { return 1; }

// ---------------------------------------------------------------- records

void CZlTolLn::ckWrite(plat::CFile*) {}
int CZlTolLn::ckRead(plat::CFile*) { return 1; }

void CZlTolLn::ckWriteZil(plat::CFile* file, int version) {
    // The header must come first and the leader data second, because ckReadZil reads them back in
    // that order.
    _ckWriteZilHead(file, version, 28);
    _CTvTolerL::ckWrite(file, version);
}

int CZlTolLn::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    const int r = _CTvTolerL::ckRead(file, version);
    // Runs whether or not the leader read succeeded, so a partly read leader cannot keep an old
    // extent.
    coInvalidate();
    return r;
}

CKObjZil* CZlTolLn::ckDup(CZlEntGrp*) {
    // The caller takes over the new object. The group argument is not used, so null may be passed
    // for it.
    auto* c = new CZlTolLn();
    _ckDup_CZlEnt(c, 1);
    _CTvTolerL::ckCopy(*c);
    c->coInvalidate();
    return c;
}

// ---------------------------------------------------------------- extent

int CZlTolLn::_coCalLeaderReg2D(double s, CKDReg2D& reg) {
    // Without points reg is left untouched. One point is enough for an extent, but the terminator
    // is built from the first two and is skipped until both exist.
    const int n = m_pts.ckGetCn();
    if (n < 1) return 0;
    reg.kPreReg();
    reg.kExpand(n, m_pts.ckGetVts());
    if (n >= 2 && m_byTermKind != 0)
        CZlDim::ckExpandReg2D_TermMark(&reg, m_byTermKind, m_pts.GetAt(0), m_pts.GetAt(1), m_dTermSize * s);
    // The extension line can reach past the leader points, so both of its ends are added when
    // _coCalLineH can work them out.
    if (coHasHLine()) {
        tagDVT2D h[2];
        if (_coCalLineH(s, h)) reg.kExpand(2, h);
    }
    return 1;
}

void CZlTolLn::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    // The result is built in a local, so a leader without points leaves m_reg and the caller's reg
    // unchanged and is not marked valid.
    CKDReg2D r;
    if (!_coCalLeaderReg2D(s_plotScale(s_baseOf(grp)), r)) return;
    m_reg = r;
    if (reg) *reg = r;
    _coValidate();
}

int CZlTolLn::ckGetReg2D(CKDReg2D* reg) {
    // Hands out the stored extent without recalculating it; after a transform, ckCalReg2D has to
    // run first for a current value.
    if (reg) *reg = m_reg;
    return 1;
}

// ---------------------------------------------------------------- points

int CZlTolLn::ckGetFeatureVts(tagDVT2D* out) { return _coCopyPts(out); }

// The returned pointer leads into the leader's own point array, the one the transforms write
// through. The caller must not free it and has to invalidate the entity after changing points
// through it. Each output argument may be null; allOrNothing reports whether there is an extension
// line.
tagDVT2D* _CTvTolerL::_coGetPaFeatureVts(int* n, BYTE** kinds, int* allOrNothing) {
    if (n) *n = m_pts.ckGetCn();
    if (kinds) *kinds = nullptr;
    if (allOrNothing) *allOrNothing = coHasHLine();
    return m_pts.ckGetVts();
}

tagDVT2D* _CTvTolerL::_coGetMovKnots(int* count) {
    if (count) *count = m_pts.ckGetCn();
    return m_pts.ckGetVts();
}

int _CTvTolerL::_coChxKnotVt(int i, const tagDVT2D* pt) {
    const int n = m_pts.ckGetCn();
    Q_ASSERT_X(i >= 0 && i < n, "ckChxKnotVt", "point index outside the leader");
    if (!pt || i < 0 || i >= n) return 0;
    // The comparison covers all points, including point i itself, so moving a point to where it
    // already is also gives 0 and the caller skips its update.
    if (_kCheckEqual1PxNP(pt, n, m_pts.ckGetVts(), 1e-6)) return 0;
    m_pts.ElementAt(i) = *pt;
    return 1;
}

tagDVT2D* CZlTolLn::ckGetPaFeatureVts(int* n, BYTE** kinds, int* allOrNothing) {
    return _coGetPaFeatureVts(n, kinds, allOrNothing);
}

tagDVT2D* CZlTolLn::ckGetMovKnots(int* count) { return _coGetMovKnots(count); }

int CZlTolLn::ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) {
    if (!_coChxKnotVt(i, pt)) return 0;
    // Unlike the transforms, which leave the extent outdated, this recalculates it at once at the
    // scale of grp.
    coInvalidate();
    ckCalReg2D(nullptr, grp);
    return 1;
}

int CZlTolLn::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    const int n = _coCopyPts(out);
    if (count) *count = n;
    return 1;
}

int CZlTolLn::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    return zlparam::executeTolLeader(*this, *this, info, n, items);
}

// ---------------------------------------------------------------- transforms

int _CTvTolerL::_coCopyPts(tagDVT2D* out) const {
    // The count is returned even when out is null, so a caller can ask for it first and then pass
    // an array with room for that many points.
    const int n = m_pts.ckGetCn();
    if (out && n > 0) std::copy(m_pts.ckGetVts(), m_pts.ckGetVts() + n, out);
    return n;
}

void _CTvTolerL::_coMoveL(double dx, double dy) {
    _kMoveVt2Ds(m_pts.ckGetCn(), m_pts.ckGetVts(), dx, dy);
    // m_vtHBase is a position and moves with the points. m_vtHDir is a direction, so a shift
    // leaves it alone.
    if (coHasHLine()) {
        m_vtHBase.x += dx;
        m_vtHBase.y += dy;
    }
}

void _CTvTolerL::_coScaleL(const tagDVT2D& base, double f) {
    _kScaleVt2Ds(m_pts.ckGetCn(), m_pts.ckGetVts(), &base, f);
    // Only the position of the extension line is scaled; m_dHGap, m_dHOver and the terminator size
    // keep their values here and change in _ckMdfAnnScale.
    if (coHasHLine()) _kScaleVt2D(&m_vtHBase, &base, f);
}

void _CTvTolerL::_coRotateL(const tagDVT2D& base, double sin, double cos) {
    _kRotateVt2Ds(m_pts.ckGetCn(), m_pts.ckGetVts(), &base, sin, cos);
    if (coHasHLine()) {
        _kRotateVt2D(m_vtHBase, &m_vtHBase, base, sin, cos);
        // The direction turns about the origin, not about base, otherwise the offset of base would
        // be mixed into it.
        _kRotateVt2D(m_vtHDir, &m_vtHDir, {0.0, 0.0}, sin, cos);
    }
}

void _CTvTolerL::_coMirrorYL(double y) {
    _kMirrorVt2Ds(m_pts.ckGetCn(), m_pts.ckGetVts(), y);
    if (coHasHLine()) {
        // With y = 10, a base point at 4 goes to 2 * 10 - 4 = 16, while the direction only changes
        // the sign of its y part: (0, 1) becomes (0, -1).
        m_vtHBase.y = 2.0 * y - m_vtHBase.y;
        m_vtHDir.y = -m_vtHDir.y;
    }
}

void _CTvTolerL::_coMirrorL(const tagDVT2D& base, double sin, double cos) {
    _kMirrorVT2Ds(m_pts.ckGetCn(), m_pts.ckGetVts(), &base, sin, cos);
    if (coHasHLine()) {
        _kMirrorVT2Ds(1, &m_vtHBase, &base, sin, cos);
        _kMirrorDir(&m_vtHDir, sin, cos);
    }
}

void CZlTolLn::ckMove(double dx, double dy) {
    _coMoveL(dx, dy);
    // The call is virtual, so moving a CZlToler also drops its cached corner and cell widths. The
    // other transforms rely on the same thing.
    coInvalidate();
}

void CZlTolLn::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    if (!base) return;
    _coScaleL(*base, f);
    coInvalidate();
}

void CZlTolLn::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    if (!base) return;
    _coRotateL(*base, sin, cos);
    coInvalidate();
}

void CZlTolLn::_ckMirror(double y) {
    _coMirrorYL(y);
    coInvalidate();
}

void CZlTolLn::ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    if (!base) return;
    _coMirrorL(*base, sin, cos);
    coInvalidate();
}

// ---------------------------------------------------------------- picking

void CZlTolLn::_ckSelectLeader(const tagDVT2D* pt, double s, double& best, int& part) {
    // Distances here are squared and compared with the squared tolerance. Each test replaces best
    // only when strictly nearer, so on a tie the terminator wins over the leader and the leader
    // over the extension line. The terminator distance is not checked against t2 here, so callers
    // must check best afterwards.
    const double t2 = CZlBase::sm_dTolrp2;
    const int n = m_pts.ckGetCn();
    if (n >= 2 && m_byTermKind != 0) {
        std::unique_ptr<CKZlSubTerm> term(
            CKZlSubTerm::_ckCreate(m_byTermKind, m_pts.GetAt(0), m_pts.GetAt(1), m_dTermSize * s));
        int p = 0;
        double d = 0.0;
        if (term && term->ckSelect(pt, &p, &d) && d < best) {
            best = d;
            part = s_ckPart(PK_TERM, 0);
        }
    }
    int idx = 0;
    double d = 0.0;
    if (n >= 2 && kDistp2Of_PntToPoly2D(n, m_pts.ckGetVts(), sizeof(tagDVT2D), pt, &idx, &d) && d <= t2 &&
        d < best) {
        best = d;
        // The kind sits above the low 24 bits and the index in them: index 2 on the leader gives 7
        // * 16777216 + 2 = 117440514.
        part = s_ckPart(PK_LEADER, idx);
    }
    if (coHasHLine() && n >= 1) {
        tagDVT2D h[2];
        if (_coCalLineH(s, h) && kDistp2Of_PntToLine(pt, &h[0], &h[1], &d) && d <= t2 && d < best) {
            best = d;
            part = s_ckPart(PK_HLINE, 0);
        }
    }
}

int CZlTolLn::ckSelect(const tagDVT2D* pt, int* part, double* dist) {
    CZlBase* base = CZlBase::sm_pcBase;
    if (!base || !pt || m_pts.ckGetCn() < 2) return 0;
    // The transforms only mark the extent outdated, so it is brought up to date here before it is
    // used for the quick rejection.
    if (!coIsValid()) ckCalReg2D(nullptr, base->thisEntGrp());
    if (!m_reg.kIsInSide(*pt, CZlBase::sm_dTolr)) return 0;
    double best = _CKMVar::sm_dMAX;
    int p = -1;
    _ckSelectLeader(pt, s_plotScale(base), best, p);
    // The rejection above takes the plain tolerance, but best is a squared distance and needs the
    // squared one. The value returned in dist is squared too.
    if (p < 0 || best > CZlBase::sm_dTolrp2) return 0;
    if (part) *part = p;
    if (dist) *dist = best;
    return 1;
}

int CZlTolLn::_ckCrossLeader(const tagDVT2D* line, double s, int withTerm) {
    // Returns at the first crossing found; the null output means that no crossing points are
    // collected. CZlToler passes withTerm as 0 and tests the terminator itself after its link
    // line.
    const int n = m_pts.ckGetCn();
    if (n >= 2 && _kGetCrossVtP2LnPoly(nullptr, line, n, m_pts.ckGetVts(), 1, 0) > 0) return 1;
    if (coHasHLine() && n >= 1) {
        tagDVT2D h[2];
        if (_coCalLineH(s, h) && _kGetCrossVtP2LnLn(nullptr, line, h, 1)) return 1;
    }
    if (withTerm && n >= 2 && m_byTermKind != 0) {
        std::unique_ptr<CKZlSubTerm> term(
            CKZlSubTerm::_ckCreate(m_byTermKind, m_pts.GetAt(0), m_pts.GetAt(1), m_dTermSize * s));
        if (term && term->_ckSelectCross(line, 1) > 0) return 1;
    }
    return 0;
}

int CZlTolLn::ckSelectCross(const tagDVT2D* line) {
    CZlBase* base = CZlBase::sm_pcBase;
    if (!base || !line) return 0;
    return _ckCrossLeader(line, s_plotScale(base), 1);
}

// ---------------------------------------------------------------- drawing

int CZlTolLn::ckIsDrawFig(CKDC* dc) {
    if (ckIsCLine()) return 1;
    return dc->coIsVisCP(m_mcColor1, m_byPen1);
}

void CZlTolLn::_ckDrawLeader(CKDC* dc, double s, int withLine) {
    const int n = m_pts.ckGetCn();
    if (n < 2) return;
    if (m_byTermKind != 0)
        CZlDim::ckDrawTermMark(dc, m_byTermKind, m_pts.GetAt(0), m_pts.GetAt(1), m_dTermSize * s);
    if (withLine) {
        dc->ckDrawPolyline(n, m_pts.ckGetVts());
        dc->ckExportDrawPolyline(n, m_pts.ckGetVts(), 0);
    }
}

void CZlTolLn::_ckDrawHLine(CKDC* dc, double s) {
    // The extension line has its own colour and pen, so its visibility is checked apart from the
    // leader's.
    if (!coHasHLine() || m_pts.ckGetCn() < 1 || !dc->coIsVisCP(m_mcH, m_byHPen)) return;
    tagDVT2D h[2];
    if (!_coCalLineH(s, h)) return;
    // This changes the pen on the surface, so anything to be drawn in the leader's pen has to come
    // before this method.
    ckSetPenColorLType(dc, dc->thisDbBase(), m_byHPen, m_mcH, 0);
    dc->ckDrawLine(h[0], h[1], 0);
    dc->ckExportDrawLine(h[0], h[1]);
}

int CZlTolLn::ckDraw(CKDC* dc) {
    if (!dc || m_pts.ckGetCn() < 2) return 1;
    const double s = s_plotScale(dc->thisDbBase());
    _ckDrawLeader(dc, s, 1);
    _ckDrawHLine(dc, s);
    return 1;
}

// ---------------------------------------------------------------- sizes, colours, pens

void CZlTolLn::_ckMdfAnnScale(CZlEntGrp*, double f) {
    // Only sizes change, never the leader points: a terminator size of 3 with f = 2 becomes 6.
    m_dLink *= f;
    m_dTermSize *= f;
    m_dHGap *= f;
    m_dHOver *= f;
}

void CZlTolLn::cvAnnScale(CZlEntGrp* grp, double scale) {
    // The virtual call lets CZlToler scale its rows, margin and fonts in the same step.
    _ckMdfAnnScale(grp, scale);
    coInvalidate();
}

int CZlTolLn::coGetColors(MCOLOR* out) {
    const MCOLOR fixed[] = {m_mcColor1};
    // The optional entry switched off with false is the one CZlToler uses for its comments.
    // coGetPens passes the same conditions, so colours and pens are listed under the same rules.
    return s_partList(out, fixed, false, m_mcH, coHasHLine() != 0, m_mcH);
}

int CZlTolLn::coGetPens(BYTE* out) {
    const BYTE fixed[] = {m_byPen1};
    return s_partList(out, fixed, false, m_byHPen, coHasHLine() != 0, m_byHPen);
}

// ---------------------------------------------------------------- defaults

void CZlTolLn::ckLoadDefAttr(CZlBase* base, USHORT mode) { _ckLoadDefPointerAttr(base, mode); }
void CZlTolLn::ckSaveDefAttr(CZlBase*) {}
void CZlTolLn::ckSaveDef(CZlBase*, int) {}

void CZlTolLn::_coLoadLeaderDef(CZlDef* def, int all) {
    if (!def) return;
    // With all at 0, only the terminator kind, the style and the link length are loaded; the
    // extension line settings and terminator size stay as they are.
    if (all) {
        const tagTvDefDIM* dim = def->ckGetDefDim();
        m_mcH = dim->m_mcColor;
        m_byHPen = dim->m_byPen;
        m_dHGap = dim->m_dVal[1];
        m_dHOver = dim->m_dVal[2];
        m_dTermSize = def->ckGetDefPointer()->m_dV3;
    }
    const ZlDefToler* tol = def->ckGetDefToler();
    m_byTermKind = tol->m_byV1;
    m_byStyle = tol->m_byV2;
    m_dLink = tol->m_dV3;
}

void CZlTolLn::ckLoadDef(CZlBase* base, int part) {
    if (!base) return;
    // Part -1 loads both groups, 0 the entity attributes and 1 the leader values. Another value
    // loads nothing but still invalidates.
    if (part == -1 || part == 0) ckLoadDefAttr(base, 0xFFFF);
    if (part == -1 || part == 1) _coLoadLeaderDef(base->thisDef(), 1);
    coInvalidate();
}
