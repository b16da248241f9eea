// Appending a 100,000-entity revision-20 drawing (the sample drawing: every primitive kind,
// then lines, arcs, circles and points in turn) into an empty drawing, placed with scale 2.5
// and angle 30 degrees relative to its base point; goal: under 1.5 s. Beside it, opening the
// same file whole, the floor of reading its records.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/geom/mvar.h"
#include "platform/file.h"
#include "tests/tools/tvg_sample.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

constexpr int kEntities = 100000;

// The drawing's file, written once.
const QString& appendBenchFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.path() + QStringLiteral("/append.tvg");
        kZilLoadEnv(u"", 0);
        _CKMVar::_ckInitConsts();
        CZlBase db(1);
        tvgsample::fill(db, kEntities - tvgsample::kPrimitiveKinds);
        db.m_ref.m_vtBase = {10, 10};
        plat::CFile f;
        if (!f.Open(p, plat::CFile::modeCreate | plat::CFile::modeWrite)) return QString();
        plat::CArchive ar(&f, plat::CArchive::store);
        db.ckWrite(ar);
        ar.Close();
        f.Close();
        return p;
    }();
    return path;
}

void BM_AppendDrawing(benchmark::State& state) {
    const QString& path = appendBenchFile();
    const double angle = 30.0 * 3.14159265358979323846 / 180.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<CZlBase>(1);
        state.ResumeTiming();
        const int n = db->ckAppend(path, {500, 500}, 2.5, std::sin(angle), std::cos(angle), 0, 0, 0, 0, 0, 0, 0, 0,
                                   nullptr, 1, 1);
        benchmark::DoNotOptimize(n);
        state.PauseTiming();
        state.counters["entities"] = n;
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AppendDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenDrawingFloor(benchmark::State& state) {
    const QString& path = appendBenchFile();
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<CZlBase>(1);
        plat::CFile f;
        f.Open(path, plat::CFile::modeRead);
        state.ResumeTiming();
        plat::CArchive ar(&f, plat::CArchive::load);
        const int ok = db->ckRead(ar, 1, 3, 1);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        state.counters["entities"] = ok ? db->thisEntGrpRoot()->ckGetEntCn() : -1;
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDrawingFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
