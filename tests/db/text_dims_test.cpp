// Half dimensions: the side of the span over repeated re-computation, the dimension line by
// text mode, moving the line across its measured points, points, attributes and copies.

#include "tests/db/drawdb_support.h"
#include "tests/db/text_dimrad_support.h"

#include "db/geom/sub_pieces.h"
#include "db/text/dim_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace dims_tests {

using namespace dimradtest;
using drawdbtest::DrawDb;
constexpr UINT EXT = CZlDims::FIG_EXT, HLINE = CZlDims::FIG_LINE;

class DimsTest : public DrawDb {
protected:
    void SetUp() override {
        DrawDb::SetUp();
        base.ckGetCZlEnv()->kSetEnvDimMode_sstd(0);
        base.ckGetCZlEnv()->m_dDimTxtOff = 1.0;
    }
    std::unique_ptr<CZlDims> dim(const tagDVT2D& p0, const tagDVT2D& p1, const tagDVT2D& at, const tagDVT2D& dir,
                                 double span, const tagDVT2D& ref, int kind = 5) {
        return std::unique_ptr<CZlDims>(makeDims(root(), p0, p1, at, dir, span, ref, kind));
    }
};

// Both kinds put the line on the reference point's side whatever the stored sign, and keep
// it there over repeated re-computations, at any scale.
TEST_F(DimsTest, SpanFollowsTheReferenceSideAndStays) {
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int kind : {5, 18}) {
            for (double sign : {1.0, -1.0}) {
                for (double refSide : {1.0, -1.0}) {
                    // Horizontal, vertical and oblique base lines.
                    const tagDVT2D dirs[] = {{1, 0}, {0, 1}, {1, 0.5}};
                    for (const tagDVT2D& dir : dirs) {
                        const tagDVT2D p0{0, 0}, p1{scale * 20 * dir.x, scale * 20 * dir.y};
                        const double dl = std::hypot(dir.x, dir.y);
                        const tagDVT2D n{-dir.y / dl, dir.x / dl};
                        const tagDVT2D ref{p1.x + refSide * n.x * scale * 5, p1.y + refSide * n.y * scale * 5};
                        auto d = dim(p0, p1, p0, dir, sign * 4.0 * scale, ref, kind);
                        const tagDVT2D* p = d->m_dims.pts;
                        const double side = (p[4].x - p[3].x) * n.x + (p[4].y - p[3].y) * n.y;
                        EXPECT_NEAR(side, refSide * 4.0 * scale, 1e-9 * scale)
                            << "kind " << kind << " sign " << sign << " ref " << refSide << " scale " << scale
                            << " dir " << dir.x << "," << dir.y;
                        const tagDVT2D first = p[4];
                        for (int again = 0; again < 2; ++again) {
                            d->ckChxEntPnt(root(), nullptr, 1, nullptr);
                            EXPECT_TRUE(near(p[4], first, 1e-9 * scale)) << kind << " " << again;
                        }
                        EXPECT_TRUE(near(p[8], {p[2].x + p[4].x - p[3].x, p[2].y + p[4].y - p[3].y}, 1e-9 * scale));
                    }
                }
            }
        }
    }
}

// The pieces by text mode: mode 0 draws the dimension line as one piece.
TEST_F(DimsTest, DimensionLinePiecesByTextMode) {
    struct Row {
        int mode;
        bool inside;
        std::vector<FigPiece> pieces;
    } rows[] = {
        {0, true, {{kSubLine, EXT}, {kSubLine, HLINE}, {kSubTerm, 0}}},
        {0, false, {{kSubLine, EXT}, {kSubLine, HLINE}, {kSubTerm, 0}}},
        {1, true, {{kSubLine, EXT}, {kSubLine, HLINE}, {kSubLine, HLINE}, {kSubTerm, 0}}},
        {1, false, {{kSubLine, EXT}, {kSubLine, HLINE}, {kSubLine, HLINE}, {kSubLine, HLINE}, {kSubTerm, 0}}},
        {2, true, {{kSubLine, EXT}, {kSubLine, HLINE}, {kSubLine, HLINE}, {kSubLine, HLINE}, {kSubTerm, 0}}},
    };
    for (const Row& r : rows) {
        base.ckGetCZlEnv()->kSetEnvDimMode_sstd(r.mode);
        auto d = dim({0, 0}, {40, 0}, {0, 0}, {1, 0}, 10, {40, 10});
        if (r.inside) d->m_dimAttr.kmDimA_SetInsideDir();
        else d->m_dimAttr.kmDimA_SetOutsideDir();
        d->ckCalReg2D(nullptr, root());
        EXPECT_EQ(figPieces(d->m_pDrawFig.get()), r.pieces) << r.mode << " " << r.inside;
    }
    // Mode 0 inside: from the mark across the mirrored point to past the text.
    base.ckGetCZlEnv()->kSetEnvDimMode_sstd(0);
    auto d = dim({0, 0}, {40, 0}, {0, 0}, {1, 0}, 10, {40, 10});
    d->m_dimAttr.kmDimA_SetInsideDir();
    d->ckCalReg2D(nullptr, root());
    const _CZlLine& l = *static_cast<CZlSubLine*>(d->m_pDrawFig->ckGetObj(1));
    EXPECT_TRUE(near(l.vt[0], {40, 10}));
    EXPECT_LT(l.vt[1].x, 0.0);
    EXPECT_DOUBLE_EQ(l.vt[1].y, 10.0);
}

// The move is measured across P0-P1, not along the base line's normal.
TEST_F(DimsTest, MoveLineAcrossTheMeasuredPoints) {
    auto d = dim({0, 0}, {20, 20}, {0, -5}, {1, 0}, 0, {20, -5});
    const tagDVT2D* p = d->m_dims.pts;
    const double y0 = p[4].y;
    const tagDVT2D m{(p[4].x + p[8].x) / 2, (p[4].y + p[8].y) / 2};
    tagDVT2D g{m.x + 6, m.y}; // 6 to the right: 6 / sqrt 2 across P0-P1
    ASSERT_EQ(d->ckMoveDimLine(root(), &g, 0), 1);
    EXPECT_NEAR(p[4].y - y0, -3.0, 1e-9);
    EXPECT_NEAR(p[2].y, p[3].y, 1e-12);
    auto z = dim({5, 5}, {5, 5}, {5, 0}, {1, 0}, 0, {5, 0});
    EXPECT_EQ(z->ckMoveDimLine(root(), &g, 0), 0);
}

// Moving the line across the measured points turns the span's sign.
TEST_F(DimsTest, MoveLineAcrossFlipsSpan) {
    auto d = dim({0, 0}, {20, 0}, {0, 0}, {1, 0}, 8, {20, 8}, 18);
    tagDVT2D g{10, -30};
    ASSERT_EQ(d->ckMoveDimLine(root(), &g, 0), 1);
    EXPECT_DOUBLE_EQ(d->m_dims.span, -8);
}

TEST_F(DimsTest, PointsAndAttributes) {
    auto d = dim({0, 0}, {20, 0}, {0, 0}, {1, 0}, 8, {20, 8});
    int n = 0, kind = 9;
    BYTE sentinel = 0;
    BYTE* flags = &sentinel;
    EXPECT_EQ(d->ckGetPaFeatureVts(&n, &flags, &kind), d->m_dims.pts);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(flags, &sentinel);
    EXPECT_EQ(d->ckGetFeatureVts(nullptr), 9);
    tagDVT2D ex[8];
    int count = 0;
    d->ckGetDrawExVts(ex, &count, 1);
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(near(ex[5], d->m_dims.pts[6]));
    EXPECT_TRUE(near(ex[6], d->m_dims.pts[8]));
    d->ckGetDrawExVts(ex, &count, 0);
    EXPECT_EQ(count, 8);
    EXPECT_TRUE(near(ex[7], d->m_dims.pts[8]));

    // The record's leader mode is kept (the base alone would clear it).
    CZlDimExAttr a;
    d->ckGetCZlDimExAttr(&base, &a);
    EXPECT_EQ(a.m_dSpacing, 8);
    a.m_byLeaderMode = 1;
    a.m_dShaftLength = 5;
    d->ckPutCZlDimExAttr(&a);
    EXPECT_EQ(d->m_dimAttr.m_byLeaderMode, 1);
    EXPECT_EQ(d->m_dims.shaftLength, 5);
    _CZlDimExMap map{};
    map.m_by[2] = 1;
    a.m_dSpacingDelta = 2;
    EXPECT_EQ(d->ckIsSameCZlDimExAttr(&a, &map), 0);
    d->ckChxCZlDimExAttr(root(), &a, &map);
    EXPECT_EQ(d->m_dims.span, 10);
}

// The value is the whole symmetric distance; copies drop the parameter list.
TEST_F(DimsTest, ValueTextAndDup) {
    auto d = dim({0, 0}, {20, 0}, {0, 0}, {1, 0}, 8, {20, 8});
    QString s;
    d->ckCalDimnValueStr(root(), &s, 0);
    EXPECT_EQ(s, QStringLiteral("40"));
    d->m_pPppTbl = std::make_unique<CZlPppTbl>();
    d->m_byOpt |= CZlEnt::OPT_PPP;
    std::unique_ptr<CZlDims> copy(static_cast<CZlDims*>(d->ckDup(root())));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ckType(), 20);
    EXPECT_EQ(copy->m_pPppTbl, nullptr);
    EXPECT_EQ(copy->m_byOpt & CZlEnt::OPT_PPP, 0);
    EXPECT_NE(d->m_pPppTbl, nullptr);
    EXPECT_EQ(copy->m_dims.span, 8);
}

} // namespace dims_tests
