#pragma once
// Device contexts that draw with a QPainter, without antialiasing: on an image (views,
// off-screen rendering, XOR and NOT-XOR rubber bands) or on any other paint device, such as
// a printer or a PDF writer.

#include "db/draw/dc.h"

#include <QPainter>
#include <QPen>
#include <QPoint>
#include <memory>
#include <vector>

class QPaintDevice;
namespace zldraw {
class SelPrints;
}

// A device context painting on a paint device. Raster operations other than copying work
// only on images (the painter's raster operations). On an image, one-pixel lines, ellipse
// outlines and arcs are set pixel by pixel as a display device sets them: a line paints its
// first pixel and leaves out its last whichever way it runs, and an arc paints the part of
// the outline that Ellipse paints for the same box.
class CPainterDC : public CDC {
public:
    // Paints on the device, which must outlive this object; info gives the facts the device
    // itself cannot tell (printing, technology).
    CPainterDC(QPaintDevice* device, const CDeviceInfo& info);
    ~CPainterDC() override;

    // The facts of a paint device: its size in pixels and millimetres and its depth.
    static CDeviceInfo deviceInfoOf(const QPaintDevice* device, bool printing, int technology);
    // The painter (valid while this object lives); its state may change through it.
    QPainter& painter() {
        m_direct.checked = false;
        ++m_painterAsks;
        noteOther();
        return m_painter;
    }
    // How many times painter() was called: drawing through it bypasses the primitives.
    int painterAsks() const { return m_painterAsks; }
    // Hands every pixel set pixel by pixel to rec (whole footprints on the device, also past
    // the clip) and tells it of anything drawn another way; null stops.
    void setSelPrints(zldraw::SelPrints* rec) { m_rec = rec; }

protected:
    void doLine(const CPoint& a, const CPoint& b) override;
    void doPolyline(const POINT* pts, int n) override;
    void doPolyPolygon(const POINT* pts, const INT* counts, int nPolys) override;
    void doEllipse(const CRect& box) override;
    void doRectangle(const CRect& box) override;
    void doArc(const CRect& box, const CPoint& start, const CPoint& end) override;
    void doText(const CPoint& at, const QString& text, int escapement) override;
    void stateChanged() override { m_bDirty = true; }

private:
    // Hands the current pen, brush, raster operation and fill mode to the painter.
    void applyState();
    // Gives the painter the pen of its own outlines back after single pixels.
    void useShapePen();
    // Whether the current pen is drawn pixel by pixel (a one-pixel pen on an image).
    bool pixelPen() const;
    // Adds the pixels of the line a-b (b's left out) to m_pixels, the pen's style counted
    // from phase; returns the phase after the line.
    int64_t addLinePixels(const POINT& a, const POINT& b, int64_t phase);
    // Paints m_pixels with the pen and empties it.
    void flushPixels();
    // Whether the pen's pixels go straight into the image's buffer (m_direct set up).
    bool directReady();
    // The outline of the ellipse of the box, or the part of it between the rays to start and
    // end (arc set), pixel by pixel, the interior filled with the brush when fill is set.
    void pixelEllipse(const CRect& box, bool fill, bool arc, const CPoint& start, const CPoint& end);
    // Whether the box of two points lies wholly beside the device (nothing to paint).
    bool offDevice(LONG x0, LONG y0, LONG x1, LONG y1) const;
    // Tells the recorder of a drawing that is not set pixel by pixel.
    void noteOther();
    // Text without Qt's font database: the outlines of the current font's face file.
    void doTextOutlines(const CPoint& at, const QString& text, int escapement);
    // Draws a segment whose ends lie beyond the painter's coordinate range, cut to it.
    void drawFarLine(const CPoint& a, const CPoint& b);

    QPainter m_painter;
    int m_painterAsks = 0;
    bool m_bDirty = true;
    bool m_bImage = false;        // the device is an image
    QPen m_shapePen;              // the pen of the painter's own outlines (dashes included)
    QPen m_pixelPen;              // the one-pixel pen of single pixels
    bool m_bPixelPenSet = false;  // the painter holds m_pixelPen
    std::vector<bool> m_style;    // the pen's dash pattern, one entry a pixel (empty: solid)
    std::vector<QPoint> m_pixels; // pixels waiting to be painted
    // The image buffer, its clip and the pen's colour for pixels set straight into it.
    struct DirectTarget {
        bool checked = false; // set up for the painter's current state
        bool ok = false;      // pixels may be set straight
        uchar* bits = nullptr;
        qsizetype stride = 0;
        int left = 0, right = -1, top = 0, bottom = -1;
        QRgb rgb = 0;
        void setUp(QPainter& painter, const QPen& pen);
        bool covers(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
        void put(int x, int y) const { reinterpret_cast<QRgb*>(bits + y * stride)[x] = rgb; }
    };
    DirectTarget m_direct;
    zldraw::SelPrints* m_rec = nullptr;
};

// A device context on an image (the back buffer of a view or an off-screen bitmap).
class CImageDC : public CPainterDC {
public:
    // Paints on the image, which must outlive this object; a screen device.
    explicit CImageDC(QImage* image);
};
