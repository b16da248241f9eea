#include "db/geom/distance.h"

#include "db/geom/mvar.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// kDistp2Of_PntToLine: a squared segment length at or below this is degenerate.
constexpr double kPntToLineLen2Zero = 1e-200;

double dist2Distance(const tagDVT2D& a, const tagDVT2D& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return dy * dy + dx * dx;
}

// Strict square test shared by the _kCheckEqual family.
bool equalWithin(const tagDVT2D& p, const tagDVT2D& q, double tol) {
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    return -tol < dx && dx < tol && -tol < dy && dy < tol;
}

} // namespace

double kDistance2D(const tagDVT2D* a, const tagDVT2D* b) {
    return std::hypot(b->x - a->x, b->y - a->y);
}

double kDistance2Dp2(const tagDVT2D* a, const tagDVT2D* b) {
    return dist2Distance(*a, *b);
}

double kDistanceOfPoly2D(int n, const tagDVT2D* points) {
    double len = 0.0;
    for (int i = 0; i + 1 < n; ++i)
        len += kDistance2D(&points[i], &points[i + 1]);
    return len;
}

int kGetNearVtOfPoly2D(tagDVT2D p, int n, const tagDVT2D* points, double* d2) {
    if (n < 1) return -1; // no vertex to name
    int best = 0;
    double bestD = dist2Distance(p, points[0]);
    for (int i = 1; i < n; ++i) {
        const double d = dist2Distance(p, points[i]);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    if (d2) *d2 = bestD;
    return best;
}

int kDistp2Of_PntToLine(const tagDVT2D* p, const tagDVT2D* a, const tagDVT2D* b, double* d2) {
    const double ex = b->x - a->x;
    const double ey = b->y - a->y;
    const double e = ex * ex + ey * ey;
    const double da = dist2Distance(*p, *a);
    const double db = dist2Distance(*b, *p);
    if (e <= kPntToLineLen2Zero) {
        if (d2) *d2 = da < db ? da : db;
        return 0;
    }
    const double ax = p->x - a->x;
    const double ay = p->y - a->y;
    // On or outside the circle over the segment: the nearer end.
    if (ax * (b->x - p->x) + ay * (b->y - p->y) <= 0.0) {
        if (d2) *d2 = da < db ? da : db;
        return 1;
    }
    const double cr = ax * ey - ay * ex;
    if (d2) *d2 = cr * cr / e;
    return 1;
}

int kDistp2Of_PntToPoly2D(int n, const void* points, int stride, const tagDVT2D* p, int* index, double* d2) {
    if (n < 2 || !points) return 0;
    const auto* base = static_cast<const unsigned char*>(points);
    auto at = [&](int i) {
        tagDVT2D v;
        std::memcpy(&v, base + std::ptrdiff_t(i) * stride, sizeof v);
        return v;
    };
    double best = _CKMVar::sm_dMAX;
    int bestI = -1;
    tagDVT2D a = at(0);
    for (int i = 0; i + 1 < n; ++i) {
        const tagDVT2D b = at(i + 1);
        double d = 0.0;
        if (kDistp2Of_PntToLine(p, &a, &b, &d) && d < best) {
            best = d;
            bestI = i;
        }
        a = b;
    }
    if (bestI < 0) return 0;
    if (index) *index = bestI;
    if (d2) *d2 = best;
    return 1;
}

int _kCheckEqual1Px1P(const tagDVT2D* p, const tagDVT2D* q, double tol) {
    return equalWithin(*p, *q, tol) ? 1 : 0;
}

int _kCheckEqual1Px2P(const tagDVT2D* p, const tagDVT2D* pair, double tol) {
    if (equalWithin(*p, pair[0], tol)) return 1;
    if (equalWithin(*p, pair[1], tol)) return 2;
    return 0;
}

int _kCheckEqual1PxNP(const tagDVT2D* p, int n, const tagDVT2D* points, double tol) {
    for (int i = 0; i < n; ++i)
        if (equalWithin(*p, points[i], tol)) return i + 1;
    return 0;
}
