// Angles, directions and point transforms.

#include "db/geom/point_transform.h"
#include "db/geom/vec_algebra.h"
#include "db/geom/vec_angle.h"
#include "geom_vec_support.h"

#include <cmath>
#include <limits>

using namespace vectest;

TEST(VecAngle, LineAndThreePointAngles) {
    EXPECT_DOUBLE_EQ(_kGetAngleLine2P(P(1, 1), P(1, -3)), 3 * kPi / 2);
    // Equal points give 0 here but pi / 2 from _kVecCalcAngle2P, so the two functions cannot
    // simply be exchanged.
    EXPECT_EQ(_kGetAngleLine2P(P(2, 2), P(2, 2)), 0.0);
    EXPECT_NEAR(_kGetAngleLine2P(P(0, 0), P(-1, -1)), 5 * kPi / 4, 1e-15);

    const tagDVT2D o = P(0, 0), a = P(1, 0), b = P(3, 0), up = P(0, 2), down = P(0, -2);
    EXPECT_EQ(_kGet2dAngleOf3P(&o, &a, &b), 0.0); // where _kVecCalcAngle3P gives a full turn
    EXPECT_DOUBLE_EQ(_kVecCalcAngle3P(&o, &a, &b), 2 * kPi);
    EXPECT_NEAR(_kGet2dAngleOf3P(&o, &a, &up), kPi / 2, 1e-15);
    EXPECT_NEAR(_kGet2dAngleOf3P(&o, &a, &down), 3 * kPi / 2, 1e-15);

    const tagDVT2D d1 = P(1, 0), d2 = P(0, -1), d3 = P(-1, 0);
    // The angle between two directions is signed: a clockwise quarter turn gives -pi / 2, and
    // opposite directions give +pi.
    EXPECT_DOUBLE_EQ(_kGet2dAngleOfDir2(&d1, &d2), -kPi / 2);
    EXPECT_DOUBLE_EQ(_kGet2dAngleOfDir2(&d1, &d3), kPi);
}

TEST(VecAngle, SameAngleModuloFullTurns) {
    struct Case {
        double a, b, tol;
        // Expected result of comparing a and b modulo 2 * pi. The values 0.1 and 2 * pi - 0.05 lie
        // on either side of zero and are 0.15 apart, within 0.2.
        int same;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0.0, 2 * kPi, 1e-9, 1},
        {0.0, 4 * kPi + 1e-10, 1e-9, 1},
        {0.1, 2 * kPi - 0.05, 0.2, 1},
        {0.1, 0.3, 0.1, 0},
        {1.0, 1.0, 0.0, 0},    // strict: tolerance 0 matches nothing
        {0.0, 1e300, 1e-9, 0}, // huge and infinite angles end (and are not the same)
        {0.0, inf, 1e-9, 0},
    };
    // Taking off one turn at a time would never finish for 1e300, because subtracting 2 * pi does
    // not change a double of that size. These cases check that the call returns.
    for (const auto& c : cases)
        EXPECT_EQ(_kIsSameAngle(c.a, c.b, c.tol), c.same) << c.a << " " << c.b;
}

TEST(VecAngle, DirectionsAndTangents) {
    tagDVT2D d{};
    const tagDVT2D p = P(2, 2);
    EXPECT_EQ(_kGet2dDirOf2P(&p, &p, &d), 0);
    // Without a direction the result is 0, but d still receives the usable unit vector (1, 0).
    EXPECT_TRUE(near(d, P(1, 0), 0.0));
    const tagDVT2D q = P(5, 6);
    EXPECT_EQ(_kGet2dDirOf2P(&q, &p, &d), 1); // from p to q
    // The difference (3, 4) has length 5. The first argument is where the direction ends, the
    // second where it starts.
    EXPECT_TRUE(near(d, P(0.6, 0.8), 1e-15));

    const tagDVT2D tiny = P(1e-39, 0), v = P(0, -7);
    _kGetUnitVt2D(&tiny, &d);
    EXPECT_TRUE(near(d, P(1, 0), 0.0));
    _kGetUnitVt2D(&v, &d);
    EXPECT_TRUE(near(d, P(0, -1), 0.0));

    const tagDVT2D c = P(1, 1), onC = P(1, 4);
    EXPECT_EQ(_kGet2dDir_Circ(&onC, &c, 3.0, &d), 1);
    // The tangent runs counter-clockwise: at the top of the circle the radius points to (0, 1),
    // and a quarter turn gives (-1, 0).
    EXPECT_TRUE(near(d, P(-1, 0), 0.0));
    EXPECT_EQ(_kGet2dDir_Circ(&c, &c, 3.0, &d), 0);
    EXPECT_TRUE(near(d, P(1, 0), 0.0));

    const tagDVT2D o = P(0, 0), axisEnd = P(10, 0), minorEnd = P(0, 5);
    EXPECT_EQ(_kGet2dDir_Elli(&axisEnd, &o, 10, 5, 0.0, &d), 1);
    EXPECT_TRUE(near(d, P(0, 1), 1e-15));
    EXPECT_EQ(_kGet2dDir_Elli(&minorEnd, &o, 10, 5, 0.0, &d), 1);
    EXPECT_TRUE(near(d, P(-1, 0), 1e-15));
    const tagDVT2D turnedEnd = P(0, 10); // first axis turned to +y
    // The angle turns the ellipse itself, so its long axis now ends at (0, 10). The tangent there
    // is the unturned one, (0, 1), turned by the same quarter.
    EXPECT_EQ(_kGet2dDir_Elli(&turnedEnd, &o, 10, 5, kPi / 2, &d), 1);
    EXPECT_TRUE(near(d, P(-1, 0), 1e-15));
    EXPECT_EQ(_kGet2dDir_Elli(&o, &o, 10, 5, 0.3, &d), 0);
    EXPECT_TRUE(near(d, P(1, 0), 0.0));

    double s = -1, co = -1;
    // Gives sine and cosine of the direction from p to q straight from the differences: 4 / 5 and
    // 3 / 5.
    _kGet_sinAcosA(&p, &q, &s, &co);
    EXPECT_DOUBLE_EQ(s, 0.8);
    EXPECT_DOUBLE_EQ(co, 0.6);
    const tagDVT2D pp = P(2 + 1e-13, 2);
    _kGet_sinAcosA(&p, &pp, &s, &co);
    // Points 1e-13 apart have no direction, and sine 0 with cosine 1 makes a rotation by them do
    // nothing.
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(co, 1.0);
}

TEST(VecAngle, SideOfAPoint) {
    const tagDVT2D o = P(1, 1), dir = P(1, 0);
    const tagDVT2D on = P(5, 1), left = P(5, 2), right = P(5, 0);
    // There is no third value for a point on the line: it gives 1, the same as the right side, and
    // only the left gives -1.
    EXPECT_EQ(_kGet2dDirAroundVt(&on, &o, &dir), 1);
    EXPECT_EQ(_kGet2dDirAroundVt(&left, &o, &dir), -1);
    EXPECT_EQ(_kGet2dDirAroundVt(&right, &o, &dir), 1);
}

TEST(PointTransform, RotateMoveScaleMirror) {
    tagDVT2D out{};
    // The sine comes before the cosine, so 1.0, 0.0 is a quarter turn. The offset (1, 0) becomes
    // (0, 1), and adding the centre gives (1, 2). _kRotateDir below takes an angle instead.
    _kRotateVt2D(P(2, 1), &out, P(1, 1), 1.0, 0.0);
    EXPECT_TRUE(near(out, P(1, 2), 0.0));
    _kRotateDir(P(1, 0), &out, kPi);
    EXPECT_TRUE(near(out, P(-1, 0), 1e-15));

    tagDVT2D pts[3] = {P(1, 0), P(0, 1), P(2, 2)};
    tagDVT2D copy[3];
    const tagDVT2D c = P(0, 0);
    _kRotateVt2Ds(3, pts, copy, &c, 1.0, 0.0);
    EXPECT_TRUE(near(copy[0], P(0, 1), 0.0));
    EXPECT_TRUE(near(copy[2], P(-2, 2), 0.0));
    EXPECT_TRUE(near(pts[0], P(1, 0), 0.0)); // input untouched
    // The centre may be a point of the array being turned.
    _kRotateVt2Ds(3, pts, &pts[2], 1.0, 0.0);
    // The offset of (1, 0) from (2, 2) is (-1, -2). It turns to (2, -1), which gives (4, 1).
    EXPECT_TRUE(near(pts[0], P(4, 1), 0.0));
    EXPECT_TRUE(near(pts[2], P(2, 2), 0.0));

    _kMoveVt2Ds(3, pts, 1.0, -1.0);
    EXPECT_TRUE(near(pts[2], P(3, 1), 0.0));
    _kMoveVt2Ds(1, pts, copy, 0.5, 0.5);
    // The first point went from (4, 1) to (5, 0) in the move above, so adding 0.5 twice gives
    // (5.5, 0.5).
    EXPECT_TRUE(near(copy[0], P(5.5, 0.5), 0.0));

    tagDVT2D s = P(3, 3);
    const tagDVT2D sc = P(1, 1);
    _kScaleVt2D(&s, &sc, 2.0);
    EXPECT_TRUE(near(s, P(5, 5), 0.0));
    double lens[2] = {1.5, -2.0};
    // Lengths are multiplied with their sign, so -2 becomes -4.
    _kScaleLens(2, lens, 2.0);
    EXPECT_EQ(lens[0], 3.0);
    EXPECT_EQ(lens[1], -4.0);

    tagDVT2D m[2] = {P(1, 0), P(3, 5)};
    const tagDVT2D l1 = P(0, 0), l2 = P(1, 1);
    _kMirrorVt2Ds(2, m, &l1, &l2);
    EXPECT_TRUE(near(m[0], P(0, 1), 1e-15));
    EXPECT_TRUE(near(m[1], P(5, 3), 1e-14));
    tagDVT2D h[2] = {P(1, 3), P(7, 7)};
    // The line lies at y = 7, so y = 3 goes to 2 * 7 - 3 = 11.
    _kMirrorVt2Ds(2, h, &h[1], &h[1]); // equal points: about the horizontal line through them
    EXPECT_TRUE(near(h[0], P(1, 11), 0.0));
    // Reflects x about the upright line x = 2, so 1 becomes 3 and y stays.
    _kMirrorYVt2Ds(1, h, 2.0);
    EXPECT_TRUE(near(h[0], P(3, 11), 0.0));
    // The mirror line may be given by points of the array itself.
    tagDVT2D g[3] = {P(0, 0), P(2, 2), P(2, 0)};
    // The first two points lie on the line and stay where they are, while (2, 0) is reflected to
    // (0, 2).
    _kMirrorVt2Ds(3, g, &g[0], &g[1]);
    EXPECT_TRUE(near(g[2], P(0, 2), 1e-15));
    EXPECT_TRUE(near(g[1], P(2, 2), 1e-15));

    tagDVT2D dir = P(1, 0);
    _kMirrorDir(&dir, 1.0, 0.0); // about the y axis
    EXPECT_TRUE(near(dir, P(-1, 0), 1e-15));
}

TEST(PointTransform, TransTypeBits) {
    // The arguments are scale, sine, cosine, the move in x and y, and the tolerance. The result
    // adds 1 for a move, 2 for a scale and 4 for a rotation, so 7 means that the three are
    // present.
    EXPECT_EQ(_kGetTransType(1.0, 0.0, 1.0, 0.0, 0.0, 1e-6), 0);
    // A move of exactly the tolerance already counts.
    EXPECT_EQ(_kGetTransType(1.0, 0.0, 1.0, 1e-6, 0.0, 1e-6), 1);
    EXPECT_EQ(_kGetTransType(1.0 + 2e-6, 0.0, 1.0, 0.0, 0.0, 1e-6), 2);
    EXPECT_EQ(_kGetTransType(1.0, 1e-7, 1.0, 0.0, 0.0, 1e-6), 0);
    EXPECT_EQ(_kGetTransType(1.0, 1.0, 0.0, 0.0, 0.0, 1e-6), 4);
    EXPECT_EQ(_kGetTransType(1.0, 0.0, -1.0, 0.0, 0.0, 1e-6), 4); // a half turn is a rotation
    EXPECT_EQ(_kGetTransType(0.5, 1.0, 0.0, 0.0, -3.0, 1e-6), 7);
}

TEST(PointTransform, SymbolTransformOrderMirrorScaleRotateMove) {
    tagDVT2D pts[2] = {P(3, 4), P(-1, 2)};
    const tagDVT2D c = P(1, 1);
    // With scale 1, sine 0, cosine 1, no move and no mirror, the points must come back exactly,
    // hence the tolerance of 0.
    _kTransSRMMiVt2Ds(2, pts, &c, 1.0, 0.0, 1.0, 0.0, 0.0, 0, 0);
    EXPECT_TRUE(near(pts[0], P(3, 4), 0.0));
    EXPECT_TRUE(near(pts[1], P(-1, 2), 0.0));
    // (3, 4): mirror in y about c -> (3, -2); in x -> (-1, -2); scale 2 -> (-3, -5);
    // quarter turn -> (7, -3); move (10, 20) -> (17, 17).
    _kTransSRMMiVt2Ds(1, pts, &c, 2.0, 1.0, 0.0, 10.0, 20.0, 1, 1);
    // The move has to come last: applied before the scale of 2, the offset (10, 20) would be
    // doubled, and the turn would change its direction.
    EXPECT_TRUE(near(pts[0], P(17, 17), 1e-14));
}
