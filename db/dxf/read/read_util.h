#pragma once
// Helpers the entity readers share: a new entity with the drawing's defaults and the record's
// attributes, and its addition to the group being filled.

#include "db/dxf/read/cnv_dxf.h"

#include <cstdint>

class CZlEnt;
struct CDXFAttr_t;
struct Pos3D_t;

// The converter's placement (scales, offsets) and inherited attributes of block references,
// put back when the object goes.
class DxfSavedPlacement {
public:
    explicit DxfSavedPlacement(CCnvDXF& c)
        : m_c(c), m_sx(c.m_dScaleX), m_sy(c.m_dScaleY), m_ox(c.m_dOffsetX), m_oy(c.m_dOffsetY),
          m_lt(c.m_nInsLineType), m_col(c.m_nInsColor), m_lw(c.m_nInsLineWeight) {}
    ~DxfSavedPlacement() {
        m_c.m_dScaleX = m_sx;
        m_c.m_dScaleY = m_sy;
        m_c.m_dOffsetX = m_ox;
        m_c.m_dOffsetY = m_oy;
        m_c.m_nInsLineType = m_lt;
        m_c.m_nInsColor = m_col;
        m_c.m_nInsLineWeight = m_lw;
    }
    DxfSavedPlacement(const DxfSavedPlacement&) = delete;
    DxfSavedPlacement& operator=(const DxfSavedPlacement&) = delete;

private:
    CCnvDXF& m_c;
    double m_sx, m_sy, m_ox, m_oy;
    int m_lt, m_col, m_lw;
};

// A block on the converter's walk stack (upper-cased name) with the copies each of its cells
// stands for, taken off again when the object goes.
class DxfBlockWalkEntry {
public:
    DxfBlockWalkEntry(CCnvDXF& c, const QString& key, double chain) : m_c(c), m_saved(c.m_dInsertChain) {
        c.m_aInsertWalk.push_back(key);
        c.m_dInsertChain = chain;
    }
    ~DxfBlockWalkEntry() {
        m_c.m_aInsertWalk.pop_back();
        m_c.m_dInsertChain = m_saved;
    }
    DxfBlockWalkEntry(const DxfBlockWalkEntry&) = delete;
    DxfBlockWalkEntry& operator=(const DxfBlockWalkEntry&) = delete;

private:
    CCnvDXF& m_c;
    double m_saved;
};

// Entities of the group, those inside blocks included.
int64_t dxfEntityCountDeep(CZlEntGrp& g);
// True when the block (upper-cased name) is being walked already.
bool dxfBlockOnWalk(const CCnvDXF& c, const QString& key);
// Position 0-23 of a DXF line weight among the standard ones, 24 for any other.
int dxfLineWeightSlot(int weight);
// Pen of a packed colour in pen mode 0: index 1 pen 7, 2-7 pens 1-6, anything else pen 8.
unsigned char dxfPenOfPacked(uint32_t packed);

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
// Slant of a text in degrees from its baseline for a DXF oblique angle (degrees).
double dxfObliqueToSlant(double oblique);
