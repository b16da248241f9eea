// Tracing of connected entities from a picked point into path tracks: along the picked
// entity and on at every junction towards the side of the pick, closing into a loop around the
// pick (loop mode) or following the path both ways to its ends (free mode).

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/geom/distance.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/vec_angle.h"
#include "db/select/loop_auto.h"
#include "db/select/pick_state.h"
#include "db/select/snap_scope.h"

#include <cmath>
#include <vector>

namespace {

// A gap of 0.0005 lies within this tolerance, yet traceNear6 still sees two different points,
// because it compares against kTraceSame.
constexpr double kAutoTraceTolr = 0.001;  // pick tolerance of the trace
constexpr double kTraceSame = 1e-6;        // the same point
constexpr double kTraceMinDT = 1e-5;       // smallest parameter step to a junction
constexpr double kTraceStep = 0.0001;      // step off a junction to take a curve's traceTangent
constexpr double kTraceMinTrack = 0.01;    // narrowest track kept

bool traceNear6(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y) < kTraceSame; }

tagDVT2D traceNeg(tagDVT2D d) { return {-d.x, -d.y}; }

// Returns a unit vector in the entity's own sense, so callers negate it when they travel with dir
// 1. A zero-length direction comes back undivided, which avoids a division by zero.
tagDVT2D traceTangent(CZlEnt* e, const tagDVT2D& p) {
    tagDVT2D d{1.0, 0.0};
    e->ckGetTangentDir(&p, &d);
    const double l = std::hypot(d.x, d.y);
    return l > 0 ? tagDVT2D{d.x / l, d.y / l} : d;
}

bool traceHits(CZlEnt* e, const tagDVT2D& p) {
    int part = 0;
    double d = 0.0;
    return e->ckSelect(&p, &part, &d) != 0;
}

// The far end of e in the travel direction; null for a closed entity.
const tagDVT2D* traceFarEnd(CZlEnt* e, BYTE dir) {
    const tagDVT2D* term = e->coIsCloseGeo() ? nullptr : e->ckGetTermVt();
    return term ? &term[dir ? 0 : 1] : nullptr;
}

// The state of the trace at one point: on entity idx, travelling dir, the next track's start bits.
struct TraceAt {
    int idx = -1;
    CZlEnt* ent = nullptr;
    BYTE dir = 0;
    BYTE startBits = 0;
    tagDVT2D pt{0.0, 0.0};
};

// result is 1 when the path ends at next.pt, 2 when it goes on from next, and 3 when the current
// entity forms a whole closed track by itself.
struct TraceStep {
    int result = 0;
    TraceAt next;
    BYTE cutEnd = 0;
};

} // namespace

// Looks for ends of other near entities that lie on the current one ahead of cur. The nearest end
// before the far end wins. Ends at the far end count only when there is none before it, and then
// the angle towards side decides.
int CZlEntGrp::_ckTraceTermOnEnt(const CKIntAr& near, int side, BYTE dir, const tagDVT2D* cur, int curIdx,
                                 CZlEnt* curEnt, _CKTraceHit& hit) {
    hit = _CKTraceHit{};
    const tagDVT2D* f = traceFarEnd(curEnt, dir);
    const tagDVT2D far = f ? *f : tagDVT2D{0.0, 0.0};
    const double t0 = curEnt->ckGetT(cur);
    // The largest step allowed along the entity: up to the far end for an open entity, the full
    // parameter range for a closed one.
    const double limit = f ? curEnt->ckGetDT(dir, t0, &far) : curEnt->ckGetDeltaT();
    double bestG = 0.0;
    for (int i = 0; i < near.ckGetCn(); ++i) {
        const int idx = near.ckGetAt(i);
        CZlEnt* b = ckGetEntAt(idx);
        if (!b || idx == curIdx || b == curEnt) continue;
        const tagDVT2D* bt = b->ckGetTermVt();
        if (!bt) continue;
        for (int end = 0; end < 2; ++end) {
            const tagDVT2D q = bt[end];
            if (!traceHits(curEnt, q)) continue;
            bool atFar = false;
            if (f) {
                // Ends at cur belong to the junction the path has just left; taking one again
                // would stop it from advancing. A closed entity skips this test and relies on the
                // kTraceMinDT check below.
                if (traceNear6(q, *cur)) continue;
                atFar = traceNear6(q, far);
            }
            const double g = curEnt->ckGetDT(dir, t0, &q);
            // An end at the far point is exempt from the limit, since rounding can put its g
            // slightly above it.
            if (g < kTraceMinDT || (!atFar && g > limit)) continue;
            tagDVT2D out = traceTangent(b, q);
            // out must point away from the junction into b. Entered at its second end, b is
            // travelled backwards, so its tangent is turned round.
            if (end == 1) out = traceNeg(out);
            // A curve that leaves tangentially shows no angle at the junction itself. One step
            // along it the bend appears: for an arc of radius 10, a step of 0.0001 turns the
            // tangent by about 0.00001 radians. Lines (type 1) need no such step.
            if (b->ckType() != 1) {
                const tagDVT2D q2{q.x + kTraceStep * out.x, q.y + kTraceStep * out.y};
                out = traceTangent(b, q2);
                if (end == 1) out = traceNeg(out);
            }
            tagDVT2D travel = traceTangent(curEnt, q);
            if (dir) travel = traceNeg(travel);
            const double h = _kGet2dAngleOfDir2(&travel, &out);
            // Before the far end, a branch on the wrong side is ignored and the path stays on the
            // current entity. At the far end there is nothing left to follow, so a turn either way
            // is accepted.
            if (!atFar && (side == 1 ? h > 0 : h < 0)) continue;
            const bool angleWins = side == 1 ? h <= hit.angle : h >= hit.angle;
            bool take = false;
            // With an end held at g = 0.5 before the far end, one at 0.3 replaces it, one at 0.7
            // does not, and one at the far end never does. Steps equal within 1e-12 are settled by
            // the angle.
            if (!hit.found) take = true;
            else if (!hit.beforeFar && atFar) take = angleWins;
            else if (!hit.beforeFar && !atFar) take = true;
            else if (hit.beforeFar && atFar) take = false;
            else take = std::fabs(g - bestG) < 1e-12 ? angleWins : g < bestG;
            if (!take) continue;
            hit.found = 1;
            hit.pt = q;
            hit.angle = h;
            // The end number doubles as the direction on b: entering at term[0] means travelling
            // with dir 0, entering at term[1] with dir 1.
            hit.end = end;
            hit.beforeFar = atFar ? 0 : 1;
            hit.idx = idx;
            hit.ent = b;
            bestG = g;
        }
    }
    return hit.found;
}

// The counterpart of _ckTraceTermOnEnt: finds entities that the current one's far end runs into
// between their own ends. It returns 0 for an entity without a far end.
int CZlEntGrp::_ckTraceEntOnTerm(const CKIntAr& near, int side, BYTE dir, int curIdx, CZlEnt* curEnt,
                                 _CKTraceHit& hit) {
    hit = _CKTraceHit{};
    const tagDVT2D* f = traceFarEnd(curEnt, dir);
    if (!f) return 0;
    const tagDVT2D far = *f;
    tagDVT2D arrive = traceTangent(curEnt, far);
    if (dir) arrive = traceNeg(arrive);
    // The heading of a curve is taken one step before its end, so that the bend there counts in
    // the comparison, as it does for branches in _ckTraceTermOnEnt.
    if (curEnt->ckType() != 1) {
        arrive = traceTangent(curEnt, {far.x - kTraceStep * arrive.x, far.y - kTraceStep * arrive.y});
        if (dir) arrive = traceNeg(arrive);
    }
    const tagDVT2D back{far.x - kTraceStep * arrive.x, far.y - kTraceStep * arrive.y};
    for (int i = 0; i < near.ckGetCn(); ++i) {
        const int idx = near.ckGetAt(i);
        CZlEnt* b = ckGetEntAt(idx);
        if (!b || idx == curIdx || b == curEnt) continue;
        if (const tagDVT2D* bt = b->ckGetTermVt()) {
            const tagDVT2D pair[2] = {bt[0], bt[1]};
            // Entities that end at this point are left to _ckTraceTermOnEnt.
            if (_kCheckEqual1Px2P(&far, pair, kAutoTraceTolr)) continue;
        }
        if (!traceHits(b, far)) continue;
        const tagDVT2D t = traceTangent(b, back), nt = traceNeg(t);
        const double d = _kGet2dAngleOfDir2(&arrive, &t), c = _kGet2dAngleOfDir2(&arrive, &nt);
        // The path can turn either way along b, so both headings are measured and the one further
        // towards side is kept. With angles -0.5 and 0.3, side 1 keeps -0.5 and side -1 keeps 0.3.
        // The same order then ranks the entities against each other.
        const bool takeC = side == 1 ? c < d : c > d;
        const double kept = takeC ? c : d;
        if (hit.found && (side == 1 ? kept > hit.angle : kept < hit.angle)) continue;
        hit.found = 1;
        hit.pt = far;
        hit.angle = kept;
        hit.dir = takeC ? 1 : 0;
        hit.idx = idx;
        hit.ent = b;
    }
    return hit.found;
}

// Picks the next junction from both searches and writes the next state. Returns 1 when the path
// ends, 2 when it goes on, and 3 when the current entity is a closed track by itself.
int CZlEntGrp::_ckAutoTraceNextOne(int n, const int* cands, int side, BYTE dir, BYTE startBits, const tagDVT2D* cur,
                                   int curIdx, CZlEnt* curEnt, tagDVT2D* nextPt, BYTE* nextDir, BYTE* cutEnd,
                                   BYTE* cutStart, int* nextIdx, CZlEnt** nextEnt, CZlPtrkGrp* grp) {
    // The near candidates: those meeting the rest of the current entity.
    CKDReg2D rest;
    rest.kPreReg();
    if (curEnt->coIsCloseGeo() || !curEnt->ckGetTermVt()) {
        curEnt->coGetReg2D(&rest, this);
    } else {
        _CZlSegk seg;
        seg.Set(dir, BYTE(startBits & _CZlSegk::E_CUT), cur, 0, nullptr);
        seg.m_ent = _CkENT(this, curIdx);
        curEnt->ckGetSegReg2D(seg, &rest);
    }
    // A horizontal or vertical line has an extent without height or width, so the margin is needed
    // to catch entities that only touch it within tolerance.
    rest.kExpand(kAutoTraceTolr);
    CKIntAr list, near;
    for (int i = 0; i < n; ++i) list.kInc(cands[i]);
    if (n > 0) ckRegClip(ckGetEntData(), n, &list, near, &rest, 0, 0);

    const tagDVT2D* f = traceFarEnd(curEnt, dir);
    *nextIdx = curIdx;
    *nextEnt = curEnt;
    *nextDir = dir;
    *cutEnd = 0;
    *cutStart = 0;
    _CKTraceHit term, through;
    _ckTraceTermOnEnt(near, side, dir, cur, curIdx, curEnt, term);
    auto takeThrough = [&] {
        *nextPt = *f;
        *nextIdx = through.idx;
        *nextEnt = through.ent;
        *nextDir = through.dir;
        *cutStart = 1;
    };
    // An end before the far end cuts the current entity there, and the next one starts at its own
    // end, so only cutEnd is set. For a closed entity beforeFar is set on every hit, so the branch
    // that follows can rely on f being non-null.
    if (term.found && term.beforeFar) {
        *nextPt = term.pt;
        *nextIdx = term.idx;
        *nextEnt = term.ent;
        *nextDir = BYTE(term.end);
        *cutEnd = 1;
    } else if (term.found) {
        _ckTraceEntOnTerm(near, side, dir, curIdx, curEnt, through);
        // The comparison is strict: at equal angles the entity that ends here is preferred to the
        // one passing through.
        if (through.found && (side == 1 ? through.angle < term.angle : through.angle > term.angle)) {
            takeThrough();
        } else {
            *nextPt = *f;
            *nextIdx = term.idx;
            *nextEnt = term.ent;
            *nextDir = BYTE(term.end);
        }
    } else if (!f) {
        *nextPt = *cur;
        return 3;
    } else if (_ckTraceEntOnTerm(near, side, dir, curIdx, curEnt, through)) {
        takeThrough();
    } else {
        const tagDVT2D* term2 = curEnt->ckGetTermVt();
        *nextPt = *f;
        // An entity whose two ends coincide is a closed track even though coIsCloseGeo did not
        // report it as closed.
        if (term2 && traceNear6(term2[0], term2[1])) return 3;
        return 1; // a dead end
    }
    // The path also ends where the group already matches the next entity at this point. That is
    // how a trace notices that it has come round. Without a group this test is skipped.
    return grp && grp->ckMatchTerm(_CkENT(this, *nextIdx), nextPt) ? 1 : 2;
}

namespace {

// One step of the trace from at; the next state and the cut of the current piece's end.
TraceStep traceStepFrom(CZlEntGrp& g, int n, const int* cands, int side, const TraceAt& at, CZlPtrkGrp* grp) {
    // The results go into a copy, so at.pt, which the call reads as cur, is not overwritten while
    // the next point is stored.
    TraceStep s;
    s.next = at;
    BYTE nd = 0, ce = 0, cs = 0;
    s.result = g._ckAutoTraceNextOne(n, cands, side, at.dir, at.startBits, &at.pt, at.idx, at.ent, &s.next.pt, &nd,
                                     &ce, &cs, &s.next.idx, &s.next.ent, grp);
    s.next.dir = nd;
    s.next.startBits = cs;
    s.cutEnd = ce;
    return s;
}

// A closed track of the whole entity with its extent.
void traceAddClosed(CZlEntGrp& g, CZlPtrkGrp* grp, int idx, CZlEnt* e, CKDReg2D& traced) {
    CZlPtrk t;
    t.ckInitClosed(_CkENT(&g, idx));
    CKDReg2D r;
    r.kPreReg();
    e->coGetReg2D(&r, &g);
    grp->ckInc(t, &r);
    traced.kExpand(r);
}

// Small means that a piece was too small to keep, and Open that the path stopped without returning
// to its first junction.
enum class TracePassEnd { Closed, Open, Small, Whole };

// Follows the path from at (entered after a junction): a track per piece until the path runs
// into itself, ends, or closes at j1 on firstIdx.
TracePassEnd traceRunPass(CZlEntGrp& g, int n, const int* cands, int side, TraceAt at, const tagDVT2D& j1, int firstIdx,
                CZlPtrkGrp* grp, CKDReg2D& traced, int loop) {
    // There is no limit on the number of steps. The walk stops only on result 1 or 3 or on a small
    // piece, so each kept piece must reach the group before the next step can match it.
    for (;;) {
        CZlPtrk t;
        t.ckInitHead(at.dir, at.startBits, &at.pt, _CkENT(&g, at.idx));
        const TraceStep s = traceStepFrom(g, n, cands, side, at, grp);
        if (s.result == 3) {
            if (!loop) traceAddClosed(g, grp, s.next.idx, s.next.ent, traced);
            return TracePassEnd::Whole;
        }
        t.ckInitTail(s.cutEnd, &s.next.pt);
        CKDReg2D r;
        t.ckCalReg2D(&r);
        // Both extents must be below the limit: a piece 5 long and 0.001 high is kept. Tracks
        // added earlier in the pass stay in the group.
        if (r.dx() < kTraceMinTrack && r.dy() < kTraceMinTrack) return TracePassEnd::Small;
        grp->ckInc(t, &r);
        traced.kExpand(r);
        if (s.result == 1) {
            if (s.next.idx == firstIdx && traceNear6(s.next.pt, j1)) return TracePassEnd::Closed;
            return TracePassEnd::Open;
        }
        at = s.next;
    }
}

} // namespace

// The first step only finds junction j1 and adds no track for the part between pick and j1. The
// picked entity is thus recorded in one piece from junction to junction instead of being split at
// the pick. Returns 1 on success; region is written only then.
int CZlEntGrp::ckAutoTrace(const tagDVT2D* pt, int n, const int* cands, int pickedIdx, CZlEnt* picked,
                           CZlPtrkGrp* grp, CKDReg2D* region, int loop) {
    if (!pt || !picked || !grp) return 0;
    _COFilterModeStack mode(thisDbBase() ? thisDbBase()->thisFilter() : nullptr, 2);
    // Tracks below this index were there before the call; shifting and truncating start here and
    // leave them in place.
    const int first = grp->ckGetCn();
    CKDReg2D traced;
    traced.kPreReg();
    TraceAt start;
    start.idx = pickedIdx;
    start.ent = picked;
    start.startBits = 1;
    start.pt = *pt;
    picked->ckGetNearPrjVt(pt, &start.pt);
    // A reference direction of 0 counts as side 1.
    int side = picked->ckGetRefDir(pt) < 0 ? -1 : 1;
    auto done = [&](int result) {
        if (result && region) *region = traced;
        return result;
    };

    TraceStep s1 = traceStepFrom(*this, n, cands, side, start, grp);
    if (s1.result == 3) {
        traceAddClosed(*this, grp, pickedIdx, picked, traced);
        return done(1);
    }
    const tagDVT2D j1 = s1.next.pt;
    const BYTE j1Cut = s1.cutEnd;
    if (s1.result == 2) {
        const TracePassEnd e = traceRunPass(*this, n, cands, side, s1.next, j1, s1.next.idx, grp, traced, loop);
        if (e == TracePassEnd::Closed) {
            if (!loop) grp->_ckShiftTrace(first, grp->ckGetCn() - 1, 0);
            return done(1);
        }
        if (e == TracePassEnd::Whole && loop) return 0;
    }
    // The backward pass, turning to the other side.
    side = -side;
    if (!loop) {
        TraceAt back = start;
        back.dir = 1;
        // The backward piece starts at j1, not at the pick, so it covers the whole picked piece.
        // j1Cut tells whether j1 lies inside the entity or at its end.
        back.pt = j1;
        back.startBits = j1Cut;
        const int firstBack = grp->ckGetCn();
        CZlPtrk t;
        t.ckInitHead(1, j1Cut, &j1, _CkENT(this, pickedIdx));
        const TraceStep s = traceStepFrom(*this, n, cands, side, back, grp);
        if (s.result == 3) {
            traceAddClosed(*this, grp, s.next.idx, s.next.ent, traced);
        } else {
            t.ckInitTail(s.cutEnd, &s.next.pt);
            CKDReg2D r;
            t.ckCalReg2D(&r);
            if (r.dx() >= kTraceMinTrack || r.dy() >= kTraceMinTrack) {
                grp->ckInc(t, &r);
                traced.kExpand(r);
                // -2 stands for no entity, so this pass cannot report Closed; its result is not
                // used.
                if (s.result == 2) traceRunPass(*this, n, cands, side, s.next, j1, -2, grp, traced, 0);
            }
        }
        if (grp->ckGetCn() > firstBack) grp->_ckShiftTrace(first, firstBack, 0);
        return done(1);
    }
    // The forward loop did not close, so its tracks and extent are dropped before trying again
    // from the pick in the other direction.
    grp->ckSetCn(first);
    traced.kPreReg();
    start.dir = 1;
    const TraceStep b1 = traceStepFrom(*this, n, cands, side, start, grp);
    if (b1.result == 3) {
        traceAddClosed(*this, grp, pickedIdx, picked, traced);
        return done(1);
    }
    if (b1.result != 2) return 0;
    const TracePassEnd e = traceRunPass(*this, n, cands, side, b1.next, b1.next.pt, b1.next.idx, grp, traced, 1);
    // A loop that stays open is removed again, leaving the group with the tracks it had on entry.
    if (e != TracePassEnd::Closed) {
        grp->ckSetCn(first);
        return 0;
    }
    return done(1);
}

namespace {

// The entities valid for the trace (indexes) and their pointers.
// The entities valid for the trace (or the given list) and the one picked among them.
CZlEnt* tracePick(CZlEntGrp& g, const tagDVT2D* pt, int clineMode, int dashes, const int* filter, CKIntAr& idx,
                  int& pickedIdx) {
    if (filter) {
        // filter[0] holds the count and the indexes follow: {2, 5, 9} selects entities 5 and 9.
        for (int i = 0; i < filter[0]; ++i) idx.kInc(filter[1 + i]);
    } else if (g.ckGetEntCn() > 0) {
        g.ckValidForSelClip(g.ckGetEntData(), g.ckGetEntCn(), nullptr, idx, 1, clineMode, dashes);
    }
    std::vector<CZlEnt*> ents;
    // ents and idx must stay in step, position by position, because both are passed to the pick
    // together.
    for (int i = 0; i < idx.ckGetCn(); ++i) ents.push_back(g.ckGetEntAt(idx.ckGetAt(i)));
    CZlEnt* picked = nullptr;
    pickedIdx = -1;
    if (!ents.empty()) g._ckSelObjFromValid(pt, ents.data(), int(ents.size()), idx.ckGetData(), &picked, &pickedIdx);
    return picked;
}

// The trace under the trace tolerance into grp; the traced extent into traced.
int traceUnder(CZlEntGrp& g, const tagDVT2D* pt, const CKIntAr& idx, int pickedIdx, CZlEnt* picked, CZlPtrkGrp* grp,
               CKDReg2D& traced, int loop) {
    traced.kPreReg();
    // The scope object has to live until ckAutoTrace returns, so the trace runs entirely inside
    // it.
    _CTraceScope trace(g.thisDbBase(), kAutoTraceTolr);
    return g.ckAutoTrace(pt, idx.ckGetCn(), idx.ckGetData(), pickedIdx, picked, grp, &traced, loop);
}

} // namespace

// With neither flag a new loop is only added; with remove alone one is only removed. With ctrl,
// alone or with remove, a matching loop is removed and a new one added. Returns 1 when the loops
// changed.
int CZlEntGrp::ckSelAutoTraceLoop(int remove, const tagDVT2D* pt, CZlPtrkGrp* loops, CKDReg2D* region, int,
                                  int ctrl, int clineMode, int dashes) {
    if (!pt || !loops) return 0;
    CZlBase* base = thisDbBase();
    _COFilterModeStack mode(base ? base->thisFilter() : nullptr, 2);
    CKIntAr idx;
    int pickedIdx = -1;
    CZlEnt* picked = tracePick(*this, pt, clineMode, dashes, nullptr, idx, pickedIdx);
    auto removeHit = [&] {
        const int k = loops->ckSelLoop(pt, nullptr);
        if (k < 0) return 0;
        loops->ckRemoveLoop(k, 1, region);
        return 1;
    };
    if (!picked) return (remove || ctrl) ? removeHit() : 0;
    // With exactly one flag set, a loop under the point is removed first, without tracing.
    if ((remove != 0) != (ctrl != 0) && removeHit()) return 1;
    // Tracing into a separate group keeps loops unchanged when no closed loop is found.
    CZlPtrkGrp found(base);
    CKDReg2D traced;
    if (!traceUnder(*this, pt, idx, pickedIdx, picked, &found, traced, 1)) return 0;
    const int k = loops->ckMatchLoop(found);
    if (k < 0) {
        if (remove && !ctrl) return 0;
        found.m_reg = traced;
        loops->ckIncLoop(found, 1);
        if (region) *region = traced;
        return 1;
    }
    if (!remove && !ctrl) return 0;
    loops->ckRemoveLoop(k, 1, region);
    return 1;
}

int CZlEntGrp::ckSelAutoTraceFree(int remove, const tagDVT2D* pt, CZlPtrkGrp* free, CKDReg2D* region, int,
                                  int ctrl, int clineMode, int dashes, const int* filter) {
    if (!pt || !free) return 0;
    CZlBase* base = thisDbBase();
    _COFilterModeStack mode(base ? base->thisFilter() : nullptr, 2);
    CKIntAr idx;
    int pickedIdx = -1;
    CZlEnt* picked = tracePick(*this, pt, clineMode, dashes, filter, idx, pickedIdx);
    const bool same = (remove != 0) == (ctrl != 0);
    int k = -1;
    if (picked) {
        k = free->ckMatchFree(pt, _CkENT(this, pickedIdx));
        // With neither or both flags set, an unmatched pick adds a path. It is traced straight
        // into free, so it also ends where it meets tracks already there. In free mode ckAutoTrace
        // returns 1 for these arguments, so its result is not checked.
        if (k < 0 && same) {
            CKDReg2D traced;
            traceUnder(*this, pt, idx, pickedIdx, picked, free, traced, 0);
            free->m_reg.kExpand(traced);
            if (region) *region = traced;
            return 1;
        }
        if (k < 0) k = free->ckSelFree(pt, nullptr);
    } else if (remove || ctrl) {
        k = free->ckSelFree(pt, nullptr);
    }
    if (k < 0 || (!remove && !ctrl)) return 0;
    // Both bounds are inclusive: a range from 3 to 6 removes 4 tracks. They start at k, so at
    // least the track that was hit is covered.
    int begin = k, end = k;
    free->ckTarceFree(pt, k, begin, end);
    free->ckRemove(begin, end - begin + 1, 1, region);
    return 1;
}
