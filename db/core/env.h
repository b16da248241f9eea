#pragma once
// The environment of one drawing: paper scale, units and precisions, grid, display
// switches, pen colours and widths, dimension and text modes, print sheet and print
// settings, snap rounding and the named line styles.

#include "db/draw/mcolor.h"
#include "db/geom/dvt2d.h"
#include "db/geom/reg2d.h"
#include "platform/win_types.h"

#include <QString>

#include <vector>

namespace plat {
class CFile;
}
class CZlHead;

// A named line style of the environment.
class CZlEnvLStyle {
public:
    QString m_strName;  // at most 24 characters in files
    MCOLOR m_mcColor;   // colour
    BYTE m_byPen = 0;   // pen number
    BYTE m_byLType = 0; // line-type number
    BYTE m_byLayer = 0; // layer; 0 matches any layer
};

// The line styles of an environment, in order, indexed from 0.
using CZlEnvLStyleAr = std::vector<CZlEnvLStyle>;

// The environment of one drawing. Construction gives the defaults of a new drawing.
class CZlEnv {
public:
    // Bits of the flag word.
    enum : DWORD {
        F_PENON = 0x1,
        F_PSCALE = 0xE,          // bits 1-3: paper scale kind
        F_DIMSTD = 0x30,         // bits 4-5: dimension standard
        F_DIMSRUN = 0x40,
        F_DIMORDD = 0x80,
        F_GRIDON = 0x100,
        F_GRIDTYPE = 0x200,
        F_UNITLEN = 0x1C00,      // bits 10-12: length unit code bits
        F_UNITANG = 0x2000,
        F_ARCDIV = 0x4000,
        F_POPIN = 0x8000,
        F_EXPT = 0x10000,
        F_SYMBOL = 0x20000,
        F_TIDR = 0x40000,
        F_DRAG = 0x80000,
        F_REF = 0x100000,
        F_DIMNEXPT = 0x200000,
        F_PARAM = 0x400000,
        F_DIMREFPT = 0x800000,
        F_TEXTMODE = 0x7000000,  // bits 24-26
        F_PRMEXE = 0x8000000,
        F_PRNSHEET = 0x10000000,
        F_DIMUNITOFF = 0x20000000,
        F_DIMORDD2 = 0x40000000,
        F_ALENOFF = 0x80000000
    };
    // Bits of the extension flag word.
    enum : DWORD {
        FX_DECUP = 0x1,
        FX_BYTED = 0x2,
        FX_SYSPROP = 0x4,
        FX_BLKCLINEOFF = 0x10000,
        FX_REFBASEOFF = 0x20000
    };
    // Bits of the print flags.
    enum : DWORD { PRN_ORGSET = 0x1, PRN_SIZESET = 0x2, PRN_SHEETDISP = 0x4 };

    // Texts and values of the standard paper scales 0-5 ("1/1" ... "1/100").
    static const char* const sm_pszPScales[6];
    static const double sm_dPScale[6];

    CZlEnv();
    // Starts from an empty environment and assigns.
    CZlEnv(const CZlEnv& o);
    // Copies every field up to the layer colour-confirm switch and the line styles; the
    // text-pointer figure switch and the length unit size are not copied.
    CZlEnv& operator=(const CZlEnv& o);
    ~CZlEnv() = default;

    // The environment itself.
    CZlEnv* ckGetCZlEnv() { return this; }

    // Paper scale: the kind (0-5 standard, 6 other); value and text when asked.
    int ckGetPScale(double* value, char* text) const;
    // Sets the paper scale; returns the previous kind. A negative kind is looked up from the text.
    int ckSetPScale(int kind, double value, const char* text);
    // Sets the paper scale from a value alone; returns the resulting kind.
    int ckSetPScaleEx(double value);
    double coScaleD2Z(double x) const { return x * m_dPScale; }
    double coScaleZ2D(double x) const { return x / m_dPScale; }

    // Length unit code 0-7 (mm, cm, m, km, inch, foot, yard, mile); brings the unit size up to date.
    int kGetUnitLenth();
    // Sets the length unit by code (outside 1-7: millimetres).
    void kSetUnitLenth(int code);
    // Sets the length unit whose size in mm lies within 1e-8 of size (else millimetres).
    void kSetUnitLenth(double size);
    // mm per length unit, as last brought up to date.
    double kGetUnitLenSize() const { return m_dUnitLen; }
    int kGetUnitAngle() const { return bit(F_UNITANG); }
    void kSetUnitAngle(int v) { setBit(F_UNITANG, v == 1); }

    // Pen colours.
    int kIsEnvPenOn() const { return bit(F_PENON); }
    void kSetEnvPenOn(int on) { setBit(F_PENON, on != 0); }
    // Dimension modes.
    int kGetEnvDimMode_sstd() const { return int((m_dwFlag & F_DIMSTD) >> 4); }
    void kSetEnvDimMode_sstd(int v) { m_dwFlag = (m_dwFlag & ~DWORD(F_DIMSTD)) | (DWORD(v & 3) << 4); }
    int kGetEnvDimMode_srun() const { return bit(F_DIMSRUN); }
    void kSetEnvDimMode_srun(int v) { setBit(F_DIMSRUN, v == 1); }
    int kGetEnvDimMode_ordd() const;
    void kSetEnvDimMode_ordd(int v);
    int kGetEnvDimMode_RefPoint() const { return bit(F_DIMREFPT); }
    void kSetEnvDimMode_RefPoint(int v) { setBit(F_DIMREFPT, v != 0); }
    int kGetEnvDimMode_alen() const { return bit(F_ALENOFF) ? 0 : 1; }
    void kSetEnvDimMode_alen(int v) { setBit(F_ALENOFF, v == 0); }
    int kIsEnvDimUnitDisp() const { return bit(F_DIMUNITOFF) ? 0 : 1; }
    void kSetEnvDimUnitDisp(int v) { setBit(F_DIMUNITOFF, v != 1); }
    // Grid.
    int kIsGridOn() const { return bit(F_GRIDON); }
    void kSetGrid(int on) { setBit(F_GRIDON, on != 0); }
    int kGetGridType() const { return bit(F_GRIDTYPE); }
    void kSetGridType(int v) { setBit(F_GRIDTYPE, v == 1); }
    // Arc division; the setter returns 1 when the bit changed.
    int kIsEnvArcDivide() const { return bit(F_ARCDIV); }
    int kSetEnvArcDivide(int on);
    double kGetEnvArcDivideAng() const { return m_dArcDivAng; }
    // Display switches.
    int kIsEnvPopinDisp() const { return bit(F_POPIN); }
    void kSetEnvPopinDisp(int on) { setBit(F_POPIN, on != 0); }
    int kIsEnvExptDisp() const { return bit(F_EXPT); }
    void kSetEnvExptDisp(int on) { setBit(F_EXPT, on != 0); }
    int kIsEnvSymbolDisp() const { return bit(F_SYMBOL); }
    void kSetEnvSymbolDisp(int on) { setBit(F_SYMBOL, on != 0); }
    // Symbol names and base points drawn: the stored switch, or shown for a command's run
    // (m_bySymbShowSw, never stored).
    int kIsEnvSymbolShown() const { return (bit(F_SYMBOL) || m_bySymbShowSw) ? 1 : 0; }
    int kIsEnvTidrDisp() const { return bit(F_TIDR); }
    void kSetEnvTidrDisp(int on) { setBit(F_TIDR, on != 0); }
    int kIsEnvDragDisp() const { return bit(F_DRAG); }
    void kSetEnvDragDisp(int on) { setBit(F_DRAG, on != 0); }
    int kIsEnvRefDisp() const { return bit(F_REF); }
    void kSetEnvRefDisp(int on) { setBit(F_REF, on != 0); }
    int kIsEnvDimnExptDisp() const { return bit(F_DIMNEXPT); }
    void kSetEnvDimnExptDisp(int on) { setBit(F_DIMNEXPT, on != 0); }
    int kIsEnvParamDisp() const { return bit(F_PARAM); }
    void kSetEnvParamDisp(int on) { setBit(F_PARAM, on != 0); }
    void kSetEnvPrmexeDisp(int on) { setBit(F_PRMEXE, on != 0); }
    int kIsEnvPrnSheetDisp() const { return bit(F_PRNSHEET); }
    void kSetEnvPrnSheetDisp(int on) { setBit(F_PRNSHEET, on != 0); }
    // Text mode 0-2.
    int kGetEnvTextMode() const;
    void kSetEnvTextMode(int mode);
    // Extension switches.
    int kIsEnvSysPropDisp() const { return (m_dwFlagEx & FX_SYSPROP) ? 1 : 0; }
    void kSetEnvSysPropDisp(int on) { setBitEx(FX_SYSPROP, on != 0); }
    int kIsEnvBlkClineDisp() const { return (m_dwFlagEx & FX_BLKCLINEOFF) ? 0 : 1; }
    void kSetEnvBlkClineDisp(int v) { setBitEx(FX_BLKCLINEOFF, v != 1); }
    int kIsEnvRefBaseDisp() const { return (m_dwFlagEx & FX_REFBASEOFF) ? 0 : 1; }
    void kSetEnvRefBaseDisp(int v) { setBitEx(FX_REFBASEOFF, v != 1); }
    // Conversion flag bit 0.
    int kGetEnvAntDosCv() const { return (m_dwCvFlag & 1) ? 1 : 0; }
    void kSetEnvAntDosCv(int on) { m_dwCvFlag = on ? (m_dwCvFlag | 1u) : (m_dwCvFlag & ~1u); }
    // Window font width.
    int kGetEnvWinFontWd() const { return m_byWinFontW; }
    void kSetEnvWinFontWd(int v) { m_byWinFontW = BYTE(v); }

    // Pen widths: plot widths in mm and display widths in pixels of pens i + 1 (i 0-7).
    int kIsEnvPlotPenSw() const { return m_byPlotPenSw; }
    void kSetEnvPlotPenSw(int v) { m_byPlotPenSw = BYTE(v); }
    int kIsEnvDispPenSw() const { return m_byDispPenSw; }
    void kSetEnvDispPenSw(int v) { m_byDispPenSw = BYTE(v); }
    // Width of pen i + 1 in mm; 0 for an index outside 0-7.
    double kGetEnvPlotPenWd(int i) const { return (i >= 0 && i < 8) ? m_dPlotPenWd[i] : 0.0; }
    // Display width of pen i + 1 in pixels; 1 for an index outside 0-7.
    int kGetEnvDispPenWd(int i) const { return (i >= 0 && i < 8) ? m_wDispPenWd[i] : 1; }
    int kIsEnvDPenFitPixel() const { return m_dwDPenFit ? 1 : 0; }
    // 1 when a plot pen width or the display pen fit switch differs from other's.
    int ckIsPenWidthChxed(const CZlEnv& other) const;
    // Recomputes the display pen widths from the plot widths for the screen.
    void ckOnPenWidthChxed();
    // The same for a device of the given pixels per millimetre.
    void _ckOnPenWidthChxed(double pixelsPerMm);

    // Snap rounding.
    double _ckSnapRound(double x) const;
    void _ckSnapRound(tagDVT2D in, tagDVT2D& out) const;
    int _ckIsSnapRoundEqu(double a, double b) const;
    int _ckIsSnapRoundEqu(tagDVT2D a, tagDVT2D b) const;
    // Recomputes the snap rounding factor.
    void _ckOnNewEnvSnap();
    void ckOnNewEnv() { _ckOnNewEnvSnap(); }

    // Line styles.
    CZlEnvLStyleAr& kGetLStyleArray() { return m_aLStyles; }
    int kGetLStyleNum() const { return int(m_aLStyles.size()); }
    CZlEnvLStyle* kGetLStyle(int i);
    void kRemoveLStyle(int i);
    // Index of the first style matching every given attribute; -1 when none.
    int kGetLStyleIndex(const MCOLOR& colour, int pen, int ltype, int layer) const;

    // --- drawing files ---
    // Bytes of the pen colours in a file of the revision: 48 from 14, else 8.
    static int _coGetPenColorSize(int revision) { return revision >= 14 ? 48 : 8; }
    // The pen colours in the form of the revision (eight colours, or eight older codes).
    void _coWritePenColor(plat::CFile* file, int revision) const;
    // 1 when all of them arrived.
    int _coReadPenColor(plat::CFile* file, int revision);
    // Appends the head sub-sections 4, 8, 9, 11-17, 19, 20, 24 and 25 at the file's position,
    // after bringing the file copies of the text options and the extension flag bits 0 and 1
    // up to date.
    void ckWrite(plat::CFile* file, int revision);
    // Reads the environment from the head section the head's directory names, in the head's
    // file revision. Mode bit 0: the whole environment (else only the paper scale value and
    // the dimension text offset); bit 1: also the line styles. 1 on success; 0 without a
    // head, on a short or damaged sub-section (the fields read so far keep their new values).
    int ckRead(plat::CFile* file, CZlHead* head, int mode);
    // Reads the environment record of an old-version file at the file's position. Mode bit
    // 0: the full record; defaults non-zero: also the head's defaults; layer non-zero: the
    // head's current layer (head may be null when neither is asked). 0 when the file ends early.
    int ckReadOldV(plat::CFile* file, CZlHead* head, int defaults, int mode, int layer);
    // Longest paper scale text in files.
    static constexpr int kPScaleTextMax = 11;

    // Fields, in stored order.
    DWORD m_dwFlag = 0x016080C0;  // display switches and modes
    MCOLOR m_mcPenColors[8];       // colours of pens 1-8
    double m_dPScale = 1.0;        // paper scale value N of 1/N
    char m_szPScale[12] = "1/1";   // paper scale text
    double m_dGridX = 10.0, m_dGridY = 10.0;
    SHORT m_nGridMrkX = 5, m_nGridMrkY = 5;
    double m_dIGridAngle;          // inclined grid angle (pi/6)
    double m_dIGridPitch = 10.0;
    SHORT m_nIGridMrk = 5;
    BYTE m_byA = 25;               // kept and copied
    BYTE m_byCLine = 5;            // construction-line option
    double m_dArcDivAng;           // arc divide angle (pi/180)
    BYTE m_byTxtOptCopy[3] = {0, 0, 0}; // file copies of zero-omission, C-difference, round-up
    double m_dIdxStAngle = 0.0;
    double m_dIdxAdAngle;          // index step angle (pi/4)
    SHORT m_nB = 10;               // kept and copied
    BYTE m_byC = 1;                // kept and copied
    double m_dPanMove = 0.2;
    double m_dPanZoom = 1.5;
    BYTE m_byPlotPenSw = 0;
    double m_dPlotPenWd[8];        // mm (0.3 each)
    DWORD m_dwFlagEx = 0;          // extension flag word
    BYTE m_byD = 0;                // kept and copied
    double m_dDimTxtOff = 0.0;     // dimension text offset, mm
    BYTE m_byDispPenSw = 0;
    WORD m_wDispPenWd[8];          // pixels (1 each)
    DWORD m_dwCvFlag = 0;          // conversion flags
    DWORD m_dwSnapSw = 0;          // snap rounding switch
    int32_t m_iSnapDigits = 2;     // snap rounding digits
    double m_dGridOrgX = 0.0, m_dGridOrgY = 0.0;
    DWORD m_dwPrnFlag = PRN_SHEETDISP; // print flags
    tagDVT2D m_vtPrnOrg{0.0, 0.0};     // print origin
    tagDVT2D m_vtSheetSize{297.0, 210.0};
    tagDREG2D m_regSheetMargin{{0.0, 0.0}, {0.0, 0.0}}; // left, bottom, right, top
    double m_dSnapFactor = 1000.0; // computed, never stored
    double m_dPrnScale = 1.0;
    tagDVT2D m_vtPrnShift{0.0, 0.0};
    DWORD m_dwPrnE = 1, m_dwPrnF = 1; // kept and copied
    double m_dPrnAngle = 0.0;
    DWORD m_dwPrnBaseType = 0;     // the database reports its inverse
    DWORD m_dwDPenFit = 0;         // display pen fit switch
    BYTE m_byZOmit = 100, m_byCDiff = 50, m_byDecUp = 0, m_byPoinTx = 0; // text options
    int32_t m_iDecL = 3, m_iDecA = 3, m_iDecC = 6;
    BYTE m_byBackSSw = 1, m_byOnlySSw = 1;
    MCOLOR m_mcColBack{253}, m_mcColOnly{254};
    BYTE m_byWinFontW = 0;
    BYTE m_byConfCSw = 0;          // layer colour-confirm switch
    BYTE m_byMarkupSw = 0;         // markups hidden (not stored)
    // Not copied:
    BYTE m_bySymbShowSw = 0;       // symbols shown while a command runs (not stored)
    BYTE m_byTxPtrFig = 0;         // text-pointer figure switch
    double m_dUnitLen = 1.0;       // mm per length unit
    CZlEnvLStyleAr m_aLStyles;

private:
    int bit(DWORD mask) const { return (m_dwFlag & mask) ? 1 : 0; }
    void setBit(DWORD mask, bool on) {
        if (on) m_dwFlag |= mask;
        else m_dwFlag &= ~mask;
    }
    void setBitEx(DWORD mask, bool on) {
        if (on) m_dwFlagEx |= mask;
        else m_dwFlagEx &= ~mask;
    }
    void copyFields(const CZlEnv& o);
};

// The scale value (paper to drawing) as the text stored beside the paper scale: a value of
// 1e-6 or less leaves the text unchanged; below 1 "1/n" when 1 / value lies within 1e-6 of a
// whole number n, else "1/" and 1 / value in "%f" without trailing zeros; from 1 "n/1", else
// the value in "%f" without trailing zeros and "/1". The narrow form writes at most size - 1
// bytes and a terminator.
void _ohGetScaleTvane(double value, char* text, int size);
void _ohGetScaleTvane(double value, QString& text);

// Process-wide start of the database library: records the library's folder, fills the
// sine table and angle constants, sets up the shared pens of the drawing surface for the UI
// mode and loads the stroke-font table from the font folder. 1 when stroke fonts were found.
int kZilLoadEnv(const char16_t* fontFolder, int uiMode);
// The folder of the database library's file as kZilLoadEnv recorded it (with its final
// separator); empty before.
const QString& kGetZilModuleFolder();
