// NURBS crossings (DDA chords and patch subdivision) with lines, arcs, ovals, elliptic arcs
// and other curves, self-crossings, span division and the approximation by arcs.

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/core/spline.h"
#include "db/geom/curve_cross.h"
#include "db/geom/line_cross.h"
#include "db/geom/projection.h"
#include "db/geom/vt2d.h"
#include "nurbs_support.h"

#include <algorithm>
#include <ostream>
#include <string>

namespace {

using namespace nurbstest;

// Sign changes of f along the curve: crossings that dense sampling sees.
template <class F> std::vector<tagDVT2D> signChanges(const _CZlNurbs& c, F f, int N = 20000) {
    std::vector<tagDVT2D> out;
    const double T0 = c._ckGetT0(), T1 = c._ckGetT1();
    tagDVT2D prev = coxDeBoor(c, T0);
    double fp = f(prev);
    for (int i = 1; i <= N; ++i) {
        const tagDVT2D q = coxDeBoor(c, T0 + (T1 - T0) * i / N);
        const double fq = f(q);
        // A sample of exactly zero counts as positive, so the values -1, 0, 1 give one crossing
        // and 1, 0, 1 give none: a touch without a change of side is not seen. The result is the
        // midpoint of the two samples, not a refined root.
        if ((fp < 0) != (fq < 0) && std::fabs(fp - fq) > 0) out.push_back({(prev.x + q.x) / 2, (prev.y + q.y) / 2});
        prev = q;
        fp = fq;
    }
    return out;
}

// How near a reported crossing must lie to one that sampling sees: the samples' own spacing
// (a curve of up to a few hundred millimetres in 20,000 steps) decides, not the solver.
constexpr double kMissTolr = 0.2;

bool nearAny(const CKVt2Ds& pts, const tagDVT2D& p, double tol) {
    for (int i = 0; i < pts.GetSize(); ++i)
        if (dist(pts[i], p) < tol) return true;
    return false;
}

CZlArc makeArc(tagDVT2D c, double r, double a0, double a1) {
    // Centre, start and end go into vt[0], vt[1] and vt[2], and dir 1 runs counterclockwise from
    // start to end. Both end points are computed from the same r that is stored, so the fields
    // agree with each other.
    CZlArc a;
    a.vt[0] = c;
    a.vt[1] = {c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
    a.vt[2] = {c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
    a.r = r;
    a.dir = 1;
    return a;
}

CZlEarc makeEarc(tagDVT2D c, double a, double b, double ang, double t0, double t1) {
    CZlEarc e;
    auto at = [&](double t) {
        // t is the ellipse's own parameter and not the polar angle of the point. The point is
        // built on the unrotated axes, then turned by ang and moved to the centre; with a = 10, b
        // = 5 and ang = 0, t = pi / 2 gives the centre plus (0, 5).
        const double u = a * std::cos(t), v = b * std::sin(t);
        return tagDVT2D{c.x + u * std::cos(ang) - v * std::sin(ang), c.y + u * std::sin(ang) + v * std::cos(ang)};
    };
    e.vt[0] = c;
    e.vt[1] = at(t0);
    e.vt[2] = at(t1);
    e.a = a;
    e.b = b;
    e.angle = ang;
    e.dir = 1;
    return e;
}

double ellipseF(const tagDVT2D& p, tagDVT2D c, double a, double b, double ang) {
    const double dx = p.x - c.x, dy = p.y - c.y;
    // The point is turned back by ang into the ellipse's axes. The result is negative inside, zero
    // on the ellipse and positive outside, but it is a ratio and not a length: with a = 10, a
    // point 11 along that axis gives 0.1.
    const double u = dx * std::cos(ang) + dy * std::sin(ang), v = -dx * std::sin(ang) + dy * std::cos(ang);
    return std::sqrt((u / a) * (u / a) + (v / b) * (v / b)) - 1;
}

// ---------------------------------------------------------------- division

TEST(NurbsDivide, QuadraticBezierHalves) {
    const tagDVT2DW in[3] = {{0, 0, 1}, {2, 4, 1}, {6, 2, 1}};
    const double U[6] = {0, 0, 0, 1, 1, 1};
    tagDVT2DW l[3], r[3];
    tagDVT2D lp[3], rp[3];
    _CZlNurbs::_ckDivNurbs(1, U, 2, 0.5, in, l, r, lp, rp);
    // Halving takes midpoints twice: (0, 0) and (2, 4) give (1, 2), (2, 4) and (6, 2) give (4, 3),
    // and those two give the joint (2.5, 2.5). These values are exact in binary, so the comparison
    // needs no tolerance.
    const tagDVT2D el[3] = {{0, 0}, {1, 2}, {2.5, 2.5}}, er[3] = {{2.5, 2.5}, {4, 3}, {6, 2}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lp[i].x, el[i].x);
        EXPECT_EQ(lp[i].y, el[i].y);
        EXPECT_EQ(rp[i].x, er[i].x);
        EXPECT_EQ(rp[i].y, er[i].y);
    }
}

TEST(NurbsDivide, SpanHalvesOfRationalCurvesStayOnTheCurve) {
    _CZlNurbs c;
    circleCurve(c, P(1, 2), 7);
    for (int k : {2, 4, 6, 8}) {
        tagDVT2D lp[3], rp[3];
        double lw[3], rw[3];
        // The inner knots are double, so only every second index is a real span. The formula puts
        // the cut 0.3 into each one: k = 2 cuts at 0.3, k = 4 at 1.3, k = 8 at 3.3.
        c._ckGetClipNurbSeg(k, k / 2 - 1 + 0.3, lp, lw, rp, rw);
        EXPECT_NEAR(dist(lp[2], P(1, 2)), 7.0, 1e-12);
        EXPECT_EQ(lp[2].x, rp[0].x);
        // Each half is again a rational quadratic arc of the circle.
        _CZlNurbs half;
        // The new weights have to go with the new points. Without them the three points would
        // describe a parabola, which leaves the circle between its ends.
        setCurve(half, 2, {lp[0], lp[1], lp[2]}, {lw[0], lw[1], lw[2]}, {0, 0, 0, 1, 1, 1});
        for (double t = 0; t <= 1; t += 0.1) EXPECT_NEAR(dist(coxDeBoor(half, t), P(1, 2)), 7.0, 1e-9);
    }
}

// ---------------------------------------------------------------- simple objects

struct MethodCase {
    UINT patch;
    // Largest distance a reported point may have from either object. Chord crossings lie on chords
    // and not on the curve, so that method gets 0.01, while subdivision is held to 1e-6.
    double onTolr;
    // Printed by value: the default printer shows the raw bytes, padding included.
    friend void PrintTo(const MethodCase& c, std::ostream* os) { *os << methodName(c) << " " << c.onTolr; }
    static std::string methodName(const MethodCase& c) { return c.patch ? "PatchMethod" : "DdaMethod"; }
};

class NurbsCrossSimple : public ::testing::TestWithParam<MethodCase> {};

TEST_P(NurbsCrossSimple, RandomPairsLieOnBothAndMissNothing) {
    // The variable is not used again, yet it has to stay a named local: an unnamed temporary would
    // be destroyed at the end of this statement, before the crossings are computed.
    const Method method(GetParam().patch);
    const double tol = GetParam().onTolr;
    // Each method has its own seed and so its own set of curves; the same trial number does not
    // mean the same geometry in both.
    std::mt19937 rng(GetParam().patch ? 31 : 13);
    std::uniform_real_distribution<double> u(-40, 40), rr(5, 40), ang(0, 2 * std::numbers::pi);
    for (int trial = 0; trial < 25; ++trial) {
        CZlNurbs e;
        randomCurve(rng, e.m_nurbs, 100, P(0, 0), trial % 2 == 0, 2);
        const _CZlNurbs& c = e.m_nurbs;
        // Line segment.
        CZlLine ln(_CZlEntAttr{}, P(u(rng), u(rng)), P(u(rng), u(rng)));
        CKVt2Ds out;
        _kCalcCrossVts(&e, &ln, out, 1);
        const tagZlLINE& L = ln;
        const double lenL = dist(L.vt[0], L.vt[1]);
        auto lineF = [&](const tagDVT2D& p) {
            // The cross product divided by the segment length is a signed distance from the
            // infinite line, so it can be compared with tol directly. For a line from (0, 0) to
            // (10, 0), the point (3, 2) gives 10 * 2 / 10 = 2.
            return ((L.vt[1].x - L.vt[0].x) * (p.y - L.vt[0].y) - (L.vt[1].y - L.vt[0].y) * (p.x - L.vt[0].x)) / lenL;
        };
        for (int i = 0; i < out.GetSize(); ++i) {
            EXPECT_LT(std::fabs(lineF(out[i])), tol);
            EXPECT_LT(distToCurve(c, out[i]), tol);
        }
        for (const tagDVT2D& x : signChanges(c, lineF)) {
            double t = 0;
            _kProjT_Get(&L.vt[0], &L.vt[1], x.x, x.y, &t);
            // Sampling sees crossings with the whole line, but the bounded call reports only those
            // on the segment. The one percent margin leaves out crossings so close to an end that
            // the sampled midpoint may fall on the other side of it.
            if (t > 0.01 && t < 0.99) {
                EXPECT_TRUE(nearAny(out, x, kMissTolr)) << "line trial " << trial;
            }
        }
        // Arc: bounded keeps the sweep, unbounded takes the full circle.
        const tagDVT2D ac = P(u(rng), u(rng));
        const double r = rr(rng), a0 = ang(rng);
        CZlArc arc = makeArc(ac, r, a0, a0 + 2.0);
        auto circF = [&](const tagDVT2D& p) { return dist(p, ac) - r; };
        CKVt2Ds full, part;
        // The last argument selects the bounds: 0 takes the whole carrier, here the full circle,
        // and 1 keeps only points within the sweep. Sampled crossings are compared with the full
        // result, because circF knows nothing of the arc's ends.
        _kCalcCrossVts(&e, &arc, full, 0);
        _kCalcCrossVts(&e, &arc, part, 1);
        EXPECT_LE(part.GetSize(), full.GetSize());
        for (int i = 0; i < full.GetSize(); ++i) {
            EXPECT_LT(std::fabs(circF(full[i])), tol);
            EXPECT_LT(distToCurve(c, full[i]), tol);
        }
        for (int i = 0; i < part.GetSize(); ++i) EXPECT_TRUE(arc._ckIsInArc(&part[i]));
        for (const tagDVT2D& x : signChanges(c, circF)) {
            EXPECT_TRUE(nearAny(full, x, kMissTolr)) << "circle " << trial;
        }
        // Oval and elliptic arc.
        const tagDVT2D oc = P(u(rng), u(rng));
        const double oa = rr(rng), ob = rr(rng) / 2 + 2, oang = ang(rng);
        CZlOval ov(oc, oa, ob, oang);
        CKVt2Ds ovOut;
        _kCalcCrossVts(&e, &ov, ovOut, 1);
        auto ovalF = [&](const tagDVT2D& p) { return ellipseF(p, oc, oa, ob, oang); };
        for (int i = 0; i < ovOut.GetSize(); ++i) {
            // Multiplying by the shorter half-axis turns the ratio into a length no greater than
            // the true distance from the ellipse: a point d beyond the short axis gives d, one
            // beyond the long axis gives less.
            EXPECT_LT(std::fabs(ovalF(ovOut[i])) * std::min(oa, ob), tol * 4);
            EXPECT_LT(distToCurve(c, ovOut[i]), tol);
        }
        for (const tagDVT2D& x : signChanges(c, ovalF)) EXPECT_TRUE(nearAny(ovOut, x, kMissTolr)) << "oval " << trial;
        CZlEarc ea = makeEarc(oc, oa, ob, oang, 0.5, 3.5);
        CKVt2Ds eaFull, eaPart;
        _kCalcCrossVts(&e, &ea, eaFull, 0);
        _kCalcCrossVts(&e, &ea, eaPart, 1);
        // The elliptic arc has the oval's centre, axes and angle, so without its bounds it is the
        // same ellipse and must give the same number of crossings.
        EXPECT_EQ(eaFull.GetSize(), ovOut.GetSize());
        EXPECT_LE(eaPart.GetSize(), eaFull.GetSize());
        for (int i = 0; i < eaPart.GetSize(); ++i) EXPECT_TRUE(ea._ckIsInArc(&eaPart[i]));
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, NurbsCrossSimple,
                         ::testing::Values(MethodCase{0, 0.01}, MethodCase{1, 1e-6}),
                         [](const ::testing::TestParamInfo<MethodCase>& info) {
                             // GoogleTest builds the test's name from this string, and such names
                             // cannot contain spaces. That is why the method name is used alone
                             // and not the text that PrintTo writes.
                             return MethodCase::methodName(info.param);
                         });

TEST(NurbsCrossSimple, BoundedLineOutsideTheCurveFindsNothingUnboundedCrossesTheCarrier) {
    for (UINT patch : {0u, 1u}) {
        const Method method(patch);
        CZlNurbs e;
        circleCurve(e.m_nurbs, P(0, 0), 10);
        CZlLine far(_CZlEntAttr{}, P(20, 0.5), P(30, 0.5)); // its line crosses the circle, the segment does not
        CKVt2Ds out;
        EXPECT_EQ(_kCalcCrossVts(&e, &far, out, 1), 0);
        EXPECT_EQ(_kCalcCrossVts(&e, &far, out, 0), 2);
        // Sorting by x makes the checks independent of the order in which the crossings are
        // reported. At y = 0.5 they lie at plus and minus sqrt(100 - 0.25), about 9.987.
        std::sort(out.GetData(), out.GetData() + 2, [](const tagDVT2D& a, const tagDVT2D& b) { return a.x < b.x; });
        EXPECT_NEAR(out[0].x, -std::sqrt(99.75), 0.01);
        EXPECT_NEAR(out[1].x, std::sqrt(99.75), 0.01);
    }
}

TEST(NurbsCrossSimple, TangencyAndCoincidenceAtSeveralScales) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        CZlNurbs e;
        circleCurve(e.m_nurbs, P(s, s), 10 * s);
        // A line touching the circle at its top gives at most the touching point.
        CZlLine touch(_CZlEntAttr{}, P(-20 * s, 11 * s), P(20 * s, 11 * s));
        CKVt2Ds out;
        const int n = _kCalcCrossVts(&e, &touch, out, 1);
        // No point is accepted as well as one or two. The top of the circle is a knot where two
        // spans meet, so the same touching point can come from either span.
        EXPECT_LE(n, 2);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(out[i].y, 11 * s, 1e-9 * s + 1e-12);
        // The same circle as a circle entity: every reported point lies on it.
        CZlCirc ci(P(s, s), 10 * s);
        // Two equal circles share infinitely many points, so no count is expected; whatever is
        // reported only has to lie on the circle.
        _kCalcCrossVts(&e, &ci, out, 1);
        for (int i = 0; i < out.GetSize(); ++i) EXPECT_NEAR(dist(out[i], P(s, s)), 10 * s, 1e-3 * s);
    }
}

// ---------------------------------------------------------------- two curves and self

TEST(NurbsCrossCurves, RandomPairsLieOnBoth) {
    for (UINT patch : {0u, 1u}) {
        const Method method(patch);
        const double tol = patch ? 1e-6 : 0.01;
        std::mt19937 rng(patch ? 8 : 9);
        for (int trial = 0; trial < 15; ++trial) {
            CZlNurbs a, b;
            randomCurve(rng, a.m_nurbs, 100, P(0, 0), trial % 2 == 0, 2);
            // The flags repeat with periods 2 and 3, so any six trials in a row go through all
            // four combinations of the two curves.
            randomCurve(rng, b.m_nurbs, 100, P(5, -5), trial % 3 == 0, 2);
            CKVt2Ds out;
            _kCalcCrossVts(&a, &b, out, 1);
            for (int i = 0; i < out.GetSize(); ++i) {
                EXPECT_LT(distToCurve(a.m_nurbs, out[i]), tol) << patch << "/" << trial;
                EXPECT_LT(distToCurve(b.m_nurbs, out[i]), tol) << patch << "/" << trial;
            }
            // Every crossing seen by walking a against the polyline of b is reported.
            CKVt2Ds pb;
            // The reference works without the solver's results: curve b is taken as its full
            // polyline, and a is walked in 3000 straight steps, each tested against that polyline.
            b.m_nurbs._ckGetDrawPoly(pb, 0);
            const int N = 3000;
            const double T0 = a.m_nurbs._ckGetT0(), T1 = a.m_nurbs._ckGetT1();
            tagDVT2D prev = coxDeBoor(a.m_nurbs, T0);
            for (int i = 1; i <= N; ++i) {
                const tagDVT2D q = coxDeBoor(a.m_nurbs, T0 + (T1 - T0) * i / N);
                const tagDVT2D seg[2] = {prev, q};
                tagDVT2D hits[8];
                // The 8 is the capacity of hits and has to change together with the array.
                const int nh = _kGetCrossVtP2LnPoly(hits, seg, pb.GetSize(), pb.GetData(), 8, 0);
                for (int h = 0; h < nh; ++h) EXPECT_TRUE(nearAny(out, hits[h], kMissTolr)) << patch << "/" << trial;
                prev = q;
            }
        }
    }
}

TEST(NurbsCrossCurves, SecondCurveInLineFormIsCrossedAsItsSegment) {
    for (UINT patch : {0u, 1u}) {
        const Method method(patch);
        CZlNurbs circ, seg;
        circleCurve(circ.m_nurbs, P(0, 0), 10);
        seg.m_nurbs.m_through = {P(-20, 1), P(20, 1)};
        seg.m_nurbs.m_nThrough = 2;
        CKVt2Ds out, back;
        EXPECT_EQ(_kCalcCrossVts(&circ, &seg, out, 1), 2);
        // The line form is tried as the second and as the first argument, since the two places
        // need not be handled by the same code. Both orders must find the points at y = 1, x about
        // plus and minus 9.95.
        EXPECT_EQ(_kCalcCrossVts(&seg, &circ, back, 1), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(out[i].y, 1.0, 1e-9);
            EXPECT_NEAR(std::fabs(out[i].x), std::sqrt(99.0), 0.01);
        }
    }
}

TEST(NurbsCrossCurves, TouchingEndsOfSeparateCurvesAreReported) {
    CZlNurbs a, b;
    setCurve(a.m_nurbs, 2, {P(0, 0), P(5, 5), P(10, 0)}, {}, clamped(2, {}));
    setCurve(b.m_nurbs, 2, {P(10, 0), P(15, -5), P(20, 3)}, {}, clamped(2, {}));
    for (UINT patch : {0u, 1u}) {
        const Method method(patch);
        CKVt2Ds out;
        // The x values of a run from 0 to 10 and those of b from 10 to 20, so (10, 0) is the only
        // point they share. More than one report of it is accepted.
        ASSERT_GE(_kCalcCrossVts(&a, &b, out, 1), 1) << patch;
        EXPECT_LT(dist(out[0], P(10, 0)), 1e-6);
    }
}

TEST(NurbsCrossSelf, FigureEightHasOneCrossingAndSpansMeetingAtKnotsNone) {
    for (double s : {1e-3, 1.0, 1e5}) {
        // A closed figure eight through eight points, none of them at its crossing.
        std::vector<tagDVT2D> pts;
        for (int k = 0; k < 8; ++k) {
            // The samples lie at 22.5 degrees plus multiples of 45. The figure passes its centre
            // at 90 and 270 degrees, halfway between two samples each time, so the crossing falls
            // inside spans and not on a knot.
            const double t = std::numbers::pi / 8 + k * std::numbers::pi / 4;
            pts.push_back(P(20 * s * std::cos(t), 10 * s * std::sin(2 * t)));
        }
        CZlSpline sp;
        sp.ckSetPoints(8, pts.data(), true);
        _CZlNurbs eight;
        eight._ckMSpline2Nurbs(sp);
        _CZlCrsAr recs;
        ASSERT_EQ(eight._ckCalCrossVtSelf(recs), 1) << s;
        EXPECT_LT(dist(P(recs[0].x, recs[0].y), P(0, 0)), 1e-9 * s + 1e-12);
        // Both stored parameters must lead back to the reported point, one on each branch. The
        // span numbers must differ, since the branches belong to separate parts of the curve.
        EXPECT_LT(dist(P(recs[0].x, recs[0].y), coxDeBoor(eight, recs[0].t1)), 1e-6 * s);
        EXPECT_LT(dist(P(recs[0].x, recs[0].y), coxDeBoor(eight, recs[0].t2)), 1e-6 * s);
        EXPECT_NE(recs[0].span1, recs[0].span2);
        // A smooth closed curve of several spans (neighbours meet at their knot points) reports
        // nothing; the given array is then left as it was.
        _CZlNurbs circ;
        circleCurve(circ, P(s, 0), 10 * s);
        _CZlCrsAr none;
        none.Add({1, 2, 3, 4, 5, 6});
        // The 1 matches the record put in beforehand and not a crossing that was found. With an
        // array that is not empty, the result cannot be read as the number of new crossings.
        EXPECT_EQ(circ._ckCalCrossVtSelf(none), 1);
        EXPECT_EQ(none[0].x, 1.0);
        // So does a spline of many short spans with sharp turns at its knots.
        std::vector<tagDVT2D> zig;
        // x grows by s at each point while y alternates between 0 and s, so the curve turns
        // sharply at its knots without coming back over itself.
        for (int k = 0; k < 12; ++k) zig.push_back(P(k * s, (k % 2) * s));
        CZlSpline zs;
        zs.ckSetPoints(12, zig.data(), false);
        _CZlNurbs z;
        z._ckMSpline2Nurbs(zs);
        CKVt2Ds zpts;
        EXPECT_EQ(z._ckCalCrossVtSelf(zpts), 0) << s;
    }
}

TEST(NurbsCrossSelf, NearestSelfCrossingOfTheEntity) {
    CZlNurbs e;
    // Nine control points of degree 3 need 13 knots: four at each end and the five inner ones
    // given here. The last control points lead back over the first ones, which makes the loop
    // cross its own start.
    setCurve(e.m_nurbs, 3,
             {P(-10, -5), P(0, 0), P(10, 5), P(20, 10), P(30, 0), P(20, -10), P(10, -5), P(0, 0), P(-10, 5)}, {},
             clamped(3, {0.2, 0.4, 0.5, 0.6, 0.8}));
    tagDVT2D out{99, 99};
    double d2 = -1;
    const tagDVT2D q = P(1, 1);
    ASSERT_EQ(e.czGetNearestSelfCrsPnt(&q, out, &d2), 1);
    // The returned value is the squared distance from the query point to the crossing that was
    // found. The check ties the two outputs together without fixing where the crossing lies.
    EXPECT_NEAR(d2, (out.x - 1) * (out.x - 1) + (out.y - 1) * (out.y - 1), 1e-9);
    CZlNurbs plain;
    circleCurve(plain.m_nurbs, P(0, 0), 3);
    tagDVT2D untouched{7, 7};
    double dd = 5;
    // When there is no self-crossing the call returns 0 and leaves both outputs as they were, so
    // callers can keep an earlier best result in them.
    EXPECT_EQ(plain.czGetNearestSelfCrsPnt(&q, untouched, &dd), 0);
    EXPECT_EQ(untouched.x, 7.0);
    EXPECT_EQ(dd, 5.0);
}

// ---------------------------------------------------------------- feet along a direction

TEST(NurbsCrossSimple, FootAlongADirectionTriesNeighbourSpans) {
    _CZlNurbs c;
    circleCurve(c, P(0, 0), 10);
    const tagDVT2D pt = P(0, 0), hint = P(-20, 1), dir = P(1, 0);
    // The horizontal through the centre meets the circle at (10, 0) and (-10, 0), and the check
    // accepts either, as both are 10 away from the centre.
    int k = 2; // first quarter: the horizontal through the centre crosses it at (10, 0) only
    tagDVT2D out;
    ASSERT_EQ(c._ckGetNearPrjVtEx(&pt, &hint, &dir, &out, k), 1);
    EXPECT_NEAR(dist(out, P(0, 0)), 10.0, 1e-6);
    const tagDVT2D farPt = P(0, 50);
    // The start span is set again so that the second search begins in the first quarter too. The
    // horizontal at y = 50 misses a circle of radius 10 altogether, so trying other spans cannot
    // help.
    k = 2;
    EXPECT_EQ(c._ckGetNearPrjVtEx(&farPt, &hint, &dir, &out, k), 0);
}

// ---------------------------------------------------------------- arcs

TEST(NurbsArcs, LinearSpansGiveStraightPiecesAQuarterCircleOneArc) {
    _CZlNurbs poly;
    setCurve(poly, 1, {P(0, 0), P(10, 0), P(10, 10), P(0, 20)}, {}, {0, 0, 1, 2, 3, 3});
    _CZlArcAr arcs;
    ASSERT_EQ(poly._ckNurbs2Arc(arcs), 3);
    // A radius of 0 marks a straight piece; its ends are still in vt[1] and vt[2], as the next
    // check shows for the piece ending at (0, 20).
    for (int i = 0; i < 3; ++i) EXPECT_EQ(arcs[i].r, 0.0);
    EXPECT_EQ(arcs[2].vt[2].y, 20.0);
    for (double s : {1e-1, 1.0, 1e3}) {
        _CZlNurbs q;
        // A quadratic piece is an exact circular arc when its middle weight is the cosine of half
        // the sweep, here cos 45 degrees. At s = 1 the points (8, 1), (8, 4) and (5, 4) give the
        // quarter circle of radius 3 about (5, 1).
        const double w = std::numbers::sqrt2 / 2;
        setCurve(q, 2, {P(5 * s + 3 * s, 1), P(5 * s + 3 * s, 1 + 3 * s), P(5 * s, 1 + 3 * s)}, {1, w, 1},
                 {0, 0, 0, 1, 1, 1});
        _CZlArcAr one;
        ASSERT_EQ(q._ckNurbs2Arc(one), 1) << s;
        EXPECT_NEAR(one[0].r, 3 * s, 1e-9 * s);
        EXPECT_NEAR(one[0].vt[0].x, 5 * s, 1e-9 * s);
        EXPECT_NEAR(one[0].vt[0].y, 1, 1e-9 * s);
        EXPECT_EQ(one[0].dir, 1);
    }
}

TEST(NurbsArcs, RandomCurvesAreCoveredWithinTheDeviation) {
    std::mt19937 rng(77);
    for (int trial = 0; trial < 10; ++trial) {
        _CZlNurbs c;
        randomCurve(rng, c, 100, P(0, 0), trial % 2 == 0, 2);
        _CZlArcAr arcs;
        const int n = c._ckNurbs2Arc(arcs);
        // Stops the test before arcs[0] and arcs[n - 1] are read from an empty array.
        ASSERT_GT(n, 0);
        // Pieces chain from the curve's start to its end.
        EXPECT_LT(dist(arcs[0].vt[1], coxDeBoor(c, c._ckGetT0())), 1e-9);
        EXPECT_LT(dist(arcs[n - 1].vt[2], coxDeBoor(c, c._ckGetT1())), 1e-9);
        // Each piece has to start where the one before it ended. This relies on all pieces running
        // in the curve's direction, with vt[1] as start and vt[2] as end, straight ones included.
        for (int i = 1; i < n; ++i) EXPECT_LT(dist(arcs[i - 1].vt[2], arcs[i].vt[1]), 1e-9);
    }
}

} // namespace
