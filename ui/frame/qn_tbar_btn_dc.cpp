/*
 * Paints toolbar buttons and separators into an image, with the pictures taken from a strip of
 * equally wide cells. BeginButton() sets the target, strip and picture and creates a scratch
 * image; DrawButton() composes the button there and copies it to the target, and EndButton() lets
 * go of all three images. Separators go straight to the target. The system colours and the
 * transparent colour are static and shared by all instances.
 */
#include "ui/frame/qn_tbar_btn_dc.h"

#include "ui/frame/qn_toolbar.h"
#include "ui/kit/sys_color.h"
#include "ui/settings/ui_gdi_set.h"

#include <QPainter>

#include <algorithm>
#include <functional>

namespace {

struct SysColors {
    COLORREF face = 0, shadow = 0, highlight = 0, caption = 0, frame = 0;
};

SysColors readColors() {
    return {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT),
            GetSysColor(COLOR_ACTIVECAPTION), GetSysColor(COLOR_WINDOWFRAME)};
}

// Read on first use and then kept. Every constructor refreshes this one copy, which changes the
// colours for existing objects too.
SysColors& colors() {
    static SysColors c = readColors();
    return c;
}

COLORREF& transparent() {
    // COLORREF(-1) means that no transparent colour has been taken yet.
    static COLORREF c = COLORREF(-1);
    return c;
}

// COLORREF holds red in the lowest byte and QRgb holds blue there, so a plain cast would swap the
// two.
QRgb rgbOf(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

void fill(QImage& image, const QRect& r, COLORREF c) {
    QPainter p(&image);
    p.fillRect(r, tvui::toQColor(c));
}

void outline(QImage& image, const QRect& r, COLORREF c) {
    QPainter p(&image);
    p.setPen(tvui::toQColor(c));
    // drawRect() with a one-pixel pen reaches one pixel past the rectangle's size, hence the
    // shrinking.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

} // namespace

CqnTBarBtnDC::CqnTBarBtnDC() { RefreshSysColors(); }

void CqnTBarBtnDC::RefreshSysColors() { colors() = readColors(); }

COLORREF CqnTBarBtnDC::FaceColor() { return colors().face; }
COLORREF CqnTBarBtnDC::ShadowColor() { return colors().shadow; }
COLORREF CqnTBarBtnDC::HighlightColor() { return colors().highlight; }
COLORREF CqnTBarBtnDC::CaptionColor() { return colors().caption; }

COLORREF CqnTBarBtnDC::TransparentColor() { return transparent(); }

void CqnTBarBtnDC::NoteFirstSource(const QImage& source) {
    // The first usable image decides with its top left pixel; later ones are ignored until
    // ResetTransparentColor().
    if (transparent() != COLORREF(-1) || source.isNull()) return;
    const QRgb p = source.pixel(0, 0);
    transparent() = RGB(qRed(p), qGreen(p), qBlue(p));
}

void CqnTBarBtnDC::ResetTransparentColor() { transparent() = COLORREF(-1); }

BOOL CqnTBarBtnDC::BeginButton(QImage* target, const QImage* strip, int imageIndex, const RECT& rect) {
    const CRect r(rect);
    if (!target || target->isNull() || r.Width() <= 0 || r.Height() <= 0) return FALSE;
    m_button = QImage(r.Width(), r.Height(), QImage::Format_RGB32);
    if (m_button.isNull()) return FALSE;
    // Only the pointers are kept, so both images must live until EndButton(). They are set after
    // the last check, so a failed call leaves the earlier target in place.
    m_pTarget = target;
    m_pStrip = strip;
    m_nImage = imageIndex;
    m_rect = r;
    // (-1, -1) stands until a picture has been drawn.
    m_ptPicture = QPoint(-1, -1);
    return TRUE;
}

void CqnTBarBtnDC::EndButton() {
    m_pTarget = nullptr;
    m_pStrip = nullptr;
    m_button = QImage();
}

void CqnTBarBtnDC::forEachInk(QPoint at, const QRect& clip, const std::function<void(QPoint, QRgb)>& put) const {
    if (!m_pStrip || m_pStrip->isNull() || m_nImage < 0) return;
    // Until a transparent colour is known, the button face colour counts as transparent.
    const COLORREF t = TransparentColor() == COLORREF(-1) ? FaceColor() : TransparentColor();
    const QRgb key = rgbOf(t) & 0xFFFFFF;
    // Picture 3 of a strip with 16-pixel cells starts at x 48. The loops also stop at the strip's
    // edges, so an index past the end draws nothing.
    const int sx0 = m_nImage * m_sizeImage.width();
    for (int y = 0; y < m_sizeImage.height() && y < m_pStrip->height(); ++y)
        for (int x = 0; x < m_sizeImage.width() && sx0 + x < m_pStrip->width(); ++x) {
            const QPoint to(at.x() + x, at.y() + y);
            const QRgb s = m_pStrip->pixel(sx0 + x, y);
            // Alpha is masked off before comparing with the key, and fully transparent pixels are
            // skipped whatever their colour.
            if (!clip.contains(to) || (s & 0xFFFFFF) == key || qAlpha(s) == 0) continue;
            put(to, s);
        }
}

void CqnTBarBtnDC::drawPicture(QImage& cell, QPoint at, const QRect& clip) {
    m_ptPicture = at;
    forEachInk(at, clip, [&cell](QPoint to, QRgb s) { cell.setPixel(to, s | 0xFF000000); });
}

void CqnTBarBtnDC::drawEmbossed(QImage& cell, QPoint at, const QRect& clip) {
    m_ptPicture = at;
    // The picture's shape (everything but the transparent colour) in the highlight colour one
    // pixel right and down, then in the shadow colour at its place.
    const QRgb light = rgbOf(HighlightColor()), dark = rgbOf(ShadowColor());
    forEachInk(at + QPoint(1, 1), clip, [&cell, light](QPoint to, QRgb) { cell.setPixel(to, light); });
    // Drawn second, so the shadow wins where both shapes overlap and the highlight shows only
    // along the lower right edges.
    forEachInk(at, clip, [&cell, dark](QPoint to, QRgb) { cell.setPixel(to, dark); });
}

void CqnTBarBtnDC::DrawButton(DWORD state, const RECT& rect, BOOL horizontal) {
    if (!m_pTarget) return;
    const CRect r(rect);
    const QRect onTarget(r.left, r.top, r.Width(), r.Height());
    if (!onTarget.intersects(m_pTarget->rect())) return;
    // The low byte of state holds the button style, bits 16 to 23 the button state.
    const BYTE style = BYTE(state & 0xFF), tbState = BYTE((state >> 16) & 0xFF);
    const SysColors& c = colors();
    QPainter target(m_pTarget);
    if (style & TBSTYLE_SEP) {
        if (!m_bNoSepBack) target.fillRect(onTarget, tvui::toQColor(c.face));
        if (horizontal) {
            // A wrapping separator ends a row and gets no line, at most the background.
            if (tbState & TBSTATE_WRAP) return;
            // A separator 8 wide at x 100 gets its shadow line at 104 and the highlight at 105,
            // which looks like a groove.
            const int x = onTarget.left() + onTarget.width() / 2;
            target.setPen(tvui::toQColor(c.shadow));
            target.drawLine(x, onTarget.top(), x, onTarget.bottom());
            target.setPen(tvui::toQColor(c.highlight));
            target.drawLine(x + 1, onTarget.top(), x + 1, onTarget.bottom());
        } else {
            const int y = onTarget.top() + onTarget.height() / 2;
            target.setPen(tvui::toQColor(c.shadow));
            target.drawLine(onTarget.left(), y, onTarget.right(), y);
            target.setPen(tvui::toQColor(c.highlight));
            target.drawLine(onTarget.left(), y + 1, onTarget.right(), y + 1);
        }
        return;
    }
    const bool disabled = !(tbState & TBSTATE_ENABLED);
    const bool checked = tbState & TBSTATE_CHECKED;
    const bool indeterminate = tbState & TBSTATE_INDETERMINATE;
    bool pressed = tbState & TBSTATE_PRESSED;
    bool hot = state & qntb::kPaintHot;
    // Disabled overrides pressed and hot, and pressed or indeterminate overrides hot, so the
    // choices below need not sort this out again.
    if (disabled) pressed = hot = false;
    if (pressed || indeterminate) hot = false;

    QImage& cell = m_button;
    const QRect all = cell.rect();
    fill(cell, all, c.face);
    if (checked || pressed || indeterminate) {
        // Only a button that is checked and nothing else gets the weak tint; under the cursor it
        // gets the strong one.
        const int percent = checked && !pressed && !indeterminate && !hot ? 5 : 30;
        fill(cell, all, _BlendColor(c.caption, c.face, percent));
        outline(cell, all, c.caption);
        QPainter p(&cell);
        p.setPen(tvui::toQColor(_BlendColor(c.caption, c.face, 50)));
        p.drawLine(1, 1, all.width() - 2, 1);
        p.drawLine(1, 1, 1, all.height() - 2);
    } else if (hot) {
        // The hot frame is one pixel smaller at the right and bottom, where the face colour stays
        // visible.
        const QRect h(0, 0, all.width() - 1, all.height() - 1);
        fill(cell, h, _BlendColor(c.caption, c.face, 10));
        outline(cell, h, c.caption);
    }
    const QRect area = all.adjusted(2, 2, -2, -2);
    // For a 24 x 22 button and a 16 x 15 picture the area is 20 x 18 and centred is (3, 3), rest
    // (4, 4). A picture larger than the area starts at its corner and is clipped.
    const QPoint centred(area.left() + std::max((area.width() - m_sizeImage.width() - 1) / 2, 0),
                         area.top() + std::max((area.height() - m_sizeImage.height() - 1) / 2, 0));
    const QPoint rest = centred + QPoint(1, 1);
    // Only a hot button that is not checked draws its picture at centred, one pixel up and left of
    // rest, so it seems to lift under the cursor.
    if (disabled || (indeterminate && !pressed)) drawEmbossed(cell, rest, area);
    else if (pressed || checked || !hot) drawPicture(cell, rest, area);
    else drawPicture(cell, centred, area);
    // The size comes from the rectangle given to BeginButton(); the one passed here only sets the
    // position.
    target.drawImage(onTarget.topLeft(), cell);
}
