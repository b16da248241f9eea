#pragma once
// Shared helpers of the construction tests: curve entities by parameters, points on them and
// their normals, and residuals that say how far a point lies off a curve.

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/line.h"
#include "db/core/oval.h"

#include "tests/db/geom_asserts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace constest {

using namespace geomtest;

struct Ell {
    tagDVT2D c;
    double a, b, phi;

    // The point at the parameter t.
    tagDVT2D at(double t) const {
        const double x = a * std::cos(t), y = b * std::sin(t);
        return {c.x + x * std::cos(phi) - y * std::sin(phi), c.y + x * std::sin(phi) + y * std::cos(phi)};
    }
    // p in the ellipse's own frame.
    tagDVT2D local(const tagDVT2D& p) const {
        const double dx = p.x - c.x, dy = p.y - c.y;
        return {dx * std::cos(phi) + dy * std::sin(phi), -dx * std::sin(phi) + dy * std::cos(phi)};
    }
    // |x^2/a^2 + y^2/b^2 - 1|: 0 on the curve, about the relative distance off it.
    double residual(const tagDVT2D& p) const {
        const tagDVT2D l = local(p);
        return std::fabs(l.x * l.x / (a * a) + l.y * l.y / (b * b) - 1.0);
    }
    // The unit normal at the curve's point p, in drawing coordinates.
    tagDVT2D normal(const tagDVT2D& p) const {
        const tagDVT2D l = local(p);
        const double nx = l.x / (a * a), ny = l.y / (b * b), n = std::hypot(nx, ny);
        return {(nx * std::cos(phi) - ny * std::sin(phi)) / n, (nx * std::sin(phi) + ny * std::cos(phi)) / n};
    }
    std::unique_ptr<CZlOval> oval() const { return std::make_unique<CZlOval>(c, a, b, phi); }
};

inline std::unique_ptr<CZlCirc> circ(tagDVT2D c, double r) {
    return std::make_unique<CZlCirc>(c, r);
}

// The ellipse as a circle entity (round: its first radius) or as an oval.
inline std::unique_ptr<CZlEnt> circOrOval(const Ell& el, bool round) {
    if (round) return circ(el.c, el.a);
    return el.oval();
}

inline std::unique_ptr<CZlLine> line(tagDVT2D s, tagDVT2D e) {
    return std::make_unique<CZlLine>(_CZlEntAttr{}, s, e);
}

// An arc about c with radius r from angle a0 to a1 in direction dir.
inline std::unique_ptr<CZlArc> arc(tagDVT2D c, double r, double a0, double a1, int dir) {
    auto e = std::make_unique<CZlArc>();
    e->vt[0] = c;
    e->vt[1] = {c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
    e->vt[2] = {c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
    e->r = r;
    e->dir = dir;
    return e;
}

// An elliptic arc of the ellipse between the parameters t0 and t1 in direction dir.
inline std::unique_ptr<CZlEarc> earc(const Ell& el, double t0, double t1, int dir) {
    auto e = std::make_unique<CZlEarc>();
    e->vt[0] = el.c;
    e->vt[1] = el.at(t0);
    e->vt[2] = el.at(t1);
    e->a = el.a;
    e->b = el.b;
    e->angle = el.phi;
    e->dir = dir;
    return e;
}

inline tagDVT2D sub(const tagDVT2D& p, const tagDVT2D& q) {
    return {p.x - q.x, p.y - q.y};
}

// (x, y) turned a quarter counter-clockwise.
inline tagDVT2D rot90v(const tagDVT2D& v) {
    return {-v.y, v.x};
}

inline double dist(const tagDVT2D& p, const tagDVT2D& q) {
    return std::hypot(p.x - q.x, p.y - q.y);
}

// |unit(d) . n|: 0 when the direction d is perpendicular to the unit normal n.
inline double across(const tagDVT2D& d, const tagDVT2D& n) {
    return std::fabs((d.x * n.x + d.y * n.y) / std::hypot(d.x, d.y));
}

} // namespace constest

namespace constest {

// Distance from x to the ellipse, by sampling and a golden-section refinement (independent of
// the library's feet).
inline double ellDist(const Ell& el, const tagDVT2D& x) {
    const int n = 4096;
    double bestT = 0, best = 1e300;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / n, d = dist(el.at(t), x);
        if (d < best) best = d, bestT = t;
    }
    double lo = bestT - 2 * kPi / n, hi = bestT + 2 * kPi / n;
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 100; ++i) {
        const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
        if (dist(el.at(m1), x) < dist(el.at(m2), x))
            hi = m2;
        else
            lo = m1;
    }
    return std::min(best, dist(el.at((lo + hi) / 2), x));
}

// Distance from x to the infinite line through s and e.
inline double lineDist(const tagDVT2D& s, const tagDVT2D& e, const tagDVT2D& x) {
    return std::fabs((e.x - s.x) * (x.y - s.y) - (e.y - s.y) * (x.x - s.x)) / dist(s, e);
}

} // namespace constest

namespace constest {

// p + k v.
inline tagDVT2D addOut(const tagDVT2D& p, const tagDVT2D& v, double k) {
    return {p.x + k * v.x, p.y + k * v.y};
}

} // namespace constest

namespace constest {

// The circles (c1, r1) and (c2, r2) touch, outside or inside, within tol.
inline bool touches(const tagDVT2D& c1, double r1, const tagDVT2D& c2, double r2, double tol) {
    const double d = dist(c1, c2);
    return std::fabs(d - (r1 + r2)) < tol || std::fabs(d - std::fabs(r1 - r2)) < tol;
}

} // namespace constest

namespace constest {

// The circle (c, R) touches the ellipse at t: t on the curve, at distance R from c, and c on
// the curve's normal there.
inline ::testing::AssertionResult touchesAt(const Ell& el, const tagDVT2D& t, const tagDVT2D& c, double R, double tol) {
    const double size = std::max(el.a, el.b);
    if (el.residual(t) > tol / size || std::fabs(dist(c, t) - R) > tol ||
        across(rot90v(sub(c, t)), el.normal(t)) > tol / R)
        return ::testing::AssertionFailure() << "residual " << el.residual(t) << " |c - t| - R "
                                             << dist(c, t) - R << " across " << across(rot90v(sub(c, t)), el.normal(t));
    return ::testing::AssertionSuccess();
}

} // namespace constest

namespace constest {

// Owns an entity made by the library (destroyed with ckDel).
struct EntDel {
    void operator()(CZlEnt* e) const {
        if (e) e->ckDel();
    }
};
using EntPtr = std::unique_ptr<CZlEnt, EntDel>;

} // namespace constest
