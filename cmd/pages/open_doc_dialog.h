#pragma once
// The open-options dialog (template 6414 "開く"): which settings are read with a drawing and
// whether symbol blocks are exploded.

#include "platform/geometry.h"
#include "ui/kit/qn_dialog.h"

class CDlgOpenDoc : public CqnDialog {
public:
    static constexpr UINT IDD = 6414;
    static constexpr int IDC_LOAD_DEF = 7044;
    static constexpr int IDC_LOAD_ENV = 7045;
    static constexpr int IDC_LOAD_LAYER = 6790;
    // Hidden in the template; exchanged all the same.
    static constexpr int IDC_LOAD_LTYPE = 6792;
    static constexpr int IDC_SEP_SYMB = 6795;

    explicit CDlgOpenDoc(QWidget* parent = nullptr);

    BOOL m_bLoadDef = TRUE;
    BOOL m_bLoadEnv = TRUE;
    BOOL m_bLoadLayer = TRUE;
    BOOL m_bLoadLtype = TRUE;
    BOOL m_bSepSymb = FALSE;
    // Enables the explode and line-style boxes.
    BOOL m_bSepEnable = TRUE;
    // The dialog's screen rectangle when OK was pressed.
    CRect m_rcWnd;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
