#include "db/draw/painter_dc.h"

#include "db/draw/sel_prints.h"
#include "db/geom/line_cross.h"
#include "db/text/face_metrics.h"
#include "db/text/text_measure.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <QFontMetrics>
#include <QImage>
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

// Dash and gap lengths of the pen styles in pixels, dash first; empty for solid pens.
QList<qreal> dashRuns(int style) {
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// The same pattern one entry a pixel (true: painted).
std::vector<bool> pixelPattern(const QList<qreal>& runs) {
    std::vector<bool> out;
    for (qsizetype i = 0; i < runs.size(); ++i) out.insert(out.end(), size_t(runs[i]), i % 2 == 0);
    return out;
}

// Pixels are kept inside the inclusive box x0..x1, y0..y1.
struct PixelBox {
    int x0, y0, x1, y1;
};

// The part of the box left..right, top..bottom (inclusive) on a device of w x h pixels.
PixelBox deviceBox(int left, int top, int right, int bottom, int w, int h) {
    return {std::max(0, left), std::max(0, top), std::min(w - 1, right), std::min(h - 1, bottom)};
}

// Calls put(x, y, i) for the pixels of the line from a to b inside the box, i counting the
// pixels from a (a's own pixel is 0); b's own pixel is left out. At each step along the longer
// axis the pixel nearest the line is taken, ties broken the same way whichever end the line
// starts from, so a line and its reverse share every pixel but their ends; which pixels a line
// has does not depend on the box. The work is bounded by the box, however long the line.
template <class Put> int64_t linePixels(const POINT& a, const POINT& b, const PixelBox& box, Put&& put) {
    const int64_t dx = int64_t(b.x) - a.x;
    const int64_t dy = int64_t(b.y) - a.y;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int64_t n = xMajor ? std::abs(dx) : std::abs(dy);
    if (n == 0) return 0;
    if (std::max(a.x, b.x) < box.x0 || std::min(a.x, b.x) > box.x1 || std::max(a.y, b.y) < box.y0 ||
        std::min(a.y, b.y) > box.y1)
        return n;
    // Major coordinate u, minor v, walked from the end lo with the smaller u: step k is at
    // u0 + k, v0 + floor((2 k dv + n) / 2n).
    const bool fromA = (xMajor ? dx : dy) > 0;
    const POINT& lo = fromA ? a : b;
    const POINT& hi = fromA ? b : a;
    const int64_t u0 = xMajor ? lo.x : lo.y;
    const int64_t v0 = xMajor ? lo.y : lo.x;
    const int64_t dv = (xMajor ? hi.y : hi.x) - v0;
    const int64_t uMin = xMajor ? box.x0 : box.y0, uMax = xMajor ? box.x1 : box.y1;
    const int64_t vMin = xMajor ? box.y0 : box.x0, vMax = xMajor ? box.y1 : box.x1;
    // a's step is painted, b's is not.
    const int64_t k0 = std::max<int64_t>(fromA ? 0 : 1, uMin - u0);
    const int64_t k1 = std::min<int64_t>(fromA ? n - 1 : n, uMax - u0);
    if (k0 > k1) return n;
    const int64_t den = 2 * n;
    int64_t q, r;
    if (k0 == 0) {
        // The usual starts (the segment begins inside the box) need no division.
        q = 0;
        r = n;
    } else if (k0 == 1) {
        // |dv| <= n: the quotient is -1, 0 or 1.
        q = 0;
        r = 2 * dv + n;
        if (r >= den) {
            r -= den;
            q = 1;
        }
    } else if (std::abs(k0) < (int64_t(1) << 30) && std::abs(dv) < (int64_t(1) << 30) && n < (int64_t(1) << 40)) {
        // The usual case: no wider arithmetic needed.
        const int64_t num = 2 * k0 * dv + n;
        q = num / den;
        r = num % den;
    } else {
        const __int128 num = __int128(2) * k0 * dv + n;
        q = int64_t(num / den);
        r = int64_t(num % den);
    }
    if (r < 0) {
        r += den;
        --q;
    }
    for (int64_t k = k0; k <= k1; ++k) {
        const int64_t v = v0 + q;
        if (v >= vMin && v <= vMax) {
            const int64_t u = u0 + k;
            const int64_t i = fromA ? k : n - k;
            if (xMajor) put(int(u), int(v), i);
            else put(int(v), int(u), i);
        }
        r += 2 * dv;
        if (r >= den) {
            r -= den;
            ++q;
        } else if (r < 0) {
            r += den;
            --q;
        }
    }
    return n;
}

// The outline of the ellipse in the box (right and bottom exclusive) inside [0, w) x [0, h),
// each pixel once, sorted by row then column: in every column the pixels nearest the curve
// above and below the centre, in every row those left and right of it (ties towards the
// centre). The outline touches all four sides of the box.
std::vector<QPoint> ellipseRing(const CRect& box, int w, int h) {
    std::vector<QPoint> out;
    const double a = (double(box.right) - box.left - 1) / 2;
    const double b = (double(box.bottom) - box.top - 1) / 2;
    if (a < 0 || b < 0) return out;
    const double cx = box.left + a;
    const double cy = box.top + b;
    const auto half = [](double r, double d) { return r > 0 ? r * std::sqrt(std::max(0.0, 1 - (d / r) * (d / r))) : 0.0; };
    const auto put = [&](double x, double y) {
        if (x >= 0 && x < w && y >= 0 && y < h) out.emplace_back(int(x), int(y));
    };
    const double x0 = std::max<double>(box.left, 0), x1 = std::min<double>(double(box.right) - 1, w - 1);
    for (double x = x0; x <= x1; ++x) {
        const double d = half(b, a > 0 ? (x - cx) * b / a : 0);
        put(x, std::floor(cy - d + 0.5));
        put(x, std::ceil(cy + d - 0.5));
    }
    const double y0 = std::max<double>(box.top, 0), y1 = std::min<double>(double(box.bottom) - 1, h - 1);
    for (double y = y0; y <= y1; ++y) {
        const double d = half(a, b > 0 ? (y - cy) * a / b : 0);
        put(std::floor(cx - d + 0.5), y);
        put(std::ceil(cx + d - 0.5), y);
    }
    std::sort(out.begin(), out.end(), [](const QPoint& p, const QPoint& q) {
        return p.y() != q.y() ? p.y() < q.y() : p.x() < q.x();
    });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Angle of a device point about a centre, counter-clockwise as seen (the y axis points down).
double seenAngle(double x, double y, double cx, double cy) { return std::atan2(cy - y, x - cx); }

// The counter-clockwise turn from angle a0 to a1, in [0, 2 pi).
double turn(double a0, double a1) {
    double t = std::fmod(a1 - a0, 2 * std::numbers::pi);
    if (t < 0) t += 2 * std::numbers::pi;
    return t;
}

} // namespace

// Where the pixels of the pen go straight into the buffer of the painter's image, painting what
// the painter would with the pen (a 32-bit image, an opaque pen over it, no transform, a clip of
// one rectangle at most); ok is false otherwise.
void CPainterDC::DirectTarget::setUp(QPainter& painter, const QPen& pen) {
    checked = true;
    ok = false;
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image) return;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return;
    const QPainter::CompositionMode mode = painter.compositionMode();
    if (mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source) return;
    const QColor color = pen.color();
    if (color.alpha() != 255 || pen.brush().style() != Qt::SolidPattern || painter.opacity() != 1.0 ||
        image->devicePixelRatio() != 1.0 || !painter.combinedTransform().isIdentity() ||
        !painter.deviceTransform().isIdentity())
        return;
    QRect area = image->rect();
    if (painter.hasClipping()) {
        const QRegion clip = painter.clipRegion();
        if (clip.rectCount() > 1) return;
        area &= clip.boundingRect();
    }
    // The buffer the painter paints into (a non-const access could detach it from the painter).
    bits = const_cast<uchar*>(image->constBits());
    stride = image->bytesPerLine();
    rgb = color.rgba();
    left = area.left();
    right = area.right();
    top = area.top();
    bottom = area.bottom();
    ok = true;
}

namespace {

} // namespace

CPainterDC::CPainterDC(QPaintDevice* device, const CDeviceInfo& info) : CDC(info) {
    m_bImage = device && device->devType() == QInternal::Image;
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
    m_direct.checked = false;
    int forced = -1;
    const QPainter::CompositionMode mode = compositionOf(GetROP2(), forced);
    if (m_painter.compositionMode() != mode) m_painter.setCompositionMode(mode);

    const CPen& p = currentPen();
    m_style.clear();
    if (p.style() == PS_NULL) {
        m_shapePen = QPen(Qt::NoPen);
        m_pixelPen = m_shapePen;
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
        // Single pixels take the pattern from m_style; the painter's own outlines from the pen.
        m_pixelPen = pen;
        const QList<qreal> runs = dashRuns(p.style());
        m_style = pixelPattern(runs);
        if (!runs.isEmpty()) pen.setDashPattern(runs);
        m_shapePen = pen;
    }
    m_painter.setPen(m_shapePen);
    m_bPixelPenSet = false;
    const CBrush& b = currentBrush();
    if (b.style() == BS_SOLID) {
        m_painter.setBrush(QBrush(toQColor(forced >= 0 ? COLORREF(forced) : b.color())));
    } else if (b.style() == BS_HATCHED) {
        static constexpr Qt::BrushStyle kHatch[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                    Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        const int h = b.hatch() >= 0 && b.hatch() <= HS_DIAGCROSS ? b.hatch() : HS_BDIAGONAL;
        m_painter.setBrush(QBrush(toQColor(forced >= 0 ? COLORREF(forced) : b.color()), kHatch[h]));
    } else {
        m_painter.setBrush(Qt::NoBrush);
    }
}

void CPainterDC::useShapePen() {
    if (!m_bPixelPenSet) return;
    m_painter.setPen(m_shapePen);
    m_bPixelPenSet = false;
}

bool CPainterDC::pixelPen() const {
    return m_bImage && currentPen().style() != PS_NULL && currentPen().width() <= 1;
}

bool CPainterDC::directReady() {
    if (!m_bImage) return false;
    // Set up once for the painter's state: it changes with the pen (applyState) and through
    // painter() only.
    if (!m_direct.checked) m_direct.setUp(m_painter, m_pixelPen);
    return m_direct.ok;
}

int64_t CPainterDC::addLinePixels(const POINT& a, const POINT& b, int64_t phase) {
    const int64_t period = int64_t(m_style.size());
    const PixelBox device{0, 0, m_info.horzRes - 1, m_info.vertRes - 1};
    int64_t n;
    if (directReady() && m_rec) {
        // Recording: the whole footprint on the device, the pixels inside the target set.
        const DirectTarget& d = m_direct;
        n = linePixels(a, b, device, [&](int x, int y, int64_t i) {
            if (period != 0 && !m_style[size_t((phase + i) % period)]) return;
            m_rec->pixel(x, y);
            if (d.covers(x, y)) d.put(x, y);
        });
    } else if (directReady()) {
        // The box of the direct target: no pixel outside it is visited.
        const DirectTarget& d = m_direct;
        const PixelBox box = deviceBox(d.left, d.top, d.right, d.bottom, m_info.horzRes, m_info.vertRes);
        if (period == 0) {
            n = linePixels(a, b, box, [&d](int x, int y, int64_t) { d.put(x, y); });
        } else {
            n = linePixels(a, b, box, [&](int x, int y, int64_t i) {
                if (m_style[size_t((phase + i) % period)]) d.put(x, y);
            });
        }
    } else {
        n = linePixels(a, b, device, [&](int x, int y, int64_t i) {
            if (period == 0 || m_style[size_t((phase + i) % period)]) m_pixels.emplace_back(x, y);
        });
    }
    return period ? (phase + n) % period : 0;
}

void CPainterDC::flushPixels() {
    if (m_pixels.empty()) return;
    if (directReady()) {
        for (const QPoint& p : m_pixels) {
            if (m_rec) m_rec->pixel(p.x(), p.y());
            if (m_direct.covers(p.x(), p.y())) m_direct.put(p.x(), p.y());
        }
        m_pixels.clear();
        return;
    }
    noteOther();
    if (!m_bPixelPenSet) {
        m_painter.setPen(m_pixelPen);
        m_bPixelPenSet = true;
    }
    m_painter.drawPoints(m_pixels.data(), int(m_pixels.size()));
    m_pixels.clear();
}

void CPainterDC::pixelEllipse(const CRect& box, bool fill, bool arc, const CPoint& start, const CPoint& end) {
    const int w = m_info.horzRes, h = m_info.vertRes;
    const std::vector<QPoint> ring = ellipseRing(box, w, h);
    const double cx = (double(box.left) + box.right - 1) / 2;
    const double cy = (double(box.top) + box.bottom - 1) / 2;
    if (fill && currentBrush().style() == BS_SOLID) {
        // The pixels whose centres lie inside the curve, less the outline.
        const double a = (double(box.right) - box.left - 1) / 2;
        const double b = (double(box.bottom) - box.top - 1) / 2;
        const QBrush brush = m_painter.brush();
        const int y0 = std::max(box.top, 0), y1 = std::min(box.bottom - 1, h - 1);
        const auto less = [](const QPoint& p, const QPoint& q) {
            return p.y() != q.y() ? p.y() < q.y() : p.x() < q.x();
        };
        for (int y = y0; y <= y1 && a > 0 && b > 0; ++y) {
            const double t = (y - cy) / b;
            if (std::abs(t) >= 1) continue;
            const double d = a * std::sqrt(1 - t * t);
            const double fs = std::max(std::floor(cx - d) + 1, 0.0);
            const double fe = std::min(std::ceil(cx + d) - 1, double(w - 1));
            if (fs > fe) continue;
            int xs = int(fs), xe = int(fe);
            // The outline's own pixels at both ends of the row are left to the pen.
            auto lo = std::lower_bound(ring.begin(), ring.end(), QPoint(xs, y), less);
            for (; lo != ring.end() && lo->y() == y && lo->x() == xs; ++lo) ++xs;
            auto hi = std::upper_bound(ring.begin(), ring.end(), QPoint(xe, y), less);
            for (; hi != ring.begin() && (hi - 1)->y() == y && (hi - 1)->x() == xe; --hi) --xe;
            if (xs <= xe) m_painter.fillRect(QRect(xs, y, xe - xs + 1, 1), brush);
        }
        noteOther();
    }
    // The part of the outline between the rays, counter-clockwise; all of it when they coincide.
    if (!arc && m_style.empty()) {
        // The whole outline in any order.
        m_pixels.insert(m_pixels.end(), ring.begin(), ring.end());
        flushPixels();
        return;
    }
    const double a0 = seenAngle(start.x, start.y, cx, cy);
    const double span = arc ? turn(a0, seenAngle(end.x, end.y, cx, cy)) : 0;
    std::vector<std::pair<double, QPoint>> part;
    part.reserve(ring.size());
    for (const QPoint& p : ring) {
        const double t = turn(a0, seenAngle(p.x(), p.y(), cx, cy));
        if (span == 0 || t <= span) part.emplace_back(t, p);
    }
    // A styled pen counts its pattern along the curve from the start ray.
    if (!m_style.empty())
        std::sort(part.begin(), part.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
    for (size_t i = 0; i < part.size(); ++i)
        if (m_style.empty() || m_style[i % m_style.size()]) m_pixels.push_back(part[i].second);
    flushPixels();
}

void CPainterDC::noteOther() {
    if (m_rec) m_rec->other();
}

void CPainterDC::drawFarLine(const CPoint& a, const CPoint& b) {
    noteOther();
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
    if (pixelPen()) {
        addLinePixels(a, b, 0);
        flushPixels();
    } else {
        useShapePen();
        noteOther();
        if (isFar(a) || isFar(b)) drawFarLine(a, b);
        else m_painter.drawLine(a.x, a.y, b.x, b.y);
    }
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
    if (pixelPen()) {
        // Every segment paints its first pixel, so each corner is painted once; the pen's
        // pattern runs on across the corners.
        if (m_style.empty() && directReady() && m_rec) {
            const DirectTarget& d = m_direct;
            const PixelBox device{0, 0, m_info.horzRes - 1, m_info.vertRes - 1};
            for (int i = 1; i < n; ++i)
                linePixels(pts[i - 1], pts[i], device, [&](int x, int y, int64_t) {
                    m_rec->pixel(x, y);
                    if (d.covers(x, y)) d.put(x, y);
                });
        } else if (m_style.empty() && directReady()) {
            // A solid pen straight into the image: the target's box is found once.
            const DirectTarget& d = m_direct;
            const PixelBox box = deviceBox(d.left, d.top, d.right, d.bottom, m_info.horzRes, m_info.vertRes);
            for (int i = 1; i < n; ++i) linePixels(pts[i - 1], pts[i], box, [&d](int x, int y, int64_t) { d.put(x, y); });
        } else {
            int64_t phase = 0;
            for (int i = 1; i < n; ++i) phase = addLinePixels(pts[i - 1], pts[i], phase);
        }
        flushPixels();
        return;
    }
    useShapePen();
    noteOther();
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
    useShapePen();
    noteOther();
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
    if (pixelPen()) {
        pixelEllipse(box, true, false, CPoint(), CPoint());
        return;
    }
    useShapePen();
    noteOther();
    m_painter.drawEllipse(paintBox(box));
}

void CPainterDC::doRectangle(const CRect& box) {
    if (m_bDirty) applyState();
    useShapePen();
    noteOther();
    m_painter.drawRect(paintBox(box));
}

void CPainterDC::doText(const CPoint& at, const QString& text, int escapement) {
    m_direct.checked = false;
    noteOther();
    if (isFar(at)) return;
    const CFont* f = currentFont();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Qt's fonts need a GUI application: a program without one (a converter writing a
        // preview) fills the outlines of the face files of fonts made from logical fonts.
        doTextOutlines(at, text, escapement);
        return;
    }
    const QFont font = f ? f->font() : QFont();
    const QFontMetrics fm(font, m_painter.device());
    const UINT align = GetTextAlign();
    const int y = (align & TA_BASELINE) == TA_BASELINE ? 0 : (align & TA_BOTTOM) ? -fm.descent() : fm.ascent();
    m_painter.save();
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.translate(at.x, at.y);
    if (escapement) m_painter.rotate(-escapement / 10.0);
    if (GetBkMode() == OPAQUE)
        m_painter.fillRect(QRect(0, y - fm.ascent(), fm.horizontalAdvance(text), fm.height()), toQColor(GetBkColor()));
    m_painter.setFont(font);
    m_painter.setPen(toQColor(GetTextColor()));
    m_painter.drawText(0, y, text);
    m_painter.restore();
}

void CPainterDC::doTextOutlines(const CPoint& at, const QString& text, int escapement) {
    m_direct.checked = false;
    int px = 0, stretch = 100;
    const CFaceMetrics* face = _kGetFontFace(currentFont(), &px, &stretch);
    if (!face) return;
    const UINT align = GetTextAlign();
    const int y = (align & TA_BASELINE) == TA_BASELINE ? 0
                  : (align & TA_BOTTOM)                ? face->ascentPx(px) - face->heightPx(px)
                                                       : face->ascentPx(px);
    const QPainterPath path = face->outlinePath(text, px, stretch);
    m_painter.save();
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.translate(at.x, at.y);
    if (escapement) m_painter.rotate(-escapement / 10.0);
    if (GetBkMode() == OPAQUE) {
        int advance = 0;
        for (const QChar c : text) advance += face->advancePx(c.unicode(), px, stretch);
        m_painter.fillRect(QRect(0, y - face->ascentPx(px), advance, face->heightPx(px)), toQColor(GetBkColor()));
    }
    m_painter.translate(0, y);
    m_painter.fillPath(path, toQColor(GetTextColor()));
    m_painter.restore();
}

void CPainterDC::doArc(const CRect& box, const CPoint& start, const CPoint& end) {
    if (m_bDirty) applyState();
    if (pixelPen()) {
        pixelEllipse(box, false, true, start, end);
        return;
    }
    useShapePen();
    noteOther();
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
