// One idle pass over a host bar of 300 flat controls (push buttons, quick buttons and
// two-part buttons): hot tracking and the lost-release check of each, as the event loop runs
// it before it waits. Goal: under 3 ms per pass.

#include "bench/support/gui_bench_main.h"
#include "ui/kit/or_btn2part.h"
#include "ui/kit/win_msg.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kControls = 300;

void BM_IdlePass(benchmark::State& state) {
    QWidget bar;
    bar.resize(30 * 62, 10 * 26);
    for (int i = 0; i < kControls; ++i) {
        const CRect r(2 + (i % 30) * 62, 2 + (i / 30) * 26, 62 + (i % 30) * 62, 25 + (i / 30) * 26);
        CorButton* b = nullptr;
        if (i % 3 == 0) {
            b = new CorButton;
            b->Create(QStringLiteral("ボタン"), WS_CHILD | WS_VISIBLE, r, &bar, UINT(1000 + i));
        } else if (i % 3 == 1) {
            b = new CorBtnQ;
            b->Create(QStringLiteral("Q"), WS_CHILD | WS_VISIBLE, r, &bar, UINT(1000 + i));
        } else {
            auto* two = new CorBtn2Part(QStringLiteral("線"), nullptr, TRUE);
            two->Create(WS_CHILD | WS_VISIBLE, r, &bar, UINT(1000 + i));
            b = two;
        }
        b->SetTransparent(i % 2);
    }
    bar.show();
    QCoreApplication::processEvents();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    int step = 0;
    for (auto _ : state) {
        // The cursor walks over the controls, so each pass changes some hot states.
        QCursor::setPos(bar.mapToGlobal(QPoint(10 + (step * 37) % bar.width(), 10 + (step * 11) % bar.height())));
        ++step;
        emit dispatcher->aboutToBlock();
    }
    state.counters["controls"] = kControls;
}
BENCHMARK(BM_IdlePass)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return tvbench::runGuiBenchmarks(argc, argv); }
