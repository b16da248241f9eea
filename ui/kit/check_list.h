#pragma once
// CCheckListBox: a list box with a check box in front of each item. CkCheckboxListCtrl: the
// kit's check list of colours, pen colours, pens, line styles or layers, drawing the colour
// swatches and line-style samples itself. CkEditCtrl: a plain edit that takes Enter (and, when
// asked, Tab) for itself.

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/qn_edit.h"

#include <QListWidget>
#include <QString>

class QPainter;

class CCheckListBox : public QListWidget, public CKWnd {
public:
    explicit CCheckListBox(QWidget* parent = nullptr);
    ~CCheckListBox() override;

    // Creates (places, numbers, shows with WS_VISIBLE) the box in parent; LBS_OWNERDRAWFIXED
    // lets DrawItem draw the items.
    virtual BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id);
    DWORD GetStyle() const { return m_dwStyle; }

    int AddString(const QString& text);
    int GetCount() const { return count(); }
    void ResetContent() { clear(); }
    QString GetText(int index) const;
    uintptr_t GetItemData(int index) const;
    BOOL SetItemData(int index, uintptr_t data);
    int GetCheck(int index) const;
    void SetCheck(int index, int check);
    int GetCurSel() const { return currentRow(); }
    int SetCurSel(int index);
    // The height of an item with its check box.
    int CalcMinimumItemHeight() const;
    // Whether the items are drawn by DrawItem (else by the list).
    virtual bool DrawsItem(int index) const;
    // Draws an item of the owner: the rectangle and state (ODS_…); the check box part is left
    // to the list (DrawCheckBox).
    virtual void DrawItem(QPainter* dc, const CRect& rect, int index, UINT state);
    // The check box part in front of the item.
    void DrawCheckBox(QPainter* dc, const CRect& rect, int index, COLORREF back);
    // The width the check box part takes.
    int CheckBoxWidth() const;

protected:
    DWORD m_dwStyle = 0;
};

class CkCheckboxListCtrl : public CCheckListBox {
public:
    // The item data of the undefined entry of kinds 1, 2 and 4.
    static constexpr uintptr_t kUndefData = 0xFFF00000;

    explicit CkCheckboxListCtrl(QWidget* parent = nullptr);

    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) override;
    // Kind 1: the colours (Windows RGB values).
    void InitColor(int count, const COLORREF* colours, BOOL undef);
    // Kind 2: pen colours 1-8, palette numbers 256 to count, then the colours 9-255 whose used
    // flag (palette number n at index n - 1) is set; the data is the packed colour.
    void InitMColor(int count, const BYTE* used, BOOL undef);
    // Kind 3: "ペン1" … "ペン8".
    void InitPen(BOOL undef);
    // Kind 5: "レイヤ1" … "レイヤ255".
    void InitLayer(BOOL undef);
    // Kind 4: line styles 0 to count - 1 (data: the style number).
    void InitLineStyle(int count, BOOL undef);
    int GetKind() const { return m_nKind; }
    // A double click leaves the checks alone.
    void SetNoDblClkToggle(BOOL on) { m_bNoToggle = on != 0; }
    // The fixed owner-drawn box gets the minimum item height.
    void PreSubclassWindow();

    bool DrawsItem(int index) const override;
    void DrawItem(QPainter* dc, const CRect& rect, int index, UINT state) override;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void Begin(int kind);
    int m_nKind = 0;
    bool m_bNoToggle = false;
};

class CkEditCtrl : public CqnEdit {
public:
    // Enter handling on, Tab handling off, no value check.
    explicit CkEditCtrl(QWidget* parent = nullptr);
    void EnableEnterKey(BOOL on);
    void EnableTabKey(BOOL on);
    BOOL IsEnterKeyEnabled() const { return (GetAttr() & QNEDIT_ENTER) ? TRUE : FALSE; }
    BOOL IsTabKeyEnabled() const { return (GetAttr() & QNEDIT_TAB) ? TRUE : FALSE; }

    // Both give the focus to the parent window.
    void DoEnter() override;
    void DoTab() override;
    // The parent window.
    QWidget* GetTopParent() const override;
};
