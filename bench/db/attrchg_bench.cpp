// The colour of 100,000 selected entities changed as one undoable edit, its undo and its
// redo. Each step is to stay under 300 ms.

#include "undo_phase.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_attr.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

// Times one colour change over a whole drawing, and its undo and redo, as three benchmarks on one
// shared drawing. Each hands the same edit to benchundo::timePhase and names the phase to measure.
// The edit flips the colour between index 1 and 2, so it finds something to change whether the
// drawing was left edited or undone.
constexpr int kEntities = 100000;

struct Fixture {
    Fixture() {
        CZlEntGrp* g = db.thisEntGrp();
        for (int i = 0; i < kEntities; ++i) {
            const double x = i % 300, y = i / 300;
            // The cast gives the conditional one type; the two pointer types would not meet at
            // their base class by themselves.
            CZlEnt* e = i % 2 ? static_cast<CZlEnt*>(new CZlCirc({x, y}, 0.3))
                              : new CZlLine(_CZlEntAttr(), {x, y}, {x + 0.5, y + 0.7});
            // Layers run from 1 to 255 and start again, so none is 0: entity 254 gets 255, entity
            // 255 gets 1.
            e->m_wLayer = WORD(1 + i % 255);
            e->m_mcColor1.setIndex(1);
            g->ckInc(e, 1, 0, nullptr);
        }
        g->ckIncSel(0, kEntities - 1);
        map.m_by[_CZlEntAttrMAP::COLOR1] = ZLMAP_CHECKED;
    }
    CZlBase db{1};
    _CZlEntAttrMAP map;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Gives every entity the colour it does not have (an undo deselects them, so a list).
void change(Fixture& f) {
    _CZlEntAttr a;
    // Entity 0 speaks for all, as each edit recolours the whole list.
    a.m_mcColor1.setIndex(f.db.thisEntGrp()->ckGetEntAt(0)->m_mcColor1.m_wIndex == 1 ? 2 : 1);
    CKIntAr all;
    all.ckMakeArrayMinMax(0, kEntities - 1);
    if (!f.db.thisEntGrp()->ckCmdChxEntAttr(a, f.map, 0, &all)) throw std::runtime_error("change failed");
}


void BM_Colour100000_Change(benchmark::State& state) {
    Fixture& f = fixture();
    benchundo::timePhase(state, f.db, [&] { change(f); }, benchundo::Phase::Edit);
}

void BM_Colour100000_Undo(benchmark::State& state) {
    Fixture& f = fixture();
    benchundo::timePhase(state, f.db, [&] { change(f); }, benchundo::Phase::Undo);
}

void BM_Colour100000_Redo(benchmark::State& state) {
    Fixture& f = fixture();
    benchundo::timePhase(state, f.db, [&] { change(f); }, benchundo::Phase::Redo);
}

} // namespace

BENCHMARK(BM_Colour100000_Change)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Colour100000_Undo)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Colour100000_Redo)->Unit(benchmark::kMillisecond)->Iterations(10);
