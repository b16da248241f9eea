/*
 * Computes, draws and edits a dimension whose line covers one measured side and runs on under its
 * text. The points and paper sizes in m_dims are the shared state: ckChxEntPnt takes new points,
 * rebuilds base line, span, line points and text in that order, and ckCalcDrawFig turns the result
 * into figure lines. Moving the line goes through the same re-computation and then refreshes the
 * region. Transforms change the points directly and invalidate the entity, while attribute
 * comparison and change look only at fields that a merged map switches on.
 */
#include "db/text/dims.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/geom/point_transform.h"
#include "db/geom/sub_grp.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"
#include "db/text/dim_image.h"
#include "db/text/diml.h"
#include "db/text/text_measure.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace dimgeo;

namespace {

CZlBase* dimsBase(CZlEntGrp* grp) {
    return grp ? grp->thisDbBase() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- record image

void _CZlDims::coToImage(BYTE* out) const {
    // The chain of calls is the record layout: nine points of two doubles take 144 bytes and the
    // six sizes 48, together the 192 of kImageSize. coFromImage reads in the same order, so a
    // change to one must be made in the other.
    dimimage::Writer(out).pts(pts, kPtCn).d(dimDistance).d(span).d(overshoot).d(termLength).d(breakValue).d(
        shaftLength);
}

void _CZlDims::coFromImage(const BYTE* in) {
    dimimage::Reader(in).pts(pts, kPtCn).d(dimDistance).d(span).d(overshoot).d(termLength).d(breakValue).d(
        shaftLength);
}

// ---------------------------------------------------------------- construction

CZlDims::CZlDims() = default;
CZlDims::CZlDims(const CZlDims& o) : CZlDim(o), m_dims(o.m_dims) {}

CZlDims& CZlDims::operator=(const CZlDims& o) {
    if (this == &o) return *this;
    CZlDim::operator=(o);
    m_dims = o.m_dims;
    return *this;
}

CZlDims::~CZlDims() = default;

int CZlDims::ckType() {
    return 20;
}

CKObjZil* CZlDims::ckDup(CZlEntGrp*) {
    return ckDupDim(*this);
}

// ---------------------------------------------------------------- re-computation

int CZlDims::ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* q, int keep, tagDVT2D*) {
    CZlBase* base = dimsBase(grp);
    tagDVT2D* p = m_dims.pts;
    const int kind = _ckLinKind();
    // The old base direction has to be read before Q overwrites the points; d keeps it unless a
    // branch below lets Q supply a new one.
    const tagDVT2D dp = sub(p[3], p[2]);
    tagDVT2D d = dp;
    bool angle = true;
    if (!q) {
        keep = 1;
    } else if (keep) {
        d = sub(q[3], q[2]);
    } else if (same(sub(p[2], p[0]), sub(p[3], p[1]))) {
        // Equal offsets P0-P2 and P1-P3 mean the base line is parallel to P0-P1, so it may follow
        // Q. With dp (10,0), a dq of (20,0) has cross product 0 and keeps direction and text
        // angle; a dq of (10,5) gives 50 in magnitude and takes over.
        const tagDVT2D dq = sub(q[3], q[2]);
        if (std::fabs(cross(dq, dp)) < kDimTol) angle = false;
        else d = dq;
    } else {
        // The base line has a direction of its own, independent of P0-P1, so new points change
        // neither it nor the text angle.
        angle = false;
    }
    // ckMoveDimLine passes the own array, which needs no copy. P6 is not taken over from Q.
    if (q && q != p) {
        std::copy(q, q + 6, p);
        p[7] = q[7];
        p[8] = q[8];
    }
    // The order matters: the feet come from d, the span point is placed against the feet, the line
    // points follow, and the text is laid out on the finished points.
    CZlDiml::s_ckCalDimlBasePoint(p, d, p[2]);
    ckCalDimlSpanPoint(base, kind, p, p[7], m_dims.span, nullptr);
    ckCalDimLnVts(base, p);
    if (keep || angle) ckCalDimTextAngle(base, p[2], p[3], nullptr);
    ckMakeDimText(grp);
    return 1;
}

// The side of the span follows the reference point for both half kinds, so a re-computation
// leaves the line where it is.
void CZlDims::ckCalDimlSpan(int, int mode, tagDVT2D* p, const tagDVT2D* rp, double* bp, double* sn, double* cs,
                            const double*) {
    s_ckHalfSpanSign(mode, p, *rp, bp, sn, cs);
}

// Only the magnitude of the incoming *bp counts. The sign is rebuilt: negative when the line's
// coordinate is greater than that of r, positive otherwise, equality included. sn and cs are
// written for slanted lines only.
void CZlDims::s_ckHalfSpanSign(int mode, const tagDVT2D* p, const tagDVT2D& r, double* bp, double* sn,
                               double* cs) {
    double a = 0.0, rv = 0.0;
    if (mode == 0) {
        a = p[2].x;
        rv = r.x;
    } else if (mode == 1) {
        a = p[2].y;
        rv = r.y;
    } else {
        // The line's height at r.x is compared with r.y. For P2 (0,0), P3 (10,10) and r (4,1) the
        // height is 4, above 1, so the span turns negative. P2 and P3 must differ in x here.
        const double th = std::atan((p[3].y - p[2].y) / (p[3].x - p[2].x));
        *sn = std::sin(th);
        *cs = std::cos(th);
        a = p[2].y + (r.x - p[2].x) * std::tan(th);
        rv = r.y;
    }
    *bp = a > rv ? -std::fabs(*bp) : std::fabs(*bp);
}

void CZlDims::ckMakeDimText(CZlEntGrp* grp) {
    CZlBase* base = dimsBase(grp);
    tyTEXTVOL vol;
    ckGetDimTextVol(grp, &vol, 1);
    _CZlFont& f = m_strAttr.m_font;
    const int lm = m_dimAttr.m_byLeaderMode;
    const double x = f.m_dRefOffX, y = f.m_dRefOffY;
    // In leader mode 1 the text offset was set individually and must survive. The mode reads 0
    // only during the standard placement, after which mode and offset are put back.
    if (lm == 1) m_dimAttr.m_byLeaderMode = 0;
    ckCalDimLnTextRefOffset(base, m_dims.pts, vol.m_dWidth, nullptr, nullptr);
    if (lm == 1) {
        m_dimAttr.m_byLeaderMode = 1;
        f.m_dRefOffX = x;
        f.m_dRefOffY = y;
    }
    ckSetTextDir(base, m_dims.pts);
}

int CZlDims::ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* g, int) {
    tagDVT2D* p = m_dims.pts;
    if (!g || dist(p[1], p[0]) < kDimTol) return 0;
    const tagDVT2D u = dimUnit(sub(p[1], p[0]));
    const tagDVT2D m = mid(p[4], p[8]);
    // Signed distance of the target from the line's middle, measured across P0-P1. With P0 (0,0),
    // P1 (10,0), middle (5,2) and target (7,5) it is 3, so the shift is (0,3); the part of the
    // move along P0-P1 is dropped.
    const double o = u.x * (g->y - m.y) - u.y * (g->x - m.x);
    const tagDVT2D mv = mul({-u.y, u.x}, o);
    // The feet and both line ends shift together, while P0 and P1 stay, so the measured distance
    // does not change.
    for (int i : {8, 4, 2, 3})
        p[i] = add(p[i], mv);
    const tagDVT2D c = mid(p[0], p[1]);
    const tagDVT2D before = dimUnit(sub(m, c), {0.0, 0.0});
    const tagDVT2D after = dimUnit(sub(mid(p[4], p[8]), c), {0.0, 0.0});
    if (std::fabs(m_dims.span) > kDimTol && len(sub(before, after)) > kDimTol) m_dims.span = -m_dims.span;
    // Passing the own points with keep set rebuilds everything from the shifted feet in their
    // present direction.
    ckChxEntPnt(grp, p, 1, nullptr);
    ckCalReg2D(nullptr, grp);
    return 1;
}

// ---------------------------------------------------------------- figure and region

void CZlDims::ckGetDimentionVt(int m, const tagDVT2D& k, double, double w, double h, double s, tagDVT2D* e0,
                               tagDVT2D* e1) const {
    const tagDVT2D* p = m_dims.pts;
    // P4 mirrored through K is the other end of the whole symmetric line: P4 (10,5) and K (0,5)
    // give (-10,5).
    const tagDVT2D ea = sub(mul(k, 2.0), p[4]);
    const bool inside = m_dimAttr.kmDimA_dir() != 0;
    // An undivided line with inside marks leaves no gap for the text, so both points collapse onto
    // P4.
    if (inside && (m == 0 || (m == 3 && std::fabs(p[4].y - ea.y) < kDimTol))) {
        *e0 = *e1 = p[4];
        return;
    }
    s_ckDimLineGap(m, inside, ea, p[4], k, w, h, s, s * m_dims.shaftLength, e0, e1);
}

CZlSubGrp* CZlDims::ckCalcDrawFig(CZlEntGrp* grp) {
    CZlBase* base = dimsBase(grp);
    const double s = dimenv::plotScale(base);
    const tagDVT2D* p = m_dims.pts;
    const _CZlFont& font = m_strAttr.m_font;
    const double a = s * font.m_dWidth, sp = s * font.m_dCharPitch;
    tyTEXTVOL vol;
    ckGetDimTextVol(grp, &vol, 1);
    const double w = vol.m_dWidth, h = vol.m_dHeight;
    const int m = dimenv::modeStd(base);
    const tagDVT2D D = sub(p[2], p[3]);
    // K is P4 carried over by the foot distance from P3 to P2, which puts it at the mirrored
    // point's side of the line.
    const tagDVT2D K = add(p[4], D);
    tagDVT2D e0, e1;
    ckGetDimentionVt(m, K, a, w, h, s, &e0, &e1);
    const double L = len(D), l = w / 2 + a + sp;
    // The line passes P8 by half the text width plus a character width and pitch. With width 8,
    // character 1 and pitch 0.5 that is 5.5, so P8 (0,5) seen from P4 (10,5) gives X (-5.5,5).
    // Coinciding feet give no extension.
    const tagDVT2D X = L < kDimTol ? p[8] : add(p[8], mul(dimUnit(sub(p[8], p[4])), l));
    const bool level = std::fabs(D.y) < kDimTol;
    const bool unbroken = m == 0 || (m == 3 && level);
    const bool whole = (L < l && m == 1) || ((m == 2 || m == 3) && level);
    const bool inside = m_dimAttr.kmDimA_dir() != 0;

    auto fig = std::make_unique<CZlSubGrp>();
    USHORT i = 0;
    // i advances only when a piece was really stacked, so it is both the next free slot and the
    // final count.
    auto line = [&](const tagDVT2D& from, const tagDVT2D& to, UINT flags) {
        if (fig->ckStackLine(i, from, to, flags)) ++i;
    };
    if (m_dimAttr.kmDimA_sw1()) line(p[5], p[6], FIG_EXT);
    if (unbroken) {
        line(e1, X, FIG_LINE);
    } else {
        line(e0, X, FIG_LINE);
        line(e1, p[4], FIG_LINE);
        if (!inside) {
            tagDVT2D i0, i1;
            // ckGetDimentionVt reads the mark direction from the attributes, so it is switched to
            // inside for this one call to get the inner piece and must be switched back before the
            // terminal mark.
            m_dimAttr.kmDimA_SetInsideDir();
            ckGetDimentionVt(m, K, a, w, h, s, &i0, &i1);
            m_dimAttr.kmDimA_SetOutsideDir();
            line(i1, p[4], FIG_LINE);
        }
    }
    if (whole) line(e1, X, FIG_LINE);
    // An outside mark gets its tail point on the far side of P4: with P4 (10,5) and K (0,5) it is
    // (20,5).
    const tagDVT2D from = inside ? K : sub(mul(p[4], 2.0), K);
    if (fig->ckStackTermMark(i, m_dimAttr.m_byTermStart, p[4], from, s * m_dims.termLength, 0)) ++i;
    // Nothing stacked means no figure; otherwise ownership passes to the caller.
    if (i == 0) return nullptr;
    fig->ckSetSizeEx(i);
    return fig.release();
}

void CZlDims::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    const int ms = dimenv::modeStd(dimsBase(grp));
    // Text modes 2 and 3 keep the value horizontal whatever the line's slope, so this must be set
    // before the text box is computed.
    if (ms == 2 || ms == 3) m_strAttr.m_font.m_vtDir = {1.0, 0.0};
    _ckCalReg2DRad(reg, grp, {0.0, 0.0}, 0, m_dims.pts, 2, false);
}

int CZlDims::ckGetReg2D(CKDReg2D* reg) {
    if (reg) *reg = m_reg;
    return 1;
}

tagDVT2D* CZlDims::ckGetVtVal() {
    return &m_dims.pts[8];
}

double CZlDims::ckGetDimBreak() {
    // The stored value is hidden for linear kinds above 7, though ckGetCZlDimExAttr still reports
    // it.
    return _ckLinKind() > 7 ? 0.0 : m_dims.breakValue;
}

void CZlDims::ckSetDimBreak(double value, int on) {
    m_dims.breakValue = value;
    m_dimAttr.ckSetDimA_bflag(on);
}

double CZlDims::ckGetDimSpan() {
    return m_dims.span;
}

void CZlDims::ckDecDimLay(int n, double step) {
    // Tier 3 with span 24, lowered by 2 at step 8, becomes tier 1 with span 8. The tier is a byte
    // and wraps if n exceeds it.
    m_dimAttr.m_byTierNo = BYTE(m_dimAttr.m_byTierNo - n);
    m_dims.span -= n * step;
}

// ---------------------------------------------------------------- attributes

void CZlDims::ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) {
    CZlDim::ckGetCZlDimExAttr(base, attr);
    attr->m_dDimDistance = m_dims.dimDistance;
    attr->m_dSpacing = m_dims.span;
    attr->m_dOvershoot = m_dims.overshoot;
    attr->m_dTermLength = m_dims.termLength;
    attr->m_dBreakValue = m_dims.breakValue;
    attr->m_dShaftLength = m_dims.shaftLength;
}

void CZlDims::ckPutCZlDimExAttr(const CZlDimExAttr* attr) {
    if (!attr) return;
    _ckPutDimExAttrKeepLeader(attr);
    m_dims.dimDistance = attr->m_dDimDistance;
    m_dims.span = attr->m_dSpacing;
    m_dims.overshoot = attr->m_dOvershoot;
    m_dims.termLength = attr->m_dTermLength;
    m_dims.breakValue = attr->m_dBreakValue;
    m_dims.shaftLength = attr->m_dShaftLength;
}

int CZlDims::ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* caller) {
    if (!attr) return 0;
    _CZlDimExMap map;
    _ckMergeOwnMap(caller, &map);
    if (!CZlDim::ckIsSameCZlDimExAttr(attr, &map)) return 0;
    // A field counts only if its map byte is on. A spacing delta is a change in itself, so it is
    // the same only when zero.
    const struct {
        int byte;
        bool same;
    } checks[] = {
        {0, attr->m_dDimDistance == m_dims.dimDistance},
        {1, attr->m_dSpacing == m_dims.span},
        {2, attr->m_dSpacingDelta == 0.0},
        {3, attr->m_dOvershoot == m_dims.overshoot},
        {7, attr->m_dTermLength == m_dims.termLength},
        {10, attr->m_dShaftLength == m_dims.shaftLength},
        {27, (attr->m_byFixedText != 0) == (m_dimAttr.kmDimA_textFlag() != 0)},
    };
    for (const auto& c : checks)
        if (map.ckIsOn(c.byte) && !c.same) return 0;
    return 1;
}

int CZlDims::ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* caller) {
    if (!attr) return 0;
    _CZlDimExMap map;
    _ckMergeOwnMap(caller, &map);
    CZlDim::ckChxCZlDimExAttr(grp, attr, &map);
    if (map.ckIsOn(0)) m_dims.dimDistance = attr->m_dDimDistance;
    if (map.ckIsOn(1)) m_dims.span = attr->m_dSpacing;
    // The delta comes after the absolute spacing: spacing 10 with delta 2 gives 12 when both bytes
    // are on.
    if (map.ckIsOn(2)) m_dims.span += attr->m_dSpacingDelta;
    if (map.ckIsOn(3)) m_dims.overshoot = attr->m_dOvershoot;
    if (map.ckIsOn(7)) m_dims.termLength = attr->m_dTermLength;
    if (map.ckIsOn(10)) m_dims.shaftLength = attr->m_dShaftLength;
    coInvalidate();
    return 1;
}

void CZlDims::_ckRePutCZlDimAttr(int tier, int, double value) {
    m_dims.span = value;
    m_dimAttr.m_byTierNo = BYTE(tier);
    m_dimAttr.m_byChain = BYTE(tier == 1 ? 2 : 1);
}

// ---------------------------------------------------------------- points

int CZlDims::ckGetFeatureVts(tagDVT2D* out) {
    if (out) std::copy(m_dims.pts, m_dims.pts + _CZlDims::kPtCn, out);
    return _CZlDims::kPtCn;
}

tagDVT2D* CZlDims::ckGetPaFeatureVts(int* n, BYTE**, int* flag) {
    if (n) *n = 7;
    if (flag) *flag = 0;
    return m_dims.pts;
}

int CZlDims::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) {
    const tagDVT2D* p = m_dims.pts;
    // P7 is left out in both forms. The short one gives P0 to P4, P6 and P8, seven points; the
    // long one P0 to P6 and P8, eight.
    const bool few = mode & 1;
    if (count) *count = few ? 7 : 8;
    if (out) {
        const int n = few ? 5 : 7;
        std::copy(p, p + n, out);
        if (few) out[n] = p[6];
        out[few ? 6 : 7] = p[8];
    }
    return 1;
}

// ---------------------------------------------------------------- transforms

void CZlDims::ckMove(double dx, double dy) {
    _kMoveVt2Ds(_CZlDims::kPtCn, m_dims.pts, dx, dy);
    coInvalidate();
}

void CZlDims::ckScale(const tagDVT2D* c, double f, CZlEntGrp* grp) {
    _ckScaleKeepingValue(grp, [&] {
        _kScaleVt2Ds(_CZlDims::kPtCn, m_dims.pts, c, f);
        coInvalidate();
    });
}

void CZlDims::ckRotate(const tagDVT2D* c, double sn, double cs, CZlEntGrp*) {
    _kRotateVt2Ds(_CZlDims::kPtCn, m_dims.pts, c, sn, cs);
    // The offset is a vector from the text's reference, so it turns without the centre; in mode 0
    // ckMakeDimText computes it afresh.
    if (m_dimAttr.m_byLeaderMode != 0) {
        _CZlFont& f = m_strAttr.m_font;
        const double x = f.m_dRefOffX, y = f.m_dRefOffY;
        f.m_dRefOffX = x * cs - y * sn;
        f.m_dRefOffY = x * sn + y * cs;
    }
    coInvalidate();
}

void CZlDims::_ckMirror(double y) {
    _kMirrorVt2Ds(_CZlDims::kPtCn, m_dims.pts, y);
    coInvalidate();
}

void CZlDims::ckMirror(const tagDVT2D* c, double sn, double cs, CZlEntGrp*) {
    _kMirrorVT2Ds(_CZlDims::kPtCn, m_dims.pts, c, sn, cs);
    if (m_dimAttr.m_byLeaderMode == 1) _ckMirrorDimFontLfText(sn, cs);
    coInvalidate();
}

void CZlDims::cvAnnScale(CZlEntGrp* grp, double f) {
    _CZlFont& font = m_strAttr.m_font;
    font.ckAntScale_CZlFont(f);
    // The offset is read before the standard one is computed, and only its departure from the
    // standard is scaled: standard 2, present 5 and factor 2 give 8. The text volume already uses
    // the scaled font.
    const double rx = font.m_dRefOffX, ry = font.m_dRefOffY;
    tyTEXTVOL vol;
    ckGetDimTextVol(grp, &vol, 1);
    tagDVT2D a{0.0, 0.0};
    ckCalDimLnTextRefOffset(dimsBase(grp), m_dims.pts, vol.m_dWidth, &a.x, &a.y);
    font.m_dRefOffX = a.x + (rx - a.x) * f;
    font.m_dRefOffY = a.y + (ry - a.y) * f;
    for (double* v : {&m_dims.dimDistance, &m_dims.overshoot, &m_dims.span, &m_dims.termLength, &m_dims.shaftLength})
        *v *= f;
    coInvalidate();
}

int CZlDims::_coGetSelGtSubVt(DWORD code, const tagDVT2D& pick, int& n, tagDVT2D* pts, tagDVT2D* ends) {
    // 0x11 is the top byte of FIG_LINE. Any piece of the line answers with P4 and its mirror
    // image, so P4 (10,5) with feet 10 apart gives ends at x 10 and -10.
    if ((code >> 24) != 0x11) return CZlDim::_coGetSelGtSubVt(code, pick, n, pts, ends);
    const tagDVT2D* p = m_dims.pts;
    pts[0] = ends[0] = p[4];
    pts[1] = ends[1] = add(p[4], mul(sub(p[2], p[3]), 2.0));
    n = 2;
    return 2;
}
