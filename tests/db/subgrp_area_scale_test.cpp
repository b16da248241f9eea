// Areas, centroids and second moments of regions far from the origin and below 1 mm, against
// closed forms and a polygon integration about a corner done here.

#include "db/core/sub_nurbs.h"
#include "db/geom/area_moment.h"
#include "db/geom/mvar.h"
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
#include <vector>

namespace subgrp_area_scale_test {

constexpr double kScalePi = std::numbers::pi;

struct Mom {
    double area = 0;
    tagDVT2D c{0, 0};
    tagDVT2D m{0, 0}; // about the horizontal and the vertical centroid axis
};

// Area, centroid and centroidal second moments of a simple polygon, about its first corner.
Mom polygonMom(const std::vector<tagDVT2D>& p) {
    double a = 0, cx = 0, cy = 0, ixx = 0, iyy = 0;
    const tagDVT2D o = p[0];
    for (std::size_t i = 0; i < p.size(); ++i) {
        const tagDVT2D& s = p[i];
        const tagDVT2D& e = p[(i + 1) % p.size()];
        const double x0 = s.x - o.x, y0 = s.y - o.y, x1 = e.x - o.x, y1 = e.y - o.y;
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
    const double sg = a < 0 ? -1.0 : 1.0;
    Mom m;
    m.area = std::abs(a);
    m.c = {o.x + cx, o.y + cy};
    m.m = {sg * ixx / 12 - m.area * cy * cy, sg * iyy / 12 - m.area * cx * cx};
    return m;
}

Mom ellipseMom(const tagDVT2D& c, double a, double b, double ang) {
    Mom m;
    m.area = kScalePi * a * b;
    m.c = c;
    // Principal moments turned into the drawing axes.
    const double iu = kScalePi * a * b * b * b / 4; // about the first axis
    const double iv = kScalePi * a * a * a * b / 4; // about the second axis
    const double cs = std::cos(ang), sn = std::sin(ang);
    m.m = {iu * cs * cs + iv * sn * sn, iu * sn * sn + iv * cs * cs};
    return m;
}

// Coordinates up to mag round to about mag * DBL_EPSILON; a region of the given size keeps
// rel digits at the origin and loses the rounding relative to its size further out.
void expectMom(const Mom& got, const Mom& want, double size, double mag, double rel) {
    const double r = rel + 256 * DBL_EPSILON * mag / size;
    EXPECT_NEAR(got.area, want.area, r * want.area);
    EXPECT_NEAR(got.c.x, want.c.x, r * size);
    EXPECT_NEAR(got.c.y, want.c.y, r * size);
    EXPECT_NEAR(got.m.x, want.m.x, r * std::abs(want.m.x));
    EXPECT_NEAR(got.m.y, want.m.y, r * std::abs(want.m.y));
}

Mom areaOf(CZlSubGrp& g) {
    Mom m;
    EXPECT_EQ(g.ckCalArea(m.area, m.c, m.m, nullptr), 1);
    return m;
}

void polygonCurve(CZlSubGrp& g, const std::vector<tagDVT2D>& p) {
    for (std::size_t i = 0; i < p.size(); ++i) g.ckStackLine(USHORT(i), p[i], p[(i + 1) % p.size()], 0);
}

// Circles and ovals far from the origin: the scan line at a key height lies on the top or the
// bottom within the rounding of the coordinates, never past it.
TEST(SubGrpAreaScale, CirclesAndOvalsFarFromTheOrigin) {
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
                expectMom(areaOf(circ), ellipseMom(c, r, r, 0), r, mag, 1e-9);
                const double b = r * (0.2 + 0.8 * u(rng)), ang = u(rng) * kScalePi;
                CZlSubGrp oval;
                oval.ckSetEx(0, new CZlSubOval(c, r, b, ang));
                expectMom(areaOf(oval), ellipseMom(c, r, b, ang), b, mag, 1e-8);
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

TEST(SubGrpAreaScale, ABeltThatCannotBeBoundedFailsTheArea) {
    CZlSubGrp g;
    g.ckSetEx(0, new CZlSubLine(tagDVT2D{0, 0}, tagDVT2D{10, 0}));
    g.ckSetEx(1, new EndlessLine(tagDVT2D{10, 0}, tagDVT2D{4, 10}));
    g.ckSetEx(2, new CZlSubLine(tagDVT2D{4, 10}, tagDVT2D{0, 0}));
    Mom m;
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
TEST(SubGrpAreaScale, MomentsOfSmallRegionsFarOut) {
    {
        const std::vector<tagDVT2D> sq = {{1e6, 7e5}, {1e6 + 1, 7e5}, {1e6 + 1, 7e5 + 1}, {1e6, 7e5 + 1}};
        CZlSubGrp g;
        polygonCurve(g, sq);
        const Mom m = areaOf(g);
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
                const int n = 4 + int(u(rng) * 12);
                std::vector<tagDVT2D> p;
                for (int i = 0; i < n; ++i) {
                    const double t = 2 * kScalePi * (i + 0.8 * u(rng)) / n, r = size * (0.3 + u(rng));
                    p.push_back({o.x + r * std::cos(t), o.y + r * std::sin(t)});
                }
                CZlSubGrp g;
                polygonCurve(g, p);
                const double mag = std::max(std::abs(o.x), std::abs(o.y)) + 2 * size;
                expectMom(areaOf(g), polygonMom(p), size, mag, 1e-9);
            }
            // A half disc on a chord: arc bulges and triangles about its centre.
            const tagDVT2D c{off * 0.9, off * 0.6};
            const double r = size;
            CZlSubGrp half;
            half.ckStackLine(0, {c.x - r, c.y}, {c.x + r, c.y}, 0);
            half.ckSetEx(1, new CZlSubArc(c, {c.x + r, c.y}, {c.x - r, c.y}, r, 1));
            Mom want;
            want.area = kScalePi * r * r / 2;
            want.c = {c.x, c.y + 4 * r / (3 * kScalePi)};
            want.m.y = kScalePi * r * r * r * r / 8;
            want.m.x = want.m.y - want.area * (want.c.y - c.y) * (want.c.y - c.y);
            expectMom(areaOf(half), want, r, std::abs(c.x) + r, 1e-9);
        }
    }
}

// Regions under 1 mm through the chain analysis: their ends meet within a share of their size,
// not within 0.001, which would join every corner to the next.
TEST(SubGrpAreaScale, RegionsUnderAMillimetreKeepTheirChains) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 1);
    for (double size : {1e-3, 1e-2, 0.1, 1.0}) {
        for (int trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE(::testing::Message() << "size " << size << " trial " << trial);
            const tagDVT2D o{1e3 * u(rng), 1e3 * u(rng)};
            const int n = 5 + int(u(rng) * 10);
            std::vector<tagDVT2D> p;
            for (int i = 0; i < n; ++i) {
                const double t = 2 * kScalePi * (i + 0.8 * u(rng)) / n, r = size * (0.3 + u(rng));
                p.push_back({o.x + r * std::cos(t), o.y + r * std::sin(t)});
            }
            CZlSubGrp g;
            polygonCurve(g, p);
            expectMom(areaOf(g), polygonMom(p), size, 2e3, 1e-7);
        }
        // A tiny sector: a quarter disc of two lines and an arc.
        const tagDVT2D c{5, 5};
        CZlSubGrp q;
        q.ckStackLine(0, c, {c.x + size, c.y}, 0);
        q.ckSetEx(1, new CZlSubArc(c, {c.x + size, c.y}, {c.x, c.y + size}, size, 1));
        q.ckStackLine(2, {c.x, c.y + size}, c, 0);
        Mom m = areaOf(q);
        EXPECT_NEAR(m.area, kScalePi * size * size / 4, 1e-9 * size * size);
        EXPECT_NEAR(m.c.x, c.x + 4 * size / (3 * kScalePi), 1e-9 * size);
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

TEST(SubGrpAreaScale, ExactConicsAsNurbsAtScalesAndOffsets) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(0, 1);
    for (double off : {0.0, 1e4, 1e7}) {
        for (double size : {1e-3, 1.0, 1e3}) {
            if (size < off * 1e-9) continue;
            for (int trial = 0; trial < 4; ++trial) {
                SCOPED_TRACE(::testing::Message() << "off " << off << " size " << size << " trial " << trial);
                const tagDVT2D c{off * (0.5 + u(rng)), -off * u(rng)};
                const double a = size * (0.5 + u(rng)), b = a * (0.3 + 0.7 * u(rng)), ang = u(rng) * kScalePi;
                const double mag = std::abs(c.x) + std::abs(c.y) + a;
                // A whole ellipse, either way round.
                for (bool reversed : {false, true}) {
                    CZlSubGrp g;
                    CZlSubNurbs* n = ellipseNurbs(c, a, b, ang);
                    if (reversed) n->ckReverseDir();
                    g.ckSetEx(0, n);
                    expectMom(areaOf(g), ellipseMom(c, a, b, ang), b, mag, 1e-9);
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
                    Mom want;
                    want.area = kScalePi * a * a / 2;
                    const double d = 4 * a / (3 * kScalePi);
                    want.c = {c.x - d * std::sin(ang), c.y + d * std::cos(ang)};
                    // About the axes through the centroid: along and across the diameter.
                    const double iAlong = kScalePi * a * a * a * a / 8 - want.area * d * d;
                    const double iAcross = kScalePi * a * a * a * a / 8;
                    const double cs = std::cos(ang), sn = std::sin(ang);
                    want.m = {iAlong * cs * cs + iAcross * sn * sn, iAlong * sn * sn + iAcross * cs * cs};
                    expectMom(areaOf(g), want, a, mag, 1e-9);
                }
                // A square with a round NURBS hole.
                {
                    CZlSubGrp g;
                    const double h = 2 * a;
                    polygonCurve(g, {{c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}});
                    g.ckSetEx(4, ellipseNurbs(c, a, a, ang));
                    Mom want;
                    want.area = 4 * h * h - kScalePi * a * a;
                    want.c = c;
                    want.m.x = want.m.y = 16 * h * h * h * h / 12 - kScalePi * a * a * a * a / 4;
                    expectMom(areaOf(g), want, a, mag, 1e-9);
                }
            }
        }
    }
}

TEST(SubGrpAreaScale, NurbsLengthsOnTheCurve) {
    for (double size : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(size);
        std::unique_ptr<CZlSubNurbs> circ(ellipseNurbs({3 * size, 2 * size}, size, size, 0.3));
        EXPECT_NEAR(circ->m_nurbs.ckCalLength(), 2 * kScalePi * size, 1e-9 * size);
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
TEST(SubGrpAreaScale, CubicNurbsPieceAgainstADensePolygon) {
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
        expectMom(areaOf(g), polygonMom(poly), 10 * s, 20 * s, 1e-8);
    }
}

} // namespace subgrp_area_scale_test
