#pragma once
// What an image needs of a drawing surface: horizontal segments in a colour (monochrome
// images), a bitmap stretched by nearest pixel without smoothing (colour images) and a polygon
// clip (odd-even rule). The database's drawing surface and a painter on a Qt image implement it.

#include "image/qn_image_export.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>

class TVAN_IMAGE_EXPORT CqnDrawTarget {
public:
    virtual ~CqnDrawTarget();
    // A line from (x0, y0) to (x1, y1) without its last pixel, one pixel wide, in the colour
    // 0x00BBGGRR.
    virtual void segment(int x0, int y0, int x1, int y1, uint32_t colour) = 0;
    // The image stretched to the rectangle (x, y, w, h) by nearest pixel.
    virtual void stretchImage(int x, int y, int w, int h, const QImage& image) = 0;
    // Clips what follows to the polygon (odd-even rule); n = 0 removes the clip.
    virtual void setClipPolygon(const QPoint* points, int n) = 0;
    // The part of the surface that can be drawn on; rows outside it need not be drawn.
    virtual QRect clipBox() const = 0;
};

// Draws on a Qt image (any format QPainter paints on) at its own pixel coordinates.
class TVAN_IMAGE_EXPORT CqnImageTarget : public CqnDrawTarget {
public:
    explicit CqnImageTarget(QImage* image);
    void segment(int x0, int y0, int x1, int y1, uint32_t colour) override;
    void stretchImage(int x, int y, int w, int h, const QImage& image) override;
    void setClipPolygon(const QPoint* points, int n) override;
    QRect clipBox() const override;

private:
    QImage* m_image;
    QPolygon m_clip;
    bool m_bClip = false;
};
