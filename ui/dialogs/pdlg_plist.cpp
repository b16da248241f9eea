/*
 * Lets the user choose, edit and delete named parts list forms, each a list of property names with
 * column titles, and shows the rows extracted from the drawing for the chosen form. SetFormData
 * fills m_propfm through ReadPropForm and then the two lists; GetFormData goes the other way, from
 * the lists to m_propfm and, when asked to save, to the profile. The lists' modify flags decide
 * what GetFormData copies, so code that changes a list must set or clear them. m_bLoading keeps
 * the combo box handlers quiet while the code itself changes the combo box. Rows travel as single
 * strings with tabs between the cells.
 */
#include "ui/dialogs/pdlg_plist.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/filter_state.h"
#include "db/core/plist_prop.h"
#include "db/core/str_field.h"
#include "db/select/filter.h"
#include "platform/msgbox.h"
#include "platform/numfmt.h"
#include "res/zil_res.h"
#include "ui/dialogs/dlg_buttons.h"
#include "ui/files/file_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/list_head_sort.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_small.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

// Looks at the characters only, not at their order: "1-2" passes as well as "-1.5", and so does an
// empty text.
int _IsNumericText(const QString& text) {
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.')) return 0;
    return 1;
}

int _kComparePlistCells(const QString& a, const QString& b) {
    // The kit's order with an empty cell standing for 0; equal keys fall back on the texts.
    static const QString zero = QStringLiteral("0");
    // An empty cell and "0" tie here, and the plain text comparison below then puts the empty one
    // first. Only identical texts compare as equal.
    const int k = kCompareCellTexts(a.isEmpty() ? zero : a, b.isEmpty() ? zero : b);
    if (k) return k;
    return QString::compare(a, b, Qt::CaseSensitive);
}

// A field with a comma, quote, tab or line break is wrapped in quotes and its inner quotes are
// doubled: a"b becomes "a""b". Other texts come back unchanged.
QString _kCsvField(const QString& text) {
    bool quote = false;
    for (const QChar c : text)
        if (c == u',' || c == u'"' || c == u'\t' || c == u'\r' || c == u'\n') {
            quote = true;
            break;
        }
    if (!quote) return text;
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        if (c == u'"') out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

CPdlgPlist::CPdlgPlist(QWidget* parent) : CqnDialogAw(IDD, parent) {}

CPdlgPlist::~CPdlgPlist() = default;

void CPdlgPlist::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"部品表フォームの選択・編集"));
    auto* top = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    m_cbFormName = new CqnComboBox(this);
    // The drop-down style lets a name be typed as well as chosen; a typed name that is not yet
    // known starts a new form in OnKillfocusCbPlstformname.
    m_cbFormName->Create(CBS_DROPDOWN | WS_TABSTOP | WS_VSCROLL | WS_VISIBLE, CRect(0, 0, 200, 24), this,
                         UINT(IDC_FORMNAME));
    auto* nameLabel = new QLabel(QStringLiteral(u"フォーム名(&N)："), this);
    nameLabel->setBuddy(m_cbFormName);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_cbFormName, 1);
    tvui::AddDlgButtons(this, nameRow, {{IDC_DELFORM, u"フォーム削除(&D)"}}, -1);
    top->addLayout(nameRow);

    // Builds one heading line with label, add and delete buttons, and the list below it. The
    // height also decides the stretch: the list of 200 takes the spare room, the one of 110 keeps
    // its share.
    auto makeList = [&](int id, const char16_t* label, int addId, int delId, int h) {
        auto* head = new QHBoxLayout;
        auto* list = new CkEditListCtrlJ(this);
        list->Create(WS_VISIBLE, CRect(0, 0, 360, h), this, UINT(id));
        list->setMinimumSize(360, h);
        auto* l = new QLabel(QString::fromUtf16(label), this);
        l->setBuddy(list);
        head->addWidget(l);
        head->addStretch(1);
        tvui::AddDlgButtons(this, head, {{addId, u"＋"}, {delId, u"－"}}, -1);
        top->addLayout(head);
        top->addWidget(list, h > 120 ? 1 : 0);
        return list;
    };
    m_lcForm = makeList(IDC_FORM, u"フォーム(&F)：", IDC_ADDF, IDC_DELF, 110);
    m_lcData = makeList(IDC_DATA, u"属性抽出(&A)：", IDC_ADDA, IDC_DELA, 200);

    auto* bottom = new QHBoxLayout;
    tvui::AddDlgButtons(this, bottom, {{IDC_SAVE, u"CSV出力(&S)..."}}, -1);
    bottom->addStretch(1);
    tvui::AddDlgButtons(this, bottom, {{IDOK, u"OK"}, {IDCANCEL, u"キャンセル"}, {IDHELP, u"ﾍﾙﾌﾟ(&H)"}}, IDOK);
    top->addLayout(bottom);
}

BOOL CPdlgPlist::OnInitDialog() {
    CqnDialogAw::OnInitDialog();
    for (CkEditListCtrlJ* list : {m_lcForm, m_lcData}) {
        list->SetMode(0, FALSE);
        list->SetModify(FALSE);
    }
    // Only the form list reports its changes, because they alter the columns to extract. Edits in
    // the data list just set its modify flag.
    m_lcForm->SetNotifyMessage(kNotifyMsg);
    // Made once and kept if the dialog is initialised again; a click on a column heading goes to
    // DoSortColumn.
    if (!m_pHead) m_pHead = new CButtonHead(m_lcData, [this](int col) { DoSortColumn(col); });
    m_nAveCharWidth = std::max(1, QFontMetrics(font()).averageCharWidth());
    // Without a drawing base there is nothing to extract, so the combo box and the lists stay
    // unfilled.
    if (!m_pZlBase) return TRUE;

    CkProfilePListForm profile;
    m_saForms.clear();
    profile.ReadSectionList(m_saForms);
    m_bLoading = true;
    m_cbFormName->ResetContent();
    for (const QString& name : m_saForms) m_cbFormName->AddString(name);
    // A name that is not found falls back to the first form. With no forms at all, the name given
    // by the caller is kept.
    const int found = m_strFormName.isEmpty() ? -1 : m_cbFormName->FindString(-1, m_strFormName);
    if (found >= 0) {
        m_cbFormName->SetCurSel(found);
    } else if (m_cbFormName->GetCount() > 0) {
        m_cbFormName->SetCurSel(0);
        m_strFormName = m_cbFormName->GetLBText(0);
    }
    m_bLoading = false;

    // Before the first show the list has no laid-out width yet: its minimum stands for it.
    const int client = m_lcForm->isVisible() ? m_lcForm->width() : m_lcForm->minimumWidth();
    // Two equal columns, each two characters narrower than half the list: at 360 wide and 6 a
    // character, 180 - 12 = 168.
    const int half = client / 2 - 2 * m_nAveCharWidth;
    while (m_lcForm->GetHeaderCount() > 0) m_lcForm->DeleteColumn(0);
    m_lcForm->InsertColumn(0, QStringLiteral(u"プロパティ名"), LVCFMT_LEFT, half);
    m_lcForm->InsertColumn(1, QStringLiteral(u"表題名"), LVCFMT_LEFT, half);
    // The selections made above ran under m_bLoading and loaded nothing, so the chosen form is
    // loaded by this direct call.
    OnSelchangeCbPlstformname();
    return TRUE;
}

// With a name the columns are read anew from the profile; with null the columns already in form
// are used, which is how an edited but unsaved form is extracted. Returns 0 only when there are no
// columns. Without a base or its root group it returns 1 and leaves the rows as they are.
int CPdlgPlist::ReadPropForm(CZlBase* base, const QString* name, tyPROPFM& form, int entKind, int useFilter,
                             _CZlFilterECPLLG* filterSel, _CZlFilterProp* filterProp, _CZlFilterEV* filterEV) {
    if (name) {
        form = tyPROPFM();
        CkProfilePListForm profile;
        // The profile gets a bare pointer into this string, so the copy has to live until the
        // entries are read.
        const QString section = *name;
        profile.m_pszFormName = reinterpret_cast<const char16_t*>(section.utf16());
        QStringList props, titles;
        int cols = 0;
        profile.ReadEntryList(props, titles, cols);
        // Only the columns that have both a property name and a title.
        cols = std::max(0, std::min({cols, int(props.size()), int(titles.size())}));
        form.nNumCols = cols;
        form.saValueProp = props.mid(0, cols);
        form.saTitleName = titles.mid(0, cols);
    }
    if (form.nNumCols <= 0) return 0;
    if (!base) return 1;
    CZlEntGrp* grp = base->thisEntGrpRoot();
    if (!grp) return 1;

    std::vector<ZlPropName> names(static_cast<size_t>(form.nNumCols));
    for (int i = 0; i < form.nNumCols; ++i) {
        ZlPropName& n = names[size_t(i)];
        // Zeroed first, so that nothing undefined follows a name shorter than the array. Longer
        // names are cut to kPropNameMax.
        std::fill(std::begin(n.m_szName), std::end(n.m_szName), char16_t(0));
        const QString p = i < form.saValueProp.size() ? form.saValueProp[i].left(kPropNameMax) : QString();
        std::copy_n(reinterpret_cast<const char16_t*>(p.utf16()), p.size(), n.m_szName);
    }

    // The drawing's selection state is put back exactly as it was after the extraction.
    _CZlFilterECPLLG savedSel;
    _CZlFilterProp savedProp;
    int32_t savedEV = 0, savedSelOn = 0, savedPropOn = 0;
    int savedValid = 0;
    CZlBase* savedOwner = nullptr;
    // The extraction takes its filter from the drawing's own selection filter, so the caller's
    // filter has to be put there for a while. Without useFilter none of that state is touched.
    if (useFilter) {
        savedSel = base->theFilterSel();
        savedProp.ckCopy(base->theFilterSelProp());
        savedEV = base->theFilterSelEV().m_iOn;
        savedSelOn = base->m_bFilterSelOn;
        savedPropOn = base->m_bFilterPropOn;
        savedValid = base->ckGetFilterSelValid();
        savedOwner = base->ckGetBaseFilter();
        // A filter the caller leaves null is reset rather than inherited, so the drawing's current
        // selection does not narrow the extraction unnoticed.
        if (filterSel) base->theFilterSel() = *filterSel;
        else base->theFilterSel().ckInitSel();
        base->theFilterSelEV().setEV_ON(filterEV ? filterEV->m_iOn : 0);
        _CZlFilterProp* prop = base->ckGetFilterPropSel();
        if (filterProp) prop->ckCopy(*filterProp);
        else prop->ckEmpty();
        base->ckSetFilterSel();
        base->ckSetFilterPropSel();
    }
    // Runs between saving and restoring the filter state. An early return added here would leave
    // the drawing with the temporary filter.
    grp->_ckGetPListProp(form.nNumCols, names.data(), form.saRows, entKind, useFilter);
    if (useFilter) {
        base->theFilterSel() = savedSel;
        base->theFilterSelProp().ckCopy(savedProp);
        base->theFilterSelEV().setEV_ON(savedEV);
        base->ckSetFilterSelValid(savedValid);
        base->ckSetBaseFilter(savedOwner);
        base->m_bFilterSelOn = savedSelOn;
        base->m_bFilterPropOn = savedPropOn;
    }
    return 1;
}

// The fields are separated by tabs, as the rows already are, and no line break follows the last
// row. Returns 0 with out untouched when there are no columns.
int CPdlgPlist::CvtToCsvString(const tyPROPFM& form, QString& out) {
    if (form.nNumCols <= 0) return 0;
    out = form.saTitleName.mid(0, form.nNumCols).join(u'\t');
    for (const QString& row : form.saRows) {
        out += QStringLiteral("\r\n");
        out += row;
    }
    return 1;
}

// The cells come from the list and not from form.saRows, so the text has the sorted order and the
// edits the user sees. The form supplies only the titles and the number of columns.
int CPdlgPlist::CvtToCsvOutString(const tyPROPFM& form, CkEditListCtrlJ& list, QString& out) {
    if (form.nNumCols <= 0) return 0;
    const int cols = form.nNumCols;
    out.clear();
    for (int c = 0; c < cols; ++c) {
        if (c) out += u',';
        // A missing title still writes an empty field, which keeps the heading in step with the
        // rows.
        out += _kCsvField(c < form.saTitleName.size() ? form.saTitleName[c] : QString());
    }
    const int rows = list.GetItemCount();
    for (int r = 0; r < rows; ++r) {
        out += QStringLiteral("\r\n");
        for (int c = 0; c < cols; ++c) {
            if (c) out += u',';
            out += _kCsvField(list.GetItemText(r, c));
        }
    }
    return 1;
}

void CPdlgPlist::DoSortColumn(int col) {
    if (!m_lcData) return;
    const int n = m_lcData->GetItemCount();
    const int cols = m_lcData->GetHeaderCount();
    if (n <= 0 || col < 0 || col >= cols) return;
    // A second click on the same column turns the order round, another column starts ascending.
    // The check above returns first, so a click on an empty list does not change the direction.
    if (col == m_nSortCol) {
        m_bSortAsc = m_bSortAsc ? 0 : 1;
    } else {
        m_nSortCol = col;
        m_bSortAsc = 1;
    }
    // The rows' cells are taken whole, ordered (stable) and written back in place.
    std::vector<QStringList> texts(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        QStringList& t = texts[size_t(r)];
        t.reserve(cols);
        for (int c = 0; c < cols; ++c) t << m_lcData->GetItemText(r, c);
    }
    // Each cell's number is read once: the order is _kComparePlistCells's.
    struct Key {
        // True for an empty cell, which counts as 0, and for a text that parses to a finite
        // number.
        bool number;
        double value;
    };
    std::vector<Key> keys(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        const QString& t = texts[size_t(r)][col];
        bool ok = false;
        const double v = t.isEmpty() ? 0.0 : (_kIsNumberText(t) ? plat::parseDouble(t, &ok) : 0.0);
        // Infinite and not-a-number values are treated as text: a NaN compares unequal to
        // everything and would break the strict order the sort needs.
        keys[size_t(r)] = {t.isEmpty() || (ok && std::isfinite(v)), t.isEmpty() ? 0.0 : v};
    }
    static const QString zero = QStringLiteral("0");
    // Numbers come before texts and are ordered by value, so 9 precedes 10. Equal values fall back
    // on their texts: "1" comes before "1.0", and an empty cell before "0".
    const auto compare = [&](int a, int b) {
        const Key& x = keys[size_t(a)];
        const Key& y = keys[size_t(b)];
        if (x.number != y.number) return x.number ? -1 : 1;
        if (x.number && x.value != y.value) return x.value < y.value ? -1 : 1;
        const QString& s = texts[size_t(a)][col];
        const QString& t = texts[size_t(b)][col];
        const int k = QString::compare(s.isEmpty() ? zero : s, t.isEmpty() ? zero : t, Qt::CaseSensitive);
        return k ? k : QString::compare(s, t, Qt::CaseSensitive);
    };
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    const bool asc = m_bSortAsc != 0;
    // Descending order tests k > 0 instead of reversing the result, so rows with equal keys keep
    // their present order in both directions.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int k = compare(a, b);
        return asc ? k < 0 : k > 0;
    });
    m_lcData->setUpdatesEnabled(false);
    for (int r = 0; r < n; ++r) {
        const QStringList& t = texts[size_t(order[size_t(r)])];
        for (int c = 0; c < cols; ++c) m_lcData->SetItemText(r, c, t[c]);
        // Selection and focus belong to a position, which now holds another row's cells; clearing
        // them keeps a following delete from hitting a row the user did not pick.
        m_lcData->SetItemState(r, 0, LVIS_SELECTED | LVIS_FOCUSED);
    }
    m_lcData->setUpdatesEnabled(true);
    m_lcData->update();
    // Makes the next GetFormData copy the new row order into m_propfm.
    m_lcData->SetModify(TRUE);
}

// With save the modify flags are cleared and the form is written to the profile; without it only
// m_propfm is brought up to date. With report a refusal shows its message. Returns 0 without a
// base or when a changed form has an incomplete row.
int CPdlgPlist::GetFormData(int save, int report) {
    if (!m_pZlBase) return 0;
    const bool formModified = m_lcForm->GetModify() != 0;
    const bool dataModified = m_lcData->GetModify() != 0;
    if (formModified) {
        const int n = m_lcForm->GetItemCount();
        QStringList props, titles;
        for (int r = 0; r < n; ++r) {
            const QString p = m_lcForm->GetItemText(r, 0);
            const QString t = m_lcForm->GetItemText(r, 1);
            // One empty property name or title refuses the whole form. Since m_propfm is assigned
            // only after the loop, it still holds the last complete form.
            if (p.isEmpty() || t.isEmpty()) {
                if (report) _ZilMessageBox(2024, MB_OK | MB_ICONEXCLAMATION);
                return 0;
            }
            props << p;
            titles << t;
        }
        m_propfm.nNumCols = n;
        m_propfm.saValueProp = props;
        m_propfm.saTitleName = titles;
        if (save) m_lcForm->SetModify(FALSE);
    }
    // Comes after the form part, because the number of cells joined for each row is the column
    // count just updated there.
    if (dataModified) {
        const int n = m_lcData->GetItemCount();
        const int cols = m_propfm.nNumCols;
        QStringList rows;
        rows.reserve(n);
        for (int r = 0; r < n; ++r) {
            QStringList cells;
            for (int c = 0; c < cols; ++c) cells << m_lcData->GetItemText(r, c);
            rows << cells.join(u'\t');
        }
        m_propfm.saRows = rows;
        // Without save the flag stays set, so that a later call with save still finds the change.
        if (save) m_lcData->SetModify(FALSE);
    }
    if ((!formModified && !dataModified) || !save) return 1;
    CkProfilePListForm profile;
    profile.WriteSectionList(m_saForms);
    // Holds the characters that m_pszFormName points to until the entries are written.
    const QString section = m_strFormName;
    profile.m_pszFormName = reinterpret_cast<const char16_t*>(section.utf16());
    int cols = m_propfm.nNumCols;
    // Just the property names, titles and their count are stored; the extracted rows are not part
    // of the saved form.
    profile.WriteEntryList(m_propfm.saValueProp, m_propfm.saTitleName, cols);
    return 1;
}

// With withForm the form is reloaded from the profile and both lists are rebuilt. Without it the
// form list stays as edited and only the data list is extracted again, for the columns in
// m_propfm.
int CPdlgPlist::SetFormData(int withForm) {
    if (withForm) m_lcForm->DeleteAllItems();
    m_lcData->DeleteAllItems();
    while (m_lcData->GetHeaderCount() > 0) m_lcData->DeleteColumn(0);
    // The columns are rebuilt, so the next click on any heading counts as a first one and sorts
    // ascending.
    m_nSortCol = -1;
    m_bSortAsc = 1;
    const int ok = ReadPropForm(m_pZlBase, withForm ? &m_strFormName : nullptr, m_propfm, m_nEntKind, m_bUseFilter,
                                m_pFilterSel, m_pFilterProp, m_pFilterEV);
    if (!ok) {
        m_lcForm->SetModify(FALSE);
        m_lcData->SetModify(FALSE);
        return 0;
    }
    const int cols = m_propfm.nNumCols;
    std::vector<int> widths(static_cast<size_t>(cols));
    for (int i = 0; i < cols; ++i) {
        if (withForm) {
            m_lcForm->InsertItem(i, m_propfm.saValueProp[i]);
            m_lcForm->SetItemText(i, 1, m_propfm.saTitleName[i]);
        }
        // Two characters more than the text: the cell's margins.
        widths[size_t(i)] = int(m_propfm.saTitleName[i].size() + 2) * m_nAveCharWidth;
        // Starts with the width the title needs: 6 characters at 7 a character give (6 + 2) * 7 =
        // 56. The rows below can only widen it.
        m_lcData->InsertColumn(i, m_propfm.saTitleName[i], LVCFMT_LEFT, widths[size_t(i)]);
    }
    m_lcData->setUpdatesEnabled(false);
    int row = 0;
    for (const QString& line : std::as_const(m_propfm.saRows)) {
        // Empty lines take no list row, which is why row is counted apart from the lines.
        if (line.isEmpty()) continue;
        const QStringList cells = line.split(u'\t');
        // A short line leaves its last cells blank, and cells beyond the form's columns are
        // dropped.
        for (int c = 0; c < cols && c < cells.size(); ++c) {
            // The first cell creates the row, so it must come before the others are set.
            if (c == 0) m_lcData->InsertItem(row, cells[0]);
            else m_lcData->SetItemText(row, c, cells[c]);
            widths[size_t(c)] = std::max(widths[size_t(c)], int(cells[c].size() + 2) * m_nAveCharWidth);
        }
        ++row;
    }
    for (int i = 0; i < cols; ++i) m_lcData->SetColumnWidth(i, widths[size_t(i)]);
    m_lcData->setUpdatesEnabled(true);
    m_lcData->update();
    // After a data-only refresh the form's flag is kept, so the edits behind it can still be
    // saved.
    if (withForm) m_lcForm->SetModify(FALSE);
    m_lcData->SetModify(FALSE);
    return 1;
}

// Starts a form without columns. An empty name clears the lists without adding an entry. The new
// name reaches the profile when the section list is next written, not here.
void CPdlgPlist::NewForm(const QString& name) {
    if (!name.isEmpty()) {
        m_bLoading = true;
        const int at = m_cbFormName->AddString(name);
        m_saForms << name;
        m_cbFormName->SetCurSel(at);
        m_bLoading = false;
    }
    m_propfm = tyPROPFM();
    m_lcForm->DeleteAllItems();
    m_lcData->DeleteAllItems();
    while (m_lcData->GetHeaderCount() > 0) m_lcData->DeleteColumn(0);
    m_lcForm->SetModify(FALSE);
    m_lcData->SetModify(FALSE);
}

void CPdlgPlist::OnSelchangeCbPlstformname() {
    if (m_bLoading) return;
    // Saves pending edits while m_strFormName is still the old form's name; after the change below
    // they would be written under the new one.
    if (m_lcForm->GetModify() || m_lcData->GetModify()) GetFormData(1, 1);
    const int sel = m_cbFormName->GetCurSel();
    if (sel >= 0) m_strFormName = m_cbFormName->GetLBText(sel);
    m_bLoading = true;
    m_cbFormName->setEditText(m_strFormName);
    m_bLoading = false;
    SetFormData(1);
}

void CPdlgPlist::OnKillfocusCbPlstformname() {
    if (m_bLoading) return;
    const QString typed = m_cbFormName->currentText();
    // Leaving the box without changing the name must not reload the form, as that would throw away
    // unsaved edits.
    if (typed == m_strFormName) return;
    if (m_lcForm->GetModify() || m_lcData->GetModify()) GetFormData(1, 1);
    m_strFormName = typed;
    const int at = m_cbFormName->FindStringExact(-1, typed);
    // The name must also be in m_saForms, where the comparison is case-sensitive; a name found
    // only in the combo box is treated as new.
    if (at >= 0 && m_saForms.contains(typed)) {
        m_bLoading = true;
        m_cbFormName->SetCurSel(at);
        m_bLoading = false;
        SetFormData(1);
    } else {
        NewForm(typed);
    }
}

void CPdlgPlist::OnButtonAddF() {
    const int row = m_lcForm->InsertItem(m_lcForm->GetItemCount(), QString());
    // The new row is blank, so GetFormData refuses the form until both its property name and its
    // title are filled in.
    m_lcForm->SetModify(TRUE);
    m_lcForm->EditItem(row, 0);
}

void CPdlgPlist::OnButtonDelF() {
    const int row = m_lcForm->GetSelectedRow();
    if (row < 0) return;
    m_lcForm->DeleteItem(row);
    m_lcForm->SetModify(TRUE);
    // The rows are extracted again for the remaining columns, but nothing is written to the
    // profile yet.
    if (GetFormData(0, 0)) SetFormData(0);
}

void CPdlgPlist::OnButtonAddA() {
    const int row = m_lcData->InsertItem(m_lcData->GetItemCount(), QString());
    m_lcData->SetModify(TRUE);
    m_lcData->EditItem(row, 0);
}

void CPdlgPlist::OnButtonDelA() {
    const int row = m_lcData->GetSelectedRow();
    if (row < 0) return;
    m_lcData->DeleteItem(row);
    m_lcData->SetModify(TRUE);
}

void CPdlgPlist::OnButtonDelform() {
    if (_ZilMessageBox(2025, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    const int sel = m_cbFormName->GetCurSel();
    // With no entry selected, the name of the form being shown is deleted instead.
    const QString name = sel >= 0 ? m_cbFormName->GetLBText(sel) : m_strFormName;
    m_bLoading = true;
    if (sel >= 0) m_cbFormName->DeleteString(sel);
    m_saForms.removeAll(name);
    CkProfilePListForm profile;
    profile.WriteSectionList(m_saForms);
    // The form with an empty name is removed under the section name used here for it.
    profile.RemoveSection(name.isEmpty() ? QStringLiteral(u"標準") : name);
    if (m_cbFormName->GetCount() > 0) {
        m_cbFormName->SetCurSel(0);
        m_strFormName = m_cbFormName->GetLBText(0);
    } else {
        m_strFormName.clear();
        m_cbFormName->setEditText(QString());
    }
    m_bLoading = false;
    // The lists show the form now chosen, so that later edits are saved under its own name.
    if (m_cbFormName->GetCount() > 0) SetFormData(1);
    else NewForm(QString());
}

void CPdlgPlist::OnButtonSave() {
    CKFileDialog dlg(0, u"*.csv", QString(), 6,
                     u"CSV ﾌｧｲﾙ(*.csv)|*.csv|ﾃｷｽﾄ ﾌｧｲﾙ (*.txt)|*.txt|CSV ﾌｧｲﾙ(Unicode)(*.csv)|*.csv|"
                     u"ﾃｷｽﾄ ﾌｧｲﾙ(Unicode)(*.txt)|*.txt|すべてのﾌｧｲﾙ (*.*)|*.*||",
                     this);
    if (dlg.DoModal() != IDOK) return;
    QString text;
    // The conversion puts line breaks only between lines, so the last one is ended here. Without
    // columns the text stays empty, and the failure message appears without a file being written.
    if (CvtToCsvOutString(m_propfm, *m_lcData, text)) text += QStringLiteral("\r\n");
    const int index = dlg.GetFilterIndex();
    // The filter index counts from 1 in the order of the list above: 3 and 4 are the two Unicode
    // entries, while 1, 2 and 5 pass 1 to the writer.
    const int unicode = index == 3 || index == 4;
    if (text.isEmpty() || !muSaveTxtFile(dlg.GetPathName(), text, unicode ? 0 : 1))
        _ZilMessageBox(2026, MB_OK | MB_ICONEXCLAMATION);
}

LRESULT CPdlgPlist::OnKwmListNotify(WPARAM code, LPARAM) {
    if (code != KELN_CHANGED && code != KELN_ROWMOVED) return 0;
    // Updates m_propfm without saving or reporting, so a row still being filled in raises no
    // message and the data list stays as it is until the form is complete.
    if (GetFormData(0, 0)) SetFormData(0);
    return 1;
}

void CPdlgPlist::OnOK() {
    // A refusal has already shown its own message here, so the dialog just stays open.
    if (!GetFormData(1, 1)) return;
    // A form without any column cannot be accepted; this also covers an unchanged form, which
    // GetFormData lets through.
    if (m_propfm.nNumCols > 0) {
        EndDialog(IDOK);
        return;
    }
    _ZilMessageBox(2027, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CPdlgPlist::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == BN_CLICKED) {
        switch (int(id)) {
        case IDC_ADDF: OnButtonAddF(); return TRUE;
        case IDC_DELF: OnButtonDelF(); return TRUE;
        case IDC_ADDA: OnButtonAddA(); return TRUE;
        case IDC_DELA: OnButtonDelA(); return TRUE;
        case IDC_DELFORM: OnButtonDelform(); return TRUE;
        case IDC_SAVE: OnButtonSave(); return TRUE;
        default: break;
        }
    }
    if (id == UINT(IDC_FORMNAME)) {
        if (code == CBN_SELCHANGE) {
            OnSelchangeCbPlstformname();
            return TRUE;
        }
        if (code == CBN_KILLFOCUS) {
            OnKillfocusCbPlstformname();
            return TRUE;
        }
    }
    return CqnDialogAw::OnCommand(id, code, control);
}

LRESULT CPdlgPlist::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The form list's notification carries its code in wParam and is handled before the base class
    // sees it.
    if (message == kNotifyMsg) return OnKwmListNotify(wParam, lParam);
    return CqnDialogAw::WindowProc(message, wParam, lParam);
}
