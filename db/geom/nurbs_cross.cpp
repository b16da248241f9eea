// NURBS curve: span division, crossings with lines, circles, arcs, ovals, elliptic arcs,
// other curves and itself (DDA chords or patch subdivision), feet along a direction and the
// approximation by arcs.

#include "db/core/nurbs.h"
#include "db/core/sub_nurbs.h"
#include "db/geom/distance.h"
#include "db/geom/line_cross.h"
#include "db/geom/mvar.h"
#include "db/geom/nurbs.h"
#include "db/geom/projection.h"
#include "db/geom/vt2d.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace {

constexpr double kFlatTolr = 1e-6; // squared flatness of a final piece
constexpr int kMaxDepth = 10;
constexpr double kPosSlack = 1e-9; // chord positions this far outside [0, 1] still count

using WPoly = std::vector<tagDVT2DW>;
using PPoly = std::vector<tagDVT2D>;

tagDVT2D plain(const tagDVT2DW& q) {
    return q.w != 0.0 ? tagDVT2D{q.x / q.w, q.y / q.w} : tagDVT2D{q.x, q.y};
}

PPoly plainOf(const WPoly& w) {
    PPoly p(w.size());
    for (size_t i = 0; i < w.size(); ++i) p[i] = plain(w[i]);
    return p;
}

CKDReg2D regOf(const PPoly& p) {
    CKDReg2D r;
    r.kPreReg();
    r.kExpand(int(p.size()), p.data());
    return r;
}

// Halves a Bezier polygon (homogeneous de Casteljau at the middle).
void halve(const WPoly& in, WPoly& left, WPoly& right) {
    const size_t n = in.size();
    WPoly q = in;
    left.resize(n);
    right.resize(n);
    for (size_t r = 0; r < n; ++r) {
        left[r] = q[0];
        right[n - 1 - r] = q[n - 1 - r];
        for (size_t m = 0; m + 1 < n - r; ++m)
            q[m] = {(q[m].x + q[m + 1].x) / 2, (q[m].y + q[m + 1].y) / 2, (q[m].w + q[m + 1].w) / 2};
    }
}

double clampPos(double l) {
    return std::clamp(l, 0.0, 1.0);
}

bool inUnit(double l) {
    return l >= -kPosSlack && l <= 1.0 + kPosSlack;
}

// Adds a record unless one with nearly the same parameters is held (a crossing refined from
// two neighbouring pieces).
void addUnique(_CZlCrsAr& out, const _CZlCrs& r, double eps1, double eps2) {
    for (int i = 0; i < out.GetSize(); ++i) {
        const _CZlCrs& o = out[i];
        if (std::fabs(o.t1 - r.t1) <= eps1 && (r.span2 < 0 || std::fabs(o.t2 - r.t2) <= eps2)) return;
    }
    out.ckIncSort(r);
}

// Position of x along the chord a-b.
double posAlong(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& x) {
    return _CZlNurbs::_ckCalCrossKnotT(b.x - a.x, b.y - a.y, a, x);
}

// Angle of p about c in [0, 2 pi).
double angleAbout(const tagDVT2D& p, const tagDVT2D& c) {
    double a = std::atan2(p.y - c.y, p.x - c.x);
    if (a < 0) a += 2 * std::numbers::pi;
    return a;
}

// Eccentric angle of p on the ellipse (c, a, b, axis angle) in [0, 2 pi).
double eccAngle(const tagDVT2D& p, const tagDVT2D& c, double a, double b, double ang) {
    const double dx = p.x - c.x, dy = p.y - c.y;
    const double u = dx * std::cos(ang) + dy * std::sin(ang);
    const double v = -dx * std::sin(ang) + dy * std::cos(ang);
    double t = std::atan2(b != 0 ? v / b : 0.0, a != 0 ? u / a : 0.0);
    if (t < 0) t += 2 * std::numbers::pi;
    return t;
}

// Signed implicit value of a point against a simple object's carrier: zero on the curve.
double implicitOf(const _CZlRefObj& ref, const tagDVT2D& p) {
    switch (ref.kind) {
    case 1: {
        const auto* l = static_cast<const tagZlLINE*>(ref.obj);
        const double a = l->vt[1].y - l->vt[0].y, b = l->vt[0].x - l->vt[1].x;
        const double len = std::hypot(a, b);
        return len > 0 ? (a * (p.x - l->vt[0].x) + b * (p.y - l->vt[0].y)) / len : 0.0;
    }
    case 3: {
        const auto* c = static_cast<const tagZlCIRC*>(ref.obj);
        return std::hypot(p.x - c->vc.x, p.y - c->vc.y) - c->r;
    }
    case 4: {
        const auto* c = static_cast<const tagZlARC*>(ref.obj);
        return std::hypot(p.x - c->vt[0].x, p.y - c->vt[0].y) - c->r;
    }
    case 5:
    case 6: {
        tagDVT2D c;
        double a, b, ang;
        if (ref.kind == 5) {
            const auto* o = static_cast<const tagZlOVAL*>(ref.obj);
            c = o->vc, a = o->a, b = o->b, ang = o->angle;
        } else {
            const auto* o = static_cast<const tagZlEARC*>(ref.obj);
            c = o->vt[0], a = o->a, b = o->b, ang = o->angle;
        }
        const double dx = p.x - c.x, dy = p.y - c.y;
        const double u = dx * std::cos(ang) + dy * std::sin(ang);
        const double v = -dx * std::sin(ang) + dy * std::cos(ang);
        // Scaled so that the value is about a distance near the curve.
        const double m = std::min(a, b);
        return a > 0 && b > 0 ? (std::sqrt((u / a) * (u / a) + (v / b) * (v / b)) - 1.0) * m : 0.0;
    }
    default:
        return 0.0;
    }
}

} // namespace

// ---------------------------------------------------------------- division

void _CZlNurbs::_ckDivNurbs(int homogeneous, const double* U, int p, double t, const tagDVT2DW* in,
                            tagDVT2DW* left, tagDVT2DW* right, tagDVT2D* leftPts, tagDVT2D* rightPts) {
    std::vector<tagDVT2DW> Q(in, in + p + 1);
    for (int r = 1; r <= p + 1; ++r) {
        left[r - 1] = Q[0];
        right[p - r + 1] = Q[size_t(p - r + 1)];
        if (r == p + 1) break;
        for (int m = 0; m <= p - r; ++m) {
            const double den = U[m + p + 1] - U[m + r];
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
    const int p = c.degree();
    const double* U = c.m_knots.data();
    WPoly in(size_t(p) + 1), l(size_t(p) + 1), r(size_t(p) + 1);
    c._ckGetDeBoorQ(k - p, in.data(), nullptr);
    _CZlNurbs::_ckDivNurbs(1, U + (k - p), p, U[k], in.data(), l.data(), r.data(), nullptr, nullptr);
    std::vector<double> K(size_t(2 * p) + 1);
    for (int i = 0; i <= p; ++i) K[size_t(i)] = U[k];
    for (int i = 1; i <= p; ++i) K[size_t(p + i)] = U[k + i];
    WPoly l2(size_t(p) + 1), r2(size_t(p) + 1);
    _CZlNurbs::_ckDivNurbs(1, K.data(), p, U[k + 1], r.data(), l2.data(), r2.data(), nullptr, nullptr);
    return l2;
}

// Spans of non-zero length: index and range.
struct Span {
    int k;
    double t0, t1;
};

std::vector<Span> spansOf(const _CZlNurbs& c) {
    std::vector<Span> out;
    const int cn = c.ckGetPatchCn();
    double t0 = 0, t1 = 0;
    int k = c.ckGetPatchFirst(t0, t1);
    for (int i = 0; i < cn; ++i) {
        if (i > 0) k = c.ckGetPatchNext(k, t0, t1);
        out.push_back({k, t0, t1});
    }
    return out;
}

// The spans a search visits: with bounded, none when the curve's extent misses the object's
// and else those whose control polygon meets it; every span otherwise.
std::vector<Span> spansNear(_CZlNurbs& c, const CKDReg2D& objReg, int bounded) {
    std::vector<Span> out;
    if (!c._hasSpans()) return out;
    if (bounded) {
        CKDReg2D reg;
        c.ckGetReg2D(&reg);
        if (!reg.kIsOverlapEx(objReg)) return out;
    }
    for (const Span& sp : spansOf(c)) {
        CKDReg2D pr;
        c.ckCalReg2DPatch(sp.k - c.degree(), pr);
        if (!bounded || pr.kIsOverlapEx(objReg)) out.push_back(sp);
    }
    return out;
}

// Refines the parameter of a crossing of the curve with an implicit carrier: secant steps
// inside [a, b] from t; keeps the estimate when they do not improve it.
double refineImplicit(const _CZlNurbs& c, int k, const _CZlRefObj& ref, double t, double a, double b, tagDVT2D& x) {
    auto f = [&](double u, tagDVT2D& p) {
        c.ckCalVt(u, k, &p);
        return implicitOf(ref, p);
    };
    tagDVT2D p;
    double ft = f(t, p);
    double best = std::fabs(ft);
    double bestT = t;
    tagDVT2D bestP = p;
    const double h = std::max((b - a) * 1e-6, 1e-14);
    for (int it = 0; it < 30 && best > 1e-13; ++it) {
        tagDVT2D q;
        const double u = t + h <= b ? t + h : t - h;
        const double fu = f(u, q);
        const double d = (fu - ft) / (u - t);
        if (d == 0.0 || !std::isfinite(d)) break;
        t = std::clamp(t - ft / d, a, b);
        ft = f(t, p);
        if (std::fabs(ft) < best) {
            best = std::fabs(ft);
            bestT = t;
            bestP = p;
        } else {
            break;
        }
    }
    x = bestP;
    return bestT;
}

// Refines a crossing of two curves (parameters s on c1 in span k1, t on c2 in span k2) by
// Newton steps with numeric derivatives inside the pieces' ranges.
void refineTwo(const _CZlNurbs& c1, int k1, double& s, double a1, double b1, const _CZlNurbs& c2, int k2, double& t,
               double a2, double b2, tagDVT2D& x) {
    auto diff = [&](double u, double v, tagDVT2D& p) {
        tagDVT2D q;
        c1.ckCalVt(u, k1, &p);
        c2.ckCalVt(v, k2, &q);
        return tagDVT2D{p.x - q.x, p.y - q.y};
    };
    tagDVT2D p;
    tagDVT2D F = diff(s, t, p);
    double best = std::hypot(F.x, F.y);
    tagDVT2D bestP = p;
    double bs = s, bt = t;
    const double h1 = std::max((b1 - a1) * 1e-6, 1e-14), h2 = std::max((b2 - a2) * 1e-6, 1e-14);
    for (int it = 0; it < 30 && best > 1e-13; ++it) {
        tagDVT2D q;
        const double us = s + h1 <= b1 ? h1 : -h1;
        const double vt = t + h2 <= b2 ? h2 : -h2;
        const tagDVT2D Fs = diff(s + us, t, q);
        const tagDVT2D Ft = diff(s, t + vt, q);
        const double j11 = (Fs.x - F.x) / us, j21 = (Fs.y - F.y) / us;
        const double j12 = (Ft.x - F.x) / vt, j22 = (Ft.y - F.y) / vt;
        const double det = j11 * j22 - j12 * j21;
        if (det == 0.0 || !std::isfinite(det)) break;
        const double ds = (F.x * j22 - F.y * j12) / det;
        const double dt = (j11 * F.y - j21 * F.x) / det;
        s = std::clamp(s - ds, a1, b1);
        t = std::clamp(t - dt, a2, b2);
        F = diff(s, t, p);
        const double e = std::hypot(F.x, F.y);
        if (e < best) {
            best = e;
            bestP = p;
            bs = s;
            bt = t;
        } else {
            break;
        }
    }
    s = bs;
    t = bt;
    x = bestP;
}

} // namespace

// ---------------------------------------------------------------- simple objects

int _CZlRefObj::ckCalLnCrossVt(const tagDVT2D* seg, tagDVT2D* out, int bounded) const {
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

double _CZlRefObj::ckGetT(const tagDVT2D& pt) const {
    switch (kind) {
    case 1: {
        const auto* l = static_cast<const tagZlLINE*>(obj);
        double t = 0.0;
        _kProjT_Get(&l->vt[0], &l->vt[1], pt.x, pt.y, &t);
        return t;
    }
    case 3:
        return angleAbout(pt, static_cast<const tagZlCIRC*>(obj)->vc);
    case 4:
        return angleAbout(pt, static_cast<const tagZlARC*>(obj)->vt[0]);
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

double _CZlNurbs::_ckCalCrossKnotT(double dx, double dy, const tagDVT2D& a, const tagDVT2D& x) {
    const double l2 = dx * dx + dy * dy;
    return l2 > 0 ? ((x.x - a.x) * dx + (x.y - a.y) * dy) / l2 : 0.0;
}

// ---------------------------------------------------------------- DDA method

int _CZlNurbs::_ckGetDdaPat(_CZlDdaPatAr& out) {
    out.RemoveAll();
    if (m_dda.empty()) ckCalDda();
    const int cnt = ddaCount();
    if (cnt == 0) return 0;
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
            cur.last = i;
            out.Add(cur);
            if (i < cnt - 1) cur = start(i);
        }
    }
    return out.GetSize();
}

int _CZlNurbs::_ckCalDdaCrVt_RefObj(const _CZlRefObj& ref, const CKDReg2D& objReg, _CZlCrsAr& out, int bounded) {
    if (bounded) {
        CKDReg2D reg;
        ckCalReg2D(&reg);
        if (!reg.kIsOverlapEx(objReg)) return out.GetSize();
    }
    tagDVT2D hits[2];
    if (_isLine()) {
        const tagDVT2D seg[2] = {m_through[0], m_through[1]};
        const int n = ref.ckCalLnCrossVt(seg, hits, bounded);
        for (int i = 0; i < n; ++i) {
            const double l = posAlong(seg[0], seg[1], hits[i]);
            if (inUnit(l)) out.ckIncSort({hits[i].x, hits[i].y, 0, -2, clampPos(l), ref.ckGetT(hits[i])});
        }
        return out.GetSize();
    }
    _CZlDdaPatAr pats;
    _ckGetDdaPat(pats);
    for (int ip = 0; ip < pats.GetSize(); ++ip) {
        const _CZlDdaPat& pat = pats[ip];
        if (bounded && !pat.reg.kIsOverlapEx(objReg)) continue;
        for (int i = pat.first; i < pat.last; ++i) {
            const tagDVT2D seg[2] = {{m_dda[size_t(i)].x, m_dda[size_t(i)].y}, {m_dda[size_t(i + 1)].x, m_dda[size_t(i + 1)].y}};
            if (bounded) {
                CKDReg2D cr;
                CKDReg2D::kGetReg2D(seg[0], seg[1], &cr);
                if (!cr.kIsOverlapEx(objReg)) continue;
            }
            const int n = ref.ckCalLnCrossVt(seg, hits, bounded);
            for (int h = 0; h < n; ++h) {
                const double l = posAlong(seg[0], seg[1], hits[h]);
                if (!inUnit(l)) continue;
                const double ta = _DdaN2T(m_dda[size_t(i)].n);
                const double tb = i + 1 == pat.last ? pat.t1 : _DdaN2T(m_dda[size_t(i + 1)].n);
                out.ckIncSort({hits[h].x, hits[h].y, pat.k, -2, ta + (tb - ta) * clampPos(l), ref.ckGetT(hits[h])});
            }
        }
    }
    return out.GetSize();
}

int _CZlNurbs::_ckCalDdaCrVt_Nurb(_CZlNurbs& other, _CZlCrsAr& out) {
    CKDReg2D ra, rb;
    ckCalReg2D(&ra);
    other.ckCalReg2D(&rb);
    if (!ra.kIsOverlapEx(rb)) return out.GetSize();
    if (_isLine()) {
        tagZlLINE l{{m_through[0], m_through[1]}};
        _CZlRefObj ref{1, &l};
        return other._ckCalDdaCrVt_RefObj(ref, ra, out, 1);
    }
    if (other._isLine()) {
        // The second curve is a segment: crossed as one, so its crossings are found.
        tagZlLINE l{{other.m_through[0], other.m_through[1]}};
        _CZlRefObj ref{1, &l};
        _CZlCrsAr tmp;
        _ckCalDdaCrVt_RefObj(ref, rb, tmp, 1);
        for (int i = 0; i < tmp.GetSize(); ++i) {
            _CZlCrs r = tmp[i];
            r.span2 = 0;
            out.ckIncSort(r);
        }
        return out.GetSize();
    }
    _CZlDdaPatAr pa, pb;
    _ckGetDdaPat(pa);
    other._ckGetDdaPat(pb);
    const tagDVT2DN* A = m_dda.data();
    const tagDVT2DN* B = other.m_dda.data();
    for (int ia = 0; ia < pa.GetSize(); ++ia) {
        const _CZlDdaPat& a = pa[ia];
        if (!a.reg.kIsOverlapEx(rb)) continue;
        for (int ib = 0; ib < pb.GetSize(); ++ib) {
            const _CZlDdaPat& b = pb[ib];
            if (!b.reg.kIsOverlapEx(a.reg)) continue;
            for (int i = a.first; i < a.last; ++i) {
                const tagDVT2D sa[2] = {{A[i].x, A[i].y}, {A[i + 1].x, A[i + 1].y}};
                CKDReg2D ca;
                CKDReg2D::kGetReg2D(sa[0], sa[1], &ca);
                if (!ca.kIsOverlapEx(b.reg)) continue;
                for (int j = b.first; j < b.last; ++j) {
                    const tagDVT2D sb[2] = {{B[j].x, B[j].y}, {B[j + 1].x, B[j + 1].y}};
                    if (std::max(sb[0].x, sb[1].x) < ca.vmin.x || std::min(sb[0].x, sb[1].x) > ca.vmax.x ||
                        std::max(sb[0].y, sb[1].y) < ca.vmin.y || std::min(sb[0].y, sb[1].y) > ca.vmax.y)
                        continue;
                    tagDVT2D x;
                    if (!_kGetCrossVtP2LnLn(&x, sa, sb, 1)) continue;
                    const double la = clampPos(posAlong(sa[0], sa[1], x));
                    const double lb = clampPos(posAlong(sb[0], sb[1], x));
                    const double ta0 = _DdaN2T(A[i].n), ta1 = i + 1 == a.last ? a.t1 : _DdaN2T(A[i + 1].n);
                    const double tb0 = other._DdaN2T(B[j].n), tb1 = j + 1 == b.last ? b.t1 : other._DdaN2T(B[j + 1].n);
                    out.ckIncSort({x.x, x.y, a.k, b.k, ta0 + (ta1 - ta0) * la, tb0 + (tb1 - tb0) * lb});
                }
            }
        }
    }
    return out.GetSize();
}

// ---------------------------------------------------------------- patch method

namespace {

// Recursion of one span against a line a x + b y + c = 0 (L the segment when bounded).
void repLine(const _CZlNurbs& c, int k, const Span& sp, int depth, double a, double b, const WPoly& W,
             const tyLINE_COFF& ln, const tagDVT2D* L, const CKDReg2D* Lreg, const _CZlRefObj& ref, _CZlCrsAr& out) {
    const PPoly P = plainOf(W);
    const int p = int(P.size()) - 1;
    const double v0 = ln.a * P[0].x + ln.b * P[0].y + ln.c;
    if (v0 != 0.0) {
        bool same = true;
        for (const tagDVT2D& q : P) {
            const double v = ln.a * q.x + ln.b * q.y + ln.c;
            if (!(v0 > 0 ? v > 0 : v < 0)) {
                same = false;
                break;
            }
        }
        if (same) return;
    }
    if (_CZlNurbs::_ckDistp2Of_Bezier(p, P.data()) <= kFlatTolr || depth >= kMaxDepth) {
        const double dx = P[size_t(p)].x - P[0].x, dy = P[size_t(p)].y - P[0].y;
        const double den = ln.a * dx + ln.b * dy;
        if (den == 0.0) return;
        const double l = -(ln.a * P[0].x + ln.b * P[0].y + ln.c) / den;
        if (!inUnit(l)) return;
        const double est = a + clampPos(l) * (b - a);
        tagDVT2D x;
        double t = refineImplicit(c, k, ref, est, sp.t0, sp.t1, x);
        if (std::fabs(t - est) > 2 * (b - a)) {
            // Ran off to another crossing: keep the chord's estimate.
            t = est;
            c.ckCalVt(t, k, &x);
        }
        double o = 0.0;
        if (L) {
            o = posAlong(L[0], L[1], x);
            if (!inUnit(o)) return;
            o = clampPos(o);
        }
        addUnique(out, {x.x, x.y, k, -2, t, o}, (sp.t1 - sp.t0) * 1e-9, 0.0);
        return;
    }
    WPoly l, r;
    halve(W, l, r);
    const double m = (a + b) / 2;
    if (!Lreg || regOf(plainOf(l)).kIsOverlapEx(*Lreg)) repLine(c, k, sp, depth + 1, a, m, l, ln, L, Lreg, ref, out);
    if (!Lreg || regOf(plainOf(r)).kIsOverlapEx(*Lreg)) repLine(c, k, sp, depth + 1, m, b, r, ln, L, Lreg, ref, out);
}

// Recursion of one span against a simple object.
void repObj(const _CZlNurbs& c, int k, const Span& sp, int depth, double a, double b, const WPoly& W,
            const _CZlRefObj& ref, const CKDReg2D* objReg, int bounded, _CZlCrsAr& out) {
    const PPoly P = plainOf(W);
    const int p = int(P.size()) - 1;
    if (_CZlNurbs::_ckDistp2Of_Bezier(p, P.data()) <= kFlatTolr || depth >= kMaxDepth) {
        tagDVT2D hits[2];
        const tagDVT2D seg[2] = {P[0], P[size_t(p)]};
        const int n = ref.ckCalLnCrossVt(seg, hits, bounded);
        for (int i = 0; i < n; ++i) {
            const double l = posAlong(seg[0], seg[1], hits[i]);
            if (!inUnit(l)) continue;
            tagDVT2D x;
            const double est = a + (b - a) * clampPos(l);
            double t = refineImplicit(c, k, ref, est, sp.t0, sp.t1, x);
            if (std::fabs(t - est) > 2 * (b - a)) {
                t = est;
                c.ckCalVt(t, k, &x);
            }
            addUnique(out, {x.x, x.y, k, -2, t, ref.ckGetT(x)}, (sp.t1 - sp.t0) * 1e-9, 0.0);
        }
        return;
    }
    WPoly l, r;
    halve(W, l, r);
    const double m = (a + b) / 2;
    if (!objReg || regOf(plainOf(l)).kIsOverlapEx(*objReg))
        repObj(c, k, sp, depth + 1, a, m, l, ref, objReg, bounded, out);
    if (!objReg || regOf(plainOf(r)).kIsOverlapEx(*objReg))
        repObj(c, k, sp, depth + 1, m, b, r, ref, objReg, bounded, out);
}

struct PieceCtx {
    const _CZlNurbs* c;
    int k;
    double a0, b0; // the span's range
};

// Recursion of two pieces; self set for the self-crossing search.
void repP2P(const PieceCtx& c1, int d1, double a, double b, const WPoly& W1, const CKDReg2D& R1, const PieceCtx& c2,
            int d2, double c, double d, const WPoly& W2, const CKDReg2D& R2, bool self, _CZlCrsAr& out) {
    const PPoly P1 = plainOf(W1), P2 = plainOf(W2);
    const int p1 = int(P1.size()) - 1, p2 = int(P2.size()) - 1;
    const double e = _CZlNurbs::_ckDistp2Of_Bezier(p1, P1.data());
    const double h = _CZlNurbs::_ckDistp2Of_Bezier(p2, P2.data());
    if (self) {
        const int lim = kMaxDepth <= 3 ? 1 : kMaxDepth >> 2;
        const bool near1 = e <= 100 * kFlatTolr || d1 >= lim;
        const bool near2 = h <= 100 * kFlatTolr || d2 >= lim;
        // Span ends come from separate knot insertions: equal up to rounding.
        auto same = [](const tagDVT2D& u, const tagDVT2D& v) {
            const double tol = 1e-11 * (1.0 + std::fabs(u.x) + std::fabs(u.y));
            return std::fabs(u.x - v.x) <= tol && std::fabs(u.y - v.y) <= tol;
        };
        if (near1 && near2 && (same(P2[0], P1[size_t(p1)]) || same(P1[0], P2[size_t(p2)]))) return;
    }
    const bool fin1 = e <= kFlatTolr || d1 >= kMaxDepth;
    const bool fin2 = h <= kFlatTolr || d2 >= kMaxDepth;
    if (fin1 && fin2) {
        const tagDVT2D s1[2] = {P1[0], P1[size_t(p1)]};
        const tagDVT2D s2[2] = {P2[0], P2[size_t(p2)]};
        tagDVT2D x;
        if (!_kGetCrossVtP2LnLn(&x, s1, s2, 0)) return;
        const double D = posAlong(s1[0], s1[1], x);
        const double E = posAlong(s2[0], s2[1], x);
        if (!inUnit(D) || !inUnit(E)) return;
        const double s0 = a + (b - a) * clampPos(D), t0 = c + clampPos(E) * (d - c);
        const tagDVT2D x0 = x;
        double s = s0, t = t0;
        refineTwo(*c1.c, c1.k, s, c1.a0, c1.b0, *c2.c, c2.k, t, c2.a0, c2.b0, x);
        if (std::fabs(s - s0) > 2 * (b - a) || std::fabs(t - t0) > 2 * (d - c)) {
            // Ran off to another crossing: keep the chords' crossing.
            s = s0;
            t = t0;
            x = x0;
        }
        addUnique(out, {x.x, x.y, c1.k, c2.k, s, t}, (c1.b0 - c1.a0) * 1e-9, (c2.b0 - c2.a0) * 1e-9);
        return;
    }
    if ((h <= e && d1 < kMaxDepth) || d2 >= kMaxDepth) {
        WPoly l, r;
        halve(W1, l, r);
        const double m = (a + b) / 2;
        const CKDReg2D rl = regOf(plainOf(l)), rr = regOf(plainOf(r));
        if (rl.kIsOverlapEx(R2)) repP2P(c1, d1 + 1, a, m, l, rl, c2, d2, c, d, W2, R2, self, out);
        if (rr.kIsOverlapEx(R2)) repP2P(c1, d1 + 1, m, b, r, rr, c2, d2, c, d, W2, R2, self, out);
    } else {
        WPoly l, r;
        halve(W2, l, r);
        const double m = (c + d) / 2;
        const CKDReg2D rl = regOf(plainOf(l)), rr = regOf(plainOf(r));
        if (rl.kIsOverlapEx(R1)) repP2P(c1, d1, a, b, W1, R1, c2, d2 + 1, c, m, l, rl, self, out);
        if (rr.kIsOverlapEx(R1)) repP2P(c1, d1, a, b, W1, R1, c2, d2 + 1, m, d, r, rr, self, out);
    }
}

} // namespace

int _CZlNurbs::_ckCalCrossVt_Ln(const tagDVT2D* L, _CZlCrsAr& out, int bounded) {
    tyLINE_COFF ln;
    ln.a = L[1].y - L[0].y;
    ln.b = L[0].x - L[1].x;
    ln.c = -(ln.a * L[0].x) - ln.b * L[0].y;
    tagZlLINE rec{{L[0], L[1]}};
    const _CZlRefObj ref{1, &rec};
    CKDReg2D lreg;
    CKDReg2D::kGetReg2D(L[0], L[1], &lreg);
    if (_isLine()) return _ckCalDdaCrVt_RefObj(ref, lreg, out, bounded);
    for (const Span& sp : spansNear(*this, lreg, bounded))
        repLine(*this, sp.k, sp, 0, sp.t0, sp.t1, spanBezier(*this, sp.k), ln, bounded ? L : nullptr,
                bounded ? &lreg : nullptr, ref, out);
    return out.GetSize();
}

int _CZlNurbs::_ckCalCrossVt_LnEx(int k, const tyLINE_COFF& ln, _CZlCrsAr& out) {
    if (!_hasSpans()) return out.GetSize();
    double t0, t1;
    k = _ckGetPatch(k, t0, t1);
    k = std::min(k, knotCount() - m_wDeg - 2);
    if (!(t1 > t0)) return out.GetSize();
    // A reference line on two points of the carrier, for the refinement.
    tagZlLINE rec{};
    if (std::fabs(ln.b) > std::fabs(ln.a)) {
        rec.vt[0] = {0.0, -ln.c / ln.b};
        rec.vt[1] = {1.0, -(ln.c + ln.a) / ln.b};
    } else {
        rec.vt[0] = {-ln.c / ln.a, 0.0};
        rec.vt[1] = {-(ln.c + ln.b) / ln.a, 1.0};
    }
    const _CZlRefObj ref{1, &rec};
    repLine(*this, k, {k, t0, t1}, 0, t0, t1, spanBezier(*this, k), ln, nullptr, nullptr, ref, out);
    return out.GetSize();
}

int _CZlNurbs::_ckCalCrossVt_RefObj(const _CZlRefObj& ref, const CKDReg2D& objReg, _CZlCrsAr& out, int bounded) {
    if (_isLine()) return _ckCalDdaCrVt_RefObj(ref, objReg, out, bounded);
    for (const Span& sp : spansNear(*this, objReg, bounded))
        repObj(*this, sp.k, sp, 0, sp.t0, sp.t1, spanBezier(*this, sp.k), ref, bounded ? &objReg : nullptr, bounded,
               out);
    return out.GetSize();
}

int _CZlNurbs::_ckCalCrossVt_Nurb(_CZlNurbs& other, _CZlCrsAr& out) {
    CKDReg2D ra, rb;
    ckGetReg2D(&ra);
    other.ckGetReg2D(&rb);
    if (!ra.kIsOverlapEx(rb)) return out.GetSize();
    if (_isLine() || other._isLine()) return _ckCalDdaCrVt_Nurb(other, out);
    if (!_hasSpans() || !other._hasSpans()) return out.GetSize();
    const std::vector<Span> sb = spansOf(other);
    for (const Span& a : spansOf(*this)) {
        CKDReg2D pa;
        ckCalReg2DPatch(a.k - m_wDeg, pa);
        if (!pa.kIsOverlapEx(rb)) continue;
        const WPoly wa = spanBezier(*this, a.k);
        const CKDReg2D rwa = regOf(plainOf(wa));
        for (const Span& b : sb) {
            CKDReg2D pb;
            other.ckCalReg2DPatch(b.k - other.m_wDeg, pb);
            if (!pb.kIsOverlapEx(pa)) continue;
            const WPoly wb = spanBezier(other, b.k);
            repP2P({this, a.k, a.t0, a.t1}, 0, a.t0, a.t1, wa, rwa, {&other, b.k, b.t0, b.t1}, 0, b.t0, b.t1, wb,
                   regOf(plainOf(wb)), false, out);
        }
    }
    return out.GetSize();
}

int _CZlNurbs::_ckCalCrossVtSelf(_CZlCrsAr& out) {
    if (!_hasSpans()) return out.GetSize();
    _CZlCrsAr work;
    const std::vector<Span> sp = spansOf(*this);
    for (size_t i = 0; i + 1 < sp.size(); ++i) {
        CKDReg2D ri;
        ckCalReg2DPatch(sp[i].k - m_wDeg, ri);
        const WPoly wi = spanBezier(*this, sp[i].k);
        const CKDReg2D rwi = regOf(plainOf(wi));
        for (size_t j = i + 1; j < sp.size(); ++j) {
            CKDReg2D rj;
            ckCalReg2DPatch(sp[j].k - m_wDeg, rj);
            if (!rj.kIsOverlapEx(ri)) continue;
            const WPoly wj = spanBezier(*this, sp[j].k);
            repP2P({this, sp[i].k, sp[i].t0, sp[i].t1}, 0, sp[i].t0, sp[i].t1, wi, rwi,
                   {this, sp[j].k, sp[j].t0, sp[j].t1}, 0, sp[j].t0, sp[j].t1, wj, regOf(plainOf(wj)), true, work);
        }
    }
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

_CZlNurbs* nurbsOf(CKObjZil* obj) {
    if (auto* e = dynamic_cast<CZlNurbs*>(obj)) return &e->m_nurbs;
    if (auto* s = dynamic_cast<CZlSubNurbs*>(obj)) return &s->m_nurbs;
    return nullptr;
}

} // namespace

int _CZlNurbs::ckCalNurbCrossVt(CKObjZil* obj, CKVt2Ds& out, int bounded) {
    if (!obj) return 0;
    int type = obj->ckType();
    if (type > 256) type -= 256;
    const bool dda = coIsDdaCrs();
    _CZlCrsAr recs;
    CKDReg2D reg;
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
        if (auto* g = dynamic_cast<const tagZlLINE*>(obj)) {
            CKDReg2D::kGetReg2D(g->vt[0], g->vt[1], &reg);
            run(1, g, reg, bounded);
        }
        break;
    case 3:
        if (auto* g = dynamic_cast<const tagZlCIRC*>(obj)) {
            reg = CKDReg2D(g->vc.x - g->r, g->vc.y - g->r, g->vc.x + g->r, g->vc.y + g->r);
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
    tyLINE_COFF ln;
    ln.a = dir->y;
    ln.b = -dir->x;
    ln.c = -(ln.a * pt->x) - ln.b * pt->y;
    if (ln.a == 0.0 && ln.b == 0.0) return 0;
    _CZlCrsAr recs;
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
    if (recs.GetSize() == 0) return 0;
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

constexpr double kArcDev = 0.0025;
constexpr double kHalfDeg = 0.008726646259971648;
constexpr double kShortChord = 0.01;
// Straight pieces off the curve by more than the deviation are divided further, down to this
// depth and while fewer than kMaxPieces pieces are made; beyond, the curve has no arcs.
constexpr int kLastDepth = 40;
constexpr int kMaxPieces = 100000;
constexpr int kLineSamples = 8;

// Squared distance from x to the segment a-b.
double segDist2(const tagDVT2D& x, const tagDVT2D& a, const tagDVT2D& b) {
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
    const double dev2 = std::max(kArcDev, std::pow(64 * DBL_EPSILON * mag, 2));
    double worst = 0.0;
    for (const tagDVT2D& q : P) worst = std::max(worst, segDist2(q, P0, Pp));
    if (worst <= dev2) return true;
    for (int i = 1; i < kLineSamples; ++i) {
        tagDVT2D x;
        c.ckCalVt(a + (b - a) * i / kLineSamples, k, &x);
        if (!(segDist2(x, P0, Pp) <= dev2)) return false;
    }
    return true;
}

tagDVT2D unitOf(tagDVT2D v, double& len) {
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
        if (straightWithin(c, k, P, a, b)) return 2;
        if (depth < kLastDepth && made < kMaxPieces) return 0;
        off = true;
        return 2;
    };
    if (p <= 1) return 2;
    if (depth >= kMaxDepth) return straight();
    if (_CZlNurbs::_ckDistp2Of_Bezier(p, P.data()) <= kArcDev / ((kMaxDepth - depth + 1) * 1000.0)) return straight();
    const tagDVT2D& P0 = P[0];
    const tagDVT2D& Pp = P[size_t(p)];
    const double ch2 = kDistance2Dp2(&P0, &Pp);
    const double lim = double(kMaxDepth - depth + 1);
    if (ch2 < kShortChord / (lim * lim)) return straight();
    double lu, lv, lc;
    const tagDVT2D u = unitOf({P[1].x - P0.x, P[1].y - P0.y}, lu);
    const tagDVT2D v = unitOf({Pp.x - P[size_t(p - 1)].x, Pp.y - P[size_t(p - 1)].y}, lv);
    if (lu < 1e-6 || lv < 1e-6) return 0;
    const tagDVT2D cv = unitOf({Pp.x - P0.x, Pp.y - P0.y}, lc);
    auto signedAngle = [&](const tagDVT2D& w) {
        const double cr = cv.x * w.y - cv.y * w.x;
        const double a = std::acos(std::clamp(cv.x * w.x + cv.y * w.y, -1.0, 1.0));
        return cr < 0 ? -a : a;
    };
    const double A = signedAngle(u);
    const double B = signedAngle(v);
    if (std::fabs(A + B) > kHalfDeg) return 0;
    if (kHalfDeg * 10 / ((kMaxDepth - depth) * 20 + 20) > std::fabs(A - B)) return straight();
    // Centre Z on the normal of u at P0, equally far from P0 and Pp.
    const tagDVT2D nrm{-u.y, u.x};
    const tagDVT2D d{Pp.x - P0.x, Pp.y - P0.y};
    const double cross = d.x * u.y - d.y * u.x;
    if (std::fabs(cross) < 1e-6) return 0;
    const double den = 2 * (d.x * nrm.x + d.y * nrm.y);
    if (den == 0.0) return 0;
    const double s = (d.x * d.x + d.y * d.y) / den;
    const tagDVT2D Z{P0.x + s * nrm.x, P0.y + s * nrm.y};
    const double r = kDistance2D(&Z, &P0);
    if (r < 1e-6) return 0;
    arc.vt[0] = Z;
    arc.vt[1] = P0;
    arc.vt[2] = Pp;
    arc.r = r;
    arc.dir = ((Z.y - P0.y) * u.x - (Z.x - P0.x) * u.y) >= 0 ? 1 : 0;
    tagDVT2D am, cm;
    arc.coGetChkPoint(&am);
    c.ckCalVt(tm, k, &cm);
    if (kDistance2Dp2(&am, &cm) > kArcDev) return 0;
    return 1;
}

void repNurbs2Arc(const _CZlNurbs& c, int k, int depth, double a, double b, const WPoly& W, _CZlArcAr& arcs,
                  int start, bool& off) {
    if (off) return;
    const PPoly P = plainOf(W);
    _CZlArc arc{};
    const int r = deBoorP2Arc(c, k, depth, P, a, b, arcs.GetSize() - start, off, arc);
    if (r == 2) {
        _CZlArc line{};
        line.vt[1] = P.front();
        line.vt[2] = P.back();
        line.r = 0.0;
        arcs.Add(line);
    } else if (r == 1) {
        arcs.Add(arc);
    } else {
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
    const int start = arcs.GetSize();
    bool off = false;
    for (const Span& sp : spansOf(*this))
        repNurbs2Arc(*this, sp.k, 0, sp.t0, sp.t1, spanBezier(*this, sp.k), arcs, start, off);
    if (off) arcs.SetSize(start);
    return arcs.GetSize();
}
