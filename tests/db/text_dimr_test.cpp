// Radius dimensions: the radius line by text position and kind, hole forms, auxiliary arcs
// re-fitted to a measured arc (at several scales), the shared text rules of the radius
// family, transforms, attributes and copies.

#include "tests/db/drawdb_support.h"
#include "tests/db/text_dimrad_support.h"

#include "db/geom/sub_pieces.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

namespace dimr_tests {

using namespace dimradtest;
using drawdbtest::DrawDb;
using dimgeo::ccwAngle;
constexpr int LINE = kSubLine, ARC = kSubArc, TERM = kSubTerm, POLY = kSubPoly;
constexpr UINT RLINE = CZlDimr::FIG_LINE, AUX = CZlDimr::FIG_AUX, LEAD = CZlDimr::FIG_LEADER;

class DimrTest : public DrawDb {
protected:
    void SetUp() override {
        DrawDb::SetUp();
        env()->kSetEnvDimMode_sstd(0);
        env()->m_dDimTxtOff = 1.0;
    }
    CZlEnv* env() { return base.ckGetCZlEnv(); }
    std::unique_ptr<CZlDimr> dim(const tagDVT2D& c, const tagDVT2D& m, const tagDVT2D& t, int kind = 10,
                                 const tagDVT2D& p3 = {0, 0}) {
        return std::unique_ptr<CZlDimr>(makeDimr(root(), c, m, t, kind, p3));
    }
    CZlSubGrp* fig(CZlDimr& d) {
        d.ckCalReg2D(nullptr, root());
        return d.m_pDrawFig.get();
    }
    static const _CZlLine& lineOf(CZlSubGrp* f, int i) { return *static_cast<CZlSubLine*>(f->ckGetObj(i)); }
    static const _CZlArc& arcOf(CZlSubGrp* f, int i) { return *static_cast<CZlSubArc*>(f->ckGetObj(i)); }
    double textWidth(CZlDimr& d) {
        tyTEXTVOL vol;
        d.ckGetDimTextVol(root(), &vol, 1);
        return vol.m_dWidth;
    }
};

// The radius line by kind, text position and mark side.
TEST_F(DimrTest, RadiusLineByTextAndMarks) {
    // Text inside, marks outside: from the centre to the shaft length beyond the arc.
    auto in = dim({0, 0}, {10, 0}, {5, 0});
    ASSERT_EQ(figPieces(fig(*in)), (std::vector<FigPiece>{{LINE, RLINE}, {TERM, 0}}));
    EXPECT_TRUE(near(lineOf(in->m_pDrawFig.get(), 0).vt[0], {0, 0}));
    EXPECT_TRUE(near(lineOf(in->m_pDrawFig.get(), 0).vt[1], {12, 0}));

    // Text inside, marks inside: centre to the mark.
    in->m_dimAttr.kmDimA_SetInsideDir();
    fig(*in);
    EXPECT_TRUE(near(lineOf(in->m_pDrawFig.get(), 0).vt[1], {10, 0}));

    // Kind 10 with the text outside: on under the text by its length.
    auto out = dim({0, 0}, {0, 10}, {0, 30});
    const double w = textWidth(*out);
    ASSERT_GT(w, 1.0);
    fig(*out);
    EXPECT_TRUE(near(lineOf(out->m_pDrawFig.get(), 0).vt[0], {0, 0}));
    EXPECT_TRUE(near(lineOf(out->m_pDrawFig.get(), 0).vt[1], {0, 30 + w}, 1e-9));

    // Kind 11: from the arc point to half the text length beyond the text point.
    auto k11 = dim({0, 0}, {10, 0}, {20, 0}, 11);
    const double w11 = textWidth(*k11);
    fig(*k11);
    EXPECT_TRUE(near(lineOf(k11->m_pDrawFig.get(), 0).vt[0], {10, 0}));
    EXPECT_TRUE(near(lineOf(k11->m_pDrawFig.get(), 0).vt[1], {20 + w11 / 2, 0}, 1e-9));
}

// The mark points away from the centre when inside, towards it from beyond when outside.
TEST_F(DimrTest, TerminalPointRule) {
    auto d = dim({1, 1}, {4, 5}, {2, 2});
    tagDVT2D tip, from;
    struct Row {
        int side;
        bool inside;
        tagDVT2D tip, from;
    } rows[] = {
        {0, true, {4, 5}, {1, 1}},
        {0, false, {4, 5}, {7, 9}},
        {1, true, {-2, -3}, {1, 1}},
        {1, false, {-2, -3}, {-5, -7}},
    };
    for (const Row& r : rows) {
        if (r.inside) d->m_dimAttr.kmDimA_SetInsideDir();
        else d->m_dimAttr.kmDimA_SetOutsideDir();
        ASSERT_EQ(d->ckGetDimTermVt(r.side, &tip, &from), 1);
        EXPECT_TRUE(near(tip, r.tip)) << r.side << r.inside;
        EXPECT_TRUE(near(from, r.from)) << r.side << r.inside;
    }
    CZlDim plain;
    EXPECT_EQ(plain.ckGetDimTermVt(0, &tip, &from), 0);
}

// The text-line direction: none inside without a leader, the radial direction outside, the
// leader direction with a leader.
TEST_F(DimrTest, TextLineDirection) {
    auto d = dim({0, 0}, {10, 0}, {5, 0});
    tagDVT2D dir{9, 9};
    EXPECT_EQ(d->ckGetHPDir(&dir), 0);
    EXPECT_TRUE(near(dir, {0, 0}));
    d->m_dimr.pts[2] = {0, -20};
    EXPECT_EQ(d->ckGetHPDir(&dir), 1);
    EXPECT_TRUE(near(dir, {0, -1}));
    d->m_dimAttr.m_byLeaderMode = 2;
    d->m_dimr.leaderDir = {0.6, 0.8};
    EXPECT_EQ(d->ckGetHPDir(&dir), 1);
    EXPECT_TRUE(near(dir, {0.6, 0.8}));
    CZlDim plain;
    EXPECT_EQ(plain.ckGetHPDir(&dir), 0);
}

// A hole radius draws no radius line: the mark, the leader polyline and the auxiliary arc.
TEST_F(DimrTest, HoleRadiusDrawsMarkLeaderAndAuxArc) {
    const int arcIndex = add(drawdbtest::arc({0, 0}, 10, {0, 10}, {-10, 0}, drawdbtest::attr(1)));
    auto d = dim({0, 0}, {10, 0}, {20, 5}, 19, {20, 5});
    d->m_dimAttr.m_byLeaderMode = 2;
    d->m_dimr.leaderDir = {1, 0};
    d->_ckReCalcRDHLine(root(), arcIndex);
    EXPECT_TRUE(near(d->m_dimr.auxPt, {0, 10}, 1e-9));
    EXPECT_TRUE(d->m_dimAttr.kmDimA_sw1());
    ASSERT_EQ(figPieces(fig(*d)), (std::vector<FigPiece>{{TERM, 0}, {ARC, AUX}, {POLY, LEAD}}));
}

// A stored kind 45 is drawn as kind 10 and keeps kind 10.
TEST_F(DimrTest, StoredKind45IsKind10) {
    auto d = dim({0, 0}, {10, 0}, {5, 0});
    d->m_dimAttr.m_byKind = 45;
    CZlSubGrp* f = fig(*d);
    EXPECT_EQ(d->m_dimAttr.m_byKind, 10);
    ASSERT_EQ(figPieces(f), (std::vector<FigPiece>{{LINE, RLINE}, {TERM, 0}}));
}

// Re-fitting to a measured arc: a mark on the arc needs no auxiliary arc; elsewhere the
// auxiliary arc runs from past the mark to short of the arc's nearer end, at any scale.
TEST_F(DimrTest, AuxiliaryArcReachesTheMeasuredArc) {
    std::mt19937 rng(59);
    std::uniform_real_distribution<double> ang(0, 2 * std::numbers::pi), spanD(0.3, 4.5), off(0.2, 0.9);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int n = 0; n < 40; ++n) {
            const tagDVT2D c{scale * 3, -scale * 2};
            const double r = scale * 10;
            const double a0 = ang(rng), span = spanD(rng);
            auto at = [&](double a) { return tagDVT2D{c.x + r * std::cos(a), c.y + r * std::sin(a)}; };
            const int idx = add(drawdbtest::arc(c, r, at(a0), at(a0 + span), drawdbtest::attr(1)));
            // Mark on the arc: P4 = P1, no auxiliary arc.
            auto on = dim(c, at(a0 + span / 2), c);
            on->m_dimAttr.ckSetDimA_sw1(1);
            on->_ckReCalcRDHLine(root(), idx);
            EXPECT_TRUE(near(on->m_dimr.auxPt, on->m_dimr.pts[1], 1e-9 * scale));
            EXPECT_EQ(figPieces(fig(*on)).size(), 2u);

            // Mark off the arc, a fraction of the free part away from one end.
            const double free = 2 * std::numbers::pi - span;
            const bool nearStart = rng() % 2;
            const double gapAngle = free * off(rng) * 0.5;
            const double am = nearStart ? a0 - gapAngle : a0 + span + gapAngle;
            auto d = dim(c, at(am), c);
            // Gap and overshoot small against the way to go (paper lengths, plot scale 1).
            d->m_dimr.dimDistance = r * gapAngle * 0.1;
            d->m_dimr.overshoot = r * gapAngle * 0.2;
            d->_ckReCalcRDHLine(root(), idx);
            const tagDVT2D end = nearStart ? at(a0) : at(a0 + span);
            ASSERT_TRUE(near(d->m_dimr.auxPt, end, 1e-9 * scale)) << scale << " " << n;
            EXPECT_EQ(d->m_dimr.auxArcDir, nearStart ? 0 : 1);
            tagDVT2D s, e;
            ASSERT_EQ(d->_ckCalcAuxLineVts(&s, &e, 1.0), 1);
            // Counter-clockwise from start to end: overshoot + way - gap.
            const double len = r * ccwAngle(c, s, e);
            EXPECT_NEAR(len, r * gapAngle * (1 + 0.2 - 0.1), 1e-7 * r) << scale << " " << n;
            // The measured end lies outside the auxiliary arc, the mark inside it.
            const double toEnd = r * ccwAngle(c, s, end), toMark = r * ccwAngle(c, s, d->m_dimr.pts[1]);
            EXPECT_GT(toEnd, len) << scale << " " << n;
            EXPECT_LT(toMark, len) << scale << " " << n;
        }
    }
}

// An auxiliary arc whose gap is not shorter than its arc is left out.
TEST_F(DimrTest, AuxiliaryArcNotLongerThanItsGapIsLeftOut) {
    auto d = dim({0, 0}, {10, 0}, {5, 0});
    d->m_dimAttr.ckSetDimA_sw1(1);
    d->m_dimr.auxPt = {0, 10}; // a quarter turn counter-clockwise: arc length 5 pi
    d->m_dimr.auxArcDir = 0;
    d->m_dimr.overshoot = 0;
    struct Row {
        double gap;
        size_t pieces;
    } rows[] = {{1.0, 3}, {5 * std::numbers::pi / 2 - 0.1, 3}, {5 * std::numbers::pi / 2 + 0.1, 2}, {8.0, 2}};
    for (const Row& r : rows) {
        d->m_dimr.dimDistance = r.gap;
        EXPECT_EQ(figPieces(fig(*d)).size(), r.pieces) << r.gap;
    }
}

// Mirroring moves P0-P4 together and turns the auxiliary arc round.
TEST_F(DimrTest, MirrorMovesAuxPointAndInvertsDirection) {
    auto d = dim({0, 5}, {10, 5}, {5, 5});
    d->m_dimr.auxPt = {0, 15};
    d->m_dimr.auxArcDir = 1;
    d->_ckMirror(0.0);
    EXPECT_TRUE(near(d->m_dimr.pts[0], {0, -5}));
    EXPECT_TRUE(near(d->m_dimr.pts[1], {10, -5}));
    EXPECT_TRUE(near(d->m_dimr.auxPt, {0, -15}));
    EXPECT_EQ(d->m_dimr.auxArcDir, 0);
    const tagDVT2D c{0, 0};
    d->ckMirror(&c, 1.0, 0.0, root()); // about the y axis
    EXPECT_TRUE(near(d->m_dimr.pts[1], {-10, -5}));
    EXPECT_TRUE(near(d->m_dimr.auxPt, {0, -15}));
    EXPECT_EQ(d->m_dimr.auxArcDir, 1);
}

// Moving the line turns P1-P3 about the centre and re-fits the auxiliary point.
TEST_F(DimrTest, MoveLineTurnsAboutTheCentre) {
    const int idx = add(drawdbtest::arc({0, 0}, 10, {0, 10}, {-10, 0}, drawdbtest::attr(1)));
    auto d = dim({0, 0}, {10, 0}, {5, 0});
    tagDVT2D g{0, 3};
    EXPECT_EQ(d->ckMoveDimLine(root(), &g, idx), 1);
    EXPECT_TRUE(near(d->m_dimr.pts[1], {0, 10}, 1e-9));
    EXPECT_TRUE(near(d->m_dimr.pts[2], {0, 5}, 1e-9));
    EXPECT_TRUE(near(d->m_dimr.auxPt, {0, 10}, 1e-9));
    tagDVT2D atCentre{0, 0};
    EXPECT_EQ(d->ckMoveDimLine(root(), &atCentre, idx), 0);
}

// The standard reference offset of the radius-family kinds.
TEST_F(DimrTest, StandardReferenceOffsetByKind) {
    auto d = dim({0, 0}, {10, 0}, {5, 0});
    struct Row {
        int kind;
        tagDVT2D p1, p2;
        int lm;
        tagDVT2D off;
        int code;
    } rows[] = {
        {10, {10, 0}, {5, 0}, 0, {0, 1}, 4},     // text inside
        {10, {10, 0}, {20, 0}, 0, {0, 1}, 1},    // text outside, right
        {10, {-10, 0}, {-20, 0}, 0, {0, 1}, 7},  // outside, left: the offset stays on top
        {10, {0, 10}, {0, 20}, 0, {-1, 0}, 1},   // vertical up
        {11, {10, 0}, {20, 0}, 0, {0, 1}, 4},
        {12, {-10, 0}, {-20, 0}, 0, {0, 1}, 7},
        {23, {10, 0}, {20, 0}, 0, {0, 1}, 1},    // P2 beyond P1 on the ray
        {23, {10, 0}, {12, 5}, 0, {-5.0 / 13, 12.0 / 13}, 7},
    };
    for (const Row& r : rows) {
        d->m_dimAttr.m_byKind = BYTE(r.kind);
        d->m_dimAttr.m_byLeaderMode = BYTE(r.lm);
        d->m_dimr.pts[1] = r.p1;
        d->m_dimr.pts[2] = r.p2;
        tagDVT2D off{9, 9};
        EXPECT_EQ(d->_ckCalDimrStdTextRefOffset(&base, &off.x, &off.y, d->m_dimr.pts), r.code) << r.kind;
        EXPECT_TRUE(near(off, r.off, 1e-12)) << r.kind << " " << off.x << "," << off.y;
    }
}

// The value text carries "R" with the symbol shown.
TEST_F(DimrTest, ValueTextShowsRadiusSymbol) {
    auto d = dim({0, 0}, {12.5, 0}, {5, 0});
    d->m_dimAttr.m_byDecimals = 1;
    QString s;
    d->ckCalDimnValueStr(root(), &s, 0);
    EXPECT_EQ(s, QStringLiteral("R12.5"));
    d->m_dimAttr.ckSetDimA_UnitDisp(0);
    d->m_strAttr.m_str.clear();
    d->ckCalDimnValueStr(root(), &s, 0);
    EXPECT_EQ(s, QStringLiteral("12.5"));
}

// Copies: no parameter list and its flag clear, the source keeps both; the auxiliary-arc
// cache goes with the copy.
TEST_F(DimrTest, DupDropsParameterList) {
    auto d = dim({0, 0}, {10, 0}, {5, 0});
    d->m_pPppTbl = std::make_unique<CZlPppTbl>();
    d->m_byOpt |= CZlEnt::OPT_PPP;
    d->m_auxLine[0] = {1, 2};
    std::unique_ptr<CZlDimr> copy(static_cast<CZlDimr*>(d->ckDup(root())));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ckType(), 15);
    EXPECT_EQ(copy->m_pPppTbl, nullptr);
    EXPECT_EQ(copy->m_byOpt & CZlEnt::OPT_PPP, 0);
    EXPECT_NE(d->m_pPppTbl, nullptr);
    EXPECT_NE(d->m_byOpt & CZlEnt::OPT_PPP, 0);
    EXPECT_TRUE(near(copy->m_auxLine[0], {1, 2}));
    EXPECT_TRUE(near(copy->m_dimr.pts[1], {10, 0}));
}

// Attributes: the four lengths and the leader mode go in and out; the comparison follows
// the chosen bytes.
TEST_F(DimrTest, AttributesRoundTrip) {
    auto d = dim({0, 0}, {10, 0}, {5, 0});
    CZlDimExAttr a;
    d->ckGetCZlDimExAttr(&base, &a);
    EXPECT_EQ(a.m_dTermLength, 3);
    EXPECT_EQ(a.m_dShaftLength, 2);
    a.m_dTermLength = 4;
    a.m_dOvershoot = 7;
    a.m_byLeaderMode = 2;
    a.m_byFixedText = 1;
    d->ckPutCZlDimExAttr(&a);
    EXPECT_EQ(d->m_dimr.termLength, 4);
    EXPECT_EQ(d->m_dimr.overshoot, 7);
    EXPECT_EQ(d->m_dimAttr.m_byLeaderMode, 2);
    EXPECT_TRUE(d->m_dimAttr.kmDimA_textFlag());
    _CZlDimExMap map{};
    map.m_by[3] = 1;
    EXPECT_EQ(d->ckIsSameCZlDimExAttr(&a, &map), 1);
    a.m_dOvershoot = 8;
    EXPECT_EQ(d->ckIsSameCZlDimExAttr(&a, &map), 0);
    d->ckChxCZlDimExAttr(root(), &a, &map);
    EXPECT_EQ(d->m_dimr.overshoot, 8);
    EXPECT_EQ(d->m_dimr.termLength, 4);
}

} // namespace dimr_tests
