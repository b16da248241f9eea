/*
 * Tracks, one byte per attribute, which fields a set of entities has in common and which an edit
 * may touch. An initialiser first marks the fields an entity kind lacks. Merging then folds in
 * each further entity, comparing its record with an accumulated one and turning bytes to varies
 * where they disagree. The free functions at the end do the plain byte work on maps of a given
 * length and know nothing of attribute values.
 */
#include "db/core/ent_attr_map.h"

#include "db/core/ent_attr.h"

namespace {

constexpr unsigned bit(int i) { return 1u << i; }

bool applicable(BYTE b) { return !(b & ZLMAP_NA); }

} // namespace

// The loop stops at LAYER, so a checked SELBACKUP or BLANKED byte does not count. A byte of 0x41,
// checked but not applicable, does not count either.
int _CZlEntAttrMAP::ckIsAnyChecked() const {
    for (int i = CLINE; i <= LAYER; ++i)
        if ((m_by[i] & ZLMAP_CHECKED) && applicable(m_by[i])) return 1;
    return 0;
}

// Varies is final: such a byte is skipped from then on, so a result of 0 means that further
// entities can no longer change bytes 0-8 or the record. Of otherMap only the not-applicable bit
// is read.
int _CZlEntAttrMAP::ckMergeMap(_CZlEntAttr& accum, const _CZlEntAttrMAP& otherMap, const _CZlEntAttr& other) {
    int merged = 0;
    for (int i = CLINE; i <= LAYER; ++i) {
        BYTE& b = m_by[i];
        const BYTE ob = otherMap.m_by[i];
        if (b & ZLMAP_VARIES) continue;
        merged = 1;
        if (!applicable(b)) {
            if (!applicable(ob)) continue;
            // The first entity that has the field supplies its value, yet the byte becomes varies
            // because earlier ones lacked it. The mask drops bits 6 and 7 and keeps the checked
            // bit: 0x41 becomes 0x81.
            b = BYTE((b & 0x3F) | ZLMAP_VARIES);
            switch (i) {
            // Only the construction-line bit is taken over; the other flags of the accumulated
            // record stay.
            case CLINE: accum.m_wFlag = WORD((accum.m_wFlag & ~_CZlEntAttr::CLINE) | (other.m_wFlag & _CZlEntAttr::CLINE)); break;
            case COLOR1: accum.m_mcColor1 = other.m_mcColor1; break;
            case COLOR2: accum.m_mcColor2 = other.m_mcColor2; break;
            case COLORC: accum.m_byColorC = other.m_byColorC; break;
            case LTYPE: accum.m_byLType = other.m_byLType; break;
            case PEN1: accum.m_byPen1 = other.m_byPen1; break;
            case PEN2: accum.m_byPen2 = other.m_byPen2; break;
            case GROUP: accum.m_wGroup = other.m_wGroup; break;
            case LAYER: accum.m_wLayer = other.m_wLayer; break;
            }
            continue;
        }
        bool same = true;
        switch (i) {
        case CLINE: same = (accum.m_wFlag & _CZlEntAttr::CLINE) == (other.m_wFlag & _CZlEntAttr::CLINE); break;
        case COLOR1: same = accum.m_mcColor1 == other.m_mcColor1; break;
        case COLOR2: same = accum.m_mcColor2 == other.m_mcColor2; break;
        case COLORC: same = accum.m_byColorC == other.m_byColorC; break;
        case LTYPE: same = accum.m_byLType == other.m_byLType; break;
        case PEN1: same = accum.m_byPen1 == other.m_byPen1; break;
        case PEN2: same = accum.m_byPen2 == other.m_byPen2; break;
        case GROUP: same = accum.m_wGroup == other.m_wGroup; break;
        case LAYER: same = accum.m_wLayer == other.m_wLayer; break;
        }
        // The accumulated value is kept on a mismatch, so the record goes on holding the earlier
        // entity's value.
        if (!applicable(ob) || !same) b |= ZLMAP_VARIES;
    }
    return merged;
}

// Overwrites whole bytes, so earlier checked bits are lost. With mode 2 and the mask of ckInit,
// bytes 2 and 6 become 0x40 and the others 0x80, SELBACKUP and BLANKED included.
void _CZlEntAttrMAP::init(int mode, unsigned naMask) {
    const BYTE on = mode >= 2 ? ZLMAP_VARIES : 0;
    for (int i = 0; i < SIZE; ++i) m_by[i] = (naMask & bit(i)) ? ZLMAP_NA : on;
}

void _CZlEntAttrMAP::ckInit(int mode) { init(mode, bit(COLOR2) | bit(PEN2)); }
void _CZlEntAttrMAP::ckInitCZlPoint(int mode) { init(mode, bit(COLOR2) | bit(LTYPE) | bit(PEN1) | bit(PEN2)); }
void _CZlEntAttrMAP::ckInit2(int mode) { init(mode, 0); }
void _CZlEntAttrMAP::ckInitPaint(int mode) { init(mode, bit(COLOR2) | bit(LTYPE) | bit(PEN2)); }
void _CZlEntAttrMAP::ckInit3(int mode) { init(mode, bit(LTYPE)); }
void _CZlEntAttrMAP::ckInitHatch(int mode) { init(mode, bit(COLOR2) | bit(PEN2)); }
// Of bytes 0-8 only GROUP and LAYER stay applicable.
void _CZlEntAttrMAP::ckInitCZlParamEnt(int mode) {
    init(mode, bit(CLINE) | bit(COLOR1) | bit(COLOR2) | bit(COLORC) | bit(LTYPE) | bit(PEN1) | bit(PEN2));
}
void _CZlEntAttrMAP::ckInit4(int mode) { init(mode, bit(COLOR1) | bit(COLOR2) | bit(LTYPE) | bit(PEN1) | bit(PEN2)); }
void _CZlEntAttrMAP::ckInitCZlImageEnt(int mode) { init(mode, bit(COLOR2) | bit(LTYPE) | bit(PEN1) | bit(PEN2)); }

void _CZlEntAttrMAP::ckInitEnt(int type, int mode) {
    switch (type) {
    case 1: case 3: case 4: case 5: case 6: case 9: case 58:
        ckInit(mode);
        break;
    case 2: case 28: case 29:
        ckInitCZlPoint(mode);
        break;
    case 7: case 46:
        ckInit2(mode);
        break;
    case 10: case 11: case 21: case 26: case 54: case 61:
        ckInitPaint(mode);
        break;
    case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20:
    case 22: case 23: case 24: case 56: case 57: case 60: case 62: case 71:
        ckInit3(mode);
        break;
    case 25: case 49:
        ckInitHatch(mode);
        break;
    case 27: case 44: case 45: case 53: case 70:
        ckInitCZlParamEnt(mode);
        break;
    case 48: case 99:
        ckInit4(mode);
        break;
    case 55:
        ckInitCZlImageEnt(mode);
        break;
    // Code 30, which the factory can create, also ends here, so the map must already hold
    // something meaningful.
    default:
        break;
    }
}

void _CZlEntAttrMAP::ckInitSelBackupBitOnly() {
    _kSetMap(SIZE, m_by, ZLMAP_NA);
    m_by[SELBACKUP] = 0;
}

void _CZlEntAttrMAP::ckInitBlankedBitOnly() {
    _kSetMap(SIZE, m_by, ZLMAP_NA);
    m_by[BLANKED] = 0;
}

void _kSetMap(int len, BYTE* map, BYTE value) {
    for (int i = 0; i < len; ++i) map[i] = value;
}

void _kOrMap(int len, BYTE* map, BYTE value) {
    for (int i = 0; i < len; ++i) map[i] |= value;
}

void _kOrMap(int len, BYTE* map, const BYTE* other) {
    for (int i = 0; i < len; ++i) map[i] |= other[i];
}

// One common bit per byte is enough: with mask 0x81 a byte of 0x01 passes.
int _kMapIsAllON(int len, const BYTE* map, BYTE mask) {
    for (int i = 0; i < len; ++i)
        if (!(map[i] & mask)) return 0;
    return 1;
}

// Unlike ckMergeMap, it leaves an applicable byte alone even where other's is not applicable. The
// result reflects the map before the merge: 0x40 against 0x00 gives 0x80 and returns 1.
int _kMergeMap(int len, BYTE* map, const BYTE* other) {
    int hadNA = 0;
    for (int i = 0; i < len; ++i) {
        if (!(map[i] & ZLMAP_NA)) continue;
        hadNA = 1;
        if (applicable(other[i])) map[i] = BYTE((map[i] & 0x3F) | ZLMAP_VARIES);
    }
    return hadNA;
}
