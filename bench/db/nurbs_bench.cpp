// NURBS curves: the DDA points of a 1,000-span cubic (target under 20 ms), its drawing into a
// 1920 x 1080 image at full view and at 1 % zoom (each under 5 ms), and the crossings of two
// 64-span cubics by the default (DDA) method (under 10 ms).

#include "db/draw/kdc.h"
#include "db/draw/painter_dc.h"
#include "db/geom/mvar.h"
#include "db/geom/nurbs.h"
#include "db/geom/vt2d.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <cmath>
#include <random>
#include <vector>

namespace {

// A clamped cubic of the given spans across a box of width w and height h: a wave of eight
// periods with control points moved at random by a twentieth of the height.
void makeCurve(_CZlNurbs& c, int spans, double w, double h, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dy(-0.025, 0.025);
    const int n = spans + 3;
    std::vector<tagDVT2D> pts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double f = double(i) / (n - 1);
        pts[size_t(i)] = {w * f, h * (0.5 + 0.4 * std::sin(16 * M_PI * f) + dy(rng))};
    }
    std::vector<double> knots(4, 0.0);
    for (int i = 1; i < spans; ++i) knots.push_back(double(i));
    knots.insert(knots.end(), 4, double(spans));
    c.ckSetCurve(3, n, pts.data(), nullptr, int(knots.size()), knots.data());
}

void BM_DdaOf1000Spans(benchmark::State& state) {
    _CZlNurbs c;
    makeCurve(c, 1000, 800, 500, 1);
    for (auto _ : state) {
        c.ckInvalidTmp();
        benchmark::DoNotOptimize(c.ckCalDda());
    }
}

void drawCurve(benchmark::State& state, double zoom) {
    _CKMVar::_ckInitConsts();
    CKDC::sm_ckUI.kInit(0);
    _CZlNurbs c;
    makeCurve(c, 1000, 800, 500, 1);
    c.ckCalDda();
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    CImageDC idc(&image);
    CKDC dc;
    const double s = std::min(1920 / 800.0, 1080 / 500.0) * zoom;
    dc.kInit(960 - s * 400, 540 + s * 250, s, -s);
    dc.kOnViewDraw(nullptr, &idc, CRect(0, 0, 1920, 1080), CRect(0, 0, 1920, 1080));
    dc._coSelectDrawPen(0x000000, 0, 0);
    for (auto _ : state) {
        image.fill(0xFFFFFFFF);
        dc.kBeginDraw();
        c.ckDraw(&dc);
        dc.kEndDraw();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_DrawFullView(benchmark::State& state) { drawCurve(state, 1.0); }
void BM_DrawZoomed1Percent(benchmark::State& state) { drawCurve(state, 0.01); }

void BM_Cross64Spans(benchmark::State& state) {
    _CZlNurbs a, b;
    makeCurve(a, 64, 100, 100, 2);
    makeCurve(b, 64, 100, 100, 3);
    a.ckCalDda();
    b.ckCalDda();
    for (auto _ : state) {
        _CZlCrsAr recs;
        benchmark::DoNotOptimize(a._ckCalDdaCrVt_Nurb(b, recs));
    }
}

} // namespace

BENCHMARK(BM_DdaOf1000Spans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFullView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawZoomed1Percent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cross64Spans)->Unit(benchmark::kMillisecond);
