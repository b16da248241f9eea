#pragma once
// Shared helpers of the curve entity tests: points, extents and arcs built from angles.

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"
#include "db/geom/reg2d.h"

#include "tests/db/geom_asserts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace curvetest {

// Puts the curve switches back when the test ends.
struct SwitchGuard {
    ~SwitchGuard() { _CKMVar::_ckResetCurveSwitches(); }
};

using namespace geomtest;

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
