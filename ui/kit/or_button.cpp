/*
 * Implements the kit's label and button widgets on Qt while keeping the message model of Windows
 * controls. Qt mouse, key and enable events are turned into window messages, and
 * CorButton::WindowProc changes the bits of m_wState, asks for a repaint and notifies the owner of
 * a click. For painting, paintEvent calls Render, which lets OnPaint draw into an image from those
 * bits. A pass run as the event loop is about to sleep sends an idle update to the visible
 * controls that joined; in a button this sets the hot look and ends a press whose release did not
 * arrive.
 */
#include "ui/kit/or_button.h"

#include "platform/cursor_pos.h"
#include "platform/key_state.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/notify.h"
#include "ui/kit/or_btn2part.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_gdi_set.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

QRect toQRectOrButton(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
CRect clientRect(const QWidget* w) { return CRect(0, 0, w->width(), w->height()); }

void placeWindow(QWidget* w, DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    // The parent comes first because setParent hides the widget and the geometry is relative to
    // the parent; visibility is set last so that it holds.
    if (parent) w->setParent(parent);
    w->setGeometry(toQRectOrButton(rect));
    tvui::SetDlgCtrlID(w, int(id));
    w->setVisible((style & WS_VISIBLE) != 0);
}

int qtKeyToVk(int key) {
    switch (key) {
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    default:
        return 0;
    }
}

} // namespace

namespace {

// The controls that follow idle updates, served in one pass as the event loop is about to
// wait; the cursor is read at most once in a pass. A pass is due only when something may have
// changed since the last one: an event reached the program, the window system sent anything,
// or the pointer moved.
struct IdlePass {
    QPointer<QAbstractEventDispatcher> dispatcher;
    std::vector<QPointer<QWidget>> controls;
    bool due = true;
    QPoint cursor;
    unsigned long served = 0;
};
IdlePass g_idlePass;

// Whether the timer has anything connected to its timeout (one that has not cannot change
// anything when it fires).
struct TimerWatchers : QTimer {
    static bool any(const QTimer* t) {
        static const QMetaMethod timeout = QMetaMethod::fromSignal(&QTimer::timeout);
        // isSignalConnected is protected in QObject. Naming it through a derived struct is allowed
        // and yields a pointer to the QObject member, which can then be called on a plain QTimer.
        return (t->*&TimerWatchers::isSignalConnected)(timeout);
    }
};

// Marks a pass due on every event of the program but a timer's that reaches nothing, and on
// every event of the window system.
class IdleWatch : public QObject, public QAbstractNativeEventFilter {
public:
    using QObject::QObject;
    bool nativeEventFilter(const QByteArray&, void*, qintptr*) override {
        g_idlePass.due = true;
        return false;
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        // A plain timer only signals its timeout (a class of its own may do more).
        if (e->type() == QEvent::Timer && watched->metaObject() == &QTimer::staticMetaObject &&
            !TimerWatchers::any(static_cast<const QTimer*>(watched)))
            return false;
        g_idlePass.due = true;
        return false;
    }
};

void watchForIdlePasses() {
    // The watcher is a child of the application, so this pointer turns null with it and a later
    // application gets a watcher of its own. Without a GUI application nothing is installed, and a
    // later call tries again.
    static QPointer<IdleWatch> watch;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (watch || !app) return;
    watch = new IdleWatch(app);
    app->installEventFilter(watch);
    app->installNativeEventFilter(watch);
}

// The return for an open popup leaves due set, so updates owed at that time are made once it has
// closed.
void runIdlePass() {
    // No idle updates while a popup menu is tracked (its own loop waits then).
    if (QApplication::activePopupWidget()) return;
    const plat::CursorPosPass oneReading;
    const QPoint cursor = plat::cursorPos();
    if (!g_idlePass.due && cursor == g_idlePass.cursor) return;
    // Cleared before the updates are sent, so that an event reaching the program during them makes
    // the next pass due.
    g_idlePass.due = false;
    g_idlePass.cursor = cursor;
    ++g_idlePass.served;
    auto& controls = g_idlePass.controls;
    controls.erase(std::remove(controls.begin(), controls.end(), nullptr), controls.end());
    // A control made or destroyed by an update joins or leaves from the next pass.
    const std::vector<QPointer<QWidget>> now = controls;
    // The loop walks a copy because an update may append to the list and move its storage. w is
    // tested because an earlier update may have destroyed it; hidden controls get no update.
    for (const QPointer<QWidget>& w : now)
        if (w && w->isVisible()) tvui::SendMessage(w, WM_IDLEUPDATECMDUI, 1, 0);
}

} // namespace

// Without an event dispatcher this does nothing, and the control is not remembered. Call it once
// for a control, since a second entry would be served twice in a pass.
void tvui::followIdleUpdates(QWidget* w) {
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    if (!d || !w) return;
    // A different dispatcher, as after the application was created anew, starts from an empty list
    // and a served count of 0. The connection ends with the dispatcher, which is its context
    // object.
    if (g_idlePass.dispatcher != d) {
        g_idlePass = IdlePass{};
        g_idlePass.dispatcher = d;
        QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, d, [] { runIdlePass(); });
    }
    watchForIdlePasses();
    // A control that joins is served at the next pass.
    g_idlePass.due = true;
    g_idlePass.controls.emplace_back(w);
}

unsigned long tvui::idlePassesServed() { return g_idlePass.served; }

// ---- CorLabel ------------------------------------------------------------------------------

CorLabel::CorLabel(QWidget* parent) : QLabel(parent), CKWnd(this), m_clrBk(GetSysColor(COLOR_BTNFACE)) {}

BOOL CorLabel::Create(const QString& text, DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    if (m_wState & ORBS_TRANSPARENT) style = (style & ~SS_TYPEMASK) | SS_OWNERDRAW;
    m_style = style;
    setText(text);
    placeWindow(this, style, rect, parent, id);
    return TRUE;
}

void CorLabel::SetTransparent(BOOL on) {
    if (on)
        m_wState |= ORBS_TRANSPARENT;
    else
        m_wState &= ~ORBS_TRANSPARENT;
    // Switching off resets just an owner-draw type, to type 0; another type in the style stays.
    if (on)
        m_style = (m_style & ~SS_TYPEMASK) | SS_OWNERDRAW;
    else if ((m_style & SS_TYPEMASK) == SS_OWNERDRAW)
        m_style &= ~SS_TYPEMASK;
    update();
}

void CorLabel::SetBkColor(COLORREF color) {
    if (color == m_clrBk) return;
    m_clrBk = color;
    update();
}

void CorLabel::Redraw(BOOL) { update(); }

LRESULT CorLabel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == KWM_ORCTRLUNDEF) return 0; // a label has no undefined state
    if (message == WM_SETTEXT) {
        const auto* t = reinterpret_cast<const char16_t*>(lParam);
        setText(t ? QString::fromUtf16(t) : QString());
        return TRUE;
    }
    return CKWnd::WindowProc(message, wParam, lParam);
}

void CorLabel::paintEvent(QPaintEvent* e) {
    if ((m_style & SS_TYPEMASK) != SS_OWNERDRAW) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    DrawItem(&p, clientRect(this));
}

// Draws the text alone and fills no background, so what lies under the label stays visible.
void CorLabel::DrawItem(QPainter* dc, const CRect& rect) {
    if (text().isEmpty()) return;
    dc->setFont(font());
    dc->setPen(palette().color(QPalette::WindowText));
    dc->drawText(toQRectOrButton(rect), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
}

// ---- CorButton -----------------------------------------------------------------------------

CorButton::CorButton(QWidget* parent) : QWidget(parent), CKWnd(this), m_clrBk(GetSysColor(COLOR_BTNFACE)) {
    setFocusPolicy(Qt::NoFocus);
    // The idle update asks isKeyDown whether a key still holds the press, so key tracking starts
    // with the button.
    plat::trackKeyState();
    tvui::followIdleUpdates(this);
}

CorButton::~CorButton() = default;

// Sets the text directly, so no WM_SETTEXT passes through WindowProc, unlike SetWindowText.
BOOL CorButton::Create(const QString& text, DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    m_text = text;
    SetStyle(style);
    placeWindow(this, style, rect, parent, id);
    return TRUE;
}

void CorButton::SetWindowText(const QString& text) {
    tvui::SendMessage(this, WM_SETTEXT, 0, LPARAM(reinterpret_cast<const char16_t*>(text.utf16())));
}

void CorButton::SetStyle(DWORD style) {
    m_style = style;
    setFocusPolicy((style & WS_TABSTOP) ? Qt::TabFocus : Qt::NoFocus);
    update();
}

void CorButton::SetTransparent(BOOL on) {
    if (on)
        m_wState |= ORBS_TRANSPARENT;
    else
        m_wState &= ~ORBS_TRANSPARENT;
}

void CorButton::SetUndef(BOOL on) {
    if (on)
        m_wState |= ORBS_UNDEF;
    else
        m_wState &= ~ORBS_UNDEF;
    Redraw();
}

void CorButton::SetBkColor(COLORREF color) {
    if (color == m_clrBk) return;
    m_clrBk = color;
    Redraw();
}

void CorButton::Redraw(BOOL) { update(); }

// A button is hot while it is enabled and either lies under the cursor or has the focus. A repaint
// is asked for just when that changes; redraw is FALSE for a caller that repaints anyway. With
// ORBS_NOHOT the hot bit is left alone.
void CorButton::CheckRaiseState(BOOL redraw) {
    if (m_wState & ORBS_NOHOT) return;
    const QPoint cursor = plat::cursorPos();
    const bool under = isEnabled() && (tvui::GetWindowRect(this).PtInRect(CPoint(cursor.x(), cursor.y())) || hasFocus());
    if (under == ((m_wState & ORBS_HOT) != 0)) return;
    if (under)
        m_wState |= ORBS_HOT;
    else
        m_wState &= ~ORBS_HOT;
    if (redraw) Redraw();
}

LRESULT CorButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Strips the left-text bit so the type can be compared: 0x23, an automatic check box with its
    // text on the left, becomes 3. Other low style bits stay in and would keep the comparisons
    // from matching.
    const DWORD type = m_style & 0xFFFF & ~BS_LEFTTEXT;
    switch (message) {
    case WM_ERASEBKGND:
        // 1 tells Render to skip its own fill, as OnPaint then draws the bar's background.
        return GetTransparent() ? 1 : 0;
    case WM_ENABLE:
        Redraw();
        return 0;
    case WM_LBUTTONDOWN:
        // Auto-repeated Space presses arrive here too, and this test drops them.
        if (!(m_wState & ORBS_PRESSED)) {
            m_wState |= ORBS_PRESSED;
            Redraw();
        }
        return 0;
    case WM_LBUTTONUP:
        // A click needs a press first, so a release after the idle update has ended the press does
        // nothing. The check mark flips before BN_CLICKED is sent, so an owner that asks
        // BM_GETCHECK gets the new state.
        if (m_wState & ORBS_PRESSED) {
            if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) m_wState ^= ORBS_CHECKED;
            m_wState &= ~ORBS_PRESSED;
            Redraw();
            tvui::SendNotify(this, BN_CLICKED);
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        // Qt reports the second press of a double click as a double-click event. As it sets no
        // pressed state here, the release after it is ignored and a double click counts as one
        // click.
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) return WindowProc(WM_LBUTTONDOWN, 0, 0);
        return 0;
    case WM_KEYUP:
        // Return has no key-down that sets the pressed state, so its release by itself makes no
        // click.
        if (wParam == VK_SPACE || wParam == VK_RETURN) return WindowProc(WM_LBUTTONUP, 0, 0);
        return 0;
    case BM_GETCHECK:
        return (m_wState & ORBS_CHECKED) ? 1 : 0;
    case BM_SETCHECK: {
        const WORD old = m_wState;
        // A value other than 1 clears the mark, and the owner is not notified.
        if (wParam == 1)
            m_wState |= ORBS_CHECKED;
        else
            m_wState &= ~ORBS_CHECKED;
        if (old != m_wState) Redraw();
        return 0;
    }
    case BM_GETSTATE:
        return ((m_wState & ORBS_PRESSED) ? BST_PUSHED : 0) | ((m_wState & ORBS_CHECKED) ? BST_CHECKED : 0) |
               (hasFocus() ? BST_FOCUS : 0);
    case BM_SETSTATE:
        return 0;
    case WM_SETTEXT: {
        const auto* t = reinterpret_cast<const char16_t*>(lParam);
        m_text = t ? QString::fromUtf16(t) : QString();
        Redraw();
        return 0;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        if (!buffer || wParam == 0) return 0;
        // wParam counts the terminator: for a text of 5 characters and a buffer of 4, 3 characters
        // and the zero are written and 3 is returned.
        const qsizetype n = std::min<qsizetype>(m_text.size(), qsizetype(wParam) - 1);
        std::copy_n(reinterpret_cast<const char16_t*>(m_text.utf16()), n, buffer);
        buffer[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(m_text.size());
    case KWM_ORCTRLUNDEF:
        // wParam 0 asks for the undefined state, 1 sets it from lParam.
        if (wParam == 0) return GetUndef();
        if (wParam == 1) SetUndef(lParam != 0);
        return 0;
    case WM_IDLEUPDATECMDUI: {
        // A press is lost when no key or mouse button that could hold it is down, for example
        // after a release outside the button. It ends without BN_CLICKED.
        const bool lost = (m_wState & ORBS_PRESSED) && !plat::isKeyDown(Qt::Key_Space) &&
                          !plat::isKeyDown(Qt::Key_Return) && !plat::isKeyDown(Qt::Key_Enter) &&
                          !(QGuiApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton));
        if (lost) {
            CheckRaiseState(FALSE);
            m_wState &= ~ORBS_PRESSED;
            Redraw();
        } else {
            CheckRaiseState(TRUE);
        }
        return 0;
    }
    default:
        break;
    }
    return CKWnd::WindowProc(message, wParam, lParam);
}

// Focus and pressed are added from BM_GETSTATE through the virtual WindowProc, so the answer of a
// derived class counts.
UINT CorButton::PaintFlags() {
    UINT flags = m_wState;
    if (!isEnabled()) flags |= ORBS_DISABLED;
    const LRESULT st = WindowProc(BM_GETSTATE, 0, 0);
    if (st & BST_FOCUS) flags |= ORBS_FOCUS;
    if (st & BST_PUSHED) flags |= ORBS_PRESSED;
    return flags;
}

QImage CorButton::Render() {
    // Drawing goes to an image because DrawFocus needs an XOR raster operation. The image starts
    // transparent and stays so if WM_ERASEBKGND answers non-zero.
    QImage img(size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    if (!tvui::SendMessage(this, WM_ERASEBKGND, 0, 0)) p.fillRect(rect(), tvui::toQColor(GetSysColor(COLOR_BTNFACE)));
    OnPaint(&p);
    return img;
}

void CorButton::paintEvent(QPaintEvent*) {
    const QImage img = Render();
    QPainter p(this);
    p.drawImage(0, 0, img);
}

void CorButton::OnPaint(QPainter* dc) {
    const DWORD type = m_style & 0xFFFF & ~BS_LEFTTEXT;
    if (type == BS_RADIOBUTTON || type == BS_GROUPBOX) {
        // The standard look of the style.
        if (type == BS_RADIOBUTTON) {
            QStyleOptionButton opt;
            opt.initFrom(this);
            opt.text = m_text;
            opt.state |= (m_wState & ORBS_CHECKED) ? QStyle::State_On : QStyle::State_Off;
            style()->drawControl(QStyle::CE_RadioButton, &opt, dc, this);
        } else {
            QStyleOptionGroupBox opt;
            opt.initFrom(this);
            opt.text = m_text;
            opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            opt.textAlignment = Qt::AlignLeft;
            opt.textColor = palette().color(QPalette::WindowText);
            style()->drawComplexControl(QStyle::CC_GroupBox, &opt, dc, this);
        }
        return;
    }
    if (GetTransparent()) CorBtn2Part::_DrawTransBkgnd(this, dc);
    UINT flags = PaintFlags();
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
        DrawCheckBox(dc, clientRect(this), flags);
    } else {
        // A checked push button is drawn pressed and hot. Just the local flags change, so m_wState
        // still tells a check mark from a press.
        if (flags & ORBS_CHECKED) flags |= ORBS_PRESSED | ORBS_HOT;
        DrawPushButton(dc, clientRect(this), flags);
    }
}

void CorButton::DrawButtonText(QPainter* dc, const CRect& rect, UINT flags, COLORREF text, COLORREF light,
                               COLORREF shadow, int align) {
    if (m_text.isEmpty()) return;
    dc->save();
    dc->setFont(font());
    align |= Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (flags & ORBS_DISABLED) {
        // The embossed look of a disabled caption needs this order: the light copy one pixel right
        // and down, then the shadow copy over it.
        dc->setPen(tvui::toQColor(light));
        dc->drawText(toQRectOrButton(rect).translated(1, 1), align, m_text);
        dc->setPen(tvui::toQColor(shadow));
    } else {
        dc->setPen(tvui::toQColor(text));
    }
    dc->drawText(toQRectOrButton(rect), align, m_text);
    dc->restore();
}

void CorButton::DrawFocus(QPainter* dc, CRect rect) {
    // A dotted frame that inverts every other pixel (painted on an image, where XOR works).
    if (rect.IsRectEmpty()) return;
    dc->save();
    // XOR with white inverts a pixel, 0x102030 becoming 0xEFDFCF, so drawing the same frame twice
    // would remove it.
    dc->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor white(255, 255, 255);
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0) dc->fillRect(QRect(x, y, 1, 1), white);
    };
    for (int x = rect.left; x < rect.right; ++x) {
        dot(x, rect.top);
        // In a rectangle one pixel high both edges are the same row, and a second XOR would erase
        // the first. The column loop guards its width in the same way and skips the corners
        // already drawn.
        if (rect.bottom - 1 > rect.top) dot(x, rect.bottom - 1);
    }
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
        dot(rect.left, y);
        if (rect.right - 1 > rect.left) dot(rect.right - 1, y);
    }
    dc->restore();
}

void CorButton::DrawPushButton(QPainter* dc, CRect rect, UINT flags) {
    // _DrawFrame shrinks rect to the content area, so the caption and focus frame below land
    // inside the frame. -1 asks for the visual style's face instead of the background colour.
    CorBtn2Part::_DrawFrame(dc, rect, flags, GetTransparent() ? COLORREF(-1) : m_clrBk, TRUE, this);
    COLORREF text = 0, light = 0, shadow = 0;
    Zilui_GetBarCtrlColors(flags & ORBS_DISABLED, flags & (ORBS_PRESSED | ORBS_DROPPRESSED | ORBS_CHECKED),
                           flags & ORBS_UNDEF, flags & ORBS_HOT, m_clrBk, nullptr, &text, nullptr, &light, &shadow);
    DrawButtonText(dc, rect, flags, text, light, shadow);
    if (flags & ORBS_FOCUS) {
        rect.DeflateRect(2, 2, 2, 2);
        DrawFocus(dc, rect);
    }
}

void CorButton::DrawCheckBox(QPainter* dc, CRect rect, UINT flags) {
    COLORREF face = 0, text = 0, light = 0, shadow = 0;
    Zilui_GetBarCtrlColors(flags & ORBS_DISABLED, flags & (ORBS_PRESSED | ORBS_DROPPRESSED | ORBS_CHECKED),
                           flags & ORBS_UNDEF, flags & ORBS_HOT, m_clrBk, &face, &text, nullptr, &light, &shadow);
    CorBtn2Part::_DrawFrame(dc, rect, flags | ORBS_CHECKFRAME, COLORREF(-1), TRUE, this);
    const CRect content = rect;
    // The box is a square as high as the font, centred vertically: with content from 2 to 22 and a
    // font height of 14 it runs from 2 + 3 = 5 to 19.
    const int side = QFontMetrics(font()).height();
    const CRect box(rect.left + 1, rect.top + (rect.Height() - side) / 2, rect.left + 1 + side,
                    rect.top + (rect.Height() - side) / 2 + side);
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = toQRectOrButton(box);
    // initFrom copies hover and focus from the widget, and clearing them keeps the box from
    // showing either. On and Off are cleared so that exactly one is set next.
    opt.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_MouseOver | QStyle::State_HasFocus);
    opt.state |= (flags & ORBS_CHECKED) ? QStyle::State_On : QStyle::State_Off;
    if (flags & ORBS_DISABLED) opt.state &= ~QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, dc, this);
    CRect ring = box;
    ring.InflateRect(1, 1);
    dc->save();
    // A light ring goes one pixel outside the box, then the face colour over the box's own border.
    // drawRect covers one pixel more than the width given, hence the - 1.
    dc->setPen(QPen(tvui::toQColor(light), 0));
    dc->drawRect(QRect(ring.left, ring.top, ring.Width() - 1, ring.Height() - 1));
    dc->setPen(QPen(tvui::toQColor(face), 0));
    dc->drawRect(QRect(box.left, box.top, box.Width() - 1, box.Height() - 1));
    dc->restore();
    const CRect textRect(box.right + 2, content.top, content.right, content.bottom);
    DrawButtonText(dc, textRect, flags, text, light, shadow, Qt::AlignLeft | Qt::AlignVCenter);
    if (flags & ORBS_FOCUS) DrawFocus(dc, content);
}

void CorButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        const QPoint p = e->position().toPoint();
        tvui::SendMessage(this, WM_LBUTTONDOWN, 0, LPARAM(MAKELONG(p.x(), p.y())));
    }
}

void CorButton::mouseReleaseEvent(QMouseEvent* e) {
    // Qt sends the release to the pressed widget wherever it happens; a release over another
    // window does not reach the button (the idle update ends that press).
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton && rect().contains(p))
        tvui::SendMessage(this, WM_LBUTTONUP, 0, LPARAM(MAKELONG(p.x(), p.y())));
}

void CorButton::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) tvui::SendMessage(this, WM_LBUTTONDBLCLK, 0, 0);
}

void CorButton::keyPressEvent(QKeyEvent* e) {
    const int vk = qtKeyToVk(e->key());
    // Return and other keys go to QWidget, which leaves them to the parent, so a dialog can still
    // act on Return.
    if (vk == VK_SPACE) {
        tvui::SendMessage(this, WM_KEYDOWN, WPARAM(vk), 0);
        return;
    }
    QWidget::keyPressEvent(e);
}

void CorButton::keyReleaseEvent(QKeyEvent* e) {
    const int vk = qtKeyToVk(e->key());
    // A key held down can produce auto-repeat releases, and counting them would click again and
    // again.
    if (vk && !e->isAutoRepeat()) {
        tvui::SendMessage(this, WM_KEYUP, WPARAM(vk), 0);
        return;
    }
    QWidget::keyReleaseEvent(e);
}

void CorButton::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange) tvui::SendMessage(this, WM_ENABLE, isEnabled() ? 1 : 0, 0);
    QWidget::changeEvent(e);
}

// ---- CorBtnQ -------------------------------------------------------------------------------

CorBtnQ::CorBtnQ(QWidget* parent) : CorButton(parent) { m_clrBk = GetSysColor(COLOR_BTNFACE); }

void CorBtnQ::SetPushedBkColor(COLORREF color) {
    if (color != m_clrPushedBk) {
        m_clrPushedBk = color;
        Redraw();
    }
    // Set even if the colour equals the stored one, so that DrawPushButton uses it instead of the
    // blend after this call.
    m_bPushedBkSet = TRUE;
}

void CorBtnQ::DrawPushButton(QPainter* dc, CRect rect, UINT flags) {
    const COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
    COLORREF face = m_clrBk;
    // Pressed or checked wins over hot. Until SetPushedBkColor is called, a pressed face blends
    // the caption and background colours with 30; a hot face uses the same blend with 10.
    if (flags & (ORBS_PRESSED | ORBS_CHECKED))
        face = m_bPushedBkSet ? m_clrPushedBk : _BlendColor(caption, m_clrBk, 30);
    else if (flags & ORBS_HOT)
        face = _BlendColor(caption, m_clrBk, 10);
    CorBtn2Part::_DrawFrame(dc, rect, flags, face, TRUE, this);
    DrawButtonText(dc, rect, flags, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNHIGHLIGHT),
                   GetSysColor(COLOR_BTNSHADOW));
    if (flags & ORBS_FOCUS) {
        rect.DeflateRect(2, 2, 2, 2);
        DrawFocus(dc, rect);
    }
}

// ---- CorBtnBmp -----------------------------------------------------------------------------

CorBtnBmp::CorBtnBmp(QWidget* parent) : CorButton(parent) {}

CorBtnBmp::~CorBtnBmp() = default;

// Takes ownership and deletes the former image, so the image already held must not be passed
// again. Without src the whole image is used, and without either the source is empty.
void CorBtnBmp::SetBitmap(QImage* bitmap, const CRect* src) {
    m_bitmap.reset(bitmap);
    if (src)
        m_rcSrc = *src;
    else if (bitmap)
        m_rcSrc = CRect(0, 0, bitmap->width(), bitmap->height());
    else
        m_rcSrc.SetRectEmpty();
    Redraw();
}

// Draws frame and picture whatever type the style names; the window text and a focus frame are not
// drawn here.
void CorBtnBmp::OnPaint(QPainter* dc) {
    if (GetTransparent()) CorBtn2Part::_DrawTransBkgnd(this, dc);
    UINT flags = PaintFlags();
    if (flags & ORBS_CHECKED) flags |= ORBS_PRESSED | ORBS_HOT;
    CRect rect = clientRect(this);
    CorBtn2Part::_DrawFrame(dc, rect, flags, COLORREF(-1), TRUE, this);
    if (m_bitmap && !m_bitmap->isNull())
        CorBtn2Part::_DrawImage(dc, rect, *m_bitmap, m_rcSrc.left, m_rcSrc.top, m_rcSrc.Width(), m_rcSrc.Height(),
                                (flags & ORBS_DISABLED) != 0);
}
