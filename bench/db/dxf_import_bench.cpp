// Reading DXF files into a new drawing with ckReadDXF: 1,000,000 LINE records (AC1015), and
// 100,000 entities of LINE, ARC, CIRCLE and TEXT in turn. The raw tokenizing of the same file
// is the floor; the read rows also report it (floor_ms) and the import as a multiple of it
// (x_floor), and the CPU time of all the read's threads as a multiple of the tokenizer's
// (cpu_x_floor; both times as cpu_ms and floor_cpu_ms) with the read's page faults. Target for
// the LINE file: under 1.5 s, 400 MB peak memory and at most 2 times the floor (goal_x). The
// files are generated once into a temporary folder, which also holds the style folder and
// settings.

#include "bench/db/dxf_bench_env.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/dxf/params/conv_prms.h"
#include "outside/morrit/tokenizer.h"
#include "platform/registry.h"
#include "res/zil_res.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Setup {
    QTemporaryDir dir;
    QString lines, mixed, params;

    Setup() {
        dxfBenchHome(dir.path());
        CZlDxfConvPrms prms;
        params = dir.path() + QStringLiteral("/bench.pry");
        prms.ckSaveParamFile(params);
        lines = write(QStringLiteral("lines.dxf"), 1000000, false);
        mixed = write(QStringLiteral("mixed.dxf"), 100000, true);
    }

    QString write(const QString& name, int n, bool mix) {
        const QString path = dir.path() + QLatin1Char('/') + name;
        // Written in pieces, so that making the file adds little to the peak memory.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return path;
        std::string s;
        s += "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  0\r\nENDSEC\r\n";
        s += "  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nTABLE\r\n  2\r\nLAYER\r\n";
        for (int l = 0; l < 8; ++l)
            s += "  0\r\nLAYER\r\n  2\r\nL" + std::to_string(l) + "\r\n 70\r\n0\r\n 62\r\n" + std::to_string(l + 1) +
                 "\r\n  6\r\nCONTINUOUS\r\n";
        s += "  0\r\nENDTAB\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
        char buf[256];
        for (int i = 0; i < n; ++i) {
            const double x = i % 1000, y = i / 1000;
            const int kind = mix ? i % 4 : 0;
            const char* layer = "L0\0L1\0L2\0L3\0L4\0L5\0L6\0L7" + (i % 8) * 3;
            if (kind == 0)
                std::snprintf(buf, sizeof buf, "  0\r\nLINE\r\n  8\r\n%s\r\n 10\r\n%g\r\n 20\r\n%g\r\n 30\r\n0\r\n 11\r\n%g\r\n 21\r\n%g\r\n 31\r\n0\r\n",
                              layer, x, y, x + 0.5, y + 0.7);
            else if (kind == 1)
                std::snprintf(buf, sizeof buf, "  0\r\nARC\r\n  8\r\n%s\r\n 10\r\n%g\r\n 20\r\n%g\r\n 40\r\n0.4\r\n 50\r\n0\r\n 51\r\n90\r\n",
                              layer, x, y);
            else if (kind == 2)
                std::snprintf(buf, sizeof buf, "  0\r\nCIRCLE\r\n  8\r\n%s\r\n 10\r\n%g\r\n 20\r\n%g\r\n 40\r\n0.3\r\n", layer, x, y);
            else
                std::snprintf(buf, sizeof buf, "  0\r\nTEXT\r\n  8\r\n%s\r\n 10\r\n%g\r\n 20\r\n%g\r\n 40\r\n0.2\r\n  1\r\nT%d\r\n",
                              layer, x, y, i);
            s += buf;
            if (s.size() > (size_t(1) << 20)) {
                f.write(s.data(), qint64(s.size()));
                s.clear();
            }
        }
        s += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
        f.write(s.data(), qint64(s.size()));
        return path;
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void peakMemory(benchmark::State& state) {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_MB"] = double(u.ru_maxrss) / 1024.0;
}

// Wall time of tokenizing the file once: the floor the import is set beside.
double tokenizeMs(const QString& path) {
    const auto start = std::chrono::steady_clock::now();
    morrit::Tokenizer t;
    if (!t.openFile(path, morrit::kMaxFileBytes)) return 0.0;
    morrit::Token tok;
    int64_t n = 0;
    while (t.next(tok) == morrit::Tokenizer::Next::Token) ++n;
    benchmark::DoNotOptimize(n);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// CPU time of the process, all its threads, in milliseconds.
double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec)) / 1e3;
}

// Page faults of the process so far.
double processFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_minflt + u.ru_majflt);
}

void read(benchmark::State& state, const QString& path, int expected) {
    double total = 0.0, cpu = 0.0, faults = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processCpuMs();
        const double faultsStart = processFaults();
        auto base = std::make_unique<CZlBase>(1);
        const int ok = base->thisEntGrpRoot()->ckReadDXF(path, setup().params, 1, 1, 1);
        if (!ok || base->thisEntGrpRoot()->ckGetEntCn() != expected) state.SkipWithError("read failed");
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        cpu += processCpuMs() - cpuStart;
        faults += processFaults() - faultsStart;
        state.PauseTiming();
        base.reset();
        state.ResumeTiming();
    }
    peakMemory(state);
    // The import beside the tokenizer's floor, measured right after it under the same load.
    const double floorCpu = processCpuMs();
    const double floor = tokenizeMs(path);
    // CPU of all threads (workers included) beside the tokenizer's, which runs on one.
    const double floorCpuMs = processCpuMs() - floorCpu;
    state.counters["cpu_x_floor"] = cpu / double(state.iterations()) / std::max(floorCpuMs, 1e-3);
    state.counters["cpu_ms"] = cpu / double(state.iterations());
    state.counters["floor_cpu_ms"] = floorCpuMs;
    state.counters["faults"] = faults / double(state.iterations());
    state.counters["floor_ms"] = floor;
    state.counters["x_floor"] = floor > 0 ? total / double(state.iterations()) / floor : 0.0;
    state.counters["goal_x"] = 2.0;
}

void tokenize(benchmark::State& state, const QString& path) {
    for (auto _ : state) {
        morrit::Tokenizer t;
        if (!t.openFile(path, morrit::kMaxFileBytes)) state.SkipWithError("open failed");
        morrit::Token tok;
        int64_t n = 0;
        while (t.next(tok) == morrit::Tokenizer::Next::Token) ++n;
        benchmark::DoNotOptimize(n);
    }
}

void BM_ReadLines(benchmark::State& state) {
    read(state, setup().lines, 1000000);
}
void BM_TokenizeLines(benchmark::State& state) {
    tokenize(state, setup().lines);
}
void BM_ReadMixed(benchmark::State& state) {
    read(state, setup().mixed, 100000);
}
void BM_TokenizeMixed(benchmark::State& state) {
    tokenize(state, setup().mixed);
}

BENCHMARK(BM_TokenizeLines)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TokenizeMixed)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadMixed)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    ::benchmark::Initialize(&argc, argv);
    setup();
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
