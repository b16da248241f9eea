// Hatching of fills over a star-shaped closed outline of 1,000 line pieces, 1 m wide: single
// hatching at a pitch of 1 mm (target under 20 ms) and light concrete (target under 100 ms).
// The strokes go to a surface without a device (computed, not painted), once also gathered as
// sub-lines for comparison.

#include "db/core/fill.h"
#include "db/draw/kdc.h"
#include "db/geom/mvar.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int kPieces = 1000;

CZlFill* makeFill(int type, std::vector<double> values) {
    _CKMVar::_ckInitConsts();
    auto* f = new CZlFill;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> rad(450, 500);
    std::vector<tagDVT2D> ring;
    for (int i = 0; i < kPieces; ++i) {
        const double a = 2 * std::numbers::pi * i / kPieces;
        const double r = rad(rng);
        ring.push_back({r * std::cos(a), r * std::sin(a)});
    }
    for (int i = 0; i < kPieces; ++i)
        f->theSubGrp().ckStackLine(USHORT(i), ring[size_t(i)], ring[size_t(i + 1) % ring.size()], 0);
    f->ckSetPattern(type, values.data(), int(values.size()));
    f->ckCalReg2D(nullptr, nullptr);
    return f;
}

void hatch(benchmark::State& state, int type, std::vector<double> values) {
    CZlFill* f = makeFill(type, std::move(values));
    CKDC dc;
    f->ckDraw(&dc); // the chains are analysed once, at the first drawing
    for (auto _ : state) benchmark::DoNotOptimize(f->ckDraw(&dc));
    f->ckDel();
}

void BM_HatchSingle1mm(benchmark::State& state) { hatch(state, 1, {0.3, 1.0}); }
BENCHMARK(BM_HatchSingle1mm)->Unit(benchmark::kMillisecond);

void BM_HatchLightConcrete(benchmark::State& state) { hatch(state, 6, {}); }
BENCHMARK(BM_HatchLightConcrete)->Unit(benchmark::kMillisecond);

void BM_HatchSingle1mmCollected(benchmark::State& state) {
    CZlFill* f = makeFill(1, {0.3, 1.0});
    CKDC dc;
    f->ckDraw(&dc);
    for (auto _ : state) {
        CZlSubGrp out;
        f->ckMakeDrawPtn2ZlSubGrp(&dc, &out);
        benchmark::DoNotOptimize(out.ckGetCn());
    }
    f->ckDel();
}
BENCHMARK(BM_HatchSingle1mmCollected)->Unit(benchmark::kMillisecond);

} // namespace
