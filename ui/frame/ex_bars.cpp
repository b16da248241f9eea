#include "ui/frame/ex_bars.h"

#include "ui/kit/ctrl_id.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QShowEvent>

namespace {
BOOL g_customizeMode = FALSE;
} // namespace

namespace tvui {
BOOL IsCustomizeMode() { return g_customizeMode; }
void SetCustomizeMode(BOOL on) { g_customizeMode = on ? TRUE : FALSE; }
} // namespace tvui

CkExMFCMenuBar::CkExMFCMenuBar(QWidget* parent) : QMenuBar(parent), CKWnd(this) {
    tvui::SetDlgCtrlID(this, int(AFX_IDW_MENUBAR));
}

CkExMFCMenuBar::~CkExMFCMenuBar() = default;

BOOL CkExMFCMenuBar::IsLockedInCustomize() const { return tvui::IsCustomizeMode() && m_bDisableCustomize; }

void CkExMFCMenuBar::contextMenuEvent(QContextMenuEvent* event) {
    if (IsLockedInCustomize()) {
        event->accept();
        return;
    }
    QMenuBar::contextMenuEvent(event);
}

// Locked in customise mode, clicks get only the default processing of a plain widget: the
// buttons neither open nor move.
void CkExMFCMenuBar::mousePressEvent(QMouseEvent* event) {
    if (IsLockedInCustomize()) return QWidget::mousePressEvent(event);
    QMenuBar::mousePressEvent(event);
}

void CkExMFCMenuBar::mouseReleaseEvent(QMouseEvent* event) {
    if (IsLockedInCustomize()) return QWidget::mouseReleaseEvent(event);
    QMenuBar::mouseReleaseEvent(event);
}

void CkExMFCMenuBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (IsLockedInCustomize()) return QWidget::mouseDoubleClickEvent(event);
    QMenuBar::mouseDoubleClickEvent(event);
}

CkExToolTipCtrl::CkExToolTipCtrl(QWidget* parent)
    : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), CKWnd(this) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMargin(3);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
}

CkExToolTipCtrl::~CkExToolTipCtrl() = default;

void CkExToolTipCtrl::ShowTip(const QString& text, const QPoint& screenPos) {
    if (text.isEmpty()) {
        hide();
        return;
    }
    setText(text);
    adjustSize();
    move(screenPos);
    show();
}

void CkExToolTipCtrl::showEvent(QShowEvent* event) {
    m_bRaisedSinceShow = false;
    QLabel::showEvent(event);
}

// Whether another window covers the tip cannot be asked portably: the tip raises itself once
// after its first paint of each showing, which restacks it above windows opened since.
void CkExToolTipCtrl::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (m_bRaisedSinceShow) return;
    m_bRaisedSinceShow = true;
    ++m_nRaised;
    raise();
}
