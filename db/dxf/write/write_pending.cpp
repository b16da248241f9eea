// Stages whose writers are not built yet: the writers of the non-curve entity kinds and the
// dimension variables and style. See docs/PENDING.md.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/ent_grp.h"

int CCnvDXF::_coCDxfCZlPendingKind2DXF(CZlEnt*, const QString*) {
    // Holes, texts, dimensions, leaders, symbols, references, parts lists, tolerance
    // frames and blocks have no writer yet: the entity is not written and the write fails.
    return 0;
}

int CCnvDXF::_coCDxfZlDefDim2DXF() {
    // The dimension header variables are left to their readers' defaults until written.
    return 1;
}

int CCnvDXF::_coCDxfZlDefDim2DimStyle() {
    // No dimension style or terminal block is written yet; the engine adds "STANDARD".
    return 1;
}
