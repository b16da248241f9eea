/*
 * Builds a one-button notice saying that symbol blocks were exploded on reading, and carries the
 * state of its check box into m_bNoShow whichever way the dialog is closed.
 */
#include "cmd/pages/wn_sep_sy_dialog.h"

#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CDlgWnSepSy::CDlgWnSepSy(QWidget* parent) : CqnDialog(IDD, parent) {}

void CDlgWnSepSy::BuildTemplate() {
    setWindowTitle(QStringLiteral("T-Vane"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("\n「ｼﾝﾎﾞﾙﾌﾞﾛｯｸを完全分解する」設定で読込みました。\n\n"
                                           "完全分解したくない時は、図面を保存せずに一旦閉じ、「初期値・環境設定の読み込み確認をしない」"
                                           "をOFF、「開く」ダイアログの完全分解をOFFにしてください。"),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* noShow = new QCheckBox(QStringLiteral("　次回の「ファイル－開く」から、このダイアログを表示しない"), this);
    tvui::SetDlgCtrlID(noShow, IDC_NOSHOW);
    layout->addWidget(noShow);
    layout->addWidget(new QLabel(QStringLiteral("(前回の「完全分解する」／しない」指示に従う)"), this));
    auto* buttons = new QDialogButtonBox(this);
    tvui::SetDlgCtrlID(buttons->addButton(QDialogButtonBox::Ok), IDOK);
    layout->addWidget(buttons);
}

void CDlgWnSepSy::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_NOSHOW, m_bNoShow);
}

void CDlgWnSepSy::OnCancel() {
    // The box is read before the base class ends the dialog; without this step a tick followed by
    // Escape would be lost, as cancelling by itself does not transfer the controls.
    UpdateData(TRUE);
    CqnDialog::OnCancel();
}
