#pragma once
// Two-part buttons (a main part and a narrow drop part with an arrow that opens a menu), and
// the drawing routines every flat control shares.

#include "ui/kit/or_button.h"

class QMenu;

// A host bar that paints its own background behind transparent flat controls: fills rect,
// given in the bar's coordinates, on a painter already set up in those coordinates.
class CorBarBackground {
public:
    virtual ~CorBarBackground() = default;
    virtual void FillBarBackground(QPainter* dc, const QRect& rect) = 0;
};

// The notification a two-part button posts to its owner (a click on the main part of a
// two-part button, a choice in a selection menu).
constexpr UINT OR2N_COMMAND = 1;
// The timer that ends the menu lock.
constexpr UINT OR2_TIMER_MENULOCK = 100;

class CorBtn2Part : public CorButton {
public:
    // A face bitmap by resource id (0: none), or a caption; the menu is not owned. select:
    // the menu is a list of choices and the button shows the chosen one.
    CorBtn2Part(UINT bitmapId, QMenu* menu, BOOL select, QWidget* parent = nullptr);
    CorBtn2Part(const QString& caption, QMenu* menu, BOOL select, QWidget* parent = nullptr);

    // Creates the window with an empty window text.
    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id);
    using CorButton::Create;

    void Enable2Part(BOOL on);
    BOOL Is2PartEnabled() const { return (m_wState & ORBS_2PART) ? TRUE : FALSE; }
    void EnableOldStyle(BOOL on);
    BOOL IsOldStyle() const { return (m_wState & ORBS_NOHOT) ? TRUE : FALSE; }

    QString GetCaption() const { return m_strCaption; }
    void SetCaption(const QString& caption);
    QMenu* GetMenu() const { return m_pMenu; }
    int GetCurSel() const { return m_nCurSel; }
    int GetItemCount() const { return m_nItemCount; }
    // -1 outside the window, 1 in the drop part of a two-part button, else 0 (client point).
    int HitTest(const QPoint& p) const;
    // The width of the drop part: 9 below 24 pixels of height, else 11.
    int DropPartWidth() const { return height() < 24 ? 9 : 11; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT id) override;
    void CheckRaiseState(BOOL redraw) override;

    // The whole face.
    virtual void DrawButton(QPainter* dc, CRect rect, UINT flags);
    // After the face: rect is the drawn caption or image.
    virtual void DrawButtonFaceEnd(QPainter* dc, const CRect& rect, UINT flags);
    // A click: part 0 main part of a two-part button, 1 drop part, 2 whole button.
    virtual void DoCommand(int part);
    // Prepares the menu for the current selection; 0 refuses it.
    virtual int OnMenuBegin(int curSel);
    // A choice of item index; non-zero lets the button select it and notify.
    virtual int OnMenuClose(int index);
    // The selection changed.
    virtual void OnSelChanged();
    // The face bitmap and its source rectangle; FALSE when there is none.
    virtual BOOL _LoadImage(BOOL large, QImage& bitmap, CRect& src);
    virtual void _FreeImage(QImage& bitmap);

    // Background and frame of a flat item; shrinks rect to the content area (1 horizontally,
    // 2 vertically on each side). face (COLORREF)-1: the visual style's face. owner: the
    // window painted (a dialog parent gets its button face under the cut corners).
    static void _DrawFrame(QPainter* dc, CRect& rect, UINT flags, COLORREF face, BOOL flat,
                           const QWidget* owner = nullptr);
    // Draws (x, y, w, h) of src into rect with src's pixel (0, 0) as the transparent colour;
    // disabled: an embossed silhouette. out receives the area used.
    static void _DrawImage(QPainter* dc, const CRect& rect, const QImage& src, int x, int y, int w, int h,
                           BOOL disabled, CRect* out = nullptr, BOOL fit = FALSE);
    // The host bar's background behind the control (its client area when area is null).
    static void _DrawTransBkgnd(const QWidget* wnd, QPainter* dc, const CRect* area = nullptr);
    // The drop arrow (bitmap 26148, or 26149 when large) centred in rect.
    static void _DrawArrow(QPainter* dc, const CRect& rect, UINT flags, BOOL large);
    // The visual style's face of a tool-bar button by the drawing flags (pressed, hot, plain).
    static void _DrawToolbarFace(QPainter* dc, const QRect& rect, UINT flags);

protected:
    void OnPaint(QPainter* dc) override;
    // The caption centred in rect, then DrawButtonFaceEnd.
    void _DrawText(QPainter* dc, const QString& text, const CRect& rect, UINT flags);
    int SetCurSel(int index);
    void PostNotify();

    QString m_strCaption;
    int m_nBitmapId = -1;
    QMenu* m_pMenu = nullptr;
    int m_nCurSel = 0;
    int m_nItemCount = 0;
};
