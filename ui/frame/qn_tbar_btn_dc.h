#pragma once
// CqnTBarBtnDC: paints one button of a classic tool bar at a time in the flat style. The
// button is drawn into an image of its own (frame, tint, picture from the bar's strip) and
// then copied onto the target. Colours are the cached system colours; the transparent colour
// of the pictures is one value for every classic bar.

#include "platform/geometry.h"
#include "platform/win_types.h"

#include <QImage>

#include <functional>

// State word of DrawButton: the button's style in bits 0-7, its state in bits 16-23, hot in
// bit 25.
namespace qntb {
constexpr DWORD kPaintHot = 0x02000000;
inline DWORD paintState(BYTE style, BYTE state, bool hot) {
    return DWORD(style) | (DWORD(state) << 16) | (hot ? kPaintHot : 0);
}
} // namespace qntb

class CqnTBarBtnDC {
public:
    // Reads the system colours again.
    CqnTBarBtnDC();

    void SetImageSize(int cx, int cy) { m_sizeImage = QSize(cx, cy); }
    // Separators leave the background as it is.
    void SetNoSeparatorBackground(BOOL on) { m_bNoSepBack = on; }
    // Sets up the painting of one button onto target; FALSE when the rectangle is empty or there
    // is no target.
    BOOL BeginButton(QImage* target, const QImage* strip, int imageIndex, const RECT& rect);
    void DrawButton(DWORD state, const RECT& rect, BOOL horizontal);
    void EndButton();
    // Where the last picture was put, in the button's cell (tests).
    QPoint LastPicturePos() const { return m_ptPicture; }

    // Face, shadow, highlight, active caption and window frame as cached.
    static COLORREF FaceColor();
    static COLORREF ShadowColor();
    static COLORREF HighlightColor();
    static COLORREF CaptionColor();
    static void RefreshSysColors();
    // The transparent colour of every classic bar: the top-left pixel of the first source
    // picture loaded; (COLORREF)-1 until then.
    static COLORREF TransparentColor();
    static void NoteFirstSource(const QImage& source);
    static void ResetTransparentColor();

private:
    void drawPicture(QImage& cell, QPoint at, const QRect& clip);
    void drawEmbossed(QImage& cell, QPoint at, const QRect& clip);
    // Every pixel of the picture that is not the transparent colour, placed at a point and
    // clipped.
    void forEachInk(QPoint at, const QRect& clip, const std::function<void(QPoint, QRgb)>& put) const;

    QImage* m_pTarget = nullptr;
    const QImage* m_pStrip = nullptr;
    int m_nImage = -1;
    QSize m_sizeImage{16, 15};
    QImage m_button;
    CRect m_rect;
    BOOL m_bNoSepBack = FALSE;
    QPoint m_ptPicture{-1, -1};
};
