#pragma once
// The base of commands that run on top of the current command without ending it (zoom,
// scroll, construction lines, origins): it keeps the interrupted command as its parent and
// gives the document back to it when it ends.

#include "cmd/ops/core/operate.h"

class CKOpInterupt : public CKOperate {
public:
    CKOpInterupt() = default;
    // A parent still linked is set back to step 0 and ended.
    ~CKOpInterupt() override;

    const char* ckClassName() const override { return "CKOpInterupt"; }
    int ckGetInterruptType() const override { return 1; }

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

protected:
    CKOperate* m_pParentOp = nullptr;
};
