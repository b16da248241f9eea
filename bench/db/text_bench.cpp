// Measurement of eight-character texts (goal: under 20 us a text after the first, TrueType
// included): stroke-font layout and TrueType extents, each over 5,000 different texts.
// Drawing (goal: 5,000 stroke-font and 5,000 TrueType texts into a 1920 x 1080 image in
// under 300 ms together), beside a bare QPainter drawText loop over the same texts as floor.

#include "db/draw/kdc.h"
#include "db/draw/painter_dc.h"
#include "db/text/font.h"
#include "db/text/text_measure.h"
#include "font/tv_font.h"
#include "platform/paths.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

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

// Reference points of the texts over a 1920 x 1080 view at 4 pixels a millimetre.
std::vector<tagDVT2D> places() {
    std::mt19937 rng(5);
    std::vector<tagDVT2D> out(5000);
    for (auto& p : out) p = {double(rng() % 440), double(rng() % 260)};
    return out;
}

// Draws every text with the surface's text entry point (stroke font 0 or a TrueType face).
void drawAll(benchmark::State& state, bool trueType) {
    const auto all = texts();
    const auto at = places();
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(Qt::white);
    CImageDC dc(&image);
    CKDC kdc;
    kdc.kInit(0, 1080, 4, -4);
    kdc.kOnViewDraw(nullptr, &dc, CRect(0, 0, 1920, 1080), CRect(0, 0, 1920, 1080));
    kdc.kBeginDraw();
    kdc._ckSelectNewPen(1, 0);
    const _CZlFont f = font();
    for (auto _ : state)
        for (size_t i = 0; i < all.size(); ++i) {
            const std::u16string& s = all[i];
            if (trueType) kdc.kDrawTextTF(&at[i], nullptr, int(s.size()) + 1, s.c_str(), &f, 0, 1, 0, 1, nullptr);
            else kdc.kDrawTextMF(&at[i], nullptr, int(s.size()) + 1, s.c_str(), &f, 0, 1, 0, 1, nullptr);
        }
    kdc.kEndDraw();
    state.SetItemsProcessed(state.iterations() * int64_t(all.size()));
}

void BM_DrawStroke(benchmark::State& state) { drawAll(state, false); }
BENCHMARK(BM_DrawStroke)->Unit(benchmark::kMillisecond);

void BM_DrawTrueType(benchmark::State& state) { drawAll(state, true); }
BENCHMARK(BM_DrawTrueType)->Unit(benchmark::kMillisecond);

// Floor: the same texts written whole with a bare painter.
void BM_DrawPainterFloor(benchmark::State& state) {
    const auto all = texts();
    const auto at = places();
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont qf;
    qf.setPixelSize(14);
    qf.setStyleStrategy(QFont::NoAntialias);
    p.setFont(qf);
    p.setPen(Qt::black);
    for (auto _ : state)
        for (size_t i = 0; i < all.size(); ++i)
            p.drawText(QPointF(at[i].x * 4, 1080 - at[i].y * 4), QString::fromStdU16String(all[i]));
    state.SetItemsProcessed(state.iterations() * int64_t(all.size()));
}
BENCHMARK(BM_DrawPainterFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv); // TrueType faces need the font database
    const std::u16string fonts = (plat::installDataDir() + "/font").toStdU16String();
    TvSetFontDirPath(fonts.c_str()); // the default stroke font of the build
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
