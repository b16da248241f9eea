#include "db/geom/integral.h"

#include <cmath>
#include <limits>

namespace {

// Weights of the closed 9-point Newton-Cotes rule, times 14175.
constexpr double kW[9] = {3956.0, 23552.0, -3712.0, 41984.0, -18160.0, 41984.0, -3712.0, 23552.0, 3956.0};
constexpr double kWDiv = 14175.0;

// Bisection depth at which the current estimate is accepted.
constexpr int kMaxDepthIntegral = 30;
// Rule applications after which every open branch gives up: the integral has failed.
constexpr long kMaxRules = 400000;
// Least tolerance, as a fraction of the integral of |f| over the whole interval: rounding
// noise of the rule lies some orders below it.
constexpr double kRelFloor = 1e-12;
// The 8-point Gauss-Legendre rule on [-1, 1] (positive nodes; the rule is symmetric).
constexpr double kGx[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
constexpr double kGw[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};

struct Ctx {
    tyINTEGRAND f;
    void* data;
    long rules = 0;
    bool failed = false; // a branch stopped at the rule cap without agreeing halves
};

// The rule over [a, b]; *absSum receives the same sum over |w f|.
double rule(Ctx& c, double a, double b, double* absSum) {
    const double h = (b - a) / 8.0;
    double s = 0.0;
    double sa = 0.0;
    for (int i = 0; i < 9; ++i) {
        const double v = kW[i] * c.f(a + i * h, c.data);
        s += v;
        sa += std::fabs(v);
    }
    ++c.rules;
    if (absSum) *absSum = std::fabs(h) * sa / kWDiv;
    return h * s / kWDiv;
}

// The Gauss rule over [a, b]: its nodes lie off the grid of halvings, so an integrand that
// the grid samples in step with its oscillation (the halves agreeing by aliasing) shows here.
double gauss(Ctx& c, double a, double b) {
    const double m = (a + b) / 2.0, h = (b - a) / 2.0;
    double s = 0.0;
    for (int i = 0; i < 4; ++i) s += kGw[i] * (c.f(m - h * kGx[i], c.data) + c.f(m + h * kGx[i], c.data));
    ++c.rules;
    return h * s;
}

double refine(Ctx& c, double a, double b, double tol, double whole, int depth) {
    const double m = (a + b) / 2.0;
    const double L = rule(c, a, m, nullptr);
    const double R = rule(c, m, b, nullptr);
    const double sum = L + R;
    const double diff = std::fabs(sum - whole);
    // Agreeing halves are taken once the Gauss rule on each half agrees with them too.
    if (diff <= tol && std::fabs(gauss(c, a, m) - L) + std::fabs(gauss(c, m, b) - R) <= tol / 4.0) return sum;
    // A non-finite difference cannot get better by halving; a branch out of rules has not
    // converged. At the depth guard the branch is a sliver of the interval and its estimate
    // is kept.
    if (!std::isfinite(diff) || c.rules >= kMaxRules) {
        c.failed = true;
        return sum;
    }
    if (depth >= kMaxDepthIntegral) return sum;
    return refine(c, a, m, tol / 2.0, L, depth + 1) + refine(c, m, b, tol / 2.0, R, depth + 1);
}

} // namespace

double _kCalcIntegral(double a, double b, double tol, tyINTEGRAND f, void* data) {
    if (!f) return -1.0;
    if (a == b) return 0.0;
    Ctx c{f, data};
    double scale = 0.0;
    const double whole = rule(c, a, b, &scale);
    double t = std::fabs(tol);
    if (!(t >= kRelFloor * scale)) t = kRelFloor * scale; // also replaces a NaN tolerance
    const double v = refine(c, a, b, t, whole, 0);
    return c.failed ? std::numeric_limits<double>::quiet_NaN() : v;
}
