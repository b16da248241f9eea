// One clip of 10,000 lines by a closed loop in the erase mode of the clip command (which
// clears the plain selection before the boundary is picked): the lines cross a square loop
// track, the clip cuts each of them, leaves the pieces inside selected, and these are erased
// with it as one undo step; 20,000 pieces outside remain. Goal: under 500 ms.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"
#include "db/geom/ptrk_grp.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kClipLines = 10000;

void BM_ClipErase10kByLoop(benchmark::State& state) {
    _CKMVar::_ckInitConsts();
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<CZlBase>(1);
        CZlEntGrp* g = db->thisEntGrpRoot();
        for (int i = 0; i < kClipLines; ++i) {
            const double y = 0.05 + i * 0.1;
            g->ckInc(new CZlLine(_CZlEntAttr{}, {-100, y}, {1100, y}), 1, 0, nullptr);
        }
        g->ckSetPtrkGrpLoop(new CZlPtrkGrp(db.get()));
        const tagDVT2D square[5] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
        g->thisPtrkGrpLoop()->ckIncLoop(5, square, nullptr, 1);
        state.ResumeTiming();
        const int cut = g->ckCmdClip(1, 0, 1, 0, 0);
        const int erased = g->ckGetSelCn() > 0 ? g->ckCmdDel(nullptr, 0, nullptr, 1) : 0;
        state.PauseTiming();
        if (!cut || !erased) state.SkipWithError("the clip cut or erased nothing");
        state.counters["entities_after"] = double(g->ckGetEntCn());
        db.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_ClipErase10kByLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
