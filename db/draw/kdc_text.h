#pragma once
// The character context of a text being drawn: layout state shared by the stroke-font and
// the Qt-font text drawing (pen, baselines, current sizes, modes and decorations).

#include "db/geom/dvt2d.h"
#include "db/text/font.h"
#include "db/text/text_measure.h"

#include <functional>

class CKDC;

// Character context of one text being drawn (lives for one draw call). Positions are text
// coordinates: x along the text from the line start, y up from the bottom of the box.
class _CKChInf {
public:
    // Main line and part line states.
    enum { L_NONE, L_OVER_PEND, L_UNDER_PEND, L_OVER_RUN, L_UNDER_RUN };
    enum { P_NONE, P_OVER_PEND, P_UNDER_PEND, P_OVER_RUN, P_UNDER_RUN };
    // Modes.
    enum { M_NORMAL, M_SUPER, M_SUB, M_REDUCED, M_CENTRE };

    // Sets the context up from the start point (ratio, volume and prepared font set before).
    void setUp(const tagDVT2D& start, int mirror, int useSlant);
    // Text point to world.
    tagDVT2D toWorld(double u, double v) const;
    // The sizes of a factor of the font (current width state kept).
    void setSizes(double f, double lsFactor);
    // The width state for a character (full-width or not).
    void setFull(bool full);
    // The end of a running line or span: E(X).
    double endX() const;
    // Back to the start of a new line (sizes, modes, pen), the baseline moved down.
    void newLine();

    ZlEnvTextRatio m_ratio = 0;
    tyTEXTVOL m_vol;
    _CZlFont m_font;          // copy of the record, sizes in world units
    double m_cos = 1.0, m_sin = 0.0;
    int m_code = 1;           // placement code
    tagDVT2D m_origin{0.0, 0.0};
    tagDVT2D m_off{0.0, 0.0}; // placement offset (px, py)
    double m_lineShift = 0.0; // per-line alignment shift of the current line
    int m_bSlant = 0;
    double m_tan = 0.0;
    double m_slantShift = 0.0;
    double m_extraShift = 0.0;
    int m_bMirror = 0;
    int m_bTrueType = 0;
    int m_bArcAbove = 0;
    int m_numeric = 0;
    int m_bPerLine = 0;       // each line aligned in the box on its own
    double m_boxWidth = 0.0;  // width of the text box

    double H = 0, W = 0, S = 0, LS = 0; // font sizes
    double r = 0.5, t = 0.5;            // decimal and tolerance ratios
    double m_X = 0.0;                   // pen
    double m_BL = 0.0;                  // baseline of the line
    double m_B = 0.0;                   // baseline of the characters
    double m_h = 0, m_w = 0, m_s = 0, m_ls = 0; // current sizes
    double m_f = 1.0;                   // size factor of the mode
    bool m_full = true;                 // full-width state of m_w
    int m_mode = M_NORMAL;
    double m_lift = 0.0;
    bool m_dec = false;                 // numeric decimals running
    bool m_lastJoin = false;            // the last character was U+E080
    int m_class = 0;                    // class of the current character
    double m_decoH = 0.0;               // decoration height

    int L = L_NONE;
    double Lx = 0, Ly = 0;
    int P = P_NONE;
    double Px = 0, Py = 0;
    int m_arc = 0; // 1 pending, 2 running
    double Ax = 0, Ay = 0;
    int m_frame = 0; // 1 pending, 2 running
    double Fx = 0, Fy = 0, Ftop = 0, Flift = 0;
    double Xs = 0, Xup = 0, Xup2 = 0;
};

// The layout steps of a text shared by the stroke-font and Qt-font drawing.
namespace textloop {

using LineWidthFn = std::function<double(int from, int count)>;
using CharFn = std::function<void(const char16_t* ch)>;

// Classifies a character and sets the sizes and width state it needs.
void beginChar(_CKChInf& c, char16_t ch);
// Advance width of the current character's cell.
double cellWidth(const _CKChInf& c);
// After a character of the advance width is drawn: decorations start, the pen advances.
void endChar(_CKChInf& c, char16_t ch, double advance);
// Every character of the text: line ends, controls and characters (drawChar), per-line
// alignment from lineWidth; open decorations are drawn at the end.
// With lineShown, a line it answers false for (given the line's baseline) has only its
// controls run: its characters would draw nothing visible, and what a line leaves to the next
// (the decorations waiting to start) comes from its controls alone.
using LineShownFn = std::function<bool(double baseline)>;
void run(CKDC* dc, _CKChInf& c, int n, const char16_t* text, const LineWidthFn& lineWidth, const CharFn& drawChar,
         const LineShownFn& lineShown = nullptr);
// The height the decorations of slanted texts are shifted by.
void setDecorationHeight(_CKChInf& c, int n, const char16_t* text);
// Appends a polyline of world points, as device points, to the surface's collected ones.
void collect(CKDC* dc, int n, const tagDVT2D* world);

} // namespace textloop

// The stroke-font cell of a drafting-symbol lead code (U+E080, U+E081, U+E08D, U+E092 to
// U+E094); 0 for any other character.
int kSymbolStrokeCell(char16_t c);
