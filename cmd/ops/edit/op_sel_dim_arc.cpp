// The dimension modify command: values of angle and arc-length dimensions at the end of a
// leader running along the dimension arc, and the Ctrl slide of linear, half, ordinate, angle
// and arc-length values.

#include "cmd/ops/edit/op_sel_dim.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/text/dim.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"
#include "db/text/dima.h"
#include "db/text/diml.h"
#include "db/text/dimo.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace seldimarc {

using dimgeo::add;
using dimgeo::ccwAngle;
using dimgeo::dist;
using dimgeo::dot;
using dimgeo::len;
using dimgeo::mul;
using dimgeo::same;
using dimgeo::sub;
using dimgeo::turnAbout;

constexpr double kTol = 1e-6;
constexpr double kTwoPi = 2 * 3.14159265358979323846;
constexpr int kTypeLinear = 12, kTypeHalf = 20, kTypeOrdinate = 14;

// The arc of an angle or arc-length dimension: the centre and radius its leaders run on and
// the two arc ends (the arc runs counter-clockwise from e3 to e4).
struct ArcOf {
    tagDVT2D c{0.0, 0.0};
    double r = 0.0;
    tagDVT2D e3{0.0, 0.0}, e4{0.0, 0.0};
};

CZlDima* arcDim(CZlDim* d) {
    auto* a = dynamic_cast<CZlDima*>(d);
    return a && seldim::in(a->m_dimAttr.m_byKind, {8, 9, 15}) ? a : nullptr;
}

bool arcOf(CZlDima* a, ArcOf& out) {
    out.c = a->ckGetVtNtCent(&out.r);
    out.e3 = a->m_dima.pts[3];
    out.e4 = a->m_dima.pts[4];
    return out.r >= kTol;
}

// The leader along the arc towards point: q the point projected onto the circle, first
// whether it starts at e3 (else e4), length its length (0 when q lies on the measured arc).
// false for a full circle or a point on the centre.
bool leaderTo(const ArcOf& a, const tagDVT2D& point, tagDVT2D* q, bool* first, double* length) {
    const tagDVT2D v = sub(point, a.c);
    if (same(a.e3, a.e4) || len(v) < kTol) return false;
    *q = add(a.c, mul(v, a.r / len(v)));
    *first = dist(*q, a.e3) <= dist(*q, a.e4);
    const bool onArc = ccwAngle(a.c, a.e3, *q) <= ccwAngle(a.c, a.e3, a.e4) + kTol / a.r;
    *length = onArc ? 0.0 : a.r * (*first ? ccwAngle(a.c, *q, a.e3) : ccwAngle(a.c, a.e4, *q));
    return true;
}

// Points of the shorter arc from end to q about c, one per degree at least.
std::vector<tagDVT2D> shorterArc(const tagDVT2D& c, const tagDVT2D& end, const tagDVT2D& q) {
    double sweep = ccwAngle(c, end, q);
    if (sweep > kTwoPi / 2) sweep -= kTwoPi;
    const int n = std::max(2, int(std::ceil(std::fabs(sweep) / (kTwoPi / 360.0))) + 1);
    std::vector<tagDVT2D> pts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) pts[size_t(i)] = turnAbout(end, c, sweep * i / (n - 1));
    return pts;
}

// cursor projected onto the circle about c through anchor (anchor for a cursor on c).
tagDVT2D ontoCircle(const tagDVT2D& c, const tagDVT2D& anchor, const tagDVT2D& cursor) {
    const tagDVT2D d = sub(cursor, c);
    return len(d) < kTol ? anchor : add(c, mul(d, dist(anchor, c) / len(d)));
}

// cursor projected onto the line through anchor along u (anchor for a null u).
tagDVT2D ontoLine(const tagDVT2D& anchor, const tagDVT2D& u, const tagDVT2D& cursor) {
    const double l = len(u);
    if (l < kTol) return anchor;
    const tagDVT2D e = mul(u, 1.0 / l);
    return add(anchor, mul(e, dot(sub(cursor, anchor), e)));
}

tagDVT2D offsetBy(const tagDVT2D& p, double x, double y, double s) { return add(p, {x * s, y * s}); }

void rebuild(CZlEntGrp* g, CZlDim* d) {
    d->ckMakeDimText(g);
    d->ckCalReg2D(nullptr, g);
}

} // namespace seldimarc

int CKOpSelDim::ckArcPlaceWork(const tagDVT2D& point) {
    CZlDima* w = seldimarc::arcDim(m_pWork.get());
    if (!w) return 0;
    CZlEntGrp* g = ckThisEntGrp();
    seldimarc::ArcOf a;
    tagDVT2D q{0.0, 0.0};
    bool first = true;
    double length = 0.0;
    if (!g || !seldimarc::arcOf(w, a) || !seldimarc::leaderTo(a, point, &q, &first, &length)) return -1;
    w->m_dimAttr.m_byLeaderMode = BYTE(first ? 5 : 4);
    w->m_dima.leaderDir = {length, 0.0};
    tagDVT2D* p = w->m_dima.pts;
    p[10] = w->ckGetVtParlHP();
    // The text runs along the circle at the leader end; its offsets follow from that end.
    w->_ckSetDimaTextDir(m_pBase, p, p[10], 0.0, 0.0);
    seldimarc::rebuild(g, w);
    m_vtArcPoint = q;
    m_nArcCode = w->m_dimAttr.m_byLeaderMode;
    m_dArcLength = length;
    return 1;
}

BOOL CKOpSelDim::ckArcPlaceStep(const tagDVT2D& point) {
    const int done = ckArcPlaceWork(point);
    if (done == 0) return FALSE;
    if (done > 0) commitPlace();
    return TRUE;
}

void CKOpSelDim::ckDrawArcPlace(CKDC& dc) {
    if (m_nEditStep != 1 || (m_nEditKind != 4 && m_nEditKind != 10)) return;
    CZlDima* w = seldimarc::arcDim(m_pWork.get());
    seldimarc::ArcOf a;
    if (!w || !seldimarc::arcOf(w, a)) return;
    const int code = w->m_dimAttr.m_byLeaderMode;
    if ((code != 4 && code != 5) || code != m_nArcCode || w->m_dima.leaderDir.x != m_dArcLength) return;
    const std::vector<tagDVT2D> pts = seldimarc::shorterArc(a.c, code == 5 ? a.e3 : a.e4, m_vtArcPoint);
    dc.kDrawOpPolyLine(int(pts.size()), pts.data(), R2_COPYPEN, CKDC::sm_ckUI.m_pcPenOpe.get());
}

void CKOpSelDim::ckArcPlaceReg2D(CKDReg2D& region) {
    if (m_nEditStep != 1 || (m_nEditKind != 4 && m_nEditKind != 10)) return;
    CZlDima* w = seldimarc::arcDim(m_pWork.get());
    seldimarc::ArcOf a;
    if (!w || !seldimarc::arcOf(w, a)) return;
    region.kExpand(tagDVT2D{a.c.x - a.r, a.c.y - a.r});
    region.kExpand(tagDVT2D{a.c.x + a.r, a.c.y + a.r});
}

void CKOpSelDim::ckSlideValuePoint(const tagDVT2D& cursor, tagDVT2D& point) {
    CZlEntGrp* g = ckThisEntGrp();
    CZlDim* w = m_pWork.get();
    if (!g || !w) return;
    const int type = w->ckType();
    const bool arc = seldimarc::arcDim(w) != nullptr;
    const bool linear = type == seldimarc::kTypeLinear && dynamic_cast<CZlDiml*>(w);
    if (!arc && !linear && type != seldimarc::kTypeHalf && type != seldimarc::kTypeOrdinate) return;
    // The value point offset by the standard gap: where the normalised value sits.
    std::unique_ptr<CZlDim> n(dynamic_cast<CZlDim*>(w->ckDupZlEnt(g)));
    if (!n) return;
    ckNormalizeDim(g, n.get());
    const tagDVT2D* v = n->ckGetVtVal();
    if (!v) return;
    const _CZlFont& f = n->m_strAttr.m_font;
    const tagDVT2D anchor = seldimarc::offsetBy(*v, f.m_dRefOffX, f.m_dRefOffY, dimenv::plotScale(m_pBase));
    if (arc) {
        double r = 0.0;
        point = seldimarc::ontoCircle(seldimarc::arcDim(n.get())->ckGetVtNtCent(&r), anchor, cursor);
        return;
    }
    tagDVT2D u = f.m_vtDir;
    if (linear) {
        const tagDVT2D* lp = static_cast<CZlDiml*>(n.get())->m_diml.pts;
        u = seldimarc::sub(lp[5], lp[4]);
    }
    if (type == seldimarc::kTypeOrdinate && !static_cast<CZlDimo*>(n.get())->_ckGetDimoDir(&u)) return;
    point = seldimarc::ontoLine(anchor, u, cursor);
}
