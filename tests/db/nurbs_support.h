#pragma once
// Shared helpers of the NURBS and spline tests: curve builders, an independent Cox-de Boor
// evaluation, random curves and record bytes.

#include "db/draw/record_dc.h"
#include "db/geom/nurbs.h"
#include "draw_test_support.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace nurbstest {

inline tagDVT2D P(double x, double y) { return {x, y}; }

inline double dist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A curve of the given data (weights may be empty).
inline void setCurve(_CZlNurbs& c, int p, const std::vector<tagDVT2D>& ctrl, const std::vector<double>& w,
                     const std::vector<double>& knots) {
    ASSERT_TRUE(c.ckSetCurve(p, int(ctrl.size()), ctrl.data(), w.empty() ? nullptr : w.data(), int(knots.size()),
                             knots.data()));
}

// Clamped knots of n control points and degree p with the given interior knots.
inline std::vector<double> clamped(int p, const std::vector<double>& inner, double t0 = 0.0, double t1 = 1.0) {
    std::vector<double> k(size_t(p) + 1, t0);
    k.insert(k.end(), inner.begin(), inner.end());
    k.insert(k.end(), size_t(p) + 1, t1);
    return k;
}

// Basis function N(i, p) at t (right-open spans; the last span closed at its end).
inline double basis(const std::vector<double>& U, int i, int p, double t, int lastSpan) {
    if (p == 0) {
        if (U[size_t(i)] <= t && t < U[size_t(i + 1)]) return 1.0;
        return (i == lastSpan && t == U[size_t(i + 1)]) ? 1.0 : 0.0;
    }
    double a = 0.0, b = 0.0;
    const double d1 = U[size_t(i + p)] - U[size_t(i)];
    const double d2 = U[size_t(i + p + 1)] - U[size_t(i + 1)];
    if (d1 > 0) a = (t - U[size_t(i)]) / d1 * basis(U, i, p - 1, t, lastSpan);
    if (d2 > 0) b = (U[size_t(i + p + 1)] - t) / d2 * basis(U, i + 1, p - 1, t, lastSpan);
    return a + b;
}

// The curve point at t by the basis-function sum, written independently of the library.
inline tagDVT2D coxDeBoor(const _CZlNurbs& c, double t) {
    const int p = c.degree();
    const std::vector<double>& U = c.m_knots;
    const int n = c.ctrlCount();
    int lastSpan = int(U.size()) - p - 2;
    while (lastSpan > p && U[size_t(lastSpan)] == U[size_t(lastSpan + 1)]) --lastSpan;
    double x = 0, y = 0, w = 0;
    for (int i = 0; i < n; ++i) {
        const double b = basis(U, i, p, t, lastSpan);
        const double wi = c.m_weights.empty() ? 1.0 : c.m_weights[size_t(i)];
        x += b * wi * c.m_ctrl[size_t(i)].x;
        y += b * wi * c.m_ctrl[size_t(i)].y;
        w += b * wi;
    }
    return {x / w, y / w};
}

// A random clamped curve: degree 1..4, up to 6 spans (interior knots sometimes doubled),
// control points in a box of the given size at the given centre, weights in [0.5, 2] when rational.
inline void randomCurve(std::mt19937& rng, _CZlNurbs& c, double size, tagDVT2D centre, bool rational, int minDeg = 1) {
    std::uniform_int_distribution<int> deg(minDeg, 4), extra(0, 5);
    std::uniform_real_distribution<double> u(-0.5, 0.5), wd(0.5, 2.0), kd(0.05, 0.95);
    const int p = deg(rng);
    const int n = p + 1 + extra(rng);
    std::vector<double> inner;
    for (int i = 0; i < n - p - 1; ++i) inner.push_back(kd(rng));
    std::sort(inner.begin(), inner.end());
    // Double one interior knot now and then (a multiple knot); never above the degree.
    if (p >= 2 && inner.size() >= 2 && (rng() & 1)) inner[1] = inner[0];
    std::vector<tagDVT2D> ctrl;
    std::vector<double> w;
    for (int i = 0; i < n; ++i) {
        ctrl.push_back({centre.x + size * u(rng), centre.y + size * u(rng)});
        if (rational) w.push_back(wd(rng));
    }
    setCurve(c, p, ctrl, w, clamped(p, inner));
}

// The bytes written by a writer into a memory file.
template <class F> std::vector<BYTE> bytesOf(F write) {
    plat::CMemFile f;
    write(&f);
    std::vector<BYTE> out(size_t(f.GetLength()));
    f.SeekToBegin();
    if (!out.empty()) f.Read(out.data(), UINT(out.size()));
    return out;
}

// A rational quadratic circle of radius r about c: four quarter spans (weights 1, 1/sqrt 2, 1).
inline void circleCurve(_CZlNurbs& c, tagDVT2D ctr, double r) {
    const double s = std::numbers::sqrt2 / 2;
    const std::vector<tagDVT2D> pts = {{ctr.x + r, ctr.y},     {ctr.x + r, ctr.y + r}, {ctr.x, ctr.y + r},
                                       {ctr.x - r, ctr.y + r}, {ctr.x - r, ctr.y},     {ctr.x - r, ctr.y - r},
                                       {ctr.x, ctr.y - r},     {ctr.x + r, ctr.y - r}, {ctr.x + r, ctr.y}};
    const std::vector<double> w = {1, s, 1, s, 1, s, 1, s, 1};
    setCurve(c, 2, pts, w, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4});
    c.m_wFlag |= _CZlNurbs::F_CLOSE;
}

// Distance of a point from a NURBS curve by dense sampling, every local minimum of the
// samples refined by ternary search.
inline double distToCurve(const _CZlNurbs& c, const tagDVT2D& p) {
    const double T0 = c._ckGetT0(), T1 = c._ckGetT1();
    const int N = 4000;
    std::vector<double> d(N + 1);
    for (int i = 0; i <= N; ++i) d[size_t(i)] = dist(coxDeBoor(c, T0 + (T1 - T0) * i / N), p);
    double best = *std::min_element(d.begin(), d.end());
    for (int i = 0; i <= N; ++i) {
        if ((i > 0 && d[size_t(i - 1)] < d[size_t(i)]) || (i < N && d[size_t(i + 1)] < d[size_t(i)])) continue;
        double lo = T0 + (T1 - T0) * std::max(i - 1, 0) / N, hi = T0 + (T1 - T0) * std::min(i + 1, N) / N;
        for (int it = 0; it < 100; ++it) {
            const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            if (dist(coxDeBoor(c, m1), p) < dist(coxDeBoor(c, m2), p))
                hi = m2;
            else
                lo = m1;
        }
        best = std::min(best, dist(coxDeBoor(c, (lo + hi) / 2), p));
    }
    return best;
}

// Switches the crossing method for the life of the object.
class Method {
public:
    explicit Method(UINT patch) : m_old(_CZlNurbs::sm_uFlagNurbCrs) { _CZlNurbs::sm_uFlagNurbCrs = patch; }
    ~Method() { _CZlNurbs::sm_uFlagNurbCrs = m_old; }
    Method(const Method&) = delete;
    Method& operator=(const Method&) = delete;

private:
    UINT m_old;
};

// A recording screen of 800 x 600 pixels at 4 pixels per millimetre, world origin in the middle.
class RecordedView : public drawtest::DrawEnv {
protected:
    void SetUp() override {
        DrawEnv::SetUp();
        dc.kInit(400, 300, 4, -4);
        dc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
    }
    CRecordDC rec{800, 600};
    CKDC dc;
};

} // namespace nurbstest
