// The symbol forms of the rotation and array edits: the members that follow a selected symbol
// are selected with it, then the plain edit runs on the selection (as the symbol move does).

#include "db/core/ent_grp.h"

int CZlEntGrp::ckCmdCopyRotSymb(const tagDVT2D& base, double sin, double cos, int child, const tagDVT2D* move) {
    ckSelSymbMembers();
    return ckCmdCopyRot(base, sin, cos, child, move, nullptr);
}

int CZlEntGrp::ckCmdRotateSymb(const tagDVT2D& base, double sin, double cos, CKDReg2D* region, int child,
                               const tagDVT2D* move, const CKIntAr* list) {
    if (!list) ckSelSymbMembers();
    // The region: where the selection was and where it is now.
    CKDReg2D before, after;
    before.kPreReg();
    after.kPreReg();
    const bool had = region && ckGetSelReg2D(&before);
    const int done = ckCmdRotate(base, sin, cos, child, move, list);
    if (region) {
        region->kPreReg();
        if (done && had) region->kExpand(before);
        if (done && ckGetSelReg2D(&after)) region->kExpand(after);
    }
    return done;
}

int CZlEntGrp::ckCmdCopyMovArraySymb(int number, const tagDVT2D& step, int child) {
    ckSelSymbMembers();
    return ckCmdCopyMovArray(number, step, child, nullptr);
}

int CZlEntGrp::ckCmdCopyArraySymbRect(int columns, int rows, const tagDVT2D& step, int child) {
    ckSelSymbMembers();
    return ckCmdCopyArrayRect(columns, rows, step, child, nullptr);
}
