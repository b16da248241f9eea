#pragma once
// The filter records of a drawing's filter set: the entity, colour, pen, layer, line-type
// and group filter, the property selection and the entity-value filter.

#include "platform/win_types.h"

#include <QStringList>

#include <vector>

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
};

// The property selection: checked property keys, their values (empty: any value) and the
// list of checked entries.
class _CZlFilterProp {
public:
    // Empties the three arrays.
    void ckEmpty();

    QStringList m_keys;
    QStringList m_values;
    std::vector<int32_t> m_checked;
};

// The entity-value filter: one word, carried and copied.
class _CZlFilterEV {
public:
    void setEV_ON(int v) { m_iOn = v; }

    int32_t m_iOn = 0;
};
