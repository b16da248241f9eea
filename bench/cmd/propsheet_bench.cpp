// The circle modify page refreshed over a selection of 100,000 circles: every refresh refills
// the command's radius cache from the selection (forced) and loads the page's edit.
// BM_CurvePageRefresh. Goal: under 10 ms per refresh.

#include "bench/support/gui_bench_main.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/prop_pg_curve.h"
#include "cmd/pages/sel_curve_cache.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

namespace {

// A circle modify command over the drawing's selection.
class CircleOp : public CKOperate, public CKSelCurveCache {
public:
    explicit CircleOp(CZlBase* base) : CKSelCurveCache(base->thisEntGrp(), 3) {
        m_pBase = base;
        m_uState |= OPST_INITIALIZED;
    }
};

void BM_CurvePageRefresh(benchmark::State& state) {
    const int count = int(state.range(0));
    CZlBase db;
    CZlEntGrp* g = db.thisEntGrp();
    db.ckOnCmdBegin(1, 0, nullptr);
    for (int i = 0; i < count; ++i) g->ckInc(new CZlCirc({double(i % 1000), double(i / 1000)}, 0.25 + (i % 7) * 1e-7), 1, 0, nullptr);
    db.ckOnCmdEnd(1, nullptr);
    for (int i = 0; i < g->ckGetEntCn(); ++i) {
        CZlEnt* e = g->ckGetEntAt(i);
        e->_ckSelOn();
        g->_ckIncSelCnAr(e, i);
    }
    CircleOp op(&db);
    auto page = std::make_unique<CKPropPgTvCirc>();
    page->ckSetDocOpe(nullptr, &op);
    page->CreatePage(nullptr);
    for (auto _ : state) page->ckUpdatePage(0);
    state.counters["selected"] = double(g->ckGetSelCn());
    state.counters["refills"] = double(op.ckRefillCount());
    page.reset();
}
BENCHMARK(BM_CurvePageRefresh)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return tvbench::runGuiBenchmarks(argc, argv); }
