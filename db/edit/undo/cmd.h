#pragma once
// The undo record base: one object per recorded change or replayed knot, created by the undo
// tree through the factory below. A record keeps almost nothing in memory; what it needs lies
// in the drawing's undo scratch file, where the tree has positioned it.
//
// Scratch-file conventions of every record:
// - ckOnOpeBegin writes the record sequentially from the file's position (the tree's write
//   offset); a record whose state is only known after the change writes in ckOnOpeEnd.
// - Numbers little-endian without gaps: i32 counts and indexes, f64, points as two f64,
//   single bytes for switches. Index lists: i32 count, then the i32 indexes.
// - Whole entities: u8 type code and the entity's revision-20 record (CZlEnt::ckSaveZil,
//   CZlEntGrp::ckWriteZilEnts), read back with CZlEnt::s_ckLoadZil.
// - ckUndo and ckRedo first seek to the knot's record offset (_ckSeekRecord) and read the
//   record back in write order.
// - Redo data (what an undo destroys and a redo must make again) is written at the tree's end
//   offset during ckUndo (_ckBeginRedoData ... _ckEndRedoData); a record without redo data
//   still calls _ckNoRedoData. ckRedo finds its redo data at knot.ckGetRedoOffset().
// - During replay the record reports what it changed: _ckSetChxRegCn(0, 1 or 2) and the
//   regions _ckChxReg(0) and _ckChxReg(1) (count 1: one union; count 2: before and after).
// - Every read and write of the scratch file runs inside a handler of the file exception;
//   a failure makes the operation return 0 (report it with _ckFileError()). The readers in
//   db/edit/undo/cmd_io.h throw on short reads, so one handler per operation suffices.
// - Records change the database only through the group's plain operations, never through
//   the recording ckCmd edits.

#include "platform/win_types.h"

#include <cstdint>
#include <initializer_list>

namespace plat {
class CFile;
}
class CKCmdKnot;
class CKCmdTree;
class CKDReg2D;
class CZlBase;
class CZlEntGrp;

class CKCmd {
public:
    // Fields unset (null).
    CKCmd() = default;
    // Stores the tree, its drawing and its scratch file.
    explicit CKCmd(CKCmdTree* tree);
    CKCmd(const CKCmd&) = default;
    CKCmd& operator=(const CKCmd&) = default;
    virtual ~CKCmd();

    // The type code under which the factory makes this class.
    virtual USHORT ckType() = 0;
    // Records the state before the change; the base writes nothing and returns 1.
    virtual int ckOnOpeBegin(void* data);
    // The change is committed; the base returns 1.
    virtual int ckOnOpeEnd(void* data);
    // The change is abandoned; the base does nothing.
    virtual void ckOnOpeAbort(void* data);
    // Reverses and re-applies the change of a committed knot; non-zero on success.
    virtual int ckUndo(CKCmdKnot& knot) = 0;
    virtual int ckRedo(CKCmdKnot& knot) = 0;

    // The drawing's currently edited group (during replay the tree has made the knot's group
    // current); null without drawing.
    CZlEntGrp* thisEntGrp() const;
    CKCmdTree* thisTree() const { return m_pTree; }
    CZlBase* thisBase() const { return m_pBase; }
    plat::CFile* thisFile() const { return m_pFile; }

protected:
    // Seeks the scratch file to the knot's record offset.
    void _ckSeekRecord(const CKCmdKnot& knot);
    // Seeks to the tree's end offset and returns it: redo data starts there.
    int64_t _ckBeginRedoData();
    // The redo data written since _ckBeginRedoData(start) is in place: flushed to the file
    // (raising the file exception when that fails), the knot's redo-data offset becomes start
    // and the tree's end offset the file's position.
    void _ckEndRedoData(CKCmdKnot& knot, int64_t start);
    // No redo data: the knot's redo-data offset becomes the tree's end offset.
    void _ckNoRedoData(CKCmdKnot& knot);
    // Writes out what the scratch file still buffers (throws the file exception on failure).
    // Records call it before a destructive change that relies on what they wrote.
    void _ckFlush();
    // The tree's change-region count (0, 1 or 2) and regions 0 and 1.
    void _ckSetChxRegCn(int count);
    CKDReg2D& _ckChxReg(int i);
    // Notes a scratch-file failure with the tree and returns 0.
    int _ckFileError();

    CKCmdTree* m_pTree = nullptr;
    CZlBase* m_pBase = nullptr;
    plat::CFile* m_pFile = nullptr;
};

// The record of a parent code: writes nothing, replays as nothing; it heads a step whose
// child knots do the work. Marker records behave the same under their own codes.
class CKCmdParent : public CKCmd {
public:
    CKCmdParent(CKCmdTree* tree, USHORT type) : CKCmd(tree), m_wType(type) {}
    USHORT ckType() override { return m_wType; }
    // Change-region count 0, redo-data offset the end offset; 1.
    int ckUndo(CKCmdKnot& knot) override;
    // Change-region count 0; 1.
    int ckRedo(CKCmdKnot& knot) override;

private:
    USHORT m_wType;
};

// ---- factory ----
// Makes the record of one type code for the tree; null when it makes none.
using CKCmdMaker = CKCmd* (*)(CKCmdTree* tree, USHORT type);
// The maker for a record class constructed from the tree.
template <class T>
CKCmd* _ckMakeCmdOf(CKCmdTree* tree, USHORT) {
    return new T(tree);
}
// Registers the maker of the type codes 1 to 110 given; families of records outside the
// factory's own file register through a static CKCmdRegistrar in their source file. Codes
// that make no record (0, 93, 104, above 110) are refused. False when a code is refused or
// another maker already holds it (that maker stays).
bool _ckRegisterCmdMaker(USHORT type, CKCmdMaker make);
// Tests only: puts make (null: none) in place of the maker registered for the code and
// returns the one it replaces.
CKCmdMaker _ckSwapCmdMakerForTests(USHORT type, CKCmdMaker make);
struct CKCmdRegistrar {
    CKCmdRegistrar(std::initializer_list<USHORT> types, CKCmdMaker make);
};
// A new record for the code (owned by the caller); null for a code without record class.
CKCmd* _ckNewCmd(CKCmdTree* tree, USHORT type);
