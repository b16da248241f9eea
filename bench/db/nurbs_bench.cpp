// NURBS curves: the DDA points of a 1,000-span cubic (target under 20 ms), its drawing into a
// 1920 x 1080 image at full view and at 1 % zoom (each under 5 ms), and the crossings of two
// 64-span cubics by the default (DDA) method (under 10 ms). A comb of 16,000 teeth: its DDA
// points, its 16,000 crossings with a line and with a long flat curve by both methods, the
// self-crossings of a comb folded over itself and a line touching every other tooth;
// BM_CombRatio gives the crossing runs as multiples of the comb's DDA points (goal: 3).

#include "db/draw/kdc.h"
#include "db/draw/painter_dc.h"
#include "db/geom/mvar.h"
#include "db/geom/nurbs.h"
#include "db/geom/vt2d.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <cmath>
#include <ctime>
#include <random>
#include <vector>

namespace {

// The clamped cubic through the control points, with knots at whole numbers.
void setClampedCubic(_CZlNurbs& c, const std::vector<tagDVT2D>& pts) {
    const int n = int(pts.size()), spans = n - 3;
    std::vector<double> knots(4, 0.0);
    for (int i = 1; i < spans; ++i) knots.push_back(double(i));
    knots.insert(knots.end(), 4, double(spans));
    c.ckSetCurve(3, n, pts.data(), nullptr, int(knots.size()), knots.data());
}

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
    setClampedCubic(c, pts);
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

// A clamped cubic whose control points alternate about y = 0 along x: one crossing of y = 0
// per span.
void makeComb(_CZlNurbs& c, int spans, double pitch, double height) {
    const int n = spans + 3;
    std::vector<tagDVT2D> pts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) pts[size_t(i)] = {pitch * i, (i % 2 ? height : -height)};
    setClampedCubic(c, pts);
}

constexpr int kTeeth = 16000;

// A segment along the comb through all its teeth, as points and as a line object.
struct CombLine {
    tagDVT2D seg[2] = {{-10.0, 0.01}, {kTeeth + 10.0, -0.01}};
    tagZlLINE rec{{seg[0], seg[1]}};
    _CZlRefObj ref{1, &rec};
    CKDReg2D reg;
    CombLine() { CKDReg2D::kGetReg2D(seg[0], seg[1], &reg); }
};

void BM_CombDda(benchmark::State& state) {
    _CZlNurbs c;
    makeComb(c, kTeeth, 1.0, 5.0);
    for (auto _ : state) {
        c.ckInvalidTmp();
        benchmark::DoNotOptimize(c.ckCalDda());
    }
}

void BM_CombLine(benchmark::State& state) {
    const bool patch = state.range(0) != 0;
    _CZlNurbs c;
    makeComb(c, kTeeth, 1.0, 5.0);
    c.ckCalDda();
    const CombLine ln;
    int n = 0;
    for (auto _ : state) {
        _CZlCrsAr recs;
        n = patch ? c._ckCalCrossVt_Ln(ln.seg, recs, 1) : c._ckCalDdaCrVt_RefObj(ln.ref, ln.reg, recs, 1);
        benchmark::DoNotOptimize(n);
    }
    state.counters["crossings"] = n;
}

void BM_CombCurve(benchmark::State& state) {
    const bool patch = state.range(0) != 0;
    _CZlNurbs c, flat;
    makeComb(c, kTeeth, 1.0, 5.0);
    makeCurve(flat, 1000, kTeeth + 3.0, 0.5, 5);
    flat.ckMove(0.0, -0.25);
    c.ckCalDda();
    flat.ckCalDda();
    int n = 0;
    for (auto _ : state) {
        _CZlCrsAr recs;
        n = patch ? c._ckCalCrossVt_Nurb(flat, recs) : c._ckCalDdaCrVt_Nurb(flat, recs);
        benchmark::DoNotOptimize(n);
    }
    state.counters["crossings"] = n;
}

// A line along the tops of the comb's upward teeth (5/3 high at every other knot): 8,000
// touching points, each a contact to be told apart from the others.
void BM_CombTouch(benchmark::State& state) {
    _CZlNurbs c;
    makeComb(c, kTeeth, 1.0, 5.0);
    c.ckCalDda();
    const tagDVT2D seg[2] = {{-10.0, 5.0 / 3.0}, {kTeeth + 10.0, 5.0 / 3.0}};
    int n = 0;
    for (auto _ : state) {
        _CZlCrsAr recs;
        n = c._ckCalCrossVt_Ln(seg, recs, 1);
        benchmark::DoNotOptimize(n);
    }
    state.counters["crossings"] = n;
}

// A comb folded back over itself: every tooth of the return run crosses one of the first.
void BM_CombSelf(benchmark::State& state) {
    const int half = kTeeth / 2;
    std::vector<tagDVT2D> pts;
    for (int i = 0; i < half + 3; ++i) pts.push_back({double(i), i % 2 ? 5.0 : -5.0});
    for (int i = half + 2; i >= 0; --i) pts.push_back({i + 0.5, (i % 2 ? -4.0 : 4.0) - 20.0 * (i == half + 2)});
    _CZlNurbs c;
    setClampedCubic(c, pts);
    c.ckCalDda();
    int cnt = 0;
    for (auto _ : state) {
        _CZlCrsAr recs;
        cnt = c._ckCalCrossVtSelf(recs);
        benchmark::DoNotOptimize(cnt);
    }
    state.counters["crossings"] = cnt;
}

// Thread CPU time in seconds.
double cpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

// The comb's crossings against its DDA points, timed alternately in one loop so that both
// see the same load: the counters give each crossing run as a multiple of the DDA build.
void BM_CombRatio(benchmark::State& state) {
    _CZlNurbs c, flat;
    makeComb(c, kTeeth, 1.0, 5.0);
    makeCurve(flat, 1000, kTeeth + 3.0, 0.5, 5);
    flat.ckMove(0.0, -0.25);
    flat.ckCalDda();
    const CombLine ln;
    double dda = 0, line = 0, curve = 0;
    for (auto _ : state) {
        double t = cpuNow();
        c.ckInvalidTmp();
        c.ckCalDda();
        double u = cpuNow();
        dda += u - t;
        {
            _CZlCrsAr recs;
            benchmark::DoNotOptimize(c._ckCalDdaCrVt_RefObj(ln.ref, ln.reg, recs, 1));
        }
        t = cpuNow();
        line += t - u;
        {
            _CZlCrsAr recs;
            benchmark::DoNotOptimize(c._ckCalDdaCrVt_Nurb(flat, recs));
        }
        curve += cpuNow() - t;
    }
    state.counters["line/dda"] = line / dda;
    state.counters["curve/dda"] = curve / dda;
}

} // namespace

BENCHMARK(BM_DdaOf1000Spans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFullView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawZoomed1Percent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cross64Spans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombDda)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombCurve)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombTouch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombSelf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombRatio)->Unit(benchmark::kMillisecond);
