// The automatic loop search on a grid of 61 x 61 lines (60 x 60 cells of 10 mm) with 500
// random arcs over it: a pick in a middle cell, and a pick outside every area (left of the
// grid, where every ray crossing is tried and fails), beside a floor that walks the entities'
// boxes once. Goals: the cell pick under 20 ms, the outside pick under 500 ms.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"
#include "db/geom/ptrk_grp.h"
#include "db/select/pick_state.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

constexpr int kLines = 61;
constexpr double kCell = 10.0;

CZlBase* makeGrid(bool framed, bool joined = false) {
    {
        _CKMVar::_ckInitConsts();
        auto* b = new CZlBase(1);
        CZlEntGrp* g = b->thisEntGrpRoot();
        const double len = (kLines - 1) * kCell;
        for (int i = 0; i < kLines; ++i) {
            g->ckInc(new CZlLine(_CZlEntAttr{}, {i * kCell, 0}, {i * kCell, len}), 1, 0, nullptr);
            g->ckInc(new CZlLine(_CZlEntAttr{}, {0, i * kCell}, {len, i * kCell}), 1, 0, nullptr);
        }
        std::mt19937 rng(500);
        std::uniform_real_distribution<double> pos(0, len), rad(2, 25), ang(0, 6.283185307179586);
        for (int k = 0; k < 500; ++k) {
            auto* a = new CZlArc();
            const tagDVT2D c{pos(rng), pos(rng)};
            const double r = rad(rng), a0 = ang(rng), a1 = a0 + 0.5 + ang(rng) / 2;
            a->vt[0] = c;
            a->vt[1] = {c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
            a->vt[2] = {c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
            a->r = r;
            a->dir = 1;
            g->ckInc(a, 1, 0, nullptr);
        }
        if (framed) {
            // An open frame left of, above and below the grid: no loop, yet every ray from a
            // point between it and the grid meets something.
            g->ckInc(new CZlLine(_CZlEntAttr{}, {-50, -50}, {-50, len + 50}), 1, 0, nullptr);
            g->ckInc(new CZlLine(_CZlEntAttr{}, {-50, len + 50}, {len + 100, len + 50}), 1, 0, nullptr);
            g->ckInc(new CZlLine(_CZlEntAttr{}, {-50, -50}, {len + 100, -50}), 1, 0, nullptr);
        }
        if (joined) g->ckInc(new CZlLine(_CZlEntAttr{}, {-50, 300.2}, {0, 300.2}), 1, 0, nullptr);
        return b;
    }
}

CZlBase& gridDrawing() {
    static CZlBase* db = makeGrid(false);
    return *db;
}

CZlBase& framedDrawing() {
    static CZlBase* db = makeGrid(true);
    return *db;
}

CZlBase& joinedDrawing() {
    static CZlBase* db = makeGrid(true, true);
    return *db;
}

void BM_FloorBoxes(benchmark::State& state) {
    CZlEntGrp* g = gridDrawing().thisEntGrpRoot();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < g->ckGetEntCn(); ++i) {
            CKDReg2D r;
            g->ckGetEntAt(i)->coGetReg2D(&r, g);
            sum += r.vmax.x;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FloorBoxes)->Unit(benchmark::kMillisecond);

void runPick(benchmark::State& state, tagDVT2D p, int want, CZlBase& db = gridDrawing()) {
    _kPreSelect(&db, 0.1, nullptr);
    CZlEntGrp* g = db.thisEntGrpRoot();
    CZlPtrkGrp loops(&db);
    int got = 0;
    for (auto _ : state) {
        loops.ckEmpty();
        CKDReg2D reg;
        got = g->ckSelLoopAuto(0, &p, &loops, &reg, 0, 0, 0, 0);
        benchmark::DoNotOptimize(got);
    }
    if (got != want) state.SkipWithError("unexpected search result");
    state.counters["tracks"] = loops.ckGetCn();
}

void BM_PickMiddleCell(benchmark::State& state) { runPick(state, {301.3, 304.7}, 1); }
BENCHMARK(BM_PickMiddleCell)->Unit(benchmark::kMillisecond);

// Far left of the grid: nothing reaches the point from its left, no loop can hold it.
void BM_PickOutside(benchmark::State& state) { runPick(state, {-40, 300.5}, 0); }
BENCHMARK(BM_PickOutside)->Unit(benchmark::kMillisecond);

// Between an open frame and the grid: outside every area, though every ray from the point meets
// something.
void BM_PickOutsideFramed(benchmark::State& state) { runPick(state, {-20, 300.5}, 0, framedDrawing()); }
BENCHMARK(BM_PickOutsideFramed)->Unit(benchmark::kMillisecond);

} // namespace

// The frame joined to the grid by a line 0.3 below the point: still outside every area, but now
// one linked set surrounds it, and a search from any ray crossing walks the whole grid.
void BM_PickOutsideJoined(benchmark::State& state) { runPick(state, {-20, 300.5}, 0, joinedDrawing()); }
BENCHMARK(BM_PickOutsideJoined)->Unit(benchmark::kMillisecond);
