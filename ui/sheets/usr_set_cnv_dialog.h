#pragma once
// The dialog that offers to take over the previous version's user settings (template 27341).
// The caller sets the mode before DoModal (1: first start under this login, 2: found earlier,
// not taken over yet) and reads the check box and the opened flag afterwards; the check box
// is stored on Cancel too. The dialog's explanatory texts come with the settings sheets.

#include "ui/kit/qn_dialog.h"

class CDlgUsrSetCnv : public CqnDialog {
public:
    static constexpr UINT IDD = 27341;
    // The check box "次回の起動から、このダイアログを表示しない".
    static constexpr int IDC_NOSHOW = 1000;

    explicit CDlgUsrSetCnv(QWidget* parent = nullptr);

    int m_nMode = 1;
    // The check box (0 or 1).
    int m_bNoShow = 0;
    // Set to 1 when the dialog opens.
    int m_bOpened = 0;

    BOOL OnInitDialog() override;
    void OnCancel() override;

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
