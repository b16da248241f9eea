// SXF feature library: a sheet of 200,000 line features written and read back through the
// calls (targets: write under 1 s, read under 1.5 s), beside the floor of tokenizing the same
// file alone and of reading its bytes.

#include "outside/sxf/common_lib.h"
#include "outside/sxf/part21.h"
#include "outside/sxf/sxf_records.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int kLines = 200000;

const QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

std::string filePath() {
    return folder().filePath("lines.sfc").toStdString();
}

int writeLines(const std::string& path) {
    if (SXFopen_part21(path.c_str(), 1, 1e-6, 1e-6, 0, 2, 1, "bench", "", "", nullptr) < 0) return -1;
    sxf::LayerRec layer{};
    std::strcpy(layer.name, "L");
    layer.lflag = 1;
    sxf::PreColourRec colour{};
    std::strcpy(colour.name, "red");
    sxf::PreLineTypeRec type{};
    std::strcpy(type.name, "continuous");
    sxf::WidthRec width{0.25};
    sxf::SheetRec sheet{};
    std::strcpy(sheet.name, "S");
    sheet.type = 1;
    sheet.orient = 1;
    if (SXFwrite_table(1, &layer) < 0 || SXFwrite_table(2, &colour) < 0 || SXFwrite_table(4, &type) < 0 ||
        SXFwrite_table(6, &width) < 0 || SXFwrite_assembly_name(1, &sheet) < 0)
        return -1;
    for (int i = 0; i < kLines; ++i) {
        const double x = i * 0.37 + 0.123456789;
        sxf::LineRec line{1, 2, 1, 3, x, x * 0.5, x + 10.0 / 3, x * 0.5 + 1e-3 * i};
        if (SXFwrite_next_feature("LINE", &line) < 0) return -1;
    }
    return SXFclose_part21();
}

int readLines(const std::string& path) {
    if (SXFopen_part21(path.c_str(), 0, 1e-6, 1e-6, 0, 2, 1, "", "", "", "") < 0) return -1;
    void* header = nullptr;
    int end = 0, count = 0;
    if (SXFread_assembly_name(1, &header, &end) < 0) return -1;
    SXFdelete_assembly(1, &header);
    for (int fend = 0; !fend; ++count) {
        char name[sxf::kNameBytes];
        void* rec = nullptr;
        if (SXFread_next_feature(name, &rec, &fend) < 0) return -1;
        SXFdelete_feature(name, &rec);
    }
    SXFclose_part21();
    SXFclose_part21(); // nothing open: the records kept for a reopening go too, so each read parses
    return count;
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
    for (auto _ : state) {
        QByteArray bytes;
        plat::readRegularFile(QString::fromStdString(path), qint64(1) << 30, &bytes);
        sxf::p21::Lexer lex(std::string_view(bytes.constData(), size_t(bytes.size())));
        size_t tokens = 0;
        for (sxf::p21::Token t = lex.next(); t.kind != sxf::p21::Tok::End && t.kind != sxf::p21::Tok::Bad;
             t = lex.next())
            ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_TokenizeFloor)->Unit(benchmark::kMillisecond);

} // namespace
