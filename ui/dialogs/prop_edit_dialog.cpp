/*
 * Edits the caller's name and value list through a two-column grid. Opening copies the items into
 * rows, and adding, deleting and in-place edits touch the rows only. OK rebuilds the list from the
 * rows if the grid's modify flag is set, so every path that changes rows has to leave that flag
 * set. m_pProp must be set before the dialog opens and stay valid until it ends; when it is null
 * the grid starts empty and OK ends as a cancel.
 */
#include "ui/dialogs/prop_edit_dialog.h"

#include "db/core/prop.h"
#include "ui/dialogs/dlg_buttons.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/win_msg.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QVBoxLayout>

#include <algorithm>

CxDlgPropEdit::CxDlgPropEdit(QWidget* parent) : CqnDialog(IDD, parent) {}

CxDlgPropEdit::~CxDlgPropEdit() = default;

void CxDlgPropEdit::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"属性編集"));
    auto* top = new QHBoxLayout(this);
    m_lstItems = new CkEditListCtrlJ(this);
    m_lstItems->Create(WS_VISIBLE, CRect(0, 0, 340, 200), this, IDC_LIST_ITEMS);
    m_lstItems->setMinimumSize(340, 200);
    // Both columns edited in place; no row added by a double-click below the rows.
    m_lstItems->SetMode(0, FALSE);
    m_lstItems->SetEditableCol(0, 1);
    m_lstItems->EnableDragRow(FALSE);
    // In-place edit notifications come back as this window message, which WindowProc picks out.
    m_lstItems->SetNotifyMessage(kNotifyMsg);
    m_lstItems->SetModify(FALSE);
    top->addWidget(m_lstItems, 1);
    auto* column = new QVBoxLayout;
    tvui::AddDlgButtons(this, column, {{IDOK, u"ＯＫ"}, {IDCANCEL, u"ｷｬﾝｾﾙ"}, {IDC_BUTTON_ADD, u"＋"},
                                       {IDC_BUTTON_DEL, u"－"}},
                        IDOK);
    column->addStretch(1);
    top->addLayout(column);
}

BOOL CxDlgPropEdit::OnInitDialog() {
    CqnDialog::OnInitDialog();
    if (!m_lstItems)
        return TRUE;
    // Half the list's client width each, as the laid-out dialog shows it.
    if (layout())
        layout()->setGeometry(rect());
    // The minimum width is the floor: a contents width of 338 against the minimum 340 gives
    // columns of 170.
    const int half = std::max(m_lstItems->contentsRect().width(), m_lstItems->minimumWidth()) / 2;
    // Existing columns go first, so the two inserted below are the only ones.
    while (m_lstItems->GetHeaderCount() > 0)
        m_lstItems->DeleteColumn(0);
    m_lstItems->InsertColumn(0, QStringLiteral(u"名称"), LVCFMT_LEFT, half);
    m_lstItems->InsertColumn(1, QStringLiteral(u"値"), LVCFMT_LEFT, half);
    m_lstItems->DeleteAllItems();
    if (m_pProp) {
        for (int i = 0; i < m_pProp->ckGetCn(); ++i) {
            QString name, value;
            m_pProp->ckGetItem(i, name, value);
            const int row = m_lstItems->InsertItem(i, name);
            m_lstItems->SetItemText(row, 1, value);
        }
    }
    // Filling the grid is not a user's change; with the flag cleared, OK on untouched rows ends
    // with IDCANCEL.
    m_lstItems->SetModify(FALSE);
    return TRUE;
}

void CxDlgPropEdit::OnButtonAdd() {
    if (!m_lstItems)
        return;
    const int row = m_lstItems->InsertItem(m_lstItems->GetItemCount(), QString());
    // Set here, so a new row counts as a change even if nothing is typed into it. OnOK does not
    // skip blank rows.
    m_lstItems->SetModify(TRUE);
    m_lstItems->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_lstItems->EnsureVisible(row, FALSE);
    m_lstItems->EditItem(row, 0);
}

void CxDlgPropEdit::OnButtonDel() {
    if (!m_lstItems)
        return;
    const int row = m_lstItems->GetSelectedRow();
    if (row < 0)
        return;
    m_lstItems->DeleteItem(row);
    m_lstItems->SetModify(TRUE);
}

LRESULT CxDlgPropEdit::OnKEditNotify(WPARAM code, LPARAM cell) {
    if (code == KELN_EDITOPEN && m_lstItems && m_lstItems->GetEdit()) {
        // The low 16 bits of cell hold the column: 0x00030001 gives column 1, so the value limit
        // applies.
        const int col = int(cell & 0xFFFF);
        m_lstItems->GetEdit()->setMaxLength(col == 0 ? CZlProp::kNameMax : CZlProp::kValueMax);
    }
    return 0;
}

void CxDlgPropEdit::OnOK() {
    // Reading the modify flag ends an open in-place edit first.
    if (m_lstItems && m_lstItems->GetModify() && m_pProp) {
        // The old items are dropped as a whole and refilled in row order, which makes deletions
        // and additions need no tracking of their own.
        m_pProp->ckEmpty();
        for (int row = 0; row < m_lstItems->GetItemCount(); ++row) {
            // The copies below write no terminator, so they rely on this zero fill: a name of 3
            // units leaves the elements after them 0.
            ZlPropItem item{};
            // The editor's limit covers typing only; this cut bounds the copy whatever the row
            // holds.
            const QString name = m_lstItems->GetItemText(row, 0).left(CZlProp::kNameMax);
            const QString value = m_lstItems->GetItemText(row, 1).left(CZlProp::kValueMax);
            std::copy_n(reinterpret_cast<const char16_t*>(name.utf16()), name.size(), item.m_szName);
            std::copy_n(reinterpret_cast<const char16_t*>(value.utf16()), value.size(), item.m_szValue);
            m_pProp->ckInc(item);
        }
        EndDialog(IDOK);
        return;
    }
    // Reached with no change or no list, so IDOK tells the caller that the list was rewritten.
    EndDialog(IDCANCEL);
}

BOOL CxDlgPropEdit::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == BN_CLICKED && id == UINT(IDC_BUTTON_ADD)) {
        OnButtonAdd();
        return TRUE;
    }
    if (code == BN_CLICKED && id == UINT(IDC_BUTTON_DEL)) {
        OnButtonDel();
        return TRUE;
    }
    return CqnDialog::OnCommand(id, code, control);
}

LRESULT CxDlgPropEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kNotifyMsg)
        return OnKEditNotify(wParam, lParam);
    return CqnDialog::WindowProc(message, wParam, lParam);
}
