/*
 * Asks the user whether settings of an earlier version should be converted, with a check box to
 * stop asking. The caller sets the mode before the dialog opens; OnInitDialog picks the text for
 * it, and the check box is read back on either answer.
 */
#include "ui/sheets/usr_set_cnv_dialog.h"

#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgUsrSetCnv::CDlgUsrSetCnv(QWidget* parent) : CqnDialog(IDD, parent) {}

// Mode 1 is the text for the first start under this login; any other value gives the text that
// warns that settings already made will be lost.
QString CDlgUsrSetCnv::QuestionText(int mode) {
    const QString p = QStringLiteral("T-Vane LT") + QLatin1Char(' ') + QStringLiteral("2013");
    if (mode == 1)
        return p + QStringLiteral(u"をインストールした後、このログイン名では、最初の起動です。\r\n\r\n"
                                  u"以前のバージョンのユーザー設定情報が見つかりましたので、") +
               p + QStringLiteral(u"用に自動変換しますか？");
    return p +
           QStringLiteral(u"をインストールした後、このログイン名での起動時に以前のバージョンのユーザー設定情報が "
                          u"見つかりましたが、まだ") +
           p + QStringLiteral(u"用に自動変換していません。\r\n\r\n") + p + QStringLiteral(u"用に自動変換しますか？\r\n自動変換すると、") +
           p + QStringLiteral(u"ですでに行った設定は、失われます。");
}

void CDlgUsrSetCnv::BuildTemplate() {
    setWindowTitle(QStringLiteral("TvaneLT"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QPlainTextEdit(this);
    text->setReadOnly(true);
    text->setMinimumSize(360, 110);
    tvui::SetDlgCtrlID(text, IDC_TEXT);
    layout->addWidget(text);
    auto* noShow = new QCheckBox(QStringLiteral(u"次回の起動から、このダイアログを表示しない"), this);
    tvui::SetDlgCtrlID(noShow, IDC_NOSHOW);
    layout->addWidget(noShow);
    layout->addWidget(new QLabel(QStringLiteral(u"（このログイン名では自動変換しない）"), this));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* yes = new QPushButton(QStringLiteral(u"はい(&Y)"), this);
    yes->setDefault(true);
    tvui::SetDlgCtrlID(yes, IDOK);
    auto* no = new QPushButton(QStringLiteral(u"いいえ(&N)"), this);
    // Keeps this button from becoming the default when it gets the focus.
    no->setAutoDefault(false);
    // The answers have no handlers of their own here; the standard ids tie them to the dialog's OK
    // and Cancel handling.
    tvui::SetDlgCtrlID(no, IDCANCEL);
    row->addWidget(yes);
    row->addWidget(no);
    layout->addLayout(row);
}

void CDlgUsrSetCnv::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_NOSHOW, m_bNoShow);
}

BOOL CDlgUsrSetCnv::OnInitDialog() {
    m_bOpened = 1;
    m_strText = QuestionText(m_nMode);
    // The text box wants plain line feeds. The replacement works on a copy, so m_strText keeps its
    // "\r\n".
    if (auto* text = qobject_cast<QPlainTextEdit*>(GetDlgItem(IDC_TEXT)))
        text->setPlainText(QString(m_strText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return CqnDialog::OnInitDialog();
}

void CDlgUsrSetCnv::OnCancel() {
    // Cancel is the "no" answer here, so the check box must be read into m_bNoShow before the
    // dialog ends; otherwise the wish not to be asked again would be lost.
    UpdateData(TRUE);
    CqnDialog::OnCancel();
}
