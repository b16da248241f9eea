#pragma once
// The password gate before a drawing is opened: the prompt for the password of a protected
// drawing and the check that runs it only for drawings that have one.

#include "db/core/head_rec.h"
#include "ui/kit/qn_dialog.h"

#include <QString>

// Asks for the password of a drawing. The caller sets the file name and the drawing's stored
// attributes (whose password is checked) before DoModal. OK ends the dialog only with the
// right password (exact, case-sensitive); a wrong one shows message 2111 and empties the entry.
class CDlgFilePwdCheck : public CqnDialog {
public:
    static constexpr UINT IDD = 26004;
    // The masked entry, which takes at most the 20 characters a drawing's password holds.
    static constexpr int IDC_PASSWORD = 26906;
    // The file name, read-only.
    static constexpr int IDC_FILENAME = 26865;

    explicit CDlgFilePwdCheck(QWidget* parent = nullptr);

    // The text typed.
    QString m_strPassword;
    QString m_strFileName;
    // The drawing's attributes holding the stored password.
    CZlFileAtt m_storedAtt;

    void OnOK() override;

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// 1 when the file may be opened: it is no existing native drawing or symbol file, it has no
// password, or the user typed it; 0 when its attributes cannot be read or the user cancelled
// the prompt.
int Zilui_CheckPassword(const QString& path);
