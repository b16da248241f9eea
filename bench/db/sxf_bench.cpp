// Writing a drawing of 100,000 mixed entities (lines, arcs, circles, ellipses, elliptic arcs,
// points, texts and free curves) as an SXF file and reading it back, beside the library's
// parse of the same file (opening it for reading and closing it).
// Goals: the read within 3 times the parse, the write under 1 s.

#include "bench/db/sxf_bench_drawing.h"
#include "db/sxf/sxf_binding.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr int kEntities = 100000;

using sxfbench::Kind;
using sxfbench::newDb;
using sxfbench::Quiet;

// Of every 100 entities: 45 lines, 10 arcs, 10 circles, 4 ellipses, 4 elliptic arcs,
// 5 points, 20 texts and 2 free curves.
std::unique_ptr<CZlBase> sampleDrawing() {
    auto db = newDb();
    CZlEntGrp* g = db->thisEntGrpRoot();
    for (int i = 0; i < kEntities; ++i) {
        const int k = i % 100;
        const Kind kind = k < 45 ? Kind::Line : k < 55 ? Kind::Arc : k < 65 ? Kind::Circle : k < 69 ? Kind::Ellipse
                        : k < 73 ? Kind::EllipticArc : k < 78 ? Kind::Point : k < 98 ? Kind::Text : Kind::FreeCurve;
        sxfbench::add(g, sxfbench::primitive(db.get(), g, kind, i, (i % 400) * 2.0, (i / 400) * 2.0));
    }
    return db;
}

const QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// The file of the sample drawing, written once.
QString samplePath() {
    static const QString path = [] {
        Quiet quiet;
        const QString p = folder().filePath(QStringLiteral("bench.sfc"));
        auto db = sampleDrawing();
        if (db->thisEntGrpRoot()->ckWriteSXF(p) != 1) throw std::runtime_error("write failed");
        db->ckClearSXFCvTab(1);
        return p;
    }();
    return path;
}

void BM_SxfWrite(benchmark::State& state) {
    Quiet quiet;
    auto db = sampleDrawing();
    const QString path = folder().filePath(QStringLiteral("written.sfc"));
    for (auto _ : state) {
        if (db->thisEntGrpRoot()->ckWriteSXF(path) != 1) throw std::runtime_error("write failed");
        db->ckClearSXFCvTab(1);
    }
    state.counters["bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_SxfWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SxfRead(benchmark::State& state) {
    Quiet quiet;
    const QString path = samplePath();
    for (auto _ : state) {
        state.PauseTiming();
        auto db = newDb();
        state.ResumeTiming();
        if (db->thisEntGrpRoot()->ckReadSXF(path) != 1) throw std::runtime_error("read failed");
        if (db->thisEntGrpRoot()->ckGetEntCn() != kEntities) throw std::runtime_error("entities lost");
        db->ckClearSXFCvTab(0);
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SxfRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// Floor of the read: the library parses the same file (open for reading, close).
void BM_LibraryParse(benchmark::State& state) {
    const QByteArray path = samplePath().toLocal8Bit();
    for (auto _ : state) sxfbench::parseOnly(path);
}
BENCHMARK(BM_LibraryParse)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
