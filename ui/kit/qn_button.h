#pragma once
// The kit's buttons.
//
// CqnButton: a push button driven wholly by keys in a dialog (Enter clicks it, the arrows
// move the focus). CKOwnerDrawButton: the owner-drawn base that paints a classic or a flat
// button into an image and lets derived classes draw the content. CKBitmapButton: a bitmap
// beside, above, below or instead of the text, whose bitmap follows the system colours
// (CKLoadSysColorBitmap). CKMenuButton: a bitmap button with an arrow that drops a popup
// menu. CLockCheckBox: a check box drawn as a lock.

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/owner_draw.h"

#include <QAbstractButton>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QString>



// Puts the bitmap resource id (an indexed picture) into bitmap with black, 0x808080, 0xC0C0C0
// and white of its colour table replaced by the system colours COLOR_BTNTEXT, COLOR_BTNSHADOW,
// COLOR_BTNFACE and COLOR_BTNHIGHLIGHT; 1 when built, 0 (bitmap unchanged) when there is no
// such picture.
BOOL CKLoadSysColorBitmap(QImage& bitmap, UINT id);
// The same for a resource name: "#<id>" or the number as text; 0 for any other name.
BOOL CKLoadSysColorBitmap(QImage& bitmap, const QString& name);

class CqnButton : public QPushButton, public CKWnd {
public:
    explicit CqnButton(QWidget* parent = nullptr);
    ~CqnButton() override;

    // Takes the place of the dialog's push button with the id (a placeholder of the template):
    // its place, id, text, enabled and visible state; then PreSubclassWindow. When the control
    // with the id is this button only PreSubclassWindow runs. FALSE when the dialog has no
    // other push button with the id.
    BOOL SubclassDlgItem(UINT id, QWidget* dialog);
    virtual void PreSubclassWindow();

    // Moves the focus from w to the previous or next control of its dialog (WM_NEXTDLGCTL to
    // a dialog or page of the kit, else the widgets' focus chain).
    static void MoveDlgFocus(QWidget* w, bool previous);

    // WM_GETDLGCODE: a push button's code with DLGC_WANTARROWS and DLGC_WANTMESSAGE.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Enter posts a left press and release at (5, 5) (a click); the left and right arrows
    // move the focus to the previous and next control. Tab walks the parent as always.
    void keyPressEvent(QKeyEvent* e) override;
};

class CKOwnerDrawButton : public CqnButton {
public:
    // Look flags.
    enum : WORD { kNewLook = 0x0001, kFlatFace = 0x0002, kRaised = 0x0010 };

    explicit CKOwnerDrawButton(QWidget* parent = nullptr);
    ~CKOwnerDrawButton() override;

    // The colours every owner-drawn button paints with, read from the system at
    // construction and on a system colour change.
    static COLORREF sm_clrShadow, sm_clrHilite, sm_clrFace, sm_clrFrame;
    static void LoadSysColors();

    // Takes the place of the parent's push button with the id; 0 or 1.
    virtual BOOL AttachButton(int id, QWidget* parent);
    // Makes the button a child of parent with the text, rectangle and id (WS_VISIBLE shows it).
    virtual BOOL Create(const QString& text, DWORD style, const CRect& rect, QWidget* parent, int id);
    // The user clicked the button (before its BN_CLICKED goes out); empty here.
    virtual void OnBnClicked();

    BOOL IsFlatFace() const { return (m_wLook & kFlatFace) ? TRUE : FALSE; }
    void SetFlatFace(BOOL flat);
    BOOL IsRaised() const { return (m_wLook & kRaised) ? TRUE : FALSE; }
    WORD GetLook() const { return m_wLook; }

    // Flat buttons: raised while enabled and the cursor is over the window or the focus is on
    // it (or inside it); a change repaints. The position is the cursor's, or the given one.
    void UpdateRaised(const QPoint* globalPos = nullptr);

    // ---- Drawing
    // Before and after the button is painted into the image (empty here).
    virtual void PreDrawButton(QPainter* screen, QImage* memory);
    virtual void PostDrawButton(QPainter* screen, QImage* memory);
    // The etched look of a disabled button, on the image of its paint.
    virtual void DrawDisabled(QImage& image, int width, int height);
    virtual void DrawFocus(QPainter* dc, CRect& rect) = 0;
    // The focus of the item while it has it, in the look's focus rectangle.
    virtual void DrawFocus(QPainter* dc, DRAWITEMSTRUCT* dis);
    // Face and edges; returns the content rectangle.
    virtual CRect DrawButton(QPainter* dc, DRAWITEMSTRUCT* dis);
    virtual void DrawSpecific(QPainter* dc, DRAWITEMSTRUCT* dis, CRect& content) = 0;
    // Paints the button into an image and copies it to the screen at once (ODA_DRAWENTIRE,
    // ODA_SELECT), then draws the focus.
    virtual void DrawItem(DRAWITEMSTRUCT* dis);

    // The colour a face pixel takes under the tint of a raised (10 %) or pushed (30 %) button:
    // per channel (w x caption + (100 - w) x face) / 100.
    static COLORREF TintColor(COLORREF caption, COLORREF face, bool pushed);

    // WM_SYSCOLORCHANGE (the colours read again), WM_IDLEUPDATECMDUI (the raised state).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The state of the button as a draw request: ODS_SELECTED pushed, ODS_FOCUS, ODS_DISABLED.
    DRAWITEMSTRUCT MakeDrawItem(QPainter* painter, UINT action) const;
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool event(QEvent* e) override;

    WORD m_wLook = 0;
};

class CKBitmapButton : public CKOwnerDrawButton {
public:
    enum Alignment { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3, kCenter = 4 };

    explicit CKBitmapButton(QWidget* parent = nullptr);
    ~CKBitmapButton() override;

    // Store the bitmap and alignment, load the bitmap (CKLoadSysColorBitmap), attach or
    // create the button and lay it out; 0 when the bitmap or the window fails.
    virtual BOOL AttachButton(int id, Alignment alignment, const QString& bitmap, QWidget* parent);
    virtual BOOL AttachButton(int id, Alignment alignment, int bitmapId, QWidget* parent);
    virtual BOOL Create(const QString& text, DWORD style, Alignment alignment, int bitmapId, const CRect& rect,
                        QWidget* parent, int id);
    virtual BOOL Create(const QString& text, DWORD style, Alignment alignment, const QString& bitmap,
                        const CRect& rect, QWidget* parent, int id);
    using CKOwnerDrawButton::AttachButton;
    using CKOwnerDrawButton::Create;
    // The bitmap and text rectangles for the client size.
    virtual void CalcLayout();

    CSize GetIndents() const { return m_szIndents; }
    // Stores, lays out again and repaints.
    void SetIndents(CSize indents);
    // Sizes the window to the text and bitmap with the indents.
    void SizeToContent();

    Alignment GetAlignment() const { return m_nAlignment; }
    const QImage& GetBitmap() const { return m_bitmap; }
    const CRect& GetBitmapRect() const { return m_rcBitmap; }
    const CRect& GetTextRect() const { return m_rcText; }

    // Alignment 4: the bitmap rectangle inflated by 3; otherwise a rectangle one pixel larger
    // than the measured text, centred in the text rectangle.
    void DrawFocus(QPainter* dc, CRect& rect) override;
    using CKOwnerDrawButton::DrawFocus;
    // The bitmap at its rectangle (moved by the content's origin) and, unless the alignment
    // is 4, the text black on the face colour, centred on one line in the text rectangle.
    void DrawSpecific(QPainter* dc, DRAWITEMSTRUCT* dis, CRect& content) override;

    // WM_SYSCOLORCHANGE reloads the bitmap first; WM_SIZE lays out.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    QSize sizeHint() const override;

protected:
    // Loads the stored bitmap with the system colours; FALSE when it cannot.
    BOOL LoadBitmap();
    void resizeEvent(QResizeEvent* e) override;
    // The window text without the mnemonic marks' effect on measuring.
    QSize TextSize() const;

    int m_nBitmapId = 0;      // the bitmap by number, or 0
    QString m_strBitmapName;  // the bitmap by name
    QImage m_bitmap;
    CSize m_szIndents{5, 5};
    CRect m_rcBitmap;
    CRect m_rcText;
    Alignment m_nAlignment = kLeft;
};

class CKMenuButton : public CKBitmapButton {
public:
    enum Direction { kDown = 0, kRightward = 1 };

    explicit CKMenuButton(QWidget* parent = nullptr);
    // Destroys the menu it holds.
    ~CKMenuButton() override;

    // Take the item's text (at most 200 characters) or the given text, hold the menu, set the
    // direction and the arrow bitmap 25505 (down) or 25506 (right), alignment 1 with a text,
    // else 4.
    BOOL AttachButton(int id, QWidget* parent, QMenu* menu, Direction direction);
    BOOL Create(const QString& text, DWORD style, const CRect& rect, QWidget* parent, int id, QMenu* menu,
                Direction direction);

    // Holds the menu (the previous one is let go, not destroyed).
    void SetMenu(QMenu* menu);
    QMenu* GetMenu() const { return m_pMenu; }
    void SetMenuType(int type) { m_nMenuType = type; }
    int GetMenuType() const { return m_nMenuType; }
    // New arrow bitmap, layout and repaint.
    void SetDirection(Direction direction);
    Direction GetDirection() const { return m_nDirection; }
    // The window the chosen command goes to (null: the application's main window).
    void SetMessageOwner(QWidget* owner) { m_pOwner = owner; }

    // The menu at the bottom-left (down) or top-right (right) corner, tracked through CqnMenu;
    // the button keeps its look while it is open, and the press that closes it is dropped.
    void OnBnClicked() override;
    // Nothing while the menu is open (the last picture stays).
    void DrawItem(DRAWITEMSTRUCT* dis) override;

    // Whether the menu is open.
    bool IsTracking() const { return m_nDraw == 0; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    BOOL SetArrow(const QString& text);

    QPointer<QMenu> m_pMenu;
    Direction m_nDirection = kDown;
    QPointer<QWidget> m_pOwner;
    int m_nMenuType = 0;
    int m_nDraw = 1;
    QImage m_lastPicture; // the button as painted last
};

class CLockCheckBox : public QAbstractButton, public CKWnd {
public:
    explicit CLockCheckBox(QWidget* parent = nullptr);
    ~CLockCheckBox() override;

    // Takes the place of the dialog's button with the id; FALSE without one.
    BOOL SubclassDlgItem(UINT id, QWidget* dialog);

    BOOL IsLocked() const { return m_nLock ? TRUE : FALSE; }

    // Fills with the background colour, the lock icon 2 pixels from the left, the text from
    // 20 pixels, and with the focus a dotted frame round the text.
    virtual void DrawItem(DRAWITEMSTRUCT* dis);

    // BM_SETCHECK (wParam 1 locks, anything else unlocks; repaints on a change; 0),
    // BM_GETCHECK and BM_GETSTATE (the lock, 0 or 1).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    // A left press toggles the lock and repaints, then the button's own handling.
    void mousePressEvent(QMouseEvent* e) override;

private:
    QImage m_iconLocked, m_iconUnlocked; // loaded on first draw
    int m_nLock = 0;
};
