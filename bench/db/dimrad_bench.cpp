// Re-computing and drawing 1,000 dimensions of each of the half, radius, diameter, angle and
// arc-length classes: each pass takes the value text, the points, the figure, the text box
// and the region anew and draws figure and text on a recording surface (target under
// 300 ms for all 5,000).

#include "bench/support/db_draw_setup.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/record_dc.h"
#include "db/geom/mvar.h"
#include "db/text/dima.h"
#include "db/text/dimd.h"
#include "db/text/dimk.h"
#include "db/text/dimr.h"
#include "db/text/dims.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Measures five dimension classes together in one timed loop. look gives a dimension the settings
// common to all; makeAll lays out one of each class around a shared random circle (centre c,
// radius r, points at angles a and b), a thousand times over, and computes each once. The loop
// then renews points, region and drawing, in that order, through CZlDim pointers. The returned
// vector owns the dimensions; the group is passed along, but they are not added to it.
constexpr int kEach = 1000;

void look(CZlDim& d, int kind, std::mt19937& rng) {
    d.m_dimAttr.m_byKind = BYTE(kind);
    d.m_dimAttr.m_byTierNo = 1;
    d.m_dimAttr.ckSetDimA_sw1(1);
    d.m_dimAttr.ckSetDimA_sw2(1);
    d.m_dimAttr.ckSetDimA_UnitDisp(1);
    d.m_dimAttr.m_byTermStart = d.m_dimAttr.m_byTermEnd = BYTE(1 + rng() % 4);
    d.m_dimAttr.m_byDecimals = BYTE(rng() % 3);
    if (rng() % 2) d.m_dimAttr.kmDimA_SetInsideDir();
    _CZlFont& f = d.m_strAttr.m_font;
    f.m_vtDir = {1, 0};
    f.m_dHeight = f.m_dWidth = 3.5;
    f.m_dLinePitch = 1;
    f.m_dSlant = std::numbers::pi / 2;
    f.m_byPlace = 4;
    f.m_iFont = 2;
    d.m_mcColor1.setIndex(1);
    d.m_mcColor2.setIndex(2);
    d.m_byPen1 = d.m_byPen2 = 1;
    d.m_wLayer = 1;
}

std::vector<std::unique_ptr<CZlDim>> makeAll(CZlEntGrp* grp, std::mt19937& rng) {
    // u scales the radius by 0.2 to 1.8, so a point placed with it falls inside the circle or
    // outside it.
    std::uniform_real_distribution<double> pos(-500, 500), len(5, 200), ang(0, 2 * std::numbers::pi), u(0.2, 1.8);
    std::vector<std::unique_ptr<CZlDim>> out;
    auto at = [](const tagDVT2D& c, double r, double a) { return tagDVT2D{c.x + r * std::cos(a), c.y + r * std::sin(a)}; };
    for (int i = 0; i < kEach; ++i) {
        const tagDVT2D c{pos(rng), pos(rng)};
        const double r = len(rng), a = ang(rng), b = ang(rng);
        const tagDVT2D m = at(c, r, a);
        {
            auto* d = new CZlDims();
            look(*d, rng() % 2 ? 5 : 18, rng);
            d->m_dims = {};
            d->m_dims.dimDistance = 1;
            d->m_dims.overshoot = 2;
            d->m_dims.termLength = 3;
            d->m_dims.shaftLength = 2;
            d->m_dims.span = 10 * u(rng);
            d->m_dims.pts[0] = c;
            d->m_dims.pts[1] = m;
            d->m_dims.pts[2] = c;
            d->m_dims.pts[3] = m;
            // Ten units from m at right angles to the radius, on a random side: with a = 0 the
            // point is (m.x, m.y + 10) or (m.x, m.y - 10).
            d->m_dims.pts[7] = at(m, 10, a + std::numbers::pi / 2 * (rng() % 2 ? 1 : -1));
            out.emplace_back(d);
        }
        {
            auto* d = new CZlDimr();
            look(*d, rng() % 2 ? 10 : 11, rng);
            d->m_dimr.termLength = 3;
            d->m_dimr.shaftLength = 2;
            d->m_dimr.pts[0] = c;
            d->m_dimr.pts[1] = m;
            d->m_dimr.pts[2] = at(c, r * u(rng), a);
            d->m_dimr.auxPt = m;
            out.emplace_back(d);
        }
        {
            auto* d = new CZlDimd();
            look(*d, 13, rng);
            d->m_dimd.termLength = 3;
            d->m_dimd.shaftLength = 2;
            d->m_dimd.dimDistance = 1;
            d->m_dimd.overshoot = 2;
            d->m_dimd.pts[0] = c;
            d->m_dimd.pts[1] = m;
            // The added half turn puts this point on the far side of the centre from m.
            d->m_dimd.pts[2] = at(c, r * u(rng), a + std::numbers::pi);
            // This point and the next lie on the circle, each 0.3 rad in from an end of the
            // diameter through m, so pi - 0.6 = 2.54 rad apart.
            d->m_dimd.auxPt[0] = at(c, r, a + 0.3);
            d->m_dimd.auxPt[1] = at(c, r, a + std::numbers::pi - 0.3);
            d->m_dimd.auxArcDir = 0;
            out.emplace_back(d);
        }
        for (int k : {8, 15}) {
            // Both arms convert to CZlDima*, as CZlDimk derives from it, so one body fills m_dima
            // for the two classes.
            CZlDima* d = k == 8 ? new CZlDima() : new CZlDimk();
            look(*d, k, rng);
            _CZlDima& x = d->m_dima;
            x.dimDistance = 1;
            x.overshoot = 2;
            x.termLengthStart = x.termLengthEnd = 3;
            x.shaftLength = x.shaftLength2 = 2;
            x.pts[0] = c;
            x.pts[1] = m;
            x.pts[2] = at(c, r, b);
            // Takes the middle of a and b as plain numbers, which lies in the sweep that does not
            // cross angle zero: a = 0.5 and b = 5.5 give 3.0, inside the wide sweep of 5 rad.
            const tagDVT2D pick = at(c, r * u(rng), (a + b) / 2);
            x.pts[9] = pick;
            // Works on the points stored just above, so these have to be set first. The functions
            // are static, so the class is chosen here by k and not by the object.
            if (k == 8) CZlDima::s_ckDimaBasePoint(x.pts, pick);
            else CZlDimk::s_ckDimkBasePoint(0, x.pts, pick);
            out.emplace_back(d);
        }
    }
    for (auto& d : out) {
        d->ckChxEntPnt(grp, nullptr, 1, nullptr);
        d->ckCalReg2D(nullptr, grp);
    }
    return out;
}

void BM_RecomputeAndDraw5x1000(benchmark::State& state) {
    tvbench::drawSetUp();
    CZlBase base{1};
    CZlEntGrp* grp = base.thisEntGrpRoot();
    base.ckGetCZlEnv()->m_dDimTxtOff = 1.0;
    std::mt19937 rng(59);
    std::vector<std::unique_ptr<CZlDim>> dims = makeAll(grp, rng);
    CRecordDC rec(1200, 1200);
    CKDC kdc;
    // Puts the origin mid-surface at half scale. The farthest point laid out is 500 + 1.8 x 200 =
    // 860 along an axis, and 600 + 430 = 1030 stays within 1200.
    kdc.kInit(600, 600, 0.5, -0.5);
    kdc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 1200, 1200), CRect(0, 0, 1200, 1200));
    kdc.coSetDbBase(&base);
    kdc.coSetEntGrp(grp);
    int mode = 0;
    for (auto _ : state) {
        // Every pass in another standard text mode: nothing is kept from the last one.
        base.ckGetCZlEnv()->kSetEnvDimMode_sstd(mode++ & 3);
        rec.clear();
        kdc.kBeginDraw();
        for (auto& d : dims) {
            d->ckChxEntPnt(grp, nullptr, 1, nullptr);
            d->ckCalReg2D(nullptr, grp);
            // A zero from ckDrawAttrA skips the drawing of that dimension.
            if (d->ckDrawAttrA(&kdc, &base, 1)) d->ckDraw(&kdc);
        }
        kdc.kEndDraw();
        benchmark::DoNotOptimize(rec.records().size());
    }
    // Holds the count of the last pass, drawn in whichever mode that pass had.
    state.counters["records"] = double(rec.records().size());
    state.counters["dimensions"] = double(dims.size());
}
BENCHMARK(BM_RecomputeAndDraw5x1000)->Unit(benchmark::kMillisecond);

} // namespace
