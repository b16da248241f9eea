/*
 * Shows the name and value pairs of a property filter as checkable rows and returns the choice as
 * indices. _kSortPropPairs first puts the filter's own lists in a fixed order, so that a row
 * number is also the index of its pair; OnInitDialog and OnOK both build on that.
 */
#include "ui/dialogs/sel_prop_filter_dialog.h"

#include "db/core/filter_state.h"
#include "ui/dialogs/dlg_buttons.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/win_msg.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>
#include <vector>

// Example: (B,2) (A,1) (A,1) (A,3) is sorted to (A,1) (A,1) (A,3) (B,2) and ends as (A,"") (A,1)
// (A,3) (B,"") (B,2). Sorting such a result again changes nothing, so reopening the dialog keeps
// the indices valid.
void _kSortPropPairs(QStringList& names, QStringList& values) {
    const qsizetype n = names.size();
    if (n == 0) {
        values.clear();
        return;
    }
    while (values.size() < n) values.push_back(QString());
    values.resize(n);
    // Indices are sorted instead of the strings, so that one order can be applied to both lists
    // and the pairs stay together.
    std::vector<qsizetype> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int byName = QStringView(names[a]).compare(QStringView(names[b]), Qt::CaseSensitive);
        if (byName != 0) return byName < 0;
        return QStringView(values[a]).compare(QStringView(values[b]), Qt::CaseSensitive) < 0;
    });
    QStringList sortedNames, sortedValues;
    sortedNames.reserve(n);
    sortedValues.reserve(n);
    for (qsizetype i : order) {
        sortedNames.push_back(names[i]);
        sortedValues.push_back(values[i]);
    }
    // From the end: repeated pairs go, a name's first non-empty value gets a header before it.
    for (qsizetype i = sortedNames.size() - 1; i >= 1; --i) {
        // Going backwards, a removal or insertion at i shifts only entries already handled. An
        // empty value sorts first within its name, so a pair that has one already serves as the
        // header and gets no second.
        if (sortedNames[i] == sortedNames[i - 1] && sortedValues[i] == sortedValues[i - 1]) {
            sortedNames.removeAt(i);
            sortedValues.removeAt(i);
        } else if (sortedNames[i] != sortedNames[i - 1] && !sortedValues[i].isEmpty()) {
            sortedNames.insert(i, sortedNames[i]);
            sortedValues.insert(i, QString());
        }
    }
    // The first entry has no predecessor to compare with, so its header is added separately. The
    // early return for n == 0 guarantees that the entry exists.
    if (!sortedValues[0].isEmpty()) {
        sortedNames.insert(0, sortedNames[0]);
        sortedValues.insert(0, QString());
    }
    names = std::move(sortedNames);
    values = std::move(sortedValues);
}

CPdlgSelPropFilter::CPdlgSelPropFilter(QWidget* parent) : CqnDialogAw(IDD, parent) {}

CPdlgSelPropFilter::~CPdlgSelPropFilter() = default;

void CPdlgSelPropFilter::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"属性フィルタ"));
    auto* top = new QVBoxLayout(this);
    m_lstProps = new CkEditListCtrlJ(this);
    m_lstProps->Create(WS_VISIBLE, CRect(0, 0, 500, 260), this, IDC_LIST_PROP);
    m_lstProps->setMinimumSize(500, 260);
    // Check boxes in column 0, nothing edited in place.
    m_lstProps->SetMode(1);
    top->addWidget(m_lstProps, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    tvui::AddDlgButtons(this, row, {{IDOK, u"ＯＫ"}, {IDCANCEL, u"ｷｬﾝｾﾙ"}, {IDHELP, u"ﾍﾙﾌﾟ(&H)"}}, IDOK);
    top->addLayout(row);
}

BOOL CPdlgSelPropFilter::OnInitDialog() {
    CqnDialogAw::OnInitDialog();
    m_nChecked = 0;
    if (!m_pPropFilter || !m_lstProps) return TRUE;
    const int half = std::max(m_lstProps->width(), m_lstProps->minimumWidth()) / 2;
    while (m_lstProps->GetHeaderCount() > 0) m_lstProps->DeleteColumn(0);
    m_lstProps->InsertColumn(0, QStringLiteral(u"名称"), LVCFMT_LEFT, half);
    m_lstProps->InsertColumn(1, QStringLiteral(u"値"), LVCFMT_LEFT, half);
    m_lstProps->DeleteAllItems();
    // The sort does not remap m_checked: its indices are read as positions in the sorted lists,
    // which is also what OnOK stores.
    _kSortPropPairs(m_pPropFilter->m_keys, m_pPropFilter->m_values);
    // A sorted copy lets one pass over the rows find the checks. With {4, 1, 1} row 1 is checked,
    // row 2 steps over both ones and row 4 is checked; negative indices are skipped and those past
    // the end match no row.
    std::vector<int32_t> checked = m_pPropFilter->m_checked;
    std::sort(checked.begin(), checked.end());
    size_t next = 0;
    for (qsizetype i = 0; i < m_pPropFilter->m_keys.size(); ++i) {
        const int row = m_lstProps->InsertItem(int(i), m_pPropFilter->m_keys[i]);
        const QString& value = m_pPropFilter->m_values[i];
        // The placeholder is for display only; the filter keeps the empty value.
        m_lstProps->SetItemText(row, 1, value.isEmpty() ? QStringLiteral(u"指定なし") : value);
        while (next < checked.size() && checked[next] < int32_t(i)) ++next;
        if (next < checked.size() && checked[next] == int32_t(i)) m_lstProps->SetCheck(row, 0, 1);
    }
    return TRUE;
}

void CPdlgSelPropFilter::OnOK() {
    m_nChecked = 0;
    if (m_pPropFilter && m_lstProps) {
        UpdateData(TRUE);
        // The old choice is dropped before the rows are read, so OK with nothing checked leaves
        // m_checked empty.
        m_pPropFilter->m_checked.clear();
        for (int row = 0; row < m_lstProps->GetItemCount(); ++row) {
            if (!m_lstProps->GetCheck(row, 0)) continue;
            m_pPropFilter->m_checked.push_back(int32_t(row));
            ++m_nChecked;
        }
    }
    EndDialog(m_nChecked == 0 ? IDCANCEL : IDOK);
}
