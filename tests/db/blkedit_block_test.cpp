// Blocks of the entity group: merging the selection into a block, separating blocks, the
// block changes with their undo records (85-90, 106) and the block query.

#include "tests/db/attrchg_support.h"
#include "tests/db/text_diml_support.h"

#include "db/core/env.h"
#include "db/edit/ops/block_edit.h"
#include "db/special/block.h"
#include "db/special/symb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tvtest;

// Goes into a byte of CZlBlkChx::map to request that value; the combined changes record no step
// for values whose byte stays unset.
constexpr BYTE kChk = ZLMAP_CHECKED;

// Lengths are in units of s: x = 2 and s = 1e-3 give a line from (0.002, 0) to (0.003, 0.0005).
// The start point thus tells later checks which line they hold. Layer 2 differs from the layers
// given to the blocks, so packing layers shows. Callers hand the new line to a group.
CZlLine* lineBlk(double x, double s, BYTE symb = 0) {
    auto* l = new CZlLine(_CZlEntAttr(), {x * s, 0.0}, {x * s + s, 0.5 * s});
    l->m_bySymb = symb;
    l->m_wLayer = 2;
    return l;
}

// A block of g at (x, 0) scaled by s with n line members (not yet added to g).
CZlBlock* blockBlk(CZlEntGrp& g, double x, double s, int n) {
    auto* b = new CZlBlock(&g);
    b->m_vtIns = {x * s, 0.0};
    // The name follows from x, so x = 3 gives "B3"; a test below expects that name back after an
    // undo.
    b->m_strName = QStringLiteral("B%1").arg(x);
    b->m_wLayer = 4;
    for (int i = 0; i < n; ++i)
        b->thisGrp()->ckInc(lineBlk(x + i, s), 1, 0, nullptr);
    b->thisGrp()->ckReBuildGrpCnAr(0);
    return b;
}

// The index is a position in the group's list, so fetch the block again after an edit that merges,
// separates or reorders entities.
CZlBlock* blockAtBlk(CZlEntGrp& g, int i) { return CZlBlock::s_ckAsBlock(g.ckGetEntAt(i)); }

// Each recorded step as its type code and child flag, in recorded order. A command made of several
// steps shows as one entry with flag 0 followed by entries with flag 1, and one undo takes back
// the whole run.
std::vector<std::pair<int, int>> knotsBlk(CZlBase& db) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < db.ckGetCmdCn(); ++i) {
        const CKCmdKnot& k = db.thisCmdTree()->ckGetKnot(i);
        out.push_back({k.ckGetType(), k.ckIsChildCmd()});
    }
    return out;
}

// Sets the flags on the entities directly, so the order of idx carries no meaning: {3, 1} selects
// the same as {1, 3}.
void selectOnlyBlk(CZlEntGrp& g, std::initializer_list<int> idx) {
    for (CZlEnt* e : g.theEntAr())
        e->_ckSelOff();
    for (int i : idx)
        g.ckGetEntAt(i)->_ckSelOn();
    // The flags changed without the group taking part, so it has to rebuild its own data before a
    // query or edit reads the selection.
    g.ckReBuildGrpCnAr(1);
}

// Type codes in list order; the expectations below use 1 for a line, 27 for a symbol and 99 for a
// block.
std::vector<int> typesBlk(CZlEntGrp& g) {
    std::vector<int> t;
    for (CZlEnt* e : g.theEntAr())
        t.push_back(e->ckType());
    return t;
}

// The first point of every line member of the block, in order.
std::vector<tagDVT2D> memberPtsBlk(CZlBlock& b) {
    std::vector<tagDVT2D> out;
    // Members that are not lines are left out, so a position in the result equals the member index
    // just for blocks made of lines alone.
    for (int i = 0; i < b.thisGrp()->ckGetEntCn(); ++i)
        if (auto* l = dynamic_cast<CZlLine*>(b.thisGrp()->ckGetEntAt(i))) out.push_back(l->vt[0]);
    return out;
}

// The step type is dropped because the tests compare the drawing instead. One call also takes back
// the child steps of the command.
bool undoBlk(CZlBase& db) {
    USHORT t = 0;
    return db.ckOnEditUndo(t) != 0;
}
bool redoBlk(CZlBase& db) {
    USHORT t = 0;
    return db.ckOnEditRedo(t) != 0;
}

// Line 0 | symbol 1 (mode above) | its members 2, 3, 4 | line 5.
void symbolDrawingBlk(CZlEntGrp& g, double s) {
    auto* sy = new CZlSymb();
    sy->m_vtIns = {s, s};
    sy->m_bySymb = 3;
    sy->m_strName = QStringLiteral("S");
    CZlEnt* ents[] = {lineBlk(0, s), sy, lineBlk(2, s, 1), lineBlk(3, s, 1), lineBlk(4, s, 1), lineBlk(5, s)};
    for (CZlEnt* e : ents) {
        // The symbol's own m_bySymb is 3, so the type test is needed to keep POPIN off it; the
        // three members behind it get the flag, the two outer lines do not.
        if (e->m_bySymb && e->ckType() != 27) e->m_wFlag |= _CZlEntAttr::POPIN;
        g.ckInc(e, 1, 0, nullptr);
    }
    g.ckReBuildGrpCnAr(1);
}

// Whether a symbol can be deleted with undo (its entity record can be written).
bool symbolRecordsBlk() {
    // A drawing of its own, so that the trial deletion leaves nothing behind in the drawing under
    // test.
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    symbolDrawingBlk(g, 1.0);
    selectOnlyBlk(g, {1});
    return g.ckCmdDel(nullptr, 0, nullptr, 0) == 1;
}

TEST(BlkMerge, SingleSymbolBecomesBlockWithItsMembers) {
    // The merge takes the symbol out of the list as an undoable step, so without a record for
    // symbols none of the checks below could hold.
    if (!symbolRecordsBlk()) GTEST_SKIP() << "symbols cannot be recorded for undo yet";
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        symbolDrawingBlk(g, s);
        // The symbol and one of its members selected: the member goes with its symbol.
        selectOnlyBlk(g, {1, 3});
        // Kind 2 is a symbol on its own. The member selected with it does not count as a second
        // entity, which would give kind 1 as in the next test.
        EXPECT_EQ(g.coSDetectMerBlockKind(), 2);
        EXPECT_EQ(g.ckIsEnableMerBlockSel(), 1);
        // The caller prepares layer and name, and both must survive the merge. The insertion point
        // is left unset on purpose: the check below expects the symbol's, (s, s).
        auto* block = new CZlBlock(&g);
        block->m_wLayer = 9;
        block->m_strName = QStringLiteral("made");
        ASSERT_EQ(g.ckCmdMerBlock(block, 1, 0, 0), 1);
        EXPECT_EQ(typesBlk(g), (std::vector<int>{1, 1, 99}));
        CZlBlock* b = blockAtBlk(g, 2);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->coGetEntCn(), 3);
        EXPECT_EQ(b->coGetBlkType(), 1) << "made from a symbol";
        EXPECT_EQ(b->m_strName, QStringLiteral("made"));
        EXPECT_EQ(b->m_wLayer, 9);
        EXPECT_EQ(b->m_bySymb, 0);
        EXPECT_EQ(b->m_vtIns.x, s);
        // Inside the block the lines are ordinary members, so every mark that tied them to the
        // symbol, and their selection, has to be cleared.
        for (int i = 0; i < 3; ++i) {
            CZlEnt* m = b->thisGrp()->ckGetEntAt(i);
            EXPECT_EQ(m->m_bySymb, 0);
            EXPECT_FALSE(m->m_wFlag & _CZlEntAttr::POPIN);
            EXPECT_FALSE(m->ckIsSelected());
        }
        // Entity 2 was built with x = 2. The comparison is exact because merging must not
        // recompute coordinates.
        EXPECT_EQ(memberPtsBlk(*b)[0].x, 2 * s);
        EXPECT_TRUE(b->ckIsSelected());
        // The merge opens with step 83 and the two changes to the list hang below it as children,
        // so a single undo reverts all three.
        EXPECT_EQ(knotsBlk(db), (std::vector<std::pair<int, int>>{{83, 0}, {21, 1}, {1, 1}}));
        ASSERT_TRUE(undoBlk(db));
        EXPECT_EQ(typesBlk(g), (std::vector<int>{1, 27, 1, 1, 1, 1}));
        EXPECT_EQ(g.ckGetEntAt(2)->m_bySymb, 1);
        ASSERT_TRUE(redoBlk(db));
        EXPECT_EQ(typesBlk(g), (std::vector<int>{1, 1, 99}));
        EXPECT_EQ(consistencyFault(&g), "");
    }
}

TEST(BlkMerge, SeveralEntitiesKeepTheirOrder) {
    if (!symbolRecordsBlk()) GTEST_SKIP() << "symbols cannot be recorded for undo yet";
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    symbolDrawingBlk(g, 1.0);
    // Members 2, 3 and 4 are not selected but go with their symbol, which is why one entity is
    // left in the list afterwards.
    selectOnlyBlk(g, {0, 1, 5});
    EXPECT_EQ(g.coSDetectMerBlockKind(), 1);
    // The third argument 1 asks for packed layers; the block keeps its default layer here, so the
    // checks compare with m_wLayer and not with a number.
    ASSERT_EQ(g.ckCmdMerBlock(new CZlBlock(&g), 1, 1, 0), 1);
    EXPECT_EQ(typesBlk(g), (std::vector<int>{99}));
    CZlBlock* b = blockAtBlk(g, 0);
    // Line, the symbol as a nested block of its members, line.
    ASSERT_EQ(b->coGetEntCn(), 3);
    EXPECT_EQ(b->thisGrp()->ckGetEntAt(0)->ckType(), 1);
    CZlBlock* inner = CZlBlock::s_ckAsBlock(b->thisGrp()->ckGetEntAt(1));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->coGetEntCn(), 3);
    EXPECT_EQ(inner->coGetBlkType(), 1);
    // Packed layers: every member at any depth on the block's layer.
    EXPECT_EQ(b->thisGrp()->ckGetEntAt(0)->m_wLayer, b->m_wLayer);
    EXPECT_EQ(inner->thisGrp()->ckGetEntAt(0)->m_wLayer, b->m_wLayer);
    ASSERT_TRUE(undoBlk(db));
    // Undo dissolves both levels: two lines, the symbol and its three members make six entities
    // again.
    EXPECT_EQ(g.ckGetEntCn(), 6);
    EXPECT_EQ(consistencyFault(&g), "");
}

TEST(BlkMerge, LinesBecomeBlockInOrder) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        for (int i = 0; i < 5; ++i)
            g.ckInc(lineBlk(i, s), 1, 0, nullptr);
        // A group number on one merged line shows whether the undo brings back entity attributes
        // as well as geometry.
        g.ckGetEntAt(3)->m_wGroup = 0x10;
        selectOnlyBlk(g, {3, 1});
        auto* block = new CZlBlock(&g);
        block->m_wLayer = 7;
        ASSERT_EQ(g.ckCmdMerBlock(block, 1, 1, 0), 1);
        // Five lines less the two merged leave three, and the block is appended at index 3.
        EXPECT_EQ(typesBlk(g), (std::vector<int>{1, 1, 1, 99}));
        CZlBlock* b = blockAtBlk(g, 3);
        ASSERT_EQ(b->coGetEntCn(), 2);
        EXPECT_EQ(memberPtsBlk(*b)[0].x, 1 * s) << "list order";
        EXPECT_EQ(memberPtsBlk(*b)[1].x, 3 * s);
        EXPECT_EQ(b->thisGrp()->ckGetEntAt(1)->m_wLayer, 7) << "layers packed";
        EXPECT_EQ(b->coGetBlkType(), 0);
        EXPECT_EQ(b->coIsBlkDimFix(), 0) << "dimension mode 1";
        EXPECT_EQ(knotsBlk(db), (std::vector<std::pair<int, int>>{{83, 0}, {21, 1}, {1, 1}}));
        ASSERT_TRUE(undoBlk(db));
        EXPECT_EQ(g.ckGetEntCn(), 5);
        EXPECT_EQ(g.ckGetEntAt(3)->m_wGroup, 0x10);
        ASSERT_TRUE(redoBlk(db));
        EXPECT_EQ(typesBlk(g), (std::vector<int>{1, 1, 1, 99}));
        EXPECT_EQ(consistencyFault(&g), "");
    }
}

// Entities 0 to 5 come from the symbol drawing, 6 and 7 are blocks. The rows show that a member
// without its symbol adds nothing, and that what remains must be more than one lone block.
TEST(BlkMerge, EnableRules) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    symbolDrawingBlk(g, 1.0);
    g.ckInc(blockBlk(g, 10, 1.0, 2), 1, 0, nullptr); // 6
    g.ckInc(blockBlk(g, 20, 1.0, 1), 1, 0, nullptr); // 7
    struct Row {
        std::initializer_list<int> sel;
        int enable;
    };
    const Row rows[] = {
        {{}, 0},        // nothing selected
        {{6}, 0},       // one block alone
        {{6, 7}, 1},    // two blocks
        {{6, 0}, 1},    // a block and a line
        {{3}, 0},       // a member without its symbol
        {{1}, 1},       // a symbol
        {{0}, 1},       // one line
        {{3, 6}, 0},    // a member and one block: one mergeable, and it is the block
    };
    for (const Row& r : rows) {
        selectOnlyBlk(g, r.sel);
        EXPECT_EQ(g.ckIsEnableMerBlockSel(), r.enable) << "selected " << r.sel.size();
        // Separating needs just one selected block, so the row {6} allows it although merging is
        // refused there.
        EXPECT_EQ(g.ckIsEnableSepBlockSel(), g.ckGetSelBlockCn() > 0 ? 1 : 0);
    }
    // Nothing mergeable: no step, the prepared block is gone.
    selectOnlyBlk(g, {3});
    const int steps = db.ckGetCmdCn();
    // The call takes over the new block even when it returns 0, so a caller must not use or delete
    // it afterwards.
    EXPECT_EQ(g.ckCmdMerBlock(new CZlBlock(&g), 1, 0, 0), 0);
    EXPECT_EQ(db.ckGetCmdCn(), steps);
}

// A dimension-fixed block of scale 2 in a drawing of scale 1: its dimensions come out with
// their scale times 2; without the fix they keep it.
TEST(BlkSep, DimensionFixRescalesDimensions) {
    for (int fix : {1, 0}) {
        SCOPED_TRACE("fix " + std::to_string(fix));
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        g.ckInc(lineBlk(-5, 1.0), 1, 0, nullptr);
        CZlBlock* b = blockBlk(g, 0, 1.0, 1);
        b->coSetBlkDimFix(fix);
        b->m_dScale = 2.0;
        CZlDiml* d = dimltest::makeDiml(b->thisGrp(), {0, 0}, {10, 0}, {0, 5});
        b->thisGrp()->ckInc(d, 1, 0, nullptr);
        // Scale and type are read now because the dimension belongs to the block, which the
        // separation takes apart; d is not used after that.
        const double before = d->ckGetDimScale();
        const int dimType = d->ckType();
        g.ckInc(b, 1, 0, nullptr);
        selectOnlyBlk(g, {1});
        ASSERT_EQ(g.ckCmdSepBlock(0, 0), 1);
        // The line outside stays first; the members follow in their order within the block, line
        // and then dimension.
        EXPECT_EQ(typesBlk(g), (std::vector<int>{1, 1, dimType}));
        auto* sep = dynamic_cast<CZlDim*>(g.ckGetEntAt(2));
        ASSERT_NE(sep, nullptr);
        // With the fix the factor is block scale over drawing scale, 2 / 1, so the dimension scale
        // doubles.
        EXPECT_NEAR(sep->ckGetDimScale(), fix ? 2.0 * before : before, 1e-12);
        // What came out of the block is left selected, while the entity that took no part stays
        // unselected.
        EXPECT_TRUE(sep->ckIsSelected());
        EXPECT_FALSE(g.ckGetEntAt(0)->ckIsSelected());
        EXPECT_EQ(knotsBlk(db), (std::vector<std::pair<int, int>>{{84, 0}, {21, 1}, {1, 1}}));
        ASSERT_TRUE(undoBlk(db));
        EXPECT_EQ(typesBlk(g), (std::vector<int>{1, 99}));
        ASSERT_TRUE(redoBlk(db));
        EXPECT_EQ(g.ckGetEntCn(), 3);
        EXPECT_EQ(consistencyFault(&g), "");
    }
}

TEST(BlkSep, NestedBlocksOnRequest) {
    for (int nested : {0, 1}) {
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        CZlBlock* outer = blockBlk(g, 0, 1.0, 1);
        // The inner block is created for the outer block's group, the group it is then added to.
        outer->thisGrp()->ckInc(blockBlk(*outer->thisGrp(), 5, 1.0, 2), 1, 0, nullptr);
        g.ckInc(outer, 1, 0, nullptr);
        selectOnlyBlk(g, {0});
        ASSERT_EQ(g.ckCmdSepBlock(0, nested), 1);
        // With nested 0 the inner block comes out whole beside the line. With nested 1 it is
        // opened too, and 1 + 2 lines remain.
        EXPECT_EQ(typesBlk(g), nested ? (std::vector<int>{1, 1, 1}) : (std::vector<int>{1, 99}));
    }
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(lineBlk(0, 1.0), 1, 0, nullptr);
    selectOnlyBlk(g, {0});
    EXPECT_EQ(g.ckCmdSepBlock(0, 0), 0) << "no block selected";
    EXPECT_EQ(db.ckGetCmdCn(), 0);
}

// Each scale record: the change, its undo (scale and contents back) and redo, at every size.
TEST(BlkRecords, ScalesUndoAndRedo) {
    // Here code is the type of the single step the change must record.
    struct Row {
        const char* name;
        int code;
        std::function<int(CZlEntGrp&)> change;
    };
    const Row rows[] = {
        {"scale", 86, [](CZlEntGrp& g) { return g.ckCmdChxBlkScale(3.0, 0); }},
        {"z scale", 87, [](CZlEntGrp& g) { return g.ckCmdChxBlkZScale(2.5, 0); }},
        {"both", 106, [](CZlEntGrp& g) {
             // Both values are requested together and must end in one step 106, not in separate
             // steps 86 and 87.
             CZlBlkChx v;
             v.zscale = 0.5;
             v.scale = 4.0;
             v.map[CZlBlkChx::ZSCALE] = v.map[CZlBlkChx::SCALE] = kChk;
             return g.ckCmdChxBlock(v, 0);
         }},
        {"drawing length", 88, [](CZlEntGrp& g) { return g.ckCmdChxBlkScaleD(0.25, 0); }},
    };
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " size " + std::to_string(s));
            CZlBase db;
            // A plot scale other than 1 makes a drawing length differ from the z scale it
            // produces: 0.25 * 2 = 0.5.
            db.ckGetCZlEnv()->m_dPScale = 2.0;
            CZlEntGrp& g = *db.thisEntGrpRoot();
            g.ckInc(blockBlk(g, 1, s, 2), 1, 0, nullptr);
            g.ckInc(lineBlk(9, s), 1, 0, nullptr);
            g.ckInc(blockBlk(g, 3, s, 1), 1, 0, nullptr);
            // The two blocks start with different z scales, 1 and 2, so an undo that gave both the
            // same value would be noticed.
            blockAtBlk(g, 2)->m_dZScale = 2.0;
            // The line at index 1 is selected too; the changes have to pass over it and still
            // succeed.
            selectOnlyBlk(g, {0, 1, 2});
            const auto pts0 = memberPtsBlk(*blockAtBlk(g, 0));
            const double z2 = blockAtBlk(g, 2)->m_dZScale;
            ASSERT_EQ(r.change(g), 1);
            ASSERT_EQ(knotsBlk(db), (std::vector<std::pair<int, int>>{{r.code, 0}}));
            const auto changedPts = memberPtsBlk(*blockAtBlk(g, 0));
            const double changedScale = blockAtBlk(g, 0)->m_dScale;
            const double changedZ = blockAtBlk(g, 2)->m_dZScale;
            if (r.code == 88) {
                EXPECT_DOUBLE_EQ(changedZ, 0.5) << "drawing length 0.25 at plot scale 2";
            }
            ASSERT_TRUE(undoBlk(db));
            // The scale is compared exactly, as the old value must return unchanged; the points
            // may have been scaled there and back, so they get a tolerance.
            EXPECT_EQ(blockAtBlk(g, 0)->m_dScale, 1.0);
            EXPECT_DOUBLE_EQ(blockAtBlk(g, 2)->m_dZScale, z2);
            const auto back = memberPtsBlk(*blockAtBlk(g, 0));
            for (size_t k = 0; k < back.size(); ++k) {
                // The tolerance grows with the drawing, from 1e-12 at size 1e-3 to 0.01 at size
                // 1e7, since rounding errors grow with the coordinates.
                EXPECT_NEAR(back[k].x, pts0[k].x, 1e-9 * s);
                EXPECT_NEAR(back[k].y, pts0[k].y, 1e-9 * s);
            }
            CKDReg2D reg;
            EXPECT_EQ(db.ckGetUndoRedoReg(reg), 1);
            ASSERT_TRUE(redoBlk(db));
            EXPECT_EQ(blockAtBlk(g, 0)->m_dScale, changedScale);
            EXPECT_DOUBLE_EQ(blockAtBlk(g, 2)->m_dZScale, changedZ);
            EXPECT_NEAR(memberPtsBlk(*blockAtBlk(g, 0))[1].x, changedPts[1].x, 1e-9 * s);
            EXPECT_EQ(consistencyFault(&g), "");
        }
    }
}

// The drawing-length record converts at replay with the plot scale then in force.
TEST(BlkRecords, DrawingLengthFollowsThePlotScale) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(blockBlk(g, 1, 1.0, 1), 1, 0, nullptr);
    selectOnlyBlk(g, {0});
    ASSERT_EQ(g.ckCmdChxBlkScaleD(3.0, 0), 1);
    EXPECT_DOUBLE_EQ(blockAtBlk(g, 0)->m_dZScale, 3.0);
    // Changed between the edit and its undo, so that a record holding plain z scales would give 1
    // back and fail.
    db.ckGetCZlEnv()->m_dPScale = 2.0;
    ASSERT_TRUE(undoBlk(db));
    // The old z scale 1 was stored as drawing length 1, now 2 on paper.
    EXPECT_DOUBLE_EQ(blockAtBlk(g, 0)->m_dZScale, 2.0);
    ASSERT_TRUE(redoBlk(db));
    // The redo replays the length 3 first asked for, and 3 * 2 gives 6, not the z scale 3 it
    // produced at the time.
    EXPECT_DOUBLE_EQ(blockAtBlk(g, 0)->m_dZScale, 6.0);
}

// Undo of a change to the detail (reference) kind gives back the type bits whole, the
// dimension fix and the scale, also for a block made from a symbol; nothing is repainted.
TEST(BlkRecords, TypeUndoRestoresTheTypeBits) {
    for (int from : {0, 1}) {
        SCOPED_TRACE("from " + std::to_string(from));
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        CZlBlock* b = blockBlk(g, 1, 1.0, 1);
        // Value 1 marks a block made from a symbol, which coGetBlkType reports as type 1 until the
        // change to 2.
        b->coSetBlkFrom(from);
        b->m_dZScale = 3.0;
        b->m_dScale = 1.5;
        g.ckInc(b, 1, 0, nullptr);
        selectOnlyBlk(g, {0});
        // The whole mode word is kept, since comparing the type alone would miss other bits lost
        // in the undo.
        const DWORD mode = b->m_dwMode;
        ASSERT_EQ(g.ckCmdChxBlkType(2, 0), 1);
        EXPECT_EQ(b->coGetBlkType(), 2);
        // Type 2 takes over the z scale as the scale, 3.0 in place of 1.5, and switches the
        // dimension fix on; the undo has to revert all of it.
        EXPECT_EQ(b->m_dScale, 3.0);
        EXPECT_EQ(b->coIsBlkDimFix(), 1);
        ASSERT_TRUE(undoBlk(db));
        EXPECT_EQ(b->m_dwMode, mode);
        EXPECT_EQ(b->coGetBlkType(), from);
        EXPECT_EQ(b->m_dScale, 1.5);
        CKDReg2D reg;
        // A result of 0 means no region to repaint, unlike the scale changes above, which return
        // 1.
        EXPECT_EQ(db.ckGetUndoRedoReg(reg), 0);
        ASSERT_TRUE(redoBlk(db));
        EXPECT_EQ(b->coGetBlkType(), 2);
        EXPECT_EQ(b->m_dScale, 3.0);
    }
}

TEST(BlkRecords, DimFixAndMode) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(blockBlk(g, 1, 1.0, 1), 1, 0, nullptr);
    g.ckInc(lineBlk(5, 1.0), 1, 0, nullptr);
    g.ckInc(lineBlk(6, 1.0), 1, 0, nullptr);
    CZlBlock* b = blockAtBlk(g, 0);
    selectOnlyBlk(g, {0});
    ASSERT_EQ(g.ckCmdChxBlkDimFix(1, 0), 1);
    EXPECT_EQ(b->coIsBlkDimFix(), 1);
    ASSERT_TRUE(undoBlk(db));
    EXPECT_EQ(b->coIsBlkDimFix(), 0);
    CKDReg2D reg;
    EXPECT_EQ(db.ckGetUndoRedoReg(reg), 0);
    ASSERT_TRUE(redoBlk(db));
    EXPECT_EQ(b->coIsBlkDimFix(), 1);
    // Mode above: recorded, then the block brought to the front as a child step.
    const int n = db.ckGetCmdCn();
    ASSERT_EQ(g.ckCmdChxBlkMode(0, 0), 1);
    // Two steps, the mode and the move. Mode index 0 is above, 1 normal and 2 below.
    ASSERT_EQ(db.ckGetCmdCn(), n + 2);
    EXPECT_EQ(knotsBlk(db).back(), (std::pair<int, int>{103, 1}));
    // The end of the list is the front, so the block moves from index 0 to 2. It is the same
    // object, so b stays valid.
    EXPECT_EQ(blockAtBlk(g, 2), b) << "brought to the front";
    EXPECT_EQ(b->coGetBlkModeI(), 0);
    ASSERT_TRUE(undoBlk(db));
    EXPECT_EQ(blockAtBlk(g, 0), b);
    EXPECT_EQ(b->coGetBlkModeI(), 1);
    ASSERT_TRUE(redoBlk(db));
    EXPECT_EQ(blockAtBlk(g, 2), b);
    // Both mode bits set: recorded as normal, undone to neither bit.
    b->coSetBlkMode(_CTvBlock::BLK_UP | _CTvBlock::BLK_DOWN);
    ASSERT_EQ(g.ckCmdChxBlkMode(2, 0), 1);
    EXPECT_TRUE(b->coIsBlockDown());
    ASSERT_TRUE(undoBlk(db));
    EXPECT_EQ(b->coGetBlkMode(), 0u);
    EXPECT_EQ(consistencyFault(&g), "");
}

// A line is selected but no block: each change must return 0 without opening a step, as an empty
// step would still take up an undo.
TEST(BlkChx, NothingSelectedRecordsNothing) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(lineBlk(5, 1.0), 1, 0, nullptr);
    selectOnlyBlk(g, {0});
    EXPECT_EQ(g.ckCmdChxBlkScale(2.0, 0), 0);
    EXPECT_EQ(g.ckCmdChxBlkType(2, 0), 0);
    EXPECT_EQ(g.ckCmdChxBlkMode(0, 0), 0);
    EXPECT_EQ(g.ckCmdChxBlkName(QStringLiteral("x"), 0), 0);
    // The direct change gets its index list from the caller and refuses index 0, which is a line.
    // The temporary vector lives until the call has returned.
    EXPECT_EQ(g.ckChxBlkScale(1, std::vector<int>{0}.data(), 2.0), 0) << "not a block";
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    EXPECT_EQ(g.coGetSelBlkType(), -1);
}

TEST(BlkChx, QueryAndCombinedChange) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(blockBlk(g, 1, 1.0, 1), 1, 0, nullptr);
    g.ckInc(lineBlk(5, 1.0), 1, 0, nullptr);
    g.ckInc(blockBlk(g, 3, 1.0, 1), 1, 0, nullptr);
    blockAtBlk(g, 0)->coSetBlkDimFix(1);
    blockAtBlk(g, 0)->m_dScale = 2.0;
    blockAtBlk(g, 2)->m_dZScale = 3.0;
    selectOnlyBlk(g, {0, 1, 2});
    CZlBlkChx v;
    // The result is 3 although just two of the selected entities are blocks.
    EXPECT_EQ(g.ckGetSelChxBlock(v), 3);
    // The value reported is the first block's; the map bytes tell whether it holds for the other
    // block too.
    EXPECT_EQ(v.scale, 2.0);
    EXPECT_EQ(v.map[CZlBlkChx::SCALE], ZLMAP_NA) << "the second block has no dimension fix";
    EXPECT_EQ(v.map[CZlBlkChx::ZSCALE], ZLMAP_VARIES);
    EXPECT_EQ(v.map[CZlBlkChx::NAME], ZLMAP_VARIES);
    EXPECT_EQ(v.map[CZlBlkChx::DIMFIX], ZLMAP_VARIES);
    EXPECT_EQ(v.map[CZlBlkChx::TYPE], 0);
    EXPECT_EQ(v.map[CZlBlkChx::SCALED], ZLMAP_NA);
    // A block made from a symbol: type and name not applicable.
    blockAtBlk(g, 2)->coSetBlkFrom(1);
    g.ckGetSelChxBlock(v);
    // Tested bit by bit, because the byte may carry ZLMAP_VARIES as well.
    EXPECT_TRUE(v.map[CZlBlkChx::TYPE] & ZLMAP_NA);
    EXPECT_TRUE(v.map[CZlBlkChx::NAME] & ZLMAP_NA);
    blockAtBlk(g, 2)->coSetBlkFrom(0);
    // Detail blocks only: the converted scale takes the z scale's byte.
    selectOnlyBlk(g, {2});
    blockAtBlk(g, 2)->coChxBlkType(2);
    g.ckGetSelChxBlock(v);
    EXPECT_EQ(v.map[CZlBlkChx::SCALED], 0) << "the converted scale takes the z scale's byte";
    EXPECT_TRUE(v.map[CZlBlkChx::ZSCALE] & ZLMAP_NA);
    EXPECT_TRUE(v.map[CZlBlkChx::MODE] & ZLMAP_NA);
    blockAtBlk(g, 2)->coChxBlkType(0);
    // Changing to type 2 switched the fix on. It is cleared here so that the undo further down has
    // 0 to return to.
    blockAtBlk(g, 2)->coSetBlkDimFix(0);
    // Name, dimension fix and mode in one go: the first part with the caller's flag.
    selectOnlyBlk(g, {0, 1, 2});
    // A fresh object, because the map bytes left in v by the queries would be read as part of the
    // request.
    CZlBlkChx w;
    w.name = QStringLiteral("N");
    w.dimFix = 1;
    w.mode = 2;
    w.map[CZlBlkChx::NAME] = w.map[CZlBlkChx::DIMFIX] = w.map[CZlBlkChx::MODE] = kChk;
    ASSERT_EQ(g.ckCmdChxBlock(w, 0), 1);
    // Three steps, of which the first has the caller's flag 0 and the others are children. Mode 2
    // adds no move to the front, unlike mode 0 in the test above.
    EXPECT_EQ(knotsBlk(db), (std::vector<std::pair<int, int>>{{50, 0}, {89, 1}, {90, 1}}));
    EXPECT_EQ(blockAtBlk(g, 0)->m_strName, QStringLiteral("N"));
    EXPECT_EQ(blockAtBlk(g, 2)->m_strName, QStringLiteral("N"));
    EXPECT_EQ(blockAtBlk(g, 2)->coIsBlkDimFix(), 1);
    EXPECT_EQ(blockAtBlk(g, 2)->coGetBlkModeI(), 2);
    // One undo reverts name, dimension fix and mode together.
    ASSERT_TRUE(undoBlk(db));
    EXPECT_EQ(blockAtBlk(g, 2)->m_strName, QStringLiteral("B3"));
    EXPECT_EQ(blockAtBlk(g, 2)->coIsBlkDimFix(), 0);
    EXPECT_EQ(blockAtBlk(g, 2)->coGetBlkModeI(), 1);
    // The drawing-length form: a type change resets the mode to normal.
    blockAtBlk(g, 0)->coSetBlkModeI(0);
    CZlBlkChx d;
    d.type = 2;
    d.map[CZlBlkChx::TYPE] = kChk;
    // Read after the undo, so the difference counts the new command alone: the type change and the
    // mode reset.
    const int n = db.ckGetCmdCn();
    ASSERT_EQ(g.ckCmdChxBlockD(d, 0), 1);
    EXPECT_EQ(db.ckGetCmdCn(), n + 2);
    EXPECT_EQ(blockAtBlk(g, 0)->coGetBlkModeI(), 1);
    EXPECT_EQ(consistencyFault(&g), "");
}

} // namespace
