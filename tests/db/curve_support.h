#pragma once
// Shared helpers of the curve entity tests: points, extents and arcs built from angles.

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/geom/reg2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace curvetest {

constexpr double kPi = std::numbers::pi;

inline tagDVT2D P(double x, double y) {
    return tagDVT2D{x, y};
}

inline ::testing::AssertionResult near(const tagDVT2D& a, const tagDVT2D& b, double tol = 1e-9) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

inline ::testing::AssertionResult nearReg(const CKDReg2D& a, const CKDReg2D& b, double tol = 1e-9) {
    if (near(a.vmin, b.vmin, tol) && near(a.vmax, b.vmax, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "[" << a.vmin.x << ", " << a.vmin.y << " .. " << a.vmax.x << ", " << a.vmax.y << "] vs ["
           << b.vmin.x << ", " << b.vmin.y << " .. " << b.vmax.x << ", " << b.vmax.y << "]";
}

// An arc about c with radius r from angle a0 to angle a1 (radians) in direction dir.
inline void setArc(tagZlARC& arc, tagDVT2D c, double r, double a0, double a1, int dir) {
    arc.vt[0] = c;
    arc.vt[1] = {c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
    arc.vt[2] = {c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
    arc.r = r;
    arc.dir = dir;
}

// The extent of the arc by dense sampling of its counter-clockwise sweep.
inline CKDReg2D sampledArcReg(const _CZlArc& arc, int steps = 20000) {
    double a0 = 0, a1 = 0;
    arc._ckGetTermAngle(&a0, &a1, 1);
    CKDReg2D reg;
    reg.kPreReg();
    for (int i = 0; i <= steps; ++i) {
        const double a = a0 + (a1 - a0) * i / steps;
        reg.kExpand(P(arc.vt[0].x + arc.r * std::cos(a), arc.vt[0].y + arc.r * std::sin(a)));
    }
    return reg;
}

} // namespace curvetest
