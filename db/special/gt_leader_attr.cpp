// Leader attributes of the tolerancing kinds: tolerance leaders and frames hold the
// terminator size and kind, datums the terminator size.

#include "db/core/ent_attr_map.h"
#include "db/special/datum.h"
#include "db/special/tol_ln.h"
#include "db/text/llin.h"
#include "db/text/ptr_attr.h"

namespace {

// The map restricted to the fields of the type; for a tolerance leader or frame a terminator
// kind of 2 does not take part.
_CZlPointerMap heldMapGtLdr(int type, const _CZlPointrerAttr& attr, const _CZlPointerMap& map) {
    _CZlPointerMap held;
    held.ckInitEnt(type, 1);
    for (int i = 0; i < _CZlPointerMap::SIZE; ++i)
        held.m_by[i] |= map.m_by[i];
    if (type != 62 && attr.m_byTermKind == 2) held.m_by[_CZlPointerMap::TERM_KIND] |= ZLMAP_NA;
    return held;
}

} // namespace

int CZlTolLn::ckGetCZlPointrerAttr(_CZlPointrerAttr* attr) { return zlGetTermAttr(m_dTermSize, m_byTermKind, attr); }

int CZlTolLn::ckChxCZlPointrerAttr(const _CZlPointrerAttr& attr, const _CZlPointerMap& map) {
    if (!zlChxTermAttr(m_dTermSize, m_byTermKind, attr, heldMapGtLdr(ckType(), attr, map))) return 0;
    coInvalidate();
    return 1;
}

int CZlTolLn::ckIsSameCZlPointrerAttr(const _CZlPointrerAttr& attr, const _CZlPointerMap& map) {
    return zlIsSameTermAttr(m_dTermSize, m_byTermKind, attr, heldMapGtLdr(ckType(), attr, map));
}

int CZlDatum::ckGetCZlPointrerAttr(_CZlPointrerAttr* attr) {
    if (!attr) return 0;
    attr->m_dTermSize = m_dTermSize;
    return 1;
}

int CZlDatum::ckChxCZlPointrerAttr(const _CZlPointrerAttr& attr, const _CZlPointerMap& map) {
    _CZlPointrerAttr now;
    ckGetCZlPointrerAttr(&now);
    const _CZlPointerMap held = heldMapGtLdr(62, attr, map);
    if (now.ckIsSameChecked(attr, held)) return 0;
    now.ckTakeChecked(attr, held);
    m_dTermSize = now.m_dTermSize;
    coInvalidate();
    return 1;
}

int CZlDatum::ckIsSameCZlPointrerAttr(const _CZlPointrerAttr& attr, const _CZlPointerMap& map) {
    _CZlPointrerAttr now;
    ckGetCZlPointrerAttr(&now);
    return now.ckIsSameChecked(attr, heldMapGtLdr(62, attr, map));
}
