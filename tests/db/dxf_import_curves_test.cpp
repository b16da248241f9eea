// Reading curve, point and face records: arcs and their closing rule, polyline segments and
// bulges, the frame mode's outlines, 3DFACE edges, ellipses and splines, at several scales.
#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "db/geom/reg2d.h"
#include "tests/db/dxf_import_support.h"
#include "tests/support/test_math.h"

#include <array>
#include <cmath>
#include <numbers>
#include <random>

namespace {

using dxfimport::DxfFile;
using dxfimport::rec;
using tvtest::kPi;

QStringList arcRec(double cx, double cy, double r, double a, double b) {
    return rec("ARC", {{10, cx}, {20, cy}, {40, r}, {50, a}, {51, b}});
}

// An LWPOLYLINE through (x, y, bulge) vertices.
QStringList lwpoly(std::initializer_list<std::array<double, 3>> v, int flags = 0, int weight = -3, int space = 0) {
    QStringList g = rec("LWPOLYLINE", {{90, double(v.size())}, {70, double(flags)}});
    if (weight != -3) g << QStringLiteral("370") << QString::number(weight);
    if (space) g << QStringLiteral("67") << QString::number(space);
    for (const auto& p : v) {
        g << QStringLiteral("10") << QString::number(p[0], 'g', 17) << QStringLiteral("20")
          << QString::number(p[1], 'g', 17);
        if (p[2] != 0) g << QStringLiteral("42") << QString::number(p[2], 'g', 17);
    }
    return g;
}

// A POLYLINE with its VERTEX records and SEQEND.
QStringList poly(std::initializer_list<std::array<double, 3>> v, int flags = 0) {
    QStringList g = rec("POLYLINE", {{66, 1}, {10, 0}, {20, 0}, {30, 0}, {70, double(flags)}});
    for (const auto& p : v) g << rec("VERTEX", {{10, p[0]}, {20, p[1]}, {30, 0}, {42, p[2]}});
    g << QStringLiteral("0") << QStringLiteral("SEQEND") << QStringLiteral("8") << QStringLiteral("0");
    return g;
}

double dist(const tagDVT2D& a, const tagDVT2D& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

class ImportCurves : public dxfimport::ImportFixture {
protected:
    // Reads one file of entity records into a fresh drawing.
    void readEntities(std::initializer_list<QStringList> records) {
        fresh();
        DxfFile f;
        for (const QStringList& r : records) f.entity(r);
        ASSERT_EQ(read(f), 1);
    }
    // Distance of a point from the straight line or arc entity.
    double offsetOf(CZlEnt* e, const tagDVT2D& p) {
        if (auto* l = dynamic_cast<CZlLine*>(e)) {
            const double dx = l->vt[1].x - l->vt[0].x, dy = l->vt[1].y - l->vt[0].y;
            return std::fabs((p.x - l->vt[0].x) * dy - (p.y - l->vt[0].y) * dx) / std::hypot(dx, dy);
        }
        return -1;
    }
};

TEST_F(ImportCurves, ArcClosingRule) {
    const struct {
        double r, a, b;
        int type; // 0: nothing
    } rows[] = {{1, 0, 359.99, 3}, {10000, 0, 359.99, 4}, {1, 30, 30, 0}, {1, 350, 10, 4},
                {1, 0, 360, 3},    {5e-5, 0, 90, 0},      {1e201, 0, 90, 0}, {2, -90, 90, 4},
                {1, 720, 810, 4},  {1, 10, 9.9999999, 0}};
    for (const auto& r : rows) {
        readEntities({arcRec(1, 2, r.r, r.a, r.b)});
        EXPECT_EQ(types(), r.type ? std::vector<int>{r.type} : std::vector<int>{}) << r.r << " " << r.a << " " << r.b;
    }
    readEntities({arcRec(0, 0, 3, 350, 10)});
    auto* arc = as<CZlArc>(0);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->dir, 1);
    EXPECT_NEAR(arc->vt[1].x, 3 * std::cos(-10 * kPi / 180), 1e-12);
    EXPECT_NEAR(arc->vt[1].y, 3 * std::sin(-10 * kPi / 180), 1e-12);
    EXPECT_NEAR(arc->vt[2].y, 3 * std::sin(10 * kPi / 180), 1e-12);
    EXPECT_NEAR(arc->ckCalLength(), 3 * 20 * kPi / 180, 1e-9);
}

// Arcs at every scale keep their ends on the circle and their sweep; near-full ones close
// exactly when the gap is too small to see.
TEST_F(ImportCurves, RandomArcsAtScales) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> angle(-720, 720), unit(-1, 1);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int k = 0; k < 20; ++k) {
            const double r = scale * (0.5 + std::fabs(unit(rng)));
            const double a = angle(rng);
            const double sweep = k < 4 ? 360 - 1e-4 * k : std::fabs(unit(rng)) * 359 + 0.5;
            const double cx = scale * unit(rng) * 10, cy = scale * unit(rng) * 10;
            readEntities({arcRec(cx, cy, r, a, a + sweep)});
            if (r < 0.0001) {
                EXPECT_EQ(count(), 0);
                continue;
            }
            ASSERT_EQ(count(), 1) << scale << " " << a << " " << sweep;
            const double gap = (360 - sweep) * kPi / 180;
            const bool arc = std::sin(gap) * r >= 0.001 || gap >= kPi / 2;
            if (!arc) {
                // Also when start and end were computed equal.
                auto* c = as<CZlCirc>(0);
                ASSERT_NE(c, nullptr) << scale << " " << sweep;
                EXPECT_DOUBLE_EQ(c->r, r);
                continue;
            }
            auto* e = as<CZlArc>(0);
            ASSERT_NE(e, nullptr) << scale << " " << sweep;
            EXPECT_NEAR(dist(e->vt[0], e->vt[1]), r, 1e-9 * r);
            EXPECT_NEAR(dist(e->vt[0], e->vt[2]), r, 1e-9 * r);
            EXPECT_NEAR(e->ckCalLength(), r * sweep * kPi / 180, 1e-6 * r);
        }
    }
}

TEST_F(ImportCurves, BulgeGivesCounterClockwiseArcThroughTheSagitta) {
    readEntities({lwpoly({{0, 0, 1}, {2, 0, 0}})});
    auto* arc = as<CZlArc>(0);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(arc->dir, 1);
    EXPECT_NEAR(arc->vt[0].x, 1, 1e-12);
    EXPECT_NEAR(arc->vt[0].y, 0, 1e-12);
    EXPECT_NEAR(arc->r, 1, 1e-12);
    tagDVT2D feature[8];
    // The middle of a counter-clockwise sweep from (0, 0) to (2, 0) about (1, 0) is (1, -1).
    ASSERT_EQ(arc->ckGetMiddleVts(feature), 1);
    EXPECT_NEAR(feature[0].x, 1, 1e-9);
    EXPECT_NEAR(feature[0].y, -1, 1e-9);
    readEntities({lwpoly({{0, 0, -0.5}, {2, 0, 0}})});
    ASSERT_NE(as<CZlArc>(0), nullptr);
    EXPECT_EQ(as<CZlArc>(0)->dir, 0);
}

// A bulge so small that its sagitta is below 0.0001 leaves a straight segment instead of a
// hole in the polyline.
TEST_F(ImportCurves, TinyBulgeKeepsTheSegment) {
    readEntities({lwpoly({{0, 0, 1e-5}, {10, 0, 0}, {10, 10, 0}})});
    EXPECT_EQ(types(), (std::vector<int>{1, 1}));
}

// Random bulged segments at every scale: the arc runs through both vertices and the point at
// the sagitta, in the direction the bulge's sign gives.
TEST_F(ImportCurves, RandomBulgesAtScales) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int k = 0; k < 20; ++k) {
            const tagDVT2D a{scale * unit(rng), scale * unit(rng)}, b{scale * unit(rng), scale * unit(rng)};
            double bulge = unit(rng) * 3;
            if (std::fabs(bulge) < 0.05) bulge = 0.05;
            const double chord = dist(a, b);
            readEntities({lwpoly({{a.x, a.y, bulge}, {b.x, b.y, 0}})});
            ASSERT_EQ(count(), 1);
            if (std::fabs(chord * bulge / 2) < 0.0001) {
                EXPECT_EQ(ent(0)->ckType(), 1);
                continue;
            }
            auto* arc = as<CZlArc>(0);
            ASSERT_NE(arc, nullptr) << scale << " " << bulge;
            EXPECT_EQ(arc->dir, bulge > 0 ? 1 : 0);
            const double tol = 1e-9 * std::max(arc->r, chord);
            EXPECT_NEAR(dist(arc->vt[0], a), arc->r, tol);
            EXPECT_NEAR(dist(arc->vt[0], b), arc->r, tol);
            // Included angle 4 atan(|bulge|).
            EXPECT_NEAR(arc->ckCalLength(), arc->r * 4 * std::atan(std::fabs(bulge)), 1e-7 * arc->r);
        }
    }
}

TEST_F(ImportCurves, ClosedPolylinesInCentreMode) {
    for (const QStringList& p :
         {lwpoly({{0, 0, 0}, {10, 0, 0}, {5, 8, 0}}, 1), lwpoly({{0, 0, 0}, {10, 0, 0}, {5, 8, 0}, {0, 0, 0}}, 1),
          poly({{0, 0, 0}, {10, 0, 0}, {5, 8, 0}}, 1), poly({{0, 0, 0}, {10, 0, 0}, {5, 8, 0}, {0, 0, 0}}, 1)}) {
        readEntities({p});
        EXPECT_EQ(types(), (std::vector<int>{1, 1, 1})) << p.join(u' ').toStdString();
    }
    readEntities({lwpoly({{0, 0, 0}, {0, 0, 0}, {10, 0, 0}})}); // coincident vertices
    EXPECT_EQ(count(), 1);
}

TEST_F(ImportCurves, FrameModeOutlinesAndCaps) {
    const double w = 0.5; // weight 50
    // Closed: two closed outlines, one segment per side, no caps; every side w/2 off.
    fresh();
    cnv->m_prms.m_in.m_nInLwPolylineWidth = 1;
    ASSERT_EQ(read(DxfFile().entity(lwpoly({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 1, 50))), 1);
    ASSERT_EQ(types(), std::vector<int>(8, 1));
    const tagDVT2D square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int side = 0; side < 2; ++side)
        for (int j = 0; j < 4; ++j) {
            auto* l = as<CZlLine>(side * 4 + j);
            EXPECT_NEAR(offsetOf(l, square[j]), w / 2, 1e-12);
            EXPECT_NEAR(offsetOf(l, square[(j + 1) % 4]), w / 2, 1e-12);
        }
    // The closing corner is mitred: the last side ends where the first begins.
    EXPECT_NEAR(dist(as<CZlLine>(3)->vt[1], as<CZlLine>(0)->vt[0]), 0, 1e-12);
    EXPECT_NEAR(as<CZlLine>(0)->vt[0].x, 0.25, 1e-12); // left of travel: inside
    EXPECT_NEAR(as<CZlLine>(0)->vt[0].y, 0.25, 1e-12);
    EXPECT_NEAR(as<CZlLine>(4)->vt[0].x, -0.25, 1e-12);

    // Open: two offset lines of two segments each and two caps across the ends.
    fresh();
    cnv->m_prms.m_in.m_nInLwPolylineWidth = 1;
    ASSERT_EQ(read(DxfFile().entity(lwpoly({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 0, 50))), 1);
    ASSERT_EQ(types(), std::vector<int>(6, 1));
    auto* cap0 = as<CZlLine>(4);
    auto* cap1 = as<CZlLine>(5);
    EXPECT_NEAR(dist(cap0->vt[0], {0, 0.25}), 0, 1e-12);
    EXPECT_NEAR(dist(cap0->vt[1], {0, -0.25}), 0, 1e-12);
    EXPECT_NEAR(dist(cap1->vt[0], {9.75, 10}), 0, 1e-12);
    EXPECT_NEAR(dist(cap1->vt[1], {10.25, 10}), 0, 1e-12);

    // A BYLAYER weight (-1) and weight 0 stay in centre mode.
    for (int weight : {-1, 0}) {
        fresh();
        cnv->m_prms.m_in.m_nInLwPolylineWidth = 1;
        ASSERT_EQ(read(DxfFile().entity(lwpoly({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 1, weight))), 1);
        EXPECT_EQ(types(), (std::vector<int>{1, 1, 1})) << weight;
    }
}

// Frame-mode offsets of random polygons at every scale stay w/2 from their sides.
TEST_F(ImportCurves, FrameOffsetsAtScales) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0.2, 1.0);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        fresh();
        cnv->m_prms.m_in.m_nInLwPolylineWidth = 1;
        // A convex pentagon, so that no corner is sharp.
        std::vector<tagDVT2D> p;
        for (int i = 0; i < 5; ++i) {
            const double t = 2 * kPi * i / 5, r = scale * 100 * unit(rng);
            p.push_back({r * std::cos(t), r * std::sin(t)});
        }
        QStringList g = rec("LWPOLYLINE", {{90, 5}, {70, 1}, {370, 200}});
        for (const auto& q : p)
            g << QStringLiteral("10") << QString::number(q.x, 'g', 17) << QStringLiteral("20")
              << QString::number(q.y, 'g', 17);
        ASSERT_EQ(read(DxfFile().entity(g)), 1);
        ASSERT_EQ(count(), 10) << scale;
        for (int side = 0; side < 2; ++side)
            for (int j = 0; j < 5; ++j)
                EXPECT_NEAR(offsetOf(ent(side * 5 + j), p[size_t(j)]), 1.0, 1e-9 * scale * 100 + 1e-9) << scale;
    }
}

TEST_F(ImportCurves, FacesPointsAndPaperSpace) {
    const auto face = [](int flags, double x4) {
        return rec("3DFACE", {{10, 0}, {20, 0}, {11, 4}, {21, 0}, {12, 4}, {22, 3}, {13, x4}, {23, 3}, {70, double(flags)}});
    };
    readEntities({face(15, 0)});
    EXPECT_EQ(count(), 0);
    readEntities({face(0, 0)});
    EXPECT_EQ(types(), (std::vector<int>{1, 1, 1, 1}));
    readEntities({face(0, 4)}); // triangle: third and fourth corner equal
    EXPECT_EQ(types(), (std::vector<int>{1, 1, 1}));
    readEntities({face(5, 0)});
    EXPECT_EQ(types(), (std::vector<int>{1, 1}));

    // Paper-space and invisible records are skipped and reading goes on.
    fresh();
    QStringList paperLine = rec("LINE", {{10, 0}, {20, 0}, {11, 1}, {21, 1}, {67, 1}});
    QStringList hidden = rec("CIRCLE", {{10, 0}, {20, 0}, {40, 1}, {60, 1}});
    ASSERT_EQ(read(DxfFile()
                       .entity(lwpoly({{0, 0, 0}, {1, 0, 0}}, 0, -3, 1))
                       .entity(paperLine)
                       .entity(hidden)
                       .entity(rec("POINT", {{10, 3}, {20, 4}}))
                       .entity(rec("LINE", {{10, 0}, {20, 0}, {11, 0}, {21, 1e-7}}))),
              1);
    ASSERT_EQ(types(), (std::vector<int>{2}));
    EXPECT_EQ(as<CZlPoint>(0)->byShape, 1);
    EXPECT_DOUBLE_EQ(as<CZlPoint>(0)->vt.x, 3);
    EXPECT_EQ(cnv->m_nPaperView[0], 2);
}

TEST_F(ImportCurves, Ellipses) {
    const auto ellipse = [](double mx, double my, double ratio, double s, double e, double ez = 1) {
        return rec("ELLIPSE", {{10, 5}, {20, 5}, {11, mx}, {21, my}, {40, ratio}, {41, s}, {42, e}, {230, ez}});
    };
    readEntities({ellipse(4, 0, 0.5, 0, 2 * kPi)});
    auto* oval = as<CZlOval>(0);
    ASSERT_NE(oval, nullptr);
    EXPECT_DOUBLE_EQ(oval->a, 4);
    EXPECT_DOUBLE_EQ(oval->b, 2);
    EXPECT_DOUBLE_EQ(oval->angle, 2 * kPi); // along +x: a full turn, not 0

    readEntities({ellipse(4, 0, 0.5, 0, kPi / 2, -1)});
    auto* earc = as<CZlEarc>(0);
    ASSERT_NE(earc, nullptr);
    EXPECT_NEAR(dist(earc->vt[1], {5, 3}), 0, 1e-12); // parameter -pi/2
    EXPECT_NEAR(dist(earc->vt[2], {9, 5}), 0, 1e-12); // parameter 0
    EXPECT_EQ(earc->dir, 1);

    readEntities({ellipse(0, 3, 0.5, 0, kPi)});
    earc = as<CZlEarc>(0);
    ASSERT_NE(earc, nullptr);
    EXPECT_NEAR(earc->angle, kPi / 2, 1e-12);
    EXPECT_NEAR(dist(earc->vt[1], {5, 8}), 0, 1e-12);
    EXPECT_NEAR(dist(earc->vt[2], {5, 2}), 0, 1e-12);

    // Absurd axes and parameters are dropped or end in bounded time.
    readEntities({ellipse(0, 0, 0.5, 0, 1), ellipse(4, 0, 1e-6, 0, 1), ellipse(4, 0, 0.5, -1e300, 1e300),
                  ellipse(4, 0, 0.5, -1e20, 3)});
    EXPECT_LE(count(), 2);
}

TEST_F(ImportCurves, Splines) {
    const auto spline = [](std::initializer_list<double> weights, std::initializer_list<double> knots, int fits) {
        QStringList g = rec("SPLINE", {{70, 8}, {71, 2}, {72, double(knots.size())}, {73, 3}, {74, double(fits)}});
        for (double k : knots) g << QStringLiteral("40") << QString::number(k);
        const std::vector<double> w(weights);
        for (size_t i = 0; i < 3; ++i) {
            g << QStringLiteral("10") << QString::number(i * 10) << QStringLiteral("20") << QString::number(i % 2 * 5);
            if (i < w.size()) g << QStringLiteral("41") << QString::number(w[i]);
        }
        for (int i = 0; i < fits; ++i)
            g << QStringLiteral("11") << QString::number(i) << QStringLiteral("21") << QString::number(i);
        return g;
    };
    readEntities({spline({0, 0, 0}, {0, 0, 0, 1, 1, 1}, 0)});
    auto* n = as<CZlNurbs>(0);
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(n->m_nurbs.isRational());
    EXPECT_TRUE(n->m_nurbs.m_through.empty());
    EXPECT_EQ(n->m_nurbs.m_sSrcKind, 58);
    EXPECT_EQ(n->m_nurbs.degree(), 2);
    readEntities({spline({1, 2, 1}, {0, 0, 0, 1, 1, 1}, 2)});
    n = as<CZlNurbs>(0);
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->m_nurbs.isRational());
    EXPECT_EQ(n->m_nurbs.m_through.size(), 2u);
    // Knots that cannot make a curve drop the record.
    readEntities({spline({}, {0, 0, 1, 1}, 0), spline({}, {0, 1, 0, 1, 1, 1}, 0)});
    EXPECT_EQ(count(), 0);
}

// ---- splines given by fit points

// Point of a non-rational B-spline by de Boor's algorithm, apart from the entity's own code.
tagDVT2D deBoor(const _CZlNurbs& c, double t) {
    const int p = c.degree();
    const std::vector<double>& U = c.m_knots;
    const int n = int(c.m_ctrl.size());
    int k = p;
    while (k < n - 1 && t >= U[size_t(k + 1)]) ++k;
    std::vector<tagDVT2D> d(c.m_ctrl.begin() + (k - p), c.m_ctrl.begin() + (k + 1));
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const double lo = U[size_t(j + k - p)], hi = U[size_t(j + 1 + k - r)];
            const double a = hi > lo ? (t - lo) / (hi - lo) : 0.0;
            d[size_t(j)] = {(1 - a) * d[size_t(j - 1)].x + a * d[size_t(j)].x, (1 - a) * d[size_t(j - 1)].y + a * d[size_t(j)].y};
        }
    return d[size_t(p)];
}

// A SPLINE with fit points only: flags, the points, tangents when given.
QStringList fitSpline(const std::vector<tagDVT2D>& pts, int flags = 8, const tagDVT2D* t0 = nullptr,
                      const tagDVT2D* t1 = nullptr) {
    QStringList g = rec("SPLINE", {{70, double(flags)}, {71, 3}, {72, 0}, {73, 0}, {74, double(pts.size())}});
    const auto num = [](double v) { return QString::number(v, 'g', 17); };
    if (t0) g << QStringLiteral("12") << num(t0->x) << QStringLiteral("22") << num(t0->y) << QStringLiteral("32") << QStringLiteral("0");
    if (t1) g << QStringLiteral("13") << num(t1->x) << QStringLiteral("23") << num(t1->y) << QStringLiteral("33") << QStringLiteral("0");
    for (const tagDVT2D& p : pts) g << QStringLiteral("11") << num(p.x) << QStringLiteral("21") << num(p.y) << QStringLiteral("31") << QStringLiteral("0");
    return g;
}

// Slope and curvature vector at the start (end = false) or end of a clamped cubic.
std::pair<tagDVT2D, tagDVT2D> endDerivatives(const _CZlNurbs& c, bool end) {
    const std::vector<tagDVT2D>& P = c.m_ctrl;
    const std::vector<double>& U = c.m_knots;
    const size_t n = P.size();
    if (!end) {
        const double u1 = U[4] - U[3], u2 = U[5] - U[3];
        const tagDVT2D d1{3 / u1 * (P[1].x - P[0].x), 3 / u1 * (P[1].y - P[0].y)};
        const tagDVT2D d2{6 / u1 * ((P[2].x - P[1].x) / u2 - (P[1].x - P[0].x) / u1),
                          6 / u1 * ((P[2].y - P[1].y) / u2 - (P[1].y - P[0].y) / u1)};
        return {d1, d2};
    }
    const double e = U.back();
    const double v1 = e - U[U.size() - 5], v2 = e - U[U.size() - 6];
    const tagDVT2D d1{3 / v1 * (P[n - 1].x - P[n - 2].x), 3 / v1 * (P[n - 1].y - P[n - 2].y)};
    const tagDVT2D d2{6 / v1 * ((P[n - 1].x - P[n - 2].x) / v1 - (P[n - 2].x - P[n - 3].x) / v2),
                      6 / v1 * ((P[n - 1].y - P[n - 2].y) / v1 - (P[n - 2].y - P[n - 3].y) / v2)};
    return {d1, d2};
}

double cross(const tagDVT2D& a, const tagDVT2D& b) {
    return a.x * b.y - a.y * b.x;
}

TEST_F(ImportCurves, FitPointSplinesPassThroughTheirPoints) {
    const std::vector<tagDVT2D> four{{0, 0}, {3, 4}, {7, 3}, {10, 8}};
    const tagDVT2D up{0, 5}, right{2, 0};
    struct Row {
        const char* what;
        QStringList record;
        size_t fits;                   // fit points in the record
        std::vector<tagDVT2D> through; // the distinct fit points in order (closed: back to the first)
        int spans;
        bool tangents;
    };
    const Row rows[] = {
        {"degree 3, no control points, 4 fit points", fitSpline(four), 4, four, 3, false},
        {"end tangents", fitSpline(four, 8, &up, &right), 4, four, 3, true},
        {"repeated fit points count once", fitSpline({{0, 0}, {3, 4}, {3, 4}, {7, 3}, {10, 8}, {10, 8}}), 6, four, 3, false},
        {"two points", fitSpline({{1, 1}, {4, 5}}), 2, {{1, 1}, {4, 5}}, 1, false},
        {"closed", fitSpline({{0, 0}, {10, 0}, {12, 6}, {5, 9}, {-2, 5}}, 9), 5,
         {{0, 0}, {10, 0}, {12, 6}, {5, 9}, {-2, 5}, {0, 0}}, 5, false},
        {"closed, last point repeating the first", fitSpline({{0, 0}, {10, 0}, {5, 8}, {0, 0}}, 11), 4,
         {{0, 0}, {10, 0}, {5, 8}, {0, 0}}, 3, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        readEntities({r.record});
        ASSERT_EQ(count(), 1);
        auto* n = as<CZlNurbs>(0);
        ASSERT_NE(n, nullptr);
        const _CZlNurbs& c = n->m_nurbs;
        EXPECT_EQ(c.degree(), 3);
        ASSERT_EQ(int(c.m_knots.size()), r.spans + 7);
        ASSERT_EQ(int(c.m_ctrl.size()), r.spans + 3);
        EXPECT_EQ(c.m_through.size(), r.fits);
        // Fit point i stands at knot i + 3.
        for (size_t i = 0; i < r.through.size(); ++i) {
            const tagDVT2D p = deBoor(c, c.m_knots[i + 3]);
            EXPECT_NEAR(dist(p, r.through[i]), 0, 1e-12) << i;
        }
        // Between the fit points the curve stays near them (no loops or overshoots of the size).
        for (int k = 0; k <= 200; ++k) {
            const tagDVT2D p = deBoor(c, k / 200.0);
            EXPECT_TRUE(p.x > -5 && p.x < 15 && p.y > -3 && p.y < 12) << p.x << " " << p.y;
        }
        const auto [s1, s2] = endDerivatives(c, false);
        const auto [e1, e2] = endDerivatives(c, true);
        if (r.tangents) {
            // The given directions, not the given lengths.
            EXPECT_NEAR(cross(s1, up) / std::hypot(s1.x, s1.y), 0, 1e-9);
            EXPECT_GT(s1.y, 0);
            EXPECT_NEAR(cross(e1, right) / std::hypot(e1.x, e1.y), 0, 1e-9);
            EXPECT_GT(e1.x, 0);
        } else if (r.through.front().x == r.through.back().x && r.through.front().y == r.through.back().y) {
            // Closed: the same slope and curvature where the curve meets itself.
            EXPECT_NEAR(dist(s1, e1), 0, 1e-9 * std::hypot(s1.x, s1.y));
            EXPECT_NEAR(dist(s2, e2), 0, 1e-9 * std::hypot(s2.x, s2.y));
        } else {
            // Open without tangents: no curvature at the ends.
            EXPECT_NEAR(std::hypot(s2.x, s2.y), 0, 1e-9 * std::hypot(s1.x, s1.y) * 10);
            EXPECT_NEAR(std::hypot(e2.x, e2.y), 0, 1e-9 * std::hypot(e1.x, e1.y) * 10);
        }
    }
    // Nothing to draw through: one point, all points equal, a closed curve of two points.
    readEntities({fitSpline({{1, 1}}), fitSpline({{2, 2}, {2, 2}, {2, 2}}), fitSpline({{0, 0}, {1, 1}}, 9)});
    EXPECT_EQ(count(), 0);
}

// Random fit points at every size and far from the origin; points in line give a straight
// curve; points nearly on top of each other still pass.
TEST_F(ImportCurves, FitPointSplinesAtScales) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (double offset : {0.0, 1e7}) {
            for (int round = 0; round < 6; ++round) {
                std::vector<tagDVT2D> pts;
                tagDVT2D at{offset + scale * unit(rng), offset + scale * unit(rng)};
                const int n = 2 + round * 3;
                for (int i = 0; i < n; ++i) {
                    pts.push_back(at);
                    // A step of the size, or (every third round) one a million times smaller.
                    const double step = round % 3 == 2 && i % 2 ? 1e-6 * scale : scale;
                    at = {at.x + step * (0.2 + std::fabs(unit(rng))), at.y + step * unit(rng)};
                }
                readEntities({fitSpline(pts)});
                ASSERT_EQ(count(), 1) << scale << " " << offset << " " << round;
                const _CZlNurbs& c = as<CZlNurbs>(0)->m_nurbs;
                // Far from the origin the smallest steps round to nothing: such points count once.
                std::vector<tagDVT2D> distinct;
                for (const tagDVT2D& p : pts)
                    if (distinct.empty() || p.x != distinct.back().x || p.y != distinct.back().y) distinct.push_back(p);
                ASSERT_EQ(c.m_knots.size(), distinct.size() + 6);
                const double tol = 1e-9 * (scale + offset);
                for (size_t i = 0; i < distinct.size(); ++i)
                    EXPECT_NEAR(dist(deBoor(c, c.m_knots[i + 3]), distinct[i]), 0, tol) << scale << " " << offset << " " << i;
            }
            // Points on one line: every control point on it.
            std::vector<tagDVT2D> line;
            for (int i = 0; i < 6; ++i) line.push_back({offset + scale * i * i, offset - 0.5 * scale * i * i});
            readEntities({fitSpline(line)});
            ASSERT_EQ(count(), 1);
            for (const tagDVT2D& p : as<CZlNurbs>(0)->m_nurbs.m_ctrl)
                EXPECT_NEAR(((p.x - offset) * 0.5 + (p.y - offset)) / std::hypot(1.0, 0.5), 0, 1e-9 * (scale * 25 + offset));
        }
    }
}

// ---- extrusion (0, 0, -1): object coordinates with the world's -x as x axis

TEST_F(ImportCurves, MirroredExtrusionLandsMirroredAtScales) {
    const auto minus = [](QStringList g) {
        g << QStringLiteral("210") << QStringLiteral("0") << QStringLiteral("220") << QStringLiteral("0")
          << QStringLiteral("230") << QStringLiteral("-1");
        return g;
    };
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        // A circle at x = 10 is at world x = -10.
        readEntities({minus(rec("CIRCLE", {{10, 10 * s}, {20, 5 * s}, {40, 3 * s}}))});
        ASSERT_NE(as<CZlCirc>(0), nullptr);
        EXPECT_NEAR(as<CZlCirc>(0)->vc.x, -10 * s, 1e-12 * s);
        EXPECT_NEAR(as<CZlCirc>(0)->vc.y, 5 * s, 1e-12 * s);
        // An arc from 0 to 90 degrees turns into one from 90 to 180 about the mirrored centre.
        readEntities({minus(arcRec(10 * s, 5 * s, 3 * s, 0, 90))});
        auto* arc = as<CZlArc>(0);
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->dir, 1);
        EXPECT_NEAR(dist(arc->vt[0], {-10 * s, 5 * s}), 0, 1e-12 * s);
        EXPECT_NEAR(dist(arc->vt[1], {-10 * s, 8 * s}), 0, 1e-12 * s);
        EXPECT_NEAR(dist(arc->vt[2], {-13 * s, 5 * s}), 0, 1e-12 * s);
        // Polylines: the vertices mirrored, a bulge turning the other way (its middle mirrored).
        QStringList lw = minus(lwpoly({{10 * s, 0, 1}, {12 * s, 0, 0}, {12 * s, 4 * s, 0}}));
        QStringList pl = poly({{10 * s, 0, 1}, {12 * s, 0, 0}, {12 * s, 4 * s, 0}});
        pl = pl.mid(0, 14) + QStringList{QStringLiteral("210"), QStringLiteral("0"), QStringLiteral("220"), QStringLiteral("0"),
                                         QStringLiteral("230"), QStringLiteral("-1")} + pl.mid(14);
        for (const QStringList& g : {lw, pl}) {
            readEntities({g});
            ASSERT_EQ(types(), (std::vector<int>{4, 1}));
            tagDVT2D middle[8];
            ASSERT_EQ(as<CZlArc>(0)->ckGetMiddleVts(middle), 1);
            EXPECT_NEAR(dist(middle[0], {-11 * s, -1 * s}), 0, 1e-9 * s);
            EXPECT_NEAR(dist(as<CZlArc>(0)->vt[1], {-10 * s, 0}), 0, 1e-12 * s);
            EXPECT_NEAR(dist(as<CZlLine>(1)->vt[1], {-12 * s, 4 * s}), 0, 1e-12 * s);
        }
        // SOLID and TRACE corners are object coordinates too: the paint lies at -x.
        for (const char* kind : {"SOLID", "TRACE"}) {
            SCOPED_TRACE(kind);
            readEntities({minus(rec(kind, {{10, 10 * s}, {20, 5 * s}, {11, 12 * s}, {21, 5 * s},
                                           {12, 10 * s}, {22, 6 * s}, {13, 12 * s}, {23, 6 * s}}))});
            ASSERT_EQ(types(), (std::vector<int>{26}));
            CKDReg2D reg;
            as<CZlEnt>(0)->ckGetReg2D(&reg);
            EXPECT_NEAR(reg.vmin.x, -12 * s, 1e-12 * s);
            EXPECT_NEAR(reg.vmax.x, -10 * s, 1e-12 * s);
            EXPECT_NEAR(reg.vmin.y, 5 * s, 1e-12 * s);
            EXPECT_NEAR(reg.vmax.y, 6 * s, 1e-12 * s);
        }
        // The same records with the usual extrusion stay where they are.
        readEntities({arcRec(10 * s, 5 * s, 3 * s, 0, 90)});
        EXPECT_NEAR(dist(as<CZlArc>(0)->vt[1], {13 * s, 5 * s}), 0, 1e-12 * s);
    }
    // A slanted extrusion is not a mirror: read as before, in its own x and y.
    readEntities({rec("CIRCLE", {{10, 10}, {20, 5}, {40, 3}, {210, 0.6}, {220, 0}, {230, -0.8}})});
    ASSERT_NE(as<CZlCirc>(0), nullptr);
    EXPECT_DOUBLE_EQ(as<CZlCirc>(0)->vc.x, 10);
    // A 3-D polyline's vertices are world points whatever its extrusion.
    QStringList p3 = poly({{10, 0, 0}, {12, 0, 0}}, 8);
    p3 = p3.mid(0, 14) + QStringList{QStringLiteral("230"), QStringLiteral("-1")} + p3.mid(14);
    readEntities({p3});
    ASSERT_EQ(types(), (std::vector<int>{1}));
    EXPECT_DOUBLE_EQ(as<CZlLine>(0)->vt[0].x, 10);
}

// Random arcs with extrusion (0, 0, -1) against the arbitrary-axis rule applied here: the arc's
// points are the mirror images of the arc's object-coordinate points.
TEST_F(ImportCurves, RandomMirroredArcsAtScales) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> unit(-1, 1), angle(-360, 720);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int k = 0; k < 20; ++k) {
            const double cx = scale * unit(rng) * 10, cy = scale * unit(rng) * 10, r = scale * (0.5 + std::fabs(unit(rng)));
            const double a = angle(rng), sweep = 1 + std::fabs(unit(rng)) * 300;
            QStringList g = arcRec(cx, cy, r, a, a + sweep);
            g << QStringLiteral("230") << QStringLiteral("-1");
            readEntities({g});
            auto* arc = as<CZlArc>(0);
            ASSERT_NE(arc, nullptr);
            const auto ocs = [&](double deg) {
                return tagDVT2D{cx + r * std::cos(deg * kPi / 180), cy + r * std::sin(deg * kPi / 180)};
            };
            const auto mirror = [](tagDVT2D p) { return tagDVT2D{-p.x, p.y}; };
            const double tol = 1e-9 * (scale * 12);
            // Counter-clockwise in the world: from the mirror of the object end to that of its start.
            EXPECT_NEAR(dist(arc->vt[1], mirror(ocs(a + sweep))), 0, tol) << scale << " " << a << " " << sweep;
            EXPECT_NEAR(dist(arc->vt[2], mirror(ocs(a))), 0, tol) << scale << " " << a << " " << sweep;
            tagDVT2D middle[8];
            ASSERT_EQ(arc->ckGetMiddleVts(middle), 1);
            EXPECT_NEAR(dist(middle[0], mirror(ocs(a + sweep / 2))), 0, tol);
        }
    }
}

} // namespace
