// The program's own main window with a drawing of 300,000 random lines in its drawing window
// (maximized, the view's client area about 1900 x 1000), driven by input events sent to the
// view as the window system delivers them:
// - BM_FramePointerMove: one pointer move under the default command (the queued paints run
//   before the clock stops), in the automatic point mode (argument 0, with its snap) and with
//   the point mode off (1). Goal: median at most 3 ms;
// - BM_FrameWheelZoom: one wheel notch, in and out in turn at the middle of the view, with the
//   render it causes. Goal: at most 1.2 times its floor;
// - BM_FrameZoomFloor: the floor, a bare QPainter loop drawing the same lines into an image of
//   the client size at the two scales in turn.
// Each reports median_ms and p95_ms beside the mean.

#include "bench/cmd/view_bench.h"

#include "app/program_app.h"
#include "cmd/app/child_frame.h"
#include "cmd/app/doc.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/view.h"
#include "db/core/printer_caps.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kLines = 300000;

void spin(int ms) {
    const QDeadlineTimer d(ms);
    while (!d.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct Program {
    CDudavUdaApp app;
    CMainFrame* frame = nullptr;
    CZilDoc* doc = nullptr;
    CZilView* view = nullptr;
    std::vector<tagDVT2D> ends;
    std::vector<QPoint> path; // pointer positions, client pixels

    Program() {
        app.ckSetSplashClock([t = qint64(0)]() mutable { return t += 6000; });
        if (!app.InitInstance()) return;
        frame = app.ckGetMainFrame();
        if (!frame) return;
        frame->setGeometry(0, 0, 1960, 1160);
        frame->show();
        spin(200);
        CkExMDIChildWnd* child = frame->MDIGetActive();
        view = child ? dynamic_cast<CZilView*>(child->GetActiveViewWidget()) : nullptr;
        doc = view ? view->GetDocument() : nullptr;
        if (!doc) return;
        child->showMaximized();
        spin(200);
        ends = viewbench::addRandomLines(*doc, kLines);
        view->OnZoomAll();
        view->UpdateWindow();
        spin(200);
        path = viewbench::wanderingClientPath(view->ckGetClientRect(), 100, 100);
    }
    ~Program() {
        if (frame) {
            if (doc) doc->SetModifiedFlag(FALSE);
            frame->close();
            spin(50);
        }
        app.ExitInstance();
    }
    bool ready() const { return view != nullptr; }

    void move(const QPoint& at) {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(view, &e);
        QCoreApplication::processEvents();
    }
    void wheel(int delta) {
        const CRect c = view->ckGetClientRect();
        const QPoint at(c.Width() / 2, c.Height() / 2);
        QWheelEvent e(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &e);
        view->UpdateWindow();
        QCoreApplication::processEvents();
    }
};

std::unique_ptr<Program> g_program;

Program& program() {
    if (!g_program) g_program = std::make_unique<Program>();
    return *g_program;
}

void BM_FramePointerMove(benchmark::State& state) {
    Program& p = program();
    if (!p.ready()) {
        state.SkipWithError("no drawing window");
        return;
    }
    // Argument 1: the point mode off, no snap: the view's own share of the move.
    const int mode = _CKMVar::sm_iPmode;
    if (state.range(0)) _CKMVar::sm_iPmode = 0;
    size_t i = 0;
    viewbench::timed(state, [&] { p.move(p.path[i++ % p.path.size()]); });
    _CKMVar::sm_iPmode = mode;
}
BENCHMARK(BM_FramePointerMove)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

void BM_FrameWheelZoom(benchmark::State& state) {
    Program& p = program();
    if (!p.ready()) {
        state.SkipWithError("no drawing window");
        return;
    }
    int i = 0;
    viewbench::timed(state, [&] { p.wheel((i++ & 1) ? -120 : 120); });
    if (i & 1) p.wheel(-120);
}
BENCHMARK(BM_FrameWheelZoom)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FrameZoomFloor(benchmark::State& state) {
    Program& p = program();
    if (!p.ready()) {
        state.SkipWithError("no drawing window");
        return;
    }
    // The two scales the wheel steps between.
    p.wheel(120);
    const auto in = viewbench::Transform::of(p.view->theKDC());
    p.wheel(-120);
    const auto out = viewbench::Transform::of(p.view->theKDC());
    const CRect c = p.view->ckGetClientRect();
    QImage img(c.Width(), c.Height(), QImage::Format_RGB32);
    int i = 0;
    viewbench::timed(state, [&] { viewbench::paintLinesFloor(img, (i++ & 1) ? out : in, p.ends); });
}
BENCHMARK(BM_FrameZoomFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    return viewbench::runProgramBenchmarks(argc, argv, [] { g_program.reset(); });
}
