#include "cmd/app/view.h"

#include "cmd/app/doc.h"
#include "cmd/app/main_frame.h"
#include "ui/kit/kit_wnd.h"

#include <QPainter>
#include <QWheelEvent>

COLORREF CZilView::sm_rgbBack = RGB(255, 255, 255);

CZilView::CZilView() : CKWnd(this) {
    ckSetWindow(this);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(16, 16);
}

CZilView::~CZilView() { ckSetWindow(nullptr); }

CZilDoc* CZilView::GetDocument() const { return dynamic_cast<CZilDoc*>(CZilViewBase::GetDocument()); }

void CZilView::OnZoomIn() { m_bZoomPoint = 0; }

void CZilView::OnZoomOut() { m_bZoomPoint = 0; }

void CZilView::ckSetZoomPoint(CPoint screenPoint, int use) {
    m_ptZoom = screenPoint;
    m_bZoomPoint = use;
}

void CZilView::OnHScroll(UINT code) { (void)code; }

void CZilView::OnVScroll(UINT code) { (void)code; }

CRect CZilView::ckGetClientRect() const { return CRect(0, 0, width(), height()); }

void CZilView::ckInvalidateRect(const CRect* rect, int erase) {
    (void)erase;
    if (rect) update(QRect(rect->left, rect->top, rect->Width(), rect->Height()));
    else update();
}

void CZilView::ckEnableWindow(int enable) { setEnabled(enable != 0); }

void CZilView::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter p(this);
    p.fillRect(rect(), QColor(GetRValue(sm_rgbBack), GetGValue(sm_rgbBack), GetBValue(sm_rgbBack)));
}

void CZilView::wheelEvent(QWheelEvent* event) {
    auto* frame = dynamic_cast<CMainFrame*>(window());
    if (!frame) {
        QWidget::wheelEvent(event);
        return;
    }
    UINT flags = 0;
    const Qt::MouseButtons b = event->buttons();
    if (b & Qt::LeftButton) flags |= MK_LBUTTON;
    if (b & Qt::RightButton) flags |= MK_RBUTTON;
    if (b & Qt::MiddleButton) flags |= MK_MBUTTON;
    const Qt::KeyboardModifiers m = event->modifiers();
    if (m & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (m & Qt::ControlModifier) flags |= MK_CONTROL;
    // With Alt some platforms report the wheel as horizontal.
    const QPoint delta = event->angleDelta();
    const int distance = delta.y() != 0 ? delta.y() : delta.x();
    frame->OnMouseWheel(flags, distance, event->globalPosition().toPoint(), (m & Qt::AltModifier) ? TRUE : FALSE);
    event->accept();
}
