// The undo tree: steps of a head and children replayed whole, the scratch file used as a
// stack, aborted and failed steps, the factory's codes, group paths of block editing, repaint
// regions and offsets beyond 4 GiB.

#include "db/edit/undo/cmd.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_struct.h"
#include "db/special/block.h"
#include "tests/db/undo_support.h"

#include <gtest/gtest.h>

#include <climits>

using namespace tvtest;

namespace {

// One step that adds a line (code 1, as a child with child set).
int addLine(CZlBase& db, double x, int child = 0) {
    return db.thisEntGrp()->ckCmdInc(line(x, 0, x + 1, 1), 1, child);
}

CKCmdTree& treeOf(CZlBase& db) { return *db.thisCmdTree(); }

TEST(UndoTree, StepOfParentAndChildrenReplaysWhole) {
    CZlBase db(1);
    ASSERT_TRUE(treeOf(db).ckIsFileReady());
    addLine(db, 0);
    ASSERT_EQ(db.thisEntGrp()->ckCmdParent(27), 1);
    for (int i = 1; i <= 3; ++i) ASSERT_EQ(addLine(db, 10 * i, 1), 1);
    const GroupState full = stateOf(db.thisEntGrp());
    EXPECT_EQ(db.ckGetCmdCn(), 5);
    // The parent writes nothing: it starts where its first child does.
    EXPECT_EQ(treeOf(db).ckGetKnot(1).ckGetRecordOffset(), treeOf(db).ckGetKnot(2).ckGetRecordOffset());

    USHORT type = 0;
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(type, 27);
    EXPECT_EQ(db.ckGetEntCn(), 1);
    EXPECT_EQ(db.ckGetCmdCn(), 1);
    ASSERT_EQ(db.ckOnEditRedo(type), 1);
    EXPECT_EQ(type, 27);
    EXPECT_EQ(stateOf(db.thisEntGrp()), full); // identifiers included
    EXPECT_EQ(db.ckIsRedoAble(), 0);
    EXPECT_EQ(consistencyFault(db.thisEntGrp()), "");
}

TEST(UndoTree, ScratchFileIsAStack) {
    CZlBase db(1);
    CKCmdTree& t = treeOf(db);
    for (int i = 0; i < 3; ++i) addLine(db, i);
    const int64_t offset1 = t.ckGetKnot(1).ckGetRecordOffset();
    USHORT type;
    // Undo, redo, undo of one step puts its redo data at the same place both times.
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    const int64_t redo = t.ckGetKnot(2).ckGetRedoOffset();
    EXPECT_EQ(redo, t.ckGetKnot(2).ckGetRecordOffset() + 8);
    ASSERT_EQ(db.ckOnEditRedo(type), 1);
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(t.ckGetKnot(2).ckGetRedoOffset(), redo);
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(t.ckGetRedoCn(), 2);
    const int64_t length = t.ckGetFileLength();
    // A new step after two undos: nothing to redo, and it takes the place of the older undone
    // knot; the file keeps its length.
    addLine(db, 50);
    EXPECT_EQ(db.ckIsRedoAble(), 0);
    EXPECT_EQ(t.ckGetKnot(1).ckGetRecordOffset(), offset1);
    EXPECT_EQ(t.ckGetWriteOffset(), offset1 + 8);
    EXPECT_EQ(t.ckGetFileLength(), length);
    EXPECT_EQ(db.ckGetCmdCn(), 2);
}

TEST(UndoTree, AbortChangesNothingAndNeverLeavesStaleRedo) {
    CZlBase db(1);
    CKCmdTree& t = treeOf(db);
    CZlEntGrp* grp = db.thisEntGrp();
    for (int i = 0; i < 3; ++i) addLine(db, i);
    USHORT type;
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    const GroupState before = stateOf(grp);
    const int64_t write = t.ckGetWriteOffset(), end = t.ckGetEndOffset();

    // An add aborted after two entities were appended removes them; the record wrote
    // nothing, so the undone step can still be redone.
    ASSERT_EQ(db.ckOnCmdBegin(1, 0, nullptr), 1);
    grp->ckInc(line(5, 5, 6, 6), 1, 0, nullptr);
    grp->ckInc(line(7, 7, 8, 8), 1, 0, nullptr);
    db.ckOnCmdEnd(0, nullptr);
    EXPECT_EQ(stateOf(grp), before);
    EXPECT_EQ(db.ckGetCmdCn(), 2);
    EXPECT_EQ(t.ckGetRedoCn(), 1);
    EXPECT_EQ(t.ckGetWriteOffset(), write);
    EXPECT_EQ(t.ckGetEndOffset(), end);
    ASSERT_EQ(db.ckIsRedoAble(), 1);

    // A delete record written over the undone knot and then abandoned: that knot's data is
    // gone, so it is no longer offered for redo.
    CKIntAr list;
    list.kCopy(1, std::vector<int>{0}.data());
    CKCmdDelParam param{&list, nullptr, nullptr};
    ASSERT_EQ(db.ckOnCmdBegin(21, 0, &param), 1);
    db.ckOnCmdEnd(0, &param);
    EXPECT_EQ(db.ckIsRedoAble(), 0);
    EXPECT_EQ(db.ckOnEditRedo(type), 0);
    EXPECT_EQ(stateOf(grp), before);
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(db.ckGetEntCn(), 1);
    // An end that closes no step just begun touches nothing (the last add stays).
    addLine(db, 60);
    db.ckOnCmdEnd(0, nullptr);
    EXPECT_EQ(db.ckGetEntCn(), 2);
    EXPECT_EQ(db.ckGetCmdCn(), 2);
}

// A keeper over an attempt: a record written over the undone knots and abandoned, or a step
// committed and taken back at once, leaves the earlier undone steps to redo; a step that stays
// committed drops them as always.
TEST(UndoTree, KeeperPutsBackWhatAnAttemptWroteOver) {
    CZlBase db(1);
    CKCmdTree& t = treeOf(db);
    CZlEntGrp* grp = db.thisEntGrp();
    for (int i = 0; i < 3; ++i) addLine(db, i);
    const GroupState full = stateOf(grp);
    USHORT type;
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    const GroupState one = stateOf(grp);
    CKIntAr list;
    list.kCopy(1, std::vector<int>{0}.data());
    CKCmdDelParam param{&list, nullptr, nullptr};
    {
        CKRedoKeeper keep(&t);
        ASSERT_EQ(db.ckOnCmdBegin(21, 0, &param), 1);
        db.ckOnCmdEnd(0, &param);
        EXPECT_EQ(db.ckIsRedoAble(), 0); // written over
    }
    EXPECT_EQ(stateOf(grp), one);
    EXPECT_EQ(t.ckGetRedoCn(), 2);

    // A parent and a child committed, then taken back: the attempt's knots give way to the
    // earlier ones.
    {
        const CKCmdSavepoint saved = t.ckSavepoint();
        ASSERT_TRUE(saved.valid);
        ASSERT_EQ(grp->ckCmdParent(107), 1);
        ASSERT_EQ(addLine(db, 40, 1), 1);
        ASSERT_EQ(db.ckOnEditUndo(type), 1);
        EXPECT_EQ(type, 107);
        EXPECT_EQ(t.ckRestoreRedo(saved), 1);
    }
    EXPECT_EQ(stateOf(grp), one);
    ASSERT_EQ(db.ckOnEditRedo(type), 1);
    ASSERT_EQ(db.ckOnEditRedo(type), 1);
    EXPECT_EQ(stateOf(grp), full);
    EXPECT_EQ(consistencyFault(grp), "");

    // A committed step inside a keeper: nothing to redo afterwards.
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    {
        CKRedoKeeper keep(&t);
        addLine(db, 70);
    }
    EXPECT_EQ(db.ckIsRedoAble(), 0);
    EXPECT_EQ(db.ckGetEntCn(), 3);
}

TEST(UndoTree, KnotArrayGrowsBeyondItsReserve) {
    CZlBase db(1);
    for (int i = 0; i < 1100; ++i) ASSERT_EQ(addLine(db, i), 1);
    EXPECT_EQ(db.ckGetCmdCn(), 1100);
    USHORT type;
    for (int i = 0; i < 1100; ++i) ASSERT_EQ(db.ckOnEditUndo(type), 1) << i;
    EXPECT_EQ(db.ckGetEntCn(), 0);
    EXPECT_EQ(db.ckOnEditUndo(type), 0);
    for (int i = 0; i < 1100; ++i) ASSERT_EQ(db.ckOnEditRedo(type), 1) << i;
    EXPECT_EQ(db.ckGetEntCn(), 1100);
}

TEST(UndoTree, FactoryCodes) {
    CZlBase db(1);
    CKCmdTree& t = treeOf(db);
    // No record: nothing begins.
    for (USHORT code : {0, 93, 104, 111, 65535}) EXPECT_EQ(db.ckOnCmdBegin(code, 0, nullptr), 0) << code;
    EXPECT_EQ(_ckRegisterCmdMaker(93, _ckMakeCmdOf<CKCmdCut>), false);
    EXPECT_EQ(_ckRegisterCmdMaker(21, _ckMakeCmdOf<CKCmdCut>), false); // already held

    // Parent and marker codes: empty steps whose replay succeeds and reports them.
    for (USHORT code : {27, 73, 74, 75, 76, 77, 83, 84, 101, 107, 108, 25, 26, 32, 33, 37}) {
        addLine(db, 0);
        const int64_t at = t.ckGetWriteOffset();
        ASSERT_EQ(db.thisEntGrp()->ckCmdParent(code), 1) << code;
        EXPECT_EQ(t.ckGetWriteOffset(), at) << code;
        USHORT type = 0;
        ASSERT_EQ(db.ckOnEditUndo(type), 1);
        EXPECT_EQ(type, code);
        CKDReg2D r;
        EXPECT_EQ(db.ckGetUndoRedoReg(r), 0) << code;
        ASSERT_EQ(db.ckOnEditRedo(type), 1);
        EXPECT_EQ(type, code);
    }
    // Codes that record but never replay: undoing one forgets the whole history.
    for (USHORT code : {22, 23, 41, 42, 44, 45, 46}) {
        addLine(db, 0);
        ASSERT_EQ(db.ckOnCmdBegin(code, 0, nullptr), 1) << code;
        db.ckOnCmdEnd(1, nullptr);
        ASSERT_EQ(db.ckIsUndoAble(), 1);
        USHORT type;
        const int entities = db.ckGetEntCn();
        EXPECT_EQ(db.ckOnEditUndo(type), 0) << code;
        EXPECT_EQ(db.ckIsUndoAble(), 0);
        EXPECT_EQ(db.ckIsRedoAble(), 0);
        EXPECT_EQ(db.ckGetEntCn(), entities);
    }
}

TEST(UndoTree, MarkerHeadReportsItsCodeWhileChildrenWork) {
    CZlBase db(1);
    CZlEntGrp* grp = db.thisEntGrp();
    addLine(db, 0);
    ASSERT_EQ(grp->ckCmdParent(25), 1);
    std::vector<CZlEnt*> pieces = {line(0, 0, 0.5, 0.5), line(0.5, 0.5, 1, 1)};
    ASSERT_EQ(grp->ckCmdSplit(0, 2, pieces.data(), 1), 1);
    EXPECT_EQ(db.ckGetEntCn(), 2);
    USHORT type;
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(type, 25);
    EXPECT_EQ(db.ckGetEntCn(), 1);
    EXPECT_EQ(db.ckGetCmdCn(), 1);
}

TEST(UndoTree, FailedRedoForgetsHistoryAndKeepsTheFile) {
    CZlBase db(1);
    auto file = std::make_unique<FailingFile>();
    FailingFile* raw = file.get();
    treeOf(db)._ckSetFileForTests(std::move(file));
    for (int i = 0; i < 3; ++i) addLine(db, i);
    USHORT type;
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    const int64_t length = treeOf(db).ckGetFileLength();
    raw->failReads = true;
    EXPECT_EQ(db.ckOnEditRedo(type), 0);
    EXPECT_EQ(db.ckIsUndoAble(), 0);
    EXPECT_EQ(db.ckIsRedoAble(), 0);
    EXPECT_EQ(treeOf(db).ckGetFileLength(), length);
    EXPECT_EQ(db.ckGetEntCn(), 2);
    // The tree records again from the start of the file.
    raw->failReads = false;
    addLine(db, 9);
    EXPECT_EQ(treeOf(db).ckGetKnot(0).ckGetRecordOffset(), 0);
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(db.ckGetEntCn(), 2);
}

TEST(UndoTree, StepsOfEnclosingGroupsWaitWhileABlockIsEdited) {
    CZlBase db(1);
    CZlEntGrp* root = db.thisEntGrpRoot();
    addLine(db, 0);
    auto* b = new CZlBlock(root);
    b->thisGrp()->ckInc(line(0, 0, 1, 1), 1, 0, nullptr);
    ASSERT_EQ(root->ckCmdInc(b, 1, 0), 1);
    b->ckSelOn();
    root->ckReBuildGrpCnAr(1);
    ASSERT_EQ(db.coOnBlockEdit(), 1);
    // The step that made the block lies in the root, which encloses the edited group.
    EXPECT_EQ(db.ckIsUndoAble(), 0);
    USHORT type;
    EXPECT_EQ(db.ckOnEditUndo(type), 0);
    EXPECT_EQ(root->ckGetEntCn(), 2);
    // A step recorded inside the block replays there, even from the root, and asks for a
    // repaint of everything.
    ASSERT_EQ(addLine(db, 5), 1);
    EXPECT_EQ(b->thisGrp()->ckGetEntCn(), 2);
    db.coOnBlockEditEnd();
    ASSERT_EQ(db.ckIsUndoAble(), 1);
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(b->thisGrp()->ckGetEntCn(), 1);
    EXPECT_EQ(db.thisEntGrp(), root);
    CKDReg2D r;
    EXPECT_EQ(db.ckGetUndoRedoReg(r), 2);
    ASSERT_EQ(db.ckOnEditRedo(type), 1);
    EXPECT_EQ(b->thisGrp()->ckGetEntCn(), 2);
}

TEST(UndoTree, RepaintRegionOfAReplay) {
    CZlBase db(1);
    addLine(db, 3);
    USHORT type;
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    CKDReg2D r;
    ASSERT_EQ(db.ckGetUndoRedoReg(r), 1);
    EXPECT_EQ(r.vmin.x, 3);
    EXPECT_EQ(r.vmax.x, 4);
    EXPECT_EQ(r.vmax.y, 1);
    EXPECT_EQ(db.ckGetUndoRedoReg(r), 0); // asked once
}

// ---- offsets beyond 4 GiB ----

// A record that leaves a gap of 3 GiB before the value it keeps (code 98 is free in this
// test program) and reads the value back on replay.
std::vector<int> g_farValues;

class FarRecord : public CKCmd {
public:
    using CKCmd::CKCmd;
    USHORT ckType() override { return 98; }
    int ckOnOpeBegin(void* data) override {
        try {
            m_pFile->Seek(int64_t(3) << 30, plat::CFile::current);
            zlundo::writeI32(m_pFile, *static_cast<int*>(data));
        } catch (const plat::CException&) {
            return _ckFileError();
        }
        return 1;
    }
    int ckUndo(CKCmdKnot& knot) override { return readBack(knot); }
    int ckRedo(CKCmdKnot& knot) override { return readBack(knot); }

private:
    int readBack(CKCmdKnot& knot) {
        try {
            _ckSeekRecord(knot);
            m_pFile->Seek(int64_t(3) << 30, plat::CFile::current);
            g_farValues.push_back(zlundo::readI32(m_pFile));
        } catch (const plat::CException&) {
            return _ckFileError();
        }
        _ckSetChxRegCn(0);
        if (!knot.ckIsUndone()) _ckNoRedoData(knot);
        return 1;
    }
};

TEST(UndoTree, OffsetsBeyondFourGiB) {
    // Code 98 stands for the far record during the test.
    struct Swap {
        CKCmdMaker old = _ckSwapCmdMakerForTests(98, _ckMakeCmdOf<FarRecord>);
        ~Swap() { _ckSwapCmdMakerForTests(98, old); }
    } swap;
    CZlBase db(1);
    treeOf(db)._ckSetFileForTests(std::make_unique<SparseFile>());
    for (int v : {11, 22, 33}) {
        ASSERT_EQ(db.ckOnCmdBegin(98, 0, &v), 1);
        db.ckOnCmdEnd(1, &v);
    }
    EXPECT_GT(treeOf(db).ckGetKnot(2).ckGetRecordOffset(), int64_t(UINT32_MAX));
    EXPECT_GT(treeOf(db).ckGetWriteOffset(), int64_t(9) << 30);
    g_farValues.clear();
    USHORT type;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(db.ckOnEditUndo(type), 1);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(db.ckOnEditRedo(type), 1);
    EXPECT_EQ(g_farValues, (std::vector<int>{33, 22, 11, 11, 22, 33}));
}

} // namespace
