// Area, centroid and second moments of the regions of composite curves, against closed forms
// and against a polygon integration done here, far from the origin, below 1 mm and with NURBS
// curves (exact conics) as bounds.

#include "db/core/sub_nurbs.h"
#include "db/geom/area_moment.h"
#include "db/geom/mvar.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/reg2d.h"
#include "db/geom/scan_crs.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "nurbs_support.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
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
            // The chains given as they are, and through the chain analysis.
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
            expectMoments(areaOf(g), want, s < 1.0 ? 1e-4 : 1e-9, s);
        }
    }
    EXPECT_GT(tested, 60);
}

// ---- far from the origin, under 1 mm and bounded by NURBS curves ----

Moments ellipseMom(const tagDVT2D& c, double a, double b, double ang) {
    Moments m;
    m.area = kAreaPi * a * b;
    m.c = c;
    // Principal moments turned into the drawing axes.
    const double iu = kAreaPi * a * b * b * b / 4; // about the first axis
    const double iv = kAreaPi * a * a * a * b / 4; // about the second axis
    const double cs = std::cos(ang), sn = std::sin(ang);
    m.m = {iu * cs * cs + iv * sn * sn, iu * sn * sn + iv * cs * cs};
    return m;
}

// Coordinates up to mag round to about mag * DBL_EPSILON; a region of the given size keeps
// rel digits at the origin and loses the rounding relative to its size further out.
void expectMomentsAt(const Moments& got, const Moments& want, double size, double mag, double rel) {
    const double r = rel + 256 * DBL_EPSILON * mag / size;
    EXPECT_NEAR(got.area, want.area, r * want.area);
    EXPECT_NEAR(got.c.x, want.c.x, r * size);
    EXPECT_NEAR(got.c.y, want.c.y, r * size);
    EXPECT_NEAR(got.m.x, want.m.x, r * std::abs(want.m.x));
    EXPECT_NEAR(got.m.y, want.m.y, r * std::abs(want.m.y));
}

// A random star-shaped polygon of n corners about o, radii from 0.3 to 1.3 times size.
std::vector<tagDVT2D> starPolygon(std::mt19937& rng, const tagDVT2D& o, double size, int n) {
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<tagDVT2D> p;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kAreaPi * (i + 0.8 * u(rng)) / n, r = size * (0.3 + u(rng));
        p.push_back({o.x + r * std::cos(t), o.y + r * std::sin(t)});
    }
    return p;
}

// Circles and ovals far from the origin: the scan line at a key height lies on the top or the
// bottom within the rounding of the coordinates, never past it.
TEST(SubGrpArea, CirclesAndOvalsFarFromTheOrigin) {
    std::mt19937 rng(80);
    std::uniform_real_distribution<double> u(0, 1);
    for (double off : {1.0, 1e6, 1e7, 1e8}) {
        for (double size : {1e-3, 1.0, 1e3}) {
            if (size < off * 1e-9) continue; // coordinates that hold no digit of the size
            for (int i = 0; i < 40; ++i) {
                const tagDVT2D c{off * (1 + 9 * u(rng)) * (i % 2 ? -1 : 1), off * (1 + 9 * u(rng))};
                const double r = size * (0.5 + u(rng));
                SCOPED_TRACE(::testing::Message() << "off " << off << " r " << r << " i " << i);
                const double mag = std::max(std::abs(c.x), std::abs(c.y)) + r;
                CZlSubGrp circ;
                circ.ckStackCircle(0, c, r, 0);
                expectMomentsAt(areaOf(circ), ellipseMom(c, r, r, 0), r, mag, 1e-9);
                const double b = r * (0.2 + 0.8 * u(rng)), ang = u(rng) * kAreaPi;
                CZlSubGrp oval;
                oval.ckSetEx(0, new CZlSubOval(c, r, b, ang));
                expectMomentsAt(areaOf(oval), ellipseMom(c, r, b, ang), b, mag, 1e-8);
            }
        }
    }
}

// A line piece that meets no scan line at the heights of its ends: its belts cannot be bounded.
class EndlessLine : public CZlSubLine {
public:
    using CZlSubLine::CZlSubLine;
    int ckCalCrossVt(double y, CKVt2DMNAr& out) override {
        const tagDVT2D* t = ckGetTermVt();
        if (y == t[0].y || y == t[1].y) {
            out.SetSize(0);
            return 0;
        }
        return CZlSubLine::ckCalCrossVt(y, out);
    }
};

TEST(SubGrpArea, ABeltThatCannotBeBoundedFailsTheArea) {
    CZlSubGrp g;
    g.ckSetEx(0, new CZlSubLine(tagDVT2D{0, 0}, tagDVT2D{10, 0}));
    g.ckSetEx(1, new EndlessLine(tagDVT2D{10, 0}, tagDVT2D{4, 10}));
    g.ckSetEx(2, new CZlSubLine(tagDVT2D{4, 10}, tagDVT2D{0, 0}));
    Moments m;
    m.area = 7;
    EXPECT_EQ(g.ckCalArea(m.area, m.c, m.m, nullptr), 0);
    EXPECT_EQ(m.area, 0); // not the 50 of a rectangle's half, nor the triangle's
    // The same triangle with plain pieces.
    CZlSubGrp plain;
    polygonCurve(plain, {{0, 0}, {10, 0}, {4, 10}});
    EXPECT_NEAR(areaOf(plain).area, 50, 1e-12);
}

// Second moments and centroids of small regions far out, about the region's own point: the
// 1 mm square at (1e6, 7e5) of the report and random polygons and rounded regions.
TEST(SubGrpArea, MomentsOfSmallRegionsFarOut) {
    {
        const std::vector<tagDVT2D> sq = {{1e6, 7e5}, {1e6 + 1, 7e5}, {1e6 + 1, 7e5 + 1}, {1e6, 7e5 + 1}};
        CZlSubGrp g;
        polygonCurve(g, sq);
        const Moments m = areaOf(g);
        EXPECT_NEAR(m.m.x, 1.0 / 12, 1e-8);
        EXPECT_NEAR(m.m.y, 1.0 / 12, 1e-8);
        EXPECT_NEAR(m.c.x, 1e6 + 0.5, 1e-9);
        EXPECT_NEAR(m.c.y, 7e5 + 0.5, 1e-9);
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    for (double off : {0.0, 1e4, 1e6, 1e7}) {
        for (double size : {1e-3, 1.0, 1e3}) {
            for (int trial = 0; trial < 12; ++trial) {
                SCOPED_TRACE(::testing::Message() << "off " << off << " size " << size << " trial " << trial);
                const tagDVT2D o{off * (0.7 + 0.3 * u(rng)), off * (0.5 - u(rng))};
                const std::vector<tagDVT2D> p = starPolygon(rng, o, size, 4 + int(u(rng) * 12));
                CZlSubGrp g;
                polygonCurve(g, p);
                const double mag = std::max(std::abs(o.x), std::abs(o.y)) + 2 * size;
                expectMomentsAt(areaOf(g), shoelace(p), size, mag, 1e-9);
            }
            // A half disc on a chord: arc bulges and triangles about its centre.
            const tagDVT2D c{off * 0.9, off * 0.6};
            const double r = size;
            CZlSubGrp half;
            half.ckStackLine(0, {c.x - r, c.y}, {c.x + r, c.y}, 0);
            half.ckSetEx(1, new CZlSubArc(c, {c.x + r, c.y}, {c.x - r, c.y}, r, 1));
            Moments want;
            want.area = kAreaPi * r * r / 2;
            want.c = {c.x, c.y + 4 * r / (3 * kAreaPi)};
            want.m.y = kAreaPi * r * r * r * r / 8;
            want.m.x = want.m.y - want.area * (want.c.y - c.y) * (want.c.y - c.y);
            expectMomentsAt(areaOf(half), want, r, std::abs(c.x) + r, 1e-9);
        }
    }
}

// Regions under 1 mm through the chain analysis: their ends meet within a share of their size,
// not within 0.001, which would join every corner to the next.
TEST(SubGrpArea, RegionsUnderAMillimetreKeepTheirChains) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 1);
    for (double size : {1e-3, 1e-2, 0.1, 1.0}) {
        for (int trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE(::testing::Message() << "size " << size << " trial " << trial);
            const tagDVT2D o{1e3 * u(rng), 1e3 * u(rng)};
            const std::vector<tagDVT2D> p = starPolygon(rng, o, size, 5 + int(u(rng) * 10));
            CZlSubGrp g;
            polygonCurve(g, p);
            expectMomentsAt(areaOf(g), shoelace(p), size, 2e3, 1e-7);
        }
        // A tiny sector: a quarter disc of two lines and an arc.
        const tagDVT2D c{5, 5};
        CZlSubGrp q;
        q.ckStackLine(0, c, {c.x + size, c.y}, 0);
        q.ckSetEx(1, new CZlSubArc(c, {c.x + size, c.y}, {c.x, c.y + size}, size, 1));
        q.ckStackLine(2, {c.x, c.y + size}, c, 0);
        Moments m = areaOf(q);
        EXPECT_NEAR(m.area, kAreaPi * size * size / 4, 1e-9 * size * size);
        EXPECT_NEAR(m.c.x, c.x + 4 * size / (3 * kAreaPi), 1e-9 * size);
    }
}

// ---- regions bounded by NURBS pieces, integrated on the curves ----

// The rational quadratic circle (four quarter spans) turned into an ellipse of radii a and b
// about c, its first axis at ang: an affine image keeps the weights.
CZlSubNurbs* ellipseNurbs(const tagDVT2D& c, double a, double b, double ang, bool half = false) {
    auto* n = new CZlSubNurbs();
    const double s = std::numbers::sqrt2 / 2, cs = std::cos(ang), sn = std::sin(ang);
    const double unit[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    std::vector<tagDVT2D> pts;
    for (const auto& u : unit) {
        const double x = a * u[0], y = b * u[1];
        pts.push_back({c.x + x * cs - y * sn, c.y + x * sn + y * cs});
    }
    std::vector<double> w = {1, s, 1, s, 1, s, 1, s, 1};
    if (half) {
        pts.resize(5);
        w.resize(5);
        nurbstest::setCurve(n->m_nurbs, 2, pts, w, {0, 0, 0, 1, 1, 2, 2, 2});
    } else {
        nurbstest::setCurve(n->m_nurbs, 2, pts, w, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4});
        n->m_nurbs.m_wFlag |= _CZlNurbs::F_CLOSE;
    }
    return n;
}

TEST(SubGrpArea, ExactConicsAsNurbsAtScalesAndOffsets) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(0, 1);
    for (double off : {0.0, 1e4, 1e7}) {
        for (double size : {1e-3, 1.0, 1e3}) {
            if (size < off * 1e-9) continue;
            for (int trial = 0; trial < 4; ++trial) {
                SCOPED_TRACE(::testing::Message() << "off " << off << " size " << size << " trial " << trial);
                const tagDVT2D c{off * (0.5 + u(rng)), -off * u(rng)};
                const double a = size * (0.5 + u(rng)), b = a * (0.3 + 0.7 * u(rng)), ang = u(rng) * kAreaPi;
                const double mag = std::abs(c.x) + std::abs(c.y) + a;
                // A whole ellipse, either way round.
                for (bool reversed : {false, true}) {
                    CZlSubGrp g;
                    CZlSubNurbs* n = ellipseNurbs(c, a, b, ang);
                    if (reversed) n->ckReverseDir();
                    g.ckSetEx(0, n);
                    expectMomentsAt(areaOf(g), ellipseMom(c, a, b, ang), b, mag, 1e-9);
                }
                // A half disc closed by its diameter, either way round.
                for (bool reversed : {false, true}) {
                    CZlSubGrp g;
                    CZlSubNurbs* n = ellipseNurbs(c, a, a, ang, true);
                    const tagDVT2D e0{c.x + a * std::cos(ang), c.y + a * std::sin(ang)};
                    const tagDVT2D e1{2 * c.x - e0.x, 2 * c.y - e0.y};
                    if (reversed) {
                        n->ckReverseDir();
                        g.ckSetEx(0, n);
                        g.ckStackLine(1, e0, e1, 0);
                    } else {
                        g.ckSetEx(0, n);
                        g.ckStackLine(1, e1, e0, 0);
                    }
                    Moments want;
                    want.area = kAreaPi * a * a / 2;
                    const double d = 4 * a / (3 * kAreaPi);
                    want.c = {c.x - d * std::sin(ang), c.y + d * std::cos(ang)};
                    // About the axes through the centroid: along and across the diameter.
                    const double iAlong = kAreaPi * a * a * a * a / 8 - want.area * d * d;
                    const double iAcross = kAreaPi * a * a * a * a / 8;
                    const double cs = std::cos(ang), sn = std::sin(ang);
                    want.m = {iAlong * cs * cs + iAcross * sn * sn, iAlong * sn * sn + iAcross * cs * cs};
                    expectMomentsAt(areaOf(g), want, a, mag, 1e-9);
                }
                // A square with a round NURBS hole.
                {
                    CZlSubGrp g;
                    const double h = 2 * a;
                    polygonCurve(g, {{c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}});
                    g.ckSetEx(4, ellipseNurbs(c, a, a, ang));
                    Moments want;
                    want.area = 4 * h * h - kAreaPi * a * a;
                    want.c = c;
                    want.m.x = want.m.y = 16 * h * h * h * h / 12 - kAreaPi * a * a * a * a / 4;
                    expectMomentsAt(areaOf(g), want, a, mag, 1e-9);
                }
            }
        }
    }
}

TEST(SubGrpArea, NurbsLengthsOnTheCurve) {
    for (double size : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(size);
        std::unique_ptr<CZlSubNurbs> circ(ellipseNurbs({3 * size, 2 * size}, size, size, 0.3));
        EXPECT_NEAR(circ->m_nurbs.ckCalLength(), 2 * kAreaPi * size, 1e-9 * size);
        std::unique_ptr<CZlSubNurbs> ell(ellipseNurbs({-size, size}, 2 * size, 0.5 * size, 1.1));
        tagZlOVAL oval{};
        oval.vc = {-size, size};
        oval.a = 2 * size;
        oval.b = 0.5 * size;
        oval.angle = 1.1;
        EXPECT_NEAR(ell->m_nurbs.ckCalLength(), _kCalcOvalLength(&oval, 1e-12), 1e-9 * size);
    }
}

// A cubic NURBS piece against a dense polygon of the curve computed here.
TEST(SubGrpArea, CubicNurbsPieceAgainstADensePolygon) {
    for (double s : {1e-3, 1.0, 1e3}) {
        SCOPED_TRACE(s);
        auto* nb = new CZlSubNurbs();
        nurbstest::setCurve(nb->m_nurbs, 3, {{10 * s, 0}, {13 * s, 4 * s}, {17 * s, -4 * s}, {20 * s, 0}}, {},
                            nurbstest::clamped(3, {}));
        std::vector<tagDVT2D> poly = {{0, 0}};
        const int n = 100000;
        for (int i = 0; i <= n; ++i) poly.push_back(nurbstest::coxDeBoor(nb->m_nurbs, double(i) / n));
        poly.push_back({20 * s, 10 * s});
        CZlSubGrp g;
        g.ckStackLine(0, {0, 0}, {10 * s, 0}, 0);
        g.ckSetEx(1, nb);
        g.ckStackLine(2, {20 * s, 0}, {20 * s, 10 * s}, 0);
        g.ckStackLine(3, {20 * s, 10 * s}, {0, 0}, 0);
        // The polygon's chords cut the curve by about (1 / n)^2 of its size.
        expectMomentsAt(areaOf(g), shoelace(poly), 10 * s, 20 * s, 1e-8);
    }
}

} // namespace subgrp_area_test
