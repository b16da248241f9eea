#pragma once
// Helpers the entity readers share: a new entity with the drawing's defaults and the record's
// attributes, and its addition to the group being filled.

class CCnvDXF;
class CZlEnt;
struct CDXFAttr_t;
struct Pos3D_t;

// A new entity of the type code, made for the converter's group, with the drawing's defaults
// and the record's layer, colour, line type and pens. Throws std::bad_alloc when the factory
// gives none (every code asked for is one it makes), which fails the whole read.
CZlEnt* dxfNewEntity(CCnvDXF& cnv, int type, const CDXFAttr_t& rec);
// Computes the entity's extent and appends it to the converter's group (deleting it when the
// group cannot take it).
void dxfAddEntity(CCnvDXF& cnv, CZlEnt* e);
// True when an extrusion direction is (0, 0, -1) (x and y below 1e-6 of -z): a record whose
// points are object coordinates then has the world's -x as its x axis (the arbitrary-axis
// rule), so its x coordinates and angles are mirrored into the world.
bool dxfOcsMirrored(const Pos3D_t& extrusion);
