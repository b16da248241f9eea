#pragma once
// CDlgSetGroup: the group settings dialog (template 26064, "グループ設定"): the ten drawing
// groups with their display check, an in-use mark and an editable comment. "解除" takes every
// entity out of the selected group at once; "設定" hands the selected group back (IDOK, index
// in m_nSelGroup); "終了" closes (IDCANCEL). Both OK and close store the comments and display
// checks into the drawing.

#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"

class CZlBase;
class CkEditListCtrlJ;

class CDlgSetGroup : public CqnDialogAw {
public:
    static constexpr UINT IDD = 26064;
    static constexpr int IDC_LIST_GROUP = 26948, IDC_BTN_DEL = 26517, IDC_BTN_DPALL = 27214, IDC_BTN_DPNONE = 27215;
    // The list's notification message.
    static constexpr UINT kNotifyMsg = 1124;
    static constexpr int kGroups = 10;

    explicit CDlgSetGroup(QWidget* parent = nullptr);
    ~CDlgSetGroup() override;

    BOOL OnInitDialog() override;
    // The selected row becomes m_nSelGroup; without one nothing happens.
    void OnOK() override;
    void OnCancel() override;
    void OnButtonDel();
    void OnBtnDpall();
    void OnBtnDpnone();
    // Clicks and double clicks of the list enable "設定" and "解除".
    LRESULT OnMsgNotifyList(WPARAM code, LPARAM lParam);
    // Comments (column 2) and display checks (column 0) into the drawing's picture info.
    void UpdateComments();

    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CkEditListCtrlJ* GetList() const { return m_lstGroups; }

    int m_nSelGroup = -1;
    CZlBase* m_pDrawing = nullptr;

protected:
    void BuildTemplate() override;

private:
    CkEditListCtrlJ* m_lstGroups = nullptr;
};
