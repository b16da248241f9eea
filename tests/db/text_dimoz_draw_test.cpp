// Drawing of ordinate and coordinate dimensions: a part outline with a row of ordinates from
// its corner (one of them the origin, one with a shift line) and coordinate labels with an
// origin mark, rendered through the drawing of the database (kept as an artefact).

#include "tests/db/drawdb_support.h"
#include "tests/db/text_dimrad_support.h"

#include "db/text/dimo.h"
#include "db/text/dimz.h"

#include <gtest/gtest.h>

#include <vector>

namespace dimoz_draw_tests {

using namespace dimradtest;
using drawdbtest::DrawDb;

class DimOzDraw : public DrawDb {
protected:
    void SetUp() override {
        DrawDb::SetUp();
        base.ckGetCZlEnv()->kSetEnvDimMode_sstd(0);
        base.ckGetCZlEnv()->kSetEnvDimMode_ordd(2);
        base.ckGetCZlEnv()->m_dDimTxtOff = 1.0;
        base.ckSetWorkDB(1);
    }
};

// Ordinates of the holes of a plate from its lower left corner, the text shifted to line up
// the decimal points (mould digits 3), one with a shift line; coordinate labels of two points
// in format 4 and the origin's axis mark. Every painted pixel lies in some region.
TEST_F(DimOzDraw, SheetWithOrdinateAndCoordinateDimensions) {
    const _CZlEntAttr geo = drawdbtest::attr(3);
    std::vector<CZlEnt*> ents;
    auto put = [&](CZlEnt* e) {
        add(e);
        ents.push_back(e);
    };
    auto dimAttrs = [&](CZlDim* d) {
        static_cast<_CZlEntAttr&>(*d) = drawdbtest::attr(1);
        d->m_strAttr.m_font.m_iFont = 2;
    };
    // The plate from (-80, -40) to (40, 20) with three holes.
    const tagDVT2D o{-80, -40};
    put(drawdbtest::line(o, {40, -40}, geo));
    put(drawdbtest::line({40, -40}, {40, 20}, geo));
    put(drawdbtest::line({40, 20}, {-80, 20}, geo));
    put(drawdbtest::line({-80, 20}, o, geo));
    const double holes[] = {-62.5, -30.25, 12.0};
    for (double x : holes) put(drawdbtest::circle({x, -10}, 4, geo));
    auto ordinate = [&](double x, double shiftL, double shiftH) {
        auto* d = new CZlDimo();
        commonAttrs(*d, 7);
        dimAttrs(d);
        d->m_dimAttr.ckSetDimA_UnitDisp(0);
        d->m_dimAttr.m_byDecimals = 2;
        d->m_dimAttr.m_byTermStart = 3; // mould digits
        d->m_dimAttr.m_byTermEnd = 1;
        d->m_strAttr.m_font.m_vtDir = {0, 1};
        _CZlDimo& r = d->m_dimo;
        r.dimDistance = 2;
        r.overshoot = 2;
        r.termLength = 3;
        r.shiftLength = shiftL;
        r.shiftHeight = shiftH;
        r.pts[0] = o;
        r.pts[1] = {x, x == o.x ? o.y : -10};
        r.pts[2] = {o.x, 30};
        r.pts[3] = {x, 30};
        r.pts[7] = {x, 60};
        d->ckChxEntPnt(root(), nullptr, 1, nullptr);
        return d;
    };
    std::vector<CZlDimo*> ords;
    for (double x : {o.x, holes[0], holes[1], holes[2]}) ords.push_back(ordinate(x, x == holes[1] ? 6 : 0, x == holes[1] ? 5 : 0));
    for (CZlDimo* d : ords) put(d);
    EXPECT_EQ(ords[0]->ckIsOrigin(), 1);

    auto coordinate = [&](int kind, const tagDVT2D& p1, const tagDVT2D& p2) {
        auto* d = new CZlDimz();
        commonAttrs(*d, kind);
        dimAttrs(d);
        d->m_dimAttr.ckSetDimA_UnitDisp(0);
        d->m_dimAttr.m_byDecimals = 1;
        d->m_dimAttr.ckSetDimA_sw1(1);
        d->m_dimAttr.ckSetDimA_sw2(1);
        d->m_dimAttr.m_byLeaderTerm = 4; // format
        d->m_dimAttr.m_byTermEnd = 1;    // circle mark
        d->m_dimAttr.m_byTermStart = 0;
        d->m_termLength = 3;
        d->m_overshoot = 2;
        d->m_markHeight = kind == 24 ? 6 : 2;
        d->m_pts[0] = o;
        d->m_pts[1] = p1;
        d->m_pts[2] = d->m_pts[3] = p2;
        if (kind == 24) {
            d->m_strAttr.m_str = QStringLiteral("X");
            d->m_yText = QStringLiteral("Y");
        }
        d->ckChxEntPnt(root(), nullptr, 1, nullptr);
        return d;
    };
    put(coordinate(24, o, o));
    put(coordinate(25, {40, 20}, {55, 35}));
    put(coordinate(25, {-30.25, -10}, {-10, -30}));

    std::vector<CKDReg2D> regions;
    for (CZlEnt* e : ents) {
        CKDReg2D reg{0, 0, 0, 0};
        e->ckCalReg2D(&reg, root());
        regions.push_back(reg);
    }
    for (CZlDimo* d : ords) ASSERT_NE(d->m_pDrawFig, nullptr);
    EXPECT_EQ(static_cast<CZlDimz*>(ents[ents.size() - 2])->ckCalDimzValueStr(root(), 0),
              QStringLiteral("(120.0, 60.0)"));

    const QImage image = renderRoot("ordinate_coordinate_dimensions.png");
    const auto [painted, outside] = paintedOutside(image, regions, 3);
    EXPECT_GT(painted, 500);
    EXPECT_EQ(outside, 0);
}

} // namespace dimoz_draw_tests
