// The engine writing 1,000,000 LINE records as an AC1015 DXF, beside a bare fprintf loop of the
// same text as the floor. Building the records is measured apart. Reported: time, file size
// and peak RSS.

#include "outside/morrit/morrit_write.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

// Times building a million line records in the engine and writing them to a file, beside printing
// similar LINE text directly. The floor and the engine take their coordinates from point and
// spread the lines over 16 layers alike, so their output is comparable. The engine works on one
// database held outside these functions, so a round goes build, write, free, with the untimed
// steps between pauses.
constexpr int kLines = 1000000;

// Linux gives ru_maxrss in kilobytes, hence the division. It is the high-water mark of the whole
// process and does not fall when the database is freed.
double peakRssMbWrite() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

QTemporaryDir& benchDir() {
    static QTemporaryDir dir;
    return dir;
}

// Lays the lines out in rows of 1,000: i = 2345 gives x = 345 * 1.25 = 431.25 and y = 2 * 0.75 =
// 1.5.
void point(int i, double* x, double* y) {
    *x = (i % 1000) * 1.25;
    *y = (i / 1000) * 0.75;
}

// The database of the lines, with a layer per sixteenth of them.
void buildLines() {
    morrit::engStartup();
    morrit::engResetDatabase();
    const morrit::Context c = morrit::engNewDatabase(0);
    morrit::TextId layers[16];
    for (int k = 0; k < 16; ++k) layers[k] = morrit::engMakeText(1, "Layer" + std::to_string(k));
    morrit::RecHeader h = morrit::engInitTemplate(1);
    for (int i = 0; i < kLines; ++i) {
        double x, y;
        point(i, &x, &y);
        h.layer = layers[i % 16];
        const morrit::RecId r = morrit::engCreateRecord(c, morrit::kwLine, &h);
        // DXF group codes: 10, 20, 30 are the start point and 11, 21, 31 the end point.
        morrit::engSetReal(r, 10, x);
        morrit::engSetReal(r, 20, y);
        morrit::engSetReal(r, 30, 0.0);
        morrit::engSetReal(r, 11, x + 10.123456);
        morrit::engSetReal(r, 21, y + 3.654321);
        morrit::engSetReal(r, 31, 0.0);
        morrit::engInsertIntoList(morrit::kListModel, r, 1, morrit::kInsertAppend);
        morrit::engCloseRecord(r);
        morrit::engAddRecord(c);
    }
}

void BM_FprintfFloor(benchmark::State& state) {
    const QString path = benchDir().filePath("floor.dxf");
    for (auto _ : state) {
        FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
        std::fputs("  0\r\nSECTION\r\n  2\r\nENTITIES\r\n", f);
        for (int i = 0; i < kLines; ++i) {
            double x, y;
            point(i, &x, &y);
            // Handles are hexadecimal and differ per line, from 20 to F425F; 17 significant digits
            // are enough to restore a double exactly.
            std::fprintf(f,
                         "  0\r\nLINE\r\n  5\r\n%X\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\nLayer%d\r\n"
                         "100\r\nAcDbLine\r\n 10\r\n%.17g\r\n 20\r\n%.17g\r\n 30\r\n0.0\r\n"
                         " 11\r\n%.17g\r\n 21\r\n%.17g\r\n 31\r\n0.0\r\n",
                         0x20 + i, i % 16, x, y, x + 10.123456, y + 3.654321);
        }
        std::fputs("  0\r\nENDSEC\r\n  0\r\nEOF\r\n", f);
        std::fflush(f);
        std::fclose(f);
    }
    state.counters["file_MB"] = double(QFile(path).size()) / (1024.0 * 1024.0);
}

void BM_BuildRecords(benchmark::State& state) {
    for (auto _ : state) {
        buildLines();
        state.PauseTiming();
        // Freed off the clock, as the next round builds the whole database anew.
        morrit::engFreeDatabase();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = peakRssMbWrite();
}

void BM_EngineWriteAC1015(benchmark::State& state) {
    const QString path = benchDir().filePath("engine.dxf");
    for (auto _ : state) {
        state.PauseTiming();
        buildLines();
        state.ResumeTiming();
        // Zero means success here.
        if (morrit::engWriteFile(path, 0, 1) != 0) state.SkipWithError("write failed");
        state.PauseTiming();
        morrit::engFreeDatabase();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(QFile(path).size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_MB"] = peakRssMbWrite();
}

} // namespace

BENCHMARK(BM_FprintfFloor)->Unit(benchmark::kMillisecond)->Iterations(2);
// Runs ahead of the write benchmark, so its peak memory figure is taken before any engine writing
// has raised the mark.
BENCHMARK(BM_BuildRecords)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EngineWriteAC1015)->Unit(benchmark::kMillisecond)->Iterations(2);
