#pragma once
// Point comparisons shared by the vector tests.

#include "db/geom/dvt2d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vectest {

inline tagDVT2D P(double x, double y) {
    return tagDVT2D{x, y};
}

// Both coordinates within tol.
inline ::testing::AssertionResult near(const tagDVT2D& a, const tagDVT2D& b, double tol = 1e-9) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ") tol " << tol;
}

constexpr double kPi = 3.141592653589793;

} // namespace vectest
