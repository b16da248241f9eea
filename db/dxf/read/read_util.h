#pragma once
// Helpers the entity readers share: a new entity with the drawing's defaults and the record's
// attributes, and its addition to the group being filled.

class CCnvDXF;
class CZlEnt;
struct CDXFAttr_t;

// A new entity of the type code, made for the converter's group, with the drawing's defaults
// and the record's layer, colour, line type and pens; none for an unknown code.
CZlEnt* dxfNewEntity(CCnvDXF& cnv, int type, const CDXFAttr_t& rec);
// Computes the entity's extent and appends it to the converter's group.
void dxfAddEntity(CCnvDXF& cnv, CZlEnt* e);
