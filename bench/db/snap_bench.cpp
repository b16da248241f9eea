// One automatic snap at a cursor position on a drawing of 200,000 lines, circles and arcs,
// beside a floor that only walks the entities' cached boxes: with the pick tolerance of a
// close view (0.1 mm); with the whole drawing in view (8 pixels of a 1280-pixel-wide view of
// the drawing, about 6.4 mm); and with the whole view searched (the region switch off).
// Goal: 90 % of the snaps under 10 ms ("p90_ms").

#include "mixed_drawing.h"

#include "db/draw/kdc.h"
#include "db/select/nav_state.h"
#include "db/select/pick_state.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace benchdb;

void BM_FloorCachedBoxes(benchmark::State& state) {
    CZlEntGrp* g = mixedDrawing().thisEntGrpRoot();
    int k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(floorCachedBoxes(g, mixedPoint(k++)));
}
BENCHMARK(BM_FloorCachedBoxes)->Unit(benchmark::kMillisecond);

// Snaps at a new cursor position per iteration; the median and the 90th percentile of the
// single snaps go to the counters.
void runSnaps(benchmark::State& state, double tolr, CKDC* dc) {
    CZlBase& db = mixedDrawing();
    _kPreSelect(&db, tolr, dc);
    _CKMVar::sm_bAutoExExist = 1;
    _CKMVar::sm_bAutoExMiddle = 1;
    CZlEntGrp* g = db.thisEntGrpRoot();
    _CZtNavi nav;
    int k = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        const tagDVT2D p = mixedPoint(k++);
        tagDVT2D out;
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(g->ckSnapNavPoint(1, &p, &out, nav, 1));
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["p50_ms"] = ms[ms.size() / 2];
        state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    }
    _kPreSelect(&db, 0.1, nullptr);
}

// The view of the whole drawing (1020 mm wide on 1280 pixels).
void runWholeView(benchmark::State& state) {
    CKDC dc;
    dc.m_regClient = CKDReg2D(-10, -10, 1010, 810);
    runSnaps(state, 8.0 / (1280.0 / 1020.0), &dc);
}

void BM_AutomaticSnap(benchmark::State& state) { runSnaps(state, 0.1, nullptr); }
BENCHMARK(BM_AutomaticSnap)->Unit(benchmark::kMillisecond);

void BM_AutomaticSnapWholeDrawingInView(benchmark::State& state) { runWholeView(state); }
BENCHMARK(BM_AutomaticSnapWholeDrawingInView)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_AutomaticSnapWholeViewSearched(benchmark::State& state) {
    _CKMVar::sm_bPmodeRegSw = 0;
    runWholeView(state);
    _CKMVar::sm_bPmodeRegSw = 1;
}
BENCHMARK(BM_AutomaticSnapWholeViewSearched)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
