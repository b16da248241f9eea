#pragma once
// CqnDirListBox: one folder the classic way: the components of its path as a staircase of open
// folders, then its sub-folders, closed, one step deeper; a double click or Enter opens the
// entry. CqnTreeCtrl: a tree whose items are moved (or, with Ctrl, copied) by drag and drop and
// whose branch items take a new label in place.
//
// Items of the folder list are texts "%04d1%s" (a path component at that depth) and "%04d0%s"
// (a sub-folder). "/" is the first component of a path.

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "ui/kit/kit_wnd.h"

#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QTreeWidget>

class CqnDirListBox : public QListWidget, public CKWnd {
public:
    explicit CqnDirListBox(QWidget* parent = nullptr);
    ~CqnDirListBox() override;

    // Creates (places, numbers, shows with WS_VISIBLE) the list in parent, then
    // PreSubclassWindow.
    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id);
    // The owner-drawn, has-strings and sort styles and the item height.
    void PreSubclassWindow();
    DWORD GetStyle() const { return m_dwStyle; }

    // Fills the list with the folder; 0 (unchanged) for an empty text or a path that is not an
    // existing folder; 0 when the folder cannot be listed (its components are shown); else 1.
    BOOL SetDir(const QString& folder);
    // Appends the folder of the selected item; 0 without a selection.
    BOOL GetDir(QString& path) const;

    // Parts of an item text: depth (0 for a text shorter than 5), open (a path component),
    // name.
    static int ItemDepth(const QString& text);
    static bool ItemOpen(const QString& text);
    static QString ItemName(const QString& text);

    int GetCount() const { return count(); }
    QString GetText(int index) const;
    int GetCurSel() const { return currentRow(); }
    // The item height: 17, or the font's text height when larger.
    int CalcItemHeight() const;
    // The item height in use (LB_SETITEMHEIGHT keeps it at least CalcItemHeight).
    int GetItemHeight() const { return m_nItemHeight; }

    // WM_SETFONT and LB_SETITEMHEIGHT (the height kept at least CalcItemHeight).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Draws an item: folder image at depth x 8, the name 20 pixels right of it.
    void DrawItem(QPainter* dc, const CRect& rect, int index, UINT state);

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void OpenSelected();
    DWORD m_dwStyle = 0;
    QImage m_images[2]; // closed, open
    int m_nItemHeight = 17;
};

using HTREEITEM = QTreeWidgetItem*;

class CqnTreeCtrl : public QTreeWidget, public CKWnd {
public:
    // Beeps of refused drops so far (the count lets tests see them).
    static UINT sm_nBeeps;

    explicit CqnTreeCtrl(QWidget* parent = nullptr);
    ~CqnTreeCtrl() override;

    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id);
    DWORD GetStyle() const { return m_dwStyle; }
    // New style = (style without remove) with add.
    void ChangeStyle(DWORD add, DWORD remove);

    // ---- Items
    // Inserts text under parent (null: a root item), after the item after (null: last).
    HTREEITEM InsertItem(const QString& text, int image = 0, int selectedImage = 0, HTREEITEM parent = nullptr,
                         HTREEITEM after = nullptr);
    BOOL DeleteItem(HTREEITEM item);
    QString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, const QString& text);
    intptr_t GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, intptr_t data);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    BOOL ItemHasChildren(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
    BOOL SelectItem(HTREEITEM item);
    HTREEITEM GetSelectedItem() const { return currentItem(); }
    HTREEITEM GetDropHilightItem() const { return m_pDropTarget; }

    // The last item reached from the first visible one step by step (null for an empty tree).
    HTREEITEM GetLastVisibleItem() const;
    // The children of the item, or the root items for null.
    int GetChildItemCount(HTREEITEM item) const;
    // Puts the source (with its branch) as the last child of target (asChild) or before target
    // under its parent, copied or moved; the new item, or null when target lies below source.
    HTREEITEM MoveItem(HTREEITEM target, HTREEITEM source, BOOL asChild, BOOL copy);

    // ---- Label editing
    // Starts editing the label of an item with children or negative item data; FALSE when
    // refused.
    BOOL EditLabel(HTREEITEM item);
    BOOL IsLabelEditing() const { return m_bLabelEdit != 0; }

    // ---- Drag and drop (also driven by the mouse)
    void BeginDrag(HTREEITEM item);
    BOOL IsDragging() const { return m_bDragging != 0; }
    const QPixmap& GetDragImage() const { return m_dragImage; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void drawRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Label editing: refused for leaves whose data is not negative.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void CopyBranch(HTREEITEM from, HTREEITEM to);
    void EndDrag(bool ctrl);

    DWORD m_dwStyle = 0;
    int m_bDragging = 0;
    int m_bLabelEdit = 0;
    HTREEITEM m_pDragItem = nullptr;
    HTREEITEM m_pDropTarget = nullptr;
    QPixmap m_dragImage;
    QPoint m_dragPos;
    QPoint m_pressPos;
    HTREEITEM m_pPressed = nullptr;
};
