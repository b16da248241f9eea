// AP202 library: the 1.4 MB sample ".p21" of the corpus read whole through the calls (target:
// under 2 s), beside the floor of reading its bytes and cutting them into tokens alone (both
// skip when the corpus is absent, folder in $TVAN_CORPUS); a sheet of 200,000 line features
// written and read back through the calls, beside the same floor for the written file.

#include "bench/outside/sxf_bench_util.h"
#include "outside/sxf/common_lib_AP202.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

std::string samplePath() {
    const char* dir = std::getenv("TVAN_CORPUS");
    if (!dir || !*dir) return {};
    const std::string path = std::string(dir) + "/sxf/D0LS004Z_sxf30_ap202.p21";
    return QFile::exists(QString::fromStdString(path)) ? path : std::string();
}

// Every table record, assembly and feature: their count, or -1.
int readSample(const std::string& path) {
    if (SXFopen_AP202(path.c_str(), 0, 1e-6, 1e-6, 0, 2, 2, "", "", "", "") < 0) return -1;
    int count = 0;
    for (int t = 1; t <= 7; ++t) {
        alignas(8) unsigned char rec[sizeof(sxf::UserLineTypeRec) + sizeof(sxf::LayerRec)];
        for (int end = 0; !end && SXFread_table_AP202(t, rec, &end) > 0;)
            ++count;
    }
    for (int type : {3, 2, 1}) {
        for (int end = 0; !end;) {
            void* header = nullptr;
            if (SXFread_assembly_name_AP202(type, &header, &end) < 0) break;
            SXFdelete_assembly_AP202(type, &header);
            ++count;
            for (int fend = 0; !fend; ++count) {
                char name[sxf::kNameBytes];
                void* rec = nullptr;
                if (SXFread_next_feature_AP202(name, &rec, &fend) < 0) break;
                SXFdelete_feature_AP202(name, &rec);
            }
        }
    }
    char t1[sxf::kTextBytes], t2[sxf::kTextBytes];
    int code = 0;
    SXFPopMsg_AP202(t1, &code, t2);
    return SXFclose_AP202() < 0 ? -1 : count;
}

void BM_ReadSampleP21(benchmark::State& state) {
    const std::string path = samplePath();
    if (path.empty()) return state.SkipWithError("sample corpus absent");
    for (auto _ : state)
        if (readSample(path) <= 0) state.SkipWithError("read failed");
}
BENCHMARK(BM_ReadSampleP21)->Unit(benchmark::kMillisecond);

// Floor: the bytes read and cut into tokens with the shared tokenizer, nothing resolved.
void BM_TokenizeSampleFloor(benchmark::State& state) {
    const std::string path = samplePath();
    if (path.empty()) return state.SkipWithError("sample corpus absent");
    for (auto _ : state)
        benchmark::DoNotOptimize(sxfbench::tokenize(path));
}
BENCHMARK(BM_TokenizeSampleFloor)->Unit(benchmark::kMillisecond);

// ---- 200,000 lines ----

constexpr int kLines = 200000;

const sxfbench::Calls kCalls = {2,
                                SXFopen_AP202,
                                SXFclose_AP202,
                                SXFwrite_table_AP202,
                                SXFwrite_assembly_name_AP202,
                                SXFwrite_next_feature_AP202,
                                SXFread_assembly_name_AP202,
                                SXFread_next_feature_AP202,
                                SXFdelete_assembly_AP202,
                                SXFdelete_feature_AP202};

std::string linesPath() {
    static QTemporaryDir dir;
    return dir.filePath("lines.p21").toStdString();
}

void BM_WriteLinesP21(benchmark::State& state) {
    const std::string path = linesPath();
    for (auto _ : state)
        if (sxfbench::writeLines(kCalls, path, kLines) < 0) state.SkipWithError("write failed");
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_WriteLinesP21)->Unit(benchmark::kMillisecond);

void BM_ReadLinesP21(benchmark::State& state) {
    const std::string path = linesPath();
    if (sxfbench::writeLines(kCalls, path, kLines) < 0) return state.SkipWithError("write failed");
    for (auto _ : state)
        if (sxfbench::readLines(kCalls, path) != kLines) state.SkipWithError("read failed");
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ReadLinesP21)->Unit(benchmark::kMillisecond);

void BM_TokenizeLinesP21Floor(benchmark::State& state) {
    const std::string path = linesPath();
    if (sxfbench::writeLines(kCalls, path, kLines) < 0) return state.SkipWithError("write failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(sxfbench::tokenize(path));
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_TokenizeLinesP21Floor)->Unit(benchmark::kMillisecond);

} // namespace
