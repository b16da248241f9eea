// Random sequences of copies and arrays, attribute, value, font and text changes, drawing-order
// moves, replacements, knot moves, blanking, selection-backup marks, chamfers and fillets on a
// drawing of mixed
// entities, with undos and redos: after every step the drawing matches the state the test
// kept for that place in the history.

#include "tests/db/attrchg_support.h"
#include "tests/db/text_entity_support.h"

#include "db/core/ent_attr_map.h"
#include "db/edit/undo/cmd_geom.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/edit/undo/cmd_value.h"
#include "db/geom/mvar.h"
#include "db/text/atext.h"
#include "db/text/font.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using M = _CZlEntAttrMAP;
using tvtest::callerStep;
using tvtest::copyShot;
using tvtest::diff;
using tvtest::DrawingShot;

// The transform drawing, mixed entities, two selected texts and three pairs of lines meeting
// at a corner (right, 60 degrees, 120 degrees).
void fillSequenceDrawing(CZlBase& db, std::mt19937& rng, double s) {
    // The mixed entities draw from the caller's generator, so the starting drawing depends on the
    // seed, and drawing more or fewer numbers here shifts every later edit of the run.
    tvtest::fillTransformDrawing(db, s);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    tvtest::fillMixed(&g, rng, 6, s);
    g.ckReGetReg2D(nullptr, 0);
    for (double k : {1.0, 2.0}) {
        g.ckInc(new CZlAText(_CZlEntAttr(), {k * s, -2 * s}, texttest::strokeFont(0.1 * k * s, 0.1 * s),
                             QStringLiteral("A") + QChar(0xE084) + QStringLiteral("B")),
                1, 0, nullptr);
        // The text just added is the last entity, so its index is the count less one.
        g.ckIncSel(g.ckGetEntCn() - 1);
    }
    // Two directions in radians for each corner: 0 and 1.5708 are 90 degrees apart, 0.3 and 1.3472
    // are 60, and -0.2 and 1.8944 are 120.
    const double dirs[3][2] = {{0.0, 1.5707963267948966}, {0.3, 1.3471975511965976}, {-0.2, 1.8943951023931953}};
    for (int k = 0; k < 3; ++k) {
        // The corners are (10, 10), (18, 4) and (26, -2) times s. Neighbours lie 10 s apart and
        // the lines are 4 s long, so lines of different pairs cannot meet.
        const tagDVT2D c{(10 + 8 * k) * s, (10 - 6 * k) * s};
        for (double a : dirs[k])
            g.ckInc(tvtest::line(c.x, c.y, c.x + 4 * s * std::cos(a), c.y + 4 * s * std::sin(a)), 1, 0, nullptr);
    }
}

// The indexes hold only until an edit adds, removes or reorders entities, so randomEdit collects
// them afresh on each call.
std::vector<int> indexesOf(CZlEntGrp& g, bool (*is)(CZlEnt*)) {
    std::vector<int> out;
    for (int i = 0; i < g.ckGetEntCn(); ++i)
        if (is(g.ckGetEntAt(i))) out.push_back(i);
    return out;
}

bool isLine(CZlEnt* e) { return dynamic_cast<CZlLine*>(e) != nullptr; }
bool isText(CZlEnt* e) { return dynamic_cast<CZlAText*>(e) != nullptr; }

// Passed to the selection queries so that they consider the whole drawing and not just what is
// selected.
CKIntAr everyIndex(CZlEntGrp& g) {
    CKIntAr l;
    for (int i = 0; i < g.ckGetEntCn(); ++i) l.kInc(i);
    return l;
}

// One random edit of the kinds; its result (0: it changed nothing).
int randomEdit(CZlEntGrp& g, std::mt19937& rng, double s) {
    // The standard does not fix the values this distribution yields, so a seed repeats its run
    // only with the same library.
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    // The vector must not be empty, as the remainder by zero is undefined; both cases that use
    // this test lines.empty() first.
    auto pickOf = [&](const std::vector<int>& v) { return v[rng() % v.size()]; };
    const int n = g.ckGetEntCn();
    CKIntAr picked = tvtest::randomList(rng, n, int(1 + rng() % 4));
    // One time in four the edit gets no list, which covers the path where the call itself decides
    // what to work on.
    const CKIntAr* list = rng() % 4 == 0 ? nullptr : &picked;
    const tagDVT2D p{real(-s, s), real(-s, s)};
    // One vector in six is exactly zero, so that moves and copies by nothing are tried as well.
    const tagDVT2D v = rng() % 6 == 0 ? tagDVT2D{0, 0} : tagDVT2D{real(-4 * s, 4 * s), real(-4 * s, 4 * s)};
    const double a = real(-3.0, 3.0);
    const std::vector<int> lines = indexesOf(g, isLine);
    // Values 0 to 15 have their own case and 16 and 17 fall to the default, so corners get two
    // chances in eighteen. The draws above happen for every kind; moving one changes all the
    // sequences.
    switch (rng() % 18) {
    case 0:
        // Stops the drawing from growing without bound through copies of copies. The 0 counts as a
        // refused edit, so the caller expects no change.
        if (n > 120) return 0;
        switch (rng() % 6) {
        case 0: return g.ckCmdCopyMov(v, 0, list);
        case 1: return g.ckCmdCopyRot(p, std::sin(a), std::cos(a), 0, rng() % 2 ? &v : nullptr, list);
        case 2: {
            const tagDVT2D axis[2] = {p, v};
            return g.ckCmdCopyMirror(axis, 0, list);
        }
        // The exponential keeps the factor positive, between about 0.37 and 2.72, and makes
        // shrinking as likely as growing.
        case 3: return g.ckCmdCopyScale(p, std::exp(real(-1.0, 1.0)), 0, list);
        case 4: return g.ckCmdCopyTrans(p, v, std::exp(real(-1.0, 1.0)), a, int(rng() % 2), int(rng() % 2), 0, list);
        default: return g.ckCmdCopyMagnify(v, p, std::exp(real(-1.0, 1.0)), 0, list);
        }
    case 1:
        // The limit is lower than for single copies because one array can add several copies of
        // each entity.
        if (n > 100) return 0;
        switch (rng() % 3) {
        // The count runs from 0 to 2, so an array of no copies is asked for too.
        case 0: return g.ckCmdCopyMovArray(int(rng() % 3), v, 0, list);
        case 1: return g.ckCmdCopyRotArray(int(rng() % 3), p, a, 0, list);
        default: return g.ckCmdCopyArrayRect(int(1 + rng() % 2), int(1 + rng() % 2), v, 0, list);
        }
    case 2: {
        if (n > 120) return 0;
        const int relative = int(rng() % 2);
        // A relative change runs from -10 to 10, an absolute layer from 1 to 40. The cast comes
        // before the subtraction because the generator's numbers are unsigned and would wrap below
        // zero.
        return g.ckCmdCopyLayer(relative ? int(rng() % 21) - 10 : int(1 + rng() % 40), relative, int(rng() % 2), 0,
                                list);
    }
    case 3: {
        _CZlEntAttr at;
        at.m_mcColor1.setIndex(1 + rng() % 8);
        at.m_mcColor2.setIndex(1 + rng() % 8);
        at.m_byPen1 = BYTE(1 + rng() % 8);
        at.m_byPen2 = BYTE(1 + rng() % 8);
        at.m_byLType = BYTE(rng() % 4);
        at.m_wLayer = WORD(1 + rng() % 40);
        at.m_wGroup = WORD(rng() % 0x400);
        M map;
        // Each of the seven attributes is checked half the time, so about one map in 128 checks
        // nothing at all.
        for (int b : {M::COLOR1, M::COLOR2, M::PEN1, M::PEN2, M::LTYPE, M::LAYER, M::GROUP})
            if (rng() % 2) map.m_by[b] = ZLMAP_CHECKED;
        return g.ckCmdChxEntAttr(at, map, 0, list);
    }
    case 4: return g.ckCmdChxBlankAttr(&picked, int(rng() % 2), 0);
    case 5: {
        // The radius is a named variable because the step's parameter takes its address; the
        // query, the recorded step and the change all use this one value.
        double r = real(0.05, 2.0) * s;
        const CKIntAr all = everyIndex(g);
        CKIntAr l;
        if (g.ckGetSelEntIA_ChxCircR(l, r, &all) < 1) return 0;
        CKCmdCircRParam prm{&r, &l};
        return callerStep(g, CKCmdCircRX::kType, &prm, [&] { return g.ckChxCircR(l.ckGetCn(), l.ckGetData(), r); });
    }
    case 6: {
        CKParamArcR2AX prm(0);
        for (double& x : prm.m_dV) x = real(0.1, 2.0);
        prm.m_dV[0] *= s;
        prm.m_dV[4] *= s;
        for (BYTE& c : prm.m_bySw) c = BYTE(rng() % 2);
        const CKIntAr all = everyIndex(g);
        if (g.ckGetSelEntIA_ChxArcR2A(*prm.m_pList, prm.m_dV[0], prm.m_dV[1], prm.m_dV[2], prm.m_dV[3], prm.m_dV[4], prm.m_bySw, &all) < 1)
            return 0;
        return callerStep(g, CKCmdArcR2AX::kType, &prm, [&] {
            return g.ckChxArcR2A(prm.m_pList->ckGetCn(), prm.m_pList->ckGetData(), prm.m_dV[0], prm.m_dV[1], prm.m_dV[2], prm.m_dV[3],
                                 prm.m_dV[4], prm.m_bySw);
        });
    }
    case 7: {
        const bool hole = rng() % 2;
        CKParamOval2RAX prm(0);
        prm.m_dV[0] = real(0.1, 2.0) * s;
        // As the kind decides which entry is a length, only that one is scaled: entry 2 for a
        // hole, entry 1 for an oval.
        prm.m_dV[1] = hole ? real(-3.0, 3.0) : real(0.1, 2.0) * s;
        prm.m_dV[2] = hole ? real(0.0, 0.5) * s : real(-3.0, 3.0);
        for (int i = 0; i < 3; ++i) prm.m_bySw[i] = BYTE(rng() % 2);
        const CKIntAr all = everyIndex(g);
        if (hole) {
            if (g.ckGetSelEntIA_ChxHoleRA(*prm.m_pList, prm.m_dV[0], prm.m_dV[1], prm.m_dV[2], prm.m_bySw, &all) < 1) return 0;
            return callerStep(g, CKCmdHoleRAX::kType, &prm, [&] {
                return g.ckChxHoleRA(prm.m_pList->ckGetCn(), prm.m_pList->ckGetData(), prm.m_dV[0], prm.m_dV[1], prm.m_dV[2], prm.m_bySw);
            });
        }
        if (g.ckGetSelEntIA_ChxOval2RA(*prm.m_pList, prm.m_dV[0], prm.m_dV[1], prm.m_dV[2], prm.m_bySw, &all) < 1) return 0;
        return callerStep(g, CKCmdOval2RAX::kType, &prm, [&] {
            return g.ckChxOval2RA(prm.m_pList->ckGetCn(), prm.m_pList->ckGetData(), prm.m_dV[0], prm.m_dV[1], prm.m_dV[2], prm.m_bySw);
        });
    }
    case 8: {
        CKIntAr l;
        int32_t shape = int32_t(rng() % 6);
        const CKIntAr all = everyIndex(g);
        if (g.ckGetSelEntIA_ChxPntShape(l, shape, &all) < 1) return 0;
        CKCmdValueParamI32 prm{&shape, &l};
        return callerStep(g, CKCmdPntShapeX::kType, &prm,
                          [&] { return g.ckChxPntShape(l.ckGetCn(), l.ckGetData(), shape); });
    }
    case 9: {
        const std::vector<int> texts = indexesOf(g, isText);
        if (texts.empty()) return 0;
        CKIntAr l;
        for (int t : texts)
            if (rng() % 2) l.kInc(t);
        const QString t = QString(QChar(char16_t(u'a' + rng() % 3))) + QChar(0xE084) + QChar(char16_t(u'x' + rng() % 3));
        // When the draws picked no text, the call gets null in place of an empty list.
        return g.ckCmdChxCZlStr(l.ckGetCn() ? &l : nullptr, t, 0, int(rng() % 3));
    }
    case 10: {
        CZlLine* l = tvtest::line(real(-s, s), real(-s, s), real(-s, s), real(-s, s));
        l->m_wLayer = WORD(1 + rng() % 9);
        if (rng() % 3 == 0) l->SetBlankedBit();
        // The index may be that of any entity, so a line can replace a text or a block. The new
        // line is deleted only when the call refuses it.
        if (g.ckCmdChxCZlEnt(int(rng() % n), l, int(rng() % 2), 1, 0)) return 1;
        delete l;
        return 0;
    }
    case 11: {
        if (lines.empty()) return 0;
        const int idx[] = {pickOf(lines)}, knots[] = {int(rng() % 2)};
        // One time in four the target is the line's other end: with knot 0 picked it is knot 1,
        // which would shrink the line to a point.
        const tagDVT2D to = rng() % 4 ? tagDVT2D{real(-s, s), real(-s, s)} : g.ckGetEntAt(idx[0])->ckGetKnotVt(nullptr)[1 - knots[0]];
        return rng() % 2 ? g.ckCmdChxKnotVt(1, idx, knots, &to, 0) : g.ckCmdChxCtrlVt(1, idx, knots, &to, 0, 0);
    }
    case 12: return g.coCmdAnnScale(rng() % 2 ? 2.0 : 0.5, int(rng() % 2), 0);
    case 13: {
        // This mode is shared by everything in the process, so it is on for this one call only.
        // The result is held in r so that the mode is reset before returning.
        _CKMVar::sm_nMode_SelRestore = 1;
        const int r = rng() % 2 ? g.ckCmdSetSelBackupBit(int(rng() % n), int(1 + rng() % 5), 0)
                                : g.ckCmdClearSelBackupBit(0);
        _CKMVar::sm_nMode_SelRestore = 0;
        return r;
    }
    case 14: {
        const std::vector<int> texts = indexesOf(g, isText);
        if (texts.empty()) return 0;
        CKIntAr l;
        for (int t : texts)
            if (rng() % 2) l.kInc(t);
        _CZlFont f = texttest::strokeFont(real(0.05, 0.3) * s, real(0.05, 0.3) * s);
        // The sine and cosine of one angle give a direction of length 1.
        f.m_vtDir = {std::cos(a), std::sin(a)};
        if (rng() % 2) f._ckSetBoldTextOn();
        _CZlFontMap m;
        for (int b : {_CZlFontMap::DIR, _CZlFontMap::HEIGHT, _CZlFontMap::WIDTH, _CZlFontMap::BOLD})
            if (rng() % 2) m.m_by[b] = ZLMAP_CHECKED;
        return g.ckCmdChxCZlFont(l.ckGetCn() ? &l : nullptr, f, m, 1, 0, 0);
    }
    case 15: {
        // A few entities selected for the move only, unselected again afterwards.
        std::vector<CZlEnt*> extra;
        // Entities are remembered by pointer, because the reordering below changes their indexes.
        for (int k = 0; k < 2; ++k) {
            const int i = int(rng() % n);
            // Entities selected beforehand are skipped, or the clean-up would unselect them too.
            if (g.ckGetEntAt(i)->ckIsSelected()) continue;
            g.ckIncSel(i);
            if (g.ckGetEntAt(i)->ckIsSelected()) extra.push_back(g.ckGetEntAt(i));
        }
        const int r = g.ckCmdChxOrder(int(rng() % 2), int(rng() % n), 0);
        std::vector<int> off;
        // Looks up where the remembered entities stand now, since unselecting works by index.
        for (int i = 0; i < g.ckGetEntCn(); ++i)
            if (std::find(extra.begin(), extra.end(), g.ckGetEntAt(i)) != extra.end()) off.push_back(i);
        // This runs even when the move was refused: runSequence requires the selection to be
        // unchanged after a 0.
        g._ckSelOff(int(off.size()), off.data(), 1);
        return r;
    }
    default: {
        // Near a line's first end, a little way along it: a corner when another line ends there.
        if (lines.empty()) return 0;
        int k = 0;
        const tagDVT2D* vt = g.ckGetEntAt(pickOf(lines))->ckGetKnotVt(&k);
        if (!vt || k < 2) return 0;
        // Two percent along the line from its first knot: for a line from (0, 0) to (4, 0) the
        // point is (0.08, 0).
        const tagDVT2D at{vt[0].x + 0.02 * (vt[1].x - vt[0].x), vt[0].y + 0.02 * (vt[1].y - vt[0].y)};
        // One length in five is exactly zero, to cover the degenerate corner.
        const double len = rng() % 5 == 0 ? 0.0 : real(0.05, 3.0) * s;
        const UINT flags = UINT(rng() % 8);
        return rng() % 2 ? g.ckCmdChamferPoint(len, rng() % 2 ? -1.0 : real(0.05, 1.0) * s, &at, 0, flags)
                         : g.ckCmdFilletPoint(len, &at, 0, flags);
    }
    }
}

// The state compared: identifiers of entities made during the run cleared (a redone copy or
// corner entity is a new entity), the selection apart (undo of some steps unselects).
struct SeqState {
    DrawingShot shot;
    // Identifiers of original entities; all entities made during the run share the single value 0.
    std::set<UINT> selected;
    std::vector<QString> texts;
    // One byte image per entity, empty for an entity without a font.
    std::vector<QByteArray> fonts;
};

// Brings a shot into a form that survives redo. Entities outside originals get identifier 0, and
// the selected flag is masked out of each entity, because the selection is checked by a looser
// rule than the drawing.
SeqState seqStateOf(CZlEntGrp& g, const std::set<UINT>& originals) {
    SeqState st{copyShot(g), {}, {}, {}};
    for (UINT id : st.shot.selection) st.selected.insert(originals.count(id) ? id : 0);
    st.shot.selection.clear();
    for (auto& e : st.shot.ents) {
        e.flag &= WORD(~_CZlEntAttr::SELECTED);
        if (!originals.count(e.id)) e.id = 0;
    }
    for (int i = 0; i < g.ckGetEntCn(); ++i)
        st.texts.push_back(g.ckGetEntAt(i)->cvGetStr() ? *g.ckGetEntAt(i)->cvGetStr() : QString());
    for (int i = 0; i < g.ckGetEntCn(); ++i) {
        QByteArray image;
        if (const _CZlFont* f = g.ckGetEntAt(i)->ckVGet_CZlFont(0)) {
            // The buffer gets its full size first, since coToImage writes straight into it.
            image.resize(_CZlFont::kImageSize);
            f->coToImage(reinterpret_cast<BYTE*>(image.data()));
        }
        st.fonts.push_back(image);
    }
    return st;
}

// Gives the index of the first entity whose identifier was already seen, or an empty string when
// all differ. It reads the live group, as the kept states have their new identifiers cleared.
std::string identifierFault(CZlEntGrp& g) {
    std::set<UINT> ids;
    for (int i = 0; i < g.ckGetEntCn(); ++i)
        if (!ids.insert(g.ckGetEntAt(i)->ckGetID()).second) return "identifier repeats at " + std::to_string(i);
    return {};
}

// The fatal assertions need a function returning void, and a failure ends this run only; the
// caller goes on with the next seed.
void runSequence(unsigned seed, double s, int steps) {
    std::mt19937 rng(seed);
    CZlBase db;
    fillSequenceDrawing(db, rng, s);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    std::set<UINT> originals;
    // Collected once, before the first edit; every later state is judged against this set, so it
    // must not be refreshed.
    for (int i = 0; i < g.ckGetEntCn(); ++i) originals.insert(g.ckGetEntAt(i)->ckGetID());
    std::vector<SeqState> kept{seqStateOf(g, originals)};
    size_t at = 0;
    const double tol = 1e-8 * s;
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " size " + std::to_string(s) + " step " + std::to_string(step));
        const unsigned op = rng() % 10;
        USHORT type = 0;
        if (op < 6) {
            // Taken afresh and not read from kept, because after undos the drawing may differ from
            // the kept state by rounding, while a refused edit is held to tolerance 0.
            const SeqState before = seqStateOf(g, originals);
            if (!randomEdit(g, rng, s)) {
                const SeqState now = seqStateOf(g, originals);
                ASSERT_EQ(diff(before.shot, now.shot, 0.0), "") << "a refused edit changed the drawing";
                ASSERT_EQ(before.selected, now.selected);
                ASSERT_EQ(before.fonts, now.fonts) << "a refused edit changed a font";
                continue;
            }
            // Drops the states that only a redo could reach, so the new one lands at at + 1.
            kept.resize(at + 1);
            kept.push_back(seqStateOf(g, originals));
            ++at;
        } else if (op < 8) {
            if (at == 0) continue;
            ASSERT_EQ(db.ckOnEditUndo(type), 1);
            --at;
        } else {
            // With nothing ahead in the history the step is skipped; a redo is asked for only
            // where it must succeed.
            if (at + 1 >= kept.size()) continue;
            ASSERT_EQ(db.ckOnEditRedo(type), 1);
            ++at;
        }
        const SeqState now = seqStateOf(g, originals);
        ASSERT_EQ(diff(kept[at].shot, now.shot, tol), "") << "op " << op << " type " << type;
        ASSERT_EQ(kept[at].texts, now.texts) << "op " << op << " type " << type;
        ASSERT_EQ(kept[at].fonts, now.fonts) << "op " << op << " type " << type;
        // Undo and redo select nothing new.
        for (UINT id : now.selected)
            if (id) {
                // The selection may shrink but not grow: each original entity selected now must
                // have been selected in the kept state. The value 0 is passed over, as it names no
                // particular entity.
                ASSERT_TRUE(kept[at].selected.count(id)) << "entity " << id << " selected; type " << type;
            }
        ASSERT_EQ(tvtest::consistencyFault(&g), "");
        ASSERT_EQ(identifierFault(g), "");
    }
}

TEST(AttrSequence, RandomEditsUndoAndRedoToKeptStates) {
    // Four sizes with four seeds make sixteen runs of 200 steps each.
    for (double s : {1e-3, 1.0, 1e3, 1e7})
        for (unsigned seed : {101u, 102u, 103u, 104u}) runSequence(seed, s, 200);
}

} // namespace
