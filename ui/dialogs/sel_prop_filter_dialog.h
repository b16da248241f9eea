#pragma once
// CPdlgSelPropFilter: the property filter dialog (template 6102, "属性フィルタ"): one checked
// row for each name and value pair of a property filter. The caller sets m_pPropFilter and runs
// DoModal: on IDOK the filter's checked indices and m_nChecked hold the choice; OK with no row
// checked ends as IDCANCEL. Opening sorts the filter's pairs in place (_kSortPropPairs), also
// when the dialog is then cancelled.

#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"

#include <QStringList>

class CkEditListCtrlJ;
class _CZlFilterProp;

// Sorts the pairs (names[i], values[i]) by name, then value (UTF-16 code units), drops
// repeated pairs and gives each name one header pair (name, empty value) before its values.
// Values missing at the end of a shorter list count as empty; values beyond the names go.
void _kSortPropPairs(QStringList& names, QStringList& values);

class CPdlgSelPropFilter : public CqnDialogAw {
public:
    static constexpr UINT IDD = 6102;
    static constexpr int IDC_LIST_PROP = 7306;

    explicit CPdlgSelPropFilter(QWidget* parent = nullptr);
    ~CPdlgSelPropFilter() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    CkEditListCtrlJ* GetList() const { return m_lstProps; }

    _CZlFilterProp* m_pPropFilter = nullptr;
    int m_nChecked = 0;

protected:
    void BuildTemplate() override;

private:
    CkEditListCtrlJ* m_lstProps = nullptr;
};
