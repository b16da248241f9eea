// The parts-list form dialog opened on a drawing of 100,000 entities with three properties
// each: the rows extracted and filled into the table, then the table sorted by its numeric
// column (its header clicked once). Goal: under 1 s together.

#include "bench/support/gui_bench_main.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/prop.h"
#include "platform/dialogs.h"
#include "ui/dialogs/pdlg_plist.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_small.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr int kRows = 100000;

std::unique_ptr<CZlBase> plistDrawing() {
    auto base = std::make_unique<CZlBase>(1);
    CZlEntGrp* root = base->thisEntGrpRoot();
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> qty(0, 99999);
    for (int i = 0; i < kRows; ++i) {
        auto* l = new CZlLine(_CZlEntAttr(), {double(i), 0.0}, {double(i), 1.0});
        l->m_wLayer = 1;
        l->m_pProp = std::make_unique<CZlProp>();
        const QString no = QStringLiteral("P-%1").arg(i, 6, 10, QLatin1Char('0'));
        const QString n = QString::number(qty(rng));
        l->m_pProp->ckAddItem(u"PARTNO", reinterpret_cast<const char16_t*>(no.utf16()));
        l->m_pProp->ckAddItem(u"QTY", reinterpret_cast<const char16_t*>(n.utf16()));
        l->m_pProp->ckAddItem(u"NAME", i % 2 ? u"bolt" : u"nut");
        root->ckInc(l, 0, 0, nullptr);
    }
    return base;
}

void BM_PlistFillAndSort(benchmark::State& state) {
    std::unique_ptr<CZlBase> base = plistDrawing();
    CkProfilePListForm profile;
    profile.WriteSectionList({QStringLiteral("BENCH")});
    profile.m_pszFormName = u"BENCH";
    int cols = 3;
    profile.WriteEntryList({"PARTNO", "QTY", "NAME"}, {"No", "Qty", "Name"}, cols);
    int rows = 0;
    auto old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        if (auto* d = dynamic_cast<CPdlgPlist*>(r.dialog)) {
            d->DoSortColumn(1);
            rows = d->GetDataList()->GetItemCount();
        }
        return int(IDCANCEL);
    });
    for (auto _ : state) {
        CPdlgPlist dialog;
        dialog.m_pZlBase = base.get();
        dialog.m_strFormName = QStringLiteral("BENCH");
        benchmark::DoNotOptimize(dialog.DoModal());
    }
    plat::setModalDialogHandler(std::move(old));
    state.counters["rows"] = rows;
}
BENCHMARK(BM_PlistFillAndSort)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    if (!tvbench::usePrivateHome(home)) return 1;
    return tvbench::runGuiBenchmarks(argc, argv);
}
