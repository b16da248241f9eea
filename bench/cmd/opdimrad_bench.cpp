// Pointer moves of the radius dimension command (1251) at its pick step on a 1920 x 1080 view
// of a drawing of 100,000 random circles, arcs and holes: the hover pick of a circle, arc or
// hole under the pointer, the navigation state and the overlay repaint. Goal: median under
// 5 ms per move. The floor is the bare typed picker called at the same points.

#include "bench/cmd/view_bench.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/dim/op_dim_radius.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/hole.h"
#include "db/draw/kdc.h"
#include "db/geom/mvar.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using viewbench::timed;
constexpr int kEntities = 100000;

struct Drawing : viewbench::LineDrawing {
    CKOpDimRadius* op = nullptr;
    std::vector<CPoint> path;
    int touched = 0;

    Drawing() : LineDrawing(0) {
        _CKMVar::sm_iPmode = 0;
        addCurves();
        view->OnUpdate(view.get(), 0, nullptr);
        view->UpdateWindow();
        QCoreApplication::processEvents();
        op = new CKOpDimRadius(7);
        op->ckInitialize(doc.get(), doc.get(), doc->ckGetDBase(), 1251, 10, 0);
        delete doc->m_pOperate;
        doc->m_pOperate = op;
        op->m_pView = view.get();
        path = viewbench::wanderingPath();
    }
    ~Drawing() override {
        delete doc->m_pOperate;
        doc->m_pOperate = nullptr;
    }
    // A third each of circles, arcs and holes (radius 0.5 to 40 mm) on the sheet.
    void addCurves() {
        std::mt19937 rng(20261217);
        std::uniform_real_distribution<double> ux(0, viewbench::kSheetW), uy(0, viewbench::kSheetH), ur(0.5, 40),
            ua(0, 2 * M_PI), us(0.3, 5.5);
        CZlEntGrp* g = doc->thisEntGrpRoot();
        const _CZlEntAttr attr = viewbench::benchAttr();
        for (int i = 0; i < kEntities; ++i) {
            const tagDVT2D c{ux(rng), uy(rng)};
            const double r = ur(rng);
            CZlEnt* e = nullptr;
            if (i % 3 == 0) {
                auto* circ = new CZlCirc(c, r);
                e = circ;
            } else if (i % 3 == 1) {
                auto* a = new CZlArc();
                const double a0 = ua(rng), a1 = a0 + us(rng);
                a->vt[0] = c;
                a->vt[1] = {c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
                a->vt[2] = {c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
                a->r = r;
                a->dir = 1;
                e = a;
            } else {
                auto* h = new CZlHole();
                h->vc = c;
                h->r = r * 0.2;
                e = h;
            }
            *static_cast<_CZlEntAttr*>(e) = attr;
            g->ckInc(e, 1, 0, nullptr);
        }
    }
};

Drawing& drawing() {
    static std::unique_ptr<Drawing> d;
    if (!d) d = std::make_unique<Drawing>();
    return *d;
}

void BM_DimRadiusHoverPick(benchmark::State& state) {
    Drawing& d = drawing();
    size_t i = 0;
    int touched = 0;
    timed(state, [&] {
        const CPoint p = d.path[i++ % d.path.size()];
        d.doc->ckOnMouseMove(0, p.x, p.y, d.view.get());
        // The navigation asks the command's hover pick only in the active document, which a
        // view outside a main window is not: asked here as it would be.
        d.op->ckClearNaviState();
        d.view->UpdateWindow();
        if (d.op->m_navi.m_uNaviEnt == CKOpDimRadius::kNaviTouched) ++touched;
    });
    state.counters["step"] = d.op->ckGetPoint();
    state.counters["touched"] = touched;
}
BENCHMARK(BM_DimRadiusHoverPick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

// The floor: the typed picker alone at the same points, with the command's pick tolerance.
void BM_DimRadiusPickerFloor(benchmark::State& state) {
    Drawing& d = drawing();
    CZlEntGrp* g = d.doc->thisEntGrpRoot();
    d.op->ckPreparePick(d.view.get());
    size_t i = 0;
    int found = 0;
    timed(state, [&] {
        const CPoint p = d.path[i++ % d.path.size()];
        tagDVT2D at{0.0, 0.0};
        d.view->theKDC().kDCtoMM(p, at);
        CZlEnt* ent = nullptr;
        int index = -1;
        if (g->ckSelObjCircArcHole(&at, &ent, &index, 0, 1, 0)) ++found;
    });
    state.counters["found"] = found;
}
BENCHMARK(BM_DimRadiusPickerFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

} // namespace

int main(int argc, char** argv) { return viewbench::runBenchmarks(argc, argv); }
