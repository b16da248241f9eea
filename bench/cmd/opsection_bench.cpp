// One section-erase click on 100,000 random short lines over a 1000 x 1000 drawing, with one
// long line across it that many of them cross: the bounds of the stretch around the click
// (every other line a candidate cutter), its track and the erase as one undo step. The undo
// that puts the line back runs outside the timing. Target: under 50 ms per click.

#include "cmd/ops/edit/op_clip_section.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/geom/reg2d.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kLines = 100000;

CZlLine* newLine(tagDVT2D a, tagDVT2D b) {
    auto* l = new CZlLine();
    l->vs() = a;
    l->ve() = b;
    l->m_wLayer = 1;
    l->m_byLType = 1;
    return l;
}

void BM_SectionEraseClick(benchmark::State& state) {
    CZlBase db(0);
    CZlEntGrp* g = db.thisEntGrp();
    std::mt19937 rng(1022);
    std::uniform_real_distribution<double> at(0, 1000), len(-5, 5);
    for (int i = 0; i < kLines; ++i) {
        const tagDVT2D a{at(rng), at(rng)};
        g->ckInc(newLine(a, {a.x + len(rng), a.y + len(rng)}), 1, 0, nullptr);
    }
    g->ckInc(newLine({0, 500.25}, {1000, 500.25}), 1, 0, nullptr);
    const int target = g->ckGetEntCn() - 1;
    const tagDVT2D pick{500.0, 500.25};
    for (auto _ : state) {
        CZlEnt* e = g->ckGetEntAt(target);
        tagDVT2D a{0, 0}, b{0, 0};
        CKDReg2D region;
        region.kPreReg();
        int erased = 0;
        if (CKOpClipSection::ckStretchBounds(g, e, target, pick, 0, &a, &b) &&
            CKOpClipSection::ckAddStretchTracks(g, e, target, a, pick, b, 0))
            erased = CKOpClipSection::ckEraseTrackedStretch(g, &region);
        benchmark::DoNotOptimize(erased);
        state.PauseTiming();
        if (erased) {
            USHORT type = 0;
            db.ckOnEditUndo(type);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SectionEraseClick)->Unit(benchmark::kMillisecond);

// The bounds alone: the search for the nearest crossings among the candidate cutters.
void BM_SectionBounds(benchmark::State& state) {
    CZlBase db(0);
    CZlEntGrp* g = db.thisEntGrp();
    std::mt19937 rng(1022);
    std::uniform_real_distribution<double> at(0, 1000), len(-5, 5);
    for (int i = 0; i < kLines; ++i) {
        const tagDVT2D a{at(rng), at(rng)};
        g->ckInc(newLine(a, {a.x + len(rng), a.y + len(rng)}), 1, 0, nullptr);
    }
    g->ckInc(newLine({0, 500.25}, {1000, 500.25}), 1, 0, nullptr);
    const int target = g->ckGetEntCn() - 1;
    const tagDVT2D pick{500.0, 500.25};
    for (auto _ : state) {
        tagDVT2D a{0, 0}, b{0, 0};
        benchmark::DoNotOptimize(CKOpClipSection::ckStretchBounds(g, g->ckGetEntAt(target), target, pick, 0, &a, &b));
    }
}
BENCHMARK(BM_SectionBounds)->Unit(benchmark::kMillisecond);

} // namespace
