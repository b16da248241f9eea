// Equal pitch of layered dimensions over 200 selected linear dimensions in 20 stacks of 10
// (each stack measured from one point, its lines unevenly spaced):
// - BM_AlignLayDims200: the stacks re-spaced from the innermost dimension of the first stack
//   as one undo step (the pitch alternates between 8 and 9, so every iteration changes every
//   span). Goal: median under 100 ms.
// Reports median_ms and p95_ms beside the mean.

#include "bench/cmd/view_bench.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/ops/edit/op_sel_dim.h"
#include "db/core/base.h"
#include "db/text/diml.h"

#include <cmath>

namespace {

using viewbench::timed;

CZlDiml* stackDim(CZlEntGrp* grp, double x0, double length, double span) {
    auto* d = new CZlDiml();
    static_cast<_CZlEntAttr&>(*d) = viewbench::benchAttr();
    d->m_dimAttr.m_byKind = 0;
    d->m_dimAttr.m_byTierNo = 1;
    d->m_dimAttr.m_byTermStart = d->m_dimAttr.m_byTermEnd = 1;
    _CZlFont& f = d->m_strAttr.m_font;
    f.m_vtDir = {1.0, 0.0};
    f.m_dHeight = f.m_dWidth = 3.5;
    f.m_dLinePitch = 1.0;
    f.m_byPlace = 4;
    _CZlDiml& r = d->m_diml;
    r.dimDistance = 1.0;
    r.overshoot = 2.0;
    r.termLengthStart = r.termLengthEnd = r.leaderTermLength = 3.0;
    r.span = span;
    tagDVT2D* p = r.pts;
    p[0] = {x0, 100.0};
    p[1] = {x0 + length, 100.0};
    p[2] = {x0, 110.0};
    p[3] = {x0 + length, 110.0};
    p[5] = {x0 + length, 120.0};
    p[11] = {x0, 120.0};
    d->ckChxEntPnt(grp, nullptr, 0, nullptr);
    d->ckCalReg2D(nullptr, grp);
    return d;
}

struct StackDrawing : viewbench::LineDrawing {
    StackDrawing() : LineDrawing(0) {
        CZlEntGrp* g = doc->thisEntGrp();
        for (int s = 0; s < 20; ++s)
            for (int j = 0; j < 10; ++j)
                g->ckInc(stackDim(g, 20.0 + 57.0 * s, 5.0 * (j + 1), 4.0 + 7.0 * j + 0.37 * ((s + j) % 3)), 1,
                         0, nullptr);
        g->ckSelectAll(1, 0, 2, 0, 0, 1);
        op = new CKOpSelDim(0);
        op->ckInitialize(doc.get(), doc.get(), doc->ckGetDBase(), int(ID_SELECT), 4, 0);
        op->m_pView = view.get();
        delete doc->m_pOperate;
        doc->m_pOperate = op;
    }
    ~StackDrawing() override {
        delete doc->m_pOperate;
        doc->m_pOperate = nullptr;
    }
    CKOpSelDim* op = nullptr;
};

void BM_AlignLayDims200(benchmark::State& state) {
    StackDrawing d;
    int step = 0, done = 0;
    timed(state, [&] { done += d.op->ckAlignLayDims((++step % 2) ? 8.0 : 9.0, 0) ? 1 : 0; });
    CZlEntGrp* g = d.doc->thisEntGrp();
    state.counters["aligned"] = done;
    state.counters["selected"] = double(g->ckGetSelCn());
    // The outermost line of the last stack, from its measured points (9 pitches above the
    // innermost, whose line stays).
    auto* top = dynamic_cast<CZlDiml*>(g->ckGetEntAt(g->ckGetEntCn() - 1));
    state.counters["last_top_y"] = top ? top->m_diml.pts[4].y : 0.0;
}

} // namespace

BENCHMARK(BM_AlignLayDims200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) {
    return viewbench::runBenchmarks(argc, argv);
}
