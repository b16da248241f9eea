/*
 * Implements the single-line edit of the bars with its lock, undefined and modified states, the
 * popup that takes over when the text outgrows the edit, and the pair of edits for an X,Y
 * coordinate. Qt events are mostly turned into Windows messages and sent to the control's own
 * WindowProc, so a user's action and a message from the owner run through the same code. State
 * sits in switch bits, and painting derives colours and frame from them. Results go back to the
 * owner as posted WM_COMMAND notifications. The popup works on a copy of the text and writes it
 * back when it closes, except after Escape. The pair forwards most settings to its two edits and
 * keeps the coordinate mode itself.
 */
#include "ui/kit/or_edit.h"

#include "platform/cursor_pos.h"
#include "ui/frame/key_vk.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/mini_frame.h"
#include "ui/kit/notify.h"
#include "ui/kit/or_button.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_gdi_set.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>

#include <algorithm>

namespace {

constexpr WPARAM VK_TAB_KEY_OR_EDIT = 0x09;

// A null pointer gives an empty string, so WM_SETTEXT with lParam 0 clears the text.
QString textOfOrEdit(LPARAM lParam) {
    const auto* s = reinterpret_cast<const char16_t*>(lParam);
    return s ? QString::fromUtf16(s) : QString();
}

// The result points into the string's own storage and is good only while that string lives.
// Passing a temporary works with SendMessage, since the temporary lasts until the call returns; a
// posted message would find it gone.
LPARAM textParam(const QString& text) { return LPARAM(reinterpret_cast<const char16_t*>(text.utf16())); }

// WM_GETTEXT: at most size - 1 characters and the terminator; the length copied.
LRESULT copyText(const QString& text, WPARAM size, LPARAM lParam) {
    auto* buffer = reinterpret_cast<char16_t*>(lParam);
    // Size 0 has to leave here: size - 1 would be -1 and the terminator would be written in front
    // of the buffer.
    if (!buffer || size == 0) return 0;
    // With size 4 the text "12.50" gives "12." plus the terminator, and 3 is returned.
    const qsizetype n = std::min<qsizetype>(text.size(), qsizetype(size) - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, buffer);
    buffer[n] = 0;
    return LRESULT(n);
}

// One-pixel frame of r (right and bottom exclusive).
void frameRectOrEdit(QPainter* dc, const QRect& r, COLORREF c) {
    if (r.isEmpty()) return;
    const QColor q = tvui::toQColor(c);
    // QRect::right() and bottom() are the last column and row inside the rectangle, so a frame 10
    // pixels high starting at row 0 has its lower line in row 9.
    dc->fillRect(QRect(r.left(), r.top(), r.width(), 1), q);
    dc->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), q);
    dc->fillRect(QRect(r.left(), r.top(), 1, r.height()), q);
    dc->fillRect(QRect(r.right(), r.top(), 1, r.height()), q);
}

bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

// A purely geometric test in screen coordinates: it needs no mouse event, and another window lying
// on top makes no difference.
bool orCursorOver(const QWidget* w) {
    const QPoint p = plat::cursorPos();
    return tvui::GetWindowRect(w).PtInRect(CPoint(p.x(), p.y())) != FALSE;
}

// Posts rather than sends, so the receiver runs after the control has finished its current event.
// The notify owner comes before the parent widget; with neither, the notification is dropped. The
// low word carries the control ID, the high word the code.
void orPostCommand(const QWidget* control, UINT code) {
    if (!control) return;
    CKWnd* owner = tvui::GetNotifyOwner(control);
    QWidget* target = owner ? owner->widget() : control->parentWidget();
    if (!target) return;
    tvui::PostMessage(target, WM_COMMAND, WPARAM(MAKELONG(WORD(tvui::GetDlgCtrlID(control)), WORD(code))),
                      LPARAM(control));
}

// This and the next two functions take the state colours from the shared GDI set and fall back to
// fixed values while there is none.
COLORREF orLockColor() {
    const CqnUiGdiSet* set = _GetUiGdiSet();
    return set ? set->m_clrBlack : RGB(0, 0, 0);
}

COLORREF orUndefColor() {
    const CqnUiGdiSet* set = _GetUiGdiSet();
    return set ? set->m_clrGray : RGB(128, 128, 128);
}

COLORREF orModifyColor() {
    const CqnUiGdiSet* set = _GetUiGdiSet();
    return set ? set->m_clrGreen : RGB(0, 128, 0);
}

// Picks the colours by rank: lock before undefined before modified, so a locked edit that is also
// modified shows the lock. FALSE leaves text and back untouched and means the normal palette
// applies, as it does for a disabled control. Lock mode 3 has no colours here; DrawFlatFrame shows
// it in the inner ring.
BOOL orEditColors(BOOL disabled, int lockMode, BOOL locked, BOOL undef, BOOL modifyColor, BOOL modified,
                  COLORREF& text, COLORREF& back) {
    if (disabled) return FALSE;
    if (lockMode == 1 && locked) {
        // The background has to be set first, because the contrast colour is computed from it.
        back = orLockColor();
        text = _ContrastColor(back);
    } else if (lockMode == 2 && locked) {
        text = RGB(255, 0, 0);
        back = RGB(255, 255, 255);
    } else if (undef) {
        text = GetSysColor(COLOR_BTNHIGHLIGHT);
        back = orUndefColor();
    } else if (modifyColor && modified) {
        back = orModifyColor();
        text = _ContrastColor(back);
    } else {
        return FALSE;
    }
    return TRUE;
}

// ---- CorEdit -------------------------------------------------------------------------------

CorEdit::CorEdit(QWidget* parent) : QLineEdit(parent), CKWnd(this) {
    applyFrame();
    tvui::followIdleUpdates(this);
}

// An open popup belongs to this edit and must not outlast it.
CorEdit::~CorEdit() {
    if (m_pPopup) m_pPopup->Close();
}

BOOL CorEdit::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    // Kept before applyFrame runs, which reads WS_BORDER from it.
    m_style = style;
    // Qt hides a widget when it gets a new parent, so visibility is set at the end, when geometry
    // and frame are in place too.
    if (parent) setParent(parent);
    setGeometry(rect.toQRect());
    tvui::SetDlgCtrlID(this, int(id));
    setReadOnly((style & ES_READONLY) != 0);
    // Without WS_TABSTOP the edit is skipped by Tab but still takes the focus on a click.
    setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    applyFrame();
    setVisible((style & WS_VISIBLE) != 0);
    return TRUE;
}

void CorEdit::applyFrame() {
    // The flat frame takes the place of the border: two pixels kept free around the text.
    const bool flat = IsFlatFaceEnabled();
    setFrame(!flat && (m_style & WS_BORDER));
    setTextMargins(flat ? QMargins(2, 2, 2, 2) : QMargins());
    update();
}

void CorEdit::setSwitch(WORD bit, BOOL on) {
    if (on)
        m_wSwitch |= bit;
    else
        m_wSwitch &= ~bit;
}

void CorEdit::EnableFlatFace(BOOL on) {
    setSwitch(OREDIT_FLAT, on);
    // Border and text margins depend on the flat bit and have to be set anew with it.
    applyFrame();
}

// Automatic on and automatic off exclude each other: switching one on clears the other, switching
// one off leaves the other alone.
void CorEdit::EnableFepAutoOn(BOOL on) {
    setSwitch(OREDIT_FEPON, on);
    if (on) setSwitch(OREDIT_FEPOFF, FALSE);
}

void CorEdit::EnableFepAutoOff(BOOL on) {
    setSwitch(OREDIT_FEPOFF, on);
    if (on) setSwitch(OREDIT_FEPON, FALSE);
}

void CorEdit::EnableExternPopupEdit(BOOL on) { setSwitch(OREDIT_POPUP, on); }

void CorEdit::EnableModifyColor(BOOL on) {
    setSwitch(OREDIT_MODCOLOR, on);
    update();
}

void CorEdit::EnableHoldSelAll(BOOL on) { setSwitch(OREDIT_HOLDSEL, on); }

// Clears the locked bit together with the old mode, so a lock does not carry over into the new
// one. A value outside 1 to 3 means no lock mode.
void CorEdit::SetLockMode(int mode) {
    m_wSwitch &= ~(OREDIT_LOCK1 | OREDIT_LOCK2 | OREDIT_LOCK3 | OREDIT_LOCKED);
    if (mode == 1)
        m_wSwitch |= OREDIT_LOCK1;
    else if (mode == 2)
        m_wSwitch |= OREDIT_LOCK2;
    else if (mode == 3)
        m_wSwitch |= OREDIT_LOCK3;
    update();
}

int CorEdit::GetLockMode() const {
    if (m_wSwitch & OREDIT_LOCK1) return 1;
    if (m_wSwitch & OREDIT_LOCK2) return 2;
    if (m_wSwitch & OREDIT_LOCK3) return 3;
    return 0;
}

// Mode 3 counts as locked whatever the locked bit says.
BOOL CorEdit::IsLocked() const { return ((m_wSwitch & OREDIT_LOCKED) || GetLockMode() == 3) ? TRUE : FALSE; }

// Does nothing without a lock mode. Mode 1 also makes the text read-only while locked; mode 2
// leaves the read-only state alone and shows the lock by colour.
void CorEdit::SetLockState(BOOL locked, BOOL notify) {
    const int mode = GetLockMode();
    if (mode == 0) return;
    const WORD old = m_wSwitch;
    setSwitch(OREDIT_LOCKED, locked);
    if (mode == 1) setReadOnly(locked != FALSE);
    // The modified mark goes even when the lock state stays as it was; the repaint and the
    // notification below follow only a real change.
    setModified(false);
    if (old == m_wSwitch) return;
    update();
    if (notify) orPostCommand(this, ORN_CLICKED);
}

QWidget* CorEdit::GetTopParent() const { return parentWidget(); }

// Goes to GetTopParent() and not to the notify owner that orPostCommand looks for. The cast fixes
// the pointer to the QWidget base, which matters because the class has two bases.
void CorEdit::DoEnter() {
    if (QWidget* top = GetTopParent())
        tvui::PostMessage(top, WM_COMMAND, WPARAM(MAKELONG(WORD(tvui::GetDlgCtrlID(this)), WORD(ORN_ENTER))),
                          LPARAM(static_cast<QWidget*>(this)));
}

void CorEdit::SetUndef(BOOL on) {
    setSwitch(OREDIT_UNDEF, on);
    update();
}

// Without a selection start and end are both the caret position. The positions travel as 16-bit
// words, so they hold up to 65535.
int CorEdit::GetCursorPos(int& start, int& end) {
    const LRESULT sel = tvui::SendMessage(this, EM_GETSEL, 0, 0);
    if (sel < 0) return 0;
    start = LOWORD(DWORD(sel));
    end = HIWORD(DWORD(sel));
    return 1;
}

// Moves the caret by posting a left click at the character's place, so nothing happens until the
// event loop delivers it. The release goes through mouseReleaseEvent like a real one and thus also
// opens a mode 1 lock. A negative pos clicks near the lower right corner.
void CorEdit::SetCursorPos(int pos) {
    const QPoint p = pos >= 0 ? PosFromChar(pos) : QPoint(width() - 2, height() - 2);
    const QPoint global = mapToGlobal(p);
    QCoreApplication::postEvent(this, new QMouseEvent(QEvent::MouseButtonPress, QPointF(p), QPointF(global),
                                                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(this, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(p), QPointF(global),
                                                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

QPoint CorEdit::PosFromChar(int index) const {
    // The caret's place less the advance of the characters between.
    const QString text = displayText();
    // An index outside the text is moved to its nearest end, so the result always belongs to a
    // valid position.
    index = std::clamp(index, 0, int(text.size()));
    const QFontMetrics fm(font());
    const QRect caret = cursorRect();
    const int caretX = caret.left() + caret.width() / 2;
    const int cursor = cursorPosition();
    // With the caret at x 50 after 6 characters of 7 pixels each, index 0 gives 50 - (42 - 0) = 8
    // and index 8 gives 50 - (42 - 56) = 64. In scrolled text the result can be negative, which
    // CheckPopupEdit relies on.
    const int x = caretX - (fm.horizontalAdvance(text.left(cursor)) - fm.horizontalAdvance(text.left(index)));
    return QPoint(x, caret.top());
}

void CorEdit::CheckRaiseState(BOOL redraw) {
    if (!IsFlatFaceEnabled()) return;
    const QWidget* focus = QApplication::focusWidget();
    // Hot means enabled and either under the cursor or holding the focus, directly or in a child.
    const bool hot = isEnabled() && (orCursorOver(this) || (focus && (focus == this || isAncestorOf(focus))));
    // Runs at idle time, so an unchanged state must end here without a repaint.
    if (hot == ((m_wSwitch & OREDIT_HOT) != 0)) return;
    setSwitch(OREDIT_HOT, hot);
    if (redraw) update();
}

// Paints two rings of one pixel: the frame colour outside, and inside it the face colour or, in
// lock mode 3, the lock colour. In an edit of 80 by 20 the inner ring measures 78 by 18. The text
// margins set by applyFrame keep the text clear of both.
void CorEdit::DrawFlatFrame(QPainter* dc) {
    COLORREF face = 0, frame = 0;
    Zilui_GetBarCtrlColors(!isEnabled(), 0, GetUndef(), (m_wSwitch & OREDIT_HOT) != 0, COLORREF(-1), &face, nullptr,
                           &frame, nullptr, nullptr);
    const QRect r = rect();
    frameRectOrEdit(dc, r, frame);
    frameRectOrEdit(dc, r.adjusted(1, 1, -1, -1), GetLockMode() == 3 ? orLockColor() : face);
}

// Passes the bare locked bit instead of IsLocked(): orEditColors looks at it in modes 1 and 2
// only, where both agree.
BOOL CorEdit::CtlColor(COLORREF& text, COLORREF& back) {
    return orEditColors(!isEnabled(), GetLockMode(), (m_wSwitch & OREDIT_LOCKED) != 0, GetUndef(),
                        IsModifyColorEnabled(), isModified(), text, back);
}

void CorEdit::applyColors() {
    COLORREF text = 0, back = 0;
    if (CtlColor(text, back)) {
        const QColor t = tvui::toQColor(text), b = tvui::toQColor(back);
        // Runs in each paint, and setPalette asks for another one. Setting the palette only when a
        // colour differs keeps this from repainting without end.
        if (palette().color(QPalette::Text) != t || palette().color(QPalette::Base) != b) {
            QPalette pal = palette();
            pal.setColor(QPalette::Text, t);
            pal.setColor(QPalette::Base, b);
            setPalette(pal);
        }
    } else if (testAttribute(Qt::WA_SetPalette)) {
        // An empty palette brings the inherited colours back and clears WA_SetPalette, so this too
        // happens once and not at each paint.
        setPalette(QPalette());
    }
}

// With neither switch set the input method stays as it is. When both are FALSE nothing is touched;
// otherwise on alone decides the new state.
void CorEdit::switchInputMethod(BOOL on, BOOL off) {
    if (!on && !off) return;
    setAttribute(Qt::WA_InputMethodEnabled, on != FALSE);
    // The attribute alone does not reach an input method already serving this edit; it has to be
    // told to ask again.
    if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

// Decides two things that must agree: the right button toggles the lock, and the context menu
// stays away.
BOOL CorEdit::RightButtonLocks() const {
    const int mode = GetLockMode();
    return (mode == 1 || mode == 2) ? TRUE : FALSE;
}

void CorEdit::CheckPopupEdit(int key) {
    // The release of Tab or Enter can belong to a press that has just moved the focus here, so it
    // must not open the popup.
    if (key == int(VK_TAB_KEY_OR_EDIT) || key == VK_RETURN) return;
    if (!IsExternPopupEditEnabled() || text().isEmpty() || m_pPopup) return;
    // The edit scrolls its text when it paints: bring that up to date first.
    if (isVisible()) repaint();
    // Character 0 left of the edit's own left edge means the text has scrolled, so it no longer
    // fits. Text that is fully visible opens nothing.
    if (PosFromChar(0).x() >= 0) return;
    auto* popup = new CorEditPopup(this);
    m_pPopup = popup;
    // The popup has no parent until Open hands it to its frame, so after a failure it is deleted
    // here.
    if (!popup->Open()) delete popup;
}

// Handles what the Qt event handlers below send as well as messages from the owner. The handlers
// send mouse and focus messages before they call QLineEdit, so the state has already changed when
// Qt's own handling starts.
LRESULT CorEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONUP:
        // A left click opens a mode 1 lock but never sets one; setting it takes the right button,
        // BM_SETCHECK or SetLockState.
        if (GetLockMode() == 1 && IsLocked()) {
            SetLockState(FALSE, TRUE);
            if (IsHoldSelAllEnabled()) selectAll();
        }
        return 0;
    case WM_RBUTTONUP:
        if (RightButtonLocks()) {
            SetLockState(!IsLocked(), TRUE);
            // Only unlocking brings the focus along, ready for typing.
            if (!IsLocked()) setFocus(Qt::MouseFocusReason);
        }
        return 0;
    case WM_KEYUP:
        CheckPopupEdit(int(wParam));
        return 0;
    case WM_SETFOCUS:
        switchInputMethod(IsFepAutoOnEnabled(), IsFepAutoOffEnabled());
        // Posted, because QLineEdit handles the focus after this message and could change the
        // selection again.
        if (IsHoldSelAllEnabled()) tvui::PostMessage(this, EM_SETSEL, 0, LPARAM(-1));
        return 0;
    case WM_IDLEUPDATECMDUI:
        CheckRaiseState(TRUE);
        return 0;
    case WM_ENABLE:
        update();
        return 0;
    case BM_SETCHECK:
        // Without a lock mode the message is not the edit's own and goes on to the base class.
        if (GetLockMode() == 0) break;
        // Set by the program and not by the user, so no notification goes out.
        SetLockState(wParam == 1, FALSE);
        return 1;
    case BM_GETCHECK:
        return IsLocked();
    case EM_SETMODIFY:
        setModified(wParam != 0);
        // The modified mark alone causes no repaint, but the modified colour depends on it.
        if (IsModifyColorEnabled()) update();
        return 0;
    case EM_GETMODIFY:
        return isModified() ? 1 : 0;
    case EM_SETSEL: {
        // A negative start removes the selection; a negative end, or one at or past the text's
        // end, selects up to the end. In "12.5", 0 and -1 select everything, while 1 and 3 select
        // "2.".
        const int start = int(wParam), end = int(lParam);
        if (start < 0) {
            deselect();
        } else if (end < 0 || end >= int(text().size())) {
            if (start == 0)
                selectAll();
            else
                setSelection(start, int(text().size()) - start);
        } else {
            setSelection(start, end - start);
        }
        return 0;
    }
    case EM_GETSEL: {
        int start = 0, end = 0;
        // Without a selection both words carry the caret position.
        start = hasSelectedText() ? selectionStart() : cursorPosition();
        end = hasSelectedText() ? selectionEnd() : start;
        return LRESULT(MAKELONG(WORD(start), WORD(end)));
    }
    case EM_SETREADONLY:
        setReadOnly(wParam != 0);
        return 1;
    case EM_SCROLLCARET:
        return 1;
    case EM_POSFROMCHAR: {
        const QPoint p = PosFromChar(int(wParam));
        // The words keep the sign of a 16-bit value: x = -5 travels as 65531, so the receiver has
        // to read the low word as a signed short.
        return LRESULT(MAKELONG(WORD(short(p.x())), WORD(short(p.y()))));
    }
    case WM_SETTEXT:
        // Qt clears the modified mark with setText, so text set by the program does not show in
        // the modified colour.
        setText(textOfOrEdit(lParam));
        if (IsHoldSelAllEnabled() && hasFocus()) selectAll();
        return TRUE;
    case WM_GETTEXT:
        return copyText(text(), wParam, lParam);
    case WM_GETTEXTLENGTH:
        return LRESULT(text().size());
    case KWM_ORCTRLUNDEF:
        // wParam 0 asks for the undefined state and 1 sets it from lParam; other values do nothing
        // and return 0.
        if (wParam == 0) return GetUndef();
        if (wParam == 1) SetUndef(lParam != 0);
        return 0;
    default:
        break;
    }
    return CKWnd::WindowProc(message, wParam, lParam);
}

void CorEdit::paintEvent(QPaintEvent* e) {
    // The colours have to be in the palette before QLineEdit paints with it, and the flat frame
    // comes last so that it lies on top.
    applyColors();
    QLineEdit::paintEvent(e);
    if (!IsFlatFaceEnabled()) return;
    QPainter p(this);
    DrawFlatFrame(&p);
}

void CorEdit::keyPressEvent(QKeyEvent* e) {
    if (isEnterKey(e->key())) {
        // Enter does not reach QLineEdit, so returnPressed is not emitted; the parent hears of it
        // through ORN_ENTER. Accepting the event keeps it from travelling on to the parent as a
        // key.
        DoEnter();
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void CorEdit::keyReleaseEvent(QKeyEvent* e) {
    QLineEdit::keyReleaseEvent(e);
    // A held key makes Qt report repeated releases; only the real one counts, so the popup does
    // not open while a key is down.
    if (e->isAutoRepeat()) return;
    WPARAM vk = tvui::qtToVirtualKey(Qt::Key(e->key()), e->modifiers());
    // Qt has a key of its own for Shift+Tab. Mapping it to Tab lets CheckPopupEdit pass over it
    // too.
    if (e->key() == Qt::Key_Backtab) vk = VK_TAB_KEY_OR_EDIT;
    tvui::SendMessage(this, WM_KEYUP, vk, 0);
}

void CorEdit::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // A release outside the edit is not its own (the press was).
    if (rect().contains(p)) {
        const LPARAM at = LPARAM(MAKELONG(WORD(p.x()), WORD(p.y())));
        if (e->button() == Qt::LeftButton) tvui::SendMessage(this, WM_LBUTTONUP, 0, at);
        if (e->button() == Qt::RightButton) tvui::SendMessage(this, WM_RBUTTONUP, 0, at);
    }
    QLineEdit::mouseReleaseEvent(e);
}

void CorEdit::mouseMoveEvent(QMouseEvent* e) { QLineEdit::mouseMoveEvent(e); }

void CorEdit::contextMenuEvent(QContextMenuEvent* e) {
    // The right button already toggles the lock in these modes, so no menu may open on top of
    // that.
    if (RightButtonLocks()) {
        e->accept();
        return;
    }
    QLineEdit::contextMenuEvent(e);
}

// Focus returning from a popup such as a menu sends no WM_SETFOCUS, so the input method and the
// selection stay as they were.
void CorEdit::focusInEvent(QFocusEvent* e) {
    // wParam: 1 when the focus comes from a window of the application.
    if (e->reason() != Qt::PopupFocusReason)
        tvui::SendMessage(this, WM_SETFOCUS, e->reason() == Qt::ActiveWindowFocusReason ? 0 : 1, 0);
    QLineEdit::focusInEvent(e);
}

void CorEdit::changeEvent(QEvent* e) {
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) tvui::SendMessage(this, WM_ENABLE, isEnabled() ? 1 : 0, 0);
}

// ---- CorEditPopup --------------------------------------------------------------------------

CorEditPopup::CorEditPopup(CorEdit* edit) : QTextEdit(nullptr), CKWnd(this), m_pEdit(edit) {}

CorEditPopup::~CorEditPopup() = default;

CKMiniFrameWnd* CorEditPopup::GetFrame() const { return m_pFrame; }

// Builds the frame, moves the popup into it, copies font, text and selection from the edit, and
// then takes the focus. On FALSE the popup is still without a frame and belongs to the caller.
BOOL CorEditPopup::Open() {
    if (!m_pEdit) return FALSE;
    int start = 0, end = 0;
    m_pEdit->GetCursorPos(start, end);
    auto* frame = new CKMiniFrameWnd;
    if (!frame->Create(QString(), QString(), WS_POPUP | MFS_SYNCACTIVE, CRect(0, 0, 10, 100), m_pEdit, 0)) {
        delete frame;
        return FALSE;
    }
    m_pFrame = frame;
    // From here on the frame owns the popup and destroys it with itself. The new parent also hides
    // it, hence the show() further down.
    setParent(frame);
    tvui::SetDlgCtrlID(this, 100);
    setFrameStyle(QFrame::NoFrame);
    setAcceptRichText(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(2);
    setFont(m_pEdit->font());
    QPalette pal = palette();
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::Base, tvui::toQColor(orModifyColor()));
    setPalette(pal);
    setPlainText(m_pEdit->text());
    Fit();
    // Connected after the first text and the first Fit, so that only later changes resize the
    // popup.
    QObject::connect(document(), &QTextDocument::contentsChanged, this, [this] { Fit(); });
    QTextCursor c = textCursor();
    // Setting the anchor first and then moving with KeepAnchor rebuilds the edit's selection; both
    // places are limited to the text's length.
    c.setPosition(std::min(start, int(toPlainText().size())));
    c.setPosition(std::min(end, int(toPlainText().size())), QTextCursor::KeepAnchor);
    setTextCursor(c);
    show();
    frame->show();
    frame->activateWindow();
    setFocus(Qt::OtherFocusReason);
    return TRUE;
}

// Sizes the frame to the text, starting at the edit's upper left corner. Empty text gets 20
// pixels, text that fits gets its width plus 10 in the edit's height, and longer text runs to the
// desktop's right edge and grows downwards.
void CorEditPopup::Fit() {
    if (!m_pEdit || !m_pFrame) return;
    const QFontMetrics fm(m_pEdit->font());
    const QString text = toPlainText();
    const int textWidth = fm.horizontalAdvance(text);
    const CRect edit = tvui::GetWindowRect(m_pEdit);
    const CRect desk = tvui::desktopRect(m_pEdit);
    CRect r(edit.left, edit.top, edit.left, edit.bottom);
    if (text.isEmpty()) {
        r.right = r.left + 20;
    } else if (edit.left + textWidth + 4 > desk.right) {
        // An edit that starts at or beyond the desktop's right edge still gets a window of
        // its own width and lines of at least one pixel.
        r.right = std::max<int>(desk.right, r.left + 20);
        const int avail = std::max<int>(1, desk.right - edit.left);
        // With the edit at 1000, the desktop ending at 1280, a text 700 wide and a font height of
        // 16, avail is 280. That makes 700 / 280 + 1 = 3 lines and a height of 3 * 16 + 4 = 52.
        r.bottom = r.top + (textWidth / avail + 1) * fm.height() + 4;
    } else {
        r.right = r.left + textWidth + 10;
    }
    if (m_pFrame->geometry() != r.toQRect()) m_pFrame->setGeometry(r.toQRect());
    // Coordinates inside the frame: the popup fills it completely.
    setGeometry(0, 0, r.Width(), r.Height());
}

void CorEditPopup::CopyBack() {
    if (!m_pEdit) return;
    const QTextCursor c = textCursor();
    tvui::SendMessage(m_pEdit, WM_SETTEXT, 0, textParam(toPlainText()));
    // The caret and selection follow the text, because setting the text moves the caret. A
    // selection made backwards stays so: anchor 5 and position 2 become setSelection(5, -3).
    if (c.anchor() == c.position())
        m_pEdit->setCursorPosition(c.position());
    else
        m_pEdit->setSelection(c.anchor(), c.position() - c.anchor());
}

void CorEditPopup::Close() {
    // Has to come before DestroyWindow: destroying the frame takes the focus away, and
    // focusOutEvent would then copy the text back, even after Escape.
    m_bClosing = true;
    if (m_pFrame) m_pFrame->DestroyWindow();
}

void CorEditPopup::keyPressEvent(QKeyEvent* e) {
    // A local copy, because after Close the frame and the popup in it are on their way out and the
    // members should not be used.
    const QPointer<CorEdit> edit = m_pEdit;
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab and Enter take the text over, Escape drops it. In each case the edit gets the focus
        // back, and Enter then reports ORN_ENTER as if it had been pressed in the edit.
        CopyBack();
        Close();
        if (edit) edit->setFocus(Qt::OtherFocusReason);
        break;
    case Qt::Key_Escape:
        Close();
        if (edit) edit->setFocus(Qt::OtherFocusReason);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CopyBack();
        Close();
        if (edit) {
            edit->setFocus(Qt::OtherFocusReason);
            edit->DoEnter();
        }
        break;
    default:
        QTextEdit::keyPressEvent(e);
        return;
    }
    e->accept();
}

void CorEditPopup::focusOutEvent(QFocusEvent* e) {
    QTextEdit::focusOutEvent(e);
    // A menu opened over the popup leaves it open. Any other loss of focus takes the text over but
    // does not pull the focus back to the edit.
    if (m_bClosing || e->reason() == Qt::PopupFocusReason) return;
    CopyBack();
    Close();
}

// ---- CorEditXY_Sub -------------------------------------------------------------------------

CorEditXY_Sub::CorEditXY_Sub(CorEditXY* pair, BOOL isX) : CorEdit(pair), m_pPair(pair), m_bX(isX) {
    // The pair paints the frame around both edits, so neither has one of its own.
    EnableFlatFace(FALSE);
    EnableFepAutoOff(TRUE);
    // Gives mouse moves without a pressed button, which mouseMoveEvent passes on to keep the
    // pair's hot state current.
    setMouseTracking(true);
}

void CorEditXY_Sub::SetLockState(BOOL locked, BOOL notify) {
    // The base class must stay quiet: its ORN_CLICKED would carry the ID of this edit, while the
    // owner knows only the pair.
    CorEdit::SetLockState(locked, FALSE);
    // Lock changes of both edits reach the pair's parent.
    if (notify) m_pPair->DoNotifyLocked(TRUE);
}

BOOL CorEditXY_Sub::IsCharAllowed(QChar c) {
    static const QString extra = QStringLiteral("\b ()*+-./:E^_e");
    // Letters and digits of any script pass, besides the listed signs. The comma is not among
    // them, because it switches between the edits.
    return (extra.contains(c) || c.isLetterOrNumber()) ? TRUE : FALSE;
}

bool CorEditXY_Sub::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Tab has to be caught here, since QWidget::event uses it to move the focus before
        // keyPressEvent sees it. Ctrl+Tab is left to the base class.
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && !(k->modifiers() & Qt::ControlModifier) &&
            HandleEnterTab(k)) {
            k->accept();
            return true;
        }
    }
    return CorEdit::event(e);
}

void CorEditXY_Sub::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    // The comma works as a separator and never enters the text: typing 10,20 in X puts 10 in X and
    // 20 in Y. In Y it leads back to X.
    if (t == QStringLiteral(",")) {
        CorEditXY_Sub* other = m_bX ? m_pNext : m_pPrev;
        if (other) other->setFocus(Qt::OtherFocusReason);
        e->accept();
        return;
    }
    if (isEnterKey(e->key())) {
        if (HandleEnterTab(e)) {
            e->accept();
            return;
        }
    } else if (!t.isEmpty() && t[0].unicode() >= 0x20 && t[0].unicode() != 0x7f && !IsCharAllowed(t[0])) {
        // A printable character that is not allowed is swallowed. Control characters and keys
        // without text go on, so that Backspace, the arrows and shortcuts keep working.
        e->accept();
        return;
    }
    CorEdit::keyPressEvent(e);
}

BOOL CorEditXY_Sub::HandleEnterTab(QKeyEvent* e) {
    const bool enter = isEnterKey(e->key());
    // Shift+Tab arrives either as Backtab or as Tab with Shift. Shift with Enter does not mean
    // backwards.
    const bool back = e->key() == Qt::Key_Backtab || (!enter && (e->modifiers() & Qt::ShiftModifier));
    if (enter && m_bX) {
        const QString t = text();
        // The letter's place in "ADIP" is the mode number. Enter on "d100" in X finds D at 1,
        // makes mode 1 current and leaves "100" in X.
        const int mode = t.isEmpty() ? -1 : int(QStringLiteral("ADIP").indexOf(t[0].toUpper()));
        if (mode >= 0) {
            tvui::SendMessage(m_pPair, CB_SETCURSEL, WPARAM(mode), 0);
            orPostCommand(m_pPair, ORN_CHANGED);
            const QString rest = t.mid(1);
            if (rest.isEmpty()) {
                // A letter alone only switches the mode: X is emptied, the focus stays, and no
                // ORN_ENTER goes out.
                setText(QString());
                return TRUE;
            }
            setText(rest);
            // setText has cleared the modified mark, but the rest is still the user's input.
            setModified(true);
        }
    }
    // The order is X, then Y, then the next control in the parent; backwards it runs the other
    // way.
    if (back) {
        if (m_bX)
            m_pPair->MoveFocusOut(FALSE);
        else if (m_pPrev)
            m_pPrev->setFocus(Qt::BacktabFocusReason);
    } else {
        if (m_bX && m_pNext)
            m_pNext->setFocus(Qt::TabFocusReason);
        else if (!m_bX)
            m_pPair->MoveFocusOut(TRUE);
    }
    // Enter in Y completes the coordinate and is reported each time; Enter in X is reported only
    // when the X event is switched on.
    if (enter) {
        if (!m_bX)
            m_pPair->DoEnter(TRUE);
        else if (m_pPair->IsXEnterEventEnabled())
            m_pPair->DoEnter(FALSE);
    }
    return TRUE;
}

void CorEditXY_Sub::mouseMoveEvent(QMouseEvent* e) {
    CorEdit::mouseMoveEvent(e);
    m_pPair->CheckRaiseState(TRUE);
}

// ---- CorEditXY -----------------------------------------------------------------------------

CorEditXY::CorEditXY(QWidget* parent) : QWidget(parent), CKWnd(this) {
    // Both edits are children of the pair, so Qt deletes them with it. The links between them
    // serve the comma and the Tab order.
    m_pX = new CorEditXY_Sub(this, TRUE);
    m_pY = new CorEditXY_Sub(this, FALSE);
    m_pX->m_pNext = m_pY;
    m_pY->m_pPrev = m_pX;
    m_pX->hide();
    m_pY->hide();
    setMouseTracking(true);
    tvui::followIdleUpdates(this);
}

CorEditXY::~CorEditXY() = default;

BOOL CorEditXY::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    if (parent) setParent(parent);
    setGeometry(rect.toQRect());
    tvui::SetDlgCtrlID(this, int(id));
    // The pair itself takes part in the Tab order and hands the focus to X in focusInEvent.
    setFocusPolicy((style & WS_TABSTOP) ? Qt::TabFocus : Qt::NoFocus);
    // The client area less 2 pixels all round, halved.
    const CRect c(2, 2, width() - 2, height() - 2);
    const int mid = c.left + c.Width() / 2;
    const DWORD editStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
    m_pX->Create(editStyle, CRect(c.left, c.top, mid, c.bottom), this, kXId);
    m_pY->Create(editStyle, CRect(mid + 1, c.top, c.right, c.bottom), this, kYId);
    // The window's font is in place at once (the bar's WM_SETFONT).
    WindowProc(WM_SETFONT, 0, 0);
    setVisible((style & WS_VISIBLE) != 0);
    return TRUE;
}

void CorEditXY::setSwitch(WORD bit, BOOL on) {
    if (on)
        m_wSwitch |= bit;
    else
        m_wSwitch &= ~bit;
}

void CorEditXY::EnableFlatFace(BOOL on) {
    setSwitch(ORXY_FLAT, on);
    update();
}

void CorEditXY::EnablePCoord(BOOL on) { setSwitch(ORXY_PCOORD, on); }
void CorEditXY::EnableXEnterEvent(BOOL on) { setSwitch(ORXY_XENTER, on); }

// This and the following settings live in the edits and are set in both, so the getters ask X
// alone.
void CorEditXY::SetLockMode(int mode) {
    m_pX->SetLockMode(mode);
    m_pY->SetLockMode(mode);
}
int CorEditXY::GetLockMode() const { return m_pX->GetLockMode(); }
void CorEditXY::EnableModifyColor(BOOL on) {
    m_pX->EnableModifyColor(on);
    m_pY->EnableModifyColor(on);
}
BOOL CorEditXY::IsModifyColorEnabled() const { return m_pX->IsModifyColorEnabled(); }
void CorEditXY::EnableHoldSelAll(BOOL on) {
    m_pX->EnableHoldSelAll(on);
    m_pY->EnableHoldSelAll(on);
}
BOOL CorEditXY::IsHoldSelAllEnabled() const { return m_pX->IsHoldSelAllEnabled(); }
void CorEditXY::EnableFepAutoOn(BOOL on) {
    m_pX->EnableFepAutoOn(on);
    m_pY->EnableFepAutoOn(on);
}
BOOL CorEditXY::IsFepAutoOnEnabled() const { return m_pX->IsFepAutoOnEnabled(); }
void CorEditXY::EnableFepAutoOff(BOOL on) {
    m_pX->EnableFepAutoOff(on);
    m_pY->EnableFepAutoOff(on);
}
BOOL CorEditXY::IsFepAutoOffEnabled() const { return m_pX->IsFepAutoOffEnabled(); }
void CorEditXY::EnableExternPopupEdit(BOOL on) {
    m_pX->EnableExternPopupEdit(on);
    m_pY->EnableExternPopupEdit(on);
}
BOOL CorEditXY::IsExternPopupEditEnabled() const { return m_pX->IsExternPopupEditEnabled(); }

// Bit 0x01 stands for X and 0x10 for Y, so 0x11 locks both. IsLocked, the undefined state and
// BM_SETCHECK use the same bits.
void CorEditXY::SetLockState(int value) {
    if (m_pX->GetLockMode() <= 0) return;
    m_pX->SetLockState((value & 0x01) != 0, FALSE);
    m_pY->SetLockState((value & 0x10) != 0, FALSE);
}

int CorEditXY::IsLocked() const { return (m_pX->IsLocked() ? 0x01 : 0) | (m_pY->IsLocked() ? 0x10 : 0); }

void CorEditXY::SetUndef(int value) {
    m_pX->SetUndef((value & 0x01) != 0);
    m_pY->SetUndef((value & 0x10) != 0);
    update();
}

int CorEditXY::GetUndef() const { return (m_pX->GetUndef() ? 0x01 : 0) | (m_pY->GetUndef() ? 0x10 : 0); }

BOOL CorEditXY::GetModify() const { return (m_pX->isModified() || m_pY->isModified()) ? TRUE : FALSE; }

void CorEditXY::SetModify(BOOL on) {
    // Sent as a message instead of calling setModified, because the handler also repaints for the
    // modified colour.
    tvui::SendMessage(m_pX, EM_SETMODIFY, on, 0);
    tvui::SendMessage(m_pY, EM_SETMODIFY, on, 0);
}

// The order has to match ModeMenuText and the "ADIP" letters in HandleEnterTab, since all of them
// use the mode number as index.
QString CorEditXY::ModeLabel(int mode) {
    static const char* const labels[] = {"A>", "D>", "I>", "P>"};
    return (mode >= 0 && mode < 4) ? QString::fromLatin1(labels[mode]) : QString();
}

QString CorEditXY::ModeMenuText(int mode) {
    switch (mode) {
    case 0:
        return QStringLiteral("絶対座標(&A)");
    case 1:
        return QStringLiteral("相対座標(&D)");
    case 2:
        return QStringLiteral("相対原点座標(&I)");
    case 3:
        return QStringLiteral("極座標(&P)");
    default:
        return QString();
    }
}

// The owner gets the same ORN_ENTER whichever edit the key came from.
void CorEditXY::DoEnter(BOOL) { orPostCommand(this, ORN_ENTER); }

void CorEditXY::DoNotifyLocked(BOOL notify) {
    if (notify) orPostCommand(this, ORN_CLICKED);
}

void CorEditXY::CheckRaiseState(BOOL redraw) {
    if (!IsFlatFaceEnabled()) return;
    const QWidget* focus = QApplication::focusWidget();
    // The focus in either edit lights up the frame of the whole pair.
    const bool hot = orCursorOver(this) || (focus && (focus == this || focus == m_pX || focus == m_pY));
    if (hot == ((m_wSwitch & ORXY_HOT) != 0)) return;
    setSwitch(ORXY_HOT, hot);
    if (redraw) update();
}

int CorEditXY::LabelWidth() const {
    const QFontMetrics fm(m_pX->font());
    int widest = 0;
    // Takes the widest of the labels, so the edits do not move when the mode changes.
    for (int mode = 0; mode < 4; ++mode) widest = std::max(widest, fm.horizontalAdvance(ModeLabel(mode)));
    return widest + 2;
}

// With a width of 150, a height of 22 and a label width of 20, xLeft is 21 and mid is (21 + 147) /
// 2 = 84. X covers 21 to 83 and Y 85 to 146, both 18 high; column 84 stays free for the dividing
// line in paintEvent.
void CorEditXY::ReCalclayout() {
    if (!m_pX || !m_pY) return;
    const int l = 1, t = 1, r = width() - 1, b = height() - 1;
    const int xLeft = l + LabelWidth();
    const int mid = (xLeft + r - 2) / 2;
    const int h = std::max(0, b - t - 2);
    m_pX->setGeometry(xLeft, t + 1, std::max(0, mid - xLeft), h);
    m_pY->setGeometry(mid + 1, t + 1, std::max(0, r - 2 - mid - 1), h);
}

void CorEditXY::ReCalclayoutH() {
    const int editHeight = m_pX->height();
    const int old = height();
    // Keeps the vertical centre: going from a height of 30 with edits of 18 to a height of 20
    // moves the pair down by (30 - 18 - 2) / 2 = 5.
    setGeometry(x(), y() + (old - editHeight - 2) / 2, width(), editHeight + 2);
}

// Walks the parent's child widgets in child order, wrapping at the ends, to the first one that is
// visible, enabled and takes Tab. Without one the focus stays.
void CorEditXY::MoveFocusOut(BOOL next) {
    QWidget* parent = parentWidget();
    if (!parent) return;
    QList<QWidget*> siblings;
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) siblings.append(w);
    const qsizetype self = siblings.indexOf(this);
    const qsizetype n = siblings.size();
    if (self < 0) return;
    QWidget* target = nullptr;
    for (qsizetype k = 1; k < n && !target; ++k) {
        // Backwards adds n - k, which avoids a negative index: for position 0 of 5 and k = 1 it
        // gives (0 + 4) % 5 = 4.
        QWidget* w = siblings[(self + (next ? k : n - k)) % n];
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) target = w;
    }
    if (!target) return;
    tvui::SendMessage(parent, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), 1);
    const QWidget* focus = QApplication::focusWidget();
    // The parent is asked first and the focus is set directly only if it did not arrive. A child
    // of the target counts as arrived, since a pair like this one passes the focus on to an edit.
    if (focus != target && !(focus && target->isAncestorOf(focus)))
        target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

QString CorEditXY::pairText() const { return m_pX->text() + QLatin1Char(',') + m_pY->text(); }

LRESULT CorEditXY::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFONT:
        m_pX->setFont(font());
        m_pY->setFont(font());
        ReCalclayout();
        update();
        return 0;
    case WM_ENABLE:
        if (m_pX->isEnabled() != (wParam != 0) || m_pY->isEnabled() != (wParam != 0)) {
            m_pX->setEnabled(wParam != 0);
            m_pY->setEnabled(wParam != 0);
        }
        update();
        return 0;
    case WM_SETTEXT: {
        const QString t = textOfOrEdit(lParam);
        if (t.isEmpty()) {
            tvui::SendMessage(m_pX, WM_SETTEXT, 0, textParam(QString()));
            tvui::SendMessage(m_pY, WM_SETTEXT, 0, textParam(QString()));
            return 0;
        }
        // Splits at the first comma: "10,20" gives 10 and 20, "1,2,3" gives 1 and "2,3". Text
        // without a comma changes nothing, while empty text clears both edits.
        const qsizetype comma = t.indexOf(QLatin1Char(','));
        if (comma < 0) return 1;
        tvui::SendMessage(m_pX, WM_SETTEXT, 0, textParam(t.left(comma)));
        tvui::SendMessage(m_pY, WM_SETTEXT, 0, textParam(t.mid(comma + 1)));
        return 1;
    }
    case WM_GETTEXT:
        return copyText(pairText(), wParam, lParam);
    case WM_GETTEXTLENGTH:
        return LRESULT(pairText().size());
    case CB_GETCURSEL:
        return m_nMode;
    case CB_SETCURSEL: {
        const int mode = int(wParam);
        // A refused mode leaves the current one in place; mode 3 needs the polar switch. No
        // ORN_CHANGED goes out here, so a caller acting for the user posts it itself.
        if (mode < 0 || mode > 3 || (mode == 3 && !IsPCoordEnabled())) return CB_ERR;
        m_nMode = mode;
        update();
        return 0;
    }
    case BM_SETCHECK:
        // Each edit is touched only if it has a lock mode, so wParam has no effect on an edit
        // without one.
        if (m_pX->GetLockMode() > 0) m_pX->SetLockState((wParam & 0x01) != 0, FALSE);
        if (m_pY->GetLockMode() > 0) m_pY->SetLockState((wParam & 0x10) != 0, FALSE);
        return 1;
    case BM_GETCHECK:
        return IsLocked();
    case EM_SETMODIFY:
    case EM_SETREADONLY:
        tvui::SendMessage(m_pX, message, wParam, lParam);
        tvui::SendMessage(m_pY, message, wParam, lParam);
        return 0;
    case EM_GETMODIFY:
        return GetModify();
    case KWM_ORCTRLUNDEF:
        if (wParam == 0) return GetUndef();
        if (wParam == 1) SetUndef(int(lParam));
        return 0;
    case WM_LBUTTONDOWN: {
        QMenu menu;
        // The polar entry is the last one, so leaving it out does not shift the numbers of the
        // others.
        const int modes = IsPCoordEnabled() ? 4 : 3;
        for (int mode = 0; mode < modes; ++mode) {
            QAction* a = menu.addAction(ModeMenuText(mode));
            tvui::SetDlgCtrlID(a, int(kModeCmdFirst) + mode);
            a->setCheckable(true);
            a->setChecked(mode == m_nMode);
        }
        const UINT cmd = tvui::TrackPopupMenu(&menu, mapToGlobal(QPoint(0, height())), TPM_RETURNCMD | TPM_LEFTBUTTON,
                                              this);
        // TPM_RETURNCMD makes the menu return the chosen command instead of sending it. A
        // cancelled menu gives 0, which fails this test; a choice is posted even if it is the mode
        // already in use.
        if (cmd >= kModeCmdFirst && cmd < kModeCmdFirst + UINT(modes)) {
            m_nMode = int(cmd - kModeCmdFirst);
            update();
            orPostCommand(this, ORN_CHANGED);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_IDLEUPDATECMDUI:
        CheckRaiseState(TRUE);
        return 0;
    default:
        break;
    }
    return CKWnd::WindowProc(message, wParam, lParam);
}

void CorEditXY::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tvui::toQColor(GetSysColor(COLOR_BTNFACE)));
    // Without the flat face only the background is painted, so the mode label does not appear
    // either.
    if (!IsFlatFaceEnabled()) return;
    const bool hot = (m_wSwitch & ORXY_HOT) != 0;
    COLORREF face = 0, frame = 0, light = 0;
    Zilui_GetBarCtrlColors(!isEnabled(), 0, GetUndef() != 0, hot, COLORREF(-1), &face, nullptr, &frame, &light,
                           nullptr);
    frameRectOrEdit(&p, rect(), hot ? frame : light);
    // The free column between the edits, which ReCalclayout leaves directly after X.
    const int lineX = m_pX->geometry().right() + 1;
    p.fillRect(QRect(lineX, 1, 1, height() - 2), tvui::toQColor(hot ? frame : face));
    // The label fills the space from the frame to X's left edge and is limited to 0 when there is
    // none.
    const QRect label(1, 1, std::max(0, m_pX->x() - 1), height() - 2);
    p.fillRect(label, tvui::toQColor(face));
    p.setFont(m_pX->font());
    p.setPen(tvui::toQColor(GetSysColor(isEnabled() ? COLOR_BTNTEXT : COLOR_BTNSHADOW)));
    p.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, ModeLabel(m_nMode));
}

void CorEditXY::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        const QPoint p = e->position().toPoint();
        // Clicks on the edits go to the edits, so a press arriving here is on the label or the
        // narrow rim and opens the mode menu.
        tvui::SendMessage(this, WM_LBUTTONDOWN, 0, LPARAM(MAKELONG(WORD(p.x()), WORD(p.y()))));
        return;
    }
    QWidget::mousePressEvent(e);
}

void CorEditXY::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    tvui::SendMessage(this, WM_MOUSEMOVE, 0, LPARAM(MAKELONG(WORD(p.x()), WORD(p.y()))));
    QWidget::mouseMoveEvent(e);
}

// Passing the reason on lets X see a Tab or a click as if it had taken the focus directly.
void CorEditXY::focusInEvent(QFocusEvent* e) { m_pX->setFocus(e->reason()); }

void CorEditXY::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ReCalclayout();
}

void CorEditXY::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) tvui::SendMessage(this, WM_ENABLE, isEnabled() ? 1 : 0, 0);
    // A font set on the pair reaches both edits this way and lays them out anew, since the label
    // width depends on the font.
    if (e->type() == QEvent::FontChange) tvui::SendMessage(this, WM_SETFONT, 0, 0);
}
