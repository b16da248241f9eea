// Diameter dimensions: the dimension line by text position and kind, hole forms, auxiliary
// arcs on both sides re-fitted to a measured arc (at several scales), points, transforms,
// the same-circle arc picker and copies.

#include "tests/db/drawdb_support.h"
#include "tests/db/text_dimrad_support.h"

#include "db/geom/sub_pieces.h"
#include "db/text/dim_geo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>

namespace dimd_tests {

using namespace dimradtest;
using dimgeo::ccwAngle;
using drawdbtest::DrawDb;
constexpr UINT DLINE = CZlDimd::FIG_LINE, AUX = CZlDimd::FIG_AUX, LEAD = CZlDimd::FIG_LEADER;

class DimdTest : public DrawDb {
protected:
    void SetUp() override {
        DrawDb::SetUp();
        base.ckGetCZlEnv()->kSetEnvDimMode_sstd(0);
        base.ckGetCZlEnv()->m_dDimTxtOff = 1.0;
    }
    std::unique_ptr<CZlDimd> dim(const tagDVT2D& c, const tagDVT2D& m, const tagDVT2D& t, int kind = 13,
                                 const tagDVT2D& p3 = {0, 0}) {
        return std::unique_ptr<CZlDimd>(makeDimd(root(), c, m, t, kind, p3));
    }
    CZlSubGrp* fig(CZlDim& d) {
        d.ckCalReg2D(nullptr, root());
        return d.m_pDrawFig.get();
    }
    static const _CZlLine& lineOf(CZlSubGrp* f, int i) { return *static_cast<CZlSubLine*>(f->ckGetObj(i)); }
    double textWidth(CZlDim& d) {
        tyTEXTVOL vol;
        d.ckGetDimTextVol(root(), &vol, 1);
        return vol.m_dWidth;
    }
};

// The dimension line and marks by text position, mark side and kind.
TEST_F(DimdTest, DimensionLineAndMarks) {
    auto in = dim({0, 0}, {10, 0}, {3, 0});
    ASSERT_EQ(figPieces(fig(*in)), (std::vector<FigPiece>{{kSubLine, DLINE}, {kSubTerm, 0}, {kSubTerm, 0}}));
    // Marks outside: both ends the shaft length beyond the circle.
    EXPECT_TRUE(near(lineOf(in->m_pDrawFig.get(), 0).vt[0], {12, 0}));
    EXPECT_TRUE(near(lineOf(in->m_pDrawFig.get(), 0).vt[1], {-12, 0}));
    in->m_dimAttr.kmDimA_SetInsideDir();
    fig(*in);
    EXPECT_TRUE(near(lineOf(in->m_pDrawFig.get(), 0).vt[0], {10, 0}));
    EXPECT_TRUE(near(lineOf(in->m_pDrawFig.get(), 0).vt[1], {-10, 0}));

    // Text outside: from the first mark through the text and on by the text length.
    auto out = dim({0, 0}, {10, 0}, {-25, 0});
    out->m_dimAttr.kmDimA_SetInsideDir();
    const double w = textWidth(*out);
    fig(*out);
    EXPECT_TRUE(near(lineOf(out->m_pDrawFig.get(), 0).vt[0], {10, 0}));
    EXPECT_TRUE(near(lineOf(out->m_pDrawFig.get(), 0).vt[1], {-25 - w, 0}, 1e-9));

    // A hole diameter draws one mark; its second form adds the leader polyline.
    auto hole = dim({0, 0}, {10, 0}, {20, 0}, 16, {20, 0});
    EXPECT_EQ(figPieces(fig(*hole)), (std::vector<FigPiece>{{kSubLine, DLINE}, {kSubTerm, 0}}));
    auto hole2 = dim({0, 0}, {10, 0}, {20, 0}, 22, {20, 0});
    EXPECT_EQ(figPieces(fig(*hole2)),
              (std::vector<FigPiece>{{kSubLine, DLINE}, {kSubTerm, 0}, {kSubPoly, LEAD}}));
}

TEST_F(DimdTest, HoleDirection) {
    struct Row {
        int kind;
        tagDVT2D p3;
        int dir;
    } rows[] = {
        {13, {20, 0}, 0}, {16, {20, 0}, 1}, {16, {12, 1}, 2}, {22, {-30, 5}, 3}, {22, {10, 0.5}, 2},
    };
    for (const Row& r : rows) {
        auto d = dim({0, 0}, {10, 0}, {20, 0}, r.kind);
        d->m_dimd.pts[3] = r.p3; // without a leader the re-computation puts P3 on the text point
        EXPECT_EQ(d->ckGetHoleDir(), r.dir) << r.kind << " " << r.p3.x;
    }
}

// Auxiliary arcs at both marks: none at a mark on the measured arc; elsewhere each runs
// from past its mark to short of the arc's nearer end, at any scale.
TEST_F(DimdTest, AuxiliaryArcsReachTheMeasuredArc) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> ang(0, 2 * std::numbers::pi), spanD(0.2, 2.8);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int n = 0; n < 40; ++n) {
            const tagDVT2D c{-scale, scale * 4};
            const double r = scale * 10;
            auto at = [&](double a) { return tagDVT2D{c.x + r * std::cos(a), c.y + r * std::sin(a)}; };
            const double a0 = ang(rng), span = spanD(rng);
            const int idx = add(drawdbtest::arc(c, r, at(a0), at(a0 + span), drawdbtest::attr(1)));
            // The first mark on the arc, the second (opposite) off it when the span is below pi.
            auto d = dim(c, at(a0 + span * 0.3), c);
            d->m_dimd.dimDistance = r * 0.01;
            d->m_dimd.overshoot = r * 0.02;
            d->_ckReCalcRDHLine(root(), idx);
            EXPECT_TRUE(near(d->m_dimd.auxPt[0], d->m_dimd.pts[1], 1e-9 * scale));
            EXPECT_TRUE(d->m_dimAttr.kmDimA_sw2());
            // A mark off the arc: both sides.
            const double am = a0 + span + (2 * std::numbers::pi - span) * 0.3;
            auto e = dim(c, at(am), c);
            e->m_dimd.dimDistance = r * 0.01;
            e->m_dimd.overshoot = r * 0.02;
            e->_ckReCalcRDHLine(root(), idx);
            for (CZlDimd* x : {d.get(), e.get()}) {
                const tagDVT2D marks[2] = {x->m_dimd.pts[1], {2 * c.x - x->m_dimd.pts[1].x, 2 * c.y - x->m_dimd.pts[1].y}};
                for (int side = 0; side < 2; ++side) {
                    if (near(x->m_dimd.auxPt[side], marks[side], 1e-9 * scale)) continue;
                    // A way shorter than the gap leaves nothing to check.
                    const double way = std::acos(std::clamp(
                        dimgeo::dot(dimgeo::dimUnit(dimgeo::sub(marks[side], c)),
                                    dimgeo::dimUnit(dimgeo::sub(x->m_dimd.auxPt[side], c))), -1.0, 1.0));
                    if (way < 0.02) continue;
                    tagDVT2D s, t;
                    ASSERT_EQ(x->_ckCalcAuxLineVts(&s, &t, 1.0, side), 1) << scale << " " << n << " " << side;
                    // Side 0 counter-clockwise from start to end, side 1 clockwise: as a
                    // counter-clockwise run from lo to hi.
                    const tagDVT2D lo = side == 0 ? s : t, hi = side == 0 ? t : s;
                    const double len = ccwAngle(c, lo, hi);
                    EXPECT_LT(ccwAngle(c, lo, marks[side]), len) << scale << " " << n << " " << side;
                    EXPECT_GT(ccwAngle(c, lo, x->m_dimd.auxPt[side]), len) << scale << " " << n << " " << side;
                    EXPECT_LT(len, std::numbers::pi + 1e-9) << scale << " " << n << " " << side;
                }
            }
        }
    }
}

// No measured arc: P4, P5 at the marks, which draws no auxiliary arc.
TEST_F(DimdTest, NoArcMeansNoAuxiliaryArcs) {
    auto d = dim({0, 0}, {10, 0}, {3, 0});
    d->m_dimAttr.ckSetDimA_sw1(1);
    d->m_dimAttr.ckSetDimA_sw2(1);
    d->m_dimd.auxPt[0] = {0, 10};
    d->_ckReCalcRDHLine(root(), -1);
    EXPECT_TRUE(near(d->m_dimd.auxPt[0], {10, 0}));
    EXPECT_TRUE(near(d->m_dimd.auxPt[1], {-10, 0}));
    EXPECT_EQ(figPieces(fig(*d)).size(), 3u);
}

// Mirroring moves the auxiliary points with the others and turns the arcs round.
TEST_F(DimdTest, MirrorInvertsAuxiliaryDirection) {
    auto d = dim({0, 0}, {10, 0}, {3, 0});
    d->m_dimd.auxPt[0] = {0, 10};
    d->m_dimd.auxPt[1] = {0, -10};
    d->m_dimd.auxArcDir = 1;
    d->_ckMirror(2.0);
    EXPECT_TRUE(near(d->m_dimd.auxPt[0], {0, -6}));
    EXPECT_TRUE(near(d->m_dimd.auxPt[1], {0, 14}));
    EXPECT_TRUE(near(d->m_dimd.pts[0], {0, 4}));
    EXPECT_EQ(d->m_dimd.auxArcDir, 0);
    const tagDVT2D c{0, 0};
    d->ckMirror(&c, 0.0, 1.0, root());
    EXPECT_EQ(d->m_dimd.auxArcDir, 1);
    EXPECT_TRUE(near(d->m_dimd.auxPt[0], {0, 6}));
}

// Moving the line puts the text side towards the pick.
TEST_F(DimdTest, MoveLineTurnsTheTextSideToThePick) {
    auto d = dim({0, 0}, {10, 0}, {-3, 0});
    tagDVT2D g{0, 5};
    ASSERT_EQ(d->ckMoveDimLine(root(), &g, -1), 1);
    EXPECT_TRUE(near(d->m_dimd.pts[1], {0, -10}, 1e-9));
    EXPECT_TRUE(near(d->m_dimd.pts[2], {0, 3}, 1e-9));
    // Text nearer the first mark: the first mark goes to the pick.
    auto t = dim({0, 0}, {10, 0}, {3, 0});
    ASSERT_EQ(t->ckMoveDimLine(root(), &g, -1), 1);
    EXPECT_TRUE(near(t->m_dimd.pts[1], {0, 10}, 1e-9));
}

TEST_F(DimdTest, FeaturePointCounts) {
    struct Row {
        int kind;
        int pa;
        BYTE flag;
    } rows[] = {{13, 5, 0}, {16, 6, 0}, {22, 6, 0}};
    for (const Row& r : rows) {
        auto d = dim({0, 0}, {10, 0}, {3, 0}, r.kind, {12, 0});
        int n = 0, kind = 0;
        BYTE* flags = nullptr;
        const tagDVT2D* p = d->ckGetPaFeatureVts(&n, &flags, &kind);
        EXPECT_EQ(n, r.pa);
        EXPECT_EQ(kind, 1);
        ASSERT_NE(flags, nullptr);
        EXPECT_EQ(flags[0], r.flag);
        EXPECT_TRUE(near(p[1], {10, 0}));
        tagDVT2D all[10];
        EXPECT_EQ(d->ckGetFeatureVts(all), 10);
        EXPECT_TRUE(near(all[5], {-10, 0}));
        int count = 0;
        tagDVT2D ex[10];
        d->ckGetDrawExVts(ex, &count, 1);
        EXPECT_EQ(count, 8);
        d->ckGetDrawExVts(ex, &count, 0);
        EXPECT_EQ(count, 10);
        EXPECT_TRUE(near(ex[8], {-10, 0}));
    }
}

// The value text carries the diameter mark; a copy drops the parameter list.
TEST_F(DimdTest, ValueTextAndDup) {
    auto d = dim({0, 0}, {10, 0}, {3, 0});
    QString s;
    d->ckCalDimnValueStr(root(), &s, 0);
    EXPECT_EQ(s, QString::fromUtf16(u"\u03C620"));
    d->m_pPppTbl = std::make_unique<CZlPppTbl>();
    d->m_byOpt |= CZlEnt::OPT_PPP;
    std::unique_ptr<CZlDimd> copy(static_cast<CZlDimd*>(d->ckDup(root())));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ckType(), 17);
    EXPECT_EQ(copy->m_pPppTbl, nullptr);
    EXPECT_EQ(copy->m_byOpt & CZlEnt::OPT_PPP, 0);
    EXPECT_NE(d->m_byOpt & CZlEnt::OPT_PPP, 0);
}

// The same-circle arc picker finds the arcs of a radius or diameter dimension's circle.
TEST_F(DimdTest, SameCircleArcPicker) {
    add(drawdbtest::arc({0, 0}, 10, {10, 0}, {0, 10}, drawdbtest::attr(1)));
    add(drawdbtest::arc({1, 0}, 10, {11, 0}, {1, 10}, drawdbtest::attr(1)));
    auto dd = dim({0, 0}, {10, 0}, {3, 0});
    std::unique_ptr<CZlDimr> dr(makeDimr(root(), {0, 0}, {10, 0}, {3, 0}));
    std::unique_ptr<CZlDimr> other(makeDimr(root(), {0, 0}, {0, -10}, {3, 0}));
    EXPECT_EQ(root()->ckSelObjSameDimCR_ArcCnt(dd.get(), nullptr, nullptr, nullptr, 0, 1, 0), 1);
    EXPECT_EQ(root()->ckSelObjSameDimCR_ArcCnt(dr.get(), nullptr, nullptr, nullptr, 0, 1, 0), 1);
    EXPECT_EQ(root()->ckSelObjSameDimCR_ArcCnt(other.get(), nullptr, nullptr, nullptr, 0, 1, 0), 0);
}

} // namespace dimd_tests
