#pragma once
// Undo records of the structural changes of the edited group: entities appended (1, 82),
// inserted (2, 3), deleted (21) and split (24), the heads of clip steps (25, 26) and the
// cut and paste codes that no edit records (22, 23).
//
// Scratch layouts (i32, u8; E = u8 type code and the entity's revision-20 record):
// - 1, 82 (at end): i32 first, i32 last. Redo data: the removed entities as E.
// - 2, 3: i32 index, i32 count, i32 deselected entity + 1 (0: none). Redo data: count x E.
// - 21: i32 n, i32 m, n x i32 indexes, m x i32 chain firsts, m x i32 chain lasts (m > 0),
//   n x E, i32 k, i32 l, k x i32 run starts, k x i32 run lengths (k > 0), l x i32 popped-in
//   members (l > 0), then per chain and dimension u8 join mark and u8 sw1.
// - 24: i32 index, i32 n, E (the split entity), n x E (the pieces).
// A stored index that does not fit the group fails the replay (the history is forgotten)
// before anything changes.

#include "db/edit/undo/cmd.h"

#include <cstdint>

class CKIntAr;
class CZlEnt;

// Data of the delete record: the ascending indexes and the chains the delete touches (the
// two lists null or of one length).
struct CKCmdDelParam {
    CKIntAr* list = nullptr;
    CKIntAr* termFirst = nullptr;
    CKIntAr* termLast = nullptr;
};

// Data of the insert records: index, count, deselected entity + 1 (0: none).
struct CKCmdInsertParam {
    int32_t index = 0;
    int32_t count = 0;
    int32_t desel = 0;
};

// Data of the split record: the index, the piece count and the pieces (not yet in the group).
struct CKCmdSplitParam {
    int32_t index = 0;
    int32_t count = 0;
    CZlEnt* const* pieces = nullptr;
};

class CKCmdInc : public CKCmd {
public:
    explicit CKCmdInc(CKCmdTree* tree) : CKCmd(tree) {}
    CKCmdInc(const CKCmdInc&) = default;
    CKCmdInc& operator=(const CKCmdInc&) = default;
    USHORT ckType() override { return 1; }
    // first = the entity count; writes nothing.
    int ckOnOpeBegin(void* data) override;
    // last = count - 1; writes both; 0 (no knot) when nothing was added.
    int ckOnOpeEnd(void* data) override;
    // Removes the entities appended since begin.
    void ckOnOpeAbort(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;

    int32_t m_iFirst = 0;
    int32_t m_iLast = -1;
};

class CKCmdIncCLine : public CKCmdInc {
public:
    using CKCmdInc::CKCmdInc;
    USHORT ckType() override { return 82; }
};

class CKCmdInsert : public CKCmd {
public:
    using CKCmd::CKCmd;
    USHORT ckType() override { return 2; }
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;
};

class CKCmdInteruptIns : public CKCmdInsert {
public:
    using CKCmdInsert::CKCmdInsert;
    USHORT ckType() override { return 3; }
};

class CKCmdDel : public CKCmd {
public:
    using CKCmd::CKCmd;
    USHORT ckType() override { return 21; }
    // 0 for an empty list or an entity that cannot be written.
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;
};

class CKCmdSplit : public CKCmd {
public:
    using CKCmd::CKCmd;
    USHORT ckType() override { return 24; }
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;
};

// Recorded by nothing; their replay fails, so a history holding one is forgotten there.
class CKCmdCut : public CKCmd {
public:
    using CKCmd::CKCmd;
    USHORT ckType() override { return 22; }
    int ckUndo(CKCmdKnot&) override { return 0; }
    int ckRedo(CKCmdKnot&) override { return 0; }
};

class CKCmdPaste : public CKCmdCut {
public:
    using CKCmdCut::CKCmdCut;
    USHORT ckType() override { return 23; }
};

// Heads of the clip steps: the child split records do the work.
class CKCmdClipLoop : public CKCmdParent {
public:
    explicit CKCmdClipLoop(CKCmdTree* tree) : CKCmdParent(tree, 25) {}
};

class CKCmdClipFree : public CKCmdParent {
public:
    explicit CKCmdClipFree(CKCmdTree* tree) : CKCmdParent(tree, 26) {}
};
