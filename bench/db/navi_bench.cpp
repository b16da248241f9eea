// The navigation guides of one pointer move on the drawing of the snap benchmark (200,000
// lines, circles and arcs) with the whole drawing in view: the automatic snap, then every guide
// (horizontal and vertical, same X and Y, the angle pitch, line extensions) from a base point
// near the cursor, with and without the navigation limit. The floor that only walks the
// entities' cached boxes is bench_db_snap's. Goal: the guides under 10 ms per move ("p50_ms").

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

// Per iteration one move: the snap, then the guides; the median and the 90th percentile of the
// guides alone and of the whole move go to the counters. With afterNothing the guides start as
// after a snap that found nothing (at the cursor), so that every guide search runs.
void runMoves(benchmark::State& state, int limit, bool afterNothing) {
    CZlBase& db = mixedDrawing();
    CKDC dc;
    dc.m_regClient = CKDReg2D(-10, -10, 1010, 810);
    _kPreSelect(&db, 8.0 / (1280.0 / 1020.0), &dc);
    const int saved[] = {_CKMVar::sm_bNavi, _CKMVar::sm_bNaviLimit, _CKMVar::sm_bSnapCrsEx};
    _CKMVar::sm_bAutoExExist = 1;
    _CKMVar::sm_bAutoExMiddle = 1;
    _CKMVar::sm_bNavi = 1;
    _CKMVar::sm_bSnapCrsEx = 1;
    _CKMVar::sm_bNaviLimit = limit;
    CZlEntGrp* g = db.thisEntGrpRoot();
    _CZtNavi nav;
    nav.m_bDual = 1;
    int k = 0;
    std::vector<double> guides, moves;
    long found = 0;
    for (auto _ : state) {
        const tagDVT2D c = mixedPoint(k++);
        // Every other move the base lies off the cursor's row, so that no horizontal guide
        // cuts the other searches short.
        const tagDVT2D base{c.x - 40.3, c.y + ((k % 2) ? 0.2 * (k % 7) : -23.7)};
        tagDVT2D q;
        const auto t0 = std::chrono::steady_clock::now();
        nav.m_uGuide = 0;
        nav.m_iSnapKind = g->ckSnapNavPoint(1, &c, &q, nav, 1);
        if (afterNothing) {
            nav.m_iSnapKind = 0;
            q = c;
        }
        const auto t1 = std::chrono::steady_clock::now();
        const UINT f = g->czNaviDir(0x3F0, &base, c, q, nav);
        const auto t2 = std::chrono::steady_clock::now();
        found += f ? 1 : 0;
        benchmark::DoNotOptimize(q);
        guides.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        moves.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
    }
    for (auto* v : {&guides, &moves}) std::sort(v->begin(), v->end());
    if (!guides.empty()) {
        state.counters["p50_ms"] = guides[guides.size() / 2];
        state.counters["p90_ms"] = guides[guides.size() * 9 / 10];
        state.counters["move_p50_ms"] = moves[moves.size() / 2];
        state.counters["guided"] = double(found) / double(guides.size());
    }
    _CKMVar::sm_bNavi = saved[0];
    _CKMVar::sm_bNaviLimit = saved[1];
    _CKMVar::sm_bSnapCrsEx = saved[2];
    _kPreSelect(&db, 0.1, nullptr);
}

// As the operations run it: most moves on this dense drawing snap to a point and seek no guide.
void BM_GuidesAfterTheSnap(benchmark::State& state) { runMoves(state, 0, false); }
BENCHMARK(BM_GuidesAfterTheSnap)->Unit(benchmark::kMillisecond)->Iterations(200);

// Every guide sought at every move, without and with the navigation limit.
void BM_GuidesWholeDrawingInView(benchmark::State& state) { runMoves(state, 0, true); }
BENCHMARK(BM_GuidesWholeDrawingInView)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_GuidesWithTheLimit(benchmark::State& state) { runMoves(state, 1, true); }
BENCHMARK(BM_GuidesWithTheLimit)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
