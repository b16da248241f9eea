// Drawing of chamfer and large-arc dimensions and of a dimension whose text was moved: a
// sheet with each rendered through the drawing of the database (kept as an artefact).

#include "tests/db/drawdb_support.h"
#include "tests/db/text_dimrad_support.h"

#include "db/text/dim_textpos.h"
#include "db/text/dimb.h"
#include "db/text/dimc.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dimcb_draw_tests {

using namespace dimradtest;
using drawdbtest::DrawDb;

class DimCbDraw : public DrawDb {
protected:
    void SetUp() override {
        DrawDb::SetUp();
        base.ckGetCZlEnv()->kSetEnvDimMode_sstd(0);
        base.ckGetCZlEnv()->m_dDimTxtOff = 1.0;
        base.ckSetWorkDB(1);
    }
};

// A chamfered corner with a chamfer dimension whose leader starts beyond the chamfer (an
// extension line), one on a free text line, a large arc with its jogged radius, and a radius
// dimension whose text was put on a leader to the right; every pixel lies in some region.
TEST_F(DimCbDraw, SheetWithChamferLargeArcAndMovedText) {
    const _CZlEntAttr geo = drawdbtest::attr(3);
    std::vector<CZlEnt*> ents;
    auto dimAttrs = [&](CZlDim* d) {
        static_cast<_CZlEntAttr&>(*d) = drawdbtest::attr(1);
        d->m_strAttr.m_font.m_iFont = 2;
    };
    auto put = [&](CZlEnt* e) {
        add(e);
        ents.push_back(e);
    };
    // The corner: two edges joined by a chamfer from (-70, 40) to (-60, 50).
    put(drawdbtest::line({-90, 40}, {-70, 40}, geo));
    put(drawdbtest::line({-70, 40}, {-60, 50}, geo));
    put(drawdbtest::line({-60, 50}, {-60, 70}, geo));
    auto makeC = [&](const tagDVT2D& t, int lm) {
        auto* c = new CZlDimc();
        commonAttrs(*c, 14);
        dimAttrs(c);
        c->m_dimAttr.m_byLeaderMode = BYTE(lm);
        c->m_dimAttr.ckSetDimA_sw1(1);
        _CZlDimc& r = c->m_dimc;
        r.termLength = 3;
        r.dimDistance = 1;
        r.overshoot = 2;
        r.pts[0] = {-70, 40};
        r.pts[1] = {-60, 50};
        r.pts[2] = {-65, 45};
        r.pts[3] = t;
        r.pts[4] = t;
        r.extBase = r.pts[2];
        return c;
    };
    CZlDimc* c1 = makeC({-47, 50}, 0);
    tagDVT2D beyond{-52, 62};
    c1->ckMoveDimLine(root(), &beyond, 0);
    put(c1);
    CZlDimc* c2 = makeC({-85, 20}, 2);
    c2->m_dimc.leaderDir = {-1, 0};
    c2->ckChxEntPnt(root(), nullptr, 1, nullptr);
    put(c2);
    // A large arc about (60, -200) of radius 220 with a jogged radius dimension.
    put(drawdbtest::arc({60, -200}, 220, {60 + 220 * 0.2, -200 + 220 * 0.9798}, {60 - 220 * 0.2, -200 + 220 * 0.9798},
                        geo));
    auto* b = new CZlDimb();
    commonAttrs(*b, 12);
    dimAttrs(b);
    b->m_dimb.termLength = 3;
    b->m_dimb.pts[0] = {60, -200};
    b->m_dimb.pts[1] = {60, 20};
    b->m_dimb.pts[2] = {60, -10};
    b->m_dimb.pts[3] = {50, -20};
    b->m_dimb.pts[4] = {50, -60};
    b->ckChxEntPnt(root(), nullptr, 1, nullptr);
    put(b);
    // A circle with a radius dimension; its text is then placed on a leader to the right.
    put(drawdbtest::circle({-40, -50}, 15, geo));
    CZlDimr* r = makeDimr(root(), {-40, -50}, {-29.393, -39.393}, {-45, -52});
    dimAttrs(r);
    r->ckChxEntPnt(root(), nullptr, 1, nullptr);
    const int ri = add(r);
    tagDVT2D at{-10, -25};
    ASSERT_EQ(root()->ckCmdChxDimTextPosAt(ri, 3, 1, at, 1, 0), 1);
    ents.push_back(root()->ckGetEntAt(ri));

    std::vector<CKDReg2D> regions;
    for (CZlEnt* e : ents) {
        CKDReg2D reg{0, 0, 0, 0};
        e->ckCalReg2D(&reg, root());
        regions.push_back(reg);
    }
    for (CZlEnt* e : {static_cast<CZlEnt*>(c1), static_cast<CZlEnt*>(c2), static_cast<CZlEnt*>(b),
                      root()->ckGetEntAt(ri)})
        ASSERT_NE(static_cast<CZlDim*>(e)->m_pDrawFig, nullptr) << e->ckType();
    EXPECT_EQ(figPieces(c1->m_pDrawFig.get()).size(), 3u) << "leader, mark and extension line";
    EXPECT_EQ(c2->m_dimAttr.m_byLeaderMode, 3);

    const QImage image = renderRoot("chamfer_large_arc_dimensions.png");
    const auto [painted, outside] = paintedOutside(image, regions, 3);
    EXPECT_GT(painted, 500);
    EXPECT_EQ(outside, 0);
}

} // namespace dimcb_draw_tests
