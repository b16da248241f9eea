// NURBS curve: span division, crossings with lines, circles, arcs, ovals, elliptic arcs,
// other curves and itself (DDA chords or patch subdivision), feet along a direction and the
// approximation by arcs.

#include "db/core/nurbs.h"
#include "db/core/sub_nurbs.h"
#include "db/geom/distance.h"
#include "db/geom/line_cross.h"
#include "db/geom/mvar.h"
#include "db/geom/nurbs.h"
#include "db/geom/nurbs_solve.h"
#include "db/geom/projection.h"
#include "db/geom/vt2d.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace {

// From this depth on, deBoorP2Arc stops trying to fit arcs and makes straight pieces only. The
// flatness, chord and angle limits there loosen as the depth nears this value.
constexpr int kMaxDepthNurbsCross = 10;
constexpr double kPosSlack = 1e-9; // chord positions this far outside [0, 1] still count

using WPoly = std::vector<tagDVT2DW>;
using PPoly = std::vector<tagDVT2D>;

// A zero weight leaves nothing to divide by, so the stored x and y are returned as they are.
tagDVT2D plain(const tagDVT2DW& q) {
    return q.w != 0.0 ? tagDVT2D{q.x / q.w, q.y / q.w} : tagDVT2D{q.x, q.y};
}

PPoly plainOf(const WPoly& w) {
    PPoly p(w.size());
    for (size_t i = 0; i < w.size(); ++i) p[i] = plain(w[i]);
    return p;
}

using nurbssolve::halve;

// Used after inUnit: a position such as 1.0000000005 passes the slack test there and is then
// stored as exactly 1.
double clampPos(double l) {
    return std::clamp(l, 0.0, 1.0);
}

bool inUnit(double l) {
    return l >= -kPosSlack && l <= 1.0 + kPosSlack;
}

// Extent of the control points (the through points of the two-point line form).
CKDReg2D ctrlReg(const _CZlNurbs& c) {
    CKDReg2D r;
    r.kPreReg();
    if (!c.m_ctrl.empty()) r.kExpand(c.ctrlCount(), c.m_ctrl.data());
    // Taking the smaller count keeps kExpand inside the vector when m_nThrough exceeds the points
    // stored.
    const int nt = std::min(c.m_nThrough, int(c.m_through.size()));
    if (c.m_knots.empty() && nt > 0) r.kExpand(nt, c.m_through.data());
    return r;
}

// Position of x along the chord a-b.
double posAlong(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& x) {
    return _CZlNurbs::_ckCalCrossKnotT(b.x - a.x, b.y - a.y, a, x);
}

// Angle of p about c in [0, 2 pi).
double angleAboutNurbsCross(const tagDVT2D& p, const tagDVT2D& c) {
    double a = std::atan2(p.y - c.y, p.x - c.x);
    if (a < 0) a += 2 * std::numbers::pi;
    return a;
}

// Eccentric angle of p on the ellipse (c, a, b, axis angle) in [0, 2 pi).
double eccAngle(const tagDVT2D& p, const tagDVT2D& c, double a, double b, double ang) {
    // The offset is turned into the axis frame and each component divided by its half axis before
    // atan2. With a = 2, b = 1 and no rotation, the offset (1.414, 0.707) gives pi/4, although its
    // polar angle is about 26.6 degrees. A zero axis contributes 0 instead of a division by zero.
    const double dx = p.x - c.x, dy = p.y - c.y;
    const double u = dx * std::cos(ang) + dy * std::sin(ang);
    const double v = -dx * std::sin(ang) + dy * std::cos(ang);
    double t = std::atan2(b != 0 ? v / b : 0.0, a != 0 ? u / a : 0.0);
    if (t < 0) t += 2 * std::numbers::pi;
    return t;
}

} // namespace

// ---------------------------------------------------------------- division

void _CZlNurbs::_ckDivNurbs(int homogeneous, const double* U, int p, double t, const tagDVT2DW* in,
                            tagDVT2DW* left, tagDVT2DW* right, tagDVT2D* leftPts, tagDVT2D* rightPts) {
    // Work points on the stack for usual degrees.
    constexpr int kFixed = 16;
    // In-place de Boor triangle. U[p] and U[p + 1] bound the span being divided, and the knots
    // read are U[1] to U[2p]. The left polygon collects the first point of each round and the
    // right polygon the last, so both meet in the point at t. With p = 2, knots 0,0,0,1,1, t = 0.5
    // and x values 0,2,0, left becomes 0,1,1 and right 1,1,0.
    tagDVT2DW fixed[kFixed];
    std::vector<tagDVT2DW> big;
    if (p + 1 > kFixed) big.resize(size_t(p) + 1);
    tagDVT2DW* Q = p + 1 > kFixed ? big.data() : fixed;
    // The input is not read again after this copy, so the output arrays may overlap it.
    std::copy(in, in + p + 1, Q);
    for (int r = 1; r <= p + 1; ++r) {
        left[r - 1] = Q[0];
        right[p - r + 1] = Q[size_t(p - r + 1)];
        if (r == p + 1) break;
        // m must ascend: Q[m] is overwritten from Q[m + 1], which still has to hold the value of
        // the previous round.
        for (int m = 0; m <= p - r; ++m) {
            const double den = U[m + p + 1] - U[m + r];
            // Coinciding knots give a zero interval; the ratio 0 then leaves the point unchanged.
            const double a = den != 0.0 ? (t - U[m + r]) / den : 0.0;
            tagDVT2DW& q = Q[size_t(m)];
            const tagDVT2DW& q1 = Q[size_t(m + 1)];
            q.x += a * (q1.x - q.x);
            q.y += a * (q1.y - q.y);
            q.w = homogeneous ? q.w + a * (q1.w - q.w) : 1.0;
        }
    }
    for (int i = 0; i <= p; ++i) {
        if (leftPts) leftPts[i] = homogeneous ? plain(left[i]) : tagDVT2D{left[i].x, left[i].y};
        if (rightPts) rightPts[i] = homogeneous ? plain(right[i]) : tagDVT2D{right[i].x, right[i].y};
    }
}

// k must be at least the degree, because the span's points and knots start at k - p. The points
// come back already divided by their weights, with the weights apart in lw and rw. Each of the
// four output pointers may be null.
void _CZlNurbs::_ckGetClipNurbSeg(int k, double t, tagDVT2D* lp, double* lw, tagDVT2D* rp, double* rw) const {
    const int p = m_wDeg;
    WPoly in(size_t(p) + 1), l(size_t(p) + 1), r(size_t(p) + 1);
    PPoly lpp(size_t(p) + 1), rpp(size_t(p) + 1);
    _ckGetDeBoorQ(k - p, in.data(), nullptr);
    // Homogeneous division: weighted curves stay on the curve.
    _ckDivNurbs(1, m_knots.data() + (k - p), p, t, in.data(), l.data(), r.data(), lpp.data(), rpp.data());
    for (int i = 0; i <= p; ++i) {
        if (lp) lp[i] = lpp[size_t(i)];
        if (rp) rp[i] = rpp[size_t(i)];
        if (lw) lw[i] = l[size_t(i)].w;
        if (rw) rw[i] = r[size_t(i)].w;
    }
}

namespace {

// The Bezier polygon (weighted) of span k from t0 = U[k] to t1 = U[k+1]: the span's de Boor
// polygon with both ends inserted p times.
WPoly spanBezier(const _CZlNurbs& c, int k) {
    // Dividing at U[k] and keeping the right part makes the start of the span a polygon end.
    // Dividing that part at U[k + 1] and keeping the left part does the same for the other end.
    const int p = c.degree();
    const double* U = c.m_knots.data();
    WPoly in(size_t(p) + 1), l(size_t(p) + 1), r(size_t(p) + 1);
    c._ckGetDeBoorQ(k - p, in.data(), nullptr);
    _CZlNurbs::_ckDivNurbs(1, U + (k - p), p, U[k], in.data(), l.data(), r.data(), nullptr, nullptr);
    // Knots that belong to the right part of the first division: U[k] repeated p + 1 times, then
    // the p knots after it. For p = 2 and the span from 1 to 2 of uniform knots this is 1,1,1,2,3.
    // The second division reads up to index 2p, hence the size.
    std::vector<double> K(size_t(2 * p) + 1);
    for (int i = 0; i <= p; ++i) K[size_t(i)] = U[k];
    for (int i = 1; i <= p; ++i) K[size_t(p + i)] = U[k + i];
    WPoly l2(size_t(p) + 1), r2(size_t(p) + 1);
    _CZlNurbs::_ckDivNurbs(1, K.data(), p, U[k + 1], r.data(), l2.data(), r2.data(), nullptr, nullptr);
    return l2;
}

using nurbssolve::Span;
using nurbssolve::spansOf;

} // namespace

// ---------------------------------------------------------------- simple objects

int _CZlRefObj::ckCalLnCrossVt(const tagDVT2D* seg, tagDVT2D* out, int bounded) const {
    // The caller's out needs room for two points. Circles and ovals have no ends, so bounded makes
    // no difference to them.
    switch (kind) {
    case 1: {
        const auto* l = static_cast<const tagZlLINE*>(obj);
        return _kGetCrossVtP2LnLn(out, seg, l->vt, bounded) ? 1 : 0;
    }
    case 3: {
        const auto* c = static_cast<const tagZlCIRC*>(obj);
        return _kGetCrossVtP2LnCirc(out, seg, &c->vc, c->r, 0);
    }
    case 4: {
        const auto* a = static_cast<const _CZlArc*>(obj);
        tagDVT2D pts[2];
        const int n = _kGetCrossVtP2LnCirc(pts, seg, &a->vt[0], a->r, 0);
        int kept = 0;
        // The whole circle was crossed above; when bounded, only the points on the arc itself are
        // kept and moved to the front of out.
        for (int i = 0; i < n; ++i)
            if (!bounded || a->_ckIsInArc(&pts[i])) out[kept++] = pts[i];
        return kept;
    }
    case 5: {
        const auto* o = static_cast<const tagZlOVAL*>(obj);
        return _kGetCrossVtP2LnEl(out, seg, &o->vc, o->a, o->b, o->angle, 0);
    }
    case 6: {
        const auto* e = static_cast<const _CZlEarc*>(obj);
        tagDVT2D pts[2];
        const int n = _kGetCrossVtP2LnEl(pts, seg, &e->vt[0], e->a, e->b, e->angle, 0);
        int kept = 0;
        for (int i = 0; i < n; ++i)
            if (!bounded || e->_ckIsInArc(&pts[i])) out[kept++] = pts[i];
        return kept;
    }
    default:
        return 0;
    }
}

// The meaning of the result depends on the kind: a projection parameter on a line, the polar angle
// for circles and arcs, the eccentric angle for ovals and elliptic arcs. Angles are absolute and
// not measured from the start of an arc.
double _CZlRefObj::ckGetT(const tagDVT2D& pt) const {
    switch (kind) {
    case 1: {
        const auto* l = static_cast<const tagZlLINE*>(obj);
        double t = 0.0;
        _kProjT_Get(&l->vt[0], &l->vt[1], pt.x, pt.y, &t);
        return t;
    }
    case 3:
        return angleAboutNurbsCross(pt, static_cast<const tagZlCIRC*>(obj)->vc);
    case 4:
        return angleAboutNurbsCross(pt, static_cast<const tagZlARC*>(obj)->vt[0]);
    case 5: {
        const auto* o = static_cast<const tagZlOVAL*>(obj);
        return eccAngle(pt, o->vc, o->a, o->b, o->angle);
    }
    case 6: {
        const auto* o = static_cast<const tagZlEARC*>(obj);
        return eccAngle(pt, o->vt[0], o->a, o->b, o->angle);
    }
    default:
        return 0.0;
    }
}

// Largest squared distance of the inner control points from the chord, which serves as a flatness
// measure. Below degree 2 there are no inner points and the result is 0. If no distance to the
// line can be had, the distance to the first point stands in.
double _CZlNurbs::_ckDistp2Of_Bezier(int p, const tagDVT2D* poly) {
    if (p < 2) return 0.0;
    double best = 0.0;
    for (int i = 1; i < p; ++i) {
        double d = 0.0;
        if (!kDistp2Of_PntToLine(&poly[i], &poly[0], &poly[p], &d)) d = kDistance2Dp2(&poly[i], &poly[0]);
        best = std::max(best, d);
    }
    return best;
}

// Projection of x on the direction, as a fraction of its length: with a at the origin, direction
// (4, 0) and x = (1, 3) the result is 4 / 16 = 0.25. It is not limited to [0, 1], and a zero
// direction gives 0.
double _CZlNurbs::_ckCalCrossKnotT(double dx, double dy, const tagDVT2D& a, const tagDVT2D& x) {
    const double l2 = dx * dx + dy * dy;
    return l2 > 0 ? ((x.x - a.x) * dx + (x.y - a.y) * dy) / l2 : 0.0;
}

// ---------------------------------------------------------------- DDA method

int _CZlNurbs::_ckGetDdaPat(_CZlDdaPatAr& out) {
    out.RemoveAll();
    // The DDA points are computed on first use, which is why this method cannot be const.
    if (m_dda.empty()) ckCalDda();
    const int cnt = ddaCount();
    if (cnt == 0) return 0;
    // Points whose n has the same quotient by s form one patch. With m_nPw = 2 and n running from
    // 0 to 8, the quotients are 0,0,0,0,1,1,1,1,2 and the patches cover the points 0 to 4 and 4 to
    // 8.
    const int s = 1 << m_nPw;
    auto start = [&](int i) {
        _CZlDdaPat pat{};
        pat.first = i;
        pat.k = _ckGetPatch(m_dda[size_t(i)].n / s, pat.t0, pat.t1);
        ckCalReg2DPatch(pat.k - m_wDeg, pat.reg);
        return pat;
    };
    _CZlDdaPat cur = start(0);
    for (int i = 1; i < cnt; ++i) {
        if (m_dda[size_t(i)].n / s != m_dda[size_t(cur.first)].n / s) {
            // The point that opens the next patch also ends this one, so no chord is lost between
            // them. A patch is added only when the quotient changes, so the final point has to
            // bring a new quotient to close the last patch.
            cur.last = i;
            out.Add(cur);
            // The final point has no chord after it and must not open a patch.
            if (i < cnt - 1) cur = start(i);
        }
    }
    return out.GetSize();
}

int _CZlNurbs::_ckCalDdaCrVt_RefObj(const _CZlRefObj& ref, const CKDReg2D& objReg, _CZlCrsAr& out, int bounded) {
    if (_isLine()) {
        tagDVT2D hits[2];
        // The line form is crossed directly. Hits off the chord are dropped by their position on
        // it, since bounded concerns the ends of the reference object and not those of this curve.
        const tagDVT2D seg[2] = {m_through[0], m_through[1]};
        const int n = ref.ckCalLnCrossVt(seg, hits, bounded);
        for (int i = 0; i < n; ++i) {
            const double l = posAlong(seg[0], seg[1], hits[i]);
            if (inUnit(l)) out.ckIncSort({hits[i].x, hits[i].y, 0, -2, clampPos(l), ref.ckGetT(hits[i])});
        }
        // As in the other crossing methods, this is the total held by out, including records that
        // were there before the call.
        return out.GetSize();
    }
    // The crossings lie on the true spans; the control polygons bound them.
    if (bounded && !ctrlReg(*this).kIsOverlapEx(objReg)) return out.GetSize();
    // Without bounds no region is passed: the box covers only the finite object, and crossings on
    // its extension may lie outside it.
    nurbssolve::crossObj(*this, ref, bounded ? &objReg : nullptr, bounded, nurbssolve::Param2::Object, -1, out);
    return out.GetSize();
}

int _CZlNurbs::_ckCalDdaCrVt_Nurb(_CZlNurbs& other, _CZlCrsAr& out) {
    const CKDReg2D ra = ctrlReg(*this), rb = ctrlReg(other);
    if (!ra.kIsOverlapEx(rb)) return out.GetSize();
    // Segments that sameCurve accepts add no crossings; the test has to come before either of them
    // is turned into a reference object.
    if (_isLine() && other._isLine() && nurbssolve::sameCurve(*this, other)) return out.GetSize();
    if (_isLine()) {
        // Here this curve becomes the reference object and the call runs on other, so the roles of
        // the two curves are exchanged in the records.
        tagZlLINE l{{m_through[0], m_through[1]}};
        _CZlRefObj ref{1, &l};
        return other._ckCalDdaCrVt_RefObj(ref, ra, out, 1);
    }
    if (other._isLine()) {
        // The second curve is a segment: crossed as one, so its crossings are found.
        tagZlLINE l{{other.m_through[0], other.m_through[1]}};
        _CZlRefObj ref{1, &l};
        // Collected apart so that span2 can be set on the new records alone, before they are
        // sorted in among those already in out.
        _CZlCrsAr tmp;
        _ckCalDdaCrVt_RefObj(ref, rb, tmp, 1);
        for (int i = 0; i < tmp.GetSize(); ++i) {
            _CZlCrs r = tmp[i];
            r.span2 = 0;
            out.ckIncSort(r);
        }
        return out.GetSize();
    }
    nurbssolve::crossCurves(*this, other, out);
    return out.GetSize();
}

// ---------------------------------------------------------------- patch method

int _CZlNurbs::_ckCalCrossVt_Ln(const tagDVT2D* L, _CZlCrsAr& out, int bounded) {
    tagZlLINE rec{{L[0], L[1]}};
    const _CZlRefObj ref{1, &rec};
    CKDReg2D lreg;
    CKDReg2D::kGetReg2D(L[0], L[1], &lreg);
    if (_isLine()) return _ckCalDdaCrVt_RefObj(ref, lreg, out, bounded);
    // The box test may reject only when bounded; the carrier of the segment can cross the curve
    // far outside the segment's box.
    if (bounded && !ctrlReg(*this).kIsOverlapEx(lreg)) return out.GetSize();
    nurbssolve::crossObj(*this, ref, bounded ? &lreg : nullptr, bounded,
                         bounded ? nurbssolve::Param2::Segment : nurbssolve::Param2::Zero, -1, out);
    return out.GetSize();
}

int _CZlNurbs::_ckCalCrossVt_LnEx(int k, const tyLINE_COFF& ln, _CZlCrsAr& out) {
    if (!_hasSpans()) return out.GetSize();
    // A reference line on two points of the carrier.
    tagZlLINE rec{};
    // Dividing by the larger coefficient avoids a tiny or zero divisor. For a = 1, b = 2, c = -4
    // the points are (0, 2) and (1, 1.5); for the vertical line a = 1, b = 0, c = -3 they are (3,
    // 0) and (3, 1). If both coefficients are zero there is no line and nothing is added.
    if (std::fabs(ln.b) > std::fabs(ln.a)) {
        rec.vt[0] = {0.0, -ln.c / ln.b};
        rec.vt[1] = {1.0, -(ln.c + ln.a) / ln.b};
    } else if (ln.a != 0.0) {
        rec.vt[0] = {-ln.c / ln.a, 0.0};
        rec.vt[1] = {-(ln.c + ln.b) / ln.a, 1.0};
    } else {
        return out.GetSize();
    }
    const _CZlRefObj ref{1, &rec};
    nurbssolve::crossObj(*this, ref, nullptr, 0, nurbssolve::Param2::Zero, k, out);
    return out.GetSize();
}

int _CZlNurbs::_ckCalCrossVt_RefObj(const _CZlRefObj& ref, const CKDReg2D& objReg, _CZlCrsAr& out, int bounded) {
    if (_isLine()) return _ckCalDdaCrVt_RefObj(ref, objReg, out, bounded);
    if (bounded && !ctrlReg(*this).kIsOverlapEx(objReg)) return out.GetSize();
    nurbssolve::crossObj(*this, ref, bounded ? &objReg : nullptr, bounded, nurbssolve::Param2::Object, -1, out);
    return out.GetSize();
}

int _CZlNurbs::_ckCalCrossVt_Nurb(_CZlNurbs& other, _CZlCrsAr& out) {
    if (!ctrlReg(*this).kIsOverlapEx(ctrlReg(other))) return out.GetSize();
    if (_isLine() || other._isLine()) return _ckCalDdaCrVt_Nurb(other, out);
    nurbssolve::crossCurves(*this, other, out);
    return out.GetSize();
}

int _CZlNurbs::_ckCalCrossVtSelf(_CZlCrsAr& out) {
    if (!_hasSpans()) return out.GetSize();
    _CZlCrsAr work;
    nurbssolve::crossSelf(*this, work);
    // Crossings found replace the contents of out. When there are none, out stays as it was, and
    // the returned size then counts its earlier records.
    if (work.GetSize() > 0) {
        out.RemoveAll();
        for (int i = 0; i < work.GetSize(); ++i) out.Add(work[i]);
    }
    return out.GetSize();
}

int _CZlNurbs::_ckCalCrossVtSelf(CKVt2Ds& out) {
    _CZlCrsAr recs;
    _ckCalCrossVtSelf(recs);
    return recs.ckGetVts(out);
}

// ---------------------------------------------------------------- dispatch

namespace {

// The pointer leads into the object itself and is valid only as long as that object lives. Other
// classes give null, which the dispatch treats as no crossings.
_CZlNurbs* nurbsOf(CKObjZil* obj) {
    if (auto* e = dynamic_cast<CZlNurbs*>(obj)) return &e->m_nurbs;
    if (auto* s = dynamic_cast<CZlSubNurbs*>(obj)) return &s->m_nurbs;
    return nullptr;
}

} // namespace

int _CZlNurbs::ckCalNurbCrossVt(CKObjZil* obj, CKVt2Ds& out, int bounded) {
    if (!obj) return 0;
    int type = obj->ckType();
    // Type numbers above 256 are handled like the number 256 lower, so 259 takes the branch of 3;
    // 256 itself is left alone.
    if (type > 256) type -= 256;
    const bool dda = coIsDdaCrs();
    _CZlCrsAr recs;
    CKDReg2D reg;
    // Chooses the method for one reference object. In the patch method a line goes to
    // _ckCalCrossVt_Ln, which builds its own box from the two points and does not use r.
    auto run = [&](int kind, const void* geo, const CKDReg2D& r, int bnd) {
        const _CZlRefObj ref{kind, geo};
        if (dda)
            _ckCalDdaCrVt_RefObj(ref, r, recs, bnd);
        else if (kind == 1)
            _ckCalCrossVt_Ln(static_cast<const tagZlLINE*>(geo)->vt, recs, bnd);
        else
            _ckCalCrossVt_RefObj(ref, r, recs, bnd);
    };
    switch (type) {
    case 1:
        // The type number and the actual class must agree; if the cast fails, no crossings are
        // recorded.
        if (auto* g = dynamic_cast<const tagZlLINE*>(obj)) {
            CKDReg2D::kGetReg2D(g->vt[0], g->vt[1], &reg);
            run(1, g, reg, bounded);
        }
        break;
    case 3:
        if (auto* g = dynamic_cast<const tagZlCIRC*>(obj)) {
            reg = CKDReg2D(g->vc.x - g->r, g->vc.y - g->r, g->vc.x + g->r, g->vc.y + g->r);
            // A circle lies wholly within its box, so the patch method can use the box test even
            // for an unbounded call.
            run(3, g, reg, dda ? bounded : 1);
        }
        break;
    case 4:
        if (auto* g = dynamic_cast<const tagZlARC*>(obj)) {
            const _CZlArc& arc = static_cast<const _CZlArc&>(*g);
            if (bounded) {
                arc.ckCalReg2D(&reg);
                run(4, &arc, reg, 1);
            } else {
                // Unbounded, the arc is replaced by its full circle. It can then run as bounded,
                // because this box holds the whole circle.
                const tagZlCIRC circ{g->vt[0], g->r};
                reg = CKDReg2D(circ.vc.x - circ.r, circ.vc.y - circ.r, circ.vc.x + circ.r, circ.vc.y + circ.r);
                run(3, &circ, reg, 1);
            }
        }
        break;
    case 5:
        if (auto* g = dynamic_cast<const tagZlOVAL*>(obj)) {
            static_cast<const _CZlOval&>(*g).ckCalReg2D(&reg);
            run(5, g, reg, dda ? bounded : 1);
        }
        break;
    case 6:
        if (auto* g = dynamic_cast<const tagZlEARC*>(obj)) {
            const _CZlEarc& earc = static_cast<const _CZlEarc&>(*g);
            if (bounded) {
                earc.ckCalReg2D(&reg);
                run(6, &earc, reg, 1);
            } else {
                // As with arcs, the unbounded elliptic arc becomes its full ellipse, with the box
                // of that ellipse.
                const _CZlOval oval{tagZlOVAL{g->vt[0], g->a, g->b, g->angle}};
                oval.ckCalReg2D(&reg);
                run(5, &oval, reg, 1);
            }
        }
        break;
    case 58:
        if (_CZlNurbs* o = nurbsOf(obj)) {
            if (dda)
                _ckCalDdaCrVt_Nurb(*o, recs);
            else
                _ckCalCrossVt_Nurb(*o, recs);
        }
        break;
    default:
        break;
    }
    return recs.ckGetVts(out);
}

// ---------------------------------------------------------------- foot along a direction

int _CZlNurbs::_ckGetNearPrjVtEx(const tagDVT2D* pt, const tagDVT2D* hint, const tagDVT2D* dir, tagDVT2D* out,
                                 int& k) {
    // Line through pt along dir, with the normal (dir.y, -dir.x). For pt = (1, 2) and dir = (1, 0)
    // this gives a = 0, b = -1, c = 2, the line y = 2. A zero direction returns 0 before k is
    // touched.
    tyLINE_COFF ln;
    ln.a = dir->y;
    ln.b = -dir->x;
    ln.c = -(ln.a * pt->x) - ln.b * pt->y;
    if (ln.a == 0.0 && ln.b == 0.0) return 0;
    _CZlCrsAr recs;
    // Both neighbours are looked up from the starting span, since k may already have moved to the
    // next one when the previous one is tried.
    const int k0 = k;
    _ckCalCrossVt_LnEx(k, ln, recs);
    if (recs.GetSize() == 0) {
        const int kn = _ckGetNextKiEx(k0);
        if (kn >= 0) {
            k = kn;
            _ckCalCrossVt_LnEx(k, ln, recs);
        }
    }
    if (recs.GetSize() == 0) {
        const int kl = _ckGetLastKiEx(k0);
        if (kl >= 0) {
            k = kl;
            _ckCalCrossVt_LnEx(k, ln, recs);
        }
    }
    // On failure out is not written, but k may have been left on a neighbouring span.
    if (recs.GetSize() == 0) return 0;
    // A span can be crossed several times; the crossing nearest to hint wins, not the one nearest
    // to pt. Only the first span that gave a crossing is considered.
    double best = _CKMVar::sm_dMAX;
    for (int i = 0; i < recs.GetSize(); ++i) {
        const tagDVT2D x{recs[i].x, recs[i].y};
        const double d = kDistance2Dp2(&x, hint);
        if (d < best) {
            best = d;
            *out = x;
        }
    }
    return 1;
}

// ---------------------------------------------------------------- arcs

namespace {

// Compared with squared distances, so it stands for a deviation of 0.05.
constexpr double kArcDev = 0.0025;
// Half a degree in radians.
constexpr double kHalfDeg = 0.008726646259971648;
// Compared, after scaling by depth, with the squared chord: at depth 0 chords below 0.1 / 11,
// about 0.009, count as short, at depth 9 those below 0.05.
constexpr double kShortChord = 0.01;
// Straight pieces off the curve by more than the deviation are divided further, down to this
// depth and while fewer than kMaxPieces pieces are made; beyond, the curve has no arcs.
constexpr int kLastDepth = 40;
// Counts the pieces of the present curve only, not what the array held before.
constexpr int kMaxPieces = 100000;
constexpr int kLineSamples = 8;

// Squared distance from x to the segment a-b.
double segDist2(const tagDVT2D& x, const tagDVT2D& a, const tagDVT2D& b) {
    // The foot is held within the segment, so points beyond an end are measured to that end. A
    // segment of zero length measures to a.
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((x.x - a.x) * dx + (x.y - a.y) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const tagDVT2D f{a.x + t * dx, a.y + t * dy};
    return kDistance2Dp2(&x, &f);
}

// The piece of span k from a to b (Bezier polygon P) stays within the deviation of its chord:
// by its control polygon, else at sample points. The band is kept above the rounding of the
// coordinates.
bool straightWithin(const _CZlNurbs& c, int k, const PPoly& P, double a, double b) {
    const tagDVT2D& P0 = P.front();
    const tagDVT2D& Pp = P.back();
    const double mag = std::max({std::fabs(P0.x), std::fabs(P0.y), std::fabs(Pp.x), std::fabs(Pp.y)});
    // The rounding term takes over only for coordinates beyond about 3.5e12; at 1e13 the band is
    // about 0.14 instead of 0.05.
    const double dev2 = std::max(kArcDev, std::pow(64 * DBL_EPSILON * mag, 2));
    double worst = 0.0;
    for (const tagDVT2D& q : P) worst = std::max(worst, segDist2(q, P0, Pp));
    if (worst <= dev2) return true;
    for (int i = 1; i < kLineSamples; ++i) {
        tagDVT2D x;
        c.ckCalVt(a + (b - a) * i / kLineSamples, k, &x);
        // Written as a negated comparison so that a distance that is not a number fails the test
        // too.
        if (!(segDist2(x, P0, Pp) <= dev2)) return false;
    }
    return true;
}

tagDVT2D unitOfNurbsCross(tagDVT2D v, double& len) {
    // The length is handed back so that the caller can reject a vector too short to give a
    // direction; a zero vector is returned as zero.
    len = std::hypot(v.x, v.y);
    return len > 0 ? tagDVT2D{v.x / len, v.y / len} : tagDVT2D{0.0, 0.0};
}

// 2 straight piece, 1 the arc in arc, 0 divide further. A straight piece is made only
// within the deviation; when the depth or the number of pieces runs out first, off is set.
int deBoorP2Arc(const _CZlNurbs& c, int k, int depth, const PPoly& P, double a, double b, int made, bool& off,
                _CZlArc& arc) {
    const int p = int(P.size()) - 1;
    const double tm = (a + b) / 2;
    auto straight = [&] {
        // A piece too far from its chord is sent back for division. Once a limit is reached, off
        // is set and 2 is returned merely to end the recursion; the caller discards the result.
        if (straightWithin(c, k, P, a, b)) return 2;
        if (depth < kLastDepth && made < kMaxPieces) return 0;
        off = true;
        return 2;
    };
    if (p <= 1) return 2;
    if (depth >= kMaxDepthNurbsCross) return straight();
    if (_CZlNurbs::_ckDistp2Of_Bezier(p, P.data()) <= kArcDev / ((kMaxDepthNurbsCross - depth + 1) * 1000.0))
        return straight();
    const tagDVT2D& P0 = P[0];
    const tagDVT2D& Pp = P[size_t(p)];
    const double ch2 = kDistance2Dp2(&P0, &Pp);
    const double lim = double(kMaxDepthNurbsCross - depth + 1);
    if (ch2 < kShortChord / (lim * lim)) return straight();
    double lu, lv, lc;
    const tagDVT2D u = unitOfNurbsCross({P[1].x - P0.x, P[1].y - P0.y}, lu);
    const tagDVT2D v = unitOfNurbsCross({Pp.x - P[size_t(p - 1)].x, Pp.y - P[size_t(p - 1)].y}, lv);
    // The end legs of the polygon serve as tangents; when one is too short for a reliable
    // direction, the halves are tried instead.
    if (lu < 1e-6 || lv < 1e-6) return 0;
    const tagDVT2D cv = unitOfNurbsCross({Pp.x - P0.x, Pp.y - P0.y}, lc);
    auto signedAngle = [&](const tagDVT2D& w) {
        const double cr = cv.x * w.y - cv.y * w.x;
        // Rounding can push the product of two unit vectors just past 1, where acos has no value.
        const double a = std::acos(std::clamp(cv.x * w.x + cv.y * w.y, -1.0, 1.0));
        return cr < 0 ? -a : a;
    };
    const double A = signedAngle(u);
    const double B = signedAngle(v);
    // On a circular arc the end tangents make opposite angles with the chord. A quarter circle
    // from (1, 0) to (0, 1) gives A = -45 and B = 45 degrees, sum 0. A sum above half a degree
    // means no single arc fits.
    if (std::fabs(A + B) > kHalfDeg) return 0;
    // Tangents this close to each other mean an almost straight piece. The limit is about 0.023
    // degrees at depth 0 and 0.125 degrees at depth 9.
    if (kHalfDeg * 10 / ((kMaxDepthNurbsCross - depth) * 20 + 20) > std::fabs(A - B)) return straight();
    // Centre Z on the normal of u at P0, equally far from P0 and Pp.
    const tagDVT2D nrm{-u.y, u.x};
    const tagDVT2D d{Pp.x - P0.x, Pp.y - P0.y};
    const double cross = d.x * u.y - d.y * u.x;
    // This is the chord's component along the normal up to sign. Near zero the centre would move
    // off to infinity.
    if (std::fabs(cross) < 1e-6) return 0;
    const double den = 2 * (d.x * nrm.x + d.y * nrm.y);
    if (den == 0.0) return 0;
    // For P0 = (1, 0), Pp = (0, 1) and u = (0, 1), the normal is (-1, 0), den is 2 and s is 1,
    // which puts the centre at the origin with radius 1.
    const double s = (d.x * d.x + d.y * d.y) / den;
    const tagDVT2D Z{P0.x + s * nrm.x, P0.y + s * nrm.y};
    const double r = kDistance2D(&Z, &P0);
    if (r < 1e-6) return 0;
    arc.vt[0] = Z;
    arc.vt[1] = P0;
    arc.vt[2] = Pp;
    arc.r = r;
    // dir is 1 when the centre lies to the left of the start tangent, so the arc runs
    // counterclockwise.
    arc.dir = ((Z.y - P0.y) * u.x - (Z.x - P0.x) * u.y) >= 0 ? 1 : 0;
    tagDVT2D am, cm;
    arc.coGetChkPoint(&am);
    c.ckCalVt(tm, k, &cm);
    // Tangents and ends may agree while the middle does not, so the arc's check point is compared
    // with the curve at the middle parameter.
    if (kDistance2Dp2(&am, &cm) > kArcDev) return 0;
    return 1;
}

// Recursion over one span. The first half is finished before the second, so pieces are appended in
// curve order. Once off is set, the remaining calls return at once.
void repNurbs2Arc(const _CZlNurbs& c, int k, int depth, double a, double b, const WPoly& W, _CZlArcAr& arcs,
                  int start, bool& off) {
    if (off) return;
    const PPoly P = plainOf(W);
    _CZlArc arc{};
    const int r = deBoorP2Arc(c, k, depth, P, a, b, arcs.GetSize() - start, off, arc);
    if (r == 2) {
        // A straight piece is stored as an arc record with radius 0 and only its two ends filled
        // in; readers of the array must test r before using the centre.
        _CZlArc line{};
        line.vt[1] = P.front();
        line.vt[2] = P.back();
        line.r = 0.0;
        arcs.Add(line);
    } else if (r == 1) {
        arcs.Add(arc);
    } else {
        // The weighted polygon is halved, not the plain one, so that rational curves stay exact.
        // The halves must match the parameter ranges split at m, because the checks evaluate the
        // curve by parameter.
        WPoly l, rr;
        halve(W, l, rr);
        const double m = (a + b) / 2;
        repNurbs2Arc(c, k, depth + 1, a, m, l, arcs, start, off);
        repNurbs2Arc(c, k, depth + 1, m, b, rr, arcs, start, off);
    }
}

} // namespace

int _CZlNurbs::_ckNurbs2Arc(_CZlArcAr& arcs) const {
    if (!_hasSpans()) return arcs.GetSize();
    // A curve with a value that is not finite has no arcs.
    for (const tagDVT2D& q : m_ctrl)
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return arcs.GetSize();
    for (double v : m_weights)
        if (!std::isfinite(v)) return arcs.GetSize();
    for (double v : m_knots)
        if (!std::isfinite(v)) return arcs.GetSize();
    // Marks the end of the caller's earlier entries, for the piece count and for the rollback.
    const int start = arcs.GetSize();
    bool off = false;
    for (const Span& sp : spansOf(*this))
        repNurbs2Arc(*this, sp.k, 0, sp.t0, sp.t1, spanBezier(*this, sp.k), arcs, start, off);
    // All or nothing: if one piece missed the deviation, every piece of this curve is removed and
    // earlier entries stay.
    if (off) arcs.SetSize(start);
    return arcs.GetSize();
}
