/*
 * Decides which entities can be selected or shown, from tables with one flag byte per kind,
 * colour, pen, line type and layer, and from a list of checked property names and values. Four
 * summary words tell whether the kind, colour, pen and line-type tables restrict anything, and the
 * entity tests skip a table whose word is zero. The setters change only the tables, so
 * ckDetectSelcFilter or ckDetectDispFilter must run before the next test. The two judge a table
 * differently, so the summary for selection does not serve for display.
 */
#include "db/core/filter_state.h"

#include "db/core/entity.h"
#include "db/core/prop.h"
#include "db/draw/mcolor.h"
#include "db/special/block.h"
#include "db/special/gt_ent.h"
#include "db/special/plist.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace {

using F = _CZlFilterECPLLG;

// A block (type code 99) made from a symbol.
bool fromSymbol(CZlEnt* ent, int type) {
    if (type != 99) return false;
    const CZlBlock* b = dynamic_cast<CZlBlock*>(ent);
    return b && b->coGetBlkFrom() == 1;
}

// Whether every byte of a table equals the first.
bool allEqual(const BYTE* p, int n) {
    return std::all_of(p, p + n, [&](BYTE b) { return b == p[0]; });
}

bool anyZero(const BYTE* p, int n) {
    return std::any_of(p, p + n, [](BYTE b) { return b == 0; });
}

// The kinds of the order-able group, in kind positions.
constexpr int kOrderAble[] = {F::K_LINE, F::K_POINT, F::K_CIRC, F::K_ARC,  F::K_OVAL,   F::K_EARC,
                              F::K_HOLE, F::K_SPLINE, F::K_PAINT, F::K_FILL, F::K_SYMB, F::K_RPICT,
                              F::K_RSYM, F::K_OLE,   F::K_IMG,  F::K_BLOCK};

} // namespace

// Fills every table with one value, then corrects single members, so the order matters: the later
// assignments override the fill. Afterwards only the kinds summary can be nonzero, and with all
// set the kind test runs although every flag is on.
void _CZlFilterECPLLG::ckInit(int all) {
    const BYTE fill = all ? 1 : 0;
    const int32_t word = all ? 0x01010101 : 0;
    m_iKindOn = m_iColorOn = m_iPenOn = m_iLTypeOn = word;
    std::memset(m_byKind, fill, sizeof m_byKind);
    m_byCLine = m_byRes1 = m_byMarkup = m_byBlanked = fill;
    m_byLayerOn = m_byGroupOn = m_bySymbSub = m_byRes2 = fill;
    std::memset(m_byLayer, fill, sizeof m_byLayer);
    m_wGroup = all ? 0x0101 : 0;
    std::memset(m_byColor, fill, sizeof m_byColor);
    std::memset(m_byPen, fill, sizeof m_byPen);
    std::memset(m_byLType, fill, sizeof m_byLType);
    m_byRes3 = fill;
    if (all) {
        m_byLayerOn = m_byGroupOn = m_bySymbSub = 0;
        m_wGroup = 0;
    } else {
        m_bySymbSub = 1;
        m_wGroup = 1;
    }
    // The kinds summary keeps the fill value until the next recompute.
    m_iColorOn = m_iPenOn = m_iLTypeOn = 0;
    // With both at 0 the selection test accepts only entities neither marked up nor blanked.
    m_byRes2 = m_byMarkup = m_byBlanked = 0;
}

void _CZlFilterECPLLG::ckCheckDispAllOFF() { m_iKindOn = m_iColorOn = m_iPenOn = m_iLTypeOn = -1; }

void _CZlFilterECPLLG::ckDetectSelcFilter() {
    // A table whose flags are all alike restricts nothing here, even when all are 0: flags 1,1,0
    // give 1, but 0,0,0 give 0.
    m_iKindOn = allEqual(m_byKind, kKindCn) ? 0 : 1;
    m_iColorOn = allEqual(m_byColor, kColorCn) ? 0 : 1;
    m_iPenOn = allEqual(m_byPen, kPenCn) ? 0 : 1;
    m_iLTypeOn = allEqual(m_byLType, kLTypeCn) ? 0 : 1;
}

void _CZlFilterECPLLG::ckDetectDispFilter() {
    // A single 0 is enough here, so 0,0,0 gives 1 and hides what the table covers, unlike in the
    // selection rule.
    m_iKindOn = anyZero(m_byKind, kKindCn) ? 1 : 0;
    m_iColorOn = anyZero(m_byColor, kColorCn) ? 1 : 0;
    m_iPenOn = anyZero(m_byPen, kPenCn) ? 1 : 0;
    m_iLTypeOn = anyZero(m_byLType, kLTypeCn) ? 1 : 0;
}

int _CZlFilterECPLLG::ckGetFilterSelStatus() const {
    return (m_iKindOn || m_iColorOn || m_iPenOn || m_iLTypeOn || m_byLayerOn || m_byGroupOn || m_byMarkup ||
            m_byBlanked || !m_bySymbSub)
               ? 1
               : 0;
}

int _CZlFilterECPLLG::ckGetFilterDispStatus() const {
    // m_byLayerOn counts the other way round from the selection status: here 0 is what reports an
    // active filter.
    return (m_iKindOn || m_iColorOn || m_iPenOn || m_iLTypeOn || !m_byLayerOn) ? 1 : 0;
}

// Tells which attribute tests fit a type. With no bits set, a type fails each active attribute
// test in selection, yet skips them in display.
int _CZlFilterECPLLG::_ckIsEntChkType(int type) {
    switch (type) {
    case 1: case 3: case 4: case 5: case 6: case 9: case 30: case 46: case 49: case 54: case 58:
        return CHK_COLOR | CHK_PEN | CHK_LTYPE;
    case 7:
        return CHK_SECOND | CHK_COLOR | CHK_PEN | CHK_LTYPE;
    case 10: case 21: case 26: case 61:
        return CHK_COLOR | CHK_PEN;
    case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 22: case 23:
    case 24: case 41: case 56: case 57: case 60: case 62: case 71:
        return CHK_SECOND | CHK_COLOR | CHK_PEN;
    case 2: case 28: case 29: case 44: case 45: case 55: case 70:
        return CHK_COLOR;
    default:
        return 0;
    }
}

int _CZlFilterECPLLG::s_ckKindIndex(int type) {
    // Types 1 to 7 map to kinds 0 to 6; 12 to 20 run on from K_DIM0, so 15 gives K_DIM0 + 3, and
    // 71 supplies K_DIM9.
    if (type >= 1 && type <= 7) return type - 1;
    if (type >= 12 && type <= 20) return K_DIM0 + type - 12;
    switch (type) {
    case 9: case 58: return K_SPLINE;
    case 10: return K_TEXT;
    case 54: return K_SYTEXT;
    case 71: return K_DIM9;
    case 21: return K_LLIN;
    case 22: return K_LTEXT;
    case 23: case 56: return K_BALN;
    case 24: case 57: return K_MARKER;
    case 26: return K_PAINT;
    case 49: return K_FILL;
    case 27: return K_SYMB;
    case 29: return K_RPICT;
    case 28: return K_RSYM;
    case 44: return K_PARAML;
    case 45: return K_PARAMR;
    case 70: return K_PARAMA;
    case 46: return K_PLIST;
    case 48: return K_OLE;
    case 55: return K_IMG;
    case 60: return K_TOLER;
    case 61: return K_TOLLN;
    case 62: return K_DATUM;
    case 99: return K_BLOCK;
    default: return -1;
    }
}

int _CZlFilterECPLLG::_ckIsEntDispON(int type) const {
    const int k = s_ckKindIndex(type);
    return (k >= 0 && m_byKind[k]) ? 1 : 0;
}

int _CZlFilterECPLLG::_ckIsEntSelcON(int type) const { return _ckIsEntDispON(type); }

int _CZlFilterECPLLG::ckIsEntSelcON(CZlEnt* e) const {
    if ((m_byMarkup != 0) != (e->IsMarkuped() != 0)) return 0;
    if ((m_byBlanked != 0) != (e->IsBlanked() != 0)) return 0;
    if (m_byLayerOn && !m_byLayer[flagPos(e->m_wLayer, kLayerCn)]) return 0;
    // Groups are numbered from 1, so group 3 tests bit 0x0004. A number outside 1 .. 16 matches no
    // entity, and the range check comes first so that the shift stays in range.
    if (m_byGroupOn && (m_wGroup < 1 || m_wGroup > 16 || !(e->m_wGroup & (1u << (m_wGroup - 1))))) return 0;
    // Leaves early when no table restricts, so a type without a kind position passes here but
    // fails once the kinds are in force.
    if (!m_iColorOn && !m_iPenOn && !m_iLTypeOn && !m_iKindOn) return 1;
    const int type = e->ckType();
    const int chk = _ckIsEntChkType(type);
    const bool cline = e->ckIsCLine() != 0;
    // An entity for which ckIsCLine holds fails every attribute test in force, as does a type
    // without the matching bit.
    if (m_iColorOn && (!(chk & CHK_COLOR) || cline || !coIsColorON(e->m_mcColor1))) return 0;
    if (m_iPenOn && (!(chk & CHK_PEN) || cline || !m_byPen[flagPos(e->m_byPen1, kPenCn)])) return 0;
    if (m_iLTypeOn && (!(chk & CHK_LTYPE) || cline || !m_byLType[flagPos(e->m_byLType, kLTypeCn)])) return 0;
    // A block made from a symbol is judged by the symbol kind: code 27 leads to K_SYMB, not
    // K_BLOCK.
    if (m_iKindOn && !_ckIsEntSelcON(fromSymbol(e, type) ? 27 : type)) return 0;
    return 1;
}

int _CZlFilterECPLLG::ckIsEntDispON(CZlEnt* e) const {
    const bool cline = e->ckIsCLine() != 0;
    if (!m_byCLine && cline) return 0;
    const int type = e->ckType();
    const bool symbBlock = fromSymbol(e, type);
    if (symbBlock && !m_byKind[K_SYMB]) return 0;
    // Unlike in selection, ckIsCLine entities skip the colour, pen and line-type tests and go on
    // to the kind test.
    if (!cline && (m_iColorOn || m_iPenOn || m_iLTypeOn)) {
        if (type == 60 || type == 62 || type == 46) {
            // Tolerance frames, datums and parts lists pass by any of the colours they report
            // (up to eight) and by their first or second pen; no line-type test applies.
            if (m_iColorOn) {
                // The first call only asks for the count that sizes the buffer, the second fills
                // it. An entity that reports no colours is hidden while the colour filter is on.
                const int n = e->coGetColors(nullptr);
                std::vector<MCOLOR> colours(size_t(std::max(n, 0)));
                if (!colours.empty()) e->coGetColors(colours.data());
                if (!coIsAnyVisColor(std::min(int(colours.size()), 8), colours.data())) return 0;
            }
            // Tolerance frames and parts lists report their pens themselves (up to five).
            int pens[8] = {e->m_byPen1, e->m_byPen2};
            int nPens = 2;
            BYTE by[8] = {};
            bool own = true;
            if (auto* gt = type == 60 ? dynamic_cast<CZlGtEnt*>(e) : nullptr) {
                nPens = std::min(gt->coGetPens(nullptr), 8);
                gt->coGetPens(by);
            } else if (const CZlPlist* pl = CZlPlist::s_ckAsPlist(e)) {
                nPens = std::min(pl->coGetPens(nullptr), 8);
                pl->coGetPens(by);
            } else {
                own = false;
            }
            if (own)
                for (int i = 0; i < nPens; ++i)
                    pens[i] = by[i];
            if (m_iPenOn && !coIsAnyVisPen(nPens, pens)) return 0;
        } else {
            const int chk = _ckIsEntChkType(type);
            const bool second = (chk & CHK_SECOND) != 0;
            // Either colour is enough: an entity is hidden only when its first is off and its
            // second is off or does not apply to the type.
            if (m_iColorOn && (chk & CHK_COLOR) && !coIsColorON(e->m_mcColor1) &&
                !(second && coIsColorON(e->m_mcColor2)))
                return 0;
            if (m_iPenOn && (chk & CHK_PEN) && !m_byPen[flagPos(e->m_byPen1, kPenCn)] &&
                !(second && m_byPen[flagPos(e->m_byPen2, kPenCn)]))
                return 0;
            if (m_iLTypeOn && (chk & CHK_LTYPE) && !m_byLType[flagPos(e->m_byLType, kLTypeCn)]) return 0;
        }
    }
    // A symbol block passes by K_SYMB even while K_BLOCK is off.
    if (m_iKindOn && !_ckIsEntDispON(type) && !(symbBlock && m_byKind[K_SYMB])) return 0;
    return 1;
}

int _CZlFilterECPLLG::coIsColorON(const MCOLOR& colour) const {
    // The stored index, unsigned: every index above the table reads its last flag.
    return m_byColor[flagPos(int(colour.m_wIndex), kColorCn)] ? 1 : 0;
}

int _CZlFilterECPLLG::coIsAnyVisColor(int n, const MCOLOR* colours) const {
    // With the filter off even an empty list passes; with it on an empty list fails.
    if (!m_iColorOn) return 1;
    for (int i = 0; i < n; ++i)
        if (coIsColorON(colours[i])) return 1;
    return 0;
}

int _CZlFilterECPLLG::coIsAnyVisPen(int n, const int* pens) const {
    if (!m_iPenOn) return 1;
    for (int i = 0; i < n; ++i)
        if (m_byPen[flagPos(pens[i], kPenCn)]) return 1;
    return 0;
}

// The range includes both ends and relies on the group's kinds lying next to each other in the
// enumeration.
void _CZlFilterECPLLG::setKinds(int first, int last, BYTE v) {
    for (int k = first; k <= last; ++k) m_byKind[k] = v;
}

int _CZlFilterECPLLG::allKinds(int first, int last) const {
    for (int k = first; k <= last; ++k)
        if (!m_byKind[k]) return 0;
    return 1;
}

void _CZlFilterECPLLG::ckSetCircArc(int on) { setKinds(K_CIRC, K_ARC, on ? 1 : 0); }
void _CZlFilterECPLLG::ckSetOvalEarc(int on) { setKinds(K_OVAL, K_EARC, on ? 1 : 0); }
void _CZlFilterECPLLG::ckSetText(int on) { setKinds(K_TEXT, K_SYTEXT, on ? 1 : 0); }
void _CZlFilterECPLLG::ckSetDim(int on) { setKinds(K_DIM0, K_DIM9, on ? 1 : 0); }
void _CZlFilterECPLLG::ckSetPointer(int on) { setKinds(K_LLIN, K_MARKER, on ? 1 : 0); }
void _CZlFilterECPLLG::ckSetMeasureDim(int on) { setKinds(K_PARAML, K_PARAMA, on ? 1 : 0); }
// The value is stored as given, cut to a byte, not reduced to 0 or 1: a 2 beside flags of 1 makes
// ckDetectSelcFilter see a mixed table.
void _CZlFilterECPLLG::ckSetTlrDtm(int value) { setKinds(K_TOLER, K_DATUM, BYTE(value)); }

void _CZlFilterECPLLG::ckSetOrderAble(int value) {
    for (int k : kOrderAble) m_byKind[k] = BYTE(value);
}

int _CZlFilterECPLLG::ckIsOnCircArc() const { return allKinds(K_CIRC, K_ARC); }
int _CZlFilterECPLLG::ckIsOnOvalEarc() const { return allKinds(K_OVAL, K_EARC); }
int _CZlFilterECPLLG::ckIsOnText() const { return allKinds(K_TEXT, K_SYTEXT); }
int _CZlFilterECPLLG::ckIsOnDim() const { return allKinds(K_DIM0, K_DIM9); }
int _CZlFilterECPLLG::ckIsOnPointer() const { return allKinds(K_LLIN, K_MARKER); }
int _CZlFilterECPLLG::ckIsOnMeasureDim() const { return allKinds(K_PARAML, K_PARAMA); }
int _CZlFilterECPLLG::ckIsOnTlrDtm() const { return allKinds(K_TOLER, K_DATUM); }

int _CZlFilterECPLLG::coIsVisColor(const MCOLOR& colour) const { return !m_iColorOn || coIsColorON(colour) ? 1 : 0; }
int _CZlFilterECPLLG::coIsVisPen(int pen) const { return !m_iPenOn || m_byPen[flagPos(pen, kPenCn)] ? 1 : 0; }

int _CZlFilterECPLLG::coIsVisLtype(int ltype) const {
    return !m_iLTypeOn || m_byLType[flagPos(ltype, kLTypeCn)] ? 1 : 0;
}

int _CZlFilterECPLLG::coIsVisCP(const MCOLOR& colour, int pen) const {
    return coIsVisColor(colour) && coIsVisPen(pen) ? 1 : 0;
}

int _CZlFilterECPLLG::coIsVisCPL(const MCOLOR& colour, int pen, int ltype) const {
    return coIsVisCP(colour, pen) && coIsVisLtype(ltype) ? 1 : 0;
}

// ---- property selection ----

void _CZlFilterProp::ckEmpty() {
    m_keys.clear();
    m_values.clear();
    m_checked.clear();
}

// Checks a name for one value, or for any value when value is null or empty. Returns 0 only for a
// missing name; a selection already covered returns 1 without a second entry.
int _CZlFilterProp::ckAddSFilterProp(const char16_t* name, const char16_t* value) {
    if (!name || !*name) return 0;
    const QString n = QString::fromUtf16(name);
    const QString v = value ? QString::fromUtf16(value) : QString();
    const qsizetype cn = std::min(m_keys.size(), m_values.size());
    // Already checked for any value, or for this value.
    for (int32_t i : m_checked) {
        if (i < 0 || i >= cn || m_keys[i] != n) continue;
        if (m_values[i].isEmpty() || (!v.isEmpty() && m_values[i] == v)) return 1;
    }
    // Nothing checked covers it, so a stored pair is reused before a new one is added: with only
    // (A, 5) stored, adding A without a value appends a pair with an empty value.
    qsizetype at = -1;
    for (qsizetype i = 0; i < cn && at < 0; ++i)
        if (m_keys[i] == n && (m_values[i].isEmpty() || (!v.isEmpty() && m_values[i] == v))) at = i;
    if (at < 0) {
        // Keep the two arrays parallel before appending.
        m_keys.resize(cn);
        m_values.resize(cn);
        m_keys.append(n);
        m_values.append(v);
        at = cn;
    }
    m_checked.push_back(int32_t(at));
    return 1;
}

int _CZlFilterProp::ckIsEnablePropItem(const ZlPropItem& item) const {
    const auto text = [](const char16_t* p, int n) {
        // The fields may fill their whole width without a terminator, so reading stops at the
        // first zero or at the field's end.
        return QString::fromUtf16(p, int(std::find(p, p + n, u'\0') - p));
    };
    const QString n = text(item.m_szName, 17);
    const QString v = text(item.m_szValue, 65);
    const qsizetype cn = std::min(m_keys.size(), m_values.size());
    for (int32_t i : m_checked) {
        if (i < 0 || i >= cn || m_keys[i] != n) continue;
        if (m_values[i].isEmpty() || m_values[i] == v) return 1;
    }
    return 0;
}

int _CZlFilterProp::ckIsEnableProp(const CZlProp& prop) const {
    // With nothing checked no property qualifies; an empty selection does not mean everything.
    if (m_checked.empty()) return 0;
    for (int i = 0; i < prop.ckGetCn(); ++i)
        if (ckIsEnablePropItem(*prop.ckGetItemI(i))) return 1;
    return 0;
}

void _CZlFilterProp::ckCopy(const _CZlFilterProp& other) {
    if (&other == this) return;
    // The positions in m_checked are only right for these two lists, so all three are taken
    // together.
    m_keys = other.m_keys;
    m_values = other.m_values;
    m_checked = other.m_checked;
}
