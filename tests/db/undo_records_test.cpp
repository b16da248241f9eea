// The records and edits of adding, inserting, deleting and splitting: what undo and redo give
// back, the selection they leave, the touch list across deletes and inserts, bad index lists
// and scratch-file failures.

#include "db/edit/ops/del_support.h"
#include "db/edit/undo/cmd_param.h"
#include "db/edit/undo/cmd_struct.h"
#include "db/special/symb.h"
#include "tests/db/undo_support.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

using namespace tvtest;

namespace {

// A drawing of n lines i = 0 .. n-1 from (i, 0) to (i + 1, 1), added without undo.
struct Drawing {
    explicit Drawing(int n) {
        for (int i = 0; i < n; ++i) grp->ckInc(line(i, 0, i + 1, 1), 1, 0, nullptr);
    }
    CZlBase db{1};
    CZlEntGrp* grp = db.thisEntGrp();
    GroupState state() const { return stateOf(grp); }
    // The x of the start of entity i (its original number).
    double x(int i) const { return static_cast<CZlLine*>(grp->ckGetEntAt(i))->vs().x; }
    USHORT undo() {
        USHORT t = 0;
        EXPECT_EQ(db.ckOnEditUndo(t), 1);
        return t;
    }
    USHORT redo() {
        USHORT t = 0;
        EXPECT_EQ(db.ckOnEditRedo(t), 1);
        return t;
    }
};

CKIntAr vectorList(std::vector<int> v) {
    CKIntAr a;
    a.kCopy(int(v.size()), v.data());
    return a;
}

TEST(UndoRecords, AddedEntitiesGoAndComeBackWithTheirIdentifiers) {
    Drawing d(4);
    const GroupState before = d.state();
    std::vector<CZlEnt*> three = {line(10, 0, 11, 1), line(12, 0, 13, 1), line(14, 0, 15, 1)};
    ASSERT_EQ(d.grp->ckCmdInc(three, 1, 0, 1, 0), 1);
    const GroupState after = d.state();
    EXPECT_EQ(d.undo(), 1);
    EXPECT_EQ(d.state(), before);
    EXPECT_EQ(d.redo(), 1);
    // The added ones were selected; they come back with their records, unselected.
    EXPECT_EQ(d.state().records, after.records);
    EXPECT_TRUE(d.state().selected.empty());
    EXPECT_EQ(consistencyFault(d.grp), "");
}

// Undoing an add drops the kept selection: its count and first entry may name the removed
// entities.
TEST(UndoRecords, UndoOfAnAddDropsTheKeptSelection) {
    Drawing d(3);
    std::vector<CZlEnt*> two = {line(10, 0, 11, 1), line(12, 0, 13, 1)};
    ASSERT_EQ(d.grp->ckCmdInc(two, 1, 0, 1, 0), 1);
    d.grp->ckIncSel(1);
    ASSERT_EQ(d.grp->ckBackupSel(2, nullptr), 1);
    ASSERT_EQ(d.grp->ckOnUpdateSelRestore(), 1);
    EXPECT_EQ(d.undo(), 1);
    EXPECT_EQ(d.grp->ckGetEntCn(), 3);
    EXPECT_EQ(d.grp->ckOnUpdateSelRestore(), 0);
    EXPECT_EQ(d.grp->ckOnUpdateSelStepBack(), 0);
    EXPECT_EQ(consistencyFault(d.grp), "");
}

TEST(UndoRecords, AbortedAddAndAddOfNothing) {
    Drawing d(3);
    const GroupState before = d.state();
    ASSERT_EQ(d.db.ckOnCmdBegin(1, 0, nullptr), 1);
    d.grp->ckInc(line(5, 5, 6, 6), 1, 0, nullptr);
    d.grp->ckInc(line(6, 6, 7, 7), 1, 0, nullptr);
    d.db.ckOnCmdEnd(0, nullptr);
    EXPECT_EQ(d.state(), before);
    // An add step that added nothing commits no knot.
    ASSERT_EQ(d.db.ckOnCmdBegin(82, 0, nullptr), 1);
    d.db.ckOnCmdEnd(1, nullptr);
    EXPECT_EQ(d.db.ckGetCmdCn(), 0);
}

TEST(UndoRecords, DeletedEntitiesReturnToTheirPlaces) {
    Drawing d(12);
    d.grp->ckGetEntAt(5)->ckSelOn();
    d.grp->ckGetEntAt(7)->ckSelOn();
    d.grp->ckReBuildGrpCnAr(1);
    const GroupState before = d.state();
    CKIntAr list = vectorList({2, 5, 9});
    CKDReg2D changed;
    ASSERT_EQ(d.grp->ckCmdDel(&list, 0, &changed, 0), 1);
    EXPECT_EQ(d.grp->ckGetEntCn(), 9);
    EXPECT_EQ(changed.vmin.x, 2);
    EXPECT_EQ(changed.vmax.x, 10);
    EXPECT_EQ(d.grp->ckGetSelCn(), 1); // 7 stays selected, now at 5
    EXPECT_EQ(d.grp->ckGetSelAt(0), 5);
    const GroupState deleted = d.state();
    EXPECT_EQ(d.undo(), 21);
    // Back at 2, 5 and 9; the deleted selected entity returns unselected.
    EXPECT_EQ(d.state().records, before.records);
    EXPECT_EQ(d.state().selected, std::vector<int>{7});
    EXPECT_EQ(consistencyFault(d.grp), "");
    EXPECT_EQ(d.redo(), 21);
    EXPECT_EQ(d.state(), deleted);
    // Without a list the sorted selection goes.
    d.grp->ckGetEntAt(1)->ckSelOn();
    d.grp->ckReBuildGrpCnAr(1);
    ASSERT_EQ(d.grp->ckCmdDel(nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(d.grp->ckGetEntCn(), 7);
    EXPECT_EQ(d.x(1), 3);
    // Neither list nor selection: nothing to do.
    EXPECT_EQ(d.grp->ckCmdDel(nullptr, 0, nullptr, 0), 0);
}

TEST(UndoRecords, SplitPiecesKeepTheirIdentifiersThroughRedo) {
    Drawing d(6);
    const GroupState before = d.state();
    const UINT id = d.grp->ckGetEntAt(3)->ckGetID();
    std::vector<CZlEnt*> pieces = {line(3, 0, 3.2, 0.2), line(3.2, 0.2, 3.6, 0.6), line(3.6, 0.6, 4, 1)};
    ASSERT_EQ(d.grp->ckCmdSplit(3, 3, pieces.data(), 0), 1);
    EXPECT_EQ(d.grp->ckGetEntCn(), 8);
    EXPECT_EQ(d.grp->ckGetEntAt(3)->ckGetID(), id);
    EXPECT_NE(d.grp->ckGetEntAt(4)->ckGetID(), id);
    const GroupState split = d.state();
    EXPECT_EQ(d.undo(), 24);
    EXPECT_EQ(d.state(), before);
    EXPECT_EQ(d.redo(), 24);
    EXPECT_EQ(d.state(), split);
    // One piece replaces the entity without inserting anything.
    std::vector<CZlEnt*> one = {line(0, 0, 0.5, 0.5)};
    ASSERT_EQ(d.grp->ckCmdSplit(0, 1, one.data(), 0), 1);
    EXPECT_EQ(d.grp->ckGetEntCn(), 8);
    EXPECT_EQ(d.x(0), 0);
    EXPECT_EQ(static_cast<CZlLine*>(d.grp->ckGetEntAt(0))->ve().x, 0.5);
    EXPECT_EQ(d.undo(), 24);
    EXPECT_EQ(static_cast<CZlLine*>(d.grp->ckGetEntAt(0))->ve().x, 1);
}

TEST(UndoRecords, InsertUndoSelectsTheDeselectedEntityAgain) {
    Drawing d(8);
    d.grp->ckGetEntAt(2)->ckSelOn();
    d.grp->ckReBuildGrpCnAr(1);
    const GroupState before = d.state();
    // The caller deselected entity 2 for the insertion.
    d.grp->ckGetEntAt(2)->ckSelOff();
    d.grp->ckReBuildGrpCnAr(1);
    std::vector<CZlEnt*> two = {line(20, 0, 21, 1), line(22, 0, 23, 1)};
    int position = 2;
    CKDReg2D region;
    region.kPreReg();
    ASSERT_EQ(d.grp->ckCmdInsert(4, 2, two.data(), 0, &region, 0, &position), 1);
    EXPECT_EQ(d.x(4), 20);
    EXPECT_EQ(d.x(5), 22);
    EXPECT_EQ(region.vmin.x, 20);
    EXPECT_EQ(region.vmax.x, 23);
    const GroupState inserted = d.state();
    EXPECT_EQ(d.undo(), 2);
    EXPECT_EQ(d.state(), before);
    EXPECT_EQ(consistencyFault(d.grp), "");
    EXPECT_EQ(d.redo(), 2);
    EXPECT_EQ(d.state(), inserted);
    std::vector<CZlEnt*> three = {line(30, 0, 31, 1)};
    ASSERT_EQ(d.grp->ckCmdInsert(0, 1, three.data(), 0, nullptr, 1, nullptr), 1);
    EXPECT_EQ(d.undo(), 3);
    EXPECT_EQ(d.state(), inserted);
}

TEST(UndoRecords, TouchListFollowsDeletesAndInserts) {
    Drawing d(8);
    d.grp->theTouchAr() = {1, 4, 6};
    CKIntAr list = vectorList({2, 4});
    ASSERT_EQ(d.grp->ckCmdDel(&list, 0, nullptr, 0), 1);
    // 4 went; 6 moved down to 4 and still names the same entity.
    EXPECT_EQ(d.grp->theTouchAr(), (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(d.x(4), 6);
    d.undo();
    EXPECT_EQ(d.grp->theTouchAr(), (std::vector<int32_t>{1, 6}));
    std::vector<CZlEnt*> one = {line(40, 0, 41, 1)};
    ASSERT_EQ(d.grp->ckCmdInsert(0, 1, one.data(), 0, nullptr, 0, nullptr), 1);
    EXPECT_EQ(d.grp->theTouchAr(), (std::vector<int32_t>{2, 7}));
    d.undo();
    EXPECT_EQ(d.grp->theTouchAr(), (std::vector<int32_t>{1, 6}));
    // An undone add leaves no entry behind that a later add would reuse.
    ASSERT_EQ(d.grp->ckCmdInc(line(9, 9, 10, 10), 1, 0), 1);
    EXPECT_EQ(d.grp->theTouchAr(), (std::vector<int32_t>{1, 6, 8}));
    d.undo();
    EXPECT_EQ(d.grp->theTouchAr(), (std::vector<int32_t>{1, 6}));
    // Removing the last entities without undo drops their entries too.
    d.grp->ckDec(2, nullptr);
    EXPECT_EQ(d.grp->theTouchAr(), (std::vector<int32_t>{1}));
}

TEST(UndoRecords, BadIndexesFailTheEditAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<int(CZlEntGrp*)> edit;
    };
    const Case cases[] = {
        {"delete below 0", [](CZlEntGrp* g) { CKIntAr l = vectorList({1, -1}); return g->ckCmdDel(&l, 0, nullptr, 0); }},
        {"delete at count", [](CZlEntGrp* g) { CKIntAr l = vectorList({5}); return g->ckCmdDel(&l, 0, nullptr, 0); }},
        {"delete far", [](CZlEntGrp* g) { CKIntAr l = vectorList({0, INT_MAX}); return g->ckCmdDel(&l, 0, nullptr, 0); }},
        {"plain delete", [](CZlEntGrp* g) { std::vector<int> l{0, 7}; return g->ckDel(2, l.data(), 0, nullptr, nullptr, nullptr); }},
        {"plain delete unsorted is refused by insert", [](CZlEntGrp* g) {
             std::vector<int> at{3, 1};
             std::vector<CZlEnt*> e = {line(0, 0, 1, 1), line(0, 0, 1, 1)};
             const int r = g->_ckDoInsertSorted(2, at.data(), e.data(), 1);
             if (!r) for (CZlEnt* x : e) x->ckDel();
             return r;
         }},
        {"split at count", [](CZlEntGrp* g) { CZlEnt* p[] = {line(0, 0, 1, 1)}; return g->ckCmdSplit(5, 1, p, 0); }},
        {"split below 0", [](CZlEntGrp* g) { CZlEnt* p[] = {line(0, 0, 1, 1)}; return g->ckCmdSplit(-1, 1, p, 0); }},
        {"split into none", [](CZlEntGrp* g) { CZlEnt* p[] = {nullptr}; return g->ckCmdSplit(0, 0, p, 0); }},
        {"split with a null piece", [](CZlEntGrp* g) { CZlEnt* p[] = {line(0, 0, 1, 1), nullptr}; return g->ckCmdSplit(0, 2, p, 0); }},
        {"insert beyond count", [](CZlEntGrp* g) {
             CZlEnt* e = line(0, 0, 1, 1);
             const int r = g->ckCmdInsert(6, 1, &e, 0, nullptr, 0, nullptr);
             if (!r) e->ckDel();
             return r;
         }},
        {"insert deselecting outside", [](CZlEntGrp* g) {
             CZlEnt* e = line(0, 0, 1, 1);
             int position = 5;
             const int r = g->ckCmdInsert(0, 1, &e, 0, nullptr, 0, &position);
             if (!r) e->ckDel();
             return r;
         }},
        {"remove beyond count", [](CZlEntGrp* g) { return g->_ckRemove(4, 2, 1); }},
        {"replace beyond count", [](CZlEntGrp* g) {
             CZlEnt* e = line(0, 0, 1, 1);
             const int r = g->ckChxCZlEnt(5, e, 1);
             if (!r) e->ckDel();
             return r;
         }},
    };
    for (const Case& c : cases) {
        // Five entities, the last added as a step.
        Drawing d(4);
        ASSERT_EQ(d.grp->ckCmdInc(line(7, 7, 8, 8), 1, 0), 1);
        const GroupState before = d.state();
        EXPECT_EQ(c.edit(d.grp), 0) << c.name;
        EXPECT_EQ(d.state(), before) << c.name;
        EXPECT_EQ(d.db.ckGetCmdCn(), 1) << c.name;
        EXPECT_EQ(consistencyFault(d.grp), "") << c.name;
    }
}

TEST(UndoRecords, SymbolsReleaseTheirMembers) {
    Drawing d(2);
    auto* symb = new CZlSymb();
    d.grp->ckInc(symb, 1, 0, nullptr);
    for (int i = 0; i < 3; ++i) {
        CZlLine* m = line(50 + i, 0, 51 + i, 1);
        m->m_bySymb = 1;
        if (i == 1) m->m_wFlag |= _CZlEntAttr::POPIN;
        d.grp->ckInc(m, 1, 0, nullptr);
    }
    d.grp->ckInc(line(9, 9, 9, 9), 1, 0, nullptr);
    // The undoable delete keeps the symbol's record: its undo gives the drawing back.
    const GroupState before = d.state();
    CKIntAr list = vectorList({0, 2});
    EXPECT_EQ(d.grp->ckCmdDel(&list, 0, nullptr, 0), 1);
    EXPECT_EQ(d.db.ckGetCmdCn(), 1);
    EXPECT_EQ(d.grp->ckGetSymbCn(), 0);
    d.undo();
    EXPECT_EQ(d.state(), before);
    EXPECT_EQ(d.grp->ckGetEntCn(), 7);
    EXPECT_EQ(d.grp->ckGetEntAt(2)->ckType(), 27);
    EXPECT_EQ(d.grp->ckGetEntAt(4)->m_bySymb, 1);
    EXPECT_EQ(consistencyFault(d.grp), "");
    // What a delete of the symbol keeps for its undo gives the members back as they were.
    std::vector<int> starts, lengths, popped;
    std::vector<int> asked{0, 2};
    EXPECT_EQ(zledit::symbMemberLists(d.grp, 2, asked.data(), starts, lengths, popped), 3);
    EXPECT_EQ(starts, std::vector<int>{3});
    EXPECT_EQ(lengths, std::vector<int>{3});
    EXPECT_EQ(popped, std::vector<int>{4});
    std::vector<WORD> flags;
    for (int i = 3; i < 6; ++i) flags.push_back(d.grp->ckGetEntAt(i)->m_wFlag);
    EXPECT_EQ(zledit::disableSymbMembers(d.grp, 3, nullptr), 3);
    zledit::enableSymbMembers(d.grp, 1, starts.data(), lengths.data());
    zledit::popInSymbMembers(d.grp, 1, popped.data(), 0);
    for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(d.grp->ckGetEntAt(i)->m_bySymb, 1);
        EXPECT_EQ(d.grp->ckGetEntAt(i)->m_wFlag, flags[size_t(i - 3)]);
    }
    // The plain delete releases the run after the symbol: neither members nor popped in.
    std::vector<int> sym{2};
    CKDReg2D changed;
    ASSERT_EQ(d.grp->ckDel(1, sym.data(), 0, nullptr, nullptr, &changed), 1);
    ASSERT_EQ(d.grp->ckGetEntCn(), 6);
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(d.grp->ckGetEntAt(i)->m_bySymb, 0);
        EXPECT_EQ(d.grp->ckGetEntAt(i)->m_wFlag & _CZlEntAttr::POPIN, 0);
    }
    EXPECT_EQ(changed.vmax.x, 53);
    EXPECT_EQ(d.grp->ckGetSymbCn(), 0);
}

TEST(UndoRecords, ParameterPacketCopiesShareTheirList) {
    auto original = std::make_unique<CKParamArcR2AX>(4);
    original->m_pList->kInc(7);
    original->m_dV[2] = 1.5;
    CKParamArcR2AX copy;
    copy = *original;
    EXPECT_EQ(copy.m_pList, original->m_pList);
    original.reset();
    // The copy still holds the list the original made.
    ASSERT_NE(copy.m_pList, nullptr);
    EXPECT_EQ(copy.m_pList->ckGetAt(0), 7);
    EXPECT_EQ(copy.m_dV[2], 1.5);
    CKParamOval2RAX oval(2);
    EXPECT_GE(oval.m_pList->ckGetMaxCn(), 2);
    EXPECT_EQ(CKParamOval2RAX().m_pList, nullptr);
}

// ---- scratch-file failures ----

struct FailingDrawing : Drawing {
    explicit FailingDrawing(int n) : Drawing(n) {
        auto f = std::make_unique<FailingFile>();
        file = f.get();
        db.thisCmdTree()->_ckSetFileForTests(std::move(f));
    }
    FailingFile* file;
};

TEST(UndoRecords, FailedBeginLetsNoEditHappen) {
    FailingDrawing d(6);
    ASSERT_EQ(d.grp->ckCmdInc(line(9, 0, 10, 1), 1, 0), 1);
    const GroupState before = d.state();
    d.file->writeBudget = 0;
    CKIntAr list = vectorList({1, 3});
    EXPECT_EQ(d.grp->ckCmdDel(&list, 0, nullptr, 0), 0);
    std::vector<CZlEnt*> pieces = {line(0, 0, 0.5, 0.5), line(0.5, 0.5, 1, 1)};
    EXPECT_EQ(d.grp->ckCmdSplit(0, 2, pieces.data(), 0), 0);
    CZlEnt* e = line(30, 0, 31, 1);
    EXPECT_EQ(d.grp->ckCmdInsert(0, 1, &e, 0, nullptr, 0, nullptr), 0);
    e->ckDel();
    EXPECT_EQ(d.state(), before);
    // The history before stays usable.
    d.file->writeBudget = -1;
    EXPECT_EQ(d.db.ckGetCmdCn(), 1);
    EXPECT_EQ(d.undo(), 1);
    EXPECT_EQ(d.grp->ckGetEntCn(), 6);
}

TEST(UndoRecords, WriteFailuresForgetTheHistoryAndKeepTheDrawing) {
    // An add whose record cannot be completed keeps the entity and forgets the history that
    // no longer matches the drawing.
    {
        FailingDrawing d(3);
        ASSERT_EQ(d.grp->ckCmdInc(line(9, 0, 10, 1), 1, 0), 1);
        d.file->writeBudget = 0;
        d.grp->ckCmdInc(line(11, 0, 12, 1), 1, 0);
        EXPECT_EQ(d.grp->ckGetEntCn(), 5);
        EXPECT_EQ(d.db.ckIsUndoAble(), 0);
        EXPECT_EQ(d.db.ckGetCmdCn(), 0);
        EXPECT_EQ(consistencyFault(d.grp), "");
    }
    // An undo that cannot keep what it removes for redo removes nothing.
    {
        FailingDrawing d(3);
        std::vector<CZlEnt*> two = {line(9, 0, 10, 1), line(11, 0, 12, 1)};
        ASSERT_EQ(d.grp->ckCmdInc(two, 1, 0, 0, 0), 1);
        const GroupState before = d.state();
        d.file->writeBudget = 20;
        USHORT type;
        EXPECT_EQ(d.db.ckOnEditUndo(type), 0);
        EXPECT_EQ(d.state(), before);
        EXPECT_EQ(d.db.ckIsUndoAble(), 0);
        EXPECT_EQ(d.db.ckIsRedoAble(), 0);
    }
    // A delete undone while the file cannot be read keeps the drawing as it is.
    {
        FailingDrawing d(5);
        CKIntAr list = vectorList({0, 4});
        ASSERT_EQ(d.grp->ckCmdDel(&list, 0, nullptr, 0), 1);
        const GroupState before = d.state();
        d.file->failReads = true;
        USHORT type;
        EXPECT_EQ(d.db.ckOnEditUndo(type), 0);
        EXPECT_EQ(d.state(), before);
        EXPECT_EQ(d.db.ckIsUndoAble(), 0);
    }
}

TEST(UndoRecords, DamagedRecordsFailBeforeAnythingChanges) {
    // Records whose stored indexes no longer fit the group (a scratch file changed under the
    // tree) are refused and the history forgotten.
    Drawing d(6);
    CKIntAr list = vectorList({1, 4});
    ASSERT_EQ(d.grp->ckCmdDel(&list, 0, nullptr, 0), 1);
    plat::CFile* f = d.db.thisCmdTree()->thisFile();
    // n becomes 1000: more indexes than the record holds.
    f->Seek(0, plat::CFile::begin);
    const BYTE big[4] = {0xE8, 0x03, 0, 0};
    f->Write(big, 4);
    const GroupState before = d.state();
    USHORT type;
    EXPECT_EQ(d.db.ckOnEditUndo(type), 0);
    EXPECT_EQ(d.state(), before);
    EXPECT_EQ(consistencyFault(d.grp), "");
}

} // namespace
