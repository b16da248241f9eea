#pragma once
// Flat controls of the command input bars and property bars: a face without a 3D border that
// shows a thin frame with cut corners while the pointer is over it or it has the focus, and
// that can paint the host bar's background behind itself (transparent). Each control paints
// into an image and shows it. The idle update follows the event loop's aboutToBlock.

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "ui/kit/kit_wnd.h"

#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <memory>

class QPainter;

// Bits of the draw-state word of the flat buttons.
enum : UINT {
    ORBS_HOT = 0x0001,        // pointer over the control, or focus
    ORBS_PRESSED = 0x0002,    // left button or Space held on it
    ORBS_DROPPRESSED = 0x0004, // the drop part of a two-part button is pressed
    ORBS_DISABLED = 0x0008,   // drawing only
    ORBS_UNDEF = 0x0010,      // no defined value
    ORBS_FOCUS = 0x0020,      // drawing only: focus rectangle
    ORBS_MENULOCK = 0x0040,   // two-part: a selection menu was just shown; presses are ignored
    ORBS_CHECKED = 0x0080,
    ORBS_SELECT = 0x0100,     // two-part: selection mode
    ORBS_2PART = 0x0200,      // two-part: only the drop part opens the menu
    ORBS_DROPPART = 0x0400,   // two-part: a drop part is laid out
    ORBS_CHECKFRAME = 0x0800, // drawing only: the check box's frame
    ORBS_NOHOT = 0x1000,      // no hot tracking (two-part buttons: the old style)
    ORBS_TRANSPARENT = 0x2000, // the bar's background behind the control
    ORBS_CHOSEN = 0x4000      // two-part: a choice was made in the selection menu
};

// Flat label: a static text; transparent, it draws only its text, centred on one line.
class CorLabel : public QLabel, public CKWnd {
public:
    explicit CorLabel(QWidget* parent = nullptr);

    BOOL Create(const QString& text, DWORD style, const CRect& rect, QWidget* parent, UINT id);
    void SetTransparent(BOOL on);
    BOOL GetTransparent() const { return (m_wState & ORBS_TRANSPARENT) ? TRUE : FALSE; }
    void SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_clrBk; }
    void Redraw(BOOL erase = FALSE);
    DWORD GetStyle() const { return m_style; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    // The owner-drawn painting (transparent only).
    virtual void DrawItem(QPainter* dc, const CRect& rect);

    WORD m_wState = 0;
    COLORREF m_clrBk;
    DWORD m_style = 0;
};

// Flat push button or check box (BS_… style). A press is kept until the release arrives over
// the button or the idle update finds every key and mouse button up.
class CorButton : public QWidget, public CKWnd {
public:
    explicit CorButton(QWidget* parent = nullptr);
    ~CorButton() override;

    virtual BOOL Create(const QString& text, DWORD style, const CRect& rect, QWidget* parent, UINT id);

    void SetTransparent(BOOL on);
    BOOL GetTransparent() const { return (m_wState & ORBS_TRANSPARENT) ? TRUE : FALSE; }
    void SetUndef(BOOL on);
    BOOL GetUndef() const { return (m_wState & ORBS_UNDEF) ? TRUE : FALSE; }
    void SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_clrBk; }
    void Redraw(BOOL erase = FALSE);
    // Hot tracking: hot while enabled and under the cursor or focused.
    virtual void CheckRaiseState(BOOL redraw);

    DWORD GetStyle() const { return m_style; }
    void SetStyle(DWORD style);
    QString GetWindowText() const { return m_text; }
    // WM_SETTEXT with the text.
    void SetWindowText(const QString& text);
    // The stored state word (without the drawing-only bits).
    WORD GetStateWord() const { return m_wState; }
    // What the button would show now, painted into an image (the paint event shows it).
    QImage Render();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    virtual void DrawPushButton(QPainter* dc, CRect rect, UINT flags);
    virtual void DrawCheckBox(QPainter* dc, CRect rect, UINT flags);

protected:
    // WM_PAINT: paints the whole button on the image's painter.
    virtual void OnPaint(QPainter* dc);
    // The drawing flags of step "state word + disabled + focus + pushed".
    UINT PaintFlags();
    // Text of a push button (disabled text embossed).
    void DrawButtonText(QPainter* dc, const CRect& rect, UINT flags, COLORREF text, COLORREF light,
                        COLORREF shadow, int align = Qt::AlignCenter);
    void DrawFocus(QPainter* dc, CRect rect);

    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

    WORD m_wState = 0;
    COLORREF m_clrBk;
    DWORD m_style = 0;
    QString m_text;
};

// Quick button: a push button whose face is tinted by the active-caption colour, 10 % while
// hot and 30 % while pressed or checked (or takes the pushed colour when one was set).
class CorBtnQ : public CorButton {
public:
    explicit CorBtnQ(QWidget* parent = nullptr);
    void SetPushedBkColor(COLORREF color);
    void DrawPushButton(QPainter* dc, CRect rect, UINT flags) override;

protected:
    COLORREF m_clrPushedBk = 0;
    BOOL m_bPushedBkSet = FALSE;
};

// Bitmap button: a flat frame around part of a bitmap (owned by the button).
class CorBtnBmp : public CorButton {
public:
    explicit CorBtnBmp(QWidget* parent = nullptr);
    ~CorBtnBmp() override;
    // Takes the bitmap (null: none); the source rectangle is src, or the whole bitmap.
    void SetBitmap(QImage* bitmap, const CRect* src = nullptr);
    const CRect& GetSourceRect() const { return m_rcSrc; }

protected:
    void OnPaint(QPainter* dc) override;

    std::unique_ptr<QImage> m_bitmap;
    CRect m_rcSrc;
};

namespace tvui {
// Sends WM_IDLEUPDATECMDUI to the control each time the event loop is about to wait after an
// event reached the program or the pointer moved (only while the control is visible and no
// popup menu is tracked).
void followIdleUpdates(QWidget* w);
// Test hook: how many passes of idle updates have been served since the program began.
unsigned long idlePassesServed();
} // namespace tvui
