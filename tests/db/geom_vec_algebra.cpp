// Vector algebra, distances and point equality.

#include "db/geom/distance.h"
#include "db/geom/vec_algebra.h"
#include "geom_vec_support.h"

#include <cmath>

using namespace vectest;

// Angles run from 0 up to, but not including, a full turn. Equal points give pi / 2, the same as
// straight up, and a dy of -1e-300 counts as 0, so the result is 0 and not just under 2 * pi.
TEST(VecAlgebra, Angle2PByQuadrantAndDegenerateCases) {
    struct Case {
        tagDVT2D p1, p2;
        double angle;
    };
    const Case cases[] = {
        {P(0, 0), P(0, 0), kPi / 2},       // equal points
        {P(3, 3), P(3, 7), kPi / 2},       // straight up
        {P(0, 0), P(-1, 0), kPi},          // left
        {P(0, 0), P(0, -1), 3 * kPi / 2},  // down
        {P(0, 0), P(1, -1e-300), 0.0},     // dy below the zero threshold
        {P(0, 0), P(1, 1), kPi / 4},       // quadrant 1
        {P(0, 0), P(-1, 1), 3 * kPi / 4},  // quadrant 2
        {P(0, 0), P(-1, -1), 5 * kPi / 4}, // quadrant 3
        {P(0, 0), P(1, -1), 7 * kPi / 4},  // quadrant 4
    };
    for (const auto& c : cases)
        EXPECT_NEAR(_kVecCalcAngle2P(&c.p1, &c.p2), c.angle, 1e-15) << c.p2.x << "," << c.p2.y;
}

TEST(VecAlgebra, Angle3PGivesFullTurnForEqualDirections) {
    const tagDVT2D o = P(0, 0);
    const tagDVT2D a = P(1, 0), b = P(2, 0), up = P(0, 1), slightlyCw = P(1, -1e-3);
    // The angle at o runs counter-clockwise from the second point to the third. Points in the same
    // direction give 2 * pi, never 0, so a caller that needs 0 has to handle this case.
    EXPECT_DOUBLE_EQ(_kVecCalcAngle3P(&o, &a, &b), 2 * kPi);
    EXPECT_NEAR(_kVecCalcAngle3P(&o, &a, &up), kPi / 2, 1e-15);
    EXPECT_NEAR(_kVecCalcAngle3P(&o, &up, &a), 3 * kPi / 2, 1e-15);
    const double nearlyFull = _kVecCalcAngle3P(&o, &a, &slightlyCw);
    EXPECT_LT(nearlyFull, 2 * kPi);
    // The direction lies atan(1e-3) clockwise of a. That differs from 1e-3 by about 3e-10, which
    // fits the tolerance of 1e-9.
    EXPECT_NEAR(nearlyFull, 2 * kPi - 1e-3, 1e-9);
}

TEST(VecAlgebra, RotVecQuarterTurnsAreExact) {
    const tagDVT2D v = P(1, 0);
    // The cosine of pi / 2 in doubles is about 6e-17, not 0. Angles this close to a quarter turn
    // skip the trigonometry, so axis-parallel vectors stay exactly axis-parallel.
    const tagDVT2D q = _kVecCalcRotVec(kPi / 2, &v);
    EXPECT_EQ(q.x, 0.0);
    EXPECT_EQ(q.y, 1.0);
    const tagDVT2D m = _kVecCalcRotVec(-kPi / 2, &v);
    EXPECT_EQ(m.x, 0.0);
    EXPECT_EQ(m.y, -1.0);
    // Outside the 1e-10 band the sine and cosine are used.
    const tagDVT2D s = _kVecCalcRotVec(kPi / 2 + 2e-10, &v);
    EXPECT_NE(s.x, 0.0);
    EXPECT_NEAR(s.x, -2e-10, 1e-15);
    EXPECT_TRUE(near(_kVecCalcRotVecC(P(2, 1), P(1, 1), kPi), P(0, 1), 1e-15));
}

TEST(VecAlgebra, CheckEqualIsAStrictSquare) {
    const tagDVT2D p = P(1, 1);
    EXPECT_EQ(_kCheckEqual1Px1P(&p, &p, 0.0), 0); // tolerance 0 never finds equal points
    const tagDVT2D dx1 = P(2, 1);
    EXPECT_EQ(_kCheckEqual1Px1P(&p, &dx1, 1.0), 0); // a difference of exactly tol is not equal
    const tagDVT2D corner = P(1.9, 1.9);            // outside the circle of radius 1, inside the square
    // Each axis differs by 0.9, less than 1, although the distance is about 1.27.
    EXPECT_EQ(_kCheckEqual1Px1P(&p, &corner, 1.0), 1);
    const tagDVT2D pair[2] = {P(5, 5), P(1, 1.5)};
    // The result is the position of the match counted from 1, with 0 for none, so it must be
    // lowered by one before it is used as an index.
    EXPECT_EQ(_kCheckEqual1Px2P(&p, pair, 1.0), 2);
    EXPECT_EQ(_kCheckEqual1Px2P(&pair[0], pair, 1.0), 1);
    EXPECT_EQ(_kCheckEqual1Px2P(&p, pair, 0.1), 0);
    const tagDVT2D pts[3] = {P(9, 9), P(1.2, 1), P(1, 1)};
    EXPECT_EQ(_kCheckEqual1PxNP(&p, 3, pts, 0.5), 2); // first match wins
    EXPECT_EQ(_kCheckEqual1PxNP(&p, 3, pts, 0.1), 3);
    EXPECT_EQ(_kCheckEqual1PxNP(&p, 3, pts, 0.0), 0);
    // With a count of 0 the array is not read, so a null pointer is accepted.
    EXPECT_EQ(_kCheckEqual1PxNP(&p, 0, nullptr, 1.0), 0);
}

TEST(VecAlgebra, PointToSegmentUsesTheDiameterCircleTest) {
    struct Case {
        tagDVT2D p, a, b;
        int result;
        double d2;
    };
    // The circle has the segment as its diameter: for (0, 0) to (10, 0), centre (5, 0) and radius
    // 5. The point (5, 10) lies outside, so the result is the end distance 25 + 100 = 125,
    // although the perpendicular would give 100. A segment without length returns 0 but still
    // fills d2, here 4 + 9 = 13.
    const Case cases[] = {
        {P(5, 10), P(0, 0), P(10, 0), 1, 125.0}, // outside the circle over the segment: end distance
        {P(5, 1), P(0, 0), P(10, 0), 1, 1.0},    // perpendicular distance
        {P(12, 0), P(0, 0), P(10, 0), 1, 4.0},   // beyond an end
        {P(3, 4), P(1, 1), P(1, 1), 0, 13.0},    // no length
    };
    for (const auto& c : cases) {
        // No squared distance is negative, so -1 would show that d2 was not written.
        double d2 = -1;
        EXPECT_EQ(kDistp2Of_PntToLine(&c.p, &c.a, &c.b, &d2), c.result);
        EXPECT_NEAR(d2, c.d2, 1e-12);
    }
}

TEST(VecAlgebra, PointToPolylineWalksStridedRecords) {
    // The extra field makes the records longer than a point, so the walk works only if it steps by
    // the size passed in.
    struct Rec {
        tagDVT2D pt;
        double extra;
    };
    const Rec recs[] = {{P(0, 0), 1}, {P(0, 0), 2}, {P(10, 0), 3}, {P(10, 10), 4}};
    const tagDVT2D p = P(5, 5);
    int index = -1;
    double d2 = -1;
    ASSERT_EQ(kDistp2Of_PntToPoly2D(4, recs, int(sizeof(Rec)), &p, &index, &d2), 1);
    // Segment 0 has no length. p lies on the circle over segments 1 and 2, so both give the
    // end-point distance 50 (not 25); the first of the tie wins.
    EXPECT_EQ(index, 1);
    EXPECT_DOUBLE_EQ(d2, 50.0);
    const tagDVT2D q = P(5, 4);
    ASSERT_EQ(kDistp2Of_PntToPoly2D(4, recs, int(sizeof(Rec)), &q, &index, &d2), 1);
    EXPECT_EQ(index, 1);
    // q is 4 from the centre (5, 0) of the circle over segment 1, inside the radius of 5. The
    // perpendicular distance counts, squared to 16.
    EXPECT_DOUBLE_EQ(d2, 16.0);
    const tagDVT2D same[2] = {P(1, 1), P(1, 1)};
    // Two equal points form no segment with a length and a single point forms none at all, so
    // there is no nearest segment and the result is 0.
    EXPECT_EQ(kDistp2Of_PntToPoly2D(2, same, int(sizeof(tagDVT2D)), &p, &index, &d2), 0);
    EXPECT_EQ(kDistp2Of_PntToPoly2D(1, same, int(sizeof(tagDVT2D)), &p, &index, &d2), 0);
}

TEST(VecAlgebra, PolylineLengthAndNearestVertex) {
    const tagDVT2D pts[4] = {P(0, 0), P(3, 4), P(3, 0), P(0, 4)};
    EXPECT_DOUBLE_EQ(kDistanceOfPoly2D(4, pts), 5.0 + 4.0 + 5.0);
    EXPECT_EQ(kDistanceOfPoly2D(1, pts), 0.0);
    double d2 = -1;
    // Each vertex is 1.5 away in x and 2 in y, giving 2.25 + 4 = 6.25. Unlike the equality checks,
    // this index counts from 0.
    EXPECT_EQ(kGetNearVtOfPoly2D(P(1.5, 2), 4, pts, &d2), 0); // all four equally near: the first
    EXPECT_DOUBLE_EQ(d2, 6.25);
    // The squared distance is optional: null is accepted when only the index is wanted.
    EXPECT_EQ(kGetNearVtOfPoly2D(P(3, 1), 4, pts, nullptr), 2);
    EXPECT_EQ(kGetNearVtOfPoly2D(P(3, 1), 0, pts, &d2), -1); // no vertex, nothing read
    EXPECT_DOUBLE_EQ(kDistance2D(&pts[0], &pts[1]), 5.0);
    EXPECT_DOUBLE_EQ(kDistance2Dp2(&pts[0], &pts[1]), 25.0);
}

TEST(VecAlgebra, CircleThroughTwoPointsWithRadius) {
    const tagDVT2D p1 = P(0, 0), p2 = P(6, 8);
    tagDVT2D c{};
    ASSERT_EQ(_kCalcCirc2PR(&p1, &p2, 5.0, &c), 1); // exactly half the distance: the midpoint
    EXPECT_TRUE(near(c, P(3, 4)));
    // The squared radius is only 4e-7 above the squared half distance of 25. Without the band the
    // centre would move by sqrt(4e-7), about 6e-4, and fail the 1e-9 check.
    ASSERT_EQ(_kCalcCirc2PR(&p1, &p2, std::sqrt(25.0 + 4e-7), &c), 1); // inside the tangency band
    EXPECT_TRUE(near(c, P(3, 4)));
    // The points are 10 apart, so a radius below 5 cannot reach both. Equal points are refused as
    // well, since they fix no single centre.
    EXPECT_EQ(_kCalcCirc2PR(&p1, &p2, 4.9, &c), 0);
    EXPECT_EQ(_kCalcCirc2PR(&p1, &p1, 4.9, &c), 0);
    const tagDVT2D q1 = P(0, 0), q2 = P(2, 0);
    ASSERT_EQ(_kCalcCirc2PR(&q1, &q2, std::sqrt(2.0), &c), 1);
    // The half distance is 1, so the centre lies sqrt(2 - 1) = 1 away from the midpoint (1, 0).
    EXPECT_TRUE(near(c, P(1, 1), 1e-12)); // on the left of q1 -> q2
}

TEST(VecAlgebra, DivisionTransferAndMirrors) {
    const tagDVT2D a = P(0, 0), b = P(10, 20);
    EXPECT_TRUE(near(_kVecCalcDivVec(&a, &b, 2, 2), P(5, 10)));
    // The two numbers are the parts on either side of the dividing point: 1 to 3 gives a quarter
    // of the way, (2.5, 5).
    EXPECT_TRUE(near(_kVecCalcDivVec(&a, &b, 1, 3), P(2.5, 5)));
    EXPECT_TRUE(near(_kVecCalcDivVec(&b, &a, 1, -1), b)); // a + b = 0: the first point

    const tagDVT2D p = P(3, 1), o = P(1, 1), n = P(100, 100);
    // A scale of 0 is treated as no scaling. The offset (2, 0) from o turns to (0, 2) and is added
    // to the new origin n.
    EXPECT_TRUE(near(_kVecCalcTransVec(&p, &o, &n, 0.0, kPi / 2), P(100, 102))); // not scaled to nothing
    EXPECT_TRUE(near(_kVecCalcTransVec(&p, &o, &n, 3.0, 0.0), P(106, 100)));
    const tagDVT2D nearO = P(1 + 5e-6, 1);
    // The offset of 5e-6 is taken as none, so the result is n exactly. Scaled by 3 it would have
    // moved the point by 1.5e-5, which a tolerance of 0 would reject.
    EXPECT_TRUE(near(_kVecCalcTransVec(&nearO, &o, &n, 3.0, 1.0), n, 0.0));

    EXPECT_TRUE(near(_kVecCalcMiHorzVec(&p, &o), P(3, 1)));
    const tagDVT2D q = P(3, 4);
    // Mirrors about the level line through o: y becomes 2 * 1 - 4 = -2. The Vert form below
    // reflects x instead, to 2 * 1 - 3 = -1.
    EXPECT_TRUE(near(_kVecCalcMiHorzVec(&q, &o), P(3, -2)));
    EXPECT_TRUE(near(_kVecCalcMiVertVec(&q, &o), P(-1, 4)));
    const tagDVT2D onO = P(1 + 1e-6, 1 - 1e-6);
    EXPECT_TRUE(near(_kVecCalcMiVertVec(&onO, &o), o, 0.0));
    const tagDVT2D l1 = P(0, 0), l2 = P(1, 1), r = P(1, 0);
    EXPECT_TRUE(near(_kVecCalcMirrorVec(&r, &l1, &l2), P(0, 1), 1e-15));
}

TEST(VecAlgebra, PerpendicularFeetAndCircleProjection) {
    tagDVT2D f{};
    const tagDVT2D l1 = P(0, 5), l2 = P(10, 5), p = P(3, 9);
    // The distance is returned and the foot is written through the last pointer.
    EXPECT_DOUBLE_EQ(_kVecCalcPerLin(&l1, &l2, &p, &f), 4.0);
    EXPECT_EQ(f.y, 5.0); // axis-parallel line: exact foot
    EXPECT_DOUBLE_EQ(f.x, 3.0);
    const tagDVT2D d1 = P(0, 0), d2 = P(4, 4), q = P(0, 4);
    EXPECT_NEAR(_kVecCalcPerLin(&d1, &d2, &q, &f), std::sqrt(8.0), 1e-12);
    EXPECT_TRUE(near(f, P(2, 2), 1e-12));
    // Two equal points give no direction, so the line shrinks to its first point, which then
    // serves as the foot.
    EXPECT_DOUBLE_EQ(_kVecCalcPerLin(&d1, &d1, &q, &f), 4.0); // degenerate line: distance to l1
    EXPECT_TRUE(near(f, d1, 0.0));

    const tagDVT2D c = P(1, 1), onCircle = P(1, 3), far = P(1, -9);
    // The circle is given by its centre and a point on it, here with radius 2. far is 10 from the
    // centre, so 10 - 2 = 8 remains.
    EXPECT_DOUBLE_EQ(_kVecCalcPerCir(&c, &onCircle, &far, &f), 8.0);
    EXPECT_TRUE(near(f, P(1, -1)));
    // A point on the centre has no ray: a fixed point of the circle, not NaN.
    EXPECT_DOUBLE_EQ(_kVecCalcPerCir(&c, &onCircle, &c, &f), 2.0);
    EXPECT_TRUE(near(f, P(3, 1)));
}

TEST(VecAlgebra, LengthsAndThresholds) {
    const tagDVT2D tiny = P(1e-201, -1e-201), v = P(3, -4);
    EXPECT_EQ(_kVecCalcVecLeng(&tiny), 0.0);
    EXPECT_DOUBLE_EQ(_kVecCalcVecLeng(&v), 5.0);
    // A vector too short to have a direction gives (1, 0), so the result has length 1 even then.
    EXPECT_TRUE(near(_kVecCalcUnitVec(&tiny), P(1, 0), 0.0));
    EXPECT_TRUE(near(_kVecCalcUnitVec(&v), P(0.6, -0.8), 1e-16));

    double d = -1;
    const tagDVT2D a = P(0, 0), b = P(5e-7, 0), c = P(2e-6, 0);
    // The distance is written in both cases. The result only tells whether it is above the
    // threshold, which lies between 5e-7 and 2e-6.
    EXPECT_EQ(_kVecCalcDist(&a, &b, &d), 0);
    EXPECT_DOUBLE_EQ(d, 5e-7);
    EXPECT_EQ(_kVecCalcDist(&a, &c, &d), 1);
    tagDVT2D out{};
    // The offset is added even when the result is 0, so the result reports a negligible offset and
    // not a skipped addition.
    EXPECT_EQ(_kVecCalcDXDY(&v, &b, &out), 0);
    EXPECT_TRUE(near(out, P(3 + 5e-7, -4), 0.0));
    EXPECT_EQ(_kVecCalcDXDY(&v, &c, &out), 1);
    _kVecCalcPolar(&v, kPi, 2.0, &out);
    // Two units from (3, -4) at angle pi lead to (1, -4).
    EXPECT_TRUE(near(out, P(1, -4), 1e-15));

    tagDVT2D s1 = P(1, 2), s2 = P(3, 4);
    _kVecCalcSwapVec(&s1, &s2);
    EXPECT_TRUE(near(s1, P(3, 4), 0.0));
    EXPECT_TRUE(near(s2, P(1, 2), 0.0));
    // After the swap s1 is (3, 4) and s2 is (1, 2), so the checks from here on depend on it: the
    // difference is (2, 2), not (-2, -2).
    EXPECT_TRUE(near(_kVecCalcSubVec(&s1, &s2), P(2, 2), 0.0));
    EXPECT_TRUE(near(_kVecCalcAddVec(&s1, &s2), P(4, 6), 0.0));
    EXPECT_TRUE(near(_kVecCalcMulVec(-2, &s1), P(-6, -8), 0.0));
}
