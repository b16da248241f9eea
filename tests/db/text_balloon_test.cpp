// Balloons and markers: the outline pieces of every shape code, the leader to the outline,
// the two-row texts, the region of turned outlines, the clip area and the cutting of a line
// at the outline.

#include "tests/db/text_diml_support.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "db/text/baln2.h"
#include "db/text/marker2.h"
#include "drawdb_support.h"
#include "text_entity_support.h"

#include <random>

namespace {

using namespace drawdbtest;

template <class T> std::unique_ptr<T, CKObjZilDel> balloon(tagDVT2D tip, tagDVT2D centre, double size, double size2, int kind,
                                                          const QString& text = u"A"_qs) {
    std::unique_ptr<T, CKObjZilDel> b(new T());
    static_cast<_CZlEntAttr&>(*b) = attr(3);
    b->m_vtTip = tip;
    b->m_vtCentre = centre;
    b->m_dSize = size;
    b->m_dSize2 = size2;
    b->m_byKind = BYTE(kind);
    b->m_dTermSize = 2;
    b->m_byTermKind = 1;
    b->m_font = texttest::strokeFont(3, 3, 0, 1, 5);
    b->m_str = text;
    return b;
}

template <class T> std::unique_ptr<T, CKObjZilDel> marker(tagDVT2D at, double size, double size2, int kind,
                                                         const QString& text = u"A"_qs) {
    std::unique_ptr<T, CKObjZilDel> m(new T());
    static_cast<_CZlEntAttr&>(*m) = attr(3);
    m->m_vtPos = at;
    m->m_dSize = size;
    m->m_dSize2 = size2;
    m->m_byKind = BYTE(kind);
    m->m_font = texttest::strokeFont(3, 3, 0, 1, 5);
    m->m_str = text;
    return m;
}

using dimltest::near;

class Balloon : public DrawDb {};

TEST_F(Balloon, PiecesOfEachShapeCode) {
    struct Case {
        int kind;
        double size, size2;
        bool twoRow;
        int pieces;
    };
    const Case cases[] = {
        {0, 10, 10, false, 1}, {0, 10, 20, false, 4}, {1, 10, 20, false, 4}, {2, 10, 20, false, 4},
        {3, 10, 10, false, 6}, {3, 10, 20, false, 8}, {4, 10, 20, false, 6}, {5, 10, 20, false, 6},
        {6, 10, 20, false, 4}, {7, 10, 20, false, 3}, {8, 10, 20, false, 0}, {8, 10, 20, true, 1},
        {6, 10, 20, true, 5},  {7, 10, 10, true, 4},  {0, 10, 10, true, 2},  {255, 1, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.kind << " sizes " << c.size << ", " << c.size2
                                          << (c.twoRow ? " two rows" : ""));
        auto b = c.twoRow ? std::unique_ptr<CZlBaln, CKObjZilDel>(
                                balloon<CZlBaln2>({0, 0}, {1, 2}, c.size, c.size2, c.kind).release())
                          : balloon<CZlBaln>({0, 0}, {1, 2}, c.size, c.size2, c.kind);
        EXPECT_EQ(b->_ckGetMarkDrawSub(nullptr, 1.0), c.pieces);
        CZlSubGrp sub{USHORT(c.pieces)};
        EXPECT_EQ(b->_ckGetMarkDrawSub(&sub, 1.0), c.pieces);
        for (int i = 0; i < c.pieces; ++i) EXPECT_NE(sub.ckGetObj(i), nullptr) << i;
        // The same count for a marker of the same shape.
        auto m = c.twoRow ? std::unique_ptr<CZlMarker, CKObjZilDel>(
                                marker<CZlMarker2>({1, 2}, c.size, c.size2, c.kind).release())
                          : marker<CZlMarker>({1, 2}, c.size, c.size2, c.kind);
        EXPECT_EQ(m->_ckGetMarkDrawSub(nullptr, 1.0), c.pieces);
    }
    // Code 0 with sizes 10 and 20: half circles of radius 5 five units either side.
    auto b = balloon<CZlBaln>({0, 0}, {0, 0}, 10, 20, 0);
    CZlSubGrp sub(4);
    b->_ckGetMarkDrawSub(&sub, 1.0);
    int arcs = 0;
    for (int i = 0; i < 4; ++i) {
        if (auto* a = dynamic_cast<CZlSubArc*>(sub.ckGetObj(i))) {
            ++arcs;
            EXPECT_NEAR(a->r, 5.0, 1e-12);
            EXPECT_NEAR(std::fabs(a->vt[0].x), 5.0, 1e-12);
            EXPECT_NEAR(a->vt[0].y, 0.0, 1e-12);
        }
    }
    EXPECT_EQ(arcs, 2);
    // A closed outline: the pieces chain into one loop.
    std::vector<int32_t> counts;
    for (int kind = 0; kind <= 7; ++kind) {
        auto s = balloon<CZlBaln>({0, 0}, {0, 0}, 10, 24, kind);
        CZlSubGrp loop{USHORT(s->_ckGetMarkDrawSub(nullptr, 1.0))};
        s->_ckGetMarkDrawSub(&loop, 1.0);
        loop.snLoopCheck(1);
        EXPECT_EQ(loop.ckCheckChain(&counts), 1) << kind;
    }
}

TEST_F(Balloon, SlotAndCompatibleTests) {
    struct Case {
        int kind;
        double size, size2;
        int slot, compatible;
    };
    const Case cases[] = {
        {0, 10, 10, 0, 1}, {0, 10, 10 + 1e-6, 0, 1}, {0, 10, 10.5, 1, 0}, {1, 10, 10, 1, 0},
        {2, 10, 20, 1, 0}, {3, 10, 10, 1, 0},        {5, 10, 20, 1, 0},   {6, 10, 10, 0, 0},
        {7, 10, 20, 0, 0}, {8, 10, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << c.size << " " << c.size2);
        auto b = balloon<CZlBaln>({0, 0}, {0, 0}, c.size, c.size2, c.kind);
        EXPECT_EQ(b->ckIsSlotType(), c.slot);
        EXPECT_EQ(b->ckIsCompatible(), c.compatible);
        auto m = marker<CZlMarker>({0, 0}, c.size, c.size2, c.kind);
        EXPECT_EQ(m->ckIsSlotType(), c.slot);
        EXPECT_EQ(m->ckIsCompatible(), c.compatible);
    }
}

TEST_F(Balloon, LeaderEndsAtTheOutline) {
    struct Case {
        const char* what;
        tagDVT2D tip;
        int kind;
        bool leader;
        tagDVT2D end;
    };
    const Case cases[] = {
        {"circle, tip to the left", {-30, 0}, 0, true, {-5, 0}},
        {"rectangle, tip below", {0, -30}, 6, true, {0, -5}},
        {"tip inside the circle", {1, 1}, 0, false, {0, 0}},
        {"tip on the centre", {0, 0}, 6, false, {0, 0}},
        {"no outline", {-30, 0}, 9, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = balloon<CZlBaln>(c.tip, {0, 0}, 10, c.kind == 6 ? 20 : 10, c.kind);
        b->ckCalReg2D(nullptr, root());
        rec.clear();
        b->ckDrawFig(&kdc);
        EXPECT_TRUE(near(b->m_vtLeadEnd, c.end, 1e-9));
        // The leader (from the tip's device point) with its arrow, or nothing from the tip.
        CPoint tipDev;
        kdc.kMMtoIDC(c.tip, tipDev);
        int fromTip = 0;
        for (const CDrawRecord& r : recs())
            if (r.kind == CDrawRecord::LINE && r.pts[0] == tipDev) ++fromTip;
        EXPECT_EQ(fromTip, c.leader ? 3 : 0);
    }
}

TEST_F(Balloon, TwoRowsSplitAtTheFirstBreak) {
    const QChar br(0xE084);
    struct Case {
        const char* what;
        QString text;
        bool above, below;
    };
    const Case cases[] = {
        {"no break: all above", u"AB"_qs, true, false},
        {"two rows", u"AB"_qs + br + u"C"_qs, true, true},
        {"empty upper row", br + u"C"_qs, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = balloon<CZlBaln2>({-40, 0}, {0, 0}, 20, 20, 0, c.text);
        b->m_font.m_iFont = 2; // a Qt font: each row is one recorded text
        b->ckCalReg2D(nullptr, root());
        rec.clear();
        b->ckDrawStr(&kdc);
        bool above = false, below = false;
        for (const CDrawRecord& r : recs()) {
            if (r.kind != CDrawRecord::TEXT) continue;
            above = above || r.pts[0].y < 300;
            below = below || r.pts[0].y > 300;
        }
        EXPECT_EQ(above, c.above);
        EXPECT_EQ(below, c.below);
        // The marker draws the same rows.
        auto m = marker<CZlMarker2>({0, 0}, 20, 20, 6, c.text);
        m->m_font.m_iFont = 2;
        m->ckCalReg2D(nullptr, root());
        const size_t n = recs().size();
        rec.clear();
        m->ckDrawStr(&kdc);
        EXPECT_EQ(recs().size(), n);
    }
}

TEST_F(Balloon, CuttingALineAtTheOutline) {
    for (const double scale : {1e-3, 1.0, 1e4}) {
        SCOPED_TRACE(scale);
        auto b = balloon<CZlBaln>({0, 0}, {0, 0}, 10, 10, 0);
        tagDVT2D out[4];
        tagDVT2D s{-20 * scale, 0}, d{40 * scale, 0};
        EXPECT_EQ(b->ckGetShapeCrossVt(scale, &s, &d, out), 3);
        EXPECT_TRUE(near(out[0], s));
        EXPECT_TRUE(near(out[1], {-5 * scale, 0}, 1e-9 * scale));
        EXPECT_TRUE(near(out[2], {20 * scale, 0}));
        EXPECT_TRUE(near(out[3], {5 * scale, 0}, 1e-9 * scale));
        tagDVT2D in{1 * scale, 0}, d2{30 * scale, 0};
        EXPECT_EQ(b->ckGetShapeCrossVt(scale, &in, &d2, out), 2);
        EXPECT_TRUE(near(out[3], {5 * scale, 0}, 1e-9 * scale));
        tagDVT2D d3{2 * scale, 1 * scale};
        EXPECT_EQ(b->ckGetShapeCrossVt(scale, &in, &d3, out), 0); // both ends inside
        tagDVT2D far{-20 * scale, 30 * scale};
        EXPECT_EQ(b->ckGetShapeCrossVt(scale, &far, &d, out), 0); // passes by
        // The rectangle turned by 90 degrees: a vertical line meets its short sides.
        auto r = balloon<CZlBaln>({0, 0}, {0, 0}, 10, 30, 6);
        r->m_font.m_vtDir = {0, 1};
        tagDVT2D vs{0, -40 * scale}, vd{0, 80 * scale};
        EXPECT_EQ(r->ckGetShapeCrossVt(scale, &vs, &vd, out), 3);
        EXPECT_NEAR(out[1].y, -15 * scale, 1e-9 * scale);
        EXPECT_NEAR(out[3].y, 15 * scale, 1e-9 * scale);
    }
}

TEST_F(Balloon, ClipArea) {
    auto c = balloon<CZlBaln>({-30, 0}, {2, 3}, 10, 10, 0);
    tagDVT2D pts[64];
    EXPECT_EQ(c->ckGetShapeClipArea(&kdc, nullptr, 0), 2);
    EXPECT_EQ(c->ckGetShapeClipArea(&kdc, pts, 0), 2);
    EXPECT_TRUE(near(pts[0], {2, 3}));
    EXPECT_TRUE(near(pts[1], {5, 5}));
    // A rectangle: its four corners in world units (the divider of two rows left out).
    auto r = balloon<CZlBaln2>({-30, 0}, {2, 3}, 10, 20, 6);
    const int n = r->ckGetShapeClipArea(&kdc, nullptr, 0);
    ASSERT_GE(n, 4);
    ASSERT_LT(n, 64);
    EXPECT_EQ(r->ckGetShapeClipArea(&kdc, pts, 0), n);
    for (int i = 0; i < n; ++i) {
        const bool onEdge = std::fabs(std::fabs(pts[i].x - 2) - 10) < 1e-9 || std::fabs(std::fabs(pts[i].y - 3) - 5) < 1e-9;
        EXPECT_TRUE(onEdge) << pts[i].x << ", " << pts[i].y;
    }
    // A slot with round ends: more points, all within the outline's extent.
    auto s = marker<CZlMarker>({0, 0}, 10, 30, 0);
    const int k = s->ckGetShapeClipArea(&kdc, nullptr, 0);
    EXPECT_GT(k, 4);
    std::vector<tagDVT2D> sp{size_t(k), tagDVT2D{}};
    s->ckGetShapeClipArea(&kdc, sp.data(), 0);
    for (const tagDVT2D& p : sp) EXPECT_TRUE(std::fabs(p.x) <= 15.3 && std::fabs(p.y) <= 5.3) << p.x << ", " << p.y;
}

// The outline as drawn lies in the region for every shape, turn and scale; a balloon used to
// take the outline's extent unturned.
TEST_F(Balloon, RegionHoldsTheTurnedOutline) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> ang(-M_PI, M_PI);
    for (const double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int kind = 0; kind <= 7; ++kind) {
            for (int i = 0; i < 6; ++i) {
                const double a = i == 0 ? M_PI / 2 : ang(rng);
                SCOPED_TRACE(::testing::Message() << "scale " << scale << " code " << kind << " angle " << a);
                const tagDVT2D c{3 * scale, -scale};
                auto b = balloon<CZlBaln>({c.x, c.y + 1e-6 * scale}, c, 10 * scale, 34 * scale, kind, QString());
                b->m_font.m_vtDir = {std::cos(a), std::sin(a)};
                auto m = marker<CZlMarker>(c, 10 * scale, 34 * scale, kind, QString());
                m->m_font.m_vtDir = b->m_font.m_vtDir;
                for (CZlTxPtrEnt* e : {static_cast<CZlTxPtrEnt*>(b.get()), static_cast<CZlTxPtrEnt*>(m.get())}) {
                    e->ckCalReg2D(nullptr, root());
                    CKDReg2D reg;
                    e->ckGetReg2D(&reg);
                    const int n = e == b.get() ? b->_ckGetMarkDrawSub(nullptr, 1.0) : m->_ckGetMarkDrawSub(nullptr, 1.0);
                    CZlSubGrp sub{USHORT(n)};
                    if (e == b.get()) b->_ckGetMarkDrawSub(&sub, 1.0);
                    else m->_ckGetMarkDrawSub(&sub, 1.0);
                    CKDReg2D out;
                    out.kPreReg();
                    sub.ckCalReg2D(&out);
                    EXPECT_TRUE(reg.kIsInSide(&out, 1e-9 * scale))
                        << (e == b.get() ? "balloon" : "marker") << " region " << reg.vmin.x << "," << reg.vmin.y
                        << " - " << reg.vmax.x << "," << reg.vmax.y << " outline " << out.vmin.x << ","
                        << out.vmin.y << " - " << out.vmax.x << "," << out.vmax.y;
                }
            }
        }
    }
}

TEST_F(Balloon, MarkerPointAndDrawing) {
    auto m = marker<CZlMarker>({0, 0}, 10, 10, 6);
    m->ckCalReg2D(nullptr, root());
    tagDVT2D to{4, 5};
    EXPECT_EQ(m->ckChxKnotVt(5, &to, root()), 1); // the index does not matter
    EXPECT_TRUE(near(m->m_vtPos, to));
    EXPECT_EQ(m->ckChxKnotVt(0, &to, root()), 0);
    CKVt2DMNAr grips;
    EXPECT_EQ(m->czGetCtrlVt(grips), 1);
    EXPECT_TRUE(near({grips[0].x, grips[0].y}, to));
    // A hidden figure: the region is still laid out and the text drawn.
    base.theFilterDisp().m_iColorOn = 0;
    m->m_mcColor1.setIndex(5);
    m->m_mcColor2.setIndex(3);
    _CZlFilterECPLLG& f = base.theFilterDisp();
    std::fill(std::begin(f.m_byColor), std::end(f.m_byColor), BYTE(1));
    std::fill(std::begin(f.m_byPen), std::end(f.m_byPen), BYTE(1));
    f.m_byColor[4] = 0; // colour 5 hidden
    f.m_iColorOn = 1;
    m->m_vtPos = {30, 30};
    m->m_font.m_iFont = 2;
    m->coInvalidate();
    rec.clear();
    m->ckDraw(&kdc);
    CKDReg2D r;
    m->ckGetReg2D(&r);
    EXPECT_TRUE(r.kIsInSide(tagDVT2D{30, 30}, 0.0));
    ASSERT_EQ(recs().size(), 1u); // the text alone, no outline
    EXPECT_EQ(recs()[0].kind, CDrawRecord::TEXT);
    f.m_iColorOn = 0;
}

} // namespace
