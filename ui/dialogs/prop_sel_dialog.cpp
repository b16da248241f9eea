/*
 * Lists the caller's name and value items read-only and reports which one was picked. Rows are
 * inserted at their item's index, so the selected row number that OnOK puts in m_nSel serves
 * directly as the item index. m_pProp has to be set before the dialog opens, since the rows are
 * filled only then.
 */
#include "ui/dialogs/prop_sel_dialog.h"

#include "db/core/prop.h"
#include "platform/msgbox.h"
#include "ui/dialogs/dlg_buttons.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/edit_list.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QVBoxLayout>

#include <algorithm>

CxDlgPropSel::CxDlgPropSel(QWidget* parent) : CqnDialog(IDD, parent) {}

CxDlgPropSel::~CxDlgPropSel() = default;

void CxDlgPropSel::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"属性選択"));
    auto* top = new QHBoxLayout(this);
    m_lstItems = new CkEditListCtrlJ(this);
    m_lstItems->Create(WS_VISIBLE, CRect(0, 0, 400, 200), this, IDC_LIST_ITEMS);
    m_lstItems->setMinimumSize(400, 200);
    // Nothing edited, no check boxes.
    m_lstItems->SetMode(2, FALSE);
    m_lstItems->EnableDragRow(FALSE);
    top->addWidget(m_lstItems, 1);
    auto* column = new QVBoxLayout;
    tvui::AddDlgButtons(this, column, {{IDOK, u"ＯＫ"}, {IDCANCEL, u"ｷｬﾝｾﾙ"}}, IDOK);
    column->addStretch(1);
    top->addLayout(column);
}

BOOL CxDlgPropSel::OnInitDialog() {
    CqnDialog::OnInitDialog();
    if (!m_lstItems)
        return TRUE;
    // Half the list's client width each, as the laid-out dialog shows it.
    if (layout())
        layout()->setGeometry(rect());
    // Taking the larger of the two keeps each column at least 200 wide, half the minimum of 400.
    const int half = std::max(m_lstItems->contentsRect().width(), m_lstItems->minimumWidth()) / 2;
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
        // Preselecting the first row lets OK succeed at once; an empty list gets no selection, so
        // OnOK refuses it.
        if (m_lstItems->GetItemCount() > 0)
            m_lstItems->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    return TRUE;
}

void CxDlgPropSel::OnOK() {
    if (m_lstItems && m_pProp) {
        // Stored before the test, so a refused OK leaves m_nSel at -1; read it only after IDOK.
        m_nSel = m_lstItems->GetSelectedRow();
        if (m_nSel < 0) {
            plat::messageBox(QStringLiteral(u"プロパティ・アイテムは一つも選択されていません"), MB_OK);
            return;
        }
    }
    EndDialog(IDOK);
}
