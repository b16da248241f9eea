// Inside tests of composite curves: 10,000 points against a star-shaped outline of 10,000
// line pieces (target: under 200 ms for all points). BM_InsideMany asks for all points at
// once (one scan table, its window moved down over the points sorted by height);
// BM_InsideEach asks point by point (every chain crossed for each point), for comparison.

#include "db/geom/sub_grp.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int kPieces = 10000;
constexpr int kPoints = 10000;

struct Scene {
    CZlSubGrp outline;
    std::vector<int32_t> counts;
    std::vector<tagDVT2D> points;

    Scene() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> rad(80, 100);
        std::vector<tagDVT2D> ring;
        for (int i = 0; i < kPieces; ++i) {
            const double a = 2 * std::numbers::pi * i / kPieces;
            const double r = rad(rng);
            ring.push_back({r * std::cos(a), r * std::sin(a)});
        }
        for (int i = 0; i < kPieces; ++i) outline.ckStackLine(USHORT(i), ring[size_t(i)], ring[size_t(i + 1) % ring.size()], 0);
        counts.push_back(kPieces);
        // Every point inside, so that no test stops early.
        std::uniform_real_distribution<double> in(-55, 55);
        for (int i = 0; i < kPoints; ++i) points.push_back({in(rng), in(rng)});
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_InsideMany(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        const int r = s.outline._ckIsInSide(kPoints, s.points.data(), 1, s.counts.data(), 1.0);
        if (r != 1) state.SkipWithError("a point inside was reported outside");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_InsideMany)->Unit(benchmark::kMillisecond);

void BM_InsideEach(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        int in = 0;
        for (const tagDVT2D& p : s.points) in += s.outline._ckIsInSide(p, 1, s.counts.data(), 1.0);
        if (in != kPoints) state.SkipWithError("a point inside was reported outside");
        benchmark::DoNotOptimize(in);
    }
}
BENCHMARK(BM_InsideEach)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
