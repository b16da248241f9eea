// Loops of path-track groups: the loop index, adding and removing loops, matching them,
// absorbing enclosed loops, linking tracks into a chain and painting.

#include "db/geom/ptrk_grp.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/paint.h"
#include "db/geom/distance.h"
#include "db/geom/sub_grp.h"
#include "db/select/loop_auto.h"
#include "db/select/pick_state.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr double kLoopTolr = 0.001; // same end of two tracks, trace tolerance of loop matching

bool sameLoopPt(const tagDVT2D& a, const tagDVT2D& b) { return _kCheckEqual1Px1P(&a, &b, kLoopTolr) != 0; }

// With no points the box stays inverted, so expanding another box by it changes nothing.
CKDReg2D loopBoxOf(int n, const tagDVT2D* pts) {
    CKDReg2D r;
    r.kPreReg();
    if (n > 0 && pts) r.kExpand(n, pts);
    return r;
}

// A paint whose chain table is set from loop counts.
class LoopPaint : public CZlPaint {
public:
    void setChains(const std::vector<UINT>& counts) {
        m_chainAr.assign(counts.begin(), counts.end());
        m_nChain = int32_t(m_chainAr.size());
    }
};

// Entry e of a chain order: its free start (0) or free end (1).
tagDVT2D chainFreePt(const CZlPtrkAr& ar, int e, int end) {
    // A reversed track i is stored as ~i rather than -i, so that track 0 can be reversed too: 0
    // becomes -1 and 2 becomes -3.
    const CZlPtrk& t = ar[size_t(e >= 0 ? e : ~e)];
    const bool forward = e >= 0;
    // The free start of a forward track and the free end of a reversed one are both m_vt0; the
    // other two cases are m_vt1.
    return (end == 0) == forward ? t.m_vt0 : t.m_vt1;
}

} // namespace

// ------------------------------------------------------------------ loop index

int CZlPtrkGrp::ckGetLoopIndex(int k, int* count) const {
    // The tracks of all loops lie one after another in m_ar, so a loop starts at the sum of the
    // counts before it. With counts 3, 1, 4 and k = 2, first is 4 and *count is 4. An index out of
    // range gives a count of 0.
    int first = 0;
    for (int i = 0; i < k && i < ckGetLoopCn(); ++i) first += int(m_loopCn[size_t(i)]);
    if (count) *count = (k >= 0 && k < ckGetLoopCn()) ? int(m_loopCn[size_t(k)]) : 0;
    return first;
}

// Takes all tracks of other as a single loop, whatever loop counts other holds; coIncLoops is the
// variant that keeps them apart.
int CZlPtrkGrp::ckIncLoop(const CZlPtrkGrp& other, int widen) {
    m_ar.insert(m_ar.end(), other.m_ar.begin(), other.m_ar.end());
    m_loopCn.push_back(UINT(other.ckGetCn()));
    if (widen) m_reg.kExpand(other.m_reg);
    return 1;
}

int CZlPtrkGrp::ckIncLoop(int n, const tagDVT2D* pts, const _CkENT* ref, int widen) {
    const int before = ckGetCn();
    if (!ckExIncPoly(n, pts, ref ? *ref : _CkENT())) return 0;
    // ckExIncPoly settles how many tracks the polygon becomes, so the count is the growth of the
    // group. On failure no count is added.
    m_loopCn.push_back(UINT(ckGetCn() - before));
    if (widen) m_reg.kExpand(loopBoxOf(n, pts));
    return 1;
}

int CZlPtrkGrp::ckIncLoop(const CZlPtrk& track, const CKDReg2D* reg) {
    ckInc(track, reg);
    m_loopCn.push_back(1);
    return 1;
}

void CZlPtrkGrp::ckRemoveLoop(int k, int recalc, CKDReg2D* reg) {
    if (k < 0 || k >= ckGetLoopCn()) return;
    int count = 0;
    // The start must be read while m_loopCn still holds this loop and its predecessors; the count
    // is erased last so that both tables agree again.
    const int first = ckGetLoopIndex(k, &count);
    ckRemove(first, count, recalc, reg);
    m_loopCn.erase(m_loopCn.begin() + k);
}

int CZlPtrkGrp::ckDecLoop(int recalc, CKDReg2D* reg) {
    if (m_loopCn.empty()) return 0;
    ckRemoveLoop(ckGetLoopCn() - 1, recalc, reg);
    return 1;
}

// Expects loops in ascending order and removes from the highest down, so that the lower indices
// stay valid. For loops 1 and 3, removing 1 first would move loop 3 to index 2.
void CZlPtrkGrp::coRemoveLoops(const std::vector<int>& loops, int recalc, CKDReg2D* reg) {
    if (reg) reg->kPreReg();
    for (auto it = loops.rbegin(); it != loops.rend(); ++it) {
        CKDReg2D r;
        r.kPreReg();
        ckRemoveLoop(*it, 0, &r);
        // A box that is still inverted, as after an index out of range, is left out.
        if (reg && r.vmin.x <= r.vmax.x) reg->kExpand(r);
    }
    // The single removals pass 0 for recalc, so the group's box is computed once, after the last
    // of them.
    if (recalc) ckCalReg2D(nullptr);
}

int CZlPtrkGrp::coIncLoops(const CZlPtrkGrp& other, int widen) {
    m_ar.insert(m_ar.end(), other.m_ar.begin(), other.m_ar.end());
    m_loopCn.insert(m_loopCn.end(), other.m_loopCn.begin(), other.m_loopCn.end());
    if (widen) m_reg.kExpand(other.m_reg);
    return 1;
}

// ------------------------------------------------------------------ matching

int CZlPtrkGrp::ckMatchLoopEnts(int n, const CZlPtrk* tracks, int m, const CZlPtrk* others) {
    // Compares the two entity sets in both directions, ignoring order and repeats: A, B, A matches
    // B, A. The flags catch an entity that occurs in others but not in tracks.
    std::vector<char> flag(size_t(std::max(m, 0)), 0);
    for (int i = 0; i < n; ++i) {
        bool any = false;
        for (int j = 0; j < m; ++j)
            if (tracks[i].m_ent == others[j].m_ent) {
                flag[size_t(j)] = 1;
                any = true;
            }
        if (!any) return 0;
    }
    return std::all_of(flag.begin(), flag.end(), [](char f) { return f != 0; }) ? 1 : 0;
}

// Tests whether the points of track are found on tracks of the same entity among others. A closed
// track passes at once, so its entity has to be compared beforehand, as _coMatchLoop does with
// ckMatchLoopEnts.
int CZlPtrkGrp::_ckMatchLoopVts(CZlPtrk& track, int m, CZlPtrk* others) {
    if (track.IsClose()) return 1;
    // Two ends alone cannot tell the two halves of a circle apart, so a middle point is added
    // where one can be had; n then becomes 3, otherwise only the ends are compared.
    tagDVT2D pts[3] = {track.m_vt0, track.m_vt1, {0.0, 0.0}};
    int n = 2;
    // A plain track's middle is the midpoint of its points; a track whose entity is gone has none.
    if (track.ckIsPlain()) {
        pts[n++] = {(track.m_vt0.x + track.m_vt1.x) / 2, (track.m_vt0.y + track.m_vt1.y) / 2};
    } else if (track.m_ent.thisEnt() && track.ckGetSegMiddleVt(&pts[2]) == 1) {
        ++n;
    }
    // The marks are carried from one candidate to the next instead of being reset for each, and
    // the search stops once a call reports all n points.
    int done[3] = {0, 0, 0};
    for (int j = 0; j < m; ++j) {
        if (!(others[j].m_ent == track.m_ent)) continue;
        if (others[j].ckMatchVts(n, pts, done) == n) return 1;
    }
    return 0;
}

int CZlPtrkGrp::ckMatchLoopVts(int n, CZlPtrk* tracks, int m, CZlPtrk* others) {
    for (int i = 0; i < n; ++i)
        if (!_ckMatchLoopVts(tracks[i], m, others)) return 0;
    return 1;
}

int CZlPtrkGrp::_coMatchLoop(int n, CZlPtrk* tracks) {
    for (int k = 0; k < ckGetLoopCn(); ++k) {
        int count = 0;
        const int first = ckGetLoopIndex(k, &count);
        CZlPtrk* mine = m_ar.data() + first;
        // Entities are compared first. The points are then checked both ways, because a short
        // track can lie wholly on a longer one of the same entity without being equal to it.
        if (ckMatchLoopEnts(count, mine, n, tracks) && ckMatchLoopVts(count, mine, n, tracks) &&
            ckMatchLoopVts(n, tracks, count, mine))
            return k;
    }
    return -1;
}

// Treats all tracks of other as one loop and does not read its loop counts.
int CZlPtrkGrp::ckMatchLoop(CZlPtrkGrp& other) { return _coMatchLoop(other.ckGetCn(), other.m_ar.data()); }

int CZlPtrkGrp::coMatchLoops(CZlPtrkGrp& other, std::vector<int>& loops) {
    loops.clear();
    if (m_loopCn.empty()) return 0;
    for (int k = 0; k < other.ckGetLoopCn(); ++k) {
        int count = 0;
        const int first = other.ckGetLoopIndex(k, &count);
        const int found = _coMatchLoop(count, other.m_ar.data() + first);
        // One loop without a partner fails the whole match; loops then holds only the partners
        // found so far, so callers must go by the return value.
        if (found < 0) return 0;
        loops.push_back(found);
    }
    // coRemoveLoops needs ascending indices, while the matches come in the order of other's loops.
    if (loops.size() > 1) std::sort(loops.begin(), loops.end());
    return loops.empty() ? 0 : 1;
}

// ------------------------------------------------------------------ toggles

int CZlPtrkGrp::ckExIncLoop(int removeMode, CZlPtrkGrp* other, int widen, int, int force) {
    // Returns 1 if the loop was added, -1 if a match was removed and 0 if nothing changed. With
    // removeMode 0 a missing loop is added, and otherwise a found one is removed; force turns the
    // remaining two cases into a toggle.
    if (!other) return 0;
    int found = -1;
    {
        // The scope covers only the matching and ends before the group is changed.
        _CTraceScope trace(m_pBase, kLoopTolr);
        found = ckMatchLoop(*other);
    }
    if (found < 0) {
        if (removeMode == 0 || force) {
            ckIncLoop(*other, widen);
            return 1;
        }
    } else if (removeMode || force) {
        ckRemoveLoop(found, widen, nullptr);
        return -1;
    }
    return 0;
}

int CZlPtrkGrp::coExIncLoop(int removeMode, CZlPtrkGrp* other, int widen, int ignored, int force, int optA,
                            int optB) {
    if (!other || other->ckGetCn() == 0) return 0;
    COkEntAr ents;
    CZlEntGrp* grp = thisEntGrp();
    if (grp) grp->_coGet_kEntAr_ForSelLoop(ents, optA, optB, 2);
    // Without candidate entities no enclosed loops can be looked for, so the single-loop variant
    // does the work.
    if (ents.empty()) return ckExIncLoop(removeMode, other, widen, ignored, force);
    std::vector<int> matches;
    int all = 0;
    {
        _CTraceScope trace(m_pBase, kLoopTolr);
        // coMatchLoops goes by loop counts, so other is first declared to be one loop of all its
        // tracks; earlier counts are overwritten.
        other->m_loopCn.assign(1, UINT(other->ckGetCn()));
        tagDVT2D pt{0.0, 0.0};
        other->ckGetAt(0).coGetAnyVtOnSeg(pt);
        CKDReg2D reg;
        other->ckCalReg2D(&reg);
        ents._coSelLoopInLoop(pt, *other, reg);
        all = coMatchLoops(*other, matches);
    }
    // Removal needs a match for every loop of other; a single miss leads to the adding branch.
    if (all) {
        if (removeMode || force) {
            coRemoveLoops(matches, widen, nullptr);
            return -1;
        }
    } else if (removeMode == 0 || force) {
        coIncLoops(*other, widen);
        return 1;
    }
    return 0;
}

int CZlPtrkGrp::coExIncPolyLoop(int n, const tagDVT2D* pts, const _CkENT* ref, int widen, int optA, int optB) {
    // The polygon is built in a temporary group, so a failure leaves this group as it was.
    CZlPtrkGrp tmp(m_pBase);
    if (!tmp.ckExIncPoly(n, pts, ref ? *ref : _CkENT())) return 0;
    tmp.m_loopCn.assign(1, UINT(tmp.ckGetCn()));
    const CKDReg2D reg = loopBoxOf(n, pts);
    tmp.m_reg = reg;
    COkEntAr ents;
    if (CZlEntGrp* grp = thisEntGrp()) grp->_coGet_kEntAr_ForSelLoop(ents, optA, optB, 2);
    if (!ents.empty()) {
        _CTraceScope trace(m_pBase, kLoopTolr);
        ents._coSelLoopInLoop(pts[0], tmp, reg);
    }
    // Passes 0 because the box is widened below by the polygon's own box.
    coIncLoops(tmp, 0);
    if (widen) m_reg.kExpand(reg);
    return 1;
}

int CZlPtrkGrp::coIncInLoopOneWithRemove(CZlPtrkGrp& other, CZlSubGrp& curve, COkEntAr& removed) {
    CZlSubGrp outline;
    other.ckGetCZlSubGrp(&outline);
    const int32_t count = int32_t(other.ckGetCn());
    bool dropped = false;
    // Walks backwards because ckRemoveLoop shifts the indices of the loops behind the removed one,
    // which have already been tested.
    for (int k = ckGetLoopCn() - 1; k >= 0; --k) {
        int n = 0;
        const int first = ckGetLoopIndex(k, &n);
        if (n <= 0) continue;
        tagDVT2D pt{0.0, 0.0};
        // One point on the first track stands for the whole loop in the inside test.
        m_ar[size_t(first)].coGetAnyVtOnSeg(pt);
        if (outline.ckGetCn() == 0 || !outline._ckIsInSide(pt, 1, &count, 0.0)) continue;
        // The entities have to be collected before ckRemoveLoop drops the tracks that name them.
        // Negative indices are passed over.
        for (int i = first; i < first + n; ++i)
            if (m_ar[size_t(i)].m_ent.idx >= 0) removed.coIncUni(m_ar[size_t(i)].m_ent);
        ckRemoveLoop(k, 0, nullptr);
        dropped = true;
    }
    ckIncLoop(other, 1);
    // After a removal both the box and curve may still cover dropped loops, so they are rebuilt.
    // If the new loop is the only one left, its outline is already the whole curve. With nothing
    // dropped, curve just gains the outline, so it must hold the earlier loops on entry.
    if (dropped) {
        ckCalReg2D(nullptr);
        curve.ckEmpty();
        if (ckGetLoopCn() == 1) curve.coAppendMv(outline);
        else ckGetCZlSubGrp(&curve);
    } else {
        curve.coAppendMv(outline);
    }
    return 1;
}

// ------------------------------------------------------------------ chains and painting

int CZlPtrkGrp::ckLinkPre(int n, int* order) const {
    // Orders the first n tracks into a chain, storing a reversed track as ~index. Returns 0 if
    // they do not link, 1 for an open chain, 2 for a single closed track and 3 for a closed chain.
    // Tracks (0,0)-(1,0) and (2,0)-(1,0) give the order 0, -2 and the result 1.
    if (n <= 0 || n > ckGetCn() || !order) return 0;
    for (int i = 0; i < n; ++i) order[i] = i;
    if (n == 1) return m_ar[0].IsClose() ? 2 : 1;
    for (int i = 0; i < n; ++i)
        if (m_ar[size_t(i)].IsClose()) return 0;
    // i counts the linked entries and is shared by both loops: the chain first grows at its end,
    // and what is left over is tried at its start.
    int i = 1;
    for (; i < n; ++i) {
        const tagDVT2D end = chainFreePt(m_ar, order[i - 1], 1);
        int found = -1;
        for (int j = i; j < n && found < 0; ++j) {
            // Entries from i on are not linked yet and so never reversed, which lets order[j]
            // serve directly as an index.
            const CZlPtrk& t = m_ar[size_t(order[j])];
            if (sameLoopPt(t.m_vt0, end)) found = j;
            else if (sameLoopPt(t.m_vt1, end)) {
                order[j] = ~order[j];
                found = j;
            }
        }
        if (found < 0) break;
        std::swap(order[i], order[found]);
    }
    for (; i < n; ++i) {
        const tagDVT2D start = chainFreePt(m_ar, order[0], 0);
        int found = -1;
        for (int j = i; j < n && found < 0; ++j) {
            const CZlPtrk& t = m_ar[size_t(order[j])];
            if (sameLoopPt(t.m_vt1, start)) found = j;
            else if (sameLoopPt(t.m_vt0, start)) {
                order[j] = ~order[j];
                found = j;
            }
        }
        if (found < 0) return 0;
        // Rotating puts the found track in front and keeps the linked ones in sequence; a swap
        // would tear the first link out of the chain.
        std::rotate(order, order + found, order + found + 1);
    }
    return sameLoopPt(chainFreePt(m_ar, order[0], 0), chainFreePt(m_ar, order[n - 1], 1)) ? 3 : 1;
}

int CZlPtrkGrp::ckDrawPaint(CKDC* dc) {
    // The result is 1 on every path, so it does not tell whether anything was painted.
    if (m_loopCn.empty() || !dc) return 1;
    LoopPaint paint;
    if (!ckGetCZlSubGrp(&paint.theSubGrp())) return 1;
    paint.setChains(m_loopCn);
    if (paint.ckDrawSelAttr(dc, m_pBase, 1, 0)) paint._ckDrawSel(dc);
    return 1;
}

// ------------------------------------------------------------------ track picks and steps

int CZlPtrkGrp::ckSelPtrk(const tagDVT2D* pt, int n, int first, double* dist) {
    // Returns the nearest track's index relative to first, or -1. The strict comparison keeps the
    // earlier track on a tie, and *dist is written only on a hit.
    int best = -1;
    double bestD = 0.0;
    for (int i = 0; i < n && first + i < ckGetCn(); ++i) {
        int part = 0;
        double d2 = 0.0;
        if (!m_ar[size_t(first + i)].ckSelSeg(pt, &part, &d2)) continue;
        if (best < 0 || d2 < bestD) {
            best = i;
            bestD = d2;
        }
    }
    if (best >= 0 && dist) *dist = bestD;
    return best;
}

int CZlPtrkGrp::ckSelLoop(const tagDVT2D* pt, double* dist) {
    int best = -1;
    double bestD = 0.0;
    for (int k = 0; k < ckGetLoopCn(); ++k) {
        int count = 0;
        const int first = ckGetLoopIndex(k, &count);
        double d = 0.0;
        // An empty loop yields -1 here and is skipped.
        if (ckSelPtrk(pt, count, first, &d) < 0) continue;
        if (best < 0 || d < bestD) {
            best = k;
            bestD = d;
        }
    }
    if (best >= 0 && dist) *dist = bestD;
    return best;
}

int CZlPtrkGrp::ckSelFree(const tagDVT2D* pt, double* dist) { return ckSelPtrk(pt, ckGetCn(), 0, dist); }

void CZlPtrkGrp::_ckShiftTrace(int first, int last, int) {
    // Moves track last to position first and shifts those between up by one: A, B, C, D with first
    // 1 and last 3 becomes A, D, B, C.
    if (first < 0 || last >= ckGetCn() || first >= last) return;
    std::rotate(m_ar.begin() + first, m_ar.begin() + last, m_ar.begin() + last + 1);
}

void CZlPtrkGrp::coIncTraceKnotH(BYTE dir, BYTE startBits, const tagDVT2D* pt, const _CkENT& ref) {
    CZlPtrk t;
    t.ckInitHead(dir, startBits, pt, ref);
    m_ar.push_back(std::move(t));
}

void CZlPtrkGrp::coIncTraceKnotC(const _CkENT& ref) {
    CZlPtrk t;
    t.ckInitClosed(ref);
    m_ar.push_back(std::move(t));
}

int CZlPtrkGrp::coIncTraceKnotT(const _CkENT& ref, const tagDVT2D* pt) {
    // Finishes the track opened last, and only if it belongs to the same entity; otherwise it
    // returns 0 and changes nothing.
    if (m_ar.empty()) return 0;
    CZlPtrk& t = m_ar.back();
    if (t.m_ent.grp != ref.grp || t.m_ent.idx != ref.idx) return 0;
    t.m_byAttr1 = BYTE(_CZlSegk::E_CUT | (pt ? _CZlSegk::E_VT : 0));
    if (pt) t.m_vt1 = *pt;
    CZlEnt* e = ref.thisEnt();
    const tagDVT2D* term = e ? e->ckGetTermVt() : nullptr;
    if (pt && term) {
        const tagDVT2D pair[2] = {term[0], term[1]};
        // An end that falls on one of the entity's own terminal points is no cut, so the flag set
        // above is cleared again.
        if (_kCheckEqual1Px2P(pt, pair, kLoopTolr)) t.SetCutTm1(false);
    }
    return 1;
}

void CZlPtrkGrp::ckSetCn(int n) {
    // Can only shorten the list; a larger or negative n is ignored, and m_loopCn is left alone.
    if (n >= 0 && n < ckGetCn()) m_ar.erase(m_ar.begin() + n, m_ar.end());
}

int CZlPtrkGrp::_coPreChkSelLoopAutoClose(const tagDVT2D& pt) const {
    // Returns 1 if pt is back at the start of the first track, -1 if it meets the start of a track
    // in between, and 0 otherwise. The last track's own start is not tested: with four tracks,
    // only 1 and 2 can give -1.
    const int n = ckGetCn();
    if (n < 2) return 0;
    if (kDistance2Dp2(&pt, &m_ar[0].m_vt0) < 1e-6) return 1;
    for (int i = 1; i < n - 1; ++i)
        if (kDistance2Dp2(&pt, &m_ar[size_t(i)].m_vt0) < 1e-6) return -1;
    return 0;
}

int CZlPtrkGrp::_ckPostChkSelLoopAutoInside(const tagDVT2D& pt) {
    // Takes all tracks as one outline. The result -1 means outside, but also that there is no
    // curve to test against.
    if (m_ar.empty()) return -1;
    CZlSubGrp curve;
    if (!ckGetCZlSubGrp(&curve)) return -1;
    const int32_t count = int32_t(ckGetCn());
    return curve._ckIsInSide(pt, 1, &count, 0.0) ? 1 : -1;
}
