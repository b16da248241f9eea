#pragma once
// Timing one phase (the edit, its undo or its redo) of an undoable edit, leaving the drawing as
// it was after every round.

#include "db/core/base.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace benchundo {

inline void undo(CZlBase& db) {
    USHORT type;
    if (!db.ckOnEditUndo(type)) throw std::runtime_error("undo failed");
}

inline void redo(CZlBase& db) {
    USHORT type;
    if (!db.ckOnEditRedo(type)) throw std::runtime_error("redo failed");
}

enum class Phase { Edit, Undo, Redo };

template <class Edit>
void timePhase(benchmark::State& state, CZlBase& db, Edit edit, Phase phase) {
    for (auto _ : state) {
        switch (phase) {
        case Phase::Edit:
            edit();
            state.PauseTiming();
            undo(db);
            state.ResumeTiming();
            break;
        case Phase::Undo:
            state.PauseTiming();
            edit();
            state.ResumeTiming();
            undo(db);
            break;
        case Phase::Redo:
            state.PauseTiming();
            edit();
            undo(db);
            state.ResumeTiming();
            redo(db);
            state.PauseTiming();
            undo(db);
            state.ResumeTiming();
            break;
        }
    }
}

} // namespace benchundo
