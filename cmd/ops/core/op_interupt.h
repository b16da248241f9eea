#pragma once
// The base of commands that run on top of the current command without ending it (zoom,
// scroll, construction lines, origins): it keeps the interrupted command as its parent and
// gives the document back to it when it ends.

#include "cmd/ops/core/operate.h"

class CZlEnt;

class CKOpInterupt : public CKOperate {
public:
    CKOpInterupt() = default;
    // A parent still linked is set back to step 0 and ended.
    ~CKOpInterupt() override;

    const char* ckClassName() const override { return "CKOpInterupt"; }
    // Levels: 1 here; construction lines 2, scroll 3, zoom 4.
    int ckGetInterruptType() const override { return 1; }
    // Undo within the command's own additions, or freely when there is no parent or the
    // parent allows database undo.
    BOOL ckIsUndoEnabled() override;
    BOOL ckIsRedoEnabled() override;
    // The base undo and redo; the parent hears how many entities went or came.
    void ckOnEditUndo() override;
    void ckOnEditRedo() override;
    // The right click backs one step; below step 0 the command finishes to its parent.
    void ckOnRUpPoint(UINT flags) override;

    // Finishes the command: posts 2147 (back to the parent) with a parent, else the default
    // command (1601).
    virtual void ckEndInterupt();

    // Links the current command: a lower level becomes the parent (its windows hidden, its
    // figure removed); an equal level hands over its parent and is ended; a higher level is
    // ended and this command gets no parent.
    void ckSetParentOp(CKOperate* current);
    // The parent becomes the document's current command again (id, cursor, windows) and
    // this command is ended (deleted). Nothing without a parent or a document.
    void ckReturnToParent();
    CKOperate* ckGetParentOp() const { return m_pParentOp; }
    // Adds ent (taken over; deleted when it cannot be added) as one undoable step, joined to
    // the open one with join: inserted where the parent's own new entities begin so that
    // they stay last (the parent is told they moved), else appended as a construction line.
    // index receives the insertion index or the former entity count. The database's result.
    BOOL ckIncCLineEnt(CZlEnt* ent, int join, int* index);

protected:
    CKOperate* m_pParentOp = nullptr;

private:
    int ckCountEnts() const;
};
