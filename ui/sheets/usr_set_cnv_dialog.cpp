#include "ui/sheets/usr_set_cnv_dialog.h"

#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

CDlgUsrSetCnv::CDlgUsrSetCnv(QWidget* parent) : CqnDialog(IDD, parent) {}

void CDlgUsrSetCnv::BuildTemplate() {
    auto* layout = new QVBoxLayout(this);
    auto* noShow = new QCheckBox(QStringLiteral("次回の起動から、このダイアログを表示しない"), this);
    tvui::SetDlgCtrlID(noShow, IDC_NOSHOW);
    layout->addWidget(noShow);
    auto* buttons = new QDialogButtonBox(this);
    tvui::SetDlgCtrlID(buttons->addButton(QDialogButtonBox::Ok), IDOK);
    tvui::SetDlgCtrlID(buttons->addButton(QDialogButtonBox::Cancel), IDCANCEL);
    layout->addWidget(buttons);
}

void CDlgUsrSetCnv::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_NOSHOW, m_bNoShow);
}

BOOL CDlgUsrSetCnv::OnInitDialog() {
    m_bOpened = 1;
    return CqnDialog::OnInitDialog();
}

void CDlgUsrSetCnv::OnCancel() {
    UpdateData(TRUE);
    CqnDialog::OnCancel();
}
