// Area, centroid and second moments of the regions of composite curves, against closed forms
// and against a polygon integration done here.

#include "db/core/sub_nurbs.h"
#include "db/geom/area_moment.h"
#include "db/geom/mvar.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "nurbs_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace subgrp_area_test {

constexpr double kAreaPi = std::numbers::pi;

struct Moments {
    double area = 0;
    tagDVT2D c{0, 0};
    tagDVT2D m{0, 0}; // about the horizontal and the vertical centroid axis
};

// Area, centroid and centroidal second moments of a simple polygon (either orientation).
Moments shoelace(const std::vector<tagDVT2D>& p) {
    double a = 0, cx = 0, cy = 0, ixx = 0, iyy = 0;
    const std::size_t n = p.size();
    // Relative to the first point, so that large coordinates keep their digits.
    const tagDVT2D o = p[0];
    for (std::size_t i = 0; i < n; ++i) {
        const double x0 = p[i].x - o.x, y0 = p[i].y - o.y;
        const double x1 = p[(i + 1) % n].x - o.x, y1 = p[(i + 1) % n].y - o.y;
        const double cr = x0 * y1 - x1 * y0;
        a += cr;
        cx += (x0 + x1) * cr;
        cy += (y0 + y1) * cr;
        ixx += (y0 * y0 + y0 * y1 + y1 * y1) * cr;
        iyy += (x0 * x0 + x0 * x1 + x1 * x1) * cr;
    }
    a /= 2;
    cx /= 6 * a;
    cy /= 6 * a;
    ixx /= 12;
    iyy /= 12;
    if (a < 0) ixx = -ixx, iyy = -iyy;
    Moments m;
    m.area = std::abs(a);
    m.c = {cx + o.x, cy + o.y};
    m.m = {ixx - m.area * cy * cy, iyy - m.area * cx * cx};
    return m;
}

void polygonCurve(CZlSubGrp& g, const std::vector<tagDVT2D>& p, int first = 0) {
    for (std::size_t i = 0; i < p.size(); ++i)
        g.ckStackLine(USHORT(first + int(i)), p[i], p[(i + 1) % p.size()], 0);
}

Moments areaOf(CZlSubGrp& g, int expect = 1) {
    Moments m;
    EXPECT_EQ(g.ckCalArea(m.area, m.c, m.m, nullptr), expect);
    return m;
}

void expectMoments(const Moments& got, const Moments& want, double rel, double size) {
    EXPECT_NEAR(got.area, want.area, rel * want.area);
    EXPECT_NEAR(got.c.x, want.c.x, rel * size + 1e-15 * std::abs(want.c.x));
    EXPECT_NEAR(got.c.y, want.c.y, rel * size + 1e-15 * std::abs(want.c.y));
    EXPECT_NEAR(got.m.x, want.m.x, rel * std::abs(want.m.x) + 1e-300);
    EXPECT_NEAR(got.m.y, want.m.y, rel * std::abs(want.m.y) + 1e-300);
}

TEST(SubGrpArea, RegionRectangle) {
    CZlSubGrp g(CKDReg2D(0, 0, 10, 5));
    CKDReg2D reg;
    Moments m;
    ASSERT_EQ(g.ckCalArea(m.area, m.c, m.m, &reg), 1);
    EXPECT_NEAR(m.area, 50, 1e-12);
    EXPECT_NEAR(m.c.x, 5, 1e-12);
    EXPECT_NEAR(m.c.y, 2.5, 1e-12);
    EXPECT_NEAR(m.m.x, 10 * 125 / 12.0, 1e-9);  // 104.1667
    EXPECT_NEAR(m.m.y, 5 * 1000 / 12.0, 1e-9);  // 416.6667
    EXPECT_EQ(reg.vmax.x, 10);
    EXPECT_EQ(reg.vmax.y, 5);
    EXPECT_EQ(_CKMVar::sm_bMustHasCrossP, 0);
}

TEST(SubGrpArea, CircleAtScales) {
    for (double r : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(r);
        CZlSubGrp g;
        const tagDVT2D c{3 * r, -2 * r};
        g.ckStackCircle(0, c, r, 0);
        Moments want;
        want.area = kAreaPi * r * r;
        want.c = c;
        want.m = {kAreaPi * r * r * r * r / 4, kAreaPi * r * r * r * r / 4};
        expectMoments(areaOf(g), want, 1e-9, r);
    }
}

TEST(SubGrpArea, SquareWithRoundHole) {
    CZlSubGrp g;
    polygonCurve(g, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    g.ckStackCircle(4, {5, 5}, 2, 0);
    Moments want;
    want.area = 100 - 4 * kAreaPi;
    want.c = {5, 5};
    want.m.x = want.m.y = 1e4 / 12 - kAreaPi * 16 / 4;
    expectMoments(areaOf(g), want, 1e-9, 10);
}

// A dense polygon along an ellipse from t0 to t1 (with the centre when sector).
std::vector<tagDVT2D> ellipsePolygon(const tagDVT2D& c, double a, double b, double ang, double t0, double t1,
                                     bool sector) {
    std::vector<tagDVT2D> p;
    const int n = 200000;
    for (int i = 0; i <= n; ++i) {
        const double t = t0 + (t1 - t0) * i / n;
        const double u = a * std::cos(t), v = b * std::sin(t);
        p.push_back({c.x + u * std::cos(ang) - v * std::sin(ang), c.y + u * std::sin(ang) + v * std::cos(ang)});
    }
    if (sector) p.push_back(c);
    else p.pop_back();
    return p;
}

TEST(SubGrpArea, RotatedEllipseAndEllipticSectorAgainstIntegration) {
    const tagDVT2D c{1, 2};
    const double a = 3, b = 1, ang = 0.5;
    {
        CZlSubGrp g;
        g.ckSetEx(0, new CZlSubOval(c, a, b, ang));
        expectMoments(areaOf(g), shoelace(ellipsePolygon(c, a, b, ang, 0, 2 * kAreaPi, false)), 1e-7, a);
    }
    // Sector from t = 0.3 to t = 2.2 counter-clockwise, closed through the centre.
    const double t0 = 0.3, t1 = 2.2;
    const std::vector<tagDVT2D> poly = ellipsePolygon(c, a, b, ang, t0, t1, true);
    tagZlEARC e{};
    e.vt[0] = c;
    e.vt[1] = poly.front();
    e.vt[2] = poly[poly.size() - 2];
    e.a = a;
    e.b = b;
    e.angle = ang;
    e.dir = 1;
    CZlSubGrp g;
    g.ckSetEx(0, new CZlSubEarc(e));
    g.ckStackLine(1, e.vt[2], c, 0);
    g.ckStackLine(2, c, e.vt[1], 0);
    expectMoments(areaOf(g), shoelace(poly), 1e-7, a);
}

TEST(SubGrpArea, ArcBoundedRegionBothDirections) {
    // Half disc above the x axis, traced either way round.
    for (int dir : {1, 0}) {
        SCOPED_TRACE(dir);
        CZlSubGrp g;
        if (dir == 1) {
            g.ckStackLine(0, {-2, 0}, {2, 0}, 0);
            g.ckSetEx(1, new CZlSubArc({0, 0}, {2, 0}, {-2, 0}, 2, 1));
        } else {
            g.ckStackLine(0, {2, 0}, {-2, 0}, 0);
            g.ckSetEx(1, new CZlSubArc({0, 0}, {-2, 0}, {2, 0}, 2, 0));
        }
        Moments want;
        want.area = 2 * kAreaPi;
        want.c = {0, 8 / (3 * kAreaPi)};
        want.m.y = kAreaPi * 16 / 8;
        want.m.x = kAreaPi * 16 / 8 - want.area * want.c.y * want.c.y;
        expectMoments(areaOf(g), want, 1e-9, 2);
    }
}

TEST(SubGrpArea, PathTrackLoops) {
    // Two corners give the box's four tracks; one loop of four.
    CZlPtrkGrp grp;
    const tagDVT2D corners[2] = {{1, 2}, {11, 7}};
    ASSERT_EQ(grp.ckExIncPoly(2, corners, _CkENT()), 1);
    std::vector<tyAREAMOM> coll;
    double o[4] = {1, 1, 1, 1};
    EXPECT_EQ(grp.ckCalArea(o[0], o[1], o[2], o[3], nullptr, coll), 0); // no loop yet
    grp.m_loopCn = {4};
    CKDReg2D reg;
    const double a = grp.ckCalArea(o[0], o[1], o[2], o[3], &reg, coll);
    EXPECT_NEAR(a, 50, 1e-9);
    EXPECT_EQ(o[0] + o[1] + o[2] + o[3], 0);
    EXPECT_EQ(reg.vmin.x, 1);
    tagDVT2D c, m;
    CZlSubGrp::s_ckCombineAreaMom(coll, a, c, m);
    EXPECT_NEAR(c.x, 6, 1e-9);
    EXPECT_NEAR(c.y, 4.5, 1e-9);
}

TEST(SubGrpArea, NoChainLeavesTheAreaAlone) {
    CZlSubGrp open;
    open.ckStackLine(0, {0, 0}, {1, 0}, 0);
    open.ckStackLine(1, {1, 0}, {1, 1}, 0);
    open.ckStackLine(2, {1, 1}, {2, 5}, 0);
    Moments m;
    m.area = 42;
    m.c = {7, 7};
    EXPECT_EQ(open.ckCalArea(m.area, m.c, m.m, nullptr), 0);
    EXPECT_EQ(m.area, 42);
    EXPECT_EQ(m.c.x, 0);
    CZlSubGrp empty;
    EXPECT_EQ(empty.ckCalArea(m.area, m.c, m.m, nullptr), 0);
    EXPECT_EQ(m.area, 42);
}

TEST(SubGrpArea, ThinBeltsAndCollinearPointsAddNothing) {
    // Keys closer than 1e-6 make no belt; a triangle with a vertex nearly on its base edge.
    CZlSubGrp g;
    polygonCurve(g, {{0, 0}, {5, 5e-7}, {10, 0}, {5, 10}});
    const Moments m = areaOf(g);
    expectMoments(m, shoelace({{0, 0}, {5, 5e-7}, {10, 0}, {5, 10}}), 1e-6, 10);
}

TEST(SubGrpArea, BeltSwitchIsPerThreadAndRestored) {
    _CKMVar::sm_bMustHasCrossP = 0;
    int seen = -1;
    CZlSubGrp g;
    g.ckStackCircle(0, {0, 0}, 1, 0);
    std::thread worker([&] {
        Moments m;
        g.ckCalArea(m.area, m.c, m.m, nullptr);
        seen = _CKMVar::sm_bMustHasCrossP;
    });
    worker.join();
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(_CKMVar::sm_bMustHasCrossP, 0);
    // The belt keeps a caller's setting.
    _CKMVar::sm_bMustHasCrossP = 1;
    Moments m;
    g.ckCalArea(m.area, m.c, m.m, nullptr);
    EXPECT_EQ(_CKMVar::sm_bMustHasCrossP, 1);
    _CKMVar::sm_bMustHasCrossP = 0;
}

// Random star-shaped polygons (simple) against the shoelace formula, at several scales and
// far from the origin.
TEST(SubGrpArea, RandomPolygonsAgreeWithShoelace) {
    std::mt19937 rng(56);
    std::uniform_real_distribution<double> u(0, 1);
    int tested = 0;
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (int trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE(::testing::Message() << "scale " << s << " trial " << trial);
            // Gaps below pi around c keep the polygon simple.
            const int n = 4 + int(u(rng) * 40);
            std::vector<double> angles;
            for (int i = 0; i < n; ++i) angles.push_back(2 * kAreaPi * (i + 0.9 * u(rng)) / n);
            const tagDVT2D c{(u(rng) - 0.5) * 10 * s, (u(rng) - 0.5) * 10 * s};
            std::vector<tagDVT2D> p;
            for (double t : angles) {
                const double r = s * (0.2 + u(rng));
                p.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
            }
            if (trial % 2) std::reverse(p.begin(), p.end());
            const Moments want = shoelace(p);
            // Belts thinner than 1e-6 (shrunk with regions under 1 mm) add nothing by design:
            // such polygons are left to the thin-belt test.
            std::vector<double> ys;
            for (const tagDVT2D& q : p) ys.push_back(q.y);
            std::sort(ys.begin(), ys.end());
            bool thin = false;
            for (std::size_t i = 1; i < ys.size(); ++i) thin = thin || ys[i] - ys[i - 1] < 1e-6 * std::min(s, 1.0) * 4;
            if (thin) continue;
            ++tested;
            // The chains given as they are: the chain analysis joins ends within 0.001, which
            // the smallest scale goes below.
            CZlSubGrp g;
            polygonCurve(g, p);
            const int32_t counts[1] = {n};
            std::vector<tyAREAMOM> coll;
            double o1, o2, o3, o4;
            Moments got;
            got.area = g.ckCalArea(1, counts, o1, o2, o3, o4, nullptr, coll);
            ASSERT_GT(got.area, 0);
            CZlSubGrp::s_ckCombineAreaMom(coll, got.area, got.c, got.m);
            // Below 1 mm the scan line still merges crossings closer than 1e-6 in x.
            expectMoments(got, want, s < 1.0 ? 1e-4 : 1e-9, s);
            if (s >= 1.0) expectMoments(areaOf(g), want, 1e-9, s);
        }
    }
    EXPECT_GT(tested, 60);
}

} // namespace subgrp_area_test
