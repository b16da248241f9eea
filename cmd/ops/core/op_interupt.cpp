#include "cmd/ops/core/op_interupt.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"

CKOpInterupt::~CKOpInterupt() {
    CKOperate* parent = m_pParentOp;
    m_pParentOp = nullptr;
    if (parent) {
        parent->ckSetStep(0, 0);
        parent->ckEndOperate(nullptr);
    }
}

void CKOpInterupt::ckEndInterupt() {
    if (m_pParentOp)
        ckPostCmdMessage(int(ID_OPE_COMMAND_PARENT));
    else
        ckPostCmdMessage(int(ID_TOOL_DEFAULT));
}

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
            other->m_pParentOp = nullptr;
        }
    }
    current->ckEndOperate(this);
}

void CKOpInterupt::ckReturnToParent() {
    CKOperate* parent = m_pParentOp;
    if (!parent || !m_pDoc) return;
    m_pParentOp = nullptr;
    CZilDoc* doc = m_pDoc;
    doc->m_pOperate = parent;
    doc->m_nCurrCmdID = UINT(parent->ckGetCmdID());
    doc->kSetCursor(UINT(parent->ckGetCursorID()));
    parent->ckShowOpWindows(1);
    ckEndOperate(parent);
}
