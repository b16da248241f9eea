// Saving and opening a whole 200,000-entity drawing (the sample drawing: every primitive
// kind, 255 named layers, then lines, arcs, circles and points in turn) in memory, beside the
// floor of zlib alone packing and unpacking the same entity records in the same chunks.
// Goals: save under 0.5 s, open under 0.3 s (wall time).

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/file/native/container.h"
#include "platform/file.h"
#include "tests/tools/tvg_sample.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <zlib.h>

#include <memory>
#include <vector>

namespace {

constexpr int kEntities = 200000;

CZlBase& drawing() {
    static std::unique_ptr<CZlBase> db = [] {
        kZilLoadEnv(u"", 0);
        auto d = std::make_unique<CZlBase>(1);
        tvgsample::fill(*d, kEntities - tvgsample::kPrimitiveKinds);
        return d;
    }();
    return *db;
}

std::vector<BYTE> saved() {
    plat::CMemFile f(1 << 24);
    {
        plat::CArchive ar(&f, plat::CArchive::store);
        drawing().ckWrite(ar);
        ar.Close();
    }
    return std::vector<BYTE>(f.data(), f.data() + f.GetLength());
}

const std::vector<BYTE>& file() {
    static const std::vector<BYTE> bytes = saved();
    return bytes;
}

// The unpacked chunks of the saved file's entity section.
const std::vector<std::vector<BYTE>>& rawChunks() {
    static const std::vector<std::vector<BYTE>> chunks = [] {
        std::vector<std::vector<BYTE>> out;
        plat::CMemFile f(file().data(), UINT(file().size()));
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
    return chunks;
}

std::vector<std::vector<BYTE>> packedChunks() {
    std::vector<std::vector<BYTE>> out;
    for (const std::vector<BYTE>& c : rawChunks()) {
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
    CZlBase& db = drawing();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.tvg"));
    for (auto _ : state) {
        plat::CFile f(path, plat::CFile::modeCreate | plat::CFile::modeWrite);
        plat::CArchive ar(&f, plat::CArchive::store);
        db.ckWrite(ar);
        ar.Close();
        f.Close();
    }
    state.counters["bytes"] = double(file().size());
    state.counters["chunks"] = double(rawChunks().size());
}
BENCHMARK(BM_SaveDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenDrawing(benchmark::State& state) {
    const std::vector<BYTE>& bytes = file();
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<CZlBase>(1);
        plat::CMemFile f(bytes.data(), UINT(bytes.size()));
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
BENCHMARK(BM_OpenDrawing)->Unit(benchmark::kMillisecond);

// The parts of a save: the preview alone.
void BM_SavePreviewPart(benchmark::State& state) {
    CZlBase& db = drawing();
    for (auto _ : state) {
        plat::CMemFile f(1 << 16);
        benchmark::DoNotOptimize(db.ckWriteBitmapSect(&f));
    }
}
BENCHMARK(BM_SavePreviewPart)->Unit(benchmark::kMillisecond);

// The floor of the save: zlib packing the same raw chunks one after another (the writer packs
// them on worker threads, so its wall time can fall below this).
void BM_ZlibPackFloor(benchmark::State& state) {
    const auto& chunks = rawChunks();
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
BENCHMARK(BM_ZlibPackFloor)->Unit(benchmark::kMillisecond);

// The floor of the open: zlib unpacking them.
void BM_ZlibUnpackFloor(benchmark::State& state) {
    const auto& raws = rawChunks();
    const auto packed = packedChunks();
    for (auto _ : state) {
        for (size_t i = 0; i < packed.size(); ++i) {
            std::vector<BYTE> out(raws[i].size());
            uLongf n = uLongf(out.size());
            uncompress(out.data(), &n, packed[i].data(), uLong(packed[i].size()));
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_ZlibUnpackFloor)->Unit(benchmark::kMillisecond);

} // namespace
