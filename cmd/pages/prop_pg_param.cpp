/*
 * Three property pages over the parameter records of a running command: a list for renaming and
 * reordering, a page that runs a range of records, and a page that steps through them. The pages
 * reach the command by a dynamic cast of m_pOpe and work directly on its m_params, so the command
 * owns the data and the widgets show copies as text. List rows and vector indices count from 0,
 * while m_nFirst, m_nLast and the order fields count from 1. Stored lengths are divided by the
 * unit scale for display and multiplied by it on entry. The list's cells and the records must stay
 * in the same order, because rows are matched to records by index.
 */
#include "cmd/pages/prop_pg_param.h"

#include "cmd/ops/param/op_param_exe.h"
#include "cmd/ops/param/op_param_exe_ss.h"
#include "db/core/base.h"
#include "db/special/param_exe.h"
#include "db/core/calculator.h"
#include "db/core/ent_grp.h"
#include "platform/msgbox.h"
#include "platform/numfmt.h"
#include "res/zil_res.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/list_head_sort.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/numeric_entry.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPgPaPicture = 1336;
constexpr int kPgPaSymbol = 1337;
// The limit on a stored value, before unit scaling. onValue divides it by the unit before
// comparing it with typed input, so with a unit of 10 the largest number a user can type is 1e14.
constexpr double kPgValueMax = 1e15;

// List notifications pack the row in the high part of lParam and the column in the low 16 bits:
// 196610 is 3 * 65536 + 2, so row 3, column 2. A negative lParam means no cell and gives -1 for
// both.
int rowOf(LPARAM lParam) { return lParam < 0 ? -1 : int(lParam / 65536); }
int colOf(LPARAM lParam) { return lParam < 0 ? -1 : int(lParam % 65536); }

// The help topic of both pages: the placement's in its parameter document.
UINT pageHelp(const CKOpParamExe* op, UINT own) {
    // Child modes 1 and 2 take the topic of their own command. A null op, as when the cast of
    // m_pOpe failed, falls through to the page's own id.
    if (op && op->m_nChildMode == 1) return _ZilGetCommandHelpID(kPgPaPicture, 1);
    if (op && op->m_nChildMode == 2) return _ZilGetCommandHelpID(kPgPaSymbol, 1);
    return _ZilGetCommandHelpID(own, 1);
}

// Shared by the list page and the execution page. Both keep their editable text in column 2 (the
// name there, the input value here), which is why both message handlers test for column 2. The
// text limit matches the cut made in onRename.
CkEditListCtrl* makeList(QWidget* page, int id, UINT notify) {
    auto* list = new CkEditListCtrl(page);
    list->Create(WS_VISIBLE, CRect(0, 0, 300, 160), page, UINT(id));
    list->setMinimumSize(200, 70);
    list->SetMode(0, FALSE);
    list->SetEditableCol(2, 2);
    list->SetMaxTextLength(PA_VD::kNameMax - 1);
    list->SetNotifyMessage(notify);
    return list;
}

} // namespace

// The numbers have gaps: 6, 7 and 13 are not named and fall to the default text, like any other
// unknown kind. Kinds from 4 up are the radius and angle kinds, for which the value pages use a
// lower limit of 1e-6 instead of a negative one.
QString ckParamKindName(int kind) {
    switch (kind) {
    case 0: return QStringLiteral(u"通常");
    case 1: return QStringLiteral(u"振り分け");
    case 2: return QStringLiteral(u"通常(既)");
    case 3: return QStringLiteral(u"振り(既)");
    case 4: return QStringLiteral(u"半径変更");
    case 5: return QStringLiteral(u"丸め半径");
    case 8: return QStringLiteral(u"角度-正");
    case 9: return QStringLiteral(u"角度-逆");
    case 10: return QStringLiteral(u"角度-正(既)");
    case 11: return QStringLiteral(u"角度-逆(既)");
    case 12: return QStringLiteral(u"角度-中");
    case 14: return QStringLiteral(u"角度-中(既)");
    default: return QStringLiteral(u"未知");
    }
}

// ---------------------------------------------------------------- the parameter list

CKPropPgParamExe::CKPropPgParamExe() : CKPropPage(IDD, 0) {}

void CKPropPgParamExe::BuildTemplate() {
    SetCaption(QStringLiteral(u"一覧"));
    ckSetTemplateSize(202, 120);
    auto* top = new QHBoxLayout(this);
    m_pList = makeList(this, IDC_LIST, kNotifyMsg);
    m_pList->EnableDragRow(TRUE);
    top->addWidget(m_pList, 1);
    auto* side = new QVBoxLayout;
    for (const auto& [id, text] : {std::pair{IDC_UP, u"▲"}, std::pair{IDC_DOWN, u"▼"}}) {
        auto* b = new QPushButton(QString::fromUtf16(text), this);
        // Qt lets Enter press an auto-default button in a dialog; without this, Enter could move a
        // row.
        b->setAutoDefault(false);
        b->setFixedWidth(28);
        tvui::SetDlgCtrlID(b, id);
        side->addWidget(b);
    }
    side->addStretch(1);
    top->addLayout(side);
    // The header hands over the column number, and ckSortColumn then sorts both the rows and the
    // records.
    m_pHead = new CButtonHead(m_pList, [this](int col) { ckSortColumn(col); });
}

CKOpParamExe* CKPropPgParamExe::exe() const { return dynamic_cast<CKOpParamExe*>(m_pOpe); }

BOOL CKPropPgParamExe::OnInitDialog() {
    CKPropPage::OnInitDialog();
    if (m_pList) {
        // Sixteen pixels are held back from the columns. The minimum width stands in while the
        // list has not been laid out yet and is still narrower than that.
        const int w = std::max(m_pList->width(), m_pList->minimumWidth()) - 16;
        const int shares[] = {16, 16, 28, 20};
        const wchar_t* heads[] = {L"実行順", L"元の順", L"変数名(式）", L"測定値", L"種類"};
        int used = 0;
        for (int c = 0; c < 5; ++c) {
            // The first four columns take percentages and the last takes the rest, so rounding
            // losses end up there. With w = 284 the widths are 45, 45, 79 and 56, which leaves 59.
            // The last column never goes below 20.
            const int width = c < 4 ? w * shares[c] / 100 : std::max(20, w - used);
            used += width;
            m_pList->InsertColumn(c, QString::fromWCharArray(heads[c]), LVCFMT_LEFT, width);
        }
    }
    m_nHelpID = pageHelp(exe(), IDD);
    updateButtons();
    return TRUE;
}

BOOL CKPropPgParamExe::OnSetActive() {
    // The selection is dropped before the list is refilled, so the page opens with no record
    // selected in the command and both arrow buttons disabled.
    selectRow(-1);
    const BOOL ok = CKPropPage::OnSetActive();
    fillList();
    return ok;
}

BOOL CKPropPgParamExe::OnKillActive() {
    // Leaving the page also clears the command's own selected parameter, not just the highlight in
    // the list.
    selectRow(-1);
    return CKPropPage::OnKillActive();
}

// Rebuilds the rows from the command's records, one row per record in vector order. Without a
// command the list ends up empty. The selected row is highlighted again if it still exists,
// otherwise m_nSelRow becomes -1.
void CKPropPgParamExe::fillList() {
    CKOpParamExe* op = exe();
    if (!m_pList) return;
    m_pList->DeleteAllItems();
    if (!op) return;
    const double unit = ckGetUnitScale(0);
    for (size_t i = 0; i < op->m_params.size(); ++i) {
        const _CKParamExe& r = op->m_params[i];
        const int row = m_pList->InsertItem(int(i), QString::number(i + 1));
        m_pList->SetItemText(row, 1, QString::number(r.m_nParam));
        m_pList->SetItemText(row, 2, r.ckGetName());
        m_pList->SetItemText(row, 3, kFormatSValue(r.m_dCurVal / unit));
        m_pList->SetItemText(row, 4, ckParamKindName(r.m_wKind));
    }
    // Filling the cells is not a user edit, so the modified mark is reset.
    m_pList->SetModify(FALSE);
    if (m_nSelRow >= 0 && m_nSelRow < m_pList->GetItemCount())
        m_pList->SetItemState(m_nSelRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    else
        m_nSelRow = -1;
    updateButtons();
}

void CKPropPgParamExe::ckUpdatePage(int mode) {
    (void)mode;
    fillList();
}

// With four rows, row 0 can only go down and row 3 only up. A selection of -1 fails both tests, so
// both buttons are disabled.
void CKPropPgParamExe::updateButtons() {
    const int n = m_pList ? m_pList->GetItemCount() : 0;
    EnableDlgItem(UINT(IDC_UP), m_nSelRow > 0);
    EnableDlgItem(UINT(IDC_DOWN), m_nSelRow >= 0 && m_nSelRow < n - 1);
}

// Keeps three things in step: the command's selected parameter, m_nSelRow and the highlight. Any
// row outside the records, -1 included, clears all three, so callers can pass an unchecked row.
void CKPropPgParamExe::selectRow(int row) {
    CKOpParamExe* op = exe();
    if (op && row >= 0 && size_t(row) < op->m_params.size()) {
        op->ckSelectParam(row);
        m_nSelRow = row;
        if (m_pList) m_pList->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    } else {
        if (m_pList)
            for (int r = 0; r < m_pList->GetItemCount(); ++r) m_pList->SetItemState(r, 0, LVIS_SELECTED | LVIS_FOCUSED);
        if (op) op->ckClearSelParam();
        m_nSelRow = -1;
    }
    updateButtons();
}

// Column 0 must hold the row's position counted from 1, since ckSortColumn reads it back to find
// the records. It therefore has to run after each change of row order, and only once the old
// numbers are no longer needed.
void CKPropPgParamExe::renumber() {
    if (!m_pList) return;
    for (int r = 0; r < m_pList->GetItemCount(); ++r) m_pList->SetItemText(r, 0, QString::number(r + 1));
}

// Moves the selected row by one place, up with -1 and down with 1, changing the cells and the
// record vector together. A target outside the list or the records is ignored.
void CKPropPgParamExe::moveSelected(int by) {
    CKOpParamExe* op = exe();
    const int n = m_pList ? m_pList->GetItemCount() : 0;
    const int from = m_nSelRow, to = m_nSelRow + by;
    if (!op || from < 0 || to < 0 || to >= n || size_t(to) >= op->m_params.size()) return;
    renumber();
    // The row's cells change places with the neighbour's (no drag notification follows).
    for (int c = 0; c < m_pList->GetHeaderCount(); ++c) {
        const QString t = m_pList->GetItemText(from, c);
        m_pList->SetItemText(from, c, m_pList->GetItemText(to, c));
        m_pList->SetItemText(to, c, t);
    }
    const _CKParamExe saved = op->m_params[size_t(from)];
    op->m_params.erase(op->m_params.begin() + from);
    // After the erase, index to is already the record's final place. For neighbours this is a
    // swap: A, B, C with from 1 and to 2 becomes A, C and then A, C, B.
    op->m_params.insert(op->m_params.begin() + to, saved);
    m_pList->SetModify(TRUE);
    // The swap also exchanged the numbers in column 0, so they are written again.
    renumber();
    m_nSelRow = -1;
    selectRow(to);
}

// A second call for the same column reverses the direction, and a new column starts ascending.
// Column 0 is refused because it holds the positions themselves. The selection is cleared first,
// since its row index would point to a different record after the sort.
void CKPropPgParamExe::ckSortColumn(int col) {
    CKOpParamExe* op = exe();
    if (!m_pList || !op || col <= 0) return;
    selectRow(-1);
    EnableDlgItem(UINT(IDC_UP), FALSE);
    EnableDlgItem(UINT(IDC_DOWN), FALSE);
    if (col == m_nSortCol) {
        m_bSortUp = !m_bSortUp;
    } else {
        m_nSortCol = col;
        m_bSortUp = true;
    }
    // Column 0 still holds each row's former position: it picks the records afterwards.
    kSortListRows(*m_pList, col, m_bSortUp);
    CKParamExeAr sorted;
    for (int r = 0; r < m_pList->GetItemCount(); ++r) {
        // If column 0 reads 3, 1, 2 after the sort, the records at indices 2, 0 and 1 are taken in
        // that order.
        const int former = m_pList->GetItemText(r, 0).toInt() - 1;
        if (former >= 0 && size_t(former) < op->m_params.size()) sorted.push_back(op->m_params[size_t(former)]);
    }
    // The new order is taken over only if every record was found again; otherwise the vector is
    // left alone so that no record is lost.
    if (sorted.size() == op->m_params.size()) op->m_params = sorted;
    renumber();
    m_pList->SetModify(TRUE);
}

// The cell already shows the new text when this runs. A text accepted by _kCheckParamText goes to
// the command; a refused one is reported and the cell returns to the name still held in the
// record.
void CKPropPgParamExe::onRename(int row) {
    CKOpParamExe* op = exe();
    if (!op || !m_pList || row < 0 || size_t(row) >= op->m_params.size()) return;
    const QString text = m_pList->GetItemText(row, 2).left(PA_VD::kNameMax - 1);
    if (_kCheckParamText(text)) {
        op->ckSetParamName(row, text);
        return;
    }
    _ZilMessageBoxEx(3013, MB_OK | MB_ICONEXCLAMATION, reinterpret_cast<const char16_t*>(text.utf16()));
    m_pList->SetItemText(row, 2, op->m_params[size_t(row)].ckGetName());
}

BOOL CKPropPgParamExe::ckApplyPage(int id) {
    (void)id;
    // A nonzero result from the input check stops the apply before anything reaches the command.
    if (ckCheckInput()) return FALSE;
    if (m_pList) m_pList->GetModify();
    // Kept in a local because fillList resets m_nSelRow when the reloaded list is shorter.
    // selectRow then checks the row again and clears the selection if it has gone.
    const int row = m_nSelRow;
    if (CKOpParamExe* op = exe()) {
        op->ckApplyOrder();
        // The order is applied before the records are loaded again; loading first would replace
        // the edited m_params.
        op->ckLoadParams();
    }
    fillList();
    if (row >= 0) selectRow(row);
    return TRUE;
}

BOOL CKPropPgParamExe::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == BN_CLICKED && (int(id) == IDC_UP || int(id) == IDC_DOWN)) {
        moveSelected(int(id) == IDC_UP ? -1 : 1);
        return TRUE;
    }
    return CKPropPage::OnCommand(id, code, control);
}

LRESULT CKPropPgParamExe::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kNotifyMsg) return CKPropPage::WindowProc(message, wParam, lParam);
    switch (UINT(wParam)) {
    case KELN_LBUTTONDOWN:
        // A click outside the rows arrives as -1 and clears the selection.
        selectRow(rowOf(lParam));
        break;
    case KELN_CHANGED:
        if (colOf(lParam) == 2) onRename(rowOf(lParam));
        break;
    case KELN_ROWMOVED: {
        // This notification uses the two halves differently: the low part is the row the drag
        // started from, the high part the row it ended on.
        const int from = int(lParam % 65536), to = int(lParam / 65536);
        renumber();
        CKOpParamExe* op = exe();
        const int n = op ? int(op->m_params.size()) : 0;
        if (op && from >= 0 && to >= 0 && from < n && to < n && from != to) {
            const _CKParamExe saved = op->m_params[size_t(from)];
            op->m_params.erase(op->m_params.begin() + from);
            // The list has moved its own cells, so only the record follows. Erasing first makes to
            // the final index: A, B, C, D with from 0 and to 2 becomes B, C, D and then B, C, A,
            // D.
            op->m_params.insert(op->m_params.begin() + to, saved);
            m_pList->SetModify(TRUE);
        }
        break;
    }
    default:
        break;
    }
    return 1;
}

// ---------------------------------------------------------------- the execution page

CKPropPgParamExeDo::CKPropPgParamExeDo() : CKPropPage(IDD, 0) {}

void CKPropPgParamExeDo::BuildTemplate() {
    SetCaption(QStringLiteral(u"実行"));
    ckSetTemplateSize(202, 120);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral(u"範囲："), this), 0, 0);
    m_edFirst = new CqnEditP(this);
    tvui::SetDlgCtrlID(m_edFirst, IDC_FIRST);
    grid->addWidget(m_edFirst, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral(u"～"), this), 0, 2);
    m_edLast = new CqnEditP(this);
    tvui::SetDlgCtrlID(m_edLast, IDC_LAST);
    grid->addWidget(m_edLast, 0, 3);
    auto* run = new QPushButton(QStringLiteral(u"実行(&E)"), this);
    // As with the arrow buttons, Enter in a range field must not press this button and start a
    // run.
    run->setAutoDefault(false);
    tvui::SetDlgCtrlID(run, IDC_EXECUTE);
    grid->addWidget(run, 0, 4);
    m_pList = makeList(this, IDC_LIST, kNotifyMsg);
    m_pList->EnableDragRow(FALSE);
    grid->addWidget(m_pList, 1, 0, 1, 5);
    auto* repeat = new QCheckBox(QStringLiteral(u"繰り返し実行"), this);
    tvui::SetDlgCtrlID(repeat, IDC_REPEAT);
    grid->addWidget(repeat, 2, 0, 1, 5);
    grid->setRowStretch(1, 1);
    for (CqnEditP* e : {m_edFirst, m_edLast}) e->ModifyAttr(QNEDIT_ENTER, 0);
}

CKOpParamExe* CKPropPgParamExeDo::exe() const { return dynamic_cast<CKOpParamExe*>(m_pOpe); }

BOOL CKPropPgParamExeDo::OnInitDialog() {
    CKPropPage::OnInitDialog();
    if (m_pList) {
        const int w = (std::max(m_pList->width(), m_pList->minimumWidth()) - 16) / 3;
        m_pList->InsertColumn(0, QStringLiteral(u"変数名"), LVCFMT_LEFT, w);
        m_pList->InsertColumn(1, QStringLiteral(u"測定値"), LVCFMT_LEFT, w);
        m_pList->InsertColumn(2, QStringLiteral(u"入力値"), LVCFMT_LEFT, w);
    }
    const int n = exe() ? int(exe()->m_params.size()) : 0;
    // With no records the upper limit is raised to 1, so the range is never reversed.
    for (CqnEditP* e : {m_edFirst, m_edLast}) e->SetRange(QNEDIT_KIND_INT, 1, std::max(1, n));
    m_nHelpID = pageHelp(exe(), IDD);
    return TRUE;
}

BOOL CKPropPgParamExeDo::OnSetActive() {
    const BOOL ok = CKPropPage::OnSetActive();
    // The list page may have renamed or reordered records in the meantime, so the variables are
    // collected again on each activation.
    fillVars();
    return ok;
}

// Any id other than IDC_FIRST reads the last field. A missing edit gives 0, which lies below every
// valid record number and so fails the range checks.
int CKPropPgParamExeDo::editValue(int id) const {
    const CqnEditP* e = id == IDC_FIRST ? m_edFirst : m_edLast;
    if (!e) return 0;
    const QString t = e->text();
    return strtoint(reinterpret_cast<const char16_t*>(t.utf16()));
}

void CKPropPgParamExeDo::setEditValue(int id, int value) {
    if (CqnEditP* e = id == IDC_FIRST ? m_edFirst : m_edLast) e->setText(QString::number(value));
}

// A mode of 0 or more overwrites both range fields from the command. A negative mode leaves a
// field the user has changed as it is. The unit is read first because fillVars divides by it.
void CKPropPgParamExeDo::ckUpdatePage(int mode) {
    CKOpParamExe* op = exe();
    if (!op) return;
    m_dUnit = ckGetUnitScale(0);
    if (mode >= 0 || !m_edFirst->GetModify()) setEditValue(IDC_FIRST, op->m_nFirst);
    if (mode >= 0 || !m_edLast->GetModify()) setEditValue(IDC_LAST, op->m_nLast);
    fillVars();
}

// Lists the variables that need a value before the command's range can run, with measured and
// input values in display units. An invalid range leaves the list empty.
void CKPropPgParamExeDo::fillVars() {
    CKOpParamExe* op = exe();
    if (!m_pList) return;
    m_pList->DeleteAllItems();
    if (!op) return;
    const int n = int(op->m_params.size());
    const int first = op->m_nFirst, last = op->m_nLast;
    if (first < 1 || last < 1 || first > n || last > n || last < first) return;
    // The variables the range asks for: the variable table's rule over these records, less the
    // names that they define.
    CKParamExeAr range;
    // Turns the range counted from 1 with both ends included into iterators: 2 to 4 copies the
    // records at indices 1, 2 and 3.
    range.assign(op->m_params.begin() + (first - 1), op->m_params.begin() + last);
    PA_VDAr names;
    _kBuildParamVars(names, range, nullptr);
    std::vector<QString> defined;
    for (const _CKParamExe& r : range)
        if (const QString left = _kParamLeftName(r.ckGetName()); !left.isEmpty()) defined.push_back(left);
    for (const PA_VD& v : names) {
        const QString name = v.ckGetName();
        // A name defined by a record inside the range gets its value from that record's formula.
        // With L=A+B in the range, L is not asked for.
        if (std::find(defined.begin(), defined.end(), name) != defined.end()) continue;
        const _CKParamExe* own = nullptr;
        // The search covers all records, not just the range, and compares the whole text. A
        // variable used in the range therefore finds its measured value even when its own record
        // lies outside; a record such as L=A+B does not match L.
        for (const _CKParamExe& r : op->m_params)
            if (r.ckGetName() == name) {
                own = &r;
                break;
            }
        const int row = m_pList->InsertItem(m_pList->GetItemCount(), name);
        m_pList->SetItemText(row, 1, own ? kFormatSValue(own->m_dCurVal / m_dUnit) : QStringLiteral("0"));
        QString input;
        // The command's variable table comes first, so values typed earlier survive a refill.
        // Without an entry there the record's new value is used, and a variable with neither shows
        // a question mark, which ckOnExecute refuses.
        if (const PA_VD* var = _kFindParamVar(op->ckVars(), name))
            input = var->m_bUnset ? QStringLiteral("?") : kFormatSValue(var->m_dValue / m_dUnit);
        else
            input = own ? kFormatSValue(own->m_dNewVal / m_dUnit) : QStringLiteral("?");
        m_pList->SetItemText(row, 2, input);
    }
    m_pList->SetModify(FALSE);
}

// Finds the record whose kind limits a variable's value and returns its index from 0, or -1. A
// record with exactly this name wins wherever it stands; after that comes the first record of the
// range whose formula uses the name. For R=A/2, the kind of R then limits A.
int CKPropPgParamExeDo::boundingRecord(const QString& name) const {
    CKOpParamExe* op = exe();
    if (!op) return -1;
    for (size_t i = 0; i < op->m_params.size(); ++i)
        if (op->m_params[i].ckGetName() == name) return int(i);
    struct Find {
        QString name;
        bool found = false;
    } find{name};
    const int first = std::max(1, op->m_nFirst), last = std::min(int(op->m_params.size()), op->m_nLast);
    for (int p = first; p <= last; ++p) {
        const QString text = op->m_params[size_t(p - 1)].ckGetName();
        const qsizetype eq = text.indexOf(u'=');
        if (eq < 0) continue;
        const QString formula = text.mid(eq + 1);
        // The formula is parsed only to see its names. The callback gives each one the placeholder
        // value 100, and the result of the call is not used.
        kGetVarNmLst(
            reinterpret_cast<const char16_t*>(formula.utf16()),
            [](const char16_t* n, double& value, void* context) {
                auto* f = static_cast<Find*>(context);
                value = 100.0;
                if (QString::fromUtf16(n) == f->name) f->found = true;
                return 1;
            },
            &find);
        if (find.found) return p - 1;
    }
    return -1;
}

// Takes a typed input value into the command's variable table. An empty cell or one starting with
// a question mark changes nothing; a bad formula or a value out of range is reported and the cell
// goes back to the stored state.
void CKPropPgParamExeDo::onValue(int row) {
    CKOpParamExe* op = exe();
    if (!op || !m_pList || row < 0 || row >= m_pList->GetItemCount()) return;
    const QString text = m_pList->GetItemText(row, 2).trimmed();
    if (text.isEmpty() || text.startsWith(u'?')) return;
    PA_VD* var = _kFindParamVar(op->ckVars(), m_pList->GetItemText(row, 0));
    if (!var) return;
    double value = 0.0;
    if (!strtoans(reinterpret_cast<const char16_t*>(text.utf16()), &value) || !std::isfinite(value)) {
        plat::messageBox(QStringLiteral(u"数式エラー"), MB_OK | MB_ICONEXCLAMATION);
        m_pList->SetItemText(row, 2, var->m_bUnset ? QStringLiteral("?") : plat::formatW(u"%g", var->m_dValue / m_dUnit));
        return;
    }
    value = _kRoundS(value);
    const int rec = boundingRecord(var->ckGetName());
    // Kinds from 4 up need a positive value, so their lower limit is 1e-6. Other kinds, and
    // variables without a limiting record, may go down to -1e15.
    const double lower = (rec >= 0 && op->ckGetParamKind(rec) >= 4) ? 1e-6 : -kPgValueMax;
    // The limits are converted to display units because the typed value is compared before
    // scaling, and the message shows them in the units the user types.
    const double lo = lower / m_dUnit, hi = kPgValueMax / m_dUnit;
    if (value < lo || value > hi) {
        _ZilMessageBoxEx(3059, MB_OK | MB_ICONEXCLAMATION, lo, hi);
        m_pList->SetItemText(row, 2, var->m_bUnset ? QStringLiteral("?") : kFormatSValue(var->m_dValue / m_dUnit));
        return;
    }
    var->m_bUnset = 0;
    // With a unit of 10 a typed 2.5 is stored as 25. The cell is then written back from the stored
    // value, so a typed formula is replaced by its result.
    var->m_dValue = value * m_dUnit;
    m_pList->SetItemText(row, 2, kFormatSValue(var->m_dValue / m_dUnit));
}

// The first field is only corrected and passes the focus on; the command's range changes when the
// last field is confirmed, so both ends are set together.
void CKPropPgParamExeDo::DoEditEntkey(UINT id) {
    CKOpParamExe* op = exe();
    const int n = op ? int(op->m_params.size()) : 0;
    if (!op || n < 1 || (int(id) != IDC_FIRST && int(id) != IDC_LAST)) {
        CKPropPage::DoEditEntkey(id);
        return;
    }
    if (int(id) == IDC_FIRST) {
        setEditValue(IDC_FIRST, std::clamp(editValue(IDC_FIRST), 1, n));
        m_edLast->setFocus();
        m_edLast->selectAll();
        return;
    }
    const int first = std::clamp(editValue(IDC_FIRST), 1, n);
    // The last number is held at or above the first: with five records, 4 and 2 give the range 4
    // to 4. Since first is already within 1 to n, the bounds given to clamp are in order.
    const int last = std::clamp(editValue(IDC_LAST), first, n);
    setEditValue(IDC_LAST, last);
    op->m_nFirst = first;
    op->m_nLast = last;
    fillVars();
    m_edFirst->setFocus();
    m_edFirst->selectAll();
}

// Runs the typed range in stages: check the range, require a value for every listed variable,
// evaluate the records, show the results, then execute. Failure at any stage ends the run with the
// later ones skipped.
void CKPropPgParamExeDo::ckOnExecute() {
    CKOpParamExe* op = exe();
    if (!op || !m_pList) return;
    m_pList->GetModify();
    const int n = int(op->m_params.size());
    int first = editValue(IDC_FIRST), last = editValue(IDC_LAST);
    if (n < 1) return;
    if (first < 1 || last < 1 || first > n || last > n || last < first) {
        // An invalid range is corrected, not executed.
        if (last < first) std::swap(first, last);
        // With five records, 7 and 3 are swapped to 3 and 7 and then limited to 3 and 5. The user
        // sees the corrected range and its variables and has to start the run again.
        op->m_nFirst = std::clamp(first, 1, n);
        op->m_nLast = std::clamp(last, 1, n);
        setEditValue(IDC_FIRST, op->m_nFirst);
        setEditValue(IDC_LAST, op->m_nLast);
        fillVars();
        return;
    }
    op->m_nFirst = first;
    op->m_nLast = last;
    for (int r = 0; r < m_pList->GetItemCount(); ++r) {
        const QString t = m_pList->GetItemText(r, 2);
        if (t.isEmpty() || t.startsWith(u'?')) {
            plat::messageBox(QStringLiteral(u"変数入力値をセットしてください。"), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    // The result is negative on success, otherwise the number from 1 of the record that failed.
    // The loop below shows only results of records before the failed one.
    const int failed = op->ckEvalRange(first, last);
    for (int p = first; p <= last && (failed < 0 || p < failed); ++p) {
        const _CKParamExe& rec = op->m_params[size_t(p - 1)];
        const QString left = _kParamLeftName(rec.ckGetName());
        for (int r = 0; !left.isEmpty() && r < m_pList->GetItemCount(); ++r)
            if (m_pList->GetItemText(r, 0) == left) m_pList->SetItemText(r, 2, plat::formatW(u"%g", rec.m_dNewVal / m_dUnit));
    }
    if (failed >= 0) {
        const QString text = op->m_params[size_t(failed - 1)].ckGetName();
        _ZilMessageBoxEx(3013, MB_OK | MB_ICONEXCLAMATION, reinterpret_cast<const char16_t*>(text.utf16()));
        return;
    }
    if (!op->ckExecute()) _ZilMessageBox(3014, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CKPropPgParamExeDo::ckApplyPage(int id) {
    (void)id;
    if (ckCheckInput()) return FALSE;
    // Writes the order back without reloading the records, unlike the list page.
    if (CKOpParamExe* op = exe()) op->ckApplyOrder();
    return TRUE;
}

BOOL CKPropPgParamExeDo::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == BN_CLICKED && int(id) == IDC_EXECUTE) {
        ckOnExecute();
        return TRUE;
    }
    return CKPropPage::OnCommand(id, code, control);
}

LRESULT CKPropPgParamExeDo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kNotifyMsg) return CKPropPage::WindowProc(message, wParam, lParam);
    if (UINT(wParam) == KELN_CHANGED && colOf(lParam) == 2) onValue(rowOf(lParam));
    return 1;
}

// ---------------------------------------------------------------- the stepwise page

CKPropPgParamExeSS::CKPropPgParamExeSS() : CKPropPage(IDD, 0) {}

CKOpParamExeSS* CKPropPgParamExeSS::step() const { return dynamic_cast<CKOpParamExeSS*>(m_pOpe); }

void CKPropPgParamExeSS::BuildTemplate() {
    SetCaption(QStringLiteral(u"実行"));
    ckSetTemplateSize(202, 120);
    auto* grid = new QGridLayout(this);
    auto* group = new QGroupBox(QStringLiteral(u"操作"), this);
    auto* radios = new QVBoxLayout(group);
    const char16_t* texts[] = {u"ステップ実行(&E)", u"実行順変更(&Q)", u"変数名変更(&N)"};
    for (int i = 0; i < 3; ++i) {
        m_rbMode[i] = new QRadioButton(QString::fromUtf16(texts[i]), group);
        // The three ids must follow each other in mode order, since OnCommand gets the mode by
        // subtracting IDC_MODE0 and ckUpdatePage compares the index with m_nMode.
        tvui::SetDlgCtrlID(m_rbMode[i], IDC_MODE0 + i);
        radios->addWidget(m_rbMode[i]);
    }
    grid->addWidget(group, 0, 0, 4, 1);
    const auto row = [&](int r, int labelId, const char16_t* label, CqnEditP*& edit, int editId) {
        auto* l = new QLabel(QString::fromUtf16(label), this);
        // An id of 0 marks a label that ckUpdatePage never shows or hides, so it needs none.
        if (labelId) tvui::SetDlgCtrlID(l, labelId);
        edit = new CqnEditP(this);
        tvui::SetDlgCtrlID(edit, editId);
        l->setBuddy(edit);
        edit->ModifyAttr(QNEDIT_ENTER, 0);
        grid->addWidget(l, r, 1);
        grid->addWidget(edit, r, 2);
        return l;
    };
    row(0, IDC_ORDER_LABEL, u"実行順(&S)：", m_edOrder, IDC_ORDER);
    auto* unset = new QLabel(QStringLiteral(u"未確定変数入力"), this);
    tvui::SetDlgCtrlID(unset, IDC_UNSET_LABEL);
    // Shares its grid cell with the order label. ckUpdatePage shows one or the other, never both.
    grid->addWidget(unset, 0, 1);
    row(1, 0, u"変数名(&V)：", m_edText, IDC_TEXT);
    row(2, IDC_MEASURED_LABEL, u"測定値(&M)：", m_edMeasured, IDC_MEASURED);
    m_edMeasured->setEnabled(false);
    row(3, IDC_CHANGE_LABEL, u"変更値(&C)：", m_edChange, IDC_CHANGE);
    auto* skip = new QPushButton(QStringLiteral(u"実行のスキップ(&K)"), this);
    skip->setAutoDefault(false);
    tvui::SetDlgCtrlID(skip, IDC_SKIP);
    grid->addWidget(skip, 4, 1, 1, 1);
    auto* run = new QPushButton(QStringLiteral(u"実行(&X)"), this);
    run->setAutoDefault(false);
    tvui::SetDlgCtrlID(run, IDC_EXECUTE);
    grid->addWidget(run, 4, 2);
    grid->setRowStretch(5, 1);
}

BOOL CKPropPgParamExeSS::OnInitDialog() {
    CKPropPage::OnInitDialog();
    CKOpParamExeSS* op = step();
    // The order range follows the parameter count of the base, and falls back to 1 when there is
    // no base.
    const int n = op && op->ckGetBase() ? op->ckGetBase()->ckGetParamCn() : 1;
    m_edOrder->SetRange(QNEDIT_KIND_INT, 1, std::max(1, n));
    m_edText->SetRange(QNEDIT_KIND_TEXT, 0, PA_VD::kNameMax - 1);
    m_edChange->SetRange(QNEDIT_KIND_DOUBLE, -kPgValueMax, kPgValueMax, ckGetUnitScale(0));
    m_nHelpID = pageHelp(op, IDD);
    return TRUE;
}

void CKPropPgParamExeSS::show(int id, bool on) {
    if (QWidget* w = GetDlgItem(UINT(id))) w->setVisible(on);
}

void CKPropPgParamExeSS::enable(int id, bool on) { EnableDlgItem(UINT(id), on ? TRUE : FALSE); }

// Redraws the page for the command's mode and the record it is at. Mode 0 steps through the
// values, 1 changes the order and 2 the name. A negative mode is a soft refresh that can keep what
// the user is typing; the page is left alone while there are no records.
void CKPropPgParamExeSS::ckUpdatePage(int mode) {
    CKOpParamExeSS* op = step();
    if (!op || op->m_params.empty() || !m_edOrder) return;
    m_dUnit = ckGetUnitScale(0);
    const int m = op->m_nMode;
    const bool picked = op->ckGetPoint() > 0;
    const bool modeChanged = m != m_nLastMode;
    m_nLastMode = m;
    for (int i = 0; i < 3; ++i) m_rbMode[i]->setChecked(i == m);
    show(IDC_SKIP, m == 0);
    enable(IDC_CHANGE, m == 0);
    // Order and name can be edited only once something has been picked, that is when ckGetPoint is
    // above 0.
    enable(IDC_ORDER, m == 1 && picked);
    enable(IDC_TEXT, m == 2 && picked);
    // During a step run the mode stays once a record after the first was shown.
    for (int i = 0; i < 3; ++i) m_rbMode[i]->setEnabled(m_nShownOrder == 1 || m != 0);
    const int order = op->ckShownPos();
    // Set after the radio buttons, whose test above therefore uses the position from the previous
    // refresh.
    m_nShownOrder = order;
    QString text;
    double measured = 0.0, change = 0.0;
    int kind = 0;
    if (op->ckIsValidPos(order)) {
        const _CKParamExe& rec = op->m_params[size_t(order - 1)];
        text = rec.ckGetName();
        // The change field starts from the measured value, so confirming it unchanged keeps the
        // dimension.
        measured = change = zlparam::fixCalcError(rec.m_dCurVal / m_dUnit);
        kind = rec.m_wKind;
    }
    if (m != 0) {
        show(IDC_ORDER_LABEL, true), show(IDC_ORDER, true), show(IDC_MEASURED_LABEL, true), show(IDC_MEASURED, true);
        show(IDC_CHANGE_LABEL, true), show(IDC_CHANGE, true);
        show(IDC_UNSET_LABEL, false), show(IDC_EXECUTE, false);
    } else {
        m_edChange->SetRange(QNEDIT_KIND_DOUBLE, kind < 4 ? -kPgValueMax : 1e-6, kPgValueMax, m_dUnit);
        QString name;
        // The result picks the layout. Above 0 an unset variable was found, and its name and a
        // value field are shown under the unset label. 0 shows order, measured and change value.
        // -1 hides the change field and shows the execute button instead.
        const int r = op->ckFindUnsetVar(text, &name);
        const bool plainOrNone = r == 0 || r == -1;
        show(IDC_ORDER_LABEL, plainOrNone), show(IDC_ORDER, plainOrNone);
        show(IDC_MEASURED_LABEL, plainOrNone), show(IDC_MEASURED, plainOrNone);
        show(IDC_UNSET_LABEL, r > 0);
        show(IDC_CHANGE_LABEL, r >= 0), show(IDC_CHANGE, r >= 0);
        show(IDC_EXECUTE, r == -1);
        if (r > 0) {
            text = name;
            change = 0.0;
        }
    }
    const int steps = op->ckGetPoint();
    CqnEditP* current = m == 0 ? m_edChange : (m == 1 ? m_edOrder : m_edText);
    // Typed text survives only a negative mode, in the same step mode, at the same step and in the
    // field that mode edits. The test must come before m_nLastSteps is updated and before the
    // modified mark is cleared.
    const bool keepTyped = mode < 0 && !modeChanged && current->GetModify() && steps == m_nLastSteps;
    // An edit left over from an earlier step belongs to another record, so it no longer counts as
    // typed input.
    if (current->GetModify() && steps != m_nLastSteps) current->SetModify(FALSE);
    m_nLastSteps = steps;
    if (!keepTyped || current != m_edOrder) m_edOrder->setText(QString::number(order));
    if (!keepTyped || current != m_edText) m_edText->setText(text);
    m_edMeasured->setText(plat::formatW(u"%g", measured));
    if (!keepTyped || current != m_edChange) m_edChange->setText(plat::formatW(u"%g", change));
}

// Notifying the command can leave the page without it, so the cast is repeated before the page is
// redrawn. Mode 0 makes the redraw replace typed text.
void CKPropPgParamExeSS::afterAdvance() {
    ckNotifyOpe();
    if (step()) ckUpdatePage(0);
}

void CKPropPgParamExeSS::DoEditEntkey(UINT id) {
    CKOpParamExeSS* op = step();
    if (!op) return;
    if (int(id) == IDC_TEXT) {
        const QString text = m_edText->text();
        // The text has been taken, so a later soft refresh may replace it.
        m_edText->SetModify(FALSE);
        if (_kCheckParamText(text)) {
            op->ckSetParamName(op->m_nCurPos, text);
            op->ckResetSelection();
            op->ckAdvance();
        } else {
            _ZilMessageBoxEx(3013, MB_OK | MB_ICONEXCLAMATION, reinterpret_cast<const char16_t*>(text.utf16()));
            // m_nCurPos counts from 0 but ckIsValidPos expects a position from 1, hence the added
            // 1 in the test and the plain index in the access.
            if (op->ckIsValidPos(op->m_nCurPos + 1)) m_edText->setText(op->m_params[size_t(op->m_nCurPos)].ckGetName());
        }
    } else if (int(id) == IDC_ORDER) {
        const int n = strtoint(reinterpret_cast<const char16_t*>(m_edOrder->text().utf16()));
        // A number outside the parameters is ignored; the field keeps its text and modified mark,
        // and nothing advances.
        if (n < 1 || !op->ckGetBase() || n > op->ckGetBase()->ckGetParamCn()) return;
        m_edOrder->SetModify(FALSE);
        op->ckMoveParamTo(n - 1, op->m_nCurPos);
        op->ckAdvance();
    } else if (int(id) == IDC_CHANGE) {
        double v = 0.0;
        if (!strtoans(reinterpret_cast<const char16_t*>(m_edChange->text().utf16()), &v)) return;
        m_edChange->SetModify(FALSE);
        const int pos = op->m_nFirst;
        if (!op->ckIsValidPos(pos)) return;
        const QString text = op->m_params[size_t(pos - 1)].ckGetName();
        QString name;
        // A value for an unset variable is only stored and does not advance. The redraw then asks
        // for the next unset variable, or shows the record itself when none is left.
        if (op->ckFindUnsetVar(text, &name) > 0) {
            if (PA_VD* var = _kFindParamVar(op->ckVars(), name)) {
                var->m_dValue = v * m_dUnit;
                var->m_bUnset = 0;
                var->m_bDerived = 1;
            }
        } else if (!op->ckSetVarValue(text, v * m_dUnit)) {
            _ZilMessageBoxEx(3013, MB_OK | MB_ICONEXCLAMATION, reinterpret_cast<const char16_t*>(text.utf16()));
        } else {
            // Read before the advance, which may change the range or end the command. After a
            // single record, or when the command has gone, the page is not touched again.
            const bool single = op->m_nFirst == op->m_nLast;
            op->m_bValueEntered = 1;
            op->ckAdvance();
            if (single || !step()) return;
            // A plain name is itself a variable, so the entered value is kept for later formulas
            // that use it. A text with an equals sign is a formula, not a variable name.
            if (!text.contains(u'='))
                if (PA_VD* var = _kFindParamVar(op->ckVars(), text)) {
                    var->m_bDerived = 1;
                    var->m_dValue = v * m_dUnit;
                }
        }
    } else {
        CKPropPage::DoEditEntkey(id);
        return;
    }
    afterAdvance();
}

// The caller passes 0 to 2, which also indexes focus, so there is no range check here. The
// variables are rebuilt for the new mode before the page is redrawn.
void CKPropPgParamExeSS::onMode(int mode) {
    CKOpParamExeSS* op = step();
    if (!op) return;
    op->ckSetStepMode(mode);
    const int focus[] = {IDC_CHANGE, IDC_ORDER, IDC_TEXT};
    if (QWidget* w = GetDlgItem(UINT(focus[mode]))) w->setFocus();
    op->ckBuildVars(nullptr);
    afterAdvance();
}

BOOL CKPropPgParamExeSS::OnCommand(UINT id, UINT code, QWidget* control) {
    CKOpParamExeSS* op = step();
    if (code == BN_CLICKED && op) {
        switch (int(id)) {
        case IDC_SKIP:
            // Must be set before the advance, which is the call that is to skip the record.
            op->m_bSkipPending = 1;
            op->ckAdvance();
            afterAdvance();
            return TRUE;
        case IDC_EXECUTE: {
            const int pos = op->m_nFirst;
            // Copied before the advance, because afterwards m_nFirst may point to another record.
            const QString text = op->ckIsValidPos(pos) ? op->m_params[size_t(pos - 1)].ckGetName() : QString();
            op->ckAdvance();
            if (step()) {
                // For L=A+B the variable marked is L; a plain name is used as it stands.
                const QString name = text.contains(u'=') ? _kParamLeftName(text) : text;
                if (PA_VD* var = _kFindParamVar(op->ckVars(), name)) var->m_bDerived = 1;
            }
            afterAdvance();
            return TRUE;
        }
        case IDC_MODE0:
        case IDC_MODE1:
        case IDC_MODE2:
            onMode(int(id) - IDC_MODE0);
            return TRUE;
        default:
            break;
        }
    }
    return CKPropPage::OnCommand(id, code, control);
}

BOOL CKPropPgParamExeSS::ckApplyPage(int id) {
    (void)id;
    // The negative mode keeps a value that is being typed. Records are changed by the field and
    // button handlers, so there is nothing else to write here.
    ckUpdatePage(-1);
    return TRUE;
}
