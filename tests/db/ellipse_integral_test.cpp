// Adaptive integration and the lengths of ovals and elliptic arcs: exactness of the basic
// rule, interval handling, termination on hostile integrands and tolerances, and perimeters
// against complete elliptic integral values.

#include "db/geom/integral.h"
#include "tests/db/ellipse_support.h"

#include <gtest/gtest.h>

#include <random>

using elltest::kPi;
using elltest::P;
using elltest::setEarc;

namespace {

struct Counted {
    long evals = 0;
};

double poly9(double t, void* d) {
    ++static_cast<Counted*>(d)->evals;
    // A polynomial of degree 9.
    return 3 - 2 * t + 0.5 * std::pow(t, 4) - 0.25 * std::pow(t, 7) + 0.125 * std::pow(t, 9);
}
double poly9Integral(double a, double b) {
    auto F = [](double t) {
        return 3 * t - t * t + 0.1 * std::pow(t, 5) - 0.25 / 8 * std::pow(t, 8) + 0.0125 * std::pow(t, 10);
    };
    return F(b) - F(a);
}

double countedAbs(double t, void* d) {
    ++static_cast<Counted*>(d)->evals;
    return std::sqrt(std::fabs(t - 0.3));
}

double countedStep(double t, void* d) {
    ++static_cast<Counted*>(d)->evals;
    return t < 1.0 / 3.0 ? 1e9 : -1e9;
}

// The speed of the ellipse a = 1e6, b = 1 as the length integral sees it.
double countedSpeed(double t, void* d) {
    ++static_cast<Counted*>(d)->evals;
    const double u = std::sin(t), v = 1e-6 * std::cos(t);
    return std::sqrt(u * u + v * v);
}

} // namespace

TEST(EllipseIntegral, RuleIsExactForDegreeNine) {
    Counted c;
    const double v = _kCalcIntegral(-1.5, 2.0, 1e-9, poly9, &c);
    EXPECT_NEAR(v, poly9Integral(-1.5, 2.0), 1e-12);
    // The whole interval, its two halves and the Gauss checks of the halves; no refinement.
    EXPECT_EQ(c.evals, 27 + 16);
}

TEST(EllipseIntegral, IntervalEdges) {
    Counted c;
    EXPECT_EQ(_kCalcIntegral(1.0, 1.0, 1e-6, poly9, &c), 0.0);
    EXPECT_NEAR(_kCalcIntegral(2.0, -1.5, 1e-9, poly9, &c), -poly9Integral(-1.5, 2.0), 1e-12);
    c.evals = 0;
    EXPECT_EQ(_kCalcIntegral(0.0, 1.0, 1e-6, nullptr, &c), -1.0);
    EXPECT_EQ(c.evals, 0);
}

TEST(EllipseIntegral, HostileIntegrandsAndToleranceZeroEnd) {
    // A kink at a point no sample hits, with tolerance 0: refinement stops at the depth guard
    // or the relative floor, and the result is still right.
    Counted c;
    const double exact = 2.0 / 3.0 * (std::pow(0.7, 1.5) + std::pow(0.3, 1.5));
    EXPECT_NEAR(_kCalcIntegral(0.0, 1.0, 0.0, countedAbs, &c), exact, 1e-9);
    EXPECT_LT(c.evals, 200000);
    // A jump of 2e9 that no tolerance can resolve.
    c.evals = 0;
    EXPECT_NEAR(_kCalcIntegral(0.0, 1.0, 1e-6, countedStep, &c), 1e9 / 3.0 - 2e9 / 3.0, 10.0);
    EXPECT_LT(c.evals, 200000);
    // A tolerance that is NaN is taken as the floor.
    c.evals = 0;
    EXPECT_NEAR(_kCalcIntegral(-1.5, 2.0, std::nan(""), poly9, &c), poly9Integral(-1.5, 2.0), 1e-12);
}

namespace {
double fastSine(double t, void*) {
    return std::sin(1e5 * t);
}
double nanAfterHalf(double t, void*) {
    return t > 0.5 ? std::nan("") : t;
}
} // namespace

TEST(EllipseIntegral, UnfinishedRefinementIsAFailure) {
    // 16,000 periods cannot be resolved within the rule cap: the result is no number, not a
    // value off by 600 times the integral.
    for (double tol : {0.0, 1e-12})
        EXPECT_TRUE(std::isnan(_kCalcIntegral(0.0, 1.0, tol, fastSine, nullptr))) << tol;
    EXPECT_TRUE(std::isnan(_kCalcIntegral(0.0, 1.0, 1e-6, nanAfterHalf, nullptr)));
    // Fewer periods converge as before.
    auto slower = [](double t, void*) { return std::sin(1e3 * t); };
    EXPECT_NEAR(_kCalcIntegral(0.0, 1.0, 1e-12, slower, nullptr), (1 - std::cos(1e3)) / 1e3, 1e-11);
}

namespace {
struct Wave {
    double k, phase;
};
double wave(double t, void* d) {
    const Wave& w = *static_cast<Wave*>(d);
    return std::sin(w.k * t + w.phase);
}
} // namespace

TEST(EllipseIntegral, AliasedSamplesAreNotTakenForConvergence) {
    // Samples of sin(1e5 t) on a dyadic grid agree by aliasing: the result is the integral
    // 1.9994e-05 within the tolerance, or NaN, never -0.000679.
    const double exact = (1 - std::cos(1e5)) / 1e5;
    for (double tol : {1e-3, 1e-4, 1e-6, 1e-8}) {
        const double v = _kCalcIntegral(0.0, 1.0, tol, fastSine, nullptr);
        EXPECT_TRUE(std::isnan(v) || std::fabs(v - exact) <= tol) << tol << " " << v;
    }
    // Waves of many frequencies and phases over intervals of several sizes.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> f(0, 1);
    int converged = 0;
    for (int i = 0; i < 200; ++i) {
        Wave w{std::pow(10.0, 1 + 5 * f(rng)), 2 * kPi * f(rng)};
        const double a = f(rng), b = a + std::pow(10.0, -3 + 4 * f(rng));
        const double tol = std::pow(10.0, -10 + 7 * f(rng));
        const double ex = (std::cos(w.k * a + w.phase) - std::cos(w.k * b + w.phase)) / w.k;
        const double v = _kCalcIntegral(a, b, tol, wave, &w);
        if (std::isnan(v)) continue;
        ++converged;
        EXPECT_LE(std::fabs(v - ex), tol + 1e-12 * (b - a)) << w.k << " [" << a << ", " << b << "] tol " << tol;
    }
    EXPECT_GT(converged, 150);
}

TEST(EllipseIntegral, FlatEllipseNeedsFewEvaluations) {
    // a = 1e6, b = 1: the speed has a corner of width 1e-6 at t = 0.
    Counted c;
    const double q = _kCalcIntegral(0.0, kPi / 2, 1e-6, countedSpeed, &c);
    EXPECT_NEAR(4e6 * q, 4000000.0000294037, 4.0);
    EXPECT_LT(c.evals, 20000);
}

TEST(EllipseLength, PerimetersMatchCompleteEllipticIntegrals) {
    // Perimeters by the arithmetic-geometric mean (computed outside the tests in 50-digit
    // arithmetic and checked against a 20000-point trapezoidal sum).
    struct Case {
        double a, b, perimeter;
    };
    const Case cases[] = {
        {1, 1, 6.283185307179586},
        {2, 1, 9.688448220547675},
        {10, 5, 48.44224110273838},
        {5, 2, 23.013112595664843},
        {1, 0.5, 4.844224110273838},
        {100, 1, 400.10983297226517},
        {0.001, 0.0002, 0.004202008907937801},
        {3, 7, 32.685666747877825},
        {1e6, 1, 4000000.0000294037},
        {1e6, 5e5, 4844224.110273838},
        {1, 1e-6, 4.000000000029404},
        {1000, 999, 6280.044107421532},
    };
    for (const Case& k : cases) {
        for (double phi : {0.0, 0.7, 4.0}) {
            CZlOval o(P(12, -7), k.a, k.b, phi);
            EXPECT_NEAR(o.ckCalLength() / k.perimeter, 1.0, 1e-6) << k.a << " " << k.b << " " << phi;
        }
        // The elliptic arc whose ends coincide exactly is the full ellipse.
        CZlEarc e;
        setEarc(e, P(1, 2), k.a, k.b, 0.3, 1.0, 1.0, 1);
        EXPECT_NEAR(e.ckCalLength() / k.perimeter, 1.0, 1e-6) << k.a << " " << k.b;
    }
    // A degenerate oval still has a length: twice its diameter.
    EXPECT_NEAR(CZlOval(P(0, 0), 3, 0, 0).ckCalLength(), 12.0, 1e-6);
}

TEST(EllipseLength, ArcsAddUpToTheFullEllipse) {
    const double a = 10, b = 4, phi = 0.9;
    const double full = CZlOval(P(5, 5), a, b, phi).ckCalLength();
    const double cuts[] = {0.3, 1.9, 2.2, 4.0, 0.3 + 2 * kPi};
    double sum = 0;
    for (int i = 0; i + 1 < 5; ++i) {
        CZlEarc e;
        setEarc(e, P(5, 5), a, b, phi, cuts[i], cuts[i + 1], 1);
        sum += e.ckCalLength();
        // Clockwise the other way round: the same piece.
        CZlEarc r;
        setEarc(r, P(5, 5), a, b, phi, cuts[i + 1], cuts[i], 0);
        EXPECT_NEAR(r.ckCalLength(), e.ckCalLength(), 1e-9);
    }
    EXPECT_NEAR(sum, full, 1e-6 * full);
    // A quarter of a circle-shaped elliptic arc.
    CZlEarc q;
    setEarc(q, P(0, 0), 2, 2, 0, 0, kPi / 2, 1);
    EXPECT_NEAR(q.ckCalLength(), kPi, 1e-9);
}
