#include "db/draw/dc.h"

namespace {
CPen gStockWhitePen(PS_SOLID, 0, 0xFFFFFF);
CPen gStockBlackPen(PS_SOLID, 0, 0x000000);
CPen gStockNullPen(PS_NULL, 0, 0x000000);
CBrush gStockWhiteBrush(BS_SOLID, 0xFFFFFF);
CBrush gStockBlackBrush(BS_SOLID, 0x000000);
CBrush gStockNullBrush(BS_HOLLOW, 0x000000);
CFont gStockFixedFont(QFont(QStringLiteral("Monospace"), 10));
} // namespace

CPen* CDC::stockPen(int id) {
    switch (id) {
    case WHITE_PEN: return &gStockWhitePen;
    case BLACK_PEN: return &gStockBlackPen;
    case NULL_PEN: return &gStockNullPen;
    default: return nullptr;
    }
}

CBrush* CDC::stockBrush(int id) {
    switch (id) {
    case WHITE_BRUSH: return &gStockWhiteBrush;
    case BLACK_BRUSH: return &gStockBlackBrush;
    case NULL_BRUSH: return &gStockNullBrush;
    default: return nullptr;
    }
}

CFont* CDC::stockFont(int id) { return id == SYSTEM_FIXED_FONT ? &gStockFixedFont : nullptr; }

CDC::CDC(const CDeviceInfo& info)
    : m_info(info), m_pSelPen(&gStockBlackPen), m_pSelBrush(&gStockWhiteBrush), m_pSelFont(&gStockFixedFont) {}

CDC::~CDC() = default;

CPen* CDC::SelectObject(CPen* pen) {
    if (!pen) return nullptr;
    CPen* prev = m_pSelPen;
    m_pSelPen = pen;
    if (!(m_pen == *pen)) {
        m_pen = *pen;
        stateChanged();
    }
    return prev;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    if (!brush) return nullptr;
    CBrush* prev = m_pSelBrush;
    m_pSelBrush = brush;
    if (!(m_brush == *brush)) {
        m_brush = *brush;
        stateChanged();
    }
    return prev;
}

CFont* CDC::SelectObject(CFont* font) {
    if (!font) return nullptr;
    CFont* prev = m_pSelFont;
    m_pSelFont = font;
    return prev;
}

int CDC::SetROP2(int rop) {
    const int prev = m_iRop;
    if (rop >= R2_BLACK && rop <= R2_WHITE && rop != m_iRop) {
        m_iRop = rop;
        stateChanged();
    }
    return prev;
}

int CDC::SetBkMode(int mode) {
    const int prev = m_iBkMode;
    if (mode == TRANSPARENT || mode == OPAQUE) m_iBkMode = mode;
    return prev;
}

COLORREF CDC::SetBkColor(COLORREF c) {
    const COLORREF prev = m_rgbBk;
    m_rgbBk = c & 0xFFFFFF;
    return prev;
}

COLORREF CDC::SetTextColor(COLORREF c) {
    const COLORREF prev = m_rgbText;
    m_rgbText = c & 0xFFFFFF;
    return prev;
}

UINT CDC::SetTextAlign(UINT align) {
    const UINT prev = m_uTextAlign;
    m_uTextAlign = align;
    return prev;
}

BOOL CDC::ExtTextOutW(int x, int y, const char16_t* text, int count, int escapement) {
    if (!text || count <= 0) return 0;
    doText(CPoint(x, y), QString::fromUtf16(text, count), escapement);
    return 1;
}

void CDC::doText(const CPoint&, const QString&, int) {}

int CDC::SetPolyFillMode(int mode) {
    const int prev = m_iFillMode;
    if ((mode == ALTERNATE || mode == WINDING) && mode != m_iFillMode) {
        m_iFillMode = mode;
        stateChanged();
    }
    return prev;
}

int CDC::GetDeviceCaps(int index) const {
    switch (index) {
    case TECHNOLOGY: return m_info.technology;
    case HORZSIZE: return m_info.horzSizeMM;
    case VERTSIZE: return m_info.vertSizeMM;
    case HORZRES: return m_info.horzRes;
    case VERTRES: return m_info.vertRes;
    case BITSPIXEL: return m_info.bitsPixel;
    case LOGPIXELSX:
        return m_info.horzSizeMM > 0 ? int(m_info.horzRes * 25.4 / m_info.horzSizeMM + 0.5) : 96;
    case LOGPIXELSY:
        return m_info.vertSizeMM > 0 ? int(m_info.vertRes * 25.4 / m_info.vertSizeMM + 0.5) : 96;
    default: return 0;
    }
}

CRect CDC::GetClipBox() const { return CRect(0, 0, m_info.horzRes, m_info.vertRes); }

CPoint CDC::MoveTo(int x, int y) {
    const CPoint prev = m_cpCur;
    m_cpCur = CPoint(x, y);
    return prev;
}

BOOL CDC::LineTo(int x, int y) {
    const CPoint to(x, y);
    if (m_iRop != R2_NOP) doLine(m_cpCur, to);
    m_cpCur = to;
    return 1;
}

BOOL CDC::Polyline(const POINT* pts, int n) {
    if (!pts || n < 2) return 0;
    if (m_iRop != R2_NOP) doPolyline(pts, n);
    return 1;
}

BOOL CDC::Polygon(const POINT* pts, int n) {
    if (!pts || n < 2) return 0;
    const INT count = n;
    if (m_iRop != R2_NOP) doPolyPolygon(pts, &count, 1);
    return 1;
}

BOOL CDC::PolyPolygon(const POINT* pts, const INT* counts, int nPolys) {
    if (!pts || !counts || nPolys < 1) return 0;
    for (int i = 0; i < nPolys; ++i)
        if (counts[i] < 2) return 0;
    if (m_iRop != R2_NOP) doPolyPolygon(pts, counts, nPolys);
    return 1;
}

BOOL CDC::Ellipse(int l, int t, int r, int b) {
    CRect box(l, t, r, b);
    box.NormalizeRect();
    if (m_iRop != R2_NOP) doEllipse(box);
    return 1;
}

BOOL CDC::Rectangle(int l, int t, int r, int b) {
    CRect box(l, t, r, b);
    box.NormalizeRect();
    if (m_iRop != R2_NOP) doRectangle(box);
    return 1;
}

BOOL CDC::Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
    CRect box(l, t, r, b);
    box.NormalizeRect();
    if (m_iRop != R2_NOP) doArc(box, CPoint(x3, y3), CPoint(x4, y4));
    return 1;
}

std::unique_ptr<CBitmap> mgCreateDIB(CDC* dc, int width, int height) {
    if (!dc || width <= 0 || height <= 0) return nullptr;
    // The painter cannot draw on 8-bit palette images: devices of 16 bits or fewer get a
    // 16-bit image, whose raster operations undo themselves as they do on the device.
    const QImage::Format format = dc->GetDeviceCaps(BITSPIXEL) <= 16 ? QImage::Format_RGB16 : QImage::Format_RGB32;
    QImage image(width, height, format);
    if (image.isNull()) return nullptr;
    return std::make_unique<CBitmap>(image);
}
