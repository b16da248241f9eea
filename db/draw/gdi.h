#pragma once
// Drawing objects of the device contexts: pens, brushes and fonts as plain descriptions, and
// the constants of the device-context calls (values as on Windows).

#include "platform/win_types.h"

#include <QFont>

// Pen styles.
enum : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5 };
// Brush styles.
enum : int { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2 };
// Hatch styles of hatched brushes.
enum : int { HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5 };
// Binary raster operations (pen P combined with destination D).
enum : int {
    R2_BLACK = 1,       // 0
    R2_NOTMERGEPEN = 2, // ~(P | D)
    R2_MASKNOTPEN = 3,  // ~P & D
    R2_NOTCOPYPEN = 4,  // ~P
    R2_MASKPENNOT = 5,  // P & ~D
    R2_NOT = 6,         // ~D
    R2_XORPEN = 7,      // P ^ D
    R2_NOTMASKPEN = 8,  // ~(P & D)
    R2_MASKPEN = 9,     // P & D
    R2_NOTXORPEN = 10,  // ~(P ^ D)
    R2_NOP = 11,        // D
    R2_MERGENOTPEN = 12, // ~P | D
    R2_COPYPEN = 13,    // P
    R2_MERGEPENNOT = 14, // P | ~D
    R2_MERGEPEN = 15,   // P | D
    R2_WHITE = 16       // 1
};
// Background modes.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
// Text alignment: which point of a text the output position is.
enum : UINT { TA_LEFT = 0, TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24 };
// Polygon fill modes.
enum : int { ALTERNATE = 1, WINDING = 2 };
// Device capability indexes and the technology values.
enum : int { TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10, BITSPIXEL = 12,
             LOGPIXELSX = 88, LOGPIXELSY = 90 };
enum : int { DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2 };
// Stock objects.
enum : int { WHITE_BRUSH = 0, BLACK_BRUSH = 4, NULL_BRUSH = 5, HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7,
             NULL_PEN = 8, SYSTEM_FIXED_FONT = 16 };

// A pen: style, width in device units (0: one unit, whatever the scale) and colour.
class CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour) : m_iStyle(style), m_iWidth(width), m_rgb(colour) {}
    // Sets the description; returns 1.
    int CreatePen(int style, int width, COLORREF colour) {
        m_iStyle = style;
        m_iWidth = width;
        m_rgb = colour;
        return 1;
    }
    int style() const { return m_iStyle; }
    int width() const { return m_iWidth; }
    COLORREF color() const { return m_rgb; }
    bool operator==(const CPen& o) const = default;

private:
    int m_iStyle = PS_SOLID;
    int m_iWidth = 0;
    COLORREF m_rgb = 0;
};

// A brush: solid in a colour, or hollow (nothing filled).
class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) : m_iStyle(BS_SOLID), m_rgb(colour) {}
    CBrush(int style, COLORREF colour) : m_iStyle(style), m_rgb(colour) {}
    // Makes it a solid brush; returns 1.
    int CreateSolidBrush(COLORREF colour) {
        m_iStyle = BS_SOLID;
        m_rgb = colour;
        return 1;
    }
    // Makes it a hatched brush of the hatch style; returns 1.
    int CreateHatchBrush(int hatch, COLORREF colour) {
        m_iStyle = BS_HATCHED;
        m_iHatch = hatch;
        m_rgb = colour;
        return 1;
    }
    int style() const { return m_iStyle; }
    int hatch() const { return m_iHatch; }
    COLORREF color() const { return m_rgb; }
    bool operator==(const CBrush& o) const = default;

private:
    int m_iStyle = BS_HOLLOW;
    COLORREF m_rgb = 0;
    int m_iHatch = 0; // hatch style of a hatched brush
};

// A font chosen for text output.
class CFont {
public:
    CFont() = default;
    explicit CFont(const QFont& f) : m_font(f) {}
    const QFont& font() const { return m_font; }

private:
    QFont m_font;
};
