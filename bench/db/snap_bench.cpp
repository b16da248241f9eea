// One automatic snap at a cursor position on a drawing of 200,000 lines, circles and arcs,
// beside a floor that only walks the entities' cached boxes.
// Goal: median under 10 ms per snap.

#include "mixed_drawing.h"

#include "db/select/nav_state.h"
#include "db/select/pick_state.h"

#include <benchmark/benchmark.h>

namespace {

using namespace benchdb;

void BM_FloorCachedBoxes(benchmark::State& state) {
    CZlEntGrp* g = mixedDrawing().thisEntGrpRoot();
    int k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(floorCachedBoxes(g, mixedPoint(k++)));
}
BENCHMARK(BM_FloorCachedBoxes)->Unit(benchmark::kMillisecond);

void BM_AutomaticSnap(benchmark::State& state) {
    CZlBase& db = mixedDrawing();
    _kPreSelect(&db, 0.1, nullptr);
    _CKMVar::sm_bAutoExExist = 1;
    _CKMVar::sm_bAutoExMiddle = 1;
    CZlEntGrp* g = db.thisEntGrpRoot();
    _CZtNavi nav;
    int k = 0;
    for (auto _ : state) {
        const tagDVT2D p = mixedPoint(k++);
        tagDVT2D out;
        benchmark::DoNotOptimize(g->ckSnapNavPoint(1, &p, &out, nav, 1));
    }
}
BENCHMARK(BM_AutomaticSnap)->Unit(benchmark::kMillisecond);

} // namespace
