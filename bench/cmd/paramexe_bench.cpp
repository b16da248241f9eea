// The parametric execution command's full run (CKOpParamExe::ckExecute): 100 length parameters,
// each moving the ends of 10 lines, on a drawing of 20,000 entities shown in a 1920 x 1080 view:
// the parent step, one execution step per parameter with its records reloaded, the deletion of
// the executed dimensions and the repaint. Goal: under 2 s. Each iteration's run is taken back
// by one undo outside the timing. On the build machine: about 180 ms per run.

#include "bench/cmd/view_bench.h"
#include "cmd/app/doc.h"
#include "cmd/ops/param/op_param_exe.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/ppp_tbl.h"
#include "db/special/paraml.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

constexpr int kEntities = 20000;
constexpr int kParams = 100;
constexpr int kBound = 10;

struct Drawing : viewbench::LineDrawing {
    Drawing() : LineDrawing(kEntities - kParams) {
        CZlEntGrp* g = doc->thisEntGrpRoot();
        for (int k = 0; k < kParams; ++k) {
            auto* p = new CZlParaml();
            const double y = -10.0 - k;
            p->m_vt[3] = {0.0, y};
            p->m_vt[4] = {10.0, y};
            p->m_vt[1] = {0.0, y - 0.5};
            p->m_vt[2] = {10.0, y - 0.5};
            p->m_vt[5] = {5.0, y - 0.5};
            p->m_nParam = k + 1;
            p->m_strAttr.m_str = QStringLiteral("L%1").arg(k + 1);
            p->ckLoadDef(nullptr, -1);
            g->ckInc(p, 1, 0, nullptr);
            for (int j = 0; j < kBound; ++j) {
                CZlEnt* e = g->ckGetEntAt((k * 97 + j * 1999) % (kEntities - kParams));
                CZlPppTbl t;
                t.ckExInc({0, 608, p->ckGetID()});
                e->ckIncParamPnts(t);
            }
        }
    }
};

void BM_ParamExeFullRun(benchmark::State& state) {
    Drawing d;
    CZlBase* base = d.doc->ckGetDBase();
    for (auto _ : state) {
        state.PauseTiming();
        auto* op = new CKOpParamExe;
        if (!op->ckInitialize(d.doc.get(), d.doc.get(), base, 1335, 3, 0) || op->m_params.size() != size_t(kParams))
            throw std::runtime_error("no parameters");
        for (_CKParamExe& r : op->m_params) r.m_dNewVal = r.m_dCurVal + 1.0;
        state.ResumeTiming();
        if (!op->ckExecute()) throw std::runtime_error("execution failed");
        state.PauseTiming();
        delete op;
        USHORT type = 0;
        if (!base->ckOnEditUndo(type) || base->ckGetParamCn() != kParams) throw std::runtime_error("undo failed");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ParamExeFullRun)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return viewbench::runBenchmarks(argc, argv); }
