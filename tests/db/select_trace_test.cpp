// Tracing connected entities from a pick: loops around the pick, free paths both ways, turns
// at touching ends, whole circles and the smallest track kept.

#include "db/geom/ptrk_grp.h"
#include "select_support.h"

namespace {

using namespace seltest;

class AutoTrace : public SelDb {
protected:
    void tolerance(double t) { _kPreSelect(&base, t, nullptr); }
    int traceLoop(tagDVT2D p, int remove = 0, int ctrl = 0) {
        reg.kPreReg();
        return grp()->ckSelAutoTraceLoop(remove, &p, &loops, &reg, 0, ctrl, 0, 0);
    }
    int traceFree(tagDVT2D p, int remove = 0, int ctrl = 0) {
        reg.kPreReg();
        return grp()->ckSelAutoTraceFree(remove, &p, &free, &reg, 0, ctrl, 0, 0, nullptr);
    }
    void reset(double s) {
        base.thisEntGrpRoot()->ckEmpty();
        loops.ckEmpty();
        free.ckEmpty();
        tolerance(0.05 * s);
    }
    CZlPtrkGrp loops{&base};
    CZlPtrkGrp free{&base};
    CKDReg2D reg;
};

TEST_F(AutoTrace, RectangleLoopAddedAndRemovedWithControl) {
    for (double s : {0.1, 1.0, 1e3, 1e7}) {
        reset(s);
        const int a = add(line({0, 0}, {20 * s, 0}));
        add(line({20 * s, 0}, {20 * s, 10 * s}));
        add(line({20 * s, 10 * s}, {0, 10 * s}));
        add(line({0, 10 * s}, {0, 0}));
        add(line({30 * s, 0}, {40 * s, 0})); // apart
        const tagDVT2D p{8 * s, 0.02 * s};  // inside, near the bottom edge
        ASSERT_EQ(traceLoop(p), 1) << s;
        ASSERT_EQ(loops.ckGetLoopCn(), 1);
        EXPECT_EQ(loops.ckGetCn(), 4);
        EXPECT_EQ(loops.ckGetAt(3).m_ent.idx, a); // the picked line closes the loop
        EXPECT_NEAR(reg.vmax.x, 20 * s, 1e-9 * s);
        EXPECT_NEAR(reg.vmax.y, 10 * s, 1e-9 * s);
        EXPECT_EQ(traceLoop(p), 0) << s; // already there, no switch: nothing
        EXPECT_EQ(traceLoop(p, 0, 1), 1) << s; // control removes it
        EXPECT_EQ(loops.ckGetLoopCn(), 0);
        // A lone line cannot close in either direction.
        EXPECT_EQ(traceLoop({35 * s, 0.02 * s}), 0) << s;
        EXPECT_EQ(loops.ckGetCn(), 0);
    }
}

TEST_F(AutoTrace, TurnsAtATouchingEnd) {
    // An X of two lines and a third line whose end touches the first one's middle.
    const int l1 = add(line({0, 0}, {10, 10}));
    add(line({0, 10}, {10, 0}));
    const int l3 = add(line({7, 7}, {4, 10}));
    tolerance(0.5);
    ASSERT_EQ(traceFree({2, 2.3}), 1); // on the left of the first line
    ASSERT_EQ(free.ckGetCn(), 2);
    const CZlPtrk& first = free.ckGetAt(0);
    EXPECT_EQ(first.m_ent.idx, l1);
    EXPECT_TRUE(first.IsCutTm0()); // cut at the touching end
    EXPECT_NEAR(first.m_vt0.x, 7, 1e-9);
    EXPECT_NEAR(first.m_vt1.x, 0, 1e-9);
    EXPECT_EQ(free.ckGetAt(1).m_ent.idx, l3);
    EXPECT_NEAR(free.ckGetAt(1).m_vt1.y, 10, 1e-9);
    // Picked on the right side the trace goes on to the far end instead.
    free.ckEmpty();
    ASSERT_EQ(traceFree({2.3, 2}), 1);
    ASSERT_GE(free.ckGetCn(), 1);
    EXPECT_EQ(free.ckGetAt(0).m_ent.idx, l1);
    EXPECT_NEAR(free.ckGetAt(0).m_vt0.x, 10, 1e-9);
}

TEST_F(AutoTrace, CircleIsOneClosedTrack) {
    for (double s : {0.1, 1.0, 1e7}) {
        reset(s);
        const int c = add(circle({s, 2 * s}, 3 * s));
        ASSERT_EQ(traceLoop({s, 4.99 * s}), 1) << s;
        ASSERT_EQ(loops.ckGetCn(), 1);
        EXPECT_TRUE(loops.ckGetAt(0).IsClose());
        EXPECT_EQ(loops.ckGetAt(0).m_ent.idx, c);
        EXPECT_NEAR(reg.vmin.x, -2 * s, 1e-9 * s);
        ASSERT_EQ(traceFree({s, 4.99 * s}), 1);
        EXPECT_EQ(free.ckGetCn(), 1);
        EXPECT_TRUE(free.ckGetAt(0).IsClose());
    }
}

TEST_F(AutoTrace, TinyTrackEndsThePass) {
    const int a = add(line({0, 0}, {10, 0}));
    add(line({10, 0}, {10.005, 0.003})); // narrower than 0.01 both ways
    add(line({10.005, 0.003}, {20, 5}));
    tolerance(0.5);
    ASSERT_EQ(traceFree({5, 0.1}), 1);
    ASSERT_EQ(free.ckGetCn(), 1);
    EXPECT_EQ(free.ckGetAt(0).m_ent.idx, a);
}

TEST_F(AutoTrace, FreePathOfAPolylineStartsWithThePickedPiece) {
    for (double s : {0.1, 1.0, 1e3, 1e7}) {
        reset(s);
        const tagDVT2D pts[5] = {{0, 0}, {10 * s, 0}, {15 * s, 8 * s}, {25 * s, 8 * s}, {30 * s, 0}};
        for (int i = 0; i < 4; ++i) add(line(pts[i], pts[i + 1]));
        ASSERT_EQ(traceFree({12.5 * s, 4 * s}), 1) << s; // on the second line
        ASSERT_EQ(free.ckGetCn(), 4) << s;
        EXPECT_EQ(free.ckGetAt(0).m_ent.idx, 1);
        std::vector<int> seen;
        for (int i = 0; i < 4; ++i) seen.push_back(free.ckGetAt(i).m_ent.idx);
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_NEAR(reg.vmax.x, 30 * s, 1e-9 * s);
        EXPECT_NEAR(free.theReg().vmax.y, 8 * s, 1e-9 * s);
        // The same pick with control removes the whole path; without switches nothing changes.
        EXPECT_EQ(traceFree({12.5 * s, 4 * s}), 0);
        EXPECT_EQ(free.ckGetCn(), 4);
        EXPECT_EQ(traceFree({20 * s, 8 * s}, 0, 1), 1);
        EXPECT_EQ(free.ckGetCn(), 0);
        EXPECT_EQ(traceFree({20 * s, 50 * s}, 0, 1), 0); // nothing there
    }
}

TEST_F(AutoTrace, PassingEntityTakenWhenItTurnsSharper) {
    // The first line ends on the middle of a vertical line, where a second line also starts.
    add(line({0, 0}, {10, 0}));
    const int through = add(line({10, -10}, {10, 10}));
    const int ending = add(line({10, 0}, {20, 5}));
    tolerance(0.5);
    // Picked above (left side): the left turn up the passing line is sharper than the end junction.
    ASSERT_EQ(traceFree({5, 0.2}), 1);
    ASSERT_GE(free.ckGetCn(), 2);
    EXPECT_EQ(free.ckGetAt(1).m_ent.idx, through);
    EXPECT_NEAR(free.ckGetAt(1).m_vt1.y, 10, 1e-9);
    // Picked below (right side): the right turn down the passing line wins as well.
    free.ckEmpty();
    ASSERT_EQ(traceFree({5, -0.2}), 1);
    ASSERT_GE(free.ckGetCn(), 2);
    EXPECT_EQ(free.ckGetAt(1).m_ent.idx, through);
    EXPECT_NEAR(free.ckGetAt(1).m_vt1.y, -10, 1e-9);
    (void)ending;
}

} // namespace
