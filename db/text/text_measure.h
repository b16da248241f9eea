#pragma once
// Text measurement: the extent of a string in a font (stroke-font layout rules or TrueType
// extents of a font made for the purpose), placement offsets, slant shifts and text boxes.

#include "db/draw/dc.h"
#include "db/geom/dvt2d.h"
#include "platform/gdi_types.h"
#include "platform/win_types.h"

class CFont;
class CKDReg2D;
class QFont;
class _CZlFont;
class CSize;

// A device context that draws nothing: fonts are selected into it to measure texts.
class CMeasureDC : public CDC {
public:
    CMeasureDC() : CDC(CDeviceInfo{}) {}

protected:
    void doLine(const CPoint&, const CPoint&) override {}
    void doPolyline(const POINT*, int) override {}
    void doPolyPolygon(const POINT*, const INT*, int) override {}
    void doEllipse(const CRect&) override {}
    void doRectangle(const CRect&) override {}
    void doArc(const CRect&, const CPoint&, const CPoint&) override {}
};

// Extent of a text, in the units of the font record measured. Zero when made.
struct tyTEXTVOL {
    double m_dHeight = 0.0;     // all lines, with the top extra
    double m_dWidth = 0.0;      // widest line (plus the slant shift of slanted stroke texts)
    double m_dTopExtra = 0.0;   // reach of raised parts of the first line above the character top
    double m_dMarkExtra = 0.0;  // room of overlines and exact-value frames
    double m_dUnderExtra = 0.0; // room of underlines
};

// Text ratios of a drawing: byte 0 decimal ratio %, byte 1 tolerance ratio %, byte 2 decimal
// placement, byte 3 the leader-text numeric switch.
using ZlEnvTextRatio = DWORD;
constexpr ZlEnvTextRatio kZlTextRatioNoBase = 50u | (50u << 8);     // no drawing at hand
constexpr ZlEnvTextRatio kZlTextRatioDevice = 100u | (100u << 8);   // sizes in device units
inline int zlRatioDecimal(ZlEnvTextRatio r) { return int(r & 0xFF); }
inline int zlRatioTolerance(ZlEnvTextRatio r) { return int((r >> 8) & 0xFF); }
inline int zlRatioDecPlace(ZlEnvTextRatio r) { return int((r >> 16) & 0xFF); }
inline int zlRatioNumSwitch(ZlEnvTextRatio r) { return int((r >> 24) & 0xFF); }

// Stroke-font measurement of lenPlus1 - 1 characters; the largest weighted character count of
// a line less the weight of its last character. Empty text: width and height 0, result 0.
int _kGetTextVolumeMF(int lenPlus1, const char16_t* text, const _CZlFont* font, ZlEnvTextRatio ratio,
                      tyTEXTVOL* vol, int numeric, int slant, int arcAbove);
// TrueType measurement of the whole text up to its terminator (lenPlus1 is not read), laid out
// as the drawing lays it out: each character's extent, the character spacing of its size
// between characters, italic characters a 1.3rd narrower but the last one whole. The largest
// number of half-width cells of a line. 0 with width and height cleared when the text is
// empty or the font cannot be made.
int _kGetTextVolumeTFA(int lenPlus1, const char16_t* text, const _CZlFont* font, const char16_t* faceName,
                       ZlEnvTextRatio ratio, tyTEXTVOL* vol, int numeric, BYTE winFontWidth, int arcAbove);

// TrueType faces are measured at this pixel height and the extents scaled back.
constexpr double kTrueMeasurePx = 20.0;
// Per-character extents of a record's TrueType font as the measurer makes it.
struct tyTRUEEXTENTS {
    const void* m_font = nullptr;
    // Extent of one character drawn at a height, in the units of the height.
    double extent(char16_t ch, double height) const;
};
// Prepares the extents of a record's font (face, weight, slant; its width with winFontWidth);
// 0 when the font cannot be made or no face file is installed.
int _kGetTrueExtents(const _CZlFont* font, const char16_t* faceName, BYTE winFontWidth, tyTRUEEXTENTS* out);

// Bits of the fields _kSetTrueFontA sets.
enum : BYTE { TF_ITALIC = 1, TF_WEIGHT = 2, TF_UNDERLINE = 4, TF_HEIGHT = 8, TF_ESCAPE = 16, TF_FACE = 32,
              TF_WIDTH = 64 };
// Fills the process-wide logical font from the record (the fields of what; the width always)
// and selects a font made from it into dc; the font it replaced, or null (nothing selected)
// when the height is 32768 device units or more, or not finite. Face names are cut to 31
// characters. Fonts are kept for the process by description, so the result stays valid.
CFont* _kSetTrueFontA(CDC* dc, double unit, const _CZlFont* font, const char16_t* faceName, BYTE what);
// The process-wide logical font of _kSetTrueFontA.
const LOGFONTW& _kGetTrueLogFont();
// The Qt font of a logical font: pixel size -height, weight, italic, underline, stretch when
// a width is given, no antialiasing or hinting; the family of the face file it is measured by.
QFont _kLogFontToQFont(const LOGFONTW& lf);
class CFaceMetrics;
// The face metrics, pixel height and stretch a font of a logical font was made with; null for
// other fonts.
const CFaceMetrics* _kGetFontFace(const CFont* font, int* pixelSize, int* stretch);
// The font of a logical font, made once and kept for the process.
CFont* _kGetCachedFont(const LOGFONTW& lf);
// Text extent of count characters with the selected font; a third of the height more for an
// italic font and 1 more for a bold one. 0 when count is 0, the text null or no font selected.
// Fonts of logical fonts are measured from their face file, with or without a GUI.
int _kGetTextExtentLPA(CDC* dc, const char16_t* text, int count, CSize* size);
// How many characters of the text's average extent fit into room device units; at least 1.
int _kGetCharMaxCn(CDC* dc, int room, const char16_t* text, int count);

// Offset from the reference point to the left end of the box's baseline for a placement code
// (1-9); other codes leave offset unchanged.
void _kGetTvTextOffset(int code, double width, double height, tagDVT2D* offset, int flip);
// Horizontal shift of a slanted text for a placement code and kind (0-7), times factor.
double _kGetTextShiftLen(double height, double tanSlant, double factor, int code, int kind);
// 1 when the slant lies within 44.9-135.1 degrees and more than a degree away from upright;
// then tan(slant) goes to tanOut when given.
int _kGetATextTanSlan(double slant, double* tanOut);
// The four corners of a text box at the reference point (direction cos, sin).
void _kGetTextBox(tagDVT2D* box4, const tagDVT2D* ref, double cos, double sin, const tyTEXTVOL* vol, int code);
// The same, shifted for a slanted text when slanted is set.
void _kGetATextBox(tagDVT2D* box4, const tagDVT2D* ref, double height, double cos, double sin,
                   const tyTEXTVOL* vol, int code, double tanSlant, int slanted);
// Width (corner 0 to 1) and height (corner 0 to 3) of a box.
void _kGetBoxVolume(const tagDVT2D* box4, double* width, double* height);
