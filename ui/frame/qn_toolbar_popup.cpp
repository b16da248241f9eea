/*
 * Runs the classic popup bars from the request to open one until it closes. A request goes through
 * Show, either at once or by way of the single timer slot of the popup frame, whose OnTimer calls
 * Show again without delay. Opening places the frame beside the opening button and installs an
 * application-wide event filter. From then on checkMouse decides for each mouse event whether the
 * popup stays, closes, or makes way for another. Closing undoes this in a fixed order: the
 * opener's button is reset while the opener is still known, and only then are the opener and the
 * filter dropped.
 */
#include "ui/frame/qn_toolbar_popup.h"

#include "db/draw/gdi.h"
#include "ui/frame/ex_group_bar.h"
#include "ui/frame/ex_toolbar.h"
#include "ui/frame/qn_toolbar_mgr.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/frame_ids.h"
#include "ui/kit/kit_res.h"
#include "ui/settings/profile_small.h"
#include "ui/settings/ui_gdi_set.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

// The capture of an open popup: every mouse event of the application goes by the popup's
// rules; those for the popup itself reach it as usual.
class PopupCapture : public QObject {
public:
    explicit PopupCapture(CqnToolBarPopup* popup, std::function<bool(QWidget*, QMouseEvent*)> rule)
        : m_popup(popup), m_rule(std::move(rule)) {
        qApp->installEventFilter(this);
    }
    ~PopupCapture() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: break;
        default: return false;
        }
        auto* w = qobject_cast<QWidget*>(watched);
        // Events for the popup itself pass through, because its own mouse handlers call
        // checkMouse; filtering them here too would apply the rules twice. Objects that are not
        // widgets, such as native window objects, pass as well.
        if (!w || !w->isWidgetType() || w == m_popup) return false;
        return m_rule(w, static_cast<QMouseEvent*>(event));
    }

private:
    QPointer<CqnToolBarPopup> m_popup;
    std::function<bool(QWidget*, QMouseEvent*)> m_rule;
};

} // namespace

// ---- CqnToolBarPopup ----

CqnToolBarPopup::CqnToolBarPopup(UINT id) : CqnToolBar(id) {}

// The filter's rule holds a plain pointer to this popup, so the filter must not outlive it.
CqnToolBarPopup::~CqnToolBarPopup() { releaseCapture(); }

// Needs a manager, an info and a free toolbar ID, which is only tested for zero here. The first
// popup makes the frame and registers it with the manager; later popups find it there and share
// it. The bar is laid out once its buttons exist and starts hidden.
BOOL CqnToolBarPopup::CreateToolBarPop(CqnToolBarManager* manager, CqnToolbarInfo* info, BOOL restore) {
    if (!manager || !info) return FALSE;
    manager->SetPopState(TRUE);
    const UINT free = manager->GetNewToolbarID();
    manager->SetPopState(FALSE);
    if (free == 0) return FALSE;
    CqnPopupFrame* frame = manager->GetPopFrame();
    if (!frame) {
        frame = new CqnPopupFrame(manager);
        if (!frame->CreateFrame()) {
            delete frame;
            return FALSE;
        }
        manager->SetPopFrame(frame);
    }
    setParent(frame);
    if (!CreateToolBar(manager, info, qnstyle::kUserBarStyle, qntb::kExDockMask, 0, restore)) return FALSE;
    RecalcLayout();
    hide();
    return TRUE;
}

// Marks the last button of each full row as a line end, except the very last button. With 5
// columns and 12 buttons, indexes 4 and 9 wrap; with 10 buttons only index 4 does. Zero columns
// clears every wrap, and the test for it comes first so that the remainder is never taken by zero.
void CqnToolBarPopup::SetColumns(UINT columns) {
    for (int i = 0; i < GetButtonCount(); ++i) {
        BYTE st = GetButtonState(i);
        const bool wrap = columns > 0 && (i + 1) % int(columns) == 0 && i + 1 < GetButtonCount();
        st = wrap ? BYTE(st | TBSTATE_WRAP) : BYTE(st & ~TBSTATE_WRAP);
        SetButtonState(i, st);
    }
    repaint();
}

void CqnToolBarPopup::RecalcLayout() {
    SetColumns(kQnPopupColumns);
    // Five and a half button widths: with 24-pixel buttons this is 132, enough for the 120 of five
    // buttons but not for the 144 of six.
    const int length = ButtonSize().width() * 11 / 2;
    const QSize size = CalcDynamicLayout(length, LM_HORZ | LM_COMMIT);
    move(0, 0);
    resize(size.width() + 2, size.height());
}

// Drops the pending request only if popup, bar and index all match. The hides that checkMouse asks
// for are stored with no bar and index -1, so they are matched by passing those values.
void CqnToolBarPopup::ClearDelay(CqnToolBar* opener, int index) {
    CqnPopupFrame* frame = GetManager() ? GetManager()->GetPopFrame() : nullptr;
    if (frame && frame->PendingPopup() == this && frame->PendingBar() == opener && frame->PendingIndex() == index)
        frame->DropDelay();
}

// Only forgets the opener and the pressed button; hiding is up to hideNow.
void CqnToolBarPopup::Close() {
    m_pOpener = nullptr;
    m_nOpenerIndex = -1;
    m_nPopPressed = -1;
}

// A delayed request for the state the popup is already in is ignored, and a pending one is left
// alone. A direct show of a visible popup does not move it, while a direct hide always runs the
// full clean-up.
void CqnToolBarPopup::Show(BOOL show, CqnToolBar* opener, int index, BOOL delayed) {
    CqnToolBarManager* manager = GetManager();
    CqnPopupFrame* frame = manager ? manager->GetPopFrame() : nullptr;
    if (!frame) return;
    if (delayed) {
        if (bool(show) == isVisible()) return;
        frame->SetDelay(this, opener, index, show);
        if (show) manager->SetPopupTbar(this);
        return;
    }
    if (show) {
        if (!isVisible()) showNow(opener, index);
    } else {
        hideNow();
    }
    // A direct request overrides whatever was waiting, even for another popup, since the frame has
    // one slot for all.
    frame->DropDelay();
}

void CqnToolBarPopup::hideNow() {
    CqnToolBarManager* manager = GetManager();
    CqnPopupFrame* frame = manager ? manager->GetPopFrame() : nullptr;
    hide();
    if (frame) {
        frame->hide();
        frame->SetCaption(QString());
    }
    // Must come before Close, which clears the opener and index used here. The opener is a guarded
    // pointer, so a bar destroyed in the meantime is skipped.
    if (m_pOpener && m_nOpenerIndex >= 0)
        m_pOpener->SetButtonState(m_nOpenerIndex, BYTE(m_pOpener->GetButtonState(m_nOpenerIndex) &
                                                       ~(TBSTATE_PRESSED | TBSTATE_INDETERMINATE)));
    Close();
    // Another popup may have been registered by now; its entry is left alone.
    if (manager && manager->IsPopuping() == this) manager->SetPopupTbar(nullptr);
    releaseCapture();
    repaint();
}

// Expects a manager with a frame, which Show has checked. The layout comes first because caption,
// frame size and position are all computed from the popup's size.
void CqnToolBarPopup::showNow(CqnToolBar* opener, int index) {
    CqnToolBarManager* manager = GetManager();
    CqnPopupFrame* frame = manager->GetPopFrame();
    RecalcLayout();
    // The caption line under the buttons.
    QLabel* caption = frame->Caption();
    // The height of a full-width character in the caption's font, or 12 if the font reports no
    // height.
    const int text = caption->fontMetrics().height() > 0 ? caption->fontMetrics().boundingRect(QStringLiteral(u"国")).height()
                                                         : 12;
    frame->m_bPositioning = TRUE;
    // With a popup 48 high and text 12 high, the caption starts at 50 and is 15 high, ending at
    // 65, which is also the frame's height of 48 + 12 + 5.
    caption->setGeometry(2, height() + 2, std::max(width() - 4, 1), text + 3);
    const QSize client(width(), height() + text + 5);
    frame->resize(client);
    frame->m_bPositioning = FALSE;
    // The place: by the side of the opening bar.
    QRect button;
    if (opener) {
        CRect r;
        opener->GetItemRect(index, &r, TRUE);
        button = QRect(opener->mapToGlobal(QPoint(r.left, r.top)), QSize(r.Width(), r.Height()));
    }
    // The bottom of a QRect is its last row inside, so one more is added: a button at 100 with
    // height 24 ends at 123 and the popup starts at 124. Without an opener the empty rectangle
    // gives the point 0, 0.
    QPoint at = button.bottomLeft() + QPoint(0, 1);
    switch (opener ? opener->GetDockSide() : qntb::DockSide::Top) {
    case qntb::DockSide::Floating: {
        const QRect screen = CqnToolBarManager::ScreenArea();
        // A floating bar can be near any screen edge, so the popup is lined up with the button's
        // right side, or put above the button, when it would run off the screen.
        if (at.x() + client.width() > screen.right()) at.setX(button.right() + 1 - client.width());
        if (at.y() + client.height() > screen.bottom()) at.setY(button.top() - client.height());
        break;
    }
    // A docked bar opens its popup away from the edge it is docked to.
    case qntb::DockSide::Bottom: at = QPoint(button.left(), button.top() - client.height()); break;
    case qntb::DockSide::Left: at = QPoint(button.right() + 1, button.top()); break;
    case qntb::DockSide::Right: at = QPoint(button.left() - client.width(), button.top()); break;
    case qntb::DockSide::Top: break;
    }
    m_pOpener = opener;
    m_nOpenerIndex = index;
    m_pPrevCapture = QWidget::mouseGrabber();
    manager->SetPopupTbar(this);
    frame->SetCaption(GetTitle());
    frame->move(at);
    // Qt hides a window when its flags change, so this has to come before show.
    frame->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    frame->show();
    // hideNow hid the bar itself as well, and showing the frame does not bring back a child that
    // was hidden explicitly.
    show();
    frame->repaint();
    repaint();
    // The popup holds the mouse.
    releaseCapture();
    // A double click counts as a press, and any button other than the right one as the left. The
    // event is swallowed whatever checkMouse answers, so a click meant for another window has to
    // be sent again by passClick.
    m_pCapture = new PopupCapture(this, [this](QWidget* receiver, QMouseEvent* e) {
        MouseEvent what = MouseEvent::Move;
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
            what = e->button() == Qt::RightButton ? MouseEvent::RightDown : MouseEvent::LeftDown;
        else if (e->type() == QEvent::MouseButtonRelease)
            what = e->button() == Qt::RightButton ? MouseEvent::RightUp : MouseEvent::LeftUp;
        checkMouse(what, receiver, e->globalPosition().toPoint(), e->modifiers());
        return true;
    });
}

void CqnToolBarPopup::releaseCapture() {
    delete m_pCapture;
    m_pCapture = nullptr;
}

// Falls back step by step: a button without a positive ID gives the bar's title, an outside
// command its own name, and if that is empty, the general short name of the command.
QString CqnToolBarPopup::captionFor(int index) const {
    const UINT id = GetButtonID(index);
    if (int(id) <= 0) return GetTitle();
    if (id >= ID_OUTSIDE_FIRST && id <= ID_OUTSIDE_LAST) {
        QString name;
        if (GetManager() && GetManager()->GetOutsideCmd())
            GetManager()->GetOutsideCmd()->GetCmdName(int(id - ID_OUTSIDE_FIRST), name, 1);
        if (!name.isEmpty()) return name;
    }
    return CkExMFCToolBar::CommandShortName(id);
}

// Sends a whole click, because the target saw neither the real press nor the real release. The
// events are posted, so they arrive after the current one is finished; callers close the popup
// first, or the filter would swallow them again.
void CqnToolBarPopup::passClick(QWidget* target, const QPoint& screen, Qt::MouseButton button,
                                Qt::KeyboardModifiers keys) {
    if (!target) return;
    const QPointF local = target->mapFromGlobal(QPointF(screen));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, local, QPointF(screen), button,
                                                        button, keys));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, local, QPointF(screen), button,
                                                        Qt::NoButton, keys));
}

// Tests the places in order: a button of the popup, the rest of the popup and its frame, the
// opening bar, then everything else. Actions happen on release; a press only records the popup
// button under it.
bool CqnToolBarPopup::checkMouse(MouseEvent what, QWidget* receiver, const QPoint& screen, Qt::KeyboardModifiers keys) {
    if (what == MouseEvent::RightDown) return true;
    CqnToolBarManager* manager = GetManager();
    CqnPopupFrame* frame = manager ? manager->GetPopFrame() : nullptr;
    const QPoint local = mapFromGlobal(screen);
    int hit = -1;
    if (receiver == this && rect().contains(local)) {
        hit = HitTest(CPoint(local.x(), local.y()));
        TBBUTTON b;
        // A separator counts as no button, so a release on it closes the popup like one on the
        // empty area.
        if (hit >= 0 && GetButton(hit, &b) && (b.fsStyle & TBSTYLE_SEP)) hit = -1;
    }
    // A press off the buttons stores -1, so dragging onto a button and releasing there does not
    // count as a click.
    if (what == MouseEvent::LeftDown) m_nPopPressed = hit;
    if (hit >= 0) {
        if (what == MouseEvent::Move) {
            if (frame) frame->SetCaption(captionFor(hit));
            if (frame && frame->PendingPopup() == this && !frame->PendingIsShow()) frame->DropDelay();
        } else if (what == MouseEvent::LeftUp && hit == m_nPopPressed && (GetButtonState(hit) & TBSTATE_ENABLED)) {
            const int opener = m_nOpenerIndex;
            (void)opener;
            Show(FALSE, nullptr, -1, FALSE);
            m_nPopPressed = -1;
        }
        // A right release, or a click on a disabled button, ends here and leaves the popup open.
        return true;
    }
    const Qt::MouseButton button = what == MouseEvent::RightUp ? Qt::RightButton : Qt::LeftButton;
    const bool up = what == MouseEvent::LeftUp || what == MouseEvent::RightUp;
    // The popup or its frame.
    if (receiver == this || (frame && (receiver == frame || frame->isAncestorOf(receiver)))) {
        if (what == MouseEvent::Move) {
            if (frame && frame->PendingPopup() == this && !frame->PendingIsShow()) frame->DropDelay();
        } else if (up) {
            // Qt keeps sending a drag to the widget where it began, so a press on a popup button
            // released outside the popup also ends here and just closes it.
            Show(FALSE, nullptr, -1, FALSE);
        }
        return true;
    }
    CqnToolBar* bar = CqnToolBar::FromWidget(receiver);
    if (bar && bar == m_pOpener) {
        const QPoint at = bar->mapFromGlobal(screen);
        const int on = bar->HitTest(CPoint(at.x(), at.y()));
        if (on == m_nOpenerIndex && (what == MouseEvent::Move || what == MouseEvent::RightUp)) {
            // Back on the opening button: a pending hide is dropped.
            ClearDelay(nullptr, -1);
            if (frame && frame->PendingPopup() == this && !frame->PendingIsShow()) frame->DropDelay();
            return true;
        }
        const bool group = on >= 0 && bar->GetButtonPopId(on) != 0;
        if (what == MouseEvent::Move) {
            if (group) {
                // Kept in a local because hiding clears m_pOpener, which the next popup needs.
                CqnToolBar* opener = m_pOpener;
                Show(FALSE, nullptr, -1, FALSE);
                if (manager) manager->ShowPopup(TRUE, opener, on, FALSE);
            } else {
                // The hide is delayed to give the mouse time to come back. Further moves repeat
                // the request without restarting the timer.
                Show(FALSE, nullptr, -1, TRUE);
            }
            return true;
        }
        if (up) {
            // Closing comes first so that the filter is gone when the posted click is delivered. A
            // left release on the opening button itself also takes this way.
            Show(FALSE, nullptr, -1, FALSE);
            passClick(receiver, screen, button, keys);
        }
        return true;
    }
    if (what == MouseEvent::Move) {
        Show(FALSE, nullptr, -1, TRUE);
    } else if (up) {
        Show(FALSE, nullptr, -1, FALSE);
        passClick(receiver, screen, button, keys);
    }
    return true;
}

void CqnToolBarPopup::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) CqnToolBar::mousePressEvent(event);
    checkMouse(event->button() == Qt::RightButton ? MouseEvent::RightDown : MouseEvent::LeftDown, this,
               event->globalPosition().toPoint(), event->modifiers());
}

void CqnToolBarPopup::mouseMoveEvent(QMouseEvent* event) {
    RaiseButton(event->position().toPoint());
    // Moves that reach a hidden popup must not start a delayed hide.
    if (isVisible()) checkMouse(MouseEvent::Move, this, event->globalPosition().toPoint(), event->modifiers());
}

void CqnToolBarPopup::mouseReleaseEvent(QMouseEvent* event) {
    // The rules run before the base class, so after a click on an enabled button the popup is
    // already hidden when the base class handles the release.
    checkMouse(event->button() == Qt::RightButton ? MouseEvent::RightUp : MouseEvent::LeftUp, this,
               event->globalPosition().toPoint(), event->modifiers());
    if (event->button() == Qt::LeftButton) CqnToolBar::mouseReleaseEvent(event);
}

// Accepted so that Qt does not offer the event to the parent frame.
void CqnToolBarPopup::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

// ---- CqnPopupFrame ----

CqnPopupFrame::CqnPopupFrame(CqnToolBarManager* manager) : m_pManager(manager) {
    // The frame is reused for each opening, so closing it must not destroy it.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CqnPopupFrame::~CqnPopupFrame() {
    // A frame deleted before it was registered, as after a failed CreateFrame, leaves the
    // manager's entry alone.
    if (m_pManager && m_pManager->GetPopFrame() == this) m_pManager->SetPopFrame(nullptr);
}

BOOL CqnPopupFrame::CreateFrame() {
    QWidget* parent = m_pManager ? reinterpret_cast<QWidget*>(m_pManager->GetFrameWnd()) : nullptr;
    // The size is only a start; showNow sets the real one at every opening.
    Create(QStringLiteral("ZlTbarPopup"), QStringLiteral("Popup"), 0, CRect(0, 0, 10, 10), parent, 0);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    m_pCaption = new QLabel(this);
    tvui::SetDlgCtrlID(m_pCaption, 0xFFFF);
    m_pCaption->setAlignment(Qt::AlignCenter);
    m_pCaption->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The shared UI font.
    if (CFont* font = _UiGdiSetIfValid()) m_pCaption->setFont(font->font());
    return TRUE;
}

void CqnPopupFrame::RecalcLayout() {
    if (m_bPositioning) return;
}

void CqnPopupFrame::resizeEvent(QResizeEvent* event) {
    CKMiniFrameWnd::resizeEvent(event);
    RecalcLayout();
}

void CqnPopupFrame::SetCaption(const QString& text) {
    if (m_pCaption) m_pCaption->setText(text);
}

QString CqnPopupFrame::CaptionText() const { return m_pCaption ? m_pCaption->text() : QString(); }

// Holds one request at a time. Repeating the same one while its timer runs only updates the index:
// a hide asked for at 0 ms and again at 200 ms still comes at 300 ms. Any other request replaces
// the old one, and a show without a bar or index cancels it without starting anything.
void CqnPopupFrame::SetDelay(CqnToolBarPopup* popup, CqnToolBar* opener, int index, BOOL show) {
    if (m_pPending == popup && m_pPendingBar == opener && m_bPendingShow == show && m_nTimer) {
        m_nPendingIndex = index;
        return;
    }
    DropDelay();
    if (show && (!opener || index < 0)) return;
    m_pPending = popup;
    m_pPendingBar = opener;
    m_nPendingIndex = index;
    m_bPendingShow = show;
    m_nTimer = SetTimer(kQnPopupTimer, show ? kQnPopupShowDelay : kQnPopupHideDelay);
}

void CqnPopupFrame::DropDelay() {
    if (m_nTimer) KillTimer(kQnPopupTimer);
    m_nTimer = 0;
    m_pPending = nullptr;
    m_pPendingBar = nullptr;
    m_nPendingIndex = -1;
    m_bPendingShow = FALSE;
}

void CqnPopupFrame::OnTimer(UINT id) {
    if (id != kQnPopupTimer) {
        CKMiniFrameWnd::OnTimer(id);
        return;
    }
    // Copied first because DropDelay clears the fields; it also stops the timer, so each request
    // fires once. The guarded pointers turn null if the popup or bar has been destroyed while
    // waiting.
    QPointer<CqnToolBarPopup> popup = m_pPending;
    QPointer<CqnToolBar> bar = m_pPendingBar;
    const int index = m_nPendingIndex;
    const BOOL show = m_bPendingShow;
    DropDelay();
    if (!popup) return;
    // A hide needs no look at the cursor, since checkMouse drops it when the mouse comes back.
    if (!show) {
        popup->Show(FALSE, nullptr, -1, FALSE);
        return;
    }
    // A show only while the cursor is still on the button.
    if (!bar) return;
    CRect r;
    // The button's place is taken anew, as the bar may have moved during the delay.
    bar->GetItemRect(index, &r, TRUE);
    const QRect button(bar->mapToGlobal(QPoint(r.left, r.top)), QSize(r.Width(), r.Height()));
    if (button.contains(CToolBarPopupFrame::CursorPos())) popup->Show(TRUE, bar, index, FALSE);
}
