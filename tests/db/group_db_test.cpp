// An entity group inside a drawing database: identifiers, identifier modes, undo steps of
// the undoable adds, and the nesting questions that read the database.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "group_test_ents.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using tvtest::box;
using tvtest::BoxEnt;

namespace {

TEST(GroupDb, IdentifiersAreUniqueAcrossNestedGroups) {
    CZlBase db(1);
    CZlEntGrp& root = *db.thisEntGrpRoot();
    EXPECT_TRUE(root.coIsEntGrpRt());
    EXPECT_TRUE(root.coIsEntGrpEd());
    EXPECT_EQ(root.thisGrpRoot(), &root);

    root.ckInc(box(1, 0, 0, 1, 1), 1, 0, nullptr);
    EXPECT_EQ(root.ckGetEntAt(0)->ckGetID(), 1u);
    root.ckInc(box(99, 0, 0, 1, 1), 1, 0, nullptr);
    // A block's member group in the same drawing draws from the same counter.
    CZlEntGrp member(&db, &root, root.ckGetEntAt(1));
    member.ckInc(box(1, 0, 0, 1, 1), 1, 0, nullptr);
    EXPECT_EQ(member.ckGetEntAt(0)->ckGetID(), 3u);
    EXPECT_FALSE(member.coIsEntGrpRt());
    EXPECT_FALSE(member.coIsEntGrpEd());
    EXPECT_EQ(member.thisGrpRoot(), &root);

    std::set<UINT> ids;
    for (int i = 0; i < 200; ++i) {
        CZlEntGrp& g = (i % 3 == 0) ? member : root;
        const int at = g.ckInc(box(1, 0, 0, 1, 1), 0, 0, nullptr);
        ids.insert(g.ckGetEntAt(at)->ckGetID());
    }
    for (CZlEntGrp* g : {&root, &member})
        for (int i = 0; i < g->ckGetEntCn(); ++i) ids.insert(g->ckGetEntAt(i)->ckGetID());
    EXPECT_EQ(ids.size(), size_t(root.ckGetEntCn() + member.ckGetEntCn()));
    EXPECT_EQ(ids.count(0u), 0u);
}

TEST(GroupDb, IdentifierModesAndKeepId) {
    CZlBase db(1);
    CZlEntGrp& root = *db.thisEntGrpRoot();
    BoxEnt* kept = box(1, 0, 0, 1, 1);
    kept->m_dwID = 77;
    root.ckInc(kept, 1, 1, nullptr); // keepId
    EXPECT_EQ(kept->ckGetID(), 77u);
    db.ckSetEntIDMode(2); // identifiers kept while appending
    BoxEnt* appended = box(1, 0, 0, 1, 1);
    appended->m_dwID = 5;
    root.ckInc(appended, 1, 0, nullptr);
    EXPECT_EQ(appended->ckGetID(), 5u);
    db.ckSetEntIDMode(1); // new identifiers
    BoxEnt* renumbered = box(44, 0, 0, 1, 1);
    renumbered->m_dwID = 5;
    root.ckInc(renumbered, 1, 0, nullptr);
    EXPECT_EQ(renumbered->ckGetID(), 1u);
    EXPECT_EQ(db.ckGetEntIDCn(), 1u);
}

TEST(GroupDb, UndoableAddsOnAWorkDatabase) {
    // A work database records no undo: the steps open without recording.
    CZlBase db(1);
    db.ckSetWorkDB(1);
    CZlEntGrp& root = *db.thisEntGrpRoot();
    EXPECT_EQ(root.ckOnCmdBegin(1, 0, nullptr), 1);
    root.theTouchAr().push_back(0); // a touch list in use
    EXPECT_EQ(root.ckCmdInc(box(1, 0, 0, 1, 1), 1, 0), 1);
    EXPECT_EQ(root.ckCmdIncCLine(box(1, 0, 0, 1, 1, _CZlEntAttr::CLINE), 1, 0), 1);
    EXPECT_EQ(root.ckCmdIncEntWithFont(box(10, 0, 0, 1, 1), 1, 0), 1);
    EXPECT_EQ(root.ckGetEntCn(), 3);
    EXPECT_EQ(root.theTouchAr(), (std::vector<int32_t>{0, 2})); // no touch for the construction line

    std::vector<CZlEnt*> batch = {box(1, 0, 0, 1, 1), box(44, 0, 0, 1, 1), box(70, 0, 0, 1, 1), box(3, 0, 0, 1, 1)};
    EXPECT_EQ(root.ckCmdInc(batch, 1, 1, 1, 0), 1);
    EXPECT_TRUE(batch.empty());
    EXPECT_EQ(root.ckGetEntCn(), 5); // the two parametric entities were dropped
    EXPECT_EQ(root.ckGetSelCn(), 2); // the others entered the selection as they were added
    EXPECT_EQ(root.ckGetSelAt(0), 3);
    EXPECT_EQ(root.ckGetSelAt(1), 4);

    std::vector<CZlEnt*> none;
    EXPECT_EQ(root.ckCmdInc(none, 1, 0, 0, 0), 0);
}

TEST(GroupDb, UndoableAddsOnADrawingRecordOneStepEach) {
    CZlBase db(1);
    CZlEntGrp& root = *db.thisEntGrpRoot();
    EXPECT_EQ(root.ckCmdInc(box(1, 0, 0, 1, 1), 1, 0), 1);
    std::vector<CZlEnt*> batch = {box(1, 0, 0, 1, 1), box(1, 0, 0, 1, 1)};
    EXPECT_EQ(root.ckCmdInc(batch, 1, 0, 1, 0), 1);
    EXPECT_TRUE(batch.empty());
    EXPECT_EQ(root.ckGetEntCn(), 3);
    EXPECT_EQ(root.ckGetSelCn(), 2);
    EXPECT_EQ(db.ckGetCmdCn(), 2);
    EXPECT_EQ(db.ckIsUndoAble(), 1);
}

TEST(GroupDb, ConstructionLinesOfNestedGroups) {
    CZlBase db(1);
    CZlEntGrp& root = *db.thisEntGrpRoot();
    root.ckInc(box(99, 0, 0, 1, 1, _CZlEntAttr::CLINE), 1, 0, nullptr);
    CZlEntGrp member(&db, &root, root.ckGetEntAt(0));
    member.ckInc(box(99, 0, 0, 1, 1), 1, 0, nullptr);
    CZlEntGrp inner(&db, &member, member.ckGetEntAt(0));

    // Switch off: every group shows its construction lines and none snaps them specially.
    EXPECT_EQ(inner.coIsVisGrpCLine(), 1);
    EXPECT_EQ(inner.coIsGrpSnapCLine(), 0);
    db.ckGetCZlEnv()->kSetEnvBlkClineDisp(0);
    EXPECT_EQ(root.coIsVisGrpCLine(), 1);   // the edited group
    EXPECT_EQ(member.coIsVisGrpCLine(), 0);
    EXPECT_EQ(inner.coIsVisGrpCLine(), 0);
    // Walking up from inner: member's owner is a construction line.
    EXPECT_EQ(inner.coIsGrpSnapCLine(), 1);
    EXPECT_EQ(root.coIsGrpSnapCLine(), 0);
}

TEST(GroupDb, ScalesAndUnits) {
    CZlBase db(1);
    CZlEntGrp& root = *db.thisEntGrpRoot();
    EXPECT_DOUBLE_EQ(root.coGetScaleR(), 1.0);
    db.theNestScale() = 2.5;
    EXPECT_DOUBLE_EQ(root.coGetScaleR(), 2.5);
    db.ckGetCZlEnv()->ckSetPScaleEx(50.0);
    EXPECT_DOUBLE_EQ(root.coGetScaleD(), 1.0 / 50.0);
    db.ckGetCZlEnv()->kSetUnitLenth(1); // centimetres
    EXPECT_DOUBLE_EQ(root.coGetD2I_Unit(1), 10.0);
    EXPECT_DOUBLE_EQ(root.coGetD2I_Unit(0), 25.0);
    CZlEntGrp loose;
    EXPECT_DOUBLE_EQ(loose.coGetScaleR(), 1.0);
    EXPECT_DOUBLE_EQ(loose.coGetD2I_Unit(0), 1.0);
}

TEST(GroupDb, UpdateCounterIsRaisedOnlyDuringTheUpdate) {
    CZlBase db(1);
    CZlEntGrp& root = *db.thisEntGrpRoot();
    root.ckInc(box(1, 0, 0, 2, 2), 1, 0, nullptr);
    CKDReg2D r;
    EXPECT_EQ(root.ckUpdateAllEnts(&r), 1);
    EXPECT_EQ(db.ckIsNeedUpdateEnt(), 0);
    EXPECT_DOUBLE_EQ(r.vmax.x, 2);
}

} // namespace
