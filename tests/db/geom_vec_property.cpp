// Properties on random input: transforms keep lengths, mirrors undo themselves, and far-off
// coordinates (10^7 mm and beyond) behave like small ones.

#include "db/geom/distance.h"
#include "db/geom/line_cross.h"
#include "db/geom/point_transform.h"
#include "db/geom/polygon.h"
#include "db/geom/vec_algebra.h"
#include "db/geom/vec_calc.h"
#include "geom_vec_support.h"

#include <cmath>
#include <random>

using namespace vectest;

namespace {

// Feeds random points and angles to the vector functions and checks relations that hold for any
// input instead of fixed results. Each test makes its own generator from the same constant seed,
// so a failing iteration comes back on the next run. The first two tests compare lengths and
// positions before and after transforms; the third computes everything twice, near the origin and
// far out, and compares the two. Draws come from one engine in sequence, so adding or reordering a
// draw changes the later input of that test.
class Random {
public:
    double coord(double span = 1000.0) { return std::uniform_real_distribution<double>(-span, span)(m_gen); }
    double angle() { return std::uniform_real_distribution<double>(-2 * kPi, 2 * kPi)(m_gen); }
    tagDVT2D point(double span = 1000.0) { return P(coord(span), coord(span)); }

private:
    std::mt19937_64 m_gen{20240611};
};

// The sum is rounded to a double, so a far point is already slightly off its small twin before any
// function sees it; the tolerances of the far test have to cover that too.
tagDVT2D shifted(const tagDVT2D& p, const tagDVT2D& by) {
    return P(p.x + by.x, p.y + by.y);
}

} // namespace

TEST(VecProperty, RotationsAndMirrorsKeepLengths) {
    Random rnd;
    for (int i = 0; i < 500; ++i) {
        tagDVT2D pts[2] = {rnd.point(), rnd.point()};
        const double len = kDistance2D(&pts[0], &pts[1]);
        const tagDVT2D c = rnd.point();
        const double a = rnd.angle();

        tagDVT2D r[2];
        // Writes to r and leaves pts alone. The mirrors and _kTransSRMMiVt2Ds below work in place,
        // so each of them gets a fresh copy of pts.
        _kRotateVt2Ds(2, pts, r, &c, std::sin(a), std::cos(a));
        EXPECT_NEAR(kDistance2D(&r[0], &r[1]), len, 1e-9);
        const tagDVT2D v = _kVecCalcSubVec(&pts[1], &pts[0]);
        const tagDVT2D rv = _kVecCalcRotVec(a, &v);
        EXPECT_NEAR(_kVecCalcVecLeng(&rv), len, 1e-9);
        const tagDVT2D q0 = _kVecCalcRotVecC(pts[0], c, a), q1 = _kVecCalcRotVecC(pts[1], c, a);
        EXPECT_NEAR(kDistance2D(&q0, &q1), len, 1e-9);

        tagDVT2D m[2] = {pts[0], pts[1]};
        _kMirrorVT2Ds(2, m, &c, std::sin(a), std::cos(a));
        EXPECT_NEAR(kDistance2D(&m[0], &m[1]), len, 1e-9);
        const tagDVT2D l1 = rnd.point(), l2 = rnd.point();
        tagDVT2D n[2] = {pts[0], pts[1]};
        _kMirrorVt2Ds(2, n, &l1, &l2);
        EXPECT_NEAR(kDistance2D(&n[0], &n[1]), len, 1e-9);
        const tagDVT2D mv0 = _kVecCalcMirrorVec(&pts[0], &l1, &l2),
                       mv1 = _kVecCalcMirrorVec(&pts[1], &l1, &l2);
        EXPECT_NEAR(kDistance2D(&mv0, &mv1), len, 1e-9);

        tagDVT2D t[2] = {pts[0], pts[1]};
        // i & 1 and i & 2 run through all four on/off pairs of the last two flags; the second
        // arrives as 0 or 2, so any non-zero value has to count as on.
        _kTransSRMMiVt2Ds(2, t, &c, 1.0, std::sin(a), std::cos(a), rnd.coord(), rnd.coord(), i & 1, i & 2);
        EXPECT_NEAR(kDistance2D(&t[0], &t[1]), len, 1e-9);
        tagDVT2D s[2] = {pts[0], pts[1]};
        // With the scale at 2.5 lengths reach about 7071 (2.5 times the diagonal of a 2000
        // square), hence the looser tolerance.
        _kTransSRMMiVt2Ds(2, s, &c, 2.5, std::sin(a), std::cos(a), 0, 0, 0, 0);
        EXPECT_NEAR(kDistance2D(&s[0], &s[1]), 2.5 * len, 1e-8);
    }
}

TEST(VecProperty, MirroringTwiceRestores) {
    Random rnd;
    for (int i = 0; i < 500; ++i) {
        const tagDVT2D p = rnd.point(), l1 = rnd.point(), l2 = rnd.point(), c = rnd.point();
        const double a = rnd.angle();
        tagDVT2D m[1] = {p};
        // m is not reset between the pairs of mirrors, so each pair starts from the previous
        // result and the tolerance covers the rounding gathered so far.
        _kMirrorVT2Ds(1, m, &c, std::sin(a), std::cos(a));
        _kMirrorVT2Ds(1, m, &c, std::sin(a), std::cos(a));
        EXPECT_TRUE(near(m[0], p, 1e-9));
        _kMirrorVt2Ds(1, m, &l1, &l2);
        _kMirrorVt2Ds(1, m, &l1, &l2);
        EXPECT_TRUE(near(m[0], p, 1e-9));
        _kMirrorVt2Ds(1, m, c.y);
        _kMirrorVt2Ds(1, m, c.y);
        _kMirrorYVt2Ds(1, m, c.x);
        _kMirrorYVt2Ds(1, m, c.x);
        EXPECT_TRUE(near(m[0], p, 1e-9));
        const tagDVT2D once = _kVecCalcMirrorVec(&p, &l1, &l2);
        EXPECT_TRUE(near(_kVecCalcMirrorVec(&once, &l1, &l2), p, 1e-9));
        const tagDVT2D h = _kVecCalcMiHorzVec(&p, &c);
        EXPECT_TRUE(near(_kVecCalcMiHorzVec(&h, &c), p, 1e-9));
        // A unit vector has components of at most 1, so the tolerance can be a thousand times
        // tighter than for the points.
        tagDVT2D d = _kVecCalcUnitVec(&p);
        const tagDVT2D d0 = d;
        _kMirrorDir(&d, std::sin(a), std::cos(a));
        _kMirrorDir(&d, std::sin(a), std::cos(a));
        EXPECT_TRUE(near(d, d0, 1e-12));
    }
}

TEST(VecProperty, FarCoordinatesBehaveLikeSmallOnes) {
    Random rnd;
    // Ten kilometres keeps micrometres; beyond the 32-bit range only the double's own
    // rounding (ulp 5e-7 at 3e9) may show.
    const struct { double far, tol; } ranges[] = {{1e7, 1e-6}, {3e9, 1e-3}};
    for (const auto& range : ranges) {
        const tagDVT2D off = P(range.far, -range.far);
        const double tol = range.tol;
        for (int i = 0; i < 300; ++i) {
            const tagDVT2D a = rnd.point(50), b = rnd.point(50), c = rnd.point(50), d = rnd.point(50);
            // Lower case holds the small input and results, upper case the far twins. A shift must
            // leave distances, counts and return codes as they are and move result points by off,
            // so only points go through shifted().
            const tagDVT2D A = shifted(a, off), B = shifted(b, off), C = shifted(c, off), D = shifted(d, off);
            // Distances and feet of perpendiculars.
            EXPECT_NEAR(kDistance2D(&A, &B), kDistance2D(&a, &b), tol);
            tagDVT2D f{}, F{};
            EXPECT_NEAR(_kVecCalcPerLin(&A, &B, &C, &F), _kVecCalcPerLin(&a, &b, &c, &f), tol);
            EXPECT_TRUE(near(F, shifted(f, off), tol));
            double d2 = 0, D2 = 0;
            EXPECT_EQ(kDistp2Of_PntToLine(&C, &A, &B, &D2), kDistp2Of_PntToLine(&c, &a, &b, &d2));
            // The roots are compared so that tol stays a length: at a distance of 100 an error of
            // 1e-6 would already be 2e-4 in the square.
            EXPECT_NEAR(std::sqrt(D2), std::sqrt(d2), tol);
            // Crossings of lines.
            const tagDVT2D l1[2] = {a, b}, l2[2] = {c, d}, L1[2] = {A, B}, L2[2] = {C, D};
            tagDVT2D x{}, X{};
            const tagDVT2D ab = _kVecCalcSubVec(&b, &a), cd = _kVecCalcSubVec(&d, &c);
            if (std::fabs(kVecCalcExtPrd(&ab, &cd)) > 1.0) { // well-conditioned crossings only
                ASSERT_EQ(kVecCalcCrossLinLinPnt(&X, &A, &B, &C, &D),
                          kVecCalcCrossLinLinPnt(&x, &a, &b, &c, &d));
                // Crossings can lie far outside the 50 mm square, where errors grow, so the
                // tolerance grows with them: a crossing at (300, 100) is allowed 401 times tol.
                EXPECT_TRUE(near(X, shifted(x, off), tol * (1 + std::fabs(x.x) + std::fabs(x.y))));
                ASSERT_EQ(kVecCalcCross2Lin(L1, L2, &X), kVecCalcCross2Lin(l1, l2, &x));
                EXPECT_TRUE(near(X, shifted(x, off), tol * (1 + std::fabs(x.x) + std::fabs(x.y))));
                ASSERT_EQ(_kGetCrossVtP2LnLn(&X, L1, L2, 0), _kGetCrossVtP2LnLn(&x, l1, l2, 0));
                EXPECT_TRUE(near(X, shifted(x, off), tol * (1 + std::fabs(x.x) + std::fabs(x.y))));
            }
            // Circles: crossings with lines and with each other, three-point circles.
            const double r = 10 + std::fabs(rnd.coord(30));
            tagDVT2D o[2], O[2];
            const int n = kVecCalcCrossLnCr(&c, r, l1, o);
            // The counts must agree before the loop runs, since it reads n entries of both arrays
            // and neither is initialised. The order of the crossings is checked as well.
            ASSERT_EQ(kVecCalcCrossLnCr(&C, r, L1, O), n);
            for (int k = 0; k < n; ++k)
                EXPECT_TRUE(near(O[k], shifted(o[k], off), tol));
            const int m = kVecCalcCross2Cir(&a, r, &c, r, o);
            ASSERT_EQ(kVecCalcCross2Cir(&A, r, &C, r, O), m);
            for (int k = 0; k < m; ++k)
                EXPECT_TRUE(near(O[k], shifted(o[k], off), tol));
            double rr = 0, RR = 0;
            tagDVT2D cc{}, CC{};
            // Nearly collinear points give a huge radius and a centre that jumps with the last
            // digits. rr is read only after the call has reported success.
            if (kCalCirc3P(&a, &b, &c, &cc, &rr) && rr < 200) { // well-conditioned circles only
                ASSERT_EQ(kCalCirc3P(&A, &B, &C, &CC, &RR), 1);
                EXPECT_NEAR(RR, rr, tol);
                EXPECT_TRUE(near(CC, shifted(cc, off), tol));
            }
            const int e = _kGetCrossVtP2LnEl(o, l1, &c, 40, 20, 0.3, 0);
            ASSERT_EQ(_kGetCrossVtP2LnEl(O, L1, &C, 40, 20, 0.3, 0), e);
            for (int k = 0; k < e; ++k)
                EXPECT_TRUE(near(O[k], shifted(o[k], off), tol));
            // Point-in-polygon.
            const tagDVT2D tri[4] = {a, b, c, a}, TRI[4] = {A, B, C, A};
            EXPECT_EQ(_kIsVtInsidePolygon(4, TRI, &D), _kIsVtInsidePolygon(4, tri, &d));
            EXPECT_EQ(_kIsInsideTriangle(&D, &A, &B, &C), _kIsInsideTriangle(&d, &a, &b, &c));
            // Angles.
            EXPECT_NEAR(_kVecCalcAngle2P(&A, &B), _kVecCalcAngle2P(&a, &b), tol);
        }
    }
}
