// The command input bar in pane 6 of the program's own main window, switched between two
// 30-item tables (labels, buttons, check boxes, edits, value edits, lists, remembered-value
// lists, two-part and bitmap buttons, colour buttons and the point entry): each switch clears
// one strip and builds the other, with the toolbar's layout and the queued events it causes.
// BM_RBarSwitch, 1,000 switches. Goal: median under 5 ms per switch.

#include "bench/cmd/view_bench.h"

#include "app/program_app.h"
#include "cmd/app/doc.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rubber_bar.h"
#include "db/core/printer_caps.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/ex_toolbar.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Pumps the Qt event queue until at least ms milliseconds have passed. The 10 ms limit applies to
// one processEvents call, which returns early once the queue is empty, so the loop keeps polling
// and also catches events posted later in the wait. A slow handler can overrun the deadline.
void spin(int ms) {
    const QDeadlineTimer d(ms);
    while (!d.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// ckSetItemDef receives this table as a bare pointer without a length, so the all-zero row has to
// stay last. Thirty rows come before it.
const CKRBarItemDef kTableA[] = {
    {RBC_LABEL, 0, 0, 0, rbText(u"長さ:"), nullptr}, {148, 24, RBF_LOCK1, 0, {}, nullptr},
    {RBC_LABEL, 0, 0, 0, rbText(u"角度:"), nullptr}, {152, 24, 0, 0, {}, nullptr},
    {167, 30, 0, 0, {}, nullptr},                    {174, 30, 0, 0, {}, nullptr},
    {7, 20, 0, 0, rbText(u"実行"), nullptr},         {8, 20, 0, 0, rbText(u"戻る"), nullptr},
    {24, 30, 0, 0, rbText(u"連続"), nullptr},        {25, 30, 0, 0, rbText(u"補助"), nullptr},
    {41, 30, 0, 0, rbText(u"通常\nクロス\n多点"), nullptr}, {42, 30, 0, 0, rbText(u"一\n二\n三"), nullptr},
    {31, 24, 0, 0, {}, nullptr},                     {32, 24, 0, 0, {}, nullptr},
    {51, 0, 0, 0, rbBitmap(9184), nullptr},          {52, 0, 0, 0, rbBitmap(9185), nullptr},
    {53, 0, 0, 0, rbBitmap(9186), nullptr},          {54, 0, 0, 0, rbBitmap(9187), nullptr},
    {RBC_SPACER, 4, 0, 0, {}, nullptr},              {91, 20, 0, 0, {}, nullptr},
    {99, 35, 0, 0, {}, nullptr},                     {98, 54, 0, 0, {}, nullptr},
    {97, 20, 0, 0, {}, nullptr},                     {135, 30, 0, 0, {}, nullptr},
    {102, 20, 0, 0, {}, nullptr},                    {46, 30, 0, 0, rbText(u"刻み角:\n指定角:"), nullptr},
    {156, 80, 0, 0, {}, nullptr},                    {26, 30, 0, 0, rbText(u"寸法"), nullptr},
    {9, 20, 0, 0, rbText(u"終了"), nullptr},         {149, 24, 0, 0, {}, nullptr},
    {0, 0, 0, 0, {}, nullptr}};

// Apart from the label and spacer codes, no id here occurs in kTableA, so a switch cannot keep a
// control by matching its id. The row count must stay equal to that of kTableA for both switch
// directions to carry the same load.
const CKRBarItemDef kTableB[] = {
    {RBC_LABEL, 0, 0, 0, rbText(u"半径:"), nullptr}, {145, 24, 0, 0, {}, nullptr},
    {RBC_LABEL, 0, 0, 0, rbText(u"幅:"), nullptr},   {150, 24, 0, 0, {}, nullptr},
    {164, 30, 0, 0, {}, nullptr},                    {169, 30, 0, 0, {}, nullptr},
    {10, 20, 0, 0, rbText(u"確定"), nullptr},        {11, 20, 0, 0, rbText(u"取消"), nullptr},
    {27, 30, 0, 0, rbText(u"複写"), nullptr},        {28, 30, 0, 0, rbText(u"回転"), nullptr},
    {43, 30, 0, 0, rbText(u"左\n中\n右"), nullptr},  {44, 30, 0, 0, rbText(u"上\n下"), nullptr},
    {33, 24, 0, 0, {}, nullptr},                     {34, 24, 0, 0, {}, nullptr},
    {55, 0, 0, 0, rbBitmap(9184), nullptr},          {56, 0, 0, 0, rbBitmap(9187), nullptr},
    {81, 0, 0, 0, rbBitmap(9185), nullptr},          {82, 0, 0, 0, rbBitmap(9186), nullptr},
    {RBC_SPACER, 6, 0, 0, {}, nullptr},              {92, 20, 0, 0, {}, nullptr},
    {108, 35, 0, 0, {}, nullptr},                    {107, 54, 0, 0, {}, nullptr},
    {106, 20, 0, 0, {}, nullptr},                    {100, 30, 0, 0, {}, nullptr},
    {139, 20, 0, 0, {}, nullptr},                    {47, 30, 0, 0, rbText(u"一\n二"), nullptr},
    {158, 80, 0, 0, {}, nullptr},                    {29, 30, 0, 0, rbText(u"文字"), nullptr},
    {12, 20, 0, 0, rbText(u"完了"), nullptr},        {153, 24, 0, 0, {}, nullptr},
    {0, 0, 0, 0, {}, nullptr}};

// Owns the application object and the bar; frame and doc are only borrowed. The constructor
// returns at the first step that fails and leaves the later pointers null, so a non-null bar means
// the whole setup succeeded.
struct Program {
    CDudavUdaApp app;
    CMainFrame* frame = nullptr;
    CZilDoc* doc = nullptr;
    CorRubberBar* bar = nullptr;

    Program() {
        // Every reading is 6000 later than the one before (6000, 12000, 18000), so waits measured
        // on this clock pass without real time going by. It is set before InitInstance so that
        // startup already uses it.
        app.ckSetSplashClock([t = qint64(0)]() mutable { return t += 6000; });
        if (!app.InitInstance()) return;
        frame = app.ckGetMainFrame();
        if (!frame) return;
        frame->setGeometry(0, 0, 1960, 1160);
        frame->show();
        // Lets the events queued by show() run before the active child and its view are looked up.
        spin(200);
        CkExMDIChildWnd* child = frame->MDIGetActive();
        auto* view = child ? dynamic_cast<CZilView*>(child->GetActiveViewWidget()) : nullptr;
        doc = view ? view->GetDocument() : nullptr;
        if (!doc) return;
        CkExMDIFrameWnd::ShowPane(frame, 6, 1);
        auto* pane = dynamic_cast<CkExMFCToolBar*>(CkExMDIFrameWnd::GetPane(frame, 6));
        if (!pane) return;
        bar = new CorRubberBar(0);
        bar->m_pDoc = doc;
        if (!bar->ckCreateIn(pane)) bar = nullptr;
        spin(50);
    }
    // Also runs after a partial setup, hence the null checks. The bar goes first, while the pane
    // it was created in still exists, and the modified flag is cleared before close() so that the
    // frame closes over an unmodified document.
    ~Program() {
        delete bar;
        if (frame) {
            if (doc) doc->SetModifiedFlag(FALSE);
            frame->close();
            spin(50);
        }
        app.ExitInstance();
    }
};

// Built on first use and kept, because the library may call the benchmark function more than once
// and program startup should not be repeated.
std::unique_ptr<Program> g_program;

void BM_RBarSwitch(benchmark::State& state) {
    if (!g_program) g_program = std::make_unique<Program>();
    Program& p = *g_program;
    if (!p.bar) {
        state.SkipWithError("no command input bar");
        return;
    }
    int i = 0;
    viewbench::timed(state, [&] {
        // The old value of i picks the table: 0 gives kTableA, 1 gives kTableB, 2 gives kTableA
        // again, so each call replaces the other table.
        p.bar->ckSetItemDef(nullptr, (i++ & 1) ? kTableB : kTableA, FALSE);
        // Drained inside the timed body so that layout and deferred work count towards the switch
        // that caused them, not the next one.
        QCoreApplication::processEvents();
    });
    state.counters["items"] = double(p.bar->ckGetItems().size());
}
BENCHMARK(BM_RBarSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

} // namespace

int main(int argc, char** argv) {
    // The callback lets the runner destroy the program instead of leaving it to static destruction
    // after main returns. If the benchmark never ran, the reset does nothing.
    return viewbench::runProgramBenchmarks(argc, argv, [] { g_program.reset(); });
}
