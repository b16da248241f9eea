// Picking by a point on a drawing of 200,000 lines, circles and arcs: the interactive pick
// and the nearest rule beside a floor that only walks the entities' cached boxes.
// Goal: under 10 ms per pick.
// Selecting by a window, a crossing window (the window and its four edges as crossing
// segments) and a 12-point fence on 100,000 random lines, circles and arcs, beside a floor
// that walks the cached boxes once. Goal: each within 2 times the floor.

#include "mixed_drawing.h"

#include "db/select/pick_state.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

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

namespace {

constexpr int kRandomEnts = 100000;
constexpr double kSide = 1000.0;

// Lines, circles and arcs of random places and sizes (up to 20 mm) over a 1 m square.
CZlBase& randomDrawing() {
    static std::unique_ptr<CZlBase> db = [] {
        _CKMVar::_ckInitConsts();
        auto d = std::make_unique<CZlBase>(1);
        std::mt19937 rng(44);
        std::uniform_real_distribution<double> at(0.0, kSide), size(0.1, 20.0), ang(0.0, 6.283185307179586);
        _CZlEntAttr attr;
        attr.m_wLayer = 1;
        attr.m_byPen1 = 1;
        CZlEntGrp* g = d->thisEntGrpRoot();
        for (int i = 0; i < kRandomEnts; ++i) {
            const tagDVT2D c{at(rng), at(rng)};
            const double r = size(rng), a = ang(rng);
            CZlEnt* e = nullptr;
            if (i % 3 == 0) {
                e = new CZlLine(attr, c, {c.x + r * std::cos(a), c.y + r * std::sin(a)});
            } else if (i % 3 == 1) {
                auto* k = new CZlCirc(c, r / 2);
                static_cast<_CZlEntAttr&>(*k) = attr;
                e = k;
            } else {
                auto* k = new CZlArc();
                static_cast<_CZlEntAttr&>(*k) = attr;
                const double b = a + ang(rng) / 2 + 0.1;
                k->vt[0] = c;
                k->vt[1] = {c.x + r / 2 * std::cos(a), c.y + r / 2 * std::sin(a)};
                k->vt[2] = {c.x + r / 2 * std::cos(b), c.y + r / 2 * std::sin(b)};
                k->r = r / 2;
                k->dir = 1;
                e = k;
            }
            g->ckInc(e, 1, 0, nullptr);
        }
        return d;
    }();
    return *db;
}

// Windows of 2 % of the side (about 40 entities each), spread over the drawing.
CKDReg2D window(int k) {
    const double x = double((k * 37) % 980), y = double((k * 53) % 980);
    return CKDReg2D(x, y, x + 20.0, y + 20.0);
}

// A star of 12 points inside the window.
std::vector<tagDVT2D> fence(int k) {
    const CKDReg2D w = window(k);
    const tagDVT2D c{(w.vmin.x + w.vmax.x) / 2, (w.vmin.y + w.vmax.y) / 2};
    std::vector<tagDVT2D> pts;
    for (int i = 0; i < 12; ++i) {
        const double r = i % 2 ? 4.0 : 10.0, a = i * 6.283185307179586 / 12;
        pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return pts;
}

void BM_AreaFloorCachedBoxes(benchmark::State& state) {
    CZlEntGrp* g = randomDrawing().thisEntGrpRoot();
    int k = 0;
    for (auto _ : state) {
        const CKDReg2D w = window(k++);
        int n = 0;
        CKDReg2D r;
        for (int i = 0; i < g->ckGetEntCn(); ++i) {
            g->ckGetEntAt(i)->ckGetReg2D(&r);
            n += w.kIsInSide(&r, 0.0);
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_AreaFloorCachedBoxes)->Unit(benchmark::kMillisecond);

// Runs a selection per iteration on a fresh window and clears it again outside the timing.
template <class Sel>
void runArea(benchmark::State& state, Sel select) {
    CZlBase& db = randomDrawing();
    _kPreSelect(&db, 0.1, nullptr);
    CZlEntGrp* g = db.thisEntGrpRoot();
    int k = 0;
    long selected = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(select(g, k++));
        state.PauseTiming();
        selected += g->ckGetSelCn();
        g->ckExSelectAll(0, 0, 0, 0);
        state.ResumeTiming();
    }
    state.counters["selected"] = benchmark::Counter(double(selected), benchmark::Counter::kAvgIterations);
}

void BM_Window(benchmark::State& state) {
    runArea(state, [](CZlEntGrp* g, int k) {
        CKDReg2D w = window(k);
        return g->ckSelectRect(0, &w, 0, 0, 0, 0, 1, nullptr);
    });
}
BENCHMARK(BM_Window)->Unit(benchmark::kMillisecond);

void BM_CrossingWindow(benchmark::State& state) {
    runArea(state, [](CZlEntGrp* g, int k) {
        CKDReg2D w = window(k);
        int changed = g->ckSelectRect(0, &w, 0, 0, 0, 0, 1, nullptr);
        tagDVT2D c[4];
        w.kGetVt4(c);
        for (int e = 0; e < 4; ++e) {
            const tagDVT2D edge[2] = {c[e], c[(e + 1) % 4]};
            CKDReg2D region;
            changed |= g->ckSelectCross(0, edge, 0, 0, 0, 0, &region, nullptr);
        }
        return changed;
    });
}
BENCHMARK(BM_CrossingWindow)->Unit(benchmark::kMillisecond);

void BM_Fence12(benchmark::State& state) {
    runArea(state, [](CZlEntGrp* g, int k) {
        const std::vector<tagDVT2D> pts = fence(k);
        return g->_ckSelectPolygonVts(int(pts.size()), pts.data(), 0, nullptr, 0, 0, 0, 1, nullptr);
    });
}
BENCHMARK(BM_Fence12)->Unit(benchmark::kMillisecond);

} // namespace
