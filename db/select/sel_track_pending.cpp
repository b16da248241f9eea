// Selections into path tracks that need the composite curves, the region tools and the
// parametric entities: each changes nothing and answers 0 until those are built.

#include "db/core/ent_grp.h"
#include "db/geom/ptrk_grp.h"

int _CMeEntGrp::ckIsDependentPtrkGrp() const { return 0; }

int CZlEntGrp::_coNavObj(const tagDVT2D*, CZlEntGrp** outGrp, int*, CZlEnt** outEnt, int, int) {
    if (outGrp) *outGrp = nullptr;
    if (outEnt) *outEnt = nullptr;
    return 0;
}
int CZlEntGrp::ckSelParamPnts(int, int, int, const tagDVT2D*, int, int, int, CKDReg2D*, int, int) { return 0; }
int CZlEntGrp::ckSelParamPnts(int, int, int, const tagDVT2D*, int, int, int, int, int, int) { return 0; }
