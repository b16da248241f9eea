// Opening the attribute filter sheet on a drawing of 200,000 lines spread over all 255 layers
// and all 263 colours, with one guide entity: the used-colour map, the page and its four lists,
// shown and closed. Goal: under 50 ms.

#include "bench/support/gui_bench_main.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "platform/dialogs.h"
#include "ui/dialogs/filter_sheet.h"
#include "ui/kit/win_msg.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kEntities = 200000;

void BM_OpenAttributeFilter(benchmark::State& state) {
    auto base = std::make_unique<CZlBase>(1);
    CZlEntGrp* root = base->thisEntGrpRoot();
    CZlEnt* guide = nullptr;
    for (int i = 0; i < kEntities; ++i) {
        auto* l = new CZlLine(_CZlEntAttr(), {double(i), 0.0}, {double(i), 1.0});
        l->m_wLayer = WORD(1 + i % 255);
        l->m_mcColor1 = MCOLOR(1 + i % 263);
        l->m_byPen1 = BYTE(1 + i % 8);
        l->m_byLType = BYTE(1 + i % 16);
        root->ckInc(l, 0, 0, nullptr);
        if (i == kEntities / 2) guide = l;
    }
    auto old = plat::setModalDialogHandler([](const plat::ModalDialogRequest&) { return int(IDCANCEL); });
    for (auto _ : state) {
        CDlgFilterSheet sheet(QStringLiteral("フィルタ"), nullptr, 0);
        CDlgFilterSheet::sm_pcZlBase = base.get();
        sheet.ckSetDlgData(0, guide, 0, nullptr);
        benchmark::DoNotOptimize(sheet.DoModal());
    }
    plat::setModalDialogHandler(std::move(old));
    CDlgFilterSheet::sm_pcZlBase = nullptr;
    state.counters["entities"] = kEntities;
}
BENCHMARK(BM_OpenAttributeFilter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return tvbench::runGuiBenchmarks(argc, argv); }
