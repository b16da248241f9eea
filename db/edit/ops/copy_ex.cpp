// Copies and moves of another drawing's selection into this group. They come with the
// cross-drawing edits; until then each reports that nothing was done.

#include "db/core/ent_grp.h"

int CZlEntGrp::ckCmdCopyTransEx(CZlBase*, const tagDVT2D&, const tagDVT2D&, double, double, int, int, int) {
    return 0;
}

int CZlEntGrp::ckCmdMoveTransEx(CZlBase*, const tagDVT2D&, const tagDVT2D&, double, double, int, int, int) {
    return 0;
}

int CZlEntGrp::ckCmdCopyMovSymbEx(CZlBase*, const tagDVT2D&, int, int, const tagDVT2D*, double) { return 0; }

int CZlEntGrp::ckCmdMoveSymbEx(CZlBase*, const tagDVT2D&, int, const tagDVT2D*, double) { return 0; }
