#pragma once
// Dimension attribute record, the flat record of every editable dimension attribute and its
// check map.

#include "platform/win_types.h"

#include <cstring>
#include <initializer_list>

class CZlBase;
class CZlDef;
class _CZlFont;
namespace plat {
class CFile;
}

// The packed attribute record of a dimension (16 bytes; stored as it lies: 16 bytes above
// revision 10, the first 10 up to it).
class CZlDimAttr {
public:
    static constexpr int kBytes = 16;
    static constexpr int kBytesOld = 10;

    // Bits of m_byFlags.
    enum : BYTE {
        F_ZOMIT = 0x01, F_SW1 = 0x02, F_SW2 = 0x04, F_DIR = 0x08, F_ATYPE = 0x10, F_BREAK = 0x20,
        F_TEXT = 0x40, F_UNIT = 0x80
    };
    // Bits of m_dwEx.
    enum : DWORD { FX_SPANREV = 0x1, FX_MLA = 0x2 };

    int ckGetDimKind() const { return m_byKind; }
    // What inserting into a chain may do for the kind: 3, 2, 1 or 0.
    unsigned ckGetEnableInsDimStatus() const;
    int kmIsRunDim() const { return m_byKind == 3 || m_byKind == 4; }
    int kmIsHalfDim() const { return m_byKind == 5 || m_byKind == 18; }
    int ckIsDimBreakableKind() const { return m_byKind < 8; }
    int ckIsDimScaleableKind() const { return !(m_byKind == 8 || m_byKind == 9 || m_byKind == 26); }
    int ckIsDimRadHole() const { return m_byKind == 19 || m_byKind == 23; }
    int ckIsDimDiamHole() const { return m_byKind == 16 || m_byKind == 22; }
    int ckIsDimRDHoleAll() const { return ckIsDimRadHole() || ckIsDimDiamHole(); }
    int ckIsDimRDHoleOnly() const { return m_byKind == 19 || m_byKind == 16; }
    int ckIsDimRDHole2nd() const { return m_byKind == 23 || m_byKind == 22; }
    int ckIsDimAngle() const { return m_byKind == 8 || m_byKind == 9; }
    int ckIsDimRadAll() const;
    int ckIsDimDiamAll() const;
    int ckIsDimCoord() const { return m_byKind >= 24 && m_byKind <= 26; }
    // Radius and diameter kinds drawn without the jog.
    int ckIsDimRDNotThunder() const;
    int ckIsDlfFree() const { return m_byLeaderMode == 2 || m_byLeaderMode == 3; }
    int ckIsDlfParl() const { return m_byLeaderMode == 4 || m_byLeaderMode == 5; }

    // Flag bits: readers give 0 or 1 (the unit bit its mask); writers set for non-zero,
    // except SideDir and atype, which set only for 1.
    int kmDimA_zomit() const { return bit(F_ZOMIT); }
    void ckSetDimA_zomit(int on) { setBit(F_ZOMIT, on != 0); }
    int kmDimA_sw1() const { return bit(F_SW1); }
    void ckSetDimA_sw1(int on) { setBit(F_SW1, on != 0); }
    int kmDimA_sw2() const { return bit(F_SW2); }
    void ckSetDimA_sw2(int on) { setBit(F_SW2, on != 0); }
    int kmDimA_dir() const { return bit(F_DIR); }
    void ckSetDimA_SideDir(int v) { setBit(F_DIR, v == 1); }
    void kmDimA_SetInsideDir() { setBit(F_DIR, true); }
    void kmDimA_SetOutsideDir() { setBit(F_DIR, false); }
    int kmDimA_atype() const { return bit(F_ATYPE); }
    void ckSetDimA_atype(int v) { setBit(F_ATYPE, v == 1); }
    int kmDimA_bflag() const { return bit(F_BREAK); }
    void ckSetDimA_bflag(int on) { setBit(F_BREAK, on != 0); }
    int kmDimA_textFlag() const { return bit(F_TEXT); }
    void ckSetDimA_textFlag(int on) { setBit(F_TEXT, on != 0); }
    int kmDimA_IsUnitDisp() const { return m_byFlags & F_UNIT; }
    void ckSetDimA_UnitDisp(int on) { setBit(F_UNIT, on != 0); }
    int kmDimAEx_IsSpanReverse() const { return (m_dwEx & FX_SPANREV) ? 1 : 0; }
    void ckSetDimAEx_SpanReverse(int on) { m_dwEx = on ? (m_dwEx | FX_SPANREV) : (m_dwEx & ~DWORD(FX_SPANREV)); }
    int kmDimAEx_IsMLAnnotate() const { return int(m_dwEx & FX_MLA); }
    void ckSetDimAEx_MLAnnotate(int on) { m_dwEx = on ? (m_dwEx | FX_MLA) : (m_dwEx & ~DWORD(FX_MLA)); }

    // The stored image (little-endian): 16 bytes, or the first 10 for old revisions; the
    // reader of the short form leaves the reserved bytes and m_dwEx 0.
    void ckToBytes(BYTE out[kBytes]) const;
    void ckFromBytes(const BYTE* in, int bytes);
    // The record of a revision (db/text/dim_records.cpp): 16 bytes from revision 11, 10 before;
    // kinds 22 and 23 written as 16 and 19 in revisions 11 and 12. The reader takes nothing
    // from a short record (0).
    void ckWriteZil(plat::CFile* file, int version) const;
    int ckReadZil(plat::CFile* file, int version);

    BYTE m_byFlags = 0;       // bit flags above
    BYTE m_byKind = 0;        // dimension kind 0-26
    BYTE m_byDecimals = 0;    // decimal digits of the value text
    BYTE m_byTierNo = 0;      // tier in a layered chain, 1 for the first
    BYTE m_byLeaderMode = 0;  // 0/1 none, 2/3 free, 4/5 parallel leader
    BYTE m_byTermStart = 0;   // terminal mark at the first end
    BYTE m_byTermEnd = 0;     // terminal mark at the second end
    BYTE m_byLeaderTerm = 0;  // terminal mark of the text leader
    BYTE m_byChain = 0;       // chain join code
    BYTE m_byGroupMark = 0;   // digit grouping: 0 none, 1 comma, 2 space
    BYTE m_byRes[2] = {};     // reserved
    DWORD m_dwEx = 0;         // bit 0 span reversed, bit 1 multi-line annotation

private:
    int bit(BYTE m) const { return (m_byFlags & m) ? 1 : 0; }
    void setBit(BYTE m, bool on) { m_byFlags = on ? BYTE(m_byFlags | m) : BYTE(m_byFlags & ~m); }
};
static_assert(sizeof(CZlDimAttr) == CZlDimAttr::kBytes);

// Everything a user can set for a dimension; copies copy the whole record.
class CZlDimExAttr {
public:
    static constexpr int kScaleTextBytes = 255;

    // The drawing's dimension defaults for a dimension of the kind.
    void ckLoadDef(int kind, CZlBase* base);
    // The same from a defaults record (a style file's).
    void ckLoadDef(int kind, const CZlDef& def);
    // Kind presets for a dimension a command adds (value: tier; flag: joined to the previous).
    void ckDefOnOpeInc(int value, int flag);

    double m_dDimDistance = 0.0;     // 0
    double m_dSpacing = 0.0;         // 1
    double m_dSpacingDelta = 0.0;    // 2
    double m_dOvershoot = 0.0;       // 3
    double m_dSlantAngle = 0.0;      // 4 (radians)
    double m_dShiftLineLength = 0.0; // 5
    double m_dShiftLineHeight = 0.0; // 6
    double m_dTermLength = 0.0;      // 7
    double m_dLeaderTermLength = 0.0; // 8
    double m_dBreakValue = 0.0;      // 9
    double m_dShaftLength = 0.0;     // 10
    double m_dScale = 0.0;           // 11
    char m_szScale[kScaleTextBytes] = {}; // 11, narrow, zero-terminated
    BYTE m_byKind = 0;               // 12
    BYTE m_byTermStart = 0;          // 13
    BYTE m_byTermEnd = 0;            // 14
    BYTE m_byNarrowTerm = 0;         // 15
    BYTE m_byLeaderMode = 0;         // 16
    BYTE m_byLeaderTerm = 0;         // 17
    BYTE m_byBreakOn = 0;            // 18
    BYTE m_byArcLenType = 0;         // 19
    BYTE m_byExtLineStart = 0;       // 20
    BYTE m_byExtLineEnd = 0;         // 21
    BYTE m_byTermInside = 0;         // 22
    BYTE m_byDecimals = 0;           // 23
    BYTE m_byZeroOmit = 0;           // 24
    BYTE m_byGroupMark = 0;          // 25
    BYTE m_byMouldDigits = 0;        // 26
    BYTE m_byFixedText = 0;          // 27
    BYTE m_byChain = 0;              // 28
    BYTE m_byTierNo = 0;             // 29
    BYTE m_byMultiLine = 0;          // 30 (0 or 2)
    BYTE m_byCoordDimLine = 0;       // 31
    BYTE m_byCoordFormat = 0;        // 32
    BYTE m_byCoordMark = 0;          // 33
    double m_dCoordMarkHeight = 0.0; // 34
};

// Check map of CZlDimExAttr: one byte per attribute (0x40 not applicable, 0x80 the edited
// dimensions differ, bit 0 chosen). A new map holds 0x40 in every byte.
class _CZlDimExMap {
public:
    enum { SIZE = 35 };
    enum : BYTE { NA = 0x40, VARY = 0x80 };

    _CZlDimExMap() { std::memset(m_by, NA, sizeof m_by); }

    // The map of one kind for count dimensions.
    void ckInit_CZlDim(int kind, int count);
    // Byte i takes part: chosen and applicable.
    bool ckIsOn(int i) const { return (m_by[i] & 0x41) == 0x01; }

    // ---- dimension edits ----
    // Folds a further dimension (its map and attributes) into the accumulated attributes: the
    // 12 reals (1e-6; the scale text goes with the scale), the one-byte settings 13-27 and
    // 30-33 and the last real. 1 while any merged byte does not vary yet.
    int ckMergeMap(CZlDimExAttr& acc, const _CZlDimExMap& entMap, const CZlDimExAttr& ent);
    // Exchanges the side pairs (13 and 14, 20 and 21) of the map and of the attributes (each
    // may be null): the form of a dimension whose direction code is odd.
    static void s_ckSwapSides(CZlDimExAttr* attr, _CZlDimExMap* map);

    BYTE m_by[SIZE];

protected:
    void ckInit_CZlDimSSTD(BYTE mark);
    void ckInit_CZlDimSRUN(BYTE mark);
    void ckInit_CZlDimCRUN(BYTE mark);
    void ckInit_CZlDimHAL(BYTE mark);
    void ckInit_CZlDimSSLT(BYTE mark);
    void ckInit_CZlDimORDD(BYTE mark);
    void ckInit_CZlDimANG(BYTE mark);
    void ckInit_CZlDimRAD(BYTE mark);
    void ckInit_CZlDimRAD2(BYTE mark);
    void ckInit_CZlDimRAD3(BYTE mark);
    void ckInit_CZlDimDiam(BYTE mark);
    void ckInit_CZlDimALEN(BYTE mark);
    void ckInit_CZlDimZADO(BYTE mark);
    void ckInit_CZlDimZADC(BYTE mark);
    void ckInit_CZlDimZADH(BYTE mark);

private:
    void setAll(BYTE mark, std::initializer_list<int> applicable);
};
static_assert(sizeof(_CZlDimExMap) == _CZlDimExMap::SIZE);

// The dimension text font of a defaults record: sizes, slant, font (the drawing's list index)
// and the bold, italic and clip switches; direction (1, 0), placement 4, no offsets.
void _kDimFontFromDef(const CZlDef& def, _CZlFont& font);
