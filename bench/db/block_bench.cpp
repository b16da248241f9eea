// A drawing of 2,000 named blocks of 50 line members each, every tenth block holding a nested
// block of 10 of its lines, drawn whole into a 1920 x 1080 image buffer; beside it a bare
// QPainter loop drawing the same member lines as the floor. Target: under 300 ms.

#include "bench/support/db_draw_setup.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/geom/mvar.h"
#include "db/special/block.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QLineF>
#include <QPainter>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Compares drawing a sheet of nested blocks through the entity classes with drawing the same lines
// by bare QPainter calls. BlockSheet fills a drawing and, beside it, a flat list of the same line
// ends; the first benchmark draws the drawing, the second the list. Both take their scale from
// fullScale and centre the sheet with y turned upwards. Both also clear the image inside the timed
// loop, so that cost weighs equally on the two.
constexpr double kSheetW = 841.0;
constexpr double kSheetH = 594.0;

struct BlockSheet {
    CZlBase base{1};
    std::vector<tagDVT2D> lines; // member lines as pairs, in drawing millimetres

    BlockSheet() {
        base.ckGetCZlEnv()->kSetEnvSymbolDisp(1);
        CZlEntGrp* root = base.thisEntGrpRoot();
        // Each benchmark builds its own BlockSheet, and the fixed seed makes both hold the same
        // lines.
        std::mt19937 rng(2000);
        // Positions keep 10 from the sheet edge and offsets stay within 8, so line ends fall
        // between x = 2 and x = 839 on the 841 wide sheet.
        std::uniform_real_distribution<double> ux(10, kSheetW - 10), uy(10, kSheetH - 10), off(-8, 8);
        lines.reserve(2000 * 50 * 2);
        for (int i = 0; i < 2000; ++i) {
            const tagDVT2D at{ux(rng), uy(rng)};
            auto* b = new CZlBlock(root);
            static_cast<_CZlEntAttr&>(*b) = tvbench::drawAttr(2);
            b->m_vtIns = at;
            b->m_strName = QStringLiteral("B%1").arg(i);
            CZlEntGrp* members = b->thisGrp();
            CZlBlock* nested = nullptr;
            if (i % 10 == 0) {
                nested = new CZlBlock(members);
                static_cast<_CZlEntAttr&>(*nested) = tvbench::drawAttr(3);
                nested->m_vtIns = at;
            }
            for (int k = 0; k < 50; ++k) {
                const tagDVT2D p{at.x + off(rng), at.y + off(rng)}, q{at.x + off(rng), at.y + off(rng)};
                lines.push_back(p);
                lines.push_back(q);
                CZlEntGrp* into = nested && k < 10 ? nested->thisGrp() : members;
                into->ckInc(new CZlLine(tvbench::drawAttr(1 + k % 7), p, q), 1, 0, nullptr);
            }
            if (nested) members->ckInc(nested, 1, 0, nullptr);
            root->ckInc(b, 1, 0, nullptr);
        }
    }
};

double fullScale() {
    // 1920 / 841 = 2.28 and 1080 / 594 = 1.82, so the height decides and the whole sheet fits.
    return std::min(1920 / kSheetW, 1080 / kSheetH);
}

void BM_BlocksOnScreen(benchmark::State& state) {
    tvbench::drawSetUp();
    // Static, since the library may call this function several times while it settles the
    // iteration count.
    static BlockSheet sheet;
    CZlEntGrp* root = sheet.base.thisEntGrpRoot();
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    CImageDC painter(&image);
    CKDC kdc;
    const double s = fullScale();
    kdc.kInit(960 - s * kSheetW / 2, 540 + s * kSheetH / 2, s, -s);
    for (auto _ : state) {
        image.fill(Qt::white);
        kdc.kOnViewDraw(nullptr, &painter, CRect(0, 0, 1920, 1080), CRect(0, 0, 1920, 1080));
        kdc.coSetDbBase(&sheet.base);
        kdc.coSetEntGrp(root);
        kdc.kBeginDraw();
        benchmark::DoNotOptimize(zldraw::ckDrawRoot(root, &kdc));
        kdc.kEndDraw();
    }
    // Two stored points make one line, so a pass counts 200,000 / 2 = 100,000 items.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sheet.lines.size() / 2));
}
BENCHMARK(BM_BlocksOnScreen)->Unit(benchmark::kMillisecond);

// The floor: the same member lines straight through QPainter, one pen per colour run.
void BM_BareMemberLines(benchmark::State& state) {
    tvbench::drawSetUp();
    static BlockSheet sheet;
    QImage image(1920, 1080, QImage::Format_RGB32);
    const double s = fullScale();
    // With s = 1.818, drawing point (0, 0) lands at pixel (195.5, 1080); y is subtracted below, so
    // y = 594 lands at 0, the top of the image.
    const double ox = 960 - s * kSheetW / 2, oy = 540 + s * kSheetH / 2;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 0));
        for (size_t i = 0; i < sheet.lines.size(); i += 2) {
            const tagDVT2D& a = sheet.lines[i];
            const tagDVT2D& b = sheet.lines[i + 1];
            p.drawLine(QLineF(ox + s * a.x, oy - s * a.y, ox + s * b.x, oy - s * b.y));
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sheet.lines.size() / 2));
}
BENCHMARK(BM_BareMemberLines)->Unit(benchmark::kMillisecond);

} // namespace
