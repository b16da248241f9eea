// Trim figures of 20,000 random lines drawn under 50 mask blocks spread over the drawing
// (target: under 300 ms for one build of all figures).

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/geom/sub_grp.h"
#include "db/special/block.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kLines = 20000;
constexpr int kMasks = 50;

CZlLine* newLine(tagDVT2D a, tagDVT2D b) {
    auto* l = new CZlLine();
    l->vs() = a;
    l->ve() = b;
    l->m_wLayer = 1;
    return l;
}

// The lines, then the masks (so that every mask trims every line it covers).
void fill(CZlEntGrp* g) {
    std::mt19937 rng(61);
    std::uniform_real_distribution<double> at(0, 1000), len(-20, 20), size(20, 80);
    for (int i = 0; i < kLines; ++i) {
        const tagDVT2D a{at(rng), at(rng)};
        g->ckInc(newLine(a, {a.x + len(rng), a.y + len(rng)}), 1, 0, nullptr);
    }
    for (int k = 0; k < kMasks; ++k) {
        const double x = at(rng), y = at(rng), w = size(rng), h = size(rng);
        const CKDReg2D box(x, y, x + w, y + h);
        auto* b = new CZlBlock(g);
        b->m_dwMode |= 0x2000;
        b->m_wLayer = 1;
        b->thisGrp()->ckInc(newLine(box.vmin, box.vmax), 1, 0, nullptr);
        CZlSubGrp rect(box);
        b->m_border.theSubGrp().coAppendMv(rect);
        b->m_border.m_reg = box;
        g->ckInc(b, 1, 0, nullptr);
    }
}

void BM_BuildTrimFigures(benchmark::State& state) {
    CZlBase db(0);
    CZlEntGrp* g = db.thisEntGrp();
    fill(g);
    for (auto _ : state) {
        g->coInvalidateTrim(3);
        g->coBuildTrimFig();
    }
}
BENCHMARK(BM_BuildTrimFigures)->Unit(benchmark::kMillisecond);

} // namespace
