#pragma once
// The automation object of a set of entity attributes, each set or unset, and the colour
// numberings the automation objects share.

#include "db/core/ent_attr.h"
#include "db/core/ent_attr_map.h"
#include "platform/pdispatch.h"

class CxEntAttr : public plat::PDispatch {
public:
    static const plat::PClassInfo s_info;

    // Nothing set.
    CxEntAttr();
    const plat::PClassInfo& ckClassInfo() const override { return s_info; }

    // The attributes and their check map (bit 0 of a byte: the field is set), as the entity
    // group's attribute change and search take them.
    _CZlEntAttr& thisAttr() { return m_attr; }
    _CZlEntAttrMAP& thisMap() { return m_map; }
    const _CZlEntAttr& thisAttr() const { return m_attr; }
    const _CZlEntAttrMAP& thisMap() const { return m_map; }

private:
    _CZlEntAttr m_attr;
    _CZlEntAttrMAP m_map;
};

// The sixteen-colour numbering: 1-8 the pen colours, 9-16 the extended entries 256-263; other
// colours read as the nearest of the sixteen (1 when none fits).
int xaGetColor16(const MCOLOR& c);
// Writes 1-263 (17-263 are the palette entries 9-255); false (colour unchanged) outside.
bool xaSetColor16(MCOLOR& c, int v);
// The extended numbering: entries 256-263 read 9-16, up to 8 as stored, others + 16.
int xaGetColorEx(const MCOLOR& c);
// Writes 1-279 (9-16 the entries 256-263, 17-279 the entries v - 16); false outside.
bool xaSetColorEx(MCOLOR& c, int v);
// The group bit of group n (1-10), else 0.
int xaGroupNoToBit(int n);
