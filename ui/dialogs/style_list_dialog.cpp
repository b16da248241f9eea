/*
 * Runs a dialog for choosing, saving and deleting named styles, while the storage itself is left
 * to virtual functions. The name entry and the list follow each other: typing selects the first
 * matching row, and picking a row fills the entry. The m_bProgram flag keeps the program's own
 * selections from being reported as the user's, which would otherwise send the two round in a
 * circle. Loading and saving both close the dialog, with different results, and a deletion keeps
 * it open.
 */
#include "ui/dialogs/style_list_dialog.h"

#include "platform/codepage.h"
#include "res/zil_res.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/notify.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <cstring>

CDlgStyle::CDlgStyle(const char* caption, QWidget* parent) : CqnDialog(IDD, parent) {
    if (caption && *caption) m_strCaption = plat::toUnicode(QByteArrayView(caption, qsizetype(std::strlen(caption))));
}

CDlgStyle::~CDlgStyle() = default;

void CDlgStyle::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"スタイルの参照"));
    auto* grid = new QGridLayout(this);
    auto* nameLabel = new QLabel(QStringLiteral(u"スタイル名(&N)："), this);
    auto* name = new CqnEdit(this);
    tvui::SetDlgCtrlID(name, IDC_NAME);
    nameLabel->setBuddy(name);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(name, 1, 0);
    auto* listLabel = new QLabel(QStringLiteral(u"スタイル一覧(&L)："), this);
    m_list = new QListWidget(this);
    // Sorting separates the row number from the position in the GetStyleList array, so the
    // position travels as item data and rowData has to be used to get it.
    m_list->setSortingEnabled(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    tvui::SetDlgCtrlID(m_list, IDC_LIST);
    listLabel->setBuddy(m_list);
    grid->addWidget(listLabel, 2, 0);
    grid->addWidget(m_list, 3, 0, 4, 1);
    const std::pair<int, const char16_t*> buttons[] = {{IDC_BTN_LOAD, u"読込み(&R)"}, {IDC_BTN_SAVE, u"保存(&S)"},
                                                       {IDC_BTN_DEL, u"削除(&D)"},    {IDCANCEL, u"ｷｬﾝｾﾙ"},
                                                       {IDHELP, u"ﾍﾙﾌﾟ"}};
    int row = 1;
    for (const auto& [id, caption] : buttons) {
        auto* b = new QPushButton(QString::fromUtf16(caption), this);
        // Keeps Qt from making one of these buttons the default, which Enter in the name entry
        // would press.
        b->setAutoDefault(false);
        tvui::SetDlgCtrlID(b, id);
        grid->addWidget(b, row++, 1);
    }
    // A choice of the user in the list (not the program's selection) is the list's notification.
    QObject::connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_bProgram) tvui::SendNotify(m_list, LBN_SELCHANGE);
    });
}

void CDlgStyle::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST, m_list);
}

int CDlgStyle::GetStyleList(QStringList&) { return 0; }
int CDlgStyle::ReadStyle(const QString&, int) { return 0; }
int CDlgStyle::WriteStyle(const QString&, int) { return 0; }
// With the base rule, data 0 (the first name of GetStyleList) and -1 (no row) both refuse
// deletion.
int CDlgStyle::CanDelSytle(const QString&, int data) { return data > 0 ? 1 : 0; }
int CDlgStyle::DeleteStyle(const QString&, int) { return 0; }

BOOL CDlgStyle::OnInitDialog() {
    CqnDialog::OnInitDialog();
    if (!m_strCaption.isEmpty()) setWindowTitle(m_strCaption);
    QStringList names;
    if (m_list && GetStyleList(names)) {
        QScopedValueRollback guard(m_bProgram, true);
        for (qsizetype i = 0; i < names.size(); ++i) {
            auto* item = new QListWidgetItem(names[i]);
            // Set before the item is added, since the sorted list may place it elsewhere: names
            // "B", "A" give row 0 "A" with data 1. The list owns the item from addItem on.
            item->setData(Qt::UserRole, int(i));
            m_list->addItem(item);
        }
        m_list->clearSelection();
        m_list->setCurrentRow(-1);
    }
    // The buttons start enabled even though nothing is typed yet; their handlers return on an
    // empty name.
    for (int id : {IDC_BTN_LOAD, IDC_BTN_SAVE, IDC_BTN_DEL}) EnableDlgItem(UINT(id), TRUE);
    return TRUE;
}

QString CDlgStyle::nameText() const { return tvui::GetCtrlText(GetDlgItem(IDC_NAME)); }

int CDlgStyle::findPrefix(const QString& name) const {
    // An empty name has to be refused here, because it is a prefix of any text and would match row
    // 0.
    if (!m_list || name.isEmpty()) return -1;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->text().startsWith(name, Qt::CaseInsensitive)) return i;
    return -1;
}

int CDlgStyle::rowData(int row) const {
    if (!m_list || row < 0 || row >= m_list->count()) return -1;
    return m_list->item(row)->data(Qt::UserRole).toInt();
}

void CDlgStyle::OnChangeEditName() {
    const QString name = nameText();
    const int row = findPrefix(name);
    EnableDlgItem(UINT(IDC_BTN_SAVE), name.isEmpty() ? FALSE : TRUE);
    EnableDlgItem(UINT(IDC_BTN_LOAD), row >= 0 ? TRUE : FALSE);
    EnableDlgItem(UINT(IDC_BTN_DEL), row >= 0 ? TRUE : FALSE);
    if (!m_list) return;
    // Without the guard this selection would be notified and OnSelchangeListSect would write the
    // full name into the entry: typing "a" would turn into "Arc" under the user's hands.
    QScopedValueRollback guard(m_bProgram, true);
    if (row >= 0) {
        m_list->setCurrentRow(row);
    } else {
        m_list->clearSelection();
        m_list->setCurrentRow(-1);
    }
}

void CDlgStyle::OnSelchangeListSect() {
    if (!m_list) return;
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) return;
    const int row = m_list->row(selected.front());
    const QString name = selected.front()->text();
    // The entry's change runs the name rule.
    tvui::SetCtrlText(GetDlgItem(IDC_NAME), name);
    // Must follow the change of the entry: the name rule enables Delete for a found row, and the
    // answer of CanDelSytle has to be the last word.
    EnableDlgItem(UINT(IDC_BTN_DEL), CanDelSytle(name, rowData(row)) ? TRUE : FALSE);
}

void CDlgStyle::OnBtnSave() {
    const QString name = nameText();
    if (name.isEmpty()) return;
    const int row = m_list ? m_list->currentRow() : -1;
    // In Qt the current row and the selection are separate, so a current row counts only while it
    // is selected; otherwise -1 is passed as the data.
    const bool selected = m_list && row >= 0 && m_list->item(row)->isSelected();
    WriteStyle(name, selected ? rowData(row) : -1);
    // A save closes with IDCANCEL whatever WriteStyle returned, so the caller gets IDOK only from
    // OnBtnLoad.
    EndDialog(IDCANCEL);
}

void CDlgStyle::OnBtnLoad() {
    const QString name = nameText();
    if (name.isEmpty()) return;
    const int row = m_list ? m_list->currentRow() : -1;
    const bool selected = m_list && row >= 0 && m_list->item(row)->isSelected();
    ReadStyle(name, selected ? rowData(row) : -1);
    EndDialog(IDOK);
}

void CDlgStyle::OnBtnDel() {
    const QString typed = nameText();
    if (typed.isEmpty()) return;
    const int row = findPrefix(typed);
    if (row < 0) return;
    // The question and the deletion name the style of the found row, not a typed prefix of it.
    const QString name = m_list->item(row)->text();
    if (_ZilMessageBoxEx(2118, MB_YESNO | MB_ICONQUESTION, reinterpret_cast<const char16_t*>(name.utf16())) != IDYES)
        return;
    // A zero result leaves the list and the entry untouched. After a deletion the other rows keep
    // their data from opening: removing 1 out of 0, 1, 2 leaves 0 and 2.
    if (!DeleteStyle(name, rowData(row))) return;
    {
        QScopedValueRollback guard(m_bProgram, true);
        // takeItem hands the item's ownership to the caller, hence the delete.
        delete m_list->takeItem(row);
        m_list->clearSelection();
        m_list->setCurrentRow(-1);
    }
    tvui::SetCtrlText(GetDlgItem(IDC_NAME), QString());
    // With the entry now empty, the name rule disables all three buttons.
    OnChangeEditName();
    OnSelchangeListSect();
}

// Only real notifications (no cmdUI) are handled here; other codes and ids go on to the base
// class.
BOOL CDlgStyle::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI) {
        switch (int(id)) {
        case IDC_BTN_LOAD:
            if (code == int(BN_CLICKED)) { OnBtnLoad(); return TRUE; }
            break;
        case IDC_BTN_SAVE:
            if (code == int(BN_CLICKED)) { OnBtnSave(); return TRUE; }
            break;
        case IDC_BTN_DEL:
            if (code == int(BN_CLICKED)) { OnBtnDel(); return TRUE; }
            break;
        case IDC_NAME:
            if (code == int(EN_CHANGE)) { OnChangeEditName(); return TRUE; }
            break;
        case IDC_LIST:
            if (code == int(LBN_SELCHANGE)) { OnSelchangeListSect(); return TRUE; }
            break;
        default: break;
        }
    }
    return CqnDialog::OnCmdMsg(id, code, cmdUI);
}
