// Measurement of eight-character texts (goal: under 20 us a text after the first, TrueType
// included): stroke-font layout and TrueType extents, each over 5,000 different texts.

#include "db/text/font.h"
#include "db/text/text_measure.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::u16string> texts() {
    static const char16_t pool[] = u"ABCDEFGHabcdefgh0123456789\u3042\u3044\u3046\u30C6\u30AD\u6F22\u5B57\u56F3";
    std::mt19937 rng(3);
    std::vector<std::u16string> out(5000);
    for (auto& s : out)
        for (int i = 0; i < 8; ++i) s += pool[rng() % (std::size(pool) - 1)];
    return out;
}

_CZlFont font() {
    _CZlFont f;
    f.ckInitFontRef();
    f.m_dHeight = f.m_dWidth = 3.5;
    return f;
}

void BM_MeasureStroke(benchmark::State& state) {
    const auto all = texts();
    const _CZlFont f = font();
    for (auto _ : state)
        for (const auto& s : all) {
            tyTEXTVOL v;
            benchmark::DoNotOptimize(_kGetTextVolumeMF(int(s.size()) + 1, s.c_str(), &f, kZlTextRatioNoBase, &v, 0, 0, 0));
        }
    state.SetItemsProcessed(state.iterations() * int64_t(all.size()));
}
BENCHMARK(BM_MeasureStroke)->Unit(benchmark::kMillisecond);

void BM_MeasureTrueType(benchmark::State& state) {
    const auto all = texts();
    const _CZlFont f = font();
    const std::u16string face = u"ＭＳ ゴシック";
    for (auto _ : state)
        for (const auto& s : all) {
            tyTEXTVOL v;
            benchmark::DoNotOptimize(
                _kGetTextVolumeTFA(0, s.c_str(), &f, face.c_str(), kZlTextRatioNoBase, &v, 0, 0, 0));
        }
    state.SetItemsProcessed(state.iterations() * int64_t(all.size()));
}
BENCHMARK(BM_MeasureTrueType)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv); // TrueType faces need the font database
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
