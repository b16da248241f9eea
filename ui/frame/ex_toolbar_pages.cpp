/*
 * Builds two pages of the tool bar customisation sheet, together with the lists and the name
 * dialog they use. The commands page gets its categories through AddCustInfo before it is
 * initialised; choosing one in the tree lists its buttons, which can be dragged out as mime data.
 * The list page shows the bars with check marks and applies changes at once through the bar, the
 * manager or the frame, then brings its rows back in line. Its m_bFilling flag tells changes made
 * by the code from those made by the user. Both pages throw when initialised outside a
 * CDlgCustomize.
 */
#include "ui/frame/ex_toolbar_pages.h"

#include "platform/msgbox.h"
#include "ui/frame/app_look.h"
#include "ui/frame/ex_app.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/ex_group_bar.h"
#include "ui/frame/ex_toolbar_mgr.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/kit_res.h"
#include "ui/sheets/dlg_customize.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QDrag>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

// The list page that is currently initialised; OnInitDialog sets it and the destructor clears it.
// As a QPointer it also turns null by itself if the widget is destroyed.
QPointer<QWidget> g_notifyTarget;
int g_beeps = 0;
// When set, startDrag hands the prepared drag to this function instead of entering the modal drag
// loop.
tvui::CommandDragRunner g_dragRunner;

// Counts as well as sounds, so that ToolbarPageBeeps can report how often an action was refused.
void beep() {
    ++g_beeps;
    QApplication::beep();
}

// Both pages have one size: the sheet takes its page area from the first.
constexpr QSize kPageSize(520, 400);

// Stands in for an empty title in the list and in the questions; the bar's own title stays empty.
const QString kUntitled = QStringLiteral(u"(無題)");

QString barText(const CkExMFCToolBar* bar) {
    const QString t = bar->windowTitle();
    return t.isEmpty() ? kUntitled : t;
}

// Decides whether a check can be removed and whether a double click toggles it. Callers test
// isGroupBar first where group bars matter, since those are shown and hidden by another route.
BOOL canBeClosed(const CkExMFCToolBar* bar) { return bar->IsPermament() ? FALSE : TRUE; }
BOOL isGroupBar(const CkExMFCToolBar* bar) { return dynamic_cast<const CkExMFCGroupToolBar*>(bar) ? TRUE : FALSE; }

// The sheet that holds a page: pages work only there.
CDlgCustomize* customizeSheetOf(const QWidget* page) {
    // The search starts at the parent and climbs through every ancestor, because the sheet may
    // hold the page inside other widgets.
    for (QWidget* w = page->parentWidget(); w; w = w->parentWidget())
        if (auto* sheet = dynamic_cast<CDlgCustomize*>(w)) return sheet;
    return nullptr;
}

// Labels made here all share one id, so none of them can be looked up by id. A label that must be
// found later, such as the description, gets its own through withId.
QLabel* addLabel(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    tvui::SetDlgCtrlID(l, 0xFFFF);
    return l;
}

// Returns the same pointer with its own type, so a control can be created, numbered and used
// further in one expression.
template <class W>
W* withId(W* w, int id) {
    tvui::SetDlgCtrlID(w, id);
    return w;
}

} // namespace

// Installs a new runner and returns the one it replaces, so a caller can put the old one back
// afterwards. An empty runner restores the normal drag loop.
tvui::CommandDragRunner tvui::SetCommandDragRunner(CommandDragRunner runner) {
    CommandDragRunner previous = std::move(g_dragRunner);
    g_dragRunner = std::move(runner);
    return previous;
}

QWidget* tvui::ToolbarListNotifyTarget() { return g_notifyTarget; }
int tvui::ToolbarPageBeeps() { return g_beeps; }

// ---- name dialog ----

CMFCToolBarNameDialog::CMFCToolBarNameDialog(QWidget* parent) : CqnDialog(kTemplateId, parent) {}

void CMFCToolBarNameDialog::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"ツールバー名"));
    auto* grid = new QVBoxLayout(this);
    auto* label = withId(new QLabel(QStringLiteral(u"ツールバー名(&T):"), this), kLabelId);
    auto* edit = withId(new QLineEdit(this), kNameEditId);
    // The buddy makes the label's Alt+T shortcut move the focus to the edit.
    label->setBuddy(edit);
    grid->addWidget(label);
    grid->addWidget(edit);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = withId(new QPushButton(QStringLiteral("OK"), this), IDOK);
    ok->setDefault(true);
    auto* cancel = withId(new QPushButton(QStringLiteral(u"キャンセル"), this), IDCANCEL);
    row->addWidget(ok);
    row->addWidget(cancel);
    grid->addLayout(row);
    // OK only with a name.
    QObject::connect(edit, &QLineEdit::textChanged, ok,
                     [ok](const QString& text) { ok->setEnabled(!text.trimmed().isEmpty()); });
}

// Spaces are trimmed only on the way from the edit to the member: "  Tools " is stored as "Tools".
// Callers therefore receive a trimmed name after OK.
void CMFCToolBarNameDialog::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, kNameEditId, m_strToolbarName);
    if (pDX->m_bSaveAndValidate) m_strToolbarName = m_strToolbarName.trimmed();
}

BOOL CMFCToolBarNameDialog::OnInitDialog() {
    const BOOL r = CqnDialog::OnInitDialog();
    // The textChanged connection fires only when the text really changes. A dialog that starts
    // with an empty name would get no signal, so the first state of OK is set here.
    if (QWidget* ok = GetDlgItem(IDOK)) ok->setEnabled(!m_strToolbarName.trimmed().isEmpty());
    return r;
}

// The base initialisation runs first, so that the caption replaces the default title and not the
// other way round. An empty m_strCaption leaves the dialog as the base built it.
BOOL CMFCToolBarNameDialogEx::OnInitDialog() {
    const BOOL r = CMFCToolBarNameDialog::OnInitDialog();
    if (!m_strCaption.isEmpty()) {
        setWindowTitle(m_strCaption);
        // The first static control takes the caption as its label.
        for (QWidget* w : tvui::GetDlgItems(this))
            if (auto* label = qobject_cast<QLabel*>(w)) {
                // The suffix keeps the Alt+T shortcut: a caption "Name" gives the label
                // "Name(&T):", and the label is still the buddy of the edit.
                label->setText(m_strCaption + QStringLiteral("(&T):"));
                break;
            }
    }
    return r;
}

// ---- list of bars ----

CMFCToolBarsListCheckBox::CMFCToolBarsListCheckBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// Constructing the item with the list as parent appends it at once, so each later setter already
// raises itemChanged. The list page therefore calls this with m_bFilling set; otherwise filling
// the list would be taken for the user's clicks.
int CMFCToolBarsListCheckBox::AddBar(const QString& text, CkExMFCToolBar* bar, BOOL checked, BOOL checkEnabled) {
    auto* item = new QListWidgetItem(text, this);
    // The item keeps a plain pointer that does not follow the bar's lifetime, so the row has to go
    // when its bar is destroyed. It is stored as QObject because Bar casts it back from that type.
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(bar)));
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    EnableCheck(row(item), checkEnabled);
    return row(item);
}

CkExMFCToolBar* CMFCToolBarsListCheckBox::Bar(int index) const {
    QListWidgetItem* it = item(index);
    return it ? dynamic_cast<CkExMFCToolBar*>(it->data(Qt::UserRole).value<QObject*>()) : nullptr;
}

BOOL CMFCToolBarsListCheckBox::GetCheck(int index) const {
    QListWidgetItem* it = item(index);
    return (it && it->checkState() == Qt::Checked) ? TRUE : FALSE;
}

void CMFCToolBarsListCheckBox::SetCheck(int index, BOOL check) {
    if (QListWidgetItem* it = item(index)) it->setCheckState(check ? Qt::Checked : Qt::Unchecked);
}

void CMFCToolBarsListCheckBox::EnableCheck(int index, BOOL enable) {
    // The check stays clickable: the page puts back the check of a bar that cannot be closed
    // (with a beep); a disabled check is only shown so.
    QListWidgetItem* it = item(index);
    if (!it) return;
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    // Kept apart from the item flags, as the check remains clickable; IsCheckEnabled reads this
    // value. The roles in use are UserRole for the bar and UserRole + 1 for this mark.
    it->setData(Qt::UserRole + 1, enable != 0);
    it->setForeground(enable ? palette().color(QPalette::Text) : palette().color(QPalette::Disabled, QPalette::Text));
}

BOOL CMFCToolBarsListCheckBox::IsCheckEnabled(int index) const {
    QListWidgetItem* it = item(index);
    return (it && it->data(Qt::UserRole + 1).toBool()) ? TRUE : FALSE;
}

// ---- command list ----

namespace {

// The command list's items; a group button's item carries the sub-menu arrow at its right end.
class CommandItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The normal item is painted first and the arrow is drawn over it, so the order matters. Items
    // without kSubMenuRole stop after the base painting.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (!index.data(CMFCToolBarsCommandsListBox::kSubMenuRole).toBool()) return;
        QStyleOption arrow;
        arrow.initFrom(option.widget);
        // Half the row height, but at least 6 pixels: a row 20 high gives an arrow of 10, a row 8
        // high gives 6 instead of 4.
        const int side = std::max(6, option.rect.height() / 2);
        // Leaves a small gap at the right and centres the arrow. With the right edge at 199 and a
        // side of 10, x is 199 - 10 - 2 = 187.
        arrow.rect = QRect(option.rect.right() - side - 2, option.rect.center().y() - side / 2, side, side);
        arrow.state = option.state;
        arrow.palette = option.palette;
        // On a selected row the arrow takes the highlighted text colour, so that it stands out
        // from the selection as the label does.
        if (option.state & QStyle::State_Selected)
            arrow.palette.setColor(QPalette::ButtonText, option.palette.color(QPalette::HighlightedText));
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorArrowRight, &arrow, painter, option.widget);
    }
};

} // namespace

// The list is only a source of drags: it accepts no drops, and the default action is a copy, so
// commands stay in the list after being dragged out.
CMFCToolBarsCommandsListBox::CMFCToolBarsCommandsListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new CommandItemDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

// The item carries the button's address as an integer. The button belongs to a category of the
// commands page, so the pointer is valid only while that category exists; a row out of range gives
// null.
CMFCToolBarButton* CMFCToolBarsCommandsListBox::Button(int index) const {
    QListWidgetItem* it = item(index);
    return it ? reinterpret_cast<CMFCToolBarButton*>(it->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

QStringList CMFCToolBarsCommandsListBox::mimeTypes() const { return {QString::fromLatin1(kToolbarButtonMime)}; }

// Packs the first selected button only, which is enough with single selection. Returns null when
// there is no item or no button, and startDrag then begins no drag. The caller owns the returned
// object.
QMimeData* CMFCToolBarsCommandsListBox::mimeData(const QList<QListWidgetItem*>& items) const {
    if (items.isEmpty()) return nullptr;
    const CMFCToolBarButton* b = Button(row(items.first()));
    if (!b) return nullptr;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // The receiver must read the same two 32-bit values in this order through QDataStream: the
    // command id, then the item data, which AddCustInfo fills with the table's attributes for
    // buttons made from a table.
    out << quint32(b->m_nID) << quint32(b->m_dwdItemData);
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kToolbarButtonMime), data);
    mime->setText(b->m_strText);
    return mime;
}

void CMFCToolBarsCommandsListBox::startDrag(Qt::DropActions) {
    QMimeData* mime = mimeData(selectedItems());
    if (!mime) return;
    QDrag drag(this);
    // The drag takes ownership of the mime data here, so it is not deleted by this method.
    drag.setMimeData(mime);
    // Without an icon the drag simply has no picture of its own; it still starts.
    if (QListWidgetItem* it = currentItem(); it && !it->icon().isNull())
        drag.setPixmap(it->icon().pixmap(CkExMFCToolBar::ImageSize(FALSE)));
    if (g_dragRunner) g_dragRunner(&drag);
    else drag.exec(Qt::CopyAction, Qt::CopyAction);
}

// ---- commands page ----

CkExToolBarsCommandsPPage::CkExToolBarsCommandsPPage() : CqnPropertyPage(kTemplateId, 0) {
    SetCaption(QStringLiteral(u"コマンド"));
}

// The page's own buttons are destroyed before the manager looks for popup bars that are no longer
// used, so none of them is still alive during that search.
CkExToolBarsCommandsPPage::~CkExToolBarsCommandsPPage() {
    m_categories.clear();
    if (CkExToolBarManager* m = CkExToolBarManager::GetToolbarManager()) m->RemoveAllNotUsedPopupBar();
}

void CkExToolBarsCommandsPPage::BuildTemplate() {
    auto* grid = new QGridLayout(this);
    QLabel* treeLabel = addLabel(this, QStringLiteral(u"分類(&C)："));
    QLabel* listLabel = addLabel(this, QStringLiteral(u"コマンド(&D)："));
    grid->addWidget(treeLabel, 0, 0);
    grid->addWidget(listLabel, 0, 1);
    m_pTree = withId(new QTreeWidget(this), kTreeId);
    treeLabel->setBuddy(m_pTree);
    m_pTree->setHeaderHidden(true);
    m_pTree->setRootIsDecorated(true);
    grid->addWidget(m_pTree, 1, 0);
    m_pList = withId(new CMFCToolBarsCommandsListBox(this), kListId);
    listLabel->setBuddy(m_pList);
    m_pList->setIconSize(CkExMFCToolBar::ImageSize(FALSE));
    grid->addWidget(m_pList, 1, 1);
    auto* descBox = new QHBoxLayout;
    descBox->addWidget(addLabel(this, QStringLiteral(u"説明：")), 0, Qt::AlignTop);
    m_pDesc = withId(new QLabel(this), kDescId);
    m_pDesc->setWordWrap(true);
    m_pDesc->setMinimumHeight(40);
    m_pDesc->setText(QStringLiteral(
        u"分類を選択し、ｺﾏﾝﾄﾞをｸﾘｯﾌﾟすると、ｺﾏﾝﾄﾞの説明が表示されます。ｺﾏﾝﾄﾞをﾄﾞﾗｯｸﾞして、ﾂｰﾙﾊﾞｰまたはﾒﾆｭｰに追加できます。"));
    descBox->addWidget(m_pDesc, 1);
    grid->addLayout(descBox, 2, 0, 1, 2);
    // Grows beyond the common size only where the contents need it, each dimension by itself: a
    // hint of 560 x 380 against 520 x 400 gives 560 x 400.
    resize(kPageSize.expandedTo(sizeHint()));
    QObject::connect(m_pTree, &QTreeWidget::currentItemChanged, this,
                     [this](QTreeWidgetItem* now, QTreeWidgetItem*) { OnSelchangedCategory(now); });
    QObject::connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { OnSelchangedCommand(); });
}

// Adds one category; the tree is not updated, so calls must come before OnInitDialog fills it. The
// table is kept by pointer and read again by FillCategoriesTree, so it must stay alive until then.
// A category is added even when it ends up without buttons.
void CkExToolBarsCommandsPPage::AddCustInfo(const QString& name, CqnToolbarBtnInfo* table, int count, UINT groupId,
                                            int popup) {
    auto cat = std::make_unique<Category>();
    cat->name = name;
    cat->count = count;
    cat->table = table;
    cat->groupId = groupId;
    cat->popup = popup;
    CkExToolBarManager* manager = CkExToolBarManager::GetToolbarManager();
    if (table && count > 0) {
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<CMFCToolBarButton> b = CkExMFCToolBar::NewButton(manager, table[i], FALSE, TRUE);
            // Separators and entries that yield no button are left out, so the buttons can be
            // fewer than count. Indices into the table therefore must not be used on the button
            // vector.
            if (!b || b->IsSeparator()) continue;
            // The attributes travel with the button and become the second value of the drag data.
            b->m_dwdItemData = table[i].dwAttr;
            cat->buttons.push_back(std::move(b));
        }
    } else if (!m_strNewPopup.isEmpty() && name == m_strNewPopup) {
        // This category has no table: it offers one button that stands for a new popup group,
        // using the manager's default group command or 0 without a manager. m_strNewPopup must be
        // set before the call, as the name is compared here.
        const int cmd = manager ? int(manager->m_uiDefGroupCmd) : 0;
        cat->buttons.push_back(
            std::make_unique<CToolBarPopupGroupButton>(cmd, QStringLiteral(u"新規ﾎﾟｯﾌﾟｱｯﾌﾟ･ﾎﾞﾀﾝ"), nullptr, manager));
    }
    m_categories.push_back(std::move(cat));
}

// Ordinary categories become top-level entries; popup categories appear only beneath a category
// whose table has a button of their group. A popup category that no table refers to is not shown,
// and one used by several tables appears under each.
void CkExToolBarsCommandsPPage::FillCategoriesTree() {
    m_pTree->clear();
    for (size_t c = 0; c < m_categories.size(); ++c) {
        const Category& cat = *m_categories[c];
        if (cat.popup) continue;
        auto* root = new QTreeWidgetItem(m_pTree, QStringList(cat.name));
        // Stores the category index plus one, so that an item without data, read as 0, becomes -1
        // and is rejected by OnSelchangedCategory. Category 0 is stored as 1. The vector must not
        // be reordered while the tree shows it.
        root->setData(0, Qt::UserRole, int(c) + 1);
        for (int i = 0; cat.table && i < cat.count; ++i) {
            if (!(cat.table[i].dwAttr & tbattr::kGroup)) continue;
            // The attribute word of a group button also carries the id of its group, which is
            // matched against the groupId given to AddCustInfo. Only the first popup category with
            // that id is taken for each table entry.
            const UINT group = tbattr::groupId(cat.table[i].dwAttr);
            for (size_t p = 0; p < m_categories.size(); ++p) {
                if (!m_categories[p]->popup || m_categories[p]->groupId != group) continue;
                auto* child = new QTreeWidgetItem(root, QStringList(m_categories[p]->name + QStringLiteral(u" ｸﾞﾙｰﾌﾟ")));
                child->setData(0, Qt::UserRole, int(p) + 1);
                break;
            }
        }
    }
}

BOOL CkExToolBarsCommandsPPage::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    // Must be saved before the first tree entry is selected: that selection calls
    // OnChangeSelButton with null, which writes this text back to the label.
    m_strInitialDescription = m_pDesc->text();
    if (!customizeSheetOf(this)) throw std::invalid_argument("tool bar commands page outside the customisation sheet");
    FillCategoriesTree();
    // Making the entry current raises currentItemChanged, which fills the command list; no
    // separate call is needed.
    if (QTreeWidgetItem* first = m_pTree->topLevelItem(0)) m_pTree->setCurrentItem(first);
    return TRUE;
}

// Rebuilds the command list for one category. The items point to buttons owned by the category, so
// switching categories discards items but never the buttons themselves.
void CkExToolBarsCommandsPPage::OnSelchangedCategory(QTreeWidgetItem* item) {
    if (!item) return;
    const int index = item->data(0, Qt::UserRole).toInt() - 1;
    if (index < 0 || index >= int(m_categories.size())) return;
    const Category& cat = *m_categories[size_t(index)];
    // Every path from here on must reach restoreOverrideCursor and setUpdatesEnabled(true) at the
    // end; an early return added in between would leave the wait cursor and a frozen list.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_pList->setUpdatesEnabled(false);
    {
        // Clearing may change the selection, so the signals are held back and the description is
        // reset once by the explicit call below.
        const QSignalBlocker block(m_pList);
        m_pList->clear();
    }
    OnChangeSelButton(nullptr);
    // Only the category named by m_strAllCommands is sorted by label; the others keep the order of
    // their table.
    const bool sorted = !m_strAllCommands.isEmpty() && cat.name == m_strAllCommands;
    for (const auto& b : cat.buttons) {
        // Marks a button whose command has no image in the shared set; the id UINT(-1) is exempt
        // from the test.
        b->m_bUserButton = (b->m_nID != UINT(-1) && CkExMFCToolBar::CommandImage(int(b->m_nID)) < 0) ? TRUE : FALSE;
        // A group button shows its group's name and the sub-menu arrow.
        const auto* group = dynamic_cast<const CToolBarPopupGroupButton*>(b.get());
        QString label = group ? group->GetGroupName() : b->m_strText;
        if (label.isEmpty()) {
            // A button without text takes its label from the string resource of its command, cut
            // at the first line break: "Open file\nOpen" gives "Open file".
            tvui::LoadResString(b->m_nID, label);
            label = label.section(u'\n', 0, 0);
        }
        auto* item = new QListWidgetItem(label);
        if (group) item->setData(CMFCToolBarsCommandsListBox::kSubMenuRole, true);
        item->setData(Qt::UserRole, QVariant::fromValue(quintptr(b.get())));
        const QImage picture = CkExMFCToolBar::GetCmdIcon(b->m_nID, FALSE);
        if (!picture.isNull()) item->setIcon(QIcon(QPixmap::fromImage(picture)));
        // Starts at the end, which is also the place for a label greater than or equal to those
        // present. With "A" and "C" listed, "B" finds "C" greater and goes in at row 1; equal
        // labels keep their table order.
        int row = m_pList->count();
        if (sorted)
            for (int i = 0; i < m_pList->count(); ++i)
                if (QString::compare(m_pList->item(i)->text(), label, Qt::CaseSensitive) > 0) {
                    row = i;
                    break;
                }
        const QSignalBlocker block(m_pList);
        m_pList->insertItem(row, item);
    }
    m_pList->setUpdatesEnabled(true);
    QGuiApplication::restoreOverrideCursor();
}

void CkExToolBarsCommandsPPage::OnSelchangedCommand() {
    const QList<QListWidgetItem*> sel = m_pList->selectedItems();
    OnChangeSelButton(sel.isEmpty() ? nullptr : m_pList->Button(m_pList->row(sel.first())));
}

// Shows the description of a button, or the initial hint for null. The text comes from the
// command's string resource up to the first line break; a button with id 0 has no command to look
// up and shows its own text.
void CkExToolBarsCommandsPPage::OnChangeSelButton(CMFCToolBarButton* button) {
    m_strDescription.clear();
    if (button) {
        if (button->m_nID != 0) {
            QString text;
            if (GetParentFrame() || customizeSheetOf(this)) tvui::LoadResString(button->m_nID, text);
            m_strDescription = text.section(u'\n', 0, 0);
        } else {
            m_strDescription = button->m_strText;
        }
    }
    m_pSelButton = button;
    if (m_pDesc) m_pDesc->setText(button ? m_strDescription : m_strInitialDescription);
}

// ---- tool bar list page ----

CkExToolBarsListPPage::CkExToolBarsListPPage() : CqnPropertyPage(kTemplateId, 0) {
    SetCaption(QStringLiteral(u"ツールバー"));
    // The controls start from the settings in force, not from fixed defaults. Row 0 of the size
    // box is small and row 1 is large.
    m_nButtonSize = CkExMFCToolBar::IsLargeIcons() ? 1 : 0;
    m_bShowTooltips = CkExMFCToolBar::sm_bShowTooltips ? 1 : 0;
}

CkExToolBarsListPPage::~CkExToolBarsListPPage() {
    // Clears the target only if it is still this page, so destroying an old page does not
    // disconnect a newer one.
    if (g_notifyTarget == this) g_notifyTarget = nullptr;
    CkExMFCToolBar::HideAllGroupToolbar();
}

void CkExToolBarsListPPage::BuildTemplate() {
    auto* grid = new QGridLayout(this);
    QLabel* styleLabel = addLabel(this, QStringLiteral(u"表示スタイル(&Y)："));
    grid->addWidget(styleLabel, 0, 0);
    auto* style = withId(new QComboBox(this), kStyleId);
    styleLabel->setBuddy(style);
    // The row number is the index into kLooks, used by SetAppLook and OnVisualStyleChanged. Adding
    // or moving a name requires the same change in kLooks and in the limit of 10 used there.
    for (const char16_t* row : {u"Windows 2000 look", u"Windows 7 look", u"Office XP look", u"Office 2003 look",
                                u"Office 2007 look (blue)", u"Office 2007 look (black)", u"Office 2007 look (aqua)",
                                u"Office 2007 look (sliver)", u"Visual Studio 2005 look", u"Visual Studio 2008 look"})
        style->addItem(QString::fromUtf16(row));
    style->setMaxVisibleItems(10);
    grid->addWidget(style, 0, 1);
    QLabel* listLabel = addLabel(this, QStringLiteral(u"一覧(&T)："));
    grid->addWidget(listLabel, 1, 0, 1, 2);
    m_pList = withId(new CMFCToolBarsListCheckBox(this), kListId);
    listLabel->setBuddy(m_pList);
    grid->addWidget(m_pList, 2, 0, 6, 2);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(withId(new QRadioButton(QStringLiteral(u"ツールバー"), this), kKindBarsId));
    kinds->addWidget(withId(new QRadioButton(QStringLiteral(u"ポップアップボタン"), this), kKindPopupsId));
    grid->addLayout(kinds, 8, 0, 1, 2);
    // The five buttons take rows 2 to 6 of the third column, beside the list, which spans rows 2
    // to 7.
    int row = 2;
    for (auto [id, text] : {std::pair{kNewId, u"新規作成(&N)..."}, std::pair{kRenameId, u"名前の変更(&M)..."},
                            std::pair{kDeleteId, u"削除(&D)"}, std::pair{kResetId, u"リセット(&R)"},
                            std::pair{kResetAllId, u"すべてリセット(&A)"}})
        grid->addWidget(withId(new QPushButton(QString::fromUtf16(text), this), id), row++, 2);
    QLabel* sizeLabel = addLabel(this, QStringLiteral(u"ボタンサイズ(&S)："));
    grid->addWidget(sizeLabel, 9, 0);
    auto* size = withId(new QComboBox(this), kSizeId);
    sizeLabel->setBuddy(size);
    size->addItem(QStringLiteral(u"小"));
    size->addItem(QStringLiteral(u"大"));
    grid->addWidget(size, 9, 1);
    grid->addWidget(withId(new QCheckBox(QStringLiteral(u"ツールチップを表示(&P)"), this), kTipsId), 10, 0, 1, 2);
    resize(kPageSize.expandedTo(sizeHint()));
    // While m_bFilling is set, selection and check signals come from the page's own updates.
    // Acting on them would show or hide bars merely because rows are being built.
    QObject::connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_bFilling) OnSelchangeToolbarList();
    });
    QObject::connect(m_pList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { OnDblClkToolBarList(); });
    QObject::connect(m_pList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_bFilling) OnCheckChanged(m_pList->row(item));
    });
}

void CkExToolBarsListPPage::DoDataExchange(CDataExchange* pDX) {
    DDX_CBIndex(pDX, kStyleId, m_nVisualStyle);
    // The radio group begins at kKindBarsId, so m_nKind is 0 for tool bars and 1 for popup
    // buttons, the values listedBars expects.
    DDX_Radio(pDX, kKindBarsId, m_nKind);
    DDX_CBIndex(pDX, kSizeId, m_nButtonSize);
    DDX_Check(pDX, kTipsId, m_bShowTooltips);
}

// Prefers the window the sheet was opened for and falls back to the application's main window. The
// result can be null, and callers that need the frame test it after a cast.
QWidget* CkExToolBarsListPPage::parentFrame() const {
    if (CDlgCustomize* sheet = customizeSheetOf(this); sheet && sheet->GetParentWnd()) return sheet->GetParentWnd();
    const CkExWinApp* app = AfxGetApp();
    return app ? app->GetMainWnd() : tvui::mainWindow();
}

// Kind 1 gives the first manager's group bars that contain at least one group button. Any other
// kind walks all bars of the process and keeps those of this frame. The result is a copy, so a
// caller may delete bars while going through it.
std::vector<CkExMFCToolBar*> CkExToolBarsListPPage::listedBars(int kind) const {
    std::vector<CkExMFCToolBar*> out;
    if (kind == 1) {
        CkExToolBarManager* m = CkExToolBarManager::GetToolbarManager();
        for (int i = 0; m && i < m->GetToolbarCount(); ++i)
            if (auto* g = dynamic_cast<CkExMFCGroupToolBar*>(m->GetToolBar_idx(i)); g && g->GetGroupButtons() > 0)
                out.push_back(g);
        return out;
    }
    QWidget* frame = parentFrame();
    // Without a frame there is no window to compare with, and the bars of all frames are listed.
    QWidget* top = frame ? frame->window() : nullptr;
    for (CkExMFCToolBar* bar : CkExMFCToolBar::AllBars()) {
        if (isGroupBar(bar) || bar->IsMasked()) continue;
        // A floating bar is a window of its own: its frame is its parent's.
        QWidget* owner = bar->parentWidget() ? bar->parentWidget()->window() : bar->window();
        if (top && owner != top) continue;
        out.push_back(bar);
    }
    return out;
}

// Inserts a row at a given place, whereas AddBar appends. Setting the check after insertion raises
// itemChanged, so the caller must hold m_bFilling.
void CkExToolBarsListPPage::placeItem(int index, CkExMFCToolBar* bar) {
    const BOOL enable = (isGroupBar(bar) || canBeClosed(bar)) ? TRUE : FALSE;
    auto* item = new QListWidgetItem(barText(bar));
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(bar)));
    m_pList->insertItem(index, item);
    item->setCheckState(bar->isVisible() ? Qt::Checked : Qt::Unchecked);
    m_pList->EnableCheck(index, enable);
}

// Rebuilds the rows for m_nKind; the member must already match the radio buttons. A negative
// select leaves the list without a chosen row and the buttons untouched. Does nothing before the
// page has a window.
void CkExToolBarsListPPage::FillToolbarList(int select) {
    if (!HasWindow()) return;
    m_bFilling = true;
    m_pList->clear();
    for (CkExMFCToolBar* bar : listedBars(m_nKind))
        if (m_nKind == 1) m_pList->AddBar(barText(bar), bar, bar->isVisible(), TRUE);
        else m_pList->AddBar(barText(bar), bar, bar->isVisible(), canBeClosed(bar));
    m_bFilling = false;
    if (select >= 0 && m_pList->count() > 0) {
        m_bFilling = true;
        // A row that no longer exists falls back to the first: with 3 bars left, a request for row
        // 5 selects row 0.
        m_pList->setCurrentRow(select < m_pList->count() ? select : 0);
        m_bFilling = false;
        OnSelchangeToolbarList();
    }
}

void CkExToolBarsListPPage::refreshControls() {
    // Writes the members into the controls, so a choice the user has just made must be read with
    // UpdateData(TRUE) before this is called, or it is overwritten.
    UpdateData(FALSE);
    const bool user = m_bUserToolbars != 0;
    ShowDlgItem(kNewId, user);
    ShowDlgItem(kRenameId, user);
    ShowDlgItem(kDeleteId, user);
}

void CkExToolBarsListPPage::OnSelchangeToolbarList() {
    const int sel = m_pList->currentRow();
    // A list can have a current row that is not selected, so both are tested. Without a selection
    // no bar is remembered and the actions that need one are disabled.
    if (sel < 0 || m_pList->selectedItems().isEmpty()) {
        m_pSelBar = nullptr;
        EnableDlgItem(kResetId, FALSE);
        EnableDlgItem(kDeleteId, FALSE);
        EnableDlgItem(kRenameId, FALSE);
        refreshControls();
        return;
    }
    m_pSelBar = m_pList->Bar(sel);
    const bool group = m_pSelBar && isGroupBar(m_pSelBar);
    const bool user = m_pSelBar && CkExToolBarManager::IsUserToolBar(m_pSelBar);
    // New works only in the tool bar view. Delete needs a user bar that is not a group. Rename
    // takes user bars and also group bars that have no original state to restore, so a built-in
    // group that can be reset keeps its name.
    EnableDlgItem(kNewId, m_nKind == 0 && m_bUserToolbars);
    EnableDlgItem(kResetId, m_pSelBar && m_pSelBar->CanBeRestored());
    EnableDlgItem(kDeleteId, user && !group);
    EnableDlgItem(kRenameId, user || (group && !m_pSelBar->CanBeRestored()));
    refreshControls();
}

void CkExToolBarsListPPage::OnDblClkToolBarList() {
    const int sel = m_pList->currentRow();
    if (sel >= 0)
        if (CkExMFCToolBar* bar = m_pList->Bar(sel); bar && (isGroupBar(bar) || canBeClosed(bar))) {
            // Deliberately done without m_bFilling: the changed check raises itemChanged, and
            // OnCheckChanged then shows or hides the bar.
            m_pList->SetCheck(sel, !m_pList->GetCheck(sel));
        }
    OnSelchangeToolbarList();
}

// Takes the checks from the visibility of the group bars themselves, so the list stays right when
// a popup opens or closes without a click in it. Other bars are left alone.
void CkExToolBarsListPPage::refreshGroupChecks() {
    m_bFilling = true;
    for (int i = 0; i < m_pList->count(); ++i)
        if (CkExMFCToolBar* bar = m_pList->Bar(i); bar && isGroupBar(bar)) m_pList->SetCheck(i, bar->isVisible());
    m_bFilling = false;
}

// Carries out a changed check. Group bars open or close as popups, after which every group row is
// read back; closable bars go through the frame. The item is the source of the wish, so the new
// state is read from it.
void CkExToolBarsListPPage::OnCheckChanged(int index) {
    CkExMFCToolBar* bar = m_pList->Bar(index);
    if (!bar) return;
    const BOOL check = m_pList->GetCheck(index);
    if (auto* group = dynamic_cast<CkExMFCGroupToolBar*>(bar)) {
        group->ShowGroupPopup(check, FALSE);
        refreshGroupChecks();
    } else if (canBeClosed(bar)) {
        CkExMDIFrameWnd::ShowPane(parentFrame(), bar, check, FALSE, TRUE);
    } else if (!check) {
        // A bar that cannot be closed keeps its check.
        m_bFilling = true;
        // Putting the check back raises itemChanged again; the flag stops that from coming back
        // into this method.
        m_pList->SetCheck(index, TRUE);
        m_bFilling = false;
        beep();
    }
}

// Runs for the kNotifyPopbar message and is also called directly after a reset, to match the
// checks to the popups on screen.
LRESULT CkExToolBarsListPPage::OnNotifyPopbar() {
    refreshGroupChecks();
    return 1;
}

LRESULT CkExToolBarsListPPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kNotifyPopbar) return OnNotifyPopbar();
    return CqnPropertyPage::WindowProc(message, wParam, lParam);
}

BOOL CkExToolBarsListPPage::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // Only real notifications are handled here; a call that carries a cmdUI is passed on to the
    // base class.
    if (code == BN_CLICKED && !cmdUI) {
        switch (id) {
        case kKindBarsId:
        case kKindPopupsId: OnToolbarKindChanged(); return TRUE;
        case kResetId: OnResetToolbar(); return TRUE;
        case kResetAllId: OnResetAllToolbars(); return TRUE;
        case kDeleteId: OnDeleteToolbar(); return TRUE;
        case kNewId: OnNewToolbar(); return TRUE;
        case kRenameId: OnRenameToolbar(); return TRUE;
        case kTipsId: OnCheckDispTooltip(); return TRUE;
        default: break;
        }
    }
    if (code == CBN_SELCHANGE && !cmdUI) {
        if (id == kStyleId) {
            OnVisualStyleChanged();
            return TRUE;
        }
        if (id == kSizeId) {
            OnButtonSizeChanged();
            return TRUE;
        }
    }
    return CqnPropertyPage::OnCmdMsg(id, code, cmdUI);
}

BOOL CkExToolBarsListPPage::OnInitDialog() {
    // Registered before anything else, so notifications find the page from the start of
    // initialisation.
    g_notifyTarget = this;
    CqnPropertyPage::OnInitDialog();
    // Comes after the base initialisation because it also sets the style box, which must exist by
    // then.
    SetAppLook(-1);
    if (!m_bUserToolbars) {
        ShowDlgItem(kNewId, FALSE);
        ShowDlgItem(kRenameId, FALSE);
        ShowDlgItem(kDeleteId, FALSE);
        EnableDlgItem(kNewId, FALSE);
    }
    // Fills without choosing a row; the first one is selected below once the sheet has been found.
    FillToolbarList(-1);
    if (!customizeSheetOf(this)) throw std::invalid_argument("tool bar list page outside the customisation sheet");
    if (m_pList->count() > 0) {
        m_pList->setCurrentRow(0);
        OnSelchangeToolbarList();
    }
    return TRUE;
}

BOOL CkExToolBarsListPPage::OnSetActive() {
    // The current row is read before the list is cleared, so the selection survives a switch
    // between pages. No current row (-1) becomes 0.
    FillToolbarList(m_pList ? std::max(m_pList->currentRow(), 0) : 0);
    OnSelchangeToolbarList();
    return CqnPropertyPage::OnSetActive();
}

// Undoes nothing: look, size and tooltip changes were applied when they were made. The page only
// reads the present settings again and returns to the tool bar view.
void CkExToolBarsListPPage::OnReset() {
    m_nButtonSize = CkExMFCToolBar::IsLargeIcons() ? 1 : 0;
    m_bShowTooltips = CkExMFCToolBar::sm_bShowTooltips ? 1 : 0;
    m_nKind = 0;
    SetAppLook(-1);
    FillToolbarList(0);
    refreshControls();
}

// Selects the style row for a look; -1 asks the frame, or the general setting when there is no
// such frame. This changes only the page, not the look itself. A look missing from kLooks leaves
// the row as it was.
void CkExToolBarsListPPage::SetAppLook(int look) {
    if (look == -1) {
        auto* frame = dynamic_cast<CkExMDIFrameWnd*>(AfxGetApp() ? AfxGetApp()->GetMainWnd() : tvui::mainWindow());
        look = frame ? frame->m_nAppLook : tvui::CurrentAppLook();
    }
    for (int row = 0; row < 10; ++row)
        if (kLooks[row] == look) {
            m_nVisualStyle = row;
            if (auto* box = qobject_cast<QComboBox*>(GetDlgItem(kStyleId))) box->setCurrentIndex(row);
            return;
        }
}

void CkExToolBarsListPPage::OnToolbarKindChanged() {
    // Brings the new kind into m_nKind first, since FillToolbarList decides by that member which
    // bars to list.
    UpdateData(TRUE);
    FillToolbarList(0);
}

void CkExToolBarsListPPage::OnCheckDispTooltip() {
    const int before = m_bShowTooltips;
    UpdateData(TRUE);
    // The flag is shared by all bars, so it is written only when the check really changed.
    if (before != m_bShowTooltips) CkExMFCToolBar::sm_bShowTooltips = m_bShowTooltips ? TRUE : FALSE;
}

void CkExToolBarsListPPage::OnVisualStyleChanged() {
    const int before = m_nVisualStyle;
    UpdateData(TRUE);
    // Stops on an unchanged choice, so the frame does not redo its look, and on an empty box or a
    // row beyond kLooks, which would index outside the table.
    if (before == m_nVisualStyle || m_nVisualStyle < 0 || m_nVisualStyle >= 10) return;
    if (auto* frame = dynamic_cast<CkExMDIFrameWnd*>(AfxGetApp() ? AfxGetApp()->GetMainWnd() : tvui::mainWindow()))
        frame->ChangeAppLook(kLooks[m_nVisualStyle], TRUE);
}

void CkExToolBarsListPPage::OnButtonSizeChanged() {
    const int before = m_nButtonSize;
    UpdateData(TRUE);
    // Compares the value before and after the exchange, so choosing the same size again does not
    // rebuild the icons.
    if (before == m_nButtonSize) return;
    if (auto* frame = dynamic_cast<CkExMDIFrameWnd*>(AfxGetApp() ? AfxGetApp()->GetMainWnd() : tvui::mainWindow()))
        frame->ChangeToolbarIcon(m_nButtonSize != 0);
}

void CkExToolBarsListPPage::OnNewToolbar() {
    CMFCToolBarNameDialogEx dialog(this);
    if (dialog.DoModal() != IDOK) return;
    auto* frame = dynamic_cast<CkExMDIFrameWnd*>(parentFrame());
    if (!frame) {
        beep();
        return;
    }
    // The frame creates the bar and can refuse with null, in which case the list stays unchanged.
    CkExMFCToolBar* bar = frame->OnToolbarCreateNew(dialog.m_strToolbarName);
    if (!bar) return;
    if (CkExToolBarManager* m = CkExToolBarManager::GetToolbarManager())
        bar->EnableCustomizeButton(TRUE, m->m_uiCustomizeCmd, m->m_strCustomizeText, TRUE);
    // Both the new row and the move to it raise signals. They are held back, and the selection is
    // handled once at the end, when the row is complete.
    m_bFilling = true;
    const int index = m_pList->AddBar(dialog.m_strToolbarName, bar, TRUE, canBeClosed(bar));
    m_pList->setCurrentRow(index);
    m_pList->scrollToItem(m_pList->item(index));
    m_bFilling = false;
    OnSelchangeToolbarList();
}

void CkExToolBarsListPPage::OnRenameToolbar() {
    CkExMFCToolBar* bar = m_pSelBar;
    if (!bar) return;
    const bool group = isGroupBar(bar);
    CMFCToolBarNameDialogEx dialog(this);
    dialog.m_strToolbarName = bar->windowTitle();
    if (group) dialog.m_strCaption = QStringLiteral(u"ポップアップ ボタン名");
    if (dialog.DoModal() != IDOK) return;
    // The title is also the floating bar's window caption.
    bar->setWindowTitle(dialog.m_strToolbarName);
    if (!group && bar->isFloating()) bar->update();
    // Remembered before the row is taken out, because removing it moves the current row; the
    // renamed bar then returns to the same place.
    const int index = m_pList->currentRow();
    m_bFilling = true;
    // Taking an item out of the list passes its ownership to the caller, hence the delete.
    delete m_pList->takeItem(index);
    placeItem(index, bar);
    m_pList->setCurrentRow(index);
    m_pList->scrollToItem(m_pList->item(index));
    m_bFilling = false;
    OnSelchangeToolbarList();
}

void CkExToolBarsListPPage::OnDeleteToolbar() {
    CkExMFCToolBar* bar = m_pSelBar;
    if (!bar || isGroupBar(bar) || !CkExToolBarManager::IsUserToolBar(bar)) return;
    // When there is a manager, the bar must be one of its own; a bar it does not know is left
    // alone.
    if (CkExToolBarManager* m = CkExToolBarManager::GetToolbarManager(); m && m->GetToolbarIndex(bar) < 0) return;
    auto* frame = dynamic_cast<CkExMDIFrameWnd*>(parentFrame());
    if (!frame) {
        beep();
        return;
    }
    const QString question = QStringLiteral(u"ツールバー '%1' を削除しますか?").arg(barText(bar));
    if (plat::messageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // The row is removed only after the frame reports success, so a refused deletion leaves both
    // the bar and its row in place.
    if (!frame->OnToolbarDelete(bar)) {
        beep();
        return;
    }
    // The bar has been given up to the frame, so the pointer is dropped before the selection is
    // worked out again.
    m_pSelBar = nullptr;
    m_bFilling = true;
    delete m_pList->takeItem(m_pList->currentRow());
    m_bFilling = false;
    if (m_pList->count() > 0) {
        m_bFilling = true;
        m_pList->setCurrentRow(0);
        m_bFilling = false;
    }
    // Called even for an empty list: its branch without a selection then disables the buttons that
    // need a bar.
    OnSelchangeToolbarList();
}

void CkExToolBarsListPPage::OnResetToolbar() {
    CkExMFCToolBar* bar = m_pSelBar;
    if (!bar || !bar->CanBeRestored()) return;
    const QString question = (isGroupBar(bar) ? QStringLiteral(u"ポップアップボタン[%1]をリセットしますか？")
                                              : QStringLiteral(u"ツールバー[%1]をリセットしますか？"))
                                 .arg(barText(bar));
    if (plat::messageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // Open group popups are closed before the bar is rebuilt, so none stays on screen showing the
    // old buttons.
    CkExMFCToolBar::HideAllGroupToolbar();
    bar->RestoreOriginalstate();
    OnNotifyPopbar();
}

void CkExToolBarsListPPage::OnResetAllToolbars() {
    if (plat::messageBox(QStringLiteral(u"すべてのツールバーおよびポップアップボタンをリセットしますか？"),
                         MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CkExMFCToolBar::HideAllGroupToolbar();
    auto* frame = dynamic_cast<CkExMDIFrameWnd*>(parentFrame());
    // Group bars are not part of kind 0 and follow in the second loop. User bars have no original
    // state to go back to, so they are deleted; without a frame they are skipped. The loop runs
    // over a copy, so deletion does not disturb it.
    for (CkExMFCToolBar* bar : listedBars(0)) {
        if (CkExToolBarManager::IsUserToolBar(bar)) {
            if (frame) frame->OnToolbarDelete(bar);
        } else if (bar->CanBeRestored()) {
            bar->RestoreOriginalstate();
        }
    }
    if (CkExToolBarManager* m = CkExToolBarManager::GetToolbarManager()) {
        for (int i = 0; i < m->GetToolbarCount(); ++i)
            if (auto* g = dynamic_cast<CkExMFCGroupToolBar*>(m->GetToolBar_idx(i)); g && g->CanBeRestored())
                g->RestoreOriginalstate();
        // Comes after both loops, since restoring the bars decides which popup bars are still in
        // use.
        m->RemoveAllNotUsedPopupBar();
    }
    // The selected bar may have been a user bar deleted above, so the pointer is cleared before
    // the list is filled and a new row chosen.
    m_pSelBar = nullptr;
    FillToolbarList(0);
}
