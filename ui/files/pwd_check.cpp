/*
 * Asks for a data file's password and compares the entry with the file's attribute record.
 * Zilui_CheckPassword loads the record and opens the dialog only when a password is set. The
 * caller must fill m_strFileName and m_storedAtt before DoModal, since OnOK judges the entry
 * against that copy and ends the dialog with IDOK only on a match.
 */
#include "ui/files/pwd_check.h"

#include "db/file/native/file_att.h"
#include "res/zil_res.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/kit_wnd.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgFilePwdCheck::CDlgFilePwdCheck(QWidget* parent) : CqnDialog(IDD, parent) {}

void CDlgFilePwdCheck::BuildTemplate() {
    setWindowTitle(QStringLiteral("パスワード"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* file = new QLineEdit(this);
    file->setReadOnly(true);
    // DoDataExchange and OnOK reach the controls through these identifiers, so both sides must
    // keep the same ones.
    tvui::SetDlgCtrlID(file, IDC_FILENAME);
    form->addRow(QStringLiteral("ファイル名:"), file);
    auto* entry = new QLineEdit(this);
    entry->setEchoMode(QLineEdit::Password);
    // The attribute record holds no more than this.
    entry->setMaxLength(CZlFileAtt::kTextMax);
    tvui::SetDlgCtrlID(entry, IDC_PASSWORD);
    form->addRow(QStringLiteral("パスワード:"), entry);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setDefault(true);
    tvui::SetDlgCtrlID(ok, IDOK);
    tvui::SetDlgCtrlID(buttons->addButton(QDialogButtonBox::Cancel), IDCANCEL);
    layout->addWidget(buttons);
    entry->setFocus();
}

void CDlgFilePwdCheck::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FILENAME, m_strFileName);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
}

void CDlgFilePwdCheck::OnOK() {
    if (!UpdateData(TRUE)) return;
    // Whatever reaches here through the data, the entry's limit holds.
    m_strPassword.truncate(CZlFileAtt::kTextMax);
    // A record without a password accepts any entry, even an empty one.
    if (!m_storedAtt.ckHasPassword() || m_storedAtt.ckIsPassword(m_strPassword)) {
        EndDialog(IDOK);
        return;
    }
    // A mismatch skips EndDialog, so the dialog stays open for another try, without a limit on
    // attempts.
    _ZilMessageBox(2111, MB_OK | MB_ICONEXCLAMATION);
    m_strPassword.clear();
    if (QWidget* entry = GetDlgItem(IDC_PASSWORD)) {
        tvui::SetCtrlText(entry, QString());
        entry->setFocus();
    }
}

// Returns 1 to go on, 0 when the record can't be loaded or the dialog ends without IDOK.
int Zilui_CheckPassword(const QString& path) {
    if (!IsZilDataFile(nullptr, path, 1, 1)) return 1;
    CZlFileAtt att;
    if (!_kLoadZlFileAtt(path, &att, nullptr, nullptr)) return 0;
    if (!att.ckHasPassword()) return 1;
    CDlgFilePwdCheck dlg(tvui::mainWindow());
    dlg.m_strFileName = path;
    dlg.m_storedAtt = att;
    return dlg.DoModal() == IDOK ? 1 : 0;
}
