#pragma once
// The drawing target of raster images over a device context: monochrome rows as one-pixel
// segments through the context's pen, colour bitmaps stretched by nearest pixel on painter
// devices, both clipped to the image's outline polygon (odd-even rule).

#include "db/draw/kdc_export_image.h"
#include "image/qn_draw_target.h"

#include <QPolygon>

class CDC;
class CqnImage;

class CKImageTarget : public CqnDrawTarget {
public:
    explicit CKImageTarget(CDC* dc) : m_pDC(dc) {}
    void segment(int x0, int y0, int x1, int y1, uint32_t colour) override;
    // Only devices that paint with a painter take bitmaps; others (recorders) get nothing.
    void stretchImage(int x, int y, int w, int h, const QImage& image) override;
    void setClipPolygon(const QPoint* points, int n) override;
    QRect clipBox() const override;

private:
    CDC* m_pDC;
    QPolygon m_clip;
};

// What the export needs of an image of the image library, with the entity's angle and
// magnification. Save writes a PNG (the PDF writer reads it) through the atomic writer: the
// picture as it is turned, or from its unrotated copy when turned is 0, grey when asked.
class CKExportQnImage : public CKExportImage {
public:
    CKExportQnImage(CqnImage* image, double angle, double magnification)
        : m_pImage(image), m_dAngle(angle), m_dMag(magnification) {}
    int GetType() const override;
    int GetWidth() const override;
    int GetHeight() const override;
    int GetOvpCoods(std::vector<int>& runs, int row, double sx, double sy, int which) override;
    int Save(const QString& path, int turned, int grey) override;
    double GetLogWidth() const override;
    double GetLogHeight() const override;
    double GetAngle() const override { return m_dAngle; }
    double GetMagnification() const override { return m_dMag; }

private:
    CqnImage* m_pImage;
    double m_dAngle;
    double m_dMag;
};
