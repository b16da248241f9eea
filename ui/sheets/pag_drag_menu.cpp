/*
 * Edits the commands on the four arms of the drag menu, one arm at a time. m_arms holds the page's
 * copy of all four, while the list widget is the working copy of the arm in m_nArm: fillList loads
 * it from m_arms and storeList writes it back. Whatever changes m_nArm or reads m_arms for the
 * current arm must therefore call storeList first. Button clicks arrive through OnCmdMsg, edit the
 * list and set m_bModify, and OnApply passes the arms to the drag menu's settings only when that
 * flag is set.
 */
#include "ui/sheets/pag_drag_menu.h"

#include "ui/frame/drag_menu.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/mnemonic_text.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_drag_menu.h"
#include "ui/sheets/customize_tree.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The position here is the index into m_arms and also the entry in the direction combo: top,
// bottom, right, left. All three must keep the same order.
constexpr int kArmCodes[4] = {CkProfileDragMenu::kArmTop, CkProfileDragMenu::kArmBottom, CkProfileDragMenu::kArmRight,
                              CkProfileDragMenu::kArmLeft};

QString text16(const char16_t* s) { return QString::fromUtf16(s); }

} // namespace

CPagDragMenuCustomize::CPagDragMenuCustomize() : CqnPropertyPage(26134, 0) {
    SetCaption(text16(u"ﾀﾞｲﾚｸﾄｺﾏﾝﾄﾞ"));
    // Each arm starts with its full number of places, all empty. The length of the list is the
    // arm's capacity, which updateRegister relies on, so unused places are marked kEmpty and not
    // removed.
    for (auto& a : m_arms) a = QList<UINT>(CkProfileDragMenu::kPlaces, CkProfileDragMenu::kEmpty);
}

CPagDragMenuCustomize::~CPagDragMenuCustomize() = default;

// The pointers are kept, not copied. The tree and menu manager are used when the dialog is
// initialised, the outside-command profile at each tree selection, so they must still exist then.
void CPagDragMenuCustomize::Initial(const CqnMenuItem* tree, const CqnMenuManager* menus, CkProfileOutsideCmd* outside) {
    m_pTree = tree;
    m_pMenus = menus;
    m_pOutside = outside;
}

void CPagDragMenuCustomize::Initial(CqnDragMenu* dragMenu) {
    m_pDragMenu = dragMenu;
    CkProfileDragMenu* settings = dragMenu ? dragMenu->GetDragMenuPf() : nullptr;
    // Without settings the arms keep the empty places from the constructor and the page can still
    // be shown.
    if (!settings) return;
    for (int a = 0; a < 4; ++a) settings->GetCmdId(kArmCodes[a], &m_arms[size_t(a)]);
}

void CPagDragMenuCustomize::BuildTemplate() {
    auto* g = new QGridLayout(this);
    g->setContentsMargins(10, 10, 10, 10);
    auto* tree = new QTreeWidget(this);
    tree->setHeaderHidden(true);
    tvui::SetDlgCtrlID(tree, IDC_TREE);
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] { onTreeSelection(); });
    auto* treeLabel = new QLabel(tvui::MnemonicCaption(text16(u"コマンド一覧(&A)：")), this);
    treeLabel->setBuddy(tree);
    g->addWidget(treeLabel, 0, 0);
    g->addWidget(tree, 1, 0, 6, 1);
    // The buttons are not connected here; OnCmdMsg tells their clicks apart by the control ID set
    // below.
    auto button = [this](int id, const char16_t* text) {
        auto* b = new QPushButton(tvui::MnemonicCaption(text16(text)), this);
        // Keeps Enter in the dialog from pressing one of these buttons, which Qt otherwise makes
        // automatic defaults.
        b->setAutoDefault(false);
        tvui::SetDlgCtrlID(b, id);
        return b;
    };
    g->addWidget(button(IDC_REGISTER, u"登録(&L) =>"), 2, 1);
    g->addWidget(button(IDC_REMOVE, u"解除(&D)"), 3, 1);
    g->addWidget(button(IDC_RESET, u"リセット(&R)"), 4, 1);
    auto* direction = new QComboBox(this);
    tvui::SetDlgCtrlID(direction, IDC_DIRECTION);
    connect(direction, &QComboBox::currentIndexChanged, this, [this](int i) { switchArm(i); });
    auto* dirLabel = new QLabel(tvui::MnemonicCaption(text16(u"メニュー方向(&P)：")), this);
    dirLabel->setBuddy(direction);
    g->addWidget(dirLabel, 0, 2);
    g->addWidget(direction, 0, 3);
    auto* list = new QListWidget(this);
    tvui::SetDlgCtrlID(list, IDC_LIST);
    connect(list, &QListWidget::currentRowChanged, this, [this] { onRowSelection(); });
    g->addWidget(list, 1, 2, 5, 2);
    g->addWidget(button(IDC_UP, u"▲"), 6, 2);
    g->addWidget(button(IDC_DOWN, u"▼"), 6, 3);
    auto* remain = new QLabel(this);
    tvui::SetDlgCtrlID(remain, IDC_REMAIN);
    g->addWidget(remain, 7, 2, 1, 2);
    auto* desc = new QLineEdit(this);
    desc->setReadOnly(true);
    tvui::SetDlgCtrlID(desc, IDC_DESCRIPTION);
    g->addWidget(desc, 8, 0, 1, 4);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(2, 1);
}

// Fills the tree and direction combo, then shows the first arm. m_nArm has to be 0 before fillList
// and updateRegister, because both return at once for a negative arm.
BOOL CPagDragMenuCustomize::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    auto* direction = qobject_cast<QComboBox*>(GetDlgItem(IDC_DIRECTION));
    if (auto* tree = qobject_cast<QTreeWidget*>(GetDlgItem(IDC_TREE)); tree && m_pTree) {
        tvui::FillMenuTree(tree, nullptr, m_pTree, m_pMenus);
        tree->expandAll();
    }
    EnableDlgItem(UINT(IDC_REGISTER), FALSE);
    EnableDlgItem(UINT(IDC_REMOVE), FALSE);
    if (direction) {
        // Adding entries to an empty combo selects the first one, which would run switchArm before
        // the page is ready.
        const QSignalBlocker block(direction);
        direction->addItems({QStringLiteral("Top"), QStringLiteral("Bottom"), QStringLiteral("Right"), QStringLiteral("Left")});
        direction->setCurrentIndex(0);
    }
    m_nArm = 0;
    fillList();
    updateRegister();
    m_bModify = 0;
    selectRow(0);
    EnableDlgItem(UINT(IDC_UP), FALSE);
    EnableDlgItem(UINT(IDC_DOWN), FALSE);
    return TRUE;
}

void CPagDragMenuCustomize::onTreeSelection() {
    auto* tree = qobject_cast<QTreeWidget*>(GetDlgItem(IDC_TREE));
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    const int id = item ? tvui::MenuTreeId(item) : -1;
    tvui::SetCtrlText(GetDlgItem(IDC_DESCRIPTION), id >= 0 ? tvui::CommandDescription(id, m_pOutside) : QString());
    // Zero stands for "no command" here, so a tree item with id 0 gets a description lookup but
    // cannot be registered.
    m_nSelCmd = id >= 0 ? id : 0;
    updateRegister();
}

// Registering needs a chosen command, a free place, and that the command is not yet in the list.
// Only the arm on show is searched, so one command may sit on several arms.
void CPagDragMenuCustomize::updateRegister() {
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_LIST));
    if (!list || m_nArm < 0) return;
    // Free places are the arm's capacity less the rows on show, not the empty marks in m_arms,
    // which may be out of date while the list is edited. With 8 places and 5 rows, 3 remain.
    const int remain = int(m_arms[size_t(m_nArm)].size()) - list->count();
    bool listed = false;
    for (int r = 0; r < list->count() && !listed; ++r) listed = list->item(r)->data(Qt::UserRole).toUInt() == UINT(m_nSelCmd);
    EnableDlgItem(UINT(IDC_REGISTER), (m_nSelCmd != 0 && remain > 0 && !listed) ? TRUE : FALSE);
    m_strRemain = remain > 0 ? QString::fromUtf16(u"残り登録可能数 : %1").arg(remain) : text16(u"これ以上登録はできません");
    tvui::SetCtrlText(GetDlgItem(IDC_REMAIN), m_strRemain);
}

// Empty places are skipped, so gaps close up: an arm of 10, empty, 12 shows two rows, and the next
// storeList saves it as 10, 12, empty.
void CPagDragMenuCustomize::fillList() {
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_LIST));
    if (!list || m_nArm < 0) return;
    // Keeps onRowSelection from running on a half-filled list; the selection is reset by hand at
    // the end.
    const QSignalBlocker block(list);
    list->clear();
    for (UINT id : m_arms[size_t(m_nArm)]) {
        if (id == CkProfileDragMenu::kEmpty) continue;
        auto* item = new QListWidgetItem(m_pDragMenu ? m_pDragMenu->GetCmdName(id) : QString::number(id), list);
        item->setData(Qt::UserRole, id);
    }
    list->setCurrentRow(-1);
    m_nSelRow = -1;
    EnableDlgItem(UINT(IDC_REGISTER), FALSE);
}

// Writes the rows from the front and marks the remaining places empty, leaving the length of the
// arm unchanged.
void CPagDragMenuCustomize::storeList() {
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_LIST));
    if (!list || m_nArm < 0) return;
    QList<UINT>& a = m_arms[size_t(m_nArm)];
    for (int i = 0; i < a.size(); ++i) a[i] = i < list->count() ? list->item(i)->data(Qt::UserRole).toUInt() : CkProfileDragMenu::kEmpty;
}

void CPagDragMenuCustomize::switchArm(int index) {
    if (index < 0 || index > 3) return;
    // Must come before m_nArm changes, otherwise the old arm's rows would be written into the new
    // arm.
    storeList();
    m_nArm = index;
    fillList();
    updateRegister();
    EnableDlgItem(UINT(IDC_UP), FALSE);
    EnableDlgItem(UINT(IDC_DOWN), FALSE);
}

void CPagDragMenuCustomize::selectRow(int row) {
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_LIST));
    if (!list) return;
    // A row past the end clears the selection. The explicit call after it is needed because Qt
    // sends no signal when the row number stays the same, although the row count, and so the
    // buttons, may have changed.
    list->setCurrentRow(row < list->count() ? row : -1);
    onRowSelection();
}

void CPagDragMenuCustomize::onRowSelection() {
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_LIST));
    m_nSelRow = list ? list->currentRow() : -1;
    const bool any = m_nSelRow >= 0;
    EnableDlgItem(UINT(IDC_REMOVE), any ? TRUE : FALSE);
    EnableDlgItem(UINT(IDC_UP), (any && m_nSelRow > 0) ? TRUE : FALSE);
    EnableDlgItem(UINT(IDC_DOWN), (any && m_nSelRow < list->count() - 1) ? TRUE : FALSE);
}

BOOL CPagDragMenuCustomize::OnApply() {
    if (m_bModify) {
        // The latest edits of the arm on show exist only in the list, so they are collected before
        // the arms are passed on.
        storeList();
        fillList();
        updateRegister();
        if (CkProfileDragMenu* settings = m_pDragMenu ? m_pDragMenu->GetDragMenuPf() : nullptr)
            for (int a = 0; a < 4; ++a) settings->SetCmdId(kArmCodes[a], &m_arms[size_t(a)]);
    }
    return CqnPropertyPage::OnApply();
}

BOOL CPagDragMenuCustomize::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_LIST));
    if (cmdUI || !HasWindow() || code != int(BN_CLICKED) || !list) return CqnPropertyPage::OnCmdMsg(id, code, cmdUI);
    switch (int(id)) {
    case IDC_REGISTER: {
        if (m_nSelCmd == 0) return TRUE;
        // Inserts below the selected row, or at the top when none is selected: -1 + 1 = 0.
        const int at = m_nSelRow + 1;
        auto* item = new QListWidgetItem(m_pDragMenu ? m_pDragMenu->GetCmdName(UINT(m_nSelCmd)) : QString::number(m_nSelCmd));
        item->setData(Qt::UserRole, UINT(m_nSelCmd));
        list->insertItem(at, item);
        m_bModify = 1;
        updateRegister();
        // The command is now listed, so its button has just been disabled; the focus goes to the
        // tree, where the next one is picked.
        if (QWidget* tree = GetDlgItem(IDC_TREE)) tree->setFocus();
        selectRow(at);
        updateRegister();
        return TRUE;
    }
    case IDC_REMOVE: {
        if (m_nSelRow < 0) return TRUE;
        const int row = m_nSelRow;
        {
            // Taking out the current row makes the list choose another and signal it; blocked, the
            // selection is set once, below. takeItem gives up ownership, hence the delete.
            const QSignalBlocker block(list);
            delete list->takeItem(row);
        }
        EnableDlgItem(UINT(IDC_REMOVE), FALSE);
        m_bModify = 1;
        updateRegister();
        // Selects the row that moved up, or the new last one. Removing row 2 of 0 to 2 selects row
        // 1; removing the only row passes -1 and clears the selection.
        selectRow(row < list->count() ? row : list->count() - 1);
        return TRUE;
    }
    case IDC_UP:
    case IDC_DOWN: {
        const int row = m_nSelRow, to = int(id) == IDC_UP ? row - 1 : row + 1;
        if (row < 0 || to < 0 || to >= list->count()) return TRUE;
        {
            const QSignalBlocker block(list);
            QListWidgetItem* item = list->takeItem(row);
            // The target is the final index, so it holds in both directions after the removal:
            // moving row 1 of three down takes it out and inserts it at 2, the end.
            list->insertItem(to, item);
        }
        m_bModify = 1;
        selectRow(to);
        return TRUE;
    }
    case IDC_RESET:
        // Clears all four arms, not just the one on show, but only in the page's copy; the
        // settings change on apply. fill keeps the lengths and so the capacities.
        for (auto& a : m_arms) a.fill(CkProfileDragMenu::kEmpty);
        fillList();
        EnableDlgItem(UINT(IDC_REMOVE), FALSE);
        updateRegister();
        m_bModify = 1;
        return TRUE;
    default: break;
    }
    return CqnPropertyPage::OnCmdMsg(id, code, cmdUI);
}
