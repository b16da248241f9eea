// Point snap modes, the automatic snap with its priorities, and the candidate searches.

#include "select_support.h"

#include "db/core/env.h"
#include "db/draw/kdc.h"
#include "db/select/filter.h"
#include "db/select/nav_state.h"
#include "db/special/block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using seltest::circle;
using seltest::line;

class SnapModes : public seltest::SelDb {
protected:
    void SetUp() override {
        SelDb::SetUp();
        saved = {_CKMVar::sm_bAutoExExist, _CKMVar::sm_bAutoExMiddle, _CKMVar::sm_bAutoExCross,
                 _CKMVar::sm_bNavi,         _CKMVar::sm_bSnapCrsEx,     _CKMVar::sm_bPmodeRegSw,
                 _CKMVar::sm_iPmodeRegSize, _CKMVar::sm_bAutoOld,       _CKMVar::sm_bNaviLimit,
                 _CKMVar::sm_iPmode};
        _CKMVar::sm_bAutoExExist = 1;
        _CKMVar::sm_bAutoExMiddle = 1;
        _CKMVar::sm_bAutoExCross = 1;
        _CKMVar::sm_bNavi = 0;
        _CKMVar::sm_bSnapCrsEx = 1;
        _CKMVar::sm_bPmodeRegSw = 1;
        _CKMVar::sm_iPmodeRegSize = 1;
        _CKMVar::sm_bAutoOld = 0;
        _CKMVar::sm_bNaviLimit = 0;
    }
    void TearDown() override {
        int* sw[] = {&_CKMVar::sm_bAutoExExist, &_CKMVar::sm_bAutoExMiddle, &_CKMVar::sm_bAutoExCross,
                     &_CKMVar::sm_bNavi,         &_CKMVar::sm_bSnapCrsEx,     &_CKMVar::sm_bPmodeRegSw,
                     &_CKMVar::sm_iPmodeRegSize, &_CKMVar::sm_bAutoOld,       &_CKMVar::sm_bNaviLimit,
                     &_CKMVar::sm_iPmode};
        for (size_t i = 0; i < saved.size(); ++i) *sw[i] = saved[i];
        SelDb::TearDown();
    }
    struct Res {
        int kind;
        tagDVT2D pt;
    };
    Res snap(int mode, tagDVT2D p, int onEnt = 0) {
        Res r{0, {}};
        r.kind = grp()->ckSnapNavPoint(mode, &p, &r.pt, nav, onEnt);
        return r;
    }
    CZlLine* cline(tagDVT2D a, tagDVT2D b) {
        CZlLine* e = line(a, b);
        e->m_wFlag |= _CZlEntAttr::CLINE;
        return e;
    }
    std::vector<int> saved;
    _CZtNavi nav;
};

// The drawing of the mode table: two lines crossing at (5, 0), a circle about (20, 0),
// a lone line (30, 0)-(40, 0) and two construction lines crossing at (50, 0).
TEST_F(SnapModes, EveryModeWithItsKinds) {
    add(line({0, 0}, {10, 0}));   // 0
    add(line({5, -5}, {5, 5}));   // 1
    add(circle({20, 0}, 2));      // 2
    add(line({30, 0}, {40, 0}));  // 3
    add(cline({50, -5}, {50, 5})); // 4
    add(cline({45, 0}, {55, 0}));  // 5
    base.ckSetCurrentVt({3, 7});
    base.ckGetCZlEnv()->kSetGridType(0);
    base.ckGetCZlEnv()->m_dGridX = base.ckGetCZlEnv()->m_dGridY = 10;
    struct Case {
        int mode;
        tagDVT2D p;
        int onEnt;
        int kind;
        tagDVT2D want;
        int slot0;
    };
    const Case cases[] = {
        {0, {5.2, 0.1}, 0, 0, {5.2, 0.1}, -9},
        {1, {5.2, 0.1}, 0, 6, {5, 0}, 0},      // crossing
        {1, {0.1, 0.1}, 0, 2, {0, 0}, 0},      // end point
        {1, {20.1, 0.1}, 0, 10, {20, 0}, 2},   // centre
        {1, {35.1, 0.2}, 0, 7, {35, 0}, 3},    // midpoint
        {1, {2.5, 0.2}, 0, 0, {2.5, 0.2}, -9}, // only a curve under the cursor
        {1, {2.5, 0.2}, 1, 4, {2.5, 0}, 0},    // the same with points on entities
        {1, {50.2, 0.1}, 0, 6, {50, 0}, 5},    // construction lines count too; nearer hit first
        {2, {0.1, 0.1}, 0, 2, {0, 0}, 0},
        {2, {20.1, 0.1}, 0, 10, {20, 0}, 2},
        {2, {2.5, 0.2}, 0, 0, {2.5, 0.2}, -9},
        {3, {14.9, -5.1}, 0, 3, {10, -10}, -9},
        {4, {2.5, 0.2}, 0, 4, {2.5, 0}, 0},
        {4, {-0.5, 0.2}, 0, 4, {0, 0}, 0},     // clamped to the start point
        {4, {60, 60}, 0, 0, {60, 60}, -9},
        {6, {5.2, 0.1}, 0, 6, {5, 0}, 0},
        {6, {2.5, 0.1}, 0, 0, {2.5, 0.1}, -9},
        {7, {31, 0.1}, 0, 7, {35, 0}, 3},      // no distance limit in the explicit mode
        {8, {50.2, 0.1}, 0, 8, {50, 0}, 5},
        {8, {5.2, 0.1}, 0, 0, {5.2, 0.1}, -9}, // ordinary lines are not looked at
        {9, {99, 99}, 0, 9, {3, 7}, -9},
        {10, {21.9, 0.1}, 0, 10, {20, 0}, 2},
        {10, {2.5, 0.1}, 0, 0, {2.5, 0.1}, -9},
        {11, {8, 0.1}, 0, 11, {3, 0}, 0},      // foot from the current point
        {12, {5.2, 0.1}, 0, 0, {5.2, 0.1}, -9},
        {-1, {5.2, 0.1}, 0, 0, {5.2, 0.1}, -9},
    };
    for (const Case& c : cases) {
        nav.m_iSnapEnt[0] = -9;
        const Res r = snap(c.mode, c.p, c.onEnt);
        EXPECT_EQ(r.kind, c.kind) << "mode " << c.mode << " at " << c.p.x << "," << c.p.y;
        EXPECT_NEAR(r.pt.x, c.want.x, 1e-9) << "mode " << c.mode << " at " << c.p.x;
        EXPECT_NEAR(r.pt.y, c.want.y, 1e-9) << "mode " << c.mode << " at " << c.p.x;
        if (c.slot0 != -9) {
            EXPECT_EQ(nav.m_iSnapEnt[0], c.slot0) << "mode " << c.mode;
            EXPECT_EQ(nav.m_pcGrpSnap[0], grp());
        }
        EXPECT_EQ(nav.m_pcGrp, grp());
    }
}

TEST_F(SnapModes, TwoElementIntersectionUsesExtensions) {
    add(line({0, 0}, {10, 0}));
    add(line({20, 5}, {20, 10})); // its extension meets the first line's at (20, 0)
    EXPECT_EQ(snap(5, {50, 50}).kind, 0);
    const Res first = snap(5, {5, 0.2});
    EXPECT_EQ(first.kind, 13);
    EXPECT_EQ(nav.m_iSnapEnt[0], 0);
    nav.m_nPickCn = 1;
    EXPECT_EQ(snap(5, {50, 50}).kind, 13); // nothing picked: the first element stays
    EXPECT_EQ(nav.m_iSnapEnt[0], 0);
    EXPECT_EQ(snap(5, {5, 0.2}).kind, 13); // the chosen element cannot be picked again
    const Res second = snap(5, {20.1, 7});
    EXPECT_EQ(second.kind, 5);
    EXPECT_NEAR(second.pt.x, 20, 1e-9);
    EXPECT_NEAR(second.pt.y, 0, 1e-9);
    EXPECT_EQ(nav.m_iSnapEnt[1], 1);
    EXPECT_EQ(at(0)->m_wFlag & 0x20, 0); // the delete mark is gone
    EXPECT_EQ(base.m_bFilterSelOn, 0);   // the tangent filter was reset
}

// Squared distances that tie exactly (dyadic coordinates): the crossing, then the midpoint,
// beat the existing point.
TEST_F(SnapModes, AutomaticPriorities) {
    const tagDVT2D p{104.5, 0.25};
    add(line({104.75, 0.75}, {114.75, 0.75})); // end point E at squared distance 0.3125
    add(line({100, 0}, {108, 0}));             // crossing X = (104, 0), same distance
    add(line({104, -4}, {104, 4}));
    Res r = snap(1, p);
    EXPECT_EQ(r.kind, 6);
    EXPECT_NEAR(r.pt.x, 104, 1e-12);
    EXPECT_NEAR(r.pt.y, 0, 1e-12);

    grp()->ckDec(2, nullptr);
    add(line({96, 0}, {112, 0})); // midpoint M = (104, 0), same distance
    r = snap(1, p);
    EXPECT_EQ(r.kind, 7);
    EXPECT_NEAR(r.pt.x, 104, 1e-12);

    // A nearer end point beats the midpoint.
    r = snap(1, {104.7, 0.6});
    EXPECT_EQ(r.kind, 2);
    EXPECT_NEAR(r.pt.x, 104.75, 1e-12);
    EXPECT_NEAR(r.pt.y, 0.75, 1e-12);

    // Each switch off removes its candidates.
    _CKMVar::sm_bAutoExMiddle = 0;
    EXPECT_EQ(snap(1, p).kind, 2);
    _CKMVar::sm_bAutoExExist = 0;
    EXPECT_EQ(snap(1, p).kind, 0);
}

TEST_F(SnapModes, ExistingPointInABlockBeatsACrossingFoundEarlier) {
    add(line({0, 0}, {10, 0}));
    add(line({5, -5}, {5, 5}));
    auto* blk = new CZlBlock(grp());
    static_cast<_CZlEntAttr&>(*blk) = seltest::attr();
    blk->m_vtIns = {5.6, 0.6};
    blk->thisGrp()->ckInc(line({5.6, 0.6}, {9, 4}), 1, 0, nullptr);
    add(blk);
    std::vector<CZlEntGrp*> others;
    ASSERT_EQ(base.coGetAllOtherGrp(grp(), others, 1), 1);
    EXPECT_EQ(others[0], blk->thisGrp());
    const Res r = snap(1, {5.1, 0.1}); // crossing at 0.02, the block's end point at 0.5
    EXPECT_EQ(r.kind, 2);
    EXPECT_NEAR(r.pt.x, 5.6, 1e-12);
    EXPECT_EQ(nav.m_pcGrpSnap[0], blk->thisGrp());
    EXPECT_EQ(nav.m_iSnapEnt[0], 0);
}

TEST_F(SnapModes, CrossingBetweenGroups) {
    add(line({0, 0}, {10, 0}));
    auto* blk = new CZlBlock(grp());
    static_cast<_CZlEntAttr&>(*blk) = seltest::attr();
    blk->m_vtIns = {5, -5};
    blk->thisGrp()->ckInc(line({5, -5}, {5, 5}), 1, 0, nullptr);
    add(blk);
    _CKMVar::sm_bAutoExExist = 0;
    _CKMVar::sm_bAutoExMiddle = 0;
    const Res r = snap(1, {5.2, 0.1});
    EXPECT_EQ(r.kind, 6);
    EXPECT_NEAR(r.pt.x, 5, 1e-12);
    EXPECT_NEAR(r.pt.y, 0, 1e-12);
    EXPECT_NE(nav.m_pcGrpSnap[0], nav.m_pcGrpSnap[1]);
    EXPECT_EQ(snap(6, {5.2, 0.1}).kind, 6);
}

TEST_F(SnapModes, ExtendedCrossingOfLineExtensions) {
    add(line({0, 0}, {4, 0}));
    add(line({6, 2}, {6, 8})); // extensions meet at (6, 0)
    _CKMVar::sm_bNavi = 1;
    // The end points must lie in the view of the pick surface.
    CKDC dc;
    dc.m_regClient = CKDReg2D(-100, -100, 100, 100);
    _kPreSelect(&base, 1.0, &dc);
    Res r = snap(1, {6.1, 0.1});
    EXPECT_EQ(r.kind, 12);
    EXPECT_NEAR(r.pt.x, 6, 1e-12);
    r = snap(4, {6.1, 0.1});
    EXPECT_EQ(r.kind, 12);
    EXPECT_EQ(snap(8, {6.1, 0.1}).kind, 0); // no extended crossing among construction lines
    _CKMVar::sm_bAutoOld = 1;
    EXPECT_EQ(snap(1, {6.1, 0.1}).kind, 0);
    _CKMVar::sm_bAutoOld = 0;
    // With the limit on only touched lines count.
    _CKMVar::sm_bNaviLimit = 1;
    grp()->theTouchAr() = {0};
    EXPECT_EQ(snap(1, {6.1, 0.1}).kind, 0);
    grp()->theTouchAr() = {0, 1, 7};
    EXPECT_EQ(snap(1, {6.1, 0.1}).kind, 12);
    EXPECT_EQ(grp()->theTouchAr(), (std::vector<int32_t>{0, 1})); // stale index dropped
    _CKMVar::sm_bNaviLimit = 0;
    // End points outside the view: nothing.
    dc.m_regClient = CKDReg2D(5, -1, 7, 1);
    EXPECT_EQ(snap(1, {6.1, 0.1}).kind, 0);
    _kPreSelect(&base, 1.0, nullptr);
}

TEST_F(SnapModes, ClickSnapAndFilterMode) {
    add(line({0, 0}, {10, 0}));
    add(line({5, -5}, {5, 5}));
    const tagDVT2D p{30, 30};
    tagDVT2D out{};
    _CKMVar::sm_iPmode = 1;
    EXPECT_EQ(grp()->ckSnapPoint(&p, &out, 1, 1, 0), 0);
    EXPECT_EQ(grp()->ckSnapPoint(&p, &out, 0, 1, 0), 1);
    EXPECT_DOUBLE_EQ(out.x, 30);
    _CKMVar::sm_iPmode = 0;
    EXPECT_EQ(grp()->ckSnapPoint(&p, &out, 1, 1, 0), 1);
    _CKMVar::sm_iPmode = 1;
    const tagDVT2D q{5.2, 0.1};
    EXPECT_EQ(grp()->ckSnapPoint(&q, &out, 1, 1, 0), 1);
    EXPECT_DOUBLE_EQ(out.x, 5);

    // A selection filter that admits only circles is not honoured while snapping and is in
    // force again afterwards; so is the filter mode.
    grp()->ckSetFilterSelCircArcOnly();
    ASSERT_EQ(base.m_bFilterSelOn, 1);
    base.ckSetFilterMode(3);
    EXPECT_EQ(snap(1, q).kind, 6);
    EXPECT_EQ(base.m_bFilterSelOn, 1);
    EXPECT_EQ(base.ckGetFilterMode(), 3);
    grp()->ckInvalidFilterSel();
    base.ckSetFilterMode(0);
}

TEST_F(SnapModes, TemporaryEntityTakesPart) {
    add(line({0, 0}, {10, 0}));
    CZlLine* tmp = line({5, -5}, {5, 5});
    grp()->ckSetEntTmp(tmp);
    const Res r = snap(1, {5.2, 0.1});
    EXPECT_EQ(r.kind, 6);
    EXPECT_TRUE((nav.m_iSnapEnt[0] == -1) != (nav.m_iSnapEnt[1] == -1));
    grp()->ckSetEntTmp(nullptr);
    delete tmp;
}

TEST_F(SnapModes, RegionSizeScalesTheTolerance) {
    add(line({0, 0}, {10, 0}));
    const tagDVT2D p{-1.5, 0}; // 1.5 from the end point, pick tolerance 1
    EXPECT_EQ(snap(2, p).kind, 0);
    _CKMVar::sm_iPmodeRegSize = 0; // doubled
    EXPECT_EQ(snap(2, p).kind, 2);
    EXPECT_DOUBLE_EQ(_kGetSelectTolr(), 1.0); // put back afterwards
    _CKMVar::sm_iPmodeRegSize = 2; // halved
    EXPECT_EQ(snap(2, {-0.7, 0}).kind, 0);
}

// Two lines crossing at a random point at several scales, with the pick tolerance a hundredth
// of their length; some nearly parallel, some with a zero-length line on the crossing.
TEST_F(SnapModes, RandomCrossingsAtScale) {
    std::mt19937 rng(1903);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (int k = 0; k < 40; ++k) {
            grp()->ckDec(grp()->ckGetEntCn(), nullptr);
            // The line solver sees no crossing of lines much shorter than 1e-3 mm (absolute
            // determinant tolerance), so the lines keep a length of at least 0.05.
            const double len = std::max(s * 0.1, 0.05);
            const tagDVT2D x{s * u(rng), s * u(rng)};
            const double a = u(rng) * 3.0;
            // Nearly parallel pairs where the line solver's absolute parallel tolerance
            // (determinant 1e-6 mm^2) still sees a crossing.
            const bool narrow = k % 4 == 0 && len * len * 0.05 > 1e-5;
            const double b = a + (narrow ? 0.05 : 0.5 + std::fabs(u(rng)));
            add(line({x.x - len * std::cos(a), x.y - len * std::sin(a)},
                     {x.x + len * std::cos(a), x.y + len * std::sin(a)}));
            add(line({x.x - len * std::cos(b), x.y - len * std::sin(b)},
                     {x.x + len * 0.7 * std::cos(b), x.y + len * 0.7 * std::sin(b)}));
            if (k % 5 == 1) add(line(x, x));
            const double t = len * 0.01;
            _kPreSelect(&base, t, nullptr);
            const tagDVT2D p{x.x + 0.3 * t * u(rng), x.y + 0.3 * t * u(rng)};
            const Res r = snap(1, p);
            ASSERT_TRUE(r.kind == 6 || (k % 5 == 1 && r.kind == 2)) << s << " " << k << " kind " << r.kind;
            EXPECT_NEAR(r.pt.x, x.x, 1e-6 * std::max(s, t)) << s << " " << k;
            EXPECT_NEAR(r.pt.y, x.y, 1e-6 * std::max(s, t)) << s << " " << k;
        }
    }
    _kPreSelect(&base, 1.0, nullptr);
}

} // namespace
