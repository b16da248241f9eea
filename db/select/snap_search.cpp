// Snap candidate searches within one group.

#include "db/core/base.h"
#include "db/core/ent_read.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/line.h"
#include "db/core/point.h"
#include "db/draw/kdc.h"
#include "db/geom/curve_cross.h"
#include "db/geom/geom_band.h"
#include "db/geom/mvar.h"
#include "db/geom/vt2d.h"
#include "db/select/nav_state.h"
#include "db/select/pick_state.h"
#include "db/select/sel_support.h"
#include "db/select/snap_scope.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace zlsel;

constexpr int kLineSnapSearch = 1, kCirc = 3, kArc = 4, kOval = 5, kEarc = 6, kHole = 7, kNurbs = 58;
constexpr int kCurveTypesSnapSearch[] = {kLineSnapSearch, kCirc, kArc, kOval, kEarc, kNurbs};
constexpr int kMiddleTypesSnapSearch[] = {kLineSnapSearch, kCirc, kArc};
constexpr int kCenterTypes[] = {kCirc, kArc};
constexpr int kLineTypes[] = {kLineSnapSearch};

using zlsnap::dist2;

// The eligibility test with the group's construction-line visibility taken once.
struct Elig {
    CZlEntGrp* g;
    bool clVis;
    explicit Elig(CZlEntGrp* grp) : g(grp), clVis(grp->coIsVisGrpCLine() != 0) {}
    // Blanked entities and invisible construction lines.
    bool basic(CZlEnt* e) const { return !isBlanked(e) && (clVis || !isCLine(e)); }
    // Everything, with the selection filter while its switch is on.
    bool full(CZlEnt* e, bool tmp) const {
        if (!basic(e)) return false;
        if (tmp) return true;
        return filtersPass(g->thisDbBase(), e) && g->ckExIsEnableDispEnt(e, -1);
    }
};

// Calls fn(entity, index) for the temporary entity first (index -1), then the candidates.
template <class Fn>
void visit(CZlEnt** ents, int n, const int* list, CZlEnt* tmp, Fn fn) {
    if (tmp) fn(tmp, -1);
    if (!ents) return;
    for (int k = 0; k < n; ++k) {
        const int i = list ? list[k] : k;
        if (CZlEnt* e = ents[i]) fn(e, i);
    }
}

// Entry i of the group's entity array; -1 the given temporary entity or else the group's.
CZlEnt* entOf(CZlEntGrp* g, CZlEnt** ents, int i, CZlEnt* tmp) {
    if (i == -1) return tmp ? tmp : g->thisEntTmp();
    return (ents && i >= 0 && i < g->ckGetEntCn()) ? ents[i] : nullptr;
}

// Candidates of the given types over the whole group (positions into the entity array).
CKIntAr typeList(CZlEntGrp* g, const int* types, int m) {
    CKIntAr out;
    g->ckTypeClip(zlReadEnts(*g), g->ckGetEntCn(), nullptr, out, m, types, 0, 0);
    return out;
}

// The nearest crossing of two entities to p; false when none counts.
bool nearestCross(CZlEnt* a, CZlEnt* b, const tagDVT2D& p, tagDVT2D* out, double* d) {
    CKVt2Ds pts;
    const int n = _kCalcCrossVts(a, b, pts, 1);
    if (n <= 0) return false;
    const int k = zlsnap::nearestOf(p, pts.GetData(), n, d);
    if (k < 0) return false;
    *out = pts[k];
    return true;
}

// Candidates of the given types that can be hit at the cursor: with the region switch on
// only those whose extent meets the search box (a hit lies within the tolerance, so inside
// the box), else the whole group.
CKIntAr hitCandidates(CZlEntGrp* g, const int* types, int m) {
    if (!_CKMVar::sm_bPmodeRegSw) return typeList(g, types, m);
    CKIntAr out;
    const CKIntAr& near = zlsnap::boxCandidates(g);
    if (near.ckGetCn() > 0) g->ckTypeClip(zlReadEnts(*g), near.ckGetCn(), &near, out, m, types, 0, 0);
    return out;
}

bool overlapReg(CZlEnt* e, CZlEntGrp* g, CKDReg2D& r) {
    r.kPreReg();
    return e->coGetReg2D(&r, g) != 0;
}

// A lower bound of the squared distance from p to any point of r, short of the distance by
// far more than the rounding of the coordinates; 0 when it cannot be told (a NaN).
double lowDist2(const tagDVT2D& p, const CKDReg2D& r) {
    const double dx = std::max({r.vmin.x - p.x, p.x - r.vmax.x, 0.0});
    const double dy = std::max({r.vmin.y - p.y, p.y - r.vmax.y, 0.0});
    if (!(dx > 0.0 || dy > 0.0)) return 0.0;
    const double scale = std::fabs(p.x) + std::fabs(p.y) + std::fabs(r.vmin.x) + std::fabs(r.vmin.y) +
                         std::fabs(r.vmax.x) + std::fabs(r.vmax.y);
    const double d = std::sqrt(dx * dx + dy * dy) - 1e-9 * scale;
    return d > 0.0 ? d * d : 0.0;
}

// Lines, circles and arcs: their hit distance is the distance to the curve, which lies in
// the extent, and their feature and middle points lie in the extent (an arc's centre beside
// it). For them the extent bounds what the searches compute; for other kinds nothing does.
bool boundedKind(int type) { return type == kLineSnapSearch || type == kCirc || type == kArc; }

// The lower bound for the curve's hit distance (points false) or its feature and middle points;
// -1 for the other kinds.
double curveLow(CZlEnt* e, CZlEntGrp* g, const tagDVT2D& p, bool points) {
    if (zlsnap::g_plainSearch) return -1.0;
    const int type = e->ckType();
    if (!boundedKind(type)) return -1.0;
    CKDReg2D r;
    if (!overlapReg(e, g, r)) return -1.0;
    if (points && type == kArc) r.kExpand(static_cast<CZlArc*>(e)->vt[0]);
    return lowDist2(p, r);
}

// Whether the near list of the given capacity refuses any distance from low up.
bool refusesFrom(const _CKIdAr* ar, double low) {
    return ar && ar->m_nCap >= 1 && ar->GetSize() >= ar->m_nCap && low >= ar->GetAt(ar->GetSize() - 1).m_d;
}

const tagZlLINE* lineOfSnapSearch(CZlEnt* e) {
    return static_cast<const tagZlLINE*>(static_cast<CZlLine*>(e));
}

// A box holding every crossing the bounded crossing search (_kCalcCrossVts with range 1) can
// give on a line, circle or arc: a line's extent widened by the reach of its parameter test
// (1e-6 of its length), a circle's or arc's whole circle, with room for the bands and the
// rounding. False for other kinds and for coordinates that are not finite.
bool crossReach(CZlEnt* e, CKDReg2D& out) {
    tagDVT2D lo, hi;
    double size = 0.0;
    switch (e->ckType()) {
    case kLineSnapSearch: {
        const tagZlLINE* l = lineOfSnapSearch(e);
        lo = {std::min(l->vt[0].x, l->vt[1].x), std::min(l->vt[0].y, l->vt[1].y)};
        hi = {std::max(l->vt[0].x, l->vt[1].x), std::max(l->vt[0].y, l->vt[1].y)};
        size = std::hypot(l->vt[1].x - l->vt[0].x, l->vt[1].y - l->vt[0].y);
        break;
    }
    case kCirc: {
        const tagZlCIRC* c = static_cast<const tagZlCIRC*>(static_cast<CZlCirc*>(e));
        size = std::fabs(c->r);
        lo = {c->vc.x - size, c->vc.y - size};
        hi = {c->vc.x + size, c->vc.y + size};
        break;
    }
    case kArc: {
        const tagZlARC* a = static_cast<const tagZlARC*>(static_cast<CZlArc*>(e));
        size = std::max({std::fabs(a->r), std::hypot(a->vt[1].x - a->vt[0].x, a->vt[1].y - a->vt[0].y),
                         std::hypot(a->vt[2].x - a->vt[0].x, a->vt[2].y - a->vt[0].y)});
        lo = {a->vt[0].x - size, a->vt[0].y - size};
        hi = {a->vt[0].x + size, a->vt[0].y + size};
        break;
    }
    default: return false;
    }
    const double mag = std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(hi.x), std::fabs(hi.y)});
    const double m = 1e-4 * size + 1e-8 * mag + 1e-12;
    out = CKDReg2D(lo.x - m, lo.y - m, hi.x + m, hi.y + m);
    return std::isfinite(out.vmin.x) && std::isfinite(out.vmin.y) && std::isfinite(out.vmax.x) &&
           std::isfinite(out.vmax.y);
}

// A lower bound of the squared distance from p to a line's segment, to a circle's or arc's ring
// (an arc's between the least and greatest of its radius and its ends' distances from the
// centre) and, with centre set, to their centre and to a point's position; short of the
// distance by far more than the rounding. A line's, circle's or arc's hit distance and their
// feature points (with centre) lie no nearer. -1 for other kinds and coordinates that are not
// finite.
double nearLow2(CZlEnt* e, const tagDVT2D& p, bool centre) {
    constexpr int kPointSnapSearch = 2;
    // A segment (its ends) or a ring (its centre and least and greatest radii).
    tagDVT2D a{0.0, 0.0}, b{0.0, 0.0};
    bool ring = true;
    switch (e->ckType()) {
    case kLineSnapSearch: {
        const tagZlLINE* l = lineOfSnapSearch(e);
        a = l->vt[0];
        b = l->vt[1];
        ring = false;
        break;
    }
    case kCirc: {
        const tagZlCIRC* c = static_cast<const tagZlCIRC*>(static_cast<CZlCirc*>(e));
        a = c->vc;
        b = {c->r, c->r};
        break;
    }
    case kArc: {
        const tagZlARC* arc = static_cast<const tagZlARC*>(static_cast<CZlArc*>(e));
        const tagDVT2D o = arc->vt[0];
        const double x1 = arc->vt[1].x - o.x, y1 = arc->vt[1].y - o.y, x2 = arc->vt[2].x - o.x, y2 = arc->vt[2].y - o.y;
        const double r1 = std::sqrt(x1 * x1 + y1 * y1), r2 = std::sqrt(x2 * x2 + y2 * y2);
        const double lo = r1 < r2 ? r1 : r2, hi = r1 < r2 ? r2 : r1;
        a = o;
        b = {arc->r < lo ? arc->r : lo, arc->r > hi ? arc->r : hi};
        break;
    }
    case kPointSnapSearch:
        if (!centre) return -1.0;
        a = static_cast<CZlPoint*>(e)->vt;
        break;
    default: return -1.0;
    }
    const double d = zlsel::curveDistance(a, b, ring, p, centre);
    // big: a sum of the coordinates' sizes, never below the greatest of them.
    const double big = std::fabs(p.x) + std::fabs(p.y) + std::fabs(a.x) + std::fabs(a.y) + std::fabs(b.x) + std::fabs(b.y);
    if (!std::isfinite(d) || !std::isfinite(big)) return -1.0;
    const double l = d * (1.0 - 1e-9) - 1e-12 * (1.0 + big);
    return l > 0.0 ? l * l * (1.0 - 1e-9) : 0.0;
}

// The square of the k-th bound known: a distance short of the true one by more than rounding
// gives a square short by more than the squaring's; -1 for none.
inline double knownBound2(const zlsnap::BoxLows& known, int k, bool centre) {
    const double l = centre ? known.low[k].centre : known.low[k].curve;
    return l < 0.0 ? -1.0 : l * l * (1.0 - 1e-9);
}

// nearLow2 of the entity at position i, from the bound known of that position when there is one;
// next is the first entry of known not yet passed.
inline double boundOf(const zlsnap::BoxLows* known, int& next, int i, CZlEnt* e, const tagDVT2D& p, bool centre) {
    if (known && i >= 0) {
        const int n = known->n;
        const int* const at = known->at;
        int k = next;
        while (k < n && at[k] < i) ++k;
        next = k;
        if (k < n && at[k] == i) return knownBound2(*known, k, centre);
    }
    return nearLow2(e, p, centre);
}

// The candidates of a nearest-first search in the plain visit order, and their order by
// bound: in buckets of bounds (every bound of a bucket below every bound of a later one), each
// in the visit order.
struct NearOrder {
    static constexpr int kBuckets = 64;
    struct Cand {
        double low;
        int seq;
        int i;
        CZlEnt* e;
    };
    std::vector<Cand> cands;
    std::vector<int> placed;     // places in cands, bucket by bucket
    std::vector<uint8_t> bucketOf; // the bucket of each of cands
    int start[kBuckets + 1] = {}; // first of each bucket in placed
    double least[kBuckets] = {}; // the least bound of each bucket
    int used = 0;                // buckets in use

    // The candidates the visit gives whose bound (nearLow2) is not above lim, an unknown bound
    // counting as 0. The bounds known (when given, for the same p) stand for those of their
    // positions.
    void make(CZlEnt** ents, int n, const int* list, CZlEnt* tmp, const tagDVT2D& p, bool centre, double lim,
              const zlsnap::BoxLows* known) {
        cands.clear();
        cands.reserve(size_t(std::max(0, n)) + 1);
        placed.clear();
        int seq = 0;
        double most = 0.0;
        int unpassed = 0; // the first entry of known not passed (both lists ascend)
        // The order visit gives (the temporary entity first, as k = -1), in one loop. A list that
        // is the one known has its bounds in step.
        const int listed = ents ? n : 0;
        const bool inStep = known && list && list == known->at && listed <= known->n;
        for (int k = tmp ? -1 : 0; k < listed; ++k) {
            const int i = k < 0 ? -1 : list ? list[k] : k;
            CZlEnt* const e = k < 0 ? tmp : ents[i];
            if (!e) continue;
            const int s = seq++;
            const double b =
                inStep && k >= 0 ? knownBound2(*known, k, centre) : boundOf(known, unpassed, i, e, p, centre);
            const double l = std::max(0.0, b);
            if (!(l <= lim)) continue;
            most = std::max(most, l);
            cands.push_back({l, s, i, e});
        }
        // A few share one bucket.
        used = cands.size() <= 16 ? 1 : kBuckets;
        double scale = most > 0.0 ? used / most : 0.0;
        if (!std::isfinite(scale)) scale = 0.0;
        const int last = used - 1;
        const auto bucket = [scale, last](double l) { return std::min(last, int(l * scale)); };
        int count[kBuckets];
        std::fill(count, count + used, 0);
        std::fill(least, least + used, std::numeric_limits<double>::infinity());
        bucketOf.resize(cands.size());
        for (size_t k = 0; k < cands.size(); ++k) {
            const double l = cands[k].low;
            const int b = bucket(l);
            bucketOf[k] = uint8_t(b);
            ++count[b];
            least[b] = std::min(least[b], l);
        }
        start[0] = 0;
        for (int b = 0; b < used; ++b) start[b + 1] = start[b] + count[b];
        int next[kBuckets];
        std::copy(start, start + used, next);
        placed.resize(cands.size());
        for (size_t k = 0; k < cands.size(); ++k) placed[size_t(next[bucketOf[k]]++)] = int(k);
    }
    // Offers take(c) the candidates nearer buckets first, passing over a candidate whose bound
    // far(bound) refuses and stopping at a bucket whose least bound it refuses (far may only
    // refuse more as the walk goes on), or when take says false.
    template <class Far, class Take>
    void walk(Far far, Take take) const {
        for (int b = 0; b < used; ++b) {
            if (start[b] == start[b + 1]) continue;
            if (far(least[b])) return;
            for (int j = start[b]; j < start[b + 1]; ++j) {
                const Cand& c = cands[size_t(placed[size_t(j)])];
                if (far(c.low)) continue;
                if (!take(c)) return;
            }
        }
    }
};

// The room of a nearest-first search (0 the hits', 1 the points'), kept between calls; a
// search started while its kind's room is in use takes a room of its own.
class NearOrderRoom {
public:
    explicit NearOrderRoom(int which) {
        thread_local NearOrder room[2];
        thread_local bool busy[2] = {false, false};
        if (busy[which]) {
            m_own = std::make_unique<NearOrder>();
            m_order = m_own.get();
        } else {
            busy[which] = true;
            m_busy = &busy[which];
            m_order = &room[which];
        }
    }
    ~NearOrderRoom() {
        if (m_busy) *m_busy = false;
    }
    NearOrderRoom(const NearOrderRoom&) = delete;
    NearOrderRoom& operator=(const NearOrderRoom&) = delete;
    NearOrder& get() { return *m_order; }

private:
    std::unique_ptr<NearOrder> m_own;
    bool* m_busy = nullptr;
    NearOrder* m_order = nullptr;
};

// Keeps the strictly nearest of the entities offered (the first on equal distances).
struct NearestSnapSearch {
    CZlEnt* e = nullptr;
    int i = -2;
    double d = 0.0;
    void offer(CZlEnt* ent, int index, double dist) {
        if (e && !(dist < d)) return;
        e = ent;
        i = index;
        d = dist;
    }
    int put(CZlEnt** outEnt, int* outIndex) const {
        if (!e) return 0;
        if (outEnt) *outEnt = e;
        if (outIndex) *outIndex = i;
        return 1;
    }
};

} // namespace

int CZlEntGrp::_coIsEnSnapEnt(CZlEnt* ent, int useSel) {
    if (!ent) return 0;
    if (isCLine(ent) && !coIsVisGrpCLine()) return 0;
    if (m_pBase) {
        if (m_pBase->m_bFilterPropOn && (!ent->m_pProp || !ckIsEnableSelcProp(ent->m_pProp.get()))) return 0;
        if (useSel && m_pBase->m_bFilterSelOn && !ckIsEnableSelcEnt(ent)) return 0;
    }
    return ckExIsEnableDispEnt(ent, -1) ? 1 : 0;
}

namespace {

// The hits of _ckGetAllNearObjs taken nearest bound first: the near list keeps the hits least
// by distance and then by the visit order, the nearest is the first of them, as the visit in
// order gives; the search stops once no bound left can enter the full list. False (nothing
// set) when a distance is not a number, for which only the visit in order tells.
bool nearestFirstHits(CZlEntGrp* g, const tagDVT2D* p, CZlEnt** ents, int n, const int* list, _CKIdAr* nearAr,
                      CZlEnt** outEnt, int* outIndex, CZlEnt* tmp, int* result) {
    struct Hit {
        double d;
        int seq, i;
        CZlEnt* e;
        bool before(const Hit& o) const { return d < o.d || (d == o.d && seq < o.seq); }
    };
    const Elig el(g);
    const double t2 = _kGetSelectTolrp2();
    NearOrderRoom room(0);
    NearOrder& order = room.get();
    // (bounds known by position hold for the group's own array only)
    zlsnap::BoxLows lows;
    const bool known = ents == zlReadEnts(*g) && zlsnap::boxLows(g, *p, lows);
    order.make(ents, n, list, tmp, *p, false, t2, known ? &lows : nullptr);
    const size_t cap = !nearAr ? 1 : nearAr->m_nCap >= 1 ? size_t(nearAr->m_nCap) : order.cands.size() + 1;
    std::vector<Hit> top;
    top.reserve(std::min(cap, order.cands.size()));
    bool unordered = false;
    order.walk([&](double low) { return top.size() >= cap && low > top.back().d; },
               [&](const NearOrder::Cand& c) {
                   if (!el.full(c.e, c.i == -1)) return true;
                   int part = 0;
                   double d = 0.0;
                   if (!c.e->ckSelect(p, &part, &d)) return true;
                   if (std::isnan(d)) {
                       unordered = true;
                       return false;
                   }
                   const Hit h{d, c.seq, c.i, c.e};
                   if (top.size() >= cap) {
                       if (!h.before(top.back())) return true;
                       top.pop_back();
                   }
                   top.insert(std::upper_bound(top.begin(), top.end(), h,
                                               [](const Hit& x, const Hit& y) { return x.before(y); }),
                              h);
                   return true;
               });
    if (unordered) return false;
    // The list is empty and takes them all: each goes after the ones before (coInc's place).
    if (nearAr)
        for (const Hit& h : top) nearAr->Add(_CKId{h.i, h.d});
    *result = 0;
    if (top.empty()) return true;
    if (outEnt) *outEnt = top.front().e;
    if (outIndex) *outIndex = top.front().i;
    *result = 1;
    return true;
}

} // namespace

int CZlEntGrp::_ckGetAllNearObjs(const tagDVT2D* p, CZlEnt** ents, int n, const int* list, _CKIdAr* nearAr,
                                 CZlEnt** outEnt, int* outIndex, CZlEnt* tmp) {
    int found = 0;
    if (!zlsnap::g_plainSearch && (!nearAr || nearAr->GetSize() == 0) &&
        nearestFirstHits(this, p, ents, n, list, nearAr, outEnt, outIndex, tmp, &found))
        return found;
    const Elig el(this);
    const double t2 = _kGetSelectTolrp2();
    NearestSnapSearch best;
    visit(ents, n, list, tmp, [&](CZlEnt* e, int i) {
        // A curve out of reach, or one that could neither be the nearest nor enter a full
        // list, is passed over before the costlier checks.
        const double low = curveLow(e, this, *p, false);
        if (low > t2 || (low >= 0.0 && best.e && low >= best.d && (!nearAr || refusesFrom(nearAr, low)))) return;
        if (!el.full(e, i == -1)) return;
        int part = 0;
        double d = 0.0;
        if (!e->ckSelect(p, &part, &d)) return;
        if (nearAr) nearAr->coInc(i, d);
        best.offer(e, i, d);
    });
    return best.put(outEnt, outIndex);
}

int CZlEntGrp::_ckGetAllNearObjsForSnapCrsView(const tagDVT2D* p, CZlEnt** ents, int n, const int* list,
                                               CZlEnt* tmp, _CKIdAr& nearAr, int all, int useLimit,
                                               double limit) {
    const Elig el(this);
    const CKDReg2D& box = _COSnapTolrStack::sm_regBox;
    const double t2 = _kGetSelectTolrp2();
    visit(ents, n, list, tmp, [&](CZlEnt* e, int i) {
        CKDReg2D r;
        if (!overlapReg(e, this, r)) return;
        if (!(all ? r.kIsOverlapEx(box) : r.kIsOverlap(box))) return;
        // A curve out of reach, beyond the limit or refused by the full list is passed over.
        if (!zlsnap::g_plainSearch && boundedKind(e->ckType())) {
            const double low = lowDist2(*p, r);
            if (low > t2 || (useLimit && low > limit) || refusesFrom(&nearAr, low)) return;
        }
        if (!el.full(e, i == -1)) return;
        int part = 0;
        double d = 0.0;
        if (!e->ckSelect(p, &part, &d)) return;
        if (useLimit && d > limit) return;
        nearAr.coInc(i, d);
    });
    return nearAr.GetSize() > 0 ? 1 : 0;
}

int CZlEntGrp::_ckGetAllNearPrjLines(const tagDVT2D* p, CZlEnt** ents, int n, const int* list, _CKIdAr& nearAr,
                                     CZlEnt** outEnt, int* outIndex) {
    const Elig el(this);
    CKDReg2D box = _COSnapTolrStack::sm_regBox;
    if (CKDC* dc = _kGetSelectKDC()) box = dc->m_regClient;
    const double t2 = _COSnapTolrStack::sm_dTolr2;
    NearestSnapSearch best;
    visit(ents, n, list, nullptr, [&](CZlEnt* e, int i) {
        if (e->ckType() != kLineSnapSearch || !el.full(e, false)) return;
        const tagZlLINE* l = lineOfSnapSearch(e);
        if (!box.kIsInSide(l->vt[0], 0.0) && !box.kIsInSide(l->vt[1], 0.0)) return;
        double d = 0.0;
        if (!zlsnap::perpD2(*p, l->vt[0], l->vt[1], &d) || d > t2) return;
        nearAr.coInc(i, d);
        best.offer(e, i, d);
    });
    return best.put(outEnt, outIndex);
}

namespace {

// Feature points of dimensions as the snaps see them while extension points are displayed.
void editDimFeatures(int type, std::vector<tagDVT2D>& v) {
    auto mv = [&](int to, int from) {
        if (from < int(v.size()) && to < int(v.size())) v[size_t(to)] = v[size_t(from)];
    };
    if (type == 12) {
        for (int k = 6; k <= 9; ++k) mv(k, k + 2);
    } else if (type == 13 || type == 19) {
        for (int k = 5; k <= 8; ++k) mv(k, k + 2);
    } else if (type == 14) {
        for (int k = 0; k <= 3; ++k) mv(k, k + 1);
        for (int k = 4; k <= 6; ++k) mv(k, k + 2);
    } else if (type == 20) {
        mv(5, 6);
        mv(6, 8);
    }
}

} // namespace

namespace {

// The nearest feature point of one entity to p: its place among the entity's points (-1 for
// none) and squared distance.
int nearestFeature(CZlEnt* e, const tagDVT2D& p, bool dimEdit, std::vector<tagDVT2D>& pts, double* d) {
    const int cnt = e->ckGetFeatureVts(nullptr);
    if (cnt <= 0) return -1;
    pts.assign(size_t(cnt), tagDVT2D{0.0, 0.0});
    e->ckGetFeatureVts(pts.data());
    if (dimEdit) editDimFeatures(e->ckType(), pts);
    return zlsnap::nearestOf(p, pts.data(), cnt, d);
}

// What the nearest feature point at place k of e is: 10 a ring's centre, else 2.
int featureKind(CZlEnt* e, int k) {
    const int type = e->ckType();
    return (k == 0 && type >= kCirc && type <= kHole) ? 10 : 2;
}

} // namespace

int CZlEntGrp::_ckGetNearestPointExist(CZlEnt** ents, int n, const int* list, const tagDVT2D* p, tagDVT2D* out,
                                       int* outIndex, double* dist, CZlEnt* tmp) {
    const Elig el(this);
    const bool dimEdit = m_pBase && m_pBase->ckGetCZlEnv()->kIsEnvDimnExptDisp();
    std::vector<tagDVT2D> pts;
    if (!zlsnap::g_plainSearch) {
        // Nearest bound first: the nearest point, the first visited of equal ones, as the visit
        // in order gives; a distance that is not a number leaves it to that visit.
        NearOrderRoom room(1);
        NearOrder& order = room.get();
        zlsnap::BoxLows lows;
        const bool known = ents == zlReadEnts(*this) && zlsnap::boxLows(this, *p, lows);
        // The eligibility is told only of the candidates offered (the answer does not depend on
        // the order they come in).
        order.make(ents, n, list, tmp, *p, true, std::numeric_limits<double>::infinity(), known ? &lows : nullptr);
        const NearOrder::Cand* best = nullptr;
        int bestK = -1;
        double bd = 0.0;
        tagDVT2D bp{0.0, 0.0};
        bool plain = false;
        order.walk([&](double low) { return best && low > bd; },
                   [&](const NearOrder::Cand& c) {
                       if (!el.basic(c.e)) return true;
                       double d = 0.0;
                       const int k = nearestFeature(c.e, *p, dimEdit, pts, &d);
                       if (k < 0) return true;
                       if (std::isnan(d)) {
                           plain = true;
                           return false;
                       }
                       if (best && !(d < bd || (d == bd && c.seq < best->seq))) return true;
                       best = &c;
                       bestK = k;
                       bd = d;
                       bp = pts[size_t(k)];
                       return true;
                   });
        if (!plain) {
            if (!best) return 0;
            *out = bp;
            if (outIndex) *outIndex = best->i;
            if (dist) *dist = bd;
            return featureKind(best->e, bestK);
        }
    }
    int kind = 0;
    double bd = 0.0;
    visit(ents, n, list, tmp, [&](CZlEnt* e, int i) {
        if (!el.basic(e)) return;
        // A curve whose points all lie farther than the nearest so far cannot replace it.
        if (kind && curveLow(e, this, *p, true) >= bd) return;
        double d = 0.0;
        const int k = nearestFeature(e, *p, dimEdit, pts, &d);
        if (k < 0 || (kind && !(d < bd))) return;
        bd = d;
        *out = pts[size_t(k)];
        if (outIndex) *outIndex = i;
        kind = featureKind(e, k);
    });
    if (kind && dist) *dist = bd;
    return kind;
}

namespace {

// The nearest crossing among the candidates' pairs, each pair taken in the list's order.
int nearestCrossAllPairs(CZlEntGrp* g, const tagDVT2D* p, CZlEnt** ents, const _CKIdAr& nearAr, tagDVT2D* out,
                         int* i0, int* i1, double* dist, CZlEnt* tmp) {
    const Elig el(g);
    std::vector<int> idx;
    if (tmp) idx.push_back(-1);
    for (int k = 0; k < nearAr.GetSize(); ++k)
        if (nearAr[k].m_iEnt != -1 || !tmp) idx.push_back(nearAr[k].m_iEnt);
    // Where each candidate's crossings can lie: a pair whose boxes miss each other has none,
    // and one whose common box lies no nearer than the nearest crossing so far cannot win.
    std::vector<CKDReg2D> reach(idx.size());
    std::vector<char> bounded(idx.size(), 0);
    if (!zlsnap::g_plainSearch)
        for (size_t k = 0; k < idx.size(); ++k)
            if (CZlEnt* e = entOf(g, ents, idx[k], tmp)) bounded[k] = crossReach(e, reach[k]);
    bool found = false;
    double bd = 0.0;
    for (size_t a = 0; a < idx.size(); ++a) {
        CZlEnt* ea = entOf(g, ents, idx[a], tmp);
        if (!ea || isBlanked(ea) || !el.basic(ea)) continue;
        for (size_t b = a + 1; b < idx.size(); ++b) {
            CZlEnt* eb = entOf(g, ents, idx[b], tmp);
            if (!eb || eb == ea || (isCLine(eb) && !el.clVis)) continue;
            if (bounded[a] && bounded[b]) {
                const CKDReg2D& ra = reach[a];
                const CKDReg2D& rb = reach[b];
                const CKDReg2D both(std::max(ra.vmin.x, rb.vmin.x), std::max(ra.vmin.y, rb.vmin.y),
                                    std::min(ra.vmax.x, rb.vmax.x), std::min(ra.vmax.y, rb.vmax.y));
                if (both.vmin.x > both.vmax.x || both.vmin.y > both.vmax.y) continue;
                if (found && lowDist2(*p, both) >= bd) continue;
            }
            tagDVT2D c;
            double d = 0.0;
            if (!nearestCross(ea, eb, *p, &c, &d) || (found && !(d < bd))) continue;
            found = true;
            bd = d;
            *out = c;
            *i0 = idx[a];
            *i1 = idx[b];
        }
    }
    if (found && dist) *dist = bd;
    return found ? 1 : 0;
}

} // namespace

namespace {

// A lower bound of the squared distance from p to any crossing the bounded crossing search
// can give on a line, circle or arc: the distance to the segment, or to the ring between the
// least and greatest of an arc's radius and its ends' distances from the centre, short by more
// than the search's bands and the rounding; -1 for other kinds and for coordinates that are
// not finite.
double crossLow(CZlEnt* e, const tagDVT2D& p) {
    double dist = 0.0, size = 0.0, mag = geomband::magnitude(p);
    switch (e->ckType()) {
    case kLineSnapSearch: {
        const tagZlLINE* l = lineOfSnapSearch(e);
        const tagDVT2D a = l->vt[0], b = l->vt[1];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        dist = std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
        size = std::sqrt(len2);
        mag = std::max({mag, geomband::magnitude(a), geomband::magnitude(b)});
        break;
    }
    case kCirc: {
        const tagZlCIRC* c = static_cast<const tagZlCIRC*>(static_cast<CZlCirc*>(e));
        size = std::fabs(c->r);
        dist = std::fabs(std::hypot(p.x - c->vc.x, p.y - c->vc.y) - size);
        mag = std::max(mag, geomband::magnitude(c->vc) + size);
        break;
    }
    case kArc: {
        const tagZlARC* a = static_cast<const tagZlARC*>(static_cast<CZlArc*>(e));
        const double r0 = std::fabs(a->r), r1 = std::hypot(a->vt[1].x - a->vt[0].x, a->vt[1].y - a->vt[0].y),
                     r2 = std::hypot(a->vt[2].x - a->vt[0].x, a->vt[2].y - a->vt[0].y);
        const double lo = std::min({r0, r1, r2});
        size = std::max({r0, r1, r2});
        const double pc = std::hypot(p.x - a->vt[0].x, p.y - a->vt[0].y);
        dist = std::max({lo - pc, pc - size, 0.0});
        mag = std::max(mag, geomband::magnitude(a->vt[0]) + size);
        break;
    }
    default:
        return -1.0;
    }
    if (!std::isfinite(dist) || !std::isfinite(size) || !std::isfinite(mag)) return -1.0;
    const double d = dist - (1e-4 * size + 1e-8 * mag + 1e-7);
    return d > 0.0 ? d * d * (1.0 - 1e-9) : 0.0;
}

} // namespace

int CZlEntGrp::_ckGetNearestPointCross(const tagDVT2D* p, CZlEnt** ents, const _CKIdAr& nearAr, tagDVT2D* out,
                                       int* i0, int* i1, double* dist, CZlEnt* tmp) {
    if (zlsnap::g_plainSearch || !std::isfinite(p->x) || !std::isfinite(p->y))
        return nearestCrossAllPairs(this, p, ents, nearAr, out, i0, i1, dist, tmp);
    const Elig el(this);
    std::vector<int> idx;
    if (tmp) idx.push_back(-1);
    for (int k = 0; k < nearAr.GetSize(); ++k)
        if (nearAr[k].m_iEnt != -1 || !tmp) idx.push_back(nearAr[k].m_iEnt);
    const size_t n = idx.size();
    // The pairs are tried nearest bound first; the answer is the least distance and, of equal
    // ones, the first pair in the list's order, as taking the pairs in order gives.
    std::vector<CZlEnt*> ent(n);
    std::vector<CKDReg2D> reach(n);
    std::vector<char> bounded(n, 0), first(n, 0), second(n, 0);
    std::vector<double> low(n, -1.0);
    for (size_t k = 0; k < n; ++k) {
        CZlEnt* e = ent[k] = entOf(this, ents, idx[k], tmp);
        if (!e) continue;
        first[k] = !isBlanked(e) && el.basic(e);
        second[k] = !(isCLine(e) && !el.clVis);
        if (crossReach(e, reach[k])) {
            low[k] = crossLow(e, *p);
            bounded[k] = low[k] >= 0.0;
        }
    }
    bool found = false;
    double bd = 0.0;
    size_t ba = 0, bb = 0;
    bool unordered = false; // a distance that is not a number: the plain order decides
    const auto tryPair = [&](size_t a, size_t b, double bound) {
        if (a > b) std::swap(a, b);
        if (!first[a] || !second[b] || ent[a] == ent[b]) return;
        const auto later = [&] { return a > ba || (a == ba && b > bb); };
        if (found && (bound > bd || (bound == bd && later()))) return;
        if (bounded[a] && bounded[b]) {
            const CKDReg2D& ra = reach[a];
            const CKDReg2D& rb = reach[b];
            const CKDReg2D both(std::max(ra.vmin.x, rb.vmin.x), std::max(ra.vmin.y, rb.vmin.y),
                                std::min(ra.vmax.x, rb.vmax.x), std::min(ra.vmax.y, rb.vmax.y));
            if (both.vmin.x > both.vmax.x || both.vmin.y > both.vmax.y) return;
            const double lb = lowDist2(*p, both);
            if (found && (lb > bd || (lb == bd && later()))) return;
        }
        tagDVT2D c;
        double d = 0.0;
        if (!nearestCross(ent[a], ent[b], *p, &c, &d)) return;
        if (std::isnan(d)) unordered = true;
        if (found && !(d < bd || (d == bd && !later()))) return;
        found = true;
        bd = d;
        ba = a;
        bb = b;
        *out = c;
    };
    // Pairs with a curve whose crossings nothing bounds, then the others by their bound.
    if (std::find(bounded.begin(), bounded.end(), char(0)) != bounded.end())
        for (size_t a = 0; a < n; ++a)
            for (size_t b = a + 1; b < n; ++b)
                if (ent[a] && ent[b] && (!bounded[a] || !bounded[b])) tryPair(a, b, 0.0);
    std::vector<size_t> order;
    for (size_t k = 0; k < n; ++k)
        if (ent[k] && bounded[k]) order.push_back(k);
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return low[x] < low[y]; });
    for (size_t j = 1; j < order.size() && !unordered; ++j) {
        const double bound = low[order[j]];
        if (found && bound > bd) break;
        for (size_t i = 0; i < j && !unordered; ++i)
            tryPair(order[i], order[j], bound);
    }
    if (unordered) return nearestCrossAllPairs(this, p, ents, nearAr, out, i0, i1, dist, tmp);
    if (!found) return 0;
    *i0 = idx[ba];
    *i1 = idx[bb];
    if (dist) *dist = bd;
    return 1;
}

int CZlEntGrp::_ckSnapPointCrossView(const tagDVT2D* p, CZlEnt** ents, int n, const int* list, tagDVT2D* out,
                                     int* i0, int* i1, double* dist, CZlEnt* tmp, int all, int useLimit,
                                     double limit) {
    _CKIdAr nearAr;
    {
        zlsnap::SelFilterOff off(m_pBase);
        _ckGetAllNearObjsForSnapCrsView(p, ents, n, list, tmp, nearAr, all, useLimit, limit);
    }
    return _ckSnapPointCrossViewSub(p, ents, nearAr, out, i0, i1, dist, tmp, useLimit, limit);
}

int CZlEntGrp::_ckSnapPointCrossViewSub(const tagDVT2D* p, CZlEnt** ents, const _CKIdAr& nearAr, tagDVT2D* out,
                                        int* i0, int* i1, double* dist, CZlEnt* tmp, int useLimit,
                                        double limit) {
    const int m = nearAr.GetSize();
    if (m == 0) return 0;
    double bound = zlsnap::farCornerD2(*p);
    if (useLimit && limit < bound) bound = limit;
    bool found = false;
    for (int a = 0; a < m; ++a) {
        if (found && nearAr[a].m_d > bound) break;
        CZlEnt* ea = entOf(this, ents, nearAr[a].m_iEnt, tmp);
        if (!ea || isBlanked(ea)) continue;
        CKDReg2D ra;
        if (!overlapReg(ea, this, ra)) continue;
        ra.kExpand(1e-6);
        for (int b = a + 1; b < m; ++b) {
            if (found && nearAr[b].m_d > bound) break;
            CZlEnt* eb = entOf(this, ents, nearAr[b].m_iEnt, tmp);
            if (!eb || eb == ea) continue;
            CKDReg2D rb;
            if (!overlapReg(eb, this, rb) || !ra.kIsOverlap(rb)) continue;
            tagDVT2D c;
            double d = 0.0;
            if (!nearestCross(ea, eb, *p, &c, &d) || !(d < bound)) continue;
            found = true;
            bound = d;
            *out = c;
            *i0 = nearAr[a].m_iEnt;
            *i1 = nearAr[b].m_iEnt;
        }
    }
    if (found && dist) *dist = bound;
    return found ? 1 : 0;
}

int CZlEntGrp::czGetNearestSelfCrossPoint(const tagDVT2D* p, CZlEnt** ents, int n, const int* list,
                                          tagDVT2D* out, int* outIndex, double* dist, CZlEnt* tmp) {
    const Elig el(this);
    bool found = false;
    double bd = 0.0;
    visit(ents, n, list, tmp, [&](CZlEnt* e, int i) {
        if (!el.basic(e)) return;
        tagDVT2D c;
        double d = 0.0;
        if (!e->czGetNearestSelfCrsPnt(p, c, &d) || (found && !(d < bd))) return;
        found = true;
        bd = d;
        *out = c;
        if (outIndex) *outIndex = i;
    });
    if (found && dist) *dist = bd;
    return found ? 1 : 0;
}

int CZlEntGrp::czGetNearestSelfCrossPoint(const tagDVT2D* p, CZlEnt** ents, const _CKIdAr& nearAr,
                                          tagDVT2D* out, int* outIndex, double* dist, CZlEnt* tmp) {
    std::vector<int> list;
    for (int k = 0; k < nearAr.GetSize(); ++k)
        if (nearAr[k].m_iEnt >= 0) list.push_back(nearAr[k].m_iEnt);
    return czGetNearestSelfCrossPoint(p, ents, int(list.size()), list.data(), out, outIndex, dist, tmp);
}

int CZlEntGrp::_ckGetNearestPointMiddle(const tagDVT2D* p, CZlEnt** ents, const _CKIdAr& nearAr,
                                        CZlEnt** outEnt, int* outIndex, tagDVT2D* out, double* dist,
                                        CZlEnt* tmp) {
    const Elig el(this);
    std::vector<int> list;
    for (int k = 0; k < nearAr.GetSize(); ++k)
        if (nearAr[k].m_iEnt >= 0) list.push_back(nearAr[k].m_iEnt);
    bool found = false;
    double bd = 0.0;
    visit(ents, int(list.size()), list.data(), tmp, [&](CZlEnt* e, int i) {
        if (!el.basic(e)) return;
        tagDVT2D mids[8];
        const int cnt = std::min(8, e->ckGetMiddleVts(mids));
        double d = 0.0;
        const int k = zlsnap::nearestOf(*p, mids, cnt, &d);
        if (k < 0 || (found && !(d < bd))) return;
        found = true;
        bd = d;
        *out = mids[k];
        if (outEnt) *outEnt = e;
        if (outIndex) *outIndex = i;
    });
    if (found && dist) *dist = bd;
    return found ? 1 : 0;
}

int CZlEntGrp::_ckGetNearestPointCrossLnEx(const tagDVT2D* p, CZlEnt** ents, const _CKIdAr& nearAr,
                                           tagDVT2D* out, int* i0, int* i1, double* dist) {
    const Elig el(this);
    bool found = false;
    double bd = 0.0;
    const int m = nearAr.GetSize();
    for (int a = 0; a < m; ++a) {
        CZlEnt* ea = ckGetEntAt(nearAr[a].m_iEnt);
        if (!ea || !el.basic(ea)) continue;
        for (int b = a + 1; b < m; ++b) {
            CZlEnt* eb = ckGetEntAt(nearAr[b].m_iEnt);
            if (!eb || !el.basic(eb)) continue;
            tagZlLINE la = *lineOfSnapSearch(ea), lb = *lineOfSnapSearch(eb);
            tagDVT2D c;
            if (_kVecCalcCross2L(&la, &lb, &c, 0) <= 0) continue;
            const double d = dist2(*p, c);
            if (found && !(d < bd)) continue;
            found = true;
            bd = d;
            *out = c;
            *i0 = nearAr[a].m_iEnt;
            *i1 = nearAr[b].m_iEnt;
        }
    }
    if (found && dist) *dist = bd;
    return found ? 1 : 0;
}

int CZlEntGrp::_ckSnapPointCrossEx(const tagDVT2D* p, tagDVT2D* out, int* indexes, double* dist) {
    if (!_CKMVar::sm_bPmodeRegSw) return 0;
    CZlEnt** ents = zlReadEnts(*this);
    CKIntAr cand;
    if (_CKMVar::sm_bNaviLimit) {
        std::vector<int32_t>& t = theTouchAr();
        t.erase(std::remove_if(t.begin(), t.end(), [&](int32_t i) { return !ckGetEntAt(i); }), t.end());
        for (int32_t i : t)
            if (ckGetEntAt(i)->ckType() == kLineSnapSearch) cand.kInc(i);
    } else {
        cand = typeList(this, kLineTypes, 1);
    }
    if (cand.ckGetCn() < 2) return 0;
    _CKIdAr nearAr;
    if (!_ckGetAllNearPrjLines(p, ents, cand.ckGetCn(), cand.ckGetData(), nearAr, nullptr, nullptr) ||
        nearAr.GetSize() < 2)
        return 0;
    tagDVT2D c;
    double d = 0.0;
    int i0 = -2, i1 = -2;
    if (!_ckGetNearestPointCrossLnEx(p, ents, nearAr, &c, &i0, &i1, &d)) return 0;
    if (dist) *dist = d;
    if (d > _COSnapTolrStack::sm_dTolr2) return 0;
    *out = c;
    indexes[0] = i0;
    indexes[1] = i1;
    return 1;
}

namespace {

// The nearest hit entity among the candidates, with the selection filter switch cleared.
bool nearestHit(CZlEntGrp* g, const tagDVT2D* p, const CKIntAr& cand, CZlEnt* tmp, CZlEnt** e, int* idx) {
    zlsnap::SelFilterOff off(g->thisDbBase());
    return g->_ckGetAllNearObjs(p, zlReadEnts(*g), cand.ckGetCn(), cand.ckGetData(), nullptr, e, idx, tmp) != 0;
}

// A foot q on the carrier of an arc or elliptic arc outside its span: the end nearer to p, as
// feet on lines are clamped to their ends.
tagDVT2D clampToSpan(CZlEnt* e, const tagDVT2D& p, const tagDVT2D& q) {
    const tagDVT2D* ends = nullptr;
    if (e->ckType() == kArc) {
        const auto* a = dynamic_cast<const CZlArc*>(e);
        if (!a || a->_ckIsInArc(&q)) return q;
        ends = a->vt + 1;
    } else if (e->ckType() == kEarc) {
        const auto* a = dynamic_cast<const CZlEarc*>(e);
        if (!a || a->_ckIsInSelSpan(&q)) return q;
        ends = a->vt + 1;
    } else {
        return q;
    }
    return dist2(p, ends[0]) <= dist2(p, ends[1]) ? ends[0] : ends[1];
}

} // namespace

int CZlEntGrp::_ckSnapPointOnEnt(const tagDVT2D* p, tagDVT2D* out, int* outIndex, double* dist) {
    const CKIntAr cand = hitCandidates(this, kCurveTypesSnapSearch, int(std::size(kCurveTypesSnapSearch)));
    CZlEnt* e = nullptr;
    int idx = -2;
    if (!nearestHit(this, p, cand, thisEntTmp(), &e, &idx)) return 0;
    tagDVT2D q;
    if (e->ckType() == kLineSnapSearch) {
        const tagZlLINE* l = lineOfSnapSearch(e);
        const double dx = l->vt[1].x - l->vt[0].x, dy = l->vt[1].y - l->vt[0].y;
        const double len2 = dx * dx + dy * dy;
        const double t = len2 > 0.0 ? ((p->x - l->vt[0].x) * dx + (p->y - l->vt[0].y) * dy) / len2 : 0.0;
        q = t <= 0.0 ? l->vt[0] : t >= 1.0 ? l->vt[1] : tagDVT2D{l->vt[0].x + t * dx, l->vt[0].y + t * dy};
    } else if (!e->ckGetNearPrjVt(p, &q)) {
        return 0;
    } else {
        q = clampToSpan(e, *p, q);
    }
    *out = q;
    if (outIndex) *outIndex = idx;
    if (dist) *dist = dist2(*p, q);
    return 1;
}

int CZlEntGrp::_ckSnapPointExist(const tagDVT2D* p, tagDVT2D* out, int* outIndex, double* dist) {
    CKIntAr cand;
    ckRegClip(zlReadEnts(*this), ckGetEntCn(), nullptr, cand, &_COSnapTolrStack::sm_regBox, ckIsFilterDispOn(), 0);
    tagDVT2D q;
    int idx = -2;
    double d = 0.0;
    const int k = _ckGetNearestPointExist(zlReadEnts(*this), cand.ckGetCn(), cand.ckGetData(), p, &q, &idx, &d,
                                          thisEntTmp());
    if (!k) return 0;
    if (dist) *dist = d;
    if (d > _COSnapTolrStack::sm_dTolr2) return 0;
    *out = q;
    if (outIndex) *outIndex = idx;
    return k;
}

int CZlEntGrp::_ckSnapPointMiddle(const tagDVT2D* p, tagDVT2D* out, int* outIndex, double* dist) {
    const CKIntAr cand = hitCandidates(this, kMiddleTypesSnapSearch, int(std::size(kMiddleTypesSnapSearch)));
    _CKIdAr nearAr;
    {
        zlsnap::SelFilterOff off(m_pBase);
        _ckGetAllNearObjs(p, zlReadEnts(*this), cand.ckGetCn(), cand.ckGetData(), &nearAr, nullptr, nullptr,
                          thisEntTmp());
    }
    if (nearAr.GetSize() == 0) return 0;
    return _ckGetNearestPointMiddle(p, zlReadEnts(*this), nearAr, nullptr, outIndex, out, dist, nullptr) ? 1 : 0;
}

int CZlEntGrp::_ckSnapPointCenter(const tagDVT2D* p, tagDVT2D* out, int* outIndex, double* dist) {
    const CKIntAr cand = hitCandidates(this, kCenterTypes, int(std::size(kCenterTypes)));
    CZlEnt* e = nullptr;
    int idx = -2;
    if (!nearestHit(this, p, cand, thisEntTmp(), &e, &idx)) return 0;
    tagDVT2D f[8];
    if (e->ckGetFeatureVts(nullptr) <= 0 || e->ckGetFeatureVts(nullptr) > 8 || e->ckGetFeatureVts(f) <= 0) return 0;
    tagDVT2D q;
    if (dist) *dist = e->ckGetNearPrjVt(p, &q) ? dist2(*p, q) : dist2(*p, f[0]);
    *out = f[0];
    if (outIndex) *outIndex = idx;
    return 1;
}

int CZlEntGrp::_ckSnapPointVcross(const tagDVT2D* p, tagDVT2D* out, int* outIndex, double* dist) {
    const CKIntAr cand = hitCandidates(this, kLineTypes, 1);
    CZlEnt* e = nullptr;
    int idx = -2;
    if (!nearestHit(this, p, cand, nullptr, &e, &idx)) return 0;
    const tagZlLINE* l = lineOfSnapSearch(e);
    const tagDVT2D last = m_pBase ? m_pBase->ckGetCurrentVt() : tagDVT2D{0.0, 0.0};
    const double dx = l->vt[1].x - l->vt[0].x, dy = l->vt[1].y - l->vt[0].y;
    const double len2 = dx * dx + dy * dy;
    if (!(len2 > 0.0)) return 0;
    const double t = ((last.x - l->vt[0].x) * dx + (last.y - l->vt[0].y) * dy) / len2;
    *out = {l->vt[0].x + t * dx, l->vt[0].y + t * dy};
    tagDVT2D q;
    if (dist) *dist = e->ckGetNearPrjVt(p, &q) ? dist2(*p, q) : dist2(*p, *out);
    if (outIndex) *outIndex = idx;
    return 1;
}

int CZlEntGrp::_ckSnapPointCross(const tagDVT2D* p, tagDVT2D* out, int* indexes, CoGrpIdxAr& lists,
                                 double* dist) {
    const CKIntAr cand = hitCandidates(this, kCurveTypesSnapSearch, int(std::size(kCurveTypesSnapSearch)));
    CZlEnt** ents = zlReadEnts(*this);
    CZlEnt* tmp = thisEntTmp();
    const double t2 = _COSnapTolrStack::sm_dTolr2;
    bool haveS = false, haveX = false;
    tagDVT2D s, x;
    int si = -2, x0 = -2, x1 = -2;
    double ds = 0.0, dx = 0.0;
    if (!_CKMVar::sm_bPmodeRegSw) {
        haveS = czGetNearestSelfCrossPoint(p, ents, cand.ckGetCn(), cand.ckGetData(), &s, &si, &ds, tmp) &&
                ds <= zlsnap::farCornerD2(*p);
        haveX = _ckSnapPointCrossView(p, ents, cand.ckGetCn(), cand.ckGetData(), &x, &x0, &x1, &dx, tmp, 0, 0,
                                      0.0) != 0;
    } else {
        _CKIdAr nearAr;
        {
            zlsnap::SelFilterOff off(m_pBase);
            _ckGetAllNearObjs(p, ents, cand.ckGetCn(), cand.ckGetData(), &nearAr, nullptr, nullptr, tmp);
        }
        haveS = czGetNearestSelfCrossPoint(p, ents, nearAr, &s, &si, &ds, nullptr) && ds <= t2;
        if (nearAr.GetSize() > 0 && lists.IsValid()) lists.coInc(this, nearAr);
        if (nearAr.GetSize() >= 2)
            haveX = _ckGetNearestPointCross(p, ents, nearAr, &x, &x0, &x1, &dx, nullptr) && dx <= t2;
    }
    if (haveS && (!haveX || ds < dx)) {
        x = s;
        x0 = x1 = si;
        dx = ds;
        haveX = true;
    }
    if (!haveX) return 0;
    *out = x;
    indexes[0] = x0;
    indexes[1] = x1;
    if (dist) *dist = dx;
    return 1;
}

int CZlEntGrp::coNaviSnapPointGX(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r, CoGrpIdxAr& lists, int kind,
                                 double* dist) {
    const double t2 = _COSnapTolrStack::sm_dTolr2;
    double d = dist ? *dist : t2 + 1e-6;
    if (d > t2) d = t2 + 1e-6;
    const bool clVis = coIsVisGrpCLine() != 0;
    auto entOfList = [&](const CoGrpIdx& l, int k) -> CZlEnt* {
        CZlEnt* e = l.m_pcGrp ? l.m_pcGrp->ckGetNaviEntAt(int(l[k])) : nullptr;
        return (e && (clVis || !isCLine(e))) ? e : nullptr;
    };
    for (int i = 0; i < lists.GetSize(); ++i)
        for (int j = i + 1; j < lists.GetSize(); ++j) {
            const CoGrpIdx& li = lists[i];
            const CoGrpIdx& lj = lists[j];
            for (int a = 0; a < li.GetSize(); ++a) {
                CZlEnt* ea = entOfList(li, a);
                if (!ea) continue;
                for (int b = 0; b < lj.GetSize(); ++b) {
                    CZlEnt* eb = entOfList(lj, b);
                    if (!eb) continue;
                    tagDVT2D c;
                    double dc = 0.0;
                    if (!nearestCross(ea, eb, *p, &c, &dc)) continue;
                    if (!(dc < d || (kind == 4 && dc <= t2))) continue;
                    r.m_pcGrpSnap[0] = li.m_pcGrp;
                    r.m_pcGrpSnap[1] = lj.m_pcGrp;
                    r.m_iSnapEnt[0] = int(li[a]);
                    r.m_iSnapEnt[1] = int(lj[b]);
                    d = dc;
                    *out = c;
                    kind = 6;
                }
            }
        }
    if (kind == 6 && dist) *dist = d;
    return kind;
}
