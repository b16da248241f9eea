// Vector calculation routines on curve records and entities: record conversions, the
// line-arc crossing nearest to a hint, and the nearest and farthest points of curves.

#include "tests/db/curve_support.h"

#include "db/geom/vec_calc_ent.h"

#include <gtest/gtest.h>

using curvetest::kPi;
using curvetest::near;
using curvetest::P;

TEST(CurveVecCalc, RecordConversionsMakeClosedArcs) {
    const tagZlCIRC c{P(1, 2), 3};
    tagZlARC a{};
    convCircToArc(&c, &a);
    EXPECT_TRUE(near(a.vt[0], P(1, 2), 0));
    // Start and end both lie at angle 0, the centre plus the radius along x: 1 + 3 = 4.
    EXPECT_TRUE(near(a.vt[1], P(4, 2), 0));
    EXPECT_TRUE(near(a.vt[2], P(4, 2), 0));
    EXPECT_EQ(a.r, 3);
    EXPECT_EQ(a.dir, 1);
    _CZlArc arc{};
    static_cast<tagZlARC&>(arc) = a;
    // Coincident end points must count as a whole turn, 2 * pi * 3, and not as an arc of length
    // zero.
    EXPECT_NEAR(arc.ckCalLength(), 6 * kPi, 1e-12); // a full circle

    const tagZlOVAL o{P(1, 1), 4, 2, kPi / 2};
    tagZlEARC e{};
    convOvalToEarc(&o, &e);
    EXPECT_TRUE(near(e.vt[0], P(1, 1), 0));
    // The start is the tip of the first half axis: length 4 turned by pi / 2 leads from (1, 1) to
    // (1, 5). The cosine of the rounded angle is not exactly 0, hence the tolerance.
    EXPECT_TRUE(near(e.vt[1], P(1, 5), 1e-12));
    EXPECT_TRUE(near(e.vt[2], e.vt[1], 0));
    EXPECT_EQ(e.a, 4);
    EXPECT_EQ(e.b, 2);
    EXPECT_EQ(e.angle, kPi / 2);
    EXPECT_EQ(e.dir, 1);
}

TEST(CurveVecCalc, LineArcCrossingNearestToTheHint) {
    CZlArc arc;
    curvetest::setArc(arc, P(0, 0), 5, 0, kPi / 2, 1); // its span is not considered
    CZlLine line({}, P(-10, 3), P(10, 3));
    // The hint is input and output: it selects a crossing and is then overwritten by it. Height 3
    // meets radius 5 at x = -4 and x = 4, and the far left hint selects -4, which lies outside the
    // quarter arc.
    tagDVT2D hint = P(-100, 0);
    EXPECT_EQ(kVecCalcCrossLC1Pnt(&line, &arc, &hint), 1);
    EXPECT_TRUE(near(hint, P(-4, 3), 1e-12));
    EXPECT_EQ(hint.y, 3); // exactly the line's height
    hint = P(3, 3);
    EXPECT_EQ(kVecCalcCrossLC1Pnt(&line, &arc, &hint), 1);
    EXPECT_TRUE(near(hint, P(4, 3), 1e-12));

    const CZlLine vertical({}, P(3, -10), P(3, 10));
    // The crossings are (3, 4) and (3, -4), about 4.2 and 5.8 away from this hint.
    hint = P(0, 1);
    EXPECT_EQ(kVecCalcCrossLC1Pnt(&vertical, &arc, &hint), 1);
    EXPECT_EQ(hint.x, 3);
    EXPECT_NEAR(hint.y, 4, 1e-12);

    // Height 6 exceeds the radius 5, so there is no crossing and the hint must keep its value.
    const CZlLine miss({}, P(-10, 6), P(10, 6));
    hint = P(7, 7);
    EXPECT_EQ(kVecCalcCrossLC1Pnt(&miss, &arc, &hint), 0);
    EXPECT_TRUE(near(hint, P(7, 7), 0));
}

TEST(CurveVecCalc, NearestAndFarthestPointsOfCircles) {
    CZlCirc c(P(0, 0), 5);
    // The distance d runs from p1 to the found point and the result from p2 to it: in the first
    // row 10 - 5 = 5 and 5 - 0 = 5. With p1 at the centre both are measured from p2, as 8 - 5 = 3
    // in the second row; if p2 is then on the circle or at the centre, both are the radius.
    struct Case {
        tagDVT2D p1, p2;
        tagDVT2D nearPt;
        double nearD, nearRes;
        tagDVT2D farPt;
        double farD, farRes;
    };
    const Case cases[] = {
        {{10, 0}, {0, 0}, {5, 0}, 5, 5, {-5, 0}, 15, 5},
        {{0, 0}, {0, 8}, {0, 5}, 3, 3, {0, -5}, 13, 13},    // P1 at the centre: P2 decides
        {{0, 0}, {0, 5}, {0, 5}, 5, 5, {0, 5}, 5, 5},       // ... P2 on the circle
        {{0, 0}, {0, 0}, {5, 0}, 5, 5, {5, 0}, 5, 5},       // ... P2 at the centre too
        {{3, 4}, {-3, -4}, {3, 4}, 0, 10, {-3, -4}, 10, 0}, // P1 on the circle
    };
    for (const Case& k : cases) {
        tagDVT2D out{99, 99};
        double d = -1;
        EXPECT_NEAR(kVecCalcDistNear(&c, &k.p1, &k.p2, &out, &d), k.nearRes, 1e-12);
        EXPECT_TRUE(near(out, k.nearPt, 1e-12));
        EXPECT_NEAR(d, k.nearD, 1e-12);
        EXPECT_NEAR(kVecCalcDistFar(&c, &k.p1, &k.p2, &out, &d), k.farRes, 1e-12);
        EXPECT_TRUE(near(out, k.farPt, 1e-12));
        EXPECT_NEAR(d, k.farD, 1e-12);
    }
    // An arc counts as its full circle.
    CZlArc arc;
    // The span covers 0 to 45 degrees, yet the expected point lies at 180 degrees.
    curvetest::setArc(arc, P(0, 0), 5, 0, kPi / 4, 1);
    tagDVT2D out;
    double d = 0;
    const tagDVT2D p1 = P(-10, 0), p2 = P(0, 0);
    EXPECT_NEAR(kVecCalcDistNear(&arc, &p1, &p2, &out, &d), 5, 1e-12);
    EXPECT_TRUE(near(out, P(-5, 0), 1e-12));
}

TEST(CurveVecCalc, NearestPointOfALineIsTheFootWithResultZero) {
    CZlLine l({}, P(0, 0), P(10, 0));
    const tagDVT2D p1 = P(20, 3), p2 = P(0, 0);
    tagDVT2D out;
    double d = 0;
    EXPECT_EQ(kVecCalcDistNear(&l, &p1, &p2, &out, &d), 0.0);
    // The foot is taken on the line extended beyond its end at x = 10.
    EXPECT_TRUE(near(out, P(20, 0), 1e-12));
    EXPECT_NEAR(d, 3, 1e-12);
    // An unbounded line has no farthest point, so the far routine gives the same foot.
    EXPECT_EQ(kVecCalcDistFar(&l, &p1, &p2, &out, &d), 0.0);
    EXPECT_TRUE(near(out, P(20, 0), 1e-12));
}

TEST(CurveVecCalc, HolesAreNotAnswered) {
    // Holes and unknown kinds are never answered. Nothing is written.
    CZlHole hole;
    const tagDVT2D p1 = P(1, 1), p2 = P(2, 2);
    // A line also returns 0, so only the untouched start values show that nothing was answered.
    tagDVT2D out{7, 7};
    double d = 7;
    EXPECT_EQ(kVecCalcDistNear(&hole, &p1, &p2, &out, &d), 0.0);
    EXPECT_EQ(kVecCalcDistFar(&hole, &p1, &p2, &out, &d), 0.0);
    EXPECT_TRUE(near(out, P(7, 7), 0));
    EXPECT_EQ(d, 7);
}
