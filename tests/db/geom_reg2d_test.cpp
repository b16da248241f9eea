// Extents: states, expansion, inside, touching and overlap tests.

#include "db/geom/mvar.h"
#include "db/geom/reg2d.h"
#include "platform/geometry.h"

#include <gtest/gtest.h>

namespace {
// Compares with == and no tolerance, so callers pass values that doubles hold exactly or the same
// literal the extent stores.
void expectReg(const CKDReg2D& r, double x0, double y0, double x1, double y1) {
    EXPECT_EQ(r.vmin.x, x0);
    EXPECT_EQ(r.vmin.y, y0);
    EXPECT_EQ(r.vmax.x, x1);
    EXPECT_EQ(r.vmax.y, y1);
}
} // namespace

TEST(Reg2D, EmptyExtentTakesTheFirstPointOrExtent) {
    CKDReg2D r;
    // The prepared extent is inverted, with its minimum far above its maximum. Any ordinary first
    // point is therefore below one and above the other and becomes both corners.
    r.kPreReg();
    expectReg(r, 3.4e38, 3.4e38, -3.4e38, -3.4e38);
    EXPECT_EQ(r.kIsValid(), 0);
    r.kExpand(tagDVT2D{2, -3});
    expectReg(r, 2, -3, 2, -3);
    r.kPreReg();
    r.kExpand(CKDReg2D(1, 2, 3, 4));
    expectReg(r, 1, 2, 3, 4);
    r.kOrgReg();
    expectReg(r, 0, 0, 0, 0);
}

TEST(Reg2D, ExpandByMarginAndFactor) {
    CKDReg2D r(0, 0, 10, 4);
    // The factor applies to each side separately: 0.5 * 10 = 5 is added left and right, 0.5 * 4 =
    // 2 below and above.
    r.kExpandEx(0.5);
    expectReg(r, -5, -2, 15, 6);
    r.kExpand(1.0);
    expectReg(r, -6, -3, 16, 7);
    const CKDReg2D rect(RECT{5, 1, 2, 7}); // taken as given, not reordered
    expectReg(rect, 5, 1, 2, 7);
}

TEST(Reg2D, InsideTouchingAndCrossingTable) {
    const CKDReg2D a(0, 0, 10, 10);
    struct Case {
        const char* what;
        CKDReg2D b;
        // The plain overlap needs a shared area, so a common edge or corner gives 0. The Ex form
        // counts touching too, with its default tolerance as well as with 0.0. The last column
        // asks whether b lies within a, borders included.
        int overlap, overlapEx, overlapEx0, inside;
    } cases[] = {
        {"inside", CKDReg2D(2, 2, 5, 5), 1, 1, 1, 1},
        {"same", CKDReg2D(0, 0, 10, 10), 1, 1, 1, 1},
        {"crossing", CKDReg2D(5, 5, 15, 15), 1, 1, 1, 0},
        {"shares an edge", CKDReg2D(10, 0, 20, 10), 0, 1, 1, 0},
        {"shares a corner", CKDReg2D(10, 10, 20, 20), 0, 1, 1, 0},
        {"apart", CKDReg2D(10.5, 0, 20, 10), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.kIsOverlap(c.b), c.overlap) << c.what;
        EXPECT_EQ(a.kIsOverlapEx(c.b), c.overlapEx) << c.what;
        EXPECT_EQ(a.kIsOverlapEx(c.b, 0.0), c.overlapEx0) << c.what;
        EXPECT_EQ(a.kIsInSide(&c.b, 0.0), c.inside) << c.what;
    }
    // The gap in x is 10.5 - 10 = 0.5, less than 0.6.
    EXPECT_EQ(a.kIsOverlapEx(CKDReg2D(10.5, 0, 20, 10), 0.6), 1); // gap within the tolerance
}

TEST(Reg2D, PointsAndCirclesOnTheBoundary) {
    const CKDReg2D a(0, 0, 10, 10);
    EXPECT_EQ(a.kIsInSide(tagDVT2D{10, 0}, 0), 1);
    EXPECT_EQ(a.kIsInSide(tagDVT2D{10.1, 0}, 0), 0);
    EXPECT_EQ(a.kIsInSide(tagDVT2D{10.1, 0}, 0.2), 1);
    EXPECT_EQ(a.IsCircInReg({5, 5}, 5), 1); // touching
    EXPECT_EQ(a.IsCircInReg({5, 5}, 5.01), 0);
    // The corner distance is sqrt(9 + 16) = 5, so this test is strict, while IsCircInReg above
    // accepts a circle that touches the border.
    EXPECT_EQ(CKDReg2D(-3, -4, 3, 4).IsRegInCirc({0, 0}, 5), 0); // corners exactly on the circle
    EXPECT_EQ(CKDReg2D(-3, -4, 3, 4).IsRegInCirc({0, 0}, 5.0001), 1);
}

TEST(Reg2D, ClipCornersAndPolygons) {
    const CKDReg2D a(0, 0, 10, 10);
    tagDVT2D p{-1, 5};
    // The result tells whether the point was moved: 1 here, as x goes from -1 to 0, and 0 below
    // for a point already inside.
    EXPECT_EQ(a.kClip(&p), 1);
    EXPECT_EQ(p.x, 0);
    tagDVT2D q{3, 4};
    EXPECT_EQ(a.kClip(&q), 0);
    tagDVT2D c[4];
    a.kGetVt4(c);
    EXPECT_EQ(c[1].x, 10);
    EXPECT_EQ(c[1].y, 0);
    EXPECT_EQ(c[3].x, 0);
    EXPECT_EQ(c[3].y, 10);
    const tagDVT2D pts[] = {{3, 1}, {-2, 4}, {5, -7}};
    CKDReg2D r;
    CKDReg2D::kGetPolyReg2D(3, pts, &r);
    expectReg(r, -2, -7, 5, 4);
    // r still holds the polygon's extent. Its -7 and 5 do not survive, so the call replaces the
    // extent instead of growing it.
    CKDReg2D::kGetReg2D({4, -1}, {-2, 3}, &r);
    expectReg(r, -2, -1, 4, 3);
}

TEST(Reg2D, AreaOfThinExtents) {
    EXPECT_EQ(CKDReg2D(0, 0, 2, 3).kCalArea(), 6);
    // A side of length 0 does not make the area 0: the length of the other side is returned, so 0
    // by 3 gives 3.
    EXPECT_EQ(CKDReg2D(0, 0, 0, 3).kCalArea(), 3);
    EXPECT_EQ(CKDReg2D(0, 0, 2, 0).kCalArea(), 2);
    EXPECT_EQ(CKDReg2D(0, 0, 2, 0).kIsValid2D(), 0);
    EXPECT_EQ(CKDReg2D(0, 0, 2, 0).kIsValid(), 1);
}

TEST(MVar, ConstantsAndSineTable) {
    // The constants are static and shared by the whole test program, so the order matters: reset
    // first to see zeros, then fill, which also leaves them filled for later tests.
    _CKMVar::_ckResetConsts();
    EXPECT_EQ(_CKMVar::sm_sin10, 0.0);
    _CKMVar::_ckInitConsts();
    EXPECT_EQ(_CKMVar::sm_sin10, 0.17364817766693033);
    EXPECT_EQ(_CKMVar::sm_cos10, 0.984807753012208);
    EXPECT_EQ(_CKMVar::sm_sin45, 0.7071067811865476);
    EXPECT_EQ(_CKMVar::sm_sinT[0], 0.0);
    // The table steps by half a degree, so index 180 stands for 90 degrees.
    EXPECT_EQ(_CKMVar::sm_sinT[180], 1.0);
    EXPECT_NEAR(_CKMVar::sm_sinT[60], 0.5, 1e-15); // sin 30 degrees
}
