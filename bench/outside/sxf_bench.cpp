// SXF feature library: a sheet of 200,000 line features written and read back through the
// calls (targets: write under 1 s, read under 1.5 s), beside the floor of tokenizing the same
// file alone and of reading its bytes.

#include "bench/outside/sxf_bench_util.h"
#include "outside/sxf/common_lib.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 200000;

const QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

std::string filePath() {
    return folder().filePath("lines.sfc").toStdString();
}

const sxfbench::Calls kCalls = {1,
                                SXFopen_part21,
                                SXFclose_part21,
                                SXFwrite_table,
                                SXFwrite_assembly_name,
                                SXFwrite_next_feature,
                                SXFread_assembly_name,
                                SXFread_next_feature,
                                SXFdelete_assembly,
                                SXFdelete_feature};

int writeLines(const std::string& path) {
    return sxfbench::writeLines(kCalls, path, kLines);
}

int readLines(const std::string& path) {
    return sxfbench::readLines(kCalls, path);
}

void BM_WriteLines(benchmark::State& state) {
    const std::string path = filePath();
    for (auto _ : state)
        if (writeLines(path) < 0) state.SkipWithError("write failed");
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_WriteLines)->Unit(benchmark::kMillisecond);

void BM_ReadLines(benchmark::State& state) {
    const std::string path = filePath();
    if (writeLines(path) < 0) return state.SkipWithError("write failed");
    for (auto _ : state)
        if (readLines(path) != kLines) state.SkipWithError("read failed");
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond);

// Floor: the bytes of the file read and cut into tokens, nothing parsed into records.
void BM_TokenizeFloor(benchmark::State& state) {
    const std::string path = filePath();
    if (writeLines(path) < 0) return state.SkipWithError("write failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(sxfbench::tokenize(path));
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_TokenizeFloor)->Unit(benchmark::kMillisecond);

} // namespace
