// Curves cut at points into tracks, entities split by closed outlines and the rectangle cut of
// large circles and ellipses.

#include "db/core/int_array.h"
#include "db/core/prim_geom.h"
#include "db/core/prim_geom_ellipse.h"
#include "db/geom/tv_loop.h"
#include "tests/db/trim_support.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace trimtest;

namespace trimcut {

const BYTE kCut = _CZlSegk::E_CUT | _CZlSegk::E_VT;
const BYTE kOwn = _CZlSegk::E_VT;

struct Expect {
    tagDVT2D a, b;
    BYTE attr, b0, b1;
};

void expectTracks(CZlPtrkGrp& g, const std::vector<Expect>& want, double tol) {
    ASSERT_EQ(g.ckGetCn(), int(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        const CZlPtrk& t = g.ckGetAt(int(i));
        EXPECT_TRUE(near(t.m_vt0, want[i].a, tol)) << i << ": " << t.m_vt0.x << "," << t.m_vt0.y;
        EXPECT_TRUE(near(t.m_vt1, want[i].b, tol)) << i << ": " << t.m_vt1.x << "," << t.m_vt1.y;
        EXPECT_EQ(t.m_byAttr, want[i].attr) << i;
        EXPECT_EQ(t.m_byAttr0, want[i].b0) << i;
        EXPECT_EQ(t.m_byAttr1, want[i].b1) << i;
    }
}

TEST(TrimCut, PrimitivesCutAtPoints) {
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        SCOPED_TRACE(s);
        const double tol = 1e-9 * s;
        // Line: the points out of order and off the line are projected and ordered from the start.
        {
            _CZlLine l;
            l.vs() = P(0, 0);
            l.ve() = P(10 * s, 0);
            const tagDVT2D pts[2] = {P(7 * s, 2 * s), P(3 * s, -1 * s)};
            CZlPtrkGrp g;
            EXPECT_EQ(l.ckCalGetSegPtrkAr(g, _CkENT(), 2, pts), 3);
            expectTracks(g,
                         {{P(0, 0), P(3 * s, 0), 0, kOwn, kCut},
                          {P(3 * s, 0), P(7 * s, 0), 0, kCut, kCut},
                          {P(7 * s, 0), P(10 * s, 0), 0, kCut, kOwn}},
                         tol);
        }
        // Arcs: counter-clockwise from the start; clockwise inverse from the end.
        for (int dir : {1, 0}) {
            _CZlArc a;
            a.vc() = P(0, 0);
            a.r = s;
            a.dir = dir;
            a.vs() = dir ? P(s, 0) : P(-s, 0);
            a.ve() = dir ? P(-s, 0) : P(s, 0);
            const tagDVT2D q1{s * std::cos(kPi / 3), s * std::sin(kPi / 3)};
            const tagDVT2D q2{s * std::cos(2 * kPi / 3), s * std::sin(2 * kPi / 3)};
            const tagDVT2D pts[2] = {q2, q1};
            CZlPtrkGrp g;
            EXPECT_EQ(a.ckCalGetSegPtrkAr(g, _CkENT(), 2, pts), 3);
            if (dir)
                expectTracks(
                    g, {{P(s, 0), q1, 0, kOwn, kCut}, {q1, q2, 0, kCut, kCut}, {q2, P(-s, 0), 0, kCut, kOwn}},
                    tol);
            else // a clockwise arc from (-s, 0) over the top to (s, 0): inverse from its end
                expectTracks(
                    g, {{P(s, 0), q1, 1, kOwn, kCut}, {q1, q2, 1, kCut, kCut}, {q2, P(-s, 0), 1, kCut, kOwn}},
                    tol);
        }
        // Circle and oval: n tracks round from angle 0, both ends cut; below two points none.
        {
            _CZlCirc c;
            c.vc = P(s, s);
            c.r = s;
            const tagDVT2D pts[3] = {P(s, 2 * s), P(2 * s, s), P(0, s)};
            CZlPtrkGrp g;
            EXPECT_EQ(c.ckCalGetSegPtrkAr(g, _CkENT(), 1, pts), 0);
            EXPECT_EQ(g.ckGetCn(), 0);
            EXPECT_EQ(c.ckCalGetSegPtrkAr(g, _CkENT(), 3, pts), 3);
            expectTracks(g,
                         {{P(2 * s, s), P(s, 2 * s), 0, kCut, kCut},
                          {P(s, 2 * s), P(0, s), 0, kCut, kCut},
                          {P(0, s), P(2 * s, s), 0, kCut, kCut}},
                         tol);
            _CZlOval o;
            o.vc = P(0, 0);
            o.a = 2 * s;
            o.b = s;
            o.angle = 0;
            const tagDVT2D op[2] = {P(0, -s), P(0, s)};
            CZlPtrkGrp h;
            EXPECT_EQ(o.ckCalGetSegPtrkAr(h, _CkENT(), 2, op), 2);
            expectTracks(h, {{P(0, s), P(0, -s), 0, kCut, kCut}, {P(0, -s), P(0, s), 0, kCut, kCut}}, tol);
        }
    }
}

// A point at the arc's own start counts as angle 0 (below 1e-6), so it gives a zero track first.
TEST(TrimCut, PointAtTheStartOfAnArc) {
    _CZlArc a;
    a.vc() = P(0, 0);
    a.r = 1;
    a.dir = 1;
    a.vs() = P(1, 0);
    a.ve() = P(0, 1);
    const tagDVT2D pts[2] = {P(std::cos(0.5), std::sin(0.5)), P(1, -1e-8)};
    CZlPtrkGrp g;
    ASSERT_EQ(a.ckCalGetSegPtrkAr(g, _CkENT(), 2, pts), 3);
    EXPECT_TRUE(near(g.ckGetAt(0).m_vt1, P(1, -1e-8), 1e-12));
    EXPECT_TRUE(near(g.ckGetAt(1).m_vt1, pts[0], 1e-12));
}

// Points just off the arc's sweep (as crossings found with a little slack) count as the
// nearer end: the tracks never run round the rest of the circle.
TEST(TrimCut, PointsOffTheSweepOfAnArc) {
    for (int dir : {1, 0}) {
        CZlBase db(0);
        CZlArc* a = newArc(P(0, 0), 2, 0, kPi / 2, dir);
        const int idx = add(db.thisEntGrp(), a);
        const double past = dir ? kPi / 2 + 1e-5 : -1e-5;   // beyond the far end
        const double before = dir ? -1e-5 : kPi / 2 + 1e-5; // before the near end
        tagDVT2D pts[3] = {P(2 * std::cos(past), 2 * std::sin(past)), P(2 * std::cos(1.0), 2 * std::sin(1.0)),
                           P(2 * std::cos(before), 2 * std::sin(before))};
        CZlPtrkGrp g(&db);
        _CkENT ref(db.thisEntGrp(), idx);
        ASSERT_EQ(a->ckCalGetSegPtrkAr(g, ref, 3, pts), 4);
        double sum = 0;
        for (int k = 0; k < g.ckGetCn(); ++k) {
            CZlPtrk& t = g.ckGetAt(k);
            if (!near(t.m_vt0, t.m_vt1, 1e-6)) sum += a->ckCalSegLength(t); // zero tracks are passed over
        }
        EXPECT_NEAR(sum, a->ckCalLength(), 1e-9) << dir;
    }
}

// Property: the tracks of a cut curve chain end to start and their lengths add up to the
// curve's, at every scale and with points close together.
TEST(TrimCut, TracksChainAndKeepTheLength) {
    std::mt19937 rng(61);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        std::uniform_real_distribution<double> U(-s, s);
        for (int round = 0; round < 60; ++round) {
            CZlBase db(0);
            CZlEntGrp* g = db.thisEntGrp();
            const int kind = round % 3;
            CZlEnt* e = nullptr;
            if (kind == 0)
                e = newLine(P(U(rng), U(rng)), P(U(rng), U(rng)));
            else if (kind == 1)
                e = newArc(P(U(rng), U(rng)), std::abs(U(rng)) + s * 0.01, U(rng) / s * 3, U(rng) / s * 3,
                           round % 2);
            else
                e = newCirc(P(U(rng), U(rng)), std::abs(U(rng)) + s * 0.01);
            const int idx = add(g, e);
            // Points on the curve: random parameters, now and then two nearly together.
            std::vector<tagDVT2D> pts;
            const int n = 2 + int(rng() % 5);
            for (int k = 0; k < n; ++k) {
                double f = std::uniform_real_distribution<double>(0.05, 0.95)(rng);
                if (k > 0 && k % 3 == 0) f = 0.5 + 1e-9;
                if (kind == 0) {
                    auto* l = static_cast<CZlLine*>(e);
                    pts.push_back(
                        P(l->vs().x + f * (l->ve().x - l->vs().x), l->vs().y + f * (l->ve().y - l->vs().y)));
                } else if (kind == 1) {
                    auto* a = static_cast<CZlArc*>(e);
                    double a0, a1;
                    a->_ckGetTermAngle(&a0, &a1, 1);
                    const double t = a0 + f * (a1 - a0);
                    pts.push_back(P(a->vc().x + a->r * std::cos(t), a->vc().y + a->r * std::sin(t)));
                } else {
                    auto* c = static_cast<CZlCirc*>(e);
                    pts.push_back(
                        P(c->vc.x + c->r * std::cos(f * 2 * kPi), c->vc.y + c->r * std::sin(f * 2 * kPi)));
                }
            }
            CZlPtrkGrp tr(&db);
            _CkENT ref(g, idx);
            const int made = e->ckCalGetSegPtrkAr(tr, ref, n, pts.data());
            ASSERT_EQ(made, kind == 2 ? n : n + 1);
            double sum = 0;
            for (int k = 0; k < tr.ckGetCn(); ++k) {
                CZlPtrk& t = tr.ckGetAt(k);
                EXPECT_EQ(t.m_ent.idx, idx);
                sum += e->ckCalSegLength(t);
                if (k > 0) {
                    EXPECT_TRUE(near(tr.ckGetAt(k - 1).m_vt1, t.m_vt0, 0)) << k;
                }
            }
            EXPECT_NEAR(sum, e->ckCalLength(), 1e-7 * e->ckCalLength() + 1e-9 * s)
                << "scale " << s << " kind " << kind;
        }
    }
}

// --------------------------------------------------------------- splitting by an outline

struct Split {
    CZlBase db{0};
    CZlEntGrp* g = db.thisEntGrp();
    CZlPtrkGrp in{&db}, out{&db};
    int run(Square& sq, int tolerance = 0, int clineMode = 0) {
        return g->_ckCalTrimPtrkAr(sq.curve, 1, sq.counts, sq.reg(), in, out, clineMode, tolerance, 0, 0);
    }
};

TEST(TrimSplit, CasesAgainstASquare) {
    struct Case {
        const char* name;
        CZlEnt* (*make)();
        int result, nIn, nOut;
    };
    const Case cases[] = {
        {"line across", []() -> CZlEnt* { return newLine(P(-5, 5), P(15, 5)); }, 3, 1, 2},
        {"line outside", []() -> CZlEnt* { return newLine(P(-5, 20), P(15, 20)); }, 0, 0, 0},
        {"line outside in the box", []() -> CZlEnt* { return newLine(P(-5, 14), P(1, 20)); }, 0, 0, 0},
        {"line inside", []() -> CZlEnt* { return newLine(P(2, 2), P(8, 8)); }, 1, 1, 0},
        {"line ending inside", []() -> CZlEnt* { return newLine(P(-5, 5), P(5, 5)); }, 2, 1, 1},
        {"circle crossing twice", []() -> CZlEnt* { return newCirc(P(10, 5), 3); }, 2, 1, 1},
        {"circle inside", []() -> CZlEnt* { return newCirc(P(5, 5), 3); }, 1, 1, 0},
        {"circle round the square", []() -> CZlEnt* { return newCirc(P(5, 5), 20); }, 0, 0, 0},
        {"circle touching at one point", []() -> CZlEnt* { return newCirc(P(5, 3), 3); }, 1, 1, 0},
        {"clockwise arc across", []() -> CZlEnt* { return newArc(P(5, -5), 8, kPi, 0, 0); }, 3, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Split s;
        Square sq(0, 0, 10, 10);
        add(s.g, c.make());
        EXPECT_EQ(s.run(sq), c.result);
        EXPECT_EQ(s.in.ckGetCn(), c.nIn);
        EXPECT_EQ(s.out.ckGetCn(), c.nOut);
    }
}

TEST(TrimSplit, PiecesAndTheirSides) {
    Split s;
    Square sq(0, 0, 10, 10);
    add(s.g, newLine(P(-5, 5), P(15, 5)));
    const int arc = add(s.g, newArc(P(5, -5), 8, kPi, 0, 0));
    ASSERT_EQ(s.run(sq), 6);
    // The line's middle track lies inside, its two ends outside.
    EXPECT_TRUE(near(s.in.ckGetAt(0).m_vt0, P(0, 5), 1e-12));
    EXPECT_TRUE(near(s.in.ckGetAt(0).m_vt1, P(10, 5), 1e-12));
    // The clockwise arc: inverse tracks ordered from its end (13, -5).
    ASSERT_EQ(s.out.ckGetCn(), 4);
    const CZlPtrk& first = s.out.ckGetAt(2);
    EXPECT_EQ(first.m_ent.idx, arc);
    EXPECT_TRUE(first.IsInverse());
    EXPECT_TRUE(near(first.m_vt0, P(13, -5), 1e-12));
    EXPECT_TRUE(s.in.ckGetAt(1).IsInverse());
    // A whole entity inside is one track of the whole entity.
    Split w;
    add(w.g, newLine(P(2, 2), P(8, 8)));
    w.run(sq);
    ASSERT_EQ(w.in.ckGetCn(), 1);
    EXPECT_FALSE(w.in.ckGetAt(0).IsCutTm0() || w.in.ckGetAt(0).IsCutTm1());
}

TEST(TrimSplit, SwitchesPassEntitiesOver) {
    Split s;
    Square sq(0, 0, 10, 10);
    add(s.g, newLine(P(-5, 5), P(15, 5))); // crossing
    add(s.g, newLine(P(2, 2), P(8, 8)));   // inside
    CZlEnt* c = newLine(P(3, 1), P(3, 9)); // construction line inside
    c->m_wFlag |= _CZlEntAttr::CLINE;
    add(s.g, c);
    CZlEnt* skip = newLine(P(4, 1), P(4, 9)); // excluded for the trim
    skip->m_wFlag |= 0x1000;
    add(s.g, skip);
    // Tolerance above 100: only the entities wholly inside.
    EXPECT_EQ(s.run(sq, 101, 1), 1);
    EXPECT_EQ(s.in.ckGetCn(), 1);
    EXPECT_EQ(s.out.ckGetCn(), 0);
    Split t;
    CZlEnt* c2 = newLine(P(3, 1), P(3, 9));
    c2->m_wFlag |= _CZlEntAttr::CLINE;
    add(t.g, c2);
    EXPECT_EQ(t.run(sq, 0, 2), 1); // only construction lines
    EXPECT_EQ(t.run(sq, 0, 1), 0);
}

TEST(TrimSplit, BorderSplitsIntoNewEntities) {
    CZlBase db(0);
    CZlEntGrp* g = db.thisEntGrp();
    add(g, newLine(P(-5, 5), P(15, 5)));
    add(g, newLine(P(-5, 20), P(15, 20)));
    add(g, newCirc(P(10, 5), 3));
    _CTvBorder b;
    CKIntAr idx;
    std::vector<CZlEnt*> outside, inside;
    // Without pieces: the rectangle of the region.
    ASSERT_EQ(b._ckGetTrimAr(g, CKDReg2D(0, 0, 10, 10), idx, outside, inside), 1);
    EXPECT_EQ(idx.ckGetCn(), 2);
    EXPECT_EQ(idx.ckGetAt(0), 0);
    EXPECT_EQ(idx.ckGetAt(1), 2);
    EXPECT_EQ(outside.size(), 3u);
    EXPECT_EQ(inside.size(), 2u);
    EXPECT_EQ(inside[0]->ckType(), 1);
    EXPECT_EQ(inside[1]->ckType(), 4); // the circle's inside piece is an arc
    for (CZlEnt* e : outside)
        e->ckDel();
    for (CZlEnt* e : inside)
        e->ckDel();
    // An outline that does not chain gives nothing.
    _CTvBorder open;
    open.theSubGrp().ckStackLine(0, P(0, 0), P(10, 0), 0);
    open.theSubGrp().ckStackLine(1, P(10, 0), P(10, 10), 0);
    open.m_reg = CKDReg2D(0, 0, 10, 10);
    outside.clear();
    inside.clear();
    CKIntAr none;
    EXPECT_EQ(open._ckGetTrimAr(g, CKDReg2D(0, 0, 10, 10), none, outside, inside), 0);
    EXPECT_TRUE(outside.empty() && inside.empty());
    // Nothing inside: 0, nothing made.
    EXPECT_EQ(b._ckGetTrimAr(g, CKDReg2D(100, 100, 110, 110), none, outside, inside), 0);
    EXPECT_TRUE(outside.empty() && inside.empty());
}

// Property: the tracks of a crossing line lie on the side their middles say, and the inside
// and outside lengths add up to the line's, at every scale.
TEST(TrimSplit, RandomLinesAgainstASquare) {
    std::mt19937 rng(612);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        std::uniform_real_distribution<double> U(-2 * s, 2 * s);
        for (int round = 0; round < 80; ++round) {
            Split sp;
            Square sq(-s, -s, s, s);
            auto* l = newLine(P(U(rng), U(rng)), P(U(rng), U(rng)));
            if (round % 10 == 0) l->ve() = P(l->vs().x, s); // ending on the outline
            add(sp.g, l);
            sp.run(sq);
            const double len = l->ckCalLength();
            double sumIn = 0, sumOut = 0;
            for (int k = 0; k < sp.in.ckGetCn(); ++k) {
                CZlPtrk& t = sp.in.ckGetAt(k);
                sumIn += l->ckCalSegLength(t);
                tagDVT2D m;
                l->ckGetSegMiddleVt(t, &m);
                EXPECT_LE(std::abs(m.x), s * (1 + 1e-12));
                EXPECT_LE(std::abs(m.y), s * (1 + 1e-12));
            }
            for (int k = 0; k < sp.out.ckGetCn(); ++k)
                sumOut += l->ckCalSegLength(sp.out.ckGetAt(k));
            if (sp.in.ckGetCn() == 0) {
                EXPECT_EQ(sp.out.ckGetCn(), 0);
            } else {
                EXPECT_NEAR(sumIn + sumOut, len, 1e-9 * len);
            }
        }
    }
}

// --------------------------------------------------------------- rectangle cut

TEST(TrimRectCut, CirclesAndArcs) {
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        SCOPED_TRACE(s);
        const CKDReg2D sq(-s, -s, s, s);
        _CZlArc out[4];
        _CZlCirc c;
        c.vc = P(0, 0);
        c.r = 0.5 * s;
        EXPECT_EQ(c.coRegCutClip(sq, out), 0); // inside
        c.r = 2 * s;
        EXPECT_EQ(c.coRegCutClip(sq, out), -1); // round the rectangle
        c.r = 1.2 * s;                          // eight crossings
        ASSERT_EQ(c.coRegCutClip(sq, out), 4);
        for (int i = 0; i < 4; ++i) {
            tagDVT2D m;
            out[i].coGetChkPoint(&m);
            EXPECT_NEAR(std::abs(m.x), std::abs(m.y), 1e-9 * s) << i; // the corner arcs
            EXPECT_EQ(out[i].dir, 1);
        }
        c.vc = P(10 * s, 0);
        c.r = s;
        EXPECT_EQ(c.coRegCutClip(sq, out), 0); // outside: drawn whole, the device clips it
        // Touching the rectangle's corner from outside: one crossing gives no track, drawn whole.
        c.vc = P(4 * s, -s);
        c.r = 3 * s;
        EXPECT_EQ(c.coRegCutClip(sq, out), 0);
        // Arcs: outside → -1, inside → 0.
        _CZlArc a;
        a.vc() = P(10 * s, 10 * s);
        a.r = s;
        a.dir = 1;
        a.vs() = P(11 * s, 10 * s);
        a.ve() = P(10 * s, 11 * s);
        EXPECT_EQ(a.coRegCutClip(sq, out), -1);
        a.vc() = P(0, 0);
        a.r = 0.5 * s;
        a.vs() = P(0.5 * s, 0);
        a.ve() = P(0, 0.5 * s);
        EXPECT_EQ(a.coRegCutClip(sq, out), 0);
        // An arc of the big circle over the top: only the piece inside.
        a.r = 1.2 * s;
        a.vs() = P(1.2 * s, 0);
        a.ve() = P(-1.2 * s, 0);
        ASSERT_EQ(a.coRegCutClip(sq, out), 2);
        for (int i = 0; i < 2; ++i) {
            tagDVT2D m;
            out[i].coGetChkPoint(&m);
            EXPECT_GT(m.y, 0);
            EXPECT_TRUE(sq.kIsInSide(m, 1e-12 * s));
        }
    }
}

TEST(TrimRectCut, CornerCountedOnce) {
    // A circle through the two lower corners (3-4-5): each corner is taken once, from the
    // lower edge; the arc between them lies inside.
    const CKDReg2D sq(-3, -1, 3, 1);
    _CZlCirc c;
    c.vc = P(0, -5);
    c.r = 5;
    _CZlArc out[4];
    ASSERT_EQ(c.coRegCutClip(sq, out), 1);
    tagDVT2D m;
    out[0].coGetChkPoint(&m);
    EXPECT_NEAR(m.x, 0, 1e-12);
    EXPECT_NEAR(m.y, 0, 1e-12);
    EXPECT_TRUE(near(out[0].vs(), P(3, -1), 1e-12));
    EXPECT_TRUE(near(out[0].ve(), P(-3, -1), 1e-12));
    // The same circle above the rectangle: the arcs between the corners lie outside.
    c.vc = P(0, 3);
    EXPECT_EQ(c.coRegCutClip(sq, out), 0);
}

TEST(TrimRectCut, OvalsAndEllipticArcs) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        const CKDReg2D sq(-s, -s, s, s);
        _CZlEarc out[4];
        _CZlOval o;
        o.vc = P(0, 0);
        o.a = 0.5 * s;
        o.b = 0.3 * s;
        o.angle = 0.3;
        EXPECT_EQ(o.coRegCutClip(sq, out), 0);
        o.a = 3 * s;
        o.b = 2 * s;
        EXPECT_EQ(o.coRegCutClip(sq, out), -1);
        // Wide and flat: crosses the left and right edges only; the upper and lower pieces
        // lie inside.
        o.a = 2 * s;
        o.b = 0.5 * s;
        o.angle = 0;
        ASSERT_EQ(o.coRegCutClip(sq, out), 2);
        for (int i = 0; i < 2; ++i) {
            tagDVT2D m;
            out[i]._ckGetSegMiddleVt(&m);
            EXPECT_NEAR(std::abs(m.y), 0.5 * s, 1e-9 * s);
            EXPECT_NEAR(std::abs(out[i].vs().x), s, 1e-9 * s);
        }
        // The elliptic arc of its upper half: one piece.
        _CZlEarc e;
        e.vc() = P(0, 0);
        e.a = 2 * s;
        e.b = 0.5 * s;
        e.angle = 0;
        e.dir = 1;
        e.vs() = P(2 * s, 0);
        e.ve() = P(-2 * s, 0);
        ASSERT_EQ(e.coRegCutClip(sq, out), 1);
        tagDVT2D m;
        out[0]._ckGetSegMiddleVt(&m);
        EXPECT_NEAR(m.y, 0.5 * s, 1e-9 * s);
        // Away from the square: -1.
        e.vc() = P(10 * s, 10 * s);
        e.vs() = P(12 * s, 10 * s);
        e.ve() = P(8 * s, 10 * s);
        EXPECT_EQ(e.coRegCutClip(sq, out), -1);
    }
}

TEST(TrimRectCut, SwappedRecords) {
    _CZlArc a;
    a.vc() = P(1, 2);
    a.vs() = P(3, 2);
    a.ve() = P(1, 4);
    a.r = 2;
    a.dir = 1;
    _CZlArc w;
    a.coSwXyGet(w);
    EXPECT_TRUE(near(w.vc(), P(2, 1), 0));
    EXPECT_TRUE(near(w.vs(), P(2, 3), 0));
    EXPECT_TRUE(near(w.ve(), P(4, 1), 0));
    EXPECT_EQ(w.dir, 0);
    EXPECT_EQ(w.r, 2);
    _CZlCirc c;
    c.vc = P(5, -1);
    c.r = 3;
    _CZlCirc d;
    c.coSwXyGet(d);
    EXPECT_TRUE(near(d.vc, P(-1, 5), 0));
    EXPECT_EQ(d.r, 3);
}

} // namespace trimcut
