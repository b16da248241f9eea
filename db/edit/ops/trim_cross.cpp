// Crossing trim of the entity group: the listed entities' knots move to their crossing points.

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_trim_cross.h"

#include <vector>

// Moves one knot per listed entity, l[k] with knotIdx[k] and pts[k] running in step, and returns 1
// once at least one knot moved.
int CZlEntGrp::ckCmdTromCrossVt(int n, const int* list, const int* knotIdx, const tagDVT2D* pts, int child,
                                int record) {
    std::vector<int> l;
    if (!zlundo::trimCrossList(*this, n, list, l) || l.empty() || !pts ||
        !zlundo::trimCrossKnots(*this, l, knotIdx, nullptr))
        return 0;
    // One non-finite point refuses the whole trim before anything is recorded or moved.
    for (size_t k = 0; k < l.size(); ++k)
        if (!zledit::finite(pts[k])) return 0;
    int32_t count = int32_t(l.size());
    CKCmdTrimCrossParam data{&count, l.data(), knotIdx, pts};
    // A refused begin is still closed, with result 0, before a knot moves.
    if (record == 1 && !ckOnCmdBegin(CKCmdTrimCross::kType, child, &data)) {
        ckOnCmdEnd(0, &data);
        return 0;
    }
    int moved = 0;
    for (size_t k = 0; k < l.size(); ++k) {
        CZlEnt* e = ckGetEntAt(l[k]);
        // ckChxKnotVt takes a writable point, so it gets a copy and the caller's pts stay as
        // given.
        tagDVT2D p = pts[k];
        if (e->ckChxKnotVt(knotIdx[k], &p, this)) {
            e->ckCalReg2D(nullptr, this);
            moved = 1;
        }
    }
    if (moved) ckReGetReg2D(nullptr, 0);
    if (record == 1) ckOnCmdEnd(moved, &data);
    return moved;
}
