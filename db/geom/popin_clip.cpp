/*
 * Cuts curve pieces at an outline and throws away the stretches inside it. For a live piece whose
 * extent meets the outline's, _kPopinClipLine gathers the piece's ends and its crossings with the
 * outline edges, and _kPopinInOut sorts those points along the piece and decides stretch by
 * stretch. A stretch goes only if it does not lie on the outline and its middle passes two ray
 * tests at right angles. The kept stretches become new pieces at the end of the group, while the
 * original stays in its slot, marked dropped. The sort and on-outline tests have one overload per
 * geometry kind, reached through the piece's own methods.
 */
#include "db/geom/popin_clip.h"

#include "db/geom/curve_cross.h"
#include "db/geom/geom_band.h"
#include "db/geom/reg2d.h"
#include "db/geom/scan_crs.h"
#include "db/geom/scan_table.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "db/geom/vec_calc.h"
#include "db/geom/vt2d.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kPopinTwoPi = 2.0 * std::numbers::pi;
constexpr double kPopTolr = 1e-6;  // cut points, radii, spans
constexpr double kOnLineTolr = 1e-10; // a stretch on another line

bool popinSamePt(const tagDVT2D& a, const tagDVT2D& b) {
    return std::abs(a.x - b.x) <= kPopTolr && std::abs(a.y - b.y) <= kPopTolr;
}

double popinDot(const tagDVT2D& a, const tagDVT2D& b) { return a.x * b.x + a.y * b.y; }
tagDVT2D popinSub(const tagDVT2D& a, const tagDVT2D& b) { return {a.x - b.x, a.y - b.y}; }

// Distance of p from the infinite line through a and b (from a when they coincide).
double distToLine(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b) {
    const tagDVT2D d = popinSub(b, a), v = popinSub(p, a);
    const double len = std::hypot(d.x, d.y);
    if (len == 0.0) return std::hypot(v.x, v.y);
    // The cross product is the area of the parallelogram on d and v; dividing it by the base
    // length leaves the height.
    return std::abs(d.x * v.y - d.y * v.x) / len;
}

// Inner product of the vectors from p to a and to b: at most 0 within the span a-b.
double spanDot(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b) { return popinDot(popinSub(a, p), popinSub(b, p)); }

// Ellipse parameter of p (centre c, radii a and b, axis angle ang).
double popinEllipseParam(const tagDVT2D& c, double a, double b, double ang, const tagDVT2D& p) {
    // The offset is turned into the ellipse's own axes before the angle is taken. The result is
    // the ellipse parameter, not the polar angle: with radii 4 and 2, the point (2.828, 1.414) has
    // parameter 45 degrees but lies at about 26.6 degrees.
    const double dx = p.x - c.x, dy = p.y - c.y;
    const double cs = std::cos(ang), sn = std::sin(ang);
    const double u = dx * cs + dy * sn, v = -dx * sn + dy * cs;
    return std::atan2(a > 0 ? v / b : v, b > 0 ? u / a : u);
}

// Turns a parameter back into a point, undoing popinEllipseParam for points on the ellipse.
tagDVT2D popinEllipsePoint(const tagDVT2D& c, double a, double b, double ang, double t) {
    const double u = a * std::cos(t), v = b * std::sin(t);
    const double cs = std::cos(ang), sn = std::sin(ang);
    return {c.x + u * cs - v * sn, c.y + u * sn + v * cs};
}

// Position of p along a curve, in [0, 2 pi) from start, in the curve's direction (ccw: dir 1);
// a full turn within 1e-6 counts as 0.
double sweepPos(double tStart, double t, int dir) {
    double a = dir == 1 ? t - tStart : tStart - t;
    a = std::fmod(a, kPopinTwoPi);
    // std::fmod keeps the sign of its argument, so negative remainders are lifted by one turn.
    // From 3 pi / 2 to 0 the position is pi / 2 counter-clockwise and 3 pi / 2 clockwise.
    if (a < 0) a += kPopinTwoPi;
    // Rounding can put a point that equals the start just below a full turn; without this it would
    // sort last instead of first.
    if (a > kPopinTwoPi - kPopTolr) a = 0;
    return a;
}

// Drops points within 1e-6 of an earlier one, then orders the rest by key; returns the count.
template <class Key> int sortAndDedupe(tagDVT2D* pts, int& n, Key key) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        bool dup = false;
        // The earlier of two close points survives. _kPopinClipLine pushes a piece's own ends
        // before the crossings, so an end wins over a crossing that falls on it.
        for (int j = 0; j < m && !dup; ++j) dup = popinSamePt(pts[i], pts[j]);
        if (!dup) pts[m++] = pts[i];
    }
    if (m > 1) {
        // The first surviving point is handed to the key as a reference; closed curves, which have
        // no start of their own, measure from it.
        const tagDVT2D first = pts[0];
        std::vector<std::pair<double, tagDVT2D>> keyed;
        keyed.reserve(std::size_t(m));
        for (int i = 0; i < m; ++i) keyed.push_back({key(pts[i], first), pts[i]});
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (int i = 0; i < m; ++i) pts[i] = keyed[std::size_t(i)].second;
    }
    // The array is compacted in place and n lowered, so the entries past the new n are leftovers
    // the caller has to cut off.
    n = m;
    return m;
}

bool sameCentre(const tagDVT2D& a, const tagDVT2D& b) { return kVecCalcCheckEquPnt(&a, &b) != 0; }

// A stretch (or the whole piece when null) of an arc-like record: both ends inside the sweep.
bool arcHolds(const tagZlARC& o, const tagDVT2D* s) {
    // Compares angles only, so callers check centre and radius themselves. On a counter-clockwise
    // arc from 0 to pi / 2, a point at angle pi has position pi, beyond the sweep, and is refused.
    const double a0 = std::atan2(o.vs().y - o.vc().y, o.vs().x - o.vc().x);
    const double sweep = sweepPos(a0, std::atan2(o.ve().y - o.vc().y, o.ve().x - o.vc().x), o.dir == 1 ? 1 : 0);
    for (int k = 0; k < 2; ++k) {
        const double p = sweepPos(a0, std::atan2(s[k].y - o.vc().y, s[k].x - o.vc().x), o.dir == 1 ? 1 : 0);
        if (p > sweep + kPopTolr) return false;
    }
    return true;
}

bool earcHolds(const tagZlEARC& o, const tagDVT2D* s) {
    const int d = o.dir == 1 ? 1 : 0;
    // Works like arcHolds but in ellipse parameters, so the positions match those used for
    // sorting.
    const double t0 = popinEllipseParam(o.vc(), o.a, o.b, o.angle, o.vs());
    const double sweep = sweepPos(t0, popinEllipseParam(o.vc(), o.a, o.b, o.angle, o.ve()), d);
    for (int k = 0; k < 2; ++k)
        if (sweepPos(t0, popinEllipseParam(o.vc(), o.a, o.b, o.angle, s[k]), d) > sweep + kPopTolr) return false;
    return true;
}

bool sameEnds(const tagDVT2D* a, const tagDVT2D* b) {
    // Direction does not matter: the same two ends in reverse order also match.
    return (popinSamePt(a[0], b[0]) && popinSamePt(a[1], b[1])) || (popinSamePt(a[0], b[1]) && popinSamePt(a[1], b[0]));
}

bool popinSameEllipse(const tagDVT2D& c1, double a1, double b1, double g1, const tagDVT2D& c2, double a2, double b2,
                 double g2) {
    return sameCentre(c1, c2) && std::abs(a1 - a2) <= kPopTolr && std::abs(b1 - b2) <= kPopTolr &&
           std::abs(g1 - g2) <= kPopTolr;
}

// The middle of the stretch a-b of the piece (along the piece's own kind); false when none.
bool stretchMiddle(CZlSubEnt* piece, const tagDVT2D& a, const tagDVT2D& b, tagDVT2D& mid) {
    // The type codes follow from the casts here: 257 is a line, 259 a circle, 260 an arc, 261 an
    // oval and 262 an elliptical arc.
    switch (piece->ckType()) {
    case 257: mid = {(a.x + b.x) / 2, (a.y + b.y) / 2}; return true;
    case 259:
    case 260: {
        tagDVT2D c;
        double r;
        int dir = 1;
        if (piece->ckType() == 259) {
            auto* g = static_cast<CZlSubCirc*>(piece);
            c = g->vc;
            r = g->r;
        } else {
            auto* g = static_cast<CZlSubArc*>(piece);
            c = g->vc();
            r = g->r;
            dir = g->dir == 1 ? 1 : 0;
        }
        const double a0 = std::atan2(a.y - c.y, a.x - c.x);
        double span = sweepPos(a0, std::atan2(b.y - c.y, b.x - c.x), dir);
        // Equal angles at both ends mean a full turn, not an empty stretch.
        if (span == 0) span = kPopinTwoPi;
        // Going from a to b in the curve's direction makes their order matter. On a unit circle at
        // the origin, (1, 0) to (-1, 0) has its middle at (0, 1), and the reverse order has it at
        // (0, -1).
        const double m = dir == 1 ? a0 + span / 2 : a0 - span / 2;
        mid = {c.x + r * std::cos(m), c.y + r * std::sin(m)};
        return true;
    }
    case 261:
    case 262: {
        tagDVT2D c;
        double ra, rb, ang;
        int dir = 1;
        if (piece->ckType() == 261) {
            auto* g = static_cast<CZlSubOval*>(piece);
            c = g->vc, ra = g->a, rb = g->b, ang = g->angle;
        } else {
            auto* g = static_cast<CZlSubEarc*>(piece);
            c = g->vc(), ra = g->a, rb = g->b, ang = g->angle, dir = g->dir == 1 ? 1 : 0;
        }
        const double t0 = popinEllipseParam(c, ra, rb, ang, a);
        double span = sweepPos(t0, popinEllipseParam(c, ra, rb, ang, b), dir);
        if (span == 0) span = kPopinTwoPi;
        // Half the parameter span yields a point strictly on the ellipse, though not the middle by
        // length.
        mid = popinEllipsePoint(c, ra, rb, ang, dir == 1 ? t0 + span / 2 : t0 - span / 2);
        return true;
    }
    default: return false;
    }
}

// A new piece of the piece's kind over the stretch a-b; null for other kinds.
CZlSubEnt* stretchPiece(CZlSubEnt* piece, const tagDVT2D& a, const tagDVT2D& b) {
    switch (piece->ckType()) {
    case 257: return new CZlSubLine(a, b);
    case 259: {
        auto* g = static_cast<CZlSubCirc*>(piece);
        // Direction 1 matches the counter-clockwise order in which circle points are sorted; with
        // the other direction the new arc would cover the opposite part of the circle.
        return new CZlSubArc(g->vc, a, b, g->r, 1);
    }
    case 260: {
        // The copy keeps centre, radius and direction, and only the two ends change. The caller
        // owns the returned piece.
        auto* p = new CZlSubArc(*static_cast<CZlSubArc*>(piece));
        p->vs() = a;
        p->ve() = b;
        return p;
    }
    case 261: {
        auto* g = static_cast<CZlSubOval*>(piece);
        tagZlEARC e{};
        e.vt[0] = g->vc;
        e.vt[1] = a;
        e.vt[2] = b;
        e.a = g->a;
        e.b = g->b;
        e.angle = g->angle;
        // As for circles, oval points are sorted counter-clockwise, so the new elliptical arc runs
        // that way too.
        e.dir = 1;
        return new CZlSubEarc(e);
    }
    case 262: {
        auto* p = new CZlSubEarc(*static_cast<CZlSubEarc*>(piece));
        p->vs() = a;
        p->ve() = b;
        return p;
    }
    default: return nullptr;
    }
}

// Ray test of pt against the first n pieces of outline along angle, for the classification:
// crossings of the turned outline with the horizontal line through pt, ordered by decreasing x
// when oddCuts, scanned from the last one.
bool rayInside(const tagDVT2D& pt, const CZlSubGrp& outline, int n, double angle, bool oddCuts) {
    // The outline is turned and moved below, so the test works on duplicates and leaves the
    // caller's pieces as they are.
    CZlSubGrp copy;
    if (!copy.ckInit(n)) return false;
    for (int i = 0; i < n; ++i) {
        CZlSubEnt* p = outline.ckGetObj(i);
        if (!p) continue;
        copy.ckSet(USHORT(i), static_cast<CZlSubEnt*>(p->ckDup(nullptr)));
    }
    if (angle != 0.0) {
        // The cosine of pi / 2 in floating point is tiny but not zero; passing exactly 1 and 0
        // keeps axis-parallel edges parallel to the axes after a quarter turn.
        const bool quarter = angle == std::numbers::pi / 2;
        copy.ckRotate(&pt, quarter ? 1.0 : std::sin(angle), quarter ? 0.0 : std::cos(angle));
    }
    // Moves pt to the origin, so the scan line is y = 0 and each crossing's x is its signed
    // distance from pt.
    copy.ckMove(-pt.x, -pt.y);
    const int32_t counts[1] = {n};
    _CKdyAr table;
    if (copy._ckGet_CKdyTblYs(1, counts, table, nullptr) == 0) return false;
    double lo = 3.4e38, hi = -3.4e38;
    for (int i = 0; i < table.GetSize(); ++i) {
        lo = std::min(lo, table[i].m_dBottom);
        hi = std::max(hi, table[i].m_dTop);
    }
    // When the outline lies wholly above or below the scan line, pt is outside and no crossings
    // need computing.
    if (!(lo <= 0.0 && hi >= 0.0)) return false;
    CKVt2DMNKAr xs;
    copy._ckExCalCrossVt(table.GetSize(), table.GetData(), 1, counts, 0.0, xs);
    std::vector<double> x;
    for (int i = 0; i < xs.GetSize(); ++i) x.push_back(xs[i].x);
    // A closed outline that surrounds pt is crossed on both sides of it, so fewer than two
    // crossings mean outside.
    if (x.size() < 2) return false;
    if (oddCuts) std::reverse(x.begin(), x.end());
    if (x.size() % 2 == 1) {
        // A line through a vertex: the vertex counts once at either end of the order.
        const std::size_t m = x.size();
        if (std::abs(x[0] - x[1]) <= kPopTolr) x.erase(x.begin());
        else if (std::abs(x[m - 1] - x[m - 2]) <= kPopTolr) x.pop_back();
    }
    for (std::size_t k = x.size(); k-- > 0;) {
        // A crossing within 1e-6 of pt puts it on the outline, which counts as inside here;
        // stretches lying along the outline are spared by separate tests in _kPopinInOut.
        if (std::abs(x[k]) <= kPopTolr) return true;
        if (x[k] < 0) continue;
        return k % 2 == 0;
    }
    return false;
}

CKDReg2D popinExtentOf(CZlSubEnt* p) {
    CKDReg2D r;
    r.kPreReg();
    p->ckGetReg2D(&r);
    return r;
}

} // namespace

// ---- piece operations ----

int zlPopinSortPoint(const _CZlLine& g, tagDVT2D* pts, int& n) {
    const tagDVT2D s = g.vs();
    // Distance from the start orders the points because they all lie on the segment, on one side
    // of its start.
    return sortAndDedupe(pts, n, [s](const tagDVT2D& p, const tagDVT2D&) { return std::hypot(p.x - s.x, p.y - s.y); });
}

int zlPopinSortPoint(const _CZlCirc& g, tagDVT2D* pts, int& n) {
    const tagDVT2D c = g.vc;
    return sortAndDedupe(pts, n, [c](const tagDVT2D& p, const tagDVT2D& f) {
        // A circle has no start, so the first surviving point takes position 0. Points at 90, 0
        // and 180 degrees get positions 0, 270 and 90 and come out as 90, 180, 0.
        return sweepPos(std::atan2(f.y - c.y, f.x - c.x), std::atan2(p.y - c.y, p.x - c.x), 1);
    });
}

int zlPopinSortPoint(const _CZlArc& g, tagDVT2D* pts, int& n) {
    const tagDVT2D c = g.vc();
    // Positions run from the arc's own start in its own direction, so a clockwise arc gets its
    // points in clockwise order.
    const double a0 = std::atan2(g.vs().y - c.y, g.vs().x - c.x);
    const int dir = g.dir == 1 ? 1 : 0;
    return sortAndDedupe(pts, n, [c, a0, dir](const tagDVT2D& p, const tagDVT2D&) {
        return sweepPos(a0, std::atan2(p.y - c.y, p.x - c.x), dir);
    });
}

int zlPopinSortPoint(const _CZlOval& g, tagDVT2D* pts, int& n) {
    const _CZlOval o = g;
    return sortAndDedupe(pts, n, [o](const tagDVT2D& p, const tagDVT2D& f) {
        // Ellipse parameters grow steadily along the curve, so they order the points as angles do
        // on a circle.
        return sweepPos(popinEllipseParam(o.vc, o.a, o.b, o.angle, f), popinEllipseParam(o.vc, o.a, o.b, o.angle, p), 1);
    });
}

int zlPopinSortPoint(const _CZlEarc& g, tagDVT2D* pts, int& n) {
    const _CZlEarc e = g;
    const double t0 = popinEllipseParam(e.vc(), e.a, e.b, e.angle, e.vs());
    const int dir = e.dir == 1 ? 1 : 0;
    return sortAndDedupe(pts, n, [e, t0, dir](const tagDVT2D& p, const tagDVT2D&) {
        return sweepPos(t0, popinEllipseParam(e.vc(), e.a, e.b, e.angle, p), dir);
    });
}

int zlPopinCheckOnEnt(const _CZlLine& g, CZlSubEnt* other, const tagDVT2D* stretch) {
    if (!other || other->ckType() != 257) return 0;
    // Without a stretch the whole line is tested.
    const tagDVT2D* s = stretch ? stretch : g.vt;
    const auto* o = static_cast<CZlSubLine*>(other);
    if (sameEnds(s, o->vt)) return 1;
    CKDReg2D rs;
    rs.kPreReg();
    rs.kExpand(2, s);
    if (!popinExtentOf(other).kIsOverlapEx(rs)) return 0;
    // Never below the rounding of the coordinates.
    const double mag = std::max({geomband::magnitude(s[0]), geomband::magnitude(s[1]), geomband::magnitude(o->vt[0]),
                                 geomband::magnitude(o->vt[1])});
    const double tol = std::max(kOnLineTolr, 16.0 * geomband::rounding(mag));
    for (int k = 0; k < 2; ++k) {
        if (distToLine(s[k], o->vt[0], o->vt[1]) > tol) return 0;
        // The product has the unit of length squared, so the slack depends on the line's length:
        // on a line of length 10 a point may overshoot an end by about 1e-7.
        if (spanDot(s[k], o->vt[0], o->vt[1]) > kPopTolr) return 0;
    }
    return 1;
}

int zlPopinCheckOnEnt(const _CZlCirc& g, CZlSubEnt* other, const tagDVT2D* stretch) {
    if (!other) return 0;
    tagDVT2D c;
    double r;
    if (other->ckType() == 259) {
        auto* o = static_cast<CZlSubCirc*>(other);
        c = o->vc, r = o->r;
    } else if (other->ckType() == 260) {
        auto* o = static_cast<CZlSubArc*>(other);
        c = o->vc(), r = o->r;
    } else {
        return 0;
    }
    if (!sameCentre(c, g.vc)) return 0;
    // With a stretch, the radius is measured at its first point instead of being taken from the
    // record.
    const double own = stretch ? std::hypot(stretch[0].x - g.vc.x, stretch[0].y - g.vc.y) : g.r;
    return std::abs(r - own) <= kPopTolr ? 1 : 0;
}

int zlPopinCheckOnEnt(const _CZlArc& g, CZlSubEnt* other, const tagDVT2D* stretch) {
    if (!other || other->ckType() != 260) return 0;
    auto* o = static_cast<CZlSubArc*>(other);
    if (!sameCentre(o->vc(), g.vc()) || std::abs(o->r - g.r) > kPopTolr) return 0;
    // Slot 0 of vt holds the centre, so the two ends begin at slot 1.
    const tagDVT2D* s = stretch ? stretch : g.vt + 1;
    if (sameEnds(s, o->vt + 1)) return 1;
    return arcHolds(*o, s) ? 1 : 0;
}

int zlPopinCheckOnEnt(const _CZlOval& g, CZlSubEnt* other, const tagDVT2D* stretch) {
    (void)stretch;
    if (!other) return 0;
    if (other->ckType() == 261) {
        auto* o = static_cast<CZlSubOval*>(other);
        // The comparison of the two ellipses decides alone; the stretch plays no part for ovals.
        return popinSameEllipse(g.vc, g.a, g.b, g.angle, o->vc, o->a, o->b, o->angle) ? 1 : 0;
    }
    if (other->ckType() == 262) {
        auto* o = static_cast<CZlSubEarc*>(other);
        return popinSameEllipse(g.vc, g.a, g.b, g.angle, o->vc(), o->a, o->b, o->angle) ? 1 : 0;
    }
    return 0;
}

int zlPopinCheckOnEnt(const _CZlEarc& g, CZlSubEnt* other, const tagDVT2D* stretch) {
    if (!other || other->ckType() != 262) return 0;
    auto* o = static_cast<CZlSubEarc*>(other);
    // Both records must describe one ellipse before the parameters of the stretch ends can be
    // compared with the other arc's sweep.
    if (!popinSameEllipse(g.vc(), g.a, g.b, g.angle, o->vc(), o->a, o->b, o->angle)) return 0;
    const tagDVT2D* s = stretch ? stretch : g.vt + 1;
    if (sameEnds(s, o->vt + 1)) return 1;
    return earcHolds(*o, s) ? 1 : 0;
}

// ---- clipping ----

int _kPopinGetCross(CZlSubEnt* piece, CZlSubEnt* edge, std::vector<tagDVT2D>& pts) {
    if (!piece || !edge) return 0;
    CKVt2Ds xs;
    // Real crossings take precedence. The code below runs only when none are found, which includes
    // pieces that overlap along a shared line or curve.
    const int n = _kCalcCrossVts(edge, piece, xs, 1);
    if (n > 0) {
        for (int i = 0; i < xs.GetSize(); ++i) pts.push_back(xs[i]);
        return xs.GetSize();
    }
    const int tp = piece->ckType(), te = edge->ckType();
    const tagDVT2D* we = piece->ckGetTermVt();
    const tagDVT2D* ee = edge->ckGetTermVt();
    int added = 0;
    if (tp == 257 && te == 257) {
        if (distToLine(ee[0], we[0], we[1]) > kPopTolr || distToLine(ee[1], we[0], we[1]) > kPopTolr) return 0;
        for (int k = 0; k < 2; ++k)
            if (spanDot(ee[k], we[0], we[1]) <= kPopTolr) {
                pts.push_back(ee[k]);
                ++added;
            }
        return added;
    }
    // Curved pieces on one circle or ellipse: the ends of edge that lie on piece.
    if (!ee) return 0;
    // Both helpers read only what the comparison needs, so whole curves and arcs of the same
    // family can be compared with each other.
    auto circleOf = [](CZlSubEnt* p, tagDVT2D& c, double& r) {
        if (p->ckType() == 259) c = static_cast<CZlSubCirc*>(p)->vc, r = static_cast<CZlSubCirc*>(p)->r;
        else c = static_cast<CZlSubArc*>(p)->vc(), r = static_cast<CZlSubArc*>(p)->r;
    };
    auto ellipseOf = [](CZlSubEnt* p) -> tagZlEARC {
        tagZlEARC e{};
        if (p->ckType() == 261) {
            auto* o = static_cast<CZlSubOval*>(p);
            e.vt[0] = o->vc, e.a = o->a, e.b = o->b, e.angle = o->angle;
        } else {
            e = *static_cast<CZlSubEarc*>(p);
        }
        return e;
    };
    const bool round = (tp == 259 || tp == 260) && (te == 259 || te == 260);
    const bool oval = (tp == 261 || tp == 262) && (te == 261 || te == 262);
    if (round) {
        tagDVT2D c1, c2;
        double r1, r2;
        circleOf(piece, c1, r1);
        circleOf(edge, c2, r2);
        if (!sameCentre(c1, c2) || std::abs(r1 - r2) > kPopTolr) return 0;
    } else if (oval) {
        const tagZlEARC e1 = ellipseOf(piece), e2 = ellipseOf(edge);
        if (!popinSameEllipse(e1.vt[0], e1.a, e1.b, e1.angle, e2.vt[0], e2.a, e2.b, e2.angle)) return 0;
    } else {
        return 0;
    }
    for (int k = 0; k < 2; ++k) {
        // The hold tests take two points, so the single end is passed twice.
        const tagDVT2D s[2] = {ee[k], ee[k]};
        // A whole circle or oval holds any point of its curve, so both ends of edge count without
        // a sweep test.
        const bool on = tp == 259 || tp == 261 ? true
                        : tp == 260 ? arcHolds(*static_cast<CZlSubArc*>(piece), s) : earcHolds(*static_cast<CZlSubEarc*>(piece), s);
        if (on) {
            pts.push_back(ee[k]);
            ++added;
        }
    }
    return added;
}

int _kPopinCheckOnLine(CZlSubEnt* piece, const CZlSubGrp& outline, int nOutline, const tagDVT2D* stretch) {
    const int n = std::min(nOutline, outline.ckGetCn());
    for (int i = 0; i < n; ++i) {
        CZlSubEnt* e = outline.ckGetObj(i);
        // The piece's own kind decides what lying on an outline piece means, through the
        // zlPopinCheckOnEnt overloads.
        if (e && piece->_ckPopinCheckOnEnt(e, stretch)) return 1;
    }
    return 0;
}

int _kPopinCheckOnEdge(CZlSubEnt* piece, const CZlSubGrp& outline, int nOutline, const tagDVT2D* stretch) {
    const int n = std::min(nOutline, outline.ckGetCn());
    const int tp = piece->ckType();
    if (tp != 257 && tp != 260) return 0;
    tagDVT2D mid{};
    // Two ends on an outline arc do not prove that the stretch follows it. From 90 degrees
    // counter-clockwise to 0 the middle is at 225 degrees, which a quarter arc from 0 to 90 does
    // not hold.
    if (tp == 260) stretchMiddle(piece, stretch[0], stretch[1], mid);
    for (int i = 0; i < n; ++i) {
        CZlSubEnt* e = outline.ckGetObj(i);
        if (!e) continue;
        if (tp == 257 && e->ckType() == 257) {
            const tagDVT2D* t = e->ckGetTermVt();
            bool on = true;
            for (int k = 0; k < 2 && on; ++k)
                on = distToLine(stretch[k], t[0], t[1]) <= kPopTolr && spanDot(stretch[k], t[0], t[1]) < kPopTolr;
            if (on) return 1;
        } else if (tp == 260 && e->ckType() == 260) {
            auto* a = static_cast<CZlSubArc*>(e);
            if (!sameCentre(a->vc(), static_cast<CZlSubArc*>(piece)->vc())) continue;
            const tagDVT2D probe[3] = {stretch[0], stretch[1], mid};
            bool on = true;
            for (const tagDVT2D& p : probe) {
                const tagDVT2D s[2] = {p, p};
                on = on && std::abs(std::hypot(p.x - a->vc().x, p.y - a->vc().y) - a->r) <= kPopTolr && arcHolds(*a, s);
            }
            if (on) return 1;
        }
    }
    return 0;
}

int _kPopinInOut(CZlSubEnt* piece, const CZlSubGrp& outline, int nOutline, std::vector<tagDVT2D>& pts,
                 std::vector<int>& keep, int mode) {
    (void)mode;
    keep.clear();
    int n = int(pts.size());
    if (n == 0) return 0;
    // Sorting also merges close points and lowers n, so pts is cut to the new size before
    // stretches are counted.
    piece->_ckSortPoint(pts.data(), n);
    pts.resize(std::size_t(std::max(n, 0)));
    if (n <= 0) return 0;
    const int type = piece->ckType();
    const bool closed = type == 259 || type == 261;
    // Four points give three stretches on an open piece and four on a closed one. A closed piece
    // with a single point has no usable stretch and stays whole.
    const int stretches = closed ? (n >= 2 ? n : 0) : n - 1;
    if (stretches <= 0) return 0;
    const int nOut = std::min(nOutline, outline.ckGetCn());
    const bool oddCuts = n % 2 == 1;
    // Stretches start out as kept, so one that fails any test below, or has no middle, survives.
    keep.assign(std::size_t(stretches), 1);
    int removed = 0;
    for (int i = 0; i < stretches; ++i) {
        // The modulo closes the loop: with three points on a circle, stretch 2 runs from point 2
        // back to point 0.
        const tagDVT2D s[2] = {pts[std::size_t(i)], pts[std::size_t((i + 1) % n)]};
        if (_kPopinCheckOnLine(piece, outline, nOut, s)) continue;
        tagDVT2D mid;
        if (!stretchMiddle(piece, s[0], s[1], mid)) continue;
        // The horizontal ray and the quarter-turned one must both report inside; if they disagree,
        // the stretch is kept.
        if (!rayInside(mid, outline, nOut, 0.0, oddCuts) || !rayInside(mid, outline, nOut, std::numbers::pi / 2, oddCuts))
            continue;
        // This second look allows 1e-6 of distance from an outline line, looser than the first
        // test, and applies only when more than two points remain.
        if (n > 2 && _kPopinCheckOnEdge(piece, outline, nOut, s)) continue;
        keep[std::size_t(i)] = 0;
        ++removed;
    }
    return removed > 0 ? 1 : 0;
}

int _kPopinClipLine(CZlSubGrp& work, int nWork, const CZlSubGrp& outline, int nOutline, int mode) {
    const int nOut = std::min(nOutline, outline.ckGetCn());
    if (nOut <= 0) return 0;
    CKDReg2D outReg;
    outReg.kPreReg();
    std::vector<CKDReg2D> edgeRegs(static_cast<std::size_t>(nOut));
    for (int j = 0; j < nOut; ++j) {
        CZlSubEnt* e = outline.ckGetObj(j);
        if (!e) continue;
        // Edge extents are computed once and reused for each working piece.
        edgeRegs[std::size_t(j)] = popinExtentOf(e);
        outReg.kExpand(edgeRegs[std::size_t(j)]);
    }
    // The count is fixed before the loop, so pieces appended below are not clipped again in this
    // call.
    const int n = std::min(nWork, work.ckGetCn());
    int clipped = 0;
    for (int i = 0; i < n; ++i) {
        CZlSubEnt* p = work.ckGetObj(i);
        if (!p || !kPopinIsAlive(*p)) continue;
        const CKDReg2D reg = popinExtentOf(p);
        if (!reg.kIsOverlap(outReg)) continue;
        std::vector<tagDVT2D> pts;
        // Closed curves have no ends to add; their points come from crossings alone.
        if (const tagDVT2D* t = p->ckGetTermVt()) {
            pts.push_back(t[0]);
            pts.push_back(t[1]);
        }
        for (int j = 0; j < nOut; ++j) {
            CZlSubEnt* e = outline.ckGetObj(j);
            if (e && edgeRegs[std::size_t(j)].kIsOverlapEx(reg)) _kPopinGetCross(p, e, pts);
        }
        std::vector<int> keep;
        // On success pts is sorted and merged, so keep[k] refers to the stretch from pts[k] to the
        // next point. On 0 the piece stays untouched, even if it was crossed.
        if (!_kPopinInOut(p, outline, nOut, pts, keep, mode)) continue;
        const int m = int(pts.size());
        for (std::size_t k = 0; k < keep.size(); ++k) {
            if (!keep[k]) continue;
            // A line from 0 to 10 cut at 3 and 6 has points 0, 3, 6, 10; if the middle stretch is
            // removed, 0 to 3 and 6 to 10 are appended.
            CZlSubEnt* np = stretchPiece(p, pts[k], pts[(k + 1) % std::size_t(m)]);
            if (!np) continue;
            np->m_nIdx = p->m_nIdx;
            np->m_nVal = 1;
            // A piece the group did not accept still belongs to this function and has to be freed
            // here.
            if (!work.ckSetEx(USHORT(work.ckGetCn()), np)) delete np;
        }
        // The original is only marked, not taken out, so the positions of the other pieces do not
        // shift during the loop.
        p->m_nVal = 0;
        clipped = 1;
    }
    return clipped;
}
