#pragma once
// Flat edits of the command input bars: CorEdit (thin flat frame, lock modes, undefined state,
// colours for modified and locked text, input-method switching at focus, a popup editor for
// texts wider than the edit), its popup editor CorEditPopup, and CorEditXY, one window holding
// an X and a Y edit with a coordinate-mode label and menu.
//
// Window messages are pre-handlers: WindowProc does what the control adds, and the Qt event
// handler then runs the standard handling of the edit.

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "ui/kit/kit_wnd.h"

#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

class CKMiniFrameWnd;
class CorEditPopup;
class CorEditXY;

// Bits of CorEdit's switch word.
enum : WORD {
    OREDIT_FLAT = 0x0001,
    OREDIT_FEPON = 0x0002,
    OREDIT_FEPOFF = 0x0004,
    OREDIT_POPUP = 0x0008,
    OREDIT_MODCOLOR = 0x0010,
    OREDIT_HOLDSEL = 0x0020,
    OREDIT_LOCK1 = 0x0040,
    OREDIT_LOCK2 = 0x0080,
    OREDIT_LOCK3 = 0x0100,
    OREDIT_HOT = 0x0200,
    OREDIT_LOCKED = 0x0400,
    OREDIT_UNDEF = 0x0800
};

// Notification codes of the flat controls (WM_COMMAND to the owner).
constexpr UINT ORN_CLICKED = 0, ORN_CHANGED = 1, ORN_DBLCLK = 2, ORN_ENTER = 5;

// The shared colours of locked, undefined and modified text (black, grey, green).
COLORREF orLockColor();
COLORREF orUndefColor();
COLORREF orModifyColor();

// Posts WM_COMMAND (the control's id, code, the control) to the window the control reports
// to (its nearest window of ours, else its parent).
void orPostCommand(const QWidget* control, UINT code);
// TRUE while the cursor lies in the widget's window rectangle.
bool orCursorOver(const QWidget* w);

// The special colours of a flat edit by state; FALSE for the standard colours.
BOOL orEditColors(BOOL disabled, int lockMode, BOOL locked, BOOL undef, BOOL modifyColor, BOOL modified,
                  COLORREF& text, COLORREF& back);

class CorEdit : public QLineEdit, public CKWnd {
public:
    explicit CorEdit(QWidget* parent = nullptr);
    ~CorEdit() override;

    // Child edit with the rectangle and id; WS_BORDER gives the standard border when the flat
    // face is off.
    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id);

    void EnableFlatFace(BOOL on);
    BOOL IsFlatFaceEnabled() const { return (m_wSwitch & OREDIT_FLAT) ? TRUE : FALSE; }
    void EnableFepAutoOn(BOOL on);
    BOOL IsFepAutoOnEnabled() const { return (m_wSwitch & OREDIT_FEPON) ? TRUE : FALSE; }
    void EnableFepAutoOff(BOOL on);
    BOOL IsFepAutoOffEnabled() const { return (m_wSwitch & OREDIT_FEPOFF) ? TRUE : FALSE; }
    void EnableExternPopupEdit(BOOL on);
    BOOL IsExternPopupEditEnabled() const { return (m_wSwitch & OREDIT_POPUP) ? TRUE : FALSE; }
    void EnableModifyColor(BOOL on);
    BOOL IsModifyColorEnabled() const { return (m_wSwitch & OREDIT_MODCOLOR) ? TRUE : FALSE; }
    void EnableHoldSelAll(BOOL on);
    BOOL IsHoldSelAllEnabled() const { return (m_wSwitch & OREDIT_HOLDSEL) ? TRUE : FALSE; }
    // 1, 2 or 3; other values give mode 0. Clears the lock bit.
    void SetLockMode(int mode);
    int GetLockMode() const;
    BOOL IsLocked() const;
    WORD GetSwitchWord() const { return m_wSwitch; }

    virtual void SetLockState(BOOL locked, BOOL notify);
    // The window that receives the Enter notification.
    virtual QWidget* GetTopParent() const;
    // The Enter action: notification 5 to the top parent.
    virtual void DoEnter();

    void SetUndef(BOOL on);
    BOOL GetUndef() const { return (m_wSwitch & OREDIT_UNDEF) ? TRUE : FALSE; }
    // The selection as EM_GETSEL reports it; 0 when it cannot be read, else 1.
    int GetCursorPos(int& start, int& end);
    // Moves the caret by a posted click at the character (negative: the bottom-right corner).
    void SetCursorPos(int pos);
    // The point of a character in client coordinates (x of its left edge; negative once the
    // text has scrolled it out at the left).
    QPoint PosFromChar(int index) const;

    void CheckRaiseState(BOOL redraw);
    void DrawFlatFrame(QPainter* dc);
    // The colours of the text by state (the reflected WM_CTLCOLOR); FALSE for the defaults.
    virtual BOOL CtlColor(COLORREF& text, COLORREF& back);

    // The popup editor while it is open.
    CorEditPopup* GetPopup() const { return m_pPopup; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Right-button clicks toggle the lock (modes 1 and 2): no context menu then.
    virtual BOOL RightButtonLocks() const;
    // Opens the popup editor when the text has scrolled out at the left.
    void CheckPopupEdit(int key);
    void setSwitch(WORD bit, BOOL on);
    void applyColors();
    void applyFrame();
    void switchInputMethod(BOOL on, BOOL off);

    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;

    WORD m_wSwitch = OREDIT_FLAT | OREDIT_MODCOLOR | OREDIT_HOLDSEL;
    DWORD m_style = 0;
    QPointer<CorEditPopup> m_pPopup;
};

// The popup editor: a rich edit in a popup frame at the edit's place, grown with its text;
// white text on the modified colour. It deletes itself with its frame.
class CorEditPopup : public QTextEdit, public CKWnd {
public:
    explicit CorEditPopup(CorEdit* edit);
    ~CorEditPopup() override;

    // Creates the frame and the editor over the edit, copies the text and selection in and
    // shows it with the focus; FALSE when nothing could be shown.
    BOOL Open();
    // Fits the frame to the text at the edit's screen position.
    void Fit();
    // The edit's text and selection from the popup.
    void CopyBack();
    // Destroys the frame (and this editor) without copying.
    void Close();
    CorEdit* GetEdit() const { return m_pEdit; }
    CKMiniFrameWnd* GetFrame() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QPointer<CorEdit> m_pEdit;
    QPointer<CKMiniFrameWnd> m_pFrame;
    bool m_bClosing = false;
};

// One of the two edits of CorEditXY.
class CorEditXY_Sub : public CorEdit {
public:
    CorEditXY_Sub(CorEditXY* pair, BOOL isX);

    CorEditXY_Sub* m_pNext = nullptr;
    CorEditXY_Sub* m_pPrev = nullptr;

    BOOL IsX() const { return m_bX; }
    void SetLockState(BOOL locked, BOOL notify) override;
    // The characters the coordinates accept.
    static BOOL IsCharAllowed(QChar c);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    // Enter and Tab: mode letter, focus walk, Enter action; TRUE when the key was consumed.
    BOOL HandleEnterTab(QKeyEvent* e);

private:
    CorEditXY* m_pPair;
    BOOL m_bX;
};

// Bits of CorEditXY's switch word.
enum : WORD { ORXY_FLAT = 0x0001, ORXY_PCOORD = 0x0100, ORXY_XENTER = 0x0200, ORXY_HOT = 0x0400 };

class CorEditXY : public QWidget, public CKWnd {
public:
    // Coordinate-mode menu commands: 100 + mode.
    static constexpr UINT kModeCmdFirst = 100;
    static constexpr int kXId = 100, kYId = 101;

    explicit CorEditXY(QWidget* parent = nullptr);
    ~CorEditXY() override;

    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id);

    CorEditXY_Sub* GetEditX() const { return m_pX; }
    CorEditXY_Sub* GetEditY() const { return m_pY; }

    void EnableFlatFace(BOOL on);
    BOOL IsFlatFaceEnabled() const { return (m_wSwitch & ORXY_FLAT) ? TRUE : FALSE; }
    void EnablePCoord(BOOL on);
    BOOL IsPCoordEnabled() const { return (m_wSwitch & ORXY_PCOORD) ? TRUE : FALSE; }
    void EnableXEnterEvent(BOOL on);
    BOOL IsXEnterEventEnabled() const { return (m_wSwitch & ORXY_XENTER) ? TRUE : FALSE; }

    void SetLockMode(int mode);
    int GetLockMode() const;
    void EnableModifyColor(BOOL on);
    BOOL IsModifyColorEnabled() const;
    void EnableHoldSelAll(BOOL on);
    BOOL IsHoldSelAllEnabled() const;
    void EnableFepAutoOn(BOOL on);
    BOOL IsFepAutoOnEnabled() const;
    void EnableFepAutoOff(BOOL on);
    BOOL IsFepAutoOffEnabled() const;
    void EnableExternPopupEdit(BOOL on);
    BOOL IsExternPopupEditEnabled() const;

    // Two-edit values: bit 0 the X edit, bit 4 the Y edit.
    void SetLockState(int value);
    int IsLocked() const;
    void SetUndef(int value);
    int GetUndef() const;
    BOOL GetModify() const;
    void SetModify(BOOL on);

    int GetMode() const { return m_nMode; }
    // The label of a mode ("A>" …) and its menu text.
    static QString ModeLabel(int mode);
    static QString ModeMenuText(int mode);

    virtual void DoEnter(BOOL fromY);
    virtual void DoNotifyLocked(BOOL notify);

    void CheckRaiseState(BOOL redraw);
    void ReCalclayout();
    void ReCalclayoutH();
    // The focus to the next (or previous) tab stop among the pair's siblings.
    void MoveFocusOut(BOOL next);
    int LabelWidth() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    // The edits follow every size change (a bar places the pair after creating it).
    void resizeEvent(QResizeEvent* e) override;

private:
    void setSwitch(WORD bit, BOOL on);
    QString pairText() const;

    CorEditXY_Sub* m_pX = nullptr;
    CorEditXY_Sub* m_pY = nullptr;
    int m_nMode = 0;
    WORD m_wSwitch = ORXY_FLAT | ORXY_PCOORD;
};
