/*
 * Lets a command run on top of another and give control back afterwards. The link m_pParentOp
 * holds the interrupted command: ckSetParentOp takes it, ckReturnToParent hands the document back
 * to it, and the destructor ends it if it is still linked. The link is cleared before the parent
 * is resumed or ended. While the parent waits, it is told about entities that come and go.
 */
#include "cmd/ops/core/op_interupt.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"

CKOpInterupt::~CKOpInterupt() {
    CKOperate* parent = m_pParentOp;
    m_pParentOp = nullptr;
    if (parent) {
        parent->ckSetStep(0, 0);
        parent->ckEndOperate(nullptr);
    }
}

// Posted, not called, so the code now running in this command finishes before the switch.
void CKOpInterupt::ckEndInterupt() {
    if (m_pParentOp)
        ckPostCmdMessage(int(ID_OPE_COMMAND_PARENT));
    else
        ckPostCmdMessage(int(ID_TOOL_DEFAULT));
}

// For example, zoom (4) over scroll (3) keeps scroll as its parent, while scroll over zoom ends
// zoom.
void CKOpInterupt::ckSetParentOp(CKOperate* current) {
    if (!current || current == this) return;
    const int mine = ckGetInterruptType();
    const int theirs = current->ckGetInterruptType();
    if (theirs < mine) {
        m_pParentOp = current;
        current->ckShowOpWindows(0);
        if (current->ckIsOverlayMode())
            current->ckClearCapture(nullptr);
        else
            current->ckEraseRubber();
        return;
    }
    if (theirs == mine) {
        if (auto* other = dynamic_cast<CKOpInterupt*>(current)) {
            m_pParentOp = other->m_pParentOp;
            // Without this the other command's destructor would end the parent that was just taken
            // over.
            other->m_pParentOp = nullptr;
        }
    }
    current->ckEndOperate(this);
}

void CKOpInterupt::ckReturnToParent() {
    CKOperate* parent = m_pParentOp;
    if (!parent || !m_pDoc) return;
    // Cleared first, or ending this command would also end the parent through the destructor. The
    // document is made to point at the parent before that last call.
    m_pParentOp = nullptr;
    CZilDoc* doc = m_pDoc;
    doc->m_pOperate = parent;
    doc->m_nCurrCmdID = UINT(parent->ckGetCmdID());
    doc->kSetCursor(UINT(parent->ckGetCursorID()));
    parent->ckShowOpWindows(1);
    ckEndOperate(parent);
}

// ---- undo and redo while a parent waits ----

BOOL CKOpInterupt::ckIsUndoEnabled() {
    if (!m_pParentOp || m_pParentOp->ckIsDbUndoFree()) return 1;
    // The mark is the database's command count before the first addition. With a mark of 12 and a
    // count of 14, two steps can be undone.
    return (m_nUndoMark != -1 && m_pBase && m_pBase->ckGetCmdCn() > m_nUndoMark) ? 1 : 0;
}

BOOL CKOpInterupt::ckIsRedoEnabled() {
    if (!m_pParentOp || m_pParentOp->ckIsDbUndoFree()) return 1;
    return m_nUndoMark != -1 ? 1 : 0;
}

int CKOpInterupt::ckCountEnts() const {
    CZlEntGrp* grp = ckThisEntGrp();
    return grp ? grp->ckGetEntCn() : 0;
}

void CKOpInterupt::ckOnEditUndo() {
    // The parent's steps are not this command's to undo.
    if (!ckIsUndoEnabled()) return;
    const int before = ckCountEnts();
    CKOperate::ckOnEditUndo();
    const int after = ckCountEnts();
    // A drop from 10 entities to 9 is reported to the parent as 1.
    if (after != before && m_pParentOp) m_pParentOp->ckOnCmdUndo(before - after);
}

void CKOpInterupt::ckOnEditRedo() {
    if (!ckIsRedoEnabled()) return;
    const int before = ckCountEnts();
    CKOperate::ckOnEditRedo();
    const int after = ckCountEnts();
    if (after != before && m_pParentOp) m_pParentOp->ckOnCmdRedo(after - before);
}

void CKOpInterupt::ckOnRUpPoint(UINT flags) {
    if (ckRUpBackStep() && !(flags & OPFLAG_NOTOOLDEFAULT)) ckEndInterupt();
}

// ---- entities added while the parent waits ----

BOOL CKOpInterupt::ckIncCLineEnt(CZlEnt* ent, int join, int* index) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!ent) return 0;
    if (!grp || !m_pBase) {
        ent->ckDel();
        return 0;
    }
    const int n = grp->ckGetEntCn();
    const int at = m_pParentOp ? m_pParentOp->ckGetCmdEntCount() : -1;
    // Taken once and before the insertion, so that the first addition already lies above the mark.
    if (m_nUndoMark < 0) m_nUndoMark = m_pBase->ckGetCmdCn();
    // With 10 entities and a parent value of 8, the new one goes in at 8 and the last two move up
    // by one, which the parent is then told.
    if (at >= 0 && at < n) {
        CZlEnt* ents[1] = {ent};
        const int ok = grp->ckCmdInsert(at, 1, ents, join, nullptr, 1, nullptr);
        if (!ok) {
            ent->ckDel();
            return 0;
        }
        if (m_pParentOp) m_pParentOp->ckOnCmdRedo(1);
        if (index) *index = at;
        return ok;
    }
    const int ok = grp->ckCmdIncCLine(ent, 0, join);
    if (index) *index = n;
    return ok;
}
