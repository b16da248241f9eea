// Division of curves: at a point, into equal parts and by a cutting curve.

#include "tests/db/construct_support.h"

#include "db/core/point.h"
#include "db/geom/divide.h"

#include <gtest/gtest.h>

#include <vector>

using namespace constest;

namespace {

// Owns the pieces of a list.
struct PieceList {
    std::vector<CZlEnt*> v;
    ~PieceList() {
        for (CZlEnt* e : v)
            if (e) e->ckDel();
    }
    template <class T> T* at(size_t i) const { return dynamic_cast<T*>(v.at(i)); }
};

// Counter-clockwise start and end of an arc piece.
void ccw(const CZlArc* a, tagDVT2D& s, tagDVT2D& e) {
    s = a->dir == 1 ? a->vt[1] : a->vt[2];
    e = a->dir == 1 ? a->vt[2] : a->vt[1];
}

} // namespace

TEST(ConstructDivide, AtAPoint) {
    // A circle: two half circles meeting at the point's projection and its opposite.
    auto c = circ(P(1, 1), 2);
    PieceList pl;
    const tagDVT2D p = P(1, 5);
    ASSERT_EQ(_KCalcDivPnt(c.get(), &p, pl.v), 2);
    ASSERT_EQ(pl.v.size(), 2u);
    tagDVT2D s, e;
    ccw(pl.at<CZlArc>(0), s, e);
    EXPECT_TRUE(near(s, P(1, 3), 1e-12));
    EXPECT_TRUE(near(e, P(1, -1), 1e-12));
    EXPECT_EQ(pl.at<CZlArc>(0)->dir, 1);
    ccw(pl.at<CZlArc>(1), s, e);
    EXPECT_TRUE(near(s, P(1, -1), 1e-12));
    EXPECT_TRUE(near(e, P(1, 3), 1e-12));

    // An arc picked on the far side of its circle: the opposite point splits it, directions kept.
    auto up = arc(P(0, 0), 5, 0, kPi / 2, 1);
    PieceList pa;
    const tagDVT2D far = P(-3, -3);
    ASSERT_EQ(_KCalcDivPnt(up.get(), &far, pa.v), 2);
    const double h = 5 / std::sqrt(2.0);
    EXPECT_TRUE(near(pa.at<CZlArc>(0)->vt[1], P(5, 0), 1e-12));
    EXPECT_TRUE(near(pa.at<CZlArc>(0)->vt[2], P(h, h), 1e-12));
    EXPECT_TRUE(near(pa.at<CZlArc>(1)->vt[2], P(0, 5), 1e-12));

    // Refusals: line ends, off the line, the centre, an arc end, both points off the span.
    auto l = line(P(0, 0), P(10, 0));
    const tagDVT2D bad[] = {P(0, 0), P(10, 0), P(11, 1), P(-1, 1)};
    for (const tagDVT2D& b : bad) EXPECT_EQ(_KCalcDivPnt(l.get(), &b, pl.v), 0);
    const tagDVT2D ctr = P(0, 0), end = P(5, 0), side = P(5, -5);
    EXPECT_EQ(_KCalcDivPnt(up.get(), &ctr, pl.v), 0);
    EXPECT_EQ(_KCalcDivPnt(up.get(), &end, pl.v), 0);
    EXPECT_EQ(_KCalcDivPnt(up.get(), &side, pl.v), 0);
    EXPECT_EQ(pl.v.size(), 2u); // failures leave the list as it was
    // A line splits at the foot.
    PieceList pline;
    const tagDVT2D mid = P(4, 3);
    ASSERT_EQ(_KCalcDivPnt(l.get(), &mid, pline.v), 2);
    EXPECT_TRUE(near(pline.at<CZlLine>(0)->vt[1], P(4, 0), 0));
    // An ellipse: the point moved radially, pieces meet at it and its reflection.
    const Ell el{P(0, 0), 6, 2, 0.3};
    auto o = el.oval();
    PieceList po;
    const tagDVT2D op = P(1, 4);
    ASSERT_EQ(_KCalcDivPnt(o.get(), &op, po.v), 2);
    auto* e0 = po.at<CZlEarc>(0);
    ASSERT_NE(e0, nullptr);
    EXPECT_LT(el.residual(e0->vt[1]), 1e-12);
    EXPECT_TRUE(near(e0->vt[2], P(-e0->vt[1].x, -e0->vt[1].y), 1e-12));
}

TEST(ConstructDivide, EqualPartsAtSeveralScales) {
    for (double sc : {1e-3, 1.0, 1e7}) {
        auto l = line(P(0, 0), P(10 * sc, 4 * sc));
        PieceList pl;
        ASSERT_EQ(_KCalcDivEquPart(l.get(), 3, nullptr, pl.v), 3);
        EXPECT_TRUE(near(pl.at<CZlLine>(0)->vt[1], P(10 * sc / 3, 4 * sc / 3), 1e-12 * sc));
        EXPECT_TRUE(near(pl.at<CZlLine>(2)->vt[1], P(10 * sc, 4 * sc), 1e-12 * sc));
        EXPECT_TRUE(near(pl.at<CZlLine>(1)->vt[0], pl.at<CZlLine>(0)->vt[1], 0));
        EXPECT_EQ(_KCalcDivEquPart(l.get(), 1, nullptr, pl.v), 0);
        // A circle from the given point: four quarter arcs of direction 0.
        auto c = circ(P(sc, sc), 2 * sc);
        const tagDVT2D start = P(sc, 3 * sc);
        PieceList pc;
        ASSERT_EQ(_KCalcDivEquPart(c.get(), 4, &start, pc.v), 4);
        for (int i = 0; i < 4; ++i) {
            auto* a = pc.at<CZlArc>(i);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->dir, 0);
            EXPECT_NEAR(dist(a->vt[0], P(sc, sc)), 0, 0);
        }
        tagDVT2D s, e;
        ccw(pc.at<CZlArc>(0), s, e);
        EXPECT_TRUE(near(s, start, 1e-12 * sc));
        EXPECT_TRUE(near(e, P(-sc, sc), 1e-12 * sc));
        // An arc: equal angles between its counter-clockwise ends, its direction kept.
        auto a = arc(P(0, 0), sc, 2.0, 0.5, 0); // clockwise: its counter-clockwise span is 0.5 .. 2
        PieceList pa;
        ASSERT_EQ(_KCalcDivEquPart(a.get(), 3, nullptr, pa.v), 3);
        ccw(pa.at<CZlArc>(1), s, e);
        EXPECT_NEAR(std::atan2(s.y, s.x), 0.5 + 0.5, 1e-12);
        EXPECT_NEAR(std::atan2(e.y, e.x), 0.5 + 1.0, 1e-12);
        EXPECT_EQ(pa.at<CZlArc>(1)->dir, 0);
    }
    auto o = Ell{P(0, 0), 3, 1, 0}.oval();
    PieceList none;
    EXPECT_EQ(_KCalcDivEquPart(o.get(), 3, nullptr, none.v), 0);
}

TEST(ConstructDivide, ByAFigure) {
    // A line crossing a circle once still cuts it at both points of its carrier.
    {
        auto c = circ(P(0, 0), 5);
        auto l = line(P(0, 3), P(10, 3));
        PieceList pl;
        ASSERT_EQ(_kCalcDivFig(c.get(), l.get(), pl.v), 2);
        tagDVT2D s, e;
        ccw(pl.at<CZlArc>(0), s, e);
        EXPECT_TRUE(near(s, P(4, 3), 1e-9));
        EXPECT_TRUE(near(e, P(-4, 3), 1e-9));
        auto miss = line(P(6, 3), P(10, 3)); // the carrier crosses, the segment does not
        PieceList pm;
        EXPECT_EQ(_kCalcDivFig(c.get(), miss.get(), pm.v), 0);
    }
    // A circle cut by an elliptic arc that crosses it once: that point and the crossing
    // nearest to the arc's ends on its extension.
    {
        auto c = circ(P(0, 0), 5);
        const Ell el{P(6, 0), 4, 2, 0};
        auto ea = earc(el, 0.5 * kPi, 1.2 * kPi, 1); // over the top and down the left, crossing the circle once
        PieceList pl;
        const int n = _kCalcDivFig(c.get(), ea.get(), pl.v);
        ASSERT_EQ(n, 2);
        // Ellipse and circle cross at x where the curves meet; both cuts lie on both curves.
        for (CZlEnt* e : pl.v) {
            auto* a = dynamic_cast<CZlArc*>(e);
            ASSERT_NE(a, nullptr);
            EXPECT_NEAR(dist(a->vt[1], P(0, 0)), 5, 1e-9);
            EXPECT_LT(el.residual(a->vt[1]), 1e-7);
        }
    }
    // A line cut at a crossing on its start: one piece fewer than crossings plus one.
    {
        auto l = line(P(-5, 0), P(10, 0));
        auto c = circ(P(0, 0), 5);
        PieceList pl;
        ASSERT_EQ(_kCalcDivFig(l.get(), c.get(), pl.v), 2);
        EXPECT_TRUE(near(pl.at<CZlLine>(0)->vt[0], P(-5, 0), 1e-9));
        EXPECT_TRUE(near(pl.at<CZlLine>(0)->vt[1], P(5, 0), 1e-9));
        EXPECT_TRUE(near(pl.at<CZlLine>(1)->vt[1], P(10, 0), 0));
    }
    // An arc keeps its direction; its pieces follow the span from its counter-clockwise start.
    {
        auto a = arc(P(0, 0), 5, kPi, 0, 0); // clockwise from the left end over the top
        auto l = line(P(-2, -10), P(-2, 10));
        PieceList pl;
        ASSERT_EQ(_kCalcDivFig(a.get(), l.get(), pl.v), 2);
        for (CZlEnt* e : pl.v) EXPECT_EQ(dynamic_cast<CZlArc*>(e)->dir, 0);
        tagDVT2D s, e;
        ccw(pl.at<CZlArc>(0), s, e);
        EXPECT_TRUE(near(s, P(5, 0), 1e-9));
        EXPECT_NEAR(e.x, -2, 1e-9);
    }
}

TEST(ConstructDivide, ManyCutPointsAppendAndFailuresCleanUp) {
    // Two ellipses crossing at four points, appended after entries the list holds already.
    auto o1 = Ell{P(0, 0), 10, 3, 0}.oval();
    auto o2 = Ell{P(0, 0), 10, 3, kPi / 2}.oval();
    PieceList pl;
    for (int i = 0; i < 8; ++i) pl.v.push_back(new CZlPoint());
    const std::vector<CZlEnt*> before = pl.v;
    ASSERT_EQ(_kCalcDivFig(o1.get(), o2.get(), pl.v), 4);
    ASSERT_EQ(pl.v.size(), 12u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(pl.v[i], before[i]);
    for (int i = 8; i < 12; ++i) EXPECT_NE(dynamic_cast<CZlEarc*>(pl.v[i]), nullptr);
    // A cut that leaves one piece: the piece made is deleted, the list is as it was.
    auto l = line(P(5, 0), P(9, 0));
    auto c = circ(P(0, 0), 5);
    const size_t n = pl.v.size();
    EXPECT_EQ(_kCalcDivFig(l.get(), c.get(), pl.v), 0);
    EXPECT_EQ(pl.v.size(), n);
    // Unsupported kinds.
    CZlPoint pt;
    EXPECT_EQ(_kCalcDivFig(&pt, c.get(), pl.v), 0);
    EXPECT_EQ(_kCalcDivFig(c.get(), &pt, pl.v), 0);
    EXPECT_EQ(pl.v.size(), n);
}
