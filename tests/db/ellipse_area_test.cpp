// Areas and moments of curve pieces: straight elements in closed form, circular and elliptic
// sectors and their belt bounds against fine polygons, rotated ellipses included.

#include "tests/db/ellipse_support.h"

#include "db/core/arc.h"

#include <gtest/gtest.h>

#include <random>

using elltest::addAbs;
using elltest::ellPt;
using elltest::kPi;
using elltest::nearMom;
using elltest::P;
using elltest::PolyMom;
using elltest::polyMoments;
using elltest::setEarc;

namespace {

// The sector of the ellipse about its centre from t0 to t1 (counter-clockwise) as a polygon,
// taken relative to the centre (full: the ellipse alone).
std::vector<tagDVT2D> sectorPoly(double a, double b, double phi, double t0, double t1, bool full,
                                 int n = 20000) {
    std::vector<tagDVT2D> p;
    if (!full) p.push_back(P(0, 0));
    const int m = full ? n : n + 1;
    for (int i = 0; i < m; ++i)
        p.push_back(ellPt(P(0, 0), a, b, phi, t0 + (t1 - t0) * i / n));
    return p;
}

PolyMom recMom(const tyAREAMOM& r) {
    return {r.dA, r.dSy, r.dSx, r.dIy, r.dIx};
}

} // namespace

TEST(EllipseArea, StraightElements) {
    double sy = 0, sx = 0, iy = 0, ix = 0;
    // Vertical at x = 3 from y = 1 to y = 5.
    const tagDVT2D v0 = P(3, 1), v1 = P(3, 5);
    EXPECT_EQ(_kCalcAreaBeltLine(&v0, &v1, 0, &sy, &sx, &iy, &ix), 0.0);
    EXPECT_EQ(sy, 0.0);
    EXPECT_DOUBLE_EQ(sx, -(5.0 - 1.0) * 9 / 2);
    // Horizontal at height 2 from x = 1 to x = 4.
    const tagDVT2D h0 = P(1, 2), h1 = P(4, 2);
    EXPECT_DOUBLE_EQ(_kCalcAreaBeltLine(&h0, &h1, 0, nullptr, nullptr, nullptr, nullptr), 6.0);

    const tagDVT2D o = P(0, 0), x1 = P(1, 0), y1 = P(0, 1);
    tyAREAMOM t{};
    EXPECT_EQ(_kCalcAreaBeltTri(&t, 0, &o, &x1, &y1, 1), 1);
    EXPECT_DOUBLE_EQ(t.dA, 0.5);
    EXPECT_NEAR(t.dSx, 1.0 / 6, 1e-15);
    EXPECT_NEAR(t.dIx, 1.0 / 12, 1e-15);
    EXPECT_EQ(_kCalcAreaBeltTri(&t, 0, &o, &x1, &y1, 0), 1);
    EXPECT_DOUBLE_EQ(t.dA, -0.5); // the edges in this order run clockwise for the edge sums
    const tagDVT2D x2 = P(2, 0);
    EXPECT_EQ(_kCalcAreaBeltTri(&t, 0, &o, &x1, &x2, 1), 0);

    // A strip between two segments: the trapezoid (0,0) (4,0) (3,2) (1,2).
    const tagDVT2D p0 = P(0, 0), p1 = P(1, 2), q0 = P(4, 0), q1 = P(3, 2);
    EXPECT_EQ(_kCalcAreaBelt2(&t, 0, &p0, &p1, &q0, &q1), 1);
    EXPECT_EQ(t.dRefX, p1.x); // about the first corner of both triangles
    PolyMom abs{};
    addAbs(abs, t);
    EXPECT_TRUE(nearMom(abs, polyMoments({p0, q0, q1, p1}), 1e-12));
    EXPECT_EQ(_kCalcAreaBelt2(&t, 0, &p0, &p0, &q0, &q0), 0);
}

TEST(EllipseArea, FarTriangleWithANearlyVerticalEdge) {
    // 6 mm^2 at 1e7 mm; the first edge has dx = 2e-9, whose element still weighs y^2 = 1e14.
    const tagDVT2D p0 = P(10000003.547157332, 10000004.08478091),
                   p1 = P(10000003.547157334, 9999998.24146282),
                   p2 = P(10000001.461077677, 9999999.278003953);
    tyAREAMOM t{};
    ASSERT_EQ(_kCalcAreaBeltTri(&t, 0, &p0, &p1, &p2, 1), 1);
    // The centroid of a triangle is the mean of its corners; about the first corner it keeps
    // the digits of the triangle.
    EXPECT_NEAR(t.dA, 6.0948135, 1e-6);
    EXPECT_EQ(t.dRefX, p0.x);
    EXPECT_EQ(t.dRefY, p0.y);
    EXPECT_NEAR(t.dSy / t.dA, (p1.y - p0.y + p2.y - p0.y) / 3, 1e-9);
    EXPECT_NEAR(t.dSx / t.dA, (p1.x - p0.x + p2.x - p0.x) / 3, 1e-9);
}

TEST(EllipseArea, FailedIntegralsLeaveNoRecord) {
    // Integrals that do not come out (here: an axis angle or an end that is not a number)
    // give no record to use, rather than one of NaN moments.
    tagZlEARC e{};
    setEarc(e, P(0, 0), 4, 2, 0, 0.5, 2.0, 1);
    e.angle = std::nan("");
    tyAREAMOM m{};
    EXPECT_EQ(_kCalcAreaBeltEarc(&m, 1e-6, &e), 0);
    tyAREAMOM rec[2];
    EXPECT_EQ(_kCalcAreaBeltBoundEarc(rec, 1e-6, &e), 0);
    tagZlARC arc{};
    arc.vt[0] = P(0, 0);
    arc.vt[1] = P(1, 0);
    arc.vt[2] = P(std::nan(""), 1);
    arc.r = 1;
    arc.dir = 1;
    EXPECT_EQ(_kCalcAreaBeltArc(&m, 1e-6, &arc), 0);
    EXPECT_EQ(_kCalcAreaBeltBoundArc(rec, 1e-6, &arc), 0);
}

TEST(EllipseArea, CircularSectors) {
    tagZlARC arc{};
    arc.vt[0] = P(0, 0);
    arc.vt[1] = P(1, 0);
    arc.vt[2] = P(0, 1);
    arc.r = 1;
    arc.dir = 1;
    tyAREAMOM m{};
    EXPECT_EQ(_kCalcAreaBeltArc(&m, 1e-6, &arc), 1);
    EXPECT_NEAR(m.dA, kPi / 4, 1e-12);
    EXPECT_NEAR(m.dSy, 1.0 / 3, 1e-9);
    EXPECT_NEAR(m.dSx, 1.0 / 3, 1e-9);
    double a0 = 0, a1 = 0;
    arc.dir = 0; // clockwise from (1, 0) to (0, 1): three quarters
    _kCalcArcAngles(&arc, &a0, &a1);
    EXPECT_NEAR(a0, kPi / 2, 1e-15);
    EXPECT_NEAR(a1, 2 * kPi, 1e-15);

    // A rotated, moved arc of radius 7 and its belt bound against the circular segment.
    tagZlARC big{};
    const tagDVT2D c = P(3, -2);
    big.vt[0] = c;
    big.vt[1] = P(c.x + 7 * std::cos(2.0), c.y + 7 * std::sin(2.0));
    big.vt[2] = P(c.x + 7 * std::cos(4.5), c.y + 7 * std::sin(4.5));
    big.r = 7;
    big.dir = 1;
    std::vector<tagDVT2D> seg;
    for (int i = 0; i <= 20000; ++i) {
        const double t = 2.0 + 2.5 * i / 20000;
        seg.push_back(P(c.x + 7 * std::cos(t), c.y + 7 * std::sin(t)));
    }
    tyAREAMOM rec[2];
    ASSERT_EQ(_kCalcAreaBeltBoundArc(rec, 1e-6, &big), 2);
    PolyMom sum;
    addAbs(sum, rec[0]);
    addAbs(sum, rec[1]);
    EXPECT_TRUE(nearMom(sum, polyMoments(seg), 1e-6));
}

TEST(EllipseArea, RotatedEllipseMatchesPolygon) {
    // The full ellipse: the record's moments are about its centre, in drawing axes.
    for (double phi : {0.0, 0.4, 1.3, kPi / 2, 2.8, 5.0}) {
        tagZlEARC e{};
        setEarc(e, P(4, -9), 6, 2.5, phi, 0.8, 0.8, 1);
        tyAREAMOM m{};
        ASSERT_EQ(_kCalcAreaBeltEarc(&m, 1e-6, &e), 1);
        EXPECT_EQ(m.dRefX, 4.0);
        EXPECT_EQ(m.dRefY, -9.0);
        EXPECT_TRUE(nearMom(recMom(m), polyMoments(sectorPoly(6, 2.5, phi, 0, 2 * kPi, true)), 1e-6)) << phi;
        // Centroid at the centre; the second moments of a turned ellipse.
        const double A = kPi * 6 * 2.5;
        EXPECT_NEAR(m.dIx,
                    A / 4 * (36 * std::cos(phi) * std::cos(phi) + 6.25 * std::sin(phi) * std::sin(phi)),
                    1e-6 * A * 36);
    }
}

TEST(EllipseArea, EllipticSectorsAndBeltBoundsMatchPolygons) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> rad(0.5, 50), ang(0, 2 * kPi), pos(-100, 100);
    for (int i = 0; i < 60; ++i) {
        const double a = rad(rng), b = rad(rng), phi = ang(rng), t0 = ang(rng), t1 = ang(rng);
        const tagDVT2D c = P(pos(rng), pos(rng));
        const int dir = i % 2;
        tagZlEARC e{};
        setEarc(e, c, a, b, phi, t0, t1, dir);
        // The counter-clockwise sweep.
        double s = dir ? t0 : t1, f = dir ? t1 : t0;
        while (f < s)
            f += 2 * kPi;
        tyAREAMOM m{};
        ASSERT_EQ(_kCalcAreaBeltEarc(&m, 1e-6, &e), 1);
        EXPECT_TRUE(nearMom(recMom(m), polyMoments(sectorPoly(a, b, phi, s, f, false)), 1e-6)) << i;

        // Sector plus triangle: the region between the arc and its chord, about the origin.
        tyAREAMOM rec[2];
        const int n = _kCalcAreaBeltBoundEarc(rec, 1e-6, &e);
        ASSERT_EQ(n, 2);
        PolyMom sum;
        addAbs(sum, rec[0]);
        addAbs(sum, rec[1]);
        std::vector<tagDVT2D> seg;
        for (int k = 0; k <= 20000; ++k)
            seg.push_back(ellPt(c, a, b, phi, s + (f - s) * k / 20000));
        EXPECT_TRUE(nearMom(sum, polyMoments(seg), 1e-6)) << i;
    }
}

TEST(EllipseArea, LargeEllipseMomentsFinish) {
    // Moments of the size 1e12 cannot meet an absolute tolerance; they still come out right.
    tagZlEARC e{};
    setEarc(e, P(0, 0), 1e6, 3e5, 0.6, 0.2, 2.9, 1);
    tyAREAMOM m{};
    ASSERT_EQ(_kCalcAreaBeltEarc(&m, 1e-6, &e), 1);
    EXPECT_TRUE(nearMom(recMom(m), polyMoments(sectorPoly(1e6, 3e5, 0.6, 0.2, 2.9, false)), 1e-6));
}

TEST(EllipseArea, DegenerateEllipseFails) {
    tagZlEARC e{};
    setEarc(e, P(0, 0), 0, 2, 0, 0, 1, 1);
    tyAREAMOM m{};
    EXPECT_EQ(_kCalcAreaBeltEarc(&m, 1e-6, &e), 0);
    tyAREAMOM rec[2];
    EXPECT_LE(_kCalcAreaBeltBoundEarc(rec, 1e-6, &e), 1); // only the triangle may count
}
