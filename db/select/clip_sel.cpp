// The clip selection of an entity group: the path tracks of its loop and free groups beside the
// whole-entity selection, cleared, measured and combined with that selection.

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/geom/ptrk_grp.h"

namespace {

// The extent of a track group holding tracks (for the loop group: loops), unioned into r.
bool addTrackReg(CZlPtrkGrp* grp, bool loops, CKDReg2D& r, bool& any) {
    if (!grp || (loops ? grp->ckGetLoopCn() : grp->ckGetCn()) <= 0) return false;
    CKDReg2D g;
    g.kPreReg();
    if (!grp->ckGetReg2D(g)) return false;
    if (any) r.kExpand(g);
    else r = g;
    any = true;
    return true;
}

} // namespace

int CZlEntGrp::ckClearClipSel() {
    int cleared = 0;
    if (CZlPtrkGrp* loop = thisPtrkGrpLoop(); loop && loop->ckGetCn() > 0) {
        loop->ckEmpty();
        cleared = 1;
    }
    if (CZlPtrkGrp* free = thisPtrkGrpFree(); free && free->ckGetCn() > 0) {
        free->ckEmpty();
        cleared = 1;
    }
    return cleared;
}

int CZlEntGrp::ckExSelectAll(int select, int clineMode, int backupKind, int useFilters) {
    const int cleared = ckClearClipSel();
    const int changed = ckSelectAll(select, clineMode, backupKind, useFilters, 0, 1);
    return (changed || cleared) ? 1 : 0;
}

int CZlEntGrp::ckGetClipSelReg2D(CKDReg2D* out) {
    CKDReg2D r;
    r.kPreReg();
    bool any = false;
    addTrackReg(thisPtrkGrpLoop(), true, r, any);
    addTrackReg(thisPtrkGrpFree(), false, r, any);
    if (!any) return 0;
    if (out) *out = r;
    return 1;
}

int CZlEntGrp::ckExGetSelReg2D(CKDReg2D* out) {
    CKDReg2D r, clip;
    r.kPreReg();
    clip.kPreReg();
    const bool sel = ckGetSelReg2D(&r) != 0;
    const bool hasClip = ckGetClipSelReg2D(&clip) != 0;
    if (!sel && !hasClip) return 0;
    if (!sel) r = clip;
    else if (hasClip) r.kExpand(clip);
    if (out) *out = r;
    return 1;
}

int CZlEntGrp::ckSelOffArray(int n, const int* list) {
    if (n <= 0 || !list) return 0;
    bool all = true;
    for (int k = 0; k < n; ++k) {
        if (CZlEnt* e = ckGetEntAt(list[k])) e->_ckSelOff();
        else all = false;
    }
    ckReBuildGrpCnAr(1);
    return all ? 1 : 0;
}
