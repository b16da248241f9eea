// Entity drawing attributes: colour, pen and line type by state, layer colours, point marks and
// terminal marks.

#include "db/core/ppp_tbl.h"
#include "db/draw/draw_attr.h"
#include "db/draw/draw_db.h"
#include "db/draw/ltype.h"
#include "db/select/ent_box_index.h"
#include "db/text/dim.h"
#include "drawdb_support.h"

#include <QRandomGenerator>

#include <numbers>

namespace {

using namespace drawdbtest;
using Kind = CDrawRecord::Kind;

class DrawAttr : public DrawDb {
protected:
    // Runs the attribute operation of e (part 1 unless given) and reports the pen chosen.
    int attrOf(CZlEnt* e, int part = 1) {
        kdc._coSelectDrawPen(RGB(9, 9, 9), 0, 0);
        return e->ckDrawAttrA(&kdc, &base, part);
    }
    COLORREF pen() const { return kdc.ckGetPenColor(); }
    int ltype() const { return kdc.ckGetLType(); }
    CZlLayer& layer(int n) { return *base.ckGetCZlPicInfo()->ckGetLayer(n); }
};

template <int Type> class Typed : public CZlLine {
public:
    explicit Typed(const _CZlEntAttr& a) : CZlLine(a, {0, 0}, {1, 0}) {}
    int ckType() override { return Type; }
};

TEST_F(DrawAttr, OwnColourPenAndLineType) {
    CZlLine e(attr(3, 1, 4), {0, 0}, {1, 0});
    e.m_byPen1 = 3;
    ASSERT_EQ(attrOf(&e), 1);
    EXPECT_EQ(pen(), rgb(3));
    EXPECT_EQ(ltype(), 3);
    EXPECT_EQ(kdc.m_iPenWidth, 0); // pens are not shown
    base.ckGetCZlEnv()->kSetEnvDispPenSw(1);
    base.ckGetCZlEnv()->m_wDispPenWd[2] = 4;
    attrOf(&e);
    EXPECT_EQ(kdc.m_iPenWidth, 4);
    kdc.ckSetDCType(1); // previews never show pens
    attrOf(&e);
    EXPECT_EQ(kdc.m_iPenWidth, 0);
    kdc.ckSetDCType(0);
    Typed<2> point(attr(3));
    point.m_byPen1 = 3;
    attrOf(&point);
    EXPECT_EQ(kdc.m_iPenWidth, 0);
    // Pen-colour mode: the colour of the part's pen.
    base.ckGetCZlEnv()->kSetEnvPenOn(1);
    base.ckGetCZlEnv()->m_mcPenColors[2].setIndex(6);
    attrOf(&e);
    EXPECT_EQ(pen(), rgb(6));
    // The second part takes the second colour.
    base.ckGetCZlEnv()->kSetEnvPenOn(0);
    e.m_mcColor2.setIndex(7);
    attrOf(&e, 2);
    EXPECT_EQ(pen(), rgb(7));
}

TEST_F(DrawAttr, StatesChooseTheColour) {
    CZlLine e(attr(3), {0, 0}, {1, 0});
    // Construction line: its own colour, pen 0 and the environment's centre-line line type.
    e.m_wFlag = _CZlEntAttr::CLINE;
    e.m_byColorC = 20;
    attrOf(&e);
    EXPECT_EQ(pen(), CKUi::sm_rgbCxs[3]);
    EXPECT_EQ(ltype(), base.ckGetCZlEnv()->m_byCLine - 1);
    // Highlight and emphasis.
    e.m_wFlag = 0x0200;
    attrOf(&e);
    EXPECT_EQ(pen(), CKUi::sm_rgbExs[1]);
    e.m_wFlag = 0x0400;
    attrOf(&e);
    EXPECT_EQ(pen(), CKUi::sm_rgbExs[1]);
    // Selected: the selection colour through the dispatch; navigation: its own colour.
    e.m_wFlag = _CZlEntAttr::SELECTED;
    attrOf(&e);
    EXPECT_EQ(pen(), CKUi::sm_rgbExs[0]);
    kdc._ckSetDrawAsNavi(1);
    attrOf(&e);
    EXPECT_EQ(pen(), CKUi::sm_rgbNavEnt);
    kdc._ckSetDrawAsNavi(0);
    // Operation drawing.
    e.m_wFlag = 0;
    kdc._ckSetDrawAsOp(1);
    attrOf(&e);
    EXPECT_EQ(pen(), CKUi::sm_rgbOpe);
    kdc._ckSetDrawAsOp(0);
    // A selected entity under a transform keeps the pen the caller selected.
    e.m_wFlag = _CZlEntAttr::SELECTED;
    kdc._setTrans(1);
    EXPECT_EQ(attrOf(&e), 1);
    EXPECT_EQ(pen(), RGB(9, 9, 9));
    kdc._setTrans(0);
    // The draw-as-operation-old switch keeps it too.
    kdc.ckSetDrawAsOpOld(1);
    e.m_wFlag = 0;
    EXPECT_EQ(attrOf(&e), 1);
    EXPECT_EQ(pen(), RGB(9, 9, 9));
    kdc.ckSetDrawAsOpOld(0);
    // Selected style colour kinds.
    const COLORREF kinds[4] = {CKUi::sm_rgbExs[0], CKUi::sm_rgbExs[1], CKUi::sm_rgbNavEnt, CKUi::sm_rgbBkg};
    for (int k = 0; k < 4; ++k) {
        e.ckDrawSelAttr(&kdc, &base, 1, k);
        EXPECT_EQ(pen(), kinds[k]) << k;
    }
}

TEST_F(DrawAttr, HiddenPopinAndParametricEntities) {
    CZlLine e(attr(3, 5), {0, 0}, {1, 0});
    e.SetBlankedBit();
    EXPECT_EQ(attrOf(&e), 0);
    root()->coSetShowBlanked(1);
    EXPECT_EQ(attrOf(&e), 1);
    EXPECT_EQ(pen(), rgb(3));
    root()->coSetShowBlanked(0);

    // A pop-in line on a locked layer: the lock colour and the pop-in line type.
    CZlLine p(attr(3, 5, 2), {0, 0}, {1, 0});
    p.m_wFlag = _CZlEntAttr::POPIN;
    layer(5).setOnlyShow(1);
    ASSERT_EQ(attrOf(&p), 1);
    EXPECT_EQ(pen(), base.ckGetCZlEnv()->m_mcColOnly.Rgb(0));
    EXPECT_EQ(ltype(), 16);
    layer(5).setOnlyShow(0);
    attrOf(&p);
    EXPECT_EQ(pen(), CKUi::sm_rgbExs[2]);
    base.ckGetCZlEnv()->kSetEnvPopinDisp(0);
    EXPECT_EQ(attrOf(&p), 0);
    base.ckGetCZlEnv()->kSetEnvPopinDisp(1);

    // A parametric entity in pop-in state: the second highlight colour, its own line type; not
    // drawn while parametric entities are hidden.
    Typed<44> param(attr(3, 1, 2));
    param.m_wFlag = _CZlEntAttr::POPIN;
    attrOf(&param);
    EXPECT_EQ(pen(), CKUi::sm_rgbExs[1]);
    EXPECT_EQ(ltype(), 1);
    param.m_wFlag = 0;
    EXPECT_EQ(attrOf(&param), 1);
    base.ckGetCZlEnv()->kSetEnvParamDisp(0);
    EXPECT_EQ(attrOf(&param), 0);
}

TEST_F(DrawAttr, LayerColours) {
    CZlLine e(attr(3, 7), {0, 0}, {1, 0});
    CZlLine markup(attr(3, 7), {0, 0}, {1, 0});
    markup.SetMarkupBit();
    layer(7).setBackShow(1);
    attrOf(&e);
    EXPECT_EQ(pen(), base.ckGetCZlEnv()->m_mcColBack.Rgb(0));
    attrOf(&markup); // a markup never takes a layer colour
    EXPECT_EQ(pen(), rgb(3));
    base.ckGetCZlEnv()->m_byBackSSw = 0;
    attrOf(&e);
    EXPECT_EQ(pen(), rgb(3));
    // Colour confirmation: every entity in its layer's colour.
    base.ckGetCZlEnv()->m_byConfCSw = 1;
    layer(7).m_dwColor = 9;
    attrOf(&e);
    EXPECT_EQ(pen(), rgb(9));

    struct Case {
        BYTE status;
        int back, lock, confirm;
        int result;
        COLORREF colour;
    };
    const COLORREF back = MCOLOR(253).Rgb(0), lock = MCOLOR(254).Rgb(0), own = rgb(9);
    const Case cases[] = {{CZlLayer::ST_BACK, 1, 1, 0, 1, back},  {CZlLayer::ST_ONLY, 1, 1, 0, 1, lock},
                          {CZlLayer::ST_ONLY, 1, 0, 0, 0, 0},     {CZlLayer::ST_ONLY, 1, 0, 1, 1, own},
                          {CZlLayer::ST_BACK | 1, 1, 1, 0, 0, 0}, {0, 1, 1, 1, 1, own}};
    for (const Case& c : cases) {
        layer(7).m_byStatus = c.status;
        CZlEnv* env = base.ckGetCZlEnv();
        env->m_byBackSSw = BYTE(c.back);
        env->m_byOnlySSw = BYTE(c.lock);
        env->m_byConfCSw = BYTE(c.confirm);
        COLORREF out = 0;
        EXPECT_EQ(zldraw::coGetLayerLockRGB(&base, 6, out, 0), c.result) << int(c.status);
        if (c.result) {
            EXPECT_EQ(out, c.colour) << int(c.status);
        }
    }
    COLORREF out = 0;
    EXPECT_EQ(zldraw::coGetLayerLockRGB(&base, 255, out, 0), 0);
    EXPECT_EQ(zldraw::coGetLayerLockRGB(&base, -1, out, 0), 0);
}

TEST_F(DrawAttr, SubPartPenAndDashedLineTypes) {
    CZlLine e(attr(3, 1, 2), {0, 0}, {1, 0});
    MCOLOR c(5);
    EXPECT_EQ(zldraw::ckSetPenColorLType(&e, &kdc, &base, 2, c, 4), 1);
    EXPECT_EQ(pen(), rgb(5));
    EXPECT_EQ(ltype(), 3);
    e.m_wFlag = _CZlEntAttr::CLINE;
    zldraw::ckSetPenColorLType(&e, &kdc, &base, 2, c, 4);
    EXPECT_EQ(pen(), e.rgbColorC());
    EXPECT_EQ(ltype(), base.ckGetCZlEnv()->m_byCLine - 1);
    e.m_wFlag = _CZlEntAttr::SELECTED;
    zldraw::ckSetPenColorLType(&e, &kdc, &base, 2, c, 4);
    EXPECT_EQ(pen(), CKUi::sm_rgbExs[0]);

    _CZlEntAttr a = attr(3, 1, 1);
    EXPECT_EQ(zldraw::ckIsDashLType(a), 0);
    a.m_byLType = 2;
    EXPECT_EQ(zldraw::ckIsDashLType(a), 1);
    a.m_byLType = 200; // beyond the table
    EXPECT_EQ(zldraw::ckIsDashLType(a), 0);
    a.m_byLType = 1;
    a.m_wFlag = _CZlEntAttr::CLINE;
    EXPECT_EQ(zldraw::ckIsDashLType(a), 1);
}

TEST_F(DrawAttr, ExtensionAndParameterPoints) {
    CZlLine e(attr(3), {0, 0}, {10, 0});
    EXPECT_EQ(e.ckDrawExPnts(&kdc, 0), 1);
    EXPECT_EQ(recs().size(), 4u); // an X mark of two strokes at each end
    rec.clear();
    _CZlPpp items[3] = {{0, 600, 1}, {0, 821, 1}, {0, 607, 1}};
    e.ckDrawParamPnts(&kdc, 2, items);
    EXPECT_TRUE(recs().empty()); // codes 600 and 821 mark nothing
    e.ckDrawParamPnts(&kdc, 3, items);
    EXPECT_EQ(recs().size(), 2u);
    // The group marks the points of its selected parameter-point array inside the region in
    // the mark pen; the points a member keeps for its parameters are not marked.
    CZlLine* withParams = line({0, 0}, {10, 0}, attr(3));
    withParams->m_pPppTbl = std::make_unique<CZlPppTbl>();
    withParams->m_pPppTbl->ckExSet(0, items[2]);
    add(withParams);
    CZlLine* picked = line({0, 5}, {10, 5}, attr(3));
    add(picked);
    rec.clear();
    zldraw::ckDrawParamPnts(root(), &kdc, kdc.m_regUpdate);
    EXPECT_TRUE(recs().empty());
    CZlPppTbl pick;
    pick.ckExSet(0, _CZlPpp{0, 608, 0});
    CZlExPppTbl::s_ckInc(root()->theExPppTblAr(), root()->ckGetEntCn() - 1, pick);
    zldraw::ckDrawParamPnts(root(), &kdc, kdc.m_regUpdate);
    ASSERT_EQ(recs().size(), 2u);
    EXPECT_EQ(recs()[0].pen.color(), CKUi::sm_rgbExs[1]);
    rec.clear();
    zldraw::ckDrawParamPnts(root(), &kdc, CKDReg2D(50, 50, 60, 60));
    EXPECT_TRUE(recs().empty());
}

// The parameter points of a repaint of part of the window come from the members the spatial
// index offers: the same marks, in the same order, as the walk over every member, at scales
// from 1e-3 to 1e7 pixels per unit.
TEST_F(DrawAttr, ParameterPointsOfAPartialRepaintThroughTheIndex) {
    const long served = zlsel::EntBoxIndex::s_served;
    const _CZlPpp mark{0, 607, 1};
    QRandomGenerator rng(83);
    size_t marks = 0;
    for (const double unit : {1e-3, 1.0, 1e4, 1e7}) {
        SCOPED_TRACE(testing::Message() << "unit " << unit);
        CZlBase drawing{1};
        CZlEntGrp* g = drawing.thisEntGrpRoot();
        kdc.kInit(400, 300, 1 / unit, -1 / unit);
        const auto at = [&] { return tagDVT2D{(rng.generateDouble() * 800 - 400) * unit, (rng.generateDouble() * 600 - 300) * unit}; };
        for (int i = 0; i < 900; ++i) {
            const tagDVT2D p = at();
            CZlLine* l = line(p, {p.x + (rng.generateDouble() * 40 - 20) * unit, p.y + (rng.generateDouble() * 40 - 20) * unit},
                              attr(1 + i % 5));
            g->ckInc(l, 1, 0, nullptr);
            if (i % 7 == 0) {
                CZlPppTbl picked;
                picked.ckExSet(0, mark);
                CZlExPppTbl::s_ckInc(g->theExPppTblAr(), g->ckGetEntCn() - 1, picked);
            }
        }
        for (int k = 0; k < 12; ++k) {
            const int x = int(rng.bounded(700)), y = int(rng.bounded(500));
            const CRect update(x, y, x + 10 + int(rng.bounded(120)), y + 10 + int(rng.bounded(120)));
            view(update);
            // The index is made once the group stands still between two queries.
            zldraw::ckDrawParamPnts(g, &kdc, kdc.m_regUpdate);
            rec.clear();
            zldraw::ckDrawParamPnts(g, &kdc, kdc.m_regUpdate);
            const std::vector<CDrawRecord> fast = recs();
            marks += fast.size();
            zlsel::EntBoxIndex::s_off = true;
            view(update);
            zldraw::ckDrawParamPnts(g, &kdc, kdc.m_regUpdate);
            zlsel::EntBoxIndex::s_off = false;
            ASSERT_EQ(fast.size(), recs().size()) << "update " << update.left << " " << update.top;
            for (size_t i = 0; i < fast.size(); ++i) {
                EXPECT_EQ(fast[i].kind, recs()[i].kind);
                EXPECT_EQ(fast[i].pts, recs()[i].pts);
            }
        }
    }
    EXPECT_GT(marks, 40u);
    EXPECT_GT(zlsel::EntBoxIndex::s_served - served, 20);
}

TEST_F(DrawAttr, MemberFormsMatchTheAttributeFunctions) {
    // Attribute record and header colours.
    _CZlEntAttr a = attr(3, 7, 2);
    a.m_mcColor2.setIndex(5);
    EXPECT_EQ(a.rgbColor1(0), zldraw::rgbColor1(a, 0));
    EXPECT_EQ(a.rgbColor1(0), rgb(3));
    EXPECT_EQ(a.rgbColor2(1), zldraw::rgbColor2(a, 1));
    EXPECT_EQ(a.ckIsDashLType(), 1);
    a.m_byLType = 1;
    EXPECT_EQ(a.ckIsDashLType(), zldraw::ckIsDashLType(a));
    layer(7).setOnlyShow(1);
    COLORREF viaMember = 0;
    COLORREF viaFunction = 1;
    EXPECT_EQ(base.coGetLayerLockRGB(6, viaMember, 0), 1);
    zldraw::coGetLayerLockRGB(&base, 6, viaFunction, 0);
    EXPECT_EQ(viaMember, viaFunction);
    EXPECT_EQ(viaMember, base.ckGetCZlEnv()->m_mcColOnly.Rgb(0));
    EXPECT_EQ(base.coGetLayerConfirmRGB(6, viaMember, 0), 0);
    base.ckGetCZlEnv()->m_byConfCSw = 1;
    EXPECT_EQ(base.coGetLayerConfirmRGB(6, viaMember, 0), 1);
    layer(7).setOnlyShow(0);

    // Entity drawing helpers: the same pen and the same primitives.
    CZlLine* e = line({0, 0}, {10, 0}, attr(3));
    add(e);
    e->ckSetPenColorLType(&kdc, &base, 2, MCOLOR(5), 4);
    const COLORREF memberPen = pen();
    const int memberLType = ltype();
    zldraw::ckSetPenColorLType(e, &kdc, &base, 2, MCOLOR(5), 4);
    EXPECT_EQ(memberPen, pen());
    EXPECT_EQ(memberLType, ltype());
    auto drawn = [&](auto draw) {
        rec.clear();
        draw();
        return recs();
    };
    auto samePrims = [](const std::vector<CDrawRecord>& x, const std::vector<CDrawRecord>& y) {
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (x[i].kind != y[i].kind || x[i].pts != y[i].pts || x[i].pen.color() != y[i].pen.color() ||
                x[i].rop != y[i].rop)
                return false;
        return true;
    };
    const auto highlighted = drawn([&] { EXPECT_EQ(e->ckDrawAs(&kdc, 3), 1); });
    ASSERT_EQ(highlighted.size(), 1u);
    EXPECT_EQ(highlighted[0].pen.color(), CKUi::sm_rgbExs[1]);
    EXPECT_TRUE(samePrims(highlighted, drawn([&] { zldraw::ckDrawAs(e, &kdc, 3); })));
    EXPECT_EQ(e->m_wFlag, 0);
    EXPECT_TRUE(samePrims(drawn([&] { e->ckDrawReg(&kdc); }), drawn([&] { zldraw::ckDrawReg(e, &kdc); })));
    EXPECT_FALSE(recs().empty());
    const auto features = drawn([&] { e->_ckDrawPaFeatureVts(&kdc); });
    EXPECT_EQ(features.size(), 4u); // an X mark at each end
    EXPECT_TRUE(samePrims(features, drawn([&] { zldraw::_ckDrawPaFeatureVts(e, &kdc); })));
    CPen opPen(PS_SOLID, 0, RGB(1, 2, 3));
    const auto op = drawn([&] { EXPECT_EQ(e->ckDrawOpZlEntWithFont(&kdc, R2_XORPEN, &opPen), 1); });
    ASSERT_EQ(op.size(), 1u);
    EXPECT_EQ(op[0].rop, R2_XORPEN);
    EXPECT_TRUE(samePrims(op, drawn([&] { zldraw::ckDrawOpZlEntWithFont(e, &kdc, R2_XORPEN, &opPen); })));

    // Group marks and the dimension terminal mark.
    CZlPppTbl picked;
    picked.ckExSet(0, _CZlPpp{0, 607, 1});
    CZlExPppTbl::s_ckInc(root()->theExPppTblAr(), 0, picked);
    const auto params = drawn([&] { EXPECT_EQ(root()->ckDrawParamPnts(&kdc, kdc.m_regUpdate), 1); });
    EXPECT_EQ(params.size(), 2u);
    EXPECT_TRUE(samePrims(params, drawn([&] { zldraw::ckDrawParamPnts(root(), &kdc, kdc.m_regUpdate); })));
    const int list[1] = {0};
    const auto ex = drawn([&] { EXPECT_EQ(root()->ckDrawExPnts(&kdc, root()->ckGetEntData(), 1, list), 1); });
    EXPECT_EQ(ex.size(), 4u);
    EXPECT_TRUE(
        samePrims(ex, drawn([&] { zldraw::ckDrawExPnts(root(), &kdc, root()->ckGetEntData(), 1, list); })));
    const auto mark = drawn([&] { CZlDim::ckDrawTermMark(&kdc, 1, {0, 0}, {20, 0}, 10); });
    EXPECT_EQ(mark.size(), 2u);
    EXPECT_TRUE(samePrims(mark, drawn([&] { zldraw::ckDrawTermMark(&kdc, 1, {0, 0}, {20, 0}, 10); })));
}

TEST_F(DrawAttr, TerminalMarks) {
    auto marks = [&](int kind, tagDVT2D dir) {
        rec.clear();
        zldraw::ckDrawTermMark(&kdc, kind, {0, 0}, dir, 10);
        return recs();
    };
    // Open arrow: two strokes from the tip, 10 degrees either side of the direction point.
    const std::vector<CDrawRecord> arrow = marks(1, {20, 0});
    ASSERT_EQ(arrow.size(), 2u);
    EXPECT_EQ(arrow[0].pts[0], CPoint(400, 300));
    const double s10 = std::sin(std::numbers::pi / 18), c10 = std::cos(std::numbers::pi / 18);
    EXPECT_NEAR(arrow[0].pts[1].x, 400 + 40 * c10, 1);
    EXPECT_NEAR(std::abs(arrow[0].pts[1].y - 300), 40 * s10, 1);
    EXPECT_EQ(arrow[0].pts[1].x, arrow[1].pts[1].x);
    // Slash: the same for a direction straight up or straight down.
    const std::vector<CDrawRecord> up = marks(2, {0, 5});
    const std::vector<CDrawRecord> down = marks(2, {0, -5});
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].pts, down[0].pts);
    EXPECT_EQ(marks(3, {5, 0})[0].kind, Kind::POLYLINE);
    EXPECT_EQ(marks(4, {5, 0})[0].kind, Kind::ELLIPSE);
    EXPECT_TRUE(marks(5, {5, 0}).empty());
    EXPECT_TRUE(marks(1, {0, 0}).empty()); // coincident points
}

} // namespace
