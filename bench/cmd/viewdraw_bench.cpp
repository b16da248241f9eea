// Painting of a 1920 x 1080 view of a drawing of random lines (1,000 and 200,000):
// - an overlay-only repaint (hint 0x10007 over a rubber-band sized region, painted at once):
//   goal p95 under 5 ms, and the 200,000-line figure within 20 % of the 1,000-line one;
//   floor: a bare copy of the same area between two images;
// - a full render after a zoom (the picture invalid, hint 0, painted at once): goal under
//   800 ms for 200,000 lines; floor: a bare QPainter loop drawing the same lines into an image.
// Each benchmark reports its mean per iteration, median_ms and p95_ms; the floors stand
// beside them.

#include "bench/cmd/view_bench.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/core/line.h"
#include "db/draw/kdc.h"
#include "db/geom/mvar.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using viewbench::kHeight;
using viewbench::kWidth;
using viewbench::timed;
using Drawing = viewbench::LineDrawing;

// The region an operation's rubber band typically covers.
const CKDReg2D kBand(300, 200, 700, 500);

Drawing& drawing(int count) {
    static std::map<int, std::unique_ptr<Drawing>> made;
    auto& d = made[count];
    if (!d) d = std::make_unique<Drawing>(count);
    return *d;
}

// Second argument 0: the rubber band's region; 1: the whole client area (no regions).
void BM_OverlayRepaint(benchmark::State& state) {
    Drawing& d = drawing(int(state.range(0)));
    _CZlHintRegs regs;
    regs.ckAddRegDraw(kBand);
    _CZlHintRegs* object = state.range(1) ? nullptr : &regs;
    timed(state, [&] {
        d.view->OnUpdate(d.view.get(), 0x10000000 | 0x10007, object);
        QCoreApplication::processEvents();
    });
}
BENCHMARK(BM_OverlayRepaint)
    ->Args({1000, 0})
    ->Args({200000, 0})
    ->Args({1000, 1})
    ->Args({200000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2000);

// Floor of the overlay repaint: the same area copied between two images of the client size.
void BM_OverlayFloorImageCopy(benchmark::State& state) {
    Drawing& d = drawing(1000);
    CRect r(0, 0, kWidth, kHeight);
    if (!state.range(0)) {
        d.view->theKDC().kMMtoIDC(kBand, r);
        r.NormalizeRect();
        r.InflateRect(8, 8);
    }
    QImage from(kWidth, kHeight, QImage::Format_RGB32);
    from.fill(Qt::white);
    QImage to(kWidth, kHeight, QImage::Format_RGB32);
    timed(state, [&] {
        QPainter p(&to);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        const QRect q(r.left, r.top, r.Width(), r.Height());
        p.drawImage(q.topLeft(), from, q);
        benchmark::DoNotOptimize(to.constBits());
    });
}
BENCHMARK(BM_OverlayFloorImageCopy)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2000);

void BM_RenderAfterZoom(benchmark::State& state) {
    Drawing& d = drawing(int(state.range(0)));
    int i = 0;
    timed(state, [&] {
        d.zoom((i++ & 1) ? 1.0 : 1.25);
        d.view->czInvalidDBDraw();
        d.view->OnUpdate(d.view.get(), 0, nullptr);
        d.view->UpdateWindow();
    });
}
BENCHMARK(BM_RenderAfterZoom)->Arg(1000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Floor of the render: a bare QPainter loop drawing the same lines into an image.
void BM_RenderFloorPainterLoop(benchmark::State& state) {
    Drawing& d = drawing(int(state.range(0)));
    const CKDC& k = d.view->theKDC();
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    timed(state, [&] { viewbench::paintLinesFloor(img, viewbench::Transform::of(k), d.ends); });
}
BENCHMARK(BM_RenderFloorPainterLoop)->Arg(1000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) { return viewbench::runBenchmarks(argc, argv); }
