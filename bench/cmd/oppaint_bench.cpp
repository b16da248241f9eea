// The paint command's automatic loop pick (loop method 0) in a drawing of 100,000 entities on a
// 1920 x 1080 view, as a click gives it to the command's step:
// - BM_LoopPickRandomMesh100k: 100,000 random lines (1 to 80 mm) on an A0 sheet; the click
//   lies in a cell of the mesh near the sheet's centre.
// - BM_LoopPickSquares100k: 25,000 separate squares (100,000 lines) in a grid; the click lies
//   inside one square near the centre.
// Each iteration picks the loop and then empties the loop tracks. Goal: median under 200 ms.
// - BM_LoopPickFloor100k: the floor, taking the extent of each of the mesh's 100,000 lines once
//   (what any pick that looks at every entity pays).
// Each reports median_ms and p95_ms beside the mean and the loops found.

#include "bench/cmd/view_bench.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/ops/draw/op_in_paint.h"
#include "db/core/base.h"
#include "db/geom/reg2d.h"

#include <vector>

namespace {

using viewbench::timed;

struct PaintDrawing : viewbench::LineDrawing {
    CKOpInPaint* op = nullptr;
    explicit PaintDrawing(int lines) : LineDrawing(lines) {}
    void startPaint() {
        op = new CKOpInPaint;
        op->ckInitialize(doc.get(), doc.get(), doc->ckGetDBase(), int(ID_HATCH_PAINT), 4, 0);
        delete doc->m_pOperate;
        doc->m_pOperate = op;
        op->m_pView = view.get();
    }
    ~PaintDrawing() override {
        delete doc->m_pOperate;
        doc->m_pOperate = nullptr;
    }
};

void runPick(benchmark::State& state, PaintDrawing& d, const tagDVT2D& at) {
    _CKMVar::sm_iPmode = 0;
    d.startPaint();
    CZlEntGrp* grp = d.doc->thisEntGrp();
    int found = 0;
    timed(state, [&] {
        d.op->m_vtInput = at;
        d.op->ckOnStep();
        found = grp->ckExGetSelCnLoop();
        grp->ckExSelectAll(0, 0, 0, 0);
    });
    if (found == 0) state.SkipWithError("the click found no loop");
    state.counters["loops"] = found;
    state.counters["entities"] = grp->ckGetEntCn();
}

void BM_LoopPickRandomMesh100k(benchmark::State& state) {
    PaintDrawing d(100000);
    runPick(state, d, {viewbench::kSheetW / 2, viewbench::kSheetH / 2});
}
BENCHMARK(BM_LoopPickRandomMesh100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LoopPickFloor100k(benchmark::State& state) {
    PaintDrawing d(100000);
    CZlEntGrp* grp = d.doc->thisEntGrp();
    std::vector<CKDReg2D> regs;
    CKDReg2D all;
    timed(state, [&] {
        const int n = grp->ckGetEntCn();
        regs.assign(size_t(n), CKDReg2D{});
        all.kPreReg();
        for (int i = 0; i < n; ++i) {
            CZlEnt* e = grp->ckGetEntAt(i);
            regs[size_t(i)].kPreReg();
            if (e && e->coGetReg2D(&regs[size_t(i)], grp)) all.kExpand(regs[size_t(i)]);
        }
        benchmark::DoNotOptimize(all);
    });
    state.counters["entities"] = grp->ckGetEntCn();
}
BENCHMARK(BM_LoopPickFloor100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LoopPickSquares100k(benchmark::State& state) {
    PaintDrawing d(0);
    // 200 x 125 squares of 4 mm at a pitch of 5.9 mm over the sheet.
    CZlEntGrp* g = d.doc->thisEntGrpRoot();
    const _CZlEntAttr attr = viewbench::benchAttr();
    for (int i = 0; i < 200; ++i)
        for (int j = 0; j < 125; ++j) {
            const double x = 5 + i * 5.9, y = 5 + j * 6.6;
            const tagDVT2D c[4] = {{x, y}, {x + 4, y}, {x + 4, y + 4}, {x, y + 4}};
            for (int k = 0; k < 4; ++k) g->ckInc(new CZlLine(attr, c[k], c[(k + 1) % 4]), 1, 0, nullptr);
        }
    runPick(state, d, {5 + 100 * 5.9 + 2, 5 + 62 * 6.6 + 2});
}
BENCHMARK(BM_LoopPickSquares100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) { return viewbench::runBenchmarks(argc, argv); }
