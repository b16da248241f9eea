// Picking parameter points: how entities and pieces answer a polygon, rectangle or fillet pick,
// and the group routines that merge the answers into the selected parameter-point array.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/ppp_tbl.h"
#include "db/core/sub_ent.h"
#include "db/geom/distance.h"
#include "db/geom/polygon.h"
#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"
#include "db/geom/tangent_circ.h"
#include "db/special/block.h"
#include "db/special/param_ent.h"
#include "db/special/symb.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// This tolerance serves for lengths and for angles: coinciding points, matching radii and the
// near-full turn in pickSweep are all judged by it.
constexpr double kPickEq = 1e-6;
constexpr int kPickRadiusKind = 4;
constexpr int kPickFilletKind = 5;
// Per-point flags of a feature list. A 255 point is neither tested nor written, a 254 point is
// taken without a test, and a 252 point is looked at by the per-point rule only when the nearest
// earlier point that is not 255 was taken.
constexpr BYTE kPickNever = 255, kPickFree = 254, kPickAfter = 252;
constexpr UINT kPickMarkup = 1u << 13, kPickBlanked = 1u << 14;

// The arc rule asks this: in kinds 8 to 14 the centre, start and end answer one by one instead of
// together.
bool pickIsAngle(int kind) {
    return kind >= 8 && kind <= 14;
}

// The group routines leave these types out unless their caller passes allowParam.
bool pickIsParamType(int type) {
    return type == 44 || type == 45 || type == 70;
}

// One pick: kind, polygon (two points: a rectangle) and where the answer goes.
struct PickJob {
    int kind;
    int n;
    const tagDVT2D* poly;
    // 0 stands for the entity itself; a piece carries its position plus one, so piece 0 is written
    // as 1.
    int sub;
    CZlPppTbl* out;
    int next; // index of the next item written
    // Grows with next, and only after an item was accepted, so it can be returned as the number of
    // items added from the starting index.
    int written = 0;

    bool fillet() const { return kind == kPickFilletKind; }
    bool radius() const { return kind == kPickRadiusKind; }
    // With fewer than two points nothing counts as inside, and the polygon test is not called.
    bool inside(const tagDVT2D& p) const { return n > 1 && _kIsVtInsidePolygon(n, poly, &p) != 0; }
    // In fillet mode a point passes when it is one of the two tangent points.
    bool passes(const tagDVT2D& p) const {
        if (!fillet()) return inside(p);
        // Only the five-point form carries tangent points, at positions 0 and 2. With another
        // count there is nothing to compare, so every point passes.
        if (n != 5) return true;
        return _kCheckEqual1Px1P(&p, &poly[0], kPickEq) || _kCheckEqual1Px1P(&p, &poly[2], kPickEq);
    }
    // False means the table refused the item. Neither counter has moved then, so the items before
    // it stay contiguous, and callers stop writing at that point.
    bool put(int code) {
        const _CZlPpp item{WORD(sub), WORD(code), 0};
        if (!out->ckExSet(next, item)) return false;
        ++next;
        ++written;
        return true;
    }
    void putRun(int from, int count) {
        for (int k = 0; k < count; ++k)
            if (!put(from + k)) return;
    }
    // Tests positions from up to but not including to. A list shorter than to fails even when its
    // points are inside: a circle asks for 1 to 5 and so needs at least five points.
    bool allInside(const std::vector<tagDVT2D>& pts, size_t from, size_t to) const {
        for (size_t i = from; i < to && i < pts.size(); ++i)
            if (!inside(pts[i])) return false;
        return to <= pts.size();
    }
};

// pts and flags have the same length, which lets the rules index both with one counter.
struct PickFeatures {
    std::vector<tagDVT2D> pts;
    std::vector<BYTE> flags; // 0 for every point when the list gives none
    int allOrNothing = 0;
};

// The feature points are copied: some lists live in buffers shared by every entity of a kind.
PickFeatures pickFeaturesOf(CKObjZil* obj) {
    PickFeatures f;
    int n = 0;
    BYTE* flags = nullptr;
    const tagDVT2D* p = obj ? obj->ckGetPaFeatureVts(&n, &flags, &f.allOrNothing) : nullptr;
    if (!p || n <= 0) return f;
    f.pts.assign(p, p + n);
    // Zeros go in first because a list may come without flags; 0 makes a point an ordinary one
    // that has to pass the test.
    f.flags.assign(size_t(n), 0);
    if (flags) f.flags.assign(flags, flags + n);
    return f;
}

// The all-or-nothing or per-point rule over a feature list.
void pickByFeatures(PickJob& job, const PickFeatures& f) {
    const size_t n = f.pts.size();
    if (f.allOrNothing) {
        // The whole list is checked before the first write, so a single point outside leaves no
        // partial answer. Points flagged 254 or 255 have no say here, while 252 is tested like 0.
        for (size_t i = 0; i < n; ++i)
            if (f.flags[i] != kPickNever && f.flags[i] != kPickFree && !job.inside(f.pts[i])) return;
        // The code follows the position in the list, not the count of items written: flags 0, 255,
        // 0 give 607 and 609.
        for (size_t i = 0; i < n; ++i)
            if (f.flags[i] != kPickNever && !job.put(607 + int(i))) return;
        return;
    }
    // Starts false, so a leading 252 point is passed over. Points flagged 255 leave the value
    // alone: with flags 0, 255, 252 the third point still depends on the first.
    bool prevTaken = false;
    for (size_t i = 0; i < n; ++i) {
        const BYTE flag = f.flags[i];
        if (flag == kPickNever) continue;
        if (flag == kPickAfter && !prevTaken) continue;
        // A 254 point also sets prevTaken, so a 252 point right after it gets its chance.
        if (flag == kPickFree || job.passes(f.pts[i])) {
            if (!job.put(607 + int(i))) return;
            prevTaken = true;
        } else {
            prevTaken = false;
        }
    }
}

// Figure rules shared by an entity and its piece; false when the type has none.
bool pickFigure(PickJob& job, int figType, const PickFeatures& f) {
    // True means the type has a rule here, even when that rule wrote nothing. Callers must not
    // fall through to the general feature rule in that case, or a rejected circle could still
    // answer point by point.
    const std::vector<tagDVT2D>& p = f.pts;
    switch (figType) {
    case 1: // line: start 607, end 608
        for (size_t i = 0; i < 2 && i < p.size(); ++i)
            if (job.passes(p[i]) && !job.put(607 + int(i))) break;
        return true;
    case 3: // circle: the four circle points decide
        // Point 0 is not tested. In the radius kind 509 goes in ahead of 607, and when 509 is
        // refused 607 is not tried.
        if (job.fillet() || !job.allInside(p, 1, 5)) return true;
        if (job.radius() && !job.put(509)) return true;
        job.put(607);
        return true;
    case 4: { // arc: centre, start, end
        if (p.size() < 3) return true;
        // Here one point inside is enough for its own code: an arc with only its end inside
        // answers 609 alone.
        if (pickIsAngle(job.kind)) {
            for (size_t i = 0; i < 3; ++i)
                if (job.inside(p[i]) && !job.put(607 + int(i))) break;
            return true;
        }
        // Start and end must both pass, and the centre is not tested although its code is written
        // with theirs. In fillet mode passing means lying on a tangent point, otherwise lying
        // inside the polygon.
        const bool ok = job.fillet() ? job.passes(p[1]) && job.passes(p[2]) : job.inside(p[1]) && job.inside(p[2]);
        if (!ok) return true;
        // Radius and fillet picks put 509 before the three points, so a full answer is 509, 607,
        // 608, 609.
        if ((job.radius() || job.fillet()) && !job.put(509)) return true;
        job.putRun(607, 3);
        return true;
    }
    case 5: // oval: all five points
        if (job.fillet() || !job.allInside(p, 0, 5)) return true;
        // Ovals and elliptic arcs answer a radius pick with two codes, 510 and 511, where circles
        // and arcs give 509. Both must be accepted before the points follow.
        if (job.radius() && !(job.put(510) && job.put(511))) return true;
        job.put(607);
        return true;
    case 6: // elliptic arc: start and end
        // Positions 1 and 2 decide; point 0 is not tested but is still written as 607 with the
        // other two.
        if (job.fillet() || !job.allInside(p, 1, 3)) return true;
        if (job.radius() && !(job.put(510) && job.put(511))) return true;
        job.putRun(607, 3);
        return true;
    case 7: // hole: all five points
        if (job.fillet() || !job.allInside(p, 0, 5)) return true;
        if (job.radius() && !job.put(508)) return true;
        job.put(607);
        return true;
    default:
        return false;
    }
}

// Fillet rules of radius (15), large-arc (16) and diameter (17) dimensions: the listed points
// inside the polygon take every point the dimension offers.
bool pickDimFillet(PickJob& job, int type, const PickFeatures& f) {
    // False hands the entity on to the later rules. From here on the answer is true, so a
    // dimension that fails the test ends with nothing written instead of reaching the general
    // rule.
    if (!job.fillet() || type < 15 || type > 17) return false;
    std::vector<size_t> need;
    // Positions that must lie inside the polygon, by dimension type. A radius dimension needs
    // points 0 and 3, so one with fewer than four points answers nothing.
    if (type == 15)
        need = {0, 3};
    else if (type == 16)
        need = {0, 1};
    else
        need = {0};
    // This tests the polygon's area, not the tangent points that passes would compare in fillet
    // mode. A required point flagged 255 does not block the answer.
    for (size_t i : need)
        if (i >= f.pts.size() || (f.flags[i] != kPickNever && !job.inside(f.pts[i]))) return true;
    for (size_t i = 0; i < f.pts.size(); ++i)
        if (f.flags[i] != kPickNever && !job.put(607 + int(i))) break;
    return true;
}

// A parametric length entity: point 0 as 603, point j as 606 + j; kinds 1 and 3 add 612
// after point 0 was taken.
void pickLength(PickJob& job, CZlParamEnt* ent, const PickFeatures& f) {
    // Set only after 603 was really written, since 612 may follow only an accepted point 0.
    bool first = false;
    for (size_t j = 0; j < f.pts.size(); ++j) {
        if (!job.passes(f.pts[j])) continue;
        // Point 0 has a code of its own and the rest start at 607: points 0, 1 and 2 give 603, 607
        // and 608.
        if (!job.put(j == 0 ? 603 : 606 + int(j))) return;
        if (j == 0) first = true;
    }
    if (first && (ent->m_wKind == 1 || ent->m_wKind == 3)) job.put(612);
}

// For a block that coIsBlkSymb accepts the result is null, so its pieces give no points; other
// entities hand out their own piece group, which may be null as well.
CZlSubGrp* pickPieces(CZlEnt* ent) {
    if (ent->ckType() == 99 && static_cast<CZlBlock*>(ent)->coIsBlkSymb()) return nullptr;
    return ent->ckGetSubGrp();
}

// Scratch table of the group routines: the answer of one entity.
int pickInto(CZlEnt* e, int kind, int n, const tagDVT2D* pts, CZlPppTbl& scratch) {
    // The count is set to 0 before the pick and to the returned number after it. One table can
    // therefore serve a whole loop without items of the previous entity being merged again.
    scratch.ckSetCn(0, 0);
    const int got = e->ckSelParamPnts(USHORT(kind), n, const_cast<tagDVT2D*>(pts), 0, scratch);
    scratch.ckSetCn(got, 0);
    return got;
}

// The extent a region pick compares: a symbol's with its border.
CKDReg2D pickExtentOf(CZlEntGrp* g, CZlEnt* e) {
    CKDReg2D r;
    r.kPreReg();
    e->coGetReg2D(&r, g);
    // The border is added only when it has pieces, so the region of an empty border does not enter
    // the extent.
    if (e->ckType() == 27) {
        auto* s = static_cast<CZlSymb*>(e);
        if (s->m_border.hasPieces()) r.kExpand(s->m_border.m_reg);
    }
    return r;
}

double pickDist(const tagDVT2D& a, const tagDVT2D& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Counter-clockwise angle from a to b about c in [0, 2 pi); a turn within 1e-6 of 2 pi is 0.
double pickSweep(const tagDVT2D& c, const tagDVT2D& a, const tagDVT2D& b) {
    // The difference of two atan2 values lies between minus and plus 2 pi, so one added turn is
    // enough. From 170 to -170 degrees it is -340, which becomes 20.
    double t = std::atan2(b.y - c.y, b.x - c.x) - std::atan2(a.y - c.y, a.x - c.x);
    while (t < 0) t += 2 * std::numbers::pi;
    while (t >= 2 * std::numbers::pi) t -= 2 * std::numbers::pi;
    // Rounding can leave coinciding directions at -1e-9, which the loop above lifts to just under
    // 2 pi. Without this line a point on the arc's start would seem almost a full turn away from
    // it.
    if (std::fabs(t - 2 * std::numbers::pi) < kPickEq) t = 0;
    return t;
}

} // namespace

// ---------------------------------------------------------------- entities and pieces

int CZlEnt::ckSelParamPnts(USHORT kind, int n, tagDVT2D* pick, int first, CZlPppTbl& out) {
    // The entity writes from index first under sub 0 and returns how many items it added; setting
    // the table's count is left to the caller.
    PickJob job{kind, n, pick, 0, &out, first};
    const PickFeatures f = pickFeaturesOf(this);
    const int type = ckType();
    // The first rule that recognises the type settles the answer. Figures, fillet dimensions and
    // length entities return before the pieces are asked; other types give their own features
    // first and then those of their pieces.
    if (pickFigure(job, type, f) || pickDimFillet(job, type, f)) return job.written;
    if (type == 44) {
        pickLength(job, static_cast<CZlParamEnt*>(this), f);
        return job.written;
    }
    pickByFeatures(job, f);
    if (CZlSubGrp* g = pickPieces(this))
        for (int i = 0; i < g->ckGetCn(); ++i)
            if (CZlSubEnt* s = g->ckGetObj(i)) {
                // Each piece continues where the last writer stopped. If first is 0 and the entity
                // wrote two items, piece 0 starts at index 2 under sub 1; both counters then move
                // by what it added.
                const int got = s->ckSelParamPnts(kind, n, pick, job.next, i + 1, out);
                job.next += got;
                job.written += got;
            }
    return job.written;
}

int CZlSubEnt::ckSelParamPnts(USHORT kind, int n, tagDVT2D* pick, int first, int sub, CZlPppTbl& out) {
    PickJob job{kind, n, pick, sub, &out, first};
    const PickFeatures f = pickFeaturesOf(this);
    // A piece's type is the figure type plus 256, so 257 follows the line rule and 260 the arc
    // rule. Other pieces use the general feature rule.
    if (!pickFigure(job, ckType() - 256, f)) pickByFeatures(job, f);
    return job.written;
}

// ---------------------------------------------------------------- group picks

int CZlEntGrp::ckSelParamPnts(int remove, int kind, int n, const tagDVT2D* pts, int passed, int toggle, int skip,
                              CKDReg2D* region, int allowParam, int skipBlocks) {
    CZlPppTbl scratch;
    CZlExPppTblAr& sel = theExPppTblAr();
    int any = 0;
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = ckGetEntAt(i);
        // The cheap tests run first: empty slots, the entity to skip and entities with either
        // attribute bit set drop out before any extent or point is worked out.
        if (!e || i == skip || (e->ckGetAttr() & (kPickMarkup | kPickBlanked))) continue;
        if (!ckExIsEnableDispEnt(e, 2)) continue;
        const int type = e->ckType();
        if ((!allowParam && pickIsParamType(type)) || (skipBlocks && type == 99)) continue;
        // A null region switches the extent test off. With a region, entities whose extent does
        // not overlap it are not asked for points.
        if (region && !pickExtentOf(this, e).kIsOverlapEx(*region)) continue;
        if (pickInto(e, kind, n, pts, scratch) == 0) continue;
        // An entity is merged only when it gave at least one item, and it is known in the array by
        // its index in this group. The result tells whether any entity answered, not how many did.
        CZlExPppTbl::s_ckExInc(remove, sel, passed, toggle, i, scratch);
        any = 1;
    }
    return any;
}

int CZlEntGrp::ckSelParamPnts(int remove, int kind, int n, const tagDVT2D* pts, int passed, int toggle, int,
                              int index, int allowParam, int skipBlocks) {
    // Picks one entity by position instead of scanning the group. A position out of range, an
    // empty slot or a type that is not admitted gives 0 and leaves the selected array alone.
    if (index < 0 || index >= ckGetEntCn()) return 0;
    CZlEnt* e = ckGetEntAt(index);
    if (!e) return 0;
    const int type = e->ckType();
    if ((skipBlocks && type == 99) || !ckExIsEnableDispEnt(e, 2)) return 0;
    if (!allowParam && pickIsParamType(type)) return 0;
    CZlPppTbl scratch;
    if (pickInto(e, kind, n, pts, scratch) == 0) return 0;
    CZlExPppTbl::s_ckExInc(remove, theExPppTblAr(), passed, toggle, index, scratch);
    return 1;
}

int CZlEntGrp::ckAddParamFilletPnts(CZlEnt* ent, int index, int n, const tagDVT2D* pts) {
    if (!ent) return 0;
    CZlPppTbl scratch;
    if (pickInto(ent, kPickFilletKind, n, pts, scratch) == 0) return 0;
    // Merges with remove 0, passed 0 and toggle 1, and returns the merge's own result; the
    // scanning routines return a plain 0 or 1.
    return CZlExPppTbl::s_ckExInc(0, theExPppTblAr(), 0, 1, index, scratch);
}

int CZlEntGrp::ckSelParamFilletPnts(int remove, int kind, int n, const tagDVT2D* pts, int passed, int toggle,
                                    int skip, CZlParamEnt* radius, CKDReg2D* region, int allowParam) {
    // Works in two stages. It first finds the two lines the radius entity touches and gives them
    // fillet codes, then lets the other entities in the region answer. Until both lines are known
    // it only reads, so each return of 0 leaves the selected array as it was.
    if (!radius || !region || !pts) return 0;
    int m = 0;
    const tagDVT2D* rp = radius->ckPts(&m);
    if (!rp || m < 2) return 0;
    // The first point of the radius entity is the fillet centre, and its distance to the second is
    // the radius.
    const tagDVT2D Q = rp[0];
    const double R = pickDist(rp[0], rp[1]);
    struct Side {
        int index = -1;
        int code = 0;
        tagDVT2D foot{};
    } side[2];
    tagDVT2D centre{};
    bool found = false;
    for (int i = 0; i < ckGetEntCn() && !found; ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (!e || e->ckType() != 1 || !ckExIsEnableDispEnt(e, 2)) continue;
        tagDVT2D F{};
        // A line is tangent when the foot F of the perpendicular from Q lies R away from Q. With Q
        // at (5,5) and R 5, the line y = 0 has its foot at (5,0) and qualifies.
        if (!e->ckGetNearPrjVt(&Q, &F) || std::fabs(pickDist(Q, F) - R) >= kPickEq) continue;
        int which = -1;
        if (n == 5 && _kCheckEqual1Px1P(&F, &pts[0], kPickEq))
            which = 0;
        else if (n == 5 && _kCheckEqual1Px1P(&F, &pts[2], kPickEq))
            which = 1;
        // The foot must be one of the two tangent points, and the first line found for a side
        // keeps it.
        if (which < 0 || side[which].index >= 0) continue;
        int k = 0;
        const tagDVT2D* ends = e->ckGetPaFeatureVts(&k, nullptr, nullptr);
        if (!ends || k < 2) continue;
        const bool atStart = _kCheckEqual1Px1P(&F, &ends[0], kPickEq);
        const bool atEnd = _kCheckEqual1Px1P(&F, &ends[1], kPickEq);
        // When the foot meets both ends the line has practically no length, and no end could be
        // told from the other.
        if (atStart && atEnd) continue;
        // The row is the side; the column says whether the foot is at the start, at the end or
        // elsewhere on the line. A foot at the end of the second side's line gives 612.
        static constexpr int kCodes[2][3] = {{609, 610, 613}, {611, 612, 614}};
        side[which] = {i, kCodes[which][atStart ? 0 : atEnd ? 1 : 2], F};
        if (side[0].index < 0 || side[1].index < 0) continue;
        tagDVT2D work[2];
        // The circle touching both lines with radius R must exist; otherwise the search ends
        // before anything is merged.
        if (!_kCalcTangentCircR2T(R, &side[0].foot, &side[1].foot, ckGetEntAt(side[0].index),
                                  ckGetEntAt(side[1].index), work, &centre))
            return 0;
        found = true;
    }
    if (!found) return 0;
    CZlExPppTblAr& sel = theExPppTblAr();
    for (const Side& s : side) {
        CZlPppTbl one;
        one.ckExInc({0, WORD(s.code), 0});
        CZlExPppTbl::s_ckExInc(remove, sel, passed, toggle, s.index, one);
    }
    tagDVT2D box[5];
    // Radius and diameter dimensions are tested by area, so they get the region as a five-point
    // box. The other entities are given the caller's pts.
    CZlParamEnt::_ckSetFilletRegVts(box, region->vmin, region->vmax);
    CZlPppTbl scratch;
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = ckGetEntAt(i);
        // The two lines already have their codes from the first stage; asking them again would
        // merge a second answer for the same index.
        if (!e || i == skip || i == side[0].index || i == side[1].index || !ckExIsEnableDispEnt(e, 2)) continue;
        const int type = e->ckType();
        if (!allowParam && pickIsParamType(type)) continue;
        if (!pickExtentOf(this, e).kIsOverlapEx(*region)) continue;
        int got = 0;
        if (type >= 15 && type <= 17) {
            int k = 0;
            const tagDVT2D* dp = e->ckGetPaFeatureVts(&k, nullptr, nullptr);
            // Only a dimension whose first two points are R apart belongs to this fillet. Without
            // this test, dimensions of other arcs in the region would be taken too.
            if (!dp || k < 2 || std::fabs(pickDist(dp[0], dp[1]) - R) >= kPickEq) continue;
            got = pickInto(e, kind, 5, box, scratch);
        } else {
            got = pickInto(e, kind, n, pts, scratch);
        }
        if (got) CZlExPppTbl::s_ckExInc(remove, sel, passed, toggle, i, scratch);
    }
    return 1;
}

int CZlEntGrp::ckGetFilletHitEnts(int& first, int& second, tagDVT2D* out5) {
    // Reads the two lines back from the codes ckSelParamFilletPnts gave them: 609, 610 and 613
    // mark the first side, 611, 612 and 614 the second. After a result of 0 one of the two indexes
    // may already be filled, so callers must go by the result.
    first = second = -1;
    int code1 = 0, code2 = 0;
    for (const auto& entry : theExPppTblAr()) {
        CZlEnt* e = entry ? ckGetEntAt(entry->m_iEnt) : nullptr;
        if (!e || e->ckType() != 1) continue;
        for (int k = 0; k < entry->m_tbl.ckGetCn(); ++k) {
            const int code = entry->m_tbl.ckGetItemI(k)->m_wPntCode;
            if (first < 0 && (code == 609 || code == 610 || code == 613)) {
                first = entry->m_iEnt;
                code1 = code;
                // Leaving the entry here lets one entity supply only one side in this pass.
                break;
            }
            if (second < 0 && (code == 611 || code == 612 || code == 614)) {
                second = entry->m_iEnt;
                code2 = code;
                break;
            }
        }
    }
    if (first < 0 || second < 0) return 0;
    if (!out5) return 1;
    const tagDVT2D* a = ckGetEntAt(first)->ckGetPaFeatureVts(nullptr, nullptr, nullptr);
    out5[0] = code1 == 609 ? a[0] : a[1];
    const tagDVT2D* b = ckGetEntAt(second)->ckGetPaFeatureVts(nullptr, nullptr, nullptr);
    out5[2] = code2 == 611 ? b[0] : b[1];
    // The tangent points are opposite corners of an axis-parallel rectangle and the other two
    // corners are built from them. Points (0,5) and (5,0) give (5,5) and (0,0). The fifth point
    // repeats the first, which yields the five-point form whose positions 0 and 2 a fillet pick
    // compares.
    out5[1] = {out5[2].x, out5[0].y};
    out5[3] = {out5[0].x, out5[2].y};
    out5[4] = out5[0];
    return 1;
}

int CZlEntGrp::ckSelParamPntsOldV(int remove, int kind, int n, const tagDVT2D* pts, int passed, int toggle,
                                  int index, CKDReg2D* region, int circlesOnly) {
    // index is the position of the radius entity plus one: 1 refers to entity 0, and 0 refers to
    // none and gives 0.
    CZlEnt* ref = (index >= 1 && index - 1 < ckGetEntCn()) ? ckGetEntAt(index - 1) : nullptr;
    if (!ref || ref->ckType() != 45) return 0;
    int m = 0;
    const tagDVT2D* rp = static_cast<CZlParamEnt*>(ref)->ckPts(&m);
    if (!rp || m < 2) return 0;
    const tagDVT2D Q = rp[0], P = rp[1];
    const double R = pickDist(Q, P);
    CZlExPppTblAr& sel = theExPppTblAr();
    CZlPppTbl scratch;
    int any = 0;
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (!e || i == index || !ckExIsEnableDispEnt(e, 2)) continue;
        const int type = e->ckType();
        const bool round = type == 3 || type == 4;
        const bool radial = type == 15 || type == 16 || type == 17 || type == 19;
        // With circlesOnly set, only circles, arcs, the radial dimensions and types 25 and 49 go
        // on. Otherwise everything but the parametric types does.
        if (circlesOnly ? !(round || radial || type == 25 || type == 49) : pickIsParamType(type)) continue;
        if (region && !pickExtentOf(this, e).kIsOverlap(*region)) continue;
        const PickFeatures f = pickFeaturesOf(e);
        scratch.ckSetCn(0, 0);
        PickJob job{kind, n, pts, 0, &scratch, 0};
        if (round || radial) {
            if (f.pts.size() < 2) continue;
            const tagDVT2D& c = f.pts[0];
            // Round and radial entities are matched by geometry, not by the polygon: they must
            // share the centre Q and the radius R.
            if (!_kCheckEqual1Px1P(&c, &Q, kPickEq)) continue;
            if (round) {
                if (std::fabs(pickDist(c, f.pts[1]) - R) >= kPickEq) continue;
                // The arc must reach the radius entity's second point P. For an arc from 0 to 90
                // degrees, P at 45 passes because 90 is not below 45, while P at 120 is turned
                // away.
                if (type == 4 && f.pts.size() >= 3 &&
                    pickSweep(c, f.pts[1], f.pts[2]) < pickSweep(c, f.pts[1], P))
                    continue;
                job.put(509);
                job.putRun(607, type == 3 ? 1 : 3);
            } else {
                if (std::fabs(pickDist(Q, f.pts[1]) - R) >= kPickEq) continue;
                for (size_t k = 0; k < f.pts.size(); ++k)
                    if (f.flags[k] != kPickNever) job.put(607 + int(k));
            }
            // The job wrote straight into scratch by index, so the count has to be set here;
            // pickInto does it for the other branch.
            scratch.ckSetCn(job.written, 0);
        } else if (pickInto(e, kind, n, pts, scratch) == 0) {
            continue;
        }
        if (scratch.ckGetCn() == 0) continue;
        CZlExPppTbl::s_ckExInc(remove, sel, passed, toggle, i, scratch);
        any = 1;
    }
    return any;
}
