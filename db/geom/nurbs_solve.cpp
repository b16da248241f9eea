#include "db/geom/nurbs_solve.h"

#include "db/geom/bernstein.h"
#include "db/geom/geom_band.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <numbers>

namespace nurbssolve {

namespace {

// Bands in millimetres for curves of 1 mm and more; smaller curves shrink them
// (geom_band.h), and none falls below the rounding of the coordinates.
constexpr double kOnTol = 1e-9;       // a crossing lies this near both curves
constexpr double kCoincideTol = 1e-11; // curves this near along a stretch coincide
constexpr double kFlatTol = 1e-6;     // squared flatness of a final piece
constexpr double kSmallPart = 1e-8;   // pieces below this part of the size are not divided
// A crossing parameter this far outside a piece (span-local units) still belongs to it.
constexpr double kInsideSlack = 1e-9;
// A polynomial piece at least this part of its span long whose values all lie within the
// band coincides with the object.
constexpr double kStretch = 0.25;
// Work limits of one pair of spans, and of the Newton steps.
constexpr int kPairBudget = 1 << 16;
constexpr int kNewtonSteps = 40;
// Contacts of more pieces than this in a row are a coincident stretch.
constexpr int kContactRun = 8;
// A pair of spans is first cut to the part of one that can meet the other when that keeps
// less than this part of it.
constexpr double kClipShrink = 0.5;
// Curves meeting at an angle whose sine is below this touch rather than cross.
constexpr double kFlatAngle = 1e-3;

// A polygon of points that stays inside the object for usual degrees.
template <class T> class Poly {
public:
    Poly() {} // the fixed room is left as it is, also in value-initialised objects
    explicit Poly(size_t n) { resize(n); }
    Poly(const Poly& o) { assign(o); }
    Poly& operator=(const Poly& o) {
        if (this != &o) assign(o);
        return *this;
    }
    void resize(size_t n) {
        m_n = n;
        if (n > kFixed) m_big.resize(n);
    }
    size_t size() const { return m_n; }
    T* data() { return m_n > kFixed ? m_big.data() : m_fixed; }
    const T* data() const { return m_n > kFixed ? m_big.data() : m_fixed; }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T* begin() { return data(); }
    T* end() { return data() + m_n; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + m_n; }
    const T& front() const { return data()[0]; }
    const T& back() const { return data()[m_n - 1]; }

private:
    static constexpr size_t kFixed = 8;
    void assign(const Poly& o) {
        resize(o.m_n);
        std::copy(o.begin(), o.end(), data());
    }
    T m_fixed[kFixed];
    std::vector<T> m_big;
    size_t m_n = 0;
};

using WPoly = Poly<tagDVT2DW>;
using PPoly = Poly<tagDVT2D>;

tagDVT2D subNurbsSolve(const tagDVT2D& a, const tagDVT2D& b) {
    return {a.x - b.x, a.y - b.y};
}
tagDVT2D addNurbsSolve(const tagDVT2D& a, const tagDVT2D& b) {
    return {a.x + b.x, a.y + b.y};
}
double dotNurbsSolve(const tagDVT2D& a, const tagDVT2D& b) {
    return a.x * b.x + a.y * b.y;
}
double crossNurbsSolve(const tagDVT2D& a, const tagDVT2D& b) {
    return a.x * b.y - a.y * b.x;
}
double norm(const tagDVT2D& a) {
    return std::sqrt(a.x * a.x + a.y * a.y);
}

tagDVT2D plainOfNurbsSolve(const tagDVT2DW& q) {
    return q.w != 0.0 && q.w != 1.0 ? tagDVT2D{q.x / q.w, q.y / q.w} : tagDVT2D{q.x, q.y};
}

// ---------------------------------------------------------------- bands

struct Bands {
    double on;    // a crossing lies this near both curves
    double coinc; // coincidence
    double flat2; // squared flatness of a final piece
    double small; // pieces this small are not divided
};

Bands bandsOf(double size, double mag) {
    const double round = 16.0 * DBL_EPSILON * (mag + size);
    Bands b;
    b.on = std::max(geomband::length(kOnTol, size), round);
    b.coinc = std::max(geomband::length(kCoincideTol, size), round);
    b.flat2 = std::max(geomband::area(kFlatTol, size), round * round);
    b.small = std::max(kSmallPart * size, 64.0 * b.on);
    return b;
}

// Size and largest coordinate of the control points.
struct Extent {
    double size = 0.0;
    double mag = 0.0;
    tagDVT2D centre{0.0, 0.0};
};

Extent extentOfNurbsSolve(const _CZlNurbs& c) {
    Extent e;
    if (c.m_ctrl.empty()) return e;
    CKDReg2D r;
    r.kPreReg();
    r.kExpand(c.ctrlCount(), c.m_ctrl.data());
    e.size = std::max(r.dx(), r.dy());
    e.mag = std::max({std::fabs(r.vmin.x), std::fabs(r.vmin.y), std::fabs(r.vmax.x), std::fabs(r.vmax.y)});
    e.centre = {(r.vmin.x + r.vmax.x) / 2, (r.vmin.y + r.vmax.y) / 2};
    return e;
}

// Whether the curve's points and weights are finite and the weights positive (the bounds by
// control polygons hold).
bool sound(const _CZlNurbs& c) {
    for (const tagDVT2D& p : c.m_ctrl)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    for (double w : c.m_weights)
        if (!(w > 0.0) || !std::isfinite(w)) return false;
    return c._hasSpans();
}

// ---------------------------------------------------------------- spans in Bezier form

// The knot t inserted p times into the polygon Q[0..p] over the knots U (Q is worked on in
// place): the points of the left part (keepLeft) or of the right part into out. A step whose
// ratio is exactly 0 leaves its point as it is and is skipped (the points are finite).
void insertKnot(const double* U, int p, double t, tagDVT2DW* Q, tagDVT2DW* out, bool keepLeft) {
    for (int r = 1; r <= p + 1; ++r) {
        if (keepLeft)
            out[r - 1] = Q[0];
        else
            out[p - r + 1] = Q[p - r + 1];
        if (r == p + 1) break;
        for (int m = 0; m <= p - r; ++m) {
            const double um = U[m + r], den = U[m + p + 1] - um;
            if (t == um || den == 0.0) continue;
            const double a = (t - um) / den;
            tagDVT2DW& q = Q[m];
            const tagDVT2DW& q1 = Q[m + 1];
            q.x += a * (q1.x - q.x);
            q.y += a * (q1.y - q.y);
            q.w = q.w + a * (q1.w - q.w);
        }
    }
}

// The homogeneous points of the span's Bezier polygon about o into W.
void spanW(const _CZlNurbs& c, const Span& sp, const tagDVT2D& o, WPoly& W) {
    const int p = c.degree();
    const int k = sp.k;
    const double* U = c.m_knots.data();
    W.resize(size_t(p) + 1);
    constexpr int kFixed = 16;
    tagDVT2DW fin[kFixed], fr[kFixed];
    double fk[2 * kFixed];
    std::vector<tagDVT2DW> big;
    std::vector<double> bigK;
    tagDVT2DW *in = fin, *r = fr;
    double* K = fk;
    if (p >= kFixed) {
        big.resize(2 * (size_t(p) + 1));
        bigK.resize(2 * size_t(p) + 1);
        in = big.data(), r = in + p + 1, K = bigK.data();
    }
    const bool rational = !c.m_weights.empty();
    for (int i = 0; i <= p; ++i) {
        const size_t j = size_t(k - p + i);
        const double w = rational ? c.m_weights[j] : 1.0;
        in[i] = {(c.m_ctrl[j].x - o.x) * w, (c.m_ctrl[j].y - o.y) * w, w};
    }
    // Both ends inserted p times: the Bezier polygon of [U[k], U[k+1]].
    insertKnot(U + (k - p), p, U[k], in, r, false);
    for (int i = 0; i <= p; ++i) K[i] = U[k];
    for (int i = 1; i <= p; ++i) K[p + i] = U[k + i];
    insertKnot(K, p, U[k + 1], r, W.data(), true);
    if (!rational) return;
    double wmax = 0.0;
    for (const tagDVT2DW& q : W) wmax = std::max(wmax, std::fabs(q.w));
    if (wmax > 0.0 && std::isfinite(wmax))
        for (tagDVT2DW& q : W) q = {q.x / wmax, q.y / wmax, q.w / wmax};
}

// Point and derivative of a Bezier polygon at u.
void evalBez(const WPoly& W, double u, tagDVT2D& P, tagDVT2D* D) {
    const int p = int(W.size()) - 1;
    constexpr int kFixed = 16;
    tagDVT2DW fixed[kFixed];
    std::vector<tagDVT2DW> big;
    if (p >= kFixed) big.assign(W.begin(), W.end());
    tagDVT2DW* Q = p >= kFixed ? big.data() : fixed;
    if (p < kFixed)
        for (int i = 0; i <= p; ++i) Q[i] = W[size_t(i)];
    for (int r = 1; r < p; ++r)
        for (int i = 0; i <= p - r; ++i) {
            Q[i].x += u * (Q[i + 1].x - Q[i].x);
            Q[i].y += u * (Q[i + 1].y - Q[i].y);
            Q[i].w += u * (Q[i + 1].w - Q[i].w);
        }
    if (p == 0) {
        P = plainOfNurbsSolve(Q[0]);
        if (D) *D = {0.0, 0.0};
        return;
    }
    const tagDVT2DW H{Q[0].x + u * (Q[1].x - Q[0].x), Q[0].y + u * (Q[1].y - Q[0].y), Q[0].w + u * (Q[1].w - Q[0].w)};
    P = plainOfNurbsSolve(H);
    if (D) {
        const double dx = p * (Q[1].x - Q[0].x), dy = p * (Q[1].y - Q[0].y), dw = p * (Q[1].w - Q[0].w);
        *D = H.w != 0.0 ? tagDVT2D{(dx - P.x * dw) / H.w, (dy - P.y * dw) / H.w} : tagDVT2D{dx, dy};
    }
}

tagDVT2D pointAtNurbsSolve(const WPoly& W, double u) {
    tagDVT2D P;
    evalBez(W, u, P, nullptr);
    return P;
}

// ---------------------------------------------------------------- simple objects

// The object a span is crossed with, in coordinates about its own reference point.
struct Carrier {
    int kind = 0;        // 1 line, 3 circle, 5 ellipse
    tagDVT2D o{0, 0};    // reference point: first line point or centre
    tagDVT2D n{0, 0};    // line: unit normal
    tagDVT2D L1{0, 0};   // line: second point about o
    double len = 0;      // line length
    double r = 0;        // circle radius
    double a = 0, b = 0; // ellipse radii
    double ca = 1, sa = 0;
    double size = 0; // for the bands

    bool set(const _CZlRefObj& ref) {
        switch (ref.kind) {
        case 1: {
            const auto* l = static_cast<const tagZlLINE*>(ref.obj);
            o = l->vt[0];
            L1 = subNurbsSolve(l->vt[1], l->vt[0]);
            len = norm(L1);
            if (!(len > 0.0) || !std::isfinite(len)) return false;
            kind = 1;
            n = {-L1.y / len, L1.x / len};
            size = len;
            return true;
        }
        case 3:
        case 4: {
            if (ref.kind == 3) {
                const auto* c = static_cast<const tagZlCIRC*>(ref.obj);
                o = c->vc;
                r = c->r;
            } else {
                const auto* ar = static_cast<const tagZlARC*>(ref.obj);
                o = ar->vt[0];
                r = ar->r;
            }
            if (!(r > 0.0) || !std::isfinite(r) || !std::isfinite(o.x) || !std::isfinite(o.y)) return false;
            kind = 3;
            size = 2 * r;
            return true;
        }
        case 5:
        case 6: {
            double ang;
            if (ref.kind == 5) {
                const auto* e = static_cast<const tagZlOVAL*>(ref.obj);
                o = e->vc, a = e->a, b = e->b, ang = e->angle;
            } else {
                const auto* e = static_cast<const tagZlEARC*>(ref.obj);
                o = e->vt[0], a = e->a, b = e->b, ang = e->angle;
            }
            if (!(a > 0.0) || !(b > 0.0) || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(ang)) return false;
            kind = 5;
            ca = std::cos(ang);
            sa = std::sin(ang);
            size = 2 * std::max(a, b);
            return true;
        }
        default:
            return false;
        }
    }

    // Distance-like value of a point about o: zero on the object.
    double distance(const tagDVT2D& p) const {
        switch (kind) {
        case 1:
            return dotNurbsSolve(n, p);
        case 3:
            return norm(p) - r;
        default: {
            const double u = (p.x * ca + p.y * sa) / a, v = (-p.x * sa + p.y * ca) / b;
            return (std::hypot(u, v) - 1.0) * std::min(a, b);
        }
        }
    }

    // The span's polynomial whose roots are the crossings (degree p for a line, 2p else) and
    // its scale h: value / h is about the distance near the object.
    int polynomial(const WPoly& W, std::vector<double>& c, std::vector<double>& h) const {
        const int p = int(W.size()) - 1;
        if (kind == 1) {
            c.resize(size_t(p) + 1);
            h.resize(size_t(p) + 1);
            for (int i = 0; i <= p; ++i) {
                c[size_t(i)] = n.x * W[size_t(i)].x + n.y * W[size_t(i)].y;
                h[size_t(i)] = W[size_t(i)].w;
            }
            return p;
        }
        std::vector<double> X(size_t(p) + 1), Y(size_t(p) + 1), H(size_t(p) + 1);
        for (int i = 0; i <= p; ++i) {
            const tagDVT2DW& q = W[size_t(i)];
            if (kind == 3) {
                X[size_t(i)] = q.x;
                Y[size_t(i)] = q.y;
                H[size_t(i)] = r * q.w;
            } else {
                X[size_t(i)] = (q.x * ca + q.y * sa) / a;
                Y[size_t(i)] = (-q.x * sa + q.y * ca) / b;
                H[size_t(i)] = q.w;
            }
        }
        c.assign(size_t(2 * p) + 1, 0.0);
        h.resize(size_t(2 * p) + 1);
        std::vector<double> t(size_t(2 * p) + 1);
        bernstein::product(X.data(), p, X.data(), p, t.data());
        for (size_t i = 0; i < c.size(); ++i) c[i] += t[i];
        bernstein::product(Y.data(), p, Y.data(), p, t.data());
        for (size_t i = 0; i < c.size(); ++i) c[i] += t[i];
        bernstein::product(H.data(), p, H.data(), p, t.data());
        for (size_t i = 0; i < c.size(); ++i) c[i] -= t[i];
        // value = (w r)^2 (d / r) (2 + d / r) for a circle; about w^2 2 d / R on an ellipse
        // of radii up to R.
        const double s = kind == 3 ? 2.0 / r : 2.0 / std::min(a, b);
        for (size_t i = 0; i < h.size(); ++i) h[i] = t[i] * s;
        return 2 * p;
    }
};

// The control polygon extent of span k (plain points).
CKDReg2D patchBox(const _CZlNurbs& c, int k) {
    CKDReg2D r;
    c.ckCalReg2DPatch(k - c.degree(), r);
    return r;
}

// ---------------------------------------------------------------- two curves

// Largest squared distance of the inner points from the chord.
template <class V> double flatness(const V& P) {
    const tagDVT2D d = subNurbsSolve(P.back(), P.front());
    const double l2 = dotNurbsSolve(d, d);
    double best = 0.0;
    for (size_t i = 1; i + 1 < P.size(); ++i) {
        const tagDVT2D v = subNurbsSolve(P[i], P.front());
        const double e = l2 > 0 ? crossNurbsSolve(d, v) * crossNurbsSolve(d, v) / l2 : dotNurbsSolve(v, v);
        best = std::max(best, e);
    }
    return best;
}

// The cone of a piece's tangent directions: its axis and the cosine and sine of its half
// angle; not valid when it spans a right angle or more.
struct Cone {
    tagDVT2D axis{0, 0};
    double cosHalf = 1, sinHalf = 0;
    bool ok = false;
};

template <class V> Cone coneOf(const V& P) {
    Cone c;
    tagDVT2D ax = subNurbsSolve(P.back(), P.front());
    double l = norm(ax);
    if (!(l > 0.0)) {
        ax = {0, 0};
        for (size_t i = 1; i < P.size(); ++i) ax = addNurbsSolve(ax, subNurbsSolve(P[i], P[i - 1]));
        l = norm(ax);
        if (!(l > 0.0)) return c;
    }
    c.axis = {ax.x / l, ax.y / l};
    double cos2 = 1.0; // the least squared cosine of an edge to the axis
    for (size_t i = 1; i < P.size(); ++i) {
        const tagDVT2D d = subNurbsSolve(P[i], P[i - 1]);
        const double dl2 = dotNurbsSolve(d, d);
        if (!(dl2 > 0.0)) continue;
        const double dp = dotNurbsSolve(d, c.axis);
        if (!(dp > 0.0)) return c;
        cos2 = std::min(cos2, dp * dp / dl2);
    }
    c.cosHalf = std::sqrt(cos2);
    c.sinHalf = std::sqrt(std::max(0.0, 1.0 - cos2));
    c.ok = std::isfinite(c.cosHalf);
    return c;
}

// Whether every edge of both polygons points along one direction (their edges' sum): two
// pieces joined at a point and both running that way meet nowhere else.
template <class V> bool runOneWay(const V& P, const V& Q) {
    tagDVT2D ax = addNurbsSolve(subNurbsSolve(P.back(), P.front()), subNurbsSolve(Q.back(), Q.front()));
    if (!(dotNurbsSolve(ax, ax) > 0.0)) return false;
    for (const V* R : {&P, &Q})
        for (size_t i = 1; i < R->size(); ++i)
            if (!(dotNurbsSolve(subNurbsSolve((*R)[i], (*R)[i - 1]), ax) > 0.0)) return false;
    return true;
}

// Two pieces whose tangent cones (either way) share no direction cross at most once: the
// angle between the axes exceeds the sum of the half angles.
bool conesApart(const Cone& a, const Cone& b) {
    if (!a.ok || !b.ok) return false;
    const double cosTheta = std::min(std::fabs(dotNurbsSolve(a.axis, b.axis)), 1.0);
    const double cosSum = a.cosHalf * b.cosHalf - a.sinHalf * b.sinHalf;
    // The sum of the half angles reaches a right angle: no angle between lines exceeds it.
    if (cosSum <= 0.0) return false;
    return cosTheta < cosSum * (1 - 1e-12);
}

struct Piece {
    Piece() {} // left for finish to fill, also when value-initialised
    WPoly W;
    PPoly P;
    double u0 = 0, u1 = 1;
    CKDReg2D box{0, 0, 0, 0};
    double size = 0;
    // Worked out when first asked: the flatness and the cone.
    mutable double flat2 = -1.0;
    mutable Cone cone0;
    mutable bool hasCone = false;
    // The strip about the chord that holds the piece: unit normal and half width (none for a
    // chord of no length).
    mutable tagDVT2D slabN{0, 0};
    mutable double slabDev = 0;
    mutable bool hasSlab = false, slabOk = false;

    double flat() const {
        if (flat2 < 0.0) flat2 = flatness(P);
        return flat2;
    }
    const Cone& cone() const {
        if (!hasCone) cone0 = coneOf(P), hasCone = true;
        return cone0;
    }
    bool slab() const {
        if (!hasSlab) {
            hasSlab = true;
            const tagDVT2D d = subNurbsSolve(P.back(), P.front());
            const double len = norm(d);
            slabOk = len > 0.0;
            if (slabOk) {
                slabN = {-d.y / len, d.x / len};
                slabDev = 0.0;
                for (const tagDVT2D& q : P)
                    slabDev = std::max(slabDev, std::fabs(dotNurbsSolve(slabN, subNurbsSolve(q, P.front()))));
            }
        }
        return slabOk;
    }
};

// Sets the range of a piece whose W is filled, and works out its plain points and extent.
void finishNurbsSolve(Piece& pc, double u0, double u1) {
    pc.u0 = u0;
    pc.u1 = u1;
    pc.flat2 = -1.0;
    pc.hasCone = false;
    pc.hasSlab = false;
    const size_t n = pc.W.size();
    pc.P.resize(n);
    for (size_t i = 0; i < n; ++i) pc.P[i] = plainOfNurbsSolve(pc.W[i]);
    tagDVT2D lo = pc.P[0], hi = pc.P[0];
    for (size_t i = 1; i < n; ++i) {
        lo = {std::min(lo.x, pc.P[i].x), std::min(lo.y, pc.P[i].y)};
        hi = {std::max(hi.x, pc.P[i].x), std::max(hi.y, pc.P[i].y)};
    }
    pc.box = CKDReg2D(lo.x, lo.y, hi.x, hi.y);
    pc.size = norm(subNurbsSolve(hi, lo));
}

// A span as a Bezier polygon about an origin (homogeneous points scaled so that the
// largest weight is 1): its knot index, range and the whole span as a piece.
struct SpanBez {
    SpanBez() {} // filled by spanBez, also when value-initialised
    int k = 0;
    double t0 = 0, t1 = 0;
    Piece root;
};

void spanBez(const _CZlNurbs& c, const Span& sp, const tagDVT2D& o, SpanBez& s) {
    s.k = sp.k;
    s.t0 = sp.t0;
    s.t1 = sp.t1;
    spanW(c, sp, o, s.root.W);
    finishNurbsSolve(s.root, 0.0, 1.0);
}

template <class V> void halveAny(const V& in, V& left, V& right) {
    const size_t n = in.size();
    V q = in;
    left.resize(n);
    right.resize(n);
    for (size_t r = 0; r < n; ++r) {
        left[r] = q[0];
        right[n - 1 - r] = q[n - 1 - r];
        for (size_t m = 0; m + 1 < n - r; ++m)
            q[m] = {(q[m].x + q[m + 1].x) / 2, (q[m].y + q[m + 1].y) / 2, (q[m].w + q[m + 1].w) / 2};
    }
}

} // namespace

void halve(const std::vector<tagDVT2DW>& in, std::vector<tagDVT2DW>& left, std::vector<tagDVT2DW>& right) {
    halveAny(in, left, right);
}

namespace {

void split(const Piece& pc, Piece& l, Piece& r) {
    halveAny(pc.W, l.W, r.W);
    const double m = (pc.u0 + pc.u1) / 2;
    finishNurbsSolve(l, pc.u0, m);
    finishNurbsSolve(r, m, pc.u1);
}

// True when b's points lie beyond the strip about a's chord that holds a.
bool slabApart(const Piece& a, const Piece& b, double slack) {
    if (!a.slab()) return false;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const tagDVT2D& q : b.P) {
        const double s = dotNurbsSolve(a.slabN, subNurbsSolve(q, a.P.front()));
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    return lo > a.slabDev + slack || hi < -a.slabDev - slack;
}

// The range [s0, s1] of the abscissae where the convex hull of the points (i / d, c[i]),
// i = 0..d, reaches zero or below; false when every c[i] is above zero. The polynomial with
// these Bernstein coefficients is above zero outside the range.
bool hullBelow(const double* c, size_t d, double& s0, double& s1) {
    s0 = HUGE_VAL;
    s1 = -HUGE_VAL;
    for (size_t i = 0; i <= d; ++i) {
        const bool up = c[i] > 0.0;
        if (!up) {
            s0 = std::min(s0, double(i));
            s1 = std::max(s1, double(i));
        }
        for (size_t j = i + 1; j <= d; ++j) {
            // A crossing between i and j lies within [i, j]: only one beyond the range can widen it.
            if (up == (c[j] > 0.0) || (double(i) >= s0 && double(j) <= s1)) continue;
            const double s = double(i) + double(j - i) * (c[i] / (c[i] - c[j]));
            s0 = std::min(s0, s);
            s1 = std::max(s1, s);
        }
    }
    s0 /= double(d);
    s1 /= double(d);
    return s0 <= s1;
}

// The range [s0, s1] of piece a (in its own parameter 0..1) outside of which it lies beyond
// the strip about b's chord that holds b, widened by slack; false when a lies beyond it
// everywhere. With the weights positive, a point is within the strip where both
// homogeneous distance polynomials keep their sign.
bool clipRange(const Piece& a, const Piece& b, double slack, double& s0, double& s1) {
    s0 = 0.0;
    s1 = 1.0;
    const size_t n = a.W.size();
    constexpr size_t kFixed = 16;
    if (!b.slab() || n < 2 || n > kFixed) return true;
    const tagDVT2D N = b.slabN;
    const double base = dotNurbsSolve(N, b.P.front()), D = b.slabDev + slack;
    double above[kFixed], below[kFixed];
    for (size_t i = 0; i < n; ++i) {
        const tagDVT2DW& q = a.W[i];
        const double d = N.x * q.x + N.y * q.y - q.w * base;
        above[i] = d - q.w * D;
        below[i] = -(d + q.w * D);
    }
    double a0, a1, b0, b1;
    if (!hullBelow(above, n - 1, a0, a1) || !hullBelow(below, n - 1, b0, b1)) return false;
    s0 = std::max(a0, b0);
    s1 = std::min(a1, b1);
    if (!(s0 <= s1 + kInsideSlack)) return false;
    s0 = std::max(0.0, s0 - kInsideSlack);
    s1 = std::min(1.0, s1 + kInsideSlack);
    return true;
}

// The part [s0, s1] of piece pc (in its own parameter, 0 <= s0 < s1 <= 1) as a piece: de
// Casteljau at s1 keeps the left part, then at s0 / s1 the right part of that.
void subPiece(const Piece& pc, double s0, double s1, Piece& out) {
    const size_t n = pc.W.size();
    out.W = pc.W;
    tagDVT2DW* q = out.W.data();
    auto lerp = [](const tagDVT2DW& a, const tagDVT2DW& b, double s) {
        return tagDVT2DW{a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.w + s * (b.w - a.w)};
    };
    if (s1 < 1.0)
        for (size_t r = 1; r < n; ++r)
            for (size_t m = n - 1; m >= r; --m) q[m] = lerp(q[m - 1], q[m], s1);
    if (s0 > 0.0) {
        const double s = s1 < 1.0 ? s0 / s1 : s0;
        for (size_t r = 1; r < n; ++r)
            for (size_t m = 0; m + r < n; ++m) q[m] = lerp(q[m], q[m + 1], s);
    }
    finishNurbsSolve(out, pc.u0 + s0 * (pc.u1 - pc.u0), s1 < 1.0 ? pc.u0 + s1 * (pc.u1 - pc.u0) : pc.u1);
}

// Positions along two chords of their lines' crossing; false when they are parallel.
bool chordCross(const Piece& a, const Piece& b, double& D, double& E) {
    const tagDVT2D da = subNurbsSolve(a.P.back(), a.P.front()), db = subNurbsSolve(b.P.back(), b.P.front());
    const double den = crossNurbsSolve(da, db);
    if (den == 0.0 || !std::isfinite(den)) return false;
    const tagDVT2D w = subNurbsSolve(b.P.front(), a.P.front());
    D = crossNurbsSolve(w, db) / den;
    E = crossNurbsSolve(w, da) / den;
    return std::isfinite(D) && std::isfinite(E);
}

// Positions of the nearest points of two segments.
void nearestOnChords(const Piece& a, const Piece& b, double& D, double& E) {
    const tagDVT2D A0 = a.P.front(), B0 = b.P.front();
    const tagDVT2D da = subNurbsSolve(a.P.back(), A0), db = subNurbsSolve(b.P.back(), B0);
    const double aa = dotNurbsSolve(da, da), bb = dotNurbsSolve(db, db);
    double best = HUGE_VAL;
    D = E = 0.5;
    if (chordCross(a, b, D, E) && D >= 0 && D <= 1 && E >= 0 && E <= 1) return;
    auto take = [&](double s, double t) {
        const tagDVT2D g =
            subNurbsSolve(addNurbsSolve(A0, {s * da.x, s * da.y}), addNurbsSolve(B0, {t * db.x, t * db.y}));
        const double d = dotNurbsSolve(g, g);
        if (d < best) best = d, D = s, E = t;
    };
    for (double s : {0.0, 1.0}) {
        const tagDVT2D p = addNurbsSolve(A0, {s * da.x, s * da.y});
        take(s, bb > 0 ? std::clamp(dotNurbsSolve(subNurbsSolve(p, B0), db) / bb, 0.0, 1.0) : 0.0);
    }
    for (double t : {0.0, 1.0}) {
        const tagDVT2D q = addNurbsSolve(B0, {t * db.x, t * db.y});
        take(aa > 0 ? std::clamp(dotNurbsSolve(subNurbsSolve(q, A0), da) / aa, 0.0, 1.0) : 0.0, t);
    }
}

// Parameter of the point of W nearest q within [lo, hi], from v0.
double footOn(const WPoly& W, const tagDVT2D& q, double v0, double lo, double hi) {
    auto f = [&](double v) {
        tagDVT2D P, D;
        evalBez(W, v, P, &D);
        return dotNurbsSolve(subNurbsSolve(P, q), D);
    };
    double best = v0, bd = norm(subNurbsSolve(pointAtNurbsSolve(W, v0), q));
    auto take = [&](double v) {
        const double d = norm(subNurbsSolve(pointAtNurbsSolve(W, v), q));
        if (d < bd) bd = d, best = v;
    };
    take(lo);
    take(hi);
    // Sign changes of f from - to + over a few samples are the nearest points.
    constexpr int kSamples = 4;
    double pv = lo, pf = f(lo);
    for (int i = 1; i <= kSamples; ++i) {
        const double v = lo + (hi - lo) * i / kSamples;
        const double fv = f(v);
        if (pf < 0 && fv >= 0) take(bernstein::zeroIn(f, pv, v, pf, fv));
        pv = v;
        pf = fv;
    }
    return best;
}

// A crossing found for a pair of spans: span-local parameters; a contact also keeps the
// pieces it was found on and its distance.
struct Hit {
    double u, v;
    bool contact;
    double u0, u1, v0, v1;
    double dist;
    tagDVT2D pt; // the first span's point at u
};

class PairSearch {
public:
    // hits is the caller's room, emptied first.
    // cut: start from the part of one span that can meet the other, else from both whole.
    PairSearch(const SpanBez& A, const SpanBez& B, const Bands& bd, bool self, bool juncEnd, bool juncStart,
               bool cut, std::vector<Hit>& hits)
        : m_A(A), m_B(B), m_bd(bd), m_self(self), m_juncEnd(juncEnd), m_juncStart(juncStart), m_cut(cut),
          m_hits(hits) {
        m_hits.clear();
    }

    // The crossings of the two spans (into the room given).
    const std::vector<Hit>& run() {
        start();
        settle();
        return m_hits;
    }

private:
    const SpanBez& m_A;
    const SpanBez& m_B;
    const Bands& m_bd;
    bool m_self, m_juncEnd, m_juncStart, m_cut;
    int m_budget = kPairBudget;
    std::vector<Hit>& m_hits;

    // The search starts from the part of each span that can meet the other (the convex
    // hull of its distances from the other's strip), while that cuts off more than half;
    // neighbouring spans of one curve start whole.
    void start() {
        if (!m_cut || (m_self && (m_juncEnd || m_juncStart))) {
            rec(m_A.root, m_B.root);
            return;
        }
        // One cut: of the first span, else of the second.
        double s0, s1;
        if (!clipRange(m_A.root, m_B.root, slack(), s0, s1)) return;
        if (s1 - s0 < kClipShrink) {
            Piece a;
            subPiece(m_A.root, s0, s1, a);
            rec(a, m_B.root);
            return;
        }
        if (!clipRange(m_B.root, m_A.root, slack(), s0, s1)) return;
        if (s1 - s0 < kClipShrink) {
            Piece b;
            subPiece(m_B.root, s0, s1, b);
            rec(m_A.root, b);
            return;
        }
        rec(m_A.root, m_B.root);
    }

    // How far outside a strip a piece may still meet it.
    double slack() const { return 2 * m_bd.on + m_bd.coinc; }

    // Newton steps on A(u) - B(v) = 0 inside both spans; true when they end on both curves.
    // They stop once the distance is far within the band, or within it and no longer
    // falling fast. flat tells whether the curves meet there at a nearly flat angle.
    bool newton(double& u, double& v, bool& flat, tagDVT2D& at) const {
        double bu = u, bv = v, be = HUGE_VAL;
        tagDVT2D bda{0, 0}, bdb{0, 0}, bpa{0, 0};
        for (int it = 0; it < kNewtonSteps; ++it) {
            tagDVT2D Pa, Da, Pb, Db;
            evalBez(m_A.root.W, u, Pa, &Da);
            evalBez(m_B.root.W, v, Pb, &Db);
            const tagDVT2D F = subNurbsSolve(Pa, Pb);
            const double e = norm(F);
            if (!std::isfinite(e)) break;
            const double prev = be;
            if (e < be) be = e, bu = u, bv = v, bda = Da, bdb = Db, bpa = Pa;
            // Within a few units in the last place of the points no step can do better.
            const double floor = 8 * DBL_EPSILON * std::max({std::fabs(Pa.x), std::fabs(Pa.y), std::fabs(Pb.x), std::fabs(Pb.y)});
            if (e <= std::max(m_bd.on * 1e-3, floor) || (be <= m_bd.on && !(e < 0.25 * prev))) break;
            // Da du - Db dv = -F
            const double det = crossNurbsSolve(Db, Da);
            if (det == 0.0 || !std::isfinite(det)) break;
            const double du = -crossNurbsSolve(Db, F) / det;
            const double dv = -crossNurbsSolve(Da, F) / det;
            const double nu = std::clamp(u + du, 0.0, 1.0), nv = std::clamp(v + dv, 0.0, 1.0);
            if (nu == u && nv == v) break;
            u = nu;
            v = nv;
        }
        u = bu;
        v = bv;
        at = bpa;
        // Curves meeting at an angle this flat touch rather than cross.
        flat = !(std::fabs(crossNurbsSolve(bda, bdb)) >= kFlatAngle * norm(bda) * norm(bdb));
        return be <= m_bd.on;
    }

    // The point shared by neighbouring spans of one curve (X the first span's point at u).
    bool atJunction(double u, double v, const tagDVT2D& X) const {
        if (!m_self) return false;
        const double near = 64 * m_bd.on;
        if (m_juncEnd && u > 0.5 && v < 0.5 && norm(subNurbsSolve(X, m_A.root.P.back())) <= near) return true;
        if (m_juncStart && u < 0.5 && v > 0.5 && norm(subNurbsSolve(X, m_A.root.P.front())) <= near)
            return true;
        return false;
    }

    bool inside(const Piece& a, const Piece& b, double u, double v) const {
        return u >= a.u0 - kInsideSlack && u <= a.u1 + kInsideSlack && v >= b.u0 - kInsideSlack &&
               v <= b.u1 + kInsideSlack;
    }

    // Whether piece a lies on span B (three points of it within the coincidence band).
    bool coincident(const Piece& a, const Piece& b) const {
        const double w = b.u1 - b.u0;
        const double lo = std::max(0.0, b.u0 - w), hi = std::min(1.0, b.u1 + w);
        for (double f : {0.0, 0.5, 1.0}) {
            const double u = a.u0 + f * (a.u1 - a.u0);
            const tagDVT2D q = pointAtNurbsSolve(m_A.root.W, u);
            const double v = footOn(m_B.root.W, q, b.u0 + f * w, lo, hi);
            if (norm(subNurbsSolve(pointAtNurbsSolve(m_B.root.W, v), q)) > m_bd.coinc) return false;
        }
        return true;
    }

    void contact(const Piece& a, const Piece& b) {
        double D, E;
        nearestOnChords(a, b, D, E);
        const double u = a.u0 + D * (a.u1 - a.u0), v = b.u0 + E * (b.u1 - b.u0);
        const tagDVT2D X = pointAtNurbsSolve(m_A.root.W, u);
        const double d = norm(subNurbsSolve(X, pointAtNurbsSolve(m_B.root.W, v)));
        if (d <= m_bd.on && !atJunction(u, v, X)) m_hits.push_back({u, v, true, a.u0, a.u1, b.u0, b.u1, d, X});
    }

    void rec(const Piece& a, const Piece& b) {
        if (--m_budget < 0) return;
        const double g = m_bd.coinc;
        if (b.box.vmin.x - a.box.vmax.x > g || a.box.vmin.x - b.box.vmax.x > g || b.box.vmin.y - a.box.vmax.y > g ||
            a.box.vmin.y - b.box.vmax.y > g)
            return;
        if (slabApart(a, b, m_bd.coinc) || slabApart(b, a, m_bd.coinc)) return;
        const bool atJunc =
            m_self && ((m_juncEnd && a.u1 == 1.0 && b.u0 == 0.0) || (m_juncStart && a.u0 == 0.0 && b.u1 == 1.0));
        // Neighbouring spans near their shared point: pieces from that point that run one
        // way, or are nearly straight, meet only there.
        if (atJunc && (runOneWay(a.P, b.P) || (a.flat() <= 100 * m_bd.flat2 && b.flat() <= 100 * m_bd.flat2))) return;
        const bool apart = conesApart(a.cone(), b.cone());
        if (apart) {
            // At most one crossing here.
            double D = 0.5, E = 0.5;
            if (!chordCross(a, b, D, E)) D = E = 0.5;
            double u = a.u0 + std::clamp(D, 0.0, 1.0) * (a.u1 - a.u0);
            double v = b.u0 + std::clamp(E, 0.0, 1.0) * (b.u1 - b.u0);
            bool flat = false;
            tagDVT2D X;
            if (newton(u, v, flat, X)) {
                if (atJunction(u, v, X)) {
                    if (atJunc) return;
                } else if (inside(a, b, u, v)) {
                    m_hits.push_back({u, v, flat, a.u0, a.u1, b.u0, b.u1, 0.0, X});
                    return;
                }
            }
        } else if (a.flat() <= m_bd.flat2 && b.flat() <= m_bd.flat2 && coincident(a, b)) {
            return;
        }
        const bool smallA = a.size <= m_bd.small, smallB = b.size <= m_bd.small;
        if (smallA && smallB) {
            contact(a, b);
            return;
        }
        // Divide the piece whose turning keeps the cones together, else the larger.
        bool first = a.size >= b.size;
        if (!apart) {
            const double ca = a.cone().ok ? a.cone().cosHalf : -1.0, cb = b.cone().ok ? b.cone().cosHalf : -1.0;
            if (ca != cb) first = ca < cb;
        }
        if (smallA) first = false;
        if (smallB) first = true;
        Piece l, r;
        if (first) {
            split(a, l, r);
            rec(l, b);
            rec(r, b);
        } else {
            split(b, l, r);
            rec(a, l);
            rec(a, r);
        }
    }

    // Contacts found on neighbouring pieces are one contact (the nearest); a run of them
    // along a stretch is a coincidence; a contact next to a crossing is that crossing.
    void settle() {
        if (std::none_of(m_hits.begin(), m_hits.end(), [](const Hit& h) { return h.contact; })) return;
        std::vector<Hit> out, contacts;
        for (const Hit& h : m_hits) (h.contact ? contacts : out).push_back(h);
        std::sort(contacts.begin(), contacts.end(), [](const Hit& a, const Hit& b) { return a.u0 < b.u0; });
        const size_t roots = out.size();
        for (size_t i = 0; i < contacts.size();) {
            size_t j = i + 1;
            Hit best = contacts[i];
            double hiU = contacts[i].u1, loV = contacts[i].v0, hiV = contacts[i].v1;
            while (j < contacts.size() && contacts[j].u0 <= hiU + kInsideSlack && contacts[j].v0 <= hiV + kInsideSlack &&
                   contacts[j].v1 >= loV - kInsideSlack) {
                hiU = std::max(hiU, contacts[j].u1);
                loV = std::min(loV, contacts[j].v0);
                hiV = std::max(hiV, contacts[j].v1);
                if (contacts[j].dist < best.dist) best = contacts[j];
                ++j;
            }
            const double loU = contacts[i].u0;
            bool nearRoot = false;
            for (size_t k = 0; k < roots; ++k) {
                const double wu = hiU - loU, wv = hiV - loV;
                if (out[k].u >= loU - wu && out[k].u <= hiU + wu && out[k].v >= loV - wv && out[k].v <= hiV + wv)
                    nearRoot = true;
            }
            if (!nearRoot && j - i <= size_t(kContactRun)) out.push_back(best);
            i = j;
        }
        m_hits = std::move(out);
    }
};

// Pairs of extents that overlap (within tol): a sweep along x.
template <class F>
void overlappingPairs(const std::vector<CKDReg2D>& a, const std::vector<CKDReg2D>& b, double tol, bool self, F take) {
    std::vector<int> ia(a.size()), ib(b.size());
    for (size_t i = 0; i < a.size(); ++i) ia[i] = int(i);
    for (size_t i = 0; i < b.size(); ++i) ib[i] = int(i);
    // Spans along a curve often come in order already.
    auto byLeft = [](const std::vector<CKDReg2D>& r) {
        return [&r](int x, int y) { return r[size_t(x)].vmin.x < r[size_t(y)].vmin.x; };
    };
    if (!std::is_sorted(ia.begin(), ia.end(), byLeft(a))) std::sort(ia.begin(), ia.end(), byLeft(a));
    if (self) {
        std::vector<int> active;
        for (int i : ia) {
            const CKDReg2D& r = a[size_t(i)];
            size_t w = 0;
            for (int j : active) {
                if (a[size_t(j)].vmax.x < r.vmin.x - tol) continue;
                active[w++] = j;
                if (r.kIsOverlapEx(a[size_t(j)], tol)) take(std::min(i, j), std::max(i, j));
            }
            active.resize(w);
            active.push_back(i);
        }
        return;
    }
    if (!std::is_sorted(ib.begin(), ib.end(), byLeft(b))) std::sort(ib.begin(), ib.end(), byLeft(b));
    std::vector<int> actA, actB;
    size_t pa = 0, pb = 0;
    auto prune = [&](std::vector<int>& act, const std::vector<CKDReg2D>& regs, double x) {
        size_t w = 0;
        for (int j : act)
            if (regs[size_t(j)].vmax.x >= x - tol) act[w++] = j;
        act.resize(w);
    };
    // Box i of one side starts: it meets the open boxes of the other side, then opens.
    auto start = [&](int i, const std::vector<CKDReg2D>& mine, std::vector<int>& myOpen,
                     const std::vector<CKDReg2D>& theirs, std::vector<int>& theirOpen, bool sideA) {
        const CKDReg2D& r = mine[size_t(i)];
        prune(theirOpen, theirs, r.vmin.x);
        for (int j : theirOpen)
            if (r.kIsOverlapEx(theirs[size_t(j)], tol)) sideA ? take(i, j) : take(j, i);
        myOpen.push_back(i);
    };
    while (pa < ia.size() || pb < ib.size()) {
        if (pb >= ib.size() || (pa < ia.size() && a[size_t(ia[pa])].vmin.x <= b[size_t(ib[pb])].vmin.x))
            start(ia[pa++], a, actA, b, actB, true);
        else
            start(ib[pb++], b, actB, a, actA, false);
    }
}

bool samePoint(const tagDVT2D& a, const tagDVT2D& b, double tol) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// The parameter range of a curve and whether its end is its start: a crossing at the seam of
// a closed curve is one crossing, at its first parameter.
struct Seam {
    bool closed = false;
    double T0 = 0, T1 = 0;

    double at(double t, double eps) const { return closed && t >= T1 - eps ? T0 : t; }
};

Seam seamOf(const _CZlNurbs& c) {
    return {c._ckIsClose(), c._ckGetT0(), c._ckGetT1()};
}

// A found crossing, the parameter bands within which another is the same, and whether it
// is a contact (where the curves touch, or cross at a nearly flat angle), whose place along
// the curves is less sharp.
struct Found {
    _CZlCrs r;
    double eps1, eps2;
    bool contact;
};

Found record(const SpanBez& A, const SpanBez& B, const tagDVT2D& o, const Hit& h, const Seam& sa, const Seam& sb) {
    const tagDVT2D X = addNurbsSolve(o, h.pt);
    const double e1 = (A.t1 - A.t0) * 1e-9, e2 = (B.t1 - B.t0) * 1e-9;
    const double t1 = sa.at(A.t0 + h.u * (A.t1 - A.t0), e1);
    const double t2 = sb.at(B.t0 + h.v * (B.t1 - B.t0), e2);
    return {{X.x, X.y, A.k, B.k, t1, t2}, e1, e2, h.contact};
}

// Adds the found crossings in parameter order, the array's room made once; a contact within
// merge of a crossing held is that crossing.
void addAll(std::vector<Found>& found, _CZlCrsAr& out, double merge) {
    // Ties broken by the spans: the order found in does not decide which record stays.
    const auto before = [](const Found& a, const Found& b) {
        if (a.r.t1 != b.r.t1) return a.r.t1 < b.r.t1;
        if (a.r.t2 != b.r.t2) return a.r.t2 < b.r.t2;
        return a.r.span1 < b.r.span1 || (a.r.span1 == b.r.span1 && a.r.span2 < b.r.span2);
    };
    if (!std::is_sorted(found.begin(), found.end(), before)) std::sort(found.begin(), found.end(), before);
    const int n = out.GetSize();
    out.SetSize(n + int(found.size()));
    out.SetSize(n);
    for (const Found& f : found) {
        if (f.contact) continue;
        // Beyond every record held (the usual case): nothing to compare, added at the end.
        const int m = out.GetSize();
        if (f.r.span1 >= 0 && (m == 0 || (out[m - 1].span1 >= 0 && out[m - 1].t1 < f.r.t1 - f.eps1)))
            out.Add(f.r);
        else
            addUnique(out, f.r, f.eps1, f.eps2);
    }
    if (std::none_of(found.begin(), found.end(), [](const Found& f) { return f.contact; })) return;
    // The points of the records held by x: a contact is looked for among those within merge
    // in x only.
    std::multimap<double, double> held;
    for (int i = 0; i < out.GetSize(); ++i) held.emplace(out[i].x, out[i].y);
    for (const Found& f : found) {
        if (!f.contact) continue;
        bool near = false;
        for (auto it = held.lower_bound(f.r.x - merge); it != held.end() && it->first <= f.r.x + merge && !near; ++it)
            near = std::hypot(it->first - f.r.x, it->second - f.r.y) <= merge;
        if (near) continue;
        const int m = out.GetSize();
        addUnique(out, f.r, f.eps1, f.eps2);
        if (out.GetSize() > m) held.emplace(f.r.x, f.r.y);
    }
}

// How far apart contacts may be found for one touching point: about where two curves
// bending apart stay within the band.
double mergeOf(const Bands& bd, double size) {
    return 4 * std::sqrt(bd.on * size) + bd.on;
}

} // namespace

// ---------------------------------------------------------------- spans

std::vector<Span> spansOf(const _CZlNurbs& c) {
    std::vector<Span> out;
    if (!c._hasSpans()) return out;
    const int cn = c.ckGetPatchCn();
    double t0 = 0, t1 = 0;
    int k = c.ckGetPatchFirst(t0, t1);
    for (int i = 0; i < cn; ++i) {
        if (i > 0) k = c.ckGetPatchNext(k, t0, t1);
        out.push_back({k, t0, t1});
    }
    return out;
}

void addUnique(_CZlCrsAr& out, const _CZlCrs& r, double eps1, double eps2) {
    // Records are in ascending t1: look at those within eps1 only.
    int lo = 0, hi = out.GetSize();
    while (lo < hi) {
        const int m = (lo + hi) / 2;
        if (out[m].span1 >= 0 && out[m].t1 < r.t1 - eps1)
            lo = m + 1;
        else
            hi = m;
    }
    for (int i = lo; i < out.GetSize() && out[i].span1 >= 0 && out[i].t1 <= r.t1 + eps1; ++i)
        if (r.span2 < 0 || std::fabs(out[i].t2 - r.t2) <= eps2) return;
    out.ckIncSort(r);
}

// ---------------------------------------------------------------- simple objects

void crossObj(const _CZlNurbs& c, const _CZlRefObj& ref, const CKDReg2D* objReg, int bounded, Param2 p2,
              int onlySpan, _CZlCrsAr& out) {
    if (!sound(c)) return;
    Carrier car;
    if (!car.set(ref)) return;
    const Extent ext = extentOfNurbsSolve(c);
    const double mag = std::max({ext.mag, std::fabs(car.o.x), std::fabs(car.o.y)});
    const Bands bd = bandsOf(std::min(ext.size, car.size), mag);
    std::vector<Span> spans;
    if (onlySpan >= 0) {
        double t0, t1;
        int k = c._ckGetPatch(onlySpan, t0, t1);
        k = std::min(k, c.knotCount() - c.degree() - 2);
        if (!(t1 > t0)) return;
        spans.push_back({k, t0, t1});
    } else {
        spans = spansOf(c);
    }
    if (bounded && objReg) {
        size_t w = 0;
        for (const Span& sp : spans)
            if (patchBox(c, sp.k).kIsOverlapEx(*objReg)) spans[w++] = sp;
        spans.resize(w);
    }
    std::vector<double> poly, scale;
    std::vector<bernstein::Root> roots;
    std::vector<Found> found;
    found.reserve(spans.size());
    const Seam seam = seamOf(c);
    WPoly W;
    for (const Span& sp : spans) {
        spanW(c, sp, car.o, W);
        const int d = car.polynomial(W, poly, scale);
        roots.clear();
        bernstein::roots(poly.data(), scale.data(), d, bd.on, kStretch, roots);
        for (const bernstein::Root& rt : roots) {
            const tagDVT2D P = pointAtNurbsSolve(W, rt.u);
            if (!(std::fabs(car.distance(P)) <= 2 * bd.on)) continue;
            const tagDVT2D X = addNurbsSolve(car.o, P);
            double o = 0.0;
            if (car.kind == 1) {
                o = dotNurbsSolve(P, car.L1) / (car.len * car.len);
                const double slack = 1e-9 + bd.on / car.len;
                if (bounded && (o < -slack || o > 1.0 + slack)) continue;
                o = std::clamp(o, 0.0, 1.0);
            }
            if (bounded && ref.kind == 4 && !static_cast<const _CZlArc*>(ref.obj)->_ckIsInArc(&X)) continue;
            if (bounded && ref.kind == 6 && !static_cast<const _CZlEarc*>(ref.obj)->_ckIsInArc(&X)) continue;
            const double t2 = p2 == Param2::Object ? ref.ckGetT(X) : p2 == Param2::Segment ? o : 0.0;
            const double eps = (sp.t1 - sp.t0) * 1e-9;
            const double t = seam.at(sp.t0 + rt.u * (sp.t1 - sp.t0), eps);
            found.push_back({{X.x, X.y, sp.k, -2, t, t2}, eps, 0.0, rt.contact});
        }
    }
    addAll(found, out, mergeOf(bd, std::min(ext.size, car.size)));
}

// ---------------------------------------------------------------- curves

namespace {

// Every pair (i, j) of the given extents, i < j when self.
template <class F> void everyPair(size_t na, size_t nb, bool self, F take) {
    for (size_t i = 0; i < na; ++i)
        for (size_t j = self ? i + 1 : 0; j < nb; ++j) take(int(i), int(j));
}

} // namespace

void crossCurves(const _CZlNurbs& a, const _CZlNurbs& b, _CZlCrsAr& out, Pairing how) {
    if (!sound(a) || !sound(b) || sameCurve(a, b)) return;
    const Extent ea = extentOfNurbsSolve(a), eb = extentOfNurbsSolve(b);
    const Bands bd = bandsOf(std::min(ea.size, eb.size), std::max(ea.mag, eb.mag));
    const tagDVT2D o = ea.centre;
    std::vector<SpanBez> sa, sb;
    std::vector<CKDReg2D> ra, rb;
    sa.reserve(size_t(a.ckGetPatchCn()));
    sb.reserve(size_t(b.ckGetPatchCn()));
    for (const Span& s : spansOf(a)) {
        spanBez(a, s, o, sa.emplace_back());
        ra.push_back(sa.back().root.box);
    }
    for (const Span& s : spansOf(b)) {
        spanBez(b, s, o, sb.emplace_back());
        rb.push_back(sb.back().root.box);
    }
    std::vector<Found> found;
    found.reserve(sa.size() + sb.size());
    std::vector<Hit> hits;
    const Seam seamA = seamOf(a), seamB = seamOf(b);
    const bool sweep = how == Pairing::Sweep;
    auto take = [&](int i, int j) {
        PairSearch ps(sa[size_t(i)], sb[size_t(j)], bd, false, false, false, sweep, hits);
        for (const Hit& h : ps.run()) found.push_back(record(sa[size_t(i)], sb[size_t(j)], o, h, seamA, seamB));
    };
    if (sweep)
        overlappingPairs(ra, rb, bd.coinc, false, take);
    else
        everyPair(sa.size(), sb.size(), false, take);
    addAll(found, out, mergeOf(bd, std::min(ea.size, eb.size)));
}

void crossSelf(const _CZlNurbs& c, _CZlCrsAr& out, Pairing how) {
    if (!sound(c)) return;
    const Extent e = extentOfNurbsSolve(c);
    const Bands bd = bandsOf(e.size, e.mag);
    const tagDVT2D o = e.centre;
    std::vector<SpanBez> s;
    std::vector<CKDReg2D> r;
    s.reserve(size_t(c.ckGetPatchCn()));
    for (const Span& sp : spansOf(c)) {
        spanBez(c, sp, o, s.emplace_back());
        r.push_back(s.back().root.box);
    }
    const int n = int(s.size());
    const double tol = 16 * bd.coinc;
    std::vector<Found> found;
    found.reserve(s.size());
    std::vector<Hit> hits;
    const Seam seam = seamOf(c);
    const bool sweep = how == Pairing::Sweep;
    auto take = [&](int i, int j) {
        if (i == j) return;
        const SpanBez& A = s[size_t(i)];
        const SpanBez& B = s[size_t(j)];
        const bool juncEnd = j == i + 1 && samePoint(A.root.P.back(), B.root.P.front(), tol);
        const bool juncStart = i == 0 && j == n - 1 && samePoint(A.root.P.front(), B.root.P.back(), tol);
        PairSearch ps(A, B, bd, true, juncEnd, juncStart, sweep, hits);
        for (const Hit& h : ps.run()) found.push_back(record(A, B, o, h, seam, seam));
    };
    if (sweep)
        overlappingPairs(r, r, bd.coinc, true, take);
    else
        everyPair(s.size(), s.size(), true, take);
    addAll(found, out, mergeOf(bd, e.size));
}

std::vector<Touch> touchesFrom(const _CZlNurbs& c, const tagDVT2D& P) {
    std::vector<Touch> out;
    if (!sound(c) || !std::isfinite(P.x) || !std::isfinite(P.y)) return out;
    const Extent e = extentOfNurbsSolve(c);
    const Bands bd = bandsOf(e.size, std::max({e.mag, std::fabs(P.x), std::fabs(P.y)}));
    const std::vector<Span> spans = spansOf(c);
    const int p = c.degree();
    WPoly W;
    const size_t n1 = size_t(p) + 1, n0 = size_t(p), n2 = 2 * size_t(p);
    std::vector<double> A(n1), B(n1), R(n1), dA(n0), dB(n0), D(n0), f(n2), g(n2), h(n2);
    std::vector<bernstein::Root> roots;
    // The tangency value at the ends of each span, for the corners at the joints.
    struct End {
        tagDVT2D pt, dir;
    };
    std::vector<End> first, last;
    for (const Span& sp : spans) {
        // About P: the homogeneous offsets (A, B) = w (C - P); f = A' B - B' A has the sign of
        // cross(C', C - P) and degree 2p - 1. Its scale h = |(A', B')| w makes f / h about the
        // distance of P from the tangent line.
        spanW(c, sp, P, W);
        for (int i = 0; i <= p; ++i) {
            A[size_t(i)] = W[size_t(i)].x;
            B[size_t(i)] = W[size_t(i)].y;
            R[size_t(i)] = W[size_t(i)].w;
        }
        for (int i = 0; i < p; ++i) {
            dA[size_t(i)] = p * (A[size_t(i + 1)] - A[size_t(i)]);
            dB[size_t(i)] = p * (B[size_t(i + 1)] - B[size_t(i)]);
            D[size_t(i)] = std::hypot(dA[size_t(i)], dB[size_t(i)]);
        }
        bernstein::product(dA.data(), p - 1, B.data(), p, f.data());
        bernstein::product(dB.data(), p - 1, A.data(), p, g.data());
        for (size_t i = 0; i < f.size(); ++i) f[i] -= g[i];
        bernstein::product(D.data(), p - 1, R.data(), p, h.data());
        roots.clear();
        bernstein::roots(f.data(), h.data(), 2 * p - 1, bd.on, kStretch, roots);
        for (const bernstein::Root& rt : roots) {
            const double t = sp.t0 + rt.u * (sp.t1 - sp.t0);
            tagDVT2D X;
            c.ckCalVt(t, sp.k, &X);
            out.push_back({t, sp.k, X});
        }
        tagDVT2D X0, X1, D0, D1;
        evalBez(W, 0.0, X0, &D0);
        evalBez(W, 1.0, X1, &D1);
        first.push_back({X0, D0});
        last.push_back({X1, D1});
    }
    // A joint where the tangent turns from one side of the line from P to the other.
    auto corner = [&](size_t i, size_t j, double t, int k) {
        const End& a = last[i];
        const End& b = first[j];
        if (!samePoint(a.pt, b.pt, bd.coinc)) return;
        const double fa = crossNurbsSolve(a.dir, a.pt), fb = crossNurbsSolve(b.dir, b.pt);
        const double ha = norm(a.dir) * bd.on, hb = norm(b.dir) * bd.on;
        if ((fa > ha && fb < -hb) || (fa < -ha && fb > hb)) {
            tagDVT2D X;
            c.ckCalVt(t, k, &X);
            out.push_back({t, k, X});
        }
    };
    for (size_t i = 0; i + 1 < spans.size(); ++i) corner(i, i + 1, spans[i].t1, spans[i + 1].k);
    if (spans.size() > 1 && c._ckIsClose()) corner(spans.size() - 1, 0, spans.front().t0, spans.front().k);
    std::sort(out.begin(), out.end(), [](const Touch& a, const Touch& b) { return a.t < b.t; });
    // A root at a joint is found from both spans.
    size_t w = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (w > 0 && samePoint(out[w - 1].pt, out[i].pt, bd.coinc)) continue;
        out[w++] = out[i];
    }
    out.resize(w);
    // The seam of a closed curve is one point.
    if (out.size() > 1 && c._ckIsClose() && samePoint(out.front().pt, out.back().pt, bd.coinc)) out.pop_back();
    return out;
}

bool sameCurve(const _CZlNurbs& a, const _CZlNurbs& b) {
    if (&a == &b) return true;
    if (!a._isLine() && !b._isLine() &&
        (a.degree() != b.degree() || a.ctrlCount() != b.ctrlCount() || a.knotCount() != b.knotCount()))
        return false;
    const Extent ea = extentOfNurbsSolve(a), eb = extentOfNurbsSolve(b);
    const double tol = bandsOf(std::min(ea.size, eb.size), std::max(ea.mag, eb.mag)).coinc;
    if (a._isLine() || b._isLine()) {
        if (!a._isLine() || !b._isLine()) return false;
        const tagDVT2D *p = a.m_through.data(), *q = b.m_through.data();
        return (samePoint(p[0], q[0], tol) && samePoint(p[1], q[1], tol)) ||
               (samePoint(p[0], q[1], tol) && samePoint(p[1], q[0], tol));
    }
    const int n = a.ctrlCount(), m = a.knotCount();
    if (a.degree() != b.degree() || n != b.ctrlCount() || m != b.knotCount() || n == 0 || m < 2) return false;
    const double ra = a.m_knots.back() - a.m_knots.front(), rb = b.m_knots.back() - b.m_knots.front();
    if (!(ra > 0) || !(rb > 0)) return false;
    auto w = [](const _CZlNurbs& c, int i) { return c.m_weights.empty() ? 1.0 : c.m_weights[size_t(i)]; };
    constexpr double kRel = 1e-12;
    for (const bool rev : {false, true}) {
        bool same = true;
        const double w0 = w(b, rev ? n - 1 : 0) / w(a, 0);
        for (int i = 0; i < n && same; ++i) {
            const int j = rev ? n - 1 - i : i;
            same = samePoint(a.m_ctrl[size_t(i)], b.m_ctrl[size_t(j)], tol) &&
                   std::fabs(w(b, j) / w(a, i) - w0) <= kRel * w0;
        }
        for (int i = 0; i < m && same; ++i) {
            const double ka = (a.m_knots[size_t(i)] - a.m_knots.front()) / ra;
            const double kb = rev ? (b.m_knots.back() - b.m_knots[size_t(m - 1 - i)]) / rb
                                  : (b.m_knots[size_t(i)] - b.m_knots.front()) / rb;
            same = std::fabs(ka - kb) <= kRel;
        }
        if (same) return true;
    }
    return false;
}

} // namespace nurbssolve
