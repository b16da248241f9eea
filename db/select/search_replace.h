#pragma once
// The search-and-replace job of a drawing: what is searched for (kind, layers, colours, pens,
// line types and one entity value compared by an operator), what is put in place (colour,
// pen, line type, value, or the text with every occurrence replaced), the per-entity test
// that says whether an entity matches and what a replacement would change, the reading and
// writing of entity values by value code and their binary forms.

#include "db/draw/mcolor.h"
#include "platform/win_types.h"

#include <QString>

#include <cstdint>

namespace plat {
class CFile;
}
class CZlEnt;
class _CZlFont;

// The colours, pens and line types searched for (a plain record of 300 bytes).
class _CSrchStyle {
public:
    _CSrchStyle() { IniSStyle(); }
    // Clears the whole record.
    void IniSStyle();
    // Recomputes the three derived words: a table is active when its flags are not all equal.
    void _preSrchFilter();
    // The flag of a value: colour index 0 read as 1 and above 263 as 263, pen and line type
    // 0 read as 1 (and above their tables as the last).
    int _isColorON(const MCOLOR& colour) const;
    int _isPenON(int pen) const;
    int _isLTypeON(int ltype) const;
    // Any derived word non-zero.
    int _isAnyFiltrON() const { return m_iColorOn || m_iPenOn || m_iLTypeOn ? 1 : 0; }

    int32_t m_iColorOn = 0;
    int32_t m_iPenOn = 0;
    int32_t m_iLTypeOn = 0;
    BYTE m_byColor[263] = {};
    BYTE m_byPen[8] = {};
    BYTE m_byLType[16] = {};
    BYTE m_byRes = 0;
};
static_assert(sizeof(_CSrchStyle) == 300);

// The colour, pen and line type put in place.
class _CRStyle {
public:
    _CRStyle() { IniRStyle(); }
    // Colour index 1 without a direct colour, pen 1, line type 1.
    void IniRStyle();
    // The binary form: the colour (6 bytes) for flag 2, the pen for 4, the line type for 8, in
    // that order. The reader answers 0 on a short read.
    int _coWrite(plat::CFile* file, int flags) const;
    int _coRead(plat::CFile* file, int flags);

    MCOLOR m_mcColor;
    BYTE m_byPen = 1;
    BYTE m_byLType = 1;
};

// One value per value code (0-27).
class _CSRVar {
public:
    // Every slot at its initial value, an empty text.
    _CSRVar() = default;
    // Empties the text; with full every slot takes its initial value.
    void IniSRVar(int full);
    // The binary form of the slot of one code (little-endian; the text as the library's
    // string form); codes without a slot write nothing. The reader answers 0 on a short read.
    int _coWrite(plat::CFile* file, int code) const;
    int _coRead(plat::CFile* file, int code);

    int32_t m_iPointShape = 1;   // 0
    double m_dRadius = 100.0;    // 1
    double m_dRadius1 = 100.0;   // 2
    double m_dRadius2 = 100.0;   // 3
    double m_dHoleDiam = 50.0;   // 4
    double m_dHoleExt = 0.0;     // 5
    MCOLOR m_mcColor2;           // 6
    BYTE m_byPen2 = 1;           // 7
    QString m_str;               // 8 (and 26, 27)
    int32_t m_iFont = 0;         // 9
    double m_dFontH = 5.0;       // 10
    double m_dFontW = 5.0;       // 11
    BYTE m_byFontPlace = 5;      // 12
    BYTE m_byFontClip = 0;       // 13
    double m_dFontScale = 1.0;   // 14
    MCOLOR m_mcColor2b;          // 15
    BYTE m_byPen2b = 1;          // 16
    BYTE m_byTermKind = 1;       // 17
    double m_dTermSize = 3.0;    // 18
    double m_dMarkSize = 10.0;   // 19
    double m_dMarkSize2 = 10.0;  // 20
    BYTE m_byMarkShape = 0;      // 21
    BYTE m_byMarkShape2 = 0;     // 22
    BYTE m_byDimByte2 = 3;       // 23
    BYTE m_byDimZomit = 0;       // 24
    BYTE m_byDimByte9 = 0;       // 25
    int32_t m_iUnused = 0;
};

// The comparison operators of a value search (a is the entity's value, b the searched one):
// 2 =, 3 differs, 4 <, 5 <=, 6 >, 7 >=; any other operator never holds. Colours and one-byte
// values know only equality: equal values pass for operator 2, different ones for any other.
class _CZlOperand {
public:
    static int s_OperandChkI(int op, int32_t a, int32_t b);
    // Both rounded to the decimals and compared as their fixed-point texts.
    static int s_OperandChkD(int op, double a, double b, int decimals);
    static int s_OperandChkColor(int op, const MCOLOR& a, const MCOLOR& b);
    static int s_OperandChkBYTE(int op, BYTE a, BYTE b);
};

// A search-and-replace job.
class _CZlSR {
public:
    // Search option bits.
    enum : int32_t { S_LAYER = 0x1, S_STYLE = 0x20, S_ENTVAL = 0x100, S_NOCAP = 0x200, S_NOZENHAN = 0x400 };
    // Replace option bits.
    enum : int32_t { R_COLOR = 0x2, R_PEN = 0x4, R_LTYPE = 0x8, R_ENTVAL = 0x10 };
    // Result bits of the per-entity test.
    enum : int {
        SR_COLOR = 0x2, SR_PEN = 0x4, SR_LTYPE = 0x8, SR_VALUE = 0x10, SR_MATCHED = 0x100, SR_TEXT = 0x1000
    };

    _CZlSR();
    // Clears the search style, the options, layer flags and derived words, resets the replace
    // style, empties both texts; target kind 10, operator 1, value codes 8. The scope stays.
    void IniSR();

    int isSLayer() const { return (m_iSOpt & S_LAYER) ? 1 : 0; }
    int isSStyle() const { return (m_iSOpt & S_STYLE) ? 1 : 0; }
    int isSEntVal() const { return (m_iSOpt & S_ENTVAL) ? 1 : 0; }
    int isSNoCap() const { return (m_iSOpt & S_NOCAP) ? 1 : 0; }
    int isSNoZenHan() const { return (m_iSOpt & S_NOZENHAN) ? 1 : 0; }
    int isREntVal() const { return (m_iROpt & R_ENTVAL) ? 1 : 0; }
    int isRColor() const { return (m_iROpt & R_COLOR) ? 1 : 0; }
    int isRPen() const { return (m_iROpt & R_PEN) ? 1 : 0; }
    int isRLType() const { return (m_iROpt & R_LTYPE) ? 1 : 0; }
    int isSelSR() const { return m_iScope == 1 ? 1 : 0; }
    void setSLayer(int on) { setBit(m_iSOpt, S_LAYER, on); }
    void setSStyle(int on) { setBit(m_iSOpt, S_STYLE, on); }
    void setSEntVal(int on) { setBit(m_iSOpt, S_ENTVAL, on); }
    void setSNoCap(int on) { setBit(m_iSOpt, S_NOCAP, on); }
    void setSNoZenHan(int on) { setBit(m_iSOpt, S_NOZENHAN, on); }
    void setREntVal(int on) { setBit(m_iROpt, R_ENTVAL, on); }
    void setRColor(int on) { setBit(m_iROpt, R_COLOR, on); }
    void setRPen(int on) { setBit(m_iROpt, R_PEN, on); }
    void setRLType(int on) { setBit(m_iROpt, R_LTYPE, on); }

    // What the target kind has: a value (not any kind, lines or NURBS), pens (not points),
    // line types; the replaceable attributes as result bits.
    int hasEntVal() const;
    int hasPEN() const;
    int hasLType() const;
    int theEntRA() const;

    // The derived words; both must run after a change and before the first coFiltrPreSR.
    int PreExe();
    int PreStyFilter();
    // The per-entity test: result bits, 0 when the entity does not match or nothing would
    // change. A text replacement appends the new text to text.
    int coFiltrPreSR(CZlEnt* ent, QString& text);
    int _coFiltrPreSR_V(CZlEnt* ent, QString& text);
    int _coFiltrPreSR_VS(CZlEnt* ent);
    int _coFiltrPreSR_VR(CZlEnt* ent);
    int _coFiltrPreSR_VStr(CZlEnt* ent, QString& text);

    // The entity's value of a code into the holder's slot, and back; 0 when the entity has
    // no such value (codes 26 and 27 are never written).
    static int s_GetEntVal(int code, CZlEnt* ent, _CSRVar& var);
    static int s_SetEntVal(int code, CZlEnt* ent, const _CSRVar& var);
    static int s_GetEntVal_Font(int code, const _CZlFont& font, _CSRVar& var);
    static int s_SetEntVal_Font(int code, _CZlFont& font, const _CSRVar& var);
    static int s_GetEntVal_Str(CZlEnt* ent, QString& text);
    static int s_SetEntVal_Str(CZlEnt* ent, const QString& text);
    // Flags 2, 4, 8: the first colour, first pen and line type (a parts list's own) from the
    // style; what the entity has of them, in the same form as _CRStyle::_coWrite.
    static void s_SetEntStyle(CZlEnt* ent, int flags, const _CRStyle& style);
    static void s_WriteEntStyle(plat::CFile* file, CZlEnt* ent, int flags);

    _CSrchStyle m_sStyle;
    _CRStyle m_rStyle;
    int32_t m_iScope = 0;
    int32_t m_iSOpt = 0;
    int32_t m_iEntType = 10;
    int32_t m_iOperand = 1;
    int32_t m_iSValCode = 8;
    int32_t m_iRValCode = 8;
    int32_t m_iRes = 0;
    _CSRVar m_sVar;
    _CSRVar m_rVar;
    int32_t m_iROpt = 0;
    int32_t m_iStyFilter = 0;
    int32_t m_iExe = 0;
    BYTE m_byLayer[255] = {};

private:
    static void setBit(int32_t& w, int32_t bit, int on) { w = on ? (w | bit) : (w & ~bit); }
};
