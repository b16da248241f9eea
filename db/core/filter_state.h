#pragma once
// The filter records of a drawing's filter set: the entity, colour, pen, layer, line-type
// and group filter, the property selection and the entity-value filter.

#include "platform/win_types.h"

#include <QStringList>

#include <vector>

class CZlEnt;
class CZlProp;
class MCOLOR;
struct ZlPropItem;

// An entity filter record (display filter, selection filter or its backup). A flag set
// means shown (display) or wanted (selection); the summary words say whether a table
// restricts at all. Copied whole by assignment.
class _CZlFilterECPLLG {
public:
    static constexpr int kKindCn = 39;
    static constexpr int kLayerCn = 255;
    static constexpr int kColorCn = 263;
    static constexpr int kPenCn = 8;
    static constexpr int kLTypeCn = 16;
    // Positions of some kind flags.
    enum : int {
        K_LINE = 0, K_POINT, K_CIRC, K_ARC, K_OVAL, K_EARC, K_HOLE, K_SPLINE, K_TEXT, K_SYTEXT,
        K_DIM0, K_DIM9 = K_DIM0 + 9, K_LLIN, K_LTEXT, K_BALN, K_MARKER, K_PAINT, K_FILL, K_SYMB,
        K_RPICT, K_RSYM, K_PARAML, K_PARAMR, K_PARAMA, K_PLIST, K_OLE, K_IMG, K_TOLER, K_TOLLN,
        K_DATUM, K_BLOCK
    };
    // Attribute classes of an entity kind: second colour and pen, first colour, first pen,
    // line type.
    enum : int { CHK_SECOND = 1, CHK_COLOR = 2, CHK_PEN = 4, CHK_LTYPE = 8 };

    // ckInit(0).
    _CZlFilterECPLLG() { ckInit(0); }

    // all = 0: every flag off, symbol members and group number 1 (selection use);
    // all non-zero: every flag on, layer filter, group filter, symbol members and group
    // number 0 (display use). The colour, pen and line-type summaries become 0.
    void ckInit(int all);
    void ckInitSel() { ckInit(0); }
    void ckInitDisp() { ckInit(1); }
    void ckCheckDispAllON() { ckInit(1); }
    // Every table restricts (summary words -1); the flags stay.
    void ckCheckDispAllOFF();
    // The symbol-member byte is non-zero.
    int ckIsSymbSubON() const { return m_bySymbSub ? 1 : 0; }

    // Summary words for selection use: a table restricts when its flags are not all equal.
    void ckDetectSelcFilter();
    // Summary words for display use: a table restricts when some flag is 0.
    void ckDetectDispFilter();
    // Whether the record restricts selection (any summary, layer, group, markup-only or
    // blanked-only switch, or members of symbols excluded).
    int ckGetFilterSelStatus() const;
    // Whether the record restricts display (any summary, or the layer byte 0).
    int ckGetFilterDispStatus() const;

    // Attribute-class bits (CHK_*) of an entity type code.
    static int _ckIsEntChkType(int type);
    // Position of the kind flag of a type code; -1 for codes without one.
    static int s_ckKindIndex(int type);
    // The kind flag of a type code (0 for codes without one).
    int _ckIsEntDispON(int type) const;
    int _ckIsEntSelcON(int type) const;
    // Selection and display tests of an entity.
    int ckIsEntSelcON(CZlEnt* ent) const;
    int ckIsEntDispON(CZlEnt* ent) const;

    // Flag of a colour (palette index; 0 read as 1, above 263 as 263).
    int coIsColorON(const MCOLOR& colour) const;
    // Flags at 0-based positions (position + 1 is the colour, pen or line type).
    int ckIsColorON(int pos) const { return m_byColor[clampPos(pos, kColorCn)] ? 1 : 0; }
    int ckIsPenON(int pos) const { return m_byPen[clampPos(pos, kPenCn)] ? 1 : 0; }
    int ckIsLtypeON(int pos) const { return m_byLType[clampPos(pos, kLTypeCn)] ? 1 : 0; }
    // 1 when the summary is clear or one of the n values has its flag set (0 for n <= 0
    // while the summary is set).
    int coIsAnyVisColor(int n, const MCOLOR* colours) const;
    int coIsAnyVisPen(int n, const int* pens) const;

    // Kind-group setters (flags 1 when on is non-zero, else 0).
    void ckSetCircArc(int on);
    void ckSetOvalEarc(int on);
    void ckSetText(int on);
    void ckSetDim(int on);
    void ckSetPointer(int on);
    void ckSetMeasureDim(int on);
    // These two store the argument's low byte itself.
    void ckSetTlrDtm(int value);
    void ckSetOrderAble(int value);
    // Kind-group queries: 1 when every flag of the group is set.
    int ckIsOnCircArc() const;
    int ckIsOnOvalEarc() const;
    int ckIsOnText() const;
    int ckIsOnDim() const;
    int ckIsOnPointer() const;
    int ckIsOnMeasureDim() const;
    int ckIsOnTlrDtm() const;

    // Visibility while drawing: a value passes when its summary is clear or its flag is set.
    int coIsVisColor(const MCOLOR& colour) const;
    int coIsVisPen(int pen) const;
    int coIsVisLtype(int ltype) const;
    int coIsVisCP(const MCOLOR& colour, int pen) const;
    int coIsVisCPL(const MCOLOR& colour, int pen, int ltype) const;

    int32_t m_iKindOn = 0;    // summary: the kind flags restrict
    int32_t m_iColorOn = 0;   // summary: the colour flags restrict
    int32_t m_iPenOn = 0;     // summary: the pen flags restrict
    int32_t m_iLTypeOn = 0;   // summary: the line-type flags restrict
    BYTE m_byKind[kKindCn] = {};
    BYTE m_byCLine = 0;       // construction lines
    BYTE m_byRes1 = 0;
    BYTE m_byMarkup = 0;      // markup only
    BYTE m_byBlanked = 0;     // blanked only
    BYTE m_byLayerOn = 0;     // layer filter on
    BYTE m_byGroupOn = 0;     // group filter on
    BYTE m_bySymbSub = 0;     // members of symbols may be selected
    BYTE m_byRes2 = 0;
    BYTE m_byLayer[kLayerCn] = {};
    WORD m_wGroup = 0;        // drawing group 1-10 of the group filter
    BYTE m_byColor[kColorCn] = {};
    BYTE m_byPen[kPenCn] = {};
    BYTE m_byLType[kLTypeCn] = {};
    BYTE m_byRes3 = 0;

private:
    // Value v (1-based; 0 read as 1, above n as n) as a 0-based flag position.
    static int flagPos(int v, int n) { return v <= 1 ? 0 : (v > n ? n - 1 : v - 1); }
    static int clampPos(int pos, int n) { return pos < 0 ? 0 : (pos >= n ? n - 1 : pos); }
    void setKinds(int first, int last, BYTE v);
    int allKinds(int first, int last) const;
};

// The property selection: property names, their values (empty: any value) and the list of
// checked entries.
class _CZlFilterProp {
public:
    // Empties the three arrays.
    void ckEmpty();
    // Checks an entry for the name and value (an empty or null value: any value), reusing a
    // matching entry or appending one. 0 for a null or empty name, else 1.
    int ckAddSFilterProp(const char16_t* name, const char16_t* value);
    // 1 when a checked entry has the item's name and an empty value or the item's value.
    int ckIsEnablePropItem(const ZlPropItem& item) const;
    // 1 when some item of the record passes; 0 without items or checked entries.
    int ckIsEnableProp(const CZlProp& prop) const;
    int ckGetChkedPropCn() const { return int(m_checked.size()); }
    // Replaces the three arrays with copies of the other filter's.
    void ckCopy(const _CZlFilterProp& other);

    QStringList m_keys;
    QStringList m_values;
    std::vector<int32_t> m_checked;
};

// The entity-value filter: one word, carried and copied; it restricts nothing.
class _CZlFilterEV {
public:
    void setEV_ON(int v) { m_iOn = v; }
    // Always off.
    int isEV_ON() const { return 0; }
    // Admits every entity.
    int IsEnSelEV(CZlEnt*) const { return 1; }

    int32_t m_iOn = 0;
};
