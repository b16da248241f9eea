// Property: random sequences of symbol edits (moves, quarter turns and copies of symbols in
// every mode, mode changes, pack to end, deletes of listed entities) with undo and redo leave
// the drawing exactly as the copies the test keeps of every state, at every scale.

#include "tests/db/attrchg_support.h"
#include "tests/db/symb_edit_support.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace tvtest;

namespace {

// The state compared: entities, geometry and membership; not the selection (the tests pick
// symbols between steps, and redone adds come back unselected) nor the selection-dependent
// extents of symbols.
DrawingShot randomSymbShot(CZlEntGrp& g) {
    DrawingShot d = symbShotUnselected(g);
    d.hasExtent = 0;
    return d;
}

// Selects only the symbol at index with its run.
void pickSymbol(CZlEntGrp& g, int index) {
    for (int i = 0; i < g.ckGetEntCn(); ++i) g.ckGetEntAt(i)->_ckSelOff();
    g.ckGetEntAt(index)->_ckSelOn();
    g.ckReBuildGrpCnAr(1);
    selectSymbolRun(g);
}

std::vector<int> indexesOf(CZlEntGrp& g, bool symbols) {
    std::vector<int> out;
    for (int i = 0; i < g.ckGetEntCn(); ++i) {
        CZlEnt* e = g.ckGetEntAt(i);
        if (symbols ? e->ckType() == 27 : (e->ckType() != 27 && !e->ckIsSymbolized())) out.push_back(i);
    }
    return out;
}

// One random edit; whether it recorded a step.
int randomSymbEdit(CZlEntGrp& g, std::mt19937& rng, double s) {
    std::uniform_int_distribution<int> pick(0, 99);
    auto coord = [&] { return std::uniform_int_distribution<int>(-16, 16)(rng) * 0.25 * s; };
    const std::vector<int> symbols = indexesOf(g, true);
    const int kind = pick(rng) % 6;
    if (kind <= 3 && !symbols.empty()) {
        pickSymbol(g, symbols[size_t(pick(rng)) % symbols.size()]);
        switch (kind) {
        case 0:
            return g.ckCmdMoveSymb({coord(), coord()}, nullptr, 0);
        case 1: {
            const double turns[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
            const int t = 1 + pick(rng) % 3;
            CZlSymb* sy = dynamic_cast<CZlSymb*>(g.ckGetEntAt(int(g.theSelCnAr().GetAt(0))));
            const tagDVT2D base = sy ? sy->m_vtIns : tagDVT2D{0.0, 0.0};
            const tagDVT2D move{coord(), coord()};
            return g.ckCmdRotateSymb(base, turns[t][0], turns[t][1], nullptr, 0, &move);
        }
        case 2:
            if (g.ckGetEntCn() > 200) return 0;
            return g.ckCmdCopyMovSymb({coord(), coord()}, 0);
        default: {
            const int modes[] = {1, 3, 5};
            return g.ckCmdChxModeSymb(modes[pick(rng) % 3], 0);
        }
        }
    }
    const std::vector<int> plain = indexesOf(g, false);
    if (plain.size() < 3) return 0;
    CKIntAr list;
    const int a = plain[size_t(pick(rng)) % plain.size()];
    const int b = plain[size_t(pick(rng)) % plain.size()];
    list.kInc(std::min(a, b));
    if (a != b) list.kInc(std::max(a, b));
    if (kind == 4) return g.ckCmdPackToEnd(&list, 0);
    return g.ckCmdDelSymb(list, CKIntAr(), 0);
}

TEST(SymbRandom, SequencesOfEditsUndoAndRedo) {
    for (double s : kSymbScales) {
        for (unsigned seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(::testing::Message() << "scale " << s << " seed " << seed);
            std::mt19937 rng(seed * 7919u);
            CZlBase db;
            CZlEntGrp& g = *db.thisEntGrpRoot();
            fillSymbFigure(g, s, {0.0, 0.0}, BYTE(seed % 3 == 0 ? 5 : (seed % 3 == 1 ? 3 : 1)));
            // states[0..pos] are the states reached; states above pos can be redone.
            std::vector<DrawingShot> states{randomSymbShot(g)};
            size_t pos = 0;
            int recorded = 0, hidden = 0;
            const double tol = 1e-8 * s;
            for (int step = 0; step < 30; ++step) {
                const int what = std::uniform_int_distribution<int>(0, 9)(rng);
                USHORT type = 0;
                if (what < 2 && pos > 0) {
                    ASSERT_EQ(db.ckOnEditUndo(type), 1) << step;
                    --pos;
                    ASSERT_EQ(diff(states[pos], randomSymbShot(g), tol), "") << "undo at step " << step;
                } else if (what < 4 && pos + 1 < states.size()) {
                    ASSERT_EQ(db.ckOnEditRedo(type), 1) << step;
                    ++pos;
                    ASSERT_EQ(diff(states[pos], randomSymbShot(g), tol), "") << "redo at step " << step;
                } else {
                    const int before = db.ckGetCmdCn();
                    if (randomSymbEdit(g, rng, s)) {
                        ASSERT_GT(db.ckGetCmdCn(), before);
                        states.resize(pos + 1);
                        states.push_back(randomSymbShot(g));
                        ++pos;
                        ++recorded;
                        hidden += hiddenCount(g) > 0 ? 1 : 0;
                    } else {
                        ASSERT_EQ(db.ckGetCmdCn(), before) << "a refused edit recorded a step";
                        ASSERT_EQ(diff(states[pos], randomSymbShot(g), tol), "") << "a refused edit changed";
                    }
                }
                ASSERT_EQ(consistencyFault(&g), "") << step;
            }
            // The sequences do edit, and symbols do hide parts of the figure.
            EXPECT_GT(recorded, 8);
            EXPECT_GT(hidden, 0);
            // Everything undone gives the drawing as it was filled.
            USHORT type = 0;
            while (pos > 0) {
                ASSERT_EQ(db.ckOnEditUndo(type), 1);
                --pos;
            }
            EXPECT_EQ(diff(states[0], randomSymbShot(g), tol), "");
        }
    }
}

} // namespace
