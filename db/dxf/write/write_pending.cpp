// Writers not built yet: those of the entity kinds other than curves and fills. See
// docs/PENDING.md.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/ent_grp.h"

int CCnvDXF::_coCDxfCZlPendingKind2DXF(CZlEnt*, const QString*) {
    // Holes, dimensions, leaders, symbols, references, parts lists, tolerance
    // frames and blocks have no writer yet: the entity is not written and the write fails.
    return 0;
}
