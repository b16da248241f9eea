// Measurement of eight-character texts (goal: under 20 us a text after the first, TrueType
// included): stroke-font layout and TrueType extents, each over 5,000 different texts.
// Drawing (goal: 5,000 stroke-font and 5,000 TrueType texts into a 1920 x 1080 image in
// under 300 ms together), beside a bare QPainter drawText loop over the same texts as floor.
// A repaint of one TrueType text of 1,000,000 characters (10,000 lines of 100) of which a
// 1920 x 1080 view shows a corner, beside a bare QPainter drawing of the characters visible.

#include "db/core/base.h"
#include "db/draw/kdc.h"
#include "db/draw/painter_dc.h"
#include "db/text/font.h"
#include "db/text/text_measure.h"
#include "font/tv_font.h"
#include "platform/paths.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QFontMetrics>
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

// 10,000 lines of 100 characters, Latin and kana.
std::u16string longText() {
    static const char16_t pool[] = u"ABCDEFGHabcdefgh0123456789\u3042\u3044\u3046\u30C6\u30AD\u6F22\u5B57\u56F3";
    std::mt19937 rng(7);
    std::u16string s;
    s.reserve(1010000);
    for (int line = 0; line < 10000; ++line) {
        if (line) s += u"\r\n";
        for (int i = 0; i < 100; ++i) s += pool[rng() % (std::size(pool) - 1)];
    }
    return s;
}

// The view: 1920 x 1080 at 4 pixels a millimetre, the text's first line at its top left.
constexpr double kLongHeight = 3.5;

void BM_RepaintLongTrueType(benchmark::State& state) {
    const std::u16string text = longText();
    QImage image(1920, 1080, QImage::Format_RGB32);
    CZlBase base(1);
    _CZlFont f = font();
    f.m_iFont = 2; // "ＭＳ ゴシック" of a new drawing
    f.m_dHeight = f.m_dWidth = kLongHeight;
    f.m_dCharPitch = 0.35;
    f.m_byPlace = 3; // left top at the reference point
    const tagDVT2D at{5, 265};
    for (auto _ : state) {
        image.fill(Qt::white);
        CImageDC dc(&image);
        CKDC kdc;
        kdc.kInit(0, 1080, 4, -4);
        kdc.kOnViewDraw(nullptr, &dc, CRect(0, 0, 1920, 1080), CRect(0, 0, 1920, 1080));
        kdc.coSetDbBase(&base);
        kdc.kBeginDraw();
        kdc.kDrawTextTF(&at, nullptr, int(text.size()) + 1, text.c_str(), &f, 0, 1, 0, 1, nullptr);
        kdc.kEndDraw();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_RepaintLongTrueType)->Unit(benchmark::kMillisecond);

// Floor: a bare painter writing the characters that the view shows, one by one at their places.
void BM_RepaintLongPainterFloor(benchmark::State& state) {
    const std::u16string text = longText();
    QImage image(1920, 1080, QImage::Format_RGB32);
    QFont qf(QStringLiteral("IPAGothic"));
    qf.setPixelSize(int(kLongHeight * 4));
    qf.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics fm(qf);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(qf);
        p.setPen(Qt::black);
        double x = 20, y = 1080 - 265 * 4 + fm.ascent();
        for (char16_t c : text) {
            if (c == u'\r') continue;
            if (c == u'\n') {
                x = 20;
                y += (kLongHeight + 2.0) * 4; // the line spacing of the reference record
                if (y > 1080 + fm.height()) break;
                continue;
            }
            if (x < 1920) p.drawText(QPointF(x, y), QString(QChar(c)));
            x += fm.horizontalAdvance(QChar(c)) + 0.35 * 4;
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_RepaintLongPainterFloor)->Unit(benchmark::kMillisecond);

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
