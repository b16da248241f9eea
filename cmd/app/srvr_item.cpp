// The drawing's picture for other programs (cmd/app/srvr_item.h) and the SVG device it is
// written through.

#include "cmd/app/srvr_item.h"

#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "db/core/base.h"
#include "db/core/env.h"
#include "db/draw/kdc.h"
#include "db/draw/painter_dc.h"

#include <QBuffer>
#include <QColor>
#include <QMimeData>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Two padded hex digits a channel, red first: RGB(255, 128, 0) gives "#ff8000".
QString svgColour(COLORREF c) {
    return QStringLiteral("#%1%2%3")
        .arg(int(GetRValue(c)), 2, 16, QLatin1Char('0'))
        .arg(int(GetGValue(c)), 2, 16, QLatin1Char('0'))
        .arg(int(GetBValue(c)), 2, 16, QLatin1Char('0'));
}

// Used for attribute values as well as element text, hence the quote. Line breaks are dropped
// along with the other control characters.
QString svgEscape(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default:
            // Control characters are not allowed in XML text.
            if (c.unicode() >= 0x20 || c == QLatin1Char('\t')) out += c;
        }
    }
    return out;
}

// A device context writing SVG elements in device units: pens as strokes (a zero-width pen
// one unit of the screen whatever the scale), brushes as fills, texts in their font.
class CSrvrSvgDC : public CDC {
public:
    CSrvrSvgDC(int width, int height, double pixelsPerMM)
        : CDC(info(width, height, pixelsPerMM)), m_width(width), m_height(height) {}

    // Wraps the collected elements into a document. The viewBox is in device units while width and
    // height are in millimetres, so the reader does the scaling and the elements keep their device
    // coordinates.
    QByteArray finish(double widthMM, double heightMM) const {
        QByteArray out;
        QTextStream ts(&out);
        ts << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\""
           << QString::number(widthMM, 'f', 2) << "mm\" height=\"" << QString::number(heightMM, 'f', 2)
           << "mm\" viewBox=\"0 0 " << m_width << ' ' << m_height << "\">\n"
           << m_body << "</svg>\n";
        // The stream buffers its output; without the flush the array could be returned incomplete.
        ts.flush();
        return out;
    }

protected:
    void doLine(const CPoint& a, const CPoint& b) override {
        m_body += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"%5/>\n")
                      .arg(a.x)
                      .arg(a.y)
                      .arg(b.x)
                      .arg(b.y)
                      .arg(stroke() + QStringLiteral(" fill=\"none\""));
    }
    void doPolyline(const POINT* pts, int n) override {
        // A single point has no line to draw.
        if (n < 2) return;
        m_body += QStringLiteral("<polyline points=\"%1\"%2 fill=\"none\"/>\n").arg(points(pts, n), stroke());
    }
    void doPolyPolygon(const POINT* pts, const INT* counts, int nPolys) override {
        QString d;
        // The offset advances in the loop header, so a skipped polygon still moves it past its
        // points: with counts 1, 3, 4 the polygons start at 0, 1 and 4.
        for (int i = 0, at = 0; i < nPolys; at += counts[i], ++i) {
            if (counts[i] < 2) continue;
            // Coordinate pairs after the first one of an "M" are implicit line-to commands, and
            // "Z" closes the figure. All polygons go into one path so that the fill rule works
            // across them and holes stay open.
            d += QLatin1Char('M') + points(pts + at, counts[i]) + QLatin1Char('Z');
        }
        if (d.isEmpty()) return;
        m_body += QStringLiteral("<path d=\"%1\"%2%3 fill-rule=\"%4\"/>\n")
                      .arg(d, stroke(), fill(), GetPolyFillMode() == WINDING ? QStringLiteral("nonzero")
                                                                              : QStringLiteral("evenodd"));
    }
    void doEllipse(const CRect& box) override {
        m_body += QStringLiteral("<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\"%5%6/>\n")
                      .arg((box.left + box.right) / 2.0)
                      .arg((box.top + box.bottom) / 2.0)
                      .arg(std::abs(box.right - box.left) / 2.0)
                      .arg(std::abs(box.bottom - box.top) / 2.0)
                      .arg(stroke(), fill());
    }
    void doRectangle(const CRect& box) override {
        m_body += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"%5%6/>\n")
                      .arg(std::min(box.left, box.right))
                      .arg(std::min(box.top, box.bottom))
                      .arg(std::abs(box.right - box.left))
                      .arg(std::abs(box.bottom - box.top))
                      .arg(stroke(), fill());
    }
    // Counter-clockwise on the screen from the ray to start to the ray to end.
    void doArc(const CRect& box, const CPoint& start, const CPoint& end) override {
        const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
        const double rx = std::abs(box.right - box.left) / 2.0, ry = std::abs(box.bottom - box.top) / 2.0;
        // A flat box has no ellipse, and onRay would divide by zero.
        if (rx <= 0.0 || ry <= 0.0) return;
        // The angles of the rays, y up.
        const double a1 = std::atan2(-(start.y - cy), start.x - cx);
        const double a2 = std::atan2(-(end.y - cy), end.x - cx);
        // The loop that follows brings the sweep above 0 and up to a full turn. From the right (0)
        // to the top (pi/2) it is a quarter turn; from the right to the bottom (-pi/2) it becomes
        // three quarters.
        double sweep = a2 - a1;
        while (sweep <= 0.0) sweep += 2.0 * std::numbers::pi;
        // An SVG arc whose two ends coincide draws nothing, so a full turn is written as an
        // ellipse element. Equal start and end points count as a full turn.
        if (sweep > 2.0 * std::numbers::pi - 1e-12 || (start.x == end.x && start.y == end.y)) {
            doEllipseOutline(cx, cy, rx, ry);
            return;
        }
        // The points where the rays meet the ellipse (the angles above are of the rays, not of
        // the ellipse's parameter).
        const auto onRay = [&](double a) {
            const double dx = std::cos(a), dy = std::sin(a);
            // Scales the unit direction until it meets the ellipse. With rx 20, ry 10 and a ray at
            // 45 degrees t is about 12.65, which gives an offset of about 8.94 both ways: 0.2 +
            // 0.8 = 1 in the ellipse's equation.
            const double t = 1.0 / std::sqrt((dx / rx) * (dx / rx) + (dy / ry) * (dy / ry));
            return std::pair{cx + t * dx, cy - t * dy};
        };
        const auto [x1, y1] = onRay(a1);
        const auto [x2, y2] = onRay(a1 + sweep);
        // The large-arc flag is set for more than half a turn. The sweep flag stays 0, which is
        // counter-clockwise on a screen with y down, matching the angles above.
        m_body += QStringLiteral("<path d=\"M%1 %2 A%3 %4 0 %5 0 %6 %7\"%8 fill=\"none\"/>\n")
                      .arg(x1)
                      .arg(y1)
                      .arg(rx)
                      .arg(ry)
                      .arg(sweep > std::numbers::pi ? 1 : 0)
                      .arg(x2)
                      .arg(y2)
                      .arg(stroke());
    }
    void doText(const CPoint& at, const QString& text, int escapement) override {
        const CFont* f = currentFont();
        const QFont font = f ? f->font() : QFont();
        const UINT align = GetTextAlign();
        // TA_BASELINE contains the bit of TA_BOTTOM, so it is compared as a whole and tested
        // first; the other way round baseline text would be taken for bottom-aligned text.
        const QString baseline = (align & TA_BASELINE) == TA_BASELINE ? QStringLiteral("alphabetic")
                                 : (align & TA_BOTTOM)                 ? QStringLiteral("text-after-edge")
                                                                       : QStringLiteral("text-before-edge");
        // A font set in points has no pixel size (Qt gives -1), so its size is converted at 96
        // dpi: 12 points give 16.
        const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
        QString rotate;
        // Escapement is in tenths of a degree counter-clockwise, while SVG rotates clockwise for
        // positive angles: 900 gives rotate(-90) about the text's position.
        if (escapement) rotate = QStringLiteral(" transform=\"rotate(%1 %2 %3)\"").arg(-escapement / 10.0).arg(at.x).arg(at.y);
        m_body += QStringLiteral("<text x=\"%1\" y=\"%2\" font-family=\"%3\" font-size=\"%4\" fill=\"%5\" "
                                 "dominant-baseline=\"%6\"%7 xml:space=\"preserve\">%8</text>\n")
                      .arg(at.x)
                      .arg(at.y)
                      .arg(svgEscape(font.family()))
                      .arg(size)
                      .arg(svgColour(GetTextColor()), baseline, rotate, svgEscape(text));
    }

private:
    // Static because it runs for the base class's constructor, before the members exist. The
    // millimetre size is the device size over the resolution: 800 units at 4 per millimetre give
    // 200; a resolution that is not positive gives 0.
    static CDeviceInfo info(int width, int height, double pixelsPerMM) {
        CDeviceInfo i;
        i.horzRes = width;
        i.vertRes = height;
        i.horzSizeMM = pixelsPerMM > 0.0 ? int(std::lround(width / pixelsPerMM)) : 0;
        i.vertSizeMM = pixelsPerMM > 0.0 ? int(std::lround(height / pixelsPerMM)) : 0;
        i.technology = DT_RASDISPLAY;
        return i;
    }
    void doEllipseOutline(double cx, double cy, double rx, double ry) {
        m_body += QStringLiteral("<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\"%5 fill=\"none\"/>\n")
                      .arg(cx)
                      .arg(cy)
                      .arg(rx)
                      .arg(ry)
                      .arg(stroke());
    }
    static QString points(const POINT* pts, int n) {
        QString s;
        for (int i = 0; i < n; ++i) {
            if (i) s += QLatin1Char(' ');
            s += QString::number(pts[i].x) + QLatin1Char(',') + QString::number(pts[i].y);
        }
        return s;
    }
    // The pen's attributes, with a leading space so that they can follow a closing quote directly.
    // Pens of width 0 and 1 keep one screen unit at any zoom; wider ones scale with the picture.
    QString stroke() const {
        const CPen& pen = currentPen();
        if (pen.style() == PS_NULL) return QStringLiteral(" stroke=\"none\"");
        QString s = QStringLiteral(" stroke=\"%1\"").arg(svgColour(pen.color()));
        if (pen.width() <= 1)
            s += QStringLiteral(" stroke-width=\"1\" vector-effect=\"non-scaling-stroke\"");
        else
            s += QStringLiteral(" stroke-width=\"%1\" stroke-linecap=\"round\" stroke-linejoin=\"round\"").arg(pen.width());
        return s;
    }
    // Like stroke(), starts with a space. A null brush must say "none", since SVG fills with black
    // when the attribute is left out.
    QString fill() const {
        const CBrush& b = currentBrush();
        if (b.style() == BS_NULL) return QStringLiteral(" fill=\"none\"");
        return QStringLiteral(" fill=\"%1\"").arg(svgColour(b.color()));
    }

    int m_width;
    int m_height;
    QString m_body;
};

// The view the picture is made from: the active one, else the first.
CZilView* pictureView(CZilDoc* doc) {
    // The callers test the result for null, which stands for a document without a usable view.
    if (!doc) return nullptr;
    CZilView* v = doc->ckGetActiveView();
    return v ? v : doc->ckGetFirstView();
}

// A black screen is drawn black on white while it lives; the screen's colours come back whole.
class CSrvrBlackOnWhite {
public:
    // The state is remembered in m_on because the colours change while the object lives, so the
    // destructor cannot test the background again. On any other background neither constructor nor
    // destructor does anything. The four colours are saved before kInit(0) runs.
    CSrvrBlackOnWhite() : m_on(CKUi::sm_rgbBkg == 0) {
        if (!m_on) return;
        m_ope = CKUi::sm_rgbOpe;
        m_xor = CKUi::sm_rgbXor;
        m_navEnt = CKUi::sm_rgbNavEnt;
        m_navAux = CKUi::sm_rgbNavAux;
        CKDC::sm_ckUI.kInit(0);
    }
    ~CSrvrBlackOnWhite() {
        if (!m_on) return;
        // The order matters: two colours are back before kInit(1) runs, the other two are set
        // after it, so that they end with their saved values whatever that call does to them.
        CKUi::sm_rgbOpe = m_ope;
        CKUi::sm_rgbNavEnt = m_navEnt;
        CKDC::sm_ckUI.kInit(1);
        CKUi::sm_rgbXor = m_xor;
        CKUi::sm_rgbNavAux = m_navAux;
    }
    // A copy would put the colours back a second time, so copying is ruled out.
    CSrvrBlackOnWhite(const CSrvrBlackOnWhite&) = delete;
    CSrvrBlackOnWhite& operator=(const CSrvrBlackOnWhite&) = delete;

private:
    bool m_on;
    COLORREF m_ope = 0, m_xor = 0, m_navEnt = 0, m_navAux = 0;
};

// 0.01 mm of a length in screen pixels of the view.
LONG himetricOf(double pixels, const CZilView& view) {
    // A view without a resolution counts as 96 dpi, which also avoids a division by zero. 96
    // pixels at 96 dpi give 2540, that is 25.40 mm.
    const int dpi = view.logicalDpiX() > 0 ? view.logicalDpiX() : 96;
    return LONG(std::lround(pixels * 2540.0 / dpi));
}

} // namespace

CZilSrvrItem::CZilSrvrItem(CZilDoc* doc) : m_pDoc(doc) {}

void CZilSrvrItem::Serialize(plat::CArchive& ar) {
    if (m_pDoc) m_pDoc->Serialize(ar);
}

// The rectangle of the picture in device units at the scale: around the selection when only that
// is shown and it has a region, else the view's client area. Returns 0 and leaves the rectangle
// alone when there is no view.
int CZilSrvrItem::ckGetOutputRect(CRect& out, double scale) const {
    CZilView* view = pictureView(m_pDoc);
    if (!view) return 0;
    const CKDC& vk = view->theKDC();
    CZlBase* base = m_pDoc->ckGetDBase();
    CKDReg2D reg;
    reg.kPreReg();
    if (base && base->m_bSelOnly && base->ckGetReg2D_Sel(&reg, 0)) {
        reg.kExpand(kSelMarginMM);
        int pen = 0;
        // The margin takes the widest of the eight display pens, at least kSelMarginPx, so that
        // thick lines on the edge of the selection are not cut off.
        for (int i = 0; i < 8; ++i) pen = std::max(pen, base->ckGetCZlEnv()->kGetEnvDispPenWd(i));
        const LONG margin = LONG(std::lround(std::max(pen, kSelMarginPx) * scale));
        // The view's mapping, then the scale: origin 100, 4 units per millimetre and x = 50 give
        // 300, at scale 2 it is 600.
        out.left = kRoundDC((vk.m_dOrgX + vk.m_dScaleX * reg.vmin.x) * scale);
        out.right = kRoundDC((vk.m_dOrgX + vk.m_dScaleX * reg.vmax.x) * scale);
        out.top = kRoundDC((vk.m_dOrgY + vk.m_dScaleY * reg.vmax.y) * scale);
        out.bottom = kRoundDC((vk.m_dOrgY + vk.m_dScaleY * reg.vmin.y) * scale);
        // The edges come out in either order, depending on the sign of the view's scales. They
        // must be in order before the margin is added.
        out.NormalizeRect();
        out.InflateRect(margin, margin);
    } else {
        const CRect client = view->ckGetClientRect();
        out = CRect(kRoundDC(client.left * scale), kRoundDC(client.top * scale), kRoundDC(client.right * scale),
                    kRoundDC(client.bottom * scale));
    }
    return 1;
}

// Draws the picture when asked to and given a device, and works out its size in 0.01 mm in either
// case. Without a view it returns TRUE and leaves the size as the caller passed it.
BOOL CZilSrvrItem::ckOnDrawEx(CDC* dc, CSize& size, BOOL draw, double scale) {
    CZilView* view = pictureView(m_pDoc);
    if (!view) return TRUE;
    CRect rect;
    ckGetOutputRect(rect, scale);
    if (draw && dc) {
        CZlBase* base = m_pDoc->ckGetDBase();
        const CKDC& vk = view->theKDC();
        CKDC k;
        // The view's mapping at the scale, the output rectangle's top left at the device origin.
        k.kInit(vk.m_dOrgX * scale - rect.left, vk.m_dOrgY * scale - rect.top, vk.m_dScaleX * scale,
                vk.m_dScaleY * scale);
        k.m_dPixelPerMM = vk.m_dPixelPerMM;
        k.m_iColorAsC = vk.m_iColorAsC;
        k.coSetDbBase(base);
        k.coSetEntGrp(m_pDoc->thisEntGrpRoot());
        k.m_pcView = view;
        // Both device pointers lead to the same dc, so nothing is drawn on the view's own window.
        k.m_pcDC = k.m_pcWndDC = dc;
        // The line types are a static member, shared by every CKDC, so this setting outlives k.
        CKDC::sm_ckLType.kSetDCLType(k.m_dPixelPerMM);
        // Pen widths follow the scale of the picture.
        k.ckSetDCType(scale >= kUnitsPerPixel ? 4 : 0);
        dc->SelectObject(CDC::stockPen(BLACK_PEN));
        k.m_iPlotPen = -1;
        k.m_rgbPen = COLORREF(-1);
        k.m_iPenWidth = -1;
        k.m_iLType = 0;
        k.kBeginDraw();
        // The mapping already subtracts the rectangle's top left, so the picture's area starts at
        // 0, 0. Client and update region both cover all of it.
        const CRect device(0, 0, rect.Width(), rect.Height());
        k.m_rcClient = device;
        k.m_rcUpdate = device;
        k.kDCtoMM(device, k.m_regUpdate);
        k.m_regClient = k.m_regUpdate;
        k.kDCtoMM(CRect(-32000, -32000, 32000, 32000), k.m_regGuard);
        // Only devices that paint through a QPainter are clipped. The SVG device derives from CDC
        // directly, so the cast gives null for it.
        if (auto* painter = dynamic_cast<CPainterDC*>(dc)) painter->painter().setClipRect(0, 0, rect.Width(), rect.Height());
        if (base) base->ckDrawOLEServer(&k);
        k.kEndDraw();
    }
    // Dividing by the scale makes the size independent of it: a width of 1600 at scale 2 is 800
    // pixels, at 96 dpi 21167, or 211.67 mm.
    size = CSize(himetricOf(rect.Width() / scale, *view), himetricOf(rect.Height() / scale, *view));
    return TRUE;
}

// Draws at the default scale of ckOnDrawEx. ckRenderSvg sizes its device with kUnitsPerPixel and
// then draws through here, so the two scales have to agree.
BOOL CZilSrvrItem::OnDraw(CDC* dc, CSize& size) {
    CSrvrBlackOnWhite colours;
    return ckOnDrawEx(dc, size, TRUE);
}

// Measures only: no device is passed and the screen's colours are not switched.
BOOL CZilSrvrItem::OnGetExtent(int aspect, CSize& size) {
    if (aspect != kAspectContent) return FALSE;
    return ckOnDrawEx(nullptr, size, FALSE);
}

QImage CZilSrvrItem::ckRenderImage() {
    CRect rect;
    if (!ckGetOutputRect(rect, 1.0)) return QImage();
    double scale = 1.0;
    const int side = std::max(rect.Width(), rect.Height());
    if (side > kMaxImageSide) {
        // Shrinks the longer side to the limit and computes the rectangle again at that scale, so
        // both sides shrink alike; a side twice the limit gives 0.5.
        scale = double(kMaxImageSide) / side;
        ckGetOutputRect(rect, scale);
    }
    if (rect.Width() <= 0 || rect.Height() <= 0) return QImage();
    QImage image(rect.Width(), rect.Height(), QImage::Format_RGB32);
    // QImage is null when its memory cannot be allocated.
    if (image.isNull()) return QImage();
    // Has to come before the fill, which reads the background colour, and stays alive until the
    // drawing is done.
    CSrvrBlackOnWhite colours;
    image.fill(QColor(GetRValue(CKUi::sm_rgbBkg), GetGValue(CKUi::sm_rgbBkg), GetBValue(CKUi::sm_rgbBkg)));
    {
        // The block ends the device's life before the image is returned.
        CImageDC dc(&image);
        CSize size;
        ckOnDrawEx(&dc, size, TRUE, scale);
    }
    return image;
}

QByteArray CZilSrvrItem::ckRenderSvg() {
    CZilView* view = pictureView(m_pDoc);
    CRect rect;
    if (!view || !ckGetOutputRect(rect, kUnitsPerPixel)) return QByteArray();
    // Units and resolution grow by the same factor, so the device reports the same size in
    // millimetres as at scale 1.
    CSrvrSvgDC dc(rect.Width(), rect.Height(), view->theKDC().m_dPixelPerMM * kUnitsPerPixel);
    CSize size;
    OnDraw(&dc, size);
    // OnDraw has set the size in hundredths of a millimetre; finish takes millimetres.
    return dc.finish(size.cx / 100.0, size.cy / 100.0);
}

// Offers the picture as PNG and as SVG. Returns 0 with the data untouched when there is no image
// or the PNG cannot be written, so the SVG is not offered alone.
int CZilSrvrItem::ckAddPictureData(QMimeData& data) {
    const QImage image = ckRenderImage();
    if (image.isNull()) return 0;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return 0;
    data.setData(QStringLiteral("image/png"), png);
    data.setData(QStringLiteral("image/svg+xml"), ckRenderSvg());
    return 1;
}
