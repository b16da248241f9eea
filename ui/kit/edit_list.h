#pragma once
// The report list and the kit's editable list.
//
// CListCtrl: a report list of ours (a header row, rows of cells, one selected row) whose rows
// are drawn by DrawItem. CkEditListCtrl: cells edited in place (a text editor CItemEdit over the
// cell, a colour editor CItemColorEdit on colour columns), check columns, rows dragged with the
// mouse; the parent learns what happens through one message of its choice, the code (KELN_…)
// in wParam.

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/qn_edit.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <vector>

class CkEditListCtrl;

// Item states of the list.
constexpr UINT LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2;

class CListCtrl : public QWidget, public CKWnd {
public:
    explicit CListCtrl(QWidget* parent = nullptr);
    ~CListCtrl() override;

    // Creates (places, numbers and shows with WS_VISIBLE) the list in parent.
    virtual BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id);
    DWORD GetStyle() const { return m_dwStyle; }
    void ModifyStyle(DWORD remove, DWORD add) { m_dwStyle = (m_dwStyle & ~remove) | add; }

    // ---- Columns
    int InsertColumn(int col, const QString& heading, int format = LVCFMT_LEFT, int width = 80);
    BOOL DeleteColumn(int col);
    int GetHeaderCount() const { return int(m_columns.size()); }
    int GetColumnWidth(int col) const;
    BOOL SetColumnWidth(int col, int width);
    int GetColumnFormat(int col) const;

    // ---- Rows
    virtual int InsertItem(int row, const QString& text, int image = 0);
    virtual BOOL DeleteItem(int row);
    virtual BOOL DeleteAllItems();
    int GetItemCount() const { return int(m_rows.size()); }
    QString GetItemText(int row, int col) const;
    BOOL SetItemText(int row, int col, const QString& text);
    int GetItemImage(int row, int col) const;
    BOOL SetItemImage(int row, int col, int image);
    uintptr_t GetItemData(int row) const;
    BOOL SetItemData(int row, uintptr_t data);
    UINT GetItemState(int row, UINT mask) const;
    BOOL SetItemState(int row, UINT state, UINT mask);
    // The selected row, -1 for none.
    int GetSelectedRow() const;

    // ---- Geometry (client coordinates)
    int HeaderHeight() const;
    int RowHeight() const;
    // The row's rectangle across the columns; FALSE for no such row.
    BOOL GetItemRect(int row, CRect* rect) const;
    // The row at the point, -1 for none.
    int HitTest(const CPoint& pt) const;
    // The column at the x coordinate, -1 for none.
    int ColumnAt(int x) const;
    int GetTopIndex() const { return m_nTop; }
    int GetCountPerPage() const;
    // Scrolls the row into view; FALSE for no such row.
    BOOL EnsureVisible(int row, BOOL partialOK);
    // Scrolls by the pixels (rows are scrolled whole, x by pixels).
    void Scroll(CSize size);
    void RedrawItems(int first, int last);

    // The small images of the rows (check boxes of the editable list); null for none.
    void SetSmallImages(const QImage* images, int count);

protected:
    // Draws one row: the rectangle across the columns, the row and its state (ODS_…).
    virtual void DrawItem(QPainter* dc, const CRect& rect, int row, UINT state);
    void paintEvent(QPaintEvent* e) override;
    // The default handling: the row under the press becomes the selected one.
    void mousePressEvent(QMouseEvent* e) override;

    struct Column {
        QString heading;
        int format = LVCFMT_LEFT;
        int width = 80;
    };
    struct Row {
        QStringList texts;
        std::vector<int> images;
        uintptr_t data = 0;
        UINT state = 0;
    };
    DWORD m_dwStyle = 0;
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    int m_nTop = 0;
    int m_nScrollX = 0;
    const QImage* m_pSmallImages = nullptr;
    int m_nSmallImages = 0;
};

// The text editor of the editable list.
class CItemEdit : public CqnEdit {
public:
    explicit CItemEdit(CkEditListCtrl* list);
    // KWM_ITEMEDIT_CHECK: the list checks its editor's cell.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool event(QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    CkEditListCtrl* m_pList;
};

// The text editor that opens the input method.
class CItemEditJ : public CItemEdit {
public:
    explicit CItemEditJ(CkEditListCtrl* list);
};

// The colour editor of colour columns: the colour combo (the pen and extended colours, the used
// colours shared with every colour control and "色選択...", which opens the colour picker) over
// the cell. Colours are palette numbers.
class CItemColorEdit : public CkColorComboBox {
public:
    static constexpr int kItemPicker = CkColorComboBox::kItemPicker;
    explicit CItemColorEdit(CkEditListCtrl* list);

    // The current colour's palette number.
    int GetColor();
    // Makes the colour current and selects its entry (an entry of its own when no list has it).
    void SetColor(int colour);
    // The colour the cell had when the editor opened.
    int GetOpenColor() const { return m_nOpenColor; }
    void SetOpenColor(int colour) { m_nOpenColor = colour; }
    // Set while the focus change after the picker entry is to leave the editor open.
    bool m_bKeepOpen = false;

    // A colour chosen from the list is stored in the cell at once; the picker entry stores
    // nothing (its colour reaches the cell when the editor closes).
    BOOL OnChildNotify(UINT code) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool event(QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    CkEditListCtrl* m_pList;
    int m_nOpenColor = 0;
};

class CkEditListCtrl : public CListCtrl {
public:
    explicit CkEditListCtrl(QWidget* parent = nullptr);
    ~CkEditListCtrl() override;

    // The style less edit-labels and small-icon, plus report and fixed owner draw; an
    // edit-labels style turns editing on double-click on.
    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) override;
    // 0: editing on, insert on double-click = insert, no check columns; 1: editing and insert
    // off, check column 0 (style 1); else editing and insert off, no check columns. The modify
    // flag is cleared.
    void SetMode(int mode, BOOL insert = TRUE);

    // Check columns: a style per column (0 none, 1 box at the left, 2 box centred); null or
    // count 0 disables all of them.
    void EnableCheck(int count, const BYTE* styles);
    int IsColCheckEnabled(int col) const;
    void EnableColor(int count, const BYTE* flags);
    int IsColColorEnabled(int col) const;
    // Check states: 0 clear, 1 set, 2 fixed (drawn set, not toggled by a click).
    BOOL SetCheck(int row, int col, int state, BOOL redrawNow = FALSE);
    int GetCheck(int row, int col) const;
    BOOL SetCheck(int row, int state) { return SetCheck(row, 0, state); }
    int GetCheck(int row) const { return GetCheck(row, 0); }
    // Colours by palette number.
    BOOL SetColor(int row, int col, int colour, BOOL redrawNow = FALSE);
    int GetColor(int row, int col) const;

    // The editors; 1 when opened.
    virtual BOOL EditItem(int row, int col);
    virtual BOOL EditItemColor(int row, int col);
    // Moves a row; 1 when moved.
    BOOL DragDropRow(int from, int to);

    // The columns (at most 100) and a cell's rectangle; FALSE when a column of width 0 or
    // less comes first.
    int GetColumnCount() const;
    BOOL GetSubItemRect(int row, int col, CRect* rect) const;

    // Editable columns first to last; -1, -1: all.
    void SetEditableCol(int first, int last);
    BOOL IsEditableCol(int col) const;
    void SetMaxTextLength(int length) { m_nMaxText = length; }
    void SetLineStyleCol(int col) { m_nLineStyleCol = col; }
    void SetNotifyMessage(UINT message) { m_nNotifyMsg = message; }
    void EnableDragRow(BOOL on) { m_bDragRow = on != 0; }
    void SetInsertOnDblClk(BOOL on) { m_bInsertDbl = on != 0; }
    void SetEditOnDblClk(BOOL on) { m_bEditDbl = on != 0; }
    void SetNotifyDblClk(BOOL on) { m_bNotifyDbl = on != 0; }
    void SetGraySelection(BOOL on) { m_bGraySel = on != 0; }
    // Sets or clears both the shown and the allowed undefined state and redraws.
    void SetUndefState(BOOL on);
    BOOL IsUnDefState() const { return (m_wState & 1) ? TRUE : FALSE; }
    // Tab in the text editor moves to the next cell (on by default).
    void EnableDoTab(BOOL on);
    void SetModify(BOOL modified) { m_bModify = modified != 0; }
    // Closes a visible editor first (committing it).
    BOOL GetModify();
    CItemEdit* GetEdit() const { return m_pEdit; }
    CItemColorEdit* GetColorEdit() const { return m_pColorEdit; }
    // The cell of the open editor (-1 for none).
    int GetEditRow() const { return m_nEditRow; }
    int GetEditCol() const { return m_nEditCol; }

    int InsertItem(int row, const QString& text, int image = 0) override;
    BOOL DeleteItem(int row) override;
    BOOL DeleteAllItems() override;

    // The text as a cell of that width shows it: whole when it fits, else as many characters as
    // fit beside "..." and "...", empty when not even one does.
    static QString FitCellText(const QFontMetrics& fm, const QString& text, int room);

    // ---- From the editors
    // Closes the text editor: stores its text (cut to the maximum length), reports.
    void CloseEdit();
    // Closes the colour editor (focus loss).
    void CloseColorEdit();
    // Tab or Enter in an editor: closes it and opens the next cell (previous with back).
    void EditNext(bool back);
    void ColorEditNext(bool back);
    // A choice of the colour editor's list: stored in the cell at once.
    void OnColorChosen(int colour);
    // A row redraw: the open editor closes when its cell moved or is gone.
    void CheckEditor(QWidget* editor);

protected:
    virtual CItemEdit* NewItemEdit();
    void DrawItem(QPainter* dc, const CRect& rect, int row, UINT state) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    // Posts or sends the notification message to the parent.
    void Notify(UINT code, LPARAM lParam, bool post);
    // The check box square of a check cell.
    CRect CheckBoxRect(const CRect& cell, int style) const;
    void LoadCheckImages();

    CItemEdit* m_pEdit = nullptr;
    CItemColorEdit* m_pColorEdit = nullptr;
    std::vector<BYTE> m_checkStyles;
    std::vector<std::vector<BYTE>> m_checks;
    bool m_bCheckMode = false;
    std::vector<BYTE> m_colorFlags;
    std::vector<std::vector<int>> m_colors;
    bool m_bDragRow = true;
    bool m_bInsertDbl = true;
    bool m_bEditDbl = true;
    bool m_bGraySel = false;
    bool m_bNotifyDbl = false;
    int m_nFirstEdit = -1, m_nLastEdit = -1;
    int m_nMaxText = -1;
    int m_nLineStyleCol = -1;
    UINT m_nNotifyMsg = 0;
    bool m_bModify = false;
    WORD m_wState = 16;
    bool m_bDoTab = true;
    QImage m_checkImages[3];
    // The open editor's cell and rectangle.
    int m_nEditRow = -1, m_nEditCol = -1;
    CRect m_rcEdit;
    int m_nColorRow = -1, m_nColorCol = -1;
    CRect m_rcColor;
    bool m_bClosing = false;
    // Row dragging.
    int m_nPressed = -1;
    bool m_bDragging = false;
};

// The list whose text editor opens the input method.
class CkEditListCtrlJ : public CkEditListCtrl {
public:
    explicit CkEditListCtrlJ(QWidget* parent = nullptr) : CkEditListCtrl(parent) {}

protected:
    CItemEdit* NewItemEdit() override;
};
