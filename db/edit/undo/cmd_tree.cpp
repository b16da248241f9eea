/*
 * Keeps a linear undo history whose records lie in one scratch file. ckOnCmdBegin lets a new
 * command write its record at m_iWrite, the caller makes the change, and ckOnCmdEnd completes the
 * record and adds a knot for it. Knots below m_iPos can be undone and the next m_iRedoCn redone;
 * the bytes from m_iWrite to m_iEnd serve redo. ckUndo and ckRedo replay a step together with its
 * children, and a failed replay empties the history. Savepoints bring back the redo part after an
 * attempted step.
 */
#include "db/edit/undo/cmd_tree.h"
#include "db/edit/undo/undo_test_hook.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/grp_path.h"
#include "db/core/temp_folder.h"
#include "db/edit/undo/cmd.h"
#include "db/edit/undo/undo_file.h"

#include <QFile>

// ---------------------------------------------------------------- knots

CKCmdKnot::CKCmdKnot(const CKUIntArray& path, int64_t recordOffset, USHORT type, USHORT flags)
    : m_iOffset(recordOffset), m_iRedoOffset(0), m_wType(type), m_wFlag(flags), m_grpIAr(path) {}

// ckRedo sets m_iEnd back to this offset once the knot has been replayed.
void CKCmdKnot::ckSetUndo(int64_t redoOffset) {
    m_iRedoOffset = redoOffset;
    m_wFlag |= F_UNDONE;
}

// ---------------------------------------------------------------- group switch

_CGrpEdStack::_CGrpEdStack(CZlBase* base, const CKUIntArray& path) : m_pBase(base) {
    // m_pGrp stays null when no switch takes place, which tells the destructor to do nothing.
    // Group and path are read before the switch, since afterwards they would name the new group.
    if (!base || base->theGrpIAr() == path) return;
    CZlEntGrp* current = base->thisEntGrp();
    const CKUIntArray currentPath = base->theGrpIAr();
    if (!base->coChxGrpEd(path)) return;
    m_pGrp = current;
    m_path = currentPath;
}

// Here the group is given and its path is looked up from it, so the switch is made directly and
// has no failure result to test.
_CGrpEdStack::_CGrpEdStack(CZlBase* base, CZlEntGrp* grp) : m_pBase(base) {
    if (!base || !grp || grp == base->thisEntGrp()) return;
    CKUIntArray path;
    grp->_coFindGrpIAr(path);
    CZlEntGrp* current = base->thisEntGrp();
    const CKUIntArray currentPath = base->theGrpIAr();
    base->_coChxGrpEd(grp, path);
    m_pGrp = current;
    m_path = currentPath;
}

_CGrpEdStack::~_CGrpEdStack() {
    if (!m_pBase || !m_pGrp) return;
    // The remembered path is walked again: the replay may have changed the groups on the way.
    if (!m_pBase->coChxGrpEd(m_path)) m_pBase->coChxGrpEd2Root();
}

// ---------------------------------------------------------------- the tree

CKCmdTree::CKCmdTree() {
    // Without a usable file m_pFile stays null, and ckOnCmdBegin, ckUndo and ckRedo all return 0.
    m_strFile = _oMakeUndoFileName();
    if (!m_strFile.isEmpty()) {
        auto disk = std::make_unique<plat::CFile>();
        // The name was made exclusively as an empty file of this user; it is opened as it is.
        if (disk->Open(m_strFile, plat::CFile::modeReadWrite | plat::CFile::shareExclusive)) {
            m_pFile = std::make_unique<CKUndoFile>(std::move(disk));
        } else {
            QFile::remove(m_strFile);
            m_strFile.clear();
        }
    }
    ckInit(nullptr, 1024, 0);
}

CKCmdTree::~CKCmdTree() {
    // The command goes before the file it works on, and the file is closed before it is removed,
    // as Windows does not delete a file that is held open exclusively.
    m_pCmd.reset();
    if (m_pFile) m_pFile->Abort();
    m_pFile.reset();
    if (!m_strFile.isEmpty()) QFile::remove(m_strFile);
}

// The knot array is not emptied: with m_iPos and m_iRedoCn at 0 its old entries are out of reach,
// and _ckIncKnot overwrites them one by one.
int CKCmdTree::ckInit(CZlBase* base, int grow, int reserve) {
    m_wFlag = 0;
    m_wType = 0;
    m_iWrite = 0;
    m_iEnd = 0;
    m_iPos = 0;
    m_iRedoCn = 0;
    m_nChxReg = 0;
    m_iUpdate = 0;
    m_bFileError = 0;
    m_bRecording = 0;
    m_pCmd.reset();
    m_pBase = base;
    if (reserve > m_knots.GetSize()) m_knots.SetMaxSize(reserve, grow);
    return 1;
}

int CKCmdTree::ckIsFileReady() const { return m_pFile ? 1 : 0; }

plat::CFile* CKCmdTree::thisFile() const { return m_pFile.get(); }

int64_t CKCmdTree::ckGetFileLength() const { return m_pFile ? int64_t(m_pFile->GetLength()) : 0; }

CZlEntGrp* CKCmdTree::thisEntGrpRoot() const { return m_pBase ? m_pBase->thisEntGrpRoot() : nullptr; }

CZlEntGrp* CKCmdTree::thisEntGrp() const { return m_pBase ? m_pBase->thisEntGrp() : nullptr; }

void CKCmdTree::_ckSetPos(const CKCmdKnot& knot) {
    if (m_pFile) m_pFile->Seek(knot.ckGetRecordOffset(), plat::CFile::begin);
}

// The history is emptied along with the switch, because the offsets in the knots belong to the old
// file.
void CKCmdTree::_ckSetFileForTests(std::unique_ptr<plat::CFile> file) {
    m_pCmd.reset();
    if (m_pFile) m_pFile->Abort();
    m_pFile = file ? std::make_unique<CKUndoFile>(std::move(file)) : nullptr;
    ckInit(m_pBase, 1024, 0);
}

void CKCmdTree::_ckCreateCmd(USHORT type) {
    // Destroys the old command before the new one is constructed; the second reset alone would do
    // it the other way round.
    m_pCmd.reset();
    m_pCmd.reset(_ckNewCmd(this, type));
}

void CKCmdTree::_ckDeleteCmd() { m_pCmd.reset(); }

// Also returns false when an earlier error is still flagged, even if this flush succeeds.
bool CKCmdTree::_ckFlushFile() {
    try {
        m_pFile->Flush();
    } catch (const plat::CException&) {
        m_bFileError = 1;
    }
    return !m_bFileError;
}

void CKCmdTree::_ckDropRedoIfOverwritten() {
    if (m_iRedoCn <= 0 || !m_pFile) return;
    // Redo data begins at m_iWrite. With m_iWrite at 1000, a file position of 1000 means nothing
    // was written and redo survives; at 1040 its first 40 bytes are gone. After a file error the
    // position proves nothing, so redo is dropped.
    if (!m_bFileError && int64_t(m_pFile->GetPosition()) <= m_iWrite) return;
    m_iRedoCn = 0;
    m_iEnd = m_iWrite;
}

CKCmdSavepoint CKCmdTree::ckSavepoint() {
    CKCmdSavepoint sp;
    // The result stays invalid when there is no redo to save, a step is open or the bytes exceed
    // kSavepointMax; ckRestoreRedo then returns 0.
    if (!m_pFile || m_bRecording || m_iRedoCn <= 0 || m_iPos + m_iRedoCn > m_knots.GetSize()) return sp;
    const int64_t size = m_iEnd - m_iWrite;
    if (size < 0 || size > kSavepointMax) return sp;
    sp.bytes.resize(qsizetype(size));
    try {
        m_pFile->Seek(m_iWrite, plat::CFile::begin);
        if (size > 0 && m_pFile->Read(sp.bytes.data(), UINT(size)) != UINT(size)) return CKCmdSavepoint();
    } catch (const plat::CException&) {
        return CKCmdSavepoint();
    }
    sp.pos = m_iPos;
    sp.redoCn = m_iRedoCn;
    sp.write = m_iWrite;
    sp.end = m_iEnd;
    for (int i = 0; i < m_iRedoCn; ++i) sp.knots.push_back(m_knots.GetAt(m_iPos + i));
    sp.valid = true;
    return sp;
}

int CKCmdTree::ckRestoreRedo(const CKCmdSavepoint& sp) {
    // The tree must stand exactly where the savepoint was taken, so a step recorded since has to
    // be undone first. A begin that failed (2) is accepted, an open step (1) is not.
    if (!sp.valid || !m_pFile || m_bRecording == 1 || m_iPos != sp.pos || m_iWrite != sp.write) return 0;
    m_bRecording = 0;
    // Redo is cleared before the write, so a failure halfway leaves no knots pointing at partly
    // replaced bytes.
    m_iRedoCn = 0;
    m_iEnd = m_iWrite;
    try {
        m_pFile->Seek(sp.write, plat::CFile::begin);
        if (!sp.bytes.isEmpty()) m_pFile->Write(sp.bytes.constData(), UINT(sp.bytes.size()));
        m_pFile->Flush();
    } catch (const plat::CException&) {
        return 0;
    }
    for (int i = 0; i < sp.redoCn; ++i) {
        const CKCmdKnot& knot = sp.knots[size_t(i)];
        if (sp.pos + i < m_knots.GetSize())
            m_knots[sp.pos + i] = knot;
        else
            m_knots.Add(knot);
    }
    m_iRedoCn = sp.redoCn;
    m_iEnd = sp.end;
    return 1;
}

namespace {
// Steps that are still to fail to begin (a test switch).
int g_failUndoBegins = 0;
} // namespace

void ckFailUndoBeginsForTests(int count) { g_failUndoBegins = count > 0 ? count : 0; }

// Leaves m_bRecording at 1 for an open step or at 2 for a begin that was refused, in which case
// ckOnCmdEnd aborts the command instead of adding a knot.
int CKCmdTree::ckOnCmdBegin(USHORT type, int child, void* data) {
    if (!m_pFile || !m_pBase) return 0;
    if (g_failUndoBegins > 0) {
        --g_failUndoBegins;
        m_bRecording = 2;
        return 0;
    }
    // Taken once, at the first begin and before the record can overwrite redo data. m_bRecording
    // is cleared first, because ckSavepoint gives an invalid result while it is set.
    if (m_pKeep && !m_pKeep->taken) {
        m_bRecording = 0;
        *m_pKeep = ckSavepoint();
        // Set after the assignment, which replaces the whole savepoint including this flag.
        m_pKeep->taken = true;
    }
    m_bRecording = 0;
    m_bFileError = 0;
    if (CZlEntGrp* grp = m_pBase->thisEntGrp()) grp->ckEmptySelNextAr();
    if (child) m_wFlag |= CKCmdKnot::F_CHILD;
    else m_wFlag &= USHORT(~CKCmdKnot::F_CHILD);
    try {
        m_pFile->Seek(m_iWrite, plat::CFile::begin);
    } catch (const plat::CException&) {
        return 0;
    }
    m_wType = type;
    _ckCreateCmd(type);
    if (!m_pCmd) return 0;
    // The file revision is raised only while the record is written. The catch below lets control
    // reach the line that restores it after a plat exception too.
    const int32_t revision = m_pBase->m_iRevFile;
    m_pBase->m_iRevFile = CZlHead::kCurRevision;
    int result = 0;
    try {
        result = m_pCmd->ckOnOpeBegin(data);
    } catch (const plat::CException&) {
        m_bFileError = 1;
        result = 0;
    }
    m_pBase->m_iRevFile = revision;
    // What the record wrote must be in the file before the change is made.
    if (result && (!_ckFlushFile() || m_bFileError)) result = 0;
    if (!result) {
        // A refused command may already have written part of its record over the redo data.
        _ckDropRedoIfOverwritten();
        m_bRecording = 2;
        return 0;
    }
    m_bRecording = 1;
    return result;
}

void CKCmdTree::ckOnCmdEnd(int ok, void* data) {
    // Only the step just begun is closed; an end without a begin does nothing.
    if (!m_pCmd || !m_bRecording) return;
    const int began = m_bRecording == 1;
    m_bRecording = 0;
    if (!ok || !began) {
        try {
            m_pCmd->ckOnOpeAbort(data);
        } catch (const plat::CException&) {
            m_bFileError = 1;
        }
        _ckDropRedoIfOverwritten();
        return;
    }
    m_bFileError = 0;
    int result = 0;
    try {
        // The command may still add to its record here. It must leave the file position at the end
        // of the record, because _ckIncKnot takes that as the next write offset.
        result = m_pCmd->ckOnOpeEnd(data);
    } catch (const plat::CException&) {
        m_bFileError = 1;
        result = 0;
    }
    if (result) _ckFlushFile();
    if (m_bFileError) {
        // The change was made and its record could not be completed: the history no longer
        // matches the drawing, so it is forgotten; the drawing keeps the change.
        _ckReset();
        return;
    }
    // The command wants no record, so no knot is added and the position in the history stays as it
    // was.
    if (!result) {
        _ckDropRedoIfOverwritten();
        return;
    }
    _ckIncKnot();
    _ckAfterChange();
}

void CKCmdTree::_ckAfterChange() {
    if (CZlEntGrp* root = thisEntGrpRoot()) root->coInvalidateTrim(3);
    if (CZlEntGrp* grp = thisEntGrp())
        if (CZlEnt* owner = grp->thisEntPa()) owner->coInvalidate();
}

int CKCmdTree::_ckIncKnot() {
    // m_iWrite still marks the start of the record here. For one written from 200 to 260 the knot
    // gets 200, and m_iWrite and m_iEnd then move to 260.
    const CKCmdKnot knot(m_pBase->theGrpIAr(), m_iWrite, m_wType, m_wFlag);
    if (m_iPos >= m_knots.GetSize()) m_knots.Add(knot);
    else m_knots[m_iPos] = knot;
    ++m_iPos;
    m_iRedoCn = 0;
    m_iWrite = m_iEnd = int64_t(m_pFile->GetPosition());
    return 1;
}

void CKCmdTree::_ckReset() {
    m_wFlag = 0;
    m_iWrite = 0;
    m_iEnd = 0;
    m_iPos = 0;
    m_iRedoCn = 0;
    m_nChxReg = 0;
    if (!m_pFile) return;
    // A failed seek can be ignored, since ckOnCmdBegin seeks again before it writes.
    try {
        m_pFile->Seek(0, plat::CFile::begin);
    } catch (const plat::CException&) {
    }
}

void CKCmdTree::_coInvalidateNest(CZlEntGrp* grp) {
    if (grp && grp->coInvalidateNest()) m_iUpdate = 2;
}

void CKCmdTree::_ckUpdateViews() {
    // m_iUpdate is 0 with nothing collected, 1 with a union in m_regUpdate and 2 for an update
    // reported without a region. Once it is 2, collecting regions is pointless.
    if (m_iUpdate >= 2 || m_nChxReg <= 0) return;
    if (m_iUpdate == 0) m_regUpdate.kPreReg();
    for (int i = 0; i < m_nChxReg && i < 2; ++i) m_regUpdate.kExpand(m_chxReg[i]);
    m_iUpdate = 1;
}

bool CKCmdTree::_ckReplayKnot(CKCmdKnot& knot, bool undo) {
    m_nChxReg = 0;
    m_bFileError = 0;
    // Lives to the end of the function, so _coInvalidateNest below still sees the group of the
    // replay, and the destructor goes back on each return path.
    _CGrpEdStack enter(m_pBase, knot.theGrpIAr());
    _ckCreateCmd(knot.ckGetType());
    if (!m_pCmd) return false;
    int result = 0;
    try {
        result = undo ? m_pCmd->ckUndo(knot) : m_pCmd->ckRedo(knot);
    } catch (const plat::CException&) {
        m_bFileError = 1;
        result = 0;
    }
    // Done for a failed replay as well, which may have changed some entities before it gave up.
    if (CZlEntGrp* root = thisEntGrpRoot()) root->coInvalidateTrim(3);
    if (result) _ckFlushFile();
    if (!result || m_bFileError) return false;
    _coInvalidateNest(thisEntGrp());
    return true;
}

int CKCmdTree::ckUndo(USHORT& type, int collect) {
    m_bRecording = 0;
    m_iUpdate = 0;
    type = 0;
    if (m_iPos <= 0 || !m_pFile) return 0;
    int result = 1;
    // Children follow their parent in the array. For a parent A with children B and C the loop
    // undoes C, B and A and reports the type of A; ckRedo runs A, B, C.
    while (m_iPos > 0) {
        CKCmdKnot& knot = m_knots[m_iPos - 1];
        // The mark is put back before the replay, so that the ckIsUndone test afterwards shows
        // whether the record set it itself.
        knot.ckSetRedo();
        if (!_ckReplayKnot(knot, true)) {
            _ckReset();
            result = 0;
            break;
        }
        // A record that kept no redo data still marks its knot.
        if (!knot.ckIsUndone()) knot.ckSetUndo(m_iEnd);
        if (collect) _ckUpdateViews();
        // Only m_iWrite moves back; m_iEnd stays, so the record and its redo data remain until a
        // new step overwrites them.
        m_iWrite = knot.ckGetRecordOffset();
        ++m_iRedoCn;
        --m_iPos;
        if (!knot.ckIsChildCmd()) {
            type = knot.ckGetType();
            break;
        }
    }
    _ckDeleteCmd();
    return result;
}

int CKCmdTree::ckRedo(USHORT& type, int collect) {
    m_bRecording = 0;
    m_iUpdate = 0;
    if (m_iRedoCn <= 0 || !m_pFile || m_iPos >= m_knots.GetSize()) return 0;
    type = m_knots[m_iPos].ckGetType();
    int result = 1;
    for (;;) {
        CKCmdKnot& knot = m_knots[m_iPos];
        if (!_ckReplayKnot(knot, false)) {
            _ckReset();
            result = 0;
            break;
        }
        m_iEnd = knot.ckGetRedoOffset();
        knot.ckSetRedo();
        --m_iRedoCn;
        ++m_iPos;
        // The next write offset is the start of the next record still to be redone, or the end of
        // the data when none is left.
        m_iWrite = m_iRedoCn > 0 ? m_knots[m_iPos].ckGetRecordOffset() : m_iEnd;
        if (collect) _ckUpdateViews();
        if (m_iRedoCn <= 0 || !m_knots[m_iPos].ckIsChildCmd()) break;
    }
    _ckDeleteCmd();
    return result;
}

namespace {

// Whether a knot recorded at knotPath may be replayed while the group at current is edited:
// not when it was recorded in a group enclosing the current one.
bool pathAllows(const CKUIntArray& knotPath, const CKUIntArray& current) {
    // With the group at (2, 5) being edited, a knot of (2) is refused, as it encloses that group,
    // and so is one of the root. A knot of (3) is allowed, and so is one at least as deep as the
    // current path.
    const int n = knotPath.GetSize(), m = current.GetSize();
    if (n >= m) return true;
    if (n == 0) return false;
    return knotPath.GetAt(n - 1) != current.GetAt(n - 1);
}

} // namespace

// ckUndo and ckRedo do not compare the paths themselves, so the caller has to ask here or in
// ckIsRedoAble first.
int CKCmdTree::ckIsUndoAble() const {
    if (!m_pFile || !m_pBase || m_iPos < 1 || m_iPos > m_knots.GetSize()) return 0;
    return pathAllows(m_knots.GetAt(m_iPos - 1).theGrpIAr(), m_pBase->theGrpIAr()) ? 1 : 0;
}

int CKCmdTree::ckIsRedoAble() const {
    if (!m_pFile || !m_pBase || m_iRedoCn < 1 || m_iPos >= m_knots.GetSize()) return 0;
    return pathAllows(m_knots.GetAt(m_iPos).theGrpIAr(), m_pBase->theGrpIAr()) ? 1 : 0;
}

// Reading clears the state, so each collected update is handed out once; out is filled only when
// the result is 1.
int CKCmdTree::_ckGetUpdateReg(CKDReg2D& out) {
    if (m_iUpdate >= 2) {
        m_iUpdate = 0;
        return 2;
    }
    if (m_iUpdate == 1) {
        out = m_regUpdate;
        m_iUpdate = 0;
        return 1;
    }
    return 0;
}

CKStepAttempt::CKStepAttempt(CZlBase* base)
    : m_pBase(base), m_pTree(base ? base->thisCmdTree() : nullptr), m_nBefore(base ? base->ckGetCmdCn() : 0) {
    // The attempt must be constructed before its step begins, while the redo data is still whole.
    if (m_pTree) m_saved = m_pTree->ckSavepoint();
}

void CKStepAttempt::ckRollback() {
    if (!m_pTree) return;
    const bool recorded = m_pBase->ckGetCmdCn() > m_nBefore;
    // Undoing the step brings m_iPos and m_iWrite back to their saved values, which ckRestoreRedo
    // requires. The undo also leaves the attempt itself as redoable, so if the saved redo cannot
    // be restored, that has to be dropped.
    if (recorded) {
        USHORT type = 0;
        m_pBase->ckOnEditUndo(type);
    }
    if (m_pTree->ckRestoreRedo(m_saved)) return;
    // Nothing of the attempt can be redone.
    if (recorded) m_pTree->ckDropRedo();
}
