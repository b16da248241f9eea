// Opening the layer dialog on its image page with a drawing of 200,000 lines spread over all
// 255 layers (every tenth a markup): the working table, the list and the first page's eight
// thumbnails drawn. Goal: under 500 ms.

#include "bench/support/gui_bench_main.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "platform/dialogs.h"
#include "ui/dialogs/layer_filter_dialog.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kEntities = 200000;

std::unique_ptr<CZlBase> makeDrawing() {
    auto base = std::make_unique<CZlBase>(1);
    CZlEntGrp* grp = base->thisEntGrpRoot();
    for (int i = 0; i < kEntities; ++i) {
        _CZlEntAttr a;
        a.m_mcColor1.setIndex(1 + i % 8);
        a.m_mcColor2.setIndex(1 + i % 8);
        a.m_wLayer = WORD(1 + i % 255);
        a.m_byLType = 1;
        a.m_byPen1 = a.m_byPen2 = 1;
        a.m_byColorC = 18;
        const double x = (i % 1000) * 1.0, y = (i / 1000) * 1.0;
        auto* line = new CZlLine(a, {x, y}, {x + 5.0, y + 3.0});
        if (i % 10 == 0) line->SetMarkupBit();
        grp->ckInc(line, 1, 0, nullptr);
    }
    grp->ckReSetLayerStatus();
    return base;
}

void BM_OpenImagePage(benchmark::State& state) {
    std::unique_ptr<CZlBase> base = makeDrawing();
    plat::setModalDialogHandler([](const plat::ModalDialogRequest& r) {
        // The page as shown: each visible thumbnail paints (and draws its layer) once.
        if (auto* d = dynamic_cast<CDlgLayerFilter*>(r.dialog)) (void)d->grab();
        return int(IDCANCEL);
    });
    for (auto _ : state) {
        CDlgLayerFilter d;
        d.m_pDrawing = base.get();
        d.m_pLayers = base->ckGetCZlPicInfo()->m_layers;
        d.m_nLayerCount = 255;
        d.m_nActiveLayer = 1;
        d.m_nView = 1;
        d.DoModal();
    }
    plat::setModalDialogHandler({});
    state.counters["entities"] = kEntities;
}
BENCHMARK(BM_OpenImagePage)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return tvbench::runGuiBenchmarks(argc, argv);
}
