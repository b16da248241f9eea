// 200 length parameters executed as one batch (a parent step, one undoable step each, the
// failures deleted at the end) on a drawing of 50,000 lines, circles and arcs, ten of them
// bound to each parameter. The batch is to stay under 2 s. The floor is the same batch
// without undo recording.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/ppp_tbl.h"
#include "db/geom/mvar.h"
#include "db/special/param_order.h"
#include "db/special/paraml.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kEntities = 50000;
constexpr int kParams = 200;
constexpr int kBound = 10;

CZlEnt* makeFigure(int i) {
    const double x = (i % 250) * 4.0, y = (i / 250) * 4.0;
    switch (i % 3) {
    case 0:
        return new CZlLine(_CZlEntAttr(), {x, y}, {x + 2.0, y + 1.0});
    case 1:
        return new CZlCirc({x + 1.0, y + 1.0}, 0.5);
    default: {
        auto* a = new CZlArc();
        a->vc() = {x, y};
        a->r = 1.0;
        a->vs() = {x + 1.0, y};
        a->ve() = {x, y + 1.0};
        a->dir = 1;
        return a;
    }
    }
}

struct Drawing {
    Drawing() {
        _CKMVar::_ckInitConsts();
        CZlEntGrp& g = *db.thisEntGrp();
        for (int i = 0; i < kEntities - kParams; ++i) {
            CZlEnt* e = makeFigure(i);
            e->m_wLayer = 1;
            g.ckInc(e, 1, 0, nullptr);
        }
        for (int k = 0; k < kParams; ++k) {
            auto* p = new CZlParaml();
            const double y = -10.0 - k;
            p->m_vt[3] = {0.0, y};
            p->m_vt[4] = {10.0, y};
            p->m_vt[1] = {0.0, y - 0.5};
            p->m_vt[2] = {10.0, y - 0.5};
            p->m_vt[5] = {5.0, y - 0.5};
            p->m_nParam = k + 1;
            p->m_wLayer = 1;
            p->ckLoadDef(nullptr, -1);
            g.ckInc(p, 1, 0, nullptr);
            params.push_back(p);
            for (int j = 0; j < kBound; ++j) {
                CZlEnt* e = g.ckGetEntAt((k * 97 + j * 4999) % (kEntities - kParams));
                CZlPppTbl t;
                t.ckExInc({0, 607, p->ckGetID()});
                e->ckIncParamPnts(t);
            }
        }
    }
    // Every parameter 10 -> 10 + d (and back on the next round).
    void batch(double d, bool undoable) {
        CZlEntGrp& g = *db.thisEntGrp();
        g.ckClearFailArray();
        if (undoable) g.ckCmdParent(77);
        for (CZlParaml* p : params) {
            int at = -1;
            for (int i = g.ckGetEntCn() - 1; i >= 0; --i)
                if (g.ckGetEntAt(i) == p) {
                    at = i;
                    break;
                }
            _CKParamExe rec;
            rec.ckSet(at, p);
            rec.m_dNewVal = rec.m_dCurVal + d;
            CZlExPppTblAr ar;
            g.ckGetParamPnts(p->ckGetID(), ar);
            if (undoable)
                g.ckCmdExecuteParam(rec, ar, 0, 1, 1);
            else
                g.ckExecuteParam(rec, ar, 0, 1, g.theRmEntAr());
        }
        if (undoable) g.ckRemoveFailEnt(1);
    }
    CZlBase db{1};
    std::vector<CZlParaml*> params;
};

Drawing& drawing() {
    static Drawing d;
    return d;
}

void BM_ParamBatchUndoable(benchmark::State& state) {
    Drawing& d = drawing();
    double sign = 1.0;
    for (auto _ : state) {
        d.batch(sign, true);
        sign = -sign;
    }
}
BENCHMARK(BM_ParamBatchUndoable)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_ParamBatchFloor(benchmark::State& state) {
    Drawing& d = drawing();
    double sign = 1.0;
    for (auto _ : state) {
        d.batch(sign, false);
        sign = -sign;
    }
}
BENCHMARK(BM_ParamBatchFloor)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
