// Selections into path tracks that need the composite curves and the region tools: each
// changes nothing and answers 0 until those are built.

#include "db/core/ent_grp.h"
#include "db/geom/ptrk_grp.h"

int _CMeEntGrp::ckIsDependentPtrkGrp() const { return 0; }

int CZlEntGrp::_coNavObj(const tagDVT2D*, CZlEntGrp** outGrp, int*, CZlEnt** outEnt, int, int) {
    if (outGrp) *outGrp = nullptr;
    if (outEnt) *outEnt = nullptr;
    return 0;
}
