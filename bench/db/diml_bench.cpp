// Re-computing and drawing 2,000 linear dimensions of mixed directions and text modes: each
// pass takes the value text, the points, the figure, the text box and the region anew and
// draws figure and text on a recording surface (target under 150 ms).

#include "bench/support/db_draw_setup.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/record_dc.h"
#include "db/geom/mvar.h"
#include "db/text/diml.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Measures how long dimensions take to be worked out again and drawn. makeDim builds each one with
// random settings and points and computes it once; the timed loop then takes each through
// ckChxEntPnt, ckCalReg2D and the draw, which goes to a recorder instead of pixels. The dimensions
// belong to the vector; the group is passed to their methods, but they are not added to it.
constexpr int kDims = 2000;

CZlDiml* makeDim(CZlEntGrp* grp, std::mt19937& rng) {
    std::uniform_real_distribution<double> pos(-500, 500), len(5, 200), ang(0, 2 * std::numbers::pi);
    auto* d = new CZlDiml();
    // Kind 0 stands twice in the table, so it comes up in about one dimension of three, each other
    // kind in one of six.
    const int kinds[] = {0, 0, 1, 2, 3, 6};
    d->m_dimAttr.m_byKind = BYTE(kinds[rng() % 6]);
    d->m_dimAttr.m_byTierNo = 1;
    d->m_dimAttr.ckSetDimA_sw1(1);
    d->m_dimAttr.ckSetDimA_sw2(1);
    d->m_dimAttr.m_byTermStart = d->m_dimAttr.m_byTermEnd = BYTE(1 + rng() % 4);
    d->m_dimAttr.m_byDecimals = BYTE(rng() % 3);
    if (rng() % 2) d->m_dimAttr.kmDimA_SetInsideDir();
    _CZlFont& f = d->m_strAttr.m_font;
    f.m_vtDir = {1, 0};
    f.m_dHeight = f.m_dWidth = 3.5;
    f.m_dLinePitch = 1;
    f.m_dSlant = std::numbers::pi / 2;
    f.m_byPlace = 4;
    f.m_iFont = 2;
    d->m_mcColor1.setIndex(1);
    d->m_mcColor2.setIndex(2);
    d->m_byPen1 = d->m_byPen2 = 1;
    d->m_wLayer = 1;
    _CZlDiml& r = d->m_diml;
    r.dimDistance = 1;
    r.overshoot = 2;
    r.termLengthStart = r.termLengthEnd = 3;
    // Reads the kind chosen above, so it has to stay below that assignment.
    r.slantAngle = d->m_dimAttr.m_byKind == 6 ? 0.2 : 0.0;
    const tagDVT2D a{pos(rng), pos(rng)};
    const double l = len(rng), t = (rng() % 3 == 0) ? 0.0 : ang(rng);
    const tagDVT2D b{a.x + l * std::cos(t), a.y + l * std::sin(t)};
    tagDVT2D* p = r.pts;
    p[0] = a;
    p[1] = b;
    // Lies 15 to the left of the direction from a to b: with t = 0, a = (0, 0) and b = (50, 0)
    // this gives (0, 15) and the next line (50, 15), so the second pair runs parallel to the
    // first.
    p[2] = {a.x - 15 * std::sin(t), a.y + 15 * std::cos(t)};
    p[3] = {p[2].x + (b.x - a.x), p[2].y + (b.y - a.y)};
    p[5] = p[11] = p[2];
    d->ckChxEntPnt(grp, nullptr, 0, nullptr);
    d->ckCalReg2D(nullptr, grp);
    return d;
}

void BM_RecomputeAndDraw2000(benchmark::State& state) {
    tvbench::drawSetUp();
    CZlBase base{1};
    CZlEntGrp* grp = base.thisEntGrpRoot();
    base.ckGetCZlEnv()->m_dDimTxtOff = 1.0;
    std::mt19937 rng(7);
    std::vector<std::unique_ptr<CZlDiml, CKObjZilDel>> dims;
    for (int i = 0; i < kDims; ++i)
        dims.emplace_back(makeDim(grp, rng));
    CRecordDC rec(1200, 1200);
    CKDC kdc;
    kdc.kInit(600, 600, 0.5, -0.5);
    kdc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 1200, 1200), CRect(0, 0, 1200, 1200));
    kdc.coSetDbBase(&base);
    kdc.coSetEntGrp(grp);
    // Its low two bits give 0, 1, 2, 3, 0 and so on, so no two passes in a row share a mode.
    int mode = 0;
    for (auto _ : state) {
        // Every pass in another standard text mode: nothing is kept from the last one.
        base.ckGetCZlEnv()->kSetEnvDimMode_sstd(mode++ & 3);
        rec.clear();
        kdc.kBeginDraw();
        for (auto& d : dims) {
            d->ckChxEntPnt(grp, nullptr, 1, nullptr);
            d->ckCalReg2D(nullptr, grp);
            if (d->ckDrawAttrA(&kdc, &base, 1)) d->ckDraw(&kdc);
        }
        kdc.kEndDraw();
        benchmark::DoNotOptimize(rec.records().size());
    }
    // Counts the last pass only, as each pass clears the recorder first.
    state.counters["records"] = double(rec.records().size());
}
BENCHMARK(BM_RecomputeAndDraw2000)->Unit(benchmark::kMillisecond);

} // namespace
