// Pointer moves of the length dimension command (1241) on a 1920 x 1080 view of a drawing of
// 100,000 random lines, while a continued run waits at its confirmation step: the work
// dimension recomputed, the old and new overlay regions and the overlay repaint. Goal: median
// under 5 ms per move. Reports median_ms and p95_ms beside the mean.

#include "bench/cmd/view_bench.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/dim/op_dim_ln.h"
#include "db/core/base.h"
#include "db/draw/kdc.h"
#include "db/geom/mvar.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using viewbench::timed;
constexpr int kLines = 100000;

struct Drawing : viewbench::LineDrawing {
    CKOpDimLn* op = nullptr;
    std::vector<CPoint> path;

    Drawing() : LineDrawing(kLines) {
        _CKMVar::sm_iPmode = 0;
        op = new CKOpDimLn(1);
        op->ckInitialize(doc.get(), doc.get(), doc->ckGetDBase(), 1241, 10, 0);
        delete doc->m_pOperate;
        doc->m_pOperate = op;
        op->m_pView = view.get();
        // A first dimension and the next second point: the run waits for confirmation.
        for (CPoint p : {CPoint(600, 500), CPoint(800, 500), CPoint(700, 400), CPoint(1000, 500)}) click(p);
        path = viewbench::wanderingPath();
    }
    ~Drawing() override {
        delete doc->m_pOperate;
        doc->m_pOperate = nullptr;
    }
    void click(CPoint p) {
        view->theKDC().kDCtoMM(p, op->m_vtInput);
        op->m_vtMouse = op->m_vtInput;
        op->ckOnLPoint(0);
    }
};

Drawing& drawing() {
    static std::unique_ptr<Drawing> d;
    if (!d) d = std::make_unique<Drawing>();
    return *d;
}

void BM_DimRunConfirmMove(benchmark::State& state) {
    Drawing& d = drawing();
    size_t i = 0;
    timed(state, [&] {
        const CPoint p = d.path[i++ % d.path.size()];
        d.doc->ckOnMouseMove(0, p.x, p.y, d.view.get());
        d.view->UpdateWindow();
    });
    state.counters["step"] = d.op->ckGetPoint();
    state.counters["dims"] = d.op->ckGetChainCount();
}
BENCHMARK(BM_DimRunConfirmMove)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

} // namespace

int main(int argc, char** argv) { return viewbench::runBenchmarks(argc, argv); }
