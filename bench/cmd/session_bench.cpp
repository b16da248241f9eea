// The program as a person meets it on a large drawing: its own main window (maximized drawing
// window, about 1900 x 1000 client pixels) showing 300,000 entities (75,000 each of lines,
// arcs, circles and points), driven by input that comes through the window system.
//
// Input (the benchmark's argument): 0 QTest events to the real widgets (a pointer move warps
// the cursor, so the window system reports it); 1 real pointer and key events of the X server
// through XTest (only on xcb, e.g. under xvfb-run; skipped elsewhere). Each step is timed from
// the input until the program has handled it and gone idle (its paints and idle updates run),
// and reports the process's CPU time (cpu_ms, median; cpu_p95_ms; cpu_min_ms) beside the wall time.
//
// - BM_SessionMoveSelect: one pointer move under the selection command (hover pick).
//   Goal: at most 3 ms;
// - BM_SessionMoveLine: one pointer move of the line command with its rubber band. Goal: 3 ms;
// - BM_SessionLineCommit: the click that commits a line of the line command. Goal: 20 ms;
// - BM_SessionWindowSelect: a window over a third of the drawing, pressed, dragged and
//   released. Goal: 50 ms;
// - BM_SessionWindowSelectFloor: a bare QPainter loop drawing the figures inside that window
//   over the picture (what showing the grown selection needs at the least);
// - BM_SessionSelectAll: Ctrl+A. Goal: 50 ms;
// - BM_SessionWheel: one wheel notch, in and out in turn. Goal: at most 1.2 times the floor;
//   record_mb: the memory the view keeps of the figures' pixels (for painting a grown selection);
// - BM_SessionWheelFloor: a bare QPainter loop drawing the same entities into an image of the
//   client size at the two scales in turn.
// Run offscreen (the default) and under xvfb-run with QT_QPA_PLATFORM=xcb for both figures:
//   xvfb-run -a -s "-screen 0 1980x1200x24" env QT_QPA_PLATFORM=xcb build/bench/cmd/bench_cmd_session

#include "bench/cmd/view_bench.h"
#include "tests/support/real_input.h"

#include "app/program_app.h"
#include "cmd/app/child_frame.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/point.h"
#include "db/draw/kdc.h"
#include "db/draw/sel_prints.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kEach = 75000;

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void sessionSpin(int ms) {
    const QDeadlineTimer d(ms);
    while (!d.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The entities as the floor draws them.
struct Shapes {
    std::vector<tagDVT2D> lines; // ends in pairs
    struct Arc {
        tagDVT2D c;
        double r, a0, span; // radians, counter-clockwise
    };
    std::vector<Arc> arcs;   // circles have a span of 2 pi
    std::vector<tagDVT2D> points;
};

// 75,000 each of lines, arcs, circles and points (shape: cross) of up to 40 mm over the sheet.
Shapes addMixed(CZilDoc& doc) {
    Shapes s;
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> ux(0, viewbench::kSheetW), uy(0, viewbench::kSheetH), size(0.5, 40),
        ang(0, 2 * M_PI);
    CZlEntGrp* g = doc.thisEntGrpRoot();
    const _CZlEntAttr attr = viewbench::benchAttr();
    for (int i = 0; i < kEach; ++i) {
        const tagDVT2D p{ux(rng), uy(rng)};
        const double l = size(rng), a = ang(rng);
        const tagDVT2D q{std::clamp(p.x + l * std::cos(a), 0.0, viewbench::kSheetW),
                         std::clamp(p.y + l * std::sin(a), 0.0, viewbench::kSheetH)};
        s.lines.push_back(p);
        s.lines.push_back(q);
        g->ckInc(new CZlLine(attr, p, q), 1, 0, nullptr);
    }
    for (int i = 0; i < kEach; ++i) {
        const tagDVT2D c{ux(rng), uy(rng)};
        const double r = size(rng) / 2, a = ang(rng), span = ang(rng) / 2 + 0.2;
        auto* k = new CZlArc();
        static_cast<_CZlEntAttr&>(*k) = attr;
        k->vt[0] = c;
        k->vt[1] = {c.x + r * std::cos(a), c.y + r * std::sin(a)};
        k->vt[2] = {c.x + r * std::cos(a + span), c.y + r * std::sin(a + span)};
        k->r = r;
        k->dir = 1;
        s.arcs.push_back({c, r, a, span});
        g->ckInc(k, 1, 0, nullptr);
    }
    for (int i = 0; i < kEach; ++i) {
        const tagDVT2D c{ux(rng), uy(rng)};
        const double r = size(rng) / 2;
        auto* k = new CZlCirc(c, r);
        static_cast<_CZlEntAttr&>(*k) = attr;
        s.arcs.push_back({c, r, 0, 2 * M_PI});
        g->ckInc(k, 1, 0, nullptr);
    }
    for (int i = 0; i < kEach; ++i) {
        const tagDVT2D c{ux(rng), uy(rng)};
        auto* k = new CZlPoint(c, 3);
        static_cast<_CZlEntAttr&>(*k) = attr;
        s.points.push_back(c);
        g->ckInc(k, 1, 0, nullptr);
    }
    return s;
}

// The same calls the drawing surface makes (integer device coordinates, ellipses and arcs by
// their boxes) for the entities whose boxes meet the image, without anything around them.
// With inside, only those whose boxes lie in it are drawn, over the image as it is.
void paintShapesFloor(QImage& img, const viewbench::Transform& t, const Shapes& s, const QRect* inside = nullptr) {
    if (!inside) img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(inside ? Qt::cyan : Qt::black, 0));
    const auto at = [&](const tagDVT2D& v) {
        return QPoint(int(std::lround(t.ox + t.sx * v.x)), int(std::lround(t.oy + t.sy * v.y)));
    };
    const QRect view = img.rect().adjusted(-3, -3, 3, 3);
    const auto shown = [&](const QRect& box) { return inside ? inside->contains(box) : view.intersects(box); };
    for (size_t i = 0; i + 1 < s.lines.size(); i += 2) {
        const QPoint a = at(s.lines[i]), b = at(s.lines[i + 1]);
        if (shown(QRect(a, b).normalized().adjusted(0, 0, 1, 1))) p.drawLine(a, b);
    }
    for (const Shapes::Arc& a : s.arcs) {
        const int r = int(std::lround(std::abs(t.sx) * a.r));
        const QPoint c = at(a.c);
        const QRect box(c.x() - r, c.y() - r, 2 * r, 2 * r);
        if (!shown(box.adjusted(0, 0, 1, 1))) continue;
        if (a.span >= 2 * M_PI)
            p.drawEllipse(box);
        else
            p.drawArc(box, int(a.a0 * 180 / M_PI * 16), int(a.span * 180 / M_PI * 16));
    }
    for (const tagDVT2D& v : s.points) {
        const QPoint d = at(v);
        if (inside ? !inside->contains(d) : !view.contains(d)) continue;
        p.drawLine(d.x() - 2, d.y() - 2, d.x() + 3, d.y() + 3);
        p.drawLine(d.x() - 2, d.y() + 2, d.x() + 3, d.y() - 3);
    }
}

using XTestInput = tvtest::RealInput;

// Waits (without spinning) until an event of the armed type, accepted by its match, reaches
// an object of the program.
class EventWait : public QObject {
public:
    EventWait() { qApp->installEventFilter(this); }
    ~EventWait() override { qApp->removeEventFilter(this); }
    // Arms the wait before the input is sent (a synchronous input is seen at once).
    void arm(QEvent::Type type, std::function<bool(QObject*, QEvent*)> match) {
        m_type = type;
        m_match = std::move(match);
        m_seen = false;
    }
    bool waitArmed(int ms = 3000) {
        if (!m_seen) {
            QEventLoop loop;
            m_loop = &loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
            m_loop = nullptr;
        }
        m_type = QEvent::None;
        return m_seen;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (m_type != QEvent::None && e->type() == m_type && !m_seen && (!m_match || m_match(o, e))) {
            m_seen = true;
            if (m_loop) QTimer::singleShot(0, m_loop, &QEventLoop::quit);
        }
        return false;
    }

private:
    QEvent::Type m_type = QEvent::None;
    std::function<bool(QObject*, QEvent*)> m_match;
    bool m_seen = false;
    QEventLoop* m_loop = nullptr;
};

struct Session {
    CDudavUdaApp app;
    CMainFrame* frame = nullptr;
    CZilDoc* doc = nullptr;
    CZilView* view = nullptr;
    Shapes shapes;
    std::vector<QPoint> path;
    std::unique_ptr<XTestInput> xtest;
    std::unique_ptr<EventWait> waiter;
    bool xtestMode = false;

    Session() {
        app.ckSetSplashClock([t = qint64(0)]() mutable { return t += 6000; });
        if (!app.InitInstance()) return;
        frame = app.ckGetMainFrame();
        if (!frame) return;
        frame->setGeometry(0, 0, 1960, 1160);
        frame->show();
        frame->activateWindow();
        (void)QTest::qWaitForWindowActive(frame, 2000);
        sessionSpin(200);
        CkExMDIChildWnd* child = frame->MDIGetActive();
        view = child ? dynamic_cast<CZilView*>(child->GetActiveViewWidget()) : nullptr;
        doc = view ? view->GetDocument() : nullptr;
        if (!doc) {
            view = nullptr;
            return;
        }
        child->showMaximized();
        sessionSpin(200);
        shapes = addMixed(*doc);
        view->OnZoomAll();
        view->UpdateWindow();
        sessionSpin(300);
        path = viewbench::wanderingClientPath(view->ckGetClientRect(), 300, 100);
        xtest = std::make_unique<XTestInput>();
        waiter = std::make_unique<EventWait>();
    }
    ~Session() {
        waiter.reset();
        if (frame) {
            if (doc) doc->SetModifiedFlag(FALSE);
            frame->close();
            sessionSpin(50);
        }
        app.ExitInstance();
    }
    bool ready() const { return view != nullptr; }
    const char* opName() const {
        CKOperate* op = doc ? doc->ckGetOperate() : nullptr;
        return op ? op->ckClassName() : "none";
    }

    // Lets the program finish what the input started: queued events, paints, idle updates.
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    bool viewEvent(QObject* o) const { return o == view; }

    bool move(const QPoint& at) {
        const QPoint g = view->mapToGlobal(at);
        waiter->arm(QEvent::MouseMove, [this, g](QObject* o, QEvent* e) {
            return viewEvent(o) && static_cast<QMouseEvent*>(e)->globalPosition().toPoint() == g;
        });
        if (xtestMode)
            xtest->move(g);
        else
            QTest::mouseMove(view, at);
        const bool seen = waiter->waitArmed();
        settle();
        return seen;
    }
    // Presses (or releases) the left button at the client point.
    bool button(const QPoint& at, bool down) {
        const QEvent::Type type = down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease;
        waiter->arm(type, [this](QObject* o, QEvent*) { return viewEvent(o); });
        if (xtestMode) {
            xtest->move(view->mapToGlobal(at));
            xtest->button(1, down);
        } else if (down) {
            QTest::mousePress(view, Qt::LeftButton, {}, at);
        } else {
            QTest::mouseRelease(view, Qt::LeftButton, {}, at);
        }
        const bool seen = waiter->waitArmed();
        settle();
        return seen;
    }
    bool press(const QPoint& at) { return button(at, true); }
    bool release(const QPoint& at) { return button(at, false); }
    bool click(const QPoint& at) { return press(at) && release(at); }
    bool selectAll() {
        // The key goes where the program left the focus (the command's bar takes it on idle
        // updates); the selected count shows whether it reached the drawing.
        waiter->arm(QEvent::KeyRelease, [](QObject*, QEvent* e) {
            return static_cast<QKeyEvent*>(e)->key() == Qt::Key_A && !static_cast<QKeyEvent*>(e)->isAutoRepeat();
        });
        if (xtestMode)
            xtest->ctrlKey('a');
        else // where the window system would send it
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame, Qt::Key_A,
                            Qt::ControlModifier);
        const bool seen = waiter->waitArmed();
        settle();
        return seen;
    }
    bool wheel(int delta) {
        const CRect c = view->ckGetClientRect();
        const QPoint at(c.Width() / 2, c.Height() / 2);
        waiter->arm(QEvent::Wheel, [this](QObject* o, QEvent*) { return viewEvent(o); });
        if (xtestMode) {
            xtest->move(view->mapToGlobal(at));
            xtest->button(delta > 0 ? 4 : 5, true);
            xtest->button(delta > 0 ? 4 : 5, false);
        } else {
            QWheelEvent e(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, true);
            QApplication::sendEvent(view, &e);
        }
        const bool seen = waiter->waitArmed();
        settle();
        return seen;
    }
    void command(UINT id) {
        frame->OnCommand(id, 0, nullptr);
        settle();
    }
    void clearSelection() {
        doc->OnSelectClear();
        view->UpdateWindow();
        settle();
    }
    // Back to the selection command with nothing selected.
    void reset() {
        if (doc->ckGetOperate() && std::string(opName()) != "CKOpSelK") doc->OnToolDefault(doc);
        clearSelection();
        sessionSpin(30);
    }
    // A client point of the drawing's sheet at fractions of it.
    QPoint sheetPoint(double fx, double fy) const {
        const auto t = viewbench::Transform::of(view->theKDC());
        return QPoint(int(t.ox + t.sx * fx * viewbench::kSheetW), int(t.oy + t.sy * fy * viewbench::kSheetH));
    }
};

std::unique_ptr<Session> g_session;

Session* session(benchmark::State& state) {
    if (!g_session) g_session = std::make_unique<Session>();
    if (!g_session->ready()) {
        state.SkipWithError("no drawing window");
        return nullptr;
    }
    g_session->xtestMode = state.range(0) != 0;
    if (g_session->xtestMode && !g_session->xtest->ok()) {
        state.SkipWithError("no X server to send real input to (run on xcb)");
        return nullptr;
    }
    state.SetLabel(QGuiApplication::platformName().toStdString() + (g_session->xtestMode ? " xtest" : " qtest"));
    return g_session.get();
}

// One timed step per iteration, wall time as the benchmark's time; the process's CPU time
// and the wall time reported as medians and 95th percentiles in ms.
template <class Prepare, class Step>
void timedCpu(benchmark::State& state, Prepare prepare, Step step) {
    std::vector<double> cpu, wall;
    int missed = 0;
    for (auto _ : state) {
        prepare();
        const double c0 = cpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        if (!step()) ++missed;
        const auto t1 = std::chrono::steady_clock::now();
        const double c1 = cpuMs();
        const double w = std::chrono::duration<double, std::milli>(t1 - t0).count();
        wall.push_back(w);
        cpu.push_back(c1 - c0);
        state.SetIterationTime(w / 1000.0);
    }
    if (cpu.empty()) return;
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    const auto p95 = [](const std::vector<double>& v) { return v[std::min(v.size() - 1, size_t(double(v.size()) * 0.95))]; };
    state.counters["cpu_ms"] = cpu[cpu.size() / 2];
    // On a machine loaded by other work the least is the steadiest figure.
    state.counters["cpu_min_ms"] = cpu.front();
    state.counters["cpu_p95_ms"] = p95(cpu);
    state.counters["wall_ms"] = wall[wall.size() / 2];
    state.counters["wall_p95_ms"] = p95(wall);
    if (missed) state.counters["missed"] = missed;
}

void BM_SessionMoveSelect(benchmark::State& state) {
    Session* s = session(state);
    if (!s) return;
    s->reset();
    size_t i = 0;
    timedCpu(state, [] {}, [&] { return s->move(s->path[i++ % s->path.size()]); });
}
BENCHMARK(BM_SessionMoveSelect)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_SessionSelectAll(benchmark::State& state) {
    Session* s = session(state);
    if (!s) return;
    s->reset();
    s->move(s->path[0]);
    long selected = 0;
    timedCpu(
        state, [&] { s->clearSelection(); },
        [&] {
            const bool seen = s->selectAll();
            selected = s->doc->thisEntGrp()->ckGetSelCn();
            return seen;
        });
    state.counters["selected"] = double(selected);
    s->reset();
}
BENCHMARK(BM_SessionSelectAll)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SessionWindowSelect(benchmark::State& state) {
    Session* s = session(state);
    if (!s) return;
    s->reset();
    // From the empty margin left of the sheet to a third of its width, over its height.
    const QPoint from = s->sheetPoint(-0.02, 1.02), to = s->sheetPoint(1.0 / 3, -0.02);
    long selected = 0;
    timedCpu(
        state,
        [&] {
            s->clearSelection();
            s->move(from);
        },
        [&] {
            bool ok = s->press(from);
            for (int k = 1; k <= 4; ++k) ok = s->move(from + (to - from) * k / 4) && ok;
            ok = s->release(to) && ok;
            selected = s->doc->thisEntGrp()->ckGetSelCn();
            return ok;
        });
    state.counters["selected"] = double(selected);
    s->reset();
}
BENCHMARK(BM_SessionWindowSelect)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The floor of the window selection's painting: a bare QPainter loop drawing the figures
// inside the window (whole circles' boxes stand for arcs) over the picture.
void BM_SessionWindowSelectFloor(benchmark::State& state) {
    Session* s = session(state);
    if (!s) return;
    s->xtestMode = false;
    const QRect win = QRect(s->sheetPoint(-0.02, 1.02), s->sheetPoint(1.0 / 3, -0.02)).normalized();
    const auto t = viewbench::Transform::of(s->view->theKDC());
    const CRect c = s->view->ckGetClientRect();
    QImage img(c.Width(), c.Height(), QImage::Format_RGB32);
    paintShapesFloor(img, t, s->shapes);
    timedCpu(state, [] {}, [&] {
        paintShapesFloor(img, t, s->shapes, &win);
        return true;
    });
}
BENCHMARK(BM_SessionWindowSelectFloor)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SessionMoveLine(benchmark::State& state) {
    Session* s = session(state);
    if (!s) return;
    s->reset();
    s->command(ID_LINE_CONTINUE);
    state.counters["line_op"] = std::string(s->opName()) == "CKOpInLine";
    s->click(s->path[0]);
    size_t i = 1;
    timedCpu(state, [] {}, [&] { return s->move(s->path[i++ % s->path.size()]); });
    s->reset();
}
BENCHMARK(BM_SessionMoveLine)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_SessionLineCommit(benchmark::State& state) {
    Session* s = session(state);
    if (!s) return;
    s->reset();
    s->command(ID_LINE_CONTINUE);
    s->click(s->path[0]);
    const int before = s->doc->thisEntGrp()->ckGetEntCn();
    size_t i = 1;
    timedCpu(
        state, [&] { s->move(s->path[(i * 97) % s->path.size()]); },
        [&] { return s->click(s->path[(i++ * 97) % s->path.size()]); });
    state.counters["added"] = s->doc->thisEntGrp()->ckGetEntCn() - before;
    s->reset();
}
BENCHMARK(BM_SessionLineCommit)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SessionWheel(benchmark::State& state) {
    Session* s = session(state);
    if (!s) return;
    s->reset();
    int i = 0;
    timedCpu(state, [] {}, [&] { return s->wheel((i++ & 1) ? -120 : 120); });
    if (i & 1) s->wheel(-120);
    // What the view keeps of the figures' pixels for painting a grown selection.
    state.counters["record_mb"] = double(s->view->theKDC().ckSelPrints().bytes()) / 1e6;
}
BENCHMARK(BM_SessionWheel)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SessionWheelFloor(benchmark::State& state) {
    Session* s = session(state);
    if (!s) return;
    s->xtestMode = false;
    s->wheel(120);
    const auto in = viewbench::Transform::of(s->view->theKDC());
    s->wheel(-120);
    const auto out = viewbench::Transform::of(s->view->theKDC());
    const CRect c = s->view->ckGetClientRect();
    QImage img(c.Width(), c.Height(), QImage::Format_RGB32);
    int i = 0;
    timedCpu(state, [] {}, [&] {
        paintShapesFloor(img, (i++ & 1) ? out : in, s->shapes);
        return true;
    });
}
BENCHMARK(BM_SessionWheelFloor)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    return viewbench::runProgramBenchmarks(argc, argv, [] { g_session.reset(); });
}
