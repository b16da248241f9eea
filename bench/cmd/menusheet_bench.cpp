// The menu settings sheet as the program's menu command makes it (tool bar categories, the
// popup-menu and key pages on the main window's managers), every page opened, then:
// - BM_MenuSheetSaveAll: "全保存..." of the whole settings into one file (the bar workspace,
//   the menus, the keys, the display settings), written whole. Goal: under 0.5 s;
// - BM_MenuSheetLoadAll: "全読込..." of that file into the bars and the pages. Goal: under 0.5 s.

#include "bench/cmd/view_bench.h"

#include "app/program_app.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/menu_keys.h"
#include "cmd/app/tool_bars.h"
#include "ui/sheets/dlg_customize.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

struct MenuSheetBench {
    CDudavUdaApp app;
    CMainFrame* frame = nullptr;
    std::unique_ptr<CDlgCustomize> sheet;
    QTemporaryDir dir;

    MenuSheetBench() {
        app.ckSetSplashClock([t = qint64(0)]() mutable { return t += 6000; });
        if (!app.InitInstance()) return;
        frame = app.ckGetMainFrame();
        if (!frame) return;
        frame->show();
        sheet = std::make_unique<CDlgCustomize>(TRUE, FALSE, QStringLiteral(u"メニュー設定"), frame);
        if (CZilToolBars* bars = frame->ckGetZilTBars()) bars->ckInitCustomizeCategories(sheet.get(), FALSE);
        if (CZilMenuKeys* keys = frame->ckGetMenuKeys()) keys->ckInitCustomizePages(sheet.get());
        if (!sheet->Create(frame)) {
            sheet.reset();
            return;
        }
        for (int i = sheet->GetPageCount() - 1; i >= 0; --i) sheet->SetActivePage(i);
    }
    ~MenuSheetBench() {
        sheet.reset();
        if (frame) app.ExitInstance();
    }
    QString path() const { return dir.filePath(QStringLiteral("bench.Ms13")); }
};

std::unique_ptr<MenuSheetBench> g_bench;

MenuSheetBench* bench(benchmark::State& state) {
    if (!g_bench) g_bench = std::make_unique<MenuSheetBench>();
    if (!g_bench->sheet) {
        state.SkipWithError("no menu settings sheet");
        return nullptr;
    }
    return g_bench.get();
}

void BM_MenuSheetSaveAll(benchmark::State& state) {
    MenuSheetBench* b = bench(state);
    if (!b) return;
    for (auto _ : state)
        if (!b->sheet->ckSaveFile(b->path())) state.SkipWithError("save failed");
}
BENCHMARK(BM_MenuSheetSaveAll)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MenuSheetLoadAll(benchmark::State& state) {
    MenuSheetBench* b = bench(state);
    if (!b) return;
    if (!b->sheet->ckSaveFile(b->path())) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) b->sheet->ckLoadFile(b->path());
}
BENCHMARK(BM_MenuSheetLoadAll)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    return viewbench::runProgramBenchmarks(argc, argv, [] { g_bench.reset(); });
}
