// Drawing, grips and hit tests of half, radius, diameter, angle and arc-length dimensions: a
// sheet with each class rendered through the drawing of the database (kept as an artefact),
// the move grip, picking the figure and text, and the pieces a tolerance frame attaches to.

#include "tests/db/drawdb_support.h"
#include "tests/db/text_dimrad_support.h"

#include "db/core/line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace dimrad_draw_tests {

using namespace dimradtest;
using drawdbtest::DrawDb;

class DimRadDraw : public DrawDb {
protected:
    void SetUp() override {
        DrawDb::SetUp();
        base.ckGetCZlEnv()->kSetEnvDimMode_sstd(0);
        base.ckGetCZlEnv()->m_dDimTxtOff = 1.0;
    }
};

// One dimension of each class with the figures they measure; every pixel painted lies in
// some entity's region.
TEST_F(DimRadDraw, SheetWithEachClassRenders) {
    const _CZlEntAttr geo = drawdbtest::attr(3);
    std::vector<CZlEnt*> ents;
    auto put = [&](CZlEnt* e) {
        if (e->ckIsDimEnt()) {
            // A Qt font: its characters are drawn without the stroke-font files.
            auto* d = static_cast<CZlDim*>(e);
            static_cast<_CZlEntAttr&>(*d) = drawdbtest::attr(1);
            d->m_strAttr.m_font.m_iFont = 2;
            d->ckChxEntPnt(root(), nullptr, 1, nullptr);
        }
        add(e);
        ents.push_back(e);
    };
    // A circle with a radius dimension (text outside) and a hole radius on a leader.
    put(drawdbtest::circle({-60, 30}, 15, geo));
    CZlDimr* r = makeDimr(root(), {-60, 30}, {-49.393, 40.607}, {-38, 52});
    r->m_dimAttr.kmDimA_SetInsideDir();
    r->ckChxEntPnt(root(), nullptr, 1, nullptr);
    put(r);
    // An arc with a diameter dimension whose marks lie off the arc: auxiliary arcs.
    const int arcIdx = add(drawdbtest::arc({0, 30}, 20, {20, 30}, {0, 50}, geo));
    ents.push_back(root()->ckGetEntAt(arcIdx));
    CZlDimd* d = makeDimd(root(), {0, 30}, {-14.142, 44.142}, {5, 27});
    d->m_dimAttr.ckSetDimA_sw1(1);
    d->m_dimAttr.ckSetDimA_sw2(1);
    d->_ckReCalcRDHLine(root(), arcIdx);
    d->ckChxEntPnt(root(), nullptr, 1, nullptr);
    put(d);
    // A half dimension of a shaft.
    put(drawdbtest::line({40, 10}, {90, 10}, geo));
    put(drawdbtest::line({40, 40}, {90, 40}, geo));
    CZlDims* h = makeDims(root(), {90, 10}, {90, 40}, {70, 10}, {0, 1}, 8, {78, 40}, 5);
    h->m_dimAttr.kmDimA_SetInsideDir();
    h->ckChxEntPnt(root(), nullptr, 1, nullptr);
    put(h);
    // An angle between two lines.
    put(drawdbtest::line({-90, -60}, {-30, -60}, geo));
    put(drawdbtest::line({-90, -60}, {-50, -20}, geo));
    CZlDima* a = makeDima(root(), {-90, -60}, {-30, -60}, {-50, -20}, {-50, -60});
    a->m_dimAttr.kmDimA_SetInsideDir();
    a->ckChxEntPnt(root(), nullptr, 1, nullptr);
    put(a);
    // An arc with its arc length.
    put(drawdbtest::arc({30, -60}, 25, {55, -60}, {5, -60}, geo));
    CZlDimk* k = makeDima<CZlDimk>(root(), {30, -60}, {55, -60}, {5, -60}, {30, -25}, 15);
    k->m_dimAttr.kmDimA_SetInsideDir();
    k->ckChxEntPnt(root(), nullptr, 1, nullptr);
    put(k);
    std::vector<CKDReg2D> regions;
    for (CZlEnt* e : ents) {
        CKDReg2D reg{0, 0, 0, 0};
        e->ckCalReg2D(&reg, root());
        regions.push_back(reg);
    }
    for (CZlDim* dim : std::initializer_list<CZlDim*>{r, d, h, a, k})
        ASSERT_NE(dim->m_pDrawFig, nullptr) << dim->ckType();
    EXPECT_FALSE(figPieces(d->m_pDrawFig.get()).empty());

    const QImage image = renderRoot("radius_family_dimensions.png");
    const auto [painted, outside] = paintedOutside(image, regions, 3);
    EXPECT_GT(painted, 800);
    EXPECT_EQ(outside, 0);
}

// Each class offers the one move grip, which moves the whole dimension; the figure and the
// text are picked and crossed.
TEST_F(DimRadDraw, GripsAndHits) {
    std::vector<std::unique_ptr<CZlDim>> dims;
    dims.emplace_back(makeDimr(root(), {0, 0}, {10, 0}, {20, 0}));
    dims.emplace_back(makeDimd(root(), {0, 0}, {10, 0}, {3, 0}));
    dims.emplace_back(makeDims(root(), {0, 0}, {20, 0}, {0, 0}, {1, 0}, 8, {20, 8}));
    dims.emplace_back(makeDima(root(), {0, 0}, {30, 0}, {0, 30}, {20, 0}));
    dims.emplace_back(makeDima<CZlDimk>(root(), {0, 0}, {10, 0}, {-10, 0}, {0, 20}, 15));
    for (auto& dim : dims) {
        CKVt2DMNAr grips;
        ASSERT_EQ(dim->czGetCtrlVt(grips), 1) << dim->ckType();
        int n = 0;
        const tagDVT2D before = dim->ckGetPaFeatureVts(&n, nullptr, nullptr)[1];
        tagDVT2D to{grips[0].x + 5, grips[0].y - 2};
        EXPECT_EQ(dim->czSetCtrlVt(*root(), to, 0, 0), 1);
        EXPECT_EQ(dim->czSetCtrlVt(*root(), to, 1, 0), 0);
        const tagDVT2D after = dim->ckGetPaFeatureVts(&n, nullptr, nullptr)[1];
        EXPECT_TRUE(near(after, {before.x + 5, before.y - 2}, 1e-9)) << dim->ckType();
        dim->ckCalReg2D(nullptr, root());

        // The text box's middle picks the text (part 0); a far point picks nothing.
        const tagDVT2D* b = dim->m_textBox;
        const tagDVT2D mid{(b[0].x + b[2].x) / 2, (b[0].y + b[2].y) / 2};
        int part = -1;
        double dist = 0;
        EXPECT_NE(dim->ckSelect(&mid, &part, &dist), 0) << dim->ckType();
        const tagDVT2D far{500, 500};
        EXPECT_EQ(dim->ckSelect(&far, &part, &dist), 0) << dim->ckType();
        const tagDVT2D across[2] = {{mid.x, mid.y - 50}, {mid.x, mid.y + 50}};
        EXPECT_NE(dim->ckSelectCross(across), 0) << dim->ckType();
    }
}

// The pieces a tolerance frame attaches to: the half dimension's line completed to its full
// length, the diameter line through the centre.
TEST_F(DimRadDraw, TolerancePiecesOfHalfAndDiameter) {
    std::unique_ptr<CZlDims> h(makeDims(root(), {0, 0}, {20, 0}, {0, 0}, {1, 0}, 8, {20, 8}));
    tagDVT2D pts[8], ends[2];
    int n = 0;
    const tagDVT2D pick{10, 8};
    ASSERT_EQ(h->_coGetSelGtSubVt(CZlDims::FIG_LINE | 1, pick, n, pts, ends), 2);
    EXPECT_TRUE(near(pts[0], {20, 8}));
    EXPECT_TRUE(near(pts[1], {-20, 8}));

    std::unique_ptr<CZlDimd> d(makeDimd(root(), {0, 0}, {10, 0}, {3, 0}));
    ASSERT_EQ(d->_coGetSelGtSubVt(CZlDimd::FIG_LINE, pick, n, pts, ends), 2);
    EXPECT_TRUE(near(pts[0], {10, 0}));
    EXPECT_TRUE(near(pts[1], {-10, 0}));
}

} // namespace dimrad_draw_tests
