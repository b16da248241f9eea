// Entity group with a million lines: adding them, then the extent and counter queries.
// Goals: the adds under 0.5 s, each query under 50 ms.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kLines = 1000000;

// n lines on a 1000 x 1000 grid, every tenth a construction line and every hundredth selected.
std::vector<CZlEnt*> makeLines(int n) {
    std::vector<CZlEnt*> lines;
    lines.reserve(size_t(n));
    _CZlEntAttr attr;
    attr.m_wLayer = 1;
    attr.m_byPen1 = 1;
    for (int i = 0; i < n; ++i) {
        const double x = i % 1000, y = i / 1000;
        attr.m_wFlag = WORD((i % 10 == 0 ? _CZlEntAttr::CLINE : 0) | (i % 100 == 1 ? _CZlEntAttr::SELECTED : 0));
        lines.push_back(new CZlLine(attr, {x, y}, {x + 0.5, y + 0.7}));
    }
    return lines;
}

// The root group of a drawing (no printer is asked) holding a million lines, built once.
CZlEntGrp& filledGroup() {
    static std::unique_ptr<CZlBase> db = [] {
        auto d = std::make_unique<CZlBase>(1);
        for (CZlEnt* e : makeLines(kLines)) d->thisEntGrpRoot()->ckInc(e, 1, 0, nullptr);
        return d;
    }();
    return *db->thisEntGrpRoot();
}

void BM_AddMillionLines(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<CZlBase>(1);
        CZlEntGrp* grp = db->thisEntGrpRoot();
        std::vector<CZlEnt*> lines = makeLines(kLines);
        state.ResumeTiming();
        for (CZlEnt* e : lines) grp->ckInc(e, 1, 0, nullptr);
        benchmark::DoNotOptimize(grp->ckGetEntCn());
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_AddMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExtentRecompute(benchmark::State& state) {
    CZlEntGrp& g = filledGroup();
    CKDReg2D r;
    for (auto _ : state) benchmark::DoNotOptimize(g.ckReGetReg2D(&r, 1));
}
BENCHMARK(BM_ExtentRecompute)->Unit(benchmark::kMillisecond);

void BM_ExtentZoomAll(benchmark::State& state) {
    CZlEntGrp& g = filledGroup();
    CKDReg2D r;
    for (auto _ : state) benchmark::DoNotOptimize(g.ckGetReg2D_ZoomAll(&r, 1));
}
BENCHMARK(BM_ExtentZoomAll)->Unit(benchmark::kMillisecond);

void BM_ExtentPrint(benchmark::State& state) {
    CZlEntGrp& g = filledGroup();
    CKDReg2D r;
    for (auto _ : state) benchmark::DoNotOptimize(g.ckGetReg2D_Print(&r));
}
BENCHMARK(BM_ExtentPrint)->Unit(benchmark::kMillisecond);

void BM_CounterRebuild(benchmark::State& state) {
    CZlEntGrp& g = filledGroup();
    for (auto _ : state) {
        g.ckReBuildGrpCnAr(1);
        benchmark::DoNotOptimize(g.ckGetSelCn());
    }
}
BENCHMARK(BM_CounterRebuild)->Unit(benchmark::kMillisecond);

void BM_SelectionExtent(benchmark::State& state) {
    CZlEntGrp& g = filledGroup();
    CKDReg2D r;
    for (auto _ : state) benchmark::DoNotOptimize(g.ckGetReg2D_Sel(&r, 1));
}
BENCHMARK(BM_SelectionExtent)->Unit(benchmark::kMillisecond);

} // namespace
