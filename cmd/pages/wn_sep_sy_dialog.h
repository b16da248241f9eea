#pragma once
// The notice that symbol blocks were exploded while a drawing was read (template 6664), with
// its do-not-show-again check box.

#include "ui/kit/qn_dialog.h"

class CDlgWnSepSy : public CqnDialog {
public:
    static constexpr UINT IDD = 6664;
    static constexpr int IDC_NOSHOW = 7071;

    explicit CDlgWnSepSy(QWidget* parent = nullptr);

    // The do-not-show-again box; read on OK and on Cancel (Escape) alike.
    BOOL m_bNoShow = FALSE;

    // The base OnOK reads the box too.
    void OnCancel() override;

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
