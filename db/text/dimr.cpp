/*
 * Keeps the geometry of a radius dimension and turns it into a figure of line, terminal mark,
 * auxiliary arc and leader. The points, leader direction and paper lengths sit in m_dimr;
 * re-computation, moves and transforms change them there, mostly through radius routines shared
 * with the base class. Building the figure reads them back, and on the way refreshes m_auxLine,
 * the cached arc ends that the point queries hand out. Paper lengths are multiplied by the plot
 * scale only when used, so they are stored unscaled.
 */
#include "db/text/dimr.h"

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

CZlBase* dimrBase(CZlEntGrp* grp) {
    return grp ? grp->thisDbBase() : nullptr;
}

// Hole kinds take their line and leader from P3 and draw the leader polyline whatever the leader
// mode is.
bool dimrHole(int kind) {
    return kind == 19 || kind == 23;
}

} // namespace

// ---------------------------------------------------------------- record image

void _CZlDimr::coToImage(BYTE* out) const {
    // The order of the fields is the record layout, and coFromImage must read them in the same
    // order. The closing zero fills the image up to kImageSize: 4 points, 2 more pairs and 4
    // doubles make 128 bytes, the two integers the last 8.
    dimimage::Writer(out).pts(pts, kPtCn).pt(leaderDir).pt(auxPt).d(termLength).d(shaftLength).d(dimDistance).d(
        overshoot).i32(auxArcDir).i32(0);
}

void _CZlDimr::coFromImage(const BYTE* in) {
    int32_t reserved = 0;
    dimimage::Reader(in).pts(pts, kPtCn).pt(leaderDir).pt(auxPt).d(termLength).d(shaftLength).d(dimDistance).d(
        overshoot).i32(auxArcDir).i32(reserved);
}

// ---------------------------------------------------------------- construction

CZlDimr::CZlDimr() = default;

CZlDimr::CZlDimr(const CZlDimr& o) : CZlDim(o), m_dimr(o.m_dimr) {
    // m_paFeature is left out because ckGetPaFeatureVts refills it on every call.
    std::copy(o.m_auxLine, o.m_auxLine + 2, m_auxLine);
}

CZlDimr& CZlDimr::operator=(const CZlDimr& o) {
    if (this == &o) return *this;
    CZlDim::operator=(o);
    m_dimr = o.m_dimr;
    std::copy(o.m_auxLine, o.m_auxLine + 2, m_auxLine);
    return *this;
}

CZlDimr::~CZlDimr() = default;

int CZlDimr::ckType() {
    return 15;
}

CKObjZil* CZlDimr::ckDup(CZlEntGrp*) {
    return ckDupDim(*this);
}

// Gives out the live array, not a copy, so whoever writes through the pointer edits this
// dimension.
tagDVT2D* CZlDimr::_ckDimbdrPts() {
    return m_dimr.pts;
}

tagDVT2D* CZlDimr::_ckDimbdrLeaderDir() {
    return &m_dimr.leaderDir;
}

// ---------------------------------------------------------------- re-computation

int CZlDimr::ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* q, int keep, tagDVT2D*) {
    return _ckChxEntPntDimbdr(grp, q, keep, m_dimr.pts);
}

void CZlDimr::ckMakeDimText(CZlEntGrp* grp) {
    _ckMakeDimrText(grp, m_dimr.pts, m_dimr.termLength);
}

// With P0 (0,0) and P1 (10,0), P3 at (15,0) gives 1, at (4,0) gives 2 (6 is less than 10) and at
// (-5,0) gives 3 (15 is not). P3 lying on P1 gives 2, since a zero-length direction does not match
// the ray.
int CZlDimr::ckGetHoleDir() {
    if (!dimrHole(m_dimAttr.m_byKind)) return 0;
    const tagDVT2D* p = m_dimr.pts;
    if (same(dimUnit(sub(p[1], p[0]), {0.0, 0.0}), dimUnit(sub(p[3], p[1]), {0.0, 0.0}))) return 1;
    return dist(p[3], p[1]) < dist(p[1], p[0]) ? 2 : 3;
}

void CZlDimr::_ckGetAuxLineVts(tagDVT2D* start, tagDVT2D* end) const {
    if (start) *start = m_auxLine[0];
    if (end) *end = m_auxLine[1];
}

// Both ends lie on the circle through P1, each turned by its paper length times s over r, in the
// direction auxArcDir sets. With r 10, s 1, gap 1, overshoot 2, auxPt at angle 0, P1 at 1.571 and
// auxArcDir 1, the arc runs from 0.1 to 1.771, about 16.7 long, and the result is 1. A radius
// below kDimTol returns 0 and leaves the cache and the outputs untouched.
int CZlDimr::_ckCalcAuxLineVts(tagDVT2D* start, tagDVT2D* end, double s) {
    const tagDVT2D* p = m_dimr.pts;
    const double r = dist(p[1], p[0]);
    const tagDVT2D x = m_dimr.auxPt;
    if (r < kDimTol) return 0;
    const double U = 2 * std::numbers::pi * r;
    const double v = m_dimr.auxArcDir ? 1.0 : -1.0;
    const double ax = std::atan2(x.y - p[0].y, x.x - p[0].x) + 2 * std::numbers::pi * v * m_dimr.dimDistance * s / U;
    const double am = std::atan2(p[1].y - p[0].y, p[1].x - p[0].x) +
                      2 * std::numbers::pi * v * m_dimr.overshoot * s / U;
    const tagDVT2D a{p[0].x + r * std::cos(ax), p[0].y + r * std::sin(ax)};
    const tagDVT2D e{p[0].x + r * std::cos(am), p[0].y + r * std::sin(am)};
    // Counter-clockwise from the measured end to past the mark when the arc is reached
    // clockwise from the mark, else from past the mark to the measured end.
    m_auxLine[0] = m_dimr.auxArcDir ? a : e;
    m_auxLine[1] = m_dimr.auxArcDir ? e : a;
    if (start) *start = m_auxLine[0];
    if (end) *end = m_auxLine[1];
    if (same(m_auxLine[0], m_auxLine[1])) return 0;
    // An arc no longer than the scaled gap is not drawn, though the cache already holds its ends.
    const double arc = r * ccwAngle(p[0], m_auxLine[0], m_auxLine[1]);
    return arc > m_dimr.dimDistance * s ? 1 : 0;
}

void CZlDimr::_ckReCalcRDHLine(CZlEntGrp* grp, int index) {
    tagDVT2D* p = m_dimr.pts;
    tagDVT2D c;
    double r, a0, span;
    // Resetting to P1 first means "no auxiliary arc": ckCalcDrawFig skips the arc while auxPt
    // equals P1, so both early returns below leave a consistent state.
    m_dimr.auxPt = p[1];
    if (!s_ckArcAt(grp, index, &c, &r, &a0, &span)) return;
    tagDVT2D end;
    bool cw = false;
    if (arcReach(p[0], dist(p[1], p[0]), a0, span, p[1], &end, &cw)) return;
    m_dimr.auxPt = end;
    m_dimr.auxArcDir = cw ? 1 : 0;
    // The switch is only turned on here, never off, so an arc enabled earlier stays enabled.
    if (dimenv::auxLineDefault(dimrBase(grp)) == 1) m_dimAttr.ckSetDimA_sw1(1);
}

// The line starts at the centre for kind 10 and the hole kinds, else at the mark. The far end
// depends on where the text stands: with kind 10, leader mode 0, no inside flag, P1 (10,0) and a
// scaled shaft of 3, text at (4,0) ends the line at (13,0), past the mark. Text at (12,0) with w 6
// ends it at (18,0), under the whole text; kind 11 adds only w / 2 beyond P2.
void CZlDimr::ckGetDimentionVt(double w, double s, tagDVT2D* e0, tagDVT2D* e1) {
    const tagDVT2D* p = m_dimr.pts;
    const int kind = m_dimAttr.m_byKind;
    const bool hole = dimrHole(kind);
    const bool fromCentre = kind == 10 || hole;
    const double r = dist(p[1], p[0]);
    const double g = fromCentre ? dist(p[2], p[0]) : dist(p[2], p[1]);
    const double m = m_dimr.shaftLength * s;
    const int lm = m_dimAttr.m_byLeaderMode;
    const bool inside = m_dimAttr.kmDimA_dir() != 0;
    const tagDVT2D out = dimUnit(sub(p[1], p[0]), {0.0, 0.0});
    if ((hole || lm < 2) && !inside && g < r) {
        *e1 = add(p[1], mul(out, m));
    } else if (!hole && lm < 2 && g >= r && (kind == 10 || kind == 11)) {
        *e1 = kind == 10 ? add(p[2], mul(dimUnit(sub(p[2], p[0]), {0.0, 0.0}), w))
                         : add(p[2], mul(dimUnit(sub(p[2], p[1]), {0.0, 0.0}), w / 2));
    } else if (!hole || !inside) {
        *e1 = fromCentre ? p[1] : p[0];
    } else {
        // The inside shaft runs from the mark back towards the centre. It is cut to the distance
        // of P3 when P3 is off the outward ray and nearer than the shaft length, so it does not
        // run past that distance.
        double mm = m;
        const double d13 = dist(p[1], p[3]);
        if (!same(out, dimUnit(sub(p[3], p[1]), {0.0, 0.0})) && d13 <= m) mm = d13;
        *e1 = sub(p[1], mul(out, mm));
    }
    *e0 = fromCentre ? p[0] : p[1];
}

CZlSubGrp* CZlDimr::ckCalcDrawFig(CZlEntGrp* grp) {
    CZlBase* base = dimrBase(grp);
    const double s = dimenv::plotScale(base);
    const tagDVT2D* p = m_dimr.pts;
    double w = 0.0;
    // Kind 45 is rewritten to 10 on the object itself and this figure uses a text width of 0; a
    // later call with kind 10 measures the text.
    if (m_dimAttr.m_byKind == 45) {
        m_dimAttr.m_byKind = 10;
    } else {
        tyTEXTVOL vol;
        ckGetDimTextVol(grp, &vol, 1);
        w = vol.m_dWidth;
    }
    const int kind = m_dimAttr.m_byKind;
    const int lm = m_dimAttr.m_byLeaderMode;
    auto fig = std::make_unique<CZlSubGrp>();
    USHORT i = 0;
    tagDVT2D as, ae;
    // The tests run left to right, so with the switch off or auxPt on P1 the arc ends are not
    // recomputed and m_auxLine keeps its earlier values.
    const bool aux = m_dimAttr.kmDimA_sw1() && !same(m_dimr.auxPt, p[1]) && _ckCalcAuxLineVts(&as, &ae, s);
    tagDVT2D e0, e1;
    ckGetDimentionVt(w, s, &e0, &e1);
    // The index advances only when an element was really stacked, which keeps the elements
    // contiguous and makes i the final count for ckSetSizeEx.
    if (!dimrHole(kind) && fig->ckStackLine(i, e0, e1, FIG_LINE)) ++i;
    tagDVT2D tip, from;
    ckGetDimTermVt(0, &tip, &from);
    if (fig->ckStackTermMark(i, m_dimAttr.m_byTermStart, tip, from, s * m_dimr.termLength, 0)) ++i;
    if (aux && fig->ckStackArc(i, p[0], as, ae, dist(p[1], p[0]), FIG_AUX)) ++i;
    if (dimrHole(kind) || lm == 2 || lm == 3) {
        // Going through the angle makes the text line exactly w long whatever the length of
        // leaderDir.
        const double phi = std::atan2(m_dimr.leaderDir.y, m_dimr.leaderDir.x);
        tagDVT2D poly[3] = {p[1], p[3], add(p[3], mul({std::cos(phi), std::sin(phi)}, w))};
        if (fig->ckStackPolyline(i, 3, poly, 1, FIG_LEADER)) ++i;
    }
    // With nothing stacked the result is null; otherwise the caller takes over the released
    // figure.
    if (i == 0) return nullptr;
    fig->ckSetSizeEx(i);
    return fig.release();
}

void CZlDimr::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    _ckCalReg2DRad(reg, grp, m_dimr.leaderDir, 3, &m_dimr.auxPt, 1);
}

int CZlDimr::ckGetReg2D(CKDReg2D* reg) {
    if (reg) *reg = m_reg;
    return 1;
}

tagDVT2D* CZlDimr::ckGetVtVal() {
    return &m_dimr.pts[2];
}

// Only the direction of g counts, not its distance: with P0 (0,0), P1 (10,0) and g (0,5) the
// points turn by 90 degrees and P1 becomes (0,10). A null g, or one on the centre, has no
// direction and returns 0 with nothing changed.
int CZlDimr::ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* g, int index) {
    tagDVT2D* p = m_dimr.pts;
    if (!g || dist(*g, p[0]) < kDimTol) return 0;
    const double rho = std::atan2(g->y - p[0].y, g->x - p[0].x) - std::atan2(p[1].y - p[0].y, p[1].x - p[0].x);
    const tagDVT2D gu = dimUnit(sub(*g, p[0]));
    // The old direction must be taken before the points turn, as the leader flip compares it with
    // the new one.
    const tagDVT2D eu = dimUnit(sub(ckGetHoleDir() == 3 ? p[1] : p[2], p[0]), {0.0, 0.0});
    _ckFlipLeaderDir(&m_dimr.leaderDir, gu, eu);
    for (int i = 1; i <= 3; ++i)
        p[i] = turnAbout(p[i], p[0], rho);
    // Kind 23 has its leader along the new ray, which replaces whatever the flip produced.
    if (m_dimAttr.m_byKind == 23) m_dimr.leaderDir = gu;
    return _ckMoveRadFinish(grp, index, rho);
}

// ---------------------------------------------------------------- attributes

CZlDim::DimRadLens CZlDimr::_ckRadLens() {
    // Addresses, not copies, listed in the member order of DimRadLens because the braces fill it
    // by position; swapping two would mix up lengths without a compile error.
    return {&m_dimr.termLength, &m_dimr.shaftLength, &m_dimr.dimDistance, &m_dimr.overshoot};
}

void CZlDimr::ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) {
    _ckGetRadAttr(base, attr);
}

void CZlDimr::ckPutCZlDimExAttr(const CZlDimExAttr* attr) {
    _ckPutRadAttr(attr);
}

int CZlDimr::ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* caller) {
    return _ckIsSameRadAttr(attr, caller);
}

int CZlDimr::ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* caller) {
    return _ckChxRadAttr(grp, attr, caller);
}

// ---------------------------------------------------------------- points

int CZlDimr::ckGetFeatureVts(tagDVT2D* out) {
    if (out) {
        std::copy(m_dimr.pts, m_dimr.pts + 4, out);
        out[4] = m_dimr.auxPt;
        out[5] = m_auxLine[0];
        out[6] = m_auxLine[1];
    }
    return 7;
}

tagDVT2D* CZlDimr::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    const tagDVT2D* p = m_dimr.pts;
    m_paFeature[0] = p[0];
    m_paFeature[1] = p[1];
    m_paFeature[2] = p[2];
    // The auxiliary point takes the fourth slot and P3 is not listed. These are copies, so writing
    // to the returned array does not change the dimension.
    m_paFeature[3] = m_dimr.auxPt;
    if (n) *n = 4;
    (void)kinds;
    if (flag) *flag = 1;
    return m_paFeature;
}

int CZlDimr::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) {
    // Mode bit 0 drops the end of the auxiliary arc and keeps its start.
    const int n = (mode & 1) ? 6 : 7;
    if (count) *count = n;
    if (out) {
        std::copy(m_dimr.pts, m_dimr.pts + 4, out);
        out[4] = m_dimr.auxPt;
        out[5] = m_auxLine[0];
        if (n == 7) out[6] = m_auxLine[1];
    }
    return 1;
}

// ---------------------------------------------------------------- transforms

void CZlDimr::ckMove(double dx, double dy) {
    _kMoveVt2Ds(_CZlDimr::kPtCn, m_dimr.pts, dx, dy);
    // auxPt lies outside the pts array, so each transform has to carry it along separately;
    // m_auxLine follows when the arc is next calculated.
    _kMoveVt2Ds(1, &m_dimr.auxPt, dx, dy);
    coInvalidate();
}

void CZlDimr::ckScale(const tagDVT2D* c, double f, CZlEntGrp* grp) {
    _ckScaleKeepingValue(grp, [&] {
        _kScaleVt2Ds(_CZlDimr::kPtCn, m_dimr.pts, c, f);
        _kScaleVt2D(&m_dimr.auxPt, c, f);
        coInvalidate();
    });
}

void CZlDimr::ckRotate(const tagDVT2D* c, double sn, double cs, CZlEntGrp* grp) {
    tagDVT2D* p = m_dimr.pts;
    _kRotateVt2Ds(_CZlDimr::kPtCn, p, c, sn, cs);
    _kRotateVt2Ds(1, &m_dimr.auxPt, c, sn, cs);
    _ckRotateRadText(dimrBase(grp), sn, cs, &m_dimr.leaderDir, p);
    coInvalidate();
}

void CZlDimr::_ckMirror(double y) {
    tagDVT2D* p = m_dimr.pts;
    _kMirrorVt2Ds(_CZlDimr::kPtCn, p, y);
    _kMirrorVt2Ds(1, &m_dimr.auxPt, y);
    _ckMirrorRadTextY(&m_dimr.leaderDir);
    // Mirroring reverses the sense of rotation, so the arc direction must flip too. A rotation
    // keeps it, which is why ckRotate leaves it alone.
    m_dimr.auxArcDir = m_dimr.auxArcDir ? 0 : 1;
    coInvalidate();
}

void CZlDimr::ckMirror(const tagDVT2D* c, double sn, double cs, CZlEntGrp* grp) {
    tagDVT2D* p = m_dimr.pts;
    // The leader's tip is taken as a point before P3 is mirrored; afterwards the old P3 it is
    // built on would be gone.
    const tagDVT2D lead = add(p[3], m_dimr.leaderDir);
    _kMirrorVT2Ds(_CZlDimr::kPtCn, p, c, sn, cs);
    _kMirrorVT2Ds(1, &m_dimr.auxPt, c, sn, cs);
    _ckMirrorRadText(dimrBase(grp), c, sn, cs, lead, &m_dimr.leaderDir, p);
    m_dimr.auxArcDir = m_dimr.auxArcDir ? 0 : 1;
    coInvalidate();
}

void CZlDimr::cvAnnScale(CZlEntGrp* grp, double f) {
    _ckAnnScaleRad(grp, f, m_dimr.pts);
}
