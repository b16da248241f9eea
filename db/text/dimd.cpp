/*
 * Keeps and draws a dimension line through a circle's centre, with marks at the circle and arcs
 * that lengthen the measured arc when a mark falls off it. The record holds the centre P0, the
 * mark P1 and the text points; the opposite mark is not stored but computed each time as 2 * P0 -
 * P1. _ckReCalcRDHLine finds where the arc ends, _ckCalcAuxLineVts turns that into drawable arcs
 * cached in m_auxLine, and ckCalcDrawFig and the point queries use them. The single flag auxArcDir
 * gives the running direction for both sides, so mirroring must flip it.
 */
#include "db/text/dimd.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/geom/point_transform.h"
#include "db/geom/sub_grp.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"
#include "db/text/dim_image.h"
#include "db/text/text_measure.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

using namespace dimgeo;

namespace {

CZlBase* dimdBase(CZlEntGrp* grp) {
    return grp ? grp->thisDbBase() : nullptr;
}

// These two kinds have one mark only: the opposite side gets no mark and no lengthening arc, and
// the line ends at P3.
bool dimdHole(int kind) {
    return kind == 16 || kind == 22;
}

} // namespace

// ---------------------------------------------------------------- record image

void _CZlDimd::coToImage(BYTE* out) const {
    // The closing zero fills the slot after auxArcDir; coFromImage reads it into a local and drops
    // it. Both lists must keep the same order.
    dimimage::Writer(out).pts(pts, kPtCn).pt(leaderDir).pts(auxPt, 2).d(termLength).d(shaftLength).d(
        dimDistance).d(overshoot).i32(auxArcDir).i32(0);
}

void _CZlDimd::coFromImage(const BYTE* in) {
    int32_t reserved = 0;
    dimimage::Reader(in).pts(pts, kPtCn).pt(leaderDir).pts(auxPt, 2).d(termLength).d(shaftLength).d(
        dimDistance).d(overshoot).i32(auxArcDir).i32(reserved);
}

// ---------------------------------------------------------------- construction

CZlDimd::CZlDimd() = default;

CZlDimd::CZlDimd(const CZlDimd& o) : CZlDim(o), m_dimd(o.m_dimd) {
    std::copy(o.m_auxLine, o.m_auxLine + 4, m_auxLine);
}

CZlDimd& CZlDimd::operator=(const CZlDimd& o) {
    if (this == &o) return *this;
    CZlDim::operator=(o);
    m_dimd = o.m_dimd;
    std::copy(o.m_auxLine, o.m_auxLine + 4, m_auxLine);
    return *this;
}

CZlDimd::~CZlDimd() = default;

int CZlDimd::ckType() {
    return 17;
}

CKObjZil* CZlDimd::ckDup(CZlEntGrp*) {
    return ckDupDim(*this);
}

tagDVT2D* CZlDimd::_ckDimbdrPts() {
    return m_dimd.pts;
}

tagDVT2D* CZlDimd::_ckDimbdrLeaderDir() {
    return &m_dimd.leaderDir;
}

// ---------------------------------------------------------------- re-computation

int CZlDimd::ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* q, int keep, tagDVT2D*) {
    return _ckChxEntPntDimbdr(grp, q, keep, m_dimd.pts);
}

void CZlDimd::ckMakeDimText(CZlEntGrp* grp) {
    _ckMakeDimrText(grp, m_dimd.pts, m_dimd.termLength);
}

// Tells where P3 lies along the line: 0 for other kinds, 1 outside the circle beyond P1, 2 inward
// but nearer to P1 than the radius, 3 past that. With the centre at (0, 0) and P1 (10, 0), P3 at
// (15, 0) gives 1, (4, 0) gives 2 and (-5, 0) gives 3.
int CZlDimd::ckGetHoleDir() {
    if (!dimdHole(m_dimAttr.m_byKind)) return 0;
    const tagDVT2D* p = m_dimd.pts;
    if (same(dimUnit(sub(p[1], p[0]), {0.0, 0.0}), dimUnit(sub(p[3], p[1]), {0.0, 0.0}))) return 1;
    return dist(p[3], p[1]) < dist(p[1], p[0]) ? 2 : 3;
}

void CZlDimd::_ckGetAuxLineVts(tagDVT2D* out) const {
    if (out) std::copy(m_auxLine, m_auxLine + 4, out);
}

// Builds the arc from the measured arc's end auxPt to the mark of the given side, 0 for P1 and 1
// for the opposite one. It leaves a gap at auxPt and overshoots the mark. A wrong side or a zero
// radius returns 0 before the cache is touched; later the pair is cached whatever the result.
int CZlDimd::_ckCalcAuxLineVts(tagDVT2D* start, tagDVT2D* end, double s, int side) {
    if (side != 0 && side != 1) return 0;
    const tagDVT2D* p = m_dimd.pts;
    const tagDVT2D c = p[0];
    const tagDVT2D m = side == 0 ? p[1] : sub(mul(c, 2.0), p[1]);
    const tagDVT2D x = m_dimd.auxPt[side];
    const double r = dist(p[1], c);
    if (r < kDimTol) return 0;
    const double U = 2 * std::numbers::pi * r;
    const bool one = m_dimd.auxArcDir == 1;
    // Sign of the way from auxPt to the mark, 1 being counter-clockwise. Side 0 goes that way when
    // auxArcDir is 1 and side 1 when it is not, so one flag serves both.
    const double v = (side == 0) == one ? 1.0 : -1.0;
    // Lengths along the circle become angles, in effect length / r. With r 10, s 1, gap 1 and
    // overshoot 2, an auxPt at -0.5 rad and a mark at 0 on side 0 with auxArcDir 1 give -0.4 and
    // 0.2 rad, an arc of length 6.
    const double ax = std::atan2(x.y - c.y, x.x - c.x) + 2 * std::numbers::pi * v * m_dimd.dimDistance * s / U;
    const double am = std::atan2(m.y - c.y, m.x - c.x) + 2 * std::numbers::pi * v * m_dimd.overshoot * s / U;
    const tagDVT2D a{c.x + r * std::cos(ax), c.y + r * std::sin(ax)};
    const tagDVT2D e{c.x + r * std::cos(am), c.y + r * std::sin(am)};
    tagDVT2D* cache = m_auxLine + 2 * side;
    // The ends are swapped when auxArcDir is not 1, so that each side keeps a fixed sense
    // whichever way the arc was lengthened. The stacking calls in ckCalcDrawFig rely on this.
    cache[0] = one ? a : e;
    cache[1] = one ? e : a;
    if (start) *start = cache[0];
    if (end) *end = cache[1];
    // Side 0 runs counter-clockwise from start to end, side 1 clockwise.
    const double arc = r * (side == 0 ? ccwAngle(c, cache[0], cache[1]) : ccwAngle(c, cache[1], cache[0]));
    // An arc no longer than the gap is not worth drawing and gives 0.
    return m_dimd.dimDistance * s < arc ? 1 : 0;
}

// Finds for each mark whether it lies on the measured arc and, if not, from which arc end it has
// to be reached. The switches are only ever turned on here, and only when the base's default asks
// for it; a switch that is already on stays on.
void CZlDimd::_ckReCalcRDHLine(CZlEntGrp* grp, int index) {
    tagDVT2D* p = m_dimd.pts;
    const tagDVT2D q = sub(mul(p[0], 2.0), p[1]);
    // Putting both points on their marks means that no lengthening is needed, since ckCalcDrawFig
    // skips a side whose point coincides with its mark. This state remains when no arc is found.
    m_dimd.auxPt[0] = p[1];
    m_dimd.auxPt[1] = q;
    tagDVT2D c;
    double r, a0, span;
    if (!s_ckArcAt(grp, index, &c, &r, &a0, &span)) return;
    const double rr = dist(p[1], p[0]);
    const bool on = dimenv::auxLineDefault(dimdBase(grp)) == 1;
    tagDVT2D end;
    bool cw = false;
    const bool firstOn = arcReach(p[0], rr, a0, span, p[1], &end, &cw);
    if (!firstOn) {
        m_dimd.auxPt[0] = end;
        m_dimd.auxArcDir = cw ? 1 : 0;
        if (on) m_dimAttr.ckSetDimA_sw1(1);
    }
    if (dimdHole(m_dimAttr.m_byKind)) return;
    if (arcReach(p[0], rr, a0, span, q, &end, &cw)) return;
    m_dimd.auxPt[1] = end;
    // The second side runs the other way round from the first.
    if (firstOn) m_dimd.auxArcDir = cw ? 0 : 1;
    if (on) m_dimAttr.ckSetDimA_sw2(1);
}

// Gives the two ends of the straight line. Where kmDimA_dir is zero, the ends at the circle are
// pushed outwards by the shaft length times s; hole kinds use that length only for a start drawn
// inwards.
void CZlDimd::ckGetDimentionVt(double w, double s, tagDVT2D* e0, tagDVT2D* e1) {
    const tagDVT2D* p = m_dimd.pts;
    const double r = dist(p[1], p[0]), l = dist(p[2], p[0]), o = m_dimd.shaftLength * s;
    const tagDVT2D q = sub(mul(p[0], 2.0), p[1]);
    const tagDVT2D out = dimUnit(sub(p[1], p[0]), {0.0, 0.0});
    const bool inside = m_dimAttr.kmDimA_dir() != 0;
    const int lm = m_dimAttr.m_byLeaderMode;
    if (dimdHole(m_dimAttr.m_byKind)) {
        const bool beyond = same(out, dimUnit(sub(p[3], p[1]), {0.0, 0.0}));
        *e0 = beyond && inside ? sub(p[1], mul(out, o)) : p[1];
        *e1 = p[3];
    } else if (lm <= 1 && l < r) {
        *e0 = inside ? p[1] : add(p[1], mul(out, o));
        *e1 = inside ? q : sub(q, mul(out, o));
    } else if (lm <= 1) {
        *e0 = inside ? p[1] : add(p[1], mul(out, o));
        *e1 = add(p[2], mul(dimUnit(sub(p[2], p[0]), {0.0, 0.0}), w));
    } else {
        // With a free text line, the start is the mark farther from P3, so the line crosses the
        // whole circle before it reaches the knee.
        const bool firstNearer = dist(p[1], p[3]) <= dist(q, p[3]);
        const tagDVT2D far = firstNearer ? q : p[1];
        const tagDVT2D farOut = firstNearer ? mul(out, -1.0) : out;
        *e0 = inside ? far : add(far, mul(farOut, o));
        *e1 = p[3];
    }
}

CZlSubGrp* CZlDimd::ckCalcDrawFig(CZlEntGrp* grp) {
    const double s = dimenv::plotScale(dimdBase(grp));
    const tagDVT2D* p = m_dimd.pts;
    const int kind = m_dimAttr.m_byKind, lm = m_dimAttr.m_byLeaderMode;
    tyTEXTVOL vol;
    // The text has to be measured first, because its width sets the end of the main line and the
    // length of the free text line.
    ckGetDimTextVol(grp, &vol, 1);
    const double w = vol.m_dWidth;
    tagDVT2D e0, e1;
    ckGetDimentionVt(w, s, &e0, &e1);
    const tagDVT2D q = sub(mul(p[0], 2.0), p[1]);
    tagDVT2D a0s, a0e, a1s, a1e;
    // The tests run in this order so that the arc is computed, and its cache refreshed, only for a
    // side that is switched on and whose mark is off the measured arc. The arc ends are read later
    // only if this holds.
    const bool aux0 = m_dimAttr.kmDimA_sw1() && dist(m_dimd.auxPt[0], p[1]) >= kDimTol &&
                      _ckCalcAuxLineVts(&a0s, &a0e, s, 0);
    const bool aux1 = m_dimAttr.kmDimA_sw2() && dist(m_dimd.auxPt[1], q) >= kDimTol &&
                      _ckCalcAuxLineVts(&a1s, &a1e, s, 1);
    auto fig = std::make_unique<CZlSubGrp>();
    USHORT i = 0;
    if (fig->ckStackLine(i, e0, e1, FIG_LINE)) ++i;
    const double t = s * m_dimd.termLength;
    tagDVT2D tip, from;
    ckGetDimTermVt(0, &tip, &from);
    if (fig->ckStackTermMark(i, m_dimAttr.m_byTermStart, tip, from, t, 0)) ++i;
    if (!dimdHole(kind)) {
        ckGetDimTermVt(1, &tip, &from);
        if (fig->ckStackTermMark(i, m_dimAttr.m_byTermStart, tip, from, t, 0)) ++i;
    }
    const double r = dist(p[1], p[0]);
    if (aux0 && fig->ckStackArc(i, p[0], a0s, a0e, r, FIG_AUX)) ++i;
    // Side 1 is cached clockwise, so it goes through a different stacking call from side 0, which
    // is counter-clockwise.
    if (aux1 && fig->ckStackArcNormal(i, p[0], a1s, a1e, r, FIG_AUX)) ++i;
    // The free text line starts at whichever end of the main line is nearer to P3. Kind 22 gets it
    // in every leader mode.
    if (lm == 2 || lm == 3 || kind == 22) {
        const tagDVT2D from3 = dist(e0, p[3]) <= dist(e1, p[3]) ? e0 : e1;
        // Going through the angle makes the direction a unit vector, so the line is exactly w long
        // whatever the stored length of leaderDir.
        const double phi = std::atan2(m_dimd.leaderDir.y, m_dimd.leaderDir.x);
        tagDVT2D poly[3] = {from3, p[3], add(p[3], mul({std::cos(phi), std::sin(phi)}, w))};
        if (fig->ckStackPolyline(i, 3, poly, 1, FIG_LEADER)) ++i;
    }
    if (i == 0) return nullptr;
    fig->ckSetSizeEx(i);
    return fig.release();
}

void CZlDimd::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    _ckCalReg2DRad(reg, grp, m_dimd.leaderDir, 255, m_dimd.auxPt, 2);
}

int CZlDimd::ckGetReg2D(CKDReg2D* reg) {
    if (reg) *reg = m_reg;
    return 1;
}

tagDVT2D* CZlDimd::ckGetVtVal() {
    return &m_dimd.pts[2];
}

// Swings P1 to P3 about the centre so that the line points to g. A g on the centre gives no
// direction, so nothing changes and the result is 0.
int CZlDimd::ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* g, int index) {
    tagDVT2D* p = m_dimd.pts;
    if (!g || dist(*g, p[0]) < kDimTol) return 0;
    const int kind = m_dimAttr.m_byKind;
    const bool hole = dimdHole(kind);
    const tagDVT2D q = sub(mul(p[0], 2.0), p[1]);
    const bool turned = !hole && dist(p[2], p[1]) < dist(p[2], q);
    // Normally the text side follows g: when P2 is nearer to the opposite mark, P1 is aimed away
    // from g. With the centre at (0, 0), P1 (10, 0), P2 (-4, 0) and g (-5, 5), P1 turns to -45
    // degrees and P2 lands on g's side. For holes P1 itself always goes towards g.
    const double target = (hole || turned) ? std::atan2(g->y - p[0].y, g->x - p[0].x)
                                           : std::atan2(p[0].y - g->y, p[0].x - g->x);
    const double rho = target - std::atan2(p[1].y - p[0].y, p[1].x - p[0].x);
    const tagDVT2D gu = dimUnit(sub(*g, p[0]));
    // The old direction must be read before the loop turns the points, as the flip of the text
    // direction depends on old and new. For a hole with P3 past the centre, P1 gives the direction
    // instead of P2.
    const tagDVT2D eu = dimUnit(sub(ckGetHoleDir() == 3 ? p[1] : p[2], p[0]), {0.0, 0.0});
    _ckFlipLeaderDir(&m_dimd.leaderDir, gu, eu);
    for (int i = 1; i <= 3; ++i)
        p[i] = turnAbout(p[i], p[0], rho);
    // Kind 22 does not keep the flipped direction: its text line follows the main line, towards g
    // when P2 is outside the circle and back when it is inside.
    if (kind == 22) m_dimd.leaderDir = dist(p[2], p[0]) < dist(p[1], p[0]) ? mul(gu, -1.0) : gu;
    return _ckMoveRadFinish(grp, index, rho);
}

// ---------------------------------------------------------------- attributes

CZlDim::DimRadLens CZlDimd::_ckRadLens() {
    return {&m_dimd.termLength, &m_dimd.shaftLength, &m_dimd.dimDistance, &m_dimd.overshoot};
}

void CZlDimd::ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) {
    _ckGetRadAttr(base, attr);
}

void CZlDimd::ckPutCZlDimExAttr(const CZlDimExAttr* attr) {
    _ckPutRadAttr(attr);
}

int CZlDimd::ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* caller) {
    return _ckIsSameRadAttr(attr, caller);
}

int CZlDimd::ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* caller) {
    return _ckChxRadAttr(grp, attr, caller);
}

// ---------------------------------------------------------------- points

int CZlDimd::ckGetFeatureVts(tagDVT2D* out) {
    // A side that is switched off reports its mark in place of the arc points, so the count stays
    // 10 and the positions keep their meaning.
    if (out) {
        const tagDVT2D* p = m_dimd.pts;
        const tagDVT2D q = sub(mul(p[0], 2.0), p[1]);
        std::copy(p, p + 4, out);
        const bool on0 = m_dimAttr.kmDimA_sw1(), on1 = m_dimAttr.kmDimA_sw2();
        out[4] = on0 ? m_dimd.auxPt[0] : p[1];
        out[5] = on1 ? m_dimd.auxPt[1] : q;
        out[6] = on0 ? m_auxLine[0] : out[4];
        out[7] = on0 ? m_auxLine[1] : out[4];
        out[8] = on1 ? m_auxLine[2] : out[5];
        out[9] = on1 ? m_auxLine[3] : out[5];
    }
    return 10;
}

tagDVT2D* CZlDimd::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    const tagDVT2D* p = m_dimd.pts;
    const int kind = m_dimAttr.m_byKind;
    int k = 0;
    m_paFeature[k++] = p[0];
    m_paFeature[k++] = p[1];
    m_paFeature[k++] = p[2];
    // Kind 13 has no P3 entry, so the two arc ends move up by one and the count is 5 instead of 6.
    // Callers must go by n and not by fixed positions.
    if (kind != 13) m_paFeature[k++] = p[3];
    m_paFeature[k++] = m_dimd.auxPt[0];
    m_paFeature[k++] = m_dimd.auxPt[1];
    std::fill(m_paFlags, m_paFlags + 6, BYTE(kind == 13 || dimdHole(kind) ? 0 : 0xFF));
    if (n) *n = k;
    if (kinds) *kinds = m_paFlags;
    if (flag) *flag = 1;
    return m_paFeature;
}

int CZlDimd::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) {
    // Bit 0 of mode leaves out the second side's arc ends.
    const int n = (mode & 1) ? 8 : 10;
    if (count) *count = n;
    if (!out) return 1;
    const tagDVT2D* p = m_dimd.pts;
    const tagDVT2D q = sub(mul(p[0], 2.0), p[1]);
    std::copy(p, p + 4, out);
    out[4] = m_dimd.auxPt[0];
    out[5] = m_dimd.auxPt[1];
    const bool one = m_dimd.auxArcDir == 1;
    auto ends = [&](int side, tagDVT2D* o, bool off, const tagDVT2D& mark) {
        const tagDVT2D* c = m_auxLine + 2 * side;
        // Undoes the swap made in the cache, so each pair runs from the measured arc's end to the
        // mark. A side that is off, or needs no arc, gives the mark twice.
        o[0] = off ? mark : (one ? c[0] : c[1]);
        o[1] = off ? mark : (one ? c[1] : c[0]);
    };
    ends(0, out + 6, !m_dimAttr.kmDimA_sw1() || same(m_dimd.auxPt[0], p[1]), p[1]);
    if (n == 10) ends(1, out + 8, !m_dimAttr.kmDimA_sw2() || same(m_dimd.auxPt[1], q), q);
    return 1;
}

// ---------------------------------------------------------------- transforms

void CZlDimd::ckMove(double dx, double dy) {
    // The arc ends in auxPt are positions kept outside the point array and must follow it in each
    // transform; leaderDir is a direction and does not move.
    _kMoveVt2Ds(_CZlDimd::kPtCn, m_dimd.pts, dx, dy);
    _kMoveVt2Ds(2, m_dimd.auxPt, dx, dy);
    coInvalidate();
}

void CZlDimd::ckScale(const tagDVT2D* c, double f, CZlEntGrp* grp) {
    _ckScaleKeepingValue(grp, [&] {
        _kScaleVt2Ds(_CZlDimd::kPtCn, m_dimd.pts, c, f);
        _kScaleVt2Ds(2, m_dimd.auxPt, c, f);
        coInvalidate();
    });
}

void CZlDimd::ckRotate(const tagDVT2D* c, double sn, double cs, CZlEntGrp* grp) {
    CZlBase* base = dimdBase(grp);
    tagDVT2D* p = m_dimd.pts;
    _CZlFont& f = m_strAttr.m_font;
    const int lm = m_dimAttr.m_byLeaderMode;
    // A hole's offset moved away from the standard one keeps that move.
    tagDVT2D extra{0.0, 0.0};
    if ((lm == 2 || lm == 3) && dimdHole(m_dimAttr.m_byKind)) {
        tagDVT2D a{0.0, 0.0};
        // The standard offset depends on the points, so it is compared with the font's offset
        // before they are turned.
        _ckCalDimrStdTextRefOffset(base, &a.x, &a.y, p);
        if (std::fabs(f.m_dRefOffX - a.x) >= kDimTol || std::fabs(f.m_dRefOffY - a.y) >= kDimTol)
            extra = {f.m_dRefOffX * cs - f.m_dRefOffY * sn, f.m_dRefOffX * sn + f.m_dRefOffY * cs};
    }
    _kRotateVt2Ds(_CZlDimd::kPtCn, p, c, sn, cs);
    _kRotateVt2Ds(2, m_dimd.auxPt, c, sn, cs);
    _ckRotateRadText(base, sn, cs, &m_dimd.leaderDir, p);
    f.m_dRefOffX += extra.x;
    f.m_dRefOffY += extra.y;
    coInvalidate();
}

void CZlDimd::_ckMirror(double y) {
    _kMirrorVt2Ds(_CZlDimd::kPtCn, m_dimd.pts, y);
    _kMirrorVt2Ds(2, m_dimd.auxPt, y);
    _ckMirrorRadTextY(&m_dimd.leaderDir);
    // Mirroring reverses the sense of rotation, so a way that ran counter-clockwise from the arc's
    // end to the mark now runs clockwise.
    m_dimd.auxArcDir = m_dimd.auxArcDir == 1 ? 0 : 1;
    coInvalidate();
}

void CZlDimd::ckMirror(const tagDVT2D* c, double sn, double cs, CZlEntGrp* grp) {
    tagDVT2D* p = m_dimd.pts;
    // Taken before the points are mirrored, while P3 and leaderDir still belong together.
    const tagDVT2D lead = add(p[3], m_dimd.leaderDir);
    _kMirrorVT2Ds(_CZlDimd::kPtCn, p, c, sn, cs);
    _kMirrorVT2Ds(2, m_dimd.auxPt, c, sn, cs);
    _ckMirrorRadText(dimdBase(grp), c, sn, cs, lead, &m_dimd.leaderDir, p);
    m_dimd.auxArcDir = m_dimd.auxArcDir == 1 ? 0 : 1;
    coInvalidate();
}

void CZlDimd::cvAnnScale(CZlEntGrp* grp, double f) {
    _ckAnnScaleRad(grp, f, m_dimd.pts);
}

// Only the top byte of code counts here: 0x21000005 gives 0x21. For 0x01 and 0x21 the answer is
// the two marks on the circle, not the drawn ends, which may be pushed outwards or run along the
// text.
int CZlDimd::_coGetSelGtSubVt(DWORD code, const tagDVT2D& pick, int& n, tagDVT2D* pts, tagDVT2D* ends) {
    const tagDVT2D* p = m_dimd.pts;
    const tagDVT2D q = sub(mul(p[0], 2.0), p[1]);
    const DWORD top = code >> 24;
    if (top == 0x01 || top == 0x21) {
        pts[0] = ends[0] = p[1];
        pts[1] = ends[1] = q;
        n = 2;
        return 2;
    }
    const int r = CZlDim::_coGetSelGtSubVt(code, pick, n, pts, ends);
    // The base result is kept, but its first end is replaced by the mark nearer to the pick; at
    // equal distance P1 wins.
    if (r && top == 0x04) ends[0] = dist(p[1], pick) <= dist(q, pick) ? p[1] : q;
    return r;
}
