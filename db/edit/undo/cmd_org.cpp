/*
 * Records a move of the drawing's origin as two doubles and replays it by applying the same shift
 * again, negated for undo. The edit function opens the step, which writes the record, then moves
 * the drawing and closes the step. A replay reads the shift back and moves the drawing through the
 * same base call. A shift of (5, -2) is thus undone by (-5, 2).
 */
#include "db/edit/undo/cmd_org.h"

#include "db/core/base.h"
#include "db/core/doc_base.h"
#include "db/core/ent_grp.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/reg2d.h"

#include <cmath>

namespace {

const CKCmdRegistrar registerOrgVt({CKCmdOrgVt::kType}, &_ckMakeCmdOf<CKCmdOrgVt>);

// Moves the drawing and lets the document's views follow; the drawing's extent before and
// after goes into the change regions.
void moveOrigin(CZlBase& base, double dx, double dy, CKDReg2D& before, CKDReg2D& after) {
    before.kPreReg();
    after.kPreReg();
    base.ckGetReg2D(&before);
    base.ckChxZlBaseOrgVt(dx, dy);
    if (CZilDocBase* doc = base.thisDbDoc()) doc->ckOnChxZlBaseOrgVt(dx, dy);
    base.ckGetReg2D(&after);
}

} // namespace

int CKCmdOrgVt::ckOnOpeBegin(void* data) {
    auto* p = static_cast<CKCmdOrgVtParam*>(data);
    if (!p || !std::isfinite(p->dx) || !std::isfinite(p->dy)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        zlundo::writeF64(f, p->dx);
        zlundo::writeF64(f, p->dy);
        return true;
    });
}

int CKCmdOrgVt::replay(CKCmdKnot& knot, bool undo) {
    CZlBase* base = thisBase();
    double dx = 0.0, dy = 0.0;
    if (!base || !_ckReadRecord(knot, [&](plat::CFile* f) {
            dx = zlundo::readF64(f);
            dy = zlundo::readF64(f);
            return std::isfinite(dx) && std::isfinite(dy);
        }))
        return 0;
    CKDReg2D before, after;
    if (undo)
        moveOrigin(*base, -dx, -dy, before, after);
    else
        moveOrigin(*base, dx, dy, before, after);
    _ckChxReg(0) = before;
    _ckChxReg(1) = after;
    _ckSetChxRegCn(2);
    // The recorded shift serves both directions, so undo keeps nothing for the redo.
    if (undo) _ckNoRedoData(knot);
    return 1;
}

int _ckCmdChxZlBaseOrgVt(CZlBase* base, double dx, double dy) {
    if (!base || !std::isfinite(dx) || !std::isfinite(dy)) return 0;
    CKCmdOrgVtParam data{dx, dy};
    // The record must be written before anything moves. If the step cannot begin, it is still
    // closed, with 0, and the drawing stays where it was.
    if (!base->ckOnCmdBegin(CKCmdOrgVt::kType, 0, &data)) {
        base->ckOnCmdEnd(0, &data);
        return 0;
    }
    base->ckChxZlBaseOrgVt(dx, dy);
    base->ckOnCmdEnd(1, &data);
    return 1;
}
