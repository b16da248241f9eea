// Angle dimensions: arc ends and text point (full turn, level text point), the arc moved to
// the far side of the vertex, extension lines switched and started by the legs found in the
// drawing, mirroring of the per-side values, figure pieces, attributes and copies; the
// geometry checked at several scales.

#include "tests/db/drawdb_support.h"
#include "tests/db/text_dimrad_support.h"

#include "db/core/line.h"
#include "db/geom/sub_pieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

namespace dima_tests {

using namespace dimradtest;
using drawdbtest::DrawDb;

class DimaTest : public DrawDb {
protected:
    void SetUp() override {
        DrawDb::SetUp();
        base.ckGetCZlEnv()->kSetEnvDimMode_sstd(0);
        base.ckGetCZlEnv()->m_dDimTxtOff = 1.0;
    }
    std::unique_ptr<CZlDima> dim(const tagDVT2D& c, const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& r) {
        return std::unique_ptr<CZlDima>(makeDima(root(), c, a, b, r));
    }
    int addLine(const tagDVT2D& a, const tagDVT2D& b, bool cline = false) {
        CZlLine* l = drawdbtest::line(a, b, drawdbtest::attr(1));
        if (cline) l->m_wFlag |= _CZlEntAttr::CLINE;
        return add(l);
    }
};

// Arc ends at the radius on the legs, the text point in the middle of the arc, extension
// lines from the gap to past the arc; at any scale and for any pair of legs.
TEST_F(DimaTest, ArcAndTextPointAtAnyScale) {
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> ang(0, 2 * std::numbers::pi), u(0.1, 1.0);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int n = 0; n < 50; ++n) {
            const tagDVT2D c{scale * (u(rng) - 0.5), scale * (u(rng) - 0.5)};
            const double a1 = ang(rng), a2 = ang(rng), r = scale * 10 * u(rng);
            auto at = [&](double a, double l) { return tagDVT2D{c.x + l * std::cos(a), c.y + l * std::sin(a)}; };
            const tagDVT2D l1 = at(a1, scale * 3), l2 = at(a2, scale * 4);
            auto d = dim(c, l1, l2, at(a1, r));
            const tagDVT2D* p = d->m_dima.pts;
            const double tol = 1e-9 * scale;
            EXPECT_TRUE(near(p[3], at(a1, r), tol)) << scale << " " << n;
            EXPECT_TRUE(near(p[4], at(a2, r), tol)) << scale << " " << n;
            double th = std::fmod(a2 - a1 + 4 * std::numbers::pi, 2 * std::numbers::pi);
            if (th < 1e-9) th = 2 * std::numbers::pi;
            const tagDVT2D mid = at(a1 + th / 2, r);
            EXPECT_NEAR(p[9].x, mid.x, tol) << scale << " " << n;
            if (std::fabs(mid.y - c.y) >= 1e-6) {
                EXPECT_NEAR(p[9].y, mid.y, tol) << scale << " " << n;
            }
            // Extension lines run along the legs from the gap (1) after the leg point towards
            // the arc end (the arc end itself when nearer) to 2 past the arc end.
            for (int i = 0; i < 2; ++i) {
                const tagDVT2D leg = i ? l2 : l1, a = p[3 + i];
                const double dl = std::hypot(a.x - leg.x, a.y - leg.y);
                const tagDVT2D e{(a.x - leg.x) / dl, (a.y - leg.y) / dl};
                const tagDVT2D start = dl <= 1 ? a : tagDVT2D{leg.x + e.x, leg.y + e.y};
                const double t2 = 1e-9 * std::max(scale, 1.0);
                EXPECT_TRUE(near(p[5 + i], start, t2)) << scale << " " << n << " " << i;
                EXPECT_TRUE(near(p[7 + i], {a.x + 2 * e.x, a.y + 2 * e.y}, t2)) << scale << " " << n << " " << i;
            }
        }
    }
}

// Legs meeting at a full turn: a full circle, the text opposite P3.
TEST_F(DimaTest, FullTurnGivesFullCircle) {
    auto d = dim({0, 0}, {5, 0}, {7, 0}, {10, 0});
    const tagDVT2D* p = d->m_dima.pts;
    EXPECT_TRUE(near(p[3], p[4]));
    EXPECT_TRUE(near(p[9], {-10, 0}));
    const auto pieces = figPieces(d->m_pDrawFig.get());
    int circles = 0;
    for (const FigPiece& f : pieces) circles += f.type == kSubCirc;
    EXPECT_EQ(circles, 1);
}

// A text point level with the vertex within 1e-6 takes the vertex's y exactly.
TEST_F(DimaTest, LevelTextPointSnaps) {
    const double eps = 4e-7;
    auto d = dim({0, 0}, {10, 10 + eps}, {10, -10}, {10, -10});
    EXPECT_EQ(d->m_dima.pts[9].y, 0.0);
    auto e = dim({0, 0}, {10, 10 + 1e-3}, {10, -10}, {10, -10});
    EXPECT_NE(e->m_dima.pts[9].y, 0.0);
}

// A pick beyond the vertex gives a negative radius: the arc spans the opposite rays.
TEST_F(DimaTest, PickBeyondVertexTurnsToOppositeRays) {
    auto d = dim({0, 0}, {10, 0}, {0, 10}, {5, 0});
    tagDVT2D g{-4, -3};
    ASSERT_EQ(d->ckMoveDimLine(root(), &g, 0), 1);
    const tagDVT2D* p = d->m_dima.pts;
    EXPECT_TRUE(near(p[3], {-5, 0}, 1e-9));
    EXPECT_TRUE(near(p[4], {0, -5}, 1e-9));
    const double h = 5 / std::sqrt(2.0);
    EXPECT_TRUE(near(p[9], {-h, -h}, 1e-9));
    // A pick on the legs' side keeps the rays.
    tagDVT2D g2{3, 4};
    ASSERT_EQ(d->ckMoveDimLine(root(), &g2, 0), 1);
    EXPECT_TRUE(near(p[3], {5, 0}, 1e-9));
    EXPECT_TRUE(near(p[9], {h, h}, 1e-9));
    tagDVT2D onVertex{0, 0};
    EXPECT_EQ(d->ckMoveDimLine(root(), &onVertex, 0), 0);
}

// With the legs found in the drawing: an arc end on its leg's segment switches that
// extension off; one beyond its leg starts the extension past the leg's end; a
// construction-line leg starts it at the leg point.
TEST_F(DimaTest, ExtensionLinesFollowTheLegs) {
    // The first leg ends just short of where the extension would end (arc end 30, overshoot 2).
    addLine({0, 0}, {31, 0});
    addLine({0, 0}, {0, 20});
    auto d = dim({0, 0}, {20, 0}, {0, 10}, {30, 0});
    tagDVT2D legs[4];
    int cl[2] = {9, 9};
    ASSERT_EQ(d->ckGetDimaMrLines(root(), legs, cl), 1);
    EXPECT_TRUE(near(legs[0], {31, 0}));
    EXPECT_TRUE(near(legs[2], {0, 20}));
    EXPECT_EQ(cl[0], 0);
    d->ckCalDimaHLs(root(), 1, 0);
    EXPECT_FALSE(d->m_dimAttr.kmDimA_sw1());
    EXPECT_TRUE(d->m_dimAttr.kmDimA_sw2());
    const tagDVT2D* p = d->m_dima.pts;
    EXPECT_TRUE(near(p[6], {0, 21}, 1e-9)); // past the leg's end by the gap
    EXPECT_TRUE(near(p[8], {0, 32}, 1e-9));

    // No legs found: both switched on, extensions from the leg points.
    auto lone = dim({200, 0}, {250, 0}, {200, 10}, {230, 0});
    lone->m_dimAttr.ckSetDimA_sw1(0);
    lone->ckCalDimaHLs(root(), 1, 0);
    EXPECT_TRUE(lone->m_dimAttr.kmDimA_sw1());
    EXPECT_TRUE(lone->m_dimAttr.kmDimA_sw2());
}

TEST_F(DimaTest, ConstructionLineLegStartsAtTheLegPoint) {
    addLine({0, 0}, {60, 0}, true);
    addLine({0, 0}, {0, 20});
    auto d = dim({0, 0}, {50, 0}, {0, 10}, {70, 0});
    int cl[2] = {0, 0};
    ASSERT_EQ(d->ckGetDimaMrLines(root(), nullptr, cl), 1);
    EXPECT_EQ(cl[0], 1);
    d->ckCalDimaHLs(root(), 0, 1);
    EXPECT_TRUE(near(d->m_dima.pts[5], {50, 0}));
    d->ckCalDimaHLs(root(), 0, 0);
    EXPECT_TRUE(near(d->m_dima.pts[5], {61, 0})); // past the leg's end by the gap
}

// Mirroring about a horizontal line exchanges every per-side value, mark kinds included.
TEST_F(DimaTest, HorizontalMirrorExchangesSides) {
    auto d = dim({0, 0}, {10, 0}, {0, 10}, {5, 0});
    _CZlDima& r = d->m_dima;
    d->m_dimAttr.m_byTermStart = 1;
    d->m_dimAttr.m_byTermEnd = 3;
    r.termLengthStart = 3;
    r.termLengthEnd = 5;
    r.shaftLength = 2;
    r.shaftLength2 = 7;
    d->m_dimAttr.ckSetDimA_sw1(1);
    d->m_dimAttr.ckSetDimA_sw2(0);
    const tagDVT2D p1 = r.pts[1], p2 = r.pts[2];
    d->_ckMirror(0.0);
    EXPECT_EQ(d->m_dimAttr.m_byTermStart, 3);
    EXPECT_EQ(d->m_dimAttr.m_byTermEnd, 1);
    EXPECT_EQ(r.termLengthStart, 5);
    EXPECT_EQ(r.termLengthEnd, 3);
    EXPECT_EQ(r.shaftLength, 7);
    EXPECT_EQ(r.shaftLength2, 2);
    EXPECT_FALSE(d->m_dimAttr.kmDimA_sw1());
    EXPECT_TRUE(d->m_dimAttr.kmDimA_sw2());
    EXPECT_TRUE(near(r.pts[1], {p2.x, -p2.y}));
    EXPECT_TRUE(near(r.pts[2], {p1.x, -p1.y}));
    // Still counter-clockwise from P3 to P4: the middle stays between the mirrored legs.
    d->ckChxEntPnt(root(), nullptr, 1, nullptr);
    const double h = 5 / std::sqrt(2.0);
    EXPECT_TRUE(near(r.pts[9], {h, -h}, 1e-9));
}

// Text modes: mode 0 one arc; mode 1 a gap for the text; leaders add their lines.
TEST_F(DimaTest, FigurePieces) {
    struct Row {
        int mode;
        int leader;
        bool inside;
        std::vector<FigPiece> pieces;
    } rows[] = {
        {0, 0, true, {{kSubLine, CZlDima::FIG_EXT}, {kSubArc, 0}, {kSubLine, CZlDima::FIG_EXT}, {kSubTerm, 0}, {kSubTerm, 0}}},
        {0, 0, false,
         {{kSubLine, CZlDima::FIG_EXT}, {kSubArc, 0}, {kSubLine, CZlDima::FIG_EXT}, {kSubLine, 0}, {kSubLine, 0},
          {kSubTerm, 0}, {kSubTerm, 0}}},
        {1, 0, true,
         {{kSubLine, CZlDima::FIG_EXT}, {kSubArc, 0}, {kSubArc, 0}, {kSubLine, CZlDima::FIG_EXT}, {kSubTerm, 0},
          {kSubTerm, 0}}},
        {0, 2, true,
         {{kSubLine, CZlDima::FIG_EXT}, {kSubArc, 0}, {kSubLine, CZlDima::FIG_EXT}, {kSubLine, 0}, {kSubLine, 0},
          {kSubTerm, 0}, {kSubTerm, 0}, {kSubTerm, 0}}},
    };
    for (const Row& r : rows) {
        base.ckGetCZlEnv()->kSetEnvDimMode_sstd(r.mode);
        auto d = dim({0, 0}, {100, 0}, {0, 100}, {50, 0});
        if (r.inside) d->m_dimAttr.kmDimA_SetInsideDir();
        d->m_dimAttr.m_byLeaderMode = BYTE(r.leader);
        d->m_dima.leaderDir = {1, 0};
        d->m_dima.pts[10] = {60, 60};
        d->ckCalReg2D(nullptr, root());
        EXPECT_EQ(figPieces(d->m_pDrawFig.get()), r.pieces) << r.mode << " " << r.leader << " " << r.inside;
    }
}

TEST_F(DimaTest, ValueTextAttributesAndDup) {
    auto d = dim({0, 0}, {10, 0}, {0, 10}, {5, 0});
    QString s;
    d->ckCalDimnValueStr(root(), &s, 0);
    EXPECT_EQ(s, QString::fromUtf16(u"90\u00B0"));
    CZlDimExAttr a;
    d->ckGetCZlDimExAttr(&base, &a);
    a.m_dTermLength = 6;
    a.m_dShaftLength = 4;
    a.m_byLeaderMode = 2;
    d->ckPutCZlDimExAttr(&a);
    EXPECT_EQ(d->m_dima.termLengthEnd, 6);
    EXPECT_EQ(d->m_dima.shaftLength2, 4);
    EXPECT_EQ(d->m_dimAttr.m_byLeaderMode, 2);
    _CZlDimExMap map{};
    map.m_by[8] = 1;
    a.m_dLeaderTermLength = 9;
    EXPECT_EQ(d->ckIsSameCZlDimExAttr(&a, &map), 0);
    d->ckChxCZlDimExAttr(root(), &a, &map);
    EXPECT_EQ(d->m_dima.leaderTermLength, 9);
    EXPECT_EQ(d->ckIsSameCZlDimExAttr(&a, &map), 1);

    d->m_pPppTbl = std::make_unique<CZlPppTbl>();
    d->m_byOpt |= CZlEnt::OPT_PPP;
    std::unique_ptr<CZlDima> copy(static_cast<CZlDima*>(d->ckDup(root())));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ckType(), 13);
    EXPECT_EQ(copy->m_pPppTbl, nullptr);
    EXPECT_EQ(copy->m_byOpt & CZlEnt::OPT_PPP, 0);
    EXPECT_NE(d->m_byOpt & CZlEnt::OPT_PPP, 0);
    int n = 0;
    EXPECT_EQ(d->ckGetPaFeatureVts(&n, nullptr, nullptr), d->m_dima.pts);
    EXPECT_EQ(n, 9);
}

} // namespace dima_tests
