// The automatic-dimension point search with every bit of both masks over a region holding
// 20,000 lines, circles and arcs (a third each) spread over 2,000 x 2,000 mm, beside a floor
// that walks the entities' boxes once. Goal: under 200 ms.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

constexpr int kEnts = 20000;
constexpr double kSide = 2000.0;

CZlBase& drawing() {
    static CZlBase* db = [] {
        _CKMVar::_ckInitConsts();
        auto* b = new CZlBase(1);
        CZlEntGrp* g = b->thisEntGrpRoot();
        std::mt19937 rng(160);
        std::uniform_real_distribution<double> pos(0, kSide), len(5, 40), rad(2, 15), ang(0, 6.283185307179586);
        for (int i = 0; i < kEnts; ++i) {
            const tagDVT2D p{pos(rng), pos(rng)};
            switch (i % 3) {
            case 0: {
                const double l = len(rng), t = ang(rng);
                g->ckInc(new CZlLine(_CZlEntAttr{}, p, {p.x + l * std::cos(t), p.y + l * std::sin(t)}), 1, 0,
                         nullptr);
                break;
            }
            case 1:
                g->ckInc(new CZlCirc(p, rad(rng)), 1, 0, nullptr);
                break;
            default: {
                auto* a = new CZlArc();
                const double r = rad(rng), a0 = ang(rng), a1 = a0 + 0.3 + ang(rng) / 2;
                a->vt[0] = p;
                a->vt[1] = {p.x + r * std::cos(a0), p.y + r * std::sin(a0)};
                a->vt[2] = {p.x + r * std::cos(a1), p.y + r * std::sin(a1)};
                a->r = r;
                a->dir = 1;
                g->ckInc(a, 1, 0, nullptr);
            }
            }
        }
        return b;
    }();
    return *db;
}

CKDReg2D wholeRegion() {
    CKDReg2D r;
    r.vmin = {-100, -100};
    r.vmax = {kSide + 100, kSide + 100};
    return r;
}

void BM_FloorBoxes(benchmark::State& state) {
    CZlEntGrp* g = drawing().thisEntGrpRoot();
    const CKDReg2D region = wholeRegion();
    for (auto _ : state) {
        int n = 0;
        for (int i = 0; i < g->ckGetEntCn(); ++i) {
            CKDReg2D r;
            r.kPreReg();
            g->ckGetEntAt(i)->coGetReg2D(&r, g);
            n += r.kIsOverlapEx(region);
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_FloorBoxes)->Unit(benchmark::kMillisecond);

void search(benchmark::State& state, int mask) {
    CZlEntGrp* g = drawing().thisEntGrpRoot();
    CKDReg2D region = wholeRegion();
    int n = 0;
    for (auto _ : state) {
        g->ckEmptyAutoDimVts();
        benchmark::DoNotOptimize(g->ckSelAutoDimVts(0, 1, mask, 0xF, 1, &region, 0, 0));
        g->ckGetAutoDimVts(&n);
    }
    state.counters["points"] = n;
}

// Every bit of both masks (radius mode and pairs included).
void BM_AutoDimAllBits(benchmark::State& state) { search(state, 0x1FF); }
BENCHMARK(BM_AutoDimAllBits)->Unit(benchmark::kMillisecond);

// Every point kind as single points, and every crossing kind.
void BM_AutoDimSinglePoints(benchmark::State& state) { search(state, 0x7F); }
BENCHMARK(BM_AutoDimSinglePoints)->Unit(benchmark::kMillisecond);

// A second search over the same region while the list holds the first one's points: its
// points are merged into the list (plain, removing and toggling). Beside it, BM_AutoDimAllBits
// is the search alone.
void merge(benchmark::State& state, int remove, int toggle) {
    CZlEntGrp* g = drawing().thisEntGrpRoot();
    CKDReg2D region = wholeRegion();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g->ckEmptyAutoDimVts();
        g->ckSelAutoDimVts(0, 1, 0x1FF, 0xF, 1, &region, 0, 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(g->ckSelAutoDimVts(remove, 1, 0x1FF, 0xF, 1, &region, toggle, 0));
        g->ckGetAutoDimVts(&n);
    }
    state.counters["points_after"] = n;
}
void BM_AutoDimSecondSearchAdds(benchmark::State& state) { merge(state, 0, 0); }
BENCHMARK(BM_AutoDimSecondSearchAdds)->Unit(benchmark::kMillisecond);
void BM_AutoDimSecondSearchRemoves(benchmark::State& state) { merge(state, 1, 0); }
BENCHMARK(BM_AutoDimSecondSearchRemoves)->Unit(benchmark::kMillisecond);
void BM_AutoDimSecondSearchToggles(benchmark::State& state) { merge(state, 0, 1); }
BENCHMARK(BM_AutoDimSecondSearchToggles)->Unit(benchmark::kMillisecond);

} // namespace
