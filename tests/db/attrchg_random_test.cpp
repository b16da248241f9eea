// Random sequences of value, text, replacement, knot, annotation-scale and blanking edits with
// undos and redos, checked after every step against the states the test keeps.

#include "tests/db/attrchg_support.h"
#include "tests/db/text_entity_support.h"

#include "db/edit/undo/cmd_geom.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/text/atext.h"

#include <gtest/gtest.h>

#include <QString>

#include <random>
#include <string>
#include <vector>

namespace {

using tvtest::copyShot;
using tvtest::diff;
using tvtest::DrawingShot;
using tvtest::listOf;

// The drawing is compared within a tolerance, but the strings must match exactly, so they are kept
// beside the shot.
struct KeptState {
    DrawingShot shot;
    std::vector<QString> texts;
};

// Adds one string per entity, so position i in texts belongs to entity i. An entity without a
// string gives an empty one and keeps the positions aligned.
KeptState keptStateOf(CZlEntGrp& g) {
    KeptState s{copyShot(g), {}};
    for (int i = 0; i < g.ckGetEntCn(); ++i)
        s.texts.push_back(g.ckGetEntAt(i)->cvGetStr() ? *g.ckGetEntAt(i)->cvGetStr() : QString());
    return s;
}

using tvtest::callerStep;

// One random edit of the transform drawing with two selected texts (10, 11) at size s; its
// result (0 when it changed nothing).
int randomShapeEdit(CZlEntGrp& g, std::mt19937& rng, double s) {
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto checks = [&](BYTE* c, int n) {
        for (int i = 0; i < n; ++i) c[i] = BYTE(rng() % 2);
    };
    // Nine equal chances: 1 and 2 share a case, so ovals and holes come up twice as often as any
    // other kind, and 8 falls to the default.
    switch (rng() % 9) {
    case 0: {
        CKParamArcR2AX p(0);
        for (double& v : p.m_dV) v = real(0.1, 2.0);
        // Only entries 0 and 4 grow with the drawing: a drawn 0.5 becomes 5e6 at size 1e7, while
        // entries 1 to 3 stay between 0.1 and 2.
        p.m_dV[0] *= s;
        p.m_dV[4] *= s;
        checks(p.m_bySw, 5);
        // The query fills m_pList with the entities to change. Leaving here when there are none
        // means that no step is opened for an edit without effect.
        if (g.ckGetSelEntIA_ChxArcR2A(*p.m_pList, p.m_dV[0], p.m_dV[1], p.m_dV[2], p.m_dV[3], p.m_dV[4], p.m_bySw, nullptr) < 1) return 0;
        // The step's data and the applied values come from the same p, which outlives both the
        // begin and end calls.
        return callerStep(g, CKCmdArcR2AX::kType, &p, [&] {
            return g.ckChxArcR2A(p.m_pList->ckGetCn(), p.m_pList->ckGetData(), p.m_dV[0], p.m_dV[1], p.m_dV[2], p.m_dV[3], p.m_dV[4],
                                 p.m_bySw);
        });
    }
    case 1:
    case 2: {
        const bool hole = rng() % 2;
        CKParamOval2RAX p(0);
        p.m_dV[0] = real(0.1, 2.0) * s;
        // Entries 1 and 2 swap roles: a hole has its unscaled value from -3 to 3 in entry 1 and a
        // size in entry 2, an oval the other way round.
        p.m_dV[1] = hole ? real(-3.0, 3.0) : real(0.1, 2.0) * s;
        p.m_dV[2] = hole ? real(0.0, 0.5) * s : real(-3.0, 3.0);
        checks(p.m_bySw, 3);
        const CKIntAr list = hole ? listOf({6}) : listOf({3, 4});
        if (hole) {
            if (g.ckGetSelEntIA_ChxHoleRA(*p.m_pList, p.m_dV[0], p.m_dV[1], p.m_dV[2], p.m_bySw, &list) < 1) return 0;
            return callerStep(g, CKCmdHoleRAX::kType, &p, [&] {
                return g.ckChxHoleRA(p.m_pList->ckGetCn(), p.m_pList->ckGetData(), p.m_dV[0], p.m_dV[1], p.m_dV[2], p.m_bySw);
            });
        }
        if (g.ckGetSelEntIA_ChxOval2RA(*p.m_pList, p.m_dV[0], p.m_dV[1], p.m_dV[2], p.m_bySw, &list) < 1) return 0;
        return callerStep(g, CKCmdOval2RAX::kType, &p, [&] {
            return g.ckChxOval2RA(p.m_pList->ckGetCn(), p.m_pList->ckGetData(), p.m_dV[0], p.m_dV[1], p.m_dV[2], p.m_bySw);
        });
    }
    case 3: {
        CKIntAr l;
        int32_t shape = int32_t(rng() % 6);
        if (g.ckGetSelEntIA_ChxPntShape(l, shape, nullptr) < 1) return 0;
        // The parameter holds the addresses of shape and l, so both must live until callerStep has
        // ended the step.
        CKCmdValueParamI32 p{&shape, &l};
        return callerStep(g, CKCmdPntShapeX::kType, &p,
                          [&] { return g.ckChxPntShape(l.ckGetCn(), l.ckGetData(), shape); });
    }
    case 4: {
        // Nine strings are possible, each with a private-use character in the middle, so an edit
        // may well set the text an entity already has.
        const QString t = QString(QChar(char16_t(u'a' + rng() % 3))) + QChar(0xE084) + QChar(char16_t(u'x' + rng() % 3));
        const CKIntAr texts = listOf({10, 11});
        return g.ckCmdChxCZlStr(rng() % 2 ? &texts : nullptr, t, 0, int(rng() % 3));
    }
    case 5: {
        CZlLine* l = tvtest::line(real(-s, s), real(-s, s), real(-s, s), real(-s, s));
        l->m_wLayer = WORD(1 + rng() % 9);
        if (rng() % 3 == 0) l->SetBlankedBit();
        // On success the drawing keeps the line, so it must not be deleted here; after a refusal
        // it still belongs to this function.
        if (g.ckCmdChxCZlEnt(0, l, 0, 1, 0)) return 1;
        delete l;
        return 0;
    }
    case 6: {
        // Undo takes every pair back to the first one's old point: one line at a time.
        const int idx[] = {rng() % 2 ? 0 : 9}, knots[] = {int(rng() % 2)};
        const tagDVT2D to{real(-s, s), real(-s, s)};
        return g.ckCmdChxKnotVt(1, idx, knots, &to, 0);
    }
    case 7:
        return g.coCmdAnnScale(rng() % 2 ? 2.0 : 0.5, 0, 0);
    default: {
        CKIntAr l;
        for (int i = 0; i < g.ckGetEntCn(); ++i)
            if (rng() % 3 == 0) l.kInc(i);
        // An empty draw counts as a refused edit and makes no call at all.
        return l.ckGetCn() ? g.ckCmdChxBlankAttr(&l, int(rng() % 2), 0) : 0;
    }
    }
}

TEST(AttrRandom, SequencesMatchKeptStates) {
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        for (unsigned seed : {11u, 12u, 13u}) {
            SCOPED_TRACE("size " + std::to_string(s) + " seed " + std::to_string(seed));
            CZlBase db;
            tvtest::fillTransformDrawing(db, s);
            CZlEntGrp& g = *db.thisEntGrpRoot();
            g.ckInc(new CZlAText(_CZlEntAttr(), {s, -2 * s}, texttest::strokeFont(0.1 * s, 0.1 * s), QStringLiteral("A")), 1, 0,
                    nullptr);
            g.ckInc(new CZlAText(_CZlEntAttr(), {2 * s, -2 * s}, texttest::strokeFont(0.2 * s, 0.1 * s), QStringLiteral("B")), 1, 0,
                    nullptr);
            g.ckIncSel(10);
            g.ckIncSel(11);
            std::mt19937 rng(seed);
            // kept holds one state per place in the history and at is the current place; the
            // states after it are those a redo can still reach.
            std::vector<KeptState> kept{keptStateOf(g)};
            size_t at = 0;
            // The tolerance follows the size: 1e-12 at size 1e-3 and 0.01 at size 1e7.
            const double tol = 1e-9 * s;
            for (int step = 0; step < 120; ++step) {
                SCOPED_TRACE("step " + std::to_string(step));
                // Six draws in ten edit, two undo and two redo, so the history tends to grow while
                // still being walked both ways.
                const unsigned op = rng() % 10;
                USHORT type = 0;
                if (op < 6) {
                    if (!randomShapeEdit(g, rng, s)) {
                        // A refusal must leave the drawing exactly as it was, hence tolerance 0.
                        // It also leaves kept alone, so later redos are still expected to work.
                        ASSERT_EQ(diff(kept[at].shot, copyShot(g), 0.0), "") << "a refused edit changed the drawing";
                        continue;
                    }
                    // A new edit ends the redo branch. With at 3 and six states, the resize keeps
                    // 0 to 3, the new state becomes number 4 and at follows it.
                    kept.resize(at + 1);
                    kept.push_back(keptStateOf(g));
                    ++at;
                } else if (op < 8) {
                    if (at == 0) continue;
                    ASSERT_TRUE(db.ckOnEditUndo(type));
                    --at;
                } else {
                    if (at + 1 >= kept.size()) continue;
                    ASSERT_TRUE(db.ckOnEditRedo(type));
                    ++at;
                }
                const KeptState now = keptStateOf(g);
                // Right after an edit this compares two shots of the same state; its real work
                // comes after an undo or redo, when the kept state is from an earlier step.
                ASSERT_EQ(diff(kept[at].shot, now.shot, tol), "") << "op " << op << " type " << type;
                ASSERT_EQ(kept[at].texts, now.texts) << "op " << op;
                ASSERT_EQ(tvtest::consistencyFault(&g), "");
            }
        }
    }
}

} // namespace
