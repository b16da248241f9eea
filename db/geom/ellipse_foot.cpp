#include "db/geom/ellipse_foot.h"

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/geom/distance.h"
#include "db/geom/vec_calc.h"
#include "db/geom/vec_calc_ent.h"
#include "db/geom/geom_band.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace {

constexpr double kTwoPiEllipseFoot = 2.0 * std::numbers::pi;

// _kVecCalcPerElps: radii closer than this make a circle.
constexpr double kPerCircTol = 1e-6;
// _kVecCalcPerElps: a point this near the centre of a circle has no direction.
constexpr double kPerZero = 1e-200;
// _kVecCalcPerElps: band of the ellipse equation within which the point lies on the ellipse.
constexpr double kPerOnTol = 0.00001;
// _kVecCalcPerElps: frame coordinates below this lie at the centre.
constexpr double kPerAxisTol = 0.0001;
// _kVecCalcOnCurveMask: slack of the segment test, in mm^2 for a segment of 1 mm (see there).
constexpr double kOnSegTol = 1e-6;
// _kVecCalcIsAtDist: distance band.
constexpr double kAtDistTol = 1e-6;

// All feet: samples of the foot condition over a turn and their sign changes.
constexpr int kFootSamples = 512;
// Bisection steps on one bracket (to the last bit of the parameter).
constexpr int kFootBisect = 80;

// The foot condition at the parameter t for the point (X, Y) and the ellipse (a, b), all in
// the ellipse's frame divided by the larger radius: (P - E(t)) . E'(t).
double footCond(double X, double Y, double a, double b, double t) {
    const double s = std::sin(t), c = std::cos(t);
    return -a * X * s + b * Y * c + (a * a - b * b) * s * c;
}
double footCondDt(double X, double Y, double a, double b, double t) {
    const double s = std::sin(t), c = std::cos(t);
    return -a * X * c - b * Y * s + (a * a - b * b) * (c * c - s * s);
}

// The root of the foot condition in the bracket [lo, hi] whose ends differ in sign, by
// Newton steps kept inside the shrinking bracket (bisection where a step would leave it).
double footRoot(double x, double y, double a, double b, double lo, double hi, double glo) {
    double t = 0.5 * (lo + hi);
    for (int k = 0; k < kFootBisect; ++k) {
        const double g = footCond(x, y, a, b, t);
        if (g == 0.0) return t;
        if ((g < 0.0) == (glo < 0.0)) {
            lo = t;
            glo = g;
        } else {
            hi = t;
        }
        const double d = footCondDt(x, y, a, b, t);
        double next = d != 0.0 ? t - g / d : lo - 1.0;
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (next == t || next <= lo || next >= hi) return t; // the bracket cannot shrink further
        if (std::fabs(next - t) < 1e-16 * (1.0 + std::fabs(t))) return next;
        t = next;
    }
    return t;
}

// Every foot of the perpendiculars from (X, Y) on the ellipse (a, b) (frame coordinates)
// into out[4], in the order of their parameters from 0; the count.
int allFeet(double X, double Y, double a, double b, tagDVT2D* out) {
    const double m = std::max(std::fabs(a), std::fabs(b));
    const double x = X / m, y = Y / m, ea = a / m, eb = b / m;
    const double k = ea * ea - eb * eb;
    // The samples turn (cos, sin) step by step; only the signs are read from them.
    const double h = kTwoPiEllipseFoot / kFootSamples;
    const double ch = std::cos(h), sh = std::sin(h);
    double c = 1.0, s = 0.0;
    auto gAt = [&](double cc, double ss) { return -ea * x * ss + eb * y * cc + k * ss * cc; };
    int n = 0;
    double lastRoot = -1.0;
    double t0 = 0.0, g0 = gAt(c, s);
    for (int i = 1; i <= kFootSamples && n < 4; ++i) {
        const double cn = c * ch - s * sh;
        s = s * ch + c * sh;
        c = cn;
        const double t1 = i * h;
        const double g1 = i == kFootSamples ? footCond(x, y, ea, eb, 0.0) : gAt(c, s);
        double root = 0.0;
        bool found = false;
        if (g0 == 0.0) {
            root = t0;
            found = true;
        } else if ((g0 < 0.0) != (g1 < 0.0) && g1 != 0.0) {
            root = footRoot(x, y, ea, eb, t0, t1, g0);
            found = true;
        }
        if (found && !(lastRoot >= 0.0 && root - lastRoot < 1e-12)) {
            out[n++] = {a * std::cos(root), b * std::sin(root)};
            lastRoot = root;
        }
        t0 = t1;
        g0 = g1;
    }
    return n;
}

double dist2EllipseFoot(const tagDVT2D& a, const tagDVT2D& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

} // namespace

double _kVecCalcPerElps(const tagZlEARC* earc, const tagDVT2D* p, const tagDVT2D* q, tagDVT2D* foot,
                        int mode) {
    const tagDVT2D c = earc->vt[0];
    const tagDVT2D first = earc->dir == 1 ? earc->vt[1] : earc->vt[2];
    const double a = earc->a, b = earc->b, theta = earc->angle;

    const double size = std::max(std::fabs(a), std::fabs(b));
    if (a == b || std::fabs(a - b) < geomband::length(kPerCircTol, size)) {
        const tagDVT2D v{p->x - c.x, p->y - c.y};
        const double d = std::hypot(v.x, v.y);
        if (d < kPerZero) {
            *foot = first;
            return 0.0;
        }
        const double k = a / d;
        if (mode == 0) {
            *foot = {c.x + k * v.x, c.y + k * v.y};
            return std::fabs(d - a);
        }
        *foot = {c.x - k * v.x, c.y - k * v.y};
        return d + a;
    }

    const double s = std::sin(theta), co = std::cos(theta);
    tagDVT2D P, Q;
    kVecCalcEarcAxisRot(p, &P, &c, s, co);
    kVecCalcEarcAxisRot(q, &Q, &c, s, co);
    const double X = P.x, Y = P.y;
    const double a2 = a * a, b2 = b * b;

    if (std::fabs(X * X / a2 + Y * Y / b2 - 1.0) < kPerOnTol) {
        *foot = mode == 1 ? tagDVT2D{2.0 * c.x - p->x, 2.0 * c.y - p->y} : *p;
        return 0.0;
    }

    // Every foot (the real roots of E^2 x^4 + 2 X E x^3 + c2 x^2 - 2 X k x - a^2 X^2 with
    // E = b^2 / a^2 - 1, k = b^2 - a^2, c2 = (a^2 X^2 + b^2 Y^2 - k^2) / a^2), found on the
    // parameter of the ellipse: each lies on the ellipse, and none is lost to a poor factor
    // split or to the rounding of closed forms near the axes and on nearly round ellipses.
    tagDVT2D cand[4];
    const int n = allFeet(X, Y, a, b, cand);
    if (n == 0) {
        // No candidate: the point moved onto the ellipse along its ray.
        tagDVT2D m = *p;
        kVecCalcMoveElpsPnt(&m, &c, a, b, theta);
        *foot = mode == 1 ? tagDVT2D{2.0 * c.x - m.x, 2.0 * c.y - m.y} : m;
        return 0.0;
    }
    int best = 0;
    // At the centre the feet are the four axis ends: the one nearest to Q whatever the mode.
    // The band is measured against the evolute (half-widths |a^2 - b^2| / a and / b), inside
    // which a foot lies near each axis end; the foot taken is the true one near that end.
    const double k2 = std::fabs(a2 - b2);
    if (std::fabs(X) < geomband::length(kPerAxisTol, std::min(size, k2 / std::fabs(a))) &&
        std::fabs(Y) < geomband::length(kPerAxisTol, std::min(size, k2 / std::fabs(b)))) {
        const tagDVT2D ends[4] = {{a, 0.0}, {-a, 0.0}, {0.0, b}, {0.0, -b}};
        int e = 0;
        for (int i = 1; i < 4; ++i)
            if (dist2EllipseFoot(ends[i], Q) < dist2EllipseFoot(ends[e], Q)) e = i;
        for (int i = 1; i < n; ++i)
            if (dist2EllipseFoot(cand[i], ends[e]) < dist2EllipseFoot(cand[best], ends[e])) best = i;
    } else {
        for (int i = 1; i < n; ++i) {
            const double di = dist2EllipseFoot(cand[i], Q), db = dist2EllipseFoot(cand[best], Q);
            if (mode == 1 ? di > db : di < db) best = i;
        }
    }
    const double d = std::sqrt(dist2EllipseFoot(cand[best], P));
    kVecCalcEarcAxisOrg(&cand[best], foot, &c, s, co);
    return d;
}

int _kVecCalcGetConic(CZlEnt* curve, tagDVT2D* centre, tagDVT2D* start, tagDVT2D* end, double* r1, double* r2,
                      double* angle) {
    if (!curve) return 0;
    switch (curve->ckType()) {
    case 3: {
        auto* ci = dynamic_cast<CZlCirc*>(curve);
        if (!ci) return 0;
        *centre = ci->vc;
        *start = *end = {ci->vc.x + ci->r, ci->vc.y};
        *r1 = *r2 = ci->r;
        *angle = 0.0;
        return 1;
    }
    case 4: {
        auto* ar = dynamic_cast<CZlArc*>(curve);
        if (!ar) return 0;
        *centre = ar->vt[0];
        *start = ar->dir == 1 ? ar->vt[1] : ar->vt[2];
        *end = ar->dir == 1 ? ar->vt[2] : ar->vt[1];
        *r1 = *r2 = ar->r;
        *angle = 0.0;
        return 1;
    }
    case 5: {
        auto* ov = dynamic_cast<CZlOval*>(curve);
        if (!ov) return 0;
        *centre = ov->vc;
        *r1 = ov->a;
        *r2 = ov->b;
        *angle = ov->angle == kTwoPiEllipseFoot ? 0.0 : ov->angle;
        return 1;
    }
    case 6: {
        auto* ea = dynamic_cast<CZlEarc*>(curve);
        if (!ea) return 0;
        *centre = ea->vt[0];
        *start = ea->dir == 1 ? ea->vt[1] : ea->vt[2];
        *end = ea->dir == 1 ? ea->vt[2] : ea->vt[1];
        *r1 = ea->a;
        *r2 = ea->b;
        *angle = ea->angle;
        return 1;
    }
    default:
        return 0;
    }
}

void _kVecCalcSetArc(const tagDVT2D* centre, const tagDVT2D* p, const tagDVT2D* q, double r, int dir,
                     tagZlARC* arc) {
    const int d = dir & 0xFF;
    arc->vt[0] = *centre;
    arc->vt[1] = d == 1 ? *p : *q;
    arc->vt[2] = d == 1 ? *q : *p;
    arc->r = r;
    arc->dir = d;
}

void _kVecCalcSetEarc(const tagDVT2D* centre, const tagDVT2D* p, const tagDVT2D* q, double a, double b,
                      double theta, int dir, tagZlEARC* earc) {
    const int d = dir & 0xFF;
    earc->vt[0] = *centre;
    earc->vt[1] = d == 1 ? *p : *q;
    earc->vt[2] = d == 1 ? *q : *p;
    earc->a = a;
    earc->b = b;
    earc->angle = theta;
    earc->dir = d;
}

double _kVecCalcGetLineT(const tagZlLINE* line, const tagDVT2D* p) {
    const tagDVT2D& s = line->vt[0];
    const tagDVT2D& e = line->vt[1];
    if (kVecCalcCheckEquPnt(p, &s)) return 0.0;
    if (kVecCalcCheckEquPnt(p, &e)) return 1.0;
    const double dx = e.x - s.x, dy = e.y - s.y;
    const double l2 = dx * dx + dy * dy;
    if (l2 == 0.0) return 0.0;
    return ((p->x - s.x) * dx + (p->y - s.y) * dy) / l2;
}

int _kVecCalcOnCurveMask(int kind, double* geo, const tagDVT2D* pts, int n) {
    if (n > 2) n = 2;
    int mask = 0;
    switch (kind) {
    case 1: {
        const tagDVT2D s{geo[0], geo[1]}, e{geo[2], geo[3]};
        // A point a little past an end gives about L times its overshoot: the slack lets
        // points past the ends by up to kOnSegTol mm count (by kOnSegTol L on segments
        // shorter than 1 mm).
        const double L = std::hypot(e.x - s.x, e.y - s.y);
        const double slack = L * geomband::length(kOnSegTol, L);
        for (int i = 0; i < n; ++i) {
            const tagDVT2D& P = pts[i];
            if ((s.x - P.x) * (e.x - P.x) + (s.y - P.y) * (e.y - P.y) <= slack) mask |= 1 << i;
        }
        return mask;
    }
    case 3:
    case 5:
        for (int i = 0; i < n; ++i)
            mask |= 1 << i;
        return mask;
    case 4:
    case 6: {
        if (geo[6] != 1.0) {
            std::swap(geo[2], geo[4]);
            std::swap(geo[3], geo[5]);
        }
        const tagDVT2D c{geo[0], geo[1]}, s{geo[2], geo[3]}, e{geo[4], geo[5]};
        for (int i = 0; i < n; ++i)
            if (kVecCalcCheckArcRad(&pts[i], &c, &s, &e)) mask |= 1 << i;
        return mask;
    }
    default:
        return 0;
    }
}

int _kVecCalcIsAtDist(CZlEnt* curve, const tagDVT2D* p, double d, tagDVT2D* out) {
    // A kind without a nearest point leaves the marker unwritten.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    tagDVT2D near{nan, nan};
    double dist = 0.0;
    kVecCalcDistNear(curve, p, p, &near, &dist);
    if (std::isnan(near.x)) return 0;
    if (!(std::fabs(kDistance2D(p, &near) - d) < kAtDistTol)) return 0;
    if (out) *out = near;
    return 1;
}
