/*
 * Hands the document's mouse, key, activation and point-input events to the current operation,
 * m_pOperate, and lets that operation answer whether its input commands are enabled. Without an
 * operation the events are dropped, the update handlers disable their commands, and Escape goes to
 * the default tool. Mouse events and the activation of a view also set the operation's view, so
 * the operation follows the user from one view to another.
 */
#include "cmd/app/doc.h"

#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "cmd/ops/core/op_interupt.h"
#include "db/core/base.h"
#include "db/core/env.h"
#include "db/draw/kui.h"
#include "ui/kit/kit_wnd.h"

// ---- mouse ----

#define TV_DOC_MOUSE(name)                                                                                   \
    int CZilDoc::name(UINT flags, int x, int y, CZilView* view) {                                            \
        if (!m_pOperate) return 0;                                                                           \
        m_pOperate->ckSetView(view);                                                                         \
        return m_pOperate->name(flags, x, y, view);                                                          \
    }

// Each line expands to a document method that calls the operation's method of the same name and
// returns its result, or 0 without an operation. The view is set first, so the operation already
// refers to the view of the event while it handles it.
TV_DOC_MOUSE(ckOnLButtonDown)
TV_DOC_MOUSE(ckOnLButtonUp)
TV_DOC_MOUSE(ckOnRButtonDown)
TV_DOC_MOUSE(ckOnRButtonUp)
TV_DOC_MOUSE(ckOnLButtonDblClk)
TV_DOC_MOUSE(ckOnRButtonDblClk)
TV_DOC_MOUSE(ckOnMouseMove)

#undef TV_DOC_MOUSE

// ---- keys and views ----

void CZilDoc::ckOnKeyDown(UINT vk, int down, CZilView* view, int modifier) {
    if (m_pOperate) m_pOperate->ckOnKeyDown(vk, down, view, UINT(modifier));
}

int CZilDoc::ckIsNeedExecKeyProc(UINT vk, int modifier) {
    return m_pOperate ? m_pOperate->ckIsNeedExecKeyProc(vk, UINT(modifier)) : 0;
}

void CZilDoc::ckSetOpeView(CZilView* view) {
    if (m_pOperate) m_pOperate->ckSetView(view);
}

void CZilDoc::ckSetOpeDocSrc(CZilDoc* doc) {
    if (m_pOperate) m_pOperate->m_pSrcDoc = doc;
}

void CZilDoc::ckOnActivateView(BOOL activate, CZilView* view, CZilView* deactiveView) {
    (void)deactiveView;
    // Deactivation changes nothing: the operation keeps its last view until another one is
    // activated or sends a mouse event.
    if (!activate || !m_pOperate) return;
    if (CZlBase* base = ckGetDBase()) {
        const CZlEnv* env = base->ckGetCZlEnv();
        // These values are static and so shared by all documents. The document that becomes active
        // has to overwrite what the previous one left. Note that m_iDecC goes into sm_nDecS.
        CKUi::sm_nDecA = env->m_iDecA;
        CKUi::sm_nDecL = env->m_iDecL;
        CKUi::sm_nDecS = env->m_iDecC;
    }
    m_pOperate->ckSetView(view);
}

void CZilDoc::ckShowStepMessage() {
    if (m_pOperate) m_pOperate->ckShowStatus();
}

void CZilDoc::ckOnSysDefChx() {
    if (m_pOperate) m_pOperate->ckOnDefChange(1);
}

void CZilDoc::cxUpdateOpeByDef() { ckOnSysDefChx(); }

// ---- point-input commands ----

void CZilDoc::OnInputTermpoint(UINT) {
    if (m_pOperate) m_pOperate->ckOnInputTermpoint(0);
}
void CZilDoc::OnUpdateInputTermpoint(CCmdUI* cmdUI) {
    // The test of the pointer comes first, so a document without an operation disables the command
    // instead of calling into null. The other update handlers below do the same.
    cmdUI->Enable(m_pOperate && m_pOperate->ckIsEnableTermpoint());
}
void CZilDoc::OnSubCmdExec(UINT id) {
    if (m_pOperate) m_pOperate->ckOnSubCmdExec(int(id));
}
void CZilDoc::OnUpdateSubCmdExec(CCmdUI* cmdUI) {
    cmdUI->Enable(m_pOperate && m_pOperate->ckIsEnableSubCmdExec(int(cmdUI->m_nID)));
}
void CZilDoc::OnSelPoly(UINT) {
    if (m_pOperate) m_pOperate->ckOnSelPoly(0);
}
void CZilDoc::OnUpdateSelPoly(CCmdUI* cmdUI) { cmdUI->Enable(m_pOperate && m_pOperate->ckIsEnableSelPoly()); }
void CZilDoc::OnInputDimInt(UINT id) {
    if (m_pOperate) m_pOperate->ckOnInputDimInt(int(id));
}
void CZilDoc::OnUpdateInputDimInt(CCmdUI* cmdUI) {
    // The operation gets the whole cmdUI here, not just the identifier, but the final Enable is
    // still set from its answer.
    cmdUI->Enable(m_pOperate && m_pOperate->ckIsEnableDimInt(cmdUI));
}
void CZilDoc::OnInputDimLay(UINT id) {
    if (m_pOperate) m_pOperate->ckOnInputDimLay(int(id));
}
void CZilDoc::OnUpdateInputDimLay(CCmdUI* cmdUI) { cmdUI->Enable(m_pOperate && m_pOperate->ckIsEnableDimLay()); }
void CZilDoc::OnInputSkipPoint(UINT) {
    if (m_pOperate) m_pOperate->ckOnInputSkipPoint(0);
}
void CZilDoc::OnUpdateInputSkipPoint(CCmdUI* cmdUI) {
    cmdUI->Enable(m_pOperate && m_pOperate->ckIsEnableSkipPoint());
}
void CZilDoc::OnInputBackPoint(UINT) {
    if (m_pOperate) m_pOperate->ckOnInputBackPoint(0);
}
void CZilDoc::OnUpdateInputBackPoint(CCmdUI* cmdUI) {
    cmdUI->Enable(m_pOperate && m_pOperate->ckIsEnableBackPoint());
}

// ---- step back, repeat, Escape ----

void CZilDoc::OnEditStepBack() {
    if (m_pOperate) m_pOperate->ckOnEditStepBack(1);
}

void CZilDoc::OnOpecmdInc() {
    if (m_pOperate) m_pOperate->ckOnOpecmdInc(5, nullptr);
}

void CZilDoc::ckOnEscape() {
    if (!m_pOperate) {
        ckCmdToolDefault();
        return;
    }
    // An interrupting operation is ended through OnCLineRoot. This test must come before the
    // general case below, which would apply ckToolDefault to it as well.
    if (dynamic_cast<CKOpInterupt*>(m_pOperate)) {
        OnCLineRoot();
        return;
    }
    m_pOperate->ckToolDefault();
}
