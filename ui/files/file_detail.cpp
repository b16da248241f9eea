/*
 * Shows and edits the descriptive data of a drawing file: texts, two dates, a table of name and
 * value pairs, and a password. DoDataExchange moves the texts and dates between members and
 * fields, while the table is filled from the lists behind m_pNames and m_pValues and written back
 * to them by ckCheckAndTake. That method is the gate for OK: it reads the fields, tests dates and
 * names, and hands the table over only when all tests pass. A derived dialog reuses it and opens
 * the date fields for typing. The password dialog is a separate modal step whose result is kept in
 * m_pwdAtt.
 */
#include "ui/files/file_detail.h"

#include "db/core/prop.h"
#include "res/zil_res.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_attr.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace {

QLineEdit* addEdit(QWidget* parent, int id, int maxLen, bool password = false) {
    auto* e = new QLineEdit(parent);
    tvui::SetDlgCtrlID(e, id);
    // A maxLen of 0 leaves Qt's own limit in place; the file name and revision lines use that.
    if (maxLen > 0) e->setMaxLength(maxLen);
    if (password) e->setEchoMode(QLineEdit::Password);
    return e;
}

QPushButton* addButton(QWidget* parent, int id, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    tvui::SetDlgCtrlID(b, id);
    return b;
}

void addOkCancel(CqnDialog* dlg, QBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(dlg);
    auto* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setDefault(true);
    tvui::SetDlgCtrlID(ok, IDOK);
    tvui::SetDlgCtrlID(buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole), IDCANCEL);
    layout->addWidget(buttons);
}

// A number typed in a date edit; -1 for anything else (empty included).
void ddxNumber(CDataExchange* pDX, int id, int& value) {
    // Zero and negative values show as an empty field, and an empty field reads back as -1, so 0
    // does not survive a round trip.
    QString text = value > 0 ? QString::number(value) : QString();
    tvui::DDX_Text(pDX, id, text);
    if (!pDX->m_bSaveAndValidate) return;
    bool ok = false;
    // Blanks around the number are allowed: " 12 " gives 12, while "1a" gives -1.
    const int v = text.trimmed().toInt(&ok);
    value = ok ? v : -1;
}

// The name and value columns take no more than the property record holds.
class PropDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Limits typing only. Text set from code does not pass through an editor, so ckFillRows
        // cuts it itself.
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setMaxLength(index.column() == 0 ? CZlProp::kNameMax : CZlProp::kValueMax);
        return w;
    }
};

} // namespace

// ---- CDlgFilePassWd

CDlgFilePassWd::CDlgFilePassWd(QWidget* parent) : CqnDialog(IDD, parent) {}

void CDlgFilePassWd::BuildTemplate() {
    setWindowTitle(QStringLiteral("パスワードの変更"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("パスワード:"), this), 0, 0);
    // The attribute record holds no more than 20 characters: a longer entry would be cut on
    // saving and never match again.
    grid->addWidget(addEdit(this, IDC_PASSWORD, CZlFileAtt::kTextMax, true), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("確認:"), this), 1, 0);
    grid->addWidget(addEdit(this, IDC_CONFIRM, CZlFileAtt::kTextMax, true), 1, 1);
    layout->addLayout(grid);
    addOkCancel(this, layout);
}

void CDlgFilePassWd::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_CONFIRM, m_strConfirm);
}

void CDlgFilePassWd::OnOK() {
    // A failed exchange leaves the dialog open with nothing compared.
    if (!UpdateData(TRUE)) return;
    m_strPassword.truncate(CZlFileAtt::kTextMax);
    m_strConfirm.truncate(CZlFileAtt::kTextMax);
    // A mismatch also keeps the dialog open for another try. Two empty entries match, which is how
    // OnPassword receives an empty password.
    if (m_strPassword != m_strConfirm) {
        _ZilMessageBox(2112, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Only the password itself is left for the caller to read.
    m_strConfirm.clear();
    EndDialog(IDOK);
}

// ---- CDlgFileDetail

CDlgFileDetail::CDlgFileDetail(QWidget* parent) : CqnDialog(IDD, parent) {}

void CDlgFileDetail::BuildTemplate() {
    setWindowTitle(QStringLiteral("ﾌｧｲﾙ詳細情報"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    // Each call fills one grid row and moves the shared row counter on, so the order of calls is
    // the order on screen. The field spans six columns to end level with the date rows, which use
    // columns 1 to 6 for three fields and their units.
    const auto line = [&](const QString& caption, int id, int maxLen, bool readOnly) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        QLineEdit* e = addEdit(this, id, maxLen);
        e->setReadOnly(readOnly);
        grid->addWidget(e, row, 1, 1, 6);
        ++row;
    };
    line(QStringLiteral("ﾌｧｲﾙ名"), IDC_FILENAME, 0, true);
    line(QStringLiteral("ﾊﾞｰｼﾞｮﾝ"), IDC_REVISION, 0, true);
    line(QStringLiteral("ﾌﾟﾛｼﾞｪｸﾄ"), IDC_PROJECT, CZlFileAtt::kTextMax, false);
    line(QStringLiteral("図面名"), IDC_NAME, CZlFileAtt::kTextMax, false);
    line(QStringLiteral("ｺﾒﾝﾄ"), IDC_COMMENT, CZlFileAtt::kTextMax, false);
    const auto date = [&](const QString& caption, int y, int m, int d) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        QLineEdit* ey = addEdit(this, y, 4);
        QLineEdit* em = addEdit(this, m, 2);
        QLineEdit* ed = addEdit(this, d, 2);
        // Read-only here; the variant that edits a file in place makes them writable.
        for (QLineEdit* e : {ey, em, ed}) e->setReadOnly(true);
        grid->addWidget(ey, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("年"), this), row, 2);
        grid->addWidget(em, row, 3);
        grid->addWidget(new QLabel(QStringLiteral("月"), this), row, 4);
        grid->addWidget(ed, row, 5);
        grid->addWidget(new QLabel(QStringLiteral("日"), this), row, 6);
        ++row;
    };
    date(QStringLiteral("作成日"), IDC_CRE_YEAR, IDC_CRE_MONTH, IDC_CRE_DAY);
    date(QStringLiteral("更新日"), IDC_UPD_YEAR, IDC_UPD_MONTH, IDC_UPD_DAY);
    layout->addLayout(grid);

    auto* listRow = new QHBoxLayout;
    // Starts without rows; OnInitDialog fills it, so the list pointers have to be set before the
    // dialog opens.
    m_pList = new QTableWidget(0, 2, this);
    tvui::SetDlgCtrlID(m_pList, IDC_PROPLIST);
    m_pList->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("値")});
    m_pList->verticalHeader()->hide();
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setItemDelegate(new PropDelegate(m_pList));
    m_pList->setMinimumSize(360, 160);
    listRow->addWidget(m_pList, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(addButton(this, IDC_ADD, QStringLiteral("追加")));
    side->addWidget(addButton(this, IDC_DELETE, QStringLiteral("削除")));
    side->addWidget(addButton(this, IDC_LOAD, QStringLiteral("読込...")));
    side->addWidget(addButton(this, IDC_SAVE, QStringLiteral("保存...")));
    side->addStretch(1);
    auto* counter = new QLabel(this);
    tvui::SetDlgCtrlID(counter, IDC_COUNTER);
    side->addWidget(counter);
    side->addWidget(addButton(this, IDC_PASSWORD, QStringLiteral("ﾊﾟｽﾜｰﾄﾞ")));
    listRow->addLayout(side);
    layout->addLayout(listRow);
    addOkCancel(this, layout);
}

// Runs in both directions. After a read, a date part that is not a number holds -1, which
// ckCheckAndTake then refuses.
void CDlgFileDetail::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FILENAME, m_strFileName);
    DDX_Text(pDX, IDC_REVISION, m_strRevision);
    DDX_Text(pDX, IDC_PROJECT, m_strProject);
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_Text(pDX, IDC_COMMENT, m_strComment);
    ddxNumber(pDX, IDC_UPD_DAY, m_iUpdDay);
    ddxNumber(pDX, IDC_UPD_MONTH, m_iUpdMonth);
    ddxNumber(pDX, IDC_UPD_YEAR, m_iUpdYear);
    ddxNumber(pDX, IDC_CRE_DAY, m_iCreDay);
    ddxNumber(pDX, IDC_CRE_MONTH, m_iCreMonth);
    ddxNumber(pDX, IDC_CRE_YEAR, m_iCreYear);
}

BOOL CDlgFileDetail::OnInitDialog() {
    CqnDialog::OnInitDialog();
    const bool edit = m_bEdit != 0;
    // The date fields are left out here: they keep the read-only state from BuildTemplate even
    // when editing is on.
    for (int id : {IDC_PROJECT, IDC_NAME, IDC_COMMENT})
        if (auto* e = qobject_cast<QLineEdit*>(GetDlgItem(id))) e->setReadOnly(!edit);
    // Without editing these controls are disabled as well, so the table buttons and the password
    // button cannot be clicked.
    for (int id : {IDC_UPD_DAY, IDC_UPD_MONTH, IDC_UPD_YEAR, IDC_CRE_DAY, IDC_CRE_MONTH, IDC_CRE_YEAR, IDC_PROJECT,
                   IDC_NAME, IDC_COMMENT, IDC_ADD, IDC_DELETE, IDC_LOAD, IDC_SAVE, IDC_PASSWORD})
        if (QWidget* w = GetDlgItem(id)) w->setEnabled(edit);
    m_pList->setEditTriggers(edit ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                        QAbstractItemView::SelectedClicked
                                  : QAbstractItemView::NoEditTriggers);
    // Room for eight full-width characters in the list's own font; the value column takes the
    // rest.
    const int nameWidth = 8 * QFontMetrics(m_pList->font()).horizontalAdvance(QChar(u'国'));
    m_pList->setColumnWidth(0, nameWidth);
    m_pList->horizontalHeader()->setStretchLastSection(true);
    // Either pointer may be null, and the table then starts empty. Lists that are given must stay
    // valid until the dialog has ended, since OK writes through the same pointers.
    if (m_pNames && m_pValues) ckFillRows(*m_pNames, *m_pValues);
    ckUpdateCounter();
    return TRUE;
}

// Gives 0 before BuildTemplate has made the table, so ckRows then returns two empty lists.
int CDlgFileDetail::ckRowCount() const { return m_pList ? m_pList->rowCount() : 0; }

void CDlgFileDetail::ckRows(QStringList& names, QStringList& values) const {
    names.clear();
    values.clear();
    for (int r = 0; r < ckRowCount(); ++r) {
        const QTableWidgetItem* n = m_pList->item(r, 0);
        const QTableWidgetItem* v = m_pList->item(r, 1);
        // A cell without an item counts as empty text, which keeps both lists the same length and
        // row r at index r in each.
        names << (n ? n->text() : QString());
        values << (v ? v->text() : QString());
    }
}

void CDlgFileDetail::ckFillRows(const QStringList& names, const QStringList& values) {
    m_pList->setRowCount(0);
    // The shortest limit wins: 5 names with 3 values give 3 rows, and rows past kMaxProps are
    // dropped without a message.
    const int n = int(std::min<qsizetype>(std::min(names.size(), values.size()), kMaxProps));
    m_pList->setRowCount(n);
    for (int r = 0; r < n; ++r) {
        m_pList->setItem(r, 0, new QTableWidgetItem(names[r].left(CZlProp::kNameMax)));
        m_pList->setItem(r, 1, new QTableWidgetItem(values[r].left(CZlProp::kValueMax)));
    }
}

void CDlgFileDetail::ckUpdateCounter() {
    if (QWidget* c = GetDlgItem(IDC_COUNTER))
        tvui::SetCtrlText(c, QStringLiteral("( %1/%2 )").arg(ckRowCount()).arg(kMaxProps));
}

BOOL CDlgFileDetail::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // Only a plain click is taken here. A call that carries a CCmdUI goes on to the base class, so
    // it never starts one of the actions.
    if (!cmdUI && code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_ADD: OnAdd(); return TRUE;
        case IDC_DELETE: OnDelete(); return TRUE;
        case IDC_LOAD: OnLoad(); return TRUE;
        case IDC_SAVE: OnSave(); return TRUE;
        case IDC_PASSWORD: OnPassword(); return TRUE;
        default: break;
        }
    }
    return CqnDialog::OnCmdMsg(id, code, cmdUI);
}

void CDlgFileDetail::OnAdd() {
    // Tests the count after adding, so the table can reach kMaxProps rows but not pass it.
    if (ckRowCount() + 1 > kMaxProps) {
        _ZilMessageBox(2141, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const int r = ckRowCount();
    m_pList->insertRow(r);
    // insertRow leaves the cells without items, and editItem below needs one to open.
    m_pList->setItem(r, 0, new QTableWidgetItem);
    m_pList->setItem(r, 1, new QTableWidgetItem);
    m_pList->setCurrentCell(r, 0);
    // The editor opens only in a shown dialog; a hidden one still gets the new row.
    if (isVisible()) m_pList->editItem(m_pList->item(r, 0));
    ckUpdateCounter();
}

void CDlgFileDetail::OnDelete() {
    const QList<QTableWidgetItem*> sel = m_pList->selectedItems();
    // The selected row comes first, then the current one. With neither, currentRow is -1 and the
    // range test below skips the removal.
    int row = sel.isEmpty() ? m_pList->currentRow() : sel.first()->row();
    if (row >= 0 && row < ckRowCount()) m_pList->removeRow(row);
    ckUpdateCounter();
}

void CDlgFileDetail::OnLoad() {
    QStringList names, values;
    CqnAttrValue attr;
    // A read that fails leaves the table as it was; one that succeeds replaces all rows instead of
    // adding to them.
    if (!attr.ReadData(names, values, kMaxProps)) return;
    ckFillRows(names, values);
    ckUpdateCounter();
}

void CDlgFileDetail::OnSave() {
    QStringList names, values;
    ckRows(names, values);
    // One row without a name stops the whole save before anything is written. Repeated names are
    // not tested here, only on OK.
    for (const QString& n : names)
        if (n.isEmpty()) {
            _ZilMessageBox(2125, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    CqnAttrValue attr;
    attr.WriteData(names, values);
}

void CDlgFileDetail::OnPassword() {
    CDlgFilePassWd dlg(this);
    if (dlg.DoModal() != IDOK) return;
    // The typed text becomes a digest at once; an empty entry removes the password.
    m_pwdAtt.ckSetPassword(dlg.m_strPassword.left(CZlFileAtt::kTextMax));
    // Set after each accepted entry, an empty one included, so it tells that a password was
    // entered and not that it differs from the old one.
    m_bPasswordChanged = 1;
}

// Returns 1 when the dialog may close and 0 after a failed test, with the dialog left open. The
// date and text members already hold the typed values by then, but the caller's name and value
// lists change only at the end.
int CDlgFileDetail::ckCheckAndTake() {
    if (!UpdateData(TRUE)) return 0;
    // Each row is a value with its lowest and highest allowed number. An empty or unreadable field
    // arrives as -1 and fails the lower limit of 1, so all six parts must be filled in.
    const int dates[6][3] = {{m_iUpdYear, 1, 9999}, {m_iUpdMonth, 1, 12}, {m_iUpdDay, 1, 31},
                             {m_iCreYear, 1, 9999}, {m_iCreMonth, 1, 12}, {m_iCreDay, 1, 31}};
    for (const auto& d : dates)
        if (d[0] < d[1] || d[0] > d[2]) {
            _ZilMessageBox(2113, MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
    QStringList names, values;
    ckRows(names, values);
    for (const QString& n : names)
        if (n.isEmpty()) {
            _ZilMessageBox(3011, MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
    // insert reports false for a name already in the set, so A, B, A stops at the third row. The
    // comparison is exact: "Scale" and "scale" count as two names.
    std::set<QString> seen;
    for (const QString& n : names)
        if (!seen.insert(n).second) {
            _ZilMessageBox(3012, MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
    // Both lists are replaced together, so they keep equal lengths and matching rows.
    if (m_pNames && m_pValues) {
        *m_pNames = names;
        *m_pValues = values;
    }
    return 1;
}

void CDlgFileDetail::OnOK() {
    // Without editing nothing is read or tested, so a file with missing dates can still be viewed
    // and closed.
    if (!m_bEdit) {
        EndDialog(IDOK);
        return;
    }
    if (ckCheckAndTake()) EndDialog(IDOK);
}

// ---- CDlgPictAttrDetail

CDlgPictAttrDetail::CDlgPictAttrDetail(QWidget* parent) : CDlgFileDetail(parent) {}

BOOL CDlgPictAttrDetail::OnInitDialog() {
    // Has to run first: the base class enables or disables the date fields by m_bEdit, and the
    // loop below then opens them whatever that flag says.
    CDlgFileDetail::OnInitDialog();
    for (int id : {IDC_UPD_DAY, IDC_UPD_MONTH, IDC_UPD_YEAR, IDC_CRE_DAY, IDC_CRE_MONTH, IDC_CRE_YEAR})
        if (auto* e = qobject_cast<QLineEdit*>(GetDlgItem(id))) {
            e->setEnabled(true);
            e->setReadOnly(false);
            e->setFocusPolicy(Qt::StrongFocus);
        }
    // Only the caption changes. The button keeps the id IDOK.
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK))) ok->setText(QStringLiteral("保存"));
    return TRUE;
}

// Leaves out the m_bEdit test of the base class, so the dates and names are checked on each OK,
// even with editing off.
void CDlgPictAttrDetail::OnOK() {
    if (ckCheckAndTake()) EndDialog(IDOK);
}
