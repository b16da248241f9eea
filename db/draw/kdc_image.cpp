// Raster images on a device context.

#include "db/draw/kdc_image.h"
#include "db/draw/dc.h"
#include "db/draw/painter_dc.h"
#include "image/qn_image.h"
#include "platform/atomic_file.h"

#include <QBuffer>
#include <memory>

#include <QPainterPath>

void CKImageTarget::segment(int x0, int y0, int x1, int y1, uint32_t colour) {
    // The pen lives on the stack, so the old pen goes back into the context before this one is
    // destroyed.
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
    // The outline narrows whatever clip the painter already has; save and restore keep that and
    // the render hint from reaching later drawing.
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
    // A CRect's right and bottom lie one past the last pixel while a QRect built from two points
    // includes both, hence the minus 1: 0 to 100 becomes 0 to 99.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

int CKExportQnImage::GetType() const { return m_pImage ? m_pImage->GetType() : 0; }
int CKExportQnImage::GetWidth() const { return m_pImage ? int(m_pImage->GetWidth()) : 0; }
int CKExportQnImage::GetHeight() const { return m_pImage ? int(m_pImage->GetHeight()) : 0; }
double CKExportQnImage::GetLogWidth() const { return m_pImage ? m_pImage->GetLogWidth() : 0.0; }
double CKExportQnImage::GetLogHeight() const { return m_pImage ? m_pImage->GetLogHeight() : 0.0; }

int CKExportQnImage::GetOvpCoods(std::vector<int>& runs, int row, double sx, double sy, int which) {
    return m_pImage ? m_pImage->GetOvpCoods(runs, row, sx, sy, which) : 0;
}

int CKExportQnImage::Save(const QString& path, int turned, int grey) {
    // Kinds other than kQnImgDIB are refused before the static cast, which relies on that type.
    if (!m_pImage || !m_pImage->IsValid() || m_pImage->GetType() != kQnImgDIB) return 0;
    std::unique_ptr<CqnImage> copy;
    auto* dib = static_cast<CqnImgDIB*>(m_pImage);
    // Rotation and greying change the bitmap in place, so they run on a duplicate and the entity's
    // image stays as it is; with neither needed the original is just read.
    if ((!turned && dib->GetAngle() != 0.0) || grey) {
        copy.reset(dib->Dup());
        if (!copy) return 0;
        dib = static_cast<CqnImgDIB*>(copy.get());
        if (!turned) dib->RotateZero();
        // Grey by the library's own weights.
        if (grey) dib->CnvGrayscale();
    }
    QImage picture = dib->toQImage();
    if (picture.isNull()) return 0;
    picture = picture.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    // Encoded in memory first, so a failed encoding returns before the file at path is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) return 0;
    return plat::writeFileAtomic(path, bytes) ? 1 : 0;
}
