#include "db/geom/curve_param.h"

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/geom/ellipse_foot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPiCurveParam = 2.0 * std::numbers::pi;

// _kVecCalcIsInTRange: the end of a range this close after its start wraps a whole turn.
constexpr double kRangeWrapTol = 1e-6;
// _kVecCalcElpsT: tolerance and samples of the search; a range this close to [0, 1] wraps.
constexpr double kElpsTTol = 1e-6;
constexpr int kElpsTSamples = 20;
constexpr double kElpsTWrapTol = 1e-8;
// _kVecCalcScanMin and _kVecCalcSearchMin: closeness of values and of the ends.
constexpr double kScanEndTol = 0.0001;
// _kVecCalcFMin: golden-section ratio (3 - sqrt 5) / 2.
constexpr double kGoldenCurveParam = 0.38196601125010515;

// The ellipse of the running search and its target point (UI thread only, not re-entrant).
struct EllipseSearch {
    tagDVT2D c;
    double a;
    double b;
    double angle;
    tagDVT2D p;
};
EllipseSearch g_search{};

// The square root of the machine epsilon, found once by halving.
double g_sqrtEps = 0.0;

tagDVT2D ellipseAt(const tagDVT2D& c, double a, double b, double angle, double t) {
    const double w = kTwoPiCurveParam * t;
    const double x = a * std::cos(w), y = b * std::sin(w);
    const double co = std::cos(angle), s = std::sin(angle);
    return {c.x + x * co - y * s, c.y + x * s + y * co};
}

double searchDist2(double t) {
    const tagDVT2D q = ellipseAt(g_search.c, g_search.a, g_search.b, g_search.angle, t);
    const double dx = q.x - g_search.p.x, dy = q.y - g_search.p.y;
    return dx * dx + dy * dy;
}

double frac(double v) {
    return std::fmod(v, 1.0);
}

// Angle fraction of p about c in [0, 1).
double angleFrac(const tagDVT2D& p, const tagDVT2D& c) {
    return _kVecCalcAngle01(p.x - c.x, p.y - c.y) / kTwoPiCurveParam;
}

// Counter-clockwise first end and other end of an arc or elliptic arc record head.
void ccwEnds(const tagDVT2D* vt, int dir, tagDVT2D* s, tagDVT2D* e) {
    *s = dir == 1 ? vt[1] : vt[2];
    *e = dir == 1 ? vt[2] : vt[1];
}

double machineSqrtEps() {
    if (g_sqrtEps == 0.0) {
        volatile double eps = 1.0;
        volatile double t = 0.0;
        do {
            eps = eps / 2.0;
            t = 1.0 + eps;
        } while (t > 1.0);
        g_sqrtEps = std::sqrt(eps);
    }
    return g_sqrtEps;
}

} // namespace

double _kVecCalcAngle01(double x, double y) {
    if (x == 0.0 && y == 0.0) return 0.0;
    double a = std::atan2(y, x);
    if (a < 0.0) a += kTwoPiCurveParam;
    if (a >= kTwoPiCurveParam) a = 0.0;
    return a;
}

int _kVecCalcIsInTRange(double a, double t, double c) {
    if (a == c) return t == a ? 1 : 0;
    const double fa = frac(a), ft0 = frac(t), fc = frac(c);
    double lo = fa, hi = fc;
    if (!(c > a)) {
        lo = fc;
        hi = fa;
    }
    if (hi < lo + kRangeWrapTol) hi += 1.0;
    double ft = ft0;
    if (ft < lo) ft += 1.0;
    return hi > ft ? 1 : 0;
}

int _kVecCalcGetTRange(CZlEnt* curve, double* t0, double* t1) {
    if (!curve) return 0;
    switch (curve->ckType()) {
    case 1:
    case 3:
    case 5:
        *t0 = 0.0;
        *t1 = 1.0;
        return 1;
    case 4: {
        auto* ar = dynamic_cast<CZlArc*>(curve);
        if (!ar) return 0;
        tagDVT2D s, e;
        ccwEnds(ar->vt, ar->dir, &s, &e);
        *t0 = angleFrac(s, ar->vt[0]);
        *t1 = angleFrac(e, ar->vt[0]);
        if (!(*t1 > *t0)) *t1 += 1.0;
        return 1;
    }
    case 6: {
        auto* ea = dynamic_cast<CZlEarc*>(curve);
        if (!ea) return 0;
        tagDVT2D s, e;
        ccwEnds(ea->vt, ea->dir, &s, &e);
        *t0 = _kVecCalcElpsT(&s, curve, 0.0, 1.0);
        *t1 = _kVecCalcElpsT(&e, curve, 0.0, 1.0);
        if (!(*t1 > *t0)) *t1 += 1.0;
        return 1;
    }
    default:
        return 0;
    }
}

double _kVecCalcGetT(CZlEnt* curve, const tagDVT2D* p) {
    if (!curve) return 0.0;
    switch (curve->ckType()) {
    case 1:
        if (auto* ln = dynamic_cast<CZlLine*>(curve)) return _kVecCalcGetLineT(ln, p);
        return 0.0;
    case 3:
        if (auto* ci = dynamic_cast<CZlCirc*>(curve)) return angleFrac(*p, ci->vc);
        return 0.0;
    case 4: {
        auto* ar = dynamic_cast<CZlArc*>(curve);
        if (!ar) return 0.0;
        tagDVT2D S, E;
        ccwEnds(ar->vt, ar->dir, &S, &E);
        const double s = angleFrac(S, ar->vt[0]);
        double e = angleFrac(E, ar->vt[0]);
        const double t = angleFrac(*p, ar->vt[0]);
        if (s >= e) e += 1.0;
        if (t < s && _kVecCalcIsInTRange(s, t, e)) return t + 1.0;
        return t;
    }
    case 5:
        return _kVecCalcElpsT(p, curve, 0.0, 1.0);
    case 6: {
        auto* ea = dynamic_cast<CZlEarc*>(curve);
        if (!ea) return 0.0;
        tagDVT2D S, E;
        ccwEnds(ea->vt, ea->dir, &S, &E);
        const double s = _kVecCalcElpsT(&S, curve, 0.0, 1.0);
        double e = _kVecCalcElpsT(&E, curve, 0.0, 1.0);
        if (e <= s) e += 1.0;
        const double f = _kVecCalcElpsT(p, curve, s, e);
        if (_kVecCalcIsInTRange(s, f, e) && s > f) return f + 1.0;
        return f;
    }
    default:
        return 0.0;
    }
}

int _kVecCalcGetTVts(CZlEnt* curve, double t0, double t1, tagDVT2D* out0, tagDVT2D* out1) {
    if (!curve) return 0;
    const double ts[2] = {t0, t1};
    tagDVT2D* outs[2] = {out0, out1};
    switch (curve->ckType()) {
    case 1: {
        auto* ln = dynamic_cast<CZlLine*>(curve);
        if (!ln) return 0;
        const tagDVT2D& s = ln->vt[0];
        const tagDVT2D& e = ln->vt[1];
        for (int i = 0; i < 2; ++i)
            if (outs[i]) *outs[i] = {s.x + ts[i] * (e.x - s.x), s.y + ts[i] * (e.y - s.y)};
        return 1;
    }
    case 3:
    case 4: {
        tagDVT2D c{};
        double r = 0.0;
        if (auto* ci = dynamic_cast<CZlCirc*>(curve)) {
            c = ci->vc;
            r = ci->r;
        } else if (auto* ar = dynamic_cast<CZlArc*>(curve)) {
            c = ar->vt[0];
            r = ar->r;
        } else {
            return 0;
        }
        for (int i = 0; i < 2; ++i)
            if (outs[i])
                *outs[i] = {c.x + r * std::cos(kTwoPiCurveParam * ts[i]),
                            c.y + r * std::sin(kTwoPiCurveParam * ts[i])};
        return 1;
    }
    case 5: {
        auto* ov = dynamic_cast<CZlOval*>(curve);
        if (!ov) return 0;
        for (int i = 0; i < 2; ++i)
            if (outs[i]) *outs[i] = {_kVecCalcElpsX(ts[i], ov), _kVecCalcElpsY(ts[i], ov)};
        return 1;
    }
    case 6: {
        auto* ea = dynamic_cast<CZlEarc*>(curve);
        if (!ea) return 0;
        for (int i = 0; i < 2; ++i)
            if (outs[i]) *outs[i] = {_kVecCalcEarcX(ts[i], ea), _kVecCalcEarcY(ts[i], ea)};
        return 1;
    }
    default:
        return 0;
    }
}

double _kVecCalcElpsX(double t, const tagZlOVAL* oval) {
    return ellipseAt(oval->vc, oval->a, oval->b, oval->angle, t).x;
}
double _kVecCalcElpsY(double t, const tagZlOVAL* oval) {
    return ellipseAt(oval->vc, oval->a, oval->b, oval->angle, t).y;
}
double _kVecCalcEarcX(double t, const tagZlEARC* earc) {
    return ellipseAt(earc->vt[0], earc->a, earc->b, earc->angle, t).x;
}
double _kVecCalcEarcY(double t, const tagZlEARC* earc) {
    return ellipseAt(earc->vt[0], earc->a, earc->b, earc->angle, t).y;
}

double _kVecCalcElpsT(const tagDVT2D* p, CZlEnt* curve, double t0, double t1) {
    if (!curve) return 0.0;
    if (auto* ov = dynamic_cast<CZlOval*>(curve); ov && curve->ckType() == 5)
        g_search = {ov->vc, ov->a, ov->b, ov->angle, *p};
    else if (auto* ea = dynamic_cast<CZlEarc*>(curve); ea && curve->ckType() == 6)
        g_search = {ea->vt[0], ea->a, ea->b, ea->angle, *p};
    else
        return 0.0;
    const int wrap = std::fabs(t0) < kElpsTWrapTol && std::fabs(t1 - 1.0) < kElpsTWrapTol;
    int count = 0;
    return _kVecCalcSearchMin(searchDist2, t0, t1, kElpsTTol, kElpsTSamples, &count, wrap);
}

double _kVecCalcFMin(tyFMINFUNC f, double ax, double bx, double tol, int* count) {
    const double eps = machineSqrtEps();
    double a = ax, b = bx;
    double v = a + kGoldenCurveParam * (b - a);
    double w = v, x = v;
    double d = 0.0, e = 0.0;
    double fx = f(x);
    int evals = 1;
    double fv = fx, fw = fx;
    for (;;) {
        const double xm = 0.5 * (a + b);
        const double tol1 = eps * std::fabs(x) + tol / 3.0;
        const double tol2 = 2.0 * tol1;
        if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) break;
        bool golden = true;
        if (std::fabs(e) > tol1) {
            // Parabola through x, v and w.
            double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0) p = -p;
            q = std::fabs(q);
            r = e;
            e = d;
            if (!(std::fabs(p) >= std::fabs(0.5 * q * r) || p <= q * (a - x) || p >= q * (b - x))) {
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2) d = std::copysign(tol1, xm - x);
                golden = false;
            }
        }
        if (golden) {
            e = x >= xm ? a - x : b - x;
            d = kGoldenCurveParam * e;
        }
        const double u = std::fabs(d) >= tol1 ? x + d : x + std::copysign(tol1, d);
        const double fu = f(u);
        ++evals;
        if (fu <= fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            if (fu <= fw || w == x) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
        // A NaN function value never narrows the bracket.
        if (!std::isfinite(fx) || evals > 10000) break;
    }
    if (count) *count = evals;
    return x;
}

double _kVecCalcScanMin(tyFMINFUNC f, double a, double b, int n) {
    const double h = (b - a) / n;
    if (h == 0.0 || !(h > 0.0)) return a;
    double best = a;
    double fbest = f(a);
    for (double t = a + h; t <= b; t += h) {
        const double v = f(t);
        if (v < fbest) {
            fbest = v;
            best = t;
        }
    }
    const double fa = f(a), fb = f(b);
    if (std::fabs(fa - fbest) <= kScanEndTol && std::fabs(fb - fbest) <= kScanEndTol)
        return f(b - h) <= f(a + h) ? b : a;
    return best;
}

double _kVecCalcSearchMin(tyFMINFUNC f, double a, double b, double tol, int n, int* count, int wrap) {
    const double m = _kVecCalcScanMin(f, a, b, n);
    const double h = (b - a) / n;
    if (wrap && (std::fabs(m) <= kScanEndTol || std::fabs(m - 1.0) <= kScanEndTol)) {
        double t = std::fmod(_kVecCalcFMin(f, 1.0 - h, 1.0 + h, tol, count), 1.0);
        if (t < 0.0) t += 1.0;
        return t;
    }
    return _kVecCalcFMin(f, std::max(a, m - h), std::min(b, m + h), tol, count);
}
