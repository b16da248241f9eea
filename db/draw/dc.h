#pragma once
// The device context: the state and calls of a Windows device context (selected pen, brush
// and font, raster operation, background and fill modes, current position, device facts)
// over a device that draws the primitives. Devices: a painter on an image, paged device or
// printer (painter_dc.h) and a recorder for tests (record_dc.h).

#include "db/draw/gdi.h"
#include "platform/geometry.h"

#include <QImage>
#include <memory>

// The facts of a device that GetDeviceCaps and IsPrinting answer.
struct CDeviceInfo {
    int horzRes = 0;      // width in pixels
    int vertRes = 0;      // height in pixels
    int horzSizeMM = 0;   // width in millimetres
    int vertSizeMM = 0;   // height in millimetres
    int bitsPixel = 32;   // bits per pixel
    int technology = DT_RASDISPLAY;
    bool printing = false;
};

// A device context. Selected objects are remembered by address (what SelectObject returns)
// and by value (what is drawn with), so a caller may delete an object it replaced.
class CDC {
public:
    explicit CDC(const CDeviceInfo& info);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Stock pens, brushes and fonts (WHITE_PEN, BLACK_PEN, NULL_PEN, WHITE_BRUSH,
    // BLACK_BRUSH, NULL_BRUSH, SYSTEM_FIXED_FONT); null for other ids.
    static CPen* stockPen(int id);
    static CBrush* stockBrush(int id);
    static CFont* stockFont(int id);

    // Selects an object; returns the one it replaces (null and nothing changed for null).
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    const CPen& currentPen() const { return m_pen; }
    const CBrush& currentBrush() const { return m_brush; }
    CFont* currentFont() const { return m_pSelFont; }

    // Mode setters return the previous value.
    int SetROP2(int rop);
    int GetROP2() const { return m_iRop; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_iBkMode; }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return m_rgbBk; }
    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const { return m_rgbText; }
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const { return m_iFillMode; }
    UINT SetTextAlign(UINT align);
    UINT GetTextAlign() const { return m_uTextAlign; }

    // 1 on a printer.
    BOOL IsPrinting() const { return m_info.printing ? 1 : 0; }
    // Device facts by capability index; 0 for unknown indexes.
    int GetDeviceCaps(int index) const;
    // The part of the device that can be drawn on.
    virtual CRect GetClipBox() const;

    // Sets the current position; returns the previous one.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(const POINT& p) { return MoveTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { return m_cpCur; }
    // A line from the current position to (x, y), whose last pixel is not painted.
    BOOL LineTo(int x, int y);
    BOOL LineTo(const POINT& p) { return LineTo(p.x, p.y); }
    // Connected lines through n points (n >= 2); the last pixel is not painted.
    BOOL Polyline(const POINT* pts, int n);
    // A closed polygon, filled with the brush in the fill mode and outlined with the pen.
    BOOL Polygon(const POINT* pts, int n);
    // Several closed polygons filled together (counts[i] points each).
    BOOL PolyPolygon(const POINT* pts, const INT* counts, int nPolys);
    // The ellipse in the box (right and bottom exclusive), filled and outlined.
    BOOL Ellipse(int l, int t, int r, int b);
    // The rectangle (right and bottom exclusive), filled and outlined.
    BOOL Rectangle(int l, int t, int r, int b);
    // The counter-clockwise arc of the box's ellipse (the outline Ellipse paints for the same
    // box) from the ray to (x3, y3) to the ray to (x4, y4); a full ellipse when the rays
    // coincide.
    BOOL Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4);
    // count characters in the selected font and the text colour (on the background colour
    // when the background mode is opaque), the point (x, y) placed by the text alignment, the
    // text turned about it counter-clockwise by escapement tenths of a degree.
    BOOL ExtTextOutW(int x, int y, const char16_t* text, int count, int escapement = 0);

    const CDeviceInfo& deviceInfo() const { return m_info; }

protected:
    // The primitives of the device, called with the state above in force.
    virtual void doLine(const CPoint& a, const CPoint& b) = 0;
    virtual void doPolyline(const POINT* pts, int n) = 0;
    virtual void doPolyPolygon(const POINT* pts, const INT* counts, int nPolys) = 0;
    virtual void doEllipse(const CRect& box) = 0;
    virtual void doRectangle(const CRect& box) = 0;
    virtual void doArc(const CRect& box, const CPoint& start, const CPoint& end) = 0;
    // Text output with the state above; devices without text draw nothing.
    virtual void doText(const CPoint& at, const QString& text, int escapement);
    // The drawing state changed (pen, brush, raster operation or fill mode).
    virtual void stateChanged() {}

    CDeviceInfo m_info;

private:
    CPen m_pen{PS_SOLID, 0, 0};
    CBrush m_brush{BS_SOLID, 0xFFFFFF};
    CPen* m_pSelPen;
    CBrush* m_pSelBrush;
    CFont* m_pSelFont;
    int m_iRop = R2_COPYPEN;
    int m_iBkMode = OPAQUE;
    COLORREF m_rgbBk = 0xFFFFFF;
    COLORREF m_rgbText = 0;
    int m_iFillMode = ALTERNATE;
    UINT m_uTextAlign = TA_TOP;
    CPoint m_cpCur;
};

// A bitmap of a device: an image the size of a client area.
class CBitmap {
public:
    explicit CBitmap(const QImage& image) : m_image(image) {}
    QImage& image() { return m_image; }
    const QImage& image() const { return m_image; }

private:
    QImage m_image;
};

// A device-independent bitmap that can be painted on, for the device's colour depth (a
// 16-bit image on 8- and 16-bit devices, a 32-bit one on deeper ones); null when it cannot be
// made.
std::unique_ptr<CBitmap> mgCreateDIB(CDC* dc, int width, int height);
