// Arc-length dimensions: the dimension arc's ends for the parallel and radial types, picked
// outside and inside the measured arc (at several scales), arcs above a half turn, long
// gaps, leaders following the arc, a pick whose parallel misses the circle, the value text
// and copies.

#include "tests/db/drawdb_support.h"
#include "tests/db/text_dimrad_support.h"

#include "db/geom/sub_pieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

namespace dimk_tests {

using namespace dimradtest;
using drawdbtest::DrawDb;

class DimkTest : public DrawDb {
protected:
    void SetUp() override {
        DrawDb::SetUp();
        base.ckGetCZlEnv()->kSetEnvDimMode_sstd(0);
        base.ckGetCZlEnv()->m_dDimTxtOff = 1.0;
    }
    // The measured arc about c of radius b from angle a0 to a1 (degrees), the dimension arc
    // through r.
    std::unique_ptr<CZlDimk> dim(const tagDVT2D& c, double b, double a0, double a1, const tagDVT2D& r,
                                 int type = 0) {
        auto at = [&](double a) {
            const double t = a * std::numbers::pi / 180;
            return tagDVT2D{c.x + b * std::cos(t), c.y + b * std::sin(t)};
        };
        return std::unique_ptr<CZlDimk>(makeDimk(c, at(a0), at(a1), r, type));
    }
    CZlDimk* makeDimk(const tagDVT2D& c, const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& r, int type) {
        // The type must be set before the dimension arc is placed.
        auto* d = new CZlDimk();
        commonAttrs(*d, 15);
        d->m_dimAttr.ckSetDimA_atype(type);
        d->m_dimAttr.ckSetDimA_sw1(1);
        d->m_dimAttr.ckSetDimA_sw2(1);
        _CZlDima& x = d->m_dima;
        x.dimDistance = 1;
        x.overshoot = 2;
        x.termLengthStart = x.termLengthEnd = 3;
        x.shaftLength = x.shaftLength2 = 2;
        x.pts[0] = c;
        x.pts[1] = a;
        x.pts[2] = b;
        x.pts[9] = r;
        CZlDimk::s_ckDimkBasePoint(type, x.pts, r);
        d->ckChxEntPnt(root(), x.pts, 0, nullptr);
        d->ckCalReg2D(nullptr, root());
        return d;
    }
};

// Parallel type picked outside: the ends lie on the parallels to the bisector through the
// arc's ends, on the circle through the pick; both extension lines have the same length.
TEST_F(DimkTest, ParallelTypePickedOutside) {
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        auto d = dim({0, 0}, 10 * scale, 30, 150, {0, 20 * scale});
        const tagDVT2D* p = d->m_dima.pts;
        const double x = 10 * scale * std::cos(std::numbers::pi / 6);
        const double y = std::sqrt(400 * scale * scale - x * x);
        const double tol = 1e-9 * scale;
        EXPECT_TRUE(near(p[3], {x, y}, tol)) << scale;
        EXPECT_TRUE(near(p[4], {-x, y}, tol)) << scale;
        EXPECT_NEAR(std::hypot(p[7].x - p[5].x, p[7].y - p[5].y), std::hypot(p[8].x - p[6].x, p[8].y - p[6].y),
                    tol);
        EXPECT_TRUE(near(p[9], {0, 20 * scale}, tol)) << scale;
        // P0-P2 keep their places.
        EXPECT_TRUE(near(p[0], {0, 0}));
    }
}

// Parallel type picked inside: the arc's ends moved by the shift that brings its circle
// through the pick; P0-P2 kept; the arc drawn about the shifted centre.
TEST_F(DimkTest, ParallelTypePickedInside) {
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        auto d = dim({0, 0}, 10 * scale, 30, 150, {0, 5 * scale});
        const tagDVT2D* p = d->m_dima.pts;
        const double tol = 1e-9 * scale;
        const double x = 10 * scale * std::cos(std::numbers::pi / 6), y = 5 * scale;
        EXPECT_TRUE(near(p[1], {x, y}, tol));
        EXPECT_TRUE(near(p[3], {x, 0}, tol)) << scale;
        EXPECT_TRUE(near(p[4], {-x, 0}, tol)) << scale;
        EXPECT_TRUE(near(p[0], {0, 0}));
        double r = 0;
        const tagDVT2D z = d->ckGetVtNtCent(&r);
        EXPECT_TRUE(near(z, {0, -5 * scale}, tol));
        EXPECT_NEAR(r, 10 * scale, tol);
        CZlSubGrp* f = d->m_pDrawFig.get();
        ASSERT_NE(f, nullptr);
        bool drawnAboutShift = false;
        for (int i = 0; i < f->ckGetCn(); ++i)
            if (f->ckGetObj(i)->ckType() == kSubArc)
                drawnAboutShift = drawnAboutShift || near(static_cast<CZlSubArc*>(f->ckGetObj(i))->vt[0], z, tol);
        EXPECT_TRUE(drawnAboutShift) << scale;
    }
}

// Radial type: the ends on the radii through the arc's ends.
TEST_F(DimkTest, RadialType) {
    auto d = dim({0, 0}, 10, 30, 150, {0, 20}, 1);
    const tagDVT2D* p = d->m_dima.pts;
    const double c = 20 * std::cos(std::numbers::pi / 6), s = 20 * std::sin(std::numbers::pi / 6);
    EXPECT_TRUE(near(p[3], {c, s}, 1e-9));
    EXPECT_TRUE(near(p[4], {-c, s}, 1e-9));
    EXPECT_TRUE(near(p[9], {0, 20}, 1e-9));
}

// Above a half turn the crossing nearer to the arc's end itself is taken.
TEST_F(DimkTest, ArcAboveHalfTurnTakesTheNearerCrossing) {
    auto d = dim({0, 0}, 10, -30, 210, {0, 20});
    const tagDVT2D* p = d->m_dima.pts;
    const double x = 10 * std::cos(std::numbers::pi / 6), y = std::sqrt(400 - x * x);
    EXPECT_TRUE(near(p[3], {x, -y}, 1e-9));
    EXPECT_TRUE(near(p[4], {-x, -y}, 1e-9));
}

// A gap longer than the way to the dimension arc starts the extension line at that arc.
TEST_F(DimkTest, LongGapStartsAtTheDimensionArc) {
    auto d = dim({0, 0}, 10, 0, 90, {20, 20});
    d->m_dima.dimDistance = 50;
    d->ckChxEntPnt(root(), nullptr, 1, nullptr);
    const tagDVT2D* p = d->m_dima.pts;
    EXPECT_TRUE(near(p[5], p[3]));
    EXPECT_TRUE(near(p[6], p[4]));
}

// A free leader keeps its shape when the arc moves; a parallel leader follows the arc.
TEST_F(DimkTest, LeadersFollowTheArc) {
    auto d = dim({0, 0}, 10, 30, 150, {0, 20});
    _CZlDima& r = d->m_dima;
    d->m_dimAttr.m_byLeaderMode = 2;
    r.leaderDir = {1, 0};
    // Text 7 right of and 5 above the arc's middle: the leader point 7, 4 away.
    d->m_strAttr.m_font.m_dRefOffX = 7;
    d->m_strAttr.m_font.m_dRefOffY = 5;
    d->ckCalReg2D(nullptr, root());
    d->ckChxEntPnt(root(), nullptr, 1, nullptr);
    ASSERT_TRUE(near(r.pts[10], {r.pts[9].x + 7, r.pts[9].y + 4}, 1e-9));
    tagDVT2D g{0, 30};
    ASSERT_EQ(d->ckMoveDimLine(root(), &g, 0), 1);
    EXPECT_NEAR(r.pts[9].y, 30, 1e-9);
    EXPECT_TRUE(near(r.pts[10], {r.pts[9].x + 7, r.pts[9].y + 4}, 1e-9));

    auto e = dim({0, 0}, 10, 30, 150, {0, 20});
    e->m_dimAttr.m_byLeaderMode = 4;
    e->m_dima.leaderDir = {5, 0}; // the arc length the leader runs on
    tagDVT2D g2{0, 25};
    ASSERT_EQ(e->ckMoveDimLine(root(), &g2, 0), 1);
    const tagDVT2D* p = e->m_dima.pts;
    EXPECT_NEAR(std::hypot(p[10].x, p[10].y), std::hypot(p[4].x, p[4].y), 1e-9);
    const double along = std::atan2(p[10].y, p[10].x) - std::atan2(p[4].y, p[4].x);
    EXPECT_NEAR(along * std::hypot(p[4].x, p[4].y), 5.0, 1e-9);
}

// A pick whose parallel only touches the circle (a half turn picked inside) leaves the
// dimension as it was.
TEST_F(DimkTest, PickWhoseParallelMissesLeavesTheDimension) {
    auto d = dim({0, 0}, 10, 0, 180, {0, 20});
    _CZlDima& r = d->m_dima;
    tagDVT2D before[11];
    std::copy(r.pts, r.pts + 11, before);
    tagDVT2D pts[11];
    std::copy(r.pts, r.pts + 11, pts);
    EXPECT_EQ(CZlDimk::s_ckDimkBasePoint(0, pts, {0, 5}), 0);
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(near(pts[i], before[i])) << i;
    tagDVT2D g{0, 5};
    EXPECT_EQ(d->ckMoveDimLine(root(), &g, 0), 0);
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(near(r.pts[i], before[i])) << i;
    // A pick that works still moves it.
    tagDVT2D g2{0, 30};
    EXPECT_EQ(d->ckMoveDimLine(root(), &g2, 0), 1);
    EXPECT_NEAR(r.pts[9].y, 30, 1e-9);
}

TEST_F(DimkTest, ValueTextAndDup) {
    auto d = dim({0, 0}, 10, 0, 90, {20, 20});
    d->m_dimAttr.m_byDecimals = 2;
    base.ckGetCZlEnv()->kSetEnvDimMode_alen(1);
    QString s;
    d->ckCalDimnValueStr(root(), &s, 0);
    EXPECT_EQ(s, QString::fromUtf16(u"\uE08E15.71"));
    d->m_pPppTbl = std::make_unique<CZlPppTbl>();
    d->m_byOpt |= CZlEnt::OPT_PPP;
    std::unique_ptr<CZlDimk> copy(static_cast<CZlDimk*>(d->ckDup(root())));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ckType(), 19);
    EXPECT_EQ(copy->m_pPppTbl, nullptr);
    EXPECT_EQ(copy->m_byOpt & CZlEnt::OPT_PPP, 0);
    EXPECT_NE(d->m_pPppTbl, nullptr);
    EXPECT_NE(d->m_byOpt & CZlEnt::OPT_PPP, 0);
}

} // namespace dimk_tests
