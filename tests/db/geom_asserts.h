/*
 * Builds points in a short form and compares points or extents within a tolerance, returning gtest
 * assertion results. The extent check runs the point check on both corners, so one rule holds
 * throughout: each axis is judged separately, and a difference of exactly tol passes. A failure
 * carries the coordinates into the test output.
 */
#pragma once
// Point and extent comparisons shared by the geometry and curve tests.

#include "db/geom/dvt2d.h"
#include "db/geom/reg2d.h"
#include "tests/support/test_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace geomtest {

using tvtest::kPi;

inline tagDVT2D P(double x, double y) {
    return tagDVT2D{x, y};
}

// Both coordinates within tol.
inline ::testing::AssertionResult near(const tagDVT2D& a, const tagDVT2D& b, double tol = 1e-9) {
    // A NaN coordinate fails, because no comparison with NaN is true.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ") tol " << tol;
}

// Both corners within tol.
inline ::testing::AssertionResult nearReg(const CKDReg2D& a, const CKDReg2D& b, double tol = 1e-9) {
    if (near(a.vmin, b.vmin, tol) && near(a.vmax, b.vmax, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "[" << a.vmin.x << ", " << a.vmin.y << " .. " << a.vmax.x << ", " << a.vmax.y << "] vs ["
           << b.vmin.x << ", " << b.vmin.y << " .. " << b.vmax.x << ", " << b.vmax.y << "]";
}

} // namespace geomtest
