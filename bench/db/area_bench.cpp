// Area, centroid and second moments of an outline of 10,000 line pieces (a wavy ring 1 m
// across) with a round hole (target: under 50 ms), through the public operation (chain
// analysis included).

#include "db/geom/sub_grp.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kPieces = 10000;

void build(CZlSubGrp& g) {
    std::vector<tagDVT2D> ring;
    for (int i = 0; i < kPieces; ++i) {
        const double a = 2 * std::numbers::pi * i / kPieces;
        const double r = 500 + 20 * std::sin(40 * a);
        ring.push_back({r * std::cos(a), r * std::sin(a)});
    }
    for (int i = 0; i < kPieces; ++i) g.ckStackLine(USHORT(i), ring[size_t(i)], ring[size_t(i + 1) % ring.size()], 0);
    g.ckStackCircle(USHORT(kPieces), {0, 0}, 200, 0);
}

void BM_AreaOfOutline(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        CZlSubGrp g;
        build(g);
        state.ResumeTiming();
        double area = 0;
        tagDVT2D c, m;
        if (g.ckCalArea(area, c, m, nullptr) != 1) state.SkipWithError("no area");
        benchmark::DoNotOptimize(area);
        state.PauseTiming();
        g.ckEmpty();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AreaOfOutline)->Unit(benchmark::kMillisecond);

} // namespace
