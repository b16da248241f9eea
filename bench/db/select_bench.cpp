// Picking by a point on a drawing of 200,000 lines, circles and arcs: the interactive pick
// and the nearest rule beside a floor that only walks the entities' cached boxes.
// Goal: under 10 ms per pick.

#include "mixed_drawing.h"

#include "db/select/pick_state.h"

#include <benchmark/benchmark.h>

namespace {

using namespace benchdb;

CZlBase& drawing() { return mixedDrawing(); }
tagDVT2D pickPoint(int k) { return mixedPoint(k); }

void BM_FloorCachedBoxes(benchmark::State& state) {
    CZlEntGrp* g = drawing().thisEntGrpRoot();
    int k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(floorCachedBoxes(g, pickPoint(k++)));
}
BENCHMARK(BM_FloorCachedBoxes)->Unit(benchmark::kMillisecond);

// Runs pick on the group at a new pick point per iteration, with the pick state installed.
template <class Pick>
void runPicks(benchmark::State& state, Pick pick) {
    CZlBase& db = drawing();
    _kPreSelect(&db, 0.1, nullptr);
    CZlEntGrp* g = db.thisEntGrpRoot();
    int k = 0;
    for (auto _ : state) {
        const tagDVT2D p = pickPoint(k++);
        benchmark::DoNotOptimize(pick(g, p));
    }
}

void BM_NearestRule(benchmark::State& state) {
    runPicks(state, [](CZlEntGrp* g, const tagDVT2D& p) {
        int idx = -1;
        return g->_ckSelObj(&p, nullptr, &idx, 1, 0, nullptr, nullptr, nullptr, nullptr, 1);
    });
}
BENCHMARK(BM_NearestRule)->Unit(benchmark::kMillisecond);

void BM_InteractivePick(benchmark::State& state) {
    runPicks(state, [](CZlEntGrp* g, const tagDVT2D& p) {
        CZlEnt* e = nullptr;
        int idx = -1;
        return g->ckSelectObj(0, &p, nullptr, &e, &idx, 0, 1, 0, 0, 1, nullptr, nullptr);
    });
}
BENCHMARK(BM_InteractivePick)->Unit(benchmark::kMillisecond);

} // namespace
