// Write failures of the scratch file during every kind of step, at growing byte budgets: the
// drawing and the undo history stay in step; with room enough the step records and undoes to
// the drawing before it.

#include "tests/db/attrchg_support.h"
#include "tests/db/text_entity_support.h"

#include "db/core/ent_attr_map.h"
#include "db/edit/undo/cmd_geom.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/edit/undo/cmd_value.h"
#include "db/geom/mvar.h"
#include "db/text/atext.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using M = _CZlEntAttrMAP;
using tvtest::copyShot;
using tvtest::entAttrMap;
using tvtest::lineAt;
using tvtest::diff;
using tvtest::DrawingShot;
using tvtest::listOf;

// The transform drawing at size s (0 line .. 9 symbol member) with two texts (10, 11) and two
// lines meeting at (10 s, 10 s) (12 along x, 13 along y); the texts are selected too.
void fillInjectDrawing(CZlBase& db, double s) {
    // The entities already placed by this call take indices 0 to 9, so the four insertions below
    // land on 10, 11, 12 and 13 in that order. The rows name those numbers literally, so adding or
    // reordering an entity here silently points them at something else.
    tvtest::fillTransformDrawing(db, s);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(new CZlAText(_CZlEntAttr(), {s, -2 * s}, texttest::strokeFont(0.1 * s, 0.1 * s), QStringLiteral("A")), 1, 0,
            nullptr);
    g.ckInc(new CZlAText(_CZlEntAttr(), {2 * s, -2 * s}, texttest::strokeFont(0.2 * s, 0.1 * s), QStringLiteral("B")), 1,
            0, nullptr);
    // Both lines are 4 s long and perpendicular. The corner rows rely on that length: a radius of
    // s leaves part of each line, one of 4 s uses it up.
    g.ckInc(tvtest::line(10 * s, 10 * s, 14 * s, 10 * s), 1, 0, nullptr);
    g.ckInc(tvtest::line(10 * s, 10 * s, 10 * s, 14 * s), 1, 0, nullptr);
    g.ckIncSel(10);
    g.ckIncSel(11);
}

// Changes the pen of one entity as a single undoable step. Only PEN1 is set in the attribute map,
// which keeps the untouched fields of the attribute object out of the change.
int changePen(CZlEntGrp& g, int index, int pen) {
    _CZlEntAttr a;
    a.m_byPen1 = BYTE(pen);
    const CKIntAr l = listOf({index});
    return g.ckCmdChxEntAttr(a, entAttrMap({M::PEN1}), 0, &l);
}

// The shot without the selection (undo of some steps leaves their entities unselected).
DrawingShot unselected(DrawingShot d) {
    // The selection is held twice in a shot, as a list and as a flag bit on each entity, so both
    // must be cleared or diff would still report it. The shot is taken by value, so the caller's
    // copy keeps its selection.
    d.selection.clear();
    for (auto& e : d.ents) e.flag &= WORD(~_CZlEntAttr::SELECTED);
    return d;
}

// One kind of step. Its edit gets the drawing and the size s and returns 1 when the change was
// made, 0 when it was not; runRow decides which outcome to check from that value together with the
// undo and redo counts.
struct Row {
    const char* name;
    // Refused on this drawing: the entity kinds these need keep no such value yet.
    bool refuses;
    // Called once per budget, each time on a newly built drawing, so it must create its arguments
    // afresh and keep nothing between calls.
    std::function<int(CZlEntGrp&, double)> edit;
};

// Two styles of row appear here. Those with callerStep first ask a ckGetSelEntIA_ function which
// entities would change, then hand over the record type, its parameter block and the change
// itself; the others make one ckCmd call that does it all.
std::vector<Row> rows() {
    using tvtest::callerStep;
    return {
        {"attributes (48)", false,
         [](CZlEntGrp& g, double) {
             _CZlEntAttr a;
             a.m_mcColor1.setIndex(7);
             a.m_wLayer = 200;
             const CKIntAr l = listOf({0, 1, 2, 7});
             return g.ckCmdChxEntAttr(a, entAttrMap({M::COLOR1, M::LAYER}), 0, &l);
         }},
        {"point shape (55)", false,
         [](CZlEntGrp& g, double) {
             CKIntAr l;
             int32_t shape = 4;
             // Finding no entity returns 0, which the pass without a write limit rejects, so a row
             // that stops matching the drawing fails the test instead of passing without testing
             // anything.
             if (g.ckGetSelEntIA_ChxPntShape(l, shape, nullptr) < 1) return 0;
             // The block holds pointers to the locals shape and l, so both must stay alive and
             // unchanged until callerStep returns.
             CKCmdValueParamI32 p{&shape, &l};
             return callerStep(g, CKCmdPntShapeX::kType, &p,
                               [&] { return g.ckChxPntShape(l.ckGetCn(), l.ckGetData(), shape); });
         }},
        {"Z order (56)", true,
         [](CZlEntGrp& g, double) {
             const CKIntAr l = listOf({0, 1});
             return g.ckCmdChxZOrder(&l, 1, 0);
         }},
        {"image scale (57)", true,
         [](CZlEntGrp& g, double) {
             const CKIntAr l = listOf({0, 1});
             return g.ckCmdChxImgScale(&l, 2.0, 0);
         }},
        {"image inversion (58)", true,
         [](CZlEntGrp& g, double) {
             const CKIntAr l = listOf({0, 1});
             return g.ckCmdChxImgReverse(&l, 0);
         }},
        {"circle radius (59)", false,
         [](CZlEntGrp& g, double s) {
             double r = 0.5 * s;
             const CKIntAr list = listOf({1, 2});
             CKIntAr l;
             if (g.ckGetSelEntIA_ChxCircR(l, r, &list) < 1) return 0;
             CKCmdCircRParam p{&r, &l};
             return callerStep(g, CKCmdCircRX::kType, &p, [&] { return g.ckChxCircR(l.ckGetCn(), l.ckGetData(), r); });
         }},
        {"arc (60)", false,
         [](CZlEntGrp& g, double s) {
             CKParamArcR2AX p(0);
             const double v[5] = {1.1 * s, 0.2, 1.9, 1.7, 1.3 * s};
             for (int i = 0; i < 5; ++i) p.m_dV[i] = v[i];
             // Only the first three values are switched on; 1.7 and 1.3 s are passed along with
             // their switches off.
             const BYTE c[5] = {1, 1, 1, 0, 0};
             for (int i = 0; i < 5; ++i) p.m_bySw[i] = c[i];
             const CKIntAr list = listOf({1});
             if (g.ckGetSelEntIA_ChxArcR2A(*p.m_pList, p.m_dV[0], p.m_dV[1], p.m_dV[2], p.m_dV[3], p.m_dV[4], p.m_bySw, &list) < 1)
                 return 0;
             return callerStep(g, CKCmdArcR2AX::kType, &p, [&] {
                 return g.ckChxArcR2A(p.m_pList->ckGetCn(), p.m_pList->ckGetData(), p.m_dV[0], p.m_dV[1], p.m_dV[2], p.m_dV[3], p.m_dV[4],
                                      p.m_bySw);
             });
         }},
        {"oval (61)", false,
         [](CZlEntGrp& g, double s) {
             CKParamOval2RAX p(0);
             p.m_dV[0] = 1.3 * s;
             p.m_dV[1] = 0.45 * s;
             p.m_dV[2] = 0.7;
             for (int i = 0; i < 3; ++i) p.m_bySw[i] = 1;
             const CKIntAr list = listOf({3, 4});
             if (g.ckGetSelEntIA_ChxOval2RA(*p.m_pList, p.m_dV[0], p.m_dV[1], p.m_dV[2], p.m_bySw, &list) < 1) return 0;
             return callerStep(g, CKCmdOval2RAX::kType, &p, [&] {
                 return g.ckChxOval2RA(p.m_pList->ckGetCn(), p.m_pList->ckGetData(), p.m_dV[0], p.m_dV[1], p.m_dV[2], p.m_bySw);
             });
         }},
        {"hole (62)", false,
         [](CZlEntGrp& g, double s) {
             // The hole step shares the parameter block type of the oval step, and only the record
             // type passed to callerStep tells them apart. The first and third values scale with
             // s, while 1.2 is the same at every size.
             CKParamOval2RAX p(0);
             p.m_dV[0] = 0.4 * s;
             p.m_dV[1] = 1.2;
             p.m_dV[2] = 0.1 * s;
             for (int i = 0; i < 3; ++i) p.m_bySw[i] = 1;
             const CKIntAr list = listOf({6});
             if (g.ckGetSelEntIA_ChxHoleRA(*p.m_pList, p.m_dV[0], p.m_dV[1], p.m_dV[2], p.m_bySw, &list) < 1) return 0;
             return callerStep(g, CKCmdHoleRAX::kType, &p, [&] {
                 return g.ckChxHoleRA(p.m_pList->ckGetCn(), p.m_pList->ckGetData(), p.m_dV[0], p.m_dV[1], p.m_dV[2], p.m_bySw);
             });
         }},
        {"parameter order (72)", true,
         [](CZlEntGrp& g, double) {
             const int idx[] = {0, 1}, values[] = {2, 1}, old[] = {1, 2};
             return g.ckCmdChxParamOrder(2, idx, values, old, 0);
         }},
        {"annotation scale (78)", false, [](CZlEntGrp& g, double) { return g.coCmdAnnScale(2.0, 0, 0); }},
        {"blanking (109)", false,
         [](CZlEntGrp& g, double) {
             const CKIntAr l = listOf({0, 2, 4, 7});
             return g.ckCmdChxBlankAttr(&l, 1, 0);
         }},
        {"texts (50)", false,
         [](CZlEntGrp& g, double) {
             const CKIntAr l = listOf({10, 11});
             return g.ckCmdChxCZlStr(&l, QStringLiteral("X") + QChar(0xE084) + QStringLiteral("Y"), 0, 1);
         }},
        {"fonts (49)", false,
         [](CZlEntGrp& g, double s) {
             _CZlFontMap m;
             // Only the height is checked in the map. The texts were made with 0.1 s and 0.2 s as
             // first font argument, so 0.3 s is a real change for both.
             m.m_by[_CZlFontMap::HEIGHT] = ZLMAP_CHECKED;
             const CKIntAr l = listOf({10, 11});
             return g.ckCmdChxCZlFont(&l, texttest::strokeFont(0.3 * s, 0.1 * s), m, 1, 0, 0);
         }},
        {"drawing order (103)", false, [](CZlEntGrp& g, double) { return g.ckCmdChxOrder(0, 13, 0); }},
        {"replacement (51)", false,
         [](CZlEntGrp& g, double s) {
             CZlLine* l = tvtest::line(7 * s, 7 * s, 8 * s, 8 * s);
             l->SetBlankedBit();
             // On success the drawing keeps the new line; on 0 it still belongs to this row, which
             // must delete it. Deleting after a 1 would leave the drawing with a dangling entity,
             // even where the history was lost but the change was made.
             if (g.ckCmdChxCZlEnt(0, l, 0, 1, 0)) return 1;
             delete l;
             return 0;
         }},
        {"replacements (52)", false,
         [](CZlEntGrp& g, double s) {
             CZlEnt* e[] = {tvtest::line(7 * s, 7 * s, 8 * s, 8 * s), tvtest::line(s, 7 * s, 2 * s, 8 * s)};
             // The array runs parallel to the index list: e[0] replaces entity 0 and e[1] replaces
             // entity 2. A result of 0 must mean that neither was taken, since both are deleted
             // below.
             if (g.ckCmdChxCZlEnts(listOf({0, 2}), e, 1, 1, 0)) return 1;
             delete e[0];
             delete e[1];
             return 0;
         }},
        {"knot move (43)", false,
         [](CZlEntGrp& g, double s) {
             // Knot 0 is the start of each line, and both starts lie at (10 s, 10 s). They have to
             // coincide, because a knot move whose points lie apart is refused.
             const int idx[] = {12, 13}, knots[] = {0, 0};
             const tagDVT2D to{9 * s, 9.5 * s};
             return g.ckCmdChxKnotVt(2, idx, knots, &to, 0);
         }},
        {"control point move (47)", false,
         [](CZlEntGrp& g, double s) {
             const int idx[] = {0}, ctrls[] = {1};
             const tagDVT2D to{3 * s, -s};
             return g.ckCmdChxCtrlVt(1, idx, ctrls, &to, 0, 0);
         }},
        {"moved copy", false,
         [](CZlEntGrp& g, double s) {
             const CKIntAr l = listOf({0, 7, 8, 9});
             return g.ckCmdCopyMov({s, 2 * s}, 0, &l);
         }},
        {"rotated copy", false,
         [](CZlEntGrp& g, double s) {
             const tagDVT2D move{s, 0};
             return g.ckCmdCopyRot({s, s}, std::sin(0.7), std::cos(0.7), 0, &move, nullptr);
         }},
        {"mirrored copy", false,
         [](CZlEntGrp& g, double s) {
             const tagDVT2D axis[2] = {{0, 0}, {s, 3 * s}};
             return g.ckCmdCopyMirror(axis, 0, nullptr);
         }},
        {"row array", false, [](CZlEntGrp& g, double s) { return g.ckCmdCopyMovArray(3, {s, 0}, 0, nullptr); }},
        {"ring array", false, [](CZlEntGrp& g, double s) { return g.ckCmdCopyRotArray(3, {s, s}, 0.9, 0, nullptr); }},
        {"grid array", false, [](CZlEntGrp& g, double s) { return g.ckCmdCopyArrayRect(3, 2, {4 * s, 4 * s}, 0, nullptr); }},
        {"scaled copy", false, [](CZlEntGrp& g, double s) { return g.ckCmdCopyScale({s, s}, 2.5, 0, nullptr); }},
        {"layer copy", false, [](CZlEntGrp& g, double) { return g.ckCmdCopyLayer(-5, 1, 1, 0, nullptr); }},
        {"magnified copy", false,
         [](CZlEntGrp& g, double s) { return g.ckCmdCopyMagnify({s, -s}, {0, 0}, 0.5, 0, nullptr); }},
        {"combined transform copy", false,
         [](CZlEntGrp& g, double s) { return g.ckCmdCopyTrans({s, s}, {2 * s, 0}, 2.0, 1.2, 1, 1, 0, nullptr); }},
        {"combined transform", false,
         [](CZlEntGrp& g, double s) { return g.ckCmdMoveTrans({s, s}, {2 * s, 0}, 2.0, 1.2, 1, 0, 0, nullptr); }},
        {"selection backup marks set", false,
         [](CZlEntGrp& g, double) {
             // The mode is a static member and outlives this drawing, so it is put back to 0
             // before returning, whatever the result; otherwise later rows would run with it set.
             _CKMVar::sm_nMode_SelRestore = 1;
             const int r = g.ckCmdSetSelBackupBit(2, 5, 0);
             _CKMVar::sm_nMode_SelRestore = 0;
             return r;
         }},
    };
}

std::vector<Row> cornerRows() {
    return {
        {"chamfer at the corner", false,
         [](CZlEntGrp& g, double s) {
             const tagDVT2D pick{10.2 * s, 10.01 * s};
             return g.ckCmdChamferPoint(s, -1, &pick, 0, 0);
         }},
        {"chamfer of two lines", false,
         [](CZlEntGrp& g, double s) {
             const tagDVT2D pt{10 * s, 10 * s};
             return g._ckCmdChamferPoint(s, -1, &pt, 0, lineAt(g, 12), lineAt(g, 13), 12, 13, 0, 0);
         }},
        {"fillet trimming", false,
         [](CZlEntGrp& g, double s) {
             const tagDVT2D pt{10 * s, 10 * s};
             return g._ckCmdFilletPoint(s, &pt, 0, g.ckGetEntAt(12), g.ckGetEntAt(13), 12, 13, 0, 0);
         }},
        {"fillet consuming a line", false,
         [](CZlEntGrp& g, double s) {
             // With perpendicular lines a fillet touches each one at a distance equal to its
             // radius from the corner. Radius s touches at 11 s and leaves 3 s of line; radius 4 s
             // touches at 14 s, the far end, so nothing is left to trim.
             const tagDVT2D pt{10 * s, 10 * s};
             return g._ckCmdFilletPoint(4 * s, &pt, 0, g.ckGetEntAt(12), g.ckGetEntAt(13), 12, 13, 0, 0);
         }},
    };
}

// Row's edit on the inject drawing with one step to undo and one to redo, its writes failing
// after each of growing byte budgets until it records.
void runRow(const Row& row, double s) {
    SCOPED_TRACE(std::string(row.name) + " size " + std::to_string(s));
    // The drawing the edit makes with room enough, from a fresh drawing.
    DrawingShot after;
    bool done = false;
    // The first pass uses -1, no limit, to learn the finished drawing. Budgets then go 0, 1, 2 and
    // so on up to 16, then 18, 20 and onwards in steps that grow by about a sixteenth, so short
    // records are cut at every byte and long ones still finish soon. The loop ends at the first
    // budget that lets the step record.
    for (int64_t budget = -1; !done && budget < (1 << 20); budget = budget < 0 ? 0 : budget + 1 + budget / 16) {
        SCOPED_TRACE("write budget " + std::to_string(budget));
        CZlBase db;
        fillInjectDrawing(db, s);
        auto file = std::make_unique<tvtest::FailingFile>();
        // The command tree takes ownership of the file below; this plain pointer only serves to
        // change the budget and is valid while db lives.
        tvtest::FailingFile* raw = file.get();
        db.thisCmdTree()->_ckSetFileForTests(std::move(file));
        CZlEntGrp& g = *db.thisEntGrpRoot();
        // One step to undo and one to redo.
        const DrawingShot first = copyShot(g);
        // Three states are kept for later comparison: first with no step, before with one, redone
        // with two. The undo below returns the drawing to before, leaving one step on each side.
        ASSERT_EQ(changePen(g, 0, 5), 1);
        const DrawingShot before = copyShot(g);
        ASSERT_EQ(changePen(g, 2, 6), 1);
        const DrawingShot redone = copyShot(g);
        USHORT type = 0;
        ASSERT_EQ(db.ckOnEditUndo(type), 1);
        // The limit covers the edit alone. Set earlier it would be spent on the two pen changes;
        // left on, it could break the undo and redo used for checking.
        raw->writeBudget = budget;
        const int r = row.edit(g, s);
        raw->writeBudget = -1;
        ASSERT_EQ(tvtest::consistencyFault(&g), "");
        const int steps = db.ckGetCmdCn(), redos = db.thisCmdTree()->ckGetRedoCn();
        // Reached on the unlimited pass, so a refusal cannot be mistaken for a failed write, and
        // one pass is enough.
        if (row.refuses) {
            // Refused before it writes: nothing changes, the history stays.
            EXPECT_EQ(r, 0);
            EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
            EXPECT_EQ(steps, 1);
            EXPECT_EQ(redos, 1);
            return;
        }
        if (budget < 0) {
            ASSERT_EQ(r, 1);
            after = copyShot(g);
            continue;
        }
        // A step of several records (the corners) counts each.
        if (r == 1 && steps >= 2) {
            ASSERT_GT(budget, 0) << "recorded without writing";
            done = true;
            // Recording a new step drops the redo that was waiting, and a single undo must take
            // back the whole edit even when it wrote several records.
            ASSERT_EQ(redos, 0);
            ASSERT_EQ(db.ckOnEditUndo(type), 1);
            ASSERT_EQ(diff(unselected(before), unselected(copyShot(g)), 1e-9 * s), "");
            ASSERT_EQ(tvtest::consistencyFault(&g), "");
            continue;
        }
        // An empty history with a result of 1 means that even the earlier pen step was forgotten.
        // The drawing must then equal the one from the unlimited pass, within a tolerance that
        // scales with s.
        if (steps == 0 && redos == 0 && r == 1) {
            // Failed once the change was made: the whole change, nothing left to undo.
            ASSERT_EQ(diff(after, copyShot(g), 1e-9 * s), "") << "done in part and reported done";
            ASSERT_EQ(db.ckOnEditUndo(type), 0);
            continue;
        }
        // Every remaining case must report failure; a result of 1 with just the old step left, for
        // example, stops here.
        ASSERT_EQ(r, 0) << "steps " << steps << " redos " << redos;
        if (steps == 2) {
            // A step of several records that failed part way (a corner whose trim or add could
            // not be recorded): 0, and its recorded part undoes to the drawing before the edit.
            ASSERT_EQ(db.ckOnEditUndo(type), 1);
            ASSERT_EQ(diff(unselected(before), unselected(copyShot(g)), 1e-9 * s), "");
            continue;
        }
        // Compared exactly and with the selection, since a step that failed at its start must not
        // have touched anything.
        ASSERT_EQ(diff(before, copyShot(g), 0.0), "");
        ASSERT_LE(steps, 1);
        // Leaves three allowed states of steps and redos: 1 and 1, 1 and 0, or 0 and 0.
        ASSERT_LE(redos, steps) << "redo kept while the history was forgotten";
        // The redo is followed by an undo so that the check below starts from the same drawing
        // whether or not a redo survived.
        if (redos == 1) {
            ASSERT_EQ(db.ckOnEditRedo(type), 1);
            ASSERT_EQ(diff(redone, copyShot(g), 0.0), "");
            ASSERT_EQ(db.ckOnEditUndo(type), 1);
        }
        if (steps == 1) {
            ASSERT_EQ(db.ckOnEditUndo(type), 1);
            ASSERT_EQ(diff(first, copyShot(g), 0.0), "");
        } else {
            ASSERT_EQ(db.ckOnEditUndo(type), 0);
            ASSERT_EQ(diff(before, copyShot(g), 0.0), "");
        }
        ASSERT_EQ(tvtest::consistencyFault(&g), "");
    }
    // Fails when no budget below 1048576 bytes was enough for the step to record.
    EXPECT_TRUE(done) << "never recorded";
}

// A write that fails while a step begins leaves the drawing as it was; the steps before it
// stay and still undo and redo to their drawings unless the failed record overwrote them, in
// which case they are forgotten. One that fails once the change is made forgets the history
// and the drawing keeps the whole change.
TEST(AttrInject, WriteFailuresKeepDrawingAndHistoryInStep) {
    // The three sizes span ten orders of magnitude, so a fixed tolerance somewhere in a step would
    // show up at one end or the other.
    for (const Row& row : rows())
        for (double s : {1e-3, 1.0, 1e7}) runRow(row, s);
}

// The same for the corners, whose step is several records (knot moves, a delete, an add).
TEST(AttrInject, CornerWriteFailuresKeepDrawingAndHistoryInStep) {
    for (const Row& row : cornerRows())
        for (double s : {1e-3, 1.0, 1e7}) runRow(row, s);
}

} // namespace
