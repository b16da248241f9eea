/*
 * Keeps and draws a leader that starts on a chamfer line, carries a text, and may be joined to the
 * chamfer by an extension line. ckMoveDimLine picks the leader start and the extension base, then
 * has the points recomputed. ckCalcDrawFig measures the text, since the leader's length depends on
 * its width, and builds the leader, mark and extension line. The extension line's ends are cached
 * in m_auxVts by _ckCalcAuxLineVts, and the point queries read them from there. The extension base
 * lies outside the point array, so each transform has to treat it separately.
 */
#include "db/text/dimc.h"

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

using namespace dimgeo;

namespace {

CZlBase* dimcBase(CZlEntGrp* grp) {
    return grp ? grp->thisDbBase() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- record image

void _CZlDimc::coToImage(BYTE* out) const {
    // Must stay in step with coFromImage: 80 bytes for the five points, 32 for the direction and
    // the extension base, 24 for the three lengths, together the 136 of kImageSize.
    dimimage::Writer(out).pts(pts, kPtCn).pt(leaderDir).pt(extBase).d(termLength).d(dimDistance).d(overshoot);
}

void _CZlDimc::coFromImage(const BYTE* in) {
    dimimage::Reader(in).pts(pts, kPtCn).pt(leaderDir).pt(extBase).d(termLength).d(dimDistance).d(overshoot);
}

// ---------------------------------------------------------------- construction

CZlDimc::CZlDimc() = default;

CZlDimc::CZlDimc(const CZlDimc& o) : CZlDim(o), m_dimc(o.m_dimc) {
    // The cached extension line goes along, so that a copy can answer point queries before it is
    // drawn. m_paFeature is left out because ckGetPaFeatureVts refills it on each call.
    std::copy(o.m_auxVts, o.m_auxVts + 2, m_auxVts);
}

CZlDimc& CZlDimc::operator=(const CZlDimc& o) {
    if (this == &o) return *this;
    CZlDim::operator=(o);
    m_dimc = o.m_dimc;
    std::copy(o.m_auxVts, o.m_auxVts + 2, m_auxVts);
    return *this;
}

CZlDimc::~CZlDimc() = default;

int CZlDimc::ckType() {
    return 18;
}

CKObjZil* CZlDimc::ckDup(CZlEntGrp*) {
    return ckDupDim(*this);
}

tagDVT2D* CZlDimc::_ckDimbdrPts() {
    return m_dimc.pts;
}

tagDVT2D* CZlDimc::_ckDimbdrLeaderDir() {
    return &m_dimc.leaderDir;
}

CZlDim::DimRadLens CZlDimc::_ckRadLens() {
    return {&m_dimc.termLength, nullptr, &m_dimc.dimDistance, &m_dimc.overshoot};
}

// ---------------------------------------------------------------- re-computation

int CZlDimc::ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* q, int keep, tagDVT2D*) {
    return _ckChxEntPntDimbdr(grp, q, keep, m_dimc.pts);
}

void CZlDimc::ckMakeDimText(CZlEntGrp* grp) {
    _ckMakeDimrText(grp, m_dimc.pts, m_dimc.termLength);
}

tagDVT2D* CZlDimc::ckGetVtVal() {
    return &m_dimc.pts[3];
}

// The stored direction is returned as it is, while the fallback is made a unit vector: P2 (0, 0)
// and P3 (3, 4) give (0.6, 0.8). A null dir is allowed when only the result is wanted.
int CZlDimc::ckGetHPDir(tagDVT2D* dir) {
    const tagDVT2D* p = m_dimc.pts;
    const tagDVT2D ld = m_dimc.leaderDir;
    tagDVT2D out{0.0, 0.0};
    int r = 0;
    if (m_dimAttr.m_byLeaderMode > 1 && (ld.x != 0.0 || ld.y != 0.0)) {
        out = ld;
        r = 1;
    } else if (dist(p[2], p[3]) >= kDimTol) {
        out = dimUnit(sub(p[3], p[2]));
        r = 1;
    }
    if (dir) *dir = out;
    return r;
}

// Gives three points for a leader bending into a free text line, otherwise two, so out needs room
// for three. In leader modes 2 and 3 it also changes the object: leaderDir is normalised and the
// font direction is set from it, which means that drawing updates the text direction.
int CZlDimc::ckGetDimentionVt(double w, int* n, tagDVT2D* out) {
    const tagDVT2D* p = m_dimc.pts;
    const int lm = m_dimAttr.m_byLeaderMode;
    if (lm == 2 || lm == 3) {
        m_dimc.leaderDir = dimUnit(m_dimc.leaderDir, {0.0, 0.0}, 0.0);
        m_strAttr.m_font.m_vtDir = dimUnit(readable(m_dimc.leaderDir));
        out[0] = p[2];
        out[1] = p[4];
        // The free line runs under the whole text: from P4 (10, 5) with direction (1, 0) and w 8
        // it ends at (18, 5).
        out[2] = add(p[4], mul(m_dimc.leaderDir, w));
        *n = 3;
        return 3;
    }
    const double l = dist(p[3], p[2]);
    out[0] = p[2];
    // Extends the leader past P3 by the text width. With P2 (0, 0), P3 (3, 4) and w 10, l is 5 and
    // the end is (9, 12), 15 from P2. When P2 and P3 coincide there is no direction and l cannot
    // be a divisor, so the end falls back to P2.
    out[1] = (std::fabs(l + w - w) < kDimTol || l < kDimTol) ? p[2] : add(p[3], mul(sub(p[3], p[2]), w / l));
    *n = 2;
    return 2;
}

// The gap is taken off at the chamfer end and the overshoot is added beyond P2, both times s. With
// extBase (0, 0), P2 (10, 0), gap 1, overshoot 2 and s 1 the line runs from (1, 0) to (12, 0). The
// cache is written even when the result is 0.
int CZlDimc::_ckCalcAuxLineVts(tagDVT2D* start, tagDVT2D* end, double s) {
    const tagDVT2D* p = m_dimc.pts;
    const tagDVT2D b = m_dimc.extBase;
    const tagDVT2D u = dimUnit(sub(p[2], b), {0.0, 0.0});
    m_auxVts[0] = add(b, mul(u, m_dimc.dimDistance * s));
    m_auxVts[1] = add(p[2], mul(u, m_dimc.overshoot * s));
    if (start) *start = m_auxVts[0];
    if (end) *end = m_auxVts[1];
    return dist(p[2], b) > kDimTol ? 1 : 0;
}

CZlSubGrp* CZlDimc::ckCalcDrawFig(CZlEntGrp* grp) {
    const double s = dimenv::plotScale(dimcBase(grp));
    const tagDVT2D* p = m_dimc.pts;
    tagDVT2D es, ee;
    // The switch is tested first, so with it off the cache keeps its earlier values and es and ee
    // stay unset; they are read only when ext is true.
    const bool ext = m_dimAttr.kmDimA_sw1() && _ckCalcAuxLineVts(&es, &ee, s);
    auto fig = std::make_unique<CZlSubGrp>();
    tyTEXTVOL vol;
    ckGetDimTextVol(grp, &vol, 1);
    tagDVT2D poly[3];
    int n = 0;
    ckGetDimentionVt(vol.m_dWidth, &n, poly);
    USHORT i = 0;
    if (fig->ckStackPolyline(i, n, poly, 1, FIG_LEADER)) ++i;
    if (m_dimAttr.m_byTermStart &&
        fig->ckStackTermMark(i, m_dimAttr.m_byTermStart, p[2], p[3], s * m_dimc.termLength, 0))
        ++i;
    if (ext && fig->ckStackLine(i, es, ee, FIG_EXT)) ++i;
    if (i == 0) return nullptr;
    fig->ckSetSizeEx(i);
    return fig.release();
}

void CZlDimc::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    _ckCalReg2DRad(reg, grp, m_dimc.leaderDir, 3, m_dimc.pts, 2);
}

int CZlDimc::ckGetReg2D(CKDReg2D* reg) {
    if (reg) *reg = m_reg;
    return 1;
}

int CZlDimc::ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* g, int) {
    tagDVT2D* p = m_dimc.pts;
    if (!g) return 0;
    const tagDVT2D m = mid(p[0], p[1]);
    // Chamfer ends that coincide define no line to drop a foot on, so P0 stands in for it.
    const tagDVT2D f = dist(p[0], p[1]) < kDimTol ? p[0] : foot(*g, p[0], p[1]);
    const tagDVT2D old2 = p[2];
    const bool inside = f.x >= std::min(p[0].x, p[1].x) && f.x <= std::max(p[0].x, p[1].x) &&
                        f.y >= std::min(p[0].y, p[1].y) && f.y <= std::max(p[0].y, p[1].y);
    // With ends (0, 0) and (10, 0), a foot at (4, 0) puts both P2 and extBase at the middle (5,
    // 0), and an extension line of no length is not drawn. A foot at (14, 0) becomes P2 itself,
    // and extBase is the nearer end (10, 0).
    if (inside) {
        p[2] = m;
        m_dimc.extBase = m;
    } else {
        p[2] = f;
        m_dimc.extBase = dist(f, p[0]) < dist(f, p[1]) ? p[0] : p[1];
    }
    // The text point moves by the same step as the leader start, which keeps the leader's length
    // and direction. P4 is put back on P3 before the recomputation.
    p[3] = add(p[3], sub(p[2], old2));
    p[4] = p[3];
    ckChxEntPnt(grp, p, 1, nullptr);
    ckCalReg2D(nullptr, grp);
    return 1;
}

// ---------------------------------------------------------------- attributes

void CZlDimc::ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) {
    _ckGetRadAttr(base, attr);
}

void CZlDimc::ckPutCZlDimExAttr(const CZlDimExAttr* attr) {
    _ckPutRadAttr(attr);
}

int CZlDimc::ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* caller) {
    return _ckIsSameRadAttr(attr, caller);
}

int CZlDimc::ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* caller) {
    return _ckChxRadAttr(grp, attr, caller);
}

// ---------------------------------------------------------------- points

int CZlDimc::ckGetFeatureVts(tagDVT2D* out) {
    // The last two points come from the cache, end before start, so they are as _ckCalcAuxLineVts
    // last left them. The count is returned even for a null out.
    if (out) {
        std::copy(m_dimc.pts, m_dimc.pts + 5, out);
        out[5] = m_dimc.extBase;
        out[6] = m_auxVts[1];
        out[7] = m_auxVts[0];
    }
    return 8;
}

// Leaves out P4 and hands over a scratch copy, so writing to the returned points does not change
// the record.
tagDVT2D* CZlDimc::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    const tagDVT2D* p = m_dimc.pts;
    std::copy(p, p + 4, m_paFeature);
    m_paFeature[4] = m_dimc.extBase;
    if (n) *n = 5;
    if (kinds) *kinds = m_paKinds;
    if (flag) *flag = 1;
    return m_paFeature;
}

int CZlDimc::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) {
    // Bit 0 of mode drops the last point, the start of the extension line.
    const int n = (mode & 1) ? 7 : 8;
    if (count) *count = n;
    if (out) {
        std::copy(m_dimc.pts, m_dimc.pts + 5, out);
        out[5] = m_dimc.extBase;
        out[6] = m_auxVts[1];
        if (n == 8) out[7] = m_auxVts[0];
    }
    return 1;
}

// ---------------------------------------------------------------- transforms

void CZlDimc::ckMove(double dx, double dy) {
    _kMoveVt2Ds(_CZlDimc::kPtCn, m_dimc.pts, dx, dy);
    _kMoveVt2Ds(1, &m_dimc.extBase, dx, dy);
    coInvalidate();
}

// Only positions are scaled; leaderDir is a direction and the three sizes are paper lengths, so
// they stay.
void CZlDimc::ckScale(const tagDVT2D* c, double f, CZlEntGrp* grp) {
    _ckScaleKeepingValue(grp, [&] {
        _kScaleVt2Ds(_CZlDimc::kPtCn, m_dimc.pts, c, f);
        _kScaleVt2D(&m_dimc.extBase, c, f);
        coInvalidate();
    });
}

// The radius family's text turns take the leader point as P3 and the text point as P2; here
// they are P4 and P3, so they are handed the array from P1 on.
void CZlDimc::ckRotate(const tagDVT2D* c, double sn, double cs, CZlEntGrp* grp) {
    tagDVT2D* p = m_dimc.pts;
    _kRotateVt2Ds(_CZlDimc::kPtCn, p, c, sn, cs);
    _kRotateVt2Ds(1, &m_dimc.extBase, c, sn, cs);
    _ckRotateRadText(dimcBase(grp), sn, cs, &m_dimc.leaderDir, p + 1);
    coInvalidate();
}

void CZlDimc::_ckMirror(double y) {
    _kMirrorVt2Ds(_CZlDimc::kPtCn, m_dimc.pts, y);
    _kMirrorVt2Ds(1, &m_dimc.extBase, y);
    _ckMirrorRadTextY(&m_dimc.leaderDir);
    coInvalidate();
}

void CZlDimc::ckMirror(const tagDVT2D* c, double sn, double cs, CZlEntGrp* grp) {
    tagDVT2D* p = m_dimc.pts;
    // The tip of the direction vector is taken as a point before anything is mirrored, because P4
    // has changed by the time the text helper needs it.
    const tagDVT2D lead = add(p[4], m_dimc.leaderDir);
    const tagDVT2D keep = m_dimc.leaderDir;
    const int lm = m_dimAttr.m_byLeaderMode;
    _kMirrorVT2Ds(_CZlDimc::kPtCn, p, c, sn, cs);
    _kMirrorVT2Ds(1, &m_dimc.extBase, c, sn, cs);
    _ckMirrorRadText(dimcBase(grp), c, sn, cs, lead, &m_dimc.leaderDir, p + 1);
    // Outside leader modes 2 and 3 there is no free text line, so whatever the helper did to the
    // stored direction is undone.
    if (lm != 2 && lm != 3) m_dimc.leaderDir = keep;
    coInvalidate();
}

void CZlDimc::cvAnnScale(CZlEntGrp* grp, double f) {
    _ckAnnScaleRad(grp, f, m_dimc.pts);
}
