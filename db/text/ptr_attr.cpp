/*
 * Reads, compares, changes and stores the terminator and outline attributes that several entity
 * types share. s_ckHeldFields decides which fields a type has, and the static entry points consult
 * it before calling the entity. Maps carry one check byte per field: comparing and copying touch
 * only the fields switched on, while ckMergeMap folds the attributes of several entities into one.
 * The byte form has fixed offsets that the writer and reader must share.
 */
#include "db/text/ptr_attr.h"

#include "db/core/ent_attr_map.h"
#include "db/core/entity.h"
#include "db/text/map_merge.h"
#include "platform/file.h"

#include <cmath>
#include <cstring>

namespace {

constexpr unsigned bitPtrAttr(int i) { return 1u << i; }
constexpr unsigned kTerm = bitPtrAttr(_CZlPointerMap::TERM_SIZE) | bitPtrAttr(_CZlPointerMap::TERM_KIND);
constexpr unsigned kShape = bitPtrAttr(_CZlPointerMap::SIZE2) | bitPtrAttr(_CZlPointerMap::SIZE3) |
                            bitPtrAttr(_CZlPointerMap::KIND2) | bitPtrAttr(_CZlPointerMap::KIND3);

bool isToler(int type) { return type == 60 || type == 61; }

// The map under which the entity is compared or changed: its kind's map with map ORed in;
// terminator kind 2 is never given to a tolerance frame or leader.
_CZlPointerMap effectiveMap(CZlEnt* e, const _CZlPointrerAttr& attr, const _CZlPointerMap& map) {
    _CZlPointerMap m;
    m.ckInitEnt(e->ckType(), 1);
    _kOrMap(_CZlPointerMap::SIZE, m.m_by, map.m_by);
    // Works on the local map, so the caller's stays as it was. The terminator size can still be
    // applied when the kind is dropped.
    if (isToler(e->ckType()) && attr.m_byTermKind == 2) m.m_by[_CZlPointerMap::TERM_KIND] &= BYTE(~ZLMAP_CHECKED);
    return m;
}

// Writes the low 32 bits first, each half in little-endian order, so the bytes do not depend on
// the host. memcpy takes the bit pattern without breaking aliasing rules.
void putF64(BYTE* p, double v) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    plat::putLE32(p, uint32_t(u));
    plat::putLE32(p + 4, uint32_t(u >> 32));
}

double getF64(const BYTE* p) {
    const uint64_t u = uint64_t(plat::getLE32(p)) | (uint64_t(plat::getLE32(p + 4)) << 32);
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

} // namespace

// A result of 0 means the type has no such attributes, and the entry points then leave the entity
// alone. A new type needs a case here before any of them will reach it.
unsigned _CZlPointrerAttr::s_ckHeldFields(int type) {
    switch (type) {
    case 21: case 22: case 60: case 61: return kTerm;
    case 23: case 56: return kTerm | kShape;
    case 24: case 57: return kShape;
    case 62: return bitPtrAttr(_CZlPointerMap::TERM_SIZE);
    default: return 0;
    }
}

// Asks the entity through a scratch attribute, so an entity that declines the read counts as
// having none, even if its type is listed.
bool _CZlPointrerAttr::s_ckHasPointrerAttr(CZlEnt* e) {
    _CZlPointrerAttr probe;
    return s_ckGetCZlPointrerAttr(e, &probe) != 0;
}

int _CZlPointrerAttr::s_ckGetCZlPointrerAttr(CZlEnt* e, _CZlPointrerAttr* attr) {
    if (!e || !attr || !s_ckHeldFields(e->ckType())) return 0;
    return e->ckGetCZlPointrerAttr(attr);
}

int _CZlPointrerAttr::s_ckChxCZlPointrerAttr(CZlEnt* e, const _CZlPointrerAttr& attr, const _CZlPointerMap& map) {
    if (!e || !s_ckHeldFields(e->ckType())) return 0;
    return e->ckChxCZlPointrerAttr(attr, effectiveMap(e, attr, map));
}

int _CZlPointrerAttr::s_ckIsSameCZlPointrerAttr(CZlEnt* e, const _CZlPointrerAttr& attr, const _CZlPointerMap& map) {
    // An entity without these fields counts as the same, so it never shows up as a difference; the
    // change call returns 0 for it instead.
    if (!e || !s_ckHeldFields(e->ckType())) return 1;
    return e->ckIsSameCZlPointrerAttr(attr, effectiveMap(e, attr, map));
}

// Checks every field on top of the type's own map, where fields the type lacks still carry
// ZLMAP_NA.
void _CZlPointrerAttr::ckTakeHeld(const _CZlPointrerAttr& from, int type) {
    _CZlPointerMap m;
    m.ckInitEnt(type, 1);
    _kOrMap(_CZlPointerMap::SIZE, m.m_by, ZLMAP_CHECKED);
    ckTakeChecked(from, m);
}

void _CZlPointrerAttr::ckTakeChecked(const _CZlPointrerAttr& from, const _CZlPointerMap& map) {
    if (map.ckIsOn(_CZlPointerMap::TERM_SIZE)) m_dTermSize = from.m_dTermSize;
    if (map.ckIsOn(_CZlPointerMap::TERM_KIND)) m_byTermKind = from.m_byTermKind;
    if (map.ckIsOn(_CZlPointerMap::SIZE2)) m_dSize2 = from.m_dSize2;
    if (map.ckIsOn(_CZlPointerMap::SIZE3)) m_dSize3 = from.m_dSize3;
    if (map.ckIsOn(_CZlPointerMap::KIND2)) m_byKind2 = from.m_byKind2;
    if (map.ckIsOn(_CZlPointerMap::KIND3)) m_byKind3 = from.m_byKind3;
}

// Stops at the first checked field that differs. With nothing checked the result is 1.
int _CZlPointrerAttr::ckIsSameChecked(const _CZlPointrerAttr& o, const _CZlPointerMap& map) const {
    auto sameReal = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
    if (map.ckIsOn(_CZlPointerMap::TERM_SIZE) && !sameReal(m_dTermSize, o.m_dTermSize)) return 0;
    if (map.ckIsOn(_CZlPointerMap::TERM_KIND) && m_byTermKind != o.m_byTermKind) return 0;
    if (map.ckIsOn(_CZlPointerMap::SIZE2) && !sameReal(m_dSize2, o.m_dSize2)) return 0;
    if (map.ckIsOn(_CZlPointerMap::SIZE3) && !sameReal(m_dSize3, o.m_dSize3)) return 0;
    if (map.ckIsOn(_CZlPointerMap::KIND2) && m_byKind2 != o.m_byKind2) return 0;
    if (map.ckIsOn(_CZlPointerMap::KIND3) && m_byKind3 != o.m_byKind3) return 0;
    return 1;
}

void _CZlPointrerAttr::ckToBytes(BYTE out[kBytes]) const {
    // Zeroing first gives the gap at bytes 9 to 15 and any bytes after 33 a fixed content.
    std::memset(out, 0, kBytes);
    putF64(out + 0, m_dTermSize);
    out[8] = m_byTermKind;
    putF64(out + 16, m_dSize2);
    putF64(out + 24, m_dSize3);
    out[32] = m_byKind2;
    out[33] = m_byKind3;
}

void _CZlPointrerAttr::ckFromBytes(const BYTE in[kBytes]) {
    m_dTermSize = getF64(in + 0);
    m_byTermKind = in[8];
    m_dSize2 = getF64(in + 16);
    m_dSize3 = getF64(in + 24);
    m_byKind2 = in[32];
    m_byKind3 = in[33];
}

// For type 24 the two terminator fields become ZLMAP_NA and the other four 0, or ZLMAP_VARIES from
// mode 2 up. Merging into a map of the latter kind changes nothing, as each step stops at that
// bit.
void _CZlPointerMap::ckInitEnt(int type, int mode) {
    const unsigned held = _CZlPointrerAttr::s_ckHeldFields(type);
    for (int i = 0; i < SIZE; ++i)
        m_by[i] = (held & bitPtrAttr(i)) ? (mode < 2 ? BYTE(0) : ZLMAP_VARIES) : ZLMAP_NA;
}

int _CZlPointerMap::ckIsAnyChecked() const {
    for (int i = 0; i < SIZE; ++i)
        if (ckIsOn(i)) return 1;
    return 0;
}

// Both this map and first are updated. If the accumulated map is from type 22 and the entity is
// type 24, TERM_SIZE becomes differing because the entity lacks it, while SIZE2 takes the entity's
// value and is marked differing too. The steps' own results are ignored, so the return is 1 even
// when nothing changed.
int _CZlPointerMap::ckMergeMap(_CZlPointrerAttr& first, const _CZlPointerMap& entMap,
                               const _CZlPointrerAttr& entAttr) {
    _ckMergeMapReal(m_by[TERM_SIZE], first.m_dTermSize, entMap.m_by[TERM_SIZE], entAttr.m_dTermSize);
    _ckMergeMapByte(m_by[TERM_KIND], first.m_byTermKind, entMap.m_by[TERM_KIND], entAttr.m_byTermKind);
    _ckMergeMapReal(m_by[SIZE2], first.m_dSize2, entMap.m_by[SIZE2], entAttr.m_dSize2);
    _ckMergeMapReal(m_by[SIZE3], first.m_dSize3, entMap.m_by[SIZE3], entAttr.m_dSize3);
    _ckMergeMapByte(m_by[KIND2], first.m_byKind2, entMap.m_by[KIND2], entAttr.m_byKind2);
    _ckMergeMapByte(m_by[KIND3], first.m_byKind3, entMap.m_by[KIND3], entAttr.m_byKind3);
    return 1;
}
