// Navigation guides: horizontal and vertical through the base point, same X and same Y, the
// angle pitch, line extensions, the crossing with a snapped entity and the combination codes.

#include "select_support.h"

#include "db/draw/kdc.h"
#include "db/select/ent_box_index.h"
#include "db/select/nav_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using seltest::circle;
using seltest::line;

class NaviGuides : public seltest::SelDb {
protected:
    void SetUp() override {
        SelDb::SetUp();
        saved = {_CKMVar::sm_bNavi,     _CKMVar::sm_bSnapHV,      _CKMVar::sm_bSnapEqXY,  _CKMVar::sm_bSnapAng,
                 _CKMVar::sm_bSnapCrsEx, _CKMVar::sm_bNaviLimit,  _CKMVar::sm_iPmodeRegSize,
                 _CKMVar::sm_bAutoExMiddle};
        savedPitch = _CKMVar::sm_dSnapAngPitch;
        _CKMVar::sm_bNavi = 1;
        _CKMVar::sm_bSnapHV = 1;
        _CKMVar::sm_bSnapEqXY = 1;
        _CKMVar::sm_bSnapAng = 1;
        _CKMVar::sm_bSnapCrsEx = 1;
        _CKMVar::sm_bNaviLimit = 0;
        _CKMVar::sm_iPmodeRegSize = 1;
        _CKMVar::sm_bAutoExMiddle = 1;
        _CKMVar::sm_dSnapAngPitch = 45.0;
    }
    void TearDown() override {
        int* sw[] = {&_CKMVar::sm_bNavi,     &_CKMVar::sm_bSnapHV,     &_CKMVar::sm_bSnapEqXY,
                     &_CKMVar::sm_bSnapAng,  &_CKMVar::sm_bSnapCrsEx,  &_CKMVar::sm_bNaviLimit,
                     &_CKMVar::sm_iPmodeRegSize, &_CKMVar::sm_bAutoExMiddle};
        for (size_t i = 0; i < saved.size(); ++i) *sw[i] = saved[i];
        _CKMVar::sm_dSnapAngPitch = savedPitch;
        zlsel::EntBoxIndex::s_off = false;
        SelDb::TearDown();
    }
    struct Res {
        UINT guide;
        tagDVT2D q;
    };
    // One navigation after a snap that found nothing (q starts at the cursor) unless kind is 4.
    Res navi(UINT opt, const tagDVT2D* b, tagDVT2D c, tagDVT2D q, int kind = 0) {
        nav.m_iSnapKind = kind;
        nav.m_uGuide = preset;
        Res r{0, q};
        r.guide = grp()->czNaviDir(opt, b, c, r.q, nav);
        return r;
    }
    Res navi(UINT opt, const tagDVT2D* b, tagDVT2D c) { return navi(opt, b, c, c); }
    // A vertical line at x from y0 to y1: its alignment points all have that x.
    int vline(double x, double y0, double y1) { return add(line({x, y0}, {x, y1})); }
    int hline(double y, double x0, double x1) { return add(line({x0, y}, {x1, y})); }

    std::vector<int> saved;
    double savedPitch = 0.0;
    UINT preset = 0;
    _CZtNavi nav;
};

constexpr UINT kAll = 0x3F0;

TEST_F(NaviGuides, CombinationCodes) {
    struct Case {
        UINT guide;
        int code;
    };
    const Case cases[] = {{0x30, 1},  {0x50, 2},  {0x90, 3},  {0x110, 4}, {0x60, 5},  {0xA0, 6},
                          {0x220, 7}, {0xC0, 8},  {0x180, 9}, {0x280, 10}, {0x10, 0}, {0x0, 0},
                          {0x70, 0},  {0x300, 0}, {0x230, 0}, {0x3F0, 0}, {0x31, 1},  {0x40F, 0}};
    for (const Case& c : cases) EXPECT_EQ(CZlEntGrp::s_czNaviComb(c.guide), c.code) << std::hex << c.guide;
}

TEST_F(NaviGuides, HorizontalAndVerticalThroughTheBase) {
    const tagDVT2D b{0, 0};
    hline(0.7, 50, 60); // a same-Y candidate that the horizontal guide rules out
    Res r = navi(kAll, &b, {100, 0.5});
    EXPECT_EQ(r.guide, 0x100u);
    EXPECT_EQ(r.q.y, 0.0);
    EXPECT_EQ(r.q.x, 100.0);
    r = navi(kAll, &b, {0.5, 0.5}); // equal offsets: horizontal wins
    EXPECT_EQ(r.guide, 0x100u);
    EXPECT_EQ(r.q.y, 0.0);
    r = navi(kAll, &b, {0.4, -30});
    EXPECT_EQ(r.guide, 0x200u);
    EXPECT_EQ(r.q.x, 0.0);
    EXPECT_EQ(r.q.y, -30.0);
    // The switch, the options and the base point are each needed.
    _CKMVar::sm_bSnapHV = 0;
    EXPECT_EQ(navi(0x300, &b, {100, 0.5}).guide, 0u);
    _CKMVar::sm_bSnapHV = 1;
    EXPECT_EQ(navi(0x30, &b, {100, 0.5}).guide & 0x300u, 0u);
    EXPECT_EQ(navi(0x100, nullptr, {100, 0.5}).guide, 0u);
    EXPECT_EQ(navi(0x200, &b, {100, 0.5}).guide, 0x100u); // either bit enables both
    // A preset lock is kept and rules out the other guide of its kind.
    preset = 0x200;
    r = navi(kAll, &b, {0, 20}, {0, 20});
    EXPECT_EQ(r.guide & 0x300u, 0x200u);
}

TEST_F(NaviGuides, EarlyOutsKeepThePresetLock) {
    const tagDVT2D b{0, 0};
    preset = 0x100;
    EXPECT_EQ(navi(kAll, &b, {3, 0.2}, {3, 0.2}, 2).guide, 0x100u); // a snap kind other than 0 and 4
    EXPECT_EQ(navi(0, &b, {3, 0.2}).guide, 0x100u);
    preset = 0;
    nav.m_uNaviEnt = 0x1;
    EXPECT_EQ(navi(kAll, &b, {100, 0.5}).guide, 0u);
    nav.m_uNaviEnt = 0x2 | 0x4;
    nav.m_vtFixed = {7, 8};
    const Res r = navi(kAll, &b, {100, 0.5});
    EXPECT_EQ(r.guide, 0u);
    EXPECT_EQ(r.q.x, 7.0);
    EXPECT_EQ(r.q.y, 8.0);
    nav.m_uNaviEnt = 0;
}

TEST_F(NaviGuides, AnglePitch) {
    const tagDVT2D b{0, 0};
    tagDVT2D o{0, 0};
    ASSERT_EQ(CZlEntGrp::s_czSnapAngle(0, 0, 0, b, {10, 9.8}, &o, 45, 1), 1);
    EXPECT_NEAR(o.x, 9.9, 1e-12);
    EXPECT_NEAR(o.y, 9.9, 1e-12);
    EXPECT_EQ(CZlEntGrp::s_czSnapAngle(0, 0, 0, b, {0.5, 0.4}, &o, 45, 1), 0); // nearer the base than tn
    EXPECT_EQ(CZlEntGrp::s_czSnapAngle(0, 1, 1, b, {10, 9.8}, &o, 45, 1), 0);
    EXPECT_EQ(CZlEntGrp::s_czSnapAngle(0, 0, 0, b, {10, 7}, &o, 45, 1), 0); // too far off the ray
    ASSERT_EQ(CZlEntGrp::s_czSnapAngle(1, 0, 0, b, {10, 7}, &o, 45, 1), 1); // unlimited
    EXPECT_NEAR(o.x, 8.5, 1e-12);
    // Negative angles round away from zero; pitch 0 acts as 180.
    ASSERT_EQ(CZlEntGrp::s_czSnapAngle(0, 0, 0, b, {-10, -9.8}, &o, 45, 1), 1);
    EXPECT_NEAR(o.x, -9.9, 1e-12);
    for (double pitch : {0.0, 180.0}) {
        ASSERT_EQ(CZlEntGrp::s_czSnapAngle(0, 0, 0, b, {-10, 0.5}, &o, pitch, 1), 1) << pitch;
        EXPECT_EQ(o.y, 0.0);
        EXPECT_NEAR(o.x, -10, 1e-12);
        EXPECT_EQ(CZlEntGrp::s_czSnapAngle(0, 0, 0, b, {0.5, 10}, &o, pitch, 1), 0) << pitch;
    }
    // x fixed: the ray's point at q.x; y fixed: at q.y; a ray along the fixed axis fails.
    ASSERT_EQ(CZlEntGrp::s_czSnapAngle(0, 1, 0, b, {10, 9.8}, &o, 45, 1), 1);
    EXPECT_NEAR(o.x, 10, 1e-12);
    EXPECT_NEAR(o.y, 10, 1e-12);
    ASSERT_EQ(CZlEntGrp::s_czSnapAngle(0, 0, 1, b, {10, 9.8}, &o, 45, 1), 1);
    EXPECT_NEAR(o.x, 9.8, 1e-12);
    EXPECT_EQ(CZlEntGrp::s_czSnapAngle(0, 1, 0, b, {0.3, 10}, &o, 90, 1), 0);

    // Through the navigation: the guide, and an exact axis ray reported as horizontal/vertical.
    Res r = navi(0x40, &b, {10, 9.8});
    EXPECT_EQ(r.guide, 0x40u);
    EXPECT_NEAR(r.q.x, 9.9, 1e-12);
    EXPECT_NEAR(r.q.y, 9.9, 1e-12);
    EXPECT_EQ(navi(0x40, &b, {0.5, 0.4}).guide, 0u);
    _CKMVar::sm_dSnapAngPitch = 90;
    r = navi(0x40, &b, {0.5, 10});
    EXPECT_EQ(r.guide, 0x200u);
    EXPECT_EQ(r.q.x, 0.0);
    _CKMVar::sm_dSnapAngPitch = 0;
    r = navi(0x40, &b, {-20, 0.5});
    EXPECT_EQ(r.guide, 0x100u);
    EXPECT_EQ(r.q.y, 0.0);
    _CKMVar::sm_bSnapAng = 0;
    EXPECT_EQ(navi(0x40, &b, {10, 9.8}).guide, 0u);
}

TEST_F(NaviGuides, OwnPitchRunsWithoutTheNavigationSwitch) {
    const tagDVT2D b{0, 0};
    _CKMVar::sm_bNavi = 0;
    EXPECT_EQ(navi(kAll, &b, {100, 0.5}).guide, 0u);
    nav.m_bOwnPitch = 1;
    nav.m_dAngPitch = 30;
    // Unlimited: far off the ray the guide still holds; an own ray along the axis stays 0x40.
    Res r = navi(0, &b, {10, 4});
    EXPECT_EQ(r.guide, 0x40u);
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const double t = 10 * c + 4 * s;
    EXPECT_NEAR(r.q.x, t * c, 1e-9);
    EXPECT_NEAR(r.q.y, t * s, 1e-9);
    r = navi(0, &b, {10, 0.2});
    EXPECT_EQ(r.guide, 0x40u);
    EXPECT_EQ(r.q.y, 0.0);
    nav.m_bOwnPitch = 0;
}

TEST_F(NaviGuides, SameXHalfRuleAndLengthTolerance) {
    const tagDVT2D q{0, 0};
    int idx = -1;
    tagDVT2D p{0, 0};
    vline(0.3, 5, 6);
    vline(0.1, 7, 8);
    ASSERT_EQ(grp()->czSnapSameX(q, &idx, &p), 1);
    EXPECT_EQ(idx, 1); // below half the first
    EXPECT_EQ(p.x, 0.1);
    EXPECT_EQ(p.y, 7.0);

    struct Case {
        double y0; // of the later candidate, 0.1000005 from q in x
        int want;
    };
    for (const Case& c : {Case{3, 1}, Case{7, 0}}) {
        grp()->ckDec(2, nullptr);
        vline(0.1, 5, 6);
        vline(0.1000005, c.y0, c.y0 + 1);
        ASSERT_EQ(grp()->czSnapSameX(q, &idx, &p), 1);
        EXPECT_EQ(idx, c.want) << c.y0;
    }
    // Same Y is the same search across.
    grp()->ckDec(2, nullptr);
    hline(0.3, 5, 6);
    hline(-0.1, 7, 8);
    ASSERT_EQ(grp()->czSnapSameY(q, &idx, &p), 1);
    EXPECT_EQ(idx, 1);
    EXPECT_EQ(p.y, -0.1);
    // Nothing within tn.
    EXPECT_EQ(grp()->czSnapSameX({50, 0}, &idx, &p), 0);
}

TEST_F(NaviGuides, SameXLimitBlankedAndView) {
    int idx = -1;
    tagDVT2D p{0, 0};
    vline(0.2, 30, 40); // far along the guide
    _CKMVar::sm_bNaviLimit = 1;
    EXPECT_EQ(grp()->czSnapSameX({0, 0}, &idx, &p), 0);
    grp()->theTouchAr().push_back(0);
    EXPECT_EQ(grp()->czSnapSameX({0, 0}, &idx, &p), 1);
    EXPECT_EQ(grp()->czSnapSameX({0, 29.5}, &idx, &p), 1);
    grp()->theTouchAr().clear();
    EXPECT_EQ(grp()->czSnapSameX({0, 29.5}, &idx, &p), 1); // within tn along the guide
    _CKMVar::sm_bNaviLimit = 0;
    at(0)->m_wFlag |= _CZlEntAttr::BLANKED;
    EXPECT_EQ(grp()->czSnapSameX({0, 0}, &idx, &p), 0);
    at(0)->m_wFlag &= ~_CZlEntAttr::BLANKED;
    // Only points inside the view count.
    CKDC dc;
    dc.m_regClient = CKDReg2D(-10, -10, 10, 35);
    _kPreSelect(&base, 1.0, &dc);
    ASSERT_EQ(grp()->czSnapSameX({0, 0}, &idx, &p), 1);
    EXPECT_EQ(p.y, 30.0);
    dc.m_regClient = CKDReg2D(-10, -10, 10, 20);
    EXPECT_EQ(grp()->czSnapSameX({0, 0}, &idx, &p), 0);
    _kPreSelect(&base, 1.0, nullptr);
}

TEST_F(NaviGuides, TwoGuidesFixThePoint) {
    vline(3, 50, 60);  // same X at x = 3
    hline(0.3, 40, 50); // same Y at y = 0.3 (its extension passes the cursor too)
    Res r = navi(kAll, nullptr, {3.2, 0});
    EXPECT_EQ(r.guide, 0x30u);
    EXPECT_EQ(CZlEntGrp::s_czNaviComb(r.guide), 1);
    EXPECT_EQ(r.q.x, 3.0);
    EXPECT_EQ(r.q.y, 0.3);
    EXPECT_EQ(nav.m_iSnapEnt[3], 0);
    EXPECT_EQ(nav.m_iSnapEnt[4], 1);
    EXPECT_EQ(nav.m_vtSameX.y, 50.0);

    // Same X, then the angle guide evaluated at that x: code 2.
    grp()->ckDec(2, nullptr);
    vline(10, 50, 60);
    const tagDVT2D b{0, 0};
    r = navi(kAll, &b, {10.2, 10.0});
    EXPECT_EQ(r.guide, 0x50u);
    EXPECT_EQ(CZlEntGrp::s_czNaviComb(r.guide), 2);
    EXPECT_EQ(r.q.x, 10.0);
    EXPECT_NEAR(r.q.y, 10.0, 1e-12);

    // Same Y and the extension of a line: code 6, on both.
    grp()->ckDec(1, nullptr);
    hline(5, 100, 110);                  // same Y at 5
    add(line({20, -10}, {21, -20}));      // its extension passes near (19, 0)... and (18.5, 5)
    r = navi(kAll, nullptr, {18.5, 5.2});
    EXPECT_EQ(r.guide, 0xA0u);
    EXPECT_EQ(r.q.y, 5.0);
    EXPECT_NEAR(r.q.x, 18.5, 1e-12);
    EXPECT_EQ(nav.m_iSnapEnt[1], 1);
    EXPECT_EQ(nav.m_pcGrpSnap[1], grp());
}

TEST_F(NaviGuides, LineExtensionViewAndLimit) {
    CKDC dc;
    dc.m_regClient = CKDReg2D(-100, -100, 100, 100);
    _kPreSelect(&base, 1.0, &dc);
    add(line({-200, 5}, {200, 5.4})); // both ends outside the view
    Res r = navi(0x80, nullptr, {0, 5.5});
    EXPECT_EQ(r.guide, 0u);
    add(line({-200, 5}, {50, 5.25})); // one end inside
    r = navi(0x80, nullptr, {60, 5.5});
    EXPECT_EQ(r.guide, 0x80u);
    EXPECT_EQ(nav.m_iSnapEnt[1], 1);
    EXPECT_NEAR(r.q.y, 5.0 + 0.25 * 260 / 250, 1e-3);
    _kPreSelect(&base, 1.0, nullptr);

    // The limit: a line never touched only where the cursor's foot lies on it.
    grp()->ckDec(2, nullptr);
    hline(0, 0, 10);
    _CKMVar::sm_bNaviLimit = 1;
    EXPECT_EQ(navi(0x80, nullptr, {20, 0.3}).guide, 0u);
    r = navi(0x80, nullptr, {5, 0.3});
    EXPECT_EQ(r.guide, 0x80u);
    EXPECT_EQ(r.q.y, 0.0);
    grp()->theTouchAr().push_back(0);
    r = navi(0x80, nullptr, {20, 0.3});
    EXPECT_EQ(r.guide, 0x80u);
    EXPECT_EQ(r.q.x, 20.0);
    EXPECT_EQ(r.q.y, 0.0);
    grp()->theTouchAr().clear();
    _CKMVar::sm_bNaviLimit = 0;
    EXPECT_EQ(navi(0x80, nullptr, {20, 0.3}).guide, 0x80u);
    _CKMVar::sm_bSnapCrsEx = 0;
    EXPECT_EQ(navi(0x80, nullptr, {20, 0.3}).guide, 0u);
}

TEST_F(NaviGuides, GuideMeetsTheSnappedEntity) {
    const tagDVT2D b{0, 0};
    add(circle({0, 10}, 3));
    nav.m_pcGrpSnap[0] = grp();
    nav.m_iSnapEnt[0] = 0;
    const tagDVT2D c{0.3, 7.1};
    tagDVT2D snapped{0, 0};
    at(0)->ckGetNearPrjVt(&c, &snapped);
    Res r = navi(kAll, &b, c, snapped, 4);
    EXPECT_EQ(r.guide, 0x200u);
    EXPECT_NEAR(r.q.x, 0.0, 1e-12);
    EXPECT_NEAR(r.q.y, 7.0, 1e-12);
    EXPECT_EQ(nav.m_iSnapKind, 4);

    // A guide that misses the entity: without the dual switch the guide goes and the snap stays;
    // with it the snap goes and the guide stays.
    const tagDVT2D far{0.3, 40};
    const tagDVT2D onCirc{3, 10}; // the vertical guide through it misses the circle near it
    r = navi(0x300, &b, far, onCirc, 4);
    EXPECT_EQ(r.guide, 0u);
    EXPECT_EQ(r.q.x, onCirc.x);
    EXPECT_EQ(nav.m_iSnapKind, 4);
    nav.m_bDual = 1;
    r = navi(0x300, &b, far, onCirc, 4);
    EXPECT_EQ(r.guide, 0x200u);
    EXPECT_EQ(r.q.x, 0.0);
    EXPECT_EQ(r.q.y, far.y); // started from the cursor
    EXPECT_EQ(nav.m_iSnapKind, 0);
    // Dual and nothing found: the snap is dropped at the end.
    r = navi(0x80, nullptr, far, onCirc, 4);
    EXPECT_EQ(r.guide, 0u);
    EXPECT_EQ(nav.m_iSnapKind, 0);
    nav.m_bDual = 0;
}

// The guides answer the same with and without the spatial index, at every scale, and each
// guide bit says where the point lies.
TEST_F(NaviGuides, RandomDrawingsAtEveryScale) {
    zlsel::EntBoxIndex::s_minCount = 8;
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        grp()->ckDec(grp()->ckGetEntCn(), nullptr);
        std::mt19937 rng(unsigned(std::log10(s) + 10));
        std::uniform_real_distribution<double> u(-100, 100);
        for (int i = 0; i < 300; ++i) {
            const tagDVT2D a{u(rng) * s, u(rng) * s};
            const int kind = i % 5;
            if (kind == 0) add(line(a, {a.x + u(rng) * 0.2 * s, a.y}));
            else if (kind == 1) add(line(a, {a.x, a.y + u(rng) * 0.2 * s}));
            else if (kind == 2) add(circle(a, std::fabs(u(rng)) * 0.05 * s + s * 1e-3));
            else if (kind == 3) add(seltest::arc(a, std::fabs(u(rng)) * 0.1 * s + s, 0.3, 1.2));
            else add(line(a, {a.x + u(rng) * 0.3 * s, a.y + u(rng) * 0.3 * s}));
        }
        CKDC dc;
        dc.m_regClient = CKDReg2D(-80 * s, -80 * s, 80 * s, 80 * s);
        const double tn = 2.0 * s;
        _kPreSelect(&base, tn, &dc);
        _CKMVar::sm_dSnapAngPitch = 15;
        int guided = 0;
        for (int k = 0; k < 200; ++k) {
            const tagDVT2D b{u(rng) * s, u(rng) * s};
            const tagDVT2D c{u(rng) * s, u(rng) * s};
            nav.m_iSnapEnt[1] = nav.m_iSnapEnt[3] = nav.m_iSnapEnt[4] = -2;
            zlsel::EntBoxIndex::s_off = false;
            const Res r = navi(kAll, &b, c);
            const int e1 = nav.m_iSnapEnt[1], e3 = nav.m_iSnapEnt[3], e4 = nav.m_iSnapEnt[4];
            zlsel::EntBoxIndex::s_off = true;
            const Res plain = navi(kAll, &b, c);
            EXPECT_EQ(r.guide, plain.guide) << s << " " << k;
            EXPECT_EQ(r.q.x, plain.q.x);
            EXPECT_EQ(r.q.y, plain.q.y);
            if (r.guide & 0x10) EXPECT_EQ(e3, nav.m_iSnapEnt[3]);
            if (r.guide & 0x20) EXPECT_EQ(e4, nav.m_iSnapEnt[4]);
            if (r.guide & 0x80) EXPECT_EQ(e1, nav.m_iSnapEnt[1]);
            if (r.guide) ++guided;
            const double slack = 1e-9 * 100 * s;
            // (met with an extension the point is a computed crossing)
            if (r.guide & 0x100) EXPECT_NEAR(r.q.y, b.y, slack);
            if (r.guide & 0x200) EXPECT_NEAR(r.q.x, b.x, slack);
            if (r.guide & 0x10) EXPECT_NEAR(r.q.x, nav.m_vtSameX.x, slack);
            if (r.guide & 0x20) EXPECT_NEAR(r.q.y, nav.m_vtSameY.y, slack);
            if (r.guide & 0x40) {
                const double ang = std::atan2(r.q.y - b.y, r.q.x - b.x) * 180 / M_PI;
                const double steps = ang / 15;
                EXPECT_NEAR(steps, std::round(steps), 1e-6) << s << " " << k;
            }
            if (r.guide & 0x80) {
                const tagDVT2D* v = at(nav.m_iSnapEnt[1])->ckGetTermVt();
                ASSERT_NE(v, nullptr);
                const double cross = (v[1].x - v[0].x) * (r.q.y - v[0].y) - (v[1].y - v[0].y) * (r.q.x - v[0].x);
                EXPECT_NEAR(cross / std::hypot(v[1].x - v[0].x, v[1].y - v[0].y), 0.0, slack) << s << " " << k;
            }
            // A guided point stays near the cursor.
            EXPECT_LE(std::hypot(r.q.x - c.x, r.q.y - c.y), 4.0 * tn) << s << " " << k;
        }
        EXPECT_GT(guided, 0) << s;
        _kPreSelect(&base, 1.0, nullptr);
    }
    zlsel::EntBoxIndex::s_minCount = 512;
}

} // namespace
