/*
 * Shows the string, placement point and edit mode of the selected texts and applies changes to
 * them. The cache half reads the first selected text into a work text. The page half displays that
 * work text, and on Apply puts the edited string into it and has the command write it to the
 * selection. In mode 0 the string is edited; in the other modes only a point is handed to the
 * operation. The changed flag and the string edit's modify flag decide whether a refresh may
 * replace what the user typed. The work text must have been fetched before an edit can be applied.
 */
#include "cmd/pages/prop_pg_text.h"

#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "res/zil_res.h"
#include "ui/dialogs/tx_lead_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/notify.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/qn_edit_ml.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/stack_txt.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kLongText = 254;

tyEditShfTab g_textPosTab[1] = {{-1, -1, 2, {CKPropPgTvText::IDC_POS_X, CKPropPgTvText::IDC_POS_Y, 0, 0, 0, 0}}};

} // namespace

// ---- the command's side over a group ----

CKSelTextWork* CKSelTextCache::ckGetSelTextEnt(BOOL force) {
    // Without a selection change or force the stored work text is returned as it is, including a
    // string the page has already put into it.
    if (ckIsSelChanged(force ? 1 : 0)) {
        m_bHasWork = false;
        CZlEnt* e = m_pGroup->ckGetEntAt(m_pGroup->ckGetSelAt(0));
        const QString* s = e ? e->cvGetStr() : nullptr;
        if (s) {
            m_work.m_str = *s;
            tagDVT2D pt{0.0, 0.0};
            e->ckGetFeatureVts(&pt);
            m_work.m_pt = pt;
            m_bHasWork = true;
        }
        // The point modes work on a single text, so a multiple selection falls back to editing the
        // string.
        if (m_pGroup->ckGetSelCn() > 1) m_nMode = 0;
    }
    if (!m_pGroup || m_pGroup->ckGetSelCn() == 0) return nullptr;
    return m_bHasWork ? &m_work : nullptr;
}

// Values outside 0 to 5 become 0, and so does any mode while two or more entities are selected: 3
// is kept for one text but becomes 0 for two.
void CKSelTextCache::ckSetEditMode(int mode) {
    if (mode < 0 || mode > 5) mode = 0;
    if (m_pGroup && m_pGroup->ckGetSelCn() > 1) mode = 0;
    m_nMode = mode;
}

// Compares each string with the first and stops at the first difference: "A", "A", "B" gives 0 at
// the third. An entity without a string also gives 0, while an empty selection gives 1 because the
// loop never runs.
int CKSelTextCache::ckIsSameStr() {
    if (!m_pGroup) return 0;
    const int n = m_pGroup->ckGetSelCn();
    const QString* first = nullptr;
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = m_pGroup->ckGetEntAt(m_pGroup->ckGetSelAt(i));
        const QString* s = e ? e->cvGetStr() : nullptr;
        if (!s) return 0;
        if (!first) first = s;
        else if (*s != *first) return 0;
    }
    return 1;
}

// Writes whatever string the work text holds, so the caller must store the new one there first, as
// ckApplyPage does. Without a work text nothing is written.
BOOL CKSelTextCache::ckApplyEdit(int) {
    if (!m_pGroup || !m_bHasWork) return FALSE;
    return m_pGroup->ckCmdChxCZlStr(nullptr, m_work.m_str, 0, 0) ? TRUE : FALSE;
}

// ---- the page ----

CKPropPgTvText::CKPropPgTvText() : CKPropPage(6018, 0) { AddEditShiftTab(g_textPosTab, 1); }

void CKPropPgTvText::BuildTemplate() {
    SetCaption(QStringLiteral(u"修正"));
    ckSetTemplateSize(202, 76);
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    m_edText = new CqnEditML(this);
    tvui::SetDlgCtrlID(m_edText, IDC_TEXT);
    grid->addWidget(m_edText, 0, 0, 1, 3);
    auto* edit = new QPushButton(QStringLiteral(u"文字編集(&E)..."), this);
    tvui::SetDlgCtrlID(edit, IDC_TEXT_EDIT);
    grid->addWidget(edit, 0, 3, Qt::AlignTop);
    auto* pos = new QLabel(QStringLiteral(u"配置点(&P)："), this);
    m_edPosX = new CqnEditP(this);
    tvui::SetDlgCtrlID(m_edPosX, IDC_POS_X);
    m_edPosY = new CqnEditP(this);
    tvui::SetDlgCtrlID(m_edPosY, IDC_POS_Y);
    pos->setBuddy(m_edPosX);
    grid->addWidget(pos, 1, 0);
    grid->addWidget(m_edPosX, 1, 1);
    grid->addWidget(m_edPosY, 1, 2);
    auto* modeLabel = new QLabel(QStringLiteral(u"修正項目(&R)："), this);
    m_cbMode = new CqnComboBox(this);
    tvui::SetDlgCtrlID(m_cbMode, IDC_MODE);
    for (const char16_t* item : {u"文字修正", u"線上配置", u"均等割付", u"左寄せ", u"右寄せ", u"中央揃え"})
        m_cbMode->addItem(QString::fromUtf16(item));
    modeLabel->setBuddy(m_cbMode);
    grid->addWidget(modeLabel, 2, 0);
    grid->addWidget(m_cbMode, 2, 1, 1, 2);
    grid->setRowStretch(0, 1);
}

CKSelTextEdit* CKPropPgTvText::textEdit() const { return dynamic_cast<CKSelTextEdit*>(m_pOpe); }

// Gives 0 without an operation or a base, which ckUpdatePage takes as nothing to show.
int CKPropPgTvText::selectionCount() const {
    CZlBase* base = m_pOpe ? m_pOpe->ckGetBase() : nullptr;
    return base ? base->ckGetSelCn() : 0;
}

// The flag is set first, so the button state is asked for with the change already recorded.
void CKPropPgTvText::setChanged() {
    m_bChanged = TRUE;
    EnableApplyButton(ckIsEnableApplyButton());
}

void CKPropPgTvText::DoDataExchange(CDataExchange* pDX) {
    CKPropPage::DoDataExchange(pDX);
    DDX_TextL(pDX, IDC_POS_X, m_dPosX);
    DDX_TextL(pDX, IDC_POS_Y, m_dPosY);
    DDX_Text(pDX, IDC_TEXT, m_csText);
    DDX_CBIndex(pDX, IDC_MODE, m_nMode);
    if (!m_edText) return;
    CKSelTextEdit* text = textEdit();
    // Differing strings show as undefined only until the user changes something; after that the
    // edit holds the string meant for all of them. This check runs in both directions of the
    // exchange.
    if (!m_bChanged && text && !text->ckIsSameStr()) {
        m_edText->ModifyAttr(QNEDIT_COLOR, 0);
        m_edText->SetUndefState(TRUE);
    } else {
        m_edText->ModifyAttr(0, QNEDIT_COLOR);
    }
}

BOOL CKPropPgTvText::OnInitDialog() {
    m_nMode = 0;
    m_bChanged = FALSE;
    m_nSelCount = selectionCount();
    CKPropPage::OnInitDialog();
    m_nHelpID = _ZilGetCommandHelpID(6018, 1);
    m_edText->SetRange(QNEDIT_KIND_TEXT, 0, -1, 1);
    // Set last, because OnKillfocusText ignores focus losses until the page is fully set up.
    m_bInited = true;
    return TRUE;
}

void CKPropPgTvText::ckUpdatePage(int mode) {
    CKSelTextEdit* text = textEdit();
    if (!m_pOpe || !text || !m_edText) return;
    const int count = selectionCount();
    if (count == 0) return;
    // A different number of selected texts, say 1 becoming 3, drops the pending edit, since it was
    // made for the earlier selection.
    if (count != m_nSelCount) {
        m_edText->ModifyAttr(QNEDIT_COLOR, 0);
        m_nSelCount = count;
        m_bChanged = FALSE;
        m_edText->SetModify(FALSE);
    }
    EnableApplyButton(ckIsEnableApplyButton());
    // Brings the typed values into the members first; the exchange at the end loads the members
    // back into the controls and would otherwise undo the typing.
    ckExchange(1, -1);
    m_nMode = text->ckGetEditMode();
    // The work text is loaded only in mode 0, with no point given and the string edit unmodified,
    // so typing is not overwritten. In the other modes the coordinates come from the operation
    // instead.
    if (m_pOpe->ckGetPoint() > 0 || m_edText->GetModify() || m_nMode != 0) {
        if (m_nMode != 0) ckOpeGetValue(-1, &m_dPosX, &m_dPosY);
    } else if (CKSelTextWork* work = text->ckGetSelTextEnt(TRUE)) {
        {
            // Written as an exchange writes it: the page's own notifications are not raised.
            const CKNotifyLockout lock(this);
            m_edText->SetWindowText(work->m_str);
        }
        m_csText = work->m_str;
        m_bLongText = work->m_str.size() > kLongText ? TRUE : FALSE;
        m_pOpe->ckToInputCoord(work->m_pt.x, work->m_pt.y, &m_dPosX, &m_dPosY, 0, TRUE);
        if (m_bChanged || text->ckIsSameStr()) m_edText->SetModify(TRUE);
    }
    // String and point are never editable together: mode 0 opens the string and its dialog button,
    // the others open X and Y. The mode list is locked for two or more texts, where ckSetEditMode
    // would force 0 anyway.
    EnableDlgItem(IDC_POS_X, m_nMode != 0);
    EnableDlgItem(IDC_POS_Y, m_nMode != 0);
    EnableDlgItem(IDC_TEXT_EDIT, m_nMode == 0);
    EnableDlgItem(IDC_TEXT, m_nMode == 0);
    EnableDlgItem(IDC_MODE, count < 2);
    // A negative mode is passed on and any other becomes 0: -1 stays -1, 1 turns into 0.
    ckExchange(mode < 0 ? mode : 0, -1);
}

BOOL CKPropPgTvText::ckApplyPage(int) {
    if (ckCheckInput()) return FALSE;
    // Having nothing to apply counts as success; FALSE is kept for bad input, a missing command or
    // work text, and an empty string.
    if (!m_bChanged) return TRUE;
    ckExchange(1, -1);
    CKSelTextEdit* text = textEdit();
    if (!text) return FALSE;
    // The point modes end here: the point goes to the operation and the string is left untouched.
    if (m_nMode != 0) {
        ckOpeSetPoint(m_dPosX, m_dPosY, TRUE);
        m_edPosX->SetModify(FALSE);
        m_edPosY->SetModify(FALSE);
        return TRUE;
    }
    // Not forced, so an unchanged selection keeps its work text instead of being read again.
    CKSelTextWork* work = text->ckGetSelTextEnt(FALSE);
    if (!work) return FALSE;
    // A string the user never touched is not written (the texts differ).
    if (m_edText->IsUnDefState()) return TRUE;
    // Cutting and the empty check come before the work text is touched, so a refused string leaves
    // it as it was.
    const QString value = _kCutTextAtLimit(m_edText->GetWindowText(), kTextStrMax);
    if (value.isEmpty()) return FALSE;
    m_edText->SetModify(FALSE);
    work->m_str = value;
    text->ckApplyEdit(0);
    muStackTxt(value, 1);
    return TRUE;
}

void CKPropPgTvText::OnChangeText() {
    if (!m_bChanged) setChanged();
}

void CKPropPgTvText::DoEditCheck(UINT id, int how) {
    if (id == UINT(IDC_TEXT) && m_edText) {
        setChanged();
        m_edText->SetModify(TRUE);
        m_edText->ModifyAttr(0, QNEDIT_COLOR);
        ckUpdateApply(TRUE);
    }
    CKPropPage::DoEditCheck(id, how);
}

// The exchange must come before the comparison, because it brings the newly chosen list entry into
// m_nMode. Choosing the mode already in force only marks the page changed.
void CKPropPgTvText::OnSelchangeMode() {
    CKSelTextEdit* text = textEdit();
    if (!m_pOpe || !text) return;
    setChanged();
    ckExchange(1, -1);
    if (m_nMode != text->ckGetEditMode()) {
        text->ckSetEditMode(m_nMode);
        ckUpdateApply(TRUE);
    }
}

void CKPropPgTvText::OnKillfocusText() {
    if (!m_bInited || !m_edText) return;
    UpdateData(TRUE);
    if (int(m_csText.size()) <= kTextStrMax) return;
    m_csText = _kCutTextAtLimit(m_csText, kTextStrMax);
    // Selects everything and replaces it with the shortened string, so 65530 units end up as at
    // most 65526. The message follows, and the focus returns to the edit last, after the message
    // box has closed.
    m_edText->SetSel(0, -1);
    m_edText->ReplaceSel(QString());
    m_edText->ReplaceSel(m_csText);
    PropErrorMessageBoxEx(2165, kTextStrMax);
    m_edText->setFocus(Qt::OtherFocusReason);
}

void CKPropPgTvText::OnTextEdit() {
    if (!m_edText) return;
    CDlgTxLead dialog(nullptr);
    dialog.AttachWndTo(GetParentFrame());
    dialog.m_strText = m_edText->GetWindowText();
    dialog.m_pZlBase = m_pOpe ? m_pOpe->ckGetBase() : nullptr;
    dialog.m_nMaxLength = kTextStrMax;
    // Cancelling, or confirming an empty string, leaves the page and its flags as they were.
    if (dialog.DoModal() != IDOK || dialog.m_strText.isEmpty()) return;
    m_edText->SetWindowText(dialog.m_strText);
    setChanged();
    m_edText->SetAttr(m_edText->GetAttr() & ~DWORD(QNEDIT_UNDEF | QNEDIT_COLOR));
    m_edText->SetRange(QNEDIT_KIND_TEXT, 0, -1, 1);
    // The modify flag keeps the next ckUpdatePage from replacing the dialog's string with the work
    // text.
    m_edText->SetModify(TRUE);
    m_bLongText = FALSE;
    ckUpdateApply(TRUE);
}

BOOL CKPropPgTvText::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // With a cmdUI the call asks for a command's state and is not a notification, so it goes
    // straight to the base class.
    if (!cmdUI) {
        if (id == UINT(IDC_MODE) && code == int(CBN_SELCHANGE)) {
            OnSelchangeMode();
            return TRUE;
        }
        if (id == UINT(IDC_TEXT) && code == int(EN_CHANGE)) {
            OnChangeText();
            return TRUE;
        }
        if (id == UINT(IDC_TEXT) && code == int(EN_KILLFOCUS)) {
            OnKillfocusText();
            return TRUE;
        }
        if (id == UINT(IDC_TEXT_EDIT) && code == int(BN_CLICKED)) {
            OnTextEdit();
            return TRUE;
        }
    }
    return CKPropPage::OnCmdMsg(id, code, cmdUI);
}
