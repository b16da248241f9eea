// Curves replaced by arcs and lines: the eight-arc table of ellipses, elliptic arcs, the
// free-curve fit, NURBS curves, and the conversion of a group's selection.

#include "tests/db/construct_support.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/nurbs.h"
#include "db/core/point.h"
#include "db/core/spline.h"
#include "db/geom/geom_band.h"
#include "db/geom/nurbs.h"
#include "db/geom/to_arc.h"
#include "db/geom/vec_calc_ent.h"
#include "tests/db/nurbs_support.h"
#include "tests/support/test_env.h"
#include "tests/support/test_math.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <limits>
#include <map>
#include <random>
#include <vector>

using namespace constest;

namespace {

using tvtest::kScales;

tagZlEARC earcRec(const Ell& el, double t0, double t1, int dir) {
    tagZlEARC r{};
    r.vt[0] = el.c;
    r.vt[1] = el.at(t0);
    r.vt[2] = el.at(t1);
    r.a = el.a;
    r.b = el.b;
    r.angle = el.phi;
    r.dir = dir;
    return r;
}

std::vector<_CZlArc> arcsOf(const _CZlArcAr& ar) {
    std::vector<_CZlArc> v;
    for (int i = 0; i < ar.GetSize(); ++i)
        v.push_back(ar.GetAt(i));
    return v;
}

// Counter-clockwise arcs that follow each other: every end is the next start, every arc's ends
// lie on its circle, and at every joint both arcs have the same tangent (the joint and both
// centres on one line, the centres on the same side).
::testing::AssertionResult chained(const std::vector<_CZlArc>& arcs, double tol) {
    for (size_t k = 0; k < arcs.size(); ++k) {
        const _CZlArc& a = arcs[k];
        if (a.dir != 1 || !(a.r > 0))
            return ::testing::AssertionFailure() << "arc " << k << " dir " << a.dir << " r " << a.r;
        if (std::fabs(dist(a.vt[0], a.vt[1]) - a.r) > tol || std::fabs(dist(a.vt[0], a.vt[2]) - a.r) > tol)
            return ::testing::AssertionFailure() << "arc " << k << " ends off its circle";
        if (k + 1 == arcs.size()) break;
        const _CZlArc& b = arcs[k + 1];
        if (!near(a.vt[2], b.vt[1], tol)) return ::testing::AssertionFailure() << "gap after arc " << k;
        const tagDVT2D u = sub(a.vt[2], a.vt[0]), v = sub(a.vt[2], b.vt[0]);
        if (std::fabs(u.x * v.y - u.y * v.x) > tol * (a.r + b.r) || u.x * v.x + u.y * v.y <= 0)
            return ::testing::AssertionFailure() << "tangent break after arc " << k;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ConstructToArc, FullEllipseGivesNineTangentArcs) {
    // 20 x 10 from the end of the major axis: the vertex arc there split in two, radius 5 three
    // times, sqrt(200) four times, 40 twice; at several sizes, places and turns.
    const double g = std::sqrt(200.0);
    const double expect[9] = {5, g, 40, g, 5, g, 40, g, 5};
    for (const double s : kScales) {
        for (const double phi : {0.0, 0.7, -2.0}) {
            const Ell el{P(3 * s, -7 * s), 20 * s, 10 * s, phi};
            const tagZlEARC rec = earcRec(el, 0, 0, 1);
            _CZlArcAr ar;
            ASSERT_EQ(_kConvertEarcToArc(&rec, ar), 1);
            const auto arcs = arcsOf(ar);
            ASSERT_EQ(arcs.size(), 9u) << s;
            for (int k = 0; k < 9; ++k)
                EXPECT_NEAR(arcs[size_t(k)].r, expect[k] * s, 1e-12 * expect[k] * s) << s << " arc " << k;
            EXPECT_TRUE(chained(arcs, 1e-10 * 20 * s)) << s;
            const double tol = 1e-12 * (20 * s + geomband::magnitude(el.c));
            EXPECT_TRUE(near(arcs.front().vt[1], el.at(0), tol));
            EXPECT_TRUE(near(arcs.back().vt[2], el.at(0), tol));
            // The minor-axis arc passes through the end of the minor axis.
            EXPECT_NEAR(dist(arcs[2].vt[0], el.at(kPi / 2)), 40 * s, 1e-12 * 40 * s);
        }
    }
    // An oval with the longer semi-axis across its axis angle gives the same chain turned.
    tagZlOVAL ov{P(0, 0), 10, 20, 0};
    tagZlEARC rec{};
    convOvalToEarc(&ov, &rec);
    _CZlArcAr ar;
    ASSERT_EQ(_kConvertEarcToArc(&rec, ar), 1);
    const auto arcs = arcsOf(ar);
    ASSERT_GE(arcs.size(), 8u);
    EXPECT_TRUE(chained(arcs, 1e-10));
    for (const _CZlArc& a : arcs) {
        if (std::fabs(a.r - 5) < 1e-12) {
            EXPECT_NEAR(std::fabs(a.vt[0].y), 15, 1e-12);
        }
    }
}

TEST(ConstructToArc, EllipseTableNearCircleAndFlat) {
    // Semi-axes that nearly agree or differ by far: the middle arc's centre is still found
    // and the joints lie in order in the first quadrant.
    for (const double ratio : {1.0 + 1e-9, 1.0 + 1e-6, 1.001, 2.0, 50.0, 1e4}) {
        for (const double a : {1e-3, 1.0, 1e7}) {
            tyEARCTABLE t;
            ASSERT_EQ(_kMakeEarcTable(a, a / ratio, t), 1) << ratio << " " << a;
            EXPECT_GT(t.tj1, 0);
            EXPECT_LT(t.tj1, t.tj2);
            EXPECT_LT(t.tj2, kPi / 2);
            // Each joint lies on both circles it joins.
            for (int k = 0; k < 8; ++k) {
                EXPECT_NEAR(dist(t.vc[k], t.vs[k]), t.r[k], 1e-9 * a) << ratio << " arc " << k;
                EXPECT_NEAR(dist(t.vc[k], t.ve[k]), t.r[k], 1e-9 * a) << ratio << " arc " << k;
            }
            EXPECT_NEAR(t.r[0], a / ratio / ratio, 1e-12 * a);
            EXPECT_NEAR(t.r[2], a * ratio, 1e-12 * a * ratio);
        }
    }
    tyEARCTABLE t;
    EXPECT_EQ(_kMakeEarcTable(5, 5, t), 0);
    EXPECT_EQ(_kMakeEarcTable(5, 0, t), 0);
    EXPECT_EQ(_kMakeEarcTable(std::nan(""), 1, t), 0);
    // Look-up: arc 0 wraps across angle 0; every turn of the angle finds the same arc.
    ASSERT_EQ(_kMakeEarcTable(20, 10, t), 1);
    EXPECT_EQ(_kEarcTableArcOf(t, 0), 0);
    EXPECT_EQ(_kEarcTableArcOf(t, 2 * kPi), 0);
    EXPECT_EQ(_kEarcTableArcOf(t, -t.tj1 / 2), 0);
    EXPECT_EQ(_kEarcTableArcOf(t, t.tj1), 1);
    EXPECT_EQ(_kEarcTableArcOf(t, kPi / 2), 2);
    EXPECT_EQ(_kEarcTableArcOf(t, kPi), 4);
    EXPECT_EQ(_kEarcTableArcOf(t, kPi / 2 + 6 * kPi), 2);
    EXPECT_EQ(_kEarcTableArcOf(t, 2 * kPi - t.tj2), 7);
    EXPECT_EQ(_kEarcTableArcOf(t, std::nan("")), -1);
}

TEST(ConstructToArc, EllipticArcCases) {
    const Ell el{P(1, 2), 20, 10, 0.3};
    _CZlArcAr ar;
    // Equal semi-axes: one arc of that radius, counter-clockwise from the run's start.
    const Ell round{P(1, 2), 7, 7, 0.3};
    tagZlEARC rec = earcRec(round, 0.5, 2.5, 1);
    ASSERT_EQ(_kConvertEarcToArc(&rec, ar), 1);
    ASSERT_EQ(ar.GetSize(), 1);
    EXPECT_EQ(ar[0].r, 7);
    EXPECT_TRUE(near(ar[0].vt[1], round.at(0.5), 1e-12));
    EXPECT_TRUE(near(ar[0].vt[2], round.at(2.5), 1e-12));

    // A short arc across the end of the major axis lies in one table arc: one arc. Clockwise,
    // the run goes counter-clockwise from the end point to the start point.
    for (const int dir : {1, 0}) {
        ar.RemoveAll();
        rec = dir == 1 ? earcRec(el, -0.1, 0.1, 1) : earcRec(el, 0.1, -0.1, 0);
        ASSERT_EQ(_kConvertEarcToArc(&rec, ar), 1);
        ASSERT_EQ(ar.GetSize(), 1) << dir;
        EXPECT_NEAR(ar[0].r, 5, 1e-12);
        EXPECT_EQ(ar[0].dir, 1);
        EXPECT_LT(dist(ar[0].vt[1], el.at(-0.1)), 0.05);
        EXPECT_LT(dist(ar[0].vt[2], el.at(0.1)), 0.05);
    }
    // A run of nearly a full turn starting just past the major axis stays in arc 0 at both
    // ends: nine arcs, not one.
    ar.RemoveAll();
    rec = earcRec(el, 0.1, 0.05, 1);
    ASSERT_EQ(_kConvertEarcToArc(&rec, ar), 1);
    EXPECT_EQ(ar.GetSize(), 9);
    EXPECT_TRUE(chained(arcsOf(ar), 1e-10));
    // Degenerate records fail.
    ar.RemoveAll();
    rec = earcRec(el, 0, 1, 1);
    rec.b = 0;
    EXPECT_EQ(_kConvertEarcToArc(&rec, ar), 0);
    EXPECT_EQ(_kConvertEarcToArc(nullptr, ar), 0);
}

TEST(ConstructToArc, RandomEllipticArcsFollowTheCurve) {
    // Random arcs at every size: a tangent-continuous chain of 1 to 9 counter-clockwise arcs
    // from near the run's start to near its end.
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> u(0, 1);
    for (const double s : kScales) {
        for (int n = 0; n < 200; ++n) {
            const double a = s * (1 + 9 * u(rng)), ratio = 1 + 3 * u(rng);
            const Ell el{P(s * 20 * (u(rng) - 0.5), s * 20 * (u(rng) - 0.5)), a, a / ratio, 2 * kPi * u(rng)};
            const double t0 = 2 * kPi * u(rng), t1 = 2 * kPi * u(rng);
            const int dir = u(rng) < 0.5 ? 1 : 0;
            const tagZlEARC rec = earcRec(el, t0, t1, dir);
            _CZlArcAr ar;
            ASSERT_EQ(_kConvertEarcToArc(&rec, ar), 1);
            const auto arcs = arcsOf(ar);
            ASSERT_GE(arcs.size(), 1u);
            ASSERT_LE(arcs.size(), 9u);
            const double tol = 1e-10 * (a + geomband::magnitude(el.c));
            ASSERT_TRUE(chained(arcs, tol)) << s << " " << n;
            const tagDVT2D from = dir == 1 ? el.at(t0) : el.at(t1), to = dir == 1 ? el.at(t1) : el.at(t0);
            EXPECT_LT(dist(arcs.front().vt[1], from), 0.02 * a) << s << " " << n;
            EXPECT_LT(dist(arcs.back().vt[2], to), 0.02 * a) << s << " " << n;
        }
    }
}

namespace {

// The free curve of a spline, evaluated independently: cubic Hermite segments between the
// points with the spline's own tangents.
struct FreeCurve {
    std::vector<tagDVT2D> p;
    bool closed;
    std::vector<tagDVT2D> tan;

    explicit FreeCurve(const CZlSpline& sp) : p(sp.m_pts), closed(sp.ckIsClosed()) {
        for (int i = 0; i < sp.ckGetCn(); ++i)
            tan.push_back(sp.ckGetTangent(i));
    }
    int segments() const { return int(p.size()) - (closed ? 0 : 1); }
    tagDVT2D at(int k, double t) const {
        const size_t i = size_t(k), j = size_t((k + 1) % int(p.size()));
        const double t2 = t * t, t3 = t2 * t;
        const double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
        return {h00 * p[i].x + h10 * tan[i].x + h01 * p[j].x + h11 * tan[j].x,
                h00 * p[i].y + h10 * tan[i].y + h01 * p[j].y + h11 * tan[j].y};
    }
    // The point at the parameter u of the whole curve (segment floor(u)).
    tagDVT2D atU(double u) const {
        const int k = std::clamp(int(u), 0, segments() - 1);
        return at(k, u - k);
    }
    // Distance from x to the curve: the nearest of 200 points per segment, refined by a
    // golden-section search around it.
    double distance(const tagDVT2D& x) const {
        const int per = 200;
        double bestU = 0, best = 1e300;
        for (int i = 0; i <= segments() * per; ++i) {
            const double d = dist(atU(double(i) / per), x);
            if (d < best) best = d, bestU = double(i) / per;
        }
        double lo = std::max(0.0, bestU - 1.0 / per), hi = std::min(double(segments()), bestU + 1.0 / per);
        const double g = (std::sqrt(5.0) - 1) / 2;
        for (int i = 0; i < 60; ++i) {
            const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
            if (dist(atU(m1), x) < dist(atU(m2), x))
                hi = m2;
            else
                lo = m1;
        }
        return std::min(best, dist(atU((lo + hi) / 2), x));
    }
    std::vector<tagDVT2D> polyline(int per) const {
        std::vector<tagDVT2D> v;
        for (int k = 0; k < segments(); ++k)
            for (int i = 0; i < per; ++i)
                v.push_back(at(k, double(i) / per));
        v.push_back(at(segments() - 1, 1.0));
        return v;
    }
};

// n + 1 points along a piece (an arc in its direction, or a line).
std::vector<tagDVT2D> along(const _CZlArc& a, int n) {
    std::vector<tagDVT2D> v;
    if (a.r == 0) {
        for (int i = 0; i <= n; ++i)
            v.push_back(
                P(a.vt[1].x + (a.vt[2].x - a.vt[1].x) * i / n, a.vt[1].y + (a.vt[2].y - a.vt[1].y) * i / n));
        return v;
    }
    const double a0 = std::atan2(a.vt[1].y - a.vt[0].y, a.vt[1].x - a.vt[0].x);
    const double a1 = std::atan2(a.vt[2].y - a.vt[0].y, a.vt[2].x - a.vt[0].x);
    double sweep = a.dir == 1 ? a1 - a0 : a0 - a1;
    while (sweep < 0)
        sweep += 2 * kPi;
    const double sg = a.dir == 1 ? 1 : -1;
    for (int i = 0; i <= n; ++i) {
        const double t = a0 + sg * sweep * i / n;
        v.push_back(P(a.vt[0].x + a.r * std::cos(t), a.vt[0].y + a.r * std::sin(t)));
    }
    return v;
}

double pieceLength(const _CZlArc& a) {
    const auto v = along(a, 64);
    double l = 0;
    for (size_t i = 0; i + 1 < v.size(); ++i)
        l += dist(v[i], v[i + 1]);
    return l;
}

// The pieces cover the curve without gaps: every end is shared by an even number of piece
// ends, but for the two ends of an open curve.
::testing::AssertionResult covers(const std::vector<_CZlArc>& pieces, const FreeCurve& fc) {
    std::map<std::pair<double, double>, int> ends;
    for (const _CZlArc& a : pieces) {
        ++ends[{a.vt[1].x, a.vt[1].y}];
        ++ends[{a.vt[2].x, a.vt[2].y}];
    }
    int odd = 0;
    for (const auto& [pt, n] : ends) {
        if (n % 2 == 0) continue;
        ++odd;
        const tagDVT2D x{pt.first, pt.second};
        if (fc.closed || !(near(x, fc.p.front(), 0) || near(x, fc.p.back(), 0)))
            return ::testing::AssertionFailure() << "loose end (" << x.x << ", " << x.y << ")";
    }
    if (odd != (fc.closed ? 0 : 2)) return ::testing::AssertionFailure() << odd << " loose ends";
    return ::testing::AssertionSuccess();
}

std::unique_ptr<CZlSpline> spline(const std::vector<tagDVT2D>& pts, bool closed) {
    auto sp = std::make_unique<CZlSpline>();
    sp->ckSetPoints(int(pts.size()), pts.data(), closed);
    return sp;
}

std::vector<_CZlArc> fit(const CZlSpline& sp, int* result = nullptr) {
    _CZlArcAr ar;
    const int r = _kFitCurveToArcs(sp.ckGetPts(), sp.ckGetCn(), sp.ckIsClosed(), ar);
    if (result) *result = r;
    return arcsOf(ar);
}

} // namespace

TEST(ConstructToArc, StraightAndDenseSplinesGiveLines) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    for (const double s : kScales) {
        // Points on one line at uneven spacing: lines only, covering the curve.
        std::vector<tagDVT2D> pts;
        double x = 0;
        for (int i = 0; i < 12; ++i, x += 1 + 5 * u(rng))
            pts.push_back(P(s * (3 + 0.6 * x), s * (-2 + 0.8 * x)));
        auto sp = spline(pts, false);
        int r = 0;
        const auto pieces = fit(*sp, &r);
        EXPECT_EQ(r, 1) << s;
        for (const _CZlArc& a : pieces)
            EXPECT_EQ(a.r, 0) << s;
        EXPECT_TRUE(covers(pieces, FreeCurve(*sp))) << s;
    }
    // Points 0.3 apart around a circle, open and closed: every piece a line.
    for (const bool closed : {false, true}) {
        std::vector<tagDVT2D> pts;
        for (int i = 0; i < 20; ++i)
            pts.push_back(P(1e3 + std::cos(0.3 * i), std::sin(0.3 * i)));
        auto sp = spline(pts, closed);
        int r = 0;
        const auto pieces = fit(*sp, &r);
        EXPECT_EQ(r, 1);
        ASSERT_FALSE(pieces.empty());
        for (const _CZlArc& a : pieces)
            EXPECT_EQ(a.r, 0);
        EXPECT_TRUE(covers(pieces, FreeCurve(*sp))) << closed;
    }
    // Too few points: nothing.
    _CZlArcAr ar;
    const tagDVT2D one = P(1, 1);
    EXPECT_EQ(_kFitCurveToArcs(&one, 1, false, ar), 0);
    EXPECT_EQ(ar.GetSize(), 0);
}

TEST(ConstructToArc, FittedPiecesStayOnTheCurve) {
    // Wavy open and closed curves at several sizes: the pieces cover the curve and lie within
    // the deviation tolerance of it (measured independently of the fit).
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1, 1);
    for (const double s : {1e-3, 1.0, 30.0, 1e3}) {
        for (const bool closed : {false, true}) {
            std::vector<tagDVT2D> pts;
            for (int i = 0; i < 9; ++i) {
                const double t = 2 * kPi * i / 9;
                pts.push_back(
                    closed ? P(s * (4 * std::cos(t) + u(rng)), s * (3 * std::sin(t) + u(rng)))
                           : P(s * (1.5 * i + 0.4 * u(rng)), s * (2 * std::sin(1.3 * i) + 0.4 * u(rng))));
            }
            auto sp = spline(pts, closed);
            const FreeCurve fc(*sp);
            int r = 0;
            const auto pieces = fit(*sp, &r);
            ASSERT_EQ(r, 1) << s << " " << closed;
            EXPECT_TRUE(covers(pieces, fc)) << s << " " << closed;
            const auto poly = fc.polyline(400);
            double worst = 0, sum = 0, curveLen = 0;
            bool anyArc = false;
            for (const _CZlArc& a : pieces) {
                anyArc = anyArc || a.r != 0;
                for (const tagDVT2D& x : along(a, 8))
                    worst = std::max(worst, fc.distance(x));
                sum += pieceLength(a);
            }
            for (size_t i = 0; i + 1 < poly.size(); ++i)
                curveLen += dist(poly[i], poly[i + 1]);
            EXPECT_LE(worst, 0.05 * 1.01) << s << " " << closed;
            // Below the tolerance a few lines cut across the whole curve; above it arcs come
            // and the lengths agree.
            if (s < 0.05) {
                EXPECT_FALSE(anyArc) << s << " " << closed;
            } else if (s >= 30) {
                EXPECT_TRUE(anyArc) << s << " " << closed;
                EXPECT_NEAR(sum, curveLen, 1e-3 * curveLen) << s << " " << closed;
            }
        }
    }
}

namespace {

// A drawing whose root group receives the conversions.
struct Drawing {
    CZlBase base;
    CZlEntGrp& root() { return *base.thisEntGrpRoot(); }
    int add(CZlEnt* e, bool select) {
        const int i = root().ckInc(e, 1, 0, nullptr);
        if (select) root().ckIncSel(i);
        return i;
    }
};

void setAttr(CZlEnt& e) {
    e.m_wLayer = 7;
    e.m_byPen1 = 3;
    e.m_byLType = 4;
    e.m_wGroup = 0x21;
    e.m_mcColor1.setIndex(5);
}

::testing::AssertionResult sameAttr(CZlEnt& e) {
    if (e.m_wLayer == 7 && e.m_byPen1 == 3 && e.m_byLType == 4 && e.m_wGroup == 0x21 &&
        e.m_mcColor1.Index(0) == 5)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "attributes not copied";
}

} // namespace

TEST(ConstructToArc, EntitiesAreAddedWithTheSourcesAttributes) {
    Drawing d;
    // An oval: nine arcs added to the root group; the oval is left as it was.
    auto* ov = new CZlOval(P(0, 0), 20, 10, 0);
    setAttr(*ov);
    d.add(ov, false);
    ASSERT_EQ(_kToArc(&d.base, ov), 9);
    ASSERT_EQ(d.root().ckGetEntCn(), 10);
    for (int i = 1; i < 10; ++i) {
        auto* a = dynamic_cast<CZlArc*>(d.root().ckGetEntAt(i));
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(sameAttr(*a));
        EXPECT_NE(a->m_dwID, ov->m_dwID);
    }
    EXPECT_EQ(ov->a, 20);
    EXPECT_EQ(d.root().ckGetEntAt(0), ov);

    // A spline: its pieces as arcs and lines, the lines where the points are close.
    std::vector<tagDVT2D> pts{P(0, 0), P(0.2, 0.1), P(0.4, 0), P(10, 8), P(20, 0), P(30, -6)};
    auto* sp = new CZlSpline();
    sp->ckSetPoints(int(pts.size()), pts.data(), false);
    setAttr(*sp);
    d.add(sp, false);
    const int before = d.root().ckGetEntCn();
    const auto pieces = fit(*sp);
    ASSERT_EQ(_kToArc(&d.base, sp), int(pieces.size()));
    int lines = 0, arcs = 0;
    for (int i = before; i < d.root().ckGetEntCn(); ++i) {
        CZlEnt* e = d.root().ckGetEntAt(i);
        EXPECT_TRUE(sameAttr(*e));
        lines += e->ckType() == 1;
        arcs += e->ckType() == 4;
    }
    EXPECT_GT(arcs, 0);
    EXPECT_GE(lines, 2);

    // A NURBS curve: one entity per entry of its own arc approximation, in order.
    auto* nb = new CZlNurbs();
    const std::vector<tagDVT2D> ctrl{P(0, 0), P(10, 20), P(30, -10), P(50, 15), P(60, 0)};
    const std::vector<double> knots{0, 0, 0, 0, 1, 2, 2, 2, 2};
    ASSERT_TRUE(nb->m_nurbs.ckSetCurve(3, 5, ctrl.data(), nullptr, int(knots.size()), knots.data()));
    setAttr(*nb);
    d.add(nb, false);
    _CZlArcAr nar;
    nb->m_nurbs._ckNurbs2Arc(nar);
    const int first = d.root().ckGetEntCn();
    ASSERT_EQ(_kToArc(&d.base, nb), nar.GetSize());
    ASSERT_GT(nar.GetSize(), 0);
    for (int i = 0; i < nar.GetSize(); ++i) {
        CZlEnt* e = d.root().ckGetEntAt(first + i);
        EXPECT_EQ(e->ckType(), nar[i].r != 0 ? 4 : 1);
        EXPECT_TRUE(sameAttr(*e));
        if (auto* a = dynamic_cast<CZlArc*>(e)) {
            EXPECT_TRUE(near(a->vt[1], nar[i].vt[1], 0));
            EXPECT_EQ(a->r, nar[i].r);
        }
    }

    // Other kinds, and no drawing: nothing.
    const int count = d.root().ckGetEntCn();
    auto* ln = new CZlLine(_CZlEntAttr{}, P(0, 0), P(1, 1));
    d.add(ln, false);
    EntPtr text(CZlEnt::ckCreate(10, nullptr));
    ASSERT_NE(text, nullptr);
    auto circle = circ(P(0, 0), 3);
    EXPECT_EQ(_kToArc(&d.base, ln), 0);
    EXPECT_EQ(_kToArc(&d.base, text.get()), 0);
    EXPECT_EQ(_kToArc(&d.base, circle.get()), 0);
    EXPECT_EQ(_kToArc(nullptr, ov), 0);
    EXPECT_EQ(d.root().ckGetEntCn(), count + 1);
}

TEST(ConstructToArc, GroupConvertsItsSelection) {
    Drawing d;
    auto* ln = new CZlLine(_CZlEntAttr{}, P(0, 0), P(1, 1));
    auto* ov = new CZlOval(P(0, 0), 20, 10, 0);
    auto* ea = earc(Ell{P(5, 5), 8, 4, 0}, 0.2, 1.0, 1).release();
    auto* idle = new CZlOval(P(50, 0), 6, 3, 0);
    d.add(ln, true);
    d.add(ov, true);
    d.add(ea, true);
    d.add(idle, false);
    const WORD ovFlags = ov->m_wFlag;
    _CZlArcAr ear;
    ASSERT_EQ(_kConvertEarcToArc(ea, ear), 1);

    EXPECT_EQ(d.root().ckToArc(nullptr, nullptr), 9 + ear.GetSize());
    // The converted entities keep their flags and stay selected; the line is deselected; the
    // new arcs come unselected; the unselected oval is not converted.
    EXPECT_EQ(ov->m_wFlag, ovFlags);
    EXPECT_TRUE(ov->ckIsSelected());
    EXPECT_TRUE(ea->ckIsSelected());
    EXPECT_FALSE(ln->ckIsSelected());
    EXPECT_EQ(d.root().ckGetEntCn(), 4 + 9 + ear.GetSize());
    for (int i = 4; i < d.root().ckGetEntCn(); ++i)
        EXPECT_FALSE(d.root().ckGetEntAt(i)->ckIsSelected()) << i;
    EXPECT_EQ(d.root().ckGetSelCn(), 2);
    // Nothing selected: nothing converted.
    Drawing empty;
    empty.add(new CZlOval(P(0, 0), 2, 1, 0), false);
    EXPECT_EQ(empty.root().ckToArc(nullptr, nullptr), 0);
    EXPECT_EQ(empty.root().ckGetEntCn(), 1);
}

TEST(ConstructToArc, HugeFreeCurveIsFittedWithinTheTolerance) {
    // Points ten kilometres apart: thousands of pieces, all on the curve within the tolerance
    // (every 97th piece measured).
    std::vector<tagDVT2D> pts;
    for (int i = 0; i < 6; ++i)
        pts.push_back(P(1e7 * i, 3e6 * std::sin(1.1 * i)));
    auto sp = spline(pts, false);
    const FreeCurve fc(*sp);
    int r = 0;
    const auto pieces = fit(*sp, &r);
    ASSERT_EQ(r, 1);
    EXPECT_TRUE(covers(pieces, fc));
    for (size_t i = 0; i < pieces.size(); i += 97)
        for (const tagDVT2D& x : along(pieces[i], 4))
            EXPECT_LE(fc.distance(x), 0.05 * 1.01) << i;
}

namespace {

// Pieces of a NURBS curve measured in the curve's order: dense samples (Cox-de Boor at the
// refinement), a piece's stretch found from the end of the one before to the first sample at
// its own end, and the distance of the piece's middle to the curve there.
struct NurbsRef {
    const _CZlNurbs& c;
    std::vector<double> ts;
    std::vector<tagDVT2D> pts;
    size_t at = 0; // the sample at the end of the last piece

    explicit NurbsRef(const _CZlNurbs& curve) : c(curve) {
        const double T0 = c._ckGetT0(), T1 = c._ckGetT1();
        const int n = 20000 * std::max(1, c.ckGetPatchCn());
        for (int i = 0; i <= n; ++i) {
            ts.push_back(T0 + (T1 - T0) * i / n);
            tagDVT2D q;
            c.ckCalVt(ts.back(), c._ckGetKi(ts.back()), &q);
            pts.push_back(q);
        }
    }
    // Distance from the middle of the next piece to the curve between its ends.
    double next(const _CZlArc& a) {
        size_t end = at;
        while (end + 1 < pts.size() && dist(pts[end], a.vt[2]) > dist(pts[end], pts[end + 1]) * 1.01 + 1e-12) ++end;
        const tagDVT2D m = along(a, 2)[1];
        size_t k = at;
        for (size_t i = at; i <= end; ++i)
            if (dist(pts[i], m) < dist(pts[k], m)) k = i;
        double lo = ts[k == 0 ? 0 : k - 1], hi = ts[std::min(k + 1, ts.size() - 1)];
        const double g = (std::sqrt(5.0) - 1) / 2;
        for (int i = 0; i < 80; ++i) {
            const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
            if (dist(nurbstest::coxDeBoor(c, m1), m) < dist(nurbstest::coxDeBoor(c, m2), m))
                hi = m2;
            else
                lo = m1;
        }
        at = end;
        return std::min(dist(pts[k], m), dist(nurbstest::coxDeBoor(c, (lo + hi) / 2), m));
    }
};

} // namespace

TEST(ConstructToArc, NurbsPiecesStayNearTheCurveAtEveryScale) {
    // The middle of every straight piece and of every arc lies within the deviation 0.05 of
    // the curve, however large the curve.
    std::mt19937 rng(17);
    for (double scale : {1e-3, 1.0, 1e3, 1e5}) {
        double worstLine = 0, worstArc = 0;
        int lines = 0;
        for (int trial = 0; trial < 12; ++trial) {
            _CZlNurbs c;
            nurbstest::randomCurve(rng, c, scale, P(scale, -scale), trial % 2 == 0, 2);
            _CZlArcAr ar;
            const int n = c._ckNurbs2Arc(ar);
            ASSERT_GT(n, 0);
            NurbsRef ref(c);
            for (int i = 0; i < n; ++i) {
                const _CZlArc& a = ar[i];
                const double d = ref.next(a);
                if (a.r == 0) {
                    worstLine = std::max(worstLine, d);

                    ++lines;
                } else {
                    worstArc = std::max(worstArc, d);
                }
            }
        }
        EXPECT_LE(worstLine, 0.05 * 1.001) << scale;
        EXPECT_LE(worstArc, 0.05 * 1.001) << scale;
        EXPECT_GT(lines, 0) << scale;
    }
}

TEST(ConstructToArc, NurbsNeedingTooManyPiecesGivesNothing) {
    // Waves a hundred kilometres high would need millions of pieces within 0.05: none are made
    // rather than pieces far off the curve; an existing list is left as it was.
    std::vector<tagDVT2D> ctrl;
    for (int i = 0; i < 40; ++i) ctrl.push_back(P(1e8 * i, i % 2 ? 1e8 : -1e8));
    std::vector<double> inner;
    for (int i = 1; i < 37; ++i) inner.push_back(i / 37.0);
    _CZlNurbs c;
    nurbstest::setCurve(c, 3, ctrl, {}, nurbstest::clamped(3, inner));
    _CZlArcAr ar;
    ar.Add(_CZlArc{});
    EXPECT_EQ(c._ckNurbs2Arc(ar), 1);
    EXPECT_EQ(ar.GetSize(), 1);
}

TEST(ConstructToArc, NurbsWithANonFiniteControlPointGivesNothing) {
    Drawing d;
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        auto* nb = new CZlNurbs();
        const std::vector<tagDVT2D> ctrl{P(0, 0), P(10, 20), P(30, bad), P(50, 15), P(60, 0)};
        const std::vector<double> knots{0, 0, 0, 0, 1, 2, 2, 2, 2};
        ASSERT_TRUE(nb->m_nurbs.ckSetCurve(3, 5, ctrl.data(), nullptr, int(knots.size()), knots.data()));
        d.add(nb, false);
        _CZlArcAr ar;
        EXPECT_EQ(nb->m_nurbs._ckNurbs2Arc(ar), 0);
        EXPECT_EQ(ar.GetSize(), 0);
        const int count = d.root().ckGetEntCn();
        EXPECT_EQ(_kToArc(&d.base, nb), 0);
        EXPECT_EQ(d.root().ckGetEntCn(), count);
    }
}

TEST(ConstructToArc, PictureOfConversions) {
    // For the eye: above, the 20 x 10 ellipse (grey) and its nine arcs in alternating colours;
    // below, a free curve (grey) and its fitted arcs (blue) and lines (red).
    QImage img(900, 700, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter pt(&img);
    pt.setRenderHint(QPainter::Antialiasing);
    auto poly = [&](const std::vector<tagDVT2D>& v, double k, QPointF o, const QColor& col, double w) {
        QPolygonF q;
        for (const tagDVT2D& p : v)
            q << QPointF(o.x() + k * p.x, o.y() - k * p.y);
        pt.setPen(QPen(col, w));
        pt.drawPolyline(q);
    };
    const Ell el{P(0, 0), 20, 10, 0};
    std::vector<tagDVT2D> ring;
    for (int i = 0; i <= 400; ++i)
        ring.push_back(el.at(2 * kPi * i / 400));
    poly(ring, 12, {450, 170}, Qt::gray, 5);
    const tagZlEARC rec = earcRec(el, 0, 0, 1);
    _CZlArcAr ar;
    ASSERT_EQ(_kConvertEarcToArc(&rec, ar), 1);
    for (int i = 0; i < ar.GetSize(); ++i)
        poly(along(ar[i], 40), 12, {450, 170}, i % 2 ? QColor(0, 90, 255) : QColor(220, 0, 0), 1.5);

    std::vector<tagDVT2D> pts{P(0, 0),  P(0.2, 0.1), P(0.4, 0), P(10, 8),
                              P(20, 0), P(30, -6),   P(45, 4),  P(60, 0)};
    auto sp = spline(pts, false);
    poly(FreeCurve(*sp).polyline(200), 13, {60, 520}, Qt::gray, 5);
    for (const _CZlArc& a : fit(*sp))
        poly(along(a, 40), 13, {60, 520}, a.r != 0 ? QColor(0, 90, 255) : QColor(220, 0, 0), 1.5);
    pt.end();
    EXPECT_TRUE(img.save(tvtest::artifactPath(QStringLiteral("construct_to_arc.png"))));
}
