/*
 * Clips a polygon edge by edge: every edge adds its start, what lies between, and its end to one
 * ring, with ends outside the rectangle moved onto its border. What lies between is the border
 * crossings in travel order or, for an edge that misses the rectangle, the corner it has to go
 * round. Bounding-box tests settle the polygons that need no clipping before this walk starts. The
 * ring then loses repeated neighbours and needless border points, in that order, because the
 * border pass compares three consecutive points. It is closed again last.
 */
#include "db/geom/clip_polygon.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool insideRc(const CRect& r, const CPoint& p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// Compares with the four border lines only, so the answer holds just for points already known to
// lie in the rectangle; callers check that first.
bool onBorder(const CRect& r, const CPoint& p) {
    return p.x == r.left || p.x == r.right || p.y == r.top || p.y == r.bottom;
}

bool clipSamePoint(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }

// Adds 0.5 and truncates towards zero.
LONG roundT(double v) { return LONG(v + 0.5); }

// The diagonal zones come first, so that afterwards at most one coordinate is out of range. With a
// rectangle 0..100 by 0..50, (130, -5) becomes (100, 0) and (130, 20) becomes (100, 20).
CPoint clampTo(const CRect& r, const CPoint& p) {
    if (p.x < r.left && p.y < r.top) return {r.left, r.top};
    if (p.x > r.right && p.y < r.top) return {r.right, r.top};
    if (p.x < r.left && p.y > r.bottom) return {r.left, r.bottom};
    if (p.x > r.right && p.y > r.bottom) return {r.right, r.bottom};
    if (p.y >= r.top && p.y <= r.bottom) {
        if (p.x < r.left) return {r.left, p.y};
        if (p.x > r.right) return {r.right, p.y};
    }
    if (p.y > r.bottom) return {p.x, r.bottom};
    if (p.y < r.top) return {p.x, r.top};
    return p;
}

bool between(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// The conversion to double comes before the subtraction, so distant integer coordinates cannot
// overflow.
double polyClipDist2(const CPoint& a, const CPoint& b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return dx * dx + dy * dy;
}

// Crossings of P-Q with the rectangle's border into c (room for 4); their number.
int crossings(const CRect& r, const CPoint& P, const CPoint& Q, bool inP, bool inQ, CPoint* c) {
    if ((P.x < r.left && Q.x < r.left) || (P.x > r.right && Q.x > r.right) || (P.y < r.top && Q.y < r.top) ||
        (P.y > r.bottom && Q.y > r.bottom))
        return 0;
    int n = 0;
    // Level and upright edges are handled apart because the general case divides by both the x
    // difference and the slope.
    if (P.y == Q.y) {
        const LONG y = P.y;
        if (y >= r.top && y <= r.bottom) {
            if (between(r.left, P.x, Q.x)) c[n++] = {r.left, y};
            if (between(r.right, P.x, Q.x)) c[n++] = {r.right, y};
        }
    } else if (P.x == Q.x) {
        const LONG x = P.x;
        if (x >= r.left && x <= r.right) {
            if (between(r.top, P.y, Q.y)) c[n++] = {x, r.top};
            if (between(r.bottom, P.y, Q.y)) c[n++] = {x, r.bottom};
        }
    } else {
        const double s = (double(Q.y) - P.y) / (double(Q.x) - P.x);
        const double k = P.y - s * P.x;
        // For the rectangle 0..100 by 0..50 and the edge (-20, 10) to (120, 80), s is 0.5 and k is
        // 20. The candidates are (0, 20), (100, 70), (-40, 0) and (60, 50); the range tests keep
        // the first and the last.
        const CPoint cand[4] = {{r.left, roundT(s * r.left + k)},
                                {r.right, roundT(s * r.right + k)},
                                {roundT((r.top - k) / s), r.top},
                                {roundT((r.bottom - k) / s), r.bottom}};
        for (int i = 0; i < 2; ++i)
            if (cand[i].y >= r.top && cand[i].y <= r.bottom && between(cand[i].x, P.x, Q.x)) c[n++] = cand[i];
        for (int i = 2; i < 4; ++i)
            if (cand[i].x >= r.left && cand[i].x <= r.right && between(cand[i].y, P.y, Q.y)) c[n++] = cand[i];
    }
    if (n == 0) return 0;
    if (!inP && !inQ) {
        // An edge through a corner finds it twice, once on a side and once on the top or bottom.
        // Keeping the first point and the one farthest from it leaves the real entry and exit.
        if (n >= 3) {
            int far = 1;
            for (int i = 2; i < n; ++i)
                if (polyClipDist2(c[0], c[i]) > polyClipDist2(c[0], c[far])) far = i;
            c[1] = c[far];
            n = 2;
        }
        if (n == 2) {
            // Candidates come in the order left, right, top, bottom, not along the edge. Both
            // points must follow the direction from P to Q, or the ring would double back.
            const bool swap = c[0].x != c[1].x ? (c[0].x > c[1].x) != (P.x > Q.x) : (c[0].y > c[1].y) != (P.y > Q.y);
            if (swap) std::swap(c[0], c[1]);
        }
    }
    auto keepFarthest = [&](const CPoint& from) {
        int far = 0;
        for (int i = 1; i < n; ++i)
            if (polyClipDist2(from, c[i]) > polyClipDist2(from, c[far])) far = i;
        c[0] = c[far];
        n = 1;
    };
    // An end on the border is itself found as a crossing. The point farthest from it is where the
    // edge really leaves or enters.
    if (inP && onBorder(r, P) && n > 1) keepFarthest(P);
    else if (inQ && onBorder(r, Q) && n > 1) keepFarthest(Q);
    return n;
}

// The corner between two clamped points of an edge P-Q that misses the rectangle.
bool clipCornerOf(const CRect& r, const CPoint& A, const CPoint& B, const CPoint& P, const CPoint& Q, CPoint& out) {
    // Points sharing an x or y are joined by a straight run and need no corner.
    if (A.x == B.x || A.y == B.y) return false;
    const CPoint lt{r.left, r.top}, rt{r.right, r.top}, lb{r.left, r.bottom}, rb{r.right, r.bottom};
    auto sumTo = [&](const CPoint& k) { return std::sqrt(polyClipDist2(k, P)) + std::sqrt(polyClipDist2(k, Q)); };
    auto pair = [&](const CPoint& u, const CPoint& v) {
        return (clipSamePoint(A, u) && clipSamePoint(B, v)) || (clipSamePoint(A, v) && clipSamePoint(B, u));
    };
    // Between opposite corners both ways round are possible, so the corner with the smaller summed
    // distance to P and Q wins. For P (-10, 200) and Q (200, -10) around 0..100 by 0..50, (100,
    // 50) sums to about 303 and (0, 0) to about 400, so (100, 50) is taken.
    if (pair(lb, rt)) {
        out = sumTo(rb) > sumTo(lt) ? lt : rb;
        return true;
    }
    if (pair(lt, rb)) {
        out = sumTo(rt) > sumTo(lb) ? lb : rt;
        return true;
    }
    const bool aSide = A.x == r.left || A.x == r.right, aTopBottom = A.y == r.top || A.y == r.bottom;
    const bool bSide = B.x == r.left || B.x == r.right, bTopBottom = B.y == r.top || B.y == r.bottom;
    if (aSide && bTopBottom) {
        out = {A.x, B.y};
        return true;
    }
    if (aTopBottom && bSide) {
        out = {B.x, A.y};
        return true;
    }
    return false;
}

void mergeEqual(std::vector<CPoint>& v) {
    v.erase(std::unique(v.begin(), v.end(), clipSamePoint), v.end());
}

// Removes points in the middle of runs along the border (spikes out and back included) until
// none is left; works on the ring without its closing point.
void simplifyBorder(const CRect& r, std::vector<CPoint>& ring) {
    bool changed = true;
    while (changed && ring.size() > 2) {
        changed = false;
        for (std::size_t i = 0; i < ring.size() && ring.size() > 2;) {
            const std::size_t m = ring.size();
            const CPoint& A = ring[i];
            const std::size_t jb = (i + 1) % m, jc = (i + 2) % m;
            const CPoint& B = ring[jb];
            const CPoint& C = ring[jc];
            // B need not lie between A and C: in (10, 0), (60, 0), (30, 0) on the top border, the
            // spike at 60 goes too. Points inside the rectangle are left alone, even on a straight
            // line.
            const bool alongY = A.y == B.y && B.y == C.y && (B.y == r.top || B.y == r.bottom) && B.x != A.x && B.x != C.x;
            const bool alongX = A.x == B.x && B.x == C.x && (B.x == r.left || B.x == r.right) && B.y != A.y && B.y != C.y;
            if (alongY || alongX) {
                // A, B and C refer into the vector and are invalid after this erase.
                ring.erase(ring.begin() + std::ptrdiff_t(jb));
                changed = true;
                // Neighbours that met now may be equal: merge them around the ring.
                mergeEqual(ring);
                while (ring.size() > 1 && clipSamePoint(ring.front(), ring.back())) ring.pop_back();
                // The previous point now has new successors, so its triple is tested again.
                if (i > 0) --i;
            } else {
                ++i;
            }
        }
    }
}

} // namespace

int _kCalClipPolygon(const CRect& rc, const CPoint* pts, int n, CPoint* out) {
    if (!pts || !out || n <= 0) return 0;
    double minx = pts[0].x, maxx = pts[0].x, miny = pts[0].y, maxy = pts[0].y;
    for (int i = 1; i < n; ++i) {
        minx = std::min(minx, double(pts[i].x));
        maxx = std::max(maxx, double(pts[i].x));
        miny = std::min(miny, double(pts[i].y));
        maxy = std::max(maxy, double(pts[i].y));
    }
    if (minx >= rc.left && maxx <= rc.right && miny >= rc.top && maxy <= rc.bottom) {
        std::copy(pts, pts + n, out);
        return n;
    }
    // Merely touching the border counts as outside here, since no area would remain. The inside
    // test must run first, or a flat polygon lying on the border would be dropped instead of
    // copied.
    if (minx >= rc.right || maxx <= rc.left || miny >= rc.bottom || maxy <= rc.top) return 0;

    std::vector<char> in(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) in[std::size_t(i)] = insideRc(rc, pts[i]) ? 1 : 0;
    std::vector<CPoint> o;
    // An edge adds at most four points: two ends and up to two between. One more closes the ring.
    o.reserve(std::size_t(4 * n + 1));
    CPoint c[4];
    for (int i = 0; i + 1 < n; ++i) {
        const CPoint& P = pts[i];
        const CPoint& Q = pts[i + 1];
        const bool inP = in[std::size_t(i)], inQ = in[std::size_t(i) + 1];
        if (inP && inQ) {
            o.push_back(P);
            o.push_back(Q);
            continue;
        }
        const int k = crossings(rc, P, Q, inP, inQ, c);
        o.push_back(inP ? P : clampTo(rc, P));
        if (k > 0) {
            o.insert(o.end(), c, c + k);
        } else if (!inP && !inQ) {
            CPoint corner;
            // Without the corner, the edge (-30, 10) to (10, -30), clamped to (0, 10) and (10, 0),
            // would cut a triangle off the corner (0, 0) inside the rectangle.
            if (clipCornerOf(rc, clampTo(rc, P), clampTo(rc, Q), P, Q, corner)) o.push_back(corner);
        }
        o.push_back(inQ ? Q : clampTo(rc, Q));
    }
    if (o.empty()) return 0;
    o.push_back(o.front());
    mergeEqual(o);
    // The ring without its closing point, simplified along the border, then closed again.
    while (o.size() > 1 && clipSamePoint(o.front(), o.back())) o.pop_back();
    simplifyBorder(rc, o);
    mergeEqual(o);
    // Two points or fewer enclose no area.
    if (o.size() <= 2) return 0;
    o.push_back(o.front());
    std::copy(o.begin(), o.end(), out);
    return int(o.size());
}
