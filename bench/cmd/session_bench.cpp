// The program as a person meets it on a large drawing: its own main window (maximized drawing
// window, about 1900 x 1000 client pixels) showing 300,000 entities (75,000 each of lines,
// arcs, circles and points; TVAN_SESSION_ENTITIES=1000000 for a million), driven by input that
// comes through the window system.
//
// Input (the benchmark's argument): 0 QTest events to the real widgets (a pointer move warps
// the cursor, so the window system reports it); 1 real pointer and key events of the X server
// through XTest (only on xcb, e.g. under xvfb-run; skipped elsewhere). Each step is timed from
// the input until the program is idle again: its event loop is run until no event has reached
// any of its objects for 20 ms, so the paints, the status bar, the bars' idle updates and the
// timers a step starts are all counted. It reports the process's CPU time over that span
// (cpu_ms, median; cpu_p95_ms; cpu_min_ms) beside the wall time to the last event, how
// often a step asked the window system where the pointer is (pointer_asks, mean; on X11 each
// is a round trip to the server) and how many passes of idle updates it served (idle_passes,
// mean), and per step how many paints of the view copied the picture back only where the
// screen differed from it (span_paints) or over their whole area (full_paints), and how many
// put on the window only the rows they changed (part_shows).
//
// Each step has a floor measured the same way, by the same input: a bare QPainter loop drawing
// the same entities onto a top-level widget of the view's client size, as the program paints
// (paint events of the widget, flushed through the window system); a step reports the floor's
// median as floor_ms and its own over it as x_floor when the floor ran first.
//
// - BM_SessionMoveSelect: one pointer move under the selection command (hover pick).
//   Goal: at most 3 ms (1 ms at a million entities);
// - BM_SessionMoveLine: one pointer move of the line command with its rubber band. Goal: 3 ms
//   (1 ms at a million); their floor BM_SessionMoveFloor: the band from a fixed point to the
//   pointer painted over the picture, the old and new band's boxes updated;
// - BM_SessionLineCommit: the click that commits a line of the line command. Goal: 20 ms;
// - BM_SessionWindowSelect: a window over a third of the drawing, pressed, dragged and
//   released. Goal: 50 ms (150 ms at a million); its floor BM_SessionWindowSelectFloor: the
//   window's outline while dragging, then the figures inside it drawn over the picture in the
//   selection colour;
// - BM_SessionSelectAll: Ctrl+A. Goal: 50 ms (150 ms at a million); its floor
//   BM_SessionSelectAllFloor: every figure painted in the selection colour;
// - BM_SessionWheel: one wheel notch, in and out in turn. Goal: at most 1.2 times its floor
//   BM_SessionWheelFloor (every figure painted at the two scales in turn);
//   record_mb: the memory the view keeps of the figures' pixels (for painting a grown
//   selection). BM_SessionWheelImageFloor: the same loop into an image, without the window.
// Run offscreen (the default) and under xvfb-run with QT_QPA_PLATFORM=xcb for both figures. As
// on a desktop, the X server and the program are kept on cores of their own: where the server
// shares the program's cores, the program's CPU time per step grows (the floor's by a third).
//   taskset -c 0,1 xvfb-run -a -s "-screen 0 1980x1200x24" env QT_QPA_PLATFORM=xcb \
//       taskset -c 4,5 build/bin/bench_cmd_session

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
#include "platform/cursor_pos.h"
#include "ui/kit/or_button.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// How long no event may reach the program for it to count as idle.
constexpr int kQuietMs = 20;

// 75,000 of each kind unless TVAN_SESSION_ENTITIES names another total.
int entitiesEach() {
    bool ok = false;
    const int total = qEnvironmentVariableIntValue("TVAN_SESSION_ENTITIES", &ok);
    return ok && total >= 4 ? total / 4 : 75000;
}

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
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

// each of lines, arcs, circles and points (shape: cross) of up to 40 mm over the sheet.
Shapes addMixed(CZilDoc& doc, int each) {
    Shapes s;
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> ux(0, viewbench::kSheetW), uy(0, viewbench::kSheetH), size(0.5, 40),
        ang(0, 2 * M_PI);
    CZlEntGrp* g = doc.thisEntGrpRoot();
    const _CZlEntAttr attr = viewbench::benchAttr();
    for (int i = 0; i < each; ++i) {
        const tagDVT2D p{ux(rng), uy(rng)};
        const double l = size(rng), a = ang(rng);
        const tagDVT2D q{std::clamp(p.x + l * std::cos(a), 0.0, viewbench::kSheetW),
                         std::clamp(p.y + l * std::sin(a), 0.0, viewbench::kSheetH)};
        s.lines.push_back(p);
        s.lines.push_back(q);
        g->ckInc(new CZlLine(attr, p, q), 1, 0, nullptr);
    }
    for (int i = 0; i < each; ++i) {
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
    for (int i = 0; i < each; ++i) {
        const tagDVT2D c{ux(rng), uy(rng)};
        const double r = size(rng) / 2;
        auto* k = new CZlCirc(c, r);
        static_cast<_CZlEntAttr&>(*k) = attr;
        s.arcs.push_back({c, r, 0, 2 * M_PI});
        g->ckInc(k, 1, 0, nullptr);
    }
    for (int i = 0; i < each; ++i) {
        const tagDVT2D c{ux(rng), uy(rng)};
        auto* k = new CZlPoint(c, 3);
        static_cast<_CZlEntAttr&>(*k) = attr;
        s.points.push_back(c);
        g->ckInc(k, 1, 0, nullptr);
    }
    return s;
}

// The same calls the drawing surface makes (integer device coordinates, ellipses and arcs by
// their boxes) for the entities whose boxes meet the area, without anything around them.
// With inside, only those whose boxes lie in it are drawn.
void paintShapes(QPainter& p, const QRect& area, const viewbench::Transform& t, const Shapes& s, const QColor& colour,
                 const QRect* inside = nullptr) {
    p.setPen(QPen(colour, 0));
    p.setBrush(Qt::NoBrush);
    const auto at = [&](const tagDVT2D& v) {
        return QPoint(int(std::lround(t.ox + t.sx * v.x)), int(std::lround(t.oy + t.sy * v.y)));
    };
    const QRect view = area.adjusted(-3, -3, 3, 3);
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

// The same entities drawn into an image (the floor without the window).
void paintShapesImage(QImage& img, const viewbench::Transform& t, const Shapes& s) {
    img.fill(Qt::white);
    QPainter p(&img);
    paintShapes(p, img.rect(), t, s, Qt::black);
}

// The floor of the steps: a bare widget of the view's client size painting the same entities
// in its paint events, as the view does, driven by the same input.
class FloorWidget : public QWidget {
public:
    enum Mode {
        Band,   // a pointer move draws a line from the anchor to the pointer over the picture
        Window, // pressed, dragged and released: the window's outline, then what lies inside
        Full    // Ctrl+A, or a wheel notch (switching the scale): every figure painted
    };
    FloorWidget(const Shapes& shapes, const QSize& size, const viewbench::Transform& base)
        : m_shapes(shapes), m_base(base), m_in(base), m_out(base) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        setFixedSize(size);
        m_picture = QImage(size, QImage::Format_RGB32);
        paintShapesImage(m_picture, base, shapes);
    }
    void setMode(Mode mode, const QColor& colour) {
        m_mode = mode;
        m_colour = colour;
        m_selected = m_dragging = false;
        update();
    }
    void setScales(const viewbench::Transform& in, const viewbench::Transform& out) {
        m_in = in;
        m_out = out;
    }
    void setAnchor(const QPoint& at) { m_anchor = m_pointer = at; }
    // A wheel notch in (positive) or out: the program routes the wheel to its own frame from
    // any window, so the floor takes it before the program sees it.
    void takeWheel(const QWheelEvent* e) {
        m_zoomed = e->angleDelta().y() > 0;
        update();
    }
    void clearSelection() {
        if (!m_selected) return;
        m_selected = false;
        update(m_window);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        if (m_mode == Full) {
            p.fillRect(e->rect(), Qt::white);
            paintShapes(p, rect(), m_zoomed ? m_in : m_out, m_shapes, m_colour);
            return;
        }
        for (const QRect& r : e->region()) p.drawImage(r.topLeft(), m_picture, r);
        p.setClipRegion(e->region());
        p.setPen(QPen(m_colour, 0));
        if (m_mode == Band) {
            p.drawLine(m_anchor, m_pointer);
            return;
        }
        if (m_selected) paintShapes(p, rect(), m_base, m_shapes, m_colour, &m_window);
        if (m_dragging) p.drawRect(QRect(m_from, m_pointer).normalized());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint old = m_pointer;
        m_pointer = e->position().toPoint();
        if (m_mode == Band) update(QRegion(QRect(m_anchor, old).normalized().adjusted(-1, -1, 1, 1)) +
                                   QRect(m_anchor, m_pointer).normalized().adjusted(-1, -1, 1, 1));
        else if (m_mode == Window && m_dragging)
            update(outline(QRect(m_from, old).normalized()) + outline(QRect(m_from, m_pointer).normalized()));
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (m_mode != Window) return;
        m_from = m_pointer = e->position().toPoint();
        m_dragging = true;
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (m_mode != Window || !m_dragging) return;
        m_pointer = e->position().toPoint();
        m_dragging = false;
        m_window = QRect(m_from, m_pointer).normalized();
        m_selected = true;
        update(m_window.adjusted(-1, -1, 1, 1));
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_A && (e->modifiers() & Qt::ControlModifier)) update();
    }

private:
    static QRegion outline(const QRect& r) {
        return QRegion(r.adjusted(-1, -1, 1, 1)) - QRegion(r.adjusted(1, 1, -1, -1));
    }

    const Shapes& m_shapes;
    viewbench::Transform m_base, m_in, m_out;
    QImage m_picture;
    Mode m_mode = Full;
    QColor m_colour = Qt::black;
    QPoint m_anchor, m_pointer, m_from;
    QRect m_window;
    bool m_dragging = false, m_selected = false, m_zoomed = false;
};

using XTestInput = tvtest::RealInput;

// Watches every event that reaches an object of the program: waits (without spinning) for an
// armed one, and runs the event loop until the program is idle.
class Activity : public QObject {
public:
    Activity() {
        m_wake.setSingleShot(true);
        qApp->installEventFilter(this);
    }
    ~Activity() override { qApp->removeEventFilter(this); }
    // Arms the wait before the input is sent (a synchronous input is seen at once).
    void arm(QEvent::Type type, std::function<bool(QObject*, QEvent*)> match) {
        m_type = type;
        m_match = std::move(match);
        m_seen = false;
    }
    bool waitArmed(int ms = 3000) {
        const QDeadlineTimer deadline(ms);
        while (!m_seen && !deadline.hasExpired()) sleepInLoop(int(std::max<qint64>(1, deadline.remainingTime())));
        m_type = QEvent::None;
        return m_seen;
    }
    // Runs the event loop until no event has reached the program for kQuietMs (at most 5 s);
    // the quiet time waited at the end is added to quietMs.
    void settle() {
        auto last = Clock::now();
        for (int round = 0; round < 100000; ++round) {
            const quint64 before = m_events;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const auto now = Clock::now();
            if (m_events != before) {
                last = now;
                continue;
            }
            const double quiet = msBetween(last, now);
            if (quiet >= kQuietMs || msBetween(last, now) > 5000) {
                quietMs += quiet;
                return;
            }
            sleepInLoop(std::max(1, int(kQuietMs - quiet)));
        }
    }
    double quietMs = 0;
    FloorWidget* floor = nullptr; // takes its wheel events first

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == &m_wake || o == this) return false;
        ++m_events;
        if (m_type != QEvent::None && e->type() == m_type && !m_seen && (!m_match || m_match(o, e))) m_seen = true;
        if (floor && o == floor && e->type() == QEvent::Wheel) {
            floor->takeWheel(static_cast<QWheelEvent*>(e));
            return true;
        }
        return false;
    }

private:
    // Sleeps in the event loop until an event comes or ms are over.
    void sleepInLoop(int ms) {
        m_wake.start(ms);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        m_wake.stop();
    }

    QTimer m_wake;
    quint64 m_events = 0;
    QEvent::Type m_type = QEvent::None;
    std::function<bool(QObject*, QEvent*)> m_match;
    bool m_seen = false;
};

struct Session {
    CDudavUdaApp app;
    CMainFrame* frame = nullptr;
    CZilDoc* doc = nullptr;
    CZilView* view = nullptr;
    Shapes shapes;
    std::vector<QPoint> path;
    std::unique_ptr<XTestInput> xtest;
    std::unique_ptr<Activity> activity;
    std::unique_ptr<FloorWidget> floor;
    QWidget* target = nullptr; // where the input goes: the view, or the floor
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
        shapes = addMixed(*doc, entitiesEach());
        view->OnZoomAll();
        view->UpdateWindow();
        sessionSpin(300);
        path = viewbench::wanderingClientPath(view->ckGetClientRect(), 300, 100);
        xtest = std::make_unique<XTestInput>();
        activity = std::make_unique<Activity>();
        target = view;
    }
    ~Session() {
        floor.reset();
        activity.reset();
        if (frame) {
            if (doc) doc->SetModifiedFlag(FALSE);
            frame->close();
            sessionSpin(50);
        }
        app.ExitInstance();
    }
    bool ready() const { return view != nullptr; }
    // With TVAN_ARTIFACT_DIR set: what the screen shows now (the X server's screen on xcb, the
    // main window elsewhere), as <name>_<platform>_<input>.png.
    void keepPicture(const benchmark::State& state, const char* name) {
        const QString dir = qEnvironmentVariable("TVAN_ARTIFACT_DIR");
        if (dir.isEmpty() || !frame) return;
        settle();
        QScreen* screen = frame->screen();
        const QPixmap shot = QGuiApplication::platformName() == QStringLiteral("xcb") && screen ? screen->grabWindow(0)
                                                                                              : frame->grab();
        const QString file = QStringLiteral("%1/%2_%3_%4.png")
                                 .arg(dir, QString::fromLatin1(name), QGuiApplication::platformName(),
                                      state.range(0) ? QStringLiteral("xtest") : QStringLiteral("qtest"));
        if (!shot.save(file)) std::fprintf(stderr, "could not write %s\n", qPrintable(file));
    }
    const char* opName() const {
        CKOperate* op = doc ? doc->ckGetOperate() : nullptr;
        return op ? op->ckClassName() : "none";
    }

    // Lets the program finish what the input started: queued events, paints, idle updates
    // and timers, until it is idle.
    void settle() { activity->settle(); }

    __attribute__((noinline)) bool move(const QPoint& at) { return moveTo(at); }
    // The move itself; warm-up moves call it directly, so that a profile toggled on move counts
    // only the timed ones.
    __attribute__((noinline)) bool moveTo(const QPoint& at) {
        const QPoint g = target->mapToGlobal(at);
        activity->arm(QEvent::MouseMove, [this, g](QObject* o, QEvent* e) {
            return o == target && static_cast<QMouseEvent*>(e)->globalPosition().toPoint() == g;
        });
        if (xtestMode)
            xtest->move(g);
        else if (target == view)
            QTest::mouseMove(target, at);
        else // the offscreen platform gives a warped cursor's move to the window it finds first
            QTest::mouseMove(target->windowHandle(), at);
        const bool seen = activity->waitArmed();
        settle();
        return seen;
    }
    // The untimed moves along the path that TVAN_BENCH_WARMUP asks for, from its entry i on.
    void warmUp(size_t& i);
    // Presses (or releases) the left button at the client point.
    bool button(const QPoint& at, bool down) {
        const QEvent::Type type = down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease;
        activity->arm(type, [this](QObject* o, QEvent*) { return o == target; });
        if (xtestMode) {
            xtest->move(target->mapToGlobal(at));
            xtest->button(1, down);
        } else if (target != view) { // the floor's window, as its moves
            if (down) QTest::mousePress(target->windowHandle(), Qt::LeftButton, {}, at);
            else QTest::mouseRelease(target->windowHandle(), Qt::LeftButton, {}, at);
        } else if (down) {
            QTest::mousePress(target, Qt::LeftButton, {}, at);
        } else {
            QTest::mouseRelease(target, Qt::LeftButton, {}, at);
        }
        const bool seen = activity->waitArmed();
        settle();
        return seen;
    }
    bool press(const QPoint& at) { return button(at, true); }
    bool release(const QPoint& at) { return button(at, false); }
    bool click(const QPoint& at) { return press(at) && release(at); }
    bool selectAll() {
        // The key goes where the program left the focus (the command's bar takes it on idle
        // updates); the selected count shows whether it reached the drawing.
        activity->arm(QEvent::KeyRelease, [](QObject*, QEvent* e) {
            return static_cast<QKeyEvent*>(e)->key() == Qt::Key_A && !static_cast<QKeyEvent*>(e)->isAutoRepeat();
        });
        if (xtestMode)
            xtest->ctrlKey('a');
        else // where the window system would send it
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : target->window(), Qt::Key_A,
                            Qt::ControlModifier);
        const bool seen = activity->waitArmed();
        settle();
        return seen;
    }
    bool wheel(int delta) {
        const QPoint at(target->width() / 2, target->height() / 2);
        activity->arm(QEvent::Wheel, [this](QObject* o, QEvent*) { return o == target; });
        if (xtestMode) {
            xtest->move(target->mapToGlobal(at));
            xtest->button(delta > 0 ? 4 : 5, true);
            xtest->button(delta > 0 ? 4 : 5, false);
        } else {
            QWheelEvent e(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, true);
            QApplication::sendEvent(target, &e);
        }
        const bool seen = activity->waitArmed();
        settle();
        return seen;
    }
    void command(UINT id) {
        frame->OnCommand(id, 0, nullptr);
        settle();
    }
    void clearSelection() {
        if (floor && target == floor.get()) {
            floor->clearSelection();
        } else {
            doc->OnSelectClear();
            view->UpdateWindow();
        }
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

    // The floor over the view's client area, active, taking the input.
    FloorWidget* showFloor(FloorWidget::Mode mode, const QColor& colour) {
        if (!floor) {
            const CRect c = view->ckGetClientRect();
            floor = std::make_unique<FloorWidget>(shapes, QSize(c.Width(), c.Height()),
                                                  viewbench::Transform::of(view->theKDC()));
            floor->setWindowTitle(QStringLiteral("floor"));
        }
        floor->move(view->mapToGlobal(QPoint(0, 0)));
        floor->setMode(mode, colour);
        floor->show();
        floor->raise();
        floor->activateWindow();
        (void)QTest::qWaitForWindowActive(floor.get(), 2000);
        floor->setFocus();
        target = floor.get();
        activity->floor = floor.get();
        settle();
        return floor.get();
    }
    // Back to the program's window.
    void hideFloor() {
        if (floor) floor->hide();
        target = view;
        activity->floor = nullptr;
        frame->activateWindow();
        (void)QTest::qWaitForWindowActive(frame, 2000);
        settle();
    }
};

std::unique_ptr<Session> g_session;
// TVAN_BENCH_VERBOSE=1: every step's figures on stderr.
const bool g_verbose = qEnvironmentVariableIntValue("TVAN_BENCH_VERBOSE") != 0;
// TVAN_BENCH_WARMUP=n: n untimed moves along the path before a move step's timed loop (the
// first moves at a large drawing build the spatial index; a profile then sees steady moves).
const int g_warmup = std::max(0, qEnvironmentVariableIntValue("TVAN_BENCH_WARMUP"));
// The floors' CPU medians by name and input.
std::map<std::string, double> g_floors;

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
    state.SetLabel(QGuiApplication::platformName().toStdString() + (g_session->xtestMode ? " xtest" : " qtest") + " " +
                   std::to_string(4 * entitiesEach()));
    return g_session.get();
}

void Session::warmUp(size_t& i) {
    for (int k = 0; k < g_warmup; ++k) moveTo(path[i++ % path.size()]);
}

std::string floorKey(const char* name, const benchmark::State& state) {
    return std::string(name) + "/" + std::to_string(state.range(0));
}

// One timed step per iteration: the process's CPU time from the input until the program is
// idle again, and the wall time without the quiet time that shows it idle, reported as
// medians and 95th percentiles in ms (the wall time is the benchmark's time). With floor, the
// median is kept as that floor; with of, the floor of that name is reported beside it.
template <class Prepare, class Step>
void timedCpu(benchmark::State& state, Prepare prepare, Step step, const char* floor = nullptr,
              const char* of = nullptr) {
    std::vector<double> cpu, wall;
    int missed = 0;
    unsigned long asks = 0, passes = 0;
    const long spans0 = CZilView::s_spanRestores, full0 = CZilView::s_fullRestores, parts0 = CZilView::s_partShows;
    Activity& activity = *g_session->activity;
    for (auto _ : state) {
        prepare();
        activity.quietMs = 0;
        const unsigned long asked = plat::cursorPosQueries(), idled = tvui::idlePassesServed();
        const double c0 = cpuMs();
        const auto t0 = Clock::now();
        if (!step()) ++missed;
        const auto t1 = Clock::now();
        const double c1 = cpuMs();
        const double w = std::max(0.0, msBetween(t0, t1) - activity.quietMs);
        wall.push_back(w);
        cpu.push_back(c1 - c0);
        asks += plat::cursorPosQueries() - asked;
        passes += tvui::idlePassesServed() - idled;
        if (g_verbose) std::fprintf(stderr, "step %zu: cpu %.2f ms, wall %.2f ms\n", cpu.size(), c1 - c0, w);
        state.SetIterationTime(w / 1000.0);
    }
    if (cpu.empty()) return;
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    const auto p95 = [](const std::vector<double>& v) { return v[std::min(v.size() - 1, size_t(double(v.size()) * 0.95))]; };
    const double median = cpu[cpu.size() / 2];
    state.counters["cpu_ms"] = median;
    // On a machine loaded by other work the least is the steadiest figure.
    state.counters["cpu_min_ms"] = cpu.front();
    state.counters["cpu_p95_ms"] = p95(cpu);
    state.counters["wall_ms"] = wall[wall.size() / 2];
    state.counters["wall_p95_ms"] = p95(wall);
    state.counters["pointer_asks"] = double(asks) / double(cpu.size());
    state.counters["idle_passes"] = double(passes) / double(cpu.size());
    // Paints of the view that copied the picture back only where the screen differed from it,
    // and those that copied their whole area.
    state.counters["span_paints"] = double(CZilView::s_spanRestores - spans0) / double(cpu.size());
    state.counters["full_paints"] = double(CZilView::s_fullRestores - full0) / double(cpu.size());
    // Paints that put on the window only the rows they changed.
    state.counters["part_shows"] = double(CZilView::s_partShows - parts0) / double(cpu.size());
    if (missed) state.counters["missed"] = missed;
    if (floor) g_floors[floorKey(floor, state)] = median;
    if (of) {
        if (const auto it = g_floors.find(floorKey(of, state)); it != g_floors.end() && it->second > 0) {
            state.counters["floor_ms"] = it->second;
            state.counters["x_floor"] = median / it->second;
        }
    }
}

QColor selectionColour() {
    const COLORREF c = CKUi::sm_rgbExs[0];
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

void BM_SessionMoveFloor(benchmark::State& state) {
    Session* s = session(state);
    if (!s) return;
    s->showFloor(FloorWidget::Band, Qt::black)->setAnchor(s->path[0]);
    size_t i = 1;
    timedCpu(state, [] {}, [&] { return s->move(s->path[i++ % s->path.size()]); }, "move");
    s->hideFloor();
}
BENCHMARK(BM_SessionMoveFloor)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_SessionMoveSelect(benchmark::State& state) {
    Session* s = session(state);
    if (!s) return;
    s->reset();
    size_t i = 0;
    s->warmUp(i);
    timedCpu(state, [] {}, [&] { return s->move(s->path[i++ % s->path.size()]); }, nullptr, "move");
}
BENCHMARK(BM_SessionMoveSelect)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_SessionMoveLine(benchmark::State& state) {
    Session* s = session(state);
    if (!s) return;
    s->reset();
    s->command(ID_LINE_CONTINUE);
    state.counters["line_op"] = std::string(s->opName()) == "CKOpInLine";
    s->click(s->path[0]);
    size_t i = 1;
    s->warmUp(i);
    timedCpu(state, [] {}, [&] { return s->move(s->path[i++ % s->path.size()]); }, nullptr, "move");
    s->keepPicture(state, "session_move_line");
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
        [&] { return s->click(s->path[(i++ * 97) % s->path.size()]); }, nullptr, "move");
    state.counters["added"] = s->doc->thisEntGrp()->ckGetEntCn() - before;
    s->reset();
}
BENCHMARK(BM_SessionLineCommit)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A window from the empty margin left of the sheet to a third of its width, over its height:
// pressed, dragged in four moves and released.
bool dragWindow(Session* s) {
    const QPoint from = s->sheetPoint(-0.02, 1.02), to = s->sheetPoint(1.0 / 3, -0.02);
    bool ok = s->press(from);
    for (int k = 1; k <= 4; ++k) ok = s->move(from + (to - from) * k / 4) && ok;
    return s->release(to) && ok;
}

void BM_SessionWindowSelectFloor(benchmark::State& state) {
    Session* s = session(state);
    if (!s) return;
    s->showFloor(FloorWidget::Window, selectionColour());
    timedCpu(
        state,
        [&] {
            s->clearSelection();
            s->move(s->sheetPoint(-0.02, 1.02));
        },
        [&] { return dragWindow(s); }, "window");
    s->hideFloor();
}
BENCHMARK(BM_SessionWindowSelectFloor)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SessionWindowSelect(benchmark::State& state) {
    Session* s = session(state);
    if (!s) return;
    s->reset();
    long selected = 0;
    timedCpu(
        state,
        [&] {
            s->clearSelection();
            s->move(s->sheetPoint(-0.02, 1.02));
        },
        [&] {
            const bool ok = dragWindow(s);
            selected = s->doc->thisEntGrp()->ckGetSelCn();
            return ok;
        },
        nullptr, "window");
    state.counters["selected"] = double(selected);
    s->reset();
}
BENCHMARK(BM_SessionWindowSelect)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SessionSelectAllFloor(benchmark::State& state) {
    Session* s = session(state);
    if (!s) return;
    s->showFloor(FloorWidget::Full, selectionColour());
    s->move(s->path[0]);
    timedCpu(state, [] {}, [&] { return s->selectAll(); }, "all");
    s->hideFloor();
}
BENCHMARK(BM_SessionSelectAllFloor)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
        },
        nullptr, "all");
    state.counters["selected"] = double(selected);
    s->reset();
}
BENCHMARK(BM_SessionSelectAll)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The view's surface at the two scales of a notch in and out.
std::pair<viewbench::Transform, viewbench::Transform> wheelScales(Session* s) {
    const bool xtest = s->xtestMode;
    s->xtestMode = false;
    s->wheel(120);
    const auto in = viewbench::Transform::of(s->view->theKDC());
    s->wheel(-120);
    const auto out = viewbench::Transform::of(s->view->theKDC());
    s->xtestMode = xtest;
    return {in, out};
}

void BM_SessionWheelFloor(benchmark::State& state) {
    Session* s = session(state);
    if (!s) return;
    const auto [in, out] = wheelScales(s);
    s->showFloor(FloorWidget::Full, Qt::black)->setScales(in, out);
    int i = 0;
    timedCpu(state, [] {}, [&] { return s->wheel((i++ & 1) ? -120 : 120); }, "wheel");
    s->hideFloor();
}
BENCHMARK(BM_SessionWheelFloor)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SessionWheel(benchmark::State& state) {
    Session* s = session(state);
    if (!s) return;
    s->reset();
    int i = 0;
    timedCpu(state, [] {}, [&] { return s->wheel((i++ & 1) ? -120 : 120); }, nullptr, "wheel");
    if (i & 1) s->wheel(-120);
    // What the view keeps of the figures' pixels for painting a grown selection.
    state.counters["record_mb"] = double(s->view->theKDC().ckSelPrints().bytes()) / 1e6;
}
BENCHMARK(BM_SessionWheel)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The loop of the wheel's floor into an image of the client size, without a window.
void BM_SessionWheelImageFloor(benchmark::State& state) {
    Session* s = session(state);
    if (!s) return;
    const auto [in, out] = wheelScales(s);
    const CRect c = s->view->ckGetClientRect();
    QImage img(c.Width(), c.Height(), QImage::Format_RGB32);
    int i = 0;
    timedCpu(state, [] {}, [&] {
        paintShapesImage(img, (i++ & 1) ? out : in, s->shapes);
        return true;
    });
}
BENCHMARK(BM_SessionWheelImageFloor)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    return viewbench::runProgramBenchmarks(argc, argv, [] { g_session.reset(); });
}
