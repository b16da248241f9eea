#pragma once
// Shared helpers of the ellipse tests: points, ellipse points and elliptic arcs by parameter,
// and the area moments of a polygon as an independent reference.

#include "db/core/earc.h"
#include "db/core/oval.h"
#include "db/geom/area_moment.h"

#include "tests/db/geom_asserts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace elltest {

using namespace geomtest;

// The point of the ellipse (c, a, b, phi) at the parameter t.
inline tagDVT2D ellPt(tagDVT2D c, double a, double b, double phi, double t) {
    const double x = a * std::cos(t), y = b * std::sin(t);
    return {c.x + x * std::cos(phi) - y * std::sin(phi), c.y + x * std::sin(phi) + y * std::cos(phi)};
}

// An elliptic arc with its ends at the parameters t0 and t1.
inline void setEarc(tagZlEARC& e, tagDVT2D c, double a, double b, double phi, double t0, double t1, int dir) {
    e.vt[0] = c;
    e.vt[1] = ellPt(c, a, b, phi, t0);
    e.vt[2] = ellPt(c, a, b, phi, t1);
    e.a = a;
    e.b = b;
    e.angle = phi;
    e.dir = dir;
}

// Area and the integrals of y, x, y^2, x^2 over a counter-clockwise polygon, about the origin.
struct PolyMom {
    double A = 0, Sy = 0, Sx = 0, Iy = 0, Ix = 0;
};

inline PolyMom polyMoments(const std::vector<tagDVT2D>& p) {
    PolyMom m;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        const tagDVT2D& a = p[i];
        const tagDVT2D& b = p[(i + 1) % n];
        const double cr = a.x * b.y - b.x * a.y;
        m.A += cr / 2;
        m.Sx += (a.x + b.x) * cr / 6;
        m.Sy += (a.y + b.y) * cr / 6;
        m.Ix += (a.x * a.x + a.x * b.x + b.x * b.x) * cr / 12;
        m.Iy += (a.y * a.y + a.y * b.y + b.y * b.y) * cr / 12;
    }
    return m;
}

// The integrals of a record about the origin (parallel-axis rule), added to m.
inline void addAbs(PolyMom& m, const tyAREAMOM& r) {
    m.A += r.dA;
    m.Sx += r.dSx + r.dRefX * r.dA;
    m.Sy += r.dSy + r.dRefY * r.dA;
    m.Ix += r.dIx + 2 * r.dRefX * r.dSx + r.dRefX * r.dRefX * r.dA;
    m.Iy += r.dIy + 2 * r.dRefY * r.dSy + r.dRefY * r.dRefY * r.dA;
}

inline ::testing::AssertionResult nearMom(const PolyMom& a, const PolyMom& b, double rel) {
    const double v[5][2] = {{a.A, b.A}, {a.Sy, b.Sy}, {a.Sx, b.Sx}, {a.Iy, b.Iy}, {a.Ix, b.Ix}};
    const char* names[5] = {"A", "Sy", "Sx", "Iy", "Ix"};
    // The first moments may vanish: compare them at the scale of the area times the size.
    const double size = std::sqrt(std::fabs(b.A));
    const double scale[5] = {std::fabs(b.A), std::fabs(b.A) * size, std::fabs(b.A) * size,
                             std::fabs(b.A) * size * size, std::fabs(b.A) * size * size};
    for (int i = 0; i < 5; ++i) {
        const double s = std::max(std::fabs(v[i][1]), scale[i]);
        if (!(std::fabs(v[i][0] - v[i][1]) <= rel * s))
            return ::testing::AssertionFailure() << names[i] << ": " << v[i][0] << " vs " << v[i][1];
    }
    return ::testing::AssertionSuccess();
}

} // namespace elltest
