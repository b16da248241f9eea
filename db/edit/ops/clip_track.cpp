// Clipping entities by the loops and free tracks of the edited group, and the automatic clip
// points of an entity.

#include "db/core/base.h"
#include "db/core/ent_attr.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/geom/curve_cross.h"
#include "db/geom/curve_param.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"
#include "db/geom/vt2d.h"
#include "db/select/loop_auto.h"
#include "db/select/pick_state.h"
#include "db/select/snap_scope.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Cuts entities along loops or free tracks of the edited group, and finds the two points that
// bound a cut around a pick. Loop clipping collects its results in LoopClip: entities divided into
// inside and outside pieces by the loop, and entities the tracks run on, divided into runs of
// pieces. The command and the preview share this collecting; the command then deletes the
// originals and adds pieces, while the preview hands pieces to the caller and records nothing.
// Free clipping uses the same splitting without a loop. The automatic points come from an interval
// in the entity's parameter that each crossing narrows around the pick.
constexpr WORD kExcludeMark = 0x1000;

void deleteAll(std::vector<CZlEnt*>& v) {
    for (CZlEnt* e : v)
        if (e) e->ckDel();
    v.clear();
}

// The chain counts of the loops of a track group (one chain per loop).
std::vector<int32_t> loopCounts(const CZlPtrkGrp& g) {
    std::vector<int32_t> c;
    for (UINT n : g.m_loopCn)
        c.push_back(int32_t(n));
    return c;
}

} // namespace

// ------------------------------------------------------------------ track-group operations

int CZlPtrkGrp::ckGetClipedTermVtAr(const CKIntAr& tracks, CKVt2Ds& out) {
    // Only track ends marked as cut become split points, as an end that is the entity's own end
    // would divide nothing. New points join those already in out, and the total is returned.
    for (int k = 0; k < tracks.ckGetCn(); ++k) {
        const int i = tracks.ckGetAt(k);
        if (i < 0 || i >= ckGetCn()) continue;
        const CZlPtrk& t = ckGetAt(i);
        if (t.IsCutTm0()) out.ckExInc(t.m_vt0, 1e-6);
        if (t.IsCutTm1()) out.ckExInc(t.m_vt1, 1e-6);
    }
    return out.GetSize();
}

// Steps through the entities in ascending index order, whatever the order of the tracks. Tracks on
// entities 7, 3 and 7 give entity 3 with track 1, then entity 7 with tracks 0 and 2. Start with -1
// and feed ent back as after, which works with one variable because after is a copy. Indices are
// added to tracks, so the caller has to clear it between calls.
int CZlPtrkGrp::_ckFindNextEnt(int after, int& ent, CKIntAr& tracks) const {
    int best = INT_MAX;
    for (const CZlPtrk& t : m_ar)
        if (t.m_ent.idx > after && t.m_ent.idx < best) best = t.m_ent.idx;
    if (best == INT_MAX) return 0;
    ent = best;
    for (int i = 0; i < ckGetCn(); ++i)
        if (m_ar[std::size_t(i)].m_ent.idx == best) tracks.kInc(i);
    return 1;
}

int CZlPtrk::_ckMatchClipPtrk(const CZlPtrk& other) const {
    // Each end of other may lie at either end of this track, so a reversed track matches too. What
    // lies between the ends is not compared.
    auto on = [&](const tagDVT2D& p) { return !ptrkDiffer(p, m_vt0, 1e-4) || !ptrkDiffer(p, m_vt1, 1e-4); };
    return on(other.m_vt0) && on(other.m_vt1) ? 1 : 0;
}

int CZlPtrkGrp::_ckMatchClipPtrk(const CKIntAr& tracks, CZlPtrk& piece, const tagDVT2D& mid) {
    // The loop ends through its condition and not by a return, so that _kEndTrace below is reached
    // after a hit as well.
    _kBeginTrace(m_pBase, 0.01);
    int hit = 0;
    for (int k = 0; k < tracks.ckGetCn() && !hit; ++k) {
        const int i = tracks.ckGetAt(k);
        if (i < 0 || i >= ckGetCn()) continue;
        CZlPtrk& t = m_ar[std::size_t(i)];
        int part = 0;
        double d = 0;
        // A piece lies on a track when the middle and both ends hit the same track. The ends alone
        // would not do: two arcs can share them and run opposite ways round, and only the middle
        // tells them apart.
        hit = t.ckSelSeg(&mid, &part, &d) && t.ckSelSeg(&piece.m_vt0, &part, &d) &&
              t.ckSelSeg(&piece.m_vt1, &part, &d);
    }
    _kEndTrace();
    return hit;
}

int CZlPtrkGrp::_ckIsLineOverlapPoly(const tagDVT2D& p0, const tagDVT2D& p1) const {
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    const double L = std::hypot(dx, dy);
    // Written as a negation so that a length that is not a number is refused along with one that
    // is too short.
    if (!(L >= 1e-6)) return 0;
    const double ux = dx / L, uy = dy / L;
    for (const CZlPtrk& t : m_ar) {
        const tagDVT2D a = t.m_vt0, b = t.m_vt1;
        // oa and ob are the distances of the track's ends from the endless line through p0 and p1.
        // Both must be within 1e-6, or the track merely crosses or passes by.
        const double oa = (a.x - p0.x) * -uy + (a.y - p0.y) * ux;
        const double ob = (b.x - p0.x) * -uy + (b.y - p0.y) * ux;
        if (std::abs(oa) > 1e-6 || std::abs(ob) > 1e-6) continue;
        // t0 and t1 are positions along the line as fractions of its length. For a line from (0,0)
        // to (10,0), a track from (8,0) to (14,0) gives 0.8 and 1.4; the second is cut to 1, and
        // the shared part of 0.2 counts as an overlap.
        double t0 = ((a.x - p0.x) * ux + (a.y - p0.y) * uy) / L;
        double t1 = ((b.x - p0.x) * ux + (b.y - p0.y) * uy) / L;
        if (t0 > t1) std::swap(t0, t1);
        // A track that only touches an end of the line does not overlap it: one from (10,0) to
        // (14,0) starts at 1.0 and is skipped.
        if (t1 < 1e-6 || t0 > 0.999999) continue;
        if (t0 < 1e-6) t0 = 0;
        if (t1 > 0.999999) t1 = 1;
        if (t1 - t0 >= 1e-6) return 1;
    }
    return 0;
}

int CZlPtrkGrp::_ckGetLineEntOnPoly(CZlEntGrp* grp, CKIntAr& out, int clineMode) const {
    if (!grp) return 0;
    out.ckAlloc(2 * ckGetCn() + 2);
    for (int i = 0; i < grp->ckGetEntCn(); ++i) {
        CZlEnt* e = grp->ckGetEntAt(i);
        // The type test must come before the cast to CZlLine below. Members of symbols are left
        // out.
        if (!e || e->ckType() != 1 || e->ckIsSymbolized() || !ptrkClineOk(e, clineMode)) continue;
        auto* l = static_cast<CZlLine*>(e);
        if (_ckIsLineOverlapPoly(l->vs(), l->ve())) out.kInc(i);
    }
    return out.ckGetCn() > 0 ? 1 : 0;
}

CZlEnt* CZlPtrkGrp::_ckGetCZlEnt(CZlPtrk& track, DWORD flags) {
    // The conversion works on whole groups, so the track is put into a temporary group of its own.
    // The caller owns the entity and gets null when none was made.
    std::vector<CZlEnt*> one;
    CZlPtrkGrp single(m_pBase);
    single.ckInc(track, nullptr);
    single.ckGetCZlEnts(one, nullptr, flags);
    return one.empty() ? nullptr : one.front();
}

int CZlPtrkGrp::ckGetReg2D(CKDReg2D& out) {
    out.kPreReg();
    if (m_ar.empty()) return 0;
    for (CZlPtrk& t : m_ar) {
        CKDReg2D r;
        r.kPreReg();
        t.ckCalReg2D(&r);
        out.kExpand(r);
    }
    return 1;
}

// ------------------------------------------------------------------ pieces of tracked entities

int CZlEntGrp::_ckGetClipOnTrimAr(CZlPtrkGrp* grp, CZlSubGrp* loops, CKIntAr& cut, CKIntAr& counts,
                                  std::vector<CZlEnt*>& pieces, int selectWhole, int includeSymb,
                                  int clineMode, int selOnTracks, const CKIntAr* polyLines) {
    // Splits each entity that the tracks run on at the cut track ends and, when loops is given, at
    // its crossings with them. The three outputs belong together: cut and counts have one entry
    // per entity, and the pieces lie in that order. Entities 4 and 9 with counts 3 and 2 own the
    // pieces 0 to 2 and 3 to 4.
    if (!grp || grp->ckGetCn() == 0) return 0;
    // For a polygon the affected lines are not taken from the tracks' entity indices but from the
    // caller's list of overlapping lines, without which nothing can be done.
    if (grp->ckExIsPoly()) {
        if (!polyLines) return 0;
        return _ckGetClipOnTrimArPoly(*polyLines, grp, loops, cut, counts, pieces, selectWhole, selOnTracks);
    }
    const std::vector<int32_t> chains = loopCounts(*grp);
    int wholeSelected = 0;
    bool insideMark = false;
    int ent = -1;
    CKIntAr tracks;
    while (grp->_ckFindNextEnt(ent, ent, tracks)) {
        // Copied and cleared at once, because _ckFindNextEnt adds to the list and the continue
        // below would otherwise carry these tracks over to the next entity.
        CKIntAr mine = tracks;
        tracks.ckAlloc(0);
        CZlEnt* e = ckGetEntAt(ent);
        if (!e || !ptrkClineOk(e, clineMode) || (!includeSymb && e->ckIsSymbolized())) continue;
        CKVt2Ds pts;
        grp->ckGetClipedTermVtAr(mine, pts);
        if (loops) loops->ckCalCrossVtAr(e, pts, ent, 1);
        if (pts.GetSize() > 0) {
            CZlPtrkGrp work(thisDbBase());
            _CkENT ref(this, ent);
            e->ckCalGetSegPtrkAr(work, ref, pts.GetSize(), pts.GetData());
            const size_t first = pieces.size();
            for (int k = 0; k < work.ckGetCn(); ++k) {
                CZlPtrk& t = work.ckGetAt(k);
                // Segments whose ends coincide within 1e-6 yield no piece.
                if (!ptrkDiffer(t.m_vt0, t.m_vt1, 1e-6)) continue;
                CZlEnt* piece = grp->_ckGetCZlEnt(t, 1);
                if (!piece) continue;
                tagDVT2D mid;
                e->ckGetSegMiddleVt(t, &mid);
                const bool onTrack = grp->_ckMatchClipPtrk(mine, t, mid) != 0;
                // The track test comes first: a piece on a track follows selOnTracks, and only the
                // other pieces are tested against the loop. The selection mark set here sorts the
                // pieces, as ckGetClipFree returns the marked ones and deletes the rest.
                if (!onTrack && loops && !chains.empty() &&
                    loops->_ckIsInSide(mid, int(chains.size()), chains.data(), 0.0)) {
                    piece->_ckSelOn();
                    insideMark = true;
                } else if (onTrack && selOnTracks) {
                    piece->_ckSelOn();
                }
                pieces.push_back(piece);
            }
            const int made = int(pieces.size() - first);
            if (made > 0 && (selOnTracks || insideMark)) {
                cut.kInc(ent);
                counts.kInc(made);
            } else {
                // Rejected pieces are deleted and the vector cut back to where this entity began,
                // so that the counts still add up to the number of pieces.
                for (size_t k = first; k < pieces.size(); ++k)
                    pieces[k]->ckDel();
                pieces.resize(first);
            }
        } else if (selOnTracks) {
            // Without a split point the entity is clipped as a whole. It is either selected in
            // place, with no entry in cut, or represented by a selected copy listed as its single
            // piece.
            if (selectWhole) {
                if (e->ckSelOn()) ++wholeSelected;
            } else {
                CZlEnt* copy = dynamic_cast<CZlEnt*>(e->ckDup(this));
                if (copy) {
                    copy->_ckSelOn();
                    cut.kInc(ent);
                    counts.kInc(1);
                    pieces.push_back(copy);
                }
            }
        }
    }
    if (wholeSelected) ckReBuildGrpCnAr(1);
    // The result is 1 with an empty cut when whole entities were only selected, so a caller has to
    // check cut before it records anything.
    return (cut.ckGetCn() > 0 || wholeSelected) ? 1 : 0;
}

int CZlEntGrp::_ckGetClipOnTrimArPoly(const CKIntAr& lines, CZlPtrkGrp* grp, CZlSubGrp* loops, CKIntAr& cut,
                                      CKIntAr& counts, std::vector<CZlEnt*>& pieces, int selectWhole,
                                      int selOnTracks) {
    // Follows the same scheme and output layout for the lines of a polygon. Split points come from
    // the loop crossings alone, so without loops each line is treated as a whole.
    const std::vector<int32_t> chains = loopCounts(*grp);
    bool insideMark = false;
    int wholeSelected = 0;
    for (int k = 0; k < lines.ckGetCn(); ++k) {
        const int idx = lines.ckGetAt(k);
        CZlEnt* e = ckGetEntAt(idx);
        if (!e) continue;
        CKVt2Ds pts;
        if (loops) loops->ckCalCrossVtAr(e, pts, idx, 1);
        if (pts.GetSize() == 0) {
            if (!selOnTracks) continue;
            if (selectWhole) {
                if (e->ckSelOn()) ++wholeSelected;
            } else if (CZlEnt* copy = dynamic_cast<CZlEnt*>(e->ckDup(this))) {
                copy->_ckSelOn();
                cut.kInc(idx);
                counts.kInc(1);
                pieces.push_back(copy);
            }
            continue;
        }
        CZlPtrkGrp work(thisDbBase());
        _CkENT ref(this, idx);
        e->ckCalGetSegPtrkAr(work, ref, pts.GetSize(), pts.GetData());
        const size_t first = pieces.size();
        for (int j = 0; j < work.ckGetCn(); ++j) {
            CZlPtrk& t = work.ckGetAt(j);
            if (!ptrkDiffer(t.m_vt0, t.m_vt1, 1e-6)) continue;
            CZlEnt* piece = grp->_ckGetCZlEnt(t, 1);
            if (!piece) continue;
            // The lines have no tracks of their own to match, so lying on the polygon is decided
            // by overlap. Only pieces off the outline are tested for being inside.
            if (grp->_ckIsLineOverlapPoly(t.m_vt0, t.m_vt1)) {
                if (selOnTracks) piece->_ckSelOn();
            } else {
                tagDVT2D mid;
                e->ckGetSegMiddleVt(t, &mid);
                if (loops && !chains.empty() &&
                    loops->_ckIsInSide(mid, int(chains.size()), chains.data(), 0.0)) {
                    piece->_ckSelOn();
                    insideMark = true;
                }
            }
            pieces.push_back(piece);
        }
        const int made = int(pieces.size() - first);
        if (made > 0 && (selOnTracks || insideMark)) {
            cut.kInc(idx);
            counts.kInc(made);
        } else {
            for (size_t j = first; j < pieces.size(); ++j)
                pieces[j]->ckDel();
            pieces.resize(first);
        }
    }
    if (wholeSelected) ckReBuildGrpCnAr(1);
    return (cut.ckGetCn() > 0 || wholeSelected) ? 1 : 0;
}

// ------------------------------------------------------------------ loop clipping

int CZlEntGrp::_ckGetClipLoopTrimAr(CZlPtrkGrp* grp, CZlSubGrp& loops, CKIntAr& cut,
                                    std::vector<CZlEnt*>& outside, std::vector<CZlEnt*>& inside,
                                    int clineMode, int side, int crossFlag, const CKIntAr* polyLines) {
    if (!grp) return 0;
    const std::vector<int32_t> chains = loopCounts(*grp);
    if (chains.empty()) return 0;
    // The marking is undone below with the same mark and list; a return between the two calls
    // would leave it in place.
    grp->_ckExcludeBegin(kExcludeMark, polyLines);
    CZlPtrkGrp in(thisDbBase()), out(thisDbBase());
    CKDReg2D reg;
    grp->ckGetReg2D(reg);
    _ckCalTrimPtrkAr(loops, int(chains.size()), chains.data(), reg, in, out, clineMode, side > 0 ? 1 : -1, 0,
                     crossFlag);
    grp->_ckExcludeEnd(kExcludeMark, polyLines);
    // With nothing inside the loop no entity is cut, so the outside tracks are dropped too.
    if (in.ckGetCn() == 0) return 0;
    for (int k = 0; k < in.ckGetCn(); ++k) {
        const int idx = in.ckGetAt(k).m_ent.idx;
        // An entity that crosses the loop several times has several inside tracks but must be
        // listed once.
        if (!cut.kIsThere(idx)) cut.kInc(idx);
    }
    out.ckGetCZlEnts(outside, nullptr, 1);
    in.ckGetCZlEnts(inside, nullptr, 1);
    return 1;
}

namespace {

// The work of loop clipping shared by the command and the preview.
struct LoopClip {
    // The members ending in 2 come from _ckGetClipLoopTrimAr and those ending in 3 from
    // _ckGetClipOnTrimAr.
    CKIntAr cut2, cut3, counts3, polyLines;
    std::vector<CZlEnt*> outside, inside, pieces3;
    int found2 = 0, found3 = 0;
    // Deletes whatever is still in the vectors, so an entity handed to someone else has to be
    // replaced by null first, as ckGetClipLoop does; deleteAll skips nulls.
    ~LoopClip() {
        deleteAll(outside);
        deleteAll(inside);
        deleteAll(pieces3);
    }
};

int loopClip(CZlEntGrp* g, int side, int crossing, int clineMode, LoopClip& w) {
    CZlPtrkGrp* grp = g->thisPtrkGrpLoop();
    if (!grp || grp->m_loopCn.empty() || grp->ckGetCn() == 0) return 0;
    // The overlapping lines are looked up first because both searches below need them.
    if (grp->ckExIsPoly()) grp->_ckGetLineEntOnPoly(g, w.polyLines, clineMode);
    CZlSubGrp curve;
    bool haveCurve = false;
    if (crossing && grp->ckGetCZlSubGrp(&curve)) {
        haveCurve = true;
        w.found2 = g->_ckGetClipLoopTrimAr(grp, curve, w.cut2, w.outside, w.inside, clineMode, side ? 1 : -1,
                                           1, w.polyLines.ckGetCn() ? &w.polyLines : nullptr);
    }
    // Runs whether or not the crossing search found anything. Without the curve entities are split
    // at track ends only and no piece is tested for being inside.
    w.found3 = g->_ckGetClipOnTrimAr(grp, haveCurve ? &curve : nullptr, w.cut3, w.counts3, w.pieces3, 0, 0,
                                     clineMode, side ? 1 : 0, w.polyLines.ckGetCn() ? &w.polyLines : nullptr);
    return (w.found2 || w.found3) ? 1 : 0;
}

} // namespace

int CZlEntGrp::ckCmdClip(int loop, int side, int crossing, int clineMode, int join) {
    return loop ? ckCmdClipLoop(side, crossing, clineMode, join) : ckCmdClipFree(clineMode, join);
}

int CZlEntGrp::ckCmdClipLoop(int side, int crossing, int clineMode, int join) {
    LoopClip w;
    if (!loopClip(this, side, crossing, clineMode, w)) return 0;
    if (w.cut2.ckGetCn() == 0 && w.cut3.ckGetCn() == 0) {
        ckReBuildGrpCnAr(1);
        return 1;
    }
    if (!ckOnCmdBegin(25, join, nullptr)) return 0;
    ckOnCmdEnd(1, nullptr);
    CKIntAr del = w.cut2;
    // An entity can be found by both searches but may be deleted only once.
    for (int k = 0; k < w.cut3.ckGetCn(); ++k)
        if (!del.kIsThere(w.cut3.ckGetAt(k))) del.kInc(w.cut3.ckGetAt(k));
    // Adding one list to the other can break the index order: 2 and 8 followed by 5 become 2, 5
    // and 8 before the deletion.
    if (w.cut2.ckGetCn() && w.cut3.ckGetCn()) {
        std::vector<int> v;
        for (int k = 0; k < del.ckGetCn(); ++k)
            v.push_back(del.ckGetAt(k));
        std::sort(v.begin(), v.end());
        del.kCopy(int(v.size()), v.data());
    }
    // The indices refer to the drawing before the change, so the deletion comes ahead of the
    // additions.
    ckCmdDel(&del, 0, nullptr, 1);
    if (w.found2) {
        ckCmdInc(w.outside, 1, 0, 0, 1);
        ckCmdInc(w.inside, 1, 0, 1, 1);
    }
    if (!w.pieces3.empty()) ckCmdInc(w.pieces3, 1, 0, 0, 1);
    return 1;
}

int CZlEntGrp::ckGetClipLoop(int side, int crossing, int clineMode, std::vector<CZlEnt*>& out) {
    LoopClip w;
    if (!loopClip(this, side, crossing, clineMode, w)) return 0;
    // The exchange leaves null behind, so the destructor of LoopClip deletes just the outside
    // pieces and not those the caller now owns.
    for (CZlEnt*& e : w.inside)
        out.push_back(std::exchange(e, nullptr));
    for (CZlEnt*& e : w.pieces3)
        out.push_back(std::exchange(e, nullptr));
    return 1;
}

int CZlEntGrp::ckCmdClipFree(int clineMode, int join) {
    CZlPtrkGrp* grp = thisPtrkGrpFree();
    if (!grp) return 0;
    // The group uses this base for its trace and for the temporary groups in which pieces are
    // made, so it is set before any search.
    grp->m_pBase = thisDbBase();
    CKIntAr cut, counts;
    std::vector<CZlEnt*> pieces;
    if (!_ckGetClipOnTrimAr(grp, nullptr, cut, counts, pieces, 1, 1, clineMode, 1, nullptr)) return 0;
    // Only whole entities were affected; they are selected by now, and there is nothing to split
    // or record.
    if (cut.ckGetCn() == 0) {
        ckReBuildGrpCnAr(1);
        return 1;
    }
    if (!ckOnCmdBegin(26, join, nullptr)) {
        // The pieces have not been passed to the drawing yet and would be lost here.
        deleteAll(pieces);
        return 0;
    }
    ckOnCmdEnd(1, nullptr);
    // Each entity's run of pieces, from the last listed entity to the first.
    std::vector<size_t> start(static_cast<size_t>(cut.ckGetCn()));
    // The start of each run is the sum of the counts before it: counts 3, 2 and 4 give 0, 3 and 5.
    size_t at = 0;
    for (int k = 0; k < cut.ckGetCn(); ++k) {
        start[size_t(k)] = at;
        at += size_t(counts.ckGetAt(k));
    }
    // The entities are listed in ascending order, so going backwards keeps the indices still to be
    // used valid when a split changes the number of entities after it.
    for (int k = cut.ckGetCn() - 1; k >= 0; --k) {
        const size_t s = start[size_t(k)];
        ckCmdSplit(cut.ckGetAt(k), counts.ckGetAt(k), pieces.data() + s, 1);
        for (int j = 0; j < counts.ckGetAt(k); ++j)
            pieces[s + size_t(j)] = nullptr;
    }
    return 1;
}

int CZlEntGrp::ckGetClipFree(int clineMode, std::vector<CZlEnt*>& out) {
    CZlPtrkGrp* grp = thisPtrkGrpFree();
    if (!grp) return 0;
    grp->m_pBase = thisDbBase();
    CKIntAr cut, counts;
    std::vector<CZlEnt*> pieces;
    // With selectWhole at 0 a fully covered entity comes back as a selected copy, so the preview
    // does not alter the selection in the drawing.
    if (!_ckGetClipOnTrimAr(grp, nullptr, cut, counts, pieces, 0, 1, clineMode, 1, nullptr)) return 0;
    for (CZlEnt*& e : pieces) {
        // Selected pieces go to the caller, who then owns them; what would remain of the entity is
        // not part of the preview.
        if (e->ckIsSelected())
            out.push_back(e);
        else
            e->ckDel();
        e = nullptr;
    }
    return 1;
}

// ------------------------------------------------------------------ automatic clip points

namespace {

// t brought into [lo, hi): a line's parameter as it is; a periodic one (period p from origin o)
// as its value in [o, o + p) moved by whole periods only as far as needed to lie in the range.
// False when it does not (for lo = hi, true only at lo).
bool intoBounds(double& t, double lo, double hi, bool periodic, double p = 1.0, double o = 0.0) {
    if (lo == hi) return t == lo;
    // The plain range includes its upper end. The periodic one does not, since there the upper end
    // can be the same point as the lower.
    if (!periodic) return t >= lo && t <= hi;
    if (!(p > 0)) return false;
    // fmod keeps the sign, hence the correction below: with period 1 and origin 0, -0.25 becomes
    // 0.75. For the range 2 to 3 it is then raised to 2.75.
    double r = o + std::fmod(t - o, p);
    if (r < o) r += p;
    while (r < lo)
        r += p;
    // Steps down only while the value stays at or above lo: in the range -1 to 0.5, 0.75 becomes
    // -0.25.
    while (r >= hi && r - p >= lo)
        r -= p;
    // t is written only on success, so after a failure the caller still has its old value.
    if (!(r >= lo && r < hi)) return false;
    t = r;
    return true;
}

// The crossings of the candidates with e, without those at e's ends or at the pick (parameter
// tp by param), each with its parameter.
// The finite extent of an entity widened by a margin that covers the crossing search's
// tolerance at its magnitude; false for construction lines and entities without one.
bool crossExtent(CZlEnt* c, CZlEntGrp* g, CKDReg2D& reg) {
    CKDReg2D cline;
    reg.kPreReg();
    cline.kPreReg();
    if (c->coGetEntReg2D(&reg, &cline, g) != 1) return false;
    // An extent that was left empty has its minimum above its maximum, and the negated test also
    // catches values that are not numbers.
    if (!(reg.vmin.x <= reg.vmax.x && reg.vmin.y <= reg.vmax.y)) return false;
    const double mag = std::max({std::abs(reg.vmin.x), std::abs(reg.vmin.y), std::abs(reg.vmax.x),
                                 std::abs(reg.vmax.y), reg.vmax.x - reg.vmin.x, reg.vmax.y - reg.vmin.y});
    if (!std::isfinite(mag)) return false;
    // At a magnitude of 1000 the margin is 0.001 + 0.001 = 0.002.
    reg.kExpand(1e-3 + mag * 1e-6);
    return true;
}

// param has to be the function that gave tp, since the two parameters are compared directly:
// ckGetT for NURBS curves, _kVecCalcGetT for the other kinds.
template <class Param>
void autoClipCrossings(CZlEntGrp* g, CZlEnt* e, const std::vector<CZlEnt*>& cands, double tp, Param param,
                       std::vector<std::pair<tagDVT2D, double>>& out) {
    tagDVT2D* ends = e->ckGetTermVt();
    // Candidates whose extent lies apart from e's cannot cross it.
    CKDReg2D eReg, cReg;
    // When e itself has no finite extent no candidate is ruled out this way, and each goes through
    // the crossing calculation.
    const bool eFinite = crossExtent(e, g, eReg);
    for (CZlEnt* c : cands) {
        // Skips the null that the callers put in when there is no candidate besides the entity
        // itself.
        if (!c || c == e) continue;
        if (eFinite && crossExtent(c, g, cReg) && !eReg.kIsOverlapEx(cReg)) continue;
        CKVt2Ds xs;
        const int m = kCalcCrossVts(c, e, xs, 1);
        for (int k = 0; k < m; ++k) {
            const tagDVT2D x = xs[k];
            // Entities without end points have ends null and keep all crossings at this test.
            if (ends && (!ptrkDiffer(x, ends[0], 1e-4) || !ptrkDiffer(x, ends[1], 1e-4))) continue;
            const double t = param(x);
            // A crossing at the pick lies neither before nor after it and could not serve as a
            // bound.
            if (std::abs(t - tp) <= 1e-12) continue;
            out.emplace_back(x, t);
        }
    }
}

// A NURBS curve: bounds in the curve's own parameter, the crossing points that set them kept as
// the start and end (the curve's ends, or its start twice when closed, where none does).
int autoClipNurbs(CZlEntGrp* g, CZlNurbs* e, const std::vector<CZlEnt*>& cands, const tagDVT2D& pick, tagDVT2D& start,
                  tagDVT2D& end) {
    _CZlNurbs& n = e->m_nurbs;
    const double t0 = n._ckGetT0(), t1 = n._ckGetT1(), period = t1 - t0;
    // The negated test refuses an empty range as well as one that is not a number.
    if (!(period > 0)) return 0;
    const bool closed = e->coIsCloseGeo() != 0;
    double tp = e->ckGetT(&pick);
    // The bounds start a full period outside the curve's range, so the first crossing on either
    // side of the pick is accepted. For a closed curve this also leaves room for a crossing moved
    // by one period.
    double lower = t0 - period, upper = t1 + period;
    if (closed) {
        if (!n.ckCalVtEx(t0, &start)) return 0;
        end = start;
    } else {
        const tagDVT2D* ends = e->ckGetTermVt();
        if (!ends) return 0;
        start = ends[0];
        end = ends[1];
    }
    // An empty list means that no search was possible and fails. A list holding only null goes on
    // and returns the points set above.
    if (cands.empty()) return 0;
    std::vector<std::pair<tagDVT2D, double>> xs;
    autoClipCrossings(g, e, cands, tp, [e](const tagDVT2D& x) { return e->ckGetT(&x); }, xs);
    for (auto [x, t] : xs) {
        // On an open curve the nearest crossing on each side wins: a pick at 0.5 with crossings at
        // 0.2, 0.4 and 0.9 ends up between 0.4 and 0.9.
        if (!closed) {
            if (t < tp && t > lower) {
                lower = t;
                start = x;
            }
            if (t > tp && t < upper) {
                upper = t;
                end = x;
            }
            continue;
        }
        if (!intoBounds(t, lower, upper, true, period, t0)) continue;
        if (std::abs(t - tp) <= 1e-12) continue;
        // On a closed curve each crossing lies both before and after the pick, one period apart.
        // With period 1, a pick at 0.3 and a crossing at 0.8 give -0.2 and 0.8, so one crossing
        // alone bounds the whole way round.
        const double tl = t > tp ? t - period : t;
        const double tu = t < tp ? t + period : t;
        if (tl > lower) {
            lower = tl;
            start = x;
        }
        if (tu < upper) {
            upper = tu;
            end = x;
        }
        if (!(lower < upper - 1e-12)) upper += period;
        // Moves both bounds back by one period when they drift too high; the points kept in start
        // and end stay the same.
        if (lower >= t1 + period) {
            lower -= period;
            upper -= period;
        }
        // The pick has to follow the narrowed bounds, as the next crossing is compared with it.
        intoBounds(tp, lower, upper, true, period, t0);
    }
    return 1;
}

int autoClip(CZlEntGrp* g, CZlEnt* e, const std::vector<CZlEnt*>& cands, const tagDVT2D& pick,
             tagDVT2D& start, tagDVT2D& end) {
    const int type = e->ckType();
    // The NURBS routine keeps the crossing points themselves, while this one keeps parameters and
    // turns them into points at the end.
    if (type == 58) return autoClipNurbs(g, static_cast<CZlNurbs*>(e), cands, pick, start, end);
    double lo = 0, hi = 0;
    // Kinds without a parameter range have no automatic clip points.
    if (!_kVecCalcGetTRange(e, &lo, &hi)) return 0;
    const bool closed = type == 3 || type == 5;
    if (closed) {
        // The widened range lets the interval run across the parameter's start. A pick at 0.1 with
        // crossings at 0.3 and 0.9 first gets -0.7 and 0.3, then 0.9 is moved to -0.1, and the
        // result is -0.1 to 0.3.
        lo = -1;
        hi = 2;
    }
    double tp = _kVecCalcGetT(e, &pick);
    // For every kind but the line a parameter that differs by whole periods means the same point,
    // so picks and crossings are shifted before they are judged.
    const bool periodic = type != 1;
    // A pick that falls outside the entity's range has no interval around it.
    if (!intoBounds(tp, lo, hi, periodic)) return 0;
    if (cands.empty()) return 0;
    double lower = lo, upper = hi;
    std::vector<std::pair<tagDVT2D, double>> xs;
    autoClipCrossings(g, e, cands, tp, [e](const tagDVT2D& x) { return _kVecCalcGetT(e, &x); }, xs);
    for (auto [x, t] : xs) {
        if (!intoBounds(t, lower, upper, periodic)) continue;
        if (std::abs(t - tp) <= 1e-12) continue;
        // Where no crossing narrows a side of an open entity, the bound stays at the entity's own
        // range, and its end becomes the clip point.
        if (!closed) {
            if (t < tp && t > lower) lower = t;
            if (t > tp && t < upper) upper = t;
        } else {
            const double tl = t > tp ? t - 1 : t;
            const double tu = t < tp ? t + 1 : t;
            if (tl > lower) lower = tl;
            if (tu < upper) upper = tu;
        }
        if (!(lower < upper - 1e-12)) upper += 1;
        if (lower >= 2) {
            lower -= 1;
            upper -= 1;
        }
        intoBounds(tp, lower, upper, periodic);
    }
    // Only now do the bounds become points, so both lie on e itself.
    return _kVecCalcGetTVts(e, lower, upper, &start, &end) ? 1 : 0;
}

} // namespace

int CZlEntGrp::_ckGetAutoClipPnt(CZlEnt* e, int index, const tagDVT2D* pick, tagDVT2D* start, tagDVT2D* end,
                                 int clineMode) {
    if (!e || !pick || !start || !end) return 0;
    CZlBase* base = thisDbBase();
    // A named object and not a temporary, so that it lasts until the return and covers the
    // candidate search.
    _COFilterModeStack mode(base ? base->thisFilter() : nullptr, 2);
    CKIntAr valid;
    const int n = ckGetEntCn();
    if (n <= 0 || !ckValidForSelClip(ckGetEntData(), n, nullptr, valid, 1, clineMode, 0)) return 0;
    std::vector<CZlEnt*> cands;
    // The entity is left out by its index here; autoClipCrossings also compares pointers, which
    // covers an index that does not match e.
    for (int k = 0; k < valid.ckGetCn(); ++k)
        if (valid.ckGetAt(k) != index) cands.push_back(ckGetEntAt(valid.ckGetAt(k)));
    if (cands.empty()) cands.push_back(nullptr); // only the entity itself: no crossing, not none
    return autoClip(this, e, cands, *pick, *start, *end);
}

int CZlEntGrp::_coGetAutoClipPnt(CZlEnt* e, int, const tagDVT2D* pick, tagDVT2D* start, tagDVT2D* end,
                                 int clineMode, int navOption) {
    if (!e || !pick || !start || !end) return 0;
    CZlBase* base = thisDbBase();
    _COFilterModeStack mode(base ? base->thisFilter() : nullptr, 2);
    COkEntAr all;
    // The candidates arrive as entity references and not as indices of this group, so e is left
    // out by pointer and the index argument goes unused.
    _coGet_kEntAr_ForSelLoop(all, clineMode, 0, navOption);
    std::vector<CZlEnt*> cands;
    for (const _CkENT& r : all)
        if (CZlEnt* c = r.thisEnt(); c && c != e) cands.push_back(c);
    // Finding no entity at all fails, whereas finding only e goes on with a null candidate and
    // yields the clip points without any crossing.
    if (all.empty()) return 0;
    if (cands.empty()) cands.push_back(nullptr);
    return autoClip(this, e, cands, *pick, *start, *end);
}
