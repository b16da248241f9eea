// Symbols moved and copied with their members: the members that follow a selected symbol are
// selected with it, then the plain move or copy runs on the selection.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/select/sel_support.h"

namespace {

// Selects the members of every selected symbol; whether any was added.
bool selectSymbolMembers(CZlEntGrp& g) {
    CKIntAr sel;
    if (g.ckSortGetSelAr(sel) < 1) return false;
    const int n = g.ckGetEntCn();
    int added = 0;
    for (int k = 0; k < sel.ckGetCn(); ++k) {
        const int i = sel.ckGetAt(k);
        CZlEnt* e = g.ckGetEntAt(i);
        if (!e || !zlsel::isSymb(e)) continue;
        for (int j = i + 1; j < n; ++j) {
            CZlEnt* m = g.ckGetEntAt(j);
            if (!m || !m->ckIsSymbolized() || zlsel::isSymb(m)) break;
            if (!zlsel::isSel(m) && m->ckSelOn()) ++added;
        }
    }
    if (added) g.ckReBuildGrpCnAr(1);
    return added > 0;
}

} // namespace

int CZlEntGrp::ckCmdMoveSymb(const tagDVT2D& move, CKDReg2D* region, int child, const CKIntAr* list) {
    if (!list) selectSymbolMembers(*this);
    CKDReg2D before, after;
    before.kPreReg();
    after.kPreReg();
    const bool had = region && ckGetSelReg2D(&before);
    const int done = ckCmdMove(move, child, list);
    if (region) {
        region->kPreReg();
        if (done) {
            if (had) region->kExpand(before);
            if (ckGetSelReg2D(&after)) region->kExpand(after);
        }
    }
    return done;
}

int CZlEntGrp::ckCmdCopyMovSymb(const tagDVT2D& move, int child) {
    selectSymbolMembers(*this);
    return ckCmdCopyMov(move, child);
}

int CZlBase::ckIsSymbEditAbleSatellite(const CKIntAr& sorted, CKIntAr* members, int move) {
    if (members) members->ckEmpty();
    CZlEntGrp* g = thisEntGrp();
    if (!g || sorted.ckGetCn() < 1) return 0;
    const int n = g->ckGetEntCn();
    int owner = -1; // the symbol whose member run we are in (-1: none)
    int next = 0;   // the next index of the sorted list
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = g->ckGetEntAt(i);
        if (!e) return 0;
        const bool listed = next < sorted.ckGetCn() && sorted.ckGetAt(next) == i;
        if (listed) ++next;
        if (zlsel::isSymb(e)) {
            owner = listed ? i : -2;
            continue;
        }
        if (!e->ckIsSymbolized()) {
            owner = -1;
            continue;
        }
        // A member: it goes with a listed symbol; alone it cannot be moved.
        if (owner >= 0) {
            if (!listed && members) members->kInc(i);
        } else if (listed && move) {
            return 0;
        }
    }
    return 1;
}

int CZlEntGrp::ckSelSymbMembers() { return selectSymbolMembers(*this) ? 1 : 0; }
