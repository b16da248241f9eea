// The select command's dynamic drag on a 1920 x 1080 view:
// - BM_WholeSelectionDragMove: one pointer move of a started whole-selection drag of 10,000
//   selected lines with drag drawing on, as the view delivers it (the document hands the move
//   to the command, which rebuilds the moved preview; the queued paint of the overlay runs).
//   Goal: median under 33 ms. The node-object limit is raised to 10,000 so that the press
//   on the selection starts the drag.
// - BM_NodeRebuild20k: the node list rebuilt for one selected curve of 20,000 control points
//   (every node compared with every other for shared positions). Goal: median under 10 ms.
// Each reports median_ms and p95_ms beside the mean.

#include "bench/cmd/view_bench.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/ops/core/op_select.h"
#include "db/core/base.h"
#include "db/core/spline.h"
#include "db/geom/distance.h"

#include <cstdio>

namespace {

using viewbench::kHeight;
using viewbench::kWidth;
using viewbench::timed;

struct Drawing : viewbench::LineDrawing {
    CKOpSelect* op = nullptr;
    explicit Drawing(int lines) : LineDrawing(lines) {
        op = new CKOpSelect;
        op->ckInitialize(doc.get(), doc.get(), doc->ckGetDBase(), int(ID_SELECT), 4, 0);
        delete doc->m_pOperate;
        doc->m_pOperate = op;
        op->m_pView = view.get();
    }
    ~Drawing() override {
        delete doc->m_pOperate;
        doc->m_pOperate = nullptr;
    }
};

void BM_WholeSelectionDragMove(benchmark::State& state) {
    _CKMVar::sm_cnNodeObjNum = 10000;
    _CKMVar::sm_iPmode = 0;
    Drawing d(10000);
    CZlEntGrp* grp = d.doc->thisEntGrp();
    grp->ckSelectAll(1, 0, 2, 0, 0, 1);
    d.op->ckRebuildDragNodes(1, 0);
    // Press on a selected line where no node lies within 8 pixels (nodes would start a node
    // drag), then move past the judge length.
    CPoint p;
    const CKVt2DMNAr& nodes = d.doc->m_dragNodes;
    bool found = false;
    for (size_t i = 0; i + 1 < d.ends.size() && !found; i += 2) {
        const tagDVT2D a = d.ends[i], b = d.ends[i + 1];
        const tagDVT2D on{a.x + (b.x - a.x) * 0.3, a.y + (b.y - a.y) * 0.3};
        d.view->theKDC().kMMtoIDC(on, p);
        if (p.x < 100 || p.y < 100 || p.x > kWidth - 300 || p.y > kHeight - 300) continue;
        found = true;
        for (int k = 0; k < nodes.GetSize() && found; ++k) {
            CPoint q;
            d.view->theKDC().kMMtoIDC(tagDVT2D{nodes[k].x, nodes[k].y}, q);
            found = std::abs(q.x - p.x) > 8 || std::abs(q.y - p.y) > 8;
        }
    }
    d.doc->ckOnMouseMove(0, p.x, p.y, d.view.get());
    d.doc->ckOnLButtonDown(0x1, p.x, p.y, d.view.get());
    if (d.op->m_nDragState != 3) {
        state.SkipWithError("the press did not start a whole-selection drag");
        return;
    }
    _CKMVar::sm_bDragDraw = 1;
    int step = 0;
    timed(state, [&] {
        ++step;
        const int x = p.x + 20 + (step % 200), y = p.y + 20 + (step % 150);
        d.doc->ckOnMouseMove(0x1, x, y, d.view.get());
        d.view->UpdateWindow();
    });
    state.counters["preview_entities"] =
        d.op->m_tpDrag.m_pWorkBase ? double(d.op->m_tpDrag.m_pWorkBase->thisEntGrp()->ckGetEntCn()) : 0.0;
    d.doc->ckOnLButtonUp(0x1, p.x, p.y, d.view.get());
}
BENCHMARK(BM_WholeSelectionDragMove)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_NodeRebuild20k(benchmark::State& state) {
    _CKMVar::sm_cnNodeObjNum = 5;
    _CKMVar::sm_iPmode = 0;
    Drawing d(0);
    std::vector<tagDVT2D> pts;
    std::mt19937 rng(20000);
    std::uniform_real_distribution<double> u(0.0, 1000.0);
    for (int i = 0; i < 20000; ++i) {
        // Every tenth point repeats the one before: shared positions to hide.
        if (i % 10 == 9)
            pts.push_back(pts.back());
        else
            pts.push_back({u(rng), u(rng)});
    }
    auto* curve = new CZlSpline();
    curve->ckSetPoints(int(pts.size()), pts.data(), false);
    CZlEntGrp* grp = d.doc->thisEntGrp();
    grp->ckInc(curve, 1, 0, nullptr);
    grp->ckSelectAll(1, 0, 2, 0, 0, 1);
    timed(state, [&] { d.op->ckRebuildDragNodes(0, 0); });
    int hidden = 0;
    for (int i = 0; i < d.doc->m_dragNodes.GetSize(); ++i)
        hidden += (d.doc->m_dragNodes[i].m & 0x200) ? 1 : 0;
    // The plain pairwise rule over the same nodes gives the same hidden set.
    CKVt2DMNAr& nodes = d.doc->m_dragNodes;
    bool same = true;
    for (int j = 0; j < nodes.GetSize() && same; ++j) {
        bool equal = false;
        const tagDVT2D q{nodes[j].x, nodes[j].y};
        for (int i = 0; i < j && !equal; ++i) {
            const tagDVT2D p{nodes[i].x, nodes[i].y};
            equal = _kCheckEqual1Px1P(&p, &q, 1e-6) != 0;
        }
        same = equal == ((nodes[j].m & 0x200) != 0);
    }
    state.counters["nodes"] = nodes.GetSize();
    state.counters["hidden"] = hidden;
    state.counters["pairwise_equal"] = same ? 1 : 0;
}
BENCHMARK(BM_NodeRebuild20k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv) { return viewbench::runBenchmarks(argc, argv); }
