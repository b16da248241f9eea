/*
 * Edits the popup menus that belong to the drag directions, together with the distance, angle and
 * display settings. One direction is shown at a time: its menu is copied from the menu manager
 * into a tree, edited there, and read back into a new item list when the direction changes, the
 * page is left or the settings are applied. A negative menu ID in the direction list marks a menu
 * with edits not yet read back, and m_bSwitching keeps the page's own fills from setting that
 * mark. The manager holds the menus in memory until WriteMenu stores them.
 */
#include "ui/sheets/pag_menu_customize.h"

#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "res/zil_res.h"
#include "ui/frame/menu_manager.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/mnemonic_text.h"
#include "ui/settings/profile_customize.h"
#include "ui/sheets/customize_tree.h"
#include "ui/sheets/dlg_customize.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>
#include <cstdlib>

namespace {

// The index is the position of the menu in the sorted menu manager. Entries 0 to 3 serve the
// four-direction mode and 3 to 10 the mode with diagonals, so "上" at index 3 belongs to both. The
// SHIFT entries from 11 on are used in either mode.
constexpr const char16_t* kDirectionNames[15] = {u"下",       u"右",       u"左",       u"上",      u"下",
                                                 u"右",       u"左",       u"右上",     u"右下",    u"左上",
                                                 u"左下",     u"SHIFT+上", u"SHIFT+下", u"SHIFT+右", u"SHIFT+左"};

// Returns the widget with its own type, so a control is created and gets its ID in one expression.
template <class W>
W* withIdMenu(W* w, int id) {
    tvui::SetDlgCtrlID(w, id);
    return w;
}

// A COLORREF has no alpha, so the conversion keeps red, green and blue only.
COLORREF toColorRef(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
QColor toQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

void freeList(CqnMenuItem* list) { delete[] list; }

// Groups take drops and their names are edited; commands and separators take no drops, so a
// drag never turns a command into a group.
void setItemFlags(QTreeWidgetItem* item) {
    const int id = tvui::MenuTreeId(item);
    Qt::ItemFlags flags = item->flags();
    // An ID below -2 is a group even while it has no rows. A row with children counts as a group
    // whatever its ID is.
    if (id < -2 || item->childCount() > 0)
        flags |= Qt::ItemIsEditable | Qt::ItemIsDropEnabled;
    else
        flags &= ~(Qt::ItemIsEditable | Qt::ItemIsDropEnabled);
    item->setFlags(flags);
    for (int i = 0; i < item->childCount(); ++i) setItemFlags(item->child(i));
}

} // namespace

CPagMenuCustomize::CPagMenuCustomize() : CqnPropertyPage(kTemplateId, 0) {
    SetCaption(QStringLiteral(u"ポップアップメニュー"));
}

CPagMenuCustomize::~CPagMenuCustomize() = default;

// An index outside 0 to 14 gives an empty name.
QString CPagMenuCustomize::DirectionName(int index) {
    return index >= 0 && index < 15 ? QString::fromUtf16(kDirectionNames[index]) : QString();
}

// Keeps bare pointers that must outlive the page. AddDefMenu does nothing before this call, and
// OnInitDialog fills the command tree from them.
void CPagMenuCustomize::Initial(const CqnMenuItem* tree, CqnMenuManager* menus, CkProfileOutsideCmd* outside) {
    m_pTree = tree;
    m_pMenus = menus;
    m_pOutside = outside;
}

// Adds a menu only if the manager has none with this ID, so menus that exist already win over the
// defaults. The colour -1 means none of its own; showMenu then shows the highlight colour.
void CPagMenuCustomize::AddDefMenu(int id, const QString& title, CqnMenuItem* items) {
    if (!m_pMenus || m_pMenus->GetMenuTab(UINT(id))) return;
    m_pMenus->AddMenu(UINT(id), reinterpret_cast<const char16_t*>(title.utf16()), items, 1, 0, COLORREF(-1));
}

// Empty when the page is in no CDlgCustomize sheet or the sheet names no file; the standard
// settings file is used then.
QString CPagMenuCustomize::settingsFile() const {
    const CDlgCustomize* sheet = CDlgCustomize::SheetOf(this);
    return sheet ? sheet->GetSetFile() : QString();
}

// Sets the flag of the page and the mark of the current direction. The mark is the sign of the ID
// in the list: menu 5 is held as -5 while it has edits and as 5 once they are stored. Clearing
// affects the current direction only; marks on others stay.
void CPagMenuCustomize::SetModify(int flag) {
    m_bModify = flag;
    if (!m_pDirList || m_nCurDir < 0 || m_nCurDir >= m_pDirList->count()) return;
    const int id = std::abs(m_pDirList->itemData(m_nCurDir).toInt());
    m_pDirList->setItemData(m_nCurDir, flag ? -id : id);
}

// Takes the sign off the stored ID, so the result is the same for a marked direction. 0 means that
// no direction is chosen.
int CPagMenuCustomize::currentMenuId() const {
    if (!m_pDirList || m_nCurDir < 0 || m_nCurDir >= m_pDirList->count()) return 0;
    return std::abs(m_pDirList->itemData(m_nCurDir).toInt());
}

void CPagMenuCustomize::BuildTemplate() {
    auto* grid = new QGridLayout(this);
    m_pCmdTree = withIdMenu(new QTreeWidget(this), kCmdTreeId);
    m_pCmdTree->setHeaderHidden(true);
    grid->addWidget(tvui::MnemonicLabel(QStringLiteral(u"コマンド一覧(&L)："), this, m_pCmdTree), 0, 0);
    grid->addWidget(m_pCmdTree, 1, 0, 7, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    auto* add = withIdMenu(new QPushButton(QStringLiteral(u"追加(&A)⇒"), this), kAddId);
    auto* del = withIdMenu(new QPushButton(QStringLiteral(u"削除(&D)"), this), kDeleteId);
    auto* sep = withIdMenu(new QPushButton(QStringLiteral(u"ｾﾊﾟﾚｰﾀ追加(&S)"), this), kSeparatorId);
    auto* group = withIdMenu(new QPushButton(QStringLiteral(u"ｸﾞﾙｰﾌﾟ追加(&G)"), this), kGroupId);
    auto* reset = withIdMenu(new QPushButton(QStringLiteral(u"リセット(&R)"), this), kResetId);
    for (QPushButton* b : {add, del, sep, group, reset}) {
        // Keeps Enter in the input fields from pressing one of these buttons as the dialog's
        // default.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    grid->addLayout(buttons, 1, 1, 7, 1);

    auto* top = new QHBoxLayout;
    m_pDirList = withIdMenu(new QComboBox(this), kDirListId);
    top->addWidget(tvui::MnemonicLabel(QStringLiteral(u"ﾄﾞﾗｯｸﾞ方向(&H)："), this, m_pDirList));
    top->addWidget(m_pDirList, 1);
    m_pDirCount = withIdMenu(new QComboBox(this), kDirCountId);
    top->addWidget(tvui::MnemonicLabel(QStringLiteral(u"方向数(&N)："), this, m_pDirCount));
    top->addWidget(m_pDirCount);
    grid->addLayout(top, 0, 2);

    m_pMenuTree = withIdMenu(new QTreeWidget(this), kMenuTreeId);
    m_pMenuTree->setHeaderHidden(true);
    m_pMenuTree->setDragEnabled(true);
    m_pMenuTree->setAcceptDrops(true);
    m_pMenuTree->setDragDropMode(QAbstractItemView::DragDrop);
    // A plain drag moves a row, and Ctrl makes it a copy, as the hint shown in eventFilter says.
    m_pMenuTree->setDefaultDropAction(Qt::MoveAction);
    // These triggers work only on rows that setItemFlags made editable, which are the groups.
    m_pMenuTree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    m_pMenuTree->setMinimumWidth(220);
    grid->addWidget(m_pMenuTree, 1, 2, 4, 1);

    auto* form = new QGridLayout;
    m_pName = withIdMenu(new QLineEdit(this), kNameId);
    form->addWidget(tvui::MnemonicLabel(QStringLiteral(u"ﾒﾆｭｰ名(&P)："), this, m_pName), 0, 0);
    form->addWidget(m_pName, 0, 1);
    m_pColor = withIdMenu(new QPushButton(QStringLiteral(u"ﾒﾆｭｰ色(&C)"), this), kColorId);
    m_pColor->setAutoDefault(false);
    form->addWidget(m_pColor, 0, 2);
    m_pActiveLen = withIdMenu(new QLineEdit(this), kActiveLenId);
    // A validator still lets unfinished input such as an empty field stand, so takeSettings checks
    // the range again.
    m_pActiveLen->setValidator(new QIntValidator(1, 100, m_pActiveLen));
    form->addWidget(tvui::MnemonicLabel(QStringLiteral(u"距離(&M)："), this, m_pActiveLen), 1, 0);
    form->addWidget(m_pActiveLen, 1, 1);
    m_pAngle = withIdMenu(new QLineEdit(this), kAngleId);
    auto* angleCheck = new QDoubleValidator(45.0, 89.9, 6, m_pAngle);
    // Standard notation refuses exponents such as 5e1.
    angleCheck->setNotation(QDoubleValidator::StandardNotation);
    m_pAngle->setValidator(angleCheck);
    form->addWidget(tvui::MnemonicLabel(QStringLiteral(u"斜め角度(&K)："), this, m_pAngle), 2, 0);
    form->addWidget(m_pAngle, 2, 1);
    m_pGuide = withIdMenu(new QCheckBox(QStringLiteral(u"ﾒﾆｭｰｶﾞｲﾄﾞ表示(&V)"), this), kGuideId);
    m_pNameDisp = withIdMenu(new QCheckBox(QStringLiteral(u"ﾒﾆｭｰ名全表示(&E)"), this), kNameDispId);
    form->addWidget(m_pGuide, 3, 0, 1, 2);
    form->addWidget(m_pNameDisp, 4, 0, 1, 2);
    grid->addLayout(form, 5, 2, 3, 1);

    m_pDesc = withIdMenu(new QLineEdit(this), kDescId);
    m_pDesc->setReadOnly(true);
    grid->addWidget(m_pDesc, 8, 0, 1, 3);
    resize(QSize(600, 400).expandedTo(sizeHint()));

    m_pMenuTree->installEventFilter(this);
    QObject::connect(m_pCmdTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
        m_pDesc->clear();
        const int id = tvui::MenuTreeId(now);
        if (now && id >= 0) m_pDesc->setText(tvui::CommandDescription(id, m_pOutside));
    });
    QObject::connect(m_pDirList, &QComboBox::currentIndexChanged, this, [this](int) { OnSelchangeDirection(); });
    // Changes of the tree mark the menu, even a mere change of the current row. The fills in
    // showMenu run under m_bSwitching; without that test, showing a menu would mark it as edited.
    // Removed rows have no signal here, so OnDelete sets the mark itself.
    QObject::connect(m_pMenuTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem*, QTreeWidgetItem*) {
        if (!m_bSwitching) SetModify(1);
    });
    QObject::connect(m_pMenuTree->model(), &QAbstractItemModel::rowsInserted, this, [this] {
        if (!m_bSwitching) SetModify(1);
    });
    QObject::connect(m_pMenuTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int) {
        if (!m_bSwitching) SetModify(1);
    });
    // textEdited is sent for typing but not for setText, so filling the field needs no guard. The
    // new title is handed over when the direction changes or the page is applied.
    QObject::connect(m_pName, &QLineEdit::textEdited, this, [this] { m_bNameEdited = true; });
    QObject::connect(m_pGuide, &QCheckBox::toggled, this, [this](bool on) {
        m_bGuide = on ? 1 : 0;
        // The full name display depends on the guide, so its box can be used only while the guide
        // is on.
        m_pNameDisp->setEnabled(on);
    });
    QObject::connect(m_pNameDisp, &QCheckBox::toggled, this, [this](bool on) { m_bNameDisp = on ? 1 : 0; });
    QObject::connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    QObject::connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
    QObject::connect(sep, &QPushButton::clicked, this, [this] { OnAddSeparator(); });
    QObject::connect(group, &QPushButton::clicked, this, [this] { OnAddGroup(); });
    QObject::connect(reset, &QPushButton::clicked, this, [this] { OnResetMenus(); });
    QObject::connect(m_pColor, &QPushButton::clicked, this, [this] { OnColor(); });
}

// Shows the drag hint in the description line when the menu tree gets the focus. The event is
// passed on, not swallowed.
bool CPagMenuCustomize::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pMenuTree && event->type() == QEvent::FocusIn)
        m_pDesc->setText(QStringLiteral(u"ドラッグで順番を変更、[CTRL]+ドラッグによってコピーすることができます"));
    return CqnPropertyPage::eventFilter(watched, event);
}

// An empty name selects the standard settings file. The direction mode read here decides which
// entries buildDirections lists, so this has to run before it.
void CPagMenuCustomize::readSettings(const QString& file) {
    CkProfileCustomize c(nullptr, file.isEmpty() ? QStringView(u"ZilCustm.ini") : QStringView(file));
    m_nActiveLen = c.ReadSysPopMenuActiveLen();
    m_bGuide = c.ReadSysPopMenuGuide();
    m_dActiveAng = c.ReadSysPopMenuActiveAng();
    m_bNameDisp = c.ReadSysPopMenuNameDisp();
    m_nDirMode = c.ReadSysPopMenuDir();
}

void CPagMenuCustomize::putSettings() {
    m_pActiveLen->setText(QString::number(m_nActiveLen));
    // The angle is shown with one decimal, so a stored 62.54 appears as 62.5, and that text is
    // what takeSettings reads back.
    m_pAngle->setText(QString::number(m_dActiveAng, 'f', 1));
    m_pGuide->setChecked(m_bGuide != 0);
    m_pNameDisp->setChecked(m_bNameDisp != 0);
    m_pNameDisp->setEnabled(m_bGuide != 0);
    // The diagonal angle has a meaning only in the modes with diagonal directions.
    m_pAngle->setEnabled(m_nDirMode > 0);
}

// Checks both numbers before it changes a member, so a refused input leaves the old values whole.
// The failing field gets the focus. The angle is checked even while its field is disabled.
bool CPagMenuCustomize::takeSettings() {
    bool ok = false;
    const int len = m_pActiveLen->text().toInt(&ok);
    if (!ok || len < 1 || len > 100) {
        PropErrorMessageBox(QStringLiteral(u"1～100の範囲で入力して下さい。"));
        m_pActiveLen->setFocus();
        return false;
    }
    const double ang = m_pAngle->text().toDouble(&ok);
    // The small allowance lets a value pass that rounding puts just above 89.9; 89.95 is refused.
    if (!ok || ang < 45.0 || ang > 89.9 + 1e-9) {
        PropErrorMessageBox(QStringLiteral(u"45～89.9の範囲で入力して下さい。"));
        m_pAngle->setFocus();
        return false;
    }
    m_nActiveLen = len;
    m_dActiveAng = ang;
    m_bGuide = m_pGuide->isChecked() ? 1 : 0;
    m_bNameDisp = m_pNameDisp->isChecked() ? 1 : 0;
    return true;
}

// Rebuilds the direction list from the sorted manager. The IDs go in positive, so all edit marks
// are dropped, and m_nCurDir is -1 until the caller chooses an entry. Adding the first entry makes
// Qt select it, and m_bSwitching keeps that from running the direction change.
void CPagMenuCustomize::buildDirections() {
    m_bSwitching = true;
    m_pDirList->clear();
    if (m_pMenus) {
        m_pMenus->ckSortMenuMan();
        const int n = m_pMenus->GetMenuNum();
        for (int i = m_nDirMode == 0 ? 0 : 3; i < n && i < 15; ++i) {
            // In the four-direction mode the loop takes 0 to 3, then jumps from 4 to 11 and goes
            // on to 14. The other modes run from 3 to 14.
            if (m_nDirMode == 0 && i == 4) i = 11;
            // The jump can pass the end of the manager: with 5 menus, 4 becomes 11, so the limit
            // is tested again before the entry is used.
            if (i >= n) break;
            m_pDirList->addItem(DirectionName(i), int(m_pMenus->GetMenuID(i)));
        }
    }
    m_nCurDir = -1;
    m_bSwitching = false;
}

void CPagMenuCustomize::paintColor() {
    const QColor c = toQColor(m_color);
    // Dark colours get white text and light ones black, divided at half of the lightness range 0
    // to 255.
    m_pColor->setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                                .arg(c.name(), c.lightness() < 128 ? QStringLiteral("white") : QStringLiteral("black")));
}

// Replaces the tree, name and colour with what the manager holds for the current direction. Edits
// in the tree are lost, so a caller that wants to keep them runs storeMenu first. With no
// direction chosen the tree and the name stay empty.
void CPagMenuCustomize::showMenu() {
    m_bSwitching = true;
    m_pMenuTree->clear();
    const int id = currentMenuId();
    if (m_pMenus && id) {
        if (const CqnMenuItem* tab = m_pMenus->GetMenuTab(UINT(id))) tvui::FillMenuTree(m_pMenuTree, nullptr, tab, m_pMenus);
        const QString* title = m_pMenus->GetMenuTitle(UINT(id));
        m_strName = title ? *title : QString();
        const COLORREF c = m_pMenus->GetMenuTitleColor(UINT(id));
        // A menu without a colour of its own gets the highlight colour here, and a later storeMenu
        // passes that colour on as the menu's own.
        m_color = c == COLORREF(-1) ? toColorRef(QApplication::palette().color(QPalette::Highlight)) : c;
    } else {
        m_strName.clear();
    }
    for (int i = 0; i < m_pMenuTree->topLevelItemCount(); ++i) setItemFlags(m_pMenuTree->topLevelItem(i));
    m_pMenuTree->expandAll();
    // With no current row, the next command added goes to the top of the tree.
    m_pMenuTree->setCurrentItem(nullptr);
    m_pName->setText(m_strName);
    m_bNameEdited = false;
    paintColor();
    m_bSwitching = false;
}

// Builds an item list from the rows below parent, or from the top level when parent is null, and
// calls itself for the groups. Null means either no rows or a group without rows somewhere below;
// emptyGroup is set only for the second. The caller takes over the returned list.
CqnMenuItem* CPagMenuCustomize::readTree(QTreeWidgetItem* parent, bool& emptyGroup) const {
    const int count = parent ? parent->childCount() : m_pMenuTree->topLevelItemCount();
    if (count == 0) return nullptr;
    CqnMenuItem* list = CqnMenuItem::NewList(count);
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* child = parent ? parent->child(i) : m_pMenuTree->topLevelItem(i);
        CqnMenuItem& item = list[i];
        item.m_nID = tvui::MenuTreeId(child);
        if (child->childCount() > 0) {
            // Only rows with children keep their text, cut to 79 characters. Commands and
            // separators are stored by their ID alone.
            const QString text = child->text(0).left(79);
            if (!text.isEmpty()) item.m_text = text;
            item.m_pSub = readTree(child, emptyGroup);
            // The child has rows, so null can only come from an empty group deeper down. The whole
            // read is given up, level by level.
            if (!item.m_pSub) {
                freeList(list);
                return nullptr;
            }
        } else if (item.m_nID < -2) {
            emptyGroup = true;
            freeList(list);
            return nullptr;
        }
    }
    return list;
}

// Reads the tree back into the manager if the current direction is marked; otherwise there is
// nothing to do and it returns true. It returns false for an empty tree, or with a message for an
// empty group. The title comes from m_strName, so callers copy the name field there first.
bool CPagMenuCustomize::storeMenu() {
    if (!m_pDirList || m_nCurDir < 0 || m_nCurDir >= m_pDirList->count()) return true;
    if (m_pDirList->itemData(m_nCurDir).toInt() >= 0) return true;
    bool emptyGroup = false;
    CqnMenuItem* list = readTree(nullptr, emptyGroup);
    if (!list) {
        if (emptyGroup) _ZilMessageBox(2153, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const int id = currentMenuId();
    // The tree has been read completely by now, so a failed read leaves the old menu in the
    // manager untouched.
    m_pMenus->DeleteMenu(UINT(id), 0);
    m_pMenus->AddMenu(UINT(id), reinterpret_cast<const char16_t*>(m_strName.utf16()), list, 1, 1, m_color);
    // The positive ID takes the edit mark off again.
    m_pDirList->setItemData(m_nCurDir, id);
    return true;
}

// Stores the current menu and then has the manager write. Unlike OnApply it leaves the distance,
// angle and display settings out, and it writes nothing if the page is unchanged.
BOOL CPagMenuCustomize::StoreMenus() {
    if (!m_bModify || !m_pMenus) return TRUE;
    m_strName = m_pName->text();
    if (!storeMenu()) return FALSE;
    m_pMenus->WriteMenu();
    return TRUE;
}

void CPagMenuCustomize::OnSelchangeDirection() {
    if (m_bSwitching || !m_pMenus) return;
    const int next = m_pDirList->currentIndex();
    if (next == m_nCurDir) return;
    if (m_nCurDir >= 0) {
        m_strName = m_pName->text();
        // The menu being left could not be stored, so the list goes back to its direction.
        // m_bSwitching keeps that step from starting another change.
        if (!storeMenu()) {
            m_bSwitching = true;
            m_pDirList->setCurrentIndex(m_nCurDir);
            m_bSwitching = false;
            return;
        }
        // A new title alone does not mark the direction, and storeMenu skips it then, so the title
        // is set separately. m_nCurDir must still be the old direction here.
        if (m_bNameEdited) {
            m_pMenus->SetMenuTitle(UINT(currentMenuId()), m_pName->text());
            m_bModify = 1;
        }
    }
    m_nCurDir = next;
    showMenu();
}

// Copies the rows below from with their text and ID, level by level and in order. The source tree
// keeps its own rows.
void CPagMenuCustomize::copyChildren(const QTreeWidgetItem* from, QTreeWidgetItem* to) {
    for (int i = 0; i < from->childCount(); ++i) {
        const QTreeWidgetItem* c = from->child(i);
        auto* n = new QTreeWidgetItem(to);
        n->setText(0, c->text(0));
        n->setData(0, tvui::kMenuIdRole, c->data(0, tvui::kMenuIdRole));
        copyChildren(c, n);
    }
}

// Copies the chosen command, or a whole group with its rows, into the menu. With no current row it
// goes to the top, with a group or a collapsed row it becomes the first child, and otherwise it
// goes in front of the current row.
void CPagMenuCustomize::OnAdd() {
    QTreeWidgetItem* command = m_pCmdTree->currentItem();
    if (!command) return;
    QTreeWidgetItem* sel = m_pMenuTree->currentItem();
    auto* item = new QTreeWidgetItem;
    item->setText(0, command->text(0));
    item->setData(0, tvui::kMenuIdRole, command->data(0, tvui::kMenuIdRole));
    copyChildren(command, item);
    // The flags depend on the number of children, so they are set after the children are copied.
    setItemFlags(item);
    QTreeWidgetItem* into = nullptr;
    if (!sel) {
        m_pMenuTree->insertTopLevelItem(0, item);
    } else if (tvui::MenuTreeId(sel) < -1 || (sel->childCount() > 0 && !sel->isExpanded())) {
        sel->insertChild(0, item);
        into = sel;
    } else if (QTreeWidgetItem* parent = sel->parent()) {
        parent->insertChild(parent->indexOfChild(sel), item);
    } else {
        m_pMenuTree->insertTopLevelItem(m_pMenuTree->indexOfTopLevelItem(sel), item);
    }
    // A row can be expanded only once it is in a tree, so this follows the insertion.
    item->setExpanded(true);
    if (into) into->setExpanded(true);
    QTreeWidgetItem* parent = item->parent();
    // The parent becomes current, so with a group the next command added becomes its first child.
    // At the top level the current row is cleared, and the next one goes to the top.
    if (parent)
        m_pMenuTree->setCurrentItem(parent);
    else
        m_pMenuTree->setCurrentItem(nullptr);
    SetModify(1);
}

// Asks first if the row has children, since they go with it. The row before it is looked up ahead
// of the deletion and becomes current. A group that loses its last row this way makes storeMenu
// refuse the menu until it is filled or deleted.
void CPagMenuCustomize::OnDelete() {
    QTreeWidgetItem* sel = m_pMenuTree->currentItem();
    if (!sel) return;
    if (sel->childCount() > 0 && _ZilMessageBox(2120, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    QTreeWidgetItem* parent = sel->parent();
    const int index = parent ? parent->indexOfChild(sel) : m_pMenuTree->indexOfTopLevelItem(sel);
    QTreeWidgetItem* previous = index > 0 ? (parent ? parent->child(index - 1) : m_pMenuTree->topLevelItem(index - 1)) : nullptr;
    delete sel;
    if (previous) m_pMenuTree->setCurrentItem(previous);
    SetModify(1);
}

void CPagMenuCustomize::insertBefore(QTreeWidgetItem* sel, const QString& text, int id) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, tvui::kMenuIdRole, id);
    setItemFlags(item);
    if (!sel)
        m_pMenuTree->insertTopLevelItem(0, item);
    else if (QTreeWidgetItem* parent = sel->parent())
        parent->insertChild(parent->indexOfChild(sel), item);
    else
        m_pMenuTree->insertTopLevelItem(m_pMenuTree->indexOfTopLevelItem(sel), item);
    // The new row becomes current, so another separator or group is put in front of it.
    m_pMenuTree->setCurrentItem(item);
    SetModify(1);
}

void CPagMenuCustomize::OnAddSeparator() {
    insertBefore(m_pMenuTree->currentItem(), QString::fromUtf16(tvui::kMenuSeparatorText), -1);
}

void CPagMenuCustomize::OnAddGroup() {
    insertBefore(m_pMenuTree->currentItem(), QStringLiteral(u"-作成ｸﾞﾙｰﾌﾟ-"), kNewGroupId);
}

// The fill in showMenu sets no mark, so the current direction is marked after it and gets stored
// with the next apply.
void CPagMenuCustomize::OnResetMenus() {
    if (!m_pMenus) return;
    m_pMenus->ResetMenu();
    showMenu();
    SetModify(1);
}

void CPagMenuCustomize::OnColor() {
    // The outer optional tells whether a prepared answer replaces the dialog. The inner one holds
    // the colour and is empty when the choice was cancelled.
    const std::optional<std::optional<DWORD>> scripted = plat::answerColorChoose({this, m_color});
    std::optional<DWORD> chosen;
    if (scripted) {
        chosen = *scripted;
    } else {
        const QColor c = QColorDialog::getColor(toQColor(m_color), this);
        if (c.isValid()) chosen = toColorRef(c);
    }
    if (!chosen || *chosen == m_color) return;
    m_color = *chosen;
    paintColor();
    if (m_pMenus) m_pMenus->SetMenuTitleColor(UINT(currentMenuId()), m_color);
    // The colour is in the manager already: the direction keeps its mark as it was.
    m_bModify = 1;
}

BOOL CPagMenuCustomize::OnInitDialog() {
    // Opening reads the standard settings file even if the sheet names another; OnReset is what
    // reads the sheet's file.
    readSettings(QString());
    CqnPropertyPage::OnInitDialog();
    m_pCmdTree->clear();
    tvui::FillMenuTree(m_pCmdTree, nullptr, m_pTree, m_pMenus);
    buildDirections();
    putSettings();
    if (m_pDirList->count() > 0) {
        // The first direction is chosen under the guard and shown by hand, because no earlier
        // direction has to be stored.
        m_bSwitching = true;
        m_pDirList->setCurrentIndex(0);
        m_bSwitching = false;
        m_nCurDir = 0;
        showMenu();
    }
    SetModify(0);
    return TRUE;
}

// Checks the numbers before anything is written, so bad input changes neither menus nor settings.
// An edited title is set even if the tree was not touched. If the current menu cannot be stored,
// the settings are not written either.
BOOL CPagMenuCustomize::OnApply() {
    if (!takeSettings()) return FALSE;
    m_strName = m_pName->text();
    if (m_bNameEdited && m_pMenus) {
        m_pMenus->SetMenuTitle(UINT(currentMenuId()), m_strName);
        m_bModify = 1;
    }
    if (m_bModify && m_pMenus) {
        if (!storeMenu()) return FALSE;
        m_pMenus->WriteMenu();
    }
    // The file name decides only where the five values below go; the menus were written through
    // the manager.
    const QString file = settingsFile();
    CkProfileCustomize c(nullptr, file.isEmpty() ? QStringView(u"ZilCustm.ini") : QStringView(file));
    c.WriteSysPopMenuDir(m_nDirMode);
    c.WriteSysPopMenuActiveLen(m_nActiveLen);
    c.WriteSysPopMenuGuide(m_bGuide);
    c.WriteSysPopMenuActiveAng(m_dActiveAng);
    c.WriteSysPopMenuNameDisp(m_bNameDisp);
    return TRUE;
}

// Returns to stored values. A settings file counts as a change, so that its menus are loaded and
// stored by the next apply. Without a file the menus are restored only if they were edited, and
// the page is unchanged afterwards.
void CPagMenuCustomize::OnReset() {
    const QString file = settingsFile();
    if (!file.isEmpty()) m_bModify = 1;
    readSettings(file);
    putSettings();
    if (m_bModify && m_pMenus) {
        // A file without menus keeps the menus as they are.
        if (!file.isEmpty() && tvui::FileHoldsMenuKeys(file))
            m_pMenus->RestoreMenu(file);
        else
            m_pMenus->RestoreMenu();
    }
    if (file.isEmpty()) SetModify(0);
    buildDirections();
    if (m_pDirList->count() > 0) {
        m_bSwitching = true;
        m_pDirList->setCurrentIndex(0);
        m_bSwitching = false;
        m_nCurDir = 0;
    }
    showMenu();
    // buildDirections has dropped the marks, so the direction shown now is marked again.
    if (m_bModify) SetModify(1);
}

// Edited menus may already be in the manager from a change of direction, so clearing the tree
// would not be enough: the manager restores its menus and the tree is filled again.
void CPagMenuCustomize::OnCancel() {
    if (m_bModify && m_pMenus) m_pMenus->RestoreMenu();
    showMenu();
}

// Leaving the page puts its edits into the manager but does not write them; that waits for the
// apply. A number out of range or an empty group returns FALSE. A page that is not visible is not
// checked.
BOOL CPagMenuCustomize::OnKillActive() {
    if (!isVisible()) return TRUE;
    if (m_bModify) {
        if (!takeSettings()) return FALSE;
        m_strName = m_pName->text();
        if (!storeMenu()) return FALSE;
    }
    return TRUE;
}
