// Writing a drawing of 1,000,000 lines on eight layers with ckWriteDXF as AC1015. Target: under
// 1.5 s and at most 3 times the byte-copy floor (x_floor); the peak memory is reported. The style folder, settings and parameter file live in a
// temporary folder.

#include "bench/db/dxf_bench_env.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/dxf/params/conv_prms.h"
#include "platform/atomic_file.h"
#include "platform/registry.h"
#include "res/zil_res.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

struct Setup {
    QTemporaryDir dir;
    QString params;
    std::unique_ptr<CZlBase> base;

    Setup() {
        dxfBenchHome(dir.path());
        CZlDxfConvPrms prms;
        prms.ckSetDefault();
        prms.m_out.m_nOutDataType = 3;
        params = dir.path() + QStringLiteral("/bench.pry");
        prms.ckSaveParamFile(params);
        base = std::make_unique<CZlBase>(1);
        CZlEntGrp* grp = base->thisEntGrpRoot();
        for (int i = 0; i < 1000000; ++i) {
            auto* l = static_cast<CZlLine*>(CZlEnt::ckCreate(1, grp));
            const double x = i % 1000, y = i / 1000;
            l->vs() = {x, y};
            l->ve() = {x + 0.5, y + 0.7};
            l->m_wLayer = WORD(1 + i % 8);
            l->m_byLType = 1;
            l->m_byPen1 = 1;
            grp->theEntAr().push_back(l);
        }
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

double writeFloorMs();

// The write beside the byte-copy floor (floor_ms, x_floor, measured right after it under the
// same load); goal_x: at most 3 times the floor.
void BM_WriteLines(benchmark::State& state) {
    const QString out = setup().dir.path() + QStringLiteral("/lines.dxf");
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!setup().base->thisEntGrpRoot()->ckWriteDXF(out, setup().params)) state.SkipWithError("write failed");
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_MB"] = double(u.ru_maxrss) / 1024.0;
    state.counters["file_MB"] = double(QFile(out).size()) / 1048576.0;
    const double floor = writeFloorMs();
    state.counters["floor_ms"] = floor;
    state.counters["x_floor"] = floor > 0 ? total / double(state.iterations()) / floor : 0.0;
    state.counters["goal_x"] = 3.0;
}

BENCHMARK(BM_WriteLines)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor: as many bytes of ready-made line records written through the same atomic writer
// in the same 1 MB pieces.
bool writeFloor() {
    const QString out = setup().dir.path() + QStringLiteral("/floor.dxf");
    constexpr qint64 kBytes = 167510000; // about the size of the lines file
    const QByteArray rec = QByteArrayLiteral("  0\r\nLINE\r\n  5\r\n1F4A3\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n");
    QByteArray chunk;
    while (chunk.size() < (1 << 20)) chunk += rec;
    chunk.truncate(1 << 20);
    plat::AtomicFile f(out);
    bool ok = f.open(QIODevice::WriteOnly);
    for (qint64 done = 0; ok && done < kBytes; done += chunk.size()) {
        const qint64 n = std::min<qint64>(chunk.size(), kBytes - done);
        ok = f.write(chunk.constData(), n) == n;
    }
    return ok && f.commit();
}

double writeFloorMs() {
    const auto start = std::chrono::steady_clock::now();
    if (!writeFloor()) return 0.0;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_WriteFloor(benchmark::State& state) {
    for (auto _ : state) {
        if (!writeFloor()) state.SkipWithError("write failed");
    }
}

BENCHMARK(BM_WriteFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    ::benchmark::Initialize(&argc, argv);
    setup();
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
