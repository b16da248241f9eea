#pragma once
// CxDlgPropEdit: the property item edit dialog (template 26113, "属性編集"): rows of name and
// value over the caller's m_pProp, edited in place; "＋" adds a row, "－" deletes the selected
// one. OK rewrites the list from the rows when a row was changed, added or deleted (names cut
// to 16, values to 64 UTF-16 units) and ends with IDOK; OK without a change ends as IDCANCEL.

#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"

class CkEditListCtrlJ;
class CZlProp;

class CxDlgPropEdit : public CqnDialog {
public:
    static constexpr UINT IDD = 26113;
    static constexpr int IDC_LIST_ITEMS = 7301;
    static constexpr int IDC_BUTTON_ADD = 27006;
    static constexpr int IDC_BUTTON_DEL = 27007;
    // The list's notification message.
    static constexpr UINT kNotifyMsg = 1124;

    explicit CxDlgPropEdit(QWidget* parent = nullptr);
    ~CxDlgPropEdit() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CkEditListCtrlJ* GetList() const { return m_lstItems; }

    void OnButtonAdd();
    void OnButtonDel();
    // An in-place edit beginning: the editor takes 16 characters in the name column, 64 in
    // the value column. 0.
    LRESULT OnKEditNotify(WPARAM code, LPARAM cell);

    CZlProp* m_pProp = nullptr;

protected:
    void BuildTemplate() override;

private:
    CkEditListCtrlJ* m_lstItems = nullptr;
};
