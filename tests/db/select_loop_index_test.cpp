// Loops of path-track groups: the loop index, toggles of a loop picked again, matching by
// entities and points, absorbing enclosed loops and linking tracks into a chain.

#include "db/geom/ptrk_grp.h"
#include "db/geom/sub_grp.h"
#include "db/select/loop_auto.h"
#include "select_support.h"
#include "tests/support/test_math.h"

namespace {

using namespace seltest;

CZlPtrk plainTrack(tagDVT2D a, tagDVT2D b) {
    CZlPtrk t;
    t.Set(0, 0, &a, 0, &b);
    return t;
}

CZlPtrk cutTrack(CZlEntGrp* g, int idx, tagDVT2D a, tagDVT2D b) {
    CZlPtrk t;
    t.Set(0, _CZlSegk::E_CUT, &a, _CZlSegk::E_CUT, &b);
    t.m_ent = _CkENT(g, idx);
    return t;
}

CZlPtrk closedTrack(CZlEntGrp* g, int idx) {
    CZlPtrk t;
    t.ckInitClosed(_CkENT(g, idx));
    return t;
}

class LoopIndex : public SelDb {
protected:
    // A group holding one loop of the square of four lines (indexes first..first+3).
    CZlPtrkGrp squareLoop(int first, double x0, double y0, double side) {
        CZlPtrkGrp g(&base);
        const tagDVT2D c[4] = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
        for (int i = 0; i < 4; ++i) {
            CZlPtrk t;
            t.Set(0, 0, &c[i], 0, &c[(i + 1) % 4]);
            t.m_ent = _CkENT(grp(), first + i);
            g.ckInc(t, nullptr);
        }
        g.m_loopCn = {4};
        g.ckCalReg2D(nullptr);
        return g;
    }
    int addSquare(double x0, double y0, double side) {
        const int first = grp()->ckGetEntCn();
        const tagDVT2D c[4] = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
        for (int i = 0; i < 4; ++i) add(line(c[i], c[(i + 1) % 4]));
        return first;
    }
};

TEST_F(LoopIndex, IndexAddRemoveAndAppend) {
    CZlPtrkGrp g(&base);
    EXPECT_EQ(g.ckDecLoop(1, nullptr), 0); // no loop
    const tagDVT2D box[2] = {{0, 0}, {2, 1}};
    ASSERT_EQ(g.ckIncLoop(2, box, nullptr, 1), 1);
    EXPECT_EQ(g.ckIncLoop(1, box, nullptr, 1), 0); // refused polygon: nothing
    const tagDVT2D tri[3] = {{5, 5}, {6, 5}, {5, 6}};
    ASSERT_EQ(g.ckIncLoop(3, tri, nullptr, 1), 1);
    CKDReg2D one;
    one.kPreReg();
    one.kExpand(tagDVT2D{9, 9});
    ASSERT_EQ(g.ckIncLoop(plainTrack({9, 9}, {9, 9}), &one), 1);
    EXPECT_EQ(g.ckGetLoopCn(), 3);
    EXPECT_EQ(g.ckGetCn(), 8);
    struct Row {
        int k, first, count;
    } rows[] = {{0, 0, 4}, {1, 4, 3}, {2, 7, 1}, {3, 8, 0}};
    for (const Row& r : rows) {
        int n = -1;
        EXPECT_EQ(g.ckGetLoopIndex(r.k, &n), r.first) << r.k;
        EXPECT_EQ(n, r.count) << r.k;
    }
    EXPECT_DOUBLE_EQ(g.theReg().vmax.x, 9.0);
    // Removing the middle loop keeps the others and reports its extent.
    CKDReg2D reg;
    g.ckRemoveLoop(1, 1, &reg);
    EXPECT_EQ(g.ckGetLoopCn(), 2);
    EXPECT_EQ(g.ckGetCn(), 5);
    EXPECT_DOUBLE_EQ(reg.vmin.x, 5.0);
    EXPECT_DOUBLE_EQ(reg.vmax.y, 6.0);
    EXPECT_DOUBLE_EQ(g.ckGetAt(4).m_vt0.x, 9.0);

    // Appending another group's loops; removing a set of them from the last.
    CZlPtrkGrp h(&base);
    h.ckIncLoop(3, tri, nullptr, 1);
    h.ckIncLoop(2, box, nullptr, 1);
    g.coIncLoops(h, 1);
    EXPECT_EQ(g.ckGetLoopCn(), 4);
    EXPECT_EQ(g.ckGetCn(), 12);
    g.coRemoveLoops({0, 2}, 1, &reg);
    ASSERT_EQ(g.ckGetLoopCn(), 2);
    EXPECT_EQ(g.m_loopCn, (std::vector<UINT>{1, 4}));
    EXPECT_DOUBLE_EQ(reg.vmin.x, 0.0);
    EXPECT_DOUBLE_EQ(reg.vmax.x, 6.0);
    EXPECT_EQ(g.ckDecLoop(1, nullptr), 1);
    EXPECT_EQ(g.ckDecLoop(1, nullptr), 1);
    EXPECT_EQ(g.ckDecLoop(1, nullptr), 0);
    EXPECT_EQ(g.ckGetCn(), 0);
}

TEST_F(LoopIndex, CirclePickedAgainToggles) {
    const int c = add(circle({0, 0}, 5));
    CZlPtrkGrp loops(&base);
    CZlPtrkGrp pick(&base);
    pick.ckInc(closedTrack(grp(), c), nullptr);
    pick.ckCalReg2D(nullptr);
    // With force: added, then removed.
    EXPECT_EQ(loops.ckExIncLoop(0, &pick, 1, 0, 1), 1);
    EXPECT_EQ(loops.ckGetLoopCn(), 1);
    EXPECT_NEAR(loops.theReg().vmax.x, 5.0, 1e-9);
    EXPECT_EQ(loops.ckExIncLoop(0, &pick, 1, 0, 1), -1);
    EXPECT_EQ(loops.ckGetLoopCn(), 0);
    EXPECT_EQ(loops.ckGetCn(), 0);
    // Without force the second pick changes nothing; remove mode on a missing loop neither.
    EXPECT_EQ(loops.ckExIncLoop(0, &pick, 1, 0, 0), 1);
    EXPECT_EQ(loops.ckExIncLoop(0, &pick, 1, 0, 0), 0);
    EXPECT_EQ(loops.ckGetLoopCn(), 1);
    EXPECT_EQ(loops.ckExIncLoop(1, &pick, 1, 0, 0), -1);
    EXPECT_EQ(loops.ckExIncLoop(1, &pick, 1, 0, 0), 0);
    EXPECT_EQ(loops.ckGetLoopCn(), 0);
    // The trace tolerance is put back.
    EXPECT_DOUBLE_EQ(_kGetSelectTolr(), 1.0);
}

TEST_F(LoopIndex, MatchingByEntitiesAndPoints) {
    for (double s : tvtest::kScales) {
        base.thisEntGrpRoot()->ckEmpty();
        const int first = addSquare(0, 0, 10 * s);
        CZlPtrkGrp held = squareLoop(first, 0, 0, 10 * s);
        CZlPtrkGrp loops(&base);
        loops.coIncLoops(held, 1);
        _CTraceScope trace(&base, 0.001);
        // The same square traced from another corner and backwards matches.
        CZlPtrkGrp again(&base);
        for (int i = 3; i >= 0; --i) {
            CZlPtrk t = held.ckGetAt((i + 2) % 4);
            std::swap(t.m_vt0, t.m_vt1);
            again.ckInc(t, nullptr);
        }
        EXPECT_EQ(loops.ckMatchLoop(again), 0) << s;
        // The same entities cut at different points make another loop.
        CZlPtrkGrp cut(&base);
        for (int i = 0; i < 4; ++i) {
            CZlPtrk t = held.ckGetAt(i);
            t.m_vt1 = {(t.m_vt0.x + t.m_vt1.x) / 2, (t.m_vt0.y + t.m_vt1.y) / 2};
            t.SetCutTm1(true);
            cut.ckInc(t, nullptr);
        }
        EXPECT_EQ(loops.ckMatchLoop(cut), -1) << s;
        // One entity short: no match by entities.
        CZlPtrkGrp three(&base);
        for (int i = 0; i < 3; ++i) three.ckInc(held.ckGetAt(i), nullptr);
        EXPECT_EQ(loops.ckMatchLoop(three), -1) << s;
    }
}

TEST_F(LoopIndex, PointMatchOfPlainAndMissingEntities) {
    const int l = add(line({0, 0}, {10, 0}));
    // A track of an entity that is gone (index beyond the group) is never asked for its middle.
    CZlPtrk gone = cutTrack(grp(), l + 5, {0, 0}, {10, 0});
    CZlPtrk same = gone;
    EXPECT_EQ(CZlPtrkGrp::_ckMatchLoopVts(gone, 1, &same), 0);
    // A plain track: its middle is the midpoint; plain tracks pick nothing.
    CZlPtrk p = plainTrack({0, 0}, {4, 0});
    CZlPtrk q = plainTrack({0, 0}, {4, 0});
    EXPECT_EQ(CZlPtrkGrp::_ckMatchLoopVts(p, 1, &q), 0);
    // An entity track picks its ends and middle on the same line.
    CZlPtrk a = cutTrack(grp(), l, {2, 0}, {6, 0});
    CZlPtrk b = cutTrack(grp(), l, {1, 0}, {7, 0});
    _CTraceScope trace(&base, 0.001);
    EXPECT_EQ(CZlPtrkGrp::_ckMatchLoopVts(a, 1, &b), 1);
    EXPECT_EQ(CZlPtrkGrp::_ckMatchLoopVts(b, 1, &a), 0); // b's ends lie beyond a
    // Closed tracks always answer 1.
    CZlPtrk c = closedTrack(grp(), l);
    EXPECT_EQ(CZlPtrkGrp::_ckMatchLoopVts(c, 0, nullptr), 1);
}

TEST_F(LoopIndex, EnclosingOutlineAbsorbsLoops) {
    const int a = addSquare(1, 1, 2), b = addSquare(5, 1, 2), c = addSquare(20, 20, 2);
    const int outer = addSquare(0, 0, 10);
    CZlPtrkGrp islands(&base);
    islands.coIncLoops(squareLoop(a, 1, 1, 2), 1);
    islands.coIncLoops(squareLoop(b, 5, 1, 2), 1);
    islands.coIncLoops(squareLoop(c, 20, 20, 2), 1);
    CZlPtrkGrp big = squareLoop(outer, 0, 0, 10);
    CZlSubGrp curve;
    COkEntAr removed;
    ASSERT_EQ(islands.coIncInLoopOneWithRemove(big, curve, removed), 1);
    ASSERT_EQ(islands.ckGetLoopCn(), 2);
    EXPECT_EQ(islands.ckGetAt(0).m_ent.idx, c);
    EXPECT_EQ(islands.ckGetAt(4).m_ent.idx, outer);
    ASSERT_EQ(removed.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(removed.coFindOf(_CkENT(grp(), (i < 4 ? b : a) + i % 4)), i);
    EXPECT_EQ(curve.ckGetCn(), 8); // both remaining loops
    // Absorbing nothing appends the outline's pieces.
    CZlSubGrp more;
    CZlPtrkGrp small = squareLoop(a, 1, 1, 2);
    EXPECT_EQ(islands.coIncInLoopOneWithRemove(small, more, removed), 1);
    EXPECT_EQ(islands.ckGetLoopCn(), 3);
    EXPECT_EQ(more.ckGetCn(), 4);
    EXPECT_EQ(removed.size(), 8u);
}

TEST_F(LoopIndex, IslandThatMatchesNothingFailsTheMatch) {
    const int outer = addSquare(0, 0, 10), in1 = addSquare(2, 2, 2), in2 = addSquare(6, 6, 2);
    CZlPtrkGrp held(&base);
    held.coIncLoops(squareLoop(outer, 0, 0, 10), 1);
    held.coIncLoops(squareLoop(in1, 2, 2, 2), 1);
    CZlPtrkGrp cand(&base);
    cand.coIncLoops(squareLoop(outer, 0, 0, 10), 1);
    cand.coIncLoops(squareLoop(in1, 2, 2, 2), 1);
    std::vector<int> got;
    _CTraceScope trace(&base, 0.001);
    EXPECT_EQ(held.coMatchLoops(cand, got), 1);
    EXPECT_EQ(got, (std::vector<int>{0, 1}));
    cand.coIncLoops(squareLoop(in2, 6, 6, 2), 1);
    EXPECT_EQ(held.coMatchLoops(cand, got), 0);
    CZlPtrkGrp none(&base);
    EXPECT_EQ(none.coMatchLoops(cand, got), 0); // no loop held
}

TEST_F(LoopIndex, LinkingTracksIntoAChain) {
    const tagDVT2D A{0, 0}, B{4, 0}, C{2, 3}, D{9, 9}, E{12, 9};
    struct Row {
        const char* name;
        std::vector<std::pair<tagDVT2D, tagDVT2D>> tracks;
        int result;
        std::vector<int> order;
    } rows[] = {
        {"triangle with reversed tracks", {{A, B}, {C, B}, {A, C}}, 3, {0, ~1, ~2}},
        {"two disjoint lines", {{A, B}, {D, E}}, 0, {}},
        {"one open track", {{A, B}}, 1, {0}},
        {"open chain grown at the front", {{B, C}, {E, D}, {A, B}, {C, D}}, 1, {2, 0, 3, ~1}},
        {"ends within the tolerance", {{A, B}, {{4.0004, 0}, C}, {{2, 3.0009}, {0.0005, 0}}}, 3, {0, 1, 2}},
    };
    for (const Row& r : rows) {
        CZlPtrkGrp g;
        for (auto& [p, q] : r.tracks) g.ckInc(plainTrack(p, q), nullptr);
        std::vector<int> order(r.tracks.size(), -99);
        EXPECT_EQ(g.ckLinkPre(int(order.size()), order.data()), r.result) << r.name;
        if (r.result) {
            EXPECT_EQ(order, r.order) << r.name;
        }
    }
    // Closed tracks: alone 2, among others 0.
    const int c = add(circle({0, 0}, 1));
    CZlPtrkGrp g;
    g.ckInc(closedTrack(grp(), c), nullptr);
    int order[2];
    EXPECT_EQ(g.ckLinkPre(1, order), 2);
    g.ckInc(plainTrack(A, B), nullptr);
    EXPECT_EQ(g.ckLinkPre(2, order), 0);
}

TEST_F(LoopIndex, TrackPicksAndShift) {
    CZlPtrkGrp g(&base);
    const tagDVT2D box[2] = {{0, 0}, {10, 10}};
    g.ckIncLoop(2, box, nullptr, 1);
    const tagDVT2D inner[2] = {{2, 2}, {4, 4}};
    g.ckIncLoop(2, inner, nullptr, 1);
    _CTraceScope trace(&base, 0.5);
    double d = -1;
    const tagDVT2D nearInner{4.2, 3}, nearBoth{3, 1.8}, far{7, 7};
    EXPECT_EQ(g.ckSelLoop(&nearInner, &d), 1);
    EXPECT_NEAR(d, 0.04, 1e-9);
    EXPECT_EQ(g.ckSelLoop(&far, &d), -1);
    EXPECT_EQ(g.ckSelPtrk(&nearBoth, 4, 4, &d), 0); // inner loop's bottom edge
    EXPECT_EQ(g.ckSelFree(&nearInner, &d), 5);
    g._ckShiftTrace(1, 3, 0);
    EXPECT_DOUBLE_EQ(g.ckGetAt(1).m_vt0.x, 0.0); // the left edge moved up
    EXPECT_DOUBLE_EQ(g.ckGetAt(2).m_vt0.x, 10.0);
    g._ckShiftTrace(3, 1, 0); // first not below last: nothing
    EXPECT_DOUBLE_EQ(g.ckGetAt(1).m_vt0.x, 0.0);
}

} // namespace
