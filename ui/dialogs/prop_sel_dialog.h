#pragma once
// CxDlgPropSel: the property item selection dialog (template 26112, "属性選択"): the items of
// the caller's m_pProp, the first one selected. OK with a selected row ends with IDOK and its
// index in m_nSel; OK without one says so and keeps the dialog open.

#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"

class CkEditListCtrlJ;
class CZlProp;

class CxDlgPropSel : public CqnDialog {
public:
    static constexpr UINT IDD = 26112;
    static constexpr int IDC_LIST_ITEMS = 7301;

    explicit CxDlgPropSel(QWidget* parent = nullptr);
    ~CxDlgPropSel() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    CkEditListCtrlJ* GetList() const { return m_lstItems; }

    CZlProp* m_pProp = nullptr;
    int m_nSel = 0;

protected:
    void BuildTemplate() override;

private:
    CkEditListCtrlJ* m_lstItems = nullptr;
};
