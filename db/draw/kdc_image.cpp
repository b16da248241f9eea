// Raster images on a device context.

#include "db/draw/kdc_image.h"
#include "db/draw/dc.h"
#include "db/draw/painter_dc.h"

#include <QPainterPath>

void CKImageTarget::segment(int x0, int y0, int x1, int y1, uint32_t colour) {
    CPen pen(PS_SOLID, 1, COLORREF(colour));
    CPen* old = m_pDC->SelectObject(&pen);
    m_pDC->MoveTo(x0, y0);
    m_pDC->LineTo(x1, y1);
    m_pDC->SelectObject(old);
}

void CKImageTarget::stretchImage(int x, int y, int w, int h, const QImage& image) {
    auto* painterDC = dynamic_cast<CPainterDC*>(m_pDC);
    if (!painterDC || w <= 0 || h <= 0 || image.isNull()) return;
    QPainter& p = painterDC->painter();
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!m_clip.isEmpty()) {
        QPainterPath path;
        path.addPolygon(m_clip);
        path.setFillRule(Qt::OddEvenFill);
        p.setClipPath(path, Qt::IntersectClip);
    }
    p.drawImage(QRect(x, y, w, h), image);
    p.restore();
}

void CKImageTarget::setClipPolygon(const QPoint* points, int n) {
    m_clip = n > 0 ? QPolygon(QList<QPoint>(points, points + n)) : QPolygon();
}

QRect CKImageTarget::clipBox() const {
    const CRect r = m_pDC->GetClipBox();
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}
