// The initial-value sheet of all items: opened over a drawing, every page shown once (the
// hosts' children too), closed. And the thirteen initial-value family files (twelve families
// and the older all-items file) written and read back. Goal: under 0.5 s each.

#include "bench/support/gui_bench_main.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "platform/dialogs.h"
#include "ui/settings/profile_init.h"
#include "ui/sheets/pag_set_init.h"
#include "ui/sheets/settings_sheets.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_InitSheetEveryPage(benchmark::State& state) {
    auto base = std::make_unique<CZlBase>(1);
    // The handler stands in for the user: it walks through the pages inside DoModal and answers
    // IDCANCEL, so no iteration waits for input.
    auto old = plat::setModalDialogHandler([](const plat::ModalDialogRequest& r) {
        if (auto* s = dynamic_cast<CDlgSetInitValue*>(r.dialog))
            for (int i = 0; i < s->GetPageCount(); ++i) {
                s->SetActivePage(i);
                // Only hosts have children; a null from ckChild marks the end of their list.
                if (auto* host = dynamic_cast<CKPagSetHost*>(s->GetActivePage()))
                    for (int c = 0; host->ckChild(c); ++c) host->ckSelectChild(c);
            }
        return int(IDCANCEL);
    });
    for (auto _ : state) {
        CDlgSetInitValue::sm_iInitMode = 1;
        CDlgSetInitValue::sm_pcEnt = nullptr;
        CDlgSetInitValue sheet(QStringLiteral(u"全項目初期値"), nullptr, -1);
        // The base and the working definition are set after the sheet is constructed but before
        // DoModal. The definition is assigned by value, so each round starts from the values of
        // the base.
        CDlgSetInitValue::sm_pcZlBase = base.get();
        CDlgSetInitValue::sm_cZlWrk = *base->thisDef();
        benchmark::DoNotOptimize(sheet.DoModal());
    }
    // The earlier handler comes back, and the static pointer is cleared before base is destroyed,
    // since it would dangle otherwise.
    plat::setModalDialogHandler(std::move(old));
    CDlgSetInitValue::sm_pcZlBase = nullptr;
}
BENCHMARK(BM_InitSheetEveryPage)->Unit(benchmark::kMillisecond);

void BM_FamiliesSaveAndLoad(benchmark::State& state) {
    auto base = std::make_unique<CZlBase>(1);
    QTemporaryDir dir;
    // Only the extension differs between the thirteen paths, so it alone tells the families apart.
    const char* const exts[13] = {".De13", ".Ho13", ".Il13", ".Pl13", ".Te13", ".Di13", ".Dt13",
                                  ".Pt13", ".Fl13", ".Pn13", ".Ol13", ".Tr13", ".De4"};
    CZlDef def = *base->thisDef();
    int failures = 0;
    for (auto _ : state) {
        for (const char* ext : exts) {
            const QString path = dir.filePath(QStringLiteral("f") + QLatin1String(ext));
            CkProfileInitValue io(base.get());
            if (!io.WriteData(&def, path, -1)) ++failures;
            // A fresh definition for each file keeps the values of one family out of the next
            // read.
            CZlDef back;
            if (!io.ReadData(&back, path, -1)) ++failures;
        }
    }
    // The total over all iterations, at most 26 for each pass: 13 writes and 13 reads.
    state.counters["failures"] = failures;
}
BENCHMARK(BM_FamiliesSaveAndLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return tvbench::runGuiBenchmarks(argc, argv); }
