#pragma once
// Device contexts that draw with a QPainter, without antialiasing: on an image (views,
// off-screen rendering, XOR and NOT-XOR rubber bands) or on any other paint device, such as
// a printer or a PDF writer.

#include "db/draw/dc.h"

#include <QPainter>
#include <memory>

class QPaintDevice;

// A device context painting on a paint device. Raster operations other than copying work
// only on images (the painter's raster operations).
class CPainterDC : public CDC {
public:
    // Paints on the device, which must outlive this object; info gives the facts the device
    // itself cannot tell (printing, technology).
    CPainterDC(QPaintDevice* device, const CDeviceInfo& info);
    ~CPainterDC() override;

    // The facts of a paint device: its size in pixels and millimetres and its depth.
    static CDeviceInfo deviceInfoOf(const QPaintDevice* device, bool printing, int technology);
    // The painter (valid while this object lives).
    QPainter& painter() { return m_painter; }

protected:
    void doLine(const CPoint& a, const CPoint& b) override;
    void doPolyline(const POINT* pts, int n) override;
    void doPolyPolygon(const POINT* pts, const INT* counts, int nPolys) override;
    void doEllipse(const CRect& box) override;
    void doRectangle(const CRect& box) override;
    void doArc(const CRect& box, const CPoint& start, const CPoint& end) override;
    void stateChanged() override { m_bDirty = true; }

private:
    // Hands the current pen, brush, raster operation and fill mode to the painter.
    void applyState();
    // Whether the box of two points lies wholly beside the device (nothing to paint).
    bool offDevice(LONG x0, LONG y0, LONG x1, LONG y1) const;
    // Draws a segment whose ends lie beyond the painter's coordinate range, cut to it.
    void drawFarLine(const CPoint& a, const CPoint& b);

    QPainter m_painter;
    bool m_bDirty = true;
};

// A device context on an image (the back buffer of a view or an off-screen bitmap).
class CImageDC : public CPainterDC {
public:
    // Paints on the image, which must outlive this object; a screen device.
    explicit CImageDC(QImage* image);
};
