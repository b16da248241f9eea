/*
 * Shows a text in a read-only window and can pass it on to text entry. The text is kept in
 * m_strText and copied into the edit control once that exists, so it may be set before the window
 * is created.
 */
#include "cmd/pages/cal_v_dialog.h"

#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/stack_txt.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgCalV::CDlgCalV(QWidget* parent) : CqnDialog(IDD, parent) {}

void CDlgCalV::BuildTemplate() {
    setWindowTitle(QStringLiteral("全計算値の確認"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QPlainTextEdit(this);
    text->setReadOnly(true);
    text->setMinimumSize(320, 120);
    tvui::SetDlgCtrlID(text, IDC_TEXT);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(this);
    tvui::SetDlgCtrlID(buttons->addButton(QDialogButtonBox::Ok), IDOK);
    tvui::SetDlgCtrlID(buttons->addButton(QStringLiteral("文字(&T)"), QDialogButtonBox::ActionRole), IDC_TO_TEXT);
    layout->addWidget(buttons);
}

void CDlgCalV::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TEXT, m_strText);
}

void CDlgCalV::ckSetText(const QString& text) {
    m_strText = text;
    if (auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(IDC_TEXT))) edit->setPlainText(text);
}

BOOL CDlgCalV::ckShowNoActivate(QWidget* owner) {
    // The edit control stands for the whole window: finding it means the template was built, so a
    // second call reuses the window and ignores owner.
    if (!GetDlgItem(IDC_TEXT) && !Create(owner ? owner : tvui::mainWindow())) return FALSE;
    ckSetText(m_strText);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    return TRUE;
}

BOOL CDlgCalV::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // A null cmdUI marks a real click; with one set, the call goes on to the base class.
    if (id == UINT(IDC_TO_TEXT) && code == CN_COMMAND && !cmdUI) {
        OnToText();
        return TRUE;
    }
    return CqnDialog::OnCmdMsg(id, code, cmdUI);
}

void CDlgCalV::OnToText() {
    // An empty text leaves the history alone; text entry starts all the same.
    muStackTxt(m_strText, 1);
    // Posted, not run here, so that this dialog can end before text entry starts.
    tvui::PostMessage(tvui::mainWindow(), WM_COMMAND, kTextEntryCommand, 0);
    EndDialog(0);
}
