// NURBS curve: parameters of points, nearest points and tangent points on the DDA polyline,
// through-point editing, segments of composite curves and path tracks, and pieces.

#include "db/core/num_util.h"
#include "db/core/ppp_tbl.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/bernstein.h"
#include "db/geom/distance.h"
#include "db/geom/mvar.h"
#include "db/geom/nurbs.h"
#include "db/geom/projection.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/segk.h"
#include "db/geom/vt2d.h"
#include "db/special/param_exe.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A zero vector has no direction: it comes back as {0, 0} with ok false, so later dot products
// give 0 instead of NaN. {3, 4} becomes {0.6, 0.8}.
tagDVT2D unitNurbsQuery(const tagDVT2D& v, bool* ok = nullptr) {
    const double l = std::hypot(v.x, v.y);
    if (ok) *ok = l > 0;
    return l > 0 ? tagDVT2D{v.x / l, v.y / l} : tagDVT2D{0.0, 0.0};
}

double dotNurbsQuery(const tagDVT2D& a, const tagDVT2D& b) {
    return a.x * b.x + a.y * b.y;
}

// The DDA points without repeated neighbours, with a reflected point before the first and
// after the last (the curve's ends continued straight); src, when given, receives the DDA
// index of each point (-1 for the reflected ones).
std::vector<tagDVT2D> extendedPoly(const std::vector<tagDVT2DN>& dda, std::vector<int>* src = nullptr) {
    std::vector<tagDVT2D> pts;
    pts.reserve(dda.size() + 2);
    // Slot 0 is held for the reflected start, which needs the first two distinct points. Until
    // then it is a dummy, so the repeat test below waits for size() > 1; otherwise a curve
    // starting at the origin would lose its first point.
    pts.push_back({0.0, 0.0});
    if (src) src->assign(1, -1);
    for (size_t i = 0; i < dda.size(); ++i) {
        const tagDVT2D p{dda[i].x, dda[i].y};
        if (pts.size() > 1 && pts.back().x == p.x && pts.back().y == p.y) continue;
        pts.push_back(p);
        if (src) src->push_back(int(i));
    }
    if (src) src->push_back(-1);
    // Fewer than two distinct points give no chord to continue, so the result is empty. Callers
    // test for that before using src, which still holds its entries.
    if (pts.size() < 3) {
        pts.clear();
        return pts;
    }
    const tagDVT2D& f = pts[1];
    const tagDVT2D& f1 = pts[2];
    // With f = (2, 0) and f1 = (5, 1) the reflected point is (-1, -1), so the added chord has the
    // direction and length of the first real one.
    pts[0] = {f.x - (f1.x - f.x), f.y - (f1.y - f.y)};
    const tagDVT2D l = pts.back();
    const tagDVT2D l1 = pts[pts.size() - 2];
    pts.push_back({l.x + (l.x - l1.x), l.y + (l.y - l1.y)});
    return pts;
}

// Keeps the candidate nearest to a hint, with the DDA index it came from.
class NearestToHint {
public:
    // Both pointers are kept, not the values. The hint is read again at each take while out is
    // being overwritten, so they have to be different points; out stays as it was if no candidate
    // is accepted.
    NearestToHint(const tagDVT2D* hint, tagDVT2D* out) : m_hint(hint), m_out(out) {}
    void take(const tagDVT2D& c, int index = -1, double t = 0.0) {
        const double d = kDistance2Dp2(&c, m_hint);
        // The strict comparison keeps the earlier of two equally near candidates and also refuses
        // a NaN distance.
        if (d < m_best) {
            m_best = d;
            *m_out = c;
            m_found = true;
            m_index = index;
            m_t = t;
        }
    }
    int found() const { return m_found ? 1 : 0; }
    int index() const { return m_index; }
    double param() const { return m_t; }

private:
    const tagDVT2D* m_hint;
    tagDVT2D* m_out;
    double m_best = _CKMVar::sm_dMAX;
    bool m_found = false;
    int m_index = -1;
    double m_t = 0.0;
};

// Points of the curve and the zeros of (C(t) - q) . C'(t), where the line from q meets the
// curve at a right angle, near a span kHint.
class Perp {
public:
    // Valid spans run from index p to m_last: 8 knots at degree 3 give m_last = 3, a single span.
    // The hint may be out of range, since spanOf clamps it.
    Perp(const _CZlNurbs& c, const tagDVT2D& q, int kHint)
        : m_c(c), m_q(q), m_p(c.degree()), m_last(c.knotCount() - c.degree() - 2), m_k(kHint) {}

    tagDVT2D at(double t) {
        tagDVT2D x;
        m_c.ckCalVt(t, spanOf(t), &x);
        return x;
    }

    // (C(t) - q) . C'(t) on span k.
    double f(double t, int k) const {
        // The span is passed in and not looked up, so at a knot the derivative is the one
        // belonging to span k. The value is half the derivative of the squared distance: negative
        // while the curve approaches q, positive while it moves away.
        tagDVT2D x, d;
        m_c.ckCalVt(t, k, &x);
        m_c.ckCalVtDt(t, k, &d);
        return (x.x - m_q.x) * d.x + (x.y - m_q.y) * d.y;
    }

    // The zeros in [lo, hi] over a few samples per knot span and t0, each settled by a
    // bracketed zero: those where the distance turns from falling to rising only (minima), or
    // all. The derivative may jump at a knot: every span is searched on its own, and with
    // minimaOnly the knots inside are offered too (a corner may be the nearest point).
    template <class Take> void zeros(double lo, double hi, double t0, bool minimaOnly, Take take) {
        const double* U = m_c.m_knots.data();
        double a = lo;
        while (a < hi) {
            // spanOf steps over repeated knots, so a span of zero length is not searched.
            const int k = spanOf(a);
            const double b = k < m_last ? std::min(hi, U[k + 1]) : hi;
            // Ends the loop when the window can't advance, for example when hi lies at or before
            // the next knot reached.
            if (!(b > a)) break;
            spanZeros(a, b, k, t0, minimaOnly, take);
            if (minimaOnly && b < hi) take(b);
            a = b;
        }
    }

private:
    template <class Take> void spanZeros(double lo, double hi, int k, double t0, bool minimaOnly, Take take) {
        constexpr int kSamples = 16;
        auto g = [&](double t) { return f(t, k); };
        double pt = lo, pf = g(lo);
        bool mid = t0 > lo && t0 < hi;
        for (int i = 1; i <= kSamples; ++i) {
            // The last sample is hi itself, so rounding can't leave a sliver of the span
            // unsearched.
            double t = i == kSamples ? hi : lo + (hi - lo) * i / kSamples;
            // t0 is slipped in between two regular samples and --i then repeats the regular one:
            // over [0, 1.6] with t0 = 0.25 the order is 0.1, 0.2, 0.25, 0.3. Clearing mid first is
            // what lets the loop go on.
            if (mid && t0 < t) {
                t = t0; // the estimate is a sample too
                mid = false;
                --i;
            }
            const double ft = g(t);
            // A zero that falls exactly on a sample is counted by the interval ending there and
            // not by the next one, whose pf is 0. Minima need a change from negative to
            // non-negative; the opposite change is a local maximum of the distance.
            if ((pf < 0 && ft >= 0) || (!minimaOnly && pf > 0 && ft <= 0)) take(bernstein::zeroIn(g, pt, t, pf, ft));
            pt = t;
            pf = ft;
        }
    }

    // Finds k with U[k] <= t < U[k+1], starting from the span of the previous call, so
    // neighbouring parameters cost few steps. With degree 2 and knots 0,0,0,1,1,2,2,2, t = 1
    // climbs from 2 over the empty span 3 to 4. Parameters outside the range get the first or last
    // span.
    int spanOf(double t) {
        const double* U = m_c.m_knots.data();
        int k = std::clamp(m_k, m_p, m_last);
        while (k > m_p && t < U[k]) --k;
        while (k < m_last && t >= U[k + 1]) ++k;
        return m_k = k;
    }

    const _CZlNurbs& m_c;
    tagDVT2D m_q;
    int m_p, m_last, m_k;
};

// A parameter and the curve point evaluated at it; the two are set together, so they agree.
struct Foot {
    double t;
    tagDVT2D p;
};

// The point of the curve nearest q near the estimate t0 within [lo, hi]: the nearest of the
// distance's minima there, the window's ends and t0.
Foot footNear(const _CZlNurbs& c, const tagDVT2D& q, double t0, double lo, double hi, int kHint) {
    Perp pp(c, q, kHint);
    // Starting from t0 means the result can't be farther from q than the estimate was.
    Foot best{t0, pp.at(t0)};
    double bd = kDistance2Dp2(&best.p, &q);
    auto take = [&](double t) {
        const tagDVT2D x = pp.at(t);
        const double d = kDistance2Dp2(&x, &q);
        if (d < bd) bd = d, best = {t, x};
    };
    if (!(hi > lo)) return best;
    // A window end may be nearest without being a zero of the derivative, so the zero search alone
    // would miss it.
    take(lo);
    take(hi);
    pp.zeros(lo, hi, t0, true, take);
    return best;
}

// The foot of the perpendicular from q nearest (in parameter) to the estimate t0, searched
// in [lo, hi] and, while there is none, in windows four times as wide up to the whole
// curve; the curve's point at t0 when there is none at all.
Foot perpNear(const _CZlNurbs& c, const tagDVT2D& q, double t0, double lo, double hi, int kHint) {
    Perp pp(c, q, kHint);
    const double T0 = c._ckGetT0(), T1 = c._ckGetT1();
    double best = t0, gap = HUGE_VAL;
    for (;;) {
        // All zeros count here, maxima of the distance included, because a foot of the
        // perpendicular may be either. Nearness is judged in parameter, not in distance from q.
        if (hi > lo) pp.zeros(lo, hi, t0, false, [&](double t) {
                if (std::fabs(t - t0) < gap) gap = std::fabs(t - t0), best = t;
            });
        if (gap < HUGE_VAL || (lo <= T0 && hi >= T1)) break;
        // Each side grows by two widths, so [4, 5] becomes [2, 7] before clamping. The floor of a
        // millionth of the range lets a window of zero width grow at all; without it the loop
        // would not end.
        const double w = std::max(hi - lo, (T1 - T0) * 1e-6);
        lo = std::max(T0, lo - 2 * w);
        hi = std::min(T1, hi + 2 * w);
    }
    return {best, pp.at(best)};
}

// The point of the curve nearest q around DDA chord i (from the chord before to the one
// after it).
Foot footAtChord(_CZlNurbs& c, const tagDVT2D& q, int i) {
    const int cnt = c.ddaCount();
    const tagDVT2DN* d = c.ddaPoints();
    const double t0 = c._DdaGetT(i, &q);
    const double lo = c._DdaN2T(d[std::max(i - 1, 0)].n);
    // Chord i runs from point i to i + 1, so the chord after it ends at i + 2. For chord 4 of a
    // long curve the window goes from point 3 to point 6.
    const double hi = c._DdaN2T(d[std::min(i + 2, cnt - 1)].n);
    // The window is stretched to hold t0, because the estimate may fall outside the two DDA
    // parameters.
    return footNear(c, q, t0, std::min(lo, t0), std::max(hi, t0), c._ckGetKi(t0));
}

// The point of the curve nearest q. The nearest DDA chord locates it; another chord is
// searched too when the curve between its ends may come nearer than the best point found
// (its distance less twice its bulge, the curve's middle point from the chord's).
Foot nearestOnCurve(_CZlNurbs& c, const tagDVT2D& q) {
    // Needs at least two DDA points, which the callers check first; with no chord the tables would
    // be empty and index 0 invalid.
    const int n = c.ddaCount() - 1;
    const tagDVT2DN* d = c.ddaPoints();
    std::vector<double> dist(static_cast<size_t>(n));
    std::vector<double> len(static_cast<size_t>(n));
    int i0 = 0;
    for (int i = 0; i < n; ++i) {
        const tagDVT2D a{d[i].x, d[i].y}, b{d[i + 1].x, d[i + 1].y};
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        // The fraction along the chord is clamped so that beyond an end the distance is to that
        // end; a chord of zero length is measured from its start.
        const double f = l2 > 0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
        dist[size_t(i)] = std::hypot(a.x + f * dx - q.x, a.y + f * dy - q.y);
        len[size_t(i)] = std::sqrt(l2);
        if (dist[size_t(i)] < dist[size_t(i0)]) i0 = i;
    }
    Foot best = footAtChord(c, q, i0);
    double bd = kDistance2D(&best.p, &q);
    for (int i = 0; i < n; ++i) {
        // A cheap test before the curve is evaluated: it allows the curve to come nearer than its
        // chord by half the chord's length. With bd = 2 and length 1, a chord at 2.6 is skipped
        // and one at 2.4 goes on to the bulge test. bd shrinks as better points turn up, so later
        // chords are dropped sooner.
        if (i == i0 || dist[size_t(i)] >= bd + len[size_t(i)] / 2) continue;
        const double ta = c._DdaN2T(d[i].n), tb = c._DdaN2T(d[i + 1].n);
        tagDVT2D m;
        c.ckCalVt((ta + tb) / 2, c._ckGetKi((ta + tb) / 2), &m);
        const double bulge = std::hypot(m.x - (d[i].x + d[i + 1].x) / 2, m.y - (d[i].y + d[i + 1].y) / 2);
        // Continuing with a chord at 2.4 and bd = 2: a bulge of 0.1 leaves 2.2 and skips it, a
        // bulge of 0.3 leaves 1.8 and has it searched.
        if (dist[size_t(i)] - 2 * bulge >= bd) continue;
        const Foot f = footAtChord(c, q, i);
        const double fd = kDistance2D(&f.p, &q);
        if (fd < bd) bd = fd, best = f;
    }
    return best;
}

} // namespace

// ---------------------------------------------------------------- parameters of points

double _CZlNurbs::ckGetT(const tagDVT2D* pt) {
    // A line has no DDA to search; its parameter is the projection on the two through points,
    // returned without clamping to the ends.
    if (_isLine()) {
        double t = 0.0;
        _kProjT_Get(&m_through[0], &m_through[1], pt->x, pt->y, &t);
        return t;
    }
    if (m_dda.empty()) ckCalDda();
    // 0 here means that there was nothing to search, and the caller can't tell it from a true
    // parameter 0.
    if (ddaCount() < 2) return 0.0;
    // The chords locate the point; the parameter is that of the nearest point of the curve.
    return nearestOnCurve(*this, *pt).t;
}

// Signed parameter distance from the point to t when which is 1, else from t to the point; without
// a point it is the whole range. On an open curve it may be negative. On a closed one it is
// wrapped into [0, L): with L = 10, t = 2 and the point at 9, which = 1 gives -7 and then 3.
double _CZlNurbs::ckGetDT(BYTE which, double t, const tagDVT2D* pt) {
    const double L = _ckGetDeltaT();
    if (!pt) return L;
    double d = which == 1 ? t - ckGetT(pt) : ckGetT(pt) - t;
    // The test on L also keeps the wrapping loops from running forever on an empty range.
    if (_ckIsClose() && L > 0) {
        while (d < 0) d += L;
        while (d >= L) d -= L;
    }
    return d;
}

// params stays in the order of pts, while order receives the indexes by rising parameter, so
// callers read params[order[j]] and pts[order[j]] together. Both arrays need room for n entries.
void _CZlNurbs::_ckGetIndexT_INC(int n, const tagDVT2D* pts, double* params, int* order) {
    for (int i = 0; i < n; ++i) {
        params[i] = ckGetT(&pts[i]);
        order[i] = i;
    }
    _kSort_DoubleIndexInc(n, order, params);
}

// ---------------------------------------------------------------- nearest points

int _CZlNurbs::ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) {
    if (_isLine()) return _kGetPrjVt_Line(pt, &m_through[0], &m_through[1], out, nullptr);
    if (m_dda.empty()) ckCalDda();
    if (ddaCount() < 2) return 0;
    *out = nearestOnCurve(*this, *pt).p;
    return 1;
}

// Works in two stages: perpendicular feet are gathered on the DDA polyline and the one nearest to
// hint is chosen, then that one is refined on the curve. The choice follows the hint, not the
// distance from pt. Both inputs are read after out is first written, so out must be a separate
// point.
int _CZlNurbs::coGetNearPrjVt(const tagDVT2D* pt, const tagDVT2D* hint, tagDVT2D* out) {
    if (_isLine()) return _kGetPrjVt_Line(pt, &m_through[0], &m_through[1], out, nullptr);
    if (m_dda.empty()) ckCalDda();
    std::vector<int> src;
    const std::vector<tagDVT2D> P = extendedPoly(m_dda, &src);
    if (P.empty()) return 0;
    NearestToHint pick(hint, out);
    for (size_t i = 1; i + 1 < P.size(); ++i) {
        const tagDVT2D din = unitNurbsQuery({P[i].x - P[i - 1].x, P[i].y - P[i - 1].y});
        const tagDVT2D dout = unitNurbsQuery({P[i + 1].x - P[i].x, P[i + 1].y - P[i].y});
        bool ok = false;
        const tagDVT2D v = unitNurbsQuery({pt->x - P[i].x, pt->y - P[i].y}, &ok);
        const int j = src[i];
        // A corner counts when pt lies ahead along one chord and behind along the other, or nearly
        // square to one. With din (1, 0) and dout (0, 1), v = (-0.6, 0.8) gives -0.48 and is
        // taken, while (0.6, 0.8) gives 0.48 and is not. At the curve's ends the reflected chord
        // makes both directions equal, so the product is a square and an end counts only when its
        // cosine is within 0.01 of 0.
        if (!ok || dotNurbsQuery(dout, v) * dotNurbsQuery(din, v) <= 0.0001)
            pick.take(P[i], j, _DdaN2T(m_dda[size_t(j)].n));
        // The last real point has only the reflected chord after it, which is no part of the
        // curve, so no foot is sought there.
        if (i + 2 < P.size()) {
            tagDVT2D f;
            double t = 0.0;
            if (_kGetPrjVt_Line(pt, &P[i], &P[i + 1], &f, &t) && t >= 0 && t <= 1) {
                // Interpolating between the chord's end parameters gives only an estimate, good
                // enough to start the search on the curve. src is used for both ends because
                // repeated DDA points were left out of P.
                const double ta = _DdaN2T(m_dda[size_t(j)].n), tb = _DdaN2T(m_dda[size_t(src[i + 1])].n);
                pick.take(f, j, ta + t * (tb - ta));
            }
        }
    }
    if (!pick.found()) return 0;
    // The foot of the perpendicular on the curve itself, near the chosen one.
    const int j = pick.index(), cnt = ddaCount();
    const double lo = _DdaN2T(m_dda[size_t(std::max(j - 1, 0))].n);
    const double hi = _DdaN2T(m_dda[size_t(std::min(j + 2, cnt - 1))].n);
    const double t0 = pick.param();
    *out = perpNear(*this, *pt, t0, std::min(lo, t0), std::max(hi, t0), _ckGetKi(t0)).p;
    return 1;
}

// dir is the normal of the wanted tangent. A chord's component along dir changes sign where the
// curve turns through the tangent direction, and each such place is offered to the pick by hint.
// linePt matters only when the curve is a line.
int _CZlNurbs::coGetTgnVtEx(const tagDVT2D* linePt, const tagDVT2D* hint, const tagDVT2D* dir, tagDVT2D* out) {
    if (_isLine()) return _kGetPrjVt_Line(linePt, &m_through[0], &m_through[1], out, nullptr);
    if (m_dda.empty()) ckCalDda();
    const std::vector<tagDVT2D> P = extendedPoly(m_dda);
    if (P.empty()) return 0;
    NearestToHint pick(hint, out);
    double e = dotNurbsQuery(*dir, unitNurbsQuery({P[1].x - P[0].x, P[1].y - P[0].y}));
    // The reflected chord has the direction of the first real one, so e is already the first
    // chord's value; near 0, the curve starts along the tangent and its start point is a
    // candidate.
    if (std::fabs(e) <= 1e-8) pick.take(P[1]);
    for (size_t j = 1; j + 1 < P.size(); ++j) {
        const tagDVT2D& A = P[j];
        const tagDVT2D& B = P[j + 1];
        const double d = dotNurbsQuery(*dir, unitNurbsQuery({B.x - A.x, B.y - A.y}));
        if (d * e <= 0) {
            const double s = std::fabs(e) + std::fabs(d);
            // Two successive chords both run along the tangent, so the weights below would divide
            // by almost 0; the chord's middle stands for the straight stretch.
            if (s < 1e-12)
                pick.take({(A.x + B.x) / 2, (A.y + B.y) / 2});
            else
                pick.take({(std::fabs(e) * B.x + std::fabs(d) * A.x) / s, (std::fabs(e) * B.y + std::fabs(d) * A.y) / s});
        }
        // Otherwise the point is weighted by the two components: e = 0.1 and d = -0.3 put it a
        // quarter of the way from A to B.
        e = d;
    }
    return pick.found();
}

// Builds a segment of the given length and angle, centred on the touch point. With angle 0, length
// 10 and a touch at (3, 4) it runs from (-2, 4) to (8, 4). Each output may be null, and none is
// written when 0 is returned.
int _CZlNurbs::coGetTgnVtLineTA(double angle, double length, const tagDVT2D* hint, tagDVT2D* outStart,
                                tagDVT2D* outEnd, tagDVT2D* outTouch) {
    if (_isLine()) return 0;
    if (m_dda.empty()) ckCalDda();
    if (m_dda.empty()) return 0;
    // The tangent's direction turned by 90 degrees, as coGetTgnVtEx expects: angle 0 gives (0, 1).
    const tagDVT2D dir{-std::sin(angle), std::cos(angle)};
    tagDVT2D T;
    if (!coGetTgnVtEx(hint, hint, &dir, &T)) return 0;
    const tagDVT2D h{length / 2 * std::cos(angle), length / 2 * std::sin(angle)};
    if (outStart) *outStart = {T.x - h.x, T.y - h.y};
    if (outEnd) *outEnd = {T.x + h.x, T.y + h.y};
    if (outTouch) *outTouch = T;
    return 1;
}

int _CZlNurbs::ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* out) {
    if (_isLine()) {
        bool ok = false;
        *out = unitNurbsQuery({m_through[1].x - m_through[0].x, m_through[1].y - m_through[0].y}, &ok);
        if (!ok) *out = {1.0, 0.0};
        return ok ? 1 : 0;
    }
    const double t = ckGetT(pt);
    const int k = _ckGetKi(t);
    tagDVT2D D{0.0, 0.0};
    ckCalVtDt(t, k, &D);
    // The derivative can vanish at a point, for instance where control points coincide. The
    // direction is then taken a thousandth of the patch away.
    if (std::hypot(D.x, D.y) < 1e-200) {
        double t0, t1;
        _ckGetPatch(k, t0, t1);
        const double g = (t1 - t0) / 1000;
        // The step stays strictly inside the patch so that span k remains valid: in a patch [0, 2]
        // with t = 2 the step forward would leave it, so 1.998 is used.
        const double u = t + g < t1 ? t + g : (t - g > t0 ? t - g : (t0 + t1) / 2);
        ckCalVtDt(u, k, &D);
        if (std::hypot(D.x, D.y) < 1e-200) {
            *out = {1.0, 0.0};
            return 0;
        }
    }
    *out = unitNurbsQuery(D);
    return 1;
}

// ---------------------------------------------------------------- through-point editing

int _CZlNurbs::ckChxKnotVt(int i, const tagDVT2D* pt) {
    // Returns 0 for a bad index and also for a point equal to the old one, so 0 may just mean that
    // nothing changed.
    int n = 0;
    tagDVT2D* th = _ckGetThroughPoint(n);
    if (!th || !pt || i < 0 || i >= n) return 0;
    const tagDVT2D old = th[i];
    if (old.x == pt->x && old.y == pt->y) return 0;
    // The through point has to be stored before the rebuild, which works from the through points;
    // the old value was copied first because the shift below needs the difference.
    th[i] = *pt;
    if (_CanBack2MSpline()) {
        _ckReMSpline2Nurbs();
        ckCalReg2D(nullptr);
        return 1;
    }
    return _ckShiftCtrlVt(i, {pt->x - old.x, pt->y - old.y});
}

int _CZlNurbs::ckChxTermVt(int which, const tagDVT2D* pt) {
    int n = 0;
    _ckGetThroughPoint(n);
    // With no through points the index is -1 or 0, and ckChxKnotVt rejects either.
    return ckChxKnotVt(which == 1 ? n - 1 : 0, pt);
}

int _CZlNurbs::_ckShiftCtrlVt(int i, const tagDVT2D& delta) {
    const int p = m_wDeg;
    const int n = ctrlCount();
    // Through point i sits at control point i * p. At degree 3, point 2 is control point 6, and 5
    // and 7 move with it, which keeps the tangent there unchanged.
    const int j = i * p;
    if (n == 0 || j < 0 || j >= n) return 0;
    auto add = [&](int k) {
        m_ctrl[size_t(k)].x += delta.x;
        m_ctrl[size_t(k)].y += delta.y;
    };
    add(j);
    // At degree 1 the neighbours are through points themselves and have to stay.
    if (p > 1) {
        if (j > 0) add(j - 1);
        if (j < n - 1) add(j + 1);
    }
    // Cached data derived from the control points is dropped before the region is worked out
    // again.
    ckInvalidTmp();
    ckCalReg2D(nullptr);
    return 1;
}

// Code 607 + i names through point i. A curve that can go back to its spline is rebuilt
// from its moved through points; otherwise each run of consecutive through points moves
// with the control points around it.
int _CZlNurbs::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    int cn = 0;
    tagDVT2D* through = _ckGetThroughPoint(cn);
    if (!through || cn <= 0 || n <= 0 || !items) {
        ckCalReg2D(nullptr);
        return 1;
    }
    auto throughOf = [&](const _CZlPpp& it) {
        const int i = int(it.m_wPntCode) - 607;
        return (i >= 0 && i < cn) ? i : -1;
    };
    auto moveThrough = [&](int i) {
        // A copy is passed as the source because the result is written into the same slot.
        const tagDVT2D q = through[i];
        info.ckGetDesRefVT(q, q, &through[i]);
    };
    if (_CanBack2MSpline()) {
        for (int k = 0; k < n; ++k)
            if (const int i = throughOf(items[k]); i >= 0) moveThrough(i);
        // One rebuild after all points have moved, so no half-moved set of points is interpolated.
        _ckReMSpline2Nurbs();
    } else {
        int k = 0;
        while (k < n) {
            const int a = throughOf(items[k]);
            if (a < 0) {
                ++k;
                continue;
            }
            int b = a;
            moveThrough(a);
            // Neighbours are joined only when they follow each other in items with rising codes:
            // 608, 609, 610 give a = 1, b = 3. Taken singly at degree 2, points 1 and 2 would both
            // move control point 3; at degree 4, control point 6 between them would not move at
            // all.
            while (k + 1 < n && throughOf(items[k + 1]) == b + 1) {
                ++k;
                moveThrough(++b);
            }
            _ckExecuteParamCtrl(info, a, b);
            ++k;
        }
        ckInvalidTmp();
    }
    ckCalReg2D(nullptr);
    return 1;
}

void _CZlNurbs::_ckExecuteParamCtrl(_CKParamExeInfo& info, int a, int b) {
    const int p = m_wDeg;
    const int n = ctrlCount();
    if (n == 0 || a * p < 0 || b * p >= n) return;
    // Moves the control points from one before the run to one after it, as far as they exist: at
    // degree 3, a = 1 and b = 3 give 2 to 10.
    const int first = a == 0 ? 0 : a * p - 1;
    const int last = b * p == n - 1 ? b * p : std::min(n - 1, b * p + 1);
    auto move = [&](int k) {
        const tagDVT2D q = m_ctrl[size_t(k)];
        info.ckGetDesRefVT(q, q, &m_ctrl[size_t(k)]);
    };
    for (int k = first; k <= last; ++k) move(k);
    // When the start of a closed curve moves, its end has to follow or the curve would open.
    // Usually these are the last two control points; if the run already comes close to the end,
    // all that remain move. Starting after last keeps a point from being moved twice.
    if (first == 0 && _ckIsCloseNurb()) {
        if (last < n - p - 1) {
            for (int k = std::max(last + 1, n - 2); k < n; ++k) move(k);
        } else {
            for (int k = last + 1; k < n; ++k) move(k);
        }
    }
}

// ---------------------------------------------------------------- segments

int _CZlNurbs::_ckGetSegT01(_CZlSegk& seg, double& t0, double& t1) {
    auto endT = [&](BYTE& bits, const tagDVT2D& vt, double& t, double& out) {
        if (bits & _CZlSegk::E_T) {
            out = t;
            return true;
        }
        if (bits & _CZlSegk::E_VT) {
            // The projected parameter is stored in the segment and marked as known, so the search
            // over the curve runs once per end. The segment is changed by this.
            t = ckGetT(&vt);
            bits |= _CZlSegk::E_T;
            out = t;
            return true;
        }
        return false;
    };
    if (!endT(seg.m_byAttr0, seg.m_vt0, seg.m_t0, t0) || !endT(seg.m_byAttr1, seg.m_vt1, seg.m_t1, t1)) return 0;
    const double L = _ckGetDeltaT();
    // Puts the ends in travelling order by shifting t1 one period in the result only; the segment
    // keeps its own value. With L = 10, a forward piece from 8 to 3 becomes 8 to 13, and an
    // inverse one from 3 to 8 becomes 3 to -2.
    if (seg.IsInverse()) {
        if (t0 < t1) t1 -= L;
    } else if (t0 > t1) {
        t1 += L;
    }
    return 1;
}

void _CZlNurbs::_ckGetSegEnt(_CZlSegk& seg, _CZlNurbs& dest) {
    double t0, t1;
    // Without two usable ends, or for a closed segment, dest receives the whole curve.
    if (!seg.IsClose() && seg.HasTVt0() && seg.HasTVt1() && _ckGetSegT01(seg, t0, t1))
        _ckClipCopy_Nurbs(dest, seg);
    else
        _ckCopy_Nurbs(dest);
}

namespace {

bool hasPiece(_CZlSegk& seg) {
    return !seg.IsClose() && seg.HasTVt0() && seg.HasTVt1();
}

} // namespace

double _CZlNurbs::ckCalSegLength(_CZlSegk& seg) {
    double t0, t1;
    if (hasPiece(seg) && _ckGetSegT01(seg, t0, t1)) {
        _CZlNurbs piece;
        _ckClipCopy_Nurbs(piece, seg);
        return piece.ckCalLength();
    }
    return ckCalLength();
}

void _CZlNurbs::ckDrawSeg(CKDC* dc, _CZlSegk& seg) {
    if (seg.IsCutTm0() || seg.IsCutTm1()) {
        _CZlNurbs piece;
        _ckGetSegEnt(seg, piece);
        piece.ckDraw(dc);
        return;
    }
    ckDraw(dc);
}

int _CZlNurbs::ckSelSeg(_CZlSegk& seg, const tagDVT2D* pt, int* index, double* dist2) {
    if (seg.IsCutTm0() || seg.IsCutTm1()) {
        _CZlNurbs piece;
        _ckGetSegEnt(seg, piece);
        // The index then counts within the clipped piece, not within the whole curve.
        return piece.ckSelect(pt, index, dist2);
    }
    return ckSelect(pt, index, dist2);
}

void _CZlNurbs::ckGetSegReg2D(_CZlSegk&, CKDReg2D* reg) {
    // The whole curve's region is used for any segment: it covers the piece but may be larger.
    ckGetReg2D(reg);
}

int _CZlNurbs::_ckGetSegMiddleVt(tagDVT2D* out) {
    if (!_hasSpans()) {
        // No parameter to evaluate: the middle of the through points' line, else nothing.
        if (_isLine()) {
            *out = {(m_through[0].x + m_through[1].x) / 2, (m_through[0].y + m_through[1].y) / 2};
            return 1;
        }
        return 0;
    }
    // This is the middle in parameter, which in general is not the middle by length.
    ckCalVtEx((_ckGetT0() + _ckGetT1()) / 2, out);
    return 1;
}

int _CZlNurbs::ckGetSegMiddleVt(_CZlSegk& seg, tagDVT2D* out) {
    if ((!seg.IsCutTm0() && !seg.IsCutTm1()) || !seg.HasTVt0() || !seg.HasTVt1()) return _ckGetSegMiddleVt(out);
    double t0, t1;
    if (!_ckGetSegT01(seg, t0, t1)) return 0;
    if (!_hasSpans()) return _ckGetSegMiddleVt(out);
    // The ends may straddle the origin of a closed curve: on a range 0 to 10, 8 and 13 average to
    // 10.5, which wraps to 0.5.
    double t = (t0 + t1) / 2;
    const double L = _ckGetDeltaT();
    if (_ckIsClose() && L > 0) {
        while (t < _ckGetT0()) t += L;
        while (t > _ckGetT1()) t -= L;
    }
    ckCalVtEx(t, out);
    return 1;
}

int _CZlNurbs::ckCalGetSegPtrkAr(CZlPtrkGrp& grp, _CkENT& ent, int count, const tagDVT2D* cuts) {
    // One cut on a closed curve leaves it in one piece, so at least two are needed.
    if (_ckIsClose() && count < 2) return 0;
    if (count <= 0 || !cuts) return 0;
    std::vector<double> params(static_cast<size_t>(count));
    std::vector<int> order(static_cast<size_t>(count));
    _ckGetIndexT_INC(count, cuts, params.data(), order.data());
    return _ckGetSegPtrkAr(grp, ent, count, cuts, params.data(), order.data());
}

int _CZlNurbs::_ckGetSegPtrkAr(CZlPtrkGrp& grp, _CkENT& ent, int count, const tagDVT2D* cuts, const double* params,
                               const int* order) {
    if (count <= 0) return 0;
    int added = 0;
    // Every track carries both the point and the parameter of each end, so later use need not
    // project the points again. Only tracks that the group accepts are counted.
    auto add = [&](BYTE b0, const tagDVT2D& p0, double t0, BYTE b1, const tagDVT2D& p1, double t1) {
        CZlPtrk trk;
        trk.Set(0, b0, &p0, b1, &p1);
        trk.SetT0(&t0);
        trk.SetT1(&t1);
        trk.m_ent = ent;
        if (grp.ckInc(trk, nullptr)) ++added;
    };
    const BYTE cut = _CZlSegk::E_CUT;
    tagDVT2D* term = ckGetTermVt();
    if (term && !_ckIsClose()) {
        const tagDVT2D start = term[0], end = term[1];
        const double T0 = _ckGetT0(), T1 = _ckGetT1();
        tagDVT2D prev = start;
        double prevT = T0;
        BYTE prevBits = 0;
        int j = 0;
        // A cut within 1e-6 of the start would make an empty first track, so it is passed over. On
        // a range 0 to 10, cuts at 3, 4 and 7 give four tracks, and cuts at 0, 4 and 10 give two:
        // 0 to 4 and 4 to 10.
        if (params[order[0]] > T0 + 1e-6) {
            add(0, start, T0, cut, cuts[order[0]], params[order[0]]);
            prev = cuts[order[0]];
            prevT = params[order[0]];
            prevBits = cut;
        }
        j = 1;
        for (; j <= count - 2; ++j) {
            add(prevBits, prev, prevT, cut, cuts[order[j]], params[order[j]]);
            prev = cuts[order[j]];
            prevT = params[order[j]];
            prevBits = cut;
        }
        // The last cut is handled apart from the loop because it may coincide with the end. The
        // count test keeps a single cut, already used above, from being used again.
        if (count >= 2 && params[order[count - 1]] < T1 - 1e-6) {
            add(prevBits, prev, prevT, cut, cuts[order[count - 1]], params[order[count - 1]]);
            prev = cuts[order[count - 1]];
            prevT = params[order[count - 1]];
            prevBits = cut;
        }
        add(prevBits, prev, prevT, 0, end, T1);
        return added;
    }
    for (int j = 0; j < count; ++j) {
        // The modulo joins the last cut to the first. That track's second parameter is the smaller
        // one; _ckGetSegT01 adds the period when the track is read.
        const int a = order[j], b = order[(j + 1) % count];
        add(cut, cuts[a], params[a], cut, cuts[b], params[b]);
    }
    return added;
}

// ---------------------------------------------------------------- pieces

namespace {

// A curve in homogeneous form for knot insertion.
struct HomCurve {
    // Points are stored as (x * w, y * w, w), so blending them linearly is exact for weighted
    // curves too. The rule U.size() == P.size() + p + 1 holds after each insertion, which adds one
    // knot and one point.
    int p = 0;
    std::vector<double> U;
    std::vector<tagDVT2DW> P;

    // Span index k with U[k] <= t < U[k+1], the last span for t at the end.
    int span(double t) const {
        const int last = int(U.size()) - p - 2;
        if (t >= U[size_t(last + 1)]) return last;
        int k = p;
        while (k < last && !(U[size_t(k)] <= t && t < U[size_t(k + 1)])) ++k;
        return k;
    }
    int multiplicity(double t) const {
        // Knots are compared exactly, so a parameter has to be snapped to a nearby knot first;
        // otherwise an almost equal knot would be added beside it.
        return int(std::count(U.begin(), U.end(), t));
    }
    // Inserts t once.
    void insert(double t) {
        const int k = span(t);
        std::vector<tagDVT2DW> Q(P.size() + 1);
        for (int i = 0; i <= k - p; ++i) Q[size_t(i)] = P[size_t(i)];
        for (int i = k; i < int(P.size()); ++i) Q[size_t(i + 1)] = P[size_t(i)];
        // Only the p points around the span are blended; the others are copied or moved up by one.
        // For degree 2, knots 0,0,0,1,1,1 and t = 0.5, k is 2 and the two new points are the
        // middles of P0 P1 and P1 P2.
        for (int i = std::max(k - p + 1, 1); i <= k; ++i) {
            const double den = U[size_t(i + p)] - U[size_t(i)];
            const double a = den != 0.0 ? (t - U[size_t(i)]) / den : 0.0;
            const tagDVT2DW& p1 = P[size_t(i)];
            const tagDVT2DW& p0 = P[size_t(i - 1)];
            Q[size_t(i)] = {a * p1.x + (1 - a) * p0.x, a * p1.y + (1 - a) * p0.y, a * p1.w + (1 - a) * p0.w};
        }
        // The knot goes in last because the blending above needs the old indexes.
        U.insert(U.begin() + k + 1, t);
        P = std::move(Q);
    }
    // Raises the multiplicity of t to p.
    void raise(double t) {
        // At multiplicity p a control point lies on the curve at t, so the arrays can be cut
        // there. The clamped ends already have enough copies and gain none.
        for (int s = multiplicity(t); s < p; ++s) insert(t);
    }
};

// t moved onto a knot of U within 1e-8 of it.
double snapToKnot(const std::vector<double>& U, double t) {
    for (double u : U)
        if (std::fabs(u - t) <= 1e-8) return u;
    return t;
}

} // namespace

int _CZlNurbs::_ckClipCopy_Nurbs(_CZlNurbs& dest, _CZlSegk& seg) {
    // dest is emptied before anything is read, so it must not be this curve; on a return of 0 it
    // stays empty.
    dest._ckFreeAll();
    dest.m_wFlag = 0;
    dest.m_sSrcKind = 0;
    dest.m_wDeg = 0;
    dest.m_nReserved = 0;
    dest.m_vTan0 = dest.m_vTan1 = {0.0, 0.0};
    if (!_hasSpans()) return 0;
    double t0, t1;
    if (!_ckGetSegT01(seg, t0, t1)) return 0;
    const bool inv = seg.IsInverse();
    // The work is done with rising parameters; an inverse piece is turned round at the very end.
    double a = inv ? t1 : t0;
    double b = inv ? t0 : t1;
    const int p = m_wDeg;
    const int nk = knotCount();
    const int nc = ctrlCount();
    const double T0 = _ckGetT0(), T1 = _ckGetT1(), L = T1 - T0;
    const bool closed = _ckIsClose() && L > 0;
    // A piece across the origin comes as parameters beyond the range: back into it.
    if (closed) {
        // After this an inverse piece from 3 to -2 with period 10 has a = 8, b = 3, and a forward
        // one from 8 to 13 has the same. b < a is what marks a piece across the origin.
        if (a < T0 - 1e-12) a += L;
        if (b > T1 + 1e-12) b -= L;
    }
    a = snapToKnot(m_knots, std::clamp(a, T0, T1));
    b = snapToKnot(m_knots, std::clamp(b, T0, T1));
    if (a == b) return 0; // an empty piece; never built with mismatched arrays
    const bool across = b < a;
    if (across && !closed) return 0;
    HomCurve h;
    h.p = p;
    h.U = m_knots;
    h.P.resize(size_t(nc));
    for (int i = 0; i < nc; ++i) {
        const double w = m_weights.empty() ? 1.0 : m_weights[size_t(i)];
        h.P[size_t(i)] = {m_ctrl[size_t(i)].x * w, m_ctrl[size_t(i)].y * w, w};
    }
    if (across) {
        // The closed curve followed by itself one period later, joined at its end point. The
        // second period is scaled in homogeneous form so that it starts with the last weight.
        const double period = m_knots[size_t(nk - 1)] - m_knots[0];
        // With a first weight of 1 and a last of 2, the second copy is scaled by 2. Scaling x, y
        // and w together leaves the points where they are but makes the two copies meet in one
        // homogeneous point.
        const double s = h.P.front().w != 0.0 ? h.P.back().w / h.P.front().w : 1.0;
        // One end knot is dropped and the copy's first p + 1 are skipped, and the points below
        // start from 1, since the joint is shared. This keeps the numbers of knots and points in
        // step.
        h.U.pop_back();
        for (int j = p + 1; j < nk; ++j) h.U.push_back(m_knots[size_t(j)] + period);
        for (int i = 1; i < nc; ++i) {
            const tagDVT2DW q = h.P[size_t(i)];
            h.P.push_back({q.x * s, q.y * s, q.w * s});
        }
        b += period;
    }
    // Knot insertion in homogeneous form: pieces of weighted curves stay on the curve.
    h.raise(a);
    h.raise(b);
    // The spans are looked up only after both insertions, since each one shifts the indexes behind
    // it.
    const int ka = h.span(a);
    int kb = ka;
    while (kb + 1 < int(h.U.size()) - p - 1 && h.U[size_t(kb + 1)] < b) ++kb;
    const int first = ka - p;
    const int count = kb - first + 1;
    if (first < 0 || count <= p || kb >= int(h.P.size())) return 0;
    std::vector<tagDVT2D> P(static_cast<size_t>(count));
    std::vector<double> W(isRational() ? static_cast<size_t>(count) : 0);
    for (int i = 0; i < count; ++i) {
        const tagDVT2DW& q = h.P[size_t(first + i)];
        P[size_t(i)] = q.w != 0.0 ? tagDVT2D{q.x / q.w, q.y / q.w} : tagDVT2D{q.x, q.y};
        if (!W.empty()) W[size_t(i)] = q.w;
    }
    std::vector<double> K(h.U.begin() + first, h.U.begin() + first + count + p + 1);
    // Insertion leaves p copies at each end, and a clamped curve needs p + 1. Degree 2 over 0 to 1
    // cut to 0.25 and 0.75 yields 0, 0.25, 0.25, 0.75, 0.75, 1; overwriting three at each end
    // gives a proper knot vector.
    for (int i = 0; i <= p; ++i) {
        K[size_t(i)] = a;
        K[K.size() - 1 - size_t(i)] = b;
    }
    // The segment's own end points are kept exactly.
    if (inv) {
        // The arrays still run forwards here, so the first control point belongs to the segment's
        // second end.
        if (seg.HasVt1()) P.front() = seg.m_vt1;
        if (seg.HasVt0()) P.back() = seg.m_vt0;
    } else {
        if (seg.HasVt0()) P.front() = seg.m_vt0;
        if (seg.HasVt1()) P.back() = seg.m_vt1;
    }
    // A piece is open even when its curve was closed, so the closing flag must not be carried
    // over.
    dest.m_wFlag = WORD((m_wFlag & ~F_CLOSE) | F_MODIFIED);
    dest.m_sSrcKind = m_sSrcKind;
    dest.m_wDeg = m_wDeg;
    std::memcpy(dest.m_dReserved, m_dReserved, sizeof m_dReserved);
    dest.m_ctrl = std::move(P);
    dest.m_weights = std::move(W);
    dest.m_knots = std::move(K);
    dest.ckInvalidTmp();
    // Reversal needs the finished arrays, so it comes last; the piece then runs from the segment's
    // first end to its second.
    if (inv) dest.ckReverseDir();
    return 1;
}

// ---------------------------------------------------------------- diagnostics

void _CZlNurbs::_ckDrawDiv(CKDC* dc) {
    if (!dc || !_hasSpans()) return;
    const int cn = ckGetPatchCn();
    double t0, t1;
    int k = ckGetPatchFirst(t0, t1);
    for (int i = 0; i < cn; ++i) {
        if (i > 0) k = ckGetPatchNext(k, t0, t1);
        _ckDrawDivPatch(dc, t0, t1, k);
    }
}

void _CZlNurbs::_ckDrawDivPatch(CKDC* dc, double t0, double t1, int k) {
    const int p = m_wDeg;
    const double mid = (t0 + t1) / 2;
    std::vector<tagDVT2DW> in(size_t(p) + 1), l(size_t(p) + 1), r(size_t(p) + 1), l2(size_t(p) + 1), r2(size_t(p) + 1);
    std::vector<tagDVT2D> lp(size_t(p) + 1), rp(size_t(p) + 1), q(size_t(p) + 1), q2(size_t(p) + 1);
    // Span k depends on control points k - p to k. The knot pointer is moved by the same offset,
    // so both are indexed from 0.
    _ckGetDeBoorQ(k - p, in.data(), nullptr);
    const double* U = m_knots.data() + (k - p);
    _ckDivNurbs(1, U, p, mid, in.data(), l.data(), r.data(), lp.data(), rp.data());
    dc->_ckSelectNewPen(0, 0);
    // The left half shows its control polygon as lines, the right half only marks, so the two can
    // be told apart.
    dc->ckDrawPolyline(p + 1, lp.data());
    for (const tagDVT2D& v : rp) dc->kDrawMarkX(v);
    dc->_ckSelectNewPen(0, RGB(0, 255, 0));
    _ckDivNurbs(1, U, p, mid, l.data(), l2.data(), r2.data(), q.data(), q2.data());
    for (const tagDVT2D& v : q) dc->kDrawMarkX(v);
    for (const tagDVT2D& v : q2) dc->kDrawMarkX(v);
    _ckDivNurbs(1, U, p, mid, r.data(), l2.data(), r2.data(), q.data(), q2.data());
    for (const tagDVT2D& v : q) dc->kDrawMarkX(v);
    for (const tagDVT2D& v : q2) dc->kDrawMarkX(v);
}
