/*
 * Lets the user edit a copy of the selected tolerance frame in a dialog and writes it back on
 * Apply. In the select command a page update copies the frame into the command's work copy, the
 * button opens the dialog on that copy, and Apply hands it to the command. The changed flag
 * protects an edited copy from being refreshed, and m_pCopiedFrom tells which frame the copy
 * belongs to.
 */
#include "cmd/pages/prop_pg_toler.h"

#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/special/toler.h"
#include "res/zil_res.h"
#include "ui/dialogs/in_toler_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"

#include <QGridLayout>
#include <QPushButton>

CKPropPgTvToler::CKPropPgTvToler() : CKPropPage(IDD, 0) {}

void CKPropPgTvToler::BuildTemplate() {
    SetCaption(QStringLiteral(u"修正"));
    ckSetTemplateSize(202, 76);
    auto* grid = new QGridLayout(this);
    auto* edit = new QPushButton(QStringLiteral(u"幾何公差変更(&E)..."), this);
    edit->setAutoDefault(false);
    tvui::SetDlgCtrlID(edit, IDC_EDIT_TOLER);
    grid->addWidget(edit, 0, 0);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
}

BOOL CKPropPgTvToler::OnInitDialog() {
    CKPropPage::OnInitDialog();
    m_nHelpID = _ZilGetCommandHelpID(IDD, 1);
    return TRUE;
}

BOOL CKPropPgTvToler::isSelectCommand() const { return (m_pOpe && m_pOpe->ckGetCmdID() == kSelectCmdId) ? TRUE : FALSE; }

BOOL CKPropPgTvToler::ckIsNeedApplyButton() { return isSelectCommand(); }

CKSelTolerEdit* CKPropPgTvToler::tolerEdit() const { return dynamic_cast<CKSelTolerEdit*>(m_pOpe); }

// Only the first selected entity counts, and both its class and its type number must match.
_CTvTolerD* CKPropPgTvToler::selectedFrame() const {
    CZlBase* base = m_pOpe ? m_pOpe->ckGetBase() : nullptr;
    CZlEnt* first = base ? base->ckGetFirstSelEnt(nullptr) : nullptr;
    auto* frame = dynamic_cast<CZlToler*>(first);
    return frame && frame->ckType() == 60 ? frame : nullptr;
}

BOOL CKPropPgTvToler::takeFrame(BOOL force) {
    const _CTvTolerD* frame = selectedFrame();
    CKSelTolerEdit* edit = tolerEdit();
    _CTvTolerD* work = edit ? edit->ckGetWorkToler() : nullptr;
    if (!frame || !work) return FALSE;
    // A pending change belongs to the frame it was made on, never to another one.
    if (frame != m_pCopiedFrom) m_bChanged = FALSE;
    if (force || !m_bChanged) {
        // The frame is the source and the work copy the target. The origin is recorded in the same
        // step, so the two always change together.
        frame->_ckCopyD(*work);
        m_pCopiedFrom = frame;
    }
    return TRUE;
}

void CKPropPgTvToler::ckUpdatePage(int) {
    if (!m_pOpe) return;
    // Dropping a change made on another frame must come before the test below, which would
    // otherwise keep the old copy.
    if (isSelectCommand() && selectedFrame() != m_pCopiedFrom) m_bChanged = FALSE;
    EnableApplyButton(ckIsEnableApplyButton());
    if (m_bChanged || !isSelectCommand()) return;
    takeFrame(TRUE);
}

BOOL CKPropPgTvToler::ckApplyPage(int) {
    if (ckCheckInput()) return FALSE;
    if (!m_bChanged) return TRUE;
    // In any other command nothing is written, yet the page still reports success.
    if (isSelectCommand())
        if (CKSelTolerEdit* edit = tolerEdit()) edit->ckApplyEdit(1);
    return TRUE;
}

void CKPropPgTvToler::OnEditToler() {
    ckExchange(1, -1);
    if (!isSelectCommand()) return;
    const _CTvTolerD* frame = selectedFrame();
    // A copy already taken from this frame is kept, so opening the dialog again continues from the
    // earlier edits.
    if (!frame || frame != m_pCopiedFrom) takeFrame(FALSE);
    CKSelTolerEdit* edit = tolerEdit();
    _CTvTolerD* work = edit ? edit->ckGetWorkToler() : nullptr;
    if (!frame || !work) return;
    CDlgInToler dialog;
    dialog.m_pZlBase = m_pOpe->ckGetBase();
    dialog.m_pTolerOrg = frame;
    dialog.m_pTolerD = work;
    dialog.m_nMode = 2;
    // After a cancel the mark goes only if copy and frame are equal. An edit confirmed in an
    // earlier round still differs, so it stays pending.
    if (dialog.DoModal() == IDOK)
        m_bChanged = TRUE;
    else if (frame->_ckIsSameD(*work))
        m_bChanged = FALSE;
    EnableApplyButton(ckIsEnableApplyButton());
}

BOOL CKPropPgTvToler::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && int(id) == IDC_EDIT_TOLER && UINT(code) == BN_CLICKED) {
        OnEditToler();
        return TRUE;
    }
    return CKPropPage::OnCmdMsg(id, code, cmdUI);
}
