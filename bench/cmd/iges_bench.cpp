// The 3D export's IGES file: 100,000 entities (lines and arcs, half each) written to a file
// with the events in hand dispatched every 30 ms, as the export dialog does (goal under 1.5 s).
// The counter "rss_growth_kib" is how much the resident memory grew over the write: the
// parameter lines wait in a work file, so it stays flat whatever the entity count.

#include "bench/support/gui_bench_main.h"
#include "cmd/pages/iges_writer.h"
#include "db/core/arc.h"
#include "db/core/line.h"
#include "platform/event_pump.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

long residentKib() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

std::vector<std::unique_ptr<CZlEnt>> makeEntities(int n) {
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<double> u(0, 1000), a(0, 6.283185307179586);
    std::vector<std::unique_ptr<CZlEnt>> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const tagDVT2D p{u(rng), u(rng)};
        if (i % 2 == 0) {
            out.push_back(std::make_unique<CZlLine>(_CZlEntAttr(), p, tagDVT2D{u(rng), u(rng)}));
        } else {
            auto arc = std::make_unique<CZlArc>();
            const double r = 1 + u(rng) / 10, s = a(rng), e = a(rng);
            arc->vc() = p;
            arc->r = r;
            arc->vs() = {p.x + r * std::cos(s), p.y + r * std::sin(s)};
            arc->ve() = {p.x + r * std::cos(e), p.y + r * std::sin(e)};
            arc->dir = i % 4 == 1 ? 1 : 0;
            out.push_back(std::move(arc));
        }
    }
    return out;
}

void BM_IgesExport(benchmark::State& state) {
    const int n = int(state.range(0));
    const auto ents = makeEntities(n);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("temp.zig"));
    long growth = 0;
    for (auto _ : state) {
        const long before = residentKib();
        CKIgesWriter w(out, out + QStringLiteral("__WK__"), QFile::encodeName(out),
                       QDateTime::currentDateTime());
        QElapsedTimer pump;
        pump.start();
        const int r = w.ckWrite(
            n, [&](int i) { return ents[size_t(i)].get(); },
            [&](int) {
                if (pump.elapsed() >= 30) {
                    plat::dispatchPendingEvents();
                    pump.restart();
                }
                return true;
            });
        if (r != CKIgesWriter::kOk) state.SkipWithError("the file was not written");
        growth = std::max(growth, residentKib() - before);
    }
    state.counters["rss_growth_kib"] = double(growth);
    state.counters["bytes"] = double(QFile(out).size());
}
BENCHMARK(BM_IgesExport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return tvbench::runGuiBenchmarks(argc, argv);
}
