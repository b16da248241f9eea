#include "db/special/plist.h"

#include "db/core/ent_attr_map.h"
#include "db/special/plist_map.h"

CZlPlist::CZlPlist() = default;
CZlPlist::~CZlPlist() = default;
int CZlPlist::ckType() { return 46; }

CZlPlist* CZlPlist::s_ckAsPlist(CZlEnt* e) { return e && e->ckType() == 46 ? dynamic_cast<CZlPlist*>(e) : nullptr; }

void CZlPlist::ckGet_CZlEntAttrFrameLn(_CZlEntAttr* out) const {
    if (!out) return;
    *out = static_cast<const _CZlEntAttr&>(*this);
    out->m_byLType = m_byFrameLType;
}

// The table is not built: reported the same, so it is never listed for a change.
int CZlPlist::ckIsSame_CZlEnt(const CZlPlist&, const _CZlEntAttrMAP&, const CZlPlistMap&) const { return 1; }
// The table is not built: nothing changes.
int CZlPlist::_ckChxPlist(const CZlPlist&, const _CZlEntAttrMAP&, const CZlPlistMap&) { return 0; }
// The table is not built: nothing written, so no record keeps a parts list.
int CZlPlist::_ckWriteUndo(plat::CFile*) { return 0; }
// The table is not built: nothing read.
int CZlPlist::_ckReadUndo(plat::CFile*) { return 0; }

int CZlPlist::_ckMergeMapTable(CZlPlistMap& map, const CZlPlistMap&, const CZlPlist&) {
    // The table is not built: its fields cannot be compared.
    for (int i = 0; i < CZlPlistMap::TABLESIZE; ++i)
        if (i != CZlPlistMap::FRAMELTYPE) map.m_by[i] |= 0x80;
    return 0;
}

int CZlPlist::_ckIsSameEntPart(const CZlPlist& other, const _CZlEntAttrMAP& entMap, const CZlPlistMap& map) const {
    if (!ckIsSame_CZlEntAttr(other, entMap)) return 0;
    if (map.ckIsOn(CZlPlistMap::FRAMELTYPE) && m_byFrameLType != other.m_byFrameLType) return 0;
    auto& self = const_cast<CZlPlist&>(*this);
    auto& o = const_cast<CZlPlist&>(other);
    for (int slot : {0, 1}) {
        const _CZlFont* a = self.ckVGet_CZlFont(slot);
        const _CZlFont* b = o.ckVGet_CZlFont(slot);
        if (a && b && !a->ckIsSame_CZlFont(b, slot == 0 ? &map.m_mapTitle : &map.m_mapValue)) return 0;
    }
    return 1;
}

void CZlPlist::_ckChxEntPart(const CZlPlist& src, const _CZlEntAttrMAP& entMap, const CZlPlistMap& map) {
    ckChx_CZlEntAttr(src, entMap);
    if (map.ckIsOn(CZlPlistMap::FRAMELTYPE)) m_byFrameLType = src.m_byFrameLType;
    auto& s = const_cast<CZlPlist&>(src);
    for (int slot : {0, 1}) {
        _CZlFont* a = ckVGet_CZlFont(slot);
        const _CZlFont* b = s.ckVGet_CZlFont(slot);
        if (a && b) a->ckChx_CZlFont(b, slot == 0 ? &map.m_mapTitle : &map.m_mapValue);
    }
}
