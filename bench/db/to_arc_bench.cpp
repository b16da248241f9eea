// Curves to arcs: a 1,000-point free curve and a 64-span NURBS curve replaced by arcs and
// lines (target: each under 50 ms), beside a floor that only evaluates the free curve's
// cubics at eight points per step of the fit.

#include "db/geom/nurbs.h"
#include "db/geom/to_arc.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// 1,000 points 2 mm apart along a wave 60 mm high, moved at random by up to 1 mm.
std::vector<tagDVT2D> wave() {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> d(-0.5, 0.5);
    std::vector<tagDVT2D> pts;
    for (int i = 0; i < 1000; ++i)
        pts.push_back({2.0 * i + d(rng), 30.0 * std::sin(0.05 * i) + d(rng)});
    return pts;
}

void BM_FreeCurve1000Points(benchmark::State& state) {
    const std::vector<tagDVT2D> pts = wave();
    int pieces = 0;
    for (auto _ : state) {
        _CZlArcAr out;
        benchmark::DoNotOptimize(_kFitCurveToArcs(pts.data(), int(pts.size()), false, out));
        pieces = out.GetSize();
    }
    state.counters["pieces"] = pieces;
}

// The floor: the cubic of every segment evaluated at 8 points per step of 0.05.
void BM_FloorEvaluateCubics(benchmark::State& state) {
    const std::vector<tagDVT2D> pts = wave();
    for (auto _ : state) {
        double acc = 0;
        for (size_t k = 1; k + 2 < pts.size(); ++k) {
            const tagDVT2D T0{(pts[k + 1].x - pts[k - 1].x) / 2, (pts[k + 1].y - pts[k - 1].y) / 2};
            const tagDVT2D T1{(pts[k + 2].x - pts[k].x) / 2, (pts[k + 2].y - pts[k].y) / 2};
            for (int i = 0; i <= 160; ++i) {
                const double t = i / 160.0, t2 = t * t, t3 = t2 * t;
                const double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2,
                             h11 = t3 - t2;
                acc += h00 * pts[k].x + h10 * T0.x + h01 * pts[k + 1].x + h11 * T1.x;
                acc += h00 * pts[k].y + h10 * T0.y + h01 * pts[k + 1].y + h11 * T1.y;
            }
        }
        benchmark::DoNotOptimize(acc);
    }
}

void BM_Nurbs64Spans(benchmark::State& state) {
    // A clamped cubic wave of 64 spans across 100 x 100 mm, as the NURBS benchmarks use.
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> dy(-0.025, 0.025);
    const int spans = 64, n = spans + 3;
    std::vector<tagDVT2D> ctrl(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double f = double(i) / (n - 1);
        ctrl[size_t(i)] = {100 * f, 100 * (0.5 + 0.4 * std::sin(16 * M_PI * f) + dy(rng))};
    }
    std::vector<double> knots(4, 0.0);
    for (int i = 1; i < spans; ++i)
        knots.push_back(double(i));
    knots.insert(knots.end(), 4, double(spans));
    _CZlNurbs c;
    c.ckSetCurve(3, n, ctrl.data(), nullptr, int(knots.size()), knots.data());
    int pieces = 0;
    for (auto _ : state) {
        _CZlArcAr out;
        benchmark::DoNotOptimize(c._ckNurbs2Arc(out));
        pieces = out.GetSize();
    }
    state.counters["pieces"] = pieces;
}

} // namespace

BENCHMARK(BM_FreeCurve1000Points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorEvaluateCubics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nurbs64Spans)->Unit(benchmark::kMillisecond);
