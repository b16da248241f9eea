// A drawing of 100,000 entities (lines, circles and arcs) on all 255 layers written as one PDF
// file through the drawing's PDF output: raster surface, one optional-content group per layer,
// the settings put back. Target: under 8 s. The floor beside it is a bare QPainter loop
// drawing the same figures into a QPdfWriter (no layers, no attributes).

#include "bench/support/db_draw_setup.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/draw/pdf_drawing.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

constexpr int kEntities = 100000;

struct Figure {
    int kind; // 0 line, 1 circle, 2 arc
    tagDVT2D a, b;
    double r;
    int layer;
};

std::vector<Figure> figures() {
    std::mt19937 rng(95);
    std::uniform_real_distribution<double> u(0, 800);
    std::vector<Figure> out;
    for (int i = 0; i < kEntities; ++i) {
        Figure f{i % 10 == 8 ? 1 : i % 10 == 9 ? 2 : 0, {u(rng), u(rng) * 0.7}, {u(rng), u(rng) * 0.7}, 1 + u(rng) / 40,
                 1 + i % 255};
        out.push_back(f);
    }
    return out;
}

struct Drawing {
    CZlBase base{1};

    Drawing() {
        tvbench::drawSetUp();
        CZlEntGrp* root = base.thisEntGrpRoot();
        int i = 0;
        for (const Figure& f : figures()) {
            CZlEnt* e = nullptr;
            if (f.kind == 0) {
                auto* l = new CZlLine();
                l->vt[0] = f.a;
                l->vt[1] = f.b;
                e = l;
            } else if (f.kind == 1) {
                e = new CZlCirc(f.a, f.r);
            } else {
                auto* c = new CZlArc();
                c->vt[0] = f.a;
                c->vt[1] = {f.a.x + f.r, f.a.y};
                c->vt[2] = {f.a.x, f.a.y + f.r};
                c->r = f.r;
                c->dir = 1;
                e = c;
            }
            e->m_wLayer = WORD(f.layer);
            e->m_mcColor1.setIndex(1 + i++ % 8);
            root->ckInc(e, 0, 0, nullptr);
        }
        root->ckCalReg2D(0, nullptr);
    }
};

void BM_DrawingPdf100k255Layers(benchmark::State& state) {
    static Drawing d;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("bench.pdf");
    zlpdf::DrawingPdfOptions options;
    options.paramFile = dir.filePath("PdfParam.ini");
    qint64 bytes = 0;
    for (auto _ : state) {
        if (!zlpdf::writeDrawingPdf(&d.base, d.base.thisEntGrpRoot(), pdf, options))
            state.SkipWithError("the PDF was not written");
        bytes = QFileInfo(pdf).size();
    }
    state.counters["bytes"] = double(bytes);
    const QString keep = qEnvironmentVariable("TVAN_BENCH_KEEP");
    if (!keep.isEmpty()) QFile::copy(pdf, keep);
}
BENCHMARK(BM_DrawingPdf100k255Layers)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the same figures painted straight into a QPdfWriter.
void BM_FloorQPainterPdf100k(benchmark::State& state) {
    tvbench::drawSetUp();
    static const std::vector<Figure> figs = figures();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("floor.pdf");
    for (auto _ : state) {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QSizeF(840, 600), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(1200);
        QPainter p(&writer);
        const double k = 1200 / 25.4;
        for (const Figure& f : figs) {
            p.setPen(QPen(QColor(f.layer, 0, 0), 0));
            if (f.kind == 0) p.drawLine(QPointF(f.a.x * k, f.a.y * k), QPointF(f.b.x * k, f.b.y * k));
            else if (f.kind == 1) p.drawEllipse(QPointF(f.a.x * k, f.a.y * k), f.r * k, f.r * k);
            else p.drawArc(QRectF((f.a.x - f.r) * k, (f.a.y - f.r) * k, 2 * f.r * k, 2 * f.r * k), 0, 90 * 16);
        }
        p.end();
    }
}
BENCHMARK(BM_FloorQPainterPdf100k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
