// The selection and display tests of 200,000 lines and circles, with filters that
// restrict nothing and filters that restrict kinds, colours, pens, line types and layers,
// beside a floor loop that only reads the attribute bytes the tests read.
// Goal: one pass over the whole drawing under 20 ms, restricting or not.

#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kEnts = 200000;

// Lines and circles with every layer, pen, line type, colour and drawing group in turn.
CZlBase& drawing() {
    static std::unique_ptr<CZlBase> db = [] {
        _CKMVar::_ckInitConsts();
        auto d = std::make_unique<CZlBase>(1);
        for (int i = 0; i < kEnts; ++i) {
            _CZlEntAttr a;
            a.m_wLayer = WORD(1 + i % 255);
            a.m_byPen1 = BYTE(1 + i % 8);
            a.m_byLType = BYTE(1 + i % 16);
            a.m_mcColor1.setIndex(1 + i % 263);
            a.m_wGroup = WORD(1u << (i % 10));
            const tagDVT2D p{double(i % 500), double(i / 500)};
            CZlEnt* e = nullptr;
            if (i % 2) {
                e = new CZlCirc(p, 0.25);
                static_cast<_CZlEntAttr&>(*e) = a;
            } else {
                e = new CZlLine(a, p, {p.x + 0.5, p.y + 0.5});
            }
            d->thisEntGrpRoot()->ckInc(e, 1, 0, nullptr);
        }
        return d;
    }();
    return *db;
}

// A selection record wanting every other colour, pen, line type and layer, and lines.
void restrictSel(_CZlFilterECPLLG& f) {
    f.ckInit(0);
    for (int i = 0; i < _CZlFilterECPLLG::kColorCn; i += 2) f.m_byColor[i] = 1;
    for (int i = 0; i < _CZlFilterECPLLG::kPenCn; i += 2) f.m_byPen[i] = 1;
    for (int i = 0; i < _CZlFilterECPLLG::kLTypeCn; i += 2) f.m_byLType[i] = 1;
    for (int i = 0; i < _CZlFilterECPLLG::kLayerCn; i += 2) f.m_byLayer[i] = 1;
    f.m_byLayerOn = 1;
    f.m_byKind[_CZlFilterECPLLG::K_LINE] = 1;
    f.ckDetectSelcFilter();
}

void BM_Floor(benchmark::State& state) {
    CZlBase& db = drawing();
    CZlEntGrp* g = db.thisEntGrpRoot();
    for (auto _ : state) {
        int n = 0;
        for (int i = 0; i < g->ckGetEntCn(); ++i) {
            const CZlEnt* e = g->ckGetEntAt(i);
            n += (e->m_wFlag & 1) + e->m_byPen1 + e->m_byLType + e->m_mcColor1.m_wIndex + e->m_wLayer;
        }
        benchmark::DoNotOptimize(n);
    }
}

void BM_Select(benchmark::State& state) {
    CZlBase& db = drawing();
    _CTvFilter::ckSetSelFilterSysHold(0);
    if (state.range(0)) restrictSel(db.theFilterSel());
    else db.theFilterSel().ckInit(0);
    db.ckSetFilterSel();
    CZlEntGrp* g = db.thisEntGrpRoot();
    for (auto _ : state) {
        int n = 0;
        for (int i = 0; i < g->ckGetEntCn(); ++i) n += db.ckIsEnableSelcEnt(g->ckGetEntAt(i));
        benchmark::DoNotOptimize(n);
    }
}

void BM_Display(benchmark::State& state) {
    CZlBase& db = drawing();
    _CZlFilterECPLLG& d = db.theFilterDisp();
    d.ckInit(1);
    if (state.range(0)) {
        for (int i = 0; i < _CZlFilterECPLLG::kColorCn; i += 3) d.m_byColor[i] = 0;
        d.m_byPen[2] = 0;
        d.m_byKind[_CZlFilterECPLLG::K_CIRC] = 0;
        for (int n = 1; n <= 255; n += 4) db.ckGetCZlPicInfo()->ckGetLayer(n)->m_byStatus = CZlLayer::ST_HIDDEN;
        db.ckGetCZlPicInfo()->m_groups[3].m_dwDisp = 0;
    } else {
        for (CZlLayer& l : db.ckGetCZlPicInfo()->m_layers) l.m_byStatus = 0;
        db.ckGetCZlPicInfo()->m_groups[3].m_dwDisp = 1;
    }
    db.ckSetFilterDisp();
    CZlEntGrp* g = db.thisEntGrpRoot();
    for (auto _ : state) {
        int n = 0;
        for (int i = 0; i < g->ckGetEntCn(); ++i) n += g->ckExIsEnableDispEnt(g->ckGetEntAt(i), -1);
        benchmark::DoNotOptimize(n);
    }
}

} // namespace

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Select)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Display)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
