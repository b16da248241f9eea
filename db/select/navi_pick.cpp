// The navigation pickers: the entity under the cursor that an operation highlights while the
// mouse moves (a line, a terminal object, a tangent-capable curve, the movable knots) over this
// group and the drawing's other groups, and the typed nearest-entity pickers.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/geom/distance.h"
#include "db/select/nav_state.h"
#include "db/select/snap_scope.h"

#include <vector>

namespace zlnavpick {

// Clears the selection filter in force when it goes: every return path of a picker.
struct SelFilterReset {
    // Must refer to the group whose filter was set, which has to outlive the guard.
    CZlEntGrp* grp;
    ~SelFilterReset() { grp->ckInvalidFilterSel(); }
};

using zlsnap::otherGroups;

// Selects the filter preset; Term also changes how distances are compared, and Tangent which held
// entities are refused.
enum class Kind { Line, Term, Tangent };

// The shared pattern of the line, terminal object and tangent pickers.
int navPick(CZlEntGrp* self, Kind kind, int option, const tagDVT2D* p, _CZdSnap& r, int* outEnd, CZlEnt** outEnt,
            int clineMode) {
    // Even without a point the filter is cleared, so a call has the same effect on it on every
    // path.
    if (!p) {
        self->ckInvalidFilterSel();
        return 0;
    }
    const std::vector<CZlEntGrp*> others = otherGroups(self);
    CZlEnt* best = nullptr;
    int end = 0;
    {
        // The guard comes before the preset, so the filter is cleared at the end of this block,
        // after all groups have been searched and before the result is judged.
        SelFilterReset reset{self};
        if (kind == Kind::Line) self->ckSetFilterSelLineOnly();
        else if (kind == Kind::Term) self->ckSetFilterSelTermObjOnly(option);
        else self->ckSetFilterSelTangentOnly(option);
        double bestD = 0.0;
        const auto step = [&](CZlEntGrp* g) {
            CZlEnt* e = nullptr;
            int i = -2;
            double d = 0.0;
            if (!g->_ckSelObj(p, &e, &i, 1, clineMode, nullptr, nullptr, &d, nullptr, 1) || !e) return;
            int k = 0;
            if (kind == Kind::Term) {
                const tagDVT2D* t = e->ckGetTermVt();
                if (!t) return;
                // For terminal objects the distance to the nearer end replaces the distance to the
                // entity, so groups compete on their ends. With ends (0, 0) and (10, 0) and the
                // pointer at (8, 1), end 1 is taken.
                k = kGetNearVtOfPoly2D(*p, 2, t, &d);
            }
            // Only a strictly smaller distance replaces the best, so on a tie the group searched
            // first wins, and self comes first.
            if (best && !(d < bestD)) return;
            best = e;
            bestD = d;
            end = k;
            // The snap slot is written with each better hit, so it names the found entity even
            // when that turns out to be held and the call returns 0.
            r.m_iSnapEnt[0] = i;
            r.m_pcGrpSnap[0] = g;
        };
        step(self);
        for (CZlEntGrp* g : others) step(g);
    }
    // With no hit outEnt stays unchanged, while a held entity sets it to null; callers can tell
    // the two zero results apart.
    if (!best) return 0;
    // An entity already picked must not be offered again. Only the tangent picker looks at the
    // second slot as well.
    const bool held = best == r.m_pcTanEnt[0] || (kind == Kind::Tangent && best == r.m_pcTanEnt[1]);
    if (held) {
        if (outEnt) *outEnt = nullptr;
        return 0;
    }
    if (outEnt) *outEnt = best;
    if (outEnd) *outEnd = end;
    return 1;
}

// One typed nearest pick under a preset; the filter is cleared on every exit.
template <class Preset, class Search> int nearestTyped(CZlEntGrp* g, Preset preset, Search search) {
    // The return value of search is computed before the guard's destructor runs, so the filter is
    // still in force during the search.
    SelFilterReset reset{g};
    preset();
    return search();
}

} // namespace zlnavpick

using namespace zlnavpick;

int CZlEntGrp::coNavObjLine(const tagDVT2D* p, _CZdSnap& r, CZlEnt** outEnt, int clineMode) {
    return navPick(this, Kind::Line, 0, p, r, nullptr, outEnt, clineMode);
}

// splines is handed to the terminal-object preset as its option, and outEnd receives 0 or 1 for
// the nearer end, only on success.
int CZlEntGrp::coNavTermObj(const tagDVT2D* p, _CZdSnap& r, int* outEnd, CZlEnt** outEnt, int clineMode,
                            int splines) {
    return navPick(this, Kind::Term, splines, p, r, outEnd, outEnt, clineMode);
}

int CZlEntGrp::coNavObjTangent(const tagDVT2D* p, _CZdSnap& r, CZlEnt** outEnt, int lines, int clineMode) {
    return navPick(this, Kind::Tangent, lines, p, r, nullptr, outEnt, clineMode);
}

int CZlEntGrp::coNavMovKnots(const tagDVT2D* p, CoGrpEntKtAr& knots) {
    std::vector<CZlEntGrp*> groups = otherGroups(this);
    // This group goes first, so its knot record precedes those of the other groups.
    groups.insert(groups.begin(), this);
    for (CZlEntGrp* g : groups) {
        CKIntAr ents, kts;
        // Unlike the single-entity pickers, each group with a hit adds its own record; distances
        // between groups are not compared.
        if (p && g->ckSelMovKnots(p, &ents, kts, 0, 0)) knots.coInc(g, ents, kts);
    }
    // The array is not emptied first, so records the caller left in it also make the result 1.
    return knots.GetSize() > 0 ? 1 : 0;
}

// The null test sits inside the search, so the preset is set and cleared again even when there is
// no point and the result is 0.
int CZlEntGrp::ckGetObjNearestLine(const tagDVT2D* p, CZlEnt** outEnt, int includeSel, int clineMode) {
    return nearestTyped(this, [&] { ckSetFilterSelLineOnly(); },
                        [&] { return p ? _ckGetObjNearest(p, outEnt, includeSel, clineMode, nullptr) : 0; });
}

// Same preset and cleanup as the single pick, but the search fills a list of entities instead of
// one pointer.
int CZlEntGrp::ckGetObjNearestLineCnt(const tagDVT2D* p, std::vector<CZlEnt*>& outEnts, int includeSel,
                                      int clineMode) {
    return nearestTyped(this, [&] { ckSetFilterSelLineOnly(); },
                        [&] { return p ? _ckGetObjNearestCnt(p, outEnts, includeSel, clineMode) : 0; });
}

int CZlEntGrp::ckGetObjNearestCircArc(const tagDVT2D* p, CZlEnt** outEnt, int includeSel, int clineMode) {
    return nearestTyped(this, [&] { ckSetFilterSelCircArcOnly(); },
                        [&] { return p ? _ckGetObjNearest(p, outEnt, includeSel, clineMode, nullptr) : 0; });
}

int CZlEntGrp::ckGetObjNearestCircArcCnt(const tagDVT2D* p, std::vector<CZlEnt*>& outEnts, int includeSel,
                                         int clineMode) {
    return nearestTyped(this, [&] { ckSetFilterSelCircArcOnly(); },
                        [&] { return p ? _ckGetObjNearestCnt(p, outEnts, includeSel, clineMode) : 0; });
}

// Differs from the circle and arc pick only in its preset, so both follow the same null and
// cleanup rules.
int CZlEntGrp::ckGetObjNearestCircArcHole(const tagDVT2D* p, CZlEnt** outEnt, int includeSel, int clineMode) {
    return nearestTyped(this, [&] { ckSetFilterSelCircArcHole(); },
                        [&] { return p ? _ckGetObjNearest(p, outEnt, includeSel, clineMode, nullptr) : 0; });
}

int CZlEntGrp::ckGetObjNearestCircArcHoleCnt(const tagDVT2D* p, std::vector<CZlEnt*>& outEnts, int includeSel,
                                             int clineMode) {
    return nearestTyped(this, [&] { ckSetFilterSelCircArcHole(); },
                        [&] { return p ? _ckGetObjNearestCnt(p, outEnts, includeSel, clineMode) : 0; });
}
