#pragma once
// The dialog that offers to take over the previous version's user settings (template 27341,
// caption "TvaneLT"). The caller sets the mode before DoModal (1: first start under this login;
// any other value: found earlier, not taken over yet) and reads the check box and the opened
// flag afterwards; the check box is stored on "いいえ" too. IDOK for "はい", IDCANCEL for
// "いいえ".

#include "ui/kit/qn_dialog.h"

#include <QString>

class CDlgUsrSetCnv : public CqnDialog {
public:
    static constexpr UINT IDD = 27341;
    // The read-only question text.
    static constexpr int IDC_TEXT = 27213;
    // The check box "次回の起動から、このダイアログを表示しない".
    static constexpr int IDC_NOSHOW = 27285;

    explicit CDlgUsrSetCnv(QWidget* parent = nullptr);

    int m_nMode = 0;
    // The check box (0 or 1).
    int m_bNoShow = 0;
    // Set to 1 when the dialog opens; the take-over converts the files after "はい" with it.
    int m_bOpened = 0;
    // The question of the mode, lines separated by "\r\n" (set when the dialog opens).
    QString m_strText;

    // The question for a mode.
    static QString QuestionText(int mode);

    BOOL OnInitDialog() override;
    void OnCancel() override;

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
