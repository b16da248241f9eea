// The point snap modes and the automatic snap over the navigating group and the other
// groups of the drawing.

#include "db/core/base.h"
#include "db/core/ent_read.h"
#include "db/core/ent_grp_db.h"
#include "db/core/env.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/geom/curve_cross.h"
#include "db/geom/mvar.h"
#include "db/geom/vt2d.h"
#include "db/select/nav_state.h"
#include "db/select/sel_support.h"
#include "db/select/snap_scope.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>
#include <utility>

namespace {

using namespace zlsel;

// Turns a pointer position into a snapped point by the current mode, searching first the
// navigating group and then the drawing's other displayed groups. ckSnapPoint passes the mode to
// ckSnapNavPoint, which sets up the filter mode and tolerance that the searches rely on, then
// calls one ckNaviSnapPoint method. That method runs a search per group, keeps the best point by
// distance and records the group and entity in _CZdSnap. The automatic and crossing modes also
// collect near curves from each group, so that crossings between groups can be looked for last. A
// result of 0 means no snap; other numbers tell the kind of point found.
constexpr int kCurveTypes[] = {1, 3, 4, 5, 6, 58};
constexpr int kMiddleTypes[] = {1, 3, 4};
// The only curves that cross themselves: the others keep CKObjZil's czGetNearestSelfCrsPnt,
// which finds none.
constexpr int kSelfCrossingType = 58;
// Starting distance of each search over groups: since a result must be strictly smaller, the first
// finite distance is accepted.
constexpr double kNone = std::numeric_limits<double>::infinity();
// Depth bound of nested member groups.
constexpr int kMaxDepthSnapModes = 64;

// The curves among the candidates and, of them, the kinds with middle points and the ones that
// may cross themselves, in one walk (as ckTypeClip gives each).
void clipCurves(CZlEnt** ents, const CKIntAr& all, CKIntAr& curves, CKIntAr& mids, CKIntAr& selfs) {
    // The three outputs are emptied before the size and allocation checks, so an empty input or a
    // failed allocation leaves empty lists and not those of an earlier call.
    const int n = all.ckGetCn();
    curves.ckSetCn(0);
    mids.ckSetCn(0);
    selfs.ckSetCn(0);
    if (n <= 0 || !curves.ckAlloc(n + 1) || !mids.ckAlloc(n + 1)) return;
    // Written in place: both hold room for every candidate.
    int* c = curves.ckGetData();
    int* m = mids.ckGetData();
    int nc = 0, nm = 0;
    for (int k = 0; k < n; ++k) {
        const int i = all[k];
        CZlEnt* e = ents[i];
        if (!e) continue;
        const int t = e->ckType();
        if (std::find(std::begin(kCurveTypes), std::end(kCurveTypes), t) == std::end(kCurveTypes)) continue;
        c[nc++] = i;
        if (std::find(std::begin(kMiddleTypes), std::end(kMiddleTypes), t) != std::end(kMiddleTypes)) m[nm++] = i;
        if (t == kSelfCrossingType) selfs.kInc(i);
    }
    // The counts are set only now because the entries were written straight into the buffers;
    // until this line both lists still report 0 entries. selfs needs no such step, as kInc adds to
    // it one by one.
    curves.ckSetCn(nc);
    mids.ckSetCn(nm);
}

// Gate for result kind 12, the extended crossing: it needs navigation and the extended-crossing
// switch on and the old automatic mode off.
bool extendedCrossOn() { return !_CKMVar::sm_bAutoOld && _CKMVar::sm_bNavi && _CKMVar::sm_bSnapCrsEx; }

using zlsnap::otherGroups;

// Walks the group tree depth first, adding each group before its members, and returns how many it
// added. The navigating group itself is left out, but its members are still walked, so groups
// nested in it are found.
int appendGroups(CZlEntGrp* g, CZlEntGrp* navi, std::vector<CZlEntGrp*>& out, int depth) {
    int n = 0;
    if (g != navi) {
        out.push_back(g);
        ++n;
    }
    CZlBase* base = g->thisDbBase();
    // References count while they are displayed.
    const bool refs = base && base->ckGetCZlEnv()->kIsEnvRefDisp() && g->ckGetRefEntCn() > 0;
    // The group is already in the list here, so at the depth bound only its members are dropped. A
    // group without blocks, and without displayed references, ends the walk early and saves the
    // pass over its entities.
    if (depth >= kMaxDepthSnapModes || (g->ckGetBlockCn() == 0 && !refs)) return n;
    const bool clVis = g->coIsVisGrpCLine() != 0;
    for (CZlEnt* e : std::as_const(g->theEntAr())) {
        if (!e) continue;
        const int type = e->ckType();
        // Types 28 and 29 lead to a member group only while references are displayed; blocks do so
        // in either case.
        if (type != kTypeBlock && !(refs && (type == 28 || type == 29))) continue;
        // A block that is itself a construction line hides its whole content when this group does
        // not show construction lines.
        if (isCLine(e) && !clVis) continue;
        if (!filtersPass(base, e) || !g->ckExIsEnableDispEnt(e, -1)) continue;
        CZlEntGrp* m = zlgrp::memberGrp(e);
        if (m && !m->ckIsEmpty()) n += appendGroups(m, navi, out, depth + 1);
    }
    return n;
}

} // namespace

// Refills out from the root group down and returns its size; a drawing without a root gives an
// empty list and 0.
int CZlBase::coGetAllOtherGrp(CZlEntGrp* navi, std::vector<CZlEntGrp*>& out, int layerSwitch) {
    out.clear();
    if (CZlEntGrp* root = thisEntGrpRoot()) root->coGetAllOtherGrpRep(navi, out, layerSwitch);
    return int(out.size());
}

int CZlEntGrp::coGetAllOtherGrpRep(CZlEntGrp* navi, std::vector<CZlEntGrp*>& out, int) {
    return appendGroups(this, navi, out, 0);
}

// ---------------------------------------------------------------- automatic, one group

int CZlEntGrp::_ckSnapPointAuto(const tagDVT2D* p, tagDVT2D* out, int* indexes, CoGrpIdxAr& lists, int clineOnly,
                                int onEnt, double* dist) {
    CZlEnt* tmp = thisEntTmp();
    CZlEnt** ents = zlReadEnts(*this);
    const int n = ckGetEntCn();
    // Without entities there can still be a temporary entity to snap to, so the search stops only
    // when both are missing.
    if (n == 0 && !tmp) return 0;
    const CKDReg2D& box = _COSnapTolrStack::sm_regBox;
    const double t2 = _COSnapTolrStack::sm_dTolr2;
    const int disp = ckIsFilterDispOn();
    // The candidates: those of the snap as found (read only: the searches below find the same
    // ones for this group), or a list of their own.
    CKIntAr own;
    // Points to own by default; only the branch without the display test redirects it to the
    // shared candidate list, which is why it is const.
    const CKIntAr* found = &own;
    if (n > 0) {
        if (clineOnly) {
            CKIntAr cl;
            // Construction lines are picked out first, and the region test then runs on those
            // alone.
            if (ckCLineClip(ents, n, nullptr, cl, 1)) ckRegClip(ents, cl.ckGetCn(), &cl, own, &box, disp, 0);
        } else if (zlsnap::g_plainSearch) {
            ckRegClip(ents, n, nullptr, own, &box, disp, 0);
        } else if (!disp) {
            found = &zlsnap::boxCandidates(this);
        } else {
            // The display test of the entities whose extents meet the box, as ckRegClip with it.
            const CKIntAr& near = zlsnap::boxCandidates(this);
            if (near.ckGetCn() > 0 && own.ckAlloc(near.ckGetCn() + 1)) {
                own.ckSetCn(0);
                for (int k = 0; k < near.ckGetCn(); ++k)
                    if (ckExIsEnableDispEnt(ents[near[k]], -1)) own.kInc(near[k]);
            }
        }
    }
    const CKIntAr& all = *found;
    const int na = all.ckGetCn();
    // This also ends the on-entity attempt at the bottom: with no candidate near and no temporary
    // entity, onEnt has no effect.
    if (na == 0 && !tmp) return 0;

    // Existing point.
    int kE = 0, iE = -2;
    tagDVT2D pE{0.0, 0.0};
    double dE = 0.0;
    if (_CKMVar::sm_bAutoExExist) {
        kE = _ckGetNearestPointExist(ents, na, all.ckGetData(), p, &pE, &iE, &dE, tmp);
        // Distances here are squared, as t2 is. A point beyond the tolerance is dropped at once,
        // so that it can neither limit the self-crossing search nor win the final choice.
        if (kE && dE > t2) kE = 0;
    }

    // selfs: the curves whose self-crossings are looked for (with the plain search all of them).
    CKIntAr curves, mids, selfs;
    const CKIntAr* selfCrossing = &selfs;
    if (zlsnap::g_plainSearch) {
        if (na > 0) {
            ckTypeClip(ents, na, &all, curves, int(std::size(kCurveTypes)), kCurveTypes, 0, 0);
            ckTypeClip(ents, na, &all, mids, int(std::size(kMiddleTypes)), kMiddleTypes, 0, 0);
        }
        selfCrossing = &curves;
    } else if (na > 0 && ((_CKMVar::sm_bAutoExCross && (na > 0 || tmp)) || _CKMVar::sm_bAutoExMiddle)) {
        clipCurves(ents, all, curves, mids, selfs);
    }

    // Crossing.
    bool hX = false;
    tagDVT2D pX{0.0, 0.0};
    int x0 = -2, x1 = -2;
    double dX = 0.0;
    if (_CKMVar::sm_bAutoExCross && (na > 0 || tmp)) {
        const int nc = curves.ckGetCn();
        if (nc > 0) {
            tagDVT2D pS{0.0, 0.0};
            int iS = -2;
            double dS = 0.0;
            // Farthest self-crossing accepted: the tolerance in region mode, otherwise the
            // distance of the existing point if there is one, otherwise the far-corner distance.
            // With an existing point at 9, for example, a self-crossing at 16 is refused outside
            // region mode.
            const double limS = _CKMVar::sm_bPmodeRegSw ? t2 : (kE ? dE : zlsnap::farCornerD2(*p));
            const bool hS = czGetNearestSelfCrossPoint(p, ents, selfCrossing->ckGetCn(),
                                                       selfCrossing->ckGetData(), &pS, &iS, &dS, tmp) &&
                            dS <= limS;
            if (_CKMVar::sm_bPmodeRegSw) {
                _CKIdAr nearAr;
                {
                    // The inner block limits how long the selection filter is held off: it is back
                    // in force before the lists are stored and the crossing is computed.
                    zlsnap::SelFilterOff off(m_pBase);
                    _ckGetAllNearObjs(p, ents, nc, curves.ckGetData(), &nearAr, nullptr, nullptr, tmp);
                }
                // Stored before the test for two curves, since a single near curve here may still
                // cross a curve of another group. The callers use these lists after all groups
                // have been visited.
                if (nearAr.GetSize() > 0 && lists.IsValid()) lists.coInc(this, nearAr);
                if (nearAr.GetSize() >= 2)
                    hX = _ckGetNearestPointCross(p, ents, nearAr, &pX, &x0, &x1, &dX, nullptr) && dX <= t2;
            } else if (nc >= 2 || tmp) {
                hX = _ckSnapPointCrossView(p, ents, nc, curves.ckGetData(), &pX, &x0, &x1, &dX, tmp, 1, kE != 0,
                                           dE) != 0;
            }
            // A self-crossing replaces a crossing of two curves only when strictly nearer. It
            // involves one entity, so both index slots receive the same value.
            if (hS && (!hX || dX > dS)) {
                hX = true;
                pX = pS;
                x0 = x1 = iS;
                dX = dS;
            }
        }
    }

    // Midpoint.
    bool hM = false;
    tagDVT2D pM{0.0, 0.0};
    int iM = -2;
    double dM = 0.0;
    // Midpoints are looked for only when no crossing was found, so the final choice never has to
    // weigh one against the other.
    if (_CKMVar::sm_bAutoExMiddle && !hX && na > 0) {
        if (mids.ckGetCn() > 0) {
            _CKIdAr nearAr;
            {
                zlsnap::SelFilterOff off(m_pBase);
                _ckGetAllNearObjs(p, ents, mids.ckGetCn(), mids.ckGetData(), &nearAr, nullptr, nullptr, tmp);
            }
            if (nearAr.GetSize() > 0)
                hM = _ckGetNearestPointMiddle(p, ents, nearAr, nullptr, &iM, &pM, &dM, nullptr) && dM <= t2;
        }
    }

    // Writes all outputs together and returns the kind. Since nothing else writes them, a return
    // of 0 leaves the caller's point, indexes and distance as they were.
    auto take = [&](int kind, const tagDVT2D& q, int i0, int i1, double d) {
        *out = q;
        indexes[0] = i0;
        indexes[1] = i1;
        if (dist) *dist = d;
        return kind;
    };
    // On equal distance the crossing beats the existing point: dX = 4 and dE = 4 give 6, while dX
    // = 5 and dE = 4 give kE. The midpoint follows the same rule in the next line.
    if (kE && hX) return dX <= dE ? take(6, pX, x0, x1, dX) : take(kE, pE, iE, iE, dE);
    if (kE && hM) return dM <= dE ? take(7, pM, iM, iM, dM) : take(kE, pE, iE, iE, dE);
    if (hX) return take(6, pX, x0, x1, dX);
    if (kE) return take(kE, pE, iE, iE, dE);
    if (hM) return take(7, pM, iM, iM, dM);
    // A point merely on an entity is the last resort, tried only when no existing point, crossing
    // or midpoint was kept.
    if (onEnt) {
        tagDVT2D q;
        int i = -2;
        double d = 0.0;
        if (_ckSnapPointOnEnt(p, &q, &i, &d)) return take(4, q, i, i, d);
    }
    return 0;
}

int CZlEntGrp::_ckNaviSnapPointAuto(const tagDVT2D* p, tagDVT2D* out, int* indexes, CoGrpIdxAr& lists,
                                    int variant, int onEnt, double* dist) {
    // The search is narrowed to construction lines only if the variant asks for it and
    // coIsGrpSnapCLine answers 0 for this group.
    const int c = (variant && !coIsGrpSnapCLine()) ? 1 : 0;
    const int k = _ckSnapPointAuto(p, out, indexes, lists, c, onEnt, dist);
    // An extended crossing may replace nothing or a mere on-entity point (4), never a more
    // specific kind. It is searched into local variables, so a failure keeps the on-entity result
    // already written.
    if ((k == 0 || k == 4) && extendedCrossOn() && !c) {
        tagDVT2D q;
        int ix[2] = {-2, -2};
        double d = 0.0;
        if (_ckSnapPointCrossEx(p, &q, ix, &d)) {
            *out = q;
            indexes[0] = ix[0];
            indexes[1] = ix[1];
            if (dist) *dist = d;
            return 12;
        }
    }
    return k;
}

int CZlEntGrp::_ckNaviSnapPointOnEnt(const tagDVT2D* p, tagDVT2D* out, int* indexes, int onEnt, double* dist) {
    if (extendedCrossOn() && _ckSnapPointCrossEx(p, out, indexes, dist)) return 12;
    if (onEnt && _ckSnapPointOnEnt(p, out, indexes, dist)) return 4;
    return 0;
}

int CZlEntGrp::_ckNaviSnapPointCross(const tagDVT2D* p, tagDVT2D* out, int* indexes, CoGrpIdxAr& lists,
                                     double* dist) {
    if (_ckSnapPointCross(p, out, indexes, lists, dist)) return 6;
    if (extendedCrossOn() && _ckSnapPointCrossEx(p, out, indexes, dist)) return 12;
    return 0;
}

// ---------------------------------------------------------------- all groups

namespace {

// With both false, the second slot keeps its earlier content; only results that involve two
// entities fill it.
void setSlots(_CZdSnap& r, CZlEntGrp* g, const int* ix, bool both) {
    r.m_pcGrpSnap[0] = g;
    r.m_iSnapEnt[0] = ix[0];
    if (both) {
        r.m_pcGrpSnap[1] = g;
        r.m_iSnapEnt[1] = ix[1];
    }
}

} // namespace

int CZlEntGrp::ckNaviSnapPointAuto(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r, int variant, int onEnt) {
    const std::vector<CZlEntGrp*> others = otherGroups(this);
    CoGrpIdxAr lists(_CKMVar::sm_bAutoExCross, int(others.size()) + 1);
    int res = 0;
    double best = kNone;
    tagDVT2D q = *p;
    int ix[2] = {-2, -2};
    double d = 0.0;
    if (const int k = _ckNaviSnapPointAuto(p, &q, ix, lists, variant, onEnt, &d)) {
        best = d;
        *out = q;
        setSlots(r, this, ix, true);
        res = k;
    }
    for (CZlEntGrp* g : others) {
        // Once an existing point or an extended crossing is held, the remaining groups are no
        // longer asked for on-entity points.
        if (onEnt && (res == 12 || res == 2)) onEnt = 0;
        const int k = g->_ckNaviSnapPointAuto(p, &q, ix, lists, variant, onEnt, &d);
        // An existing point (2) replaces any other kind whatever its distance: a crossing at 1
        // gives way to an existing point at 9. Between two existing points, or for other kinds,
        // the strictly nearer one wins.
        if (k && ((k == 2 && res != 2) || d < best)) {
            best = d;
            *out = q;
            setSlots(r, g, ix, true);
            res = k;
        }
    }
    // Crossings between groups need lists from at least two of them. The call receives the result
    // and distance so far and decides the final kind.
    if (lists.IsValid() && lists.GetSize() >= 2) res = coNaviSnapPointGX(p, out, r, lists, res, &best);
    return res;
}

int CZlEntGrp::ckNaviSnapPointOnEnt(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r) {
    int res = 0;
    double best = kNone;
    tagDVT2D q = *p;
    int ix[2] = {-2, -2};
    double d = 0.0;
    if (const int k = _ckNaviSnapPointOnEnt(p, &q, ix, 1, &d)) {
        best = d;
        *out = q;
        setSlots(r, this, ix, k == 12);
        res = k;
    }
    for (CZlEntGrp* g : otherGroups(this)) {
        // After an extended crossing, later groups are searched for extended crossings only.
        const int k = g->_ckNaviSnapPointOnEnt(p, &q, ix, res != 12, &d);
        if (k && !(k == 4 && res == 12) && d < best) {
            best = d;
            *out = q;
            setSlots(r, g, ix, k == 12);
            res = k;
        }
    }
    return res;
}

int CZlEntGrp::ckNaviSnapPointCross(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r) {
    const std::vector<CZlEntGrp*> others = otherGroups(this);
    CoGrpIdxAr lists(1, int(others.size()) + 1);
    int res = 0;
    double best = kNone;
    tagDVT2D q = *p;
    int ix[2] = {-2, -2};
    double d = 0.0;
    auto step = [&](CZlEntGrp* g) {
        const int k = g->_ckNaviSnapPointCross(p, &q, ix, lists, &d);
        if (k && d < best) {
            best = d;
            *out = q;
            setSlots(r, g, ix, true);
            res = k;
        }
    };
    step(this);
    for (CZlEntGrp* g : others) step(g);
    if (lists.IsValid() && lists.GetSize() >= 2) res = coNaviSnapPointGX(p, out, r, lists, res, &best);
    return res;
}

namespace {

using GroupSearch = int (CZlEntGrp::*)(const tagDVT2D*, tagDVT2D*, int*, double*);

// One search in the navigating group, then in every other group; a strictly smaller distance
// replaces the result.
int searchAll(CZlEntGrp* self, GroupSearch fn, const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r) {
    int res = 0;
    double best = kNone;
    auto step = [&](CZlEntGrp* g) {
        tagDVT2D q = *p;
        int i = -2;
        double d = 0.0;
        const int k = (g->*fn)(p, &q, &i, &d);
        if (k && d < best) {
            best = d;
            *out = q;
            r.m_pcGrpSnap[0] = g;
            r.m_iSnapEnt[0] = i;
            res = k;
        }
    };
    step(self);
    for (CZlEntGrp* g : otherGroups(self)) step(g);
    return res;
}

} // namespace

int CZlEntGrp::ckNaviSnapPointExist(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r) {
    return searchAll(this, &CZlEntGrp::_ckSnapPointExist, p, out, r);
}
int CZlEntGrp::ckNaviSnapPointMiddle(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r) {
    return searchAll(this, &CZlEntGrp::_ckSnapPointMiddle, p, out, r);
}
int CZlEntGrp::ckNaviSnapPointCenter(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r) {
    return searchAll(this, &CZlEntGrp::_ckSnapPointCenter, p, out, r);
}
int CZlEntGrp::ckNaviSnapPointVcross(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r) {
    return searchAll(this, &CZlEntGrp::_ckSnapPointVcross, p, out, r);
}

// ---------------------------------------------------------------- two-element intersection

int CZlEntGrp::ckNaviObjCr2Obj(const tagDVT2D* p, _CZdSnap& r) {
    const std::vector<CZlEntGrp*> others = otherGroups(this);
    // The first pick goes to slot 0; once a pick is counted, the next goes to slot 1 and the
    // entity of slot 0 is taken as already chosen.
    const int slot = r.m_nPickCn > 0 ? 1 : 0;
    CZlEnt* chosen = slot == 1 ? r.coGetSSEnt0() : nullptr;
    const WORD savedFlag = chosen ? chosen->m_wFlag : 0;
    // The chosen entity carries the delete mark during the search, so that a search passing over
    // deleted entities cannot return it as its own partner. The mark and the tangent-only filter
    // must both be undone before any return.
    if (chosen) chosen->m_wFlag |= 0x0020;
    ckSetFilterSelTangentOnly(1);
    CZlEntGrp* bestGrp = nullptr;
    int bestIdx = -2;
    double best = kNone;
    auto step = [&](CZlEntGrp* g, CZlEnt* extra) {
        CZlEnt* e = nullptr;
        int i = -2, part = 0;
        double d = 0.0;
        if (g->_ckSelObj(p, &e, &i, 1, 0, nullptr, &part, &d, extra, 1) && e && d < best) {
            best = d;
            bestGrp = g;
            bestIdx = i;
        }
    };
    // The temporary entity is offered only with the navigating group, to which it belongs.
    step(this, thisEntTmp());
    for (CZlEntGrp* g : others) step(g, nullptr);
    ckInvalidFilterSel();
    // Puts back bit 0x0020 alone, so changes to other flag bits made during the search survive.
    if (chosen) chosen->m_wFlag = WORD((chosen->m_wFlag & ~0x0020) | (savedFlag & 0x0020));
    if (!bestGrp) return 0;
    r.m_iSnapEnt[slot] = bestIdx;
    r.m_pcGrpSnap[slot] = bestGrp;
    return 1;
}

int CZlEntGrp::ckNaviSnapPointCr2Obj_0(const tagDVT2D* p, _CZdSnap& r) { return ckNaviObjCr2Obj(p, r) ? 13 : 0; }

// Answers 5 with the crossing nearest to p, or 13 when the second entity or a crossing is lacking;
// out is then left untouched. The second slot stays filled even if the two entities do not cross.
int CZlEntGrp::ckNaviSnapPointCr2Obj_1(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r) {
    if (!ckNaviObjCr2Obj(p, r)) return 13;
    CZlEnt* a = r.coGetSSEnt0();
    CZlEnt* b = r.coGetSSEnt1();
    if (!a || !b) return 13;
    CKVt2Ds pts;
    const int n = _kCalcCrossVts(a, b, pts, 0);
    const int k = n > 0 ? zlsnap::nearestOf(*p, pts.GetData(), n, nullptr) : -1;
    if (k < 0) return 13;
    *out = pts[k];
    return 5;
}

int CZlEntGrp::ckNaviSnapPointCr2Obj(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r) {
    if (r.m_nPickCn <= 0) {
        *out = *p;
        return ckNaviSnapPointCr2Obj_0(p, r);
    }
    return ckNaviSnapPointCr2Obj_1(p, out, r);
}

// ---------------------------------------------------------------- the modes

int CZlEntGrp::ckSnapNavPoint(int mode, const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r, int onEnt) {
    _COFilterModeStack filterMode(theFilter());
    // Both scope objects must live through the whole switch, since the searches read the tolerance
    // and box from static members.
    _COSnapTolrStack scope(*p);
    // Every group slot starts as this group, so modes that write no slot, such as grid and last
    // point, still name a valid one.
    r.m_pcGrp = r.m_pcGrpSnap[0] = r.m_pcGrpSnap[1] = this;
    *out = *p;
    switch (mode) {
    case 1: return ckNaviSnapPointAuto(p, out, r, 0, onEnt);
    case 2: return ckNaviSnapPointExist(p, out, r);
    case 3: _ckSnapPointGrid(p, out); return 3;
    case 4: return ckNaviSnapPointOnEnt(p, out, r);
    case 5: return ckNaviSnapPointCr2Obj(p, out, r);
    case 6: return ckNaviSnapPointCross(p, out, r);
    case 7: return ckNaviSnapPointMiddle(p, out, r) ? 7 : 0;
    // Automatic snap with the construction-line variant and without on-entity points; whatever
    // kind is found is reported as 8.
    case 8: return ckNaviSnapPointAuto(p, out, r, 1, 0) ? 8 : 0;
    case 9: _ckSnapPointLast(p, out); return 9;
    case 10: return ckNaviSnapPointCenter(p, out, r) ? 10 : 0;
    case 11: return ckNaviSnapPointVcross(p, out, r) ? 11 : 0;
    default: return 0;
    }
}

int CZlEntGrp::ckSnapPoint(const tagDVT2D* p, tagDVT2D* out, int mustSnap, int, int onEnt) {
    _CZdSnap r;
    if (ckSnapNavPoint(_CKMVar::sm_iPmode, p, out, r, onEnt)) return 1;
    const int mode = _CKMVar::sm_iPmode;
    // With no snap, mode 0 still succeeds, and so does mode 1 unless mustSnap is set; out then
    // holds p unchanged. A miss in another mode, such as 7 without a midpoint, gives 0.
    return (mode == 0 || (mode == 1 && !mustSnap)) ? 1 : 0;
}
