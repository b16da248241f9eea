#pragma once
// A spatial index of an entity group's members by their extents, for the searches that pass
// over every member whose extent misses a region (area selections, snap candidates).
//
// Only lines, circles, arcs, ovals, elliptic arcs and points are indexed: their extent follows
// from their own geometry, and every way they change moves the geometry stamp on
// (zlgeo::geoStamp, db/core/geo_stamp.h). A point is held by its position, and a query that
// may meet points is widened by the size of their marks at the time (CZlPoint::ckGetMarkReach). Every other member is always a candidate. Before each query the
// index compares the group's entity array with the one it holds (pointer by pointer) and,
// when the stamp has moved, the extents of the members touched since (all of them when the
// stamp's journal cannot tell which were); members that changed
// are kept aside and tested one by one until the next rebuild. The boxes are taken with the
// region-centre switch on, which only ever widens an extent, so they hold either way. An index
// that is missing or out of step is built when two queries in a row find the group unchanged.

#include "db/geom/reg2d.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class CZlEnt;
class CZlEntGrp;

namespace zlsel {

// The distances of p from a segment (ends a, b) or a ring (centre a, radii b.x to b.y): from
// the curve, and from the nearer of a ring and its centre (a segment's: from the segment).
struct CurveDistances {
    double curve, centre;
};
inline CurveDistances curveDistances(const tagDVT2D& a, const tagDVT2D& b, bool ring, const tagDVT2D& p) {
    const double wx = p.x - a.x, wy = p.y - a.y;
    if (ring) {
        const double r = std::sqrt(wx * wx + wy * wy);
        const double d = r < b.x ? b.x - r : (r > b.y ? r - b.y : 0.0);
        return {d, std::min(r, d)};
    }
    // The nearest point of the segment.
    const double ux = b.x - a.x, uy = b.y - a.y;
    const double len2 = ux * ux + uy * uy;
    const double s = len2 > 0.0 ? std::clamp((wx * ux + wy * uy) / len2, 0.0, 1.0) : 0.0;
    const double dx = wx - s * ux, dy = wy - s * uy;
    const double d = std::sqrt(dx * dx + dy * dy);
    return {d, d};
}

// One of them: with centre, the nearer of a ring and its centre.
inline double curveDistance(const tagDVT2D& a, const tagDVT2D& b, bool ring, const tagDVT2D& p, bool centre) {
    const CurveDistances d = curveDistances(a, b, ring, p);
    return centre ? d.centre : d.curve;
}

class EntBoxIndex {
public:
    // The positions, ascending, of the members whose extent may meet box (closed, widened by
    // slack on every side): a superset of those whose current extent does. False when the
    // index does not pay (a small group, a region that meets most members, a box that is not
    // finite); the caller then walks every member. A region meets most members when more
    // than share of them are candidates (a caller that saves more than a walk by skipping the
    // rest may ask for up to all of them).
    // inside (when given) receives the positions among them, ascending, of members other than
    // points whose current extent lies wholly inside box itself (closed).
    // extents (when given) receives beside out each member's extent as it measures with the
    // region-centre switch on, or an empty region (kPreReg) where the index holds no such
    // extent (points, members always offered).
    bool query(CZlEntGrp& grp, const CKDReg2D& box, double slack, std::vector<int>& out, double share = 0.25,
               std::vector<int>* inside = nullptr, std::vector<CKDReg2D>* extents = nullptr);

    // As query for the point p widened by slack, leaving out besides the lines, circles, arcs
    // and points whose curve lies farther than t from p by more than rounding (their hit tests
    // at t fail): the candidates of a pick at p within t. low (when given) receives for each
    // candidate a distance from p that its hit test's distance is never below, or -1 when
    // the index does not know its curve.
    bool queryPick(CZlEntGrp& grp, const tagDVT2D& p, double t, double slack, std::vector<int>& out,
                   std::vector<double>* low = nullptr);

    // As query for box (closed, no slack), leaving out besides the lines, circles, arcs and
    // points of which no point lies within t of p (by more than rounding): neither their curve
    // nor a circle's, arc's or point's centre. A snap at p within t takes nothing else from them
    // (their hits, feature points, middle points and crossings lie on the curve or at the centre).
    // extents as query gives them. low (when given) receives beside out for each candidate
    // distances from p that its curve's (curve) and its curve's or a circle's or arc's centre's
    // (centre) never fall below, short of them by more than rounding; both -1 where the index
    // knows no curve, curve -1 for a point's position (or a ring of no size).
    struct NearLow {
        double curve, centre;
    };
    bool queryNear(CZlEntGrp& grp, const CKDReg2D& box, const tagDVT2D& p, double t, std::vector<int>& out,
                   std::vector<CKDReg2D>* extents = nullptr, std::vector<NearLow>* low = nullptr);

    // The index of a group, made on first use; forget drops it when the group goes.
    static EntBoxIndex& of(CZlEntGrp& grp);
    static void forget(const CZlEntGrp* grp);

    // Test hook: while set every query answers false.
    static bool s_off;
    // Groups smaller than this are walked (a test may lower it).
    static int s_minCount;
    // Queries the index has answered (for tests).
    static long s_served;

private:
    struct Box {
        double x0, y0, x1, y1;
    };
    enum : uint8_t { kTree = 0, kAside = 1, kAlways = 2 };
    // The curve a pick tests: a segment (ends a, b), or a circle, arc or point (centre a,
    // radii from b.x to b.y: an arc's radius and the distances of its ends from the centre,
    // 0 for a point).
    enum : uint8_t { kNoCurve = 0, kSegment = 1, kRing = 2 };
    struct Curve {
        tagDVT2D a, b;
    };
    struct Node {
        Box box;
        int32_t first, count; // children: nodes of the level below, or leaf entries
        bool solid;           // (leaves' parents) no entry's box is of no size
    };

    // The query's walk; keepLeaf(k) and keepAt(i) tell whether a leaf entry k or a position i
    // outside the tree that meets the region is a candidate.
    template <class KeepLeaf, class KeepAt>
    bool walk(CZlEntGrp& grp, const CKDReg2D& box, double slack, std::vector<int>& out, double share,
              std::vector<int>* inside, std::vector<CKDReg2D>* extents, std::vector<NearLow>* low,
              const KeepLeaf& keepLeaf, const KeepAt& keepAt);
    // The found positions (m_marked) by ascending position into out, and beside them their
    // extents and lower bounds (as the query asked).
    void putByPosition(std::vector<int>& out, std::vector<CKDReg2D>* extents, std::vector<NearLow>* low);
    void sync(CZlEntGrp& grp);
    void rebuild(CZlEntGrp& grp);
    // Stops answering until the group stands still for a query (then rebuilds).
    void drop(CZlEntGrp& grp);
    // The box and kind of one member (a box only for the indexed kinds).
    uint8_t measure(CZlEnt* e, CZlEntGrp& grp, Box& b) const;
    // The curve of a measured member into m_curve and m_curveKind at i.
    void takeCurve(size_t i, CZlEnt* e);
    // A distance of p from the curve at i, less what rounding may take off it (at least 0); -1
    // without a curve.
    double curveLow(size_t i, const tagDVT2D& p) const { return curveLow(m_curve[i], m_curveKind[i], p); }
    // With centre, the nearer of the curve and a ring's centre.
    static double curveLow(const Curve& c, uint8_t kind, const tagDVT2D& p, bool centre = false);
    // d, a distance of p from c, less what rounding may take off it (at least 0).
    static double lessRounding(const Curve& c, const tagDVT2D& p, double d);
    // What rounding of a distance of p from c may take off it, far more than it is allowed: it
    // grows with the coordinates.
    static double roundingRoom(const Curve& c, const tagDVT2D& p) {
        const double big = std::max(std::max(std::fabs(p.x), std::fabs(p.y)),
                                    std::max(std::max(std::fabs(c.a.x), std::fabs(c.a.y)),
                                             std::max(std::fabs(c.b.x), std::fabs(c.b.y))));
        return 1e-12 * (1.0 + big);
    }
    // d less room (at least 0).
    static double lessRoom(double d, double room) { return std::max(0.0, d * (1.0 - 1e-9) - room); }
    // The position i leaves the tree (its leaf entry is passed over from now on).
    void leaveTree(size_t i);
    // Asks for the group's slot and the member of leaf entry k ahead of the caller's use.
    void fetchAhead(const CZlEntGrp& grp, size_t k) const;
    // Whether a point of the curve, or a ring's centre, may lie within t of p; with low, its
    // bounds (as queryNear gives them) into m_keptLow when it may.
    bool reaches(const Curve& c, uint8_t kind, const tagDVT2D& p, double t, bool low);
    void setSlot(int i, CZlEnt* e, CZlEntGrp& grp);
    // Measures the member at i again; true when it is no longer indexed.
    bool remeasure(size_t i, CZlEntGrp& grp);
    // The positions that hold obj (a member touched since the last look) into out.
    void positionsOf(const void* obj, std::vector<int32_t>& out) const;
    // The lookup of positions by member, sorted, and the positions set since it was sorted.
    void sortMembers();

    std::vector<CZlEnt*> m_ents;   // the group's array as last seen
    std::vector<Box> m_box;        // current box per position (indexed kinds)
    std::vector<uint8_t> m_kind;   // per position
    std::vector<Curve> m_curve;    // per position, as m_curveKind says
    std::vector<uint8_t> m_curveKind;
    std::vector<int32_t> m_aside;  // positions kept aside (changed since the build)
    std::vector<int32_t> m_always; // positions always offered
    std::vector<int32_t> m_order;  // leaf entries: positions in packing order
    std::vector<Box> m_leafBox;    // box of each leaf entry as built
    std::vector<Curve> m_leafCurve; // the curve of each leaf entry (its position's, kept along)
    std::vector<uint8_t> m_leafCurveKind;
    std::vector<int32_t> m_leafOf; // per position: its leaf entry, -1 for none
    std::vector<uint8_t> m_leafLive; // per leaf entry: its position is still in the tree
    std::vector<CZlEnt*> m_leafEnt;  // per leaf entry: the member as built
    std::vector<Node> m_nodes;     // all levels, the root last
    std::vector<int> m_levelStart; // first node of each level, leaves' parents first
    std::vector<std::pair<const void*, int32_t>> m_byObj; // (member as touched, position), sorted
    std::vector<int32_t> m_unsorted; // positions set since m_byObj was sorted
    std::vector<uint64_t> m_found;  // positions found by the query running, one bit each
    std::vector<int32_t> m_marked;  // the same positions in the order found
    std::vector<int32_t> m_markedFrom; // when extents are asked: the leaf entry of each, or -1
    std::vector<NearLow> m_markedLow; // when bounds are asked: each one's
    NearLow m_keptLow{-1.0, -1.0};    // those of the member the near query has just kept
    std::vector<NearLow> m_pickLow;   // a pick's bounds beside its candidates
    std::vector<int32_t> m_wordHead; // per word of m_found in use: the last found in it (in m_marked)
    std::vector<int32_t> m_markedNext; // when chained: the one found before in the same word, or -1
    std::vector<std::pair<int, int>> m_stack; // the walk's (level, node) pairs still to visit
    std::vector<uint64_t> m_foundWords; // the words of m_found in use, one bit each
    std::vector<uint64_t> m_within; // those of them inside its box
    unsigned long long m_stamp = 0;
    bool m_built = false;
    bool m_fewIndexed = false; // most members are always offered: not worth a query
    bool m_points = false;     // points were indexed
    struct {
        unsigned long long stamp = 0;
        int count = -1;
        CZlEnt* const* ents = nullptr;
    } m_wait; // the group as the last query that found no index saw it
    struct {
        CZlEnt* const* ents = nullptr;
        uint64_t changes = ~uint64_t(0);
    } m_seen; // the group's array and its change count at the last look
};

} // namespace zlsel
