#pragma once
// CqnToolBar: the classic tool bar. Buttons are records (image, command id, state, style, the
// attribute word of CqnToolbarBtnInfo); control buttons (combo, edit, label, a control window
// of the application) are separators whose image field holds the width and whose command id
// is the control's id. In customise mode the buttons are moved by dragging (through the
// manager when the bar has one); the buttons of a bar are kept in "ZilTInf.ini"
// (CkProfileCustTbar). The bar paints its buttons flat from a picture strip of its own, one
// cell per button, in the manager's normal or large size.

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "ui/kit/kit_wnd.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <vector>

class CkProfileCustTbar;
class CqnToolBarManager;
class CqnToolbarInfo;
class CCmdUI;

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
constexpr BYTE TBSTATE_CHECKED = 0x01, TBSTATE_PRESSED = 0x02, TBSTATE_ENABLED = 0x04, TBSTATE_HIDDEN = 0x08,
               TBSTATE_INDETERMINATE = 0x10, TBSTATE_WRAP = 0x20;
// Modes of CalcDynamicLayout.
enum LayoutMode : DWORD {
    LM_STRETCH = 0x01,
    LM_HORZ = 0x02,
    LM_MRUWIDTH = 0x04,
    LM_HORZDOCK = 0x08,
    LM_VERTDOCK = 0x10,
    LM_LENGTHY = 0x20,
    LM_COMMIT = 0x40,
};
// Messages a classic bar takes from its manager: redraw the customise selection, delete the bar.
constexpr UINT WMQN_DRAWFOCUSITEM = 0x0400 + 100, WMQN_DELETETOOLBAR = 0x0400 + 101;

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
// Extra style: the dock sides (bits 12-15), always stretched, not editable, cannot be closed.
constexpr DWORD kExDockMask = 0xF000, kExStretch = 0x100000, kExNoEdit = 0x200000, kExNoClose = 0x400000;
// Stretched bars are at most this wide.
constexpr int kMaxStretch = 3000;
// The menu of the bars (resource 25000) and the first id of its bar items.
constexpr UINT kMenuToolbar = 25000, kMenuBarFirst = 1000;
// Where a bar sits.
enum class DockSide { Top, Bottom, Left, Right, Floating };
} // namespace qntb

class CqnToolBar : public QWidget, public CKWnd {
public:
    explicit CqnToolBar(UINT id, QWidget* parent = nullptr);
    ~CqnToolBar() override;

    // Makes the bar of the description with the manager: its buttons restored from the profile
    // (restore) or from the description, its strip, docking on the extra style's sides. TRUE
    // when the frame already has a bar of that id.
    BOOL CreateToolBar(CqnToolBarManager* manager, CqnToolbarInfo* info, DWORD style, DWORD exStyle, UINT dockNextTo,
                       BOOL restore);
    CqnToolBarManager* GetManager() const { return m_pManager; }
    DWORD GetExStyle() const { return m_dwExStyle; }
    UINT GetDockNextTo() const { return m_nDockNextTo; }
    QString GetTitle() const { return windowTitle(); }
    // A sample bar (shown inside the customise page) reports to its parent with its message.
    void SetNotifyMessage(UINT message) { m_nNotifyMsg = message; }
    UINT GetNotifyMessage() const { return m_nNotifyMsg; }
    BOOL IsSampleTbar() const { return m_nNotifyMsg != 0; }
    virtual BOOL IsPopupTbar() const { return FALSE; }
    BOOL IsCustmizable() const { return !(m_dwExStyle & qntb::kExNoEdit); }
    // Where the bar sits (its dock host's side, or floating).
    qntb::DockSide GetDockSide() const;
    // The classic bar a widget belongs to (the widget or one of its parents), null when none.
    static CqnToolBar* FromWidget(QWidget* w);
    BOOL IsVertical() const { return m_bVertical; }

    // Button state (TBSTATE_*), and the state kept when it is set; FALSE out of range.
    BYTE GetButtonState(int index) const;
    BOOL SetButtonState(int index, BYTE state);
    int GetHotItem() const { return m_nHot; }
    // Command updates of the buttons against a target (the owner when null).
    virtual void OnUpdateCmdUI(CKWnd* target);

    // The bar's picture strip of a size (0 normal, 1 large): built anew with rebuild, else only
    // the image indexes set again. FALSE without buttons or when the strip cannot be built.
    BOOL SetToolbarBitmap(BOOL rebuild, BOOL normalSize);
    const QImage& GetStrip(int size) const { return size ? m_stripLarge : m_stripNormal; }
    // Paints the buttons that meet the area into an image of the bar's size.
    void DrawButtons(QImage& image, const QRect& area);

    // The framework's layout: rows wrapped at length (buttons marked TBSTATE_WRAP end a row),
    // the marks kept with LM_COMMIT.
    QSize CalcDynamicLayout(int length, DWORD mode);
    void SetSizes(QSize button, QSize image);

    UINT GetBarID() const { return m_nID; }
    BOOL IsUserBar() const { return (m_nID >= 20 && m_nID <= 99) || (m_nID >= 120 && m_nID <= 199); }
    int GetButtonCount() const { return int(m_buttons.size()); }
    // Button size of the bar (the manager's current size).
    void SetSizes(QSize button);
    QSize ButtonSize() const { return m_sizeButton; }
    QSize ImageSize() const { return m_sizeImage; }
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

    // Commands of the bar menu (1000 + the bar's index shows or hides it); others go on.
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL CreateCtrlButton(int index, int width, int dropHeight);
    BOOL CreateNeedBitmap(int size);
    // The hot button follows the point (none in customise mode).
    void RaiseButton(const QPoint& pos);
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The picture index of each button as the strip gives it.
    void setImageIndexes();
    QWidget* ownerWnd() const;

private:
    friend class CqnToolBarManager;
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

    UINT m_nNotifyMsg = 0;
    CqnToolBarManager* m_pManager = nullptr;
    UINT m_nDockNextTo = 0;
    int m_nHot = -1;
    QImage m_stripNormal, m_stripLarge;
    DWORD m_dwExStyle = 0;
    int m_nPressed = -1;
    int m_nEmptyRowHeight = 0;

    UINT m_nID = 0;
    std::vector<Item> m_buttons;
    std::vector<CRect> m_rects;
    QSize m_sizeButton{23, 22};
    QSize m_sizeImage{16, 15};
    BOOL m_bVertical = FALSE;
    CkProfileCustTbar* m_pProfile = nullptr;
    int m_nDragIndex = -1;
    QPoint m_ptDragStart;
    int m_nContextMenus = 0;
};
