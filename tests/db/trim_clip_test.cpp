// Clipping entities by the loops and free tracks of a group, and the automatic clip points.

#include "db/core/nurbs.h"
#include "db/core/point.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/curve_cross.h"
#include "tests/db/trim_support.h"
#include "tests/db/undo_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace trimtest;

namespace trimclip {

// A whole-entity track of entity i.
CZlPtrk wholeTrack(CZlEntGrp* g, int i) {
    CZlPtrk t;
    BYTE closed = 0;
    CZlEnt* e = g->ckGetEntAt(i);
    int n = 0;
    tagDVT2D* k = e->ckGetKnotVt(&n);
    tagDVT2D two[2] = {*e->_ckGetAnyVt(&closed), *e->_ckGetAnyVt(&closed)};
    if (k && n >= 2) {
        two[0] = k[0];
        two[1] = k[n - 1];
    }
    t.ckCreateEx(_CkENT(g, i), closed, two);
    return t;
}

struct ClipDrawing {
    CZlBase db{1};
    CZlEntGrp* g = db.thisEntGrp();
    tvtest::GroupState state() { return tvtest::stateOf(g); }
    // The square (x0, y0)-(x1, y1) of four lines as one loop of the loop group.
    void squareLoop(double x0, double y0, double x1, double y1) {
        const tagDVT2D c[4] = {P(x0, y0), P(x1, y0), P(x1, y1), P(x0, y1)};
        auto* loop = new CZlPtrkGrp(&db);
        for (int k = 0; k < 4; ++k) {
            const int i = add(g, newLine(c[k], c[(k + 1) % 4]));
            loop->ckInc(wholeTrack(g, i), nullptr);
        }
        loop->m_loopCn.push_back(4);
        loop->ckCalReg2D(nullptr);
        g->ckSetPtrkGrpLoop(loop);
    }
    void expectUndoRedo(const tvtest::GroupState& before, const tvtest::GroupState& after) {
        USHORT t = 0;
        ASSERT_EQ(db.ckOnEditUndo(t), 1);
        EXPECT_EQ(state().records, before.records) << tvtest::firstDifference(state(), before);
        ASSERT_EQ(db.ckOnEditRedo(t), 1);
        EXPECT_EQ(state().records, after.records) << tvtest::firstDifference(state(), after);
        EXPECT_EQ(tvtest::consistencyFault(g), "");
    }
};

TEST(TrimClip, LoopClipping) {
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        SCOPED_TRACE(s);
        ClipDrawing d;
        d.squareLoop(0, 0, 10 * s, 10 * s);
        add(d.g, newLine(P(-5 * s, 5 * s), P(15 * s, 5 * s)));   // crosses twice
        add(d.g, newLine(P(2 * s, 2 * s), P(8 * s, 3 * s)));     // inside
        add(d.g, newLine(P(-5 * s, 20 * s), P(15 * s, 20 * s))); // outside
        // The preview first: the inside pieces, the drawing unchanged.
        const tvtest::GroupState before = d.state();
        std::vector<CZlEnt*> preview;
        ASSERT_EQ(d.g->ckGetClipLoop(0, 1, 0, preview), 1);
        EXPECT_EQ(preview.size(), 2u);
        for (CZlEnt* e : preview)
            e->ckDel();
        EXPECT_EQ(d.state(), before);
        ASSERT_EQ(d.g->ckCmdClipLoop(0, 1, 0, 0), 1);
        // The square, the untouched line, the two outside pieces, then the inside ones selected.
        ASSERT_EQ(d.g->ckGetEntCn(), 9);
        EXPECT_EQ(d.g->ckGetSelCn(), 2);
        const tagDVT2D ends[4][2] = {{P(-5 * s, 5 * s), P(0, 5 * s)},
                                     {P(10 * s, 5 * s), P(15 * s, 5 * s)},
                                     {P(0, 5 * s), P(10 * s, 5 * s)},
                                     {P(2 * s, 2 * s), P(8 * s, 3 * s)}};
        for (int k = 0; k < 4; ++k) {
            auto* l = dynamic_cast<CZlLine*>(d.g->ckGetEntAt(5 + k));
            ASSERT_NE(l, nullptr);
            EXPECT_TRUE(near(l->vs(), ends[k][0], 1e-9 * s)) << k;
            EXPECT_TRUE(near(l->ve(), ends[k][1], 1e-9 * s)) << k;
            EXPECT_EQ(l->ckIsSelected() != 0, k >= 2) << k;
        }
        // All one undo step.
        d.expectUndoRedo(before, d.state());
        // The square's own lines are not clipped (they are tracked).
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(d.g->ckGetEntAt(k)->ckType(), 1);
    }
}

// A loop of plain straight tracks (no entity under them): a line crossing it twice is cut into
// three pieces, the middle one selected; a line lying along an edge is kept whole and selected.
TEST(TrimClip, PolygonLoopClipping) {
    struct Case {
        const char* name;
        std::vector<tagDVT2D> poly; // in units of s
        tagDVT2D a, b;              // the crossing line
        tagDVT2D in0, in1;          // the expected middle piece
    };
    const Case cases[] = {
        {"square", {P(0, 0), P(10, 0), P(10, 10), P(0, 10)}, P(-5, 5), P(15, 5), P(0, 5), P(10, 5)},
        {"triangle, slanted line", {P(0, 0), P(12, 0), P(0, 12)}, P(-2, 2), P(14, 6), P(0, 2.5), P(7.6, 4.4)},
    };
    for (const Case& c : cases)
        for (double s : {1e-3, 1.0, 1e4, 1e7}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(s));
            ClipDrawing d;
            std::vector<tagDVT2D> poly;
            for (const tagDVT2D& v : c.poly) poly.push_back(P(v.x * s, v.y * s));
            auto* loop = new CZlPtrkGrp(&d.db);
            ASSERT_EQ(loop->ckExIncPoly(int(poly.size()), poly.data(), _CkENT()), 1);
            loop->m_loopCn.push_back(UINT(loop->ckGetCn()));
            loop->ckCalReg2D(nullptr);
            ASSERT_EQ(loop->ckExIsPoly(), 1);
            add(d.g, newLine(P(c.a.x * s, c.a.y * s), P(c.b.x * s, c.b.y * s)));
            add(d.g, newLine(P(-5 * s, 30 * s), P(15 * s, 30 * s))); // outside, untouched
            d.g->ckSetPtrkGrpLoop(loop);
            const tvtest::GroupState before = d.state();
            ASSERT_EQ(d.g->ckCmdClipLoop(0, 1, 0, 0), 1);
            // The untouched line, then the outside pieces, then the inside one selected.
            ASSERT_EQ(d.g->ckGetEntCn(), 4);
            EXPECT_EQ(d.g->ckGetSelCn(), 1);
            const tagDVT2D ends[3][2] = {{P(c.a.x * s, c.a.y * s), P(c.in0.x * s, c.in0.y * s)},
                                         {P(c.in1.x * s, c.in1.y * s), P(c.b.x * s, c.b.y * s)},
                                         {P(c.in0.x * s, c.in0.y * s), P(c.in1.x * s, c.in1.y * s)}};
            auto* kept = dynamic_cast<CZlLine*>(d.g->ckGetEntAt(0));
            ASSERT_NE(kept, nullptr);
            EXPECT_TRUE(near(kept->vs(), P(-5 * s, 30 * s), 1e-9 * s));
            EXPECT_FALSE(kept->ckIsSelected());
            for (int k = 0; k < 3; ++k) {
                auto* l = dynamic_cast<CZlLine*>(d.g->ckGetEntAt(1 + k));
                ASSERT_NE(l, nullptr) << k;
                EXPECT_TRUE(near(l->vs(), ends[k][0], 1e-9 * s)) << k;
                EXPECT_TRUE(near(l->ve(), ends[k][1], 1e-9 * s)) << k;
                EXPECT_EQ(l->ckIsSelected() != 0, k == 2) << k;
            }
            d.expectUndoRedo(before, d.state());
            // One undo step takes the drawing back exactly.
            USHORT t = 0;
            ASSERT_EQ(d.db.ckOnEditUndo(t), 1);
            EXPECT_EQ(d.state(), before) << tvtest::firstDifference(d.state(), before);
        }
}

TEST(TrimClip, LoopClippingWithoutLoopsOrCrossings) {
    ClipDrawing d;
    add(d.g, newLine(P(0, 0), P(1, 1)));
    EXPECT_EQ(d.g->ckCmdClipLoop(0, 1, 0, 0), 0); // no loop group
    d.g->ckSetPtrkGrpLoop(new CZlPtrkGrp(&d.db));
    EXPECT_EQ(d.g->ckCmdClipLoop(0, 1, 0, 0), 0); // no loop
    EXPECT_EQ(d.db.ckGetCmdCn(), 0);
    EXPECT_EQ(d.g->ckCmdClip(1, 0, 1, 0, 0), 0);
}

// The pieces are matched to the tracks under the fixed trace tolerance of 0.01, so the
// scales start where a piece is longer than that.
TEST(TrimClip, FreeClipping) {
    for (double s : {0.1, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        ClipDrawing d;
        add(d.g, newLine(P(-7 * s, 3 * s), P(-1 * s, 3 * s)));
        add(d.g, newLine(P(0, 0), P(30 * s, 0)));
        auto* free = new CZlPtrkGrp(nullptr);
        CZlPtrk t;
        const tagDVT2D a = P(10 * s, 0), b = P(20 * s, 0);
        t.Set(0, _CZlSegk::E_CUT, &a, _CZlSegk::E_CUT, &b);
        t.m_ent = _CkENT(d.g, 1);
        free->ckInc(t, nullptr);
        d.g->ckSetPtrkGrpFree(free);
        const tvtest::GroupState before = d.state();
        std::vector<CZlEnt*> sel;
        ASSERT_EQ(d.g->ckGetClipFree(0, sel), 1);
        ASSERT_EQ(sel.size(), 1u);
        EXPECT_TRUE(near(dynamic_cast<CZlLine*>(sel[0])->vs(), a, 1e-9 * s));
        sel[0]->ckDel();
        EXPECT_EQ(d.state(), before);
        ASSERT_EQ(d.g->ckCmdClip(0, 0, 0, 0, 0), 1);
        ASSERT_EQ(d.g->ckGetEntCn(), 4);
        const double xs[4] = {0, 10, 20, 30};
        for (int k = 0; k < 3; ++k) {
            auto* l = dynamic_cast<CZlLine*>(d.g->ckGetEntAt(1 + k));
            EXPECT_TRUE(near(l->vs(), P(xs[k] * s, 0), 1e-9 * s)) << k;
            EXPECT_TRUE(near(l->ve(), P(xs[k + 1] * s, 0), 1e-9 * s)) << k;
            EXPECT_EQ(l->ckIsSelected() != 0, k == 1) << k;
        }
        d.expectUndoRedo(before, d.state());
    }
    // Without a free group: 0.
    ClipDrawing e;
    EXPECT_EQ(e.g->ckCmdClipFree(0, 0), 0);
}

TEST(TrimClip, AutomaticClipPoints) {
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        SCOPED_TRACE(s);
        CZlBase db(0);
        CZlEntGrp* g = db.thisEntGrp();
        const int c = add(g, newCirc(P(0, 0), 5 * s));
        tagDVT2D a, b;
        // Only the circle: the angle-0 point twice.
        const tagDVT2D pick = P(5 * s, 0);
        ASSERT_EQ(g->_ckGetAutoClipPnt(g->ckGetEntAt(c), c, &pick, &a, &b, 0), 1);
        EXPECT_TRUE(near(a, P(5 * s, 0), 1e-9 * s));
        EXPECT_TRUE(near(b, P(5 * s, 0), 1e-9 * s));
        // A line apart: still no crossing.
        add(g, newLine(P(20 * s, 0), P(30 * s, 0)));
        ASSERT_EQ(g->_ckGetAutoClipPnt(g->ckGetEntAt(c), c, &pick, &a, &b, 0), 1);
        EXPECT_TRUE(near(a, b, 1e-9 * s));
        // Two lines crossing it: the crossings on either side of the pick.
        add(g, newLine(P(3 * s, -10 * s), P(3 * s, 10 * s)));
        add(g, newLine(P(-3 * s, -10 * s), P(-3 * s, 10 * s)));
        ASSERT_EQ(g->_ckGetAutoClipPnt(g->ckGetEntAt(c), c, &pick, &a, &b, 0), 1);
        EXPECT_TRUE(near(a, P(3 * s, -4 * s), 1e-9 * s)) << a.x << "," << a.y;
        EXPECT_TRUE(near(b, P(3 * s, 4 * s), 1e-9 * s)) << b.x << "," << b.y;
        const tagDVT2D left = P(-5 * s, 0);
        ASSERT_EQ(g->_ckGetAutoClipPnt(g->ckGetEntAt(c), c, &left, &a, &b, 0), 1);
        EXPECT_TRUE(near(a, P(-3 * s, 4 * s), 1e-9 * s)) << a.x << "," << a.y;
        EXPECT_TRUE(near(b, P(-3 * s, -4 * s), 1e-9 * s)) << b.x << "," << b.y;
        // A line crossed by the two: the piece between them.
        const int l = add(g, newLine(P(-10 * s, 1 * s), P(10 * s, 1 * s)));
        const tagDVT2D onLine = P(0, 1 * s);
        ASSERT_EQ(g->_ckGetAutoClipPnt(g->ckGetEntAt(l), l, &onLine, &a, &b, 0), 1);
        EXPECT_TRUE(near(a, P(-3 * s, 1 * s), 1e-9 * s));
        EXPECT_TRUE(near(b, P(3 * s, 1 * s), 1e-9 * s));
        // A pick outside the line's range: 0.
        const tagDVT2D beyond = P(20 * s, 1 * s);
        EXPECT_EQ(g->_ckGetAutoClipPnt(g->ckGetEntAt(l), l, &beyond, &a, &b, 0), 0);
        // A kind without a parameter range: 0.
        const int p = add(g, new CZlPoint(P(0, 0), 1));
        const tagDVT2D origin = P(0, 0);
        EXPECT_EQ(g->_ckGetAutoClipPnt(g->ckGetEntAt(p), p, &origin, &a, &b, 0), 0);
    }
}

// The automatic clip points of a line among many cutters, some only touching it (an end on the
// line, a circle or arc tangent to it, a cutter along it) against every crossing any other
// entity has with it: the nearest on either side of the pick, else the line's end.
TEST(TrimClip, AutomaticClipPointsAmongManyCuttersMatchEveryCrossing) {
    std::mt19937 rng(1022);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (double off : {0.0, 1e4 * s}) {
            for (double ang : {0.0, std::numbers::pi / 2, 0.7}) {
                SCOPED_TRACE(testing::Message() << s << " " << off << " " << ang);
                CZlBase db(0);
                CZlEntGrp* g = db.thisEntGrp();
                const tagDVT2D u = P(std::cos(ang), std::sin(ang)), nrm = P(-u.y, u.x);
                auto on = [&](double t, double h) { return P(off + t * u.x + h * nrm.x, off + t * u.y + h * nrm.y); };
                const int target = add(g, newLine(on(-10 * s, 0), on(10 * s, 0)));
                std::uniform_real_distribution<double> along(-8, 8), side(-3, 3), len(0.2, 2), rad(0.1, 1.5);
                for (int k = 0; k < 60; ++k) {
                    const double t = along(rng) * s;
                    switch (k % 5) {
                    case 0: add(g, newLine(on(t, side(rng) * s), on(t + side(rng) * s, side(rng) * s))); break;
                    case 1: add(g, newLine(on(t, 0), on(t + side(rng) * s, len(rng) * s))); break; // end on the line
                    case 2: { // tangent circle
                        const double r = rad(rng) * s;
                        add(g, newCirc(on(t, k % 2 ? r : -r), r));
                        break;
                    }
                    case 3: { // tangent arc
                        const double r = rad(rng) * s;
                        add(g, newArc(on(t, -r), r, ang, ang + std::numbers::pi, 1));
                        break;
                    }
                    default: add(g, newLine(on(t, 0), on(t + len(rng) * s, 0))); break; // along it
                    }
                }
                CZlEnt* line = g->ckGetEntAt(target);
                std::vector<double> cross;
                for (int i = 0; i < g->ckGetEntCn(); ++i) {
                    if (i == target) continue;
                    CKVt2Ds xs;
                    const int m = kCalcCrossVts(g->ckGetEntAt(i), line, xs, 1);
                    for (int j = 0; j < m; ++j)
                        cross.push_back((xs[j].x - off) * u.x + (xs[j].y - off) * u.y);
                }
                for (double pickT : {-9.5, -0.05, 0.05, 3.3, 9.5}) {
                    const double tp = pickT * s;
                    double lo = -10 * s, hi = 10 * s;
                    for (double c : cross) {
                        if (std::abs(c - tp) <= 1e-9 * s) continue;
                        if (c < tp) lo = std::max(lo, c);
                        else hi = std::min(hi, c);
                    }
                    const tagDVT2D pick = on(tp, 0);
                    tagDVT2D a{0, 0}, b{0, 0};
                    ASSERT_EQ(g->_ckGetAutoClipPnt(line, target, &pick, &a, &b, 0), 1);
                    const double tol = 1e-9 * (s + off) + 1e-12;
                    EXPECT_TRUE(near(a, on(lo, 0), tol * 10)) << pickT << ": " << lo / s;
                    EXPECT_TRUE(near(b, on(hi, 0), tol * 10)) << pickT << ": " << hi / s;
                }
            }
        }
    }
}

// The automatic clip points of NURBS curves: the crossings on either side of the pick (across
// the closing point of a closed curve), else the curve's ends (its start twice when closed).
TEST(TrimClip, NurbsAutomaticClipPoints) {
    auto polyNurbs = [](const std::vector<tagDVT2D>& ctrl) {
        auto* nb = new CZlNurbs();
        std::vector<double> knots{0};
        for (size_t k = 0; k < ctrl.size(); ++k) knots.push_back(double(k));
        knots.push_back(double(ctrl.size() - 1));
        EXPECT_TRUE(nb->m_nurbs.ckSetCurve(1, int(ctrl.size()), ctrl.data(), nullptr, int(knots.size()), knots.data()));
        nb->m_wLayer = 1;
        return nb;
    };
    struct Case {
        const char* name;
        bool closed;  // the square, else the open corner (0,0)-(10,0)-(10,10)
        bool crossed; // the lines x = 3 and y = 6 (open) or x = 3 and x = 7 (closed)
        tagDVT2D pick, start, end;
    };
    const Case cases[] = {
        {"open, between", false, true, P(8, 0), P(3, 0), P(10, 6)},
        {"open, before the first", false, true, P(1, 0), P(0, 0), P(3, 0)},
        {"open, after the last", false, true, P(10, 9), P(10, 6), P(10, 10)},
        {"open, uncrossed", false, false, P(8, 0), P(0, 0), P(10, 10)},
        {"closed, bottom", true, true, P(5, 0), P(3, 0), P(7, 0)},
        {"closed, right side", true, true, P(10, 5), P(7, 0), P(7, 10)},
        {"closed, across the start", true, true, P(0, 5), P(3, 10), P(3, 0)},
        {"closed, uncrossed", true, false, P(10, 5), P(0, 0), P(0, 0)},
    };
    for (const Case& c : cases)
        for (double s : {1e-3, 1.0, 1e4, 1e7}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(s));
            CZlBase db(0);
            CZlEntGrp* g = db.thisEntGrp();
            auto S = [s](const tagDVT2D& v) { return P(v.x * s, v.y * s); };
            std::vector<tagDVT2D> ctrl;
            if (c.closed)
                ctrl = {S(P(0, 0)), S(P(10, 0)), S(P(10, 10)), S(P(0, 10)), S(P(0, 0))};
            else
                ctrl = {S(P(0, 0)), S(P(10, 0)), S(P(10, 10))};
            const int n = add(g, polyNurbs(ctrl));
            ASSERT_EQ(g->ckGetEntAt(n)->coIsCloseGeo() != 0, c.closed);
            add(g, newLine(S(P(-20, 30)), S(P(-10, 30)))); // apart
            if (c.crossed) {
                add(g, newLine(S(P(3, -5)), S(P(3, 15))));
                if (c.closed)
                    add(g, newLine(S(P(7, -5)), S(P(7, 15))));
                else
                    add(g, newLine(S(P(5, 6)), S(P(15, 6))));
            }
            db.thisFilter()->ckSetFilterMode(0);
            const tagDVT2D pick = S(c.pick);
            tagDVT2D a{}, b{};
            ASSERT_EQ(g->_ckGetAutoClipPnt(g->ckGetEntAt(n), n, &pick, &a, &b, 0), 1);
            EXPECT_TRUE(near(a, S(c.start), 1e-6 * s)) << a.x << "," << a.y;
            EXPECT_TRUE(near(b, S(c.end), 1e-6 * s)) << b.x << "," << b.y;
            EXPECT_EQ(db.thisFilter()->ckGetFilterMode(), 0);
            // The drawing-wide form gives the same.
            tagDVT2D a2{}, b2{};
            ASSERT_EQ(g->_coGetAutoClipPnt(g->ckGetEntAt(n), n, &pick, &a2, &b2, 0, 2), 1);
            EXPECT_TRUE(near(a2, a, 1e-9 * s));
            EXPECT_TRUE(near(b2, b, 1e-9 * s));
            EXPECT_EQ(db.thisFilter()->ckGetFilterMode(), 0);
        }
    // Only the curve in the drawing: no crossing, its ends.
    CZlBase db(0);
    CZlEntGrp* g = db.thisEntGrp();
    const int n = add(g, polyNurbs({P(0, 0), P(10, 0), P(10, 10)}));
    const tagDVT2D pick = P(4, 0);
    tagDVT2D a{}, b{};
    ASSERT_EQ(g->_ckGetAutoClipPnt(g->ckGetEntAt(n), n, &pick, &a, &b, 0), 1);
    EXPECT_TRUE(near(a, P(0, 0), 1e-9));
    EXPECT_TRUE(near(b, P(10, 10), 1e-9));
}

// The NURBS knot clip: the curve is clipped by the track from its start to the point, and the
// entity at the curve's index plus the control number is then deleted; one undo step.
TEST(TrimClip, NurbsKnotClipRecords) {
    for (double s : {1.0, 1e4}) {
        SCOPED_TRACE(s);
        ClipDrawing d;
        auto* nb = new CZlNurbs();
        const std::vector<tagDVT2D> ctrl{P(0, 0), P(10 * s, 0), P(20 * s, 0), P(30 * s, 0)};
        const std::vector<double> knots{0, 0, 0, 0, 1, 1, 1, 1};
        ASSERT_TRUE(nb->m_nurbs.ckSetCurve(3, 4, ctrl.data(), nullptr, int(knots.size()), knots.data()));
        nb->m_wLayer = 1;
        add(d.g, nb);
        // The curve keeps its through points once they were asked for (the command asks), and
        // its record holds them: asked for here, the record is the one the undo step keeps.
        int through = 0;
        ASSERT_NE(nb->ckGetKnotVt(&through), nullptr);
        EXPECT_EQ(through, 2);
        const tvtest::GroupState before = d.state();
        const int list[1] = {0}, ctrlIdx[1] = {0};
        const tagDVT2D to = P(12 * s, 0);
        ASSERT_EQ(d.g->ckCmdChxKnotVt_Nurb(1, list, ctrlIdx, &to, 0), 1);
        // Split at the point, the piece at index 0 deleted: the rest from the point on.
        ASSERT_EQ(d.g->ckGetEntCn(), 1);
        tagDVT2D* ends = d.g->ckGetEntAt(0)->ckGetTermVt();
        ASSERT_NE(ends, nullptr);
        EXPECT_TRUE(near(ends[0], to, 1e-6 * s));
        EXPECT_TRUE(near(ends[1], P(30 * s, 0), 1e-9 * s));
        EXPECT_EQ(d.g->thisPtrkGrpFree()->ckGetCn(), 0);
        // One undo step gives back the whole curve, record for record.
        const tvtest::GroupState after = d.state();
        USHORT type = 0;
        ASSERT_EQ(d.db.ckOnEditUndo(type), 1);
        ASSERT_EQ(d.g->ckGetEntCn(), 1);
        EXPECT_EQ(d.state().records, before.records) << tvtest::firstDifference(d.state(), before);
        auto* back = dynamic_cast<CZlNurbs*>(d.g->ckGetEntAt(0));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(near(back->ckGetTermVt()[0], P(0, 0), 1e-12));
        EXPECT_TRUE(near(back->ckGetTermVt()[1], P(30 * s, 0), 1e-12 * s));
        EXPECT_NEAR(back->ckCalLength(), 30 * s, 1e-9 * s);
        ASSERT_EQ(d.db.ckOnEditRedo(type), 1);
        EXPECT_EQ(d.state().records, after.records);
    }
}

} // namespace trimclip
