/*
 * Draws and drives a family of push buttons and a lock check box that paint themselves in system
 * colours through DRAWITEMSTRUCT, on top of Qt widgets that also answer Windows-style messages. A
 * button is created directly or takes the place of a placeholder in a dialog. Painting then runs
 * from paintEvent through MakeDrawItem to DrawItem, which builds the face, bitmap and text in an
 * off-screen image, embosses or tints it, copies it out and adds the focus frame. Clicks from
 * mouse, Space or Enter end in OnBnClicked, which the menu button uses to open its menu. The
 * button colours are static and shared, so a palette change reloads them, and bitmaps recoloured
 * at load time are loaded again.
 */
#include "ui/kit/qn_button.h"

#include "platform/cursor_pos.h"
#include "ui/frame/menu_owner_draw.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_place.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/notify.h"
#include "ui/kit/qn_dialog_base.h"
#include "ui/kit/sys_color.h"
#include "ui/settings/ui_gdi_set.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr UINT kArrowDown = 25505, kArrowRight = 25506;
constexpr UINT kIconUnlocked = 25550, kIconLocked = 25551;
constexpr int kMenuTextMax = 200;
constexpr int kTintRaised = 10, kTintPushed = 30;

QColor qcQnButton(COLORREF c) { return tvui::toQColor(c); }

// The top and left edges in one colour, the bottom and right edges in another.
void draw3dRect(QPainter* dc, const CRect& r, COLORREF topLeft, COLORREF bottomRight) {
    // The right and bottom edges are drawn last at full length, so they own the top-right and
    // bottom-left corners. In a 10 by 6 rectangle at the origin, the top line covers x 0 to 8 and
    // the right line takes x 9 on all six rows.
    const int w = r.Width(), h = r.Height();
    if (w <= 0 || h <= 0) return;
    dc->fillRect(QRect(r.left, r.top, w - 1, 1), qcQnButton(topLeft));
    dc->fillRect(QRect(r.left, r.top, 1, h - 1), qcQnButton(topLeft));
    dc->fillRect(QRect(r.right - 1, r.top, 1, h), qcQnButton(bottomRight));
    dc->fillRect(QRect(r.left, r.bottom - 1, w, 1), qcQnButton(bottomRight));
}

void frameRectQnButton(QPainter* dc, const CRect& r, COLORREF c) {
    const int w = r.Width(), h = r.Height();
    if (w <= 0 || h <= 0) return;
    dc->fillRect(QRect(r.left, r.top, w, 1), qcQnButton(c));
    dc->fillRect(QRect(r.left, r.bottom - 1, w, 1), qcQnButton(c));
    dc->fillRect(QRect(r.left, r.top, 1, h), qcQnButton(c));
    dc->fillRect(QRect(r.right - 1, r.top, 1, h), qcQnButton(c));
}

// The dotted focus frame: the shared pattern in the text colour on the face colour.
void drawFocusFrame(QPainter* dc, const CRect& r, COLORREF text, COLORREF back) {
    dc->save();
    dc->setPen(qcQnButton(text));
    dc->setBackground(qcQnButton(back));
    _FrameRectShared(dc, r);
    dc->restore();
}

// A press or release of the left button at the point, as a posted message would bring it.
void postMouseQnButton(QWidget* w, QEvent::Type type, const QPoint& at) {
    // A mouse event carries the buttons still held after it, so a release reports none although
    // its own button is the left one.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    // postEvent takes ownership of the event, which must therefore be on the heap. Delivery waits
    // for the event loop, after the current handler has returned.
    QCoreApplication::postEvent(w, new QMouseEvent(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                                                   buttons, Qt::NoModifier));
}

} // namespace

// ---- CKLoadSysColorBitmap

BOOL CKLoadSysColorBitmap(QImage& bitmap, UINT id) {
    // On a failed load the function returns before it assigns, so the caller's bitmap keeps its
    // former content.
    QImage image = tvui::LoadResBitmap(id);
    if (image.isNull()) return 0;
    // The recolouring below edits a colour table, so the image has to be in palette form first.
    if (image.format() != QImage::Format_Indexed8) image = image.convertToFormat(QImage::Format_Indexed8);
    if (image.isNull()) return 0;
    struct Swap {
        QRgb from;
        int sysColor;
    };
    // Four fixed colours stand for system colours. A table entry of C0C0C0 takes on the current
    // button face colour, whatever that is, and entries matching none of the four keep their own.
    const Swap swaps[] = {{qRgb(0, 0, 0), COLOR_BTNTEXT},
                          {qRgb(0x80, 0x80, 0x80), COLOR_BTNSHADOW},
                          {qRgb(0xC0, 0xC0, 0xC0), COLOR_BTNFACE},
                          {qRgb(0xFF, 0xFF, 0xFF), COLOR_BTNHIGHLIGHT}};
    QList<QRgb> table = image.colorTable();
    for (QRgb& entry : table) {
        if (qAlpha(entry) == 0) continue; // the transparent entry stays
        for (const Swap& s : swaps) {
            // Alpha is left out of the comparison and put back unchanged afterwards.
            if ((entry & 0xFFFFFF) == (s.from & 0xFFFFFF)) {
                const COLORREF c = GetSysColor(s.sysColor);
                entry = qRgba(GetRValue(c), GetGValue(c), GetBValue(c), qAlpha(entry));
                // Stopping at the first match matters because the entry has just changed: if the
                // text colour were 808080, a black entry would otherwise match again and end up in
                // the shadow colour.
                break;
            }
        }
    }
    image.setColorTable(table);
    bitmap = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return bitmap.isNull() ? 0 : 1;
}

BOOL CKLoadSysColorBitmap(QImage& bitmap, const QString& name) {
    QString number = name;
    // Accepts a resource number with or without a leading '#', so "#25505" and "25505" load the
    // same bitmap. Other text fails the conversion and gives 0, as does the number zero.
    if (number.startsWith(u'#')) number.remove(0, 1);
    bool ok = false;
    const uint id = number.toUInt(&ok);
    return ok && id > 0 ? CKLoadSysColorBitmap(bitmap, UINT(id)) : 0;
}

// ---- CqnButton

CqnButton::CqnButton(QWidget* parent) : QPushButton(parent), CKWnd(this) { setAutoDefault(false); }

CqnButton::~CqnButton() = default;

// Puts this button in the place of the dialog's placeholder with the given id. The placeholder
// must be a QPushButton with no CKWnd attached; a missing item, another widget type or an already
// wrapped button gives FALSE and changes nothing. On success the placeholder is destroyed, so
// pointers to it must not be used afterwards.
BOOL CqnButton::SubclassDlgItem(UINT id, QWidget* dialog) {
    QWidget* item = tvui::GetDlgItem(dialog, int(id));
    // The button already is the dialog item, so there is nothing to take over.
    if (item == this) {
        PreSubclassWindow();
        return TRUE;
    }
    auto* holder = qobject_cast<QPushButton*>(item);
    if (!holder || CKWnd::FromWidget(holder)) return FALSE;
    const bool hadFocus = tvui::TakeDlgItemPlace(holder, this);
    tvui::SetDlgCtrlID(this, int(id));
    setText(holder->text());
    // isVisibleTo gives the placeholder's own shown or hidden state even while the dialog itself
    // is not yet on screen, where isVisible would report false. It has to be read before the
    // delete.
    setVisible(holder->isVisibleTo(holder->parentWidget()));
    delete holder;
    if (hadFocus) setFocus();
    PreSubclassWindow();
    return TRUE;
}

// Does nothing here. SubclassDlgItem and CKOwnerDrawButton::Create call it last, once id, text and
// visibility are set.
void CqnButton::PreSubclassWindow() {}

// Moves focus one control on or back. If the notify owner is a CqnDlgBase, that dialog does the
// move on WM_NEXTDLGCTL; otherwise the Qt focus chain is walked here.
void CqnButton::MoveDlgFocus(QWidget* w, bool previous) {
    if (!w) return;
    if (CKWnd* owner = tvui::GetNotifyOwner(w); owner && dynamic_cast<CqnDlgBase*>(owner)) {
        tvui::SendMessage(owner->widget(), WM_NEXTDLGCTL, previous ? 1 : 0, 0);
        return;
    }
    // The chain is a ring, so the walk ends on coming back to w. If no visible, enabled control in
    // the same window accepts Tab focus, the focus stays where it is.
    for (QWidget* next = previous ? w->previousInFocusChain() : w->nextInFocusChain(); next && next != w;
         next = previous ? next->previousInFocusChain() : next->nextInFocusChain()) {
        if (next->window() == w->window() && (next->focusPolicy() & Qt::TabFocus) && next->isVisible() &&
            next->isEnabled()) {
            next->setFocus(previous ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

LRESULT CqnButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Claims the arrow keys and the key message itself for the button, in line with keyPressEvent,
    // which gives Enter, Left and Right a meaning of their own.
    if (message == WM_GETDLGCODE) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_WANTARROWS | DLGC_WANTMESSAGE;
    return CKWnd::WindowProc(message, wParam, lParam);
}

void CqnButton::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held Enter key must not produce a stream of clicks, so repeats go to the base class
        // instead.
        if (e->isAutoRepeat()) break;
        // Enter becomes a posted press and release, so it takes the same path as a real click,
        // including OnBnClicked in mouseReleaseEvent. That handler checks the point against the
        // button's rectangle, so (5, 5) has to lie inside the button.
        postMouseQnButton(this, QEvent::MouseButtonPress, QPoint(5, 5));
        postMouseQnButton(this, QEvent::MouseButtonRelease, QPoint(5, 5));
        e->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        MoveDlgFocus(this, e->key() == Qt::Key_Left);
        e->accept();
        return;
    default:
        break;
    }
    QPushButton::keyPressEvent(e);
}

// ---- CKOwnerDrawButton

COLORREF CKOwnerDrawButton::sm_clrShadow = 0;
COLORREF CKOwnerDrawButton::sm_clrHilite = 0;
COLORREF CKOwnerDrawButton::sm_clrFace = 0;
COLORREF CKOwnerDrawButton::sm_clrFrame = 0;

void CKOwnerDrawButton::LoadSysColors() {
    sm_clrShadow = GetSysColor(COLOR_BTNSHADOW);
    sm_clrHilite = GetSysColor(COLOR_BTNHIGHLIGHT);
    sm_clrFace = GetSysColor(COLOR_BTNFACE);
    sm_clrFrame = GetSysColor(COLOR_WINDOWFRAME);
}

CKOwnerDrawButton::CKOwnerDrawButton(QWidget* parent) : CqnButton(parent) {
    m_wLook = kNewLook; // every system here has the new look
    LoadSysColors();
    // Tells Qt not to clear the background before painting, so the paint code must cover the whole
    // widget. DrawButton does this by filling the item rectangle with the face colour first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CKOwnerDrawButton::~CKOwnerDrawButton() = default;

BOOL CKOwnerDrawButton::AttachButton(int id, QWidget* parent) {
    return SubclassDlgItem(UINT(id), parent) ? 1 : 0;
}

BOOL CKOwnerDrawButton::Create(const QString& text, DWORD style, const CRect& rect, QWidget* parent, int id) {
    if (!parent) return FALSE;
    // setParent hides a widget, so the visibility from the style bits has to be applied after it.
    setParent(parent);
    setText(text);
    setGeometry(rect.toQRect());
    tvui::SetDlgCtrlID(this, id);
    setVisible((style & WS_VISIBLE) != 0);
    PreSubclassWindow();
    return TRUE;
}

// Does nothing here; derived classes put their click action in it. It runs before the base class
// handles the release, so the button is still down and must still exist when it returns.
void CKOwnerDrawButton::OnBnClicked() {}

void CKOwnerDrawButton::SetFlatFace(BOOL flat) {
    // m_wLook is a set of flags, so only the flat bit changes and the look and raised bits stay.
    const WORD look = flat ? WORD(m_wLook | kFlatFace) : WORD(m_wLook & ~kFlatFace);
    if (look == m_wLook) return;
    m_wLook = look;
    // A flat button reacts to the pointer passing over it, and Qt sends move events without a
    // pressed button only while tracking is on.
    setMouseTracking(flat != 0);
    update();
}

// Works out whether a flat button is raised: it must be enabled and either lie under the pointer
// or hold the focus, itself or through a child. Mouse handlers pass the event's position; other
// callers pass nothing and the current cursor position is used.
void CKOwnerDrawButton::UpdateRaised(const QPoint* globalPos) {
    if (!IsFlatFace()) return;
    bool raised = false;
    if (isEnabled()) {
        const QPoint at = globalPos ? *globalPos : plat::cursorPos();
        const QWidget* focus = QApplication::focusWidget();
        raised = tvui::GetWindowRect(this).PtInRect(CPoint::fromQPoint(at)) ||
                 (focus && (focus == this || isAncestorOf(focus)));
    }
    // Repainting only on a change is what lets DrawButton call this during a paint without an
    // endless chain of updates.
    if (raised == IsRaised()) return;
    m_wLook = raised ? WORD(m_wLook | kRaised) : WORD(m_wLook & ~kRaised);
    update();
}

// Both do nothing here. DrawItem calls PreDrawButton before the face is painted into the image,
// and PostDrawButton after the image was copied out, too late for changes to the image to show.
// The painter passed can be null.
void CKOwnerDrawButton::PreDrawButton(QPainter*, QImage*) {}
void CKOwnerDrawButton::PostDrawButton(QPainter*, QImage*) {}

// Turns the finished picture into the embossed disabled look: what stood out from the background
// is kept as a mask, the image is wiped to the face colour, and the mask is stamped back twice.
void CKOwnerDrawButton::DrawDisabled(QImage& image, int width, int height) {
    // The mask: every pixel that is neither face nor highlight colour.
    const QRgb face = qcQnButton(sm_clrFace).rgb() & 0xFFFFFF,
               hilite = qcQnButton(sm_clrHilite).rgb() & 0xFFFFFF;
    // The size asked for is limited to the image, because the loops read and write pixels without
    // further checks on the source side.
    width = std::min(width, image.width());
    height = std::min(height, image.height());
    std::vector<bool> mask(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb p = image.pixel(x, y) & 0xFFFFFF;
            mask[size_t(y) * size_t(width) + size_t(x)] = p != face && p != hilite;
        }
    // Raster operation 0xB8074A puts the brush where the mask is set and keeps the rest: the
    // mask in the highlight colour at (2, 2), then in the shadow colour at (1, 1).
    image.fill(qcQnButton(sm_clrFace));
    auto stamp = [&](int dx, int dy, COLORREF c) {
        const QRgb colour = qcQnButton(c).rgb();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (mask[size_t(y) * size_t(width) + size_t(x)] && x + dx < width && y + dy < height)
                    image.setPixel(x + dx, y + dy, colour);
    };
    // The order counts: the shadow must land on top of the highlight. A masked pixel at (3, 3)
    // leaves a highlight at (5, 5) and a shadow at (4, 4), and the shadow wins where the two
    // stamps overlap.
    stamp(2, 2, sm_clrHilite);
    stamp(1, 1, sm_clrShadow);
}

COLORREF CKOwnerDrawButton::TintColor(COLORREF caption, COLORREF face, bool pushed) {
    return _BlendColor(caption, face, pushed ? kTintPushed : kTintRaised);
}

void CKOwnerDrawButton::DrawFocus(QPainter* dc, DRAWITEMSTRUCT* dis) {
    if (!(dis->itemState & ODS_FOCUS)) return;
    CRect r = dis->rcItem;
    // The inset clears the border, and the frame then follows the content's shift. In a 100 by 30
    // button with the new look, the rectangle (1, 1, 99, 29) becomes (2, 2, 100, 30) when pushed
    // and (1, 1, 98, 28) otherwise.
    const int inset = (m_wLook & kNewLook) ? 1 : 2;
    r.DeflateRect(inset, inset);
    if (dis->itemState & ODS_SELECTED)
        r.OffsetRect(1, 1);
    else {
        r.right -= 1;
        r.bottom -= 1;
    }
    dc->save();
    dc->setBackground(qcQnButton(sm_clrFace));
    DrawFocus(dc, r);
    dc->restore();
}

// Paints the face and border and returns the rectangle whose top-left corner is the origin for
// DrawSpecific. A pushed button returns it moved by one pixel right and down, which makes the
// picture appear to sink.
CRect CKOwnerDrawButton::DrawButton(QPainter* dc, DRAWITEMSTRUCT* dis) {
    const CRect item = dis->rcItem;
    const bool pushed = (dis->itemState & ODS_SELECTED) != 0;
    dc->fillRect(item.toQRect(), qcQnButton(sm_clrFace));
    CRect content = item;
    if (IsFlatFace()) {
        // Refreshed before the border is chosen, so the border colour here and the tint applied
        // later in DrawItem rest on the same raised state.
        UpdateRaised();
        frameRectQnButton(dc, item, (IsRaised() || pushed) ? GetSysColor(COLOR_ACTIVECAPTION) : sm_clrHilite);
        content.DeflateRect(1, 1);
        if (pushed) content.OffsetRect(1, 1);
        return content;
    }
    const bool newLook = (m_wLook & kNewLook) != 0;
    CRect inner = item;
    if (newLook) {
        inner.DeflateRect(1, 1);
        // Swapping the light and dark edges is what makes the button look pressed in rather than
        // standing out.
        if (pushed) {
            draw3dRect(dc, item, sm_clrFrame, sm_clrHilite);
            draw3dRect(dc, inner, sm_clrShadow, sm_clrFace);
        } else {
            draw3dRect(dc, item, sm_clrHilite, sm_clrFrame);
            draw3dRect(dc, inner, sm_clrFace, sm_clrShadow);
        }
    } else {
        // A border without corners, then two edges.
        const int w = item.Width(), h = item.Height();
        dc->fillRect(QRect(item.left + 1, item.top, w - 2, 1), qcQnButton(sm_clrFrame));
        dc->fillRect(QRect(item.left + 1, item.bottom - 1, w - 2, 1), qcQnButton(sm_clrFrame));
        dc->fillRect(QRect(item.left, item.top + 1, 1, h - 2), qcQnButton(sm_clrFrame));
        dc->fillRect(QRect(item.right - 1, item.top + 1, 1, h - 2), qcQnButton(sm_clrFrame));
        for (int i = 1; i <= 2; ++i) {
            inner = item;
            inner.DeflateRect(i, i);
            if (pushed)
                draw3dRect(dc, inner, sm_clrShadow, sm_clrHilite);
            else
                draw3dRect(dc, inner, sm_clrHilite, sm_clrShadow);
        }
    }
    if (pushed)
        content.OffsetRect(1, 1);
    else {
        content.right -= 1;
        content.bottom -= 1;
    }
    return content;
}

void CKOwnerDrawButton::DrawItem(DRAWITEMSTRUCT* dis) {
    QPainter* screen = dis->hDC;
    // A request for a focus change alone skips the image and goes straight to the focus frame.
    if (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        const CRect item = dis->rcItem;
        // A zero-sized QImage is null and cannot be painted on, so the image is at least 1 by 1.
        QImage memory(std::max(item.Width(), 1), std::max(item.Height(), 1), QImage::Format_RGB32);
        DRAWITEMSTRUCT local = *dis;
        // The image has its own origin, so the item is moved to (0, 0); the real position is used
        // again when the image is copied out.
        local.rcItem = CRect(0, 0, item.Width(), item.Height());
        {
            // The extra scope closes this painter before the pixels are edited directly and the
            // image is drawn elsewhere.
            QPainter dc(&memory);
            dc.setFont(font());
            local.hDC = &dc;
            PreDrawButton(screen, &memory);
            CRect content = DrawButton(&dc, &local);
            DrawSpecific(&dc, &local, content);
        }
        const bool pushed = (dis->itemState & ODS_SELECTED) != 0;
        // Disabled comes first: such a button is embossed and not tinted, even if it is also
        // pushed.
        if (dis->itemState & ODS_DISABLED) {
            DrawDisabled(memory, item.Width(), item.Height());
        } else if ((IsFlatFace() && IsRaised()) || pushed) {
            // Face-coloured pixels become the tint; the others change by the same XOR.
            const QRgb face = qcQnButton(sm_clrFace).rgb() & 0xFFFFFF;
            const QRgb tint =
                qcQnButton(TintColor(GetSysColor(COLOR_ACTIVECAPTION), sm_clrFace, pushed)).rgb() & 0xFFFFFF;
            // XOR with face ^ tint maps the face exactly to the tint. With face F0F0F0 and tint
            // E0E4F0 the value is 101400: a face pixel becomes E0E4F0, and a black one becomes
            // 101400.
            const QRgb x = face ^ tint;
            // The outermost ring of pixels is left out, so the border keeps the colour DrawButton
            // gave it. The top byte is set again because Format_RGB32 expects it to be FF.
            for (int y = 1; y < memory.height() - 1; ++y) {
                auto* line = reinterpret_cast<QRgb*>(memory.scanLine(y));
                for (int px = 1; px < memory.width() - 1; ++px)
                    line[px] = (line[px] ^ x) | 0xFF000000;
            }
        }
        if (screen) screen->drawImage(item.left, item.top, memory);
        PostDrawButton(screen, &memory);
    }
    // Drawn after the copy, so the frame is neither tinted nor embossed with the rest.
    if (screen) DrawFocus(screen, dis);
}

DRAWITEMSTRUCT CKOwnerDrawButton::MakeDrawItem(QPainter* painter, UINT action) const {
    DRAWITEMSTRUCT dis;
    dis.CtlID = UINT(tvui::GetDlgCtrlID(this));
    dis.itemID = 0;
    dis.itemAction = action;
    dis.itemState = (isDown() ? ODS_SELECTED : 0) | (hasFocus() ? ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED);
    dis.hwndItem = const_cast<CKOwnerDrawButton*>(this);
    dis.hDC = painter;
    dis.rcItem = CRect(0, 0, width(), height());
    return dis;
}

void CKOwnerDrawButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    DRAWITEMSTRUCT dis = MakeDrawItem(&painter, ODA_DRAWENTIRE);
    DrawItem(&dis);
}

void CKOwnerDrawButton::mouseReleaseEvent(QMouseEvent* e) {
    // This has to come before the base handler, which clears the down state that the test reads. A
    // release outside the button is not a click.
    if (e->button() == Qt::LeftButton && isDown() && rect().contains(e->position().toPoint())) OnBnClicked();
    CqnButton::mouseReleaseEvent(e);
}

void CKOwnerDrawButton::keyReleaseEvent(QKeyEvent* e) {
    // Space clicks on release, and again the down state must be read before the base class resets
    // it.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat() && isDown()) OnBnClicked();
    CqnButton::keyReleaseEvent(e);
}

void CKOwnerDrawButton::mouseMoveEvent(QMouseEvent* e) {
    const QPoint global = e->globalPosition().toPoint();
    UpdateRaised(&global);
    CqnButton::mouseMoveEvent(e);
}

void CKOwnerDrawButton::enterEvent(QEnterEvent* e) {
    const QPoint global = e->globalPosition().toPoint();
    UpdateRaised(&global);
    CqnButton::enterEvent(e);
}

void CKOwnerDrawButton::leaveEvent(QEvent* e) {
    // A leave event carries no position, so the cursor is asked for; a button with the focus stays
    // raised.
    UpdateRaised();
    CqnButton::leaveEvent(e);
}

void CKOwnerDrawButton::focusInEvent(QFocusEvent* e) {
    CqnButton::focusInEvent(e);
    UpdateRaised();
}

void CKOwnerDrawButton::focusOutEvent(QFocusEvent* e) {
    CqnButton::focusOutEvent(e);
    UpdateRaised();
}

bool CKOwnerDrawButton::event(QEvent* e) {
    if (e->type() == QEvent::ApplicationPaletteChange || e->type() == QEvent::PaletteChange)
        WindowProc(WM_SYSCOLORCHANGE, 0, 0);
    return CqnButton::event(e);
}

LRESULT CKOwnerDrawButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SYSCOLORCHANGE:
        LoadSysColors();
        update();
        return 0;
    case WM_IDLEUPDATECMDUI:
        UpdateRaised();
        return 0;
    default:
        return CqnButton::WindowProc(message, wParam, lParam);
    }
}

// ---- CKBitmapButton

CKBitmapButton::CKBitmapButton(QWidget* parent) : CKOwnerDrawButton(parent) {}

CKBitmapButton::~CKBitmapButton() = default;

BOOL CKBitmapButton::LoadBitmap() {
    // A nonzero id takes precedence over the name, which is why the functions below set one and
    // clear the other.
    return m_nBitmapId ? CKLoadSysColorBitmap(m_bitmap, UINT(m_nBitmapId)) : CKLoadSysColorBitmap(m_bitmap, m_strBitmapName);
}

BOOL CKBitmapButton::AttachButton(int id, Alignment alignment, const QString& bitmap, QWidget* parent) {
    m_nBitmapId = 0;
    m_strBitmapName = bitmap;
    m_nAlignment = alignment;
    // The bitmap is loaded first, so a bad resource leaves the dialog's placeholder untouched.
    // CalcLayout follows last because it needs both the bitmap's size and the button's.
    if (!LoadBitmap() || !CKOwnerDrawButton::AttachButton(id, parent)) return 0;
    CalcLayout();
    return 1;
}

BOOL CKBitmapButton::AttachButton(int id, Alignment alignment, int bitmapId, QWidget* parent) {
    m_nBitmapId = bitmapId;
    m_strBitmapName.clear();
    m_nAlignment = alignment;
    if (!LoadBitmap() || !CKOwnerDrawButton::AttachButton(id, parent)) return 0;
    CalcLayout();
    return 1;
}

BOOL CKBitmapButton::Create(const QString& text, DWORD style, Alignment alignment, int bitmapId, const CRect& rect,
                            QWidget* parent, int id) {
    m_nBitmapId = bitmapId;
    m_strBitmapName.clear();
    m_nAlignment = alignment;
    if (!LoadBitmap() || !CKOwnerDrawButton::Create(text, style, rect, parent, id)) return 0;
    CalcLayout();
    return 1;
}

BOOL CKBitmapButton::Create(const QString& text, DWORD style, Alignment alignment, const QString& bitmap,
                            const CRect& rect, QWidget* parent, int id) {
    m_nBitmapId = 0;
    m_strBitmapName = bitmap;
    m_nAlignment = alignment;
    if (!LoadBitmap() || !CKOwnerDrawButton::Create(text, style, rect, parent, id)) return 0;
    CalcLayout();
    return 1;
}

// Splits the button into m_rcBitmap and m_rcText, relative to the content origin. Three pixels are
// taken off width and height for the border and the pushed shift. For a 100 by 30 button, a 16 by
// 16 bitmap on the left and an indent of 4, the area is 97 by 27, the bitmap is (4, 5, 20, 21) and
// the text starts at x 21.
void CKBitmapButton::CalcLayout() {
    const CRect r(0, 0, std::max(width() - 3, 0), std::max(height() - 3, 0));
    const int bw = m_bitmap.width(), bh = m_bitmap.height();
    CRect b(0, 0, bw, bh);
    CRect t = r;
    const int vCentre = r.top + (r.Height() - bh) / 2, hCentre = r.left + (r.Width() - bw) / 2;
    switch (m_nAlignment) {
    case kLeft:
        b.OffsetRect(m_szIndents.cx, vCentre);
        t.left = b.right + 1;
        break;
    case kRight:
        b.OffsetRect(r.Width() - m_szIndents.cx - bw, vCentre);
        t.right = b.left - 1;
        break;
    case kTop:
        b.OffsetRect(hCentre, m_szIndents.cy);
        t.top = b.bottom + 1;
        break;
    case kBottom:
        b.OffsetRect(hCentre, r.Height() - m_szIndents.cy - bh);
        t.bottom = b.top - 1;
        break;
    case kCenter:
    default:
        b.OffsetRect(hCentre, vCentre);
        // A centred bitmap leaves no room for text; DrawSpecific then draws none, though the
        // button keeps its caption.
        t.SetRectEmpty();
        break;
    }
    // Clipped to the area. DrawSpecific copies just this size from the bitmap's top-left corner,
    // so a bitmap that is too large is cut off.
    m_rcBitmap.IntersectRect(b, r);
    if (!m_rcText.IntersectRect(t, r)) m_rcText.SetRectEmpty();
}

void CKBitmapButton::SetIndents(CSize indents) {
    m_szIndents = indents;
    CalcLayout();
    update();
}

QSize CKBitmapButton::TextSize() const {
    const QFontMetrics fm(font());
    QString plain = text();
    // Drops mnemonic markers and keeps one of a doubled pair: "&Save" measures as "Save" and
    // "A&&B" as "A&B".
    plain.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return QSize(fm.horizontalAdvance(plain), fm.height());
}

void CKBitmapButton::SizeToContent() {
    const QSize t = m_nAlignment == kCenter ? QSize(0, 0) : TextSize();
    const int bw = m_bitmap.width(), bh = m_bitmap.height();
    int w = 0, h = 0;
    if (m_nAlignment == kLeft || m_nAlignment == kRight) {
        // Five pixels separate text and bitmap. With text of 40 by 15, a 16 by 16 bitmap beside it
        // and indents of 4, this gives 61 by 16, and the final size is 61 + 8 + 3 = 72 by 16 + 8 +
        // 3 = 27. The last 3 is what CalcLayout takes off again.
        w = t.width() + bw + 5;
        h = std::max(t.height(), bh);
    } else {
        w = std::max(t.width(), bw);
        h = t.height() + bh + 5;
    }
    resize(w + 2 * m_szIndents.cx + 3, h + 2 * m_szIndents.cy + 3);
    CalcLayout();
}

// The same arithmetic as SizeToContent without the resize; the two must be changed together.
QSize CKBitmapButton::sizeHint() const {
    const QSize t = m_nAlignment == kCenter ? QSize(0, 0) : TextSize();
    const int bw = m_bitmap.width(), bh = m_bitmap.height();
    const bool beside = m_nAlignment == kLeft || m_nAlignment == kRight;
    const int w = beside ? t.width() + bw + 5 : std::max(t.width(), bw);
    const int h = beside ? std::max(t.height(), bh) : t.height() + bh + 5;
    return QSize(w + 2 * m_szIndents.cx + 3, h + 2 * m_szIndents.cy + 3);
}

// Ignores the rectangle passed in and frames the content instead: the bitmap with a margin of 3 if
// it is centred, otherwise the text.
void CKBitmapButton::DrawFocus(QPainter* dc, CRect&) {
    CRect r;
    if (m_nAlignment == kCenter) {
        r = m_rcBitmap;
        r.InflateRect(3, 3);
    } else {
        const QSize t = TextSize();
        // The text box is two pixels larger than the text, limited to m_rcText and centred in it.
        // Text of 40 by 15 in an 80 by 27 area at (21, 0) gives a 42 by 17 frame at (40, 5).
        const int w = std::min(t.width() + 2, m_rcText.Width()), h = std::min(t.height() + 2, m_rcText.Height());
        r = CRect(CPoint(m_rcText.left + (m_rcText.Width() - w) / 2, m_rcText.top + (m_rcText.Height() - h) / 2),
                  CSize(w, h));
    }
    drawFocusFrame(dc, r, RGB(0, 0, 0), sm_clrFace);
}

void CKBitmapButton::DrawSpecific(QPainter* dc, DRAWITEMSTRUCT*, CRect& content) {
    if (!m_bitmap.isNull()) {
        const CRect at = m_rcBitmap;
        dc->drawImage(QPoint(at.left + content.left, at.top + content.top), m_bitmap,
                      QRect(0, 0, at.Width(), at.Height()));
    }
    if (m_nAlignment == kCenter || m_rcText.IsRectEmpty()) return;
    dc->save();
    dc->setPen(QColor(0, 0, 0));
    dc->setBackground(qcQnButton(sm_clrFace));
    dc->setFont(font());
    dc->drawText(m_rcText.toQRect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
    dc->restore();
}

LRESULT CKBitmapButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SYSCOLORCHANGE:
        // The system colours were written into the bitmap when it was loaded, so it must be loaded
        // anew. The base class then refreshes the shared colours and repaints.
        LoadBitmap();
        break;
    case WM_SIZE:
        CalcLayout();
        return 0;
    default:
        break;
    }
    return CKOwnerDrawButton::WindowProc(message, wParam, lParam);
}

void CKBitmapButton::resizeEvent(QResizeEvent* e) {
    CKOwnerDrawButton::resizeEvent(e);
    // CalcLayout reads the widget's size itself; the packed size only follows the form of the
    // message.
    WindowProc(WM_SIZE, 0, LPARAM(MAKELONG(WORD(width()), WORD(height()))));
}

// ---- CKMenuButton

CKMenuButton::CKMenuButton(QWidget* parent) : CKBitmapButton(parent) {}

// The button owns its current menu. If the menu was destroyed elsewhere, the guarded pointer is
// null and the delete does nothing.
CKMenuButton::~CKMenuButton() { delete m_pMenu.data(); }

BOOL CKMenuButton::SetArrow(const QString& text) {
    m_nBitmapId = m_nDirection == kDown ? int(kArrowDown) : int(kArrowRight);
    m_strBitmapName.clear();
    // With a caption the arrow stands at the right of it; without one it is centred alone. Callers
    // must run CalcLayout afterwards, since only the fields and the bitmap change here.
    m_nAlignment = text.isEmpty() ? kCenter : kRight;
    return LoadBitmap();
}

BOOL CKMenuButton::AttachButton(int id, QWidget* parent, QMenu* menu, Direction direction) {
    // The caption has to be read before the base class replaces and deletes the placeholder,
    // because it decides the arrow's alignment. The length limit applies to this copy, not to the
    // caption the button takes over.
    auto* holder = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(parent, id));
    const QString text = holder ? holder->text().left(kMenuTextMax) : QString();
    SetMenu(menu);
    m_nDirection = direction;
    // The result can be ignored, since the base AttachButton loads the same bitmap again and
    // reports a failure.
    SetArrow(text);
    return CKBitmapButton::AttachButton(id, m_nAlignment, m_nBitmapId, parent);
}

BOOL CKMenuButton::Create(const QString& text, DWORD style, const CRect& rect, QWidget* parent, int id, QMenu* menu,
                          Direction direction) {
    SetMenu(menu);
    m_nDirection = direction;
    SetArrow(text);
    return CKBitmapButton::Create(text, style, m_nAlignment, m_nBitmapId, rect, parent, id);
}

void CKMenuButton::SetMenu(QMenu* menu) { m_pMenu = menu; }

void CKMenuButton::SetDirection(Direction direction) {
    m_nDirection = direction;
    SetArrow(text());
    CalcLayout();
    update();
}

// Opens the menu at the bottom-left corner for a downward arrow, or at the top-right corner for
// the other direction. Without a menu a click has no effect.
void CKMenuButton::OnBnClicked() {
    if (!m_pMenu) return;
    const QPoint at = m_nDirection == kDown ? mapToGlobal(QPoint(0, height())) : mapToGlobal(QPoint(width(), 0));
    QWidget* owner = m_pOwner ? m_pOwner.data() : tvui::mainWindow();
    // While m_nDraw is 0 the menu is open: DrawItem draws nothing, paintEvent shows the stored
    // picture and mousePressEvent swallows left presses. It must return to 1 after tracking, or
    // the button would stay frozen.
    m_nDraw = 0;
    CqnMenu tracker;
    tracker.SetType(m_nMenuType);
    const UINT tracked = tracker.CreateTrackPopup(m_pMenu, TPM_LEFTBUTTON, at.x(), at.y(), owner);
    if (tracked != 0) {
        // The press that closed the menu must not open it again.
        QCoreApplication::removePostedEvents(this, QEvent::MouseButtonPress);
        tvui::RemovePostedMessages(this, WM_LBUTTONDOWN);
    }
    m_nDraw = 1;
    repaint();
}

void CKMenuButton::DrawItem(DRAWITEMSTRUCT* dis) {
    if (m_nDraw == 0) return;
    CKBitmapButton::DrawItem(dis);
}

void CKMenuButton::paintEvent(QPaintEvent* e) {
    if (m_nDraw == 0) {
        // The window keeps the picture it had when the menu opened.
        QPainter painter(this);
        if (!m_lastPicture.isNull()) painter.drawImage(0, 0, m_lastPicture);
        return;
    }
    // The button is painted into an image that is kept, focus frame included, so it can be shown
    // unchanged while the menu is open.
    m_lastPicture = QImage(size(), QImage::Format_RGB32);
    {
        QPainter onImage(&m_lastPicture);
        onImage.setFont(font());
        DRAWITEMSTRUCT dis = MakeDrawItem(&onImage, ODA_DRAWENTIRE);
        DrawItem(&dis);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_lastPicture);
    (void)e;
}

void CKMenuButton::mousePressEvent(QMouseEvent* e) {
    if (m_nDraw == 0 && e->button() == Qt::LeftButton) {
        // Without the base handler the button does not go down, so the release that follows is no
        // click and the menu does not open again.
        e->accept(); // the press that closes the open menu
        return;
    }
    CKBitmapButton::mousePressEvent(e);
}

// ---- CLockCheckBox

CLockCheckBox::CLockCheckBox(QWidget* parent) : QAbstractButton(parent), CKWnd(this) {
    setFocusPolicy(Qt::StrongFocus);
}

CLockCheckBox::~CLockCheckBox() = default;

// Works like CqnButton::SubclassDlgItem but accepts any QAbstractButton as the placeholder, and a
// checked placeholder starts the box as locked.
BOOL CLockCheckBox::SubclassDlgItem(UINT id, QWidget* dialog) {
    QWidget* item = tvui::GetDlgItem(dialog, int(id));
    if (item == this) return TRUE;
    auto* holder = qobject_cast<QAbstractButton*>(item);
    if (!holder || CKWnd::FromWidget(holder)) return FALSE;
    const bool hadFocus = tvui::TakeDlgItemPlace(holder, this);
    tvui::SetDlgCtrlID(this, int(id));
    setText(holder->text());
    if (holder->isCheckable() && holder->isChecked()) m_nLock = 1;
    setVisible(holder->isVisibleTo(holder->parentWidget()));
    delete holder;
    if (hadFocus) setFocus();
    return TRUE;
}

QSize CLockCheckBox::sizeHint() const {
    const QFontMetrics fm(font());
    // The 20 pixels are the icon column, which must match the text offset in DrawItem. Text 50
    // wide and 15 high gives 72 by 18, as the height is at least that of a 16 pixel icon.
    return QSize(20 + fm.horizontalAdvance(text()) + 2, std::max(16, fm.height()) + 2);
}

void CLockCheckBox::DrawItem(DRAWITEMSTRUCT* dis) {
    QPainter* dc = dis->hDC;
    const CRect r = dis->rcItem;
    // Both icons are loaded at the first paint and kept; a failed load is tried again at the next
    // paint.
    if (m_iconLocked.isNull()) m_iconLocked = tvui::LoadResBitmap(kIconLocked);
    if (m_iconUnlocked.isNull()) m_iconUnlocked = tvui::LoadResBitmap(kIconUnlocked);
    const QColor back = palette().color(backgroundRole());
    dc->fillRect(r.toQRect(), back);
    const QImage& icon = m_nLock ? m_iconLocked : m_iconUnlocked;
    // Centred for an icon 16 pixels high: in a box 20 high it starts 2 pixels down.
    dc->drawImage(QPoint(r.left + 2, r.top + (r.Height() - 16) / 2), icon);
    const QFontMetrics fm(font());
    CRect text(r.left + 20, r.top, r.right, r.bottom);
    dc->setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    dc->drawText(text.toQRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                 this->text());
    if (dis->itemState & ODS_FOCUS) {
        // The frame hugs the text with a pixel on either side, but does not grow beyond the text
        // area when the caption is too long.
        const int w = std::min(fm.horizontalAdvance(this->text()) + 2, text.Width());
        const int h = std::min(fm.height() + 2, text.Height());
        const CRect frame(CPoint(text.left - 1, text.top + (text.Height() - h) / 2), CSize(w, h));
        drawFocusFrame(dc, frame, GetSysColor(COLOR_WINDOWTEXT), tvui::toColorRef(back));
    }
}

void CLockCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    DRAWITEMSTRUCT dis;
    dis.CtlID = UINT(tvui::GetDlgCtrlID(this));
    dis.itemID = 0;
    dis.itemState = (m_nLock ? ODS_CHECKED : 0) | (hasFocus() ? ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED);
    dis.hwndItem = this;
    dis.hDC = &painter;
    dis.rcItem = CRect(0, 0, width(), height());
    DrawItem(&dis);
}

void CLockCheckBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        // The state flips on the press, not on the release, and before the base handler, so code
        // reacting to the pressed signal already sees the new value. It lives in m_nLock, apart
        // from Qt's own checked state.
        m_nLock = m_nLock ? 0 : 1;
        repaint();
    }
    QAbstractButton::mousePressEvent(e);
}

LRESULT CLockCheckBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case BM_SETCHECK: {
        // Just the value 1 locks; any other value, such as 2 for an indeterminate box, unlocks. An
        // unchanged state causes no repaint.
        const int lock = wParam == 1 ? 1 : 0;
        if (lock != m_nLock) {
            m_nLock = lock;
            repaint();
        }
        return 0;
    }
    case BM_GETCHECK:
    case BM_GETSTATE:
        // Both queries return the plain lock state, 0 or 1, with no pushed or focus bits added for
        // BM_GETSTATE.
        return m_nLock;
    default:
        return CKWnd::WindowProc(message, wParam, lParam);
    }
}
