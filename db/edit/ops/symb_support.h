#pragma once
// Pieces shared by the symbol edits of the entity group (db/edit/ops/symb_*.cpp).

#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/edit/undo/cmd_symb.h"
#include "db/geom/reg2d.h"

#include <vector>

class CKIntAr;
class CZlEnt;

namespace zlsymb {

// The region a plain edit of the selection changed (where the selection was and is) into
// region when given; the edit's result.
template <class Edit>
int withSelRegion(CZlEntGrp& g, CKDReg2D* region, Edit edit) {
    CKDReg2D before, after;
    before.kPreReg();
    after.kPreReg();
    const bool had = region && g.ckGetSelReg2D(&before);
    const int done = edit();
    if (region) {
        region->kPreReg();
        if (done && had) region->kExpand(before);
        if (done && g.ckGetSelReg2D(&after)) region->kExpand(after);
    }
    return done;
}

// The step of a symbol in mode above moved or turned (type 28 or 29): the list (or the sorted
// selection) split into popped-in members and others; param takes the lists; act(popped,
// others, crossed, outside, inside, region) changes the drawing when the step began; then
// the trim follow-up. region (when given) receives where the list was and the new trim extent.
// Whether the step began.
int symbAboveStep(CZlEntGrp& g, USHORT type, int child, const CKIntAr* list, CKDReg2D* region,
                  CKCmdSymbMoveParam& param, int selectInside,
                  int (*act)(CZlEntGrp&, const CKCmdSymbMoveParam&, CKIntAr&, std::vector<CZlEnt*>&,
                             std::vector<CZlEnt*>&, CKDReg2D*));

// The trim of the copies appended from first on by the border of the first of them (the
// symbol copy) over their symbol-trim extent.
void trimCopies(CZlEntGrp& g, int first, CKIntAr& crossed, std::vector<CZlEnt*>& outside,
                std::vector<CZlEnt*>& inside);

} // namespace zlsymb
