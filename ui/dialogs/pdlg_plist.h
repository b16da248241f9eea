#pragma once
// CPdlgPlist (template 6107, "部品表フォームの選択・編集"): chooses and edits a parts-list form
// (named columns, each a property name with a title, kept in "ZilPList.ini") and shows the
// table the form extracts from the drawing, one row per entity. The table's rows can be added,
// deleted, edited in place and sorted by a click on a column's header, and exported as a CSV
// file. The caller sets m_pZlBase (and optionally the form name, the kind of entities and the
// filters), runs DoModal and on IDOK reads m_propfm and m_strFormName.

#include "platform/win_types.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/qn_dialog.h"

#include <QString>
#include <QStringList>

#include <memory>

class CButtonHead;
class CZlBase;
class CkEditListCtrlJ;
class CqnComboBox;
class _CZlFilterECPLLG;
class _CZlFilterEV;
class _CZlFilterProp;

// A form with its rows; each row holds the cells of the columns joined by tabs.
struct tyPROPFM {
    int nNumCols = 0;
    QStringList saValueProp;
    QStringList saTitleName;
    QStringList saRows;
};

// True when every character is a digit, "+", "-" or "."; an empty text counts as numeric.
int _IsNumericText(const QString& text);
// The table's sort order, a total order: numeric texts (an empty one as 0) by value before the
// other texts, texts code unit by code unit, equal values by their texts.
int _kComparePlistCells(const QString& a, const QString& b);
// One CSV field: enclosed in double quotes (inner ones doubled) when it holds ",", a double
// quote, a tab, CR or LF; else as it is.
QString _kCsvField(const QString& text);

class CPdlgPlist : public CqnDialogAw {
public:
    static constexpr UINT IDD = 6107;
    static constexpr int IDC_FORMNAME = 7057, IDC_FORM = 7307, IDC_DATA = 7308, IDC_ADDF = 7012, IDC_DELF = 7013,
                         IDC_ADDA = 7015, IDC_DELA = 7016, IDC_DELFORM = 7011, IDC_SAVE = 7014;
    // The form list's notification message (WM_USER + 100).
    static constexpr UINT kNotifyMsg = 1124;
    // Characters of a property name used for the extraction.
    static constexpr int kPropNameMax = 16;

    explicit CPdlgPlist(QWidget* parent = nullptr);
    ~CPdlgPlist() override;

    QString m_strFormName;
    CZlBase* m_pZlBase = nullptr;
    QStringList m_saForms;
    tyPROPFM m_propfm;
    int m_nSortCol = -1;
    int m_bSortAsc = 1;
    // 0 all entities, 1 real ones only, other values construction lines only.
    int m_nEntKind = 0;
    int m_bUseFilter = 0;
    _CZlFilterECPLLG* m_pFilterSel = nullptr;
    _CZlFilterProp* m_pFilterProp = nullptr;
    _CZlFilterEV* m_pFilterEV = nullptr;
    int m_nAveCharWidth = 8;

    // With a name (null keeps the form in the record; empty is "標準") the form is read from
    // the forms file: only the columns that have both a property name and a title. 0 when the
    // form has no column; 1 otherwise, the rows extracted when there is a drawing. With the
    // filter switch the drawing's selection filters are replaced for the extraction and put
    // back after it.
    static int ReadPropForm(CZlBase* base, const QString* name, tyPROPFM& form, int entKind, int useFilter,
                            _CZlFilterECPLLG* filterSel, _CZlFilterProp* filterProp, _CZlFilterEV* filterEV);
    // The titles joined by tabs, then CR LF and each row as stored; no final line end. 0 when
    // the form has no column.
    static int CvtToCsvString(const tyPROPFM& form, QString& out);
    // The CSV text of the titles and the list's rows (as edited and sorted): fields joined by
    // ",", quoted by _kCsvField, lines by CR LF, no final line end. 0 when the form has no
    // column.
    static int CvtToCsvOutString(const tyPROPFM& form, CkEditListCtrlJ& list, QString& out);
    // Sorts the table by the column (stable); the same column again reverses the direction.
    void DoSortColumn(int col);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnSelchangeCbPlstformname();
    void OnKillfocusCbPlstformname();
    void OnButtonAddF();
    void OnButtonDelF();
    void OnButtonAddA();
    void OnButtonDelA();
    void OnButtonDelform();
    void OnButtonSave();
    LRESULT OnKwmListNotify(WPARAM code, LPARAM lParam);

    CkEditListCtrlJ* GetFormList() const { return m_lcForm; }
    CkEditListCtrlJ* GetDataList() const { return m_lcData; }
    CqnComboBox* GetFormCombo() const { return m_cbFormName; }

protected:
    void BuildTemplate() override;
    // The lists into m_propfm (and, saving, the forms file); 0 for an incomplete form row
    // (message 2024 when reporting) or without a drawing.
    int GetFormData(int save, int report);
    // Extracts and fills the lists (the form list too with the switch); 0 for no column.
    int SetFormData(int withForm);
    void NewForm(const QString& name);

private:
    // Enter in a kit edit sends nothing while the dialog lives.
    CqnEntKeyMsgScope m_entKey{0};
    CqnComboBox* m_cbFormName = nullptr;
    CkEditListCtrlJ* m_lcForm = nullptr;
    CkEditListCtrlJ* m_lcData = nullptr;
    CButtonHead* m_pHead = nullptr;
    bool m_bLoading = false;
};
