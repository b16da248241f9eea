// NURBS queries (parameters, feet, tangent points), through-point editing, segment records
// and pieces of curves.

#include "db/geom/nurbs.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/segk.h"
#include "db/geom/vt2d.h"
#include "nurbs_support.h"

namespace {

using namespace nurbstest;

// ---------------------------------------------------------------- segment records

TEST(NurbsSegk, SettersKeepTheirPresenceBits) {
    const tagDVT2D a = P(1, 2), b = P(3, 4);
    // The first argument is the inverse flag, then each end gives an attribute and a point. The
    // end given a null point gets no presence bit, so HasTVt1 is false although the end was set.
    _CZlSegk s(1, _CZlSegk::E_CUT, &a, 0, nullptr);
    EXPECT_TRUE(s.IsInverse());
    EXPECT_TRUE(s.IsCutTm0());
    EXPECT_TRUE(s.HasVt0());
    EXPECT_FALSE(s.HasTVt1());
    s.SetVt1(nullptr);
    EXPECT_FALSE(s.HasVt1());
    const double t = 0.75;
    // A parameter and a point are tracked separately at each end. Setting only the parameter makes
    // HasT1 and HasTVt1 true and leaves HasVt1 false, so the point of that end must not be read as
    // data.
    s.SetT1(&t);
    EXPECT_TRUE(s.HasT1());
    EXPECT_TRUE(s.HasTVt1());
    EXPECT_FALSE(s.HasVt1());
    s.ckMove(10, 10); // only the present point moves
    EXPECT_EQ(s.theVt0().x, 11.0);
    EXPECT_EQ(s.theVt1().x, 0.0);
    EXPECT_EQ(s.theT1(), 0.75);
    s.SetPopIn(true);
    s.SetClose(true);
    s.Set(0, 0, &a, _CZlSegk::E_CUT, &b); // the closed byte is cleared, the pop-in bit replaced
    EXPECT_FALSE(s.IsClose());
    EXPECT_FALSE(s.IsPopIn());
    // Compared for equality instead of testing single bits, so a bit left over from the earlier
    // setters would fail here.
    EXPECT_EQ(s.theAttr1(), _CZlSegk::E_CUT | _CZlSegk::E_VT);
    s.ckInitClosed(_CkENT(nullptr, 3));
    EXPECT_TRUE(s.IsClose());
    EXPECT_EQ(s.theAttr0(), 0);
    EXPECT_EQ(s.m_ent.idx, 3);
    // The two references differ in their group pointer and share index -1, yet compare equal. The
    // pointer made from 8 is no real object, so the comparison must not dereference it.
    EXPECT_TRUE(_CkENT(nullptr, -1) == _CkENT(reinterpret_cast<CZlEntGrp*>(8), -1));
    EXPECT_EQ(_CkENT(nullptr, 2).thisEnt(), nullptr);
}

// ---------------------------------------------------------------- parameters and segments

TEST(NurbsSegments, CutsInAnyOrderAreSortedByParameter) {
    _CZlNurbs c;
    setCurve(c, 3, {P(0, 0), P(10, 20), P(30, -10), P(40, 0), P(50, 10), P(60, 0)}, {}, clamped(3, {0.3, 0.6}));
    // Deliberately unsorted, and 0.3 is also an interior knot, so one cut falls exactly where two
    // spans meet.
    const double ts[] = {0.9, 0.1, 0.5, 0.3};
    tagDVT2D cuts[4];
    for (int i = 0; i < 4; ++i) cuts[i] = coxDeBoor(c, ts[i]);
    double params[4];
    int order[4];
    c._ckGetIndexT_INC(4, cuts, params, order);
    // order[i] is the index of the cut with the i-th smallest parameter: 0.1 is cut 1, 0.3 is cut
    // 3, 0.5 is cut 2 and 0.9 is cut 0. The params array is not permuted, so the sorted sequence
    // is params[order[i]].
    const int expect[4] = {1, 3, 2, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(order[i], expect[i]);
        EXPECT_NEAR(params[i], ts[i], 1e-4); // params keep point order
    }
}

TEST(NurbsSegments, ClosedCurveWithOneCutGivesNoTracks) {
    _CZlNurbs c;
    circleCurve(c, P(0, 0), 5);
    CZlPtrkGrp grp;
    _CkENT ent(nullptr, 0);
    // The cut lies where the circle starts and ends, at parameters 0 and 4. One cut does not bound
    // a piece of a closed curve, so the count returned is 0.
    const tagDVT2D cut = P(5, 0);
    EXPECT_EQ(c.ckCalGetSegPtrkAr(grp, ent, 1, &cut), 0);
}

TEST(NurbsSegments, SegmentParametersAcrossTheStartOfAClosedCurve) {
    _CZlNurbs c;
    circleCurve(c, P(0, 0), 5); // range 0..4
    // The first end keeps its parameter, and the second is shifted by one period of 4 where the
    // direction needs it. Forward from 3.5 to 0.5 gives 0.5 + 4 = 4.5, and inverse from 0.5 to 3.5
    // gives 3.5 - 4 = -0.5. The other two rows already run the right way and stay unshifted. So t1
    // > t0 means forward and t1 < t0 means inverse.
    struct Row {
        BYTE attr;
        double t0, t1, e1;
    } rows[] = {{1, 0.5, 3.5, -0.5}, {0, 3.5, 0.5, 4.5}, {0, 0.5, 3.5, 3.5}, {1, 3.5, 0.5, 0.5}};
    for (const Row& r : rows) {
        _CZlSegk s;
        s.Set(r.attr, _CZlSegk::E_CUT, &r.t0, _CZlSegk::E_CUT, &r.t1);
        double t0, t1;
        ASSERT_EQ(c._ckGetSegT01(s, t0, t1), 1);
        EXPECT_EQ(t0, r.t0);
        EXPECT_EQ(t1, r.e1);
    }
    // A point without parameter gets its parameter written back; an end with neither fails.
    const tagDVT2D top = P(0, 5);
    // The call fails because of the second end, but the first end has been resolved by then: the
    // record is changed even when 0 is returned. The top of the circle ends the first quarter
    // span, hence parameter 1.
    _CZlSegk s(0, _CZlSegk::E_CUT, &top, _CZlSegk::E_CUT, nullptr);
    double t0, t1;
    EXPECT_EQ(c._ckGetSegT01(s, t0, t1), 0);
    EXPECT_TRUE(s.HasT0());
    EXPECT_NEAR(s.theT0(), 1.0, 1e-6);
}

TEST(NurbsSegments, ParameterDistanceWrapsOnClosedCurves) {
    _CZlNurbs c;
    circleCurve(c, P(0, 0), 5);
    const tagDVT2D pt = coxDeBoor(c, 3.5);
    EXPECT_NEAR(c.ckGetT(&pt), 3.5, 1e-6);
    // With 1 the distance is measured against the direction: from 0.5 down to 0 and on from 4 to
    // 3.5, which is 0.5 + 0.5 = 1. With 0 it is 3.5 - 0.5 = 3. Without a point the result is the
    // whole period.
    EXPECT_NEAR(c.ckGetDT(1, 0.5, &pt), 1.0, 1e-6);
    EXPECT_NEAR(c.ckGetDT(0, 0.5, &pt), 3.0, 1e-6);
    EXPECT_EQ(c.ckGetDT(1, 0.5, nullptr), 4.0);
}

// ---------------------------------------------------------------- pieces

// The piece between a and b as a segment record with parameters.
int clip(_CZlNurbs& c, _CZlNurbs& dest, double a, double b, BYTE attr = 0) {
    _CZlSegk s;
    s.Set(attr, _CZlSegk::E_CUT, &a, _CZlSegk::E_CUT, &b);
    return c._ckClipCopy_Nurbs(dest, s);
}

TEST(NurbsPieces, PieceTracesTheSourceBetweenItsParameters) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> f(0.0, 1.0);
    for (double scale : {1e-3, 1.0, 1e4, 1e7}) {
        for (int trial = 0; trial < 30; ++trial) {
            _CZlNurbs c, piece;
            randomCurve(rng, c, 100 * scale, P(0, 0), trial % 2 == 0);
            const double T0 = c._ckGetT0(), L = c._ckGetT1() - T0;
            double a = T0 + L * f(rng), b = T0 + L * f(rng);
            // These curves are not flagged as closed, so a forward piece needs a < b; there is no
            // origin to run across.
            if (a > b) std::swap(a, b);
            if (b - a < 1e-3) continue;
            ASSERT_EQ(clip(c, piece, a, b), 1) << a << " " << b;
            EXPECT_TRUE(piece._isModified());
            EXPECT_FALSE(piece._ckIsCloseNurb());
            // The piece must be a complete curve of its own, with n + p + 1 knots for n control
            // points of degree p.
            EXPECT_EQ(piece.knotCount(), piece.ctrlCount() + piece.degree() + 1);
            EXPECT_NEAR(piece._ckGetT0(), a, 1e-12);
            EXPECT_NEAR(piece._ckGetT1(), b, 1e-12);
            for (int i = 0; i <= 16; ++i) {
                const double t = a + (b - a) * i / 16;
                // The piece keeps the parameters of the source, so both are evaluated at the same
                // t. The tolerance is 1e-9 of the box the control points were drawn from, since
                // rounding grows with the coordinates.
                EXPECT_LT(dist(coxDeBoor(piece, t), coxDeBoor(c, t)), 1e-9 * 100 * scale) << t;
            }
            // Against the direction: the same points, reversed.
            _CZlNurbs back;
            // The ends are swapped along with the direction flag. The reversed piece has to start
            // at the source point of b and end at that of a, so only its end points are compared,
            // not points at equal parameters.
            ASSERT_EQ(clip(c, back, b, a, 1), 1);
            EXPECT_LT(dist(coxDeBoor(back, back._ckGetT0()), coxDeBoor(c, b)), 1e-9 * 100 * scale);
            EXPECT_LT(dist(coxDeBoor(back, back._ckGetT1()), coxDeBoor(c, a)), 1e-9 * 100 * scale);
        }
    }
}

TEST(NurbsPieces, PiecesOfARationalCircleStayOnTheCircle) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> f(0.0, 4.0);
    for (double r : {1e-3, 1.0, 1e6}) {
        _CZlNurbs c;
        circleCurve(c, P(r, -r), r);
        for (int trial = 0; trial < 40; ++trial) {
            // The ends stay unsorted: on a closed curve a > b is a valid request for the piece
            // across the origin. Nearly equal ends are skipped because equal ones are refused.
            const double a = f(rng), b = f(rng);
            if (std::fabs(a - b) < 1e-6) continue;
            _CZlNurbs piece;
            ASSERT_EQ(clip(c, piece, a, b), 1);
            for (double u = piece._ckGetT0(); u <= piece._ckGetT1(); u += (piece._ckGetT1() - piece._ckGetT0()) / 37)
                EXPECT_NEAR(dist(coxDeBoor(piece, u), P(r, -r)), r, 1e-9 * r) << a << " " << b;
            EXPECT_NEAR(dist(coxDeBoor(piece, piece._ckGetT0()), coxDeBoor(c, a)), 0.0, 1e-9 * r);
        }
    }
}

TEST(NurbsPieces, StartNearAKnotIsNotDividedAndEqualEndsAreRefused) {
    _CZlNurbs c, piece;
    // Knot 1 is threefold on a cubic, so the curve passes through control point 3, (3, 0), at that
    // parameter. A start taken from the knot therefore shows as exactly x = 3.
    setCurve(c, 3, {P(0, 0), P(1, 2), P(2, 2), P(3, 0), P(4, -2), P(5, -2), P(6, 0)}, {},
             {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2});
    ASSERT_EQ(clip(c, piece, 1.0 + 5e-9, 1.7), 1);
    EXPECT_EQ(piece.m_knots.front(), 1.0); // the knot itself, not the start parameter
    EXPECT_EQ(piece.m_ctrl.front().x, 3.0);
    // The same from below the knot: dividing at the start parameter would leave a sliver of the
    // span before it and a first control point short of x = 3.
    ASSERT_EQ(clip(c, piece, 1.0 - 5e-9, 1.7), 1);
    EXPECT_EQ(piece.m_ctrl.front().x, 3.0);
    // Makes the control count disagree with the knots; the refused call must still leave the
    // destination empty.
    piece.m_ctrl.push_back(P(1, 1));
    EXPECT_EQ(clip(c, piece, 0.4, 0.4), 0);
    EXPECT_EQ(piece.ctrlCount(), 0);
    EXPECT_EQ(piece.knotCount(), 0);
}

TEST(NurbsPieces, ClosedCurveCutAcrossItsOriginShiftsKnotsByOnePeriod) {
    _CZlNurbs c, piece;
    circleCurve(c, P(0, 0), 10); // range 0..4, period 4
    ASSERT_EQ(clip(c, piece, 3.5, 0.5), 1);
    EXPECT_EQ(piece.m_knots.front(), 3.5);
    EXPECT_EQ(piece.m_knots.back(), 4.5);
    for (double u = 3.5; u <= 4.5; u += 0.05) EXPECT_NEAR(dist(coxDeBoor(piece, u), P(0, 0)), 10.0, 1e-9);
    // Parameter 4 is where the end of the source meets its start, now an interior point of the
    // piece.
    EXPECT_LT(dist(coxDeBoor(piece, 4.0), P(10, 0)), 1e-9);
    // The same piece asked against the direction runs from 0.5 back to 3.5.
    _CZlNurbs back;
    ASSERT_EQ(clip(c, back, 0.5, 3.5, 1), 1);
    EXPECT_LT(dist(coxDeBoor(back, back._ckGetT0()), coxDeBoor(c, 0.5)), 1e-9);
    EXPECT_LT(dist(coxDeBoor(back, back._ckGetT1()), coxDeBoor(c, 3.5)), 1e-9);
}

TEST(NurbsPieces, SegmentOperationsUseThePiece) {
    _CZlNurbs c;
    circleCurve(c, P(0, 0), 10);
    const double a = 0.0, b = 1.0;
    _CZlSegk s;
    s.Set(0, _CZlSegk::E_CUT, &a, _CZlSegk::E_CUT, &b);
    // Parameters 0 to 1 are a quarter of the circle of radius 10, so the length is 10 * pi / 2 = 5
    // * pi.
    EXPECT_NEAR(c.ckCalSegLength(s), std::numbers::pi * 5, 1e-3);
    tagDVT2D mid;
    ASSERT_EQ(c.ckGetSegMiddleVt(s, &mid), 1);
    EXPECT_LT(dist(mid, P(10 * std::numbers::sqrt2 / 2, 10 * std::numbers::sqrt2 / 2)), 0.01);
    _CZlSegk whole;
    // A record initialised as closed has no ends and stands for the whole curve, here 20 * pi.
    whole.ckInitClosed(_CkENT());
    EXPECT_NEAR(c.ckCalSegLength(whole), std::numbers::pi * 20, 5e-3);
    // Both points are 0.01 outside the circle, so both are near the full curve. Only the upper one
    // is near the quarter from (10, 0) to (0, 10), which shows that the selection tests the piece.
    const tagDVT2D onPiece = P(0, 10.01), offPiece = P(0, -10.01);
    EXPECT_EQ(c.ckSelSeg(s, &offPiece, nullptr, nullptr), 0);
    EXPECT_EQ(c.ckSelSeg(s, &onPiece, nullptr, nullptr), 1);
}

// ---------------------------------------------------------------- feet and tangents

TEST(NurbsQueries, FeetTangentPointsAndDirectionsOnACircle) {
    for (double r : {1e-2, 1.0, 1e5}) {
        _CZlNurbs c;
        circleCurve(c, P(0, 0), r);
        // The point lies on the diagonal, so its foot is at 45 degrees, where both coordinates are
        // r / sqrt 2.
        const tagDVT2D pt = P(2 * r, 2 * r), hint = P(2 * r, 2 * r);
        tagDVT2D out;
        ASSERT_EQ(c.coGetNearPrjVt(&pt, &hint, &out), 1);
        EXPECT_LT(dist(out, P(r / std::numbers::sqrt2, r / std::numbers::sqrt2)), 1e-3 * r);
        ASSERT_EQ(c.ckGetNearPrjVt(&pt, &out), 1);
        EXPECT_NEAR(dist(out, P(0, 0)), r, 1e-3 * r);
        // Tangent perpendicular to the x direction: the points (+-r, 0); the one near the hint,
        // found on the DDA polyline (within about one chord).
        const double chord = 0.02 * r + 0.06;
        const tagDVT2D dir = P(1, 0), left = P(-2 * r, 0);
        ASSERT_EQ(c.coGetTgnVtEx(&left, &left, &dir, &out), 1);
        EXPECT_LT(dist(out, P(-r, 0)), chord);
        tagDVT2D s, e, touch;
        const tagDVT2D top = P(0, 2 * r);
        // Angle 0 and length 2r ask for a horizontal tangent line. It touches near the top, the
        // side of the given point, and its ends are 2r apart in x.
        ASSERT_EQ(c.coGetTgnVtLineTA(0.0, 2 * r, &top, &s, &e, &touch), 1);
        EXPECT_LT(dist(touch, P(0, r)), chord);
        EXPECT_NEAR(e.x - s.x, 2 * r, 1e-9 * r);
        const tagDVT2D onRight = P(r, 0);
        tagDVT2D d;
        ASSERT_EQ(c.ckGetTangentDir(&onRight, &d), 1);
        // The circle runs counterclockwise from (r, 0), so the tangent there is the unit vector
        // along +y.
        EXPECT_NEAR(d.x, 0.0, 1e-3);
        EXPECT_NEAR(d.y, 1.0, 1e-3);
    }
}

TEST(NurbsQueries, MovingThroughPoints) {
    // A curve made from a spline rebuilds itself through the moved point.
    _CZlNurbs sp;
    sp.m_wFlag = _CZlNurbs::F_SPLINE;
    sp.m_sSrcKind = 9;
    sp.m_wDeg = 3;
    sp.m_through = {P(0, 0), P(10, 5), P(20, 0), P(30, 5)};
    sp.m_nThrough = 4;
    // The fields above were filled by hand, so the control points have to be built from the
    // through points before the curve is edited or evaluated.
    sp._ckReMSpline2Nurbs();
    const tagDVT2D same = P(10, 5), moved = P(12, 9);
    // A move to the present position changes nothing and returns 0.
    EXPECT_EQ(sp.ckChxKnotVt(1, &same), 0);
    ASSERT_EQ(sp.ckChxKnotVt(1, &moved), 1);
    EXPECT_LT(dist(coxDeBoor(sp, 1.0), moved), 1e-12);
    // Four through points give three cubic spans, 3 * 3 + 1 = 10 control points, with through
    // point i at control point 3i.
    EXPECT_EQ(sp.ctrlCount(), 10);
    // A modified curve moves the control point and its two handles rigidly.
    sp._setModified();
    // Through point 2 is control point 6, so 5 and 7 are its handles. It moves from y = 0 to y =
    // -4, and both handles must drop by the same 4.
    const tagDVT2D before0 = sp.m_ctrl[5], before1 = sp.m_ctrl[7];
    const tagDVT2D again = P(20, -4);
    ASSERT_EQ(sp.ckChxKnotVt(2, &again), 1);
    EXPECT_LT(dist(coxDeBoor(sp, 2.0), again), 1e-12);
    EXPECT_EQ(sp.m_ctrl[5].y, before0.y - 4);
    EXPECT_EQ(sp.m_ctrl[7].y, before1.y - 4);
    EXPECT_EQ(sp._ckShiftCtrlVt(9, P(1, 1)), 0); // beyond the control points
    const tagDVT2D end = P(31, 6);
    ASSERT_EQ(sp.ckChxTermVt(1, &end), 1);
    EXPECT_EQ(sp.m_ctrl.back().x, 31.0);
}

} // namespace
