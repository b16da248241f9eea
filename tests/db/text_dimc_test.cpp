// Chamfer dimensions: moving the leader along the chamfer line, the extension line, the free
// text line's side, the figure's pieces, the text-line direction and the feature points, at
// several scales.

#include "tests/db/text_dimrad_support.h"

#include "db/geom/sub_pieces.h"
#include "db/text/dim_geo.h"
#include "db/text/dimc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace dimc_tests {

using namespace dimradtest;

class DimcTest : public dimltest::DimlTest {
protected:
    // A chamfer from (0, 0) to (s, s) with its leader from the middle to t; kind 14.
    std::unique_ptr<CZlDimc> dim(double s, const tagDVT2D& t, int leaderMode = 0, int ext = 1) {
        auto d = std::make_unique<CZlDimc>();
        commonAttrs(*d, 14);
        d->m_dimAttr.m_byLeaderMode = BYTE(leaderMode);
        d->m_dimAttr.ckSetDimA_sw1(ext);
        _CZlDimc& r = d->m_dimc;
        r.termLength = 3;
        r.dimDistance = 1;
        r.overshoot = 2;
        r.pts[0] = {0, 0};
        r.pts[1] = {s, s};
        r.pts[2] = {s / 2, s / 2};
        r.pts[3] = t;
        r.pts[4] = t;
        r.extBase = r.pts[2];
        d->ckChxEntPnt(root(), nullptr, 1, nullptr);
        d->ckCalReg2D(nullptr, root());
        return d;
    }
    static std::vector<const CZlSubEnt*> pieces(CZlDim& d, UINT flags) { return piecesWith(d, flags); }
};

// The leader follows the foot of the pick on the chamfer line: between the ends it starts at
// the middle with no extension line; beyond an end it starts at the foot, and an extension
// line runs from that end (less the gap) to past the start (by the overshoot).
TEST_F(DimcTest, MoveLeaderAlongTheChamfer) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        struct Case {
            const char* what;
            tagDVT2D pick;
            tagDVT2D start;
            int end; // -1 none, else the chamfer end the extension starts from
        };
        const Case cases[] = {
            {"foot near P0, inside", {0.1 * s, 0.3 * s}, {0.5 * s, 0.5 * s}, -1},
            {"foot on P1 exactly", {s, s}, {0.5 * s, 0.5 * s}, -1},
            {"beyond P1", {2 * s, 2.4 * s}, {2.2 * s, 2.2 * s}, 1},
            {"beyond P0", {-1 * s, -1.4 * s}, {-1.2 * s, -1.2 * s}, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(s) + " " + c.what);
            auto d = dim(s, {2 * s, 0.5 * s});
            const tagDVT2D old3 = d->m_dimc.pts[3], old2 = d->m_dimc.pts[2];
            tagDVT2D g = c.pick;
            ASSERT_EQ(d->ckMoveDimLine(root(), &g, 0), 1);
            const _CZlDimc& r = d->m_dimc;
            EXPECT_TRUE(near(r.pts[2], c.start, 1e-9 * s));
            EXPECT_TRUE(near(r.pts[3], {old3.x + r.pts[2].x - old2.x, old3.y + r.pts[2].y - old2.y}, 1e-9 * s));
            EXPECT_TRUE(near(r.pts[4], r.pts[3], 1e-9 * s));
            const auto ext = pieces(*d, CZlDimc::FIG_EXT);
            if (c.end < 0) {
                EXPECT_TRUE(near(r.extBase, r.pts[2], 1e-9 * s));
                EXPECT_TRUE(ext.empty()) << "no extension line even with the switch on";
                continue;
            }
            EXPECT_TRUE(near(r.extBase, r.pts[c.end], 1e-9 * s));
            ASSERT_EQ(ext.size(), 1u);
            const auto& l = *static_cast<const CZlSubLine*>(ext[0]);
            const tagDVT2D u = dimgeo::dimUnit(dimgeo::sub(r.pts[2], r.extBase));
            // Gap 1 and overshoot 2 are paper lengths at plot scale 1.
            EXPECT_TRUE(near(l.vt[0], dimgeo::add(r.extBase, u), 1e-9 * s + 1e-9));
            EXPECT_TRUE(near(l.vt[1], dimgeo::add(r.pts[2], dimgeo::mul(u, 2.0)), 1e-9 * s + 1e-9));
        }
    }
}

// Figure pieces by mark kind and extension line; a free text line turned left becomes leader
// mode 3 with placement code 7.
TEST_F(DimcTest, FigurePiecesAndFreeLineSide) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        auto d = dim(s, {2 * s, 0.5 * s});
        d->m_dimAttr.m_byTermStart = 0;
        d->ckCalReg2D(nullptr, root());
        ASSERT_TRUE(d->m_pDrawFig);
        EXPECT_EQ(d->m_pDrawFig->ckGetCn(), 1) << "the leader alone";
        EXPECT_EQ(pieces(*d, CZlDimc::FIG_LEADER).size(), 1u);
        d->m_dimAttr.m_byTermStart = 1;
        d->ckCalReg2D(nullptr, root());
        EXPECT_EQ(d->m_pDrawFig->ckGetCn(), 2) << "leader and mark";

        auto f = dim(s, {2 * s, 0.5 * s}, 2);
        f->m_dimc.leaderDir = {-3, 1};
        f->ckCalReg2D(nullptr, root());
        EXPECT_EQ(f->m_dimAttr.m_byLeaderMode, 3);
        EXPECT_EQ(f->m_strAttr.m_font.m_byPlace, 7);
        EXPECT_GT(f->m_strAttr.m_font.m_vtDir.x, 0.0) << "the text still reads left to right";
        EXPECT_TRUE(near(f->m_dimc.leaderDir, dimgeo::dimUnit({-3, 1}), 1e-12));
        // Every point of the region is finite.
        EXPECT_TRUE(std::isfinite(f->m_reg.vmin.x) && std::isfinite(f->m_reg.vmax.y));
    }
}

// The text-line direction: the free line's, else P2 to P3, else none.
TEST_F(DimcTest, TextLineDirection) {
    auto d = dim(1.0, {0.5, 0.5});
    tagDVT2D out{9, 9};
    d->m_dimc.pts[3] = d->m_dimc.pts[2];
    EXPECT_EQ(d->ckGetHPDir(&out), 0);
    EXPECT_TRUE(near(out, {0, 0}, 0.0));
    d->m_dimc.pts[3] = {3.5, 4.5};
    EXPECT_EQ(d->ckGetHPDir(&out), 1);
    EXPECT_TRUE(near(out, {0.6, 0.8}, 1e-12));
    d->m_dimAttr.m_byLeaderMode = 2;
    d->m_dimc.leaderDir = {0, -1};
    EXPECT_EQ(d->ckGetHPDir(&out), 1);
    EXPECT_TRUE(near(out, {0, -1}, 0.0));
    d->m_dimc.leaderDir = {0, 0};
    EXPECT_EQ(d->ckGetHPDir(&out), 1);
    EXPECT_TRUE(near(out, {0.6, 0.8}, 1e-12));
}

// Feature points: eight with the extension line's end before its start; the grip points end
// with P5, not P4; the drawing points leave the start out in mode 1.
TEST_F(DimcTest, FeaturePoints) {
    auto d = dim(10.0, {20, 5});
    tagDVT2D g{25, 25};
    d->ckMoveDimLine(root(), &g, 0);
    tagDVT2D f[8];
    ASSERT_EQ(d->ckGetFeatureVts(nullptr), 8);
    ASSERT_EQ(d->ckGetFeatureVts(f), 8);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(near(f[i], d->m_dimc.pts[i], 0.0)) << i;
    EXPECT_TRUE(near(f[5], {10, 10}, 0.0));
    EXPECT_TRUE(near(f[6], d->m_auxVts[1], 0.0));
    EXPECT_TRUE(near(f[7], d->m_auxVts[0], 0.0));
    int n = 0, flag = 0;
    BYTE* kinds = nullptr;
    const tagDVT2D* pa = d->ckGetPaFeatureVts(&n, &kinds, &flag);
    ASSERT_EQ(n, 5);
    EXPECT_EQ(flag, 1);
    ASSERT_TRUE(kinds);
    EXPECT_EQ(std::vector<BYTE>(kinds, kinds + 5), (std::vector<BYTE>{0, 0, 253, 253, 0}));
    EXPECT_TRUE(near(pa[4], d->m_dimc.extBase, 0.0));
    EXPECT_FALSE(near(pa[4], d->m_dimc.pts[4]));
    int count = 0;
    tagDVT2D ex[8];
    d->ckGetDrawExVts(ex, &count, 1);
    EXPECT_EQ(count, 7);
    d->ckGetDrawExVts(ex, &count, 0);
    EXPECT_EQ(count, 8);
    EXPECT_TRUE(near(ex[7], d->m_auxVts[0], 0.0));
}

// Transforms keep the figure's shape: moving, rotating and mirroring twice come back, scaling
// by f and 1 / f comes back, and a copy carries every point.
TEST_F(DimcTest, TransformsRoundTrip) {
    for (double s : {1e-3, 1.0, 1e7}) {
        for (int lm : {0, 1, 2}) {
            SCOPED_TRACE(std::to_string(s) + " mode " + std::to_string(lm));
            auto d = dim(s, {2 * s, 0.5 * s}, lm);
            if (lm == 2) d->m_dimc.leaderDir = {1, 0};
            d->ckCalReg2D(nullptr, root());
            const _CZlDimc before = d->m_dimc;
            const tagDVT2D c{0.3 * s, -0.7 * s};
            d->ckRotate(&c, std::sin(0.7), std::cos(0.7), root());
            d->ckRotate(&c, std::sin(-0.7), std::cos(-0.7), root());
            d->ckMirror(&c, std::sin(0.3), std::cos(0.3), root());
            d->ckMirror(&c, std::sin(0.3), std::cos(0.3), root());
            d->_ckMirror(0.25 * s);
            d->_ckMirror(0.25 * s);
            d->ckScale(&c, 3.0, root());
            d->ckScale(&c, 1.0 / 3.0, root());
            d->ckMove(s, -s);
            d->ckMove(-s, s);
            for (int i = 0; i < 5; ++i) EXPECT_TRUE(near(d->m_dimc.pts[i], before.pts[i], 1e-9 * s)) << i;
            EXPECT_TRUE(near(d->m_dimc.extBase, before.extBase, 1e-9 * s));
            EXPECT_TRUE(near(d->m_dimc.leaderDir, before.leaderDir, 1e-9));
            std::unique_ptr<CZlDimc> copy(static_cast<CZlDimc*>(d->ckDup(root())));
            ASSERT_TRUE(copy);
            EXPECT_EQ(copy->ckType(), 18);
            BYTE a[_CZlDimc::kImageSize], b[_CZlDimc::kImageSize];
            d->m_dimc.coToImage(a);
            copy->m_dimc.coToImage(b);
            EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
            _CZlDimc back;
            back.coFromImage(a);
            back.coToImage(b);
            EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
        }
    }
}

// The attribute lengths of a chamfer: mark, gap and overshoot, no shaft.
TEST_F(DimcTest, Attributes) {
    auto d = dim(1.0, {2, 0.5});
    CZlDimExAttr attr;
    d->ckGetCZlDimExAttr(&base, &attr);
    EXPECT_EQ(attr.m_dTermLength, 3.0);
    EXPECT_EQ(attr.m_dDimDistance, 1.0);
    EXPECT_EQ(attr.m_dOvershoot, 2.0);
    attr.m_dTermLength = 5;
    attr.m_dShaftLength = 9;
    d->ckPutCZlDimExAttr(&attr);
    EXPECT_EQ(d->m_dimc.termLength, 5.0);
    _CZlDimExMap map;
    EXPECT_EQ(d->ckIsSameCZlDimExAttr(&attr, &map), 1);
}

} // namespace dimc_tests
