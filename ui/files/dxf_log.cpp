/*
 * Shows a text in a read-only, unwrapped pane: BuildTemplate makes the controls, DoDataExchange
 * ties m_strLog to the edit, and OnInitDialog completes the title.
 */
#include "ui/files/dxf_log.h"

#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgDxfLog::CDlgDxfLog(QWidget* parent) : CqnDialog(IDD, parent) {}

void CDlgDxfLog::BuildTemplate() {
    setWindowTitle(QStringLiteral("DXF変換ログ"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QPlainTextEdit(this);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setMinimumSize(480, 320);
    tvui::SetDlgCtrlID(text, IDC_LOG);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(this);
    auto* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::AcceptRole);
    close->setDefault(true);
    tvui::SetDlgCtrlID(close, IDOK);
    layout->addWidget(buttons);
}

void CDlgDxfLog::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_LOG, m_strLog);
}

BOOL CDlgDxfLog::OnInitDialog() {
    const BOOL focus = CqnDialog::OnInitDialog();
    // Appends to the title already there, so BuildTemplate must have run first; 1234 in
    // m_dwSizeLow adds "(1234 Byte)".
    setWindowTitle(windowTitle() + QStringLiteral("(%1 Byte)").arg(m_dwSizeLow));
    return focus;
}
