// Value changes of the entity group: circle and arc radii, blanked state.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/grp_path.h"
#include "db/core/int_array.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_value.h"
#include "db/geom/reg2d.h"
#include "db/special/block.h"

#include <cmath>

namespace {

// Radii that differ by less than this count as equal, both in the query and when choosing what to
// change.
constexpr double kTolAttrChgValue = 1e-6;

// The radius of a circle (type 3) or arc; null for other kinds.
double* radiusOf(CZlEnt* e) {
    if (!e) return nullptr;
    // The casts are unchecked and rely on the type number: 3 must be a CZlCirc and 4 a CZlArc.
    if (e->ckType() == 3) return &static_cast<CZlCirc*>(e)->r;
    if (e->ckType() == 4) return &static_cast<CZlArc*>(e)->r;
    return nullptr;
}

} // namespace

// An arc also stores its two end points, so they are moved along the line from the centre to fit
// the new radius. With centre (0, 0), radius 2 and an end at (0, 2), a new radius of 5 gives a
// factor of 2.5 and puts the end at (0, 5).
void zledit::setCircR(CZlEnt* e, double r) {
    if (e->ckType() == 4) {
        auto* a = static_cast<CZlArc*>(e);
        const tagDVT2D c = a->vc();
        for (tagDVT2D* p : {&a->vs(), &a->ve()}) {
            if (a->r > 0.0) {
                const double f = r / a->r;
                *p = {c.x + (p->x - c.x) * f, c.y + (p->y - c.y) * f};
            } else {
                // A point arc has no direction to keep: its ends go to angle 0.
                *p = {c.x + r, c.y};
            }
        }
        // Set after the loop, because both ends are scaled by the old radius. Setting it to 0 puts
        // both ends on the centre, so a later radius takes the point arc branch.
        a->r = r;
    } else {
        static_cast<CZlCirc*>(e)->r = r;
    }
}

int CZlEntGrp::ckGetSelEntCircR(double* r, BYTE* diff) {
    if (diff) *diff = 0;
    bool first = true;
    double r0 = 0.0;
    for (int i = 0; i < ckGetSelCn(); ++i) {
        const double* v = radiusOf(ckGetEntAt(int(theSelCnAr().GetAt(i))));
        if (!v) continue;
        // The first radius found is the reference for all later ones; they are not compared with
        // each other. When the selection has no circle or arc, r is not written, yet the selection
        // count is still returned.
        if (first) {
            r0 = *v;
            first = false;
            if (r) *r = r0;
        } else if (std::fabs(*v - r0) >= kTolAttrChgValue && diff) {
            *diff = 0x80;
        }
    }
    return ckGetSelCn();
}

int CZlEntGrp::ckGetSelEntIA_ChxCircR(CKIntAr& out, double r, const CKIntAr* list) {
    return zledit::collect(*this, out, list, [&](CZlEnt* e) {
        const double* v = radiusOf(e);
        return v && std::fabs(*v - r) >= kTolAttrChgValue;
    });
}

int CZlEntGrp::ckChxCircR(int n, const int* list, double r) {
    // A radius of 0 is accepted, while negative, infinite and NaN values are refused.
    if (n < 0 || (n > 0 && !list) || !zledit::validList(*this, n, list) || !std::isfinite(r) || r < 0.0) return 0;
    // A separate pass, so that an entity of another kind stops the call before any radius has
    // changed.
    for (int k = 0; k < n; ++k)
        if (!radiusOf(ckGetEntAt(list[k]))) return 0;
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ckGetEntAt(list[k]);
        zledit::setCircR(e, r);
        e->ckCalReg2D(nullptr, this);
    }
    ckReGetReg2D(nullptr, 0);
    return 1;
}

namespace {

void blankOne(CZlEnt* e, int blank, CKDReg2D* region, CZlEntGrp& g) {
    if (blank)
        e->SetBlankedBit();
    else
        e->ClearBlankedBit();
    // A block passes the state on to all entities of its member group, and through this same
    // function to blocks nested deeper. The members get no region, since only the outer entity's
    // extent is added below.
    if (CZlBlock* b = CZlBlock::s_ckAsBlock(e); b && b->thisGrp()) b->thisGrp()->ckChxBlankAttr(-1, nullptr, blank, nullptr);
    e->coInvalidate();
    if (region) {
        CKDReg2D r;
        r.kPreReg();
        if (e->coGetReg2D(&r, &g)) region->kExpand(r);
    }
}

} // namespace

// n = -1 means every entity of the group, and list is then ignored. When region is given, it ends
// up covering the extents that the changed entities report.
int CZlEntGrp::ckChxBlankAttr(int n, const int* list, int blank, CKDReg2D* region) {
    if (n != -1 && (n < 0 || (n > 0 && !list) || !zledit::validList(*this, n, list))) return 0;
    if (region) region->kPreReg();
    const int count = n == -1 ? ckGetEntCn() : n;
    for (int k = 0; k < count; ++k)
        blankOne(ckGetEntAt(n == -1 ? k : list[k]), blank, region, *this);
    ckReBuildGrpCnAr(1);
    ckReGetReg2D(nullptr, 0);
    return 1;
}

int CZlEntGrp::ckCmdChxBlankAttr(const CKIntAr* list, int blank, int child) {
    CKIntAr holder;
    CKIntAr l;
    {
        const CKIntAr& src = zledit::listOrSelection(*this, list, holder);
        // The indexes are copied before ckCmdClearSelBackupBit runs, so a change to the selection
        // cannot alter the list being worked on.
        l.kCopy(src.ckGetCn(), src.ckGetData());
    }
    if (l.ckGetCn() < 1 || !zledit::validList(*this, l.ckGetCn(), l.ckGetData())) return 0;
    // If clearing the selection recorded a step, the blank step must become its child, even when
    // the caller passed child 0.
    const int cleared = ckCmdClearSelBackupBit(child);
    // Any non-zero blank is recorded and applied as 1.
    int32_t value = blank ? 1 : 0;
    CKCmdBlankAttrParam data{&value, &l};
    if (!ckOnCmdBegin(CKCmdBlankAttr::kType, cleared || child ? 1 : 0, &data)) {
        ckOnCmdEnd(0, &data);
        return 0;
    }
    const int ok = ckChxBlankAttr(l.ckGetCn(), l.ckGetData(), value, nullptr);
    ckOnCmdEnd(ok, &data);
    return ok;
}

// Applies blank only to entities that are blanked now, in this group and, by recursion, in the
// member groups of its blocks. Finding nothing to do still gives 1; 0 means that a step or a
// switch of group failed, and steps completed before that are not taken back here.
int CZlEntGrp::ckCmdChxBlankAttrNest(int blank, int child) {
    CKIntAr blanked;
    for (int i = 0; i < ckGetEntCn(); ++i)
        if (ckGetEntAt(i)->IsBlanked()) blanked.kInc(i);
    // Tells whether a step exists already: the first one uses the caller's child value, and those
    // after it are recorded as children.
    int recorded = 0;
    if (blanked.ckGetCn() > 0) {
        if (!ckCmdChxBlankAttr(&blanked, blank, child)) return 0;
        recorded = 1;
    }
    if (ckGetBlockCn() < 1) return 1;
    CZlBase* base = thisDbBase();
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlBlock* b = CZlBlock::s_ckAsBlock(ckGetEntAt(i));
        if (!b || !b->thisGrp() || !b->coHasBlankEnt()) continue;
        // The member group is edited in place while its part is recorded.
        _CGrpEdStack edit(base, b->thisGrp());
        // The recursive call must run with the member group as the current one, so the work stops
        // if the switch did not take effect.
        if (!base || base->thisEntGrp() != b->thisGrp()) return 0;
        if (!b->thisGrp()->ckCmdChxBlankAttrNest(blank, recorded || child ? 1 : 0)) return 0;
        recorded = 1;
    }
    return 1;
}
