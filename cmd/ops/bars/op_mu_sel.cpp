/*
 * Shows the overlapping candidates of a selecting command as a row of numbered cells and passes
 * the clicked one back to the operation. ckUpdateFromOpe copies count and current index from the
 * database into the button, then shows or hides the frame through ckShow. A click runs the other
 * way: the button's mouse handlers call ckPick, which calls ckOnPick, which calls the operation.
 * The frame holds the dialog and the dialog holds the button, so without a frame there is no row
 * to fill. Hiding resets the row and forgets the operation.
 */
#include "cmd/ops/bars/op_mu_sel.h"

#include "cmd/app/doc.h"
#include "cmd/ops/core/op_select.h"
#include "db/core/base.h"
#include "db/geom/mvar.h"
#include "ui/frame/placement.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/dlu_rect.h"
#include "ui/kit/mini_frame.h"
#include "ui/kit/sys_color.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <algorithm>

namespace {

// Added to a 3 pixel margin, these give the x of the wavy edge at 24 heights. The right zone reads
// them from the end, so its wave is the left one turned upside down as well as mirrored.
constexpr int kZoneOffsets[24] = {11, 12, 12, 13, 13, 12, 11, 11, 10, 9, 8, 7,
                                  7,  7,  8,  9,  10, 10, 10, 9,  8,  8, 7, 6};

QColor sysColor(int index) {
    // A COLORREF keeps red in the lowest byte, then green, then blue, so 0x00FF8000 becomes red 0,
    // green 128, blue 255.
    const COLORREF c = GetSysColor(index);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The frame: its place is stored when it goes, whoever destroys it (the window itself at the
// program's end with the main window).
class CFrmOpMuSel : public CKMiniFrameWnd {
public:
    // The placement has to be read here, while the QWidget base still exists.
    ~CFrmOpMuSel() override {
        WINDOWPLACEMENT wp = {};
        tvui::GetWindowPlacement(this, &wp);
        wp.flags = 0;
        tvui::WriteProfilePlacement(QStringView(CDlgOpMuSel::kPlacementKey), wp);
    }
};

// The right and bottom edges (exclusive) of all screens seen so far: the union only grows.
QRect& screensUnion() {
    static QRect all;
    return all;
}

} // namespace

// ---------------------------------------------------------------- the cell row

CMSelButton::CMSelButton(CDlgOpMuSel* owner, QWidget* parent)
    : QPushButton(parent), CKWnd(this), m_pOwner(owner) {
    setAutoDefault(false);
    // Without tracking, moves arrive only while a button is held, and neither the hot cell nor the
    // scroll zones would react to hovering.
    setMouseTracking(true);
}

void CMSelButton::ckBuildZones() {
    const QRect r = rect();
    // Right and bottom are exclusive here, one more than QRect::right() and bottom() return.
    const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
    const int h = r.height();
    m_ptLeftZone = QPolygon();
    m_ptRightZone = QPolygon();
    m_ptLeftZone << QPoint(left, top);
    m_ptRightZone << QPoint(right, top);
    // Each polygon gets a top corner, 24 wave points and a bottom corner. paintEvent relies on
    // this order when it draws the wave alone.
    for (int i = 0; i < 24; ++i) {
        const int y = top + i * h / 24;
        m_ptLeftZone << QPoint(left + 3 + kZoneOffsets[i], y);
        m_ptRightZone << QPoint(right - 3 - kZoneOffsets[23 - i], y);
    }
    m_ptLeftZone << QPoint(left, bottom);
    m_ptRightZone << QPoint(right, bottom);
    m_rgnLeftZone = QRegion(m_ptLeftZone, Qt::OddEvenFill);
    m_rgnRightZone = QRegion(m_ptRightZone, Qt::OddEvenFill);
}

int CMSelButton::ckHitTest(int x, int y) const {
    if (!rect().contains(x, y)) return -1;
    // The zones lie over the outer cells, so they are tested first, and only when there is
    // something to scroll to.
    if (m_nCount > kCells) {
        if (m_rgnLeftZone.contains(QPoint(x, y))) return -2;
        if (m_rgnRightZone.contains(QPoint(x, y))) return -3;
    }
    // The pitch is a cell plus its 2 pixel gap and must agree with paintEvent. At width 202 it is
    // 34 here and 32 + 2 there: x = 31 hits the first cell, x = 32 falls in the gap and gives -1.
    const int w = (width() + 2) / kCells;
    if (w <= 0) return -1;
    const int k = x / w;
    return x < w * (k + 1) - 2 ? k + m_nFirst : -1;
}

void CMSelButton::ckScroll(int delta) {
    // With 10 candidates and the row at 3, a step of 3 stops at 4, where the last six show. With
    // six or fewer the upper limit is not positive and the result is 0.
    const int f = std::max(0, std::min(m_nFirst + delta, m_nCount - kCells));
    if (f == m_nFirst) return;
    m_nFirst = f;
    update();
}

void CMSelButton::ckPick(int index) {
    // Hit testing does not know the count, so a click on an empty cell is brought back to the last
    // candidate: index 4 of 3 candidates becomes 2.
    if (m_nCount > 0) index = std::min(index, m_nCount - 1);
    index = std::max(index, 0);
    m_nCur = index;
    update();
    if (m_pOwner) m_pOwner->ckOnPick(index);
}

void CMSelButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor face = sysColor(COLOR_BTNFACE);
    const QColor mark = sysColor(COLOR_ACTIVECAPTION);
    p.fillRect(rect(), face);
    const int c = (width() - 10) / kCells;
    for (int i = 0; i < kCells; ++i) {
        const QRect cell(i * (c + 2), 0, c, height());
        // A sunken edge: dark above and left, light below and right.
        p.setPen(sysColor(COLOR_BTNSHADOW));
        p.drawLine(cell.topLeft(), cell.topRight());
        p.drawLine(cell.topLeft(), cell.bottomLeft());
        p.setPen(sysColor(COLOR_BTNHIGHLIGHT));
        p.drawLine(cell.bottomLeft(), cell.bottomRight());
        p.drawLine(cell.topRight(), cell.bottomRight());
        QRect inner = cell.adjusted(2, 2, -2, -2);
        // k is the candidate index from 0, while the cell shows k + 1. The current candidate's
        // colour wins over the hot one.
        const int k = m_nFirst + i;
        if (k < m_nCount) {
            QColor fill = Qt::white, text = Qt::black;
            if (k == m_nCur) {
                fill = mark;
                text = Qt::white;
            } else if (k == m_nHot) {
                fill = QColor(0, 128, 128);
                text = Qt::white;
            }
            p.fillRect(inner, fill);
            inner.adjust(1, 1, -1, -1);
            p.setPen(text);
            p.drawText(inner, int(Qt::AlignCenter | Qt::TextSingleLine), QString::number(k + 1));
        } else {
            p.fillRect(inner, face);
        }
    }
    // Drawn last so that the zones cover the outer cells. The fill uses the whole polygon, but the
    // line skips the two corner points and traces just the 24 wave points.
    if (m_nCount > kCells) {
        for (const QPolygon* zone : {&m_ptLeftZone, &m_ptRightZone}) {
            p.setPen(face);
            p.setBrush(face);
            p.drawPolygon(*zone, Qt::OddEvenFill);
            p.setPen(QPen(sysColor(COLOR_BTNSHADOW), 1));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(zone->constData() + 1, 24);
        }
    }
}

void CMSelButton::resizeEvent(QResizeEvent* e) {
    QPushButton::resizeEvent(e);
    ckBuildZones();
}

void CMSelButton::mouseMoveEvent(QMouseEvent* e) {
    const int h = ckHitTest(e->position().toPoint().x(), e->position().toPoint().y());
    if (h != m_nHot) {
        m_nHot = h;
        update();
    }
    // A resting pointer sends no moves, so the timer keeps the row scrolling while it stays in a
    // zone.
    if (h < -1)
        SetTimer(kZoneTimer, 200);
    else
        KillTimer(kZoneTimer);
}

void CMSelButton::OnTimer(UINT id) {
    if (id != kZoneTimer) return;
    // The cursor is read afresh because it may have left the button since the last move. One tick
    // scrolls one cell; once the pointer is no longer in the same zone, the hot mark is cleared
    // and the timer stops.
    const QPoint at = mapFromGlobal(QCursor::pos());
    const int h = ckHitTest(at.x(), at.y());
    if (h < -1 && h == m_nHot) {
        ckScroll(h == -2 ? -1 : 1);
        return;
    }
    m_nHot = -1;
    KillTimer(kZoneTimer);
    update();
}

void CMSelButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    m_nHot = ckHitTest(e->position().toPoint().x(), e->position().toPoint().y());
    update();
}

void CMSelButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const int h = ckHitTest(e->position().toPoint().x(), e->position().toPoint().y());
    // Gaps and zones are negative and pick nothing. Moves update m_nHot while the button is held
    // too, so a drag picks the cell it ends on, not the one it began on.
    if (m_nHot >= 0 && h == m_nHot) {
        const int k = m_nHot;
        m_nHot = -1;
        ckPick(k);
    }
}

// ---------------------------------------------------------------- the dialog

CDlgOpMuSelWnd::CDlgOpMuSelWnd(CDlgOpMuSel* owner) : CqnDialog(IDD, nullptr), m_pOwner(owner) {
    // Makes the dialog a plain child widget, so that it can sit inside the frame instead of being
    // a window of its own.
    setWindowFlags(Qt::Widget);
    // aboutToBlock comes each time the event loop is about to wait, which serves as the idle
    // moment. With this as context, the connection ends with the dialog.
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
        QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] { ckIdleCheck(); });
}

void CDlgOpMuSelWnd::BuildTemplate() {
    const tvui::DluMap d(font());
    m_pButton = new CMSelButton(m_pOwner, this);
    tvui::SetDlgCtrlID(m_pButton, IDC_ROW);
    m_pButton->setGeometry(d.rect(4, 7, 135, 14));
    auto* spin = new QWidget(this);
    tvui::SetDlgCtrlID(spin, IDC_SPIN);
    spin->setGeometry(d.rect(60, 28, 23, 11));
    auto* row = new QHBoxLayout(spin);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The arrows move the row by three cells.
    for (auto [text, by] : {std::pair{u"◀", -3}, std::pair{u"▶", 3}}) {
        auto* b = new QToolButton(spin);
        b->setText(QString::fromUtf16(text));
        b->setAutoRaise(true);
        row->addWidget(b);
        // The init capture makes a copy of the step; a structured binding cannot be captured by
        // name before C++20.
        QObject::connect(b, &QToolButton::clicked, this, [this, by = by] {
            if (m_pButton) m_pButton->ckScroll(by);
        });
    }
    resize(d.rect(0, 0, 143, 43).size());
}

void CDlgOpMuSelWnd::OnTimer(UINT id) {
    // Killing the timer first makes it fire once.
    KillTimer(id);
    if (id == kHideTimer && m_pOwner) m_pOwner->ckShow(0, 0);
}

BOOL CDlgOpMuSelWnd::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // The row is a picture of its own: its clicks choose through the mouse handlers.
    if (!cmdUI && int(id) == IDC_ROW) return TRUE;
    return CqnDialog::OnCmdMsg(id, code, cmdUI);
}

void CDlgOpMuSelWnd::ckIdleCheck() {
    // This runs before every wait of the event loop, so a hidden window returns at once. An
    // operation that is not a CKOpSelK leaves the window as it is.
    if (!m_pOwner || !m_pOwner->ckGetFrame() || !m_pOwner->ckGetFrame()->isVisible()) return;
    auto* op = dynamic_cast<CKOpSelK*>(m_pOwner->ckGetOpe());
    if (op && !op->ckIsEnableSelectNext()) m_pOwner->ckShow(0, 0);
}

// ---------------------------------------------------------------- the window

QString CDlgOpMuSel::ckTitle(int n) {
    return QStringLiteral("選択候補(%1)").arg(n);
}

CDlgOpMuSel::~CDlgOpMuSel() {
    // Without an application its widgets are gone already (the main window took them).
    if (QCoreApplication::instance()) ckDestroyWindow();
}

int CDlgOpMuSel::ckCreateFrame(QWidget* owner) {
    if (m_pFrame) return 1;
    if (!owner && qApp) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(w)) {
                owner = w;
                break;
            }
    }
    auto* frame = new CFrmOpMuSel;
    if (!frame->Create(QString(), QStringLiteral("選択候補"), WS_POPUP | WS_CAPTION, CRect(0, 0, 100, 100),
                       owner, 0)) {
        delete frame;
        return 0;
    }
    auto* dlg = new CDlgOpMuSelWnd(this);
    dlg->setParent(frame, Qt::Widget);
    if (!dlg->Create(frame)) {
        frame->DestroyWindow();
        return 0;
    }
    dlg->move(0, 0);
    dlg->show();
    // Set only after both windows were created, so after a failure ckHasWindow stays 0 and the
    // next call tries again.
    m_pFrame = frame;
    m_pDlg = dlg;
    // Keeps the full size, because ckFitFrame needs it to restore the height after cutting the
    // arrows off.
    m_rcDlg = CRect(0, 0, dlg->width(), dlg->height());
    frame->resize(dlg->size());
    ckFitFrame();
    WINDOWPLACEMENT wp;
    CPoint at(0, 0);
    if (tvui::ReadProfilePlacement(QStringView(kPlacementKey), wp))
        at = CPoint(wp.rcNormalPosition.left, wp.rcNormalPosition.top);
    ckPlaceWindow(&at);
    return 1;
}

void CDlgOpMuSel::ckDestroyWindow() {
    if (!m_pFrame) return;
    // The members are cleared before the delete, so code that runs during the destruction finds no
    // window.
    CKMiniFrameWnd* frame = m_pFrame;
    m_pFrame = nullptr;
    m_pDlg = nullptr;
    m_pOpe = nullptr;
    delete frame;
}

void CDlgOpMuSel::ckFitFrame() {
    CMSelButton* button = ckGetButton();
    QWidget* spin = m_pDlg ? m_pDlg->GetDlgItem(CDlgOpMuSelWnd::IDC_SPIN) : nullptr;
    if (!m_pFrame || !button || !spin) return;
    // Up to six candidates the frame cuts the up-down arrows off.
    const int h = button->m_nCount > CMSelButton::kCells ? m_rcDlg.Height() : spin->y() - 1;
    if (m_pFrame->height() != h) m_pFrame->resize(m_rcDlg.Width(), h);
}

void CDlgOpMuSel::ckPlaceWindow(const CPoint* at) {
    if (!m_pFrame) return;
    QRect& all = screensUnion();
    for (QScreen* s : QGuiApplication::screens())
        all = all.isNull() ? s->geometry() : all.united(s->geometry());
    QPoint p;
    // A place noted by ckOnPick comes before the caller's point and is used once; -1 in both means
    // none.
    if (m_nPosX != -1 || m_nPosY != -1) {
        p = QPoint(m_nPosX, m_nPosY);
        m_nPosX = m_nPosY = -1;
    } else if (at) {
        p = QPoint(at->x, at->y);
    } else {
        p = QCursor::pos() + QPoint(20, 20);
    }
    // p is the client corner; the whole window, decoration included, stays on the screens.
    const QRect client = m_pFrame->geometry(), outer = m_pFrame->frameGeometry();
    const int ml = client.x() - outer.x(), mt = client.y() - outer.y();
    const int w = outer.width(), h = outer.height();
    const int right = all.x() + all.width(), bottom = all.y() + all.height();
    // With a right edge of 1920, an outer width of 220 and a left border of 5, x = 1800 would end
    // at 2015, so it becomes 1705 and the outer edge meets 1920.
    if (p.x() - ml + w > right) p.setX(right - w + ml);
    if (p.y() - mt + h > bottom) p.setY(bottom - h - 20 + mt);
    // Places are the frame's client corner throughout (as stored): no drift by the window
    // manager's decoration.
    m_pFrame->setGeometry(QRect(p, m_pFrame->size()));
}

void CDlgOpMuSel::ckUpdateFromOpe(CKOperate* op) {
    CZilDoc* doc = CZilDoc::s_ckGetActiveDocument();
    if (!doc) return;
    // Leaves everything untouched, m_pOpe and a pending hide included.
    if (CKOperate* current = doc->ckGetOperate(); current && current->ckGetSelKind() < 0) return;
    CMSelButton* button = ckGetButton();
    if (op && button) {
        CZlBase* base = op->ckGetBase() ? op->ckGetBase() : doc->ckGetDBase();
        const int n = base ? base->ckGetSelNextCount() : 0;
        if (n != button->m_nCount && m_pFrame) {
            m_pFrame->setWindowTitle(ckTitle(n));
            // Must precede ckFitFrame, which chooses the height by this count.
            button->m_nCount = n;
            if (n > 0) ckFitFrame();
        }
        button->m_nCount = n;
        const int at = base ? base->ckGetSelNextAt() : 0;
        button->m_nCur = at < 0 ? 0 : at;
        // Pages start at multiples of five though six cells show, so neighbouring pages share a
        // cell. Index 8 with the row at 0 moves it to 5, showing indices 5 to 10.
        if (button->m_nCur < button->m_nFirst || button->m_nCur > button->m_nFirst + CMSelButton::kCells - 1)
            button->m_nFirst = button->m_nCur / 5 * 5;
    }
    // A plain pointer, used later by ckIdleCheck and ckOnPick, so it must be replaced or cleared
    // before the operation is destroyed.
    m_pOpe = op;
    if (!m_pDlg) return;
    // Cancels a hide still waiting from an earlier call without an operation; if a new one comes
    // within the 100 ms, the window need not disappear in between.
    m_pDlg->KillTimer(CDlgOpMuSelWnd::kHideTimer);
    if (!op) {
        ckShow(0, 1);
    } else if (button && button->m_nCount > 1) {
        if (m_pFrame->isVisible())
            button->update();
        else
            ckShow(1, 0);
    } else {
        ckShow(0, 0);
    }
}

void CDlgOpMuSel::ckShow(BOOL show, BOOL delayed) {
    // In mode 2 a request to show becomes a hide, with all its resetting.
    if (_CKMVar::sm_nMSelDpMode == 2) show = 0;
    if (!m_pFrame || !m_pDlg) {
        if (!show) m_pOpe = nullptr;
        return;
    }
    // A delayed call ends in a hide whatever show says, since the timer calls ckShow(0, 0).
    if (delayed) {
        m_pDlg->SetTimer(CDlgOpMuSelWnd::kHideTimer, 100);
        return;
    }
    if (show) {
        m_pFrame->show();
        // Placed again at its own corner, because Qt can know the size of the decoration only once
        // the window is shown. This is also where a place noted by ckOnPick takes effect.
        const QPoint corner = m_pFrame->geometry().topLeft();
        const CPoint at(corner.x(), corner.y());
        ckPlaceWindow(&at);
        return;
    }
    m_pFrame->hide();
    m_pOpe = nullptr;
    // With the count at 0, the next update that brings candidates sees a change and sets title and
    // height anew. The scroll zones are off as well.
    if (CMSelButton* b = ckGetButton()) b->m_nCount = b->m_nCur = b->m_nFirst = 0;
}

void CDlgOpMuSel::ckOnPick(int index) {
    // A null m_pOpe also gives null here, so a pick without an operation does nothing.
    auto* op = dynamic_cast<CKOpSelK*>(m_pOpe);
    if (!op || !m_pFrame) return;
    // Noted before the operation is called, so that a placement made during that call already uses
    // it.
    m_nPosX = m_pFrame->geometry().x();
    m_nPosY = m_pFrame->geometry().y();
    op->ckOnSelectNext(index);
}
