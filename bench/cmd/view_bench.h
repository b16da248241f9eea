#pragma once
// Shared pieces of the view benchmarks: a document of random lines on an A0 sheet shown in a
// view whose client area is 1920 x 1080, the sheet fitted to it, and the timing of one step
// per iteration with its median and p95 in milliseconds.

#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/printer_caps.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "bench/support/gui_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace viewbench {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kSheetW = 1189.0; // drawing extent in millimetres
constexpr double kSheetH = 841.0;

// The attributes of the benchmarks' entities: layer 1, pen 1, colour 1.
inline _CZlEntAttr benchAttr() {
    _CZlEntAttr attr;
    attr.m_wLayer = 1;
    attr.m_byPen1 = attr.m_byPen2 = 1;
    attr.m_mcColor1.setIndex(1);
    attr.m_mcColor2.setIndex(1);
    return attr;
}

// A pointer wandering over a client area of the size of c: 4096 positions from its centre in
// steps of up to 12 pixels, kept mx and my pixels inside.
inline std::vector<QPoint> wanderingClientPath(const CRect& c, int mx, int my) {
    std::vector<QPoint> path;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> step(-12, 12);
    QPoint p(c.Width() / 2, c.Height() / 2);
    for (int i = 0; i < 4096; ++i) {
        p.setX(std::clamp(p.x() + step(rng), mx, int(c.Width()) - mx));
        p.setY(std::clamp(p.y() + step(rng), my, int(c.Height()) - my));
        path.push_back(p);
    }
    return path;
}

// Adds count random lines (1 to 80 mm long) on the sheet to the document's root group; their
// ends, in pairs.
inline std::vector<tagDVT2D> addRandomLines(CZilDoc& doc, int count) {
    std::vector<tagDVT2D> ends;
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> ux(0, kSheetW), uy(0, kSheetH), len(1, 80), ang(0, 2 * M_PI);
    CZlEntGrp* g = doc.thisEntGrpRoot();
    const _CZlEntAttr attr = benchAttr();
    for (int i = 0; i < count; ++i) {
        const tagDVT2D p{ux(rng), uy(rng)};
        const double l = len(rng), a = ang(rng);
        const tagDVT2D q{std::clamp(p.x + l * std::cos(a), 0.0, kSheetW), std::clamp(p.y + l * std::sin(a), 0.0, kSheetH)};
        ends.push_back(p);
        ends.push_back(q);
        g->ckInc(new CZlLine(attr, p, q), 1, 0, nullptr);
    }
    return ends;
}

// Draws the lines (ends in pairs) with a bare QPainter loop into the image, through the
// surface's transform: the floor of a render.
struct Transform {
    double ox = 0, oy = 0, sx = 1, sy = -1;
    static Transform of(const CKDC& k) { return {k.m_dOrgX, k.m_dOrgY, k.m_dScaleX, k.m_dScaleY}; }
};
inline void paintLinesFloor(QImage& img, const Transform& t, const std::vector<tagDVT2D>& ends) {
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 0));
    for (size_t i = 0; i + 1 < ends.size(); i += 2) {
        const tagDVT2D& a = ends[i];
        const tagDVT2D& b = ends[i + 1];
        p.drawLine(QPointF(t.ox + t.sx * a.x, t.oy + t.sy * a.y), QPointF(t.ox + t.sx * b.x, t.oy + t.sy * b.y));
    }
}

struct LineDrawing {
    std::vector<tagDVT2D> ends; // pairs
    std::unique_ptr<CZilDoc> doc;
    std::unique_ptr<CZilView> view;

    // count random lines (1 to 80 mm long) on the sheet, the view shown and painted.
    explicit LineDrawing(int count) {
        doc = std::make_unique<CZilDoc>();
        ends = addRandomLines(*doc, count);
        view = std::make_unique<CZilView>();
        doc->AddView(view.get());
        view->resize(kWidth, kHeight);
        view->show();
        QCoreApplication::processEvents();
        // Grow the widget until its client area (scroll bars left out) is 1920 x 1080.
        const CRect c = view->ckGetClientRect();
        view->resize(2 * kWidth - c.Width(), 2 * kHeight - c.Height());
        QCoreApplication::processEvents();
        zoom(1.0);
        view->OnUpdate(view.get(), 0, nullptr);
        view->UpdateWindow();
        QCoreApplication::processEvents();
    }
    virtual ~LineDrawing() { doc->RemoveView(view.get()); }

    // The drawing fitted to the client area, times factor about the centre.
    void zoom(double factor) {
        const double s = std::min(kWidth / kSheetW, kHeight / kSheetH) * factor;
        view->theKDC().kInit(kWidth / 2.0 - s * kSheetW / 2, kHeight / 2.0 + s * kSheetH / 2, s, -s);
    }
};

// A pointer wandering over the middle of the client area: 4096 positions from its centre in
// steps of up to 12 pixels, kept 200 pixels inside.
inline std::vector<CPoint> wanderingPath() {
    std::vector<CPoint> path;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> step(-12, 12);
    CPoint p(kWidth / 2, kHeight / 2);
    for (int i = 0; i < 4096; ++i) {
        p.x = std::clamp(p.x + step(rng), 200, kWidth - 200);
        p.y = std::clamp(p.y + step(rng), 200, kHeight - 200);
        path.push_back(p);
    }
    return path;
}

// Runs one timed step per iteration and reports median_ms and p95_ms.
template <class F> void timed(benchmark::State& state, F step) {
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        step();
        const auto t1 = std::chrono::steady_clock::now();
        const double v = std::chrono::duration<double, std::milli>(t1 - t0).count();
        ms.push_back(v);
        state.SetIterationTime(v / 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return;
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))];
}

// The main program of a view benchmark: an offscreen application (unless a platform is
// asked for), the process-wide constants and pens, then the benchmarks; done runs after them
// while the application still lives.
inline int runBenchmarks(int argc, char** argv, const std::function<void()>& done = {}) {
    return tvbench::runGuiBenchmarks(
        argc, argv,
        [] {
            _CKMVar::_ckInitConsts();
            CKDC::sm_ckUI.kInit(0);
        },
        done);
}

// runBenchmarks for benchmarks of the whole program: a home of its own, no printer, and
// dialogs and questions answered.
inline int runProgramBenchmarks(int argc, char** argv, const std::function<void()>& done = {}) {
    QTemporaryDir home;
    if (!tvbench::usePrivateHome(home)) return 1;
    kSetPrinterQuery(nullptr);
    plat::setModalDialogHandler([](const plat::ModalDialogRequest&) { return IDOK; });
    plat::setMessageBoxHandler([](const plat::MessageBoxRequest&) { return IDNO; });
    return runBenchmarks(argc, argv, done);
}

} // namespace viewbench
