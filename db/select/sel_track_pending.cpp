// Selections into path tracks that need the composite curves and the region tools (each
// changes nothing and answers 0 until those are built), the test of tracks that follow
// entities, and the pick across the drawing's groups.

#include "db/core/ent_grp.h"
#include "db/geom/ptrk_grp.h"
#include "db/core/base.h"
#include "db/select/snap_scope.h"

#include <vector>

int _CMeEntGrp::ckIsDependentPtrkGrp() const {
    for (const CZlPtrkGrp* grp : {thisPtrkGrpLoop(), thisPtrkGrpFree()}) {
        if (!grp) continue;
        for (int i = 0; i < grp->ckGetCn(); ++i)
            if (!grp->ckGetAt(i).ckIsPlain()) return 1;
    }
    return 0;
}

// The nearest unselected entity (markups skipped) in this group and in the drawing's other
// groups, listed with the selection filter held off; another group wins only when strictly
// nearer.
int CZlEntGrp::_coNavObj(const tagDVT2D* pt, CZlEntGrp** outGrp, int* outIndex, CZlEnt** outEnt, int clineMode,
                         int navOption) {
    if (outGrp) *outGrp = nullptr;
    if (outEnt) *outEnt = nullptr;
    if (!pt) return 0;
    std::vector<CZlEntGrp*> others;
    if (CZlBase* base = thisDbBase()) {
        zlsnap::SelFilterOff off(base->thisFilter());
        base->coGetAllOtherGrp(this, others, navOption);
    }
    CZlEntGrp* bestGrp = nullptr;
    CZlEnt* best = nullptr;
    int bestIdx = -1;
    double bestD = 0.0;
    const auto step = [&](CZlEntGrp* g) {
        CZlEnt* e = nullptr;
        int i = -1;
        double d = 0.0;
        if (!g->_ckSelObj(pt, &e, &i, 0, clineMode, nullptr, nullptr, &d, nullptr, 1) || !e) return;
        if (best && !(d < bestD)) return;
        best = e;
        bestGrp = g;
        bestIdx = i;
        bestD = d;
    };
    step(this);
    for (CZlEntGrp* g : others)
        if (g && g != this) step(g);
    if (!best) return 0;
    if (outGrp) *outGrp = bestGrp;
    if (outIndex) *outIndex = bestIdx;
    if (outEnt) *outEnt = best;
    return 1;
}
