#pragma once
// The default sets of the defaults record: one record per entity kind, fields in stored
// order. Default construction gives the values of a new drawing. The meaning of single
// values belongs to the entity kinds that read them; the comments name what is known.

#include "db/draw/mcolor.h"
#include "platform/win_types.h"

#include <numbers>

namespace zldef {
constexpr double kPi2 = std::numbers::pi / 2;
constexpr double kPi4 = std::numbers::pi / 4;
constexpr double kPi6 = std::numbers::pi / 6;
} // namespace zldef

// Texts (58 bytes in files).
struct ZlDefText {
    BYTE m_byKind = 5;  // placement 1-9
    double m_dVal[6] = {5.0, 5.0, 1.0, 1.0, zldef::kPi2, 0.0}; // height, width, pitch, gap, slant, angle
    BYTE m_byV1 = 8;
    BYTE m_byV2 = 80;
    DWORD m_dwV = 0;
    BYTE m_byE[3] = {1, 1, 1};
};

// Dimension texts (54 bytes).
struct ZlDefDimTx {
    BYTE m_byPen = 1;
    MCOLOR m_mcColor{1};
    double m_dVal[5] = {5.0, 5.0, 0.0, 1.0, zldef::kPi2}; // height, width, ..., slant
    DWORD m_dwV = 0;
    BYTE m_byE[3] = {1, 1, 1};
};

// Dimensions (339 bytes).
struct tagTvDefDIM {
    MCOLOR m_mcColor{2};
    BYTE m_byPen = 2;
    double m_dVal[6] = {10.0, 1.0, 1.0, 6.0, 5.0, zldef::kPi6};
    BYTE m_byV1 = 3;
    BYTE m_byV2 = 3;
    double m_dV3 = 3.0;
    BYTE m_byV4 = 1;
    double m_dV5 = 1.0;
    char m_szValue[255] = "1/1"; // dimension value text, single-byte, zero-terminated
    BYTE m_byV6 = 0;
    double m_dV7 = 5.0;
    BYTE m_byV8 = 1;
};

// Entity texts: 20 texts of 64 characters and a terminator (2,600 bytes).
struct ZlDefEntTxExW {
    char16_t m_szTx[20][65] = {};
};

// The older entity-text form: five texts of 9 bytes in code page 932 (45 bytes).
struct ZlDefEntTx {
    char m_szTx[5][9] = {};
};

// C-difference values and texts (1,048 bytes).
struct ZlDefCdiffW {
    double m_dVal[3] = {0.0, 0.1, -0.1};
    char16_t m_szTx[2][256] = {u"0.1", u"-0.1"};
};

// Leaders and pointers (77 bytes): pointer pen and colour, text colour and pen, text values.
struct ZlDefPointer {
    BYTE m_byPenPtr = 2;
    MCOLOR m_mcColorPtr{2};
    MCOLOR m_mcColorTx{1};
    BYTE m_byPenTx = 1;
    double m_dVal[5] = {5.0, 5.0, 1.0, 1.0, zldef::kPi2};
    DWORD m_dwV = 0;
    BYTE m_byV1 = 1;
    BYTE m_byV2 = 1;
    double m_dV3 = 3.0;
    BYTE m_byV4 = 1;
    double m_dV5 = 10.0;
};

// Pointer extension (9 bytes).
struct ZlDefPointerEx {
    double m_dV = 10.0;
    BYTE m_byV = 0;
};

// Holes (15 bytes).
struct ZlDefHole {
    BYTE m_byKind = 2;
    MCOLOR m_mcColor{1};
    double m_dV = 0.0;
};

// Symbol texts (38 bytes).
struct ZlDefSymTx {
    BYTE m_byKind = 5;  // placement 1-9
    double m_dVal[4] = {10.0, 10.0, zldef::kPi2, 0.0};
    DWORD m_dwV = 0;
    BYTE m_byE = 1;
};

// Text index angles (16 bytes).
struct ZlDefTI {
    double m_dAngle[2] = {zldef::kPi6, zldef::kPi6};
};

// Construction lines (9 bytes).
struct ZlDefCline {
    BYTE m_byColorC = 18; // construction-line colour code 17-24
    double m_dV = 2.0;
};

// One colour, pen and line-type group of the parts list.
struct ZlDefPListCPL {
    MCOLOR m_mcColor{1};
    BYTE m_byPen = 1;
    BYTE m_byLType = 1;
};

// The font values of the parts list (six doubles, a word and two bytes).
struct ZlDefPListFont {
    double m_dVal[6] = {5.0, 5.0, 1.0, 1.0, zldef::kPi2, 0.0};
    DWORD m_dwV = 0;
    BYTE m_byE[2] = {1, 1};
};

// Parts lists (149 bytes).
struct ZlDefPList {
    BYTE m_byV = 1;
    ZlDefPListCPL m_cpl[3] = {{MCOLOR(1), 1, 1}, {MCOLOR(1), 1, 1}, {MCOLOR(1), 1, 2}};
    MCOLOR m_mcColor4{2};
    BYTE m_byPen4 = 2;
    MCOLOR m_mcColor5{2};
    BYTE m_byV1 = 1;
    BYTE m_byV2 = 0;
    BYTE m_byV3 = 31;
    ZlDefPListFont m_font[2];

    // The fields by their meaning: the groups above straddle the stored order of frame pen,
    // colour and line type, ruled-line pen, colour and line type, bound-line pen, colour and
    // line type, title pen and colour, value pen and colour.
    BYTE& framePen() { return m_byV; }
    MCOLOR& frameColour() { return m_cpl[0].m_mcColor; }
    BYTE& frameLType() { return m_cpl[0].m_byPen; }
    BYTE& rulePen() { return m_cpl[0].m_byLType; }
    MCOLOR& ruleColour() { return m_cpl[1].m_mcColor; }
    BYTE& ruleLType() { return m_cpl[1].m_byPen; }
    BYTE& boundPen() { return m_cpl[1].m_byLType; }
    MCOLOR& boundColour() { return m_cpl[2].m_mcColor; }
    BYTE& boundLType() { return m_cpl[2].m_byPen; }
    BYTE& titlePen() { return m_cpl[2].m_byLType; }
    MCOLOR& titleColour() { return m_mcColor4; }
    BYTE& valuePen() { return m_byPen4; }
    MCOLOR& valueColour() { return m_mcColor5; }
    BYTE& placement() { return m_byV1; }
    BYTE& titleBottom() { return m_byV2; }
    BYTE& display() { return m_byV3; }
};

// One single hatch: angle and pitch.
struct ZlDefFillSgl {
    double m_dAngle;
    double m_dPitch;
};

// Single hatches for the sub-types 1 and 2 (32 bytes).
struct ZlDefFillSingle {
    ZlDefFillSgl m_set[2] = {{zldef::kPi4, 5.0}, {-zldef::kPi4, 5.0}};
};

// One cross hatch: angle 1, pitch 1, angle 2, pitch 2.
struct ZlDefFillCrs {
    double m_dAngle1;
    double m_dPitch1;
    double m_dAngle2;
    double m_dPitch2;
};

// Cross hatches for the sub-types 1 and 2 (64 bytes).
struct ZlDefFillCross {
    ZlDefFillCrs m_set[2] = {{zldef::kPi4, 5.0, -zldef::kPi4, 5.0}, {zldef::kPi4, 10.0, -zldef::kPi4, 10.0}};
};

// Double hatch (24 bytes).
struct ZlDefFillDouble {
    double m_dVal[3] = {zldef::kPi4, 10.0, 3.0};
};

// Earth hatch (16 bytes).
struct ZlDefFillEarth {
    double m_dVal[2] = {0.0, 16.0};
};

// Cylinder hatch (24 bytes).
struct ZlDefFillCylinder {
    double m_dVal[3] = {0.0, 1.6, 1.6};
};

// Stacked-brick hatch (40 bytes).
struct ZlDefFillStkBrick {
    double m_dVal[5] = {0.0, 18.0, 28.0, 2.0, 2.0};
};

// Running-brick hatch (40 bytes).
struct ZlDefFillRunBrick {
    double m_dVal[5] = {0.0, 18.0, 28.0, 2.0, 2.0};
};

// Concrete hatch (24 bytes).
struct ZlDefFillTriple {
    double m_dVal[3] = {zldef::kPi4, 15.0, 3.0};
};

// Second pointer extension (226 bytes).
struct ZlDefPntrEx2W {
    BYTE m_byLead[6] = {0, 1, 0, 0, 0, 0};
    char16_t m_szTx[2][9] = {};
    double m_dVal[3] = {0.0, 0.0, 0.0};
    BYTE m_byV1 = 0;    // byte 66
    BYTE m_byV2 = 0;
    BYTE m_byRes[6] = {};
    double m_dV = 1.0;  // bytes 74-81
    BYTE m_byRest[144] = {};
};

// Tolerance frames (63 bytes). A set of its own starts with both colours cleared.
struct ZlDefToler {
    MCOLOR m_mcColor;
    BYTE m_byPen = 0;
    double m_dVal[3] = {0.0, 0.0, 0.0};
    BYTE m_byV1 = 0;
    BYTE m_byV2 = 0;
    double m_dV3 = 0.0;
    BYTE m_byV4 = 0;
    double m_dV5 = 0.0;
    BYTE m_byV6 = 0;
    MCOLOR m_mcColor2;
    DWORD m_dwV = 0;
    BYTE m_byE[2] = {0, 0};
};

// Dimension extension (128 bytes); byte 0 is 1 for radius dimensions with a horizontal line.
struct tagTvDefDimEx {
    BYTE m_byRHLine = 1;
    BYTE m_byRes1[2] = {};
    WORD m_wV = 1;
    BYTE m_byV = 0;
    BYTE m_byRes2[10] = {};
    double m_dV = 15.0;
    BYTE m_byRest[104] = {};
};

// Text extension (128 bytes).
struct ZlDefTextEx {
    double m_dV = 1.0;
    BYTE m_byRest[120] = {};
};

// Dimension value texts: three columns of 20 texts of 255 units (30,600 bytes).
struct ZlDefDimValTx {
    char16_t m_szTx[3][20][255] = {};
};
