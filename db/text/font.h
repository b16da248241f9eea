#pragma once
// The font record of a text (direction, sizes, spacing, slant, reference placement, style
// flags and the index into the drawing's font list) and its check map for multi-entity edits.

#include "db/geom/dvt2d.h"
#include "platform/win_types.h"

#include <QString>

namespace plat {
class CFile;
}
class CZlBase;
class _CZlFontMap;

// The font record of a text-bearing entity. A plain record copied and compared as a whole;
// stored in drawing files as its little-endian image of 88 bytes (shorter in old revisions).
class _CZlFont {
public:
    // Bits of the flag byte.
    enum : BYTE { FL_BOLD = 0x01, FL_ITALIC = 0x02, FL_CLIP = 0x04, FL_REFLINE = 0x08, FL_MIRROR = 0x10 };
    // Size of the full image.
    static constexpr int kImageSize = 88;

    // Clip margin ratio 1.0; the bytes and the font index 0; the sizes 0 (callers fill them).
    _CZlFont();
    bool operator==(const _CZlFont& o) const;
    bool operator!=(const _CZlFont& o) const { return !(*this == o); }

    // Reference defaults: direction (1, 0), font 1, placement 3, height and width 12, line
    // spacing 2, character spacing 1, upright, reference offset (0, 6), no flags.
    void ckInitFontRef();

    // ---- flags ----
    int ckIsBoldText() const { return (m_byFlags & FL_BOLD) ? 1 : 0; }
    void _ckSetBoldTextOn() { m_byFlags |= FL_BOLD; }
    void _ckSetBoldTextOff() { m_byFlags &= BYTE(~FL_BOLD); }
    int ckIsItalicText() const { return (m_byFlags & FL_ITALIC) ? 1 : 0; }
    void _ckSetItalicTextOn() { m_byFlags |= FL_ITALIC; }
    void _ckSetItalicTextOff() { m_byFlags &= BYTE(~FL_ITALIC); }
    int ckIsClipText() const { return (m_byFlags & FL_CLIP) ? 1 : 0; }
    void _ckSetClipTextOn() { m_byFlags |= FL_CLIP; }
    void _ckSetClipTextOff() { m_byFlags &= BYTE(~FL_CLIP); }
    int ckIsRefPerLine() const { return (m_byFlags & FL_REFLINE) ? 1 : 0; }
    void _ckSetRefPerLine(int on) { setFlag(FL_REFLINE, on); }
    int ckIsMirror() const { return (m_byFlags & FL_MIRROR) ? 1 : 0; }
    void _ckSetMirror(int on) { setFlag(FL_MIRROR, on); }

    // ---- sizes ----
    // Height, width, both spacings and both reference offsets times f.
    void ckScaleFont(double f);
    // Vertical sizes (height, line spacing, offset y) times fy, horizontal ones times fx.
    void ckScaleFont(double fx, double fy);
    // Annotation scale: height, width and both spacings times f; offsets unchanged.
    void ckAntScale_CZlFont(double f);
    // Fits the text of an old box size into a new one (parts-list cells): stroke fonts and
    // fonts drawn at their own width are only ever shrunk per axis; TrueType fonts at their
    // natural width keep their proportion. A box side of no size leaves its axis unchanged.
    void ckResizeFont(CZlBase* base, double oldWidth, double oldHeight, double newWidth, double newHeight);

    // Largest size a record keeps (height, width, spacings, reference offsets): a thousand
    // kilometres, far beyond any text, and small enough that the box of any text stays finite
    // and within what a view can zoom to.
    static constexpr double kMaxSize = 1e9;
    // Largest clip margin ratio a record keeps.
    static constexpr double kMaxClipRatio = 1e3;
    // Brings the record within what can be measured and drawn: sizes that are not numbers
    // become 0 and the others are held within +-kMaxSize, a slant that is not a number becomes
    // upright, the clip margin ratio is held within 0-kMaxClipRatio, and a direction that is not
    // of unit length (beyond 1e-6) becomes its unit vector ((1, 0) when it has none). 1 when
    // something changed.
    int ckLimitFont();

    // ---- direction ----
    // Turns the direction by the angle of (cos, sin).
    void ckRotateFont(double sin, double cos);
    // Negates the direction's x.
    void _ckMirror();
    // The direction of a line, turned so that the text runs left to right (upwards on a
    // vertical line).
    void ckSetFontDirOnLn(const tagDVT2D& dir);
    // Rotates, or mirrors about the axis at the angle of (cos, sin), keeping the text readable
    // (its angle ends within (-90, 90] degrees).
    void ckRotateDimFont(double sin, double cos);
    void ckMirrorDimFont(double sin, double cos);

    // ---- the drawing's font list ----
    // Whether the record's font is a stroke font in the drawing's list.
    int ckIsStrokeFont(CZlBase* base) const;
    // Name of the record's font in the drawing's list.
    QString ohGetFontName(CZlBase* base) const;
    // Font index from the drawing's list to the global table (by name; 0 when absent); returns
    // the previous index.
    int ckGlobalizeFont(CZlBase* base);
    // Font index from the global table to the drawing's list (the name is added when absent);
    // returns the previous index.
    int ckLocalizeFont(CZlBase* base);

    // ---- maps ----
    // 1 when every attribute taking part in the map is equal.
    int ckIsSame_CZlFont(const _CZlFont* other, const _CZlFontMap* map) const;
    // Copies the attributes taking part in the map from src (flags bit by bit).
    void ckChx_CZlFont(const _CZlFont* src, const _CZlFontMap* map);

    // ---- drawing files ----
    // Image size for a file revision: 76 below 15, 84 at 15 and 16, else 88.
    static int coImageSize(int revision);
    // Writes the image of the revision, the low byte of the font index copied into the old
    // index byte first.
    void ckWriteZil(plat::CFile* file, int revision);
    // Reads the image of the revision; 0 (record unchanged) when the file ends early. Placement
    // codes outside 1-9 become 1, a negative font index 0; old revisions take the old index
    // byte and a clip margin ratio of 1.
    int ckReadZil(plat::CFile* file, int revision);
    // The little-endian image (kImageSize bytes).
    void coToImage(BYTE* out) const;
    void coFromImage(const BYTE* in, int size);

    tagDVT2D m_vtDir{0.0, 0.0}; // direction: cosine and sine of the text angle
    double m_dHeight = 0.0;     // character height (paper size)
    double m_dWidth = 0.0;      // character width
    double m_dLinePitch = 0.0;  // gap between lines
    double m_dCharPitch = 0.0;  // gap between characters
    double m_dSlant = 0.0;      // slant in radians (pi/2 upright)
    double m_dRefOffY = 0.0;    // vertical offset from the reference point
    double m_dRefOffX = 0.0;    // horizontal offset from the reference point
    BYTE m_byOldFont = 0;       // low byte of the font index, as old revisions keep it
    BYTE m_byPlace = 0;         // placement code 1-9
    BYTE m_byFlags = 0;         // FL_ bits
    BYTE m_byUnderline = 0;     // 0 or 1
    double m_dClipRatio = 1.0;  // clip margin ratio
    int32_t m_iFont = 0;        // index into the drawing's font list (0 the default stroke font)

private:
    void setFlag(BYTE bit, int on) { m_byFlags = on ? BYTE(m_byFlags | bit) : BYTE(m_byFlags & ~bit); }
};

// Check map of the font attributes: one byte per attribute (bit 0 chosen, bit 6 not
// applicable, bit 7 differing among the merged entities).
class _CZlFontMap {
public:
    enum {
        DIR,
        HEIGHT,
        WIDTH,
        LINEPITCH,
        CHARPITCH,
        SLANT,
        REFOFFY,
        REFOFFX,
        FONT,
        PLACE,
        BOLD,
        ITALIC,
        CLIP,
        UNDERLINE,
        CLIPRATIO,
        REFLINE,
        MIRROR,
        SIZE
    };

    // Whether byte i takes part (applicable and chosen).
    bool ckIsOn(int i) const { return (m_by[i] & 0x41) == 0x01; }
    // Map initialisers: the bytes of the kind get 0x80 for several entities, else init (0 for
    // the parts list and pointer kinds); the others 0x40.
    void ckInit_CZlText(int count, BYTE init);
    void ckInit_CZlDim(int count, BYTE init);
    void ckInit_CZlPlist(int count);
    void ckInit_CZlPointer(int count);
    void ckInit_CZlLlin(int count);
    // The initialiser of an entity type code (texts, dimensions, pointers, parts lists;
    // nothing applicable for other codes).
    void ckInitEnt(int type, int count);
    // 1 when any of bytes 0-13 takes part.
    int ckIsAnyChecked() const;
    // Folds one more entity (its map and record) into this map and the accumulated record;
    // 1 when any attribute was not yet differing.
    int ckMergeMap(_CZlFont* acc, const _CZlFontMap* entMap, const _CZlFont* entFont);

    BYTE m_by[SIZE] = {};

private:
    void init(unsigned applicable, int count, BYTE init);
};

// Angle in [0, 2 pi) of a sine and cosine.
double _kGetAngleOfSinCos(double sin, double cos);
// Angle in [0, 2 pi) of a font record's direction.
double _kGetFontDirAngle(const _CZlFont* font);
