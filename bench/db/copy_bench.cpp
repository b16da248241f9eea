// A 10 x 10 grid array of 1,000 mixed entities (99 sets, 99,000 copies) as one undoable edit,
// its undo and its redo. Each step is to stay under 300 ms. The floor is the plain
// duplication of the same 99,000 entities without the group.

#include "undo_phase.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/core/line.h"
#include "db/core/point.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

namespace {

// Times copying a small drawing into a grid, and the undo and redo of that copy, on one fixture
// shared by all the benchmarks here. The three phases pass the same grid edit to
// benchundo::timePhase, while the floor duplicates the originals straight into a plain vector and
// adds them to no group. Grid and floor both reach the originals by their indexes 0 to 999.
constexpr int kEntities = 1000;

CZlEnt* makeEntity(int i) {
    // The set takes 40 columns by 25 rows, within the grid step of 50 by 30, so the copies do not
    // overlap.
    const double x = i % 40, y = i / 40;
    switch (i % 4) {
    case 0:
        return new CZlLine(_CZlEntAttr(), {x, y}, {x + 0.5, y + 0.7});
    case 1: {
        auto* a = new CZlArc();
        a->vc() = {x, y};
        a->r = 0.4;
        a->vs() = {x + 0.4, y};
        a->ve() = {x, y + 0.4};
        a->dir = 1;
        return a;
    }
    case 2:
        return new CZlCirc({x, y}, 0.3);
    default:
        return new CZlPoint({x, y}, 1);
    }
}

struct Fixture {
    Fixture() {
        for (int i = 0; i < kEntities; ++i) {
            CZlEnt* e = makeEntity(i);
            e->m_wLayer = WORD(1 + i % 255);
            db.thisEntGrp()->ckInc(e, 1, 0, nullptr);
            // Relies on the empty group numbering its entities in the order they are added.
            all.kInc(i);
        }
    }
    CZlBase db{1};
    CKIntAr all;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void grid(Fixture& f) {
    // A zero result throws, so that a failed edit is not timed as a fast one.
    if (!f.db.thisEntGrp()->ckCmdCopyArrayRect(10, 10, {50, 30}, 0, &f.all))
        throw std::runtime_error("array failed");
}


void BM_Grid10x10Of1000_Array(benchmark::State& state) {
    Fixture& f = fixture();
    benchundo::timePhase(state, f.db, [&] { grid(f); }, benchundo::Phase::Edit);
}

void BM_Grid10x10Of1000_Undo(benchmark::State& state) {
    Fixture& f = fixture();
    benchundo::timePhase(state, f.db, [&] { grid(f); }, benchundo::Phase::Undo);
}

void BM_Grid10x10Of1000_Redo(benchmark::State& state) {
    Fixture& f = fixture();
    benchundo::timePhase(state, f.db, [&] { grid(f); }, benchundo::Phase::Redo);
}

// Floor: the same number of duplicates made and deleted outside any group.
void BM_Floor_Duplicate99000(benchmark::State& state) {
    Fixture& f = fixture();
    CZlEntGrp* g = f.db.thisEntGrp();
    for (auto _ : state) {
        std::vector<CZlEnt*> copies;
        // Room for all 99,000 pointers up front keeps the vector from reallocating among the timed
        // duplications.
        copies.reserve(99 * kEntities);
        for (int set = 0; set < 99; ++set)
            for (int i = 0; i < kEntities; ++i)
                copies.push_back(g->ckGetEntAt(i)->ckDupZlEnt(g));
        // The vector holds bare pointers, so the copies have to be released by hand in each pass;
        // with the clock stopped, only making them counts.
        state.PauseTiming();
        CZlEnt::s_ckEmptyPtrAr(copies);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_Grid10x10Of1000_Array)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Grid10x10Of1000_Undo)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Grid10x10Of1000_Redo)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Floor_Duplicate99000)->Unit(benchmark::kMillisecond)->Iterations(5);
