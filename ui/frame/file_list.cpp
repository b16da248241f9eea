/*
 * Shows the parts of one catalog group as an icon list with a search box, and lets the user
 * filter, sort, reorder and add to them. FillList rebuilds the list: it filters the catalog's
 * parts, inserts an item for each match, sorts, starts the thumbnails and fits the grid. An item
 * holds only the index of its part in m_arrParts and of its picture in m_imageList, so a change to
 * either array must renumber the items or refill the list. Changes of size, view or mode go
 * through refill, which asks the owner for the current group. Reordering and dropped files change
 * the data first, have the owner save it, and then refill.
 */
#include "ui/frame/file_list.h"

#include "db/file/native/file_att.h"
#include "ui/files/file_search.h"
#include "ui/settings/profile_customize.h"
#include "ui/symbols/symbol_catalog.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include <algorithm>

namespace {

// Not constant: FillList replaces the large size with the one from the profile, and the table is
// shared by all lists.
QSize g_iconSizes[3] = {QSize(64, 50), QSize(128, 102), QSize(240, 200)};

// The part's index in m_arrParts, which differs from the row as soon as the list is filtered or
// sorted.
constexpr int kIndexRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
// join(1, 5) is 4294967301.
uint64_t join(uint32_t high, uint32_t low) { return (uint64_t(high) << 32) | low; }

bool isNativeWithPreview(const QString& path) {
    const QString ext = QFileInfo(path).suffix();
    for (const char* e : {"tvg", "syd", "syw"})
        if (ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

// ---- search box ----

CkExFileSearchBox::CkExFileSearchBox(QWidget* parent) : CorEdit(parent) { EnableFlatFace(TRUE); }

void CkExFileSearchBox::DoEnter() {
    // Enter refreshes the pane's list; nothing is posted to the parent.
    QWidget* p = parentWidget();
    auto* owner = dynamic_cast<CkExFileListOwner*>(p);
    // The owner may be the direct parent or one level above it, the same search as GetOwner makes.
    if (!owner && p) owner = dynamic_cast<CkExFileListOwner*>(p->parentWidget());
    if (owner) owner->OnActiveTabItemChanged();
}

void CkExFileSearchBox::paintEvent(QPaintEvent* e) {
    CorEdit::paintEvent(e);
    // The hint appears only while the box is empty and without focus, over what the base class has
    // painted.
    if (!text().isEmpty() || hasFocus()) return;
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::Dark));
    p.setBackgroundMode(Qt::TransparentMode);
    p.drawText(rect().adjusted(3, 2, -3, -2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QStringLiteral("検索"));
}

void CkExFileSearchBox::focusOutEvent(QFocusEvent* e) {
    CorEdit::focusOutEvent(e);
    // Repaints the whole box, so that the hint comes back when an empty box loses the focus.
    update();
}

// ---- list ----

CkExFileListCtrl::CkExFileListCtrl(QWidget* parent) : QListWidget(parent) {
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setIconSize(m_sizeIcon);
}

CkExFileListCtrl::~CkExFileListCtrl() {
    // The threads must have ended before the list's members are destroyed.
    waitThumbThreads();
    delete m_pDragImage;
}

QString CkExFileListCtrl::ViewName(int view) {
    static const char* const names[] = {"全図面", "平面", "アイソメ", "背面", "左面",
                                        "正面",   "右面", "A面",      "B面",  "底面"};
    if (view < 0 || view > 9) return QString();
    return QString::fromUtf8(names[view]);
}

// Out-of-range kinds are clamped, so 5 gives the large size and -1 the small one.
QSize CkExFileListCtrl::IconSize(int kind) { return g_iconSizes[std::clamp(kind, 0, 2)]; }

CkExFileListOwner* CkExFileListCtrl::GetOwner() const {
    QWidget* p = parentWidget();
    if (auto* o = dynamic_cast<CkExFileListOwner*>(p)) return o;
    return p ? dynamic_cast<CkExFileListOwner*>(p->parentWidget()) : nullptr;
}

// The owner's catalog takes precedence; the one last given to FillList serves when there is no
// owner or it has none.
CkExSymbolCatalog* CkExFileListCtrl::catalog() const {
    if (CkExFileListOwner* o = GetOwner())
        if (CkExSymbolCatalog* c = o->GetCatalog()) return c;
    return m_pCatalog;
}

int CkExFileListCtrl::ItemIndex(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? it->data(kIndexRole).toInt() : -1;
}

int CkExFileListCtrl::ItemImage(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? it->data(kImageRole).toInt() : -1;
}

// Null for a bad row, a missing catalog or an index past the array. The pointer leads into
// m_arrParts, so it must not be kept across a change to that array.
const CkExPartsItem* CkExFileListCtrl::itemAt(int row) const {
    const CkExSymbolCatalog* c = catalog();
    const int i = ItemIndex(row);
    if (!c || i < 0 || i >= c->m_arrParts.size()) return nullptr;
    return &c->m_arrParts.at(i);
}

QString CkExFileListCtrl::GetLabel(const CkExPartsItem& it) const {
    if (!it.m_strName.isEmpty()) return it.m_strName;
    // A command without a name is labelled by the text before its first parenthesis: "Line(2)"
    // gives "Line".
    if (it.m_nCmdID > 0) {
        const int paren = it.m_strFile.indexOf(QLatin1Char('('));
        if (paren >= 0) return it.m_strFile.left(paren);
    }
    return it.m_strFile;
}

QString CkExFileListCtrl::GetItemPath(const CkExPartsItem& it) const {
    // A command's text is no file name, so no folder is put before it.
    if (it.m_nCmdID > 0) return it.m_strFile;
    QString folder = it.m_strFolder;
    // The part's own folder wins; only an empty one is replaced by the path of its group.
    if (folder.isEmpty())
        if (CkExSymbolCatalog* c = catalog()) folder = c->GetGroupPath(it.m_nGroup, true);
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + it.m_strFile;
}

QString CkExFileListCtrl::GetThumbSrcPath(const CkExPartsItem& it) const {
    return it.m_strImage.isEmpty() ? GetItemPath(it) : it.m_strImage;
}

QString CkExFileListCtrl::GetThumbCachePath(const CkExPartsItem& it, int kind) const {
    // A negative kind stands for the size now shown.
    if (kind < 0) kind = m_nIconKind;
    static const char* const tails[] = {"_S.jpg", "_M.jpg", "_L.jpg"};
    if (kind > 2) return QString();
    QString path = GetItemPath(it);
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // Only a dot in the file name is replaced, not one in a folder: "/a.b/plan.tvg" becomes
    // "/a.b/plan_tvg_S.jpg", and "/a.b/plan" becomes "/a.b/plan_S.jpg". Keeping the extension in
    // the name separates files that differ only in it.
    if (dot > path.lastIndexOf(QLatin1Char('/'))) path[dot] = QLatin1Char('_');
    return path + QLatin1String(tails[kind]);
}

void CkExFileListCtrl::DeleteThumbFiles(const CkExPartsItem& it) {
    if (it.m_nCmdID > 0) return; // a command has no file beside which to cache
    for (int k = 0; k < 3; ++k) QFile::remove(GetThumbCachePath(it, k));
}

// Entry 0 is the blank picture, which items without a preview refer to, so the list must never be
// left without it.
void CkExFileListCtrl::resetImages() {
    m_imageList.clear();
    QPixmap blank(m_sizeIcon);
    blank.fill(palette().color(QPalette::Button));
    m_imageList.append(blank);
}

void CkExFileListCtrl::FillList(CkExSymbolCatalog* c, int group) {
    int cx = 240, cy = 200;
    // The values set above are the defaults that the profile may replace. This comes before
    // IconSize, which reads the table updated here.
    CkProfileCustomize().ReadSymbManTNSize(cx, cy);
    g_iconSizes[2] = QSize(cx, cy);
    m_sizeIcon = IconSize(m_nIconKind);
    m_pCatalog = c;
    m_nGroup = group;

    setUpdatesEnabled(false);
    clear();
    // Clears the old grid, which was fitted to the previous icons and labels; FitIconSpacing sets
    // a new one at the end.
    setGridSize(QSize());
    setIconSize(m_sizeIcon);
    resetImages();
    if (c) {
        // Text in a hidden search box does not filter.
        const QString search = m_pSearch && m_pSearch->isVisible() ? m_pSearch->text() : QString();
        for (int i = 0; i < c->m_arrParts.size(); ++i) {
            const CkExPartsItem& it = c->m_arrParts.at(i);
            if (it.m_strFile.isEmpty() || it.m_nGroup != group || it.m_bUnreached) continue;
            // Registration mode lists hidden parts and those of every view; otherwise both filters
            // apply, and view 0 lets all views through.
            if (!m_bRegistMode) {
                if (!it.m_bShow) continue;
                if (m_nViewFilter != 0 && it.m_nView != m_nViewFilter) continue;
            }
            if (!search.isEmpty() && !ZilMatchFileName(GetLabel(it), search, 1, 1)) continue;
            InsertPart(count(), it, i);
        }
    }
    // Sorting comes before the thumbnails, since the Worker methods address items by row and
    // sorting changes the rows.
    ArrangeItems();
    StartThumbnails(false);
    FitIconSpacing();
    setUpdatesEnabled(true);
}

int CkExFileListCtrl::InsertPart(int pos, const CkExPartsItem& it, int index) {
    if (m_imageList.isEmpty()) resetImages();
    int image = 0;
    // Only the middle size loads the preview stored in the drawing right here; otherwise the item
    // starts with the blank picture.
    if (m_nIconKind == 1) {
        const QString src = GetThumbSrcPath(it);
        if (isNativeWithPreview(src)) {
            const QImage prev = _kLoadZlPrevBitmap(src, 0, m_sizeIcon.width(), m_sizeIcon.height());
            if (!prev.isNull()) {
                // The size before the append is the index the new picture gets.
                image = int(m_imageList.size());
                m_imageList.append(QPixmap::fromImage(prev));
            }
        }
    }
    if (pos < 0 || pos > count()) pos = count();
    auto* li = new QListWidgetItem(QIcon(m_imageList.at(image)), GetLabel(it));
    li->setData(kIndexRole, index);
    li->setData(kImageRole, image);
    insertItem(pos, li);
    // Asks for the row again, because pos may have been replaced by the end of the list.
    return row(li);
}

bool CkExFileListCtrl::DeletePart(int row) {
    CkExSymbolCatalog* c = catalog();
    const int index = ItemIndex(row);
    if (!c || index < 0 || index >= c->m_arrParts.size()) return false;
    // The cache files are named after the part, so they go while it is still in the array.
    DeleteThumbFiles(c->m_arrParts.at(index));
    delete takeItem(row);
    c->m_arrParts.removeAt(index);
    // Removing a part moves all later ones down by one, so the stored indexes must follow: after
    // part 3 is removed, the item of part 5 must hold 4.
    for (int r = 0; r < count(); ++r) {
        const int i = item(r)->data(kIndexRole).toInt();
        if (i > index) item(r)->setData(kIndexRole, i - 1);
    }
    return true;
}

void CkExFileListCtrl::refill() {
    const CkExFileListOwner* o = GetOwner();
    // Without an owner the group of the last fill is used again.
    FillList(catalog(), o ? o->GetCurGroup() : m_nGroup);
}

void CkExFileListCtrl::SetIconKind(int kind) {
    if (kind < 0 || kind > 2 || kind == m_nIconKind) return;
    m_nIconKind = kind;
    m_sizeIcon = IconSize(kind);
    // Taken before the refill, which destroys the items. What is restored is the row; a selection
    // of -1 selects nothing.
    const int sel = GetFirstSelected();
    refill();
    SelectItem(sel);
}

void CkExFileListCtrl::SetViewFilter(int view) {
    if (view < 0 || view > 9) return;
    if (view != m_nViewFilter) {
        m_nViewFilter = view;
        refill();
        SelectItem(0);
    }
    // The caption is set even when the view is unchanged; SetRegistMode relies on this to update
    // it by passing the current filter.
    if (CkExFileListOwner* o = GetOwner())
        o->SetCaptionModeText(m_bRegistMode ? QStringLiteral(" <登録>")
                                            : QStringLiteral(" <") + ViewName(m_nViewFilter) + QLatin1Char('>'),
                              0);
}

void CkExFileListCtrl::SetRegistMode(bool on) {
    m_bRegistMode = on ? 1 : 0;
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
    refill();
    SelectItem(0);
    SetViewFilter(m_nViewFilter);
    if (CkExFileListOwner* o = GetOwner()) o->EnableAddButton(on);
}

void CkExFileListCtrl::ArrangeItems() {
    setFlow(m_bVertical ? QListView::TopToBottom : QListView::LeftToRight);
    SortItems();
    doItemsLayout();
}

int CkExFileListCtrl::compare(const CkExPartsItem& a, const CkExPartsItem& b) {
    // The tie-breaker for all keys: two files of equal size with orders 2 and 5 compare as -1.
    const auto byOrder = [&] { return a.m_nOrder < b.m_nOrder ? -1 : a.m_nOrder > b.m_nOrder ? 1 : 0; };
    const auto cmp64 = [&](uint64_t x, uint64_t y) { return x < y ? -1 : x > y ? 1 : byOrder(); };
    switch (m_nSortKey) {
    case SortName: {
        const int r = a.m_strFile.compare(b.m_strFile, Qt::CaseInsensitive);
        return r ? (r < 0 ? -1 : 1) : byOrder();
    }
    case SortDate: return cmp64(join(a.m_dwTimeHigh, a.m_dwTimeLow), join(b.m_dwTimeHigh, b.m_dwTimeLow));
    case SortSize: return cmp64(join(a.m_dwSizeHigh, a.m_dwSizeLow), join(b.m_dwSizeHigh, b.m_dwSizeLow));
    case SortType: {
        const auto ext = [](const QString& f) {
            const int dot = f.lastIndexOf(QLatin1Char('.'));
            return dot < 0 ? QString() : f.mid(dot + 1);
        };
        const bool ha = a.m_strFile.contains(QLatin1Char('.')), hb = b.m_strFile.contains(QLatin1Char('.'));
        // Names without a dot sort before those with one, whatever the names are.
        if (ha != hb) return ha ? 1 : -1;
        const int r = ext(a.m_strFile).compare(ext(b.m_strFile), Qt::CaseInsensitive);
        return r ? (r < 0 ? -1 : 1) : byOrder();
    }
    default: return byOrder();
    }
}

void CkExFileListCtrl::SortItems() {
    CkExSymbolCatalog* c = catalog();
    if (!c || count() < 2) return;
    if (m_nSortKey == SortDate || m_nSortKey == SortSize) {
        // Items never timed read their time and size from the file first.
        for (int r = 0; r < count(); ++r) {
            const int i = ItemIndex(r);
            if (i < 0 || i >= c->m_arrParts.size()) continue;
            CkExPartsItem& it = c->m_arrParts[i];
            // Time and size are read together, so a part that already has a time is not looked up
            // on disk again.
            if (it.m_dwTimeHigh || it.m_dwTimeLow) continue;
            const QFileInfo fi(GetItemPath(it));
            if (!fi.isFile()) continue;
            // The time is in milliseconds since the epoch, split into two halves that join puts
            // together again for comparing.
            const uint64_t t = uint64_t(fi.lastModified().toMSecsSinceEpoch()), s = uint64_t(fi.size());
            it.m_dwTimeHigh = uint32_t(t >> 32);
            it.m_dwTimeLow = uint32_t(t);
            it.m_dwSizeHigh = uint32_t(s >> 32);
            it.m_dwSizeLow = uint32_t(s);
        }
    }
    const int sel = GetFirstSelected();
    // The selection is remembered by part, not by row, because the rows are about to change.
    const int selIndex = ItemIndex(sel);
    QList<QListWidgetItem*> items;
    items.reserve(count());
    for (int r = count() - 1; r >= 0; --r) items.prepend(takeItem(r)); // from the end: no shifting
    const int n = int(c->m_arrParts.size());
    const auto valid = [&](QListWidgetItem* li) {
        const int i = li->data(kIndexRole).toInt();
        return i >= 0 && i < n;
    };
    std::stable_sort(items.begin(), items.end(), [&](QListWidgetItem* x, QListWidgetItem* y) {
        // Items whose index is outside the catalog go last in either direction. Two such items
        // count as equal, which keeps the ordering consistent as stable_sort requires.
        if (!valid(x) || !valid(y)) return valid(x) && !valid(y);
        int r = compare(c->m_arrParts.at(x->data(kIndexRole).toInt()), c->m_arrParts.at(y->data(kIndexRole).toInt()));
        // The sign is turned after the tie-breaker, so equal keys also come in reverse order.
        if (m_bSortDesc) r = -r;
        return r < 0;
    });
    for (QListWidgetItem* li : std::as_const(items)) addItem(li);
    if (sel >= 0)
        for (int r = 0; r < count(); ++r)
            if (ItemIndex(r) == selIndex) SelectItem(r);
}

void CkExFileListCtrl::FitIconSpacing() {
    int w = 0, h = 0;
    const QFontMetrics fm(font());
    for (int r = 0; r < count(); ++r) {
        const QRect tr = fm.boundingRect(item(r)->text());
        w = std::max(w, std::max(m_sizeIcon.width(), tr.width()));
        h = std::max(h, m_sizeIcon.height() + fm.height());
    }
    // An empty list gives no measure, so the grid stays as it is.
    if (w == 0) return;
    // The cell fits the widest icon or label: icons of 64 by 50, a widest label of 90 and a font
    // height of 12 give 90 + 8 by 62 + 4, that is 98 by 66.
    const QSize spacing(w + 8, h + 4);
    if (gridSize() != spacing) setGridSize(spacing);
}

void CkExFileListCtrl::SelectItem(int r) {
    // item() gives null for a row outside the list, so callers may pass -1 or select row 0 of an
    // empty list.
    if (QListWidgetItem* li = item(r)) {
        setCurrentItem(li);
        li->setSelected(true);
    }
}

int CkExFileListCtrl::GetFirstSelected() const {
    for (int r = 0; r < count(); ++r)
        if (item(r)->isSelected()) return r;
    return -1;
}

QString CkExFileListCtrl::WorkerGetPath(int row, int kind) const {
    const CkExPartsItem* it = itemAt(row);
    if (!it) return QString();
    switch (kind) {
    case PathItem: return GetItemPath(*it);
    case PathThumbSource: return GetThumbSrcPath(*it);
    case PathCache: return GetThumbCachePath(*it);
    default: return QString();
    }
}

uint32_t CkExFileListCtrl::WorkerGetFileTime(int row, bool high) const {
    const CkExPartsItem* it = itemAt(row);
    // A missing row gives 0, the same as a part that was never timed.
    return it ? (high ? it->m_dwTimeHigh : it->m_dwTimeLow) : 0;
}

bool CkExFileListCtrl::WorkerSetFileTime(int row, bool high, uint32_t value) {
    if (!itemAt(row)) return false;
    // itemAt has just shown that the catalog exists and the index is in range, so neither is
    // tested again.
    CkExPartsItem& it = catalog()->m_arrParts[ItemIndex(row)];
    (high ? it.m_dwTimeHigh : it.m_dwTimeLow) = value;
    return true;
}

bool CkExFileListCtrl::WorkerDelThumb(int row) {
    if (const CkExPartsItem* it = itemAt(row)) DeleteThumbFiles(*it);
    return true;
}

void CkExFileListCtrl::resizeEvent(QResizeEvent* e) {
    QListWidget::resizeEvent(e);
    // Rearranging also sorts, so each resize to a non-empty size runs through SortItems.
    if (width() > 0 && height() > 0) ArrangeItems();
}

// ---- dragging to reorder ----

void CkExFileListCtrl::mousePressEvent(QMouseEvent* e) {
    QListWidget::mousePressEvent(e);
    m_bDragArmed = false;
    if (e->button() != Qt::LeftButton) return;
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (!idx.isValid()) return;
    m_ptDrag = e->position().toPoint();
    m_nDragItem = idx.row();
    // A press on an item only arms the drag; it starts in mouseMoveEvent once the pointer has gone
    // the platform's drag distance.
    m_bDragArmed = true;
}

void CkExFileListCtrl::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    if (m_bDragArmed && !m_pDragImage && (e->buttons() & Qt::LeftButton) &&
        (pt - m_ptDrag).manhattanLength() >= QApplication::startDragDistance()) {
        // Disarmed even if no drag follows, so under another sort key the test is not repeated
        // until the next press.
        m_bDragArmed = false;
        // Reordering changes the parts' own order, which is visible only when the list is sorted
        // by it.
        if (m_nSortKey == SortOrder && item(m_nDragItem)) {
            m_pDragImage = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
            const int image = item(m_nDragItem)->data(kImageRole).toInt();
            m_pDragImage->setPixmap(m_imageList.value(image, m_imageList.value(0)));
            m_pDragImage->move(viewport()->mapToGlobal(m_ptDrag));
            m_pDragImage->show();
            // Moves and the release reach the viewport even outside the list. The grab must be
            // given back, which endDrag does.
            viewport()->grabMouse();
        }
    }
    if (m_pDragImage) {
        m_pDragImage->move(viewport()->mapToGlobal(pt));
        return;
    }
    QListWidget::mouseMoveEvent(e);
}

void CkExFileListCtrl::endDrag() {
    viewport()->releaseMouse();
    delete m_pDragImage;
    m_pDragImage = nullptr;
}

void CkExFileListCtrl::mouseReleaseEvent(QMouseEvent* e) {
    m_bDragArmed = false;
    if (!m_pDragImage) {
        QListWidget::mouseReleaseEvent(e);
        return;
    }
    // Ends the drag before any of the returns below, so the mouse is freed and the picture removed
    // even when nothing is moved.
    endDrag();
    const QModelIndex idx = indexAt(e->position().toPoint());
    const int target = idx.isValid() ? idx.row() : -1;
    CkExSymbolCatalog* c = catalog();
    if (target < 0 || target == m_nDragItem || !c) return;
    // Rows become part indexes, since a filtered list leaves parts out: rows 0 and 1 may be parts
    // 2 and 7.
    const int from = ItemIndex(m_nDragItem), to = ItemIndex(target);
    if (!c->MovePart(from, to)) return;
    m_nSortKey = SortOrder;
    if (CkExFileListOwner* o = GetOwner()) o->SaveData();
    // The items still hold the indexes from before the move, so the list is built again.
    refill();
    SelectItem(target);
}

// ---- files dropped from the desktop ----

void CkExFileListCtrl::dragEnterEvent(QDragEnterEvent* e) {
    if (m_bRegistMode && e->mimeData()->hasUrls()) e->acceptProposedAction();
    else e->ignore();
}

void CkExFileListCtrl::dragMoveEvent(QDragMoveEvent* e) {
    if (m_bRegistMode && e->mimeData()->hasUrls()) e->acceptProposedAction();
    else e->ignore();
}

void CkExFileListCtrl::dropEvent(QDropEvent* e) {
    CkExFileListOwner* o = GetOwner();
    if (!m_bRegistMode || !o || !e->mimeData()->hasUrls()) {
        e->ignore();
        return;
    }
    QList<QPair<QString, QString>> files;
    for (const QUrl& url : e->mimeData()->urls()) {
        // Links that are not local files are skipped; the others of the same drop are still added.
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        // Splits into folder and name: "/a/b.tvg" gives "/a" and "b.tvg". A file in the root keeps
        // "/" as its folder, because an empty folder would make GetItemPath use the group's.
        files.append({slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : path.left(slash), path.mid(slash + 1)});
    }
    e->acceptProposedAction();
    if (files.isEmpty()) return;
    o->AddDropFileInfos(files, -1);
    o->SaveData();
    refill();
}
