// Curve parameters, pieces of segment records, running directions and clip segments of the
// primitive curves and NURBS curves; small services of the loop search.

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/clip_seg.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/geom/crs.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/reg2d.h"
#include "db/geom/vt2d.h"
#include "db/select/pick_state.h"
#include "nurbs_support.h"
#include "track_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

using namespace tracktest;

constexpr double kTwoPi = 2 * kPi;

struct EntDel {
    void operator()(CZlEnt* e) const { e->ckDel(); }
};
using EntPtr = std::unique_ptr<CZlEnt, EntDel>;

_CZlSegk seg(BYTE attr, BYTE cut0, const tagDVT2D* p0, BYTE cut1, const tagDVT2D* p1) {
    _CZlSegk s;
    s.Set(attr, cut0, p0, cut1, p1);
    return s;
}

tagDVT2D polar(tagDVT2D c, double r, double a) { return P(c.x + r * std::cos(a), c.y + r * std::sin(a)); }

TEST(SegParams, ParameterDistances) {
    CZlArc arc;
    setArc(arc, P(0, 0), 1, 0, 3, 1);
    CZlArc cw;
    setArc(cw, P(0, 0), 1, 0, -3, 0);
    CZlCirc circ(P(0, 0), 1);
    CZlLine l = line(P(0, 0), P(2, 0));
    const double t = 1.0;
    const tagDVT2D behind = polar(P(0, 0), 1, t - 1e-7), ahead = polar(P(0, 0), 1, t + 1e-7);
    EXPECT_NEAR(arc.ckGetDT(0, t, &behind), -1e-7, 1e-12);
    EXPECT_NEAR(circ.ckGetDT(0, t, &behind), kTwoPi - 1e-7, 1e-12);
    EXPECT_NEAR(arc.ckGetDT(1, t, &behind), 1e-7, 1e-12);
    // Clockwise: the sense flips, so a point just ahead is the one just behind.
    EXPECT_NEAR(cw.ckGetDT(0, t, &ahead), -1e-7, 1e-12);
    EXPECT_NEAR(cw.ckGetDT(0, t, &behind), 1e-7, 1e-12);
    const tagDVT2D far = polar(P(0, 0), 1, t - 0.5);
    EXPECT_NEAR(arc.ckGetDT(0, t, &far), kTwoPi - 0.5, 1e-12);
    EXPECT_NEAR(arc.ckGetDT(0, t, nullptr), kTwoPi, 0);
    EXPECT_NEAR(circ.ckGetDT(0, t, nullptr), kTwoPi, 0);
    const tagDVT2D before = P(-3, 5);
    EXPECT_NEAR(l.ckGetT(&before), -1.5, 1e-15);
    EXPECT_NEAR(l.ckGetDT(0, 1.0, &before), -2.5, 1e-15); // lines are not wrapped
    EXPECT_NEAR(l.ckGetDT(1, 1.0, &before), 2.5, 1e-15);
    // Ovals take the eccentric angle.
    CZlOval o(P(1, 1), 4, 2, kPi / 2);
    const tagDVT2D top = P(1, 5), left = P(-1, 1);
    EXPECT_NEAR(o.ckGetT(&top), 0.0, 1e-12);
    EXPECT_NEAR(o.ckGetT(&left), kPi / 2, 1e-12);
    EXPECT_NEAR(o.ckGetDT(1, 0.0, &left), 3 * kPi / 2, 1e-12);
}

TEST(SegPieces, LinePieces) {
    CZlLine l = line(P(0, 0), P(10, 0));
    const tagDVT2D a = P(3, 0), b = P(8, 0);
    struct Row {
        _CZlSegk s;
        tagDVT2D from, to;
    } rows[] = {
        {seg(1, 0, nullptr, 0, nullptr), P(10, 0), P(0, 0)},           // inverse, whole: end to start
        {seg(1, _CZlSegk::E_CUT, &b, 0, nullptr), P(8, 0), P(0, 0)},  // inverse, cut at start only
        {seg(0, _CZlSegk::E_CUT, &a, _CZlSegk::E_CUT, &b), P(3, 0), P(8, 0)},
        {seg(0, 0, nullptr, _CZlSegk::E_CUT, &a), P(0, 0), P(3, 0)},
    };
    for (Row& r : rows) {
        EntPtr e(l.ckGetSegEnt(r.s, 0));
        ASSERT_EQ(e->ckType(), 1);
        auto* piece = static_cast<CZlLine*>(e.get());
        EXPECT_EQ(piece->vs().x, r.from.x);
        EXPECT_EQ(piece->ve().x, r.to.x);
        EXPECT_NEAR(l.ckCalSegLength(r.s), std::abs(r.to.x - r.from.x), 1e-12);
        tagDVT2D mid{0, 0};
        ASSERT_EQ(l.ckGetSegMiddleVt(r.s, &mid), 1);
        EXPECT_NEAR(mid.x, (r.from.x + r.to.x) / 2, 1e-12);
    }
}

TEST(SegPieces, CircleAndOvalPiecesOrWholes) {
    CZlCirc c(P(0, 0), 2);
    c.m_wLayer = 7;
    const tagDVT2D s = P(2, 0), e = P(0, 2);
    _CZlSegk noEnd = seg(0, _CZlSegk::E_CUT, &s, 0, nullptr); // cut but without an end point
    EntPtr whole(c.ckGetSegEnt(noEnd, 1));
    EXPECT_EQ(whole->ckType(), 3);
    EXPECT_EQ(whole->m_wLayer, 7);
    EXPECT_NEAR(c.ckCalSegLength(noEnd), 2 * kTwoPi, 1e-12);
    tagDVT2D mid{0, 0};
    c.ckGetSegMiddleVt(noEnd, &mid);
    EXPECT_EQ(mid.x, 2.0);
    _CZlSegk quarter = seg(0, _CZlSegk::E_CUT, &s, _CZlSegk::E_CUT, &e);
    EntPtr arc(c.ckGetSegEnt(quarter, 0));
    ASSERT_EQ(arc->ckType(), 4);
    EXPECT_EQ(static_cast<CZlArc*>(arc.get())->dir, 1);
    EXPECT_EQ(arc->m_wLayer, 0);
    EXPECT_NEAR(c.ckCalSegLength(quarter), kPi, 1e-12);
    c.ckGetSegMiddleVt(quarter, &mid);
    EXPECT_NEAR(mid.x, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(mid.y, std::sqrt(2.0), 1e-12);
    CKDReg2D reg;
    c.ckGetSegReg2D(quarter, &reg);
    EXPECT_NEAR(reg.vmin.x, 0, 1e-12);
    EXPECT_NEAR(reg.vmax.y, 2, 1e-12);
    _CZlSegk back = quarter;
    back.SetInverse(true); // clockwise from (2, 0) to (0, 2): three quarters
    EXPECT_NEAR(c.ckCalSegLength(back), 3 * kPi, 1e-12);

    CZlOval o(P(0, 0), 4, 2, 0);
    const tagDVT2D os = P(4, 0), oe = P(-4, 0);
    _CZlSegk half = seg(0, _CZlSegk::E_CUT, &os, _CZlSegk::E_CUT, &oe);
    EntPtr ea(o.ckGetSegEnt(half, 0));
    ASSERT_EQ(ea->ckType(), 6);
    o.ckGetSegMiddleVt(half, &mid);
    EXPECT_NEAR(mid.x, 0, 1e-9);
    EXPECT_NEAR(mid.y, 2, 1e-9);
    _CZlSegk all;
    all.ckInitClosed(_CkENT());
    EntPtr ov(o.ckGetSegEnt(all, 0));
    EXPECT_EQ(ov->ckType(), 5);
    o.ckGetSegMiddleVt(all, &mid);
    EXPECT_NEAR(mid.x, 4, 1e-12);
}

// A random arc cut at random points: the piece and its complement add up to the arc, the
// middle lies on the curve inside the piece's extent, and the extent holds both ends.
TEST(SegPieces, ArcPiecesAtEveryScale) {
    std::mt19937 rng(205);
    std::uniform_real_distribution<double> u(0, 1);
    for (double sc : {1e-3, 1.0, 1e3, 1e7}) {
        for (int k = 0; k < 50; ++k) {
            const tagDVT2D c = P((u(rng) - 0.5) * sc, (u(rng) - 0.5) * sc);
            const double r = sc * (0.1 + u(rng));
            const double a0 = u(rng) * kTwoPi, sweep = 0.2 + u(rng) * 5.5;
            CZlArc arc;
            setArc(arc, c, r, a0, a0 + sweep, 1);
            const double f0 = u(rng) * 0.5, f1 = 0.5 + u(rng) * 0.5;
            const tagDVT2D q0 = polar(c, r, a0 + f0 * sweep), q1 = polar(c, r, a0 + f1 * sweep);
            _CZlSegk mid = seg(0, _CZlSegk::E_CUT, &q0, _CZlSegk::E_CUT, &q1);
            _CZlSegk head = seg(0, 0, nullptr, _CZlSegk::E_CUT, &q0);
            _CZlSegk tail = seg(0, _CZlSegk::E_CUT, &q1, 0, nullptr);
            const double total = arc.ckCalSegLength(head) + arc.ckCalSegLength(mid) + arc.ckCalSegLength(tail);
            EXPECT_NEAR(total, arc.ckCalLength(), 1e-9 * r);
            EXPECT_NEAR(arc.ckCalSegLength(mid), (f1 - f0) * sweep * r, 1e-9 * r);
            tagDVT2D m{0, 0};
            arc.ckGetSegMiddleVt(mid, &m);
            const tagDVT2D want = polar(c, r, a0 + (f0 + f1) / 2 * sweep);
            EXPECT_NEAR(m.x, want.x, 1e-9 * r + 1e-9 * sc);
            EXPECT_NEAR(m.y, want.y, 1e-9 * r + 1e-9 * sc);
            CKDReg2D reg;
            arc.ckGetSegReg2D(mid, &reg);
            const double tol = 1e-9 * (r + sc);
            EXPECT_TRUE(reg.kIsInSide(q0, tol) && reg.kIsInSide(q1, tol) && reg.kIsInSide(m, tol));
            // Reversed piece: the same length and middle.
            _CZlSegk rev = seg(1, _CZlSegk::E_CUT, &q1, _CZlSegk::E_CUT, &q0);
            EXPECT_NEAR(arc.ckCalSegLength(rev), arc.ckCalSegLength(mid), 1e-9 * r);
        }
    }
}

TEST(SegDirs, RunningDirection) {
    CZlCirc c(P(0, 0), 3);
    const tagDVT2D a = P(3, 0), q1 = P(0, 3), q3 = P(0, -3), tiny = polar(P(0, 0), 3, 1e-9);
    struct Row {
        const tagDVT2D* b;
        BYTE dir;
    } rows[] = {{&q1, 0}, {&q3, 1}, {&tiny, 0}};
    for (const Row& r : rows) {
        BYTE dir = 9;
        EXPECT_EQ(c.ckGetSegDir(&a, r.b, &dir), 1);
        EXPECT_EQ(dir, r.dir);
    }
    CZlLine l = line(P(0, 0), P(10, 0));
    const tagDVT2D p2 = P(2, 0), p7 = P(7, 0), p12 = P(12, 0);
    BYTE dir = 9;
    EXPECT_EQ(l.ckGetSegDir(&p7, &p2, &dir), 1);
    EXPECT_EQ(dir, 1);
    EXPECT_EQ(l.ckGetSegDir(&p2, &p12, &dir), 0); // beyond the end
    EXPECT_EQ(dir, 0);
}

TEST(ClipSegs, GenericBuilder) {
    CZlCirc c(P(0, 0), 3);
    const tagDVT2D p0 = P(3, 0), p2 = P(0, 3), q3 = P(0, -3);
    _CZlSegk s;
    ASSERT_EQ(c.ckGetClipSeg(&p0, &p0, &p2, s), 1);
    EXPECT_TRUE(s.IsClose());
    EXPECT_FALSE(s.HasVt0() || s.HasVt1() || s.IsCutTm0());
    ASSERT_EQ(c.ckGetClipSeg(&p0, &q3, &p2, s), 1); // p1 three quarters ahead: backwards
    EXPECT_FALSE(s.IsClose());
    EXPECT_TRUE(s.IsInverse() && s.IsCutTm0() && s.IsCutTm1());
    EXPECT_EQ(s.theVt1().y, 3.0);
    CZlHole h;
    h.r = 1;
    ASSERT_EQ(h.ckGetClipSeg(&p0, &q3, &p2, s), 1);
    EXPECT_TRUE(s.IsClose());

    CZlLine l = line(P(0, 0), P(10, 0));
    const tagDVT2D start = P(0, 0), beyond = P(15, 0), mid = P(5, 0), four = P(4, 0);
    ASSERT_EQ(l.ckGetClipSeg(&start, &mid, &beyond, s), 1);
    EXPECT_FALSE(s.IsInverse());
    EXPECT_FALSE(s.IsCutTm0());
    EXPECT_FALSE(s.IsCutTm1());
    EXPECT_EQ(s.theVt1().x, 10.0);
    ASSERT_EQ(l.ckGetClipSeg(&mid, &mid, &four, s), 1);
    EXPECT_TRUE(s.IsInverse() && s.IsCutTm0() && s.IsCutTm1());
    // A zero-length piece of an open curve: 0 and the record untouched.
    _CZlSegk keep = s;
    const tagDVT2D atEnd = P(10, 0), past = P(20, 0);
    EXPECT_EQ(l.ckGetClipSeg(&atEnd, &atEnd, &past, s), 0);
    EXPECT_EQ(std::memcmp(&keep, &s, offsetof(_CZlSegk, m_ent)), 0);
    // Tracing projects the second point and can invert.
    const tagDVT2D above = P(7, 4);
    ASSERT_EQ(l.ckGetTraceSeg(&start, &mid, &above, s, 1), 1);
    EXPECT_TRUE(s.IsInverse());
    EXPECT_EQ(s.theVt1().x, 7.0);
    EXPECT_EQ(s.theVt1().y, 0.0);
}

// A closed figure-eight: clipped with both cut points at its crossing it gives the loop
// between the crossing's two parameters; the knot-change piece runs from an end to the
// nearest inside point.
TEST(ClipSegs, NurbsSelfCrossings) {
    CZlNurbs n;
    // An open curve whose middle loops over itself.
    nurbstest::setCurve(n.m_nurbs, 3,
                        {P(0, 0), P(40, 0), P(40, 30), P(20, 40), P(0, 30), P(0, 0) /*unused*/, P(40, -10)}, {},
                        nurbstest::clamped(3, {0.25, 0.5, 0.75}));
    _CZlCrsAr crs;
    ASSERT_GE(n.m_nurbs._ckCalCrossVtSelf(crs), 1);
    const tagDVT2D x{crs[0].x, crs[0].y};
    const double lo = std::min(crs[0].t1, crs[0].t2), hi = std::max(crs[0].t1, crs[0].t2);
    _CZlSegk s;
    const tagDVT2D near = P(x.x + 0.1, x.y + 0.1);
    ASSERT_EQ(n.ckGetClipSeg(&x, &near, &near, s), 1);
    EXPECT_TRUE(s.HasT0() && s.HasT1());
    EXPECT_DOUBLE_EQ(s.theT0(), lo);
    EXPECT_DOUBLE_EQ(s.theT1(), hi);
    EXPECT_TRUE(s.IsCutTm0() && s.IsCutTm1());
    EXPECT_FALSE(s.IsInverse());

    // Away from the crossing the generic builder runs.
    const double T0 = n.m_nurbs._ckGetT0(), T1 = n.m_nurbs._ckGetT1();
    const tagDVT2D a = nurbstest::coxDeBoor(n.m_nurbs, T0 + 0.02 * (T1 - T0));
    const tagDVT2D b = nurbstest::coxDeBoor(n.m_nurbs, T0 + 0.06 * (T1 - T0));
    ASSERT_EQ(n.ckGetClipSeg(&a, &a, &b, s), 1);
    EXPECT_FALSE(s.IsInverse());
    EXPECT_TRUE(s.HasVt0() && s.HasVt1());

    CKVt2Ds pts;
    pts.Add(nurbstest::coxDeBoor(n.m_nurbs, T0 + 0.3 * (T1 - T0)));
    pts.Add(nurbstest::coxDeBoor(n.m_nurbs, T0 + 0.6 * (T1 - T0)));
    pts.Add(nurbstest::coxDeBoor(n.m_nurbs, T1)); // an end: skipped
    _CZlSegk tm;
    ASSERT_EQ(n._coGetCLipSegTm(1, pts, tm), 1);
    EXPECT_TRUE(tm.IsInverse());
    EXPECT_EQ(tm.theT0(), T1);
    EXPECT_NEAR(tm.theT1(), T0 + 0.6 * (T1 - T0), 1e-6 * (T1 - T0));
    ASSERT_EQ(n._coGetCLipSegTm(0, pts, tm), 1);
    EXPECT_NEAR(tm.theT1(), T0 + 0.3 * (T1 - T0), 1e-6 * (T1 - T0));
    CKVt2Ds ends;
    ends.Add(nurbstest::coxDeBoor(n.m_nurbs, T0));
    EXPECT_EQ(n._coGetCLipSegTm(0, ends, tm), 0);
}

TEST(LoopServices, InsideClosedEntitiesAndJoinAngles) {
    CZlCirc c(P(0, 0), 2);
    CZlHole h;
    h.r = 2;
    CZlOval o(P(0, 0), 4, 1, 0);
    CZlLine l = line(P(0, 0), P(1, 1));
    const tagDVT2D in = P(1.5, 0.5), out = P(2.5, 0);
    EXPECT_EQ(_kIsInsideClosedEnt(&c, &in), 1);
    EXPECT_EQ(_kIsInsideClosedEnt(&c, &out), 0);
    EXPECT_EQ(_kIsInsideClosedEnt(&h, &in), 1);
    EXPECT_EQ(_kIsInsideClosedEnt(&o, &out), 1);
    const tagDVT2D aboveOval = P(0, 1.5);
    EXPECT_EQ(_kIsInsideClosedEnt(&o, &aboveOval), 0);
    EXPECT_EQ(_kIsInsideClosedEnt(&l, &in), 0);

    const tagDVT2D base = P(2, 0), east = P(1, 0), north = P(0, 1);
    EXPECT_NEAR(_kGetJoinTangentDir(0, &base, 0, 0, 0.1, &north, &c, &l, &east), kPi / 2, 1e-12);
    // Other a line: from the step direction to the current circle's tangent at Q (north).
    EXPECT_NEAR(_kGetJoinTangentDir(1, &base, 0, 0, 0.0, &north, &c, &l, &east), kPi / 2, 1e-12);
    EXPECT_NEAR(_kGetJoinTangentDir(1, &base, 0, 1, 0.0, &north, &c, &l, &east), -kPi / 2, 1e-12);
    // Other the circle: from its tangent at Q (negated with along) to the reference direction.
    EXPECT_NEAR(_kGetJoinTangentDir(1, &base, 0, 0, 0.0, &east, &l, &c, &east), -kPi / 2, 1e-12);
    EXPECT_NEAR(_kGetJoinTangentDir(1, &base, 1, 0, 0.0, &east, &l, &c, &east), kPi / 2, 1e-12);
}

// The nearest picked track wins, and the side is read in the running direction of the order.
TEST(PathTracks, NearestTrackAndItsSide) {
    CZlEntGrp eg;
    const int il = eg.ckInc(new CZlLine(_CZlEntAttr{}, P(0, 0), P(10, 0)), 1, 0, nullptr);
    CZlPtrkGrp g;
    g.ckInc(plain(P(0, 0), P(10, 0), il, &eg), nullptr);
    g.ckInc(plain(P(0, 3), P(10, 3)), nullptr);
    const tagDVT2D above = P(5, 1), nearPlain = P(5, 2.5), beyond = P(-4, 0.1);
    EXPECT_EQ(g.ckFindNearSeg(&above, 2, nullptr), 0);
    EXPECT_EQ(g.ckFindNearSeg(&nearPlain, 2, nullptr), 1);
    // Beyond the line's start: measured to the start point, 4.0 against the plain track's 5.
    EXPECT_EQ(g.ckFindNearSeg(&beyond, 2, nullptr), 0);
    const int c = eg.ckGetEntAt(il)->ckGetRefDir(&above);
    ASSERT_NE(c, 0);
    EXPECT_EQ(g.ckGetRefDir(&above, 2, nullptr), c);
    const int backwards[2] = {-1, 1};
    EXPECT_EQ(g.ckGetRefDir(&above, 2, backwards), -c);
    g.ckGetAt(0).SetInverse(true);
    EXPECT_EQ(g.ckGetRefDir(&above, 2, backwards), c);
}

// An arc track is measured to its own sweep: a point by the missing part of the circle is
// nearer a line leaving the arc's start than the arc, at every scale and near the start.
TEST(PathTracks, NearestTrackMeasuresArcsToTheirSweep) {
    std::mt19937 rng(94);
    std::uniform_real_distribution<double> u(0, 1);
    for (double sc : {1e-3, 1.0, 1e3, 1e7}) {
        for (int k = 0; k < 20; ++k) {
            SCOPED_TRACE(testing::Message() << sc << " " << k);
            const tagDVT2D c = P((u(rng) - 0.5) * sc, (u(rng) - 0.5) * sc);
            const double r = sc * (0.2 + u(rng));
            const double a0 = u(rng) * kTwoPi, sweep = 0.5 + u(rng) * 4.5;
            const double theta = k % 2 ? 0.3 : 1e-4; // how far before the start
            const tagDVT2D s0 = polar(c, r, a0), s1 = polar(c, r, a0 + sweep);
            CZlEntGrp eg;
            CZlArc arcRec;
            setArc(arcRec, c, r, a0, a0 + sweep, 1);
            const int ia = eg.ckInc(new CZlArc(arcRec), 1, 0, nullptr);
            const int ic = eg.ckInc(new CZlCirc(c, r), 1, 0, nullptr);
            // Backwards along the tangent at the start.
            const tagDVT2D back = P(s0.x + 2 * r * std::sin(a0), s0.y - 2 * r * std::cos(a0));
            const int il = eg.ckInc(new CZlLine(_CZlEntAttr{}, s0, back), 1, 0, nullptr);
            CZlPtrkGrp g;
            CZlPtrk whole; // the arc entity
            whole.Set(0, 0, &s0, 0, &s1);
            whole.m_ent = _CkENT(&eg, ia);
            g.ckInc(whole, nullptr);
            CZlPtrk cut; // the circle cut to the same sweep
            cut.Set(0, _CZlSegk::E_CUT, &s0, _CZlSegk::E_CUT, &s1);
            cut.m_ent = _CkENT(&eg, ic);
            g.ckInc(cut, nullptr);
            CZlPtrk tangent;
            tangent.Set(0, 0, &s0, 0, &back);
            tangent.m_ent = _CkENT(&eg, il);
            g.ckInc(tangent, nullptr);
            const tagDVT2D missing = polar(c, r, a0 - theta);
            const tagDVT2D onArc = polar(c, r * 1.01, a0 + sweep / 2);
            for (int arcPos : {0, 1}) {
                const int order[2] = {arcPos, 2};
                EXPECT_EQ(g.ckFindNearSeg(&missing, 2, order), 1) << arcPos;
                EXPECT_EQ(g.ckFindNearSeg(&onArc, 2, order), 0) << arcPos;
            }
        }
    }
}

TEST(PathTracks, LengthsOfEntityTracks) {
    CZlEntGrp eg;
    const int il = eg.ckInc(new CZlLine(_CZlEntAttr{}, P(0, 0), P(10, 0)), 1, 0, nullptr);
    const int ic = eg.ckInc(new CZlCirc(P(0, 0), 1), 1, 0, nullptr);
    CZlPtrkGrp g;
    CZlPtrk t;
    const tagDVT2D a = P(2, 0), b = P(5, 0);
    t.Set(0, _CZlSegk::E_CUT, &a, _CZlSegk::E_CUT, &b);
    t.m_ent = _CkENT(&eg, il);
    g.ckInc(t, nullptr);
    CZlPtrk c;
    c.ckInitClosed(_CkENT(&eg, ic));
    g.ckInc(c, nullptr);
    const tagDVT2D q = P(1, 7);
    g.ckInc(CZlPtrk(), nullptr); // a plain track of length 0
    g.ckGetAt(2).Set(0, 0, &a, 0, &q);
    EXPECT_NEAR(g.ckCalLength(), 3 + kTwoPi + std::hypot(1, 7), 1e-12);
    CKDReg2D reg;
    g.ckCalReg2D(&reg);
    EXPECT_NEAR(reg.vmin.x, -1, 1e-12);
    EXPECT_NEAR(reg.vmax.y, 7, 1e-12);
}

} // namespace
