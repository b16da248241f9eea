// Loading an AC1015 DXF of 1,000,000 LINEs (about 165 MB, written into a temporary folder on
// first use) into the engine's record store, beside tokenizing the same file alone as the
// floor. The whole import of such a file is to stay under 1.5 s and 400 MB, so the engine's
// share must leave room for the converter. Reported: time, peak RSS and the RSS the loaded
// store keeps.

#include "outside/morrit/morrit.h"
#include "outside/morrit/tokenizer.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kLines = 1000000;

double peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

double currentRssMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

const QString& bigFile() {
    static std::unique_ptr<QTemporaryDir> dir;
    static QString path;
    if (!path.isEmpty()) return path;
    dir = std::make_unique<QTemporaryDir>();
    path = dir->filePath("lines.dxf");
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    std::fputs("  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n"
               "  9\r\n$DWGCODEPAGE\r\n  3\r\nANSI_932\r\n  0\r\nENDSEC\r\n"
               "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n", f);
    for (int i = 0; i < kLines; ++i) {
        const double x = (i % 1000) * 1.25, y = (i / 1000) * 0.75;
        std::fprintf(f,
                     "  0\r\nLINE\r\n  5\r\n%X\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\nLayer%d\r\n"
                     "100\r\nAcDbLine\r\n 10\r\n%.6f\r\n 20\r\n%.6f\r\n 30\r\n0.0\r\n"
                     " 11\r\n%.6f\r\n 21\r\n%.6f\r\n 31\r\n0.0\r\n",
                     0x100 + i, i % 16, x, y, x + 10.123456, y + 3.654321);
    }
    std::fputs("  0\r\nENDSEC\r\n  0\r\nEOF\r\n", f);
    std::fclose(f);
    return path;
}

void BM_TokenizeOnly(benchmark::State& state) {
    const QString& path = bigFile();
    size_t tokens = 0;
    for (auto _ : state) {
        morrit::Tokenizer tk;
        if (!tk.openFile(path, morrit::kMaxFileBytes)) state.SkipWithError("cannot open");
        morrit::Token t;
        tokens = 0;
        while (tk.next(t) == morrit::Tokenizer::Next::Token) ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.counters["tokens"] = double(tokens);
    state.counters["file_MB"] = double(QFile(path).size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_MB"] = peakRssMb();
}

void BM_LoadIntoStore(benchmark::State& state) {
    const QString& path = bigFile();
    size_t records = 0;
    double kept = 0;
    for (auto _ : state) {
        const double before = currentRssMb();
        morrit::engAnalyseFile("", path, "");
        morrit::engLoadFile("", path, "");
        morrit::Status s;
        morrit::engPollStatus(&s);
        if (s.result != morrit::kLoadOk) state.SkipWithError("load failed");
        const morrit::Space* sp = morrit::engGetRoot().space(1);
        records = sp ? sp->modelSpace.count() : 0;
        kept = currentRssMb() - before;
        state.PauseTiming();
        morrit::engAnalyseFile("", "/nonexistent", ""); // frees the store
        state.ResumeTiming();
    }
    state.counters["records"] = double(records);
    state.counters["store_rss_MB"] = kept;
    state.counters["peak_rss_MB"] = peakRssMb();
}

} // namespace

BENCHMARK(BM_TokenizeOnly)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LoadIntoStore)->Unit(benchmark::kMillisecond)->Iterations(2);
