/*
 * Runs a frameless tool window around a pane: it paints its own border and caption strip,
 * hit-tests itself and does its own moving and sizing by mouse. CaptionRect() and ClientRect()
 * divide the window, and hit testing, button placement, pane layout and painting all use them, so
 * they stay in step. Geometry changes come back through resizeEvent() and moveEvent(), which push
 * the frame into the work area. Changes of hover, focus, size or title end in RedrawNonClient(),
 * which also rebuilds the window mask from a grab of the painted frame.
 */
#include "ui/frame/pane_frame.h"

#include "ui/frame/symbol_manager.h"
#include "ui/kit/win_msg.h"

#include <QApplication>
#include <QBitmap>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

CkExPaneFrameWnd::CkExPaneFrameWnd(CkExSymbolManager* pane, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), CKWnd(this), m_pPane(pane) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setWindowOpacity(kAlpha / 255.0);
    m_pAdd = new CkExCaptionButtonAdd(this);
    QObject::connect(m_pAdd, &QToolButton::clicked, this, [this] {
        // m_pPane is a QPointer and turns null when the pane is destroyed, hence the test in each
        // handler.
        if (m_pPane) m_pPane->OnPressButtons(CkExCaptionButtonAdd::kHitCode);
    });
    m_pClose = new QToolButton(this);
    m_pClose->setAutoRaise(true);
    m_pClose->setFocusPolicy(Qt::NoFocus);
    m_pClose->setFixedSize(CkExCaptionButtonAdd::ButtonSize());
    m_pClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_pClose->setToolTip(QStringLiteral("閉じる"));
    QObject::connect(m_pClose, &QToolButton::clicked, this, [this] {
        // Closing only hides the pane and the frame; neither is destroyed here.
        if (m_pPane) m_pPane->hide();
        hide();
    });
    // The frame paints the pane's title itself, so a title change has to trigger a repaint.
    if (m_pPane) QObject::connect(m_pPane, &QWidget::windowTitleChanged, this, [this] { RedrawNonClient(); });
}

// Child widgets are deleted in ~QWidget, after this body, so a pane still parented here is alive
// for the call.
CkExPaneFrameWnd::~CkExPaneFrameWnd() {
    // Going with the owner window (the pane inside goes too): the pane forgets this frame.
    if (m_pPane) m_pPane->OnFrameDestroyed(this);
}

BOOL CkExPaneFrameWnd::Create(const CRect& r) {
    const QSize min = MinimumFrameSize();
    setGeometry(r.left, r.top, std::max(r.Width(), min.width()), std::max(r.Height(), min.height()));
    // A hidden widget gets its resize event only when it is shown, so the position is corrected
    // and the buttons are placed here, before show().
    KeepInWorkArea();
    ArrangeButtons();
    show();
    RedrawNonClient();
    return TRUE;
}

// A font height of 15 gives 23 pixels; a height of 10 gives the minimum of 20.
int CkExPaneFrameWnd::CaptionWidth() const { return std::max(fontMetrics().height() + 8, 20); }

QRect CkExPaneFrameWnd::CaptionRect() const {
    // With a width of 200 and a caption of 23 the strip covers x 174 to 196, the border 197 to
    // 199, and ClientRect() 3 to 173.
    const int w = CaptionWidth();
    return QRect(width() - kBorder - w, kBorder, w, std::max(0, height() - 2 * kBorder));
}

QRect CkExPaneFrameWnd::ClientRect() const {
    return QRect(kBorder, kBorder, std::max(0, width() - 2 * kBorder - CaptionWidth()),
                 std::max(0, height() - 2 * kBorder));
}

// The caption stands beside the pane, so its width is added to the pane's, while the height must
// hold either the pane or the two stacked buttons with 4 pixels above and below them. Without a
// pane 64 x 64 is assumed.
QSize CkExPaneFrameWnd::MinimumFrameSize() const {
    const QSize pane = m_pPane ? m_pPane->MinimumPaneSize() : QSize(64, 64);
    const int buttons = 8 + 2 * CkExCaptionButtonAdd::ButtonSize().height();
    return QSize(std::max(CaptionWidth() + pane.width() + 2 * kBorder, 40),
                 std::max(std::max(pane.height(), buttons) + 2 * kBorder, 40));
}

int CkExPaneFrameWnd::HitTest(const QPoint& screen, bool askCaption) const {
    const QPoint pt = mapFromGlobal(screen);
    if (!rect().contains(pt)) return HTNOWHERE;
    // The client area and the caption are ruled out first, so the code after them deals only with
    // points on the border.
    if (ClientRect().contains(pt)) return HTCLIENT;
    if (CaptionRect().contains(pt)) {
        if (m_pAdd->isVisible() && m_pAdd->geometry().contains(pt)) return CkExCaptionButtonAdd::kHitCode;
        if (m_pClose->isVisible() && m_pClose->geometry().contains(pt)) return HTCLOSE;
        // With askCaption false the free part of the caption counts as client area; the buttons
        // keep their own codes.
        return askCaption ? HTCAPTION : HTCLIENT;
    }
    // Corners reach further along the edge than the border is thick, which makes them easier to
    // grab. With a small icon size of 16, cx is 8: the point (5, 1) is the top left corner, (20,
    // 1) only the top edge. The corner tests must therefore stay before the plain edges.
    const int cx = std::max(QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize) / 2, kBorder);
    const bool left = pt.x() < kBorder, right = pt.x() >= width() - kBorder;
    const bool top = pt.y() < kBorder, bottom = pt.y() >= height() - kBorder;
    const bool nearLeft = pt.x() < cx, nearRight = pt.x() >= width() - cx;
    const bool nearTop = pt.y() < cx, nearBottom = pt.y() >= height() - cx;
    if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
    if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    return HTCLIENT;
}

void CkExPaneFrameWnd::ArrangeButtons() {
    const QRect cap = CaptionRect();
    const QSize b = CkExCaptionButtonAdd::ButtonSize();
    int y = cap.top() + 4;
    // The order of this list is the order on screen. paintEvent() starts the title below the close
    // button, so that one has to stay last.
    for (QWidget* w : {static_cast<QWidget*>(m_pAdd), static_cast<QWidget*>(m_pClose)}) {
        w->setGeometry(cap.left() + (cap.width() - b.width()) / 2, y, b.width(), b.height());
        y += b.height();
    }
}

void CkExPaneFrameWnd::RedrawNonClient() {
    m_pAdd->update();
    update();
    updateMask();
}

void CkExPaneFrameWnd::updateMask() {
    // Grabbing delivers pending resizes, which come back here.
    if (m_bMasking || width() <= 0 || height() <= 0) return;
    // The flag makes the nested call from such a resize return at once; otherwise grab() could
    // recurse.
    m_bMasking = true;
    // Everything painted in the colour key goes out of the window.
    const QImage img = grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The comparison is exact: a pixel that merely comes close to the key colour stays part of the
    // window.
    const QImage mask = img.createMaskFromColor(ColourKey().rgb(), Qt::MaskInColor);
    const QRegion region(QBitmap::fromImage(mask));
    if (region.isEmpty())
        clearMask();
    else
        setMask(region);
    m_bMasking = false;
}

void CkExPaneFrameWnd::IdleUpdate(const QPoint& cursorScreen) {
    QWidget* focus = QApplication::focusWidget();
    // Focus on a child, such as a control inside the pane, also makes the frame active. m_bActive
    // is set nowhere else, so the caption colour follows the focus only as often as this method is
    // called.
    const bool active = focus && (focus == this || isAncestorOf(focus));
    const bool inside = frameGeometry().contains(cursorScreen);
    // Without a change nothing is redrawn, which spares idle time the grab and the new mask.
    if (inside != m_bHover || active != m_bActive) {
        m_bActive = active;
        setHover(inside);
        RedrawNonClient();
    }
}

void CkExPaneFrameWnd::setHover(bool on) { m_bHover = on; }

void CkExPaneFrameWnd::KeepInWorkArea() {
    if (m_bClamping) return;
    const CRect a = tvui::desktopRect(this);
    const QRect area(a.left, a.top, a.Width(), a.Height());
    if (area.isEmpty()) return;
    QRect g = geometry();
    // Right and bottom are corrected before left and top, so a frame larger than the area keeps
    // its top left corner visible. In an area from 0 to 999, a frame 1200 wide is first moved to x
    // -200 and then to 0.
    if (g.right() > area.right()) g.moveRight(area.right());
    if (g.bottom() > area.bottom()) g.moveBottom(area.bottom());
    if (g.left() < area.left()) g.moveLeft(area.left());
    if (g.top() < area.top()) g.moveTop(area.top());
    if (g.topLeft() != pos()) {
        // move() can come back here through moveEvent(); the flag ends that second call.
        m_bClamping = true;
        move(g.topLeft());
        m_bClamping = false;
    }
}

void CkExPaneFrameWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The border: visible only while the cursor is over the frame.
    const QColor border = m_bHover ? palette().color(QPalette::Shadow) : ColourKey();
    const QRect r = rect();
    // updateMask() grabs this very painting, so strips filled with the key colour are cut out of
    // the window.
    p.fillRect(QRect(0, 0, r.width(), kBorder), border);
    p.fillRect(QRect(0, r.height() - kBorder, r.width(), kBorder), border);
    p.fillRect(QRect(0, 0, kBorder, r.height()), border);
    p.fillRect(QRect(r.width() - kBorder, 0, kBorder, r.height()), border);
    // The caption strip with the title running downwards.
    const QRect cap = CaptionRect();
    const QColor back = palette().color(m_bActive ? QPalette::Highlight : QPalette::Mid);
    const QColor text = palette().color(m_bActive ? QPalette::HighlightedText : QPalette::Text);
    p.fillRect(cap, back);
    if (m_pPane) {
        // The title starts 6 pixels below the close button, so ArrangeButtons() must have placed
        // it before.
        const int top = m_pClose->geometry().bottom() + 6;
        p.save();
        // After the turn by 90 degrees x runs down and y runs to the left, so the origin lies at
        // the right side of the text column. A caption 23 wide and a font height of 15 put it 4
        // pixels in from the right edge. The width of the text rectangle below is thus the room
        // left downwards.
        p.translate(cap.right() - (cap.width() - fontMetrics().height()) / 2, top);
        p.rotate(90);
        p.setPen(text);
        p.setFont(font());
        const QString title = fontMetrics().elidedText(m_pPane->windowTitle(), Qt::ElideRight,
                                                       std::max(0, cap.bottom() - top));
        p.drawText(QRect(0, 0, std::max(0, cap.bottom() - top), fontMetrics().height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
        p.restore();
    }
}

void CkExPaneFrameWnd::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The pane is laid out only while it is a child of this frame; with another parent its
    // geometry is not touched.
    if (m_pPane && m_pPane->parentWidget() == this) {
        m_pPane->setGeometry(ClientRect());
        m_pPane->RecalcLayout(true);
    }
    KeepInWorkArea();
    ArrangeButtons();
    RedrawNonClient();
}

void CkExPaneFrameWnd::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    KeepInWorkArea();
}

void CkExPaneFrameWnd::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    if (!m_bHover) {
        setHover(true);
        RedrawNonClient();
    }
}

void CkExPaneFrameWnd::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (m_bHover) {
        setHover(false);
        RedrawNonClient();
    }
}

void CkExPaneFrameWnd::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    // The hit code, the cursor position and the geometry are kept from the press. Each move is
    // worked out from them and not from the previous move, so clamped steps do not add up to a
    // drift.
    m_nDragHit = HitTest(e->globalPosition().toPoint());
    m_ptPress = e->globalPosition().toPoint();
    m_rcPress = geometry();
    e->accept();
}

void CkExPaneFrameWnd::mouseMoveEvent(QMouseEvent* e) {
    // Without a drag, or with one begun in the client area, a move only turns the hover state on;
    // mouse tracking delivers such moves without a button held.
    if (!(e->buttons() & Qt::LeftButton) || m_nDragHit == HTNOWHERE || m_nDragHit == HTCLIENT) {
        if (!m_bHover && rect().contains(e->position().toPoint())) {
            setHover(true);
            RedrawNonClient();
        }
        return QWidget::mouseMoveEvent(e);
    }
    const QPoint d = e->globalPosition().toPoint() - m_ptPress;
    QRect g = m_rcPress;
    const QSize min = MinimumFrameSize();
    switch (m_nDragHit) {
    case HTCAPTION: g.translate(d); break;
    // A side stops where the minimum size is reached while the opposite side stays put. QRect's
    // right edge is left + width - 1, hence the ones: with right 299 and a minimum width of 80,
    // left goes no further than 220.
    case HTLEFT: g.setLeft(std::min(g.left() + d.x(), g.right() - min.width() + 1)); break;
    case HTRIGHT: g.setRight(std::max(g.right() + d.x(), g.left() + min.width() - 1)); break;
    case HTTOP: g.setTop(std::min(g.top() + d.y(), g.bottom() - min.height() + 1)); break;
    case HTBOTTOM: g.setBottom(std::max(g.bottom() + d.y(), g.top() + min.height() - 1)); break;
    case HTTOPLEFT:
        g.setLeft(std::min(g.left() + d.x(), g.right() - min.width() + 1));
        g.setTop(std::min(g.top() + d.y(), g.bottom() - min.height() + 1));
        break;
    case HTTOPRIGHT:
        g.setRight(std::max(g.right() + d.x(), g.left() + min.width() - 1));
        g.setTop(std::min(g.top() + d.y(), g.bottom() - min.height() + 1));
        break;
    case HTBOTTOMLEFT:
        g.setLeft(std::min(g.left() + d.x(), g.right() - min.width() + 1));
        g.setBottom(std::max(g.bottom() + d.y(), g.top() + min.height() - 1));
        break;
    case HTBOTTOMRIGHT:
        g.setRight(std::max(g.right() + d.x(), g.left() + min.width() - 1));
        g.setBottom(std::max(g.bottom() + d.y(), g.top() + min.height() - 1));
        break;
    // Button codes such as HTCLOSE neither move nor size the frame.
    default: return;
    }
    if (g.size() == size())
        move(g.topLeft());
    else
        setGeometry(g);
    e->accept();
}

void CkExPaneFrameWnd::mouseReleaseEvent(QMouseEvent* e) {
    m_nDragHit = HTNOWHERE;
    QWidget::mouseReleaseEvent(e);
}

void CkExPaneFrameWnd::mouseDoubleClickEvent(QMouseEvent* e) {
    if (HitTest(e->globalPosition().toPoint()) == HTCAPTION && m_pPane) {
        m_pPane->Dock(); // deletes this frame later
        return;
    }
    // The base class passes a double click on to mousePressEvent(), so one on the border starts a
    // drag as a single press does.
    QWidget::mouseDoubleClickEvent(e);
}
