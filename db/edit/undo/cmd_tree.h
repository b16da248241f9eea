#pragma once
// The undo tree of one drawing: opens and closes the recording of a step, keeps one knot per
// committed record, keeps the records' data in a scratch file on disk and replays records
// backwards (undo) and forwards (redo). A knot holds a file offset, a type code, two flags and
// the group path in which it was recorded; everything else lies in the scratch file, which is
// used as a stack: committed records from offset 0 in knot order, then the undone records,
// then the redo data of the undone knots in the order they were undone. A new record goes to
// the write offset; committing it makes everything above unreachable. The file is never
// shrunk and is removed with the tree. Offsets are 64-bit: the history is bounded by disk only.

#include "db/core/int_array.h"
#include "db/geom/karray.h"
#include "db/geom/reg2d.h"
#include "platform/win_types.h"

#include <QString>

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {
class CFile;
}
class CKCmd;
class CZlBase;
class CZlEntGrp;

// One committed record.
class CKCmdKnot {
public:
    // Flag bits.
    enum : USHORT { F_CHILD = 0x0001, F_UNDONE = 0x0008 };

    CKCmdKnot() = default;
    CKCmdKnot(const CKUIntArray& path, int64_t recordOffset, USHORT type, USHORT flags);

    // Bit 0: the knot continues the step of the knot before it.
    int ckIsChildCmd() const { return (m_wFlag & F_CHILD) ? 1 : 0; }
    int ckIsUndone() const { return (m_wFlag & F_UNDONE) ? 1 : 0; }
    // Marks the knot undone with the offset of its redo data.
    void ckSetUndo(int64_t redoOffset);
    // Clears the undone mark.
    void ckSetRedo() { m_wFlag &= USHORT(~F_UNDONE); }

    int64_t ckGetRecordOffset() const { return m_iOffset; }
    int64_t ckGetRedoOffset() const { return m_iRedoOffset; }
    USHORT ckGetType() const { return m_wType; }
    USHORT ckGetFlag() const { return m_wFlag; }
    const CKUIntArray& theGrpIAr() const { return m_grpIAr; }

private:
    int64_t m_iOffset = 0;     // where the record's data begins
    int64_t m_iRedoOffset = 0; // where its redo data begins (valid while undone)
    USHORT m_wType = 0;
    USHORT m_wFlag = 0;
    CKUIntArray m_grpIAr;      // group-edit path at recording time (empty: the root)
};

// The knots; grows in steps, never shrinks.
class CKCmdKnotAr : public TKArray<CKCmdKnot> {
public:
    // When count exceeds the size, room for count knots with the growth step (the size is
    // kept); returns the previous size.
    int SetMaxSize(int count, int grow) { return setMaxSize(count, grow); }
};

// Switches group editing to a path or a group for the life of the object, and back.
// (Declared in db/core/grp_path.h; defined in db/edit/undo/cmd_tree.cpp.)

// What redo needs at one moment: the undone knots and their records with the redo data. A
// step that is abandoned (or taken back at once) writes over them; the tree puts them back
// from here (CKCmdTree::ckRestoreRedo).
struct CKCmdSavepoint {
    bool valid = false;
    // A keeper's savepoint is taken at the first step begun under it.
    bool taken = false;
    int pos = 0;
    int redoCn = 0;
    int64_t write = 0;
    int64_t end = 0;
    std::vector<CKCmdKnot> knots;
    QByteArray bytes;
};

class CKCmdTree {
public:
    // Makes the scratch file (an exclusive new name of the temporary folder) and opens it;
    // ckInit(null, 1024, 0). Without a scratch file the tree records nothing
    // (ckIsFileReady() is false).
    CKCmdTree();
    // Deletes the current record, closes and removes the scratch file.
    ~CKCmdTree();
    CKCmdTree(const CKCmdTree&) = delete;
    CKCmdTree& operator=(const CKCmdTree&) = delete;

    // Empties the history and stores the drawing; reserves room for reserve knots grown in
    // steps of grow. 1.
    int ckInit(CZlBase* base, int grow, int reserve);
    // Whether the scratch file is open. Without it no step can be recorded.
    int ckIsFileReady() const;
    // The scratch file's full name (empty when none could be made).
    const QString& ckGetFileName() const { return m_strFile; }

    // Opens a step with the record of the type code; child non-zero continues the step of
    // the knot before. Non-zero when recording started (the change may be made then).
    int ckOnCmdBegin(USHORT type, int child, void* data);
    // Closes the step: commits it (ok non-zero) or abandons it.
    void ckOnCmdEnd(int ok, void* data);
    // Undoes one step (its child knots newest first, then its head); type receives the head's
    // code. Collect gathers the repaint region. 0 on failure (the history is then forgotten)
    // or when nothing can be undone.
    int ckUndo(USHORT& type, int collect);
    // Redoes one step; type receives its first knot's code. 0 on failure (history forgotten)
    // or when nothing can be redone.
    int ckRedo(USHORT& type, int collect);
    // Whether a step can be undone or redone now, given the drawing's current group edit.
    int ckIsUndoAble() const;
    int ckIsRedoAble() const;
    // What to repaint after the last undo or redo: 0 nothing, 1 the region (copied to out),
    // 2 everything. The first two forget the state.
    int _ckGetUpdateReg(CKDReg2D& out);
    // Number of knots that can be undone.
    int ckGetCmdCn() const { return m_iPos; }
    int ckGetRedoCn() const { return m_iRedoCn; }
    // Forgets every step that could be redone (a step taken back that must not come again).
    void ckDropRedo() {
        m_iRedoCn = 0;
        m_iEnd = m_iWrite;
    }

    // Most bytes of undone records a savepoint keeps (above it, nothing is kept).
    static constexpr int64_t kSavepointMax = int64_t(64) << 20;
    // The redo state now; not valid when nothing can be redone or it cannot be read.
    CKCmdSavepoint ckSavepoint();
    // Puts the redo state of sp back when no step was committed since (what can be redone now
    // is replaced); 1 when it came back. A failed write leaves nothing to redo.
    int ckRestoreRedo(const CKCmdSavepoint& sp);
    // The savepoint the next step begun fills first (null: none); the previous one.
    CKCmdSavepoint* ckSetKeepPoint(CKCmdSavepoint* sp) {
        CKCmdSavepoint* old = m_pKeep;
        m_pKeep = sp;
        return old;
    }

    CZlEntGrp* thisEntGrpRoot() const;
    CZlEntGrp* thisEntGrp() const;
    CZlBase* thisBase() const { return m_pBase; }
    plat::CFile* thisFile() const;
    // Seeks the scratch file to the knot's record offset.
    void _ckSetPos(const CKCmdKnot& knot);

    // ---- state the records use ----
    int64_t ckGetWriteOffset() const { return m_iWrite; }
    int64_t ckGetEndOffset() const { return m_iEnd; }
    void ckSetEndOffset(int64_t end) { m_iEnd = end; }
    // Change regions deposited by the record being replayed.
    int& theChxRegCn() { return m_nChxReg; }
    CKDReg2D& theChxReg(int i) { return m_chxReg[i & 1]; }
    // Notes that a scratch-file operation failed during the current begin, end or replay.
    void _ckOnFileError() { m_bFileError = 1; }
    // The knot at index i (i below the knots stored).
    const CKCmdKnot& ckGetKnot(int i) const { return m_knots.GetAt(i); }
    // Scratch-file length.
    int64_t ckGetFileLength() const;

    // Tests: the scratch file is replaced by file (its name stays; the history is emptied).
    void _ckSetFileForTests(std::unique_ptr<plat::CFile> file);

private:
    void _ckCreateCmd(USHORT type);
    void _ckDeleteCmd();
    int _ckIncKnot();
    void _ckReset();
    void _coInvalidateNest(CZlEntGrp* grp);
    void _ckUpdateViews();
    void _ckAfterChange();
    // Replays one knot (undo or redo) in its group; true on success.
    bool _ckReplayKnot(CKCmdKnot& knot, bool undo);
    // Writes the file's buffer out; false (and the failure noted) when that fails.
    bool _ckFlushFile();
    // A step that is not committed: when anything was written over the undone records that
    // redo still needs, they can no longer be redone.
    void _ckDropRedoIfOverwritten();

    QString m_strFile;
    std::unique_ptr<plat::CFile> m_pFile;
    USHORT m_wFlag = 0;        // bit 0: the step being recorded is a child
    USHORT m_wType = 0;        // type code of the step being recorded
    int64_t m_iWrite = 0;      // where the next record is written
    int64_t m_iEnd = 0;        // above all live data
    int m_iPos = 0;            // knots that can be undone; index of the next knot
    int m_iRedoCn = 0;         // knots above the position that can be redone
    CKCmdKnotAr m_knots;
    CKDReg2D m_chxReg[2]{CKDReg2D(0, 0, 0, 0), CKDReg2D(0, 0, 0, 0)};
    int m_nChxReg = 0;
    std::unique_ptr<CKCmd> m_pCmd; // current record
    CZlBase* m_pBase = nullptr;
    int m_iUpdate = 0;         // 0 nothing, 1 the region, 2 everything
    CKDReg2D m_regUpdate{0, 0, 0, 0};
    int m_bFileError = 0;      // a scratch-file failure since the last begin, end or replay
    int m_bRecording = 0;      // 1 after a successful begin, 2 after a failed one, 0 after the end
    CKCmdSavepoint* m_pKeep = nullptr; // filled by the first begin while a keeper runs
};

// An attempt at one step of several records (a parent and its children) in a drawing: when it
// fails, ckRollback takes back whatever of it was recorded and puts back what could be redone
// before, so that the drawing and its history stay as they were.
class CKStepAttempt {
public:
    explicit CKStepAttempt(CZlBase* base);
    void ckRollback();

private:
    CZlBase* m_pBase;
    CKCmdTree* m_pTree;
    int m_nBefore = 0;
    CKCmdSavepoint m_saved;
};

// Keeps what can be redone over an attempt at one step: when the attempt commits nothing and
// wrote over the undone records, they are put back as it ends.
// The savepoint is taken only when a step is begun, so an attempt that records nothing reads
// nothing.
class CKRedoKeeper {
public:
    explicit CKRedoKeeper(CKCmdTree* tree) : m_pTree(tree) {
        if (tree) m_pOuter = tree->ckSetKeepPoint(&m_sp);
    }
    ~CKRedoKeeper() {
        if (!m_pTree) return;
        m_pTree->ckSetKeepPoint(m_pOuter);
        if (!m_sp.valid || m_pTree->ckGetCmdCn() != m_sp.pos) return;
        if (m_pTree->ckGetRedoCn() != m_sp.redoCn || m_pTree->ckGetEndOffset() != m_sp.end) m_pTree->ckRestoreRedo(m_sp);
    }
    CKRedoKeeper(const CKRedoKeeper&) = delete;
    CKRedoKeeper& operator=(const CKRedoKeeper&) = delete;

private:
    CKCmdTree* m_pTree;
    CKCmdSavepoint* m_pOuter = nullptr;
    CKCmdSavepoint m_sp;
};
