#pragma once
// CqnToolBar: the classic tool bar. Buttons are records (image, command id, state, style, the
// attribute word of CqnToolbarBtnInfo); control buttons (combo, edit, label, a control window
// of the application) are separators whose image field holds the width and whose command id
// is the control's id. In customise mode the buttons are moved by dragging; the buttons of a
// bar are kept in "ZilTInf.ini" (CkProfileCustTbar).

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "ui/kit/kit_wnd.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class CkProfileCustTbar;

// A button record of a classic tool bar.
struct TBBUTTON {
    int iBitmap = 0;
    int idCommand = 0;
    BYTE fsState = 0;
    BYTE fsStyle = 0;
    DWORD dwData = 0;
    intptr_t iString = 0;
};
constexpr BYTE TBSTYLE_BUTTON = 0x00, TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTATE_CHECKED = 0x01, TBSTATE_PRESSED = 0x02, TBSTATE_ENABLED = 0x04;

namespace qntb {
// Attribute bits beyond the kind: not deletable, not resizable; the wanted control height.
constexpr DWORD kNoDelete = 0x10, kNoResize = 0x20;
inline int ctrlHeight(DWORD attr) { return int(attr >> 16); }
// Controls are at least this wide; plain separators take this width.
constexpr int kMinCtrlWidth = 36, kSeparatorWidth = 8;
// Borders of the bar: left, top, right, bottom.
constexpr int kBorderLeft = 2, kBorderTop = 3, kBorderRight = 2, kBorderBottom = 3;
// HitTest: nothing hit nearer the start or the end.
constexpr int kHitStart = -1, kHitEnd = -2;
// Drop-down height of combos made with the buttons.
constexpr int kDropHeight = 300;
} // namespace qntb

class CqnToolBar : public QWidget, public CKWnd {
public:
    explicit CqnToolBar(UINT id, QWidget* parent = nullptr);
    ~CqnToolBar() override;

    UINT GetBarID() const { return m_nID; }
    BOOL IsUserBar() const { return (m_nID >= 20 && m_nID <= 99) || (m_nID >= 120 && m_nID <= 199); }
    int GetButtonCount() const { return int(m_buttons.size()); }
    // Button size of the bar (the manager's current size).
    void SetSizes(QSize button);
    QSize ButtonSize() const { return m_sizeButton; }
    void SetVertical(BOOL vertical);
    // Where SaveTbarState and RestoreTbarState keep the buttons (not owned).
    void SetProfile(CkProfileCustTbar* profile) { m_pProfile = profile; }

    BOOL GetButton(int index, TBBUTTON* button) const;
    UINT GetButtonID(int index) const;
    UINT GetButtonPopId(int index) const;
    DWORD GetButtonStyleEx(int index) const;
    void SetButtonStyleEx(int index, DWORD attr);
    QWidget* GetCtrlButton(int index) const;
    // The item's rectangle in bar coordinates: the control's unless buttonRect.
    BOOL GetItemRect(int index, RECT* rect, BOOL buttonRect = FALSE) const;
    // The button hit; kHitStart or kHitEnd when none (nearer the start or the end).
    int HitTest(CPoint point) const;
    BOOL IsButtonDeleteAble(int index) const;
    BOOL IsButtonResizeAble(int index) const;

    // Adds (at the end) or inserts records: id 0 becomes a separator, a separator with an id
    // but no control kind a plain separator. Controls are made when asked.
    int InsertButton(int index, const TBBUTTON& button, BOOL reposition, BOOL makeControl);
    BOOL AddButtons(int count, const TBBUTTON* buttons, BOOL reposition, BOOL makeControls);
    // Deletes a button (an undeletable one is kept when asked) and a separator it leaves at an
    // end of the bar.
    BOOL DeleteButton(int index, BOOL keepUndeletable, BOOL reposition, BOOL destroyControl);
    // Moves a button dropped at a rectangle (bar coordinates) in customise mode: the new index,
    // -1 when the rectangle misses the bar.
    int MoveButton(int index, const CRect& dropped);
    // Widths below 36 become 36.
    void ChangeCtrlButtonSize(int index, int width);
    void RepositionCtrlButtons(BOOL relayout);

    // The three lists of "ZilTInf.ini": commands, attribute words, combo widths.
    BOOL SaveTbarState();
    BOOL RestoreTbarState();

    // The height of one row when the bar is empty, the size of the bar otherwise.
    QSize CalcFixedLayout(BOOL stretch, BOOL horizontal) const;
    QSize sizeHint() const override { return CalcFixedLayout(FALSE, !m_bVertical); }

    // No tool bar menu while a popup tool bar is shown.
    static void SetPopupShown(BOOL shown);
    static BOOL IsPopupShown();
    // The tool bar menu was asked for (tests).
    int ContextMenuCount() const { return m_nContextMenus; }

protected:
    BOOL CreateCtrlButton(int index, int width, int dropHeight);
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Item {
        TBBUTTON button;
        QWidget* control = nullptr;
    };
    BOOL isSeparator(int index) const;
    BOOL isPlainSeparator(int index) const;
    int itemExtent(int index) const;
    void relayout();
    // Drops separators at both ends; how many went from the start.
    int dropEndSeparators();
    int insertSeparator(int index);

    UINT m_nID = 0;
    std::vector<Item> m_buttons;
    std::vector<CRect> m_rects;
    QSize m_sizeButton{23, 22};
    BOOL m_bVertical = FALSE;
    CkProfileCustTbar* m_pProfile = nullptr;
    int m_nDragIndex = -1;
    QPoint m_ptDragStart;
    int m_nContextMenus = 0;
};
