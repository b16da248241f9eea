// A symbol in mode above with 1,000 members moved through a drawing of 100,000 entities: the
// move, the re-trim of the figure under its border with the pieces popped in, its undo and its
// redo. Each step is to stay under 300 ms. The floor is the plain move of the same 1,001
// entities (no trim, no member steps).

#include "undo_phase.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/core/line.h"
#include "db/geom/sub_grp.h"
#include "db/special/symb.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

constexpr int kFigure = 99000; // short lines of the figure
constexpr int kMembers = 1000;

struct Fixture {
    Fixture() {
        CZlEntGrp* g = db.thisEntGrp();
        // The figure: rows of short lines, 330 to a row, one unit apart.
        for (int i = 0; i < kFigure; ++i) {
            const double x = i % 330, y = i / 330;
            g->ckInc(new CZlLine(_CZlEntAttr(), {x, y + 0.5}, {x + 0.8, y + 0.5}), 1, 0, nullptr);
        }
        // The symbol with a border of 12 x 12 and its members, away from the figure.
        auto* s = new CZlSymb();
        s->m_vtIns = {-50.0, -50.0};
        s->m_bySymb = 3;
        const CKDReg2D box(-55.95, -56.05, -44.05, -43.95);
        CZlSubGrp rect(box);
        s->m_border.theSubGrp().coAppendMv(rect);
        s->m_border.m_reg = box;
        s->_ckSelOn();
        g->ckInc(s, 1, 0, nullptr);
        for (int i = 0; i < kMembers; ++i) {
            auto* c = new CZlCirc({-55.0 + (i % 40) * 0.25, -55.0 + (i / 40) * 0.4}, 0.1);
            c->m_bySymb = 1;
            c->_ckSelOn();
            g->ckInc(c, 1, 0, nullptr);
        }
        g->ckReBuildGrpCnAr(1);
    }
    CZlBase db{1};
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Into the figure: about 12 rows of 12 lines lie under the border at the new place.
void moveIn(Fixture& f) {
    CZlEntGrp* g = f.db.thisEntGrp();
    if (!g->ckCmdMoveSymb({200.0, 200.0}, nullptr, 0)) throw std::runtime_error("move failed");
    if (g->ckGetPopinCn() < 100) throw std::runtime_error("the move hid nothing");
}

void BM_SymbAboveMove_Edit(benchmark::State& state) {
    Fixture& f = fixture();
    benchundo::timePhase(state, f.db, [&] { moveIn(f); }, benchundo::Phase::Edit);
}

void BM_SymbAboveMove_Undo(benchmark::State& state) {
    Fixture& f = fixture();
    benchundo::timePhase(state, f.db, [&] { moveIn(f); }, benchundo::Phase::Undo);
}

void BM_SymbAboveMove_Redo(benchmark::State& state) {
    Fixture& f = fixture();
    benchundo::timePhase(state, f.db, [&] { moveIn(f); }, benchundo::Phase::Redo);
}

// Floor: the plain move of the symbol and its members.
void BM_SymbAboveMove_FloorPlainMove(benchmark::State& state) {
    Fixture& f = fixture();
    CZlEntGrp* g = f.db.thisEntGrp();
    CKIntAr list;
    for (int i = kFigure; i < g->ckGetEntCn(); ++i) list.kInc(i);
    for (auto _ : state) {
        g->ckMove(list.ckGetCn(), list.ckGetData(), 200.0, 200.0);
        g->ckMove(list.ckGetCn(), list.ckGetData(), -200.0, -200.0);
    }
}

} // namespace

BENCHMARK(BM_SymbAboveMove_Edit)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SymbAboveMove_Undo)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SymbAboveMove_Redo)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SymbAboveMove_FloorPlainMove)->Unit(benchmark::kMillisecond)->Iterations(5);
