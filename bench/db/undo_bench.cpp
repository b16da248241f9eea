// Undo of a large delete: a drawing of 100,000 mixed entities (lines, arcs, circles, points,
// some with properties) loses every other one in one undoable delete, which is then undone
// and redone. Each step is to stay under 300 ms. The floor is the part no undo can avoid:
// writing the same 50,000 entity records to a memory file and reading them back.

#include "undo_phase.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/point.h"
#include "db/core/prop.h"
#include "platform/file.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kEntities = 100000;

CZlEnt* makeEntity(int i) {
    const double x = i % 1000, y = i / 1000;
    CZlEnt* e;
    switch (i % 4) {
    case 0: {
        auto* l = new CZlLine();
        l->vs() = {x, y};
        l->ve() = {x + 0.5, y + 0.7};
        e = l;
        break;
    }
    case 1: {
        auto* a = new CZlArc();
        a->vc() = {x, y};
        a->r = 0.4;
        a->vs() = {x + 0.4, y};
        a->ve() = {x, y + 0.4};
        a->dir = 1;
        e = a;
        break;
    }
    case 2: {
        auto* c = new CZlCirc();
        c->vc = {x, y};
        c->r = 0.3;
        e = c;
        break;
    }
    default:
        e = new CZlPoint({x, y}, 1);
    }
    e->m_wLayer = WORD(1 + i % 255);
    e->m_byPen1 = 1;
    if (i % 16 == 0) {
        e->m_pProp = std::make_unique<CZlProp>();
        e->m_pProp->ckExInc(ZlPropItem{u"part", u"A-12"}, 0);
    }
    return e;
}

struct Fixture {
    Fixture() {
        for (int i = 0; i < kEntities; ++i) db.thisEntGrp()->ckInc(makeEntity(i), 1, 0, nullptr);
        for (int i = 0; i < kEntities; i += 2) half.kInc(i);
    }
    CZlBase db{1};
    CKIntAr half; // every other entity
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void deleteHalf(Fixture& f) {
    CKIntAr list = f.half;
    if (!f.db.thisEntGrp()->ckCmdDel(&list, 0, nullptr, 0)) throw std::runtime_error("delete failed");
}


void BM_UndoDelete50kOf100k_Delete(benchmark::State& state) {
    Fixture& f = fixture();
    benchundo::timePhase(state, f.db, [&] { deleteHalf(f); }, benchundo::Phase::Edit);
}

void BM_UndoDelete50kOf100k_Undo(benchmark::State& state) {
    Fixture& f = fixture();
    benchundo::timePhase(state, f.db, [&] { deleteHalf(f); }, benchundo::Phase::Undo);
}

void BM_UndoDelete50kOf100k_Redo(benchmark::State& state) {
    Fixture& f = fixture();
    benchundo::timePhase(state, f.db, [&] { deleteHalf(f); }, benchundo::Phase::Redo);
}

// Floor: the 50,000 records written to memory, and read back into entities.
void BM_Floor_Write50kRecordsToMemory(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        plat::CMemFile m(1 << 20);
        f.db.thisEntGrp()->ckWriteZilEnts(&m, f.half.ckGetCn(), f.half.ckGetData(), 1);
        benchmark::DoNotOptimize(m.GetLength());
    }
}

void BM_Floor_Read50kRecordsFromMemory(benchmark::State& state) {
    Fixture& f = fixture();
    plat::CMemFile m(1 << 20);
    f.db.thisEntGrp()->ckWriteZilEnts(&m, f.half.ckGetCn(), f.half.ckGetData(), 1);
    for (auto _ : state) {
        m.SeekToBegin();
        std::vector<CZlEnt*> ents;
        ents.reserve(size_t(f.half.ckGetCn()));
        for (int i = 0; i < f.half.ckGetCn(); ++i) ents.push_back(CZlEnt::s_ckLoadZil(&m, nullptr, nullptr));
        state.PauseTiming();
        CZlEnt::s_ckEmptyPtrAr(ents);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_UndoDelete50kOf100k_Delete)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_UndoDelete50kOf100k_Undo)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_UndoDelete50kOf100k_Redo)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Floor_Write50kRecordsToMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_Read50kRecordsFromMemory)->Unit(benchmark::kMillisecond);
