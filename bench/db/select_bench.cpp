// Picking by a point on a drawing of 200,000 lines, circles and arcs: the interactive pick
// and the nearest rule beside a floor that only walks the entities' cached boxes.
// Goal: under 10 ms per pick.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"
#include "db/select/pick_state.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kEnts = 200000;

CZlBase& drawing() {
    static std::unique_ptr<CZlBase> db = [] {
        _CKMVar::_ckInitConsts();
        auto d = std::make_unique<CZlBase>(1);
        _CZlEntAttr attr;
        attr.m_wLayer = 1;
        attr.m_byPen1 = 1;
        CZlEntGrp* g = d->thisEntGrpRoot();
        for (int i = 0; i < kEnts; ++i) {
            const double x = (i % 500) * 2.0, y = (i / 500) * 2.0;
            CZlEnt* e = nullptr;
            if (i % 3 == 0) {
                e = new CZlLine(attr, {x, y}, {x + 1.5, y + 0.7});
            } else if (i % 3 == 1) {
                auto* c = new CZlCirc({x + 0.5, y + 0.5}, 0.4);
                static_cast<_CZlEntAttr&>(*c) = attr;
                e = c;
            } else {
                auto* a = new CZlArc();
                static_cast<_CZlEntAttr&>(*a) = attr;
                a->vt[0] = {x + 1, y + 1};
                a->vt[1] = {x + 1.6, y + 1};
                a->vt[2] = {x + 1, y + 1.6};
                a->r = 0.6;
                a->dir = 1;
                e = a;
            }
            g->ckInc(e, 1, 0, nullptr);
        }
        return d;
    }();
    return *db;
}

// Pick points spread over the drawing, some on entities and some in gaps.
tagDVT2D pickPoint(int k) { return {double((k * 37) % 1000) + 0.25, double((k * 53) % 800) + 0.3}; }

void BM_FloorCachedBoxes(benchmark::State& state) {
    CZlEntGrp* g = drawing().thisEntGrpRoot();
    int k = 0;
    for (auto _ : state) {
        const tagDVT2D p = pickPoint(k++);
        int n = 0;
        CKDReg2D r;
        for (int i = 0; i < g->ckGetEntCn(); ++i) {
            g->ckGetEntAt(i)->ckGetReg2D(&r);
            n += r.kIsInSide(p, 0.1);
        }
        benchmark::DoNotOptimize(n);
    }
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
