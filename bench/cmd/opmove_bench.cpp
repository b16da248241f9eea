// One pointer move of a command in the overlay model on a 1920 x 1080 view of a drawing of
// 100,000 random lines, in the automatic point mode: the old overlay and navigation regions,
// the navigation snap (which finds the entity under the pointer), the new regions and the
// overlay repaint at once. Goal: median under 5 ms.
// - BM_PointerMoveSteps: the steps written out with the services of the command base;
// - BM_PointerMoveCommand: the same move as the view delivers it (the document hands it to
//   the command's ckOnMouseMove, then the queued paint runs);
// - BM_BandFloorPainterLoop: the floor, a bare QPainter loop drawing the same band (a line, a
//   rectangle and a cross) into an image of the client size.
// Each reports median_ms and p95_ms beside the mean.

#include "bench/cmd/view_bench.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/core/line.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "db/select/pick_state.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using viewbench::kHeight;
using viewbench::kWidth;
using viewbench::timed;
constexpr int kLines = 100000;
constexpr int kPickPixels = 8;

// A command drawing a line from its base point to the pointer, a rectangle over the two and a
// cross at the pointer, as overlay.
class MoveOp : public CKOperate {
public:
    tagDVT2D base{400, 300}, at{400, 300};
    void ckOnDrawOpe(CKDC& dc) override {
        CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
        dc.kDrawOpLine(base, at, R2_COPYPEN, pen);
        dc.kDrawOpRect(base, at, R2_COPYPEN, pen);
        dc.kDrawOpMarkX(at, R2_COPYPEN, pen, 0);
    }
    BOOL ckGetOpeReg2D(CKDReg2D& region) override {
        region = CKDReg2D(base);
        region.kExpand(at);
        return 1;
    }
};

struct Drawing : viewbench::LineDrawing {
    MoveOp* op = nullptr;
    std::vector<CPoint> path; // pointer positions, client pixels

    Drawing() : LineDrawing(kLines) {
        op = new MoveOp;
        op->ckInitialize(doc.get(), doc.get(), doc->ckGetDBase(), 1100, 4, 0);
        op->ckSetOverlayMode(1);
        delete doc->m_pOperate;
        doc->m_pOperate = op;
        op->m_pView = view.get();
        // A wandering pointer over the middle of the sheet.
        path = viewbench::wanderingPath();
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

void automaticMode() {
    _CKMVar::sm_iPmode = 1;
    _CKMVar::sm_bNavi = 1;
    _CKMVar::sm_bDispNavEnt = 1;
}

void BM_PointerMoveSteps(benchmark::State& state) {
    Drawing& d = drawing();
    automaticMode();
    CZlEntGrp* grp = d.doc->thisEntGrp();
    CKDC& k = d.view->theKDC();
    size_t i = 0;
    timed(state, [&] {
        const CPoint p = d.path[i++ % d.path.size()];
        _CZlHintRegs regs;
        d.op->ckAddOpeRegs(regs, 0);
        tagDVT2D mouse;
        k.kDCtoMM(p, mouse);
        _kPreSelect(d.doc->ckGetDBase(), k.kDCtoMM(kPickPixels), &k);
        d.op->m_navi.czEmptyNavi(0);
        tagDVT2D snapped = mouse;
        d.op->m_navi.m_iPmode = 1;
        d.op->m_navi.m_iSnapKind = grp->ckSnapNavPoint(1, &mouse, &snapped, d.op->m_navi, 0);
        d.op->m_navi.m_vtNavi = snapped;
        d.op->at = snapped;
        d.op->ckAddOpeRegs(regs, 0);
        d.op->ckUpdateOpeDraw(&regs);
        d.view->UpdateWindow();
    });
}
BENCHMARK(BM_PointerMoveSteps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

void BM_PointerMoveCommand(benchmark::State& state) {
    Drawing& d = drawing();
    automaticMode();
    size_t i = 0;
    timed(state, [&] {
        const CPoint p = d.path[i++ % d.path.size()];
        d.doc->ckOnMouseMove(0, p.x, p.y, d.view.get());
        d.view->UpdateWindow();
    });
}
BENCHMARK(BM_PointerMoveCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

void BM_BandFloorPainterLoop(benchmark::State& state) {
    Drawing& d = drawing();
    const CKDC& k = d.view->theKDC();
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    size_t i = 0;
    timed(state, [&] {
        const CPoint p = d.path[i++ % d.path.size()];
        tagDVT2D b;
        k.kMMtoDC(d.op->base, b);
        QPainter painter(&img);
        painter.setPen(QPen(Qt::red, 0));
        const QPointF from(b.x, b.y), to(p.x, p.y);
        painter.drawLine(from, to);
        painter.drawRect(QRectF(from, to).normalized());
        painter.drawLine(to + QPointF(-4, -4), to + QPointF(4, 4));
        painter.drawLine(to + QPointF(-4, 4), to + QPointF(4, -4));
        benchmark::DoNotOptimize(img.constBits());
    });
}
BENCHMARK(BM_BandFloorPainterLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

} // namespace

int main(int argc, char** argv) { return viewbench::runBenchmarks(argc, argv); }
