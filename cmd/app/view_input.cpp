// The view's mouse and key input before the document and the operation see it: capture,
// the click that closes a menu, the right-button direction menus with their guide and name
// tip, the Ctrl+right-click menu, the cursor, its confinement and moves.

#include "cmd/app/view.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/cursors.h"
#include "cmd/app/doc.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/core/operate.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "platform/cursor_pos.h"
#include "ui/frame/ex_frame.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/or_menu.h"
#include "ui/kit/win_msg.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleHints>
#include <QTextEdit>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// Turns Qt's mouse and key events into Windows-style handler calls, which pass most of them on to
// the document. A right press stores a centre point; later moves measure direction and distance
// from it, name the menu in that direction in a tip or a drawn guide, and open it once the pointer
// is far enough away. While a menu is up, the skip and lock flags keep its clicks from reaching
// the document or opening a second menu. Cursor confinement keeps a rectangle in client pixels
// that both mouse moves and programmed moves are clamped to. Handlers can destroy the view, so a
// guarded pointer is checked before members are used again.
constexpr UINT kVkShift = 16;
// The in-place text edit control.
constexpr int kTextEditIdViewInput = 7111;
// The menu guide: radius, names' radius, the square it covers.
constexpr int kGuideRadius = 104;
// Names are anchored 11 pixels inside the circle's edge, so they stay within the figure.
constexpr int kGuideNameRadius = 93;
// Half the side of the square that is invalidated around the centre when the guide changes or goes
// away.
constexpr int kGuideHalfViewInput = 104;
constexpr COLORREF kGuideLine = RGB(0, 0x80, 0);
constexpr COLORREF kGuideCurrent = RGB(0xFF, 0, 0xFF);
constexpr COLORREF kGuideOther = RGB(0xC0, 0xC0, 0xC0);
const char16_t kUndefinedName[] = u"未定義";

// Menu keys by one-based index: 1 gives 503, 2 gives 500. Indexes 1 to 4 serve the four
// directions, 1 and 5 to 11 the eight, 12 to 15 the four with Shift.
constexpr std::array<UINT, 15> kMenuIds{503, 500, 501, 502, 510, 511, 512, 513, 514, 515, 516, 517, 518, 519, 520};
// Menu index by sector, counter-clockwise from the right.
constexpr std::array<int, 4> kFourIndex{3, 1, 4, 2};
// Up is index 1 here as in the four-way table, so it opens the same menu in both modes; the other
// seven directions have indexes of their own.
constexpr std::array<int, 8> kEightIndex{6, 8, 1, 10, 7, 11, 5, 9};
// Shift adds this to the index (and keeps four directions).
constexpr int kShiftIndex = 11;

QColor qColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// On a release, Qt's button set no longer holds the released button, so its flag is absent from
// the result.
UINT mouseFlags(const QMouseEvent* e) { return CZilView::ckMouseKeyFlags(e->buttons(), e->modifiers()); }

CPoint clientPoint(const QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    return CPoint(p.x(), p.y());
}

// The settings of the direction menus (the application's, or their defaults without one).
struct MenuSettings {
    // Nonzero turns off this view's direction menus and its handling of right releases, unless the
    // document is in place.
    int dragMenu = 0;
    // Nonzero asks for eight directions; a held Shift still brings them down to four.
    int eight = 0;
    // Pixels from the press point at which a direction opens its menu; diagonals scale this by a
    // ratio.
    int activeLen = 16;
    int guide = 0;
    // With the guide also on, the names are drawn inside the guide and the tip stays hidden.
    int nameDisp = 0;
};

// Read afresh by each handler, so a changed setting works from the next event on. Without an
// application the defaults give four directions, 16 pixels and no guide.
MenuSettings menuSettings() {
    MenuSettings s;
    if (CZilApp* app = ckGetZilApp()) {
        s.dragMenu = app->ckIsDragMenuOn();
        s.eight = app->ckGetPopMenuDir();
        s.activeLen = app->ckGetPopMenuActiveLen();
        s.guide = app->ckGetPopMenuGuide();
        s.nameDisp = app->ckGetPopMenuNameDisp();
    }
    return s;
}

// Falls back to the application's frame when the main window is of another type. The result can be
// null, which callers must check.
CMainFrame* mainFrameViewInput() {
    if (auto* frame = dynamic_cast<CMainFrame*>(tvui::mainWindow())) return frame;
    CZilApp* app = ckGetZilApp();
    return app ? app->ckGetMainFrame() : nullptr;
}

// The menus come from the main frame's menu manager while not in place.
QMenu* rightMenu(UINT key, QString* name, COLORREF* color) {
    CMainFrame* frame = mainFrameViewInput();
    if (!frame) return nullptr;
    // Name and colour are optional outputs; without a frame they stay as the caller set them.
    if (name) *name = frame->ckGetMenuName(int(key));
    if (color) *color = frame->ckGetMenuColor(int(key));
    return frame->ckGetMenu(int(key));
}

// Looks at the menu's direct entries and does not descend into submenus. The first match wins, and
// null means there is none.
QAction* findItem(QMenu* menu, UINT id) {
    for (QAction* a : menu->actions())
        if (!a->menu() && !a->isSeparator() && UINT(tvui::GetDlgCtrlID(a)) == id) return a;
    return nullptr;
}

// The angle of a sector's middle, degrees counter-clockwise from the right.
double sectorMiddle(int sector, int eight) { return eight ? sector * 45.0 : sector * 90.0; }

// The tool tip of the menu names: a tip window next to the cursor.
void showTip(CZilView& view, const QString& text) {
    // The label is created on first use and then reused. The view is its parent and destroys it,
    // while the tool tip flag makes it a window of its own, placed in screen coordinates.
    if (!view.m_pTip) {
        view.m_pTip = new QLabel(&view, Qt::ToolTip);
        view.m_pTip->setForegroundRole(QPalette::ToolTipText);
        view.m_pTip->setBackgroundRole(QPalette::ToolTipBase);
        view.m_pTip->setAutoFillBackground(true);
        view.m_pTip->setContentsMargins(3, 1, 3, 1);
    }
    view.m_pTip->setText(text);
    view.m_pTip->adjustSize();
    // Only marks the tip as active; updateTip has to follow to place and show it.
    view.m_bTipActive = 1;
}

// The label is kept for the next name. Clearing the flag also stops updateTip from bringing it
// back on the following move.
void hideTip(CZilView& view) {
    view.m_bTipActive = 0;
    if (view.m_pTip) view.m_pTip->hide();
}

// Places an active tip beside the last mouse position and shows it.
void updateTip(CZilView& view) {
    if (!view.m_bTipActive || !view.m_pTip) return;
    const QPoint at = view.mapToGlobal(QPoint(view.m_ptMouse.x, view.m_ptMouse.y)) + QPoint(12, 20);
    view.m_pTip->move(at);
    if (view.isVisible()) view.m_pTip->show();
}

} // namespace

UINT CZilView::ckMouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    UINT flags = 0;
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
    if (modifiers & Qt::AltModifier) flags |= MK_ALT;
    return flags;
}

// ---- direction of a move ----

int CZilView::_ckGetRMenuIndex(CPoint centre, CPoint point, int eight, double distance, double diagWidth,
                               double diagRatio) {
    const double dx = double(point.x) - centre.x;
    // Screen y grows downwards, so the difference is reversed to make angles run
    // counter-clockwise.
    const double dy = double(centre.y) - point.y;
    const double length = std::hypot(dx, dy);
    double angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    if (angle < 0) angle += 360.0;
    int sector = 0;
    bool diagonal = false;
    if (!eight) {
        // The shift by 45 centres each sector on its axis, and the remainder folds the last part
        // back to the right: 330 degrees gives 375 / 90 = 4, then 0.
        sector = int((angle + 45.0) / 90.0) % 4;
    } else {
        const double j = diagWidth;
        const double m = 90.0 - j;
        // The right sector straddles 0 degrees, so only half its width lies before the first edge.
        // With diagonals 40 wide, main sectors are 50 and the edges fall at 25, 65, 115 and so on.
        double edge = m / 2;
        sector = 0;
        // Sectors 1-7 alternate diagonal and main widths from the right sector's edge.
        for (int s = 1; s <= 7 && angle > edge; ++s) {
            edge += (s % 2) ? j : m;
            sector = s;
        }
        // Past the seventh sector's edge lies the lower half of the right sector. With the widths
        // 40 and 50 that edge is 335, so 350 degrees ends up here as sector 0.
        if (angle > edge) sector = 0;
        diagonal = (sector % 2) == 1;
    }
    // Diagonals have their own threshold. A length equal to it already counts: 16 pixels to the
    // right with a distance of 16 selects the right sector.
    const double d = diagonal ? distance * diagRatio : distance;
    // Zero means no direction yet. With a distance of 1 this still catches a pointer that has not
    // moved, whose angle means nothing.
    if (d > length) return 0;
    return eight ? kEightIndex[size_t(sector)] : kFourIndex[size_t(sector)];
}

// Indexes are one-based; anything outside 1 to 15 gives 0, which callers take as no menu.
UINT CZilView::_ckGetRMenuID(int index) { return index >= 1 && index <= 15 ? kMenuIds[size_t(index - 1)] : 0; }

// Empty when the index has no key or there is no main frame. The tip and the guide then show the
// placeholder name.
QString CZilView::_ckGetMenuName(int index) const {
    const UINT key = _ckGetRMenuID(index);
    if (!key) return {};
    if (CMainFrame* frame = mainFrameViewInput()) return frame->ckGetMenuName(int(key));
    return {};
}

// The caller owns the returned menu; _ckShowRMenu keeps it alive until the tracked menu has closed
// and its items are put back.
QMenu* CZilView::ckLoadOpePopupMenu(UINT menuId) {
    CZilApp* app = ckGetZilApp();
    return ckLoadMenu(menuId, app ? app->ckIs3DExportAvailable() : FALSE);
}

// ---- Qt's events ----

void CZilView::mousePressEvent(QMouseEvent* event) {
    const Qt::MouseButton b = event->button();
    if (b != Qt::LeftButton && b != Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const CPoint pt = clientPoint(event);
    // A second press close in time and place becomes a double click when Qt says so; held
    // back until then, as a double click carries no second press.
    const QStyleHints* hints = QGuiApplication::styleHints();
    // The timestamp is compared first because the subtraction is unsigned and would wrap to a huge
    // value if the clock went back.
    const bool maybeDouble = m_nPressButton == int(b) && event->timestamp() >= m_tPress &&
                             event->timestamp() - m_tPress < quint64(hints->mouseDoubleClickInterval()) &&
                             std::abs(pt.x - m_ptPress.x) <= hints->mouseDoubleClickDistance() &&
                             std::abs(pt.y - m_ptPress.y) <= hints->mouseDoubleClickDistance();
    if (maybeDouble) {
        // Forgetting the button makes a third quick press start a new sequence instead of being
        // held as well.
        m_nPressButton = 0;
        m_bPressHeld = int(b);
        // Flags and position are saved because the press may be delivered only at release, when
        // keys and pointer can differ.
        m_nHeldFlags = mouseFlags(event);
        m_ptPress = pt;
        event->accept();
        return;
    }
    m_nPressButton = int(b);
    m_tPress = event->timestamp();
    m_ptPress = pt;
    m_bPressHeld = 0;
    if (b == Qt::LeftButton) OnLButtonDown(mouseFlags(event), pt);
    else OnRButtonDown(mouseFlags(event), pt);
    event->accept();
}

void CZilView::mouseDoubleClickEvent(QMouseEvent* event) {
    const Qt::MouseButton b = event->button();
    if (b != Qt::LeftButton && b != Qt::RightButton) {
        event->accept();
        return;
    }
    // The double click replaces the held press, so the coming release must not deliver it too.
    m_bPressHeld = 0;
    if (b == Qt::LeftButton) OnLButtonDblClk(mouseFlags(event), clientPoint(event));
    else OnRButtonDblClk(mouseFlags(event), clientPoint(event));
    event->accept();
}

void CZilView::mouseReleaseEvent(QMouseEvent* event) {
    const Qt::MouseButton b = event->button();
    if (b != Qt::LeftButton && b != Qt::RightButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Both the late press and the release can run commands that destroy this view, so each call is
    // followed by a check.
    QPointer<CZilView> self(this);
    // A held press that turned out not to be a double click is given now.
    if (m_bPressHeld == int(b)) {
        m_bPressHeld = 0;
        if (b == Qt::LeftButton) OnLButtonDown(m_nHeldFlags, m_ptPress);
        else OnRButtonDown(m_nHeldFlags, m_ptPress);
        if (!self) return;
    }
    if (b == Qt::LeftButton) OnLButtonUp(mouseFlags(event), clientPoint(event));
    else OnRButtonUp(mouseFlags(event), clientPoint(event));
    if (!self) return;
    // A click may have changed the selection or the command: the commands' state follows.
    tvui::RequestCmdUIUpdate();
    // Without a button the window's own cursor is shown again.
    if (event->buttons() == Qt::NoButton && m_nCursor != m_nClassCursor) {
        QCursor c;
        // A cursor set while a button was down lasts for that drag; the one last set with no
        // button down comes back here.
        if (kLoadCursor(m_nClassCursor, c)) setCursor(c);
        m_nCursor = m_nClassCursor;
    }
    event->accept();
}

void CZilView::mouseMoveEvent(QMouseEvent* event) {
    CPoint pt = clientPoint(event);
    // A confined cursor is put back inside its rectangle.
    if (m_bClipRect) {
        // Both ends of the clip rectangle are allowed positions, since its right and bottom are
        // stored as the last pixels inside. The handler gets the corrected point, not the one in
        // the event.
        const CPoint inside(std::clamp(int(pt.x), int(m_rcClip.left), int(m_rcClip.right)),
                            std::clamp(int(pt.y), int(m_rcClip.top), int(m_rcClip.bottom)));
        if (inside.x != pt.x || inside.y != pt.y) {
            pt = inside;
            QCursor::setPos(mapToGlobal(QPoint(pt.x, pt.y)));
            plat::forgetCursorPos();
        }
    }
    OnMouseMove(mouseFlags(event), pt);
    event->accept();
}

void CZilView::keyPressEvent(QKeyEvent* event) {
    // System keys (with Alt, and F10) are swallowed.
    if ((event->modifiers() & Qt::AltModifier) || event->key() == Qt::Key_Alt || event->key() == Qt::Key_F10) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        OnChar(27, UINT(std::max(1, event->count())), 0);
        event->accept();
        return;
    }
    // The base class leaves keys it does not use unaccepted, so they travel on to the parent
    // widget.
    QWidget::keyPressEvent(event);
}

// The view shows no focus: taking it repaints nothing (the widget's default repaints the
// whole window, picture, scroll bars and all, on every click; losing it is kept quiet in the
// constructor). No in-place item takes the focus in this system.
void CZilView::focusInEvent(QFocusEvent* event) { event->accept(); }

void CZilView::wheelEvent(QWheelEvent* event) {
    auto* frame = dynamic_cast<CMainFrame*>(window());
    if (!frame) {
        QWidget::wheelEvent(event);
        return;
    }
    const UINT flags = ckMouseKeyFlags(event->buttons(), event->modifiers());
    // With Alt some platforms report the wheel as horizontal.
    const QPoint delta = event->angleDelta();
    // The vertical part wins when both are present; a delta of (120, 0) is passed on as 120.
    const int distance = delta.y() != 0 ? delta.y() : delta.x();
    frame->OnMouseWheel(flags, distance, event->globalPosition().toPoint(),
                        (event->modifiers() & Qt::AltModifier) ? TRUE : FALSE);
    event->accept();
}

// ---- the message map ----

LRESULT CZilView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WMK_KEYPRESS: return OnWmkKeyPress(wParam, lParam);
    case WMK_SETNAVICURSOR: return OnWmkSetNaviCursor(wParam, lParam);
    case WM_CHAR: OnChar(UINT(wParam), LOWORD(DWORD(lParam)), HIWORD(DWORD(lParam))); return 0;
    default: return CKWnd::WindowProc(message, wParam, lParam);
    }
}

// Other keys pass their repeats on to the document; Shift is reported once per press and once for
// each release message.
LRESULT CZilView::OnWmkKeyPress(WPARAM key, LPARAM down) {
    if (key == kVkShift) {
        // Auto-repeat of a held Shift toggles nothing.
        if (down && m_bShiftKeyDown) return 1;
        m_bShiftKeyDown = down ? 1 : 0;
    }
    if (CZilDoc* doc = GetDocument()) doc->ckOnKeyDown(UINT(key), down != 0 ? 1 : 0, this, 0);
    return 1;
}

LRESULT CZilView::OnWmkSetNaviCursor(WPARAM wParam, LPARAM lParam) {
    (void)wParam;
    (void)lParam;
    CZilDoc* doc = GetDocument();
    if (CKOperate* op = doc ? doc->ckGetOperate() : nullptr) op->ckOnSetNaviCursor(this);
    return 1;
}

void CZilView::OnChar(UINT ch, UINT repeat, UINT flags) {
    (void)repeat;
    (void)flags;
    if (ch == 27) ckOnEscape();
}

void CZilView::ckOnEscape() {
    // Escape handling can lead to another Escape before it returns; the nested one is dropped.
    if (m_bInEscape) return;
    CZilDoc* doc = GetDocument();
    if (!doc) return;
    QPointer<CZilView> self(this);
    m_bInEscape = 1;
    doc->ckOnEscape();
    // The document's handling may have destroyed the view, in which case the flag is gone with it.
    if (self) m_bInEscape = 0;
}

void CZilView::OnActivateView(BOOL activate, CZilView* activated, CZilView* deactivated) {
    if (CZilDoc* doc = GetDocument()) doc->ckOnActivateView(activate, activated, deactivated);
}

// ---- mouse handlers ----

void CZilView::OnLButtonDown(UINT flags, CPoint point) {
    // The capture is Qt's implicit grab of the pressed button; no in-place item to close.
    CZilDoc* doc = GetDocument();
    // The flag is up while a menu is shown, so a press that arrives then is swallowed once and the
    // next one works as usual.
    if (!m_bSkipClick && doc) doc->ckOnLButtonDown(flags, point.x, point.y, this);
    m_bSkipClick = 0;
}

void CZilView::OnLButtonUp(UINT flags, CPoint point) {
    if (CZilDoc* doc = GetDocument()) doc->ckOnLButtonUp(flags, point.x, point.y, this);
}

void CZilView::OnLButtonDblClk(UINT flags, CPoint point) {
    QPointer<CZilView> self(this);
    if (CZilDoc* doc = GetDocument()) doc->ckOnLButtonDblClk(flags, point.x, point.y, this);
    // The double click itself may have opened the text edit, so the test comes after the
    // document's call.
    if (!self || !ckIsTextEditOpen()) return;
    // The open text edit takes the focus with the caret after its last character.
    QWidget* edit = tvui::GetDlgItem(this, kTextEditIdViewInput);
    if (!edit) return;
    edit->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(edit)) line->end(false);
    else if (auto* text = qobject_cast<QTextEdit*>(edit)) text->moveCursor(QTextCursor::End);
}

void CZilView::OnRButtonDown(UINT flags, CPoint point) {
    hideTip(*this);
    // Has to run before the centre is changed below, because it invalidates the square around the
    // old centre.
    ckClearMenuGuide();
    CZilDoc* doc = GetDocument();
    CKOperate* op = doc ? doc->ckGetOperate() : nullptr;
    // A right press closes an open text edit, except while the operation with command
    // ID_ASSIGN_TEXT is running.
    if (ckIsTextEditOpen() && !(op && op->ckGetCmdID() == int(ID_ASSIGN_TEXT))) ckDisableTextEdit();
    m_ptMenuGuide = point;
    // No direction has been reported yet, so the first move into a sector invalidates the guide.
    m_iLastMenuDir = 0;
    // Without a document the result is 0, so the direction menus still work.
    const int result = doc ? doc->ckOnRButtonDown(flags, point.x, point.y, this) : 0;
    // 100 or more: the operation consumed the press.
    if (result < 100) m_bMenuGuide = 1;
}

void CZilView::OnRButtonUp(UINT flags, CPoint point) {
    hideTip(*this);
    // Goes down before the square is invalidated, so that the repaint finds the guide switched
    // off.
    m_bMenuGuide = 0;
    ckClearMenuGuide();
    CZilDoc* doc = GetDocument();
    const MenuSettings s = menuSettings();
    const bool inPlace = doc && doc->ckIsInPlace();
    // The lock is up while a menu is shown; a release arriving then neither opens another menu nor
    // reaches the document.
    if ((inPlace || !s.dragMenu) && !m_bRButtonLock) {
        if (flags & MK_CONTROL) {
            // Index 1 is the upward direction's menu, key 503. The document is not told of this
            // release.
            _ckShowRMenu(1, point);
        } else {
            if (!m_bSkipClick && doc) doc->ckOnRButtonUp(flags, point.x, point.y, this);
            m_bSkipClick = 0;
        }
    }
}

void CZilView::OnRButtonDblClk(UINT flags, CPoint point) {
    if (CZilDoc* doc = GetDocument()) doc->ckOnRButtonDblClk(flags, point.x, point.y, this);
}

void CZilView::OnMouseMove(UINT flags, CPoint point) {
    m_ptMouse = point;
    // Packs the position into 16-bit halves, as a Windows mouse message does; RelayEvent unpacks
    // it again.
    RelayEvent(WM_MOUSEMOVE, flags & ~UINT(MK_RBUTTON | MK_SHIFT), LPARAM(MAKELONG(WORD(point.x), WORD(point.y))));
    if (!(flags & MK_RBUTTON)) hideTip(*this);
    updateTip(*this);

    QPointer<CZilView> self(this);
    // While the drag scroll handles the move, neither the menus nor the document see it.
    if (kDoDragScroll((flags & MK_MBUTTON) ? 1 : 0, point.x, point.y)) return;
    if (!self) return;

    CZilDoc* doc = GetDocument();
    const MenuSettings s = menuSettings();
    const bool inPlace = doc && doc->ckIsInPlace();
    if ((inPlace || !s.dragMenu) && m_bMenuGuide && !m_bRButtonLock) {
        // Returns without touching any member: a menu may have been shown, and its command may
        // have destroyed the view.
        if (ckShowRMenu(flags, point.x, point.y)) return;
    }
    const int shift = (flags & MK_SHIFT) ? 1 : 0;
    // Shift changes both the sectors and their names, so the drawn guide is out of date. It is
    // also removed when the right button is no longer down.
    if (shift != m_bShiftLast || (m_bMenuGuideDrawn && !(flags & MK_RBUTTON))) ckClearMenuGuide();
    m_bShiftLast = shift;
    if (doc) doc->ckOnMouseMove(flags, point.x, point.y, this);
}

// Returns 1 once the pointer has reached the active length, even if no menu exists for that
// direction, and 0 while it is still choosing. Example: 20 pixels to the right with Shift and a
// length of 16 give index 3 + 11 = 14, key 519.
int CZilView::ckShowRMenu(UINT flags, int x, int y) {
    const MenuSettings s = menuSettings();
    const bool shift = (flags & MK_SHIFT) != 0;
    const int eight = (s.eight && !shift) ? 1 : 0;
    const CPoint at(x, y);
    const double diag = _CKMVar::sm_dAngleOctalJudge, ratio = _CKMVar::sm_dRatioOctalJudge;
    if (int index = _ckGetRMenuIndex(m_ptMenuGuide, at, eight, s.activeLen, diag, ratio)) {
        hideTip(*this);
        if (shift) index += kShiftIndex;
        _ckShowRMenu(index, at);
        return 1;
    }
    // Asked again with a distance of 1 to learn the direction the pointer leans towards before the
    // menu opens.
    int index = _ckGetRMenuIndex(m_ptMenuGuide, at, eight, 1, diag, ratio);
    if (index && shift) index += kShiftIndex;
    // No tip at the centre, nor when the guide already carries the names.
    if (!index || (s.nameDisp && s.guide)) {
        hideTip(*this);
    } else {
        QString name = _ckGetMenuName(index);
        if (name.isEmpty()) name = QString::fromUtf16(kUndefinedName);
        showTip(*this, name);
        updateTip(*this);
    }
    // The guide's look depends on the direction, so moves within one sector need no repaint.
    if (index != m_iLastMenuDir) {
        m_iLastMenuDir = index;
        const CRect square(m_ptMenuGuide.x - kGuideHalfViewInput, m_ptMenuGuide.y - kGuideHalfViewInput,
                           m_ptMenuGuide.x + kGuideHalfViewInput, m_ptMenuGuide.y + kGuideHalfViewInput);
        ckInvalidateRect(&square, 0);
    }
    return 0;
}

void CZilView::_ckShowRMenu(int index, CPoint point) {
    const UINT key = _ckGetRMenuID(index);
    QString name;
    COLORREF color = 0;
    QMenu* menu = key ? rightMenu(key, &name, &color) : nullptr;
    if (!menu) {
        // Ends the direction search for this press, so later moves go to the document instead of
        // trying the missing menu again.
        m_bMenuGuide = 0;
        ckClearMenuGuide();
        return;
    }
    // The operation's own menu takes the place of item ID_OTHR_SAMEGRP while the menu is shown.
    CZilDoc* doc = GetDocument();
    CKOperate* op = doc ? doc->ckGetOperate() : nullptr;
    const UINT opeMenu = op ? op->ckGetPopupMenuID() : 0;
    // Guarded because the action belongs to a shared menu and could be destroyed while that menu
    // is being tracked.
    QPointer<QAction> item = opeMenu ? findItem(menu, ID_OTHR_SAMEGRP) : nullptr;
    std::unique_ptr<QMenu> resource;
    QPointer<QAction> inserted;
    if (item) {
        resource.reset(ckLoadOpePopupMenu(opeMenu));
        QMenu* sub = nullptr;
        QString title;
        if (resource) {
            for (QAction* a : resource->actions()) {
                // The title is the first text found up to and including the first submenu's entry;
                // entries after that submenu are not looked at.
                if (title.isEmpty() && !a->isSeparator()) title = a->text();
                if (a->menu()) {
                    sub = a->menu();
                    break;
                }
            }
        }
        if (sub) {
            // The submenu goes in front of the item before the item is taken out, since the item
            // marks the place. The submenu still belongs to the loaded resource.
            inserted = menu->insertMenu(item, sub);
            inserted->setText(title);
            menu->removeAction(item);
        }
    }

    QPointer<CZilView> self(this);
    // Both flags cover the whole tracking call, during which events can still reach this view.
    m_bSkipClick = 1;
    m_bRButtonLock = 1;
    const QPoint screen = mapToGlobal(QPoint(point.x, point.y));
    kTrackPopupMenu(menu, name, color, 0, screen.x(), screen.y(), mainFrameViewInput(), nullptr);
    // Undone before the view is checked, because the menu belongs to the frame and outlives the
    // view. The item goes back in front of the submenu first, which keeps its old place.
    if (inserted) {
        if (item) menu->insertAction(inserted, item);
        menu->removeAction(inserted);
    }
    if (!self) return;
    m_bSkipClick = 0;
    m_bRButtonLock = 0;
    m_bMenuGuide = 0;
    ckClearMenuGuide();
}

// ---- the menu guide ----

void CZilView::ckDrawMenuGuide(QPainter& painter) {
    // Painting reads the press point, the last mouse position and the last Shift state, so those
    // must be current before the square is invalidated.
    const MenuSettings s = menuSettings();
    if (!m_bMenuGuide || !s.guide) return;
    const int eight = (s.eight && !m_bShiftLast) ? 1 : 0;
    const QPointF c(m_ptMenuGuide.x, m_ptMenuGuide.y);
    const double diag = _CKMVar::sm_dAngleOctalJudge;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(qColor(kGuideLine), 2));
    painter.setBrush(qColor(CKUi::sm_rgbBkg));
    painter.drawEllipse(c, kGuideRadius, kGuideRadius);
    auto ray = [&](double degrees, double radius) {
        const double a = degrees * std::numbers::pi / 180.0;
        // Sine is subtracted because angles run counter-clockwise while y grows downwards.
        return QPointF(c.x() + radius * std::cos(a), c.y() - radius * std::sin(a));
    };
    // Sector boundaries: the diagonals, or each diagonal sector's two edges.
    std::vector<double> edges;
    for (int k = 0; k < 4; ++k) {
        const double mid = 45.0 + 90.0 * k;
        if (eight) {
            // These are the edges _ckGetRMenuIndex tests: a diagonal width of 40 around 45 degrees
            // gives lines at 25 and 65.
            edges.push_back(mid - diag / 2);
            edges.push_back(mid + diag / 2);
        } else {
            edges.push_back(mid);
        }
    }
    for (double e : edges) painter.drawLine(c, ray(e, kGuideRadius));

    // Computed without the Shift offset, which is added when it is compared below. Zero at the
    // centre means no sector is outlined.
    const int current = _ckGetRMenuIndex(m_ptMenuGuide, m_ptMouse, eight, 1, diag, _CKMVar::sm_dRatioOctalJudge);
    const int sectors = eight ? 8 : 4;
    const int shift = m_bShiftLast ? kShiftIndex : 0;
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    painter.setFont(font);
    for (int sector = 0; sector < sectors; ++sector) {
        const int index = (eight ? kEightIndex[size_t(sector)] : kFourIndex[size_t(sector)]) + shift;
        const bool under = current && current + shift == index;
        const double mid = sectorMiddle(sector, eight);
        if (under) {
            // The sector under the cursor is outlined.
            const double width = eight ? ((sector % 2) ? diag : 90.0 - diag) : 90.0;
            QPainterPath wedge;
            wedge.moveTo(c);
            wedge.arcTo(QRectF(c.x() - kGuideRadius, c.y() - kGuideRadius, 2 * kGuideRadius, 2 * kGuideRadius),
                        mid - width / 2, width);
            wedge.closeSubpath();
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(qColor(kGuideCurrent), 2));
            painter.drawPath(wedge);
        }
        if (!s.nameDisp) continue;
        QString name = _ckGetMenuName(index);
        if (name.isEmpty()) name = QString::fromUtf16(kUndefinedName);
        const QPointF at = ray(mid, kGuideNameRadius);
        const QRectF box = painter.fontMetrics().boundingRect(name);
        // Inside the figure: right-hand names end at the point, left-hand ones start there,
        // the others are centred; upper names hang below it, lower ones stand above it.
        const double cosMid = std::cos(mid * std::numbers::pi / 180.0);
        double left = at.x() - box.width() / 2;
        if (cosMid > 0.3) left = at.x() - box.width();
        else if (cosMid < -0.3) left = at.x();
        const double sinMid = std::sin(mid * std::numbers::pi / 180.0);
        double top = at.y() - box.height() / 2;
        if (sinMid > 0.3) top = at.y();
        else if (sinMid < -0.3) top = at.y() - box.height();
        painter.setPen(qColor(under ? kGuideCurrent : kGuideOther));
        painter.drawText(QRectF(left, top, box.width() + 2, box.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    }
    // Tells ckClearMenuGuide that there is something on screen to remove.
    m_bMenuGuideDrawn = 1;
}

// Does nothing unless a guide was painted. Relies on the centre still being the one it was painted
// around.
void CZilView::ckClearMenuGuide() {
    if (!m_bMenuGuideDrawn) return;
    const CRect square(m_ptMenuGuide.x - kGuideHalfViewInput, m_ptMenuGuide.y - kGuideHalfViewInput,
                       m_ptMenuGuide.x + kGuideHalfViewInput, m_ptMenuGuide.y + kGuideHalfViewInput);
    ckInvalidateRect(&square, 1);
    m_bMenuGuideDrawn = 0;
}

void CZilView::RelayEvent(UINT message, WPARAM wParam, LPARAM lParam) {
    (void)wParam;
    // Mouse messages move an active tip with the cursor.
    if (message != WM_MOUSEMOVE) return;
    const DWORD at = DWORD(lParam);
    // The signed casts keep positions left of or above the view: x = -5 travels as 0xFFFB and
    // comes back as -5.
    m_ptMouse = CPoint(SHORT(LOWORD(at)), SHORT(HIWORD(at)));
}

// ---- cursor ----

void CZilView::ckSetCursor(UINT cursorId) {
    QCursor c;
    // An unknown cursor changes nothing, so the recorded number stays that of the last one loaded.
    if (!kLoadCursor(cursorId, c)) return;
    m_nCursor = cursorId;
    // Set with no button down, the cursor becomes the one restored after a drag; set during a
    // drag, it is temporary.
    if (QGuiApplication::mouseButtons() == Qt::NoButton) m_nClassCursor = cursorId;
    // The same picture again (a pointer move) leaves the window's cursor alone.
    if (testAttribute(Qt::WA_SetCursor)) {
        const QCursor now = cursor();
        if (now.shape() == c.shape() && (c.shape() != Qt::BitmapCursor || (now.hotSpot() == c.hotSpot() &&
                                                                          now.pixmap().cacheKey() == c.pixmap().cacheKey())))
            return;
    }
    setCursor(c);
}

void CZilView::kClipCursor(int on, int value) {
    if (!on) {
        m_bClipRect = 0;
        m_iClipCursor = 0;
        // Another widget may hold the grab by now, and then it is left alone.
        if (QWidget::mouseGrabber() == this) releaseMouse();
        return;
    }
    const CRect client = ckGetClientRect();
    // Stores the last pixels inside: a client area from 0 to 800 is clipped to 0 to 799. The
    // maximum keeps right from falling below left in an empty window, which clamping requires.
    m_rcClip = CRect(client.left, client.top, std::max(client.left, client.right - 1),
                     std::max(client.top, client.bottom - 1));
    m_iClipCursor = value;
    ckConfineCursor();
}

void CZilView::kSetCursorPos(int x, int y) {
    // The previous confinement holds after the move.
    if (m_bClipRect) {
        x = std::clamp(x, int(m_rcClip.left), int(m_rcClip.right));
        y = std::clamp(y, int(m_rcClip.top), int(m_rcClip.bottom));
    }
    const QPoint to = mapToGlobal(QPoint(x, y));
    // A cursor already in place is left alone.
    if (QCursor::pos() != to) {
        QCursor::setPos(to);
        plat::forgetCursorPos();
    }
}

void CZilView::kSetCursorPos(const tagDVT2D& point, CPoint& lastDevice) {
    CPoint device;
    kMMtoIDC(point, device);
    // Steps under two pixels on both axes are skipped without updating the last position, so slow
    // movement adds up: from (100, 100), (101, 101) is ignored but (102, 101) moves the cursor.
    if (std::abs(device.x - lastDevice.x) < 2 && std::abs(device.y - lastDevice.y) < 2) return;
    kSetCursorPos(device.x, device.y);
    lastDevice = device;
}

// Snaps the point to a horizontal or vertical line through the base: from (0, 0), (5, 3) becomes
// (5, 0) and (3, 3) becomes (0, 3).
void CZilView::ckGetHVVt(const tagDVT2D& base, tagDVT2D& point) const {
    // The larger difference is kept; equal differences go vertical.
    if (std::abs(point.y - base.y) < std::abs(point.x - base.x)) point.y = base.y;
    else point.x = base.x;
}

void CZilView::ckGetXYClipVt(const tagDVT2D& base, tagDVT2D& point) {
    // The same test as in ckGetHVVt, so the clip line runs along the axis the point was snapped
    // to.
    const bool horizontal = std::abs(point.y - base.y) < std::abs(point.x - base.x);
    ckGetHVVt(base, point);
    CPoint b;
    kMMtoIDC(base, b);
    const CRect client = ckGetClientRect();
    const int right = std::max(client.left, client.right - 1), bottom = std::max(client.top, client.bottom - 1);
    if (horizontal) {
        const int y = std::clamp(int(b.y), int(client.top), bottom);
        // A rectangle with equal top and bottom leaves the cursor one row to move in. A base
        // outside the client area is brought to its nearest edge first.
        m_rcClip = CRect(client.left, y, right, y);
    } else {
        const int x = std::clamp(int(b.x), int(client.left), right);
        m_rcClip = CRect(x, client.top, x, bottom);
    }
    ckConfineCursor();
}

// The clip rectangle must be filled in before the call. The flag is raised first because
// kSetCursorPos clamps only while it is set.
void CZilView::ckConfineCursor() {
    // The moves outside the window come here too, to be put back.
    m_bClipRect = 1;
    if (isVisible() && QWidget::mouseGrabber() != this) grabMouse();
    const QPoint now = mapFromGlobal(QCursor::pos());
    // Setting the present position again pulls a cursor that is outside the rectangle in at once,
    // without waiting for a move.
    kSetCursorPos(now.x(), now.y());
}

// ---- active view and command lock ----

CZilView* CZilView::ckGetActiveView() const {
    CZilDoc* doc = GetDocument();
    return doc ? doc->ckGetActiveView() : nullptr;
}

// In an MDI frame the active child alone decides, and null is returned if it holds no such view.
// Otherwise the main window itself, its focus widget and then the first matching descendant are
// tried in that order.
CZilView* CZilView::s_ckGetActiveView() {
    QWidget* main = tvui::mainWindow();
    if (auto* frame = dynamic_cast<CkExMDIFrameWnd*>(main)) {
        CkExMDIChildWnd* child = frame->MDIGetActive();
        return child ? dynamic_cast<CZilView*>(child->GetActiveViewWidget()) : nullptr;
    }
    if (!main) return nullptr;
    if (auto* view = dynamic_cast<CZilView*>(main)) return view;
    if (auto* focus = dynamic_cast<CZilView*>(main->focusWidget())) return focus;
    // The view class has no meta-object of its own: Qt's typed search would take any widget.
    for (QWidget* child : main->findChildren<QWidget*>())
        if (auto* view = dynamic_cast<CZilView*>(child)) return view;
    return nullptr;
}

// Without a document nothing counts as locked.
int CZilView::ckIsCmdLocked() const {
    CZilDoc* doc = GetDocument();
    return doc ? doc->ckIsCmdLocked() : 0;
}
