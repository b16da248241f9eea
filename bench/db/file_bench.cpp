// Saving and opening a whole 200,000-entity drawing in memory, beside the floor of zlib alone
// packing and unpacking the same entity records in the same chunks. Drawing 0 is the sample
// drawing (every primitive kind, 255 named layers, then lines, arcs, circles and points in
// turn); goals: save under 0.5 s, open under 0.3 s (wall time). Drawing 1 is the annotated
// one: the sample's head and layers, then 60 % lines and arcs, 20 % texts and 20 % linear
// dimensions; goals: save under 2 s, open under 3 s, the automatic-value checks of the
// dimensions on reading included. The opens are also set beside the unpack floor (x_floor);
// goals: the sample drawing under 2 times it, the annotated one under 4 times.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/file/native/container.h"
#include "db/geom/mvar.h"
#include "platform/file.h"
#include "tests/tools/tvg_sample.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <zlib.h>

#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kEntities = 200000;

// Drawing 0: the sample drawing. Drawing 1: the sample's head and layers with lines and arcs,
// texts and linear dimensions (6 : 2 : 2).
CZlBase& drawing(int which) {
    static std::unique_ptr<CZlBase> db[2];
    if (!db[which]) {
        kZilLoadEnv(u"", 0);
        _CKMVar::_ckInitConsts();
        auto d = std::make_unique<CZlBase>(1);
        if (which == 0) {
            tvgsample::fill(*d, kEntities - tvgsample::kPrimitiveKinds);
        } else {
            tvgsample::fill(*d, 0);
            CZlEntGrp* g = d->thisEntGrpRoot();
            for (int i = g->ckGetEntCn(), k = 0; i < kEntities; ++i, ++k) {
                const double x = (k % 1000) * 40.0, y = (k / 1000) * 20.0;
                CZlEnt* e;
                switch (k % 10) {
                case 0: case 1: case 2: case 3: case 4: case 5:
                    // Lines and arcs of the sample's filler kinds (0 and 1).
                    e = tvgsample::fillerEntity(4 * k + (k % 2), 10.0);
                    break;
                case 6: case 7: e = tvgsample::annotText(x, y, k, 1.0); break;
                default: e = tvgsample::annotDiml(g, x, y, k, 1.0, 0); break;
                }
                g->ckInc(e, 1, 0, nullptr);
            }
        }
        db[which] = std::move(d);
    }
    return *db[which];
}

std::vector<BYTE> saved(int which) {
    plat::CMemFile f(1 << 24);
    {
        plat::CArchive ar(&f, plat::CArchive::store);
        drawing(which).ckWrite(ar);
        ar.Close();
    }
    return std::vector<BYTE>(f.data(), f.data() + f.GetLength());
}

const std::vector<BYTE>& file(int which) {
    static std::vector<BYTE> bytes[2];
    if (bytes[which].empty()) bytes[which] = saved(which);
    return bytes[which];
}

// The unpacked chunks of the saved file's entity section.
const std::vector<std::vector<BYTE>>& rawChunks(int which) {
    static std::vector<std::vector<BYTE>> cache[2];
    if (cache[which].empty()) cache[which] = [which] {
        std::vector<std::vector<BYTE>> out;
        plat::CMemFile f(file(which).data(), UINT(file(which).size()));
        CZlTag tag;
        ZlFileTag item;
        if (!tag.ckRead(&f) || !tag.ckGetTagItem(CZlTag::TAG_ENTITY, &item)) return out;
        f.Seek(item.m_dwOffset + 4, plat::CFile::begin);
        std::vector<BYTE> raw;
        while (zlnative::ckReadChunk(&f, uint64_t(item.m_dwOffset) + item.m_dwLength, raw) ==
               zlnative::ChunkRead::Ok)
            out.push_back(raw);
        return out;
    }();
    return cache[which];
}

std::vector<std::vector<BYTE>> packedChunks(int which) {
    std::vector<std::vector<BYTE>> out;
    for (const std::vector<BYTE>& c : rawChunks(which)) {
        uLongf n = compressBound(uLong(c.size()));
        std::vector<BYTE> p(n);
        compress(p.data(), &n, c.data(), uLong(c.size()));
        p.resize(n);
        out.push_back(std::move(p));
    }
    return out;
}

// Saved to a file, as the document saves.
void BM_SaveDrawing(benchmark::State& state) {
    const int which = int(state.range(0));
    CZlBase& db = drawing(which);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.tvg"));
    for (auto _ : state) {
        plat::CFile f(path, plat::CFile::modeCreate | plat::CFile::modeWrite);
        plat::CArchive ar(&f, plat::CArchive::store);
        db.ckWrite(ar);
        ar.Close();
        f.Close();
    }
    state.counters["bytes"] = double(file(which).size());
    state.counters["chunks"] = double(rawChunks(which).size());
}
BENCHMARK(BM_SaveDrawing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Wall time of zlib unpacking the drawing's chunks one after another (the best of three): the
// floor the open is set beside.
double unpackFloorMs(int which) {
    const auto& raws = rawChunks(which);
    const auto packed = packedChunks(which);
    double best = 0.0;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < packed.size(); ++i) {
            std::vector<BYTE> out(raws[i].size());
            uLongf n = uLongf(out.size());
            uncompress(out.data(), &n, packed[i].data(), uLong(packed[i].size()));
            benchmark::DoNotOptimize(out.data());
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (run == 0 || ms < best) best = ms;
    }
    return best;
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

long minorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// The open beside the unpack floor (floor_ms, x_floor, measured right after it under the same
// load) and its goal as a multiple of the floor (goal_x: 2 for the sample drawing, 4 for the
// annotated one). Per open also: the calling thread's CPU time (cpu_ms; the next chunk is
// unpacked on a worker meanwhile) and the page faults of the process (faults); and the wall
// time and page faults of the first open of the drawing in the process (first_ms,
// first_faults), which touches its memory first.
void BM_OpenDrawing(benchmark::State& state) {
    const int which = int(state.range(0));
    const std::vector<BYTE>& bytes = file(which);
    double total = 0.0, cpu = 0.0;
    long faults = 0;
    static double firstMs[2] = {-1.0, -1.0};
    static long firstFaults[2] = {0, 0};
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<CZlBase>(1);
        plat::CMemFile f(bytes.data(), UINT(bytes.size()));
        state.ResumeTiming();
        const long faultsBefore = minorFaults();
        const double cpuBefore = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        plat::CArchive ar(&f, plat::CArchive::load);
        const int ok = db->ckRead(ar, 1, 3, 1);
        benchmark::DoNotOptimize(ok);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += ms;
        cpu += threadCpuMs() - cpuBefore;
        const long opened = minorFaults() - faultsBefore;
        faults += opened;
        if (firstMs[which] < 0.0) {
            firstMs[which] = ms;
            firstFaults[which] = opened;
        }
        state.PauseTiming();
        state.counters["entities"] = ok ? db->thisEntGrpRoot()->ckGetEntCn() : -1;
        db.reset();
        state.ResumeTiming();
    }
    const double floor = unpackFloorMs(which);
    state.counters["floor_ms"] = floor;
    state.counters["x_floor"] = floor > 0 ? total / double(state.iterations()) / floor : 0.0;
    state.counters["goal_x"] = which == 0 ? 2.0 : 4.0;
    state.counters["cpu_ms"] = cpu / double(state.iterations());
    state.counters["faults"] = double(faults) / double(state.iterations());
    state.counters["first_ms"] = firstMs[which];
    state.counters["first_faults"] = double(firstFaults[which]);
}
BENCHMARK(BM_OpenDrawing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The parts of a save: the preview alone.
void BM_SavePreviewPart(benchmark::State& state) {
    CZlBase& db = drawing(0);
    for (auto _ : state) {
        plat::CMemFile f(1 << 16);
        benchmark::DoNotOptimize(db.ckWriteBitmapSect(&f));
    }
}
BENCHMARK(BM_SavePreviewPart)->Unit(benchmark::kMillisecond);

// The floor of the save: zlib packing the same raw chunks one after another (the writer packs
// them on worker threads, so its wall time can fall below this).
void BM_ZlibPackFloor(benchmark::State& state) {
    const auto& chunks = rawChunks(int(state.range(0)));
    size_t raw = 0;
    for (auto _ : state) {
        raw = 0;
        for (const std::vector<BYTE>& c : chunks) {
            uLongf n = compressBound(uLong(c.size()));
            std::vector<BYTE> p(n);
            compress(p.data(), &n, c.data(), uLong(c.size()));
            benchmark::DoNotOptimize(p.data());
            raw += c.size();
        }
    }
    state.counters["raw_bytes"] = double(raw);
}
BENCHMARK(BM_ZlibPackFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor of the open: zlib unpacking them.
void BM_ZlibUnpackFloor(benchmark::State& state) {
    const int which = int(state.range(0));
    const auto& raws = rawChunks(which);
    const auto packed = packedChunks(which);
    for (auto _ : state) {
        for (size_t i = 0; i < packed.size(); ++i) {
            std::vector<BYTE> out(raws[i].size());
            uLongf n = uLongf(out.size());
            uncompress(out.data(), &n, packed[i].data(), uLong(packed[i].size()));
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_ZlibUnpackFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
