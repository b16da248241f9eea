#include "db/draw/painter_dc.h"

#include "db/geom/line_cross.h"

#include <QPaintDevice>
#include <algorithm>
#include <QPainterPath>
#include <QPolygon>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Coordinates the painter takes without cutting them itself.
constexpr double kCoordLimit = double(1 << 23) - 1;

QColor toQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

bool isFar(const POINT& p) { return std::abs(double(p.x)) > kCoordLimit || std::abs(double(p.y)) > kCoordLimit; }

// Composition mode and forced colour (-1: the object's own) of a raster operation.
QPainter::CompositionMode compositionOf(int rop, int& forced) {
    forced = -1;
    switch (rop) {
    case R2_BLACK: forced = 0x000000; return QPainter::CompositionMode_SourceOver;
    case R2_WHITE: forced = 0xFFFFFF; return QPainter::CompositionMode_SourceOver;
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// Cuts the segment a-b to the square of the painter's coordinate range (Liang-Barsky);
// false when nothing of it lies inside.
bool cutToLimit(double& ax, double& ay, double& bx, double& by) {
    const tagDVT2D a{ax, ay}, b{bx, by};
    double t0 = 0.0, t1 = 1.0;
    if (!_kClipSegParam(a, b, -kCoordLimit, -kCoordLimit, kCoordLimit, kCoordLimit, t0, t1)) return false;
    const double dx = b.x - a.x, dy = b.y - a.y;
    ax = a.x + t0 * dx;
    ay = a.y + t0 * dy;
    bx = a.x + t1 * dx;
    by = a.y + t1 * dy;
    return true;
}

// The painter's box of a device box whose right and bottom edges are exclusive.
QRect paintBox(const CRect& box) {
    return QRect(box.left, box.top, std::max(0, box.Width() - 1), std::max(0, box.Height() - 1));
}

} // namespace

CPainterDC::CPainterDC(QPaintDevice* device, const CDeviceInfo& info) : CDC(info) {
    m_painter.begin(device);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
}

CPainterDC::~CPainterDC() {
    if (m_painter.isActive()) m_painter.end();
}

CDeviceInfo CPainterDC::deviceInfoOf(const QPaintDevice* device, bool printing, int technology) {
    CDeviceInfo info;
    info.horzRes = device->width();
    info.vertRes = device->height();
    info.horzSizeMM = device->widthMM();
    info.vertSizeMM = device->heightMM();
    info.bitsPixel = device->depth();
    info.technology = technology;
    info.printing = printing;
    return info;
}

void CPainterDC::applyState() {
    m_bDirty = false;
    int forced = -1;
    const QPainter::CompositionMode mode = compositionOf(GetROP2(), forced);
    if (m_painter.compositionMode() != mode) m_painter.setCompositionMode(mode);

    const CPen& p = currentPen();
    if (p.style() == PS_NULL) {
        m_painter.setPen(Qt::NoPen);
    } else {
        QPen pen(toQColor(forced >= 0 ? COLORREF(forced) : p.color()));
        if (p.width() <= 1) {
            // One-pixel lines leave out their last pixel, as device lines do.
            pen.setWidth(0);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
        } else {
            pen.setWidth(p.width());
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
        }
        switch (p.style()) {
        case PS_DASH: pen.setDashPattern({18, 6}); break;
        case PS_DOT: pen.setDashPattern({3, 3}); break;
        case PS_DASHDOT: pen.setDashPattern({9, 6, 3, 6}); break;
        case PS_DASHDOTDOT: pen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
        default: break;
        }
        m_painter.setPen(pen);
    }
    const CBrush& b = currentBrush();
    if (b.style() == BS_SOLID) m_painter.setBrush(QBrush(toQColor(forced >= 0 ? COLORREF(forced) : b.color())));
    else m_painter.setBrush(Qt::NoBrush);
}

void CPainterDC::drawFarLine(const CPoint& a, const CPoint& b) {
    double ax = a.x, ay = a.y, bx = b.x, by = b.y;
    if (!cutToLimit(ax, ay, bx, by)) return;
    m_painter.drawLine(QPointF(std::round(ax), std::round(ay)), QPointF(std::round(bx), std::round(by)));
}

bool CPainterDC::offDevice(LONG x0, LONG y0, LONG x1, LONG y1) const {
    // A margin of the pen's width: thick lines reach beyond their centre line.
    const LONG m = std::max(currentPen().width(), 1) + 1;
    return (x0 < -m && x1 < -m) || (y0 < -m && y1 < -m) || (x0 > m_info.horzRes + m && x1 > m_info.horzRes + m) ||
           (y0 > m_info.vertRes + m && y1 > m_info.vertRes + m);
}

void CPainterDC::doLine(const CPoint& a, const CPoint& b) {
    if (offDevice(a.x, a.y, b.x, b.y)) return;
    if (m_bDirty) applyState();
    if (isFar(a) || isFar(b)) drawFarLine(a, b);
    else m_painter.drawLine(a.x, a.y, b.x, b.y);
}

void CPainterDC::doPolyline(const POINT* pts, int n) {
    LONG x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    bool far = false;
    for (int i = 0; i < n; ++i) {
        x0 = std::min(x0, pts[i].x);
        x1 = std::max(x1, pts[i].x);
        y0 = std::min(y0, pts[i].y);
        y1 = std::max(y1, pts[i].y);
        far = far || isFar(pts[i]);
    }
    if (offDevice(x0, y0, x1, y1)) return;
    if (m_bDirty) applyState();
    if (far) {
        for (int i = 1; i < n; ++i) drawFarLine(pts[i - 1], pts[i]);
        return;
    }
    // POINT is two 32-bit integers, as QPoint is.
    static_assert(sizeof(POINT) == sizeof(QPoint));
    QPolygon poly(n);
    for (int i = 0; i < n; ++i) poly[i] = QPoint(pts[i].x, pts[i].y);
    m_painter.drawPolyline(poly);
}

void CPainterDC::doPolyPolygon(const POINT* pts, const INT* counts, int nPolys) {
    if (m_bDirty) applyState();
    const Qt::FillRule rule = GetPolyFillMode() == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    if (nPolys == 1) {
        QPolygon poly(counts[0]);
        for (int i = 0; i < counts[0]; ++i) poly[i] = QPoint(pts[i].x, pts[i].y);
        m_painter.drawPolygon(poly, rule);
        return;
    }
    QPainterPath path;
    path.setFillRule(rule);
    int k = 0;
    for (int j = 0; j < nPolys; ++j) {
        QPolygon poly(counts[j] + 1);
        for (int i = 0; i < counts[j]; ++i) poly[i] = QPoint(pts[k + i].x, pts[k + i].y);
        poly[counts[j]] = poly[0];
        path.addPolygon(poly);
        k += counts[j];
    }
    m_painter.drawPath(path);
}

void CPainterDC::doEllipse(const CRect& box) {
    if (m_bDirty) applyState();
    m_painter.drawEllipse(paintBox(box));
}

void CPainterDC::doRectangle(const CRect& box) {
    if (m_bDirty) applyState();
    m_painter.drawRect(paintBox(box));
}

void CPainterDC::doArc(const CRect& box, const CPoint& start, const CPoint& end) {
    if (m_bDirty) applyState();
    const double cx = (box.left + box.right) / 2.0;
    const double cy = (box.top + box.bottom) / 2.0;
    const double a0 = std::atan2(-(start.y - cy), start.x - cx) * 180.0 / std::numbers::pi;
    const double a1 = std::atan2(-(end.y - cy), end.x - cx) * 180.0 / std::numbers::pi;
    double span = a1 - a0;
    while (span <= 0) span += 360.0;
    if (span > 360.0) span -= 360.0;
    m_painter.drawArc(paintBox(box), int(std::lround(a0 * 16)), int(std::lround(span * 16)));
}

CImageDC::CImageDC(QImage* image) : CPainterDC(image, deviceInfoOf(image, false, DT_RASDISPLAY)) {}
