/*
 * Shows a drawing's groups with their use mark, comment and display check, and lets the user
 * choose one or dissolve it. OnInitDialog fills the rows from the drawing's CZlPicInfo. Comments
 * and display checks then stay in the list until UpdateComments writes them, which OnOK and
 * OnCancel both call, whereas dissolving a group acts on the drawing at once. List notifications
 * arrive through WindowProc and decide when the set and dissolve buttons are enabled.
 */
#include "ui/dialogs/set_group_dialog.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/pic_info.h"
#include "ui/dialogs/dlg_buttons.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/win_msg.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Gives null when no drawing is set, so callers test the result before using it.
CZlPicInfo* picInfo(CZlBase* drawing) { return drawing ? drawing->ckGetCZlPicInfo() : nullptr; }

} // namespace

CDlgSetGroup::CDlgSetGroup(QWidget* parent) : CqnDialogAw(IDD, parent) {}

CDlgSetGroup::~CDlgSetGroup() = default;

void CDlgSetGroup::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"グループ設定"));
    auto* top = new QHBoxLayout(this);
    m_lstGroups = new CkEditListCtrlJ(this);
    m_lstGroups->Create(WS_VISIBLE, CRect(0, 0, 380, 220), this, IDC_LIST_GROUP);
    m_lstGroups->setMinimumSize(380, 220);
    // Comments are edited in place (at most 40 characters); no row is added by a double click
    // below the rows; column 0 carries the display check at the left of its text.
    m_lstGroups->SetMode(0, FALSE);
    m_lstGroups->SetEditableCol(2, 2);
    m_lstGroups->SetMaxTextLength(CZlPicInfo::kCommentMax);
    m_lstGroups->EnableDragRow(FALSE);
    const BYTE checks[] = {1};
    m_lstGroups->EnableCheck(1, checks);
    // The list reports clicks with this message; WindowProc passes it to OnMsgNotifyList.
    m_lstGroups->SetNotifyMessage(kNotifyMsg);
    m_lstGroups->SetNotifyDblClk(TRUE);
    top->addWidget(m_lstGroups, 1);
    auto* side = new QVBoxLayout;
    tvui::AddDlgButtons(this, side,
                        {{IDCANCEL, u"終了(&E)"}, {IDOK, u"設定(&S)"}, {IDC_BTN_DEL, u"解除(&C)"}, {IDHELP, u"ﾍﾙﾌﾟ(&H)"},
                         {IDC_BTN_DPALL, u"全表示(&D)"}, {IDC_BTN_DPNONE, u"全非表示(&B)"}},
                        IDCANCEL);
    side->addStretch(1);
    top->addLayout(side);
}

BOOL CDlgSetGroup::OnInitDialog() {
    CqnDialogAw::OnInitDialog();
    if (m_lstGroups) {
        // The width of one full-width character is the unit for the columns. With w = 12 and a
        // list 380 wide they become 48, 36 and 380 - 84 = 296.
        const int w = QFontMetrics(m_lstGroups->font()).horizontalAdvance(QStringLiteral(u"国"));
        const int client = std::max(m_lstGroups->width(), m_lstGroups->minimumWidth());
        while (m_lstGroups->GetHeaderCount() > 0) m_lstGroups->DeleteColumn(0);
        m_lstGroups->InsertColumn(0, QStringLiteral(u"グループ"), LVCFMT_LEFT, 4 * w);
        m_lstGroups->InsertColumn(1, QStringLiteral(u"状況"), LVCFMT_CENTER, 3 * w);
        m_lstGroups->InsertColumn(2, QStringLiteral(u"コメント"), LVCFMT_LEFT, client - 7 * w);
        m_lstGroups->DeleteAllItems();
        CZlPicInfo* pi = picInfo(m_pDrawing);
        for (int i = 0; i < kGroups; ++i) {
            // Rows and group indices count from 0, the number shown from 1: row 0 reads " 1".
            // Without a drawing the rows show only these numbers.
            const int row = m_lstGroups->InsertItem(i, QString::asprintf("%2d", i + 1));
            if (!pi) continue;
            m_lstGroups->SetItemText(row, 1, pi->ckIsTheTvGroupUsed(i) ? QStringLiteral("*") : QString());
            const char16_t* comment = pi->ckGetTvGroupComment(i);
            m_lstGroups->SetItemText(row, 2, comment ? QString::fromUtf16(comment) : QString());
            m_lstGroups->SetCheck(row, 0, pi->ckGetTvGroupDispState(i) ? 1 : 0);
        }
    }
    // No row has been clicked yet, so both buttons start disabled until OnMsgNotifyList finds a
    // selection.
    EnableDlgItem(UINT(IDOK), FALSE);
    EnableDlgItem(UINT(IDC_BTN_DEL), FALSE);
    return TRUE;
}

void CDlgSetGroup::UpdateComments() {
    CZlPicInfo* pi = picInfo(m_pDrawing);
    if (!pi || !m_lstGroups) return;
    // An open editor gives its text to the cell first.
    m_lstGroups->GetModify();
    for (int i = 0; i < kGroups && i < m_lstGroups->GetItemCount(); ++i) {
        // Cuts the text to kCommentMax here too, so the limit does not depend on the editor alone.
        pi->ckSetTvGroupComment(i, m_lstGroups->GetItemText(i, 2).left(CZlPicInfo::kCommentMax));
        pi->ckSetTvGroupDispState(i, m_lstGroups->GetCheck(i, 0) ? 1 : 0);
    }
}

// Without a selected row the dialog stays open and nothing is written. m_nSelGroup takes the
// group's index counted from 0.
void CDlgSetGroup::OnOK() {
    const int row = m_lstGroups ? m_lstGroups->GetSelectedRow() : -1;
    if (row < 0) return;
    m_nSelGroup = row;
    UpdateComments();
    EndDialog(IDOK);
}

// Comments and display states are written on this way out as well; only the result code tells the
// caller that no group was chosen for setting.
void CDlgSetGroup::OnCancel() {
    UpdateComments();
    EndDialog(IDCANCEL);
}

// Also records the row in m_nSelGroup. The group is removed from the drawing immediately, and
// closing the dialog does not bring it back.
void CDlgSetGroup::OnButtonDel() {
    const int row = m_lstGroups ? m_lstGroups->GetSelectedRow() : -1;
    if (row < 0) return;
    m_nSelGroup = row;
    CZlEntGrp* grp = m_pDrawing ? m_pDrawing->thisEntGrp() : nullptr;
    if (grp) grp->ckRemoveTvGroup(row);
    m_lstGroups->SetItemText(row, 1, QString());
    // With the cell empty, the next UpdateComments stores an empty comment for this group.
    m_lstGroups->SetItemText(row, 2, QString());
}

// Sets only the row checks; the display states reach the drawing later, through UpdateComments.
void CDlgSetGroup::OnBtnDpall() {
    for (int i = 0; m_lstGroups && i < m_lstGroups->GetItemCount(); ++i) m_lstGroups->SetCheck(i, 0, 1, TRUE);
}

void CDlgSetGroup::OnBtnDpnone() {
    for (int i = 0; m_lstGroups && i < m_lstGroups->GetItemCount(); ++i) m_lstGroups->SetCheck(i, 0, 0, TRUE);
}

LRESULT CDlgSetGroup::OnMsgNotifyList(WPARAM code, LPARAM) {
    // Other notification codes leave the buttons as they are.
    if (code == KELN_LBUTTONDOWN || code == KELN_DBLCLK) {
        const int row = m_lstGroups ? m_lstGroups->GetSelectedRow() : -1;
        CZlPicInfo* pi = picInfo(m_pDrawing);
        EnableDlgItem(UINT(IDOK), row >= 0);
        // Dissolving needs a group that is in use, while setting accepts any selected row. Without
        // a drawing pi is null and the button stays disabled.
        EnableDlgItem(UINT(IDC_BTN_DEL), row >= 0 && pi && pi->ckIsTheTvGroupUsed(row));
    }
    return 1;
}

BOOL CDlgSetGroup::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == BN_CLICKED) {
        switch (int(id)) {
        case IDC_BTN_DEL:
            OnButtonDel();
            return TRUE;
        case IDC_BTN_DPALL:
            OnBtnDpall();
            return TRUE;
        case IDC_BTN_DPNONE:
            OnBtnDpnone();
            return TRUE;
        default:
            break;
        }
    }
    // The set, exit and help buttons have no case above, so their clicks are left to the base
    // dialog.
    return CqnDialogAw::OnCommand(id, code, control);
}

LRESULT CDlgSetGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kNotifyMsg) return OnMsgNotifyList(wParam, lParam);
    return CqnDialogAw::WindowProc(message, wParam, lParam);
}
