#pragma once
// Flat combo box of the property bars: a combo that paints itself flat (thin frame, tool-bar
// style drop button), whose edit part is a flat edit with lock modes, an undefined state and
// modified colours, and that reports Enter, lock changes and leaving the undefined state.

#include "ui/kit/combo_ctrl.h"
#include "ui/kit/or_edit.h"

#include <QImage>

class CorComboBox;

// Bits of the combo's switch word.
enum : DWORD {
    ORCMB_FLAT = 0x00001,
    ORCMB_MODCOLOR = 0x00002,
    ORCMB_HOLDSEL = 0x00004,
    ORCMB_LOCK1 = 0x00008,
    ORCMB_LOCK2 = 0x00010,
    ORCMB_LOCK3 = 0x00020,
    ORCMB_FEPON = 0x00040,
    ORCMB_FEPOFF = 0x00080,
    ORCMB_HOT = 0x00100,
    ORCMB_LOCKED = 0x00200,
    ORCMB_UNDEF = 0x00400,
    ORCMB_DRAWSTATIC = 0x00800, // the selection field is being drawn by the combo itself
    ORCMB_POPUP = 0x01000,
    ORCMB_UNDEFCLEAR = 0x02000,
    ORCMB_BUSY = 0x04000,
    ORCMB_DOTAB = 0x08000,
    ORCMB_TRANSPARENT = 0x10000
};

// The edit part: a flat edit (without its flat face) that takes the lock, undefined and
// colour switches of its combo and reports to the combo's parent.
class CorComboEdit : public CorEdit {
public:
    explicit CorComboEdit(CorComboBox* combo);

    CorComboBox* GetCombo() const { return m_pCombo; }
    QWidget* GetTopParent() const override;
    // Enter: the combo's DoEditEnter.
    void DoEnter() override;
    BOOL CtlColor(COLORREF& text, COLORREF& back) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL RightButtonLocks() const override;
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    CorComboBox* m_pCombo;
};

class CorComboBox : public CKComboCtrl {
public:
    // When set, the next text that arrives at any combo's edit part is ignored once.
    static int sm_bSkipSetText;

    // The drop button's width beside the static area.
    static constexpr int kDropWidth = 13;

    explicit CorComboBox(QWidget* parent = nullptr);
    ~CorComboBox() override;

    // Without an owner-draw style the combo becomes owner-drawn variable with strings; then
    // the selection field takes the fixed item height and Initialize runs.
    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) override;

    void EnableFlatFace(BOOL on);
    BOOL IsFlatFaceEnabled() const { return (m_dwSwitch & ORCMB_FLAT) ? TRUE : FALSE; }
    void EnableModifyColor(BOOL on);
    BOOL IsModifyColorEnabled() const { return (m_dwSwitch & ORCMB_MODCOLOR) ? TRUE : FALSE; }
    void EnableHoldSelAll(BOOL on);
    BOOL IsHoldSelAllEnabled() const { return (m_dwSwitch & ORCMB_HOLDSEL) ? TRUE : FALSE; }
    // 1, 2 or 3; other values give mode 0. Clears the lock bit.
    void SetLockMode(int mode);
    int GetLockMode() const;
    void EnableFepAutoOn(BOOL on);
    BOOL IsFepAutoOnEnabled() const { return (m_dwSwitch & ORCMB_FEPON) ? TRUE : FALSE; }
    void EnableFepAutoOff(BOOL on);
    BOOL IsFepAutoOffEnabled() const { return (m_dwSwitch & ORCMB_FEPOFF) ? TRUE : FALSE; }
    void EnableExternPopupEdit(BOOL on);
    BOOL IsExternPopupEditEnabled() const { return (m_dwSwitch & ORCMB_POPUP) ? TRUE : FALSE; }
    void EnableUndefAutoClear(BOOL on);
    BOOL IsUndefAutoClearEnabled() const { return (m_dwSwitch & ORCMB_UNDEFCLEAR) ? TRUE : FALSE; }
    void SetInnerProcBusy(BOOL on);
    BOOL IsInnerProcBusy() const { return (m_dwSwitch & ORCMB_BUSY) ? TRUE : FALSE; }
    void EnableDoTab(BOOL on);
    BOOL IsDoTabEnabled() const { return (m_dwSwitch & ORCMB_DOTAB) ? TRUE : FALSE; }
    void SetTransparent(BOOL on);
    BOOL GetTransparent() const { return (m_dwSwitch & ORCMB_TRANSPARENT) ? TRUE : FALSE; }
    DWORD GetSwitchWord() const { return m_dwSwitch; }

    void SetLockState(BOOL locked, BOOL notify);
    // Mode 3 is always locked.
    BOOL IsLocked() const;
    void SetUndef(BOOL on);
    BOOL GetUndef() const { return (m_dwSwitch & ORCMB_UNDEF) ? TRUE : FALSE; }
    void Redraw(BOOL erase = FALSE);
    // For drop-down handlers: a locked or read-only combo closes its list again.
    void OnDropdown();

    CorComboEdit* GetEdit() const;
    // The client area less 2 pixels at the left, top and bottom and the drop button at the right.
    CRect GetStaticRect() const;
    CRect GetDropRect() const;
    // The selection field's height of a drop-down list in the window's font (the main window's
    // when null), measured once per combo and once per font; 0 when it cannot be measured.
    int GetFixHeight(QWidget* wnd = nullptr);
    // Draws the selection field (owner-drawn styles) into area (the static area when null).
    void DrawStatic(QPainter* dc, const CRect* area = nullptr);
    void CheckRaiseState(BOOL redraw);
    // A click: leaves the undefined state when auto-clear is on and the list is closed, and
    // tells the parent (1109 with the combo's id).
    void ClearUndefOnClick();
    // The flat face as painted now.
    QImage Render();

    // Fills the list after creation.
    virtual void Initialize();
    virtual void DoEditEnter();
    virtual void DoEditTab(KKeyMsg* msg);
    virtual void DoSelChanged();
    virtual void DoSetFocus();
    virtual void DoKillFocus();

    void DrawItem(KComboDrawItem& item) override;
    void MeasureItem(KComboMeasureItem& item) override;
    BOOL PreTranslateMessage(KKeyMsg* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT code) override;

protected:
    QLineEdit* CreateEdit() override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;

    void setSwitch(DWORD bit, BOOL on);
    // Opaque paint events while the flat face is on.
    void markOpaque();
    void placeEdit();
    void paintFlat(QPainter* dc);

    DWORD m_dwSwitch = ORCMB_FLAT | ORCMB_MODCOLOR | ORCMB_HOLDSEL;
    int m_nFixHeight = 0;
    bool m_bFixMeasured = false;
};
