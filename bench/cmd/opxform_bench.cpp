// The preview of the rectangular array command (1040) on a 1920 x 1080 view of an A0 sheet:
// 1,000 selected lines (1 to 20 mm long) in a 100 x 70 mm corner, a 10 x 10 array with pitches
// 110 and 76 mm, so that the preview draws the 1,000 lines at 99 positions over the sheet.
// Goal: one overlay repaint under 50 ms.
// - BM_ArrayPreviewRepaint: the whole overlay repainted at once (the command's preview drawn
//   through the view's paint);
// - BM_ArrayPreviewFloorPainterLoop: the floor, a bare QPainter loop drawing the same 99,000
//   lines into an image of the client size.
// Each reports median_ms and p95_ms beside the mean.

#include "bench/cmd/view_bench.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/edit/op_array.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <random>
#include <vector>

namespace {

using viewbench::kHeight;
using viewbench::kWidth;
using viewbench::timed;
constexpr int kLines = 1000;
constexpr int kColumns = 10, kRows = 10;
constexpr double kPitchX = 110.0, kPitchY = 76.0;

struct ArrayDrawing : viewbench::LineDrawing {
    CKOpMovArray* op = nullptr;
    std::vector<tagDVT2D> selected; // ends in pairs

    ArrayDrawing() : LineDrawing(0) {
        std::mt19937 rng(1040);
        std::uniform_real_distribution<double> ux(5, 95), uy(5, 65), len(1, 20), ang(0, 2 * M_PI);
        CZlEntGrp* g = doc->thisEntGrpRoot();
        _CZlEntAttr attr;
        attr.m_wLayer = 1;
        for (int i = 0; i < kLines; ++i) {
            const tagDVT2D p{ux(rng), uy(rng)};
            const double l = len(rng), a = ang(rng);
            const tagDVT2D q{p.x + l * std::cos(a), p.y + l * std::sin(a)};
            selected.push_back(p);
            selected.push_back(q);
            g->ckInc(new CZlLine(attr, p, q), 1, 0, nullptr);
        }
        g->ckIncSel(0, kLines - 1);
        op = new CKOpMovArray(1, 0);
        op->ckInitialize(doc.get(), doc.get(), doc->ckGetDBase(), 1040, 0, 0);
        op->m_pattern.columns = kColumns;
        op->m_pattern.rows = kRows;
        op->m_pattern.pitchX = kPitchX;
        op->m_pattern.pitchY = kPitchY;
        delete doc->m_pOperate;
        doc->m_pOperate = op;
        op->m_pView = view.get();
        view->OnUpdate(view.get(), 0, nullptr);
        view->UpdateWindow();
    }
    ~ArrayDrawing() override {
        delete doc->m_pOperate;
        doc->m_pOperate = nullptr;
    }
};

ArrayDrawing& drawing() {
    static std::unique_ptr<ArrayDrawing> d;
    if (!d) d = std::make_unique<ArrayDrawing>();
    return *d;
}

void BM_ArrayPreviewRepaint(benchmark::State& state) {
    ArrayDrawing& d = drawing();
    timed(state, [&] {
        d.op->ckUpdateOpeDraw(nullptr);
        d.view->UpdateWindow();
    });
}
BENCHMARK(BM_ArrayPreviewRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_ArrayPreviewFloorPainterLoop(benchmark::State& state) {
    ArrayDrawing& d = drawing();
    const viewbench::Transform t = viewbench::Transform::of(d.view->theKDC());
    std::vector<tagDVT2D> ends;
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i)
            if (i || j)
                for (const tagDVT2D& p : d.selected) ends.push_back({p.x + i * kPitchX, p.y + j * kPitchY});
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    timed(state, [&] {
        viewbench::paintLinesFloor(img, t, ends);
        benchmark::DoNotOptimize(img.constBits());
    });
}
BENCHMARK(BM_ArrayPreviewFloorPainterLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv) { return viewbench::runBenchmarks(argc, argv); }
