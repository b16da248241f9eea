// Picking parameter points: the answers of figures to rectangles, polygons and fillet picks,
// the group picks with their merge, display and type rules, fillets and older drawings.

#include "tests/db/param_support.h"

#include "db/core/circ.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/paint.h"
#include "db/core/pic_info.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/geom/mvar.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "db/special/symb.h"
#include "tests/support/test_env.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <tuple>

using namespace paramtest;

namespace {

std::vector<int> codesOf(const CZlPppTbl& t, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(t.ckGetItemI(i)->m_wPntCode);
    return out;
}

// The codes the entity answers to the rectangle a, b.
std::vector<int> pickRect(CZlEnt& e, const tagDVT2D& a, const tagDVT2D& b, int kind = 0) {
    tagDVT2D r[2] = {a, b};
    CZlPppTbl t;
    const int n = e.ckSelParamPnts(USHORT(kind), 2, r, 0, t);
    EXPECT_EQ(n, t.ckGetCn());
    return codesOf(t, n);
}

using Codes = std::vector<int>;

TEST(ParamPickFigure, CircleNeedsItsFourQuadrantPointsInside) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        CZlCirc c({5 * s, 5 * s}, 2 * s);
        struct Case {
            double x0, y0, x1, y1;
            int kind;
            Codes codes;
        } cases[] = {
            {0, 0, 10, 10, 0, {607}},
            {0, 0, 10, 10, 4, {509, 607}},
            {3, 3, 7, 7, 4, {509, 607}},      // the quadrant points on the border count as inside
            {3.001, 3, 7, 7, 0, {}},          // the left point just outside
            {4, 4, 6, 6, 0, {}},              // centre only
            {0, 0, 10, 6.5, 0, {}},           // three of four
            {0, 0, 10, 10, 5, {}},            // nothing in fillet mode
            {0, 0, 10, 10, 8, {607}},         // an angle kind is not a radius kind
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << k.x0 << " " << k.y1 << " kind " << k.kind);
            EXPECT_EQ(pickRect(c, {k.x0 * s, k.y0 * s}, {k.x1 * s, k.y1 * s}, k.kind), k.codes);
        }
    }
}

// Random rectangles at several scales, with corners often on a circle point: a circle is taken
// exactly when its four circle points lie in the closed rectangle; a line's ends each by
// themselves.
TEST(ParamPickFigure, RandomRectanglesAgreeWithThePointTests) {
    std::mt19937_64 rng(161);
    int circles = 0, lines = 0;
    for (const double s : {1e-3, 1.0, 1e3, 1e7}) {
        std::uniform_real_distribution<double> u(-10 * s, 10 * s);
        std::uniform_real_distribution<double> rr(1e-3 * s, 5 * s);
        for (int k = 0; k < 400; ++k) {
            const tagDVT2D c{u(rng), u(rng)};
            const double r = rr(rng);
            CZlCirc circ(c, r);
            const tagDVT2D q[4] = {{c.x + r, c.y}, {c.x, c.y + r}, {c.x - r, c.y}, {c.x, c.y - r}};
            tagDVT2D a{u(rng), u(rng)}, b{u(rng), u(rng)};
            if (k % 3 == 0) a = q[k % 4]; // a corner on a circle point
            if (k % 5 == 0) b = {c.x - (a.x - c.x), c.y - (a.y - c.y)};
            auto inside = [&](const tagDVT2D& p) {
                return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
                       p.y <= std::max(a.y, b.y);
            };
            const bool all = inside(q[0]) && inside(q[1]) && inside(q[2]) && inside(q[3]);
            circles += all;
            EXPECT_EQ(pickRect(circ, a, b, 4), all ? (Codes{509, 607}) : Codes{}) << s << " " << k;
            CZlLine l({}, q[0], q[2]);
            Codes want;
            if (inside(q[0])) want.push_back(607);
            if (inside(q[2])) want.push_back(608);
            lines += int(want.size());
            EXPECT_EQ(pickRect(l, a, b), want) << s << " " << k;
        }
    }
    EXPECT_GT(circles, 20);
    EXPECT_GT(lines, 200);
}

TEST(ParamPickFigure, LinesArcsAndParametricLengths) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        CZlLine l({}, {0, 0}, {10 * s, 0});
        EXPECT_EQ(pickRect(l, {-s, -s}, {s, s}), Codes{607}); // only the start inside
        EXPECT_EQ(pickRect(l, {9 * s, -s}, {11 * s, s}), Codes{608});
        EXPECT_EQ(pickRect(l, {-s, -s}, {11 * s, s}), (Codes{607, 608}));
        EXPECT_EQ(pickRect(l, {2 * s, -s}, {8 * s, s}), Codes{});

        Own<CZlArc> a(makeArc({0, 0}, 5 * s, 0, std::numbers::pi / 2)); // start (5, 0), end (0, 5)
        EXPECT_EQ(pickRect(*a, {-s, -s}, {6 * s, 6 * s}, 4), (Codes{509, 607, 608, 609}));
        EXPECT_EQ(pickRect(*a, {-s, -s}, {6 * s, 6 * s}, 0), (Codes{607, 608, 609}));
        // Start only: the arc is not taken; angle kinds take each point inside.
        EXPECT_EQ(pickRect(*a, {4 * s, -s}, {6 * s, s}, 0), Codes{});
        EXPECT_EQ(pickRect(*a, {-s, -s}, {6 * s, s}, 8), (Codes{607, 608}));
        EXPECT_EQ(pickRect(*a, {-s, 4 * s}, {s, 6 * s}, 14), Codes{609});

        // A length parameter of kind 1 picked at its point 0 adds 612 after 603.
        Own<CZlParaml> p(makeLength({0, 0}, {10 * s, 0}, 3 * s, "L", 1, 1));
        const tagDVT2D p0 = p->m_vt[0];
        EXPECT_EQ(pickRect(*p, {p0.x - 0.1 * s, p0.y - 0.1 * s}, {p0.x + 0.1 * s, p0.y + 0.1 * s}),
                  (Codes{603, 612}));
        p->m_wKind = 0;
        EXPECT_EQ(pickRect(*p, {p0.x - 0.1 * s, p0.y - 0.1 * s}, {p0.x + 0.1 * s, p0.y + 0.1 * s}), Codes{603});
        // Points 3 and 4 (the measured ends) as 609 and 610.
        EXPECT_EQ(pickRect(*p, {-s, -s}, {s, s}), Codes{609});
        EXPECT_EQ(pickRect(*p, {-s, -s}, {11 * s, 0.5 * s}), (Codes{603, 609, 610}));
    }
}

TEST(ParamPickFigure, PolygonAndFilletTests) {
    // A triangle with the line's start inside and its end outside.
    tagDVT2D tri[4] = {{-1, -1}, {3, -1}, {-1, 3}, {-1, -1}};
    CZlLine l({}, {0, 0}, {4, 4});
    CZlPppTbl t;
    EXPECT_EQ(l.ckSelParamPnts(0, 4, tri, 0, t), 1);
    EXPECT_EQ(t.ckGetItemI(0)->m_wPntCode, 607);
    // Fillet polygon: tangent points (10, 0) and (0, 10), centre (0, 0).
    tagDVT2D fil[5] = {{10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}};
    Own<CZlArc> a(makeArc({0, 0}, 10, 0, std::numbers::pi / 2));
    t.ckSetCn(0, 0);
    EXPECT_EQ(a->ckSelParamPnts(5, 5, fil, 0, t), 4);
    EXPECT_EQ(codesOf(t, 4), (Codes{509, 607, 608, 609}));
    // An arc whose end is not a tangent point is not taken.
    Own<CZlArc> b(makeArc({0, 0}, 10, 0, std::numbers::pi / 3));
    t.ckSetCn(0, 0);
    EXPECT_EQ(b->ckSelParamPnts(5, 5, fil, 0, t), 0);
    // A line's ends pass in fillet mode only at a tangent point (1e-7 off still is one).
    CZlLine m({}, {10, 1e-7}, {10, -20});
    t.ckSetCn(0, 0);
    EXPECT_EQ(m.ckSelParamPnts(5, 5, fil, 0, t), 1);
    EXPECT_EQ(t.ckGetItemI(0)->m_wPntCode, 607);
    // Writing from a later index keeps what is before it.
    t.ckSetCn(0, 0);
    t.ckExInc({0, 700, 0});
    EXPECT_EQ(l.ckSelParamPnts(0, 4, tri, 1, t), 1);
    EXPECT_EQ(codesOf(t, 2), (Codes{700, 607}));
}

class ParamPick : public ParamDb {
protected:
    int add(CZlEnt* e, int layer = 1) {
        e->m_wLayer = WORD(layer);
        g()->ckInc(e, 1, 0, nullptr);
        return g()->ckGetEntCn() - 1;
    }
    CZlExPppTblAr& sel() { return g()->theExPppTblAr(); }
    // The selected array as (entity index, codes) pairs.
    std::vector<std::pair<int, Codes>> selected() {
        std::vector<std::pair<int, Codes>> out;
        for (const auto& e : sel())
            out.push_back({e->m_iEnt, codesOf(e->m_tbl, e->m_tbl.ckGetCn())});
        return out;
    }
    int rect(int remove, int toggle, const tagDVT2D& a, const tagDVT2D& b, int kind = 0, int allowParam = 0) {
        tagDVT2D r[2] = {a, b};
        CKDReg2D reg;
        reg.kPreReg();
        reg.kExpand(a);
        reg.kExpand(b);
        return g()->ckSelParamPnts(remove, kind, 2, r, 0, toggle, -1, &reg, allowParam, 0);
    }
};

TEST_F(ParamPick, RegionPickMergesTogglesAndRemoves) {
    const int a = add(new CZlLine({}, {0, 0}, {10, 0}));
    const int c = add(new CZlCirc({5, 5}, 1));
    add(new CZlLine({}, {50, 50}, {60, 50})); // far away
    EXPECT_EQ(rect(0, 0, {-1, -1}, {7, 7}), 1);
    using Sel = std::vector<std::pair<int, Codes>>;
    const Sel first{{a, {607}}, {c, {607}}};
    EXPECT_EQ(selected(), first);
    // Adding the same again changes nothing; the end joins the line's entry.
    EXPECT_EQ(rect(0, 0, {-1, -1}, {11, 7}), 1);
    EXPECT_EQ(selected(), (Sel{{a, {607, 608}}, {c, {607}}}));
    // Toggling a rectangle twice restores the array.
    CZlExPppTblAr before;
    g()->ckBackupPppTblAr(before);
    EXPECT_EQ(rect(0, 1, {9, -1}, {20, 20}), 1);
    EXPECT_EQ(selected(), (Sel{{a, {607}}, {c, {607}}}));
    EXPECT_EQ(rect(0, 1, {9, -1}, {20, 20}), 1);
    EXPECT_EQ(selected(), (Sel{{a, {607, 608}}, {c, {607}}}));
    // Remove mode takes the circle out and drops its emptied entry; the others keep order.
    EXPECT_EQ(rect(1, 0, {3, 3}, {7, 7}), 1);
    EXPECT_EQ(selected(), (Sel{{a, {607, 608}}}));
    // Nothing inside: 0, array unchanged.
    EXPECT_EQ(rect(0, 0, {100, 100}, {101, 101}), 0);
    EXPECT_EQ(sel().size(), 1u);
    g()->ckRestorePppTblAr(before);
    EXPECT_EQ(selected(), (Sel{{a, {607, 608}}, {c, {607}}}));
}

TEST_F(ParamPick, MarkupsHiddenLayersParametricsAndBlocksGiveNothing) {
    auto* markup = new CZlLine({}, {0, 0}, {1, 0});
    markup->ckSetAttr(USHORT(markup->ckGetAttr() | (1u << 13)));
    add(markup);
    add(new CZlLine({}, {0, 1}, {1, 1}), 4);
    const int shown = add(new CZlLine({}, {0, 2}, {1, 2}), 2);
    const int param = add(makeLength({0, 3}, {1, 3}, 0.5, "L", 1));
    db->ckGetCZlPicInfo()->ckSetLayerDisp(3, 0); // layer 4 hidden
    ASSERT_EQ(rect(0, 0, {-1, -1}, {2, 5}), 1);
    ASSERT_EQ(sel().size(), 1u);
    EXPECT_EQ(sel()[0]->m_iEnt, shown);
    // Parametric entities answer when allowed.
    g()->ckEmptySelParamPntsAr();
    ASSERT_EQ(rect(0, 0, {-1, -1}, {2, 5}, 0, 1), 1);
    ASSERT_EQ(sel().size(), 2u);
    EXPECT_EQ(sel()[1]->m_iEnt, param);
    // The entity form refuses hidden and parametric entities (a markup it is handed answers).
    g()->ckEmptySelParamPntsAr();
    tagDVT2D r[2] = {{-1, -1}, {2, 5}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g()->ckSelParamPnts(0, 0, 2, r, 0, 0, 0, i, 0, 0), i == shown || i == 0 ? 1 : 0) << i;
    EXPECT_EQ(g()->ckSelParamPnts(0, 0, 2, r, 0, 0, 0, 3, 1, 0), 1); // parametric, allowed
    EXPECT_EQ(g()->ckSelParamPnts(0, 0, 2, r, 0, 0, 0, 4, 0, 0), 0); // out of range
    EXPECT_EQ(g()->ckSelParamPnts(0, 0, 2, r, 0, 0, 0, -1, 0, 0), 0);
    EXPECT_EQ(sel().size(), 3u);
}

TEST_F(ParamPick, PiecesOfCompositeCurvesCarryTheirNumbers) {
    auto* paint = new CZlPaint();
    CZlSubGrp& sg = paint->theSubGrp();
    auto* l1 = new CZlSubLine();
    l1->vt[0] = {0, 0};
    l1->vt[1] = {10, 0};
    auto* l2 = new CZlSubLine();
    l2->vt[0] = {10, 0};
    l2->vt[1] = {10, 10};
    sg.ckSetEx(0, l1);
    sg.ckSetEx(1, l2);
    CZlPppTbl t;
    tagDVT2D r[2] = {{9, -1}, {11, 11}};
    ASSERT_EQ(paint->ckSelParamPnts(0, 2, r, 0, t), 3);
    const std::vector<std::pair<int, int>> want{{1, 608}, {2, 607}, {2, 608}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.ckGetItemI(i)->m_wFlag, want[size_t(i)].first);
        EXPECT_EQ(t.ckGetItemI(i)->m_wPntCode, want[size_t(i)].second);
    }
    paint->ckDel();
}

// Two lines meeting at a right angle at (0, 0) rounded by a radius-r fillet of centre (r, r):
// tangent points (r, 0) and (0, r).
TEST_F(ParamPick, FilletPickFindsBothLinesAndTheArc) {
    for (const double s : {1e-3, 1.0, 1e5}) {
        SCOPED_TRACE(s);
        SetUp();
        const double r = 2 * s;
        const int h = add(new CZlLine({}, {r, 0}, {10 * s, 0}));
        const int v = add(new CZlLine({}, {0, 10 * s}, {0, r}));
        const int zero = add(new CZlLine({}, {r, 0}, {r, 0})); // zero length on a tangent point
        const int arc = add(makeArc({r, r}, r, std::numbers::pi, 1.5 * std::numbers::pi));
        Own<CZlParamr> p(makeRadius({r, r}, r, "R", 1, 5));
        p->m_vt[1] = {r, 0};
        tagDVT2D fil[5] = {{r, 0}, {0, 0}, {0, r}, {r, r}, {r, 0}};
        CKDReg2D reg;
        reg.kPreReg();
        reg.kExpand(tagDVT2D{-s, -s});
        reg.kExpand(tagDVT2D{3 * s, 3 * s});
        ASSERT_EQ(g()->ckSelParamFilletPnts(0, 5, 5, fil, 0, 0, -1, p.get(), &reg, 0), 1);
        // The zero-length line is no fillet line; like the arc (from (0, r) to (r, 0)) it answers
        // the fillet polygon afterwards.
        std::vector<std::pair<int, Codes>> want{
            {h, {609}}, {v, {612}}, {zero, {607, 608}}, {arc, {509, 607, 608, 609}}};
        std::vector<std::pair<int, Codes>> got;
        for (const auto& e : sel())
            got.push_back({e->m_iEnt, codesOf(e->m_tbl, e->m_tbl.ckGetCn())});
        EXPECT_EQ(got, want);
        // Adding the arc's fillet answer again toggles it out; a circle answers nothing.
        EXPECT_EQ(g()->ckAddParamFilletPnts(g()->ckGetEntAt(arc), arc, 5, fil), 1);
        EXPECT_EQ(g()->ckGetExPppTblArCn(), 3);
        CZlCirc round({r, r}, r);
        EXPECT_EQ(g()->ckAddParamFilletPnts(&round, arc, 5, fil), 0);
        EXPECT_EQ(g()->ckGetExPppTblArCn(), 3);
        int first = 0, second = 0;
        tagDVT2D out[5];
        ASSERT_EQ(g()->ckGetFilletHitEnts(first, second, out), 1);
        EXPECT_EQ(first, h);
        EXPECT_EQ(second, v);
        EXPECT_EQ(out[0].x, r);
        EXPECT_EQ(out[2].y, r);
        EXPECT_EQ(out[1].x, 0);
        EXPECT_EQ(out[1].y, 0);
        EXPECT_EQ(out[4].x, out[0].x);
        // Without the second line the fillet is not recognised and nothing is merged.
        g()->ckEmptySelParamPntsAr();
        g()->ckGetEntAt(v)->ckMove(-s, 0);
        EXPECT_EQ(g()->ckSelParamFilletPnts(0, 5, 5, fil, 0, 0, -1, p.get(), &reg, 0), 0);
        EXPECT_EQ(g()->ckGetExPppTblArCn(), 0);
        EXPECT_EQ(g()->ckGetFilletHitEnts(first, second, out), 0);
        EXPECT_EQ(first, -1);
        EXPECT_EQ(second, -1);
        // Lines running through the tangent points (the feet inside them): 613 and 614.
        g()->ckGetEntAt(v)->ckMove(s, 0);
        g()->ckGetEntAt(h)->ckMove(-r, 0);
        g()->ckGetEntAt(v)->ckMove(0, -r - s);
        ASSERT_EQ(g()->ckSelParamFilletPnts(0, 5, 5, fil, 0, 0, -1, p.get(), &reg, 0), 1);
        ASSERT_GE(sel().size(), 2u);
        EXPECT_EQ(sel()[0]->m_iEnt, h);
        EXPECT_EQ(codesOf(sel()[0]->m_tbl, 1), Codes{613});
        EXPECT_EQ(sel()[1]->m_iEnt, v);
        EXPECT_EQ(codesOf(sel()[1]->m_tbl, 1), Codes{614});
        ASSERT_EQ(g()->ckGetFilletHitEnts(first, second, out), 1);
        EXPECT_EQ(out[0].x, 10 * s - r); // 613 names the end
    }
}

TEST_F(ParamPick, OlderDrawingsAssociateCirclesAndArcsOfTheRadius) {
    const int circ = add(new CZlCirc({0, 0}, 5));
    add(new CZlCirc({0, 0}, 5.001));                                  // another radius
    const int arc = add(makeArc({0, 0}, 5, 0, std::numbers::pi));     // sweeps past the radius point
    add(makeArc({0, 0}, 5, 0, std::numbers::pi / 8));                 // ends before it
    add(new CZlLine({}, {0, 0}, {1, 1}));
    auto* p = makeRadius({0, 0}, 5, "R", 1); // radius point at angle atan2(0.8, 0.6)
    const int ref = add(p);
    tagDVT2D r[2] = {{100, 100}, {101, 101}}; // the ordinary pick takes nothing
    ASSERT_EQ(g()->ckSelParamPntsOldV(0, 4, 2, r, 0, 0, ref + 1, nullptr, 1), 1);
    std::vector<std::pair<int, Codes>> got;
    for (const auto& e : sel())
        got.push_back({e->m_iEnt, codesOf(e->m_tbl, e->m_tbl.ckGetCn())});
    EXPECT_EQ(got, (std::vector<std::pair<int, Codes>>{{circ, {509, 607}}, {arc, {509, 607, 608, 609}}}));
    // The entity before the index must be a radius parameter.
    EXPECT_EQ(g()->ckSelParamPntsOldV(0, 4, 2, r, 0, 0, ref, nullptr, 1), 0);
}

// A symbol made from a loop of four lines takes the points the lines hold for the selected
// parameter, as points of its border pieces; a single point on a track run backwards turns.
TEST_F(ParamPick, SymbolOutlineCarriesThePointsOfTheSelectedParameters) {
    const tagDVT2D c[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i)
        add(new CZlLine({}, c[i], c[(i + 1) % 4]));
    const int pi = add(makeLength({0, 0}, {10, 0}, -3, "L", 1));
    const int qi = add(makeLength({0, 10}, {10, 10}, 3, "M", 2));
    const DWORD P = g()->ckGetEntAt(pi)->ckGetID(), Q = g()->ckGetEntAt(qi)->ckGetID();
    ASSERT_NE(P, Q);
    auto give = [&](int ent, std::vector<int> codes, DWORD id) {
        CZlPppTbl t;
        for (int code : codes)
            t.ckExInc({0, WORD(code), id});
        g()->ckGetEntAt(ent)->ckIncParamPnts(t);
    };
    give(0, {607, 608}, P);
    give(1, {607}, P);
    give(2, {608}, Q); // Q is not selected
    g()->ckIncSel(pi);
    auto* loop = new CZlPtrkGrp(db.get());
    loop->ckMapCZlBaseEnts(db.get(), 4, 0, nullptr);
    ASSERT_EQ(loop->ckGetCn(), 4);
    loop->ckGetAt(1).m_byAttr |= _CZlSegk::A_INVERSE;
    g()->ckSetPtrkGrpLoop(loop);
    CZlSymb s;
    ASSERT_EQ(g()->ckGetSymbOutLine(&s, 1), 1);
    EXPECT_EQ(s.m_border.theSubGrp().ckGetCn(), 4);
    EXPECT_EQ(s.m_border.m_reg.vmax.x, 10);
    ASSERT_TRUE(s.m_pPppTbl);
    std::vector<std::tuple<int, int, DWORD>> got;
    for (int i = 0; i < s.m_pPppTbl->ckGetCn(); ++i) {
        const _CZlPpp& it = *s.m_pPppTbl->ckGetItemI(i);
        got.emplace_back(it.m_wFlag, it.m_wPntCode, it.m_dwParamID);
    }
    EXPECT_EQ(got, (std::vector<std::tuple<int, int, DWORD>>{{1, 607, P}, {1, 608, P}, {2, 608, P}}));
    // Without carrying, or with nothing parametric selected, the symbol gets no points.
    CZlSymb plain;
    EXPECT_EQ(g()->ckGetSymbOutLine(&plain, 0), 1);
    EXPECT_FALSE(plain.m_pPppTbl);
    EXPECT_EQ(plain.m_border.theSubGrp().ckGetCn(), 4);
    // No loop: no outline.
    g()->ckEmptyPtrkGrpLoop();
    EXPECT_EQ(g()->ckGetSymbOutLine(&plain, 1), 0);
}

// The group marks the points picked so far, not the points members keep for parameters made
// before: picked line end and whole circle marked, the older parameter's point not.
TEST_F(ParamPick, GroupMarksThePickedPoints) {
    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
    const int older = add(new CZlLine({}, {-10, 0}, {10, 0}));
    CZlPppTbl made;
    made.ckExInc({0, 607, 77});
    g()->ckGetEntAt(older)->ckIncParamPnts(made);
    add(new CZlLine({}, {-10, -10}, {10, -10}));
    add(new CZlCirc({0, 10}, 3));
    ASSERT_EQ(rect(0, 0, {5, -15}, {15, -5}), 1);
    ASSERT_EQ(rect(0, 0, {-4, 6}, {4, 14}), 1);
    ASSERT_EQ(g()->ckGetExPppTblArCn(), 2);
    CKDC kdc;
    kdc.kInit(100, 100, 4, -4); // drawing (x, y) at pixel (100 + 4x, 100 - 4y)
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    CImageDC painter(&image);
    kdc.kOnViewDraw(nullptr, &painter, CRect(0, 0, 200, 200), CRect(0, 0, 200, 200));
    kdc.kBeginDraw();
    EXPECT_EQ(g()->ckDrawParamPnts(&kdc, kdc.m_regUpdate), 1);
    kdc.kEndDraw();
    const QString png = tvtest::artifactPath(QStringLiteral("param_pick_marks.png"));
    EXPECT_TRUE(image.save(png, "PNG"));
    auto inkNear = [&](int cx, int cy) {
        int ink = 0;
        for (int x = cx - 5; x <= cx + 5; ++x)
            for (int y = cy - 5; y <= cy + 5; ++y)
                ink += image.pixel(x, y) != qRgb(255, 255, 255);
        return ink;
    };
    EXPECT_GT(inkNear(140, 140), 0); // the picked end (10, -10)
    EXPECT_EQ(inkNear(60, 140), 0);  // its start was not picked
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{100, 60}, {112, 60}, {100, 48}, {88, 60}, {100, 72}})
        EXPECT_GT(inkNear(x, y), 0) << x << " " << y; // the circle: centre and circle points
    EXPECT_EQ(inkNear(60, 100), 0); // the older parameter's point
    EXPECT_EQ(inkNear(140, 100), 0);
    CKUi::_ckResetStatics();
}

} // namespace
