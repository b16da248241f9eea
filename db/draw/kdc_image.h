#pragma once
// The drawing target of raster images over a device context: monochrome rows as one-pixel
// segments through the context's pen, colour bitmaps stretched by nearest pixel on painter
// devices, both clipped to the image's outline polygon (odd-even rule).

#include "image/qn_draw_target.h"

#include <QPolygon>

class CDC;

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
