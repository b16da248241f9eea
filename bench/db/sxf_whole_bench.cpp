// Writing a whole drawing as an SXF file and reading it back: at size n, n times 100,000
// primitives (lines, arcs, circles, ellipses, elliptic arcs, points, free curves), 2,000 texts,
// 200 fills (paints and hatchings) of a rectangle with ten circular holes each, and 50 blocks
// placed on the sheet, named after five blocks (ten lines each).
// Goals at size 1: the write under 3 s, the read under 5 s; size 10 within 12 times size 1.
// Beside them the library's parse of the same file (open for reading and close), the floor of
// the read: the tokenising and record building the reader cannot avoid.

#include "bench/db/sxf_bench_drawing.h"
#include "db/special/block.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kWholePrims = 100000;
constexpr int kWholeTexts = 2000;
constexpr int kWholeFills = 200;
constexpr int kWholeBlocks = 50;
constexpr int kWholeBlockNames = 5;
constexpr int kWholeBlockLines = 10;

using sxfbench::Kind;

// Of every 100 primitives: 50 lines, 12 arcs, 12 circles, 6 ellipses, 6 elliptic arcs,
// 10 points and 4 free curves, on a grid of 2-unit cells.
Kind primitiveKind(int i) {
    const int k = i % 100;
    return k < 50 ? Kind::Line : k < 62 ? Kind::Arc : k < 74 ? Kind::Circle : k < 80 ? Kind::Ellipse
         : k < 86 ? Kind::EllipticArc : k < 96 ? Kind::Point : Kind::FreeCurve;
}

// Block i left of the primitives: named after one of five blocks, ten lines about its base point.
CZlBlock* placedBlock(CZlBase* db, CZlEntGrp* g, int i) {
    auto* b = sxfbench::make<CZlBlock>(db, g, 99, i);
    b->m_strName = QStringLiteral("part%1").arg(i % kWholeBlockNames);
    b->m_vtIns = {-50.0 - (i % 10) * 40.0, (i / 10) * 40.0};
    CZlEntGrp* members = b->thisGrp();
    for (int k = 0; k < kWholeBlockLines; ++k) {
        auto* l = sxfbench::make<CZlLine>(db, members, 1, k);
        l->vt[0] = {b->m_vtIns.x, b->m_vtIns.y + k * 2.0};
        l->vt[1] = {b->m_vtIns.x + 20.0 + i % kWholeBlockNames, b->m_vtIns.y + k * 2.0};
        sxfbench::add(members, l);
    }
    return b;
}

struct WholeCounts {
    int prims = 0, texts = 0, fills = 0, blocks = 0;
    int entities() const { return prims + texts + fills + blocks; }
};

WholeCounts countsOf(int n) {
    return {n * kWholePrims, n * kWholeTexts, n * kWholeFills, n * kWholeBlocks};
}

std::unique_ptr<CZlBase> wholeDrawing(const WholeCounts& c) {
    auto db = sxfbench::newDb();
    CZlBase* d = db.get();
    CZlEntGrp* g = db->thisEntGrpRoot();
    for (int i = 0; i < c.prims; ++i)
        sxfbench::add(g, sxfbench::primitive(d, g, primitiveKind(i), i, (i % 500) * 2.0, (i / 500) * 2.0));
    // Texts below the primitives, fills below the texts, blocks left of everything.
    for (int i = 0; i < c.texts; ++i)
        sxfbench::add(g, sxfbench::primitive(d, g, Kind::Text, i, (i % 100) * 12.0, -1000.0 - (i / 100) * 6.0));
    const double fillTop = -1100.0 - 6.0 * (c.texts / 100);
    for (int i = 0; i < c.fills; ++i)
        sxfbench::add(g, sxfbench::holedFill(d, g, i, (i % 40) * 30.0, fillTop - (i / 40) * 30.0));
    for (int i = 0; i < c.blocks; ++i) sxfbench::add(g, placedBlock(d, g, i));
    return db;
}

const QTemporaryDir& wholeFolder() {
    static QTemporaryDir dir;
    return dir;
}

// The file of the drawing of size n, written once.
QString wholePath(int n) {
    static std::map<int, QString> paths;
    auto it = paths.find(n);
    if (it != paths.end()) return it->second;
    sxfbench::Quiet quiet(IDYES);
    const QString p = wholeFolder().filePath(QStringLiteral("whole%1.sfc").arg(n));
    auto db = wholeDrawing(countsOf(n));
    if (db->thisEntGrpRoot()->ckWriteSXF(p) != 1) throw std::runtime_error("write failed");
    db->ckClearSXFCvTab(1);
    return paths[n] = p;
}

void BM_SxfWholeWrite(benchmark::State& state) {
    sxfbench::Quiet quiet(IDYES);
    const int n = int(state.range(0));
    auto db = wholeDrawing(countsOf(n));
    const QString path = wholeFolder().filePath(QStringLiteral("written%1.sfc").arg(n));
    for (auto _ : state) {
        if (db->thisEntGrpRoot()->ckWriteSXF(path) != 1) throw std::runtime_error("write failed");
        db->ckClearSXFCvTab(1);
    }
    state.counters["entities"] = countsOf(n).entities();
    state.counters["MB"] = double(QFile(path).size()) / 1e6;
}
BENCHMARK(BM_SxfWholeWrite)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SxfWholeRead(benchmark::State& state) {
    sxfbench::Quiet quiet(IDYES);
    const int n = int(state.range(0));
    const QString path = wholePath(n);
    const WholeCounts c = countsOf(n);
    for (auto _ : state) {
        state.PauseTiming();
        // The figures' folder of an earlier read goes, so that every read makes its files anew.
        QDir(path + QStringLiteral(".Files")).removeRecursively();
        auto db = sxfbench::newDb();
        state.ResumeTiming();
        if (db->thisEntGrpRoot()->ckReadSXF(path) != 1) throw std::runtime_error("read failed");
        db->ckClearSXFCvTab(0);
        state.PauseTiming();
        // Primitives and texts one each, the fills and the block placements one each.
        if (db->thisEntGrpRoot()->ckGetEntCn() != c.entities()) throw std::runtime_error("entities lost");
        db.reset();
        state.ResumeTiming();
    }
    state.counters["entities"] = c.entities();
}
BENCHMARK(BM_SxfWholeRead)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor of the read: the library parses the same file (open for reading, close).
void BM_SxfWholeParse(benchmark::State& state) {
    const QByteArray path = wholePath(int(state.range(0))).toLocal8Bit();
    for (auto _ : state) sxfbench::parseOnly(path);
}
BENCHMARK(BM_SxfWholeParse)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
