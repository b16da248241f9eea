/*
 * Geometry helpers that work on raw point arrays and keep no state between calls. The general
 * point-in-polygon test intersects a horizontal line through the point with the edges, collects
 * the crossings sorted by x, and reads inside or outside from the parity of the interval that
 * holds the point. The box and triangle tests need no crossings and compare cross-product signs
 * instead. The segment search solves pairs of line equations and then checks that the solution
 * lies on both segments.
 */
#include "db/geom/polygon.h"

#include "db/geom/line_cross.h"
#include "db/geom/scan_crs.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPiPolygon = 6.283185307179586;

// _qnvGetLineVtmnX: an edge flatter than this is horizontal; the ends are widened by it.
constexpr double kScanEdgeTol = 1e-8;
// _kIsVtInsidePolygon: largest margin around a crossing interval.
constexpr double kInsideMarginMax = 1e-8;

// Side of p from the edge a -> b: the cross product (b - a) x (p - b).
double edgeSide(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& p) {
    return (b.x - a.x) * (p.y - b.y) - (b.y - a.y) * (p.x - b.x);
}

// No two of the products have strictly opposite signs.
int sameSide(const double* e, int n) {
    bool pos = false;
    bool neg = false;
    for (int i = 0; i < n; ++i) {
        if (e[i] > 0.0) pos = true;
        if (e[i] < 0.0) neg = true;
    }
    return (pos && neg) ? 0 : 1;
}

} // namespace

int _kGetPolygonInCirc(double r, int n, double angle, const tagDVT2D* c, tagDVT2D* out) {
    if (n <= 2 || !(r > 0.0)) return 0;
    if (out) {
        // The centre is copied first, so out may overlap c.
        const tagDVT2D cc = *c;
        for (int i = 0; i < n; ++i) {
            // With r = 2, n = 4, angle = 0 and the centre at the origin, the vertices are (0, 2),
            // (-2, 0), (0, -2) and (2, 0).
            const double a = angle + kTwoPiPolygon * i / n;
            out[i] = {cc.x - r * std::sin(a), cc.y + r * std::cos(a)};
        }
    }
    return n;
}

int _qnvGetLineVtmnX(double y, const tagDVT2D* p, const tagDVT2D* q, tagDVT2DMN* rec) {
    if (std::fabs(p->y - q->y) < kScanEdgeTol) return 0;
    int dir;
    if (p->y < q->y) {
        if (y < p->y - kScanEdgeTol || y > q->y + kScanEdgeTol) return 0;
        dir = -1;
    } else {
        if (y < q->y - kScanEdgeTol || y > p->y + kScanEdgeTol) return 0;
        dir = 1;
    }
    // The flatness test above keeps the divisor at 1e-8 or more in size. For the edge (0, 0) to
    // (4, 2) and y = 1 this gives x = 2, with n = -1.
    rec->x = p->x + (y - p->y) * (q->x - p->x) / (q->y - p->y);
    rec->y = y;
    rec->m = 0;
    rec->n = dir;
    return 1;
}

int _qnvGetPolyVtmnX(double y, int n, const tagDVT2D* points, CKVt2DMNAr& array, int filter) {
    array.SetSize(0);
    int count = 0;
    for (int i = 0; i + 1 < n; ++i) {
        tagDVT2DMN rec;
        // Edge ends are inclusive, so a vertex shared by two sloping edges is reported twice; the
        // filter deals with such close crossings.
        if (_qnvGetLineVtmnX(y, &points[i], &points[i + 1], &rec)) {
            array.ckSortInc(1, &rec);
            ++count;
        }
    }
    if (filter && count > 0) return array._ckFilt();
    return count;
}

int _kIsVtInsidePolygon(int n, const tagDVT2D* points, const tagDVT2D* p) {
    if (n <= 1) return 0;
    if (n == 2) {
        const auto [x0, x1] = std::minmax(points[0].x, points[1].x);
        const auto [y0, y1] = std::minmax(points[0].y, points[1].y);
        return (x0 <= p->x && p->x <= x1 && y0 <= p->y && p->y <= y1) ? 1 : 0;
    }
    CKVt2DMNAr crs;
    const int count = _qnvGetPolyVtmnX(p->y, n, points, crs, 1);
    for (int i = 0; i + 1 < count; ++i) {
        const double xa = crs[i].x;
        const double xb = crs[i + 1].x;
        // The margin is a quarter of the gap, capped at 1e-8, so it stays small beside a narrow
        // interval: a gap of 4e-9 gives 1e-9.
        const double m = std::clamp((xb - xa) / 4.0, 0.0, kInsideMarginMax);
        // Even intervals are inside: with crossings at 0, 2, 6 and 8, x = 1 falls in interval 0
        // and gives 1, x = 4 falls in interval 1 and gives 0.
        if (xa - m < p->x && p->x < xb + m) return (i % 2 == 0) ? 1 : 0;
    }
    return 0;
}

int _kIsVtInsidePolygonEx(int n, const tagDVT2D* points, int m, const tagDVT2D* qs) {
    if (n <= 1) return 0;
    for (int i = 0; i < m; ++i)
        if (!_kIsVtInsidePolygon(n, points, &qs[i])) return 0;
    return 1;
}

int _kIsInsideBox(const tagDVT2D* p, const tagDVT2D* b) {
    // Either winding works, since only mixed signs reject. For the box (0,0), (2,0), (2,2), (0,2),
    // the point (3, 1) gives 2 for the first edge and -2 for the second, so it is outside.
    const double e[4] = {edgeSide(b[0], b[1], *p), edgeSide(b[1], b[2], *p), edgeSide(b[2], b[3], *p),
                         edgeSide(b[3], b[0], *p)};
    return sameSide(e, 4);
}

int _kIsInsideTriangle(const tagDVT2D* p, const tagDVT2D* a, const tagDVT2D* b, const tagDVT2D* c) {
    const double e[3] = {edgeSide(*a, *b, *p), edgeSide(*b, *c, *p), edgeSide(*c, *a, *p)};
    return sameSide(e, 3);
}

int kGetNearCrossP(tagDVT2D p1, tagDVT2D p2, int n, const tagDVT2D* points, int* index, tagDVT2D* out) {
    // Coefficients relative to p1 keep far-off coordinates precise.
    auto lineOf = [&](const tagDVT2D& p, const tagDVT2D& q) {
        tyLINE_COFF l;
        l.a = q.y - p.y;
        l.b = p.x - q.x;
        l.c = -(l.a * (p.x - p1.x) + l.b * (p.y - p1.y));
        return l;
    };
    auto onSeg = [](const tagDVT2D& x, const tagDVT2D& a, const tagDVT2D& b) {
        // The point already lies on the line, so a product of at most 0 places it between a and b,
        // ends included.
        return (x.x - a.x) * (x.x - b.x) + (x.y - a.y) * (x.y - b.y) <= 0.0;
    };
    const tyLINE_COFF L1 = lineOf(p1, p2);
    for (int j = n - 1; j >= 0; --j) {
        const tyLINE_COFF L2 = lineOf(points[j], points[j + 1]);
        double x = 0.0;
        double y = 0.0;
        if (!Linear2_Equ_Solve(&L1, &L2, &x, &y)) continue;
        // The solution is relative to p1, so p1 is added back before the segment tests.
        const tagDVT2D c{x + p1.x, y + p1.y};
        if (onSeg(c, p1, p2) && onSeg(c, points[j], points[j + 1])) {
            if (index) *index = j;
            if (out) *out = c;
            return 1;
        }
    }
    return 0;
}
