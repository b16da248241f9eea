// The move command (1051) on a 1920 x 1080 view of 5,000 lines and 5,000 arcs, all selected,
// its base point given: one pointer move as the view delivers it (the document hands it to
// the command, then the overlay repaint runs at once). Goal: under 16 ms per repaint.
// - BM_DragRepaint: drag drawing switched on (the selection drawn transformed on every
//   repaint; until the transform preview is built this draws the frame alone);
// - BM_FrameRepaint: the default preview, the frame captured over the picture.
// Each reports median_ms and p95_ms beside the mean.

#include "bench/cmd/view_bench.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/edit/op_move.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/geom/mvar.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using viewbench::kHeight;
using viewbench::kWidth;
using viewbench::timed;

struct Drawing : viewbench::LineDrawing {
    CKOpMove* op = nullptr;
    std::vector<CPoint> path;

    Drawing() : LineDrawing(5000) {
        CZlEntGrp* g = doc->thisEntGrpRoot();
        std::mt19937 rng(54);
        std::uniform_real_distribution<double> ux(0, viewbench::kSheetW), uy(0, viewbench::kSheetH), ur(1, 40),
            ua(0, 2 * M_PI);
        _CZlEntAttr attr;
        attr.m_wLayer = 1;
        attr.m_byPen1 = attr.m_byPen2 = 1;
        for (int i = 0; i < 5000; ++i) {
            auto* a = new CZlArc();
            static_cast<_CZlEntAttr&>(*a) = attr;
            const tagDVT2D c{ux(rng), uy(rng)};
            const double r = ur(rng), s = ua(rng), e = s + ua(rng) / 2;
            a->vt[0] = c;
            a->vt[1] = {c.x + r * std::cos(s), c.y + r * std::sin(s)};
            a->vt[2] = {c.x + r * std::cos(e), c.y + r * std::sin(e)};
            a->r = r;
            a->dir = 1;
            g->ckInc(a, 1, 0, nullptr);
        }
        doc->thisEntGrp()->ckExSelectAll(1, 0, 0, 0);
        op = new CKOpMove(0, 0);
        delete doc->m_pOperate;
        doc->m_pOperate = op;
        op->ckInitialize(doc.get(), doc.get(), doc->ckGetDBase(), 1051, 4, 0);
        op->m_pView = view.get();
        // The base point in the middle of the sheet.
        view->theKDC().kDCtoMM(CPoint(kWidth / 2, kHeight / 2), op->m_vtInput);
        op->ckOnStep();
        path = viewbench::wanderingPath();
        view->OnUpdate(view.get(), 0, nullptr);
        view->UpdateWindow();
    }
    ~Drawing() override {
        delete doc->m_pOperate;
        doc->m_pOperate = nullptr;
    }
};

Drawing& drawing() {
    static std::unique_ptr<Drawing> d;
    if (!d) d = std::make_unique<Drawing>();
    return *d;
}

void repaints(benchmark::State& state, int drag) {
    Drawing& d = drawing();
    _CKMVar::sm_iPmode = 0;
    _CKMVar::sm_bDragDraw = drag;
    size_t i = 0;
    timed(state, [&] {
        const CPoint p = d.path[i++ % d.path.size()];
        d.doc->ckOnMouseMove(0, p.x, p.y, d.view.get());
        d.view->UpdateWindow();
    });
    _CKMVar::sm_bDragDraw = 0;
}

void BM_DragRepaint(benchmark::State& state) { repaints(state, 1); }
BENCHMARK(BM_DragRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(500);

void BM_FrameRepaint(benchmark::State& state) { repaints(state, 0); }
BENCHMARK(BM_FrameRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(500);

} // namespace

int main(int argc, char** argv) { return viewbench::runBenchmarks(argc, argv); }
