// Path tracks and path-track groups: list operations, matching, free chains, clones, plain
// tracks and the NURBS curve cut into tracks.

#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/geom/ptrk_grp.h"
#include "nurbs_support.h"
#include "track_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using tracktest::P;

CZlPtrk plain(tagDVT2D a, tagDVT2D b, int idx = -1, CZlEntGrp* grp = nullptr) {
    CZlPtrk t;
    t.Set(0, 0, &a, 0, &b);
    t.m_ent = _CkENT(grp, idx);
    return t;
}

void expectPt(const tagDVT2D& p, double x, double y) {
    EXPECT_DOUBLE_EQ(p.x, x);
    EXPECT_DOUBLE_EQ(p.y, y);
}

TEST(PathTracks, PolygonTracks) {
    CZlPtrkGrp g;
    const tagDVT2D box[2] = {P(1, 2), P(5, 7)};
    EXPECT_EQ(g.ckExIncPoly(1, box, _CkENT()), 0);
    EXPECT_EQ(g.ckGetCn(), 0);
    ASSERT_EQ(g.ckExIncPoly(2, box, _CkENT()), 1);
    ASSERT_EQ(g.ckGetCn(), 4);
    const double want[4][4] = {{1, 2, 5, 2}, {5, 2, 5, 7}, {5, 7, 1, 7}, {1, 7, 1, 2}};
    for (int i = 0; i < 4; ++i) {
        expectPt(g.ckGetAt(i).m_vt0, want[i][0], want[i][1]);
        expectPt(g.ckGetAt(i).m_vt1, want[i][2], want[i][3]);
        EXPECT_TRUE(g.ckGetAt(i).HasVt0() && g.ckGetAt(i).HasVt1());
        EXPECT_EQ(g.ckGetAt(i).m_ent.idx, -1);
    }
    EXPECT_EQ(g.ckExIsPoly(), 1);
    CKIntAr idx;
    EXPECT_EQ(g.ckGetEntIAr(idx), 1); // -1 once
    EXPECT_EQ(idx.ckGetAt(0), -1);
    EXPECT_NEAR(g.ckCalLength(), 18.0, 1e-12);

    // Three points whose last is the first within 1e-6: no closing track.
    CZlPtrkGrp h;
    const tagDVT2D tri[3] = {P(0, 0), P(4, 0), P(5e-7, 0)};
    ASSERT_EQ(h.ckExIncPoly(3, tri, _CkENT()), 1);
    EXPECT_EQ(h.ckGetCn(), 2);
    const tagDVT2D open[3] = {P(0, 0), P(4, 0), P(4, 3)};
    h.ckEmpty();
    h.ckExIncPoly(3, open, _CkENT());
    EXPECT_EQ(h.ckGetCn(), 3);
    EXPECT_NEAR(h.ckCalLength(), 12.0, 1e-12);
    CZlPtrkGrp empty;
    EXPECT_EQ(empty.ckCalLength(), 0.0);
}

TEST(PathTracks, AddRemoveToggleAndMatching) {
    CZlPtrkGrp g;
    const CZlPtrk a = plain(P(0, 0), P(1, 0));
    const CZlPtrk reversed = plain(P(1, 0.0004), P(0, 0)); // same ends within 0.001
    const CZlPtrk other = plain(P(0, 0), P(2, 0));
    struct Row {
        int removeMode, force;
        const CZlPtrk* track;
        int count;
    } rows[] = {
        {0, 0, &a, 1},        // add
        {0, 0, &reversed, 1}, // already there (reversed): nothing
        {1, 0, &other, 1},    // remove a missing one: nothing
        {0, 1, &reversed, 0}, // toggle removes
        {1, 1, &other, 1},    // toggle adds
        {1, 0, &other, 0},    // remove
    };
    for (const Row& r : rows) {
        EXPECT_EQ(g.ckExInc(r.removeMode, *r.track, nullptr, 0, r.force), 1);
        EXPECT_EQ(g.ckGetCn(), r.count);
    }
    // Any two tracks of one closed entity match; tracks of different entities do not.
    CZlEntGrp eg;
    CZlPtrk c1, c2;
    c1.ckInitClosed(_CkENT(&eg, 3));
    c2 = plain(P(9, 9), P(8, 8), 3, &eg);
    g.ckInc(c1, nullptr);
    EXPECT_EQ(g.ckMatchPtrk(c2), 0);
    c2.m_ent.idx = 4;
    EXPECT_EQ(g.ckMatchPtrk(c2), -1);
    EXPECT_EQ(g.isEntOf(_CkENT(&eg, 3)), 1);
    EXPECT_EQ(g.isEntOf(_CkENT(&eg, 4)), 0);
}

// Three tracks picked first, second (joined to the end of the first), third (joined to the
// free start of the first); and chains broken by closed tracks and gaps.
TEST(PathTracks, TracingFreeChains) {
    CZlPtrkGrp g;
    g.ckInc(plain(P(0, 0), P(1, 0)), nullptr);
    g.ckInc(plain(P(1, 0), P(1, 1)), nullptr);
    g.ckInc(plain(P(-1, 0), P(0, 0.0005)), nullptr);
    for (int a = 0; a < 3; ++a) {
        int b = -9, e = -9;
        g.ckTarceFree(nullptr, a, b, e);
        EXPECT_EQ(b, 0) << a;
        EXPECT_EQ(e, 2) << a;
    }
    CZlPtrk closed;
    closed.ckInitClosed(_CkENT(nullptr, 5));
    g.ckInc(closed, nullptr);
    g.ckInc(plain(P(7, 7), P(8, 8)), nullptr);
    g.ckInc(plain(P(8, 8), P(9, 7)), nullptr);
    const int want[][3] = {{3, 3, 3}, {4, 4, 5}, {5, 4, 5}};
    for (const auto& w : want) {
        int b = -9, e = -9;
        g.ckTarceFree(nullptr, w[0], b, e);
        EXPECT_EQ(b, w[1]) << w[0];
        EXPECT_EQ(e, w[2]) << w[0];
    }
}

// Copies of a track own their own clone: copying groups (as ckInc does) and destroying them
// frees every clone once (clean under AddressSanitizer).
TEST(PathTracks, CopiesOwnTheirClones) {
    CZlEntGrp eg;
    const int i0 = eg.ckInc(new CZlLine(_CZlEntAttr{}, P(0, 0), P(3, 0)), 1, 0, nullptr);
    const int i1 = eg.ckInc(new CZlCirc(P(5, 5), 2), 1, 0, nullptr);
    ASSERT_GE(i0, 0);
    ASSERT_GE(i1, 0);
    CZlPtrkGrp g;
    CZlPtrk t = plain(P(0, 0), P(3, 0), i0, &eg);
    g.ckInc(t, nullptr);
    CZlPtrk c;
    c.ckInitClosed(_CkENT(&eg, i1));
    g.ckInc(c, nullptr);
    g.ckBuildClone();
    ASSERT_NE(g.ckGetAt(0).m_pClone, nullptr);
    ASSERT_NE(g.ckGetAt(1).m_pClone, nullptr);
    {
        CZlPtrkGrp copy = g;
        CZlPtrkGrp assigned;
        assigned = copy;
        for (int i = 0; i < 2; ++i) {
            EXPECT_NE(copy.ckGetAt(i).m_pClone, g.ckGetAt(i).m_pClone);
            EXPECT_NE(assigned.ckGetAt(i).m_pClone, copy.ckGetAt(i).m_pClone);
            EXPECT_EQ(copy.ckGetAt(i).m_pClone->ckType(), g.ckGetAt(i).m_pClone->ckType());
        }
        CZlPtrkGrp more;
        for (int k = 0; k < 50; ++k) more.ckInc(copy.ckGetAt(k % 2), nullptr); // the array grows and moves
        more.ckRemove(10, 20, 1, nullptr);
        EXPECT_EQ(more.ckGetCn(), 30);
    }
    EXPECT_EQ(g.ckGetAt(0).ckGetEntPtr(), g.ckGetAt(0).m_pClone);
}

TEST(PathTracks, MatchingClonesAfterRenumbering) {
    CZlEntGrp eg;
    auto* l0 = new CZlLine(_CZlEntAttr{}, P(0, 0), P(3, 0));
    auto* l1 = new CZlLine(_CZlEntAttr{}, P(0, 5), P(3, 5));
    eg.ckInc(l0, 1, 0, nullptr);
    eg.ckInc(l1, 1, 0, nullptr);
    CZlPtrkGrp g;
    g.ckInc(plain(P(0, 5), P(3, 5), 1, &eg), nullptr);
    g.ckBuildClone();
    EXPECT_FALSE(g.ckGetAt(0)._ckIsDisMatchClone());
    // The first entity goes: the tracked one is found at its new index.
    eg.theEntAr().erase(eg.theEntAr().begin());
    l0->ckDel();
    g.ckMatchClone();
    EXPECT_FALSE(g.ckGetAt(0)._ckIsDisMatchClone());
    EXPECT_EQ(g.ckGetAt(0).m_ent.idx, 0);
    // Now the tracked one goes too: not matched, the index stays.
    eg.theEntAr().clear();
    l1->ckDel();
    g.ckMatchClone();
    EXPECT_TRUE(g.ckGetAt(0)._ckIsDisMatchClone());
    EXPECT_EQ(g.ckGetAt(0).m_ent.idx, 0);
    // No walker asks the missing entity.
    tagDVT2D mid{0, 0};
    EXPECT_EQ(g.ckGetAt(0).ckGetSegMiddleVt(&mid), 0);
    EXPECT_EQ(g.ckGetAt(0).ckCalLength(), 0.0);
    int part = 0;
    double d2 = 0;
    const tagDVT2D at = P(1, 5);
    EXPECT_EQ(g.ckGetAt(0).ckSelSeg(&at, &part, &d2), 0);
    EXPECT_EQ(g.ckFindNearSeg(&at, 1, nullptr), -1);
    EXPECT_EQ(g.ckGetRefDir(&at, 1, nullptr), 0);
}

TEST(PathTracks, PlainTracksHaveMidpointsButNoSide) {
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        CZlPtrkGrp g;
        g.ckInc(plain(P(0, 0), P(4 * s, 2 * s)), nullptr);
        tagDVT2D mid{0, 0};
        ASSERT_EQ(g.ckGetAt(0).ckGetSegMiddleVt(&mid), 1);
        EXPECT_DOUBLE_EQ(mid.x, 2 * s);
        EXPECT_DOUBLE_EQ(mid.y, s);
        tagDVT2D any{0, 0};
        CZlPtrk none; // no points present: the middle
        none.m_vt0 = P(0, 0);
        none.m_vt1 = P(2 * s, 0);
        none.coGetAnyVtOnSeg(any);
        EXPECT_DOUBLE_EQ(any.x, s);
        const tagDVT2D off = P(2 * s, 3 * s);
        EXPECT_EQ(g.ckFindNearSeg(&off, 1, nullptr), 0);
        EXPECT_EQ(g.ckGetRefDir(&off, 1, nullptr), 0);
    }
}

TEST(PathTracks, ListOperationsKeepTheExtent) {
    CZlPtrkGrp g;
    for (int i = 0; i < 5; ++i) g.ckInc(plain(P(i, 0), P(i + 1, i)), nullptr);
    g.ckCalReg2D(nullptr);
    EXPECT_DOUBLE_EQ(g.theReg().vmax.x, 5.0);
    CKDReg2D removed;
    g.ckDec(2, 1, &removed);
    EXPECT_EQ(g.ckGetCn(), 3);
    EXPECT_DOUBLE_EQ(removed.vmin.x, 3.0);
    EXPECT_DOUBLE_EQ(g.theReg().vmax.x, 3.0);
    g.ckInsert(1, plain(P(-2, -2), P(0, 0)), 2);
    EXPECT_EQ(g.ckGetCn(), 5);
    g.ckMove(10, 1);
    tagDVT2D v{0, 0};
    g.ckGetVt(1, 1, v);
    expectPt(v, 10, 1);
    EXPECT_EQ(g.ckGetVt0(v), 1);
    expectPt(v, 10, 1);
    const tagDVT2D onEnd = P(10, 1);
    EXPECT_EQ(g.ckMatchTerm(_CkENT(), &onEnd), 0); // plain tracks have no terminal match
    EXPECT_EQ(g.ckRemove(4, 2, 0, nullptr), 0);  // outside the array: refused
    g.ckEmpty();
    EXPECT_EQ(g.ckGetVt0(v), 0);
}

// A NURBS curve cut into tracks: any cut order gives tracks in parameter order, and a cut
// within 1e-6 of the start adds no zero-length track.
TEST(PathTracks, NurbsCurveCutIntoTracks) {
    CZlNurbs n;
    nurbstest::setCurve(n.m_nurbs, 3, {P(0, 0), P(10, 20), P(30, -10), P(40, 0), P(50, 10), P(60, 0)}, {},
                        nurbstest::clamped(3, {0.3, 0.6}));
    CZlEntGrp eg;
    _CkENT ref(&eg, 0);
    const double ts[] = {0.7, 0.2, 0.45};
    tagDVT2D cuts[3];
    for (int i = 0; i < 3; ++i) cuts[i] = nurbstest::coxDeBoor(n.m_nurbs, ts[i]);
    CZlPtrkGrp g;
    ASSERT_EQ(n.ckCalGetSegPtrkAr(g, ref, 3, cuts), 4);
    ASSERT_EQ(g.ckGetCn(), 4);
    const double bounds[5] = {0.0, 0.2, 0.45, 0.7, 1.0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(g.ckGetAt(i).m_t0, bounds[i], 1e-6);
        EXPECT_NEAR(g.ckGetAt(i).m_t1, bounds[i + 1], 1e-6);
        EXPECT_EQ(g.ckGetAt(i).m_ent.idx, 0);
    }
    CZlPtrkGrp h;
    tagDVT2D atStart[2] = {nurbstest::coxDeBoor(n.m_nurbs, 5e-7), cuts[0]};
    ASSERT_EQ(n.ckCalGetSegPtrkAr(h, ref, 2, atStart), 2);
    EXPECT_NEAR(h.ckGetAt(0).m_t0, 0.0, 1e-9);
    EXPECT_NEAR(h.ckGetAt(0).m_t1, 0.7, 1e-6);
}

} // namespace
