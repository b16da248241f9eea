// The circle member of the selection command over 50,000 circles and 50,000 arcs, all selected,
// on a 1920 x 1080 view:
// - BM_CircleMemberMake100k: the member made for the selection and initialised, its radius
//   cache filled (forced) and its option bar exchanged towards the controls. Goal: median
//   under 100 ms.
// - BM_CircleMemberApply100k: a new radius applied to every selected entity as one undo step
//   (the radius alternates, so every iteration changes all of them). Goal: median under 1 s.
// Each reports median_ms and p95_ms beside the mean.

#include "bench/cmd/view_bench.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/ops/edit/op_sel_curve.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"

namespace {

using viewbench::timed;

struct CurveDrawing : viewbench::LineDrawing {
    CurveDrawing() : LineDrawing(0) {
        CZlEntGrp* g = doc->thisEntGrp();
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> x(50.0, viewbench::kSheetW - 50.0), y(50.0, viewbench::kSheetH - 50.0);
        for (int i = 0; i < 50000; ++i) {
            auto* c = new CZlCirc(tagDVT2D{x(rng), y(rng)}, 5.0);
            static_cast<_CZlEntAttr&>(*c) = viewbench::benchAttr();
            g->ckInc(c, 1, 0, nullptr);
            auto* a = new CZlArc;
            static_cast<_CZlEntAttr&>(*a) = viewbench::benchAttr();
            a->vc() = {x(rng), y(rng)};
            a->r = 5.0;
            a->vs() = {a->vc().x + 5.0, a->vc().y};
            a->ve() = {a->vc().x, a->vc().y + 5.0};
            a->dir = 1;
            g->ckInc(a, 1, 0, nullptr);
        }
        g->ckSelectAll(1, 0, 2, 0, 0, 1);
    }
    ~CurveDrawing() override {
        delete doc->m_pOperate;
        doc->m_pOperate = nullptr;
    }
    // The member for the selection, made current as the document makes it.
    CKOpSelCirc* make() {
        auto* op = dynamic_cast<CKOpSelCirc*>(ckNewSelOperate(doc->thisEntGrp()->ckDetectOpSelEnt()));
        if (!op) return nullptr;
        op->ckInitialize(doc.get(), doc.get(), doc->ckGetDBase(), int(ID_SELECT), 4, 0);
        op->m_pView = view.get();
        delete doc->m_pOperate;
        doc->m_pOperate = op;
        return op;
    }
};

void BM_CircleMemberMake100k(benchmark::State& state) {
    CurveDrawing d;
    CKOpSelK::s_nBarPage = 1;
    double radius = 0.0;
    timed(state, [&] {
        CKOpSelCirc* op = d.make();
        if (!op) return;
        radius = *op->ckGetSelCircR(1);
        op->ckUpdateRBar(0, 0);
    });
    state.counters["radius"] = radius;
    state.counters["selected"] = double(d.doc->thisEntGrp()->ckGetSelCn());
}

void BM_CircleMemberApply100k(benchmark::State& state) {
    CurveDrawing d;
    CKOpSelCirc* op = d.make();
    if (!op) {
        state.SkipWithError("no circle member for the selection");
        return;
    }
    int step = 0;
    int changed = 0;
    timed(state, [&] {
        *op->ckGetSelCircR(0) = (++step % 2) ? 6.0 : 5.0;
        g_byCircR |= 0x01;
        changed += op->ckApplySelAttr(0) ? 1 : 0;
    });
    state.counters["applied"] = changed;
}

} // namespace

BENCHMARK(BM_CircleMemberMake100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CircleMemberApply100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

int main(int argc, char** argv) { return viewbench::runBenchmarks(argc, argv); }
