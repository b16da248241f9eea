// Cubic interpolation through fit points: first the slopes of the C2 cubic spline in Hermite
// form (a tridiagonal system, cyclic for a closed curve, diagonally dominant so solved without
// pivoting), then the B-spline control points of the same curve.
#include "db/dxf/read/fit_spline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

struct V {
    double x = 0.0, y = 0.0;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator*(double s, V a) { return {s * a.x, s * a.y}; }

bool finiteFitSpline(V v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Solves a[i] x[i-1] + b[i] x[i] + c[i] x[i+1] = d[i] (a[0], c[n-1] unused).
std::vector<V> solveTridiagonal(std::vector<double> a, std::vector<double> b, std::vector<double> c,
                                std::vector<V> d) {
    const size_t n = b.size();
    for (size_t i = 1; i < n; ++i) {
        const double w = a[i] / b[i - 1];
        b[i] -= w * c[i - 1];
        d[i] = d[i] - w * d[i - 1];
    }
    std::vector<V> x(n);
    x[n - 1] = (1.0 / b[n - 1]) * d[n - 1];
    for (size_t i = n - 1; i-- > 0;) x[i] = (1.0 / b[i]) * (d[i] - c[i] * x[i + 1]);
    return x;
}

// The same system closed into a ring: a[0] couples x[0] with x[n-1], c[n-1] x[n-1] with x[0]
// (Sherman-Morrison on the tridiagonal part).
std::vector<V> solveCyclic(const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& c,
                           const std::vector<V>& d) {
    const size_t n = b.size();
    const double gamma = -b[0];
    std::vector<double> bb = b;
    bb[0] -= gamma;
    bb[n - 1] -= a[0] * c[n - 1] / gamma;
    const std::vector<V> y = solveTridiagonal(a, bb, c, d);
    std::vector<V> u(n);
    u[0].x = gamma;
    u[n - 1].x = c[n - 1];
    const std::vector<V> z = solveTridiagonal(a, bb, c, u);
    // v = (1, 0, ..., 0, a[0] / gamma): x = y - z (v.y) / (1 + v.z), per coordinate.
    const double vz = z[0].x + a[0] / gamma * z[n - 1].x;
    const V vy{y[0].x + a[0] / gamma * y[n - 1].x, y[0].y + a[0] / gamma * y[n - 1].y};
    std::vector<V> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = {y[i].x - z[i].x * vy.x / (1.0 + vz), y[i].y - z[i].x * vy.y / (1.0 + vz)};
    return x;
}

// A tangent given as a direction: its unit vector, or none when it is absent or zero.
bool unitOf(const tagDVT2D* t, V& out) {
    if (!t) return false;
    const double len = std::hypot(t->x, t->y);
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    out = {t->x / len, t->y / len};
    return true;
}

} // namespace

bool dxfCurveThroughFitPoints(const std::vector<tagDVT2D>& fit, const tagDVT2D* startTangent,
                              const tagDVT2D* endTangent, bool closed, DxfFitCurve& out) {
    out.ctrl.clear();
    out.knots.clear();
    std::vector<V> q;
    q.reserve(fit.size() + 1);
    for (const tagDVT2D& p : fit) {
        const V v{p.x, p.y};
        if (!finiteFitSpline(v)) return false;
        if (q.empty() || v.x != q.back().x || v.y != q.back().y) q.push_back(v);
    }
    if (closed && q.size() > 1 && q.back().x == q.front().x && q.back().y == q.front().y) q.pop_back();
    if (q.size() < (closed ? 3u : 2u)) return false;
    if (closed) q.push_back(q.front());

    // Chord-length parameters over [0, 1].
    const size_t n = q.size() - 1; // spans
    std::vector<double> u(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i) u[i + 1] = u[i] + std::hypot(q[i + 1].x - q[i].x, q[i + 1].y - q[i].y);
    const double total = u[n];
    if (!(total > 0.0) || !std::isfinite(total)) return false;
    for (double& v : u) v /= total;
    u[n] = 1.0;
    std::vector<double> h(n);
    for (size_t i = 0; i < n; ++i) {
        h[i] = u[i + 1] - u[i];
        if (!(h[i] > 0.0)) return false; // points too close to part at this size
    }
    std::vector<V> delta(n);
    for (size_t i = 0; i < n; ++i) delta[i] = (1.0 / h[i]) * (q[i + 1] - q[i]);

    // Slopes m[i] at the fit points (with respect to the [0, 1] parameter).
    std::vector<V> m;
    if (closed) {
        std::vector<double> a(n), b(n), c(n);
        std::vector<V> d(n);
        for (size_t i = 0; i < n; ++i) {
            const size_t p = (i + n - 1) % n; // the span before point i
            a[i] = h[i];
            b[i] = 2.0 * (h[p] + h[i]);
            c[i] = h[p];
            d[i] = 3.0 * (h[i] * delta[p] + h[p] * delta[i]);
        }
        m = solveCyclic(a, b, c, d);
        m.push_back(m.front());
    } else {
        std::vector<double> a(n + 1, 0.0), b(n + 1, 0.0), c(n + 1, 0.0);
        std::vector<V> d(n + 1);
        V t;
        if (unitOf(startTangent, t)) {
            b[0] = 1.0;
            d[0] = total * t; // a chord-length parameter runs at unit speed before scaling
        } else {
            b[0] = 2.0;
            c[0] = 1.0;
            d[0] = 3.0 * delta[0];
        }
        for (size_t i = 1; i < n; ++i) {
            a[i] = h[i];
            b[i] = 2.0 * (h[i - 1] + h[i]);
            c[i] = h[i - 1];
            d[i] = 3.0 * (h[i] * delta[i - 1] + h[i - 1] * delta[i]);
        }
        if (unitOf(endTangent, t)) {
            b[n] = 1.0;
            d[n] = total * t;
        } else {
            a[n] = 1.0;
            b[n] = 2.0;
            d[n] = 3.0 * delta[n - 1];
        }
        m = solveTridiagonal(a, b, c, d);
    }

    // Span i runs from q[i] to q[i + 1] with Bezier points b1, b2 between; they lie on the leg
    // from control point i + 1 to i + 2 at the parameters u[i] and u[i + 1] measured over the
    // leg's knot span [u[i - 1], u[i + 2]] (clamped at the ends).
    const auto knotAt = [&](std::ptrdiff_t i) { return u[size_t(std::clamp<std::ptrdiff_t>(i, 0, std::ptrdiff_t(n)))]; };
    std::vector<tagDVT2D> ctrl(n + 3);
    ctrl[0] = {q[0].x, q[0].y};
    for (size_t i = 0; i < n; ++i) {
        const V b1 = q[i] + (h[i] / 3.0) * m[i];
        const V b2 = q[i + 1] - (h[i] / 3.0) * m[i + 1];
        const double lo = knotAt(std::ptrdiff_t(i) - 1), hi = knotAt(std::ptrdiff_t(i) + 2);
        const V leg = ((hi - lo) / h[i]) * (b2 - b1);
        const V p = b1 - ((u[i] - lo) / (hi - lo)) * leg;
        ctrl[i + 1] = {p.x, p.y};
        if (i + 1 == n) ctrl[n + 1] = {p.x + leg.x, p.y + leg.y};
    }
    ctrl[n + 2] = {q[n].x, q[n].y};
    for (const tagDVT2D& p : ctrl)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;

    out.knots.assign(4, 0.0);
    for (size_t i = 1; i < n; ++i) out.knots.push_back(u[i]);
    out.knots.insert(out.knots.end(), 4, 1.0);
    out.ctrl = std::move(ctrl);
    return true;
}
