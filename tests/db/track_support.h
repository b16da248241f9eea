/*
 * Turns centres, radii and angles in radians into points, line entities and raw arc records, so
 * that a test can state a curve by its parameters. The two record setters put centre, start and
 * end into vt[0], vt[1] and vt[2] and leave other fields as they were.
 */
#pragma once
// Shared helpers of the path-track tests: points and curves built from angles.

#include "db/core/line.h"
#include "db/core/prim_records.h"

#include <cmath>
#include <numbers>

namespace tracktest {

constexpr double kPi = std::numbers::pi;

inline tagDVT2D P(double x, double y) { return {x, y}; }

inline tagDVT2D polarPt(double a, double r = 1.0) { return {r * std::cos(a), r * std::sin(a)}; }

inline double kDistanceOf(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

inline CZlLine line(tagDVT2D a, tagDVT2D b) { return CZlLine(_CZlEntAttr{}, a, b); }

inline void setArc(tagZlARC& arc, tagDVT2D c, double r, double a0, double a1, int dir) {
    arc.vt[0] = c;
    arc.vt[1] = {c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
    arc.vt[2] = {c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
    arc.r = r;
    arc.dir = dir;
}

inline void setEarc(tagZlEARC& e, tagDVT2D c, double a, double b, double rot, double t0, double t1, int dir) {
    e.vt[0] = c;
    // Taken on the unrotated ellipse, then turned by rot and moved to c; t is the ellipse
    // parameter, not the polar angle.
    auto at = [&](double t) {
        const double x = a * std::cos(t), y = b * std::sin(t);
        return P(c.x + x * std::cos(rot) - y * std::sin(rot), c.y + x * std::sin(rot) + y * std::cos(rot));
    };
    e.vt[1] = at(t0);
    e.vt[2] = at(t1);
    e.a = a;
    e.b = b;
    e.angle = rot;
    e.dir = dir;
}

} // namespace tracktest
