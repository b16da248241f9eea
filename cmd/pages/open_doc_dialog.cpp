/*
 * Shows the check boxes for what is read along with a drawing and returns the choices in the m_b
 * members. The caller sets those members before the dialog runs, and DoDataExchange carries them
 * to the boxes and back.
 */
#include "cmd/pages/open_doc_dialog.h"

#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/kit_wnd.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

CDlgOpenDoc::CDlgOpenDoc(QWidget* parent) : CqnDialog(IDD, parent) {}

void CDlgOpenDoc::BuildTemplate() {
    setWindowTitle(QStringLiteral("開く"));
    auto* layout = new QVBoxLayout(this);
    const auto addCheck = [this, layout](int id, const QString& text) {
        auto* box = new QCheckBox(text, this);
        tvui::SetDlgCtrlID(box, id);
        layout->addWidget(box);
        return box;
    };
    addCheck(IDC_LOAD_DEF, QStringLiteral("初期値設定を読込む(&D)"));
    addCheck(IDC_LOAD_ENV, QStringLiteral("環境設定を読込む(&E)"));
    addCheck(IDC_LOAD_LAYER, QStringLiteral("レイヤ設定を読込む(&L)"));
    // The hidden box must exist because DoDataExchange still exchanges its id with m_bLoadLtype.
    addCheck(IDC_LOAD_LTYPE, QStringLiteral("線分スタイル設定を読込む(&T)"))->setVisible(false);
    addCheck(IDC_SEP_SYMB, QStringLiteral("ｼﾝﾎﾞﾙﾌﾞﾛｯｸを完全分解して読込む(&S)"));
    auto* buttons = new QDialogButtonBox(this);
    tvui::SetDlgCtrlID(buttons->addButton(QDialogButtonBox::Ok), IDOK);
    tvui::SetDlgCtrlID(buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole), IDCANCEL);
    layout->addWidget(buttons);
}

void CDlgOpenDoc::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_LOAD_DEF, m_bLoadDef);
    DDX_Check(pDX, IDC_LOAD_ENV, m_bLoadEnv);
    DDX_Check(pDX, IDC_LOAD_LAYER, m_bLoadLayer);
    DDX_Check(pDX, IDC_LOAD_LTYPE, m_bLoadLtype);
    DDX_Check(pDX, IDC_SEP_SYMB, m_bSepSymb);
}

BOOL CDlgOpenDoc::OnInitDialog() {
    const BOOL focus = CqnDialog::OnInitDialog();
    // m_bSepEnable is looked at once, here, so it must be set before the dialog opens. A disabled
    // box still shows its value.
    for (int id : {IDC_SEP_SYMB, IDC_LOAD_LTYPE})
        if (QWidget* w = GetDlgItem(id)) w->setEnabled(m_bSepEnable != 0);
    return focus;
}

void CDlgOpenDoc::OnOK() {
    // Taken before the base class ends the dialog, while the window still has its place on the
    // screen.
    m_rcWnd = tvui::GetWindowRect(this);
    CqnDialog::OnOK();
}
