// The symbol forms of the rotation and array edits. Symbols with their member entities are not
// built yet: each reports failure and changes nothing.

#include "db/core/ent_grp.h"

int CZlEntGrp::ckCmdCopyRotSymb(const tagDVT2D&, double, double, int, const tagDVT2D*) { return 0; }

int CZlEntGrp::ckCmdRotateSymb(const tagDVT2D&, double, double, CKDReg2D*, int, const tagDVT2D*, const CKIntAr*) {
    return 0;
}

int CZlEntGrp::ckCmdCopyMovArraySymb(int, const tagDVT2D&, int) { return 0; }

int CZlEntGrp::ckCmdCopyArraySymbRect(int, int, const tagDVT2D&, int) { return 0; }
