// Writing a drawing of fills with holes as an SXF file and reading it back: n fills (half
// paints, half hatches) of a rectangle with ten circular holes each. The mixed drawing
// holds 200 such fills beside 100,000 primitives (write under 3 s, read under 5 s in all);
// ten times the fills may take at most twelve times as long.

#include "bench/db/sxf_bench_drawing.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

std::unique_ptr<CZlBase> areaDrawing(int n) {
    auto db = sxfbench::newDb();
    CZlEntGrp* g = db->thisEntGrpRoot();
    for (int i = 0; i < n; ++i)
        sxfbench::add(g, sxfbench::holedFill(db.get(), g, i, (i % 20) * 30.0, (i / 20) * 30.0));
    return db;
}

void BM_SxfAreaWriteRead(benchmark::State& state) {
    sxfbench::Quiet quiet;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("areas.sfc"));
    const int n = int(state.range(0));
    auto db = areaDrawing(n);
    for (auto _ : state) {
        if (db->thisEntGrpRoot()->ckWriteSXF(path) != 1) throw std::runtime_error("write failed");
        db->ckClearSXFCvTab(1);
        auto back = sxfbench::newDb();
        if (back->thisEntGrpRoot()->ckReadSXF(path) != 1) throw std::runtime_error("read failed");
        if (back->thisEntGrpRoot()->ckGetEntCn() != n) throw std::runtime_error("fills lost");
        back->ckClearSXFCvTab(0);
    }
    state.counters["fills"] = n;
}
BENCHMARK(BM_SxfAreaWriteRead)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
