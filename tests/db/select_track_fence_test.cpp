// Selection by the fence loop of path tracks (a ring with a hole), the loop and free counts,
// and moving the group's origin with its path tracks.

#include "db/geom/ptrk_grp.h"
#include "select_support.h"

namespace {

using namespace seltest;

class TrackFence : public SelDb {
protected:
    // 0 inside the ring, 1 inside the hole, 2 across the outer edge, 3 far outside,
    // 4 circle in the ring around the hole (its centre, a feature point, lies in the hole).
    void drawing(double s) {
        add(line({s, s}, {2 * s, 2 * s}));
        add(line({4.5 * s, 4.5 * s}, {5.5 * s, 5.5 * s}));
        add(line({9 * s, 1 * s}, {11 * s, 1 * s}));
        add(line({20 * s, 20 * s}, {21 * s, 21 * s}));
        add(circle({5 * s, 5 * s}, 2 * s));
    }
    // Square 0..10 with the hole 4..6, as two loops of tracks.
    void ring(double s) {
        auto* t = new CZlPtrkGrp(&base);
        const tagDVT2D outer[2] = {{0, 0}, {10 * s, 10 * s}}, inner[2] = {{4 * s, 4 * s}, {6 * s, 6 * s}};
        t->ckExIncPoly(2, outer, _CkENT());
        t->ckExIncPoly(2, inner, _CkENT());
        t->m_loopCn = {4, 4};
        grp()->ckSetPtrkGrpLoop(t);
    }
};

TEST_F(TrackFence, SelectsInsideTheLoopsOfTheFence) {
    for (double s : {1e-3, 1.0, 1e5}) {
        base.thisEntGrpRoot()->ckEmpty();
        grp()->ckSetPtrkGrpLoop(nullptr);
        drawing(s);
        EXPECT_EQ(grp()->ckSelectPolygon(0, nullptr, 0, 0, 0, 1, nullptr), 0); // no fence track
        ring(s);
        EXPECT_EQ(grp()->ckExGetSelCnLoop(), 2);
        CKDReg2D reg;
        ASSERT_EQ(grp()->ckSelectPolygon(0, &reg, 0, 0, 0, 1, nullptr), 1);
        EXPECT_EQ(selFlags(), (std::vector<int>{0})) << s;
        EXPECT_NEAR(reg.vmin.x, s, 1e-9 * s);
        EXPECT_NEAR(reg.vmax.x, 2 * s, 1e-9 * s);
        grp()->ckExSelectAll(0, 0, 0, 0);
        EXPECT_EQ(grp()->ckExGetSelCnLoop(), 0) << "the extended deselection clears the loops too";
        ring(s);
        ASSERT_EQ(grp()->ckSelectPolygon(0, nullptr, 1, 0, 0, 1, nullptr), 1);
        EXPECT_EQ(selFlags(), (std::vector<int>{1, 2, 3, 4})) << s;
        EXPECT_EQ(grp()->ckExGetSelCn(), 4 + 2);
    }
}

TEST_F(TrackFence, OriginMoveCarriesThePathTracks) {
    drawing(1.0);
    ring(1.0);
    CZlPtrkGrp* loop = grp()->thisPtrkGrpLoop();
    loop->ckCalReg2D(nullptr);
    EXPECT_EQ(grp()->ckExGetSelCnFree(), 0); // no free tracks
    grp()->ckChxZlEntGrpOrgVt(100, -50);
    EXPECT_EQ(grp()->thisPtrkGrpLoop()->ckGetAt(0).m_vt0.x, 100.0);
    EXPECT_EQ(grp()->thisPtrkGrpLoop()->ckGetAt(0).m_vt0.y, -50.0);
    EXPECT_EQ(loop->ckGetAt(5).m_vt1.x, 106.0);
    EXPECT_EQ(loop->theReg().vmax.y, -40.0);
    EXPECT_EQ(static_cast<CZlLine*>(at(0))->vs().x, 101.0);
    // The fence still finds the same entities after the move.
    ASSERT_EQ(grp()->ckSelectPolygon(0, nullptr, 0, 0, 0, 1, nullptr), 1);
    EXPECT_EQ(selFlags(), (std::vector<int>{0}));
    CKDReg2D all;
    grp()->ckGetReg2DCline(&all);
    EXPECT_NEAR(all.vmin.x, 100.0 + 1.0, 1e-9);
}

} // namespace
