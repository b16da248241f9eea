#pragma once
// The pages of the parametric execution command: the parameter list (kind 10033, template
// 6033 "一覧": reorder by dragging, by "▲"/"▼" or by a header click, rename in place, Apply
// writes the order) and the execution page (kind 10032, template 6034 "実行": the range, the
// variables' values, execute).

#include "cmd/pages/prop_page.h"

#include <QString>

class CButtonHead;
class CKOpParamExe;
class CkEditListCtrl;
class CqnEditP;

// The parameter kind's name as the list shows it.
QString ckParamKindName(int kind);

class CKPropPgParamExe : public CKPropPage {
public:
    static constexpr UINT IDD = 6033;
    static constexpr int IDC_LIST = 6916;
    static constexpr int IDC_UP = 7036;
    static constexpr int IDC_DOWN = 7037;
    static constexpr UINT kNotifyMsg = 0x0400 + 100;

    CKPropPgParamExe();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL ckIsNeedApplyButton() override { return TRUE; }
    BOOL ckIsEnableApplyButton() override { return TRUE; }
    void ckUpdatePage(int mode) override;
    // Writes the list's order to the drawing (one undo step when it changed).
    BOOL ckApplyPage(int id) override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // A click on a column heading: that column sorts (again: the other way); column 0 never.
    void ckSortColumn(int col);
    CkEditListCtrl* ckGetList() const { return m_pList; }
    int ckGetSelRow() const { return m_nSelRow; }

protected:
    void BuildTemplate() override;

private:
    CKOpParamExe* exe() const;
    void fillList();
    void selectRow(int row);
    void renumber();
    void moveSelected(int by);
    void updateButtons();
    void onRename(int row);

    CkEditListCtrl* m_pList = nullptr;
    CButtonHead* m_pHead = nullptr;
    int m_nSelRow = -1;
    int m_nSortCol = -1;
    bool m_bSortUp = true;
};

class CKPropPgParamExeDo : public CKPropPage {
public:
    static constexpr UINT IDD = 6034;
    static constexpr int IDC_FIRST = 6899;
    static constexpr int IDC_LAST = 6900;
    static constexpr int IDC_EXECUTE = 6674;
    static constexpr int IDC_LIST = 6917;
    static constexpr int IDC_REPEAT = 7072;
    static constexpr UINT kNotifyMsg = 0x0400 + 101;

    CKPropPgParamExeDo();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void ckUpdatePage(int mode) override;
    BOOL ckApplyPage(int id) override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DoEditEntkey(UINT id) override;

    // The execute button: the range corrected, or the values checked, evaluated and executed.
    void ckOnExecute();
    CkEditListCtrl* ckGetList() const { return m_pList; }

protected:
    void BuildTemplate() override;

private:
    CKOpParamExe* exe() const;
    // The range typed in the edits (0 for an unreadable one).
    int editValue(int id) const;
    void setEditValue(int id, int value);
    void fillVars();
    // A value typed into the input column of row.
    void onValue(int row);
    // The record that bounds a variable's values: the one named by it, else the first of the
    // range whose formula uses it; -1 for none.
    int boundingRecord(const QString& name) const;

    CkEditListCtrl* m_pList = nullptr;
    CqnEditP* m_edFirst = nullptr;
    CqnEditP* m_edLast = nullptr;
    double m_dUnit = 1.0;
};

class CKOpParamExeSS;
class QRadioButton;

// The stepwise execution page (kind 10034, template 12002 "実行"): the mode, the order number,
// the variable text, the measured and the change value, skip and execute; it drives the
// stepwise command as its option bar does.
class CKPropPgParamExeSS : public CKPropPage {
public:
    static constexpr UINT IDD = 12002;
    static constexpr int IDC_MODE0 = 6962;
    static constexpr int IDC_MODE1 = 6963;
    static constexpr int IDC_MODE2 = 6964;
    static constexpr int IDC_ORDER_LABEL = 6968;
    static constexpr int IDC_ORDER = 6902;
    static constexpr int IDC_TEXT = 6901;
    static constexpr int IDC_MEASURED_LABEL = 6969;
    static constexpr int IDC_MEASURED = 6868;
    static constexpr int IDC_CHANGE_LABEL = 6986;
    static constexpr int IDC_CHANGE = 6903;
    static constexpr int IDC_SKIP = 7038;
    static constexpr int IDC_EXECUTE = 6674;
    static constexpr int IDC_UNSET_LABEL = 6970;

    CKPropPgParamExeSS();

    BOOL OnInitDialog() override;
    void ckUpdatePage(int mode) override;
    BOOL ckApplyPage(int id) override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    void DoEditEntkey(UINT id) override;

protected:
    void BuildTemplate() override;

private:
    CKOpParamExeSS* step() const;
    void show(int id, bool on);
    void enable(int id, bool on);
    void onMode(int mode);
    // The command went on (or ended): the page follows.
    void afterAdvance();

    QRadioButton* m_rbMode[3] = {};
    CqnEditP* m_edOrder = nullptr;
    CqnEditP* m_edText = nullptr;
    CqnEditP* m_edMeasured = nullptr;
    CqnEditP* m_edChange = nullptr;
    int m_nShownOrder = 1;
    int m_nLastSteps = -1;
    int m_nLastMode = -1;
    double m_dUnit = 1.0;
};
