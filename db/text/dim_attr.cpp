/*
 * Packs the attributes of a dimension into record bytes and back, fills an editable attribute set
 * from the drawing defaults, and keeps a parallel map telling which of those attributes apply to a
 * kind. The kind number steers nearly everything: it picks the defaults, the chain settings and
 * the map. For a selection of several dimensions, a map and an attribute set accumulate entity by
 * entity through ckMergeMap. Map indices and attribute fields are tied together only by the order
 * of three member-pointer tables, so both must change together.
 */
#include "db/text/dim_attr.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/text/font.h"
#include "db/text/map_merge.h"

#include <algorithm>
#include <vector>

// Kind 2 returns 3, which holds both the 1 given to kinds such as 0 and 3 and the 2 given to kind
// 5.
unsigned CZlDimAttr::ckGetEnableInsDimStatus() const {
    switch (m_byKind) {
    case 2: return 3;
    case 5: return 2;
    case 0: case 1: case 3: case 4: case 7: case 18: return 1;
    default: return 0;
    }
}

// Kinds 14 and 21 count neither here nor in ckIsDimDiamAll, although the map gives them a
// radius-type list.
int CZlDimAttr::ckIsDimRadAll() const {
    switch (m_byKind) {
    case 10: case 11: case 12: case 19: case 23: return 1;
    default: return 0;
    }
}

int CZlDimAttr::ckIsDimDiamAll() const {
    switch (m_byKind) {
    case 13: case 16: case 20: case 22: return 1;
    default: return 0;
    }
}

// The radius and diameter lists joined, less kinds 12 and 20; a kind added to either of those
// lists needs a decision here too.
int CZlDimAttr::ckIsDimRDNotThunder() const {
    switch (m_byKind) {
    case 10: case 11: case 13: case 16: case 19: case 22: case 23: return 1;
    default: return 0;
    }
}

void CZlDimAttr::ckToBytes(BYTE out[kBytes]) const {
    const BYTE head[12] = {m_byFlags, m_byKind, m_byDecimals, m_byTierNo, m_byLeaderMode, m_byTermStart,
                           m_byTermEnd, m_byLeaderTerm, m_byChain, m_byGroupMark, m_byRes[0], m_byRes[1]};
    std::copy(head, head + 12, out);
    // The double word goes out low byte first whatever the machine's byte order: 0x01020304 is
    // stored as 04 03 02 01 in bytes 12 to 15.
    for (int i = 0; i < 4; ++i) out[12 + i] = BYTE(m_dwEx >> (8 * i));
}

void CZlDimAttr::ckFromBytes(const BYTE* in, int bytes) {
    *this = CZlDimAttr{};
    // A negative length counts as 0 and a longer record is cut. Fields past the end of a short
    // record read 0 from the cleared buffer, so a 12-byte record gives m_dwEx 0.
    const int n = std::clamp(bytes, 0, int(kBytes));
    BYTE b[kBytes] = {};
    std::copy(in, in + n, b);
    m_byFlags = b[0];
    m_byKind = b[1];
    m_byDecimals = b[2];
    m_byTierNo = b[3];
    m_byLeaderMode = b[4];
    m_byTermStart = b[5];
    m_byTermEnd = b[6];
    m_byLeaderTerm = b[7];
    m_byChain = b[8];
    m_byGroupMark = b[9];
    m_byRes[0] = b[10];
    m_byRes[1] = b[11];
    m_dwEx = DWORD(b[12]) | DWORD(b[13]) << 8 | DWORD(b[14]) << 16 | DWORD(b[15]) << 24;
}

// Without a base the attributes stay as they were.
void CZlDimExAttr::ckLoadDef(int kind, CZlBase* base) {
    if (!base) return;
    ckLoadDef(kind, *base->thisDef());
}

void CZlDimExAttr::ckLoadDef(int kind, const CZlDef& def) {
    const tagTvDefDIM& d = def.m_dim;
    m_dSpacing = d.m_dVal[0];
    m_dDimDistance = d.m_dVal[1];
    m_dOvershoot = d.m_dVal[2];
    m_dShaftLength = d.m_dVal[3];
    m_dShiftLineLength = d.m_dVal[4];
    m_dSlantAngle = d.m_dVal[5];
    m_dTermLength = d.m_dV3;
    m_dLeaderTermLength = d.m_dV7;
    m_dScale = d.m_dV5;
    std::copy(std::begin(d.m_szValue), std::end(d.m_szValue), m_szScale);
    // The text is copied as a whole array, so the last byte is forced to 0 to end it even when the
    // source fills its buffer.
    m_szScale[kScaleTextBytes - 1] = 0;
    m_dSpacingDelta = m_dShiftLineHeight = m_dBreakValue = 0.0;

    m_byBreakOn = m_byFixedText = m_byChain = 0;
    m_byTierNo = 1;
    m_byLeaderMode = 0;
    // Both ends start with the same default mark; for kinds 3 and 4 ckDefOnOpeInc replaces the
    // start mark below.
    m_byTermStart = m_byTermEnd = d.m_byV4;
    m_byNarrowTerm = d.m_byV8;
    m_byLeaderTerm = d.m_byV6;
    m_byDecimals = d.m_byV1;
    m_byMouldDigits = d.m_byV2;

    const WORD f = def.m_wFlag;
    m_byArcLenType = (f & CZlDef::F_ARCTYPE) ? 1 : 0;
    m_byTermInside = (f & CZlDef::F_DIMDIR) ? 1 : 0;
    m_byZeroOmit = (f & CZlDef::F_ZERODISPOFF) ? 1 : 0;
    m_byGroupMark = BYTE(CZlDef::ckGetDefCommaFlag(f));

    // Only the group belonging to the kind is written. For kinds 24 to 26 the extension-line
    // fields keep their earlier values, and for the other kinds the coordinate fields do.
    switch (kind) {
    case 10: case 11: case 12: case 13: case 14: case 19: case 20: case 23:
        m_byExtLineStart = m_byExtLineEnd = def.m_dimEx.m_byRHLine;
        break;
    case 24: case 25: case 26:
        m_byCoordDimLine = BYTE(def.m_dimEx.m_wV & 0xFF);
        m_byCoordFormat = BYTE(def.m_dimEx.m_wV >> 8);
        m_byCoordMark = def.m_dimEx.m_byV;
        m_dCoordMarkHeight = def.m_dimEx.m_dV;
        break;
    default:
        m_byExtLineStart = m_byExtLineEnd = 1;
        break;
    }
    m_byKind = BYTE(kind);
    // Must follow the kind assignment, since it switches on m_byKind, and the general defaults,
    // since it overrides some of them. With these arguments a load for kind 4 ends as kind 3.
    ckDefOnOpeInc(1, 0);
    m_byMultiLine = 0;
}

void _kDimFontFromDef(const CZlDef& def, _CZlFont& f) {
    const ZlDefDimTx& t = def.m_dimTx;
    f.m_vtDir = {1.0, 0.0};
    f.m_dHeight = t.m_dVal[0];
    f.m_dWidth = t.m_dVal[1];
    f.m_dCharPitch = t.m_dVal[2];
    f.m_dLinePitch = t.m_dVal[3];
    f.m_dSlant = t.m_dVal[4];
    f.m_dRefOffX = f.m_dRefOffY = 0.0;
    f.m_byPlace = 4;
    f.m_iFont = int32_t(t.m_dwV);
    // Each style byte switches its flag on only at the value 2; any other value leaves it off.
    f.m_byFlags = BYTE((t.m_byE[0] == 2 ? _CZlFont::FL_BOLD : 0) | (t.m_byE[1] == 2 ? _CZlFont::FL_ITALIC : 0) |
                       (t.m_byE[2] == 2 ? _CZlFont::FL_CLIP : 0));
}

// Sets the chain state for the next dimension. A non-zero flag gives chain 1 and drops the start
// extension line; otherwise the line is shown and the chain is 2 or 3. The value matters only to
// kind 2: value 3 with flag 0 gives tier 3, chain 3.
void CZlDimExAttr::ckDefOnOpeInc(int value, int flag) {
    switch (m_byKind) {
    case 1: case 6:
        m_byChain = flag ? 1 : 2;
        m_byExtLineStart = flag ? 0 : 1;
        break;
    case 2:
        m_byTierNo = BYTE(value);
        m_byChain = flag ? 1 : (value == 1 ? 2 : 3);
        m_byExtLineStart = flag ? 0 : 1;
        break;
    // Kinds 3 and 4 turn into each other here according to the flag, so callers must read m_byKind
    // again afterwards.
    case 3: case 4:
        m_byTermInside = 1;
        if (flag) {
            m_byKind = 4;
            m_byTermStart = 0;
            m_byChain = 1;
            m_byExtLineStart = 0;
        } else {
            m_byKind = 3;
            m_byTermStart = 3;
            m_byChain = 2;
            m_byExtLineStart = 1;
        }
        break;
    default: break;
    }
}

// Indices not listed become NA, so each call replaces the whole map and adjustments must come
// after it.
void _CZlDimExMap::setAll(BYTE mark, std::initializer_list<int> applicable) {
    std::memset(m_by, NA, sizeof m_by);
    for (int i : applicable) m_by[i] = mark;
}

void _CZlDimExMap::ckInit_CZlDimSSTD(BYTE mark) {
    setAll(mark, {0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 20, 21, 22, 23, 24, 25, 27, 30});
}
void _CZlDimExMap::ckInit_CZlDimSRUN(BYTE mark) {
    ckInit_CZlDimSSTD(mark);
    for (int i : {8, 15, 16, 17, 22}) m_by[i] = NA;
}
void _CZlDimExMap::ckInit_CZlDimCRUN(BYTE mark) { ckInit_CZlDimSRUN(mark); }
void _CZlDimExMap::ckInit_CZlDimHAL(BYTE mark) {
    ckInit_CZlDimSSTD(mark);
    for (int i : {8, 14, 15, 16, 17, 21}) m_by[i] = NA;
}
// Index 4 is the slant angle, which the standard list leaves out.
void _CZlDimExMap::ckInit_CZlDimSSLT(BYTE mark) {
    ckInit_CZlDimSSTD(mark);
    m_by[4] = mark;
}
void _CZlDimExMap::ckInit_CZlDimORDD(BYTE mark) {
    setAll(mark, {0, 1, 2, 3, 5, 6, 7, 9, 11, 12, 13, 18, 23, 24, 25, 26, 27, 30});
}
void _CZlDimExMap::ckInit_CZlDimANG(BYTE mark) {
    setAll(mark, {0, 3, 7, 8, 10, 12, 13, 14, 16, 17, 20, 21, 22, 23, 24, 25, 27, 30});
}
void _CZlDimExMap::ckInit_CZlDimRAD(BYTE mark) {
    setAll(mark, {0, 3, 7, 10, 11, 12, 13, 20, 22, 23, 24, 25, 27, 30});
}
// Drops index 22, the marks-inside switch; the next variant also drops index 20, the start
// extension line.
void _CZlDimExMap::ckInit_CZlDimRAD2(BYTE mark) {
    ckInit_CZlDimRAD(mark);
    m_by[22] = NA;
}
void _CZlDimExMap::ckInit_CZlDimRAD3(BYTE mark) {
    ckInit_CZlDimRAD2(mark);
    m_by[20] = NA;
}
// A diameter adds index 21, the end extension line, to the radius list.
void _CZlDimExMap::ckInit_CZlDimDiam(BYTE mark) {
    ckInit_CZlDimRAD(mark);
    m_by[21] = mark;
}
// Index 19 is the arc-length type.
void _CZlDimExMap::ckInit_CZlDimALEN(BYTE mark) {
    ckInit_CZlDimANG(mark);
    m_by[19] = mark;
}
void _CZlDimExMap::ckInit_CZlDimZADO(BYTE mark) { setAll(mark, {3, 7, 11, 27, 31, 34}); }
void _CZlDimExMap::ckInit_CZlDimZADC(BYTE mark) { setAll(mark, {7, 11, 12, 13, 23, 24, 25, 27, 30, 31, 32, 33, 34}); }
void _CZlDimExMap::ckInit_CZlDimZADH(BYTE mark) { setAll(mark, {7, 12, 13, 27, 31, 33, 34}); }

void _CZlDimExMap::ckInit_CZlDim(int kind, int count) {
    // For at most one dimension the applicable entries start at 0; for several they start as VARY.
    const BYTE mark = count <= 1 ? 0 : VARY;
    switch (kind) {
    case 0: case 1: case 2: ckInit_CZlDimSSTD(mark); break;
    case 3: ckInit_CZlDimSRUN(mark); break;
    case 4: ckInit_CZlDimCRUN(mark); break;
    case 5: case 18: ckInit_CZlDimHAL(mark); break;
    case 6: ckInit_CZlDimSSLT(mark); break;
    case 7: ckInit_CZlDimORDD(mark); break;
    case 8: case 9: ckInit_CZlDimANG(mark); break;
    case 10: case 16: case 19: case 22: case 23: ckInit_CZlDimRAD(mark); break;
    case 11: case 14: case 21: ckInit_CZlDimRAD2(mark); break;
    case 12: case 20: ckInit_CZlDimRAD3(mark); break;
    case 13: ckInit_CZlDimDiam(mark); break;
    case 15: ckInit_CZlDimALEN(mark); break;
    case 24: ckInit_CZlDimZADO(mark); break;
    case 25: ckInit_CZlDimZADC(mark); break;
    case 26: ckInit_CZlDimZADH(mark); break;
    // Nothing is reset for these kinds: apart from the indices set below, the map keeps what it
    // held before the call.
    default: break; // 17 and above 26: no initialiser
    }
    if (kind == 14 || kind == 21) m_by[10] = NA;
    const bool breakable = kind >= 0 && kind <= 7;
    m_by[9] = m_by[18] = breakable ? mark : BYTE(NA);
    // Overrides the kind lists for the scale. Kind 15 starts from the angle list, which lacks
    // index 11, and gets it back here, while kinds 8 and 9 stay without it.
    m_by[11] = (kind == 8 || kind == 9 || kind == 26) ? BYTE(NA) : mark;
    if (count == 0 && (kind == 3 || kind == 4)) m_by[13] = NA;
    m_by[27] = mark;
    m_by[30] = (kind == 24 || kind == 26) ? BYTE(NA) : mark;
}

// ---- dimension edits ----

namespace {

// Entry i belongs to map index 13 + i, so m_byExtLineStart at position 7 is index 20. Inserting or
// reordering entries shifts the meaning of the map lists above.
BYTE CZlDimExAttr::* const kDimExBytes[] = {
    &CZlDimExAttr::m_byTermStart,   &CZlDimExAttr::m_byTermEnd,     &CZlDimExAttr::m_byNarrowTerm,
    &CZlDimExAttr::m_byLeaderMode,  &CZlDimExAttr::m_byLeaderTerm,  &CZlDimExAttr::m_byBreakOn,
    &CZlDimExAttr::m_byArcLenType,  &CZlDimExAttr::m_byExtLineStart, &CZlDimExAttr::m_byExtLineEnd,
    &CZlDimExAttr::m_byTermInside,  &CZlDimExAttr::m_byDecimals,    &CZlDimExAttr::m_byZeroOmit,
    &CZlDimExAttr::m_byGroupMark,   &CZlDimExAttr::m_byMouldDigits, &CZlDimExAttr::m_byFixedText,
};
// Entry i belongs to map index 30 + i.
BYTE CZlDimExAttr::* const kDimExBytes2[] = {
    &CZlDimExAttr::m_byMultiLine, &CZlDimExAttr::m_byCoordDimLine, &CZlDimExAttr::m_byCoordFormat,
    &CZlDimExAttr::m_byCoordMark,
};
// Entry i belongs to map index i; the scale must stay at 11, where the merge also handles its
// text.
double CZlDimExAttr::* const kDimExReals[] = {
    &CZlDimExAttr::m_dDimDistance,     &CZlDimExAttr::m_dSpacing,         &CZlDimExAttr::m_dSpacingDelta,
    &CZlDimExAttr::m_dOvershoot,       &CZlDimExAttr::m_dSlantAngle,      &CZlDimExAttr::m_dShiftLineLength,
    &CZlDimExAttr::m_dShiftLineHeight, &CZlDimExAttr::m_dTermLength,      &CZlDimExAttr::m_dLeaderTermLength,
    &CZlDimExAttr::m_dBreakValue,      &CZlDimExAttr::m_dShaftLength,     &CZlDimExAttr::m_dScale,
};

} // namespace

int _CZlDimExMap::ckMergeMap(CZlDimExAttr& acc, const _CZlDimExMap& entMap, const CZlDimExAttr& ent) {
    std::vector<int> merged;
    for (int i = 0; i < 12; ++i) {
        // Worked out before the merge call, because the test needs the accumulated byte as it
        // stood: not applicable so far, not varying, and applicable to this entity. The scale text
        // is then taken over along with the number.
        const bool takes = (m_by[i] & NA) && !(m_by[i] & VARY) && !(entMap.m_by[i] & NA);
        _ckMergeMapReal(m_by[i], acc.*kDimExReals[i], entMap.m_by[i], ent.*kDimExReals[i]);
        if (i == 11 && takes) std::copy(std::begin(ent.m_szScale), std::end(ent.m_szScale), acc.m_szScale);
        merged.push_back(i);
    }
    for (int i = 0; i < 15; ++i) {
        _ckMergeMapByte(m_by[13 + i], acc.*kDimExBytes[i], entMap.m_by[13 + i], ent.*kDimExBytes[i]);
        merged.push_back(13 + i);
    }
    for (int i = 0; i < 4; ++i) {
        _ckMergeMapByte(m_by[30 + i], acc.*kDimExBytes2[i], entMap.m_by[30 + i], ent.*kDimExBytes2[i]);
        merged.push_back(30 + i);
    }
    _ckMergeMapReal(m_by[34], acc.m_dCoordMarkHeight, entMap.m_by[34], ent.m_dCoordMarkHeight);
    merged.push_back(34);
    // Gives 0 once every merged index carries VARY, and 1 while at least one does not; an index
    // that is merely NA still counts towards 1. Indices 12, 28 and 29 take no part.
    return std::any_of(merged.begin(), merged.end(), [&](int i) { return !(m_by[i] & VARY); }) ? 1 : 0;
}

// Exchanges start and end in the values and in the map, where 13 and 14 are the terminals and 20
// and 21 the extension lines. Either pointer may be null, but a matching pair must be swapped
// together or the map describes the wrong end. A second call restores the first state.
void _CZlDimExMap::s_ckSwapSides(CZlDimExAttr* attr, _CZlDimExMap* map) {
    if (attr) {
        std::swap(attr->m_byTermStart, attr->m_byTermEnd);
        std::swap(attr->m_byExtLineStart, attr->m_byExtLineEnd);
    }
    if (map) {
        std::swap(map->m_by[13], map->m_by[14]);
        std::swap(map->m_by[20], map->m_by[21]);
    }
}
