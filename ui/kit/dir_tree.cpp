#include "ui/kit/dir_tree.h"

#include "ui/kit/ctrl_create.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr UINT kFolderBitmap = 25508;
constexpr int kImageSize = 16, kMinItemHeight = 17, kMaxTextChars = 78;

QColor qcDirTree(COLORREF c) { return tvui::toQColor(c); }

QString itemText(int depth, bool open, const QString& name) {
    return QStringLiteral("%1%2%3").arg(depth, 4, 10, QLatin1Char('0')).arg(open ? 1 : 0).arg(name);
}

// Hands every item of the folder list to its DrawItem.
class DirListDelegate : public QStyledItemDelegate {
public:
    explicit DirListDelegate(CqnDirListBox* box) : QStyledItemDelegate(box), m_box(box) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        UINT state = 0;
        if (option.state & QStyle::State_Selected) state |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
        p->save();
        m_box->DrawItem(p, CRect::fromQRect(option.rect), index.row(), state);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(m_box->viewport()->width(), m_box->GetItemHeight());
    }

private:
    CqnDirListBox* m_box;
};

// The label editor of the tree: an empty text changes nothing.
class TreeLabelDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (edit && !edit->text().isEmpty()) model->setData(index, edit->text(), Qt::EditRole);
    }
};

bool isBelow(HTREEITEM item, HTREEITEM ancestor) {
    for (HTREEITEM p = item ? item->parent() : nullptr; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

} // namespace

// ---- CqnDirListBox

CqnDirListBox::CqnDirListBox(QWidget* parent) : QListWidget(parent), CKWnd(this) {
    setItemDelegate(new DirListDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    const QImage strip = tvui::LoadResBitmap(kFolderBitmap).convertToFormat(QImage::Format_ARGB32);
    for (int i = 0; i < 2 && strip.width() >= (i + 1) * kImageSize; ++i) {
        QImage image = strip.copy(i * kImageSize, 0, kImageSize, kImageSize);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == 0x0000FF) image.setPixel(x, y, 0);
        m_images[i] = image;
    }
}

CqnDirListBox::~CqnDirListBox() = default;

BOOL CqnDirListBox::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    if (!parent) return FALSE;
    m_dwStyle = style;
    PreSubclassWindow();
    return tvui::CreateChildCtrl(this, style, rect, parent, id);
}

void CqnDirListBox::PreSubclassWindow() {
    m_dwStyle |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_SORT;
    m_nItemHeight = CalcItemHeight();
    doItemsLayout();
}

int CqnDirListBox::CalcItemHeight() const { return std::max(kMinItemHeight, fontMetrics().height()); }

int CqnDirListBox::ItemDepth(const QString& text) {
    if (text.size() < 5) return 0;
    bool ok = false;
    const int depth = text.left(4).toInt(&ok);
    return ok ? depth : 0;
}

bool CqnDirListBox::ItemOpen(const QString& text) { return text.size() >= 5 && text[4] != u'0'; }

QString CqnDirListBox::ItemName(const QString& text) { return text.size() > 5 ? text.mid(5) : QString(); }

QString CqnDirListBox::GetText(int index) const {
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

BOOL CqnDirListBox::SetDir(const QString& folder) {
    if (folder.isEmpty()) return FALSE;
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir()) return FALSE;
    clear();
    m_dwStyle &= ~LBS_SORT;
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    parts.prepend(QStringLiteral("/"));
    for (int k = 0; k < parts.size(); ++k) addItem(itemText(k, true, parts[k]));
    setCurrentRow(count() - 1);
    QDir dir(path);
    if (!dir.isReadable()) {
        m_dwStyle |= LBS_SORT;
        return FALSE;
    }
    const QStringList subs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : subs) addItem(itemText(int(parts.size()), false, name));
    m_dwStyle |= LBS_SORT;
    return TRUE;
}

BOOL CqnDirListBox::GetDir(QString& path) const {
    const int sel = GetCurSel();
    if (sel < 0) return FALSE;
    const int depth = ItemDepth(GetText(sel));
    for (int i = 0; i < sel; ++i) {
        const QString text = GetText(i);
        if (ItemDepth(text) >= depth) continue;
        path += ItemName(text);
        if (i > 0) path += u'/';
    }
    path += ItemName(GetText(sel));
    return TRUE;
}

void CqnDirListBox::OpenSelected() {
    QString path;
    if (GetDir(path)) SetDir(path);
}

void CqnDirListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    QListWidget::mouseDoubleClickEvent(e);
    OpenSelected();
}

void CqnDirListBox::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        OpenSelected();
        e->accept();
        return;
    }
    QListWidget::keyPressEvent(e);
}

void CqnDirListBox::changeEvent(QEvent* e) {
    QListWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) WindowProc(WM_SETFONT, 0, 0);
}

LRESULT CqnDirListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFONT:
        m_nItemHeight = CalcItemHeight();
        doItemsLayout();
        return 0;
    case LB_SETITEMHEIGHT:
        m_nItemHeight = std::max(int(lParam), CalcItemHeight());
        doItemsLayout();
        return 0;
    default:
        return CKWnd::WindowProc(message, wParam, lParam);
    }
}

void CqnDirListBox::DrawItem(QPainter* dc, const CRect& rect, int index, UINT state) {
    const bool selected = (state & ODS_SELECTED) != 0;
    dc->fillRect(rect.toQRect(), qcDirTree(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW)));
    const QString text = GetText(index);
    const int x = rect.left + ItemDepth(text) * 8;
    const QImage& image = m_images[ItemOpen(text) ? 1 : 0];
    dc->drawImage(x, int(rect.top + (rect.Height() - kImageSize) / 2), image);
    dc->setPen(qcDirTree(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)));
    dc->drawText(QRect(x + 20, rect.top, std::max(0, int(rect.right) - x - 20), rect.Height()),
                 Qt::AlignVCenter | Qt::TextSingleLine, ItemName(text));
    if (state & ODS_FOCUS) {
        dc->setPen(QPen(qcDirTree(GetSysColor(COLOR_WINDOWTEXT)), 1, Qt::DotLine));
        dc->drawRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1);
    }
}

// ---- CqnTreeCtrl

UINT CqnTreeCtrl::sm_nBeeps = 0;

CqnTreeCtrl::CqnTreeCtrl(QWidget* parent) : QTreeWidget(parent), CKWnd(this) {
    setHeaderHidden(true);
    setColumnCount(1);
    setItemDelegate(new TreeLabelDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

CqnTreeCtrl::~CqnTreeCtrl() = default;

BOOL CqnTreeCtrl::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    if (!parent) return FALSE;
    ChangeStyle(style, ~DWORD(0));
    return tvui::CreateChildCtrl(this, style, rect, parent, id);
}

void CqnTreeCtrl::ChangeStyle(DWORD add, DWORD remove) {
    m_dwStyle = (m_dwStyle & ~remove) | add;
    setRootIsDecorated((m_dwStyle & (TVS_LINESATROOT | TVS_HASBUTTONS)) != 0);
    setEditTriggers((m_dwStyle & TVS_EDITLABELS) ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                                 : QAbstractItemView::NoEditTriggers);
    updateGeometries();
    viewport()->update();
}

HTREEITEM CqnTreeCtrl::InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent,
                                  HTREEITEM after) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, Qt::UserRole + 1, image);
    item->setData(0, Qt::UserRole + 2, selectedImage);
    item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(0));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (parent) {
        const int at = after ? parent->indexOfChild(after) + 1 : parent->childCount();
        parent->insertChild(at, item);
    } else {
        const int at = after ? indexOfTopLevelItem(after) + 1 : topLevelItemCount();
        insertTopLevelItem(at, item);
    }
    return item;
}

BOOL CqnTreeCtrl::DeleteItem(HTREEITEM item) {
    if (!item) return FALSE;
    if (m_pDropTarget == item || isBelow(m_pDropTarget, item)) m_pDropTarget = nullptr;
    delete item;
    return TRUE;
}

QString CqnTreeCtrl::GetItemText(HTREEITEM item) const { return item ? item->text(0) : QString(); }

BOOL CqnTreeCtrl::SetItemText(HTREEITEM item, const QString& text) {
    if (!item) return FALSE;
    item->setText(0, text);
    return TRUE;
}

intptr_t CqnTreeCtrl::GetItemData(HTREEITEM item) const {
    return item ? intptr_t(item->data(0, Qt::UserRole).toLongLong()) : 0;
}

BOOL CqnTreeCtrl::SetItemData(HTREEITEM item, intptr_t data) {
    if (!item) return FALSE;
    item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(data));
    return TRUE;
}

BOOL CqnTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
    if (!item) return FALSE;
    image = item->data(0, Qt::UserRole + 1).toInt();
    selectedImage = item->data(0, Qt::UserRole + 2).toInt();
    return TRUE;
}

BOOL CqnTreeCtrl::ItemHasChildren(HTREEITEM item) const { return item && item->childCount() > 0; }
HTREEITEM CqnTreeCtrl::GetParentItem(HTREEITEM item) const { return item ? item->parent() : nullptr; }

HTREEITEM CqnTreeCtrl::GetChildItem(HTREEITEM item) const {
    if (!item) return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
    return item->childCount() > 0 ? item->child(0) : nullptr;
}

HTREEITEM CqnTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
    if (!item) return nullptr;
    if (HTREEITEM p = item->parent()) {
        const int i = p->indexOfChild(item) + 1;
        return i < p->childCount() ? p->child(i) : nullptr;
    }
    const int i = indexOfTopLevelItem(item) + 1;
    return i < topLevelItemCount() ? topLevelItem(i) : nullptr;
}

HTREEITEM CqnTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const {
    if (!item) return nullptr;
    if (HTREEITEM p = item->parent()) {
        const int i = p->indexOfChild(item) - 1;
        return i >= 0 ? p->child(i) : nullptr;
    }
    const int i = indexOfTopLevelItem(item) - 1;
    return i >= 0 ? topLevelItem(i) : nullptr;
}

BOOL CqnTreeCtrl::SelectItem(HTREEITEM item) {
    setCurrentItem(item);
    return TRUE;
}

HTREEITEM CqnTreeCtrl::GetLastVisibleItem() const {
    HTREEITEM item = topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
    for (HTREEITEM next = item; next; next = itemBelow(next)) item = next;
    return item;
}

int CqnTreeCtrl::GetChildItemCount(HTREEITEM item) const { return item ? item->childCount() : topLevelItemCount(); }

void CqnTreeCtrl::CopyBranch(HTREEITEM from, HTREEITEM to) {
    // Copied children, in order.
    for (int i = 0; i < from->childCount(); ++i) {
        HTREEITEM child = from->child(i);
        int image = 0, selected = 0;
        GetItemImage(child, image, selected);
        HTREEITEM copy = InsertItem(GetItemText(child).left(kMaxTextChars), image, selected, to);
        SetItemData(copy, GetItemData(child));
        CopyBranch(child, copy);
    }
}

HTREEITEM CqnTreeCtrl::MoveItem(HTREEITEM target, HTREEITEM source, BOOL asChild, BOOL copy) {
    if (!target || !source || isBelow(target, source)) return nullptr;
    int image = 0, selected = 0;
    GetItemImage(source, image, selected);
    const QString text = GetItemText(source).left(kMaxTextChars);
    const intptr_t data = GetItemData(source);
    HTREEITEM added = nullptr;
    if (asChild) {
        added = InsertItem(text, image, selected, target);
    } else {
        HTREEITEM prev = GetPrevSiblingItem(target);
        HTREEITEM parent = target->parent();
        if (prev) {
            added = InsertItem(text, image, selected, parent, prev);
        } else {
            added = new QTreeWidgetItem;
            added->setText(0, text);
            added->setData(0, Qt::UserRole + 1, image);
            added->setData(0, Qt::UserRole + 2, selected);
            added->setFlags(added->flags() | Qt::ItemIsEditable);
            if (parent)
                parent->insertChild(0, added);
            else
                insertTopLevelItem(0, added);
        }
    }
    SetItemData(added, data);
    if (copy) {
        if (target != source) CopyBranch(source, added);
    } else {
        // Moved one by one, each the source's first child until none is left.
        while (source->childCount() > 0) {
            HTREEITEM child = source->child(0);
            HTREEITEM moved = MoveItem(added, child, TRUE, FALSE);
            if (!moved) break;
        }
        DeleteItem(source);
    }
    return added;
}

BOOL CqnTreeCtrl::EditLabel(HTREEITEM item) {
    if (!item) return FALSE;
    setCurrentItem(item);
    return edit(indexFromItem(item), QAbstractItemView::AllEditTriggers, nullptr) ? TRUE : FALSE;
}

bool CqnTreeCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    HTREEITEM item = itemFromIndex(index);
    // Only branches and items with negative data take a new label.
    if (!item || !(item->childCount() > 0 || GetItemData(item) < 0)) return false;
    if (!QTreeWidget::edit(index, trigger, event)) return false;
    m_bLabelEdit = 1;
    return true;
}

void CqnTreeCtrl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTreeWidget::closeEditor(editor, hint);
    m_bLabelEdit = 0;
}

void CqnTreeCtrl::BeginDrag(HTREEITEM item) {
    if (!item || (m_dwStyle & TVS_DISABLEDRAGDROP)) return;
    m_bDragging = 1;
    m_pDragItem = m_pDropTarget = item;
    // The picture of the item that follows the mouse.
    m_dragImage = viewport()->grab(visualItemRect(item));
    viewport()->grabMouse();
    viewport()->update();
}

void CqnTreeCtrl::EndDrag(bool ctrl) {
    viewport()->releaseMouse();
    HTREEITEM dragged = m_pDragItem, target = m_pDropTarget;
    m_bDragging = 0;
    m_pDragItem = m_pDropTarget = nullptr;
    m_dragImage = QPixmap();
    HTREEITEM added = nullptr;
    if (target && dragged && target != dragged) added = MoveItem(target, dragged, FALSE, ctrl ? TRUE : FALSE);
    if (added) {
        if (HTREEITEM parent = added->parent()) parent->setExpanded(true);
        setCurrentItem(added);
    } else {
        ++sm_nBeeps;
        QApplication::beep();
    }
    viewport()->update();
}

void CqnTreeCtrl::mousePressEvent(QMouseEvent* e) {
    m_pressPos = e->position().toPoint();
    m_pPressed = e->button() == Qt::LeftButton ? itemAt(m_pressPos) : nullptr;
    QTreeWidget::mousePressEvent(e);
}

void CqnTreeCtrl::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    if (!m_bDragging && m_pPressed && (e->buttons() & Qt::LeftButton) &&
        (at - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        BeginDrag(m_pPressed);
    if (m_bDragging) {
        m_dragPos = at;
        if (HTREEITEM under = itemAt(at)) m_pDropTarget = under;
        viewport()->update();
        e->accept();
        return;
    }
    QTreeWidget::mouseMoveEvent(e);
}

void CqnTreeCtrl::mouseReleaseEvent(QMouseEvent* e) {
    m_pPressed = nullptr;
    if (m_bDragging && (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)) {
        EndDrag((e->modifiers() & Qt::ControlModifier) != 0);
        e->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(e);
}

void CqnTreeCtrl::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != QAbstractItemView::EditingState) {
        // A click at the caret item's right edge and top: selects it.
        if (HTREEITEM item = currentItem()) {
            setCurrentItem(item);
            const QRect r = visualItemRect(item);
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(r.right(), r.top()),
                              QPointF(viewport()->mapToGlobal(QPoint(r.right(), r.top()))), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport(), &press);
        }
        e->accept();
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

void CqnTreeCtrl::drawRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem o = option;
    if (m_bDragging && m_pDropTarget && itemFromIndex(index) == m_pDropTarget) {
        // The drop highlight.
        p->fillRect(o.rect, qcDirTree(GetSysColor(COLOR_HIGHLIGHT)));
        o.state |= QStyle::State_Selected;
    }
    QTreeWidget::drawRow(p, o, index);
}

void CqnTreeCtrl::paintEvent(QPaintEvent* e) {
    QTreeWidget::paintEvent(e);
    if (m_bDragging && !m_dragImage.isNull()) {
        QPainter p(viewport());
        p.setOpacity(0.6);
        p.drawPixmap(m_dragPos, m_dragImage);
    }
}
