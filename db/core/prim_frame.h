#pragma once
// What the primitive curve entities share beyond their geometry: the duplicate procedure
// and the clone test.

#include "db/core/ent_fig.h"
#include "db/core/ppp_tbl.h"
#include "db/core/prop.h"
#include "db/geom/sub_grp.h"

#include <type_traits>

// The common duplicate procedure: a copy of the entity with its own property record, no
// parameter-point table and no trimmed pieces (a duplicate is never trimmed). The source is
// not changed; the caller owns the copy.
template <class T> T* zlDupPrimEnt(const T& src) {
    T* copy = new T(src);
    copy->m_pPppTbl.reset();
    copy->m_byOpt &= BYTE(~CZlEnt::OPT_PPP);
    if (!copy->m_pProp) copy->m_byOpt &= BYTE(~CZlEnt::OPT_PROP);
    if constexpr (std::is_base_of_v<CZlEntFig, T>) copy->m_pTrimGrp.reset();
    return copy;
}

// The common clone test: with bit 0 of mask the attribute records must be clones; with bit 1
// the result is whether the geometry records are equal (geoEqual); with neither bit 1.
inline int zlIsClonePrimEnt(const _CZlEntAttr& a, const _CZlEntAttr& b, UINT mask, bool geoEqual) {
    if ((mask & 1) && !a.ckIsClone(b)) return 0;
    if (mask & 2) return geoEqual ? 1 : 0;
    return 1;
}
