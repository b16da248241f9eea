// NURBS curve core: spans, evaluation, DDA subdivision, extents, transforms, copies and the
// stored record.

#include "db/geom/nurbs.h"
#include "db/geom/scan_crs.h"
#include "db/geom/vt2d.h"
#include "nurbs_support.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace nurbstest;

// ---------------------------------------------------------------- evaluation

TEST(NurbsEval, PointsAndDirectionsMatchCoxDeBoorAtEveryScale) {
    // The fixed seed repeats the same curves and parameters on each run of one build, so a failing
    // trial can be found again from the scale and t that the message prints.
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> frac(0.0, 1.0);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int trial = 0; trial < 60; ++trial) {
            _CZlNurbs c;
            randomCurve(rng, c, 100 * scale, P(scale, -2 * scale), trial % 2 == 0);
            const double T0 = c._ckGetT0(), T1 = c._ckGetT1();
            for (int s = 0; s <= 20; ++s) {
                // The distribution draws from the half-open range 0 to 1, so the end parameter is
                // put in by hand as the last sample. It is the case where the span lookup has to
                // return the last non-empty span instead of running past it.
                const double t = s == 20 ? T1 : T0 + (T1 - T0) * frac(rng);
                const int k = c._ckGetKi(t);
                tagDVT2D pt;
                ASSERT_TRUE(c.ckCalVt(t, k, &pt));
                const tagDVT2D ref = coxDeBoor(c, t);
                // The limit grows with the curve, whose size is about 100 * scale: 1e-10 at scale
                // 1e-3, 1e-7 at scale 1. An absolute limit would be too loose for small curves or
                // unreachable for large ones.
                EXPECT_LT(dist(pt, ref), 1e-9 * 100 * scale) << "scale " << scale << " t " << t;
                // The derivative direction against a central difference of the reference.
                double t0, t1;
                c._ckGetPatch(k, t0, t1);
                const double h = (t1 - t0) * 1e-5;
                // Both difference points must stay inside the span. Across a knot they would lie
                // on two different polynomial pieces, and their chord would not follow the
                // derivative of either one.
                if (t - h <= t0 || t + h >= t1) continue;
                const tagDVT2D a = coxDeBoor(c, t - h), b = coxDeBoor(c, t + h);
                tagDVT2D d;
                ASSERT_TRUE(c.ckCalVtDt(t, k, &d));
                const double ld = std::hypot(d.x, d.y), lr = dist(a, b);
                // Near a cusp the derivative or the chord almost vanishes and has no dependable
                // direction; the two divisions by ld * lr below would blow up as well.
                if (ld < 1e-12 * scale || lr < 1e-9 * scale) continue;
                // Divided by both lengths, cross is the sine of the angle between derivative and
                // chord, and dot is its cosine. A tiny sine alone would also pass a derivative
                // pointing backwards, which the positive cosine rules out. The derivative's length
                // is not compared.
                const double cross = (d.x * (b.y - a.y) - d.y * (b.x - a.x)) / (ld * lr);
                const double dot = (d.x * (b.x - a.x) + d.y * (b.y - a.y)) / (ld * lr);
                EXPECT_LT(std::fabs(cross), 1e-6);
                EXPECT_GT(dot, 0.0);
            }
        }
    }
}

TEST(NurbsEval, SpanIndexAtMultipleKnotsTakesTheLastEqualIndex) {
    _CZlNurbs c;
    // Cubic, knots 0 0 0 0 1 1 2 3 3 3 3: span indices 3, 5, 6.
    setCurve(c, 3, {P(0, 0), P(1, 1), P(2, 0), P(3, 1), P(4, 0), P(5, 1), P(6, 0)}, {},
             {0, 0, 0, 0, 1, 1, 2, 3, 3, 3, 3});
    // At t = 1 the knots with index 4 and 5 are equal and the later one wins, giving 5. Values
    // outside the range are clamped: -1 gives the first span, 3, and 9 gives the last, 6. The end
    // value t = 3 also belongs to span 6, because no non-empty span starts there.
    struct Row {
        double t;
        int k;
    } rows[] = {{-1, 3}, {0, 3}, {0.5, 3}, {1, 5}, {1.5, 5}, {2, 6}, {3, 6}, {9, 6}};
    for (const Row& r : rows) EXPECT_EQ(c._ckGetKi(r.t), r.k) << r.t;
    EXPECT_EQ(c.ckGetPatchCn(), 3);
    double t0, t1;
    EXPECT_EQ(c.ckGetPatchFirst(t0, t1), 3);
    EXPECT_EQ(t1, 1.0);
    // Index 4 covers the empty interval from 1 to 1, so stepping on from 3 lands on 5. Stepping
    // back from 5 skips it in the same way and gives 3.
    EXPECT_EQ(c.ckGetPatchNext(3, t0, t1), 5);
    EXPECT_EQ(t0, 1.0);
    EXPECT_EQ(t1, 2.0);
    EXPECT_EQ(c.ckGetPatchNext(5, t0, t1), 6);
    EXPECT_EQ(c._ckGetLastKi(6), 5);
    EXPECT_EQ(c._ckGetLastKi(5), 3);
    // At either end the Ex variants answer -1, while plain _ckGetNextKi stays on the last span. A
    // loop that waits for -1 therefore has to use the Ex form.
    EXPECT_EQ(c._ckGetLastKiEx(3), -1);
    EXPECT_EQ(c._ckGetNextKiEx(6), -1);
    EXPECT_EQ(c._ckGetNextKi(6), 6);
}

TEST(NurbsEval, CurveWithoutKnotsHasNoSpans) {
    // A default-constructed curve has no knots to read, so the range falls back to 0 and 1 and
    // each query has to return its empty result without indexing the arrays.
    _CZlNurbs c;
    EXPECT_EQ(c._ckGetT0(), 0.0);
    EXPECT_EQ(c._ckGetT1(), 1.0);
    EXPECT_EQ(c.ckGetPatchCn(), 0);
    EXPECT_EQ(c.ckCalDda(), 0);
    tagDVT2D out{7, 7};
    EXPECT_EQ(c.ckCalVt(0.5, 0, &out), 0);
    EXPECT_EQ(c.ckGetT(&out), 0.0);
    int n = -1;
    // The count starts at -1 to show that the call writes it even when it returns null; callers
    // may loop up to n without testing the pointer first.
    EXPECT_EQ(c._ckGetThroughPoint(n), nullptr);
    EXPECT_EQ(n, 0);
}

// ---------------------------------------------------------------- subdivision

TEST(NurbsDda, PowerBySpanCount) {
    // The rows fit the largest power up to 8 that keeps spans times steps within 16384: 64 * 256
    // is exactly that, while 65 * 256 = 16640 is over, so 65 drops to 7. From 8192 spans on the
    // power stays at 1, even where the product passes the limit, as with 10000 * 2.
    const int table[][2] = {{0, 0}, {1, 8}, {64, 8}, {65, 7}, {100, 7}, {8192, 1}, {10000, 1}, {20000, 1}};
    for (const auto& r : table) EXPECT_EQ(_CZlNurbs::ckGetPatchDivPw(r[0]), r[1]) << r[0];
}

TEST(NurbsDda, PointsCarryStepPositionsAndStayNearTheCurve) {
    std::mt19937 rng(99);
    for (double scale : {1e-3, 1.0, 1e4}) {
        for (int trial = 0; trial < 20; ++trial) {
            _CZlNurbs c;
            randomCurve(rng, c, 100 * scale, P(0, 0), trial % 3 == 0);
            const int cnt = c.ckCalDda();
            ASSERT_GE(cnt, 2);
            const int s = 1 << c.ddaPw();
            const tagDVT2DN* d = c.ddaPoints();
            // Strictly rising positions mean that the point shared by two neighbouring spans is
            // stored once. A repeated position would also give a chord of zero length in
            // parameter.
            for (int i = 1; i < cnt; ++i) ASSERT_LT(d[i - 1].n, d[i].n);
            // Every record is the curve point of its parameter.
            for (int i = 0; i < cnt; ++i) {
                const double t = c._DdaN2T(d[i].n);
                EXPECT_LT(dist(P(d[i].x, d[i].y), coxDeBoor(c, t)), 1e-9 * 100 * scale);
            }
            // Span ends are records: the first and the last curve points.
            EXPECT_LT(dist(P(d[0].x, d[0].y), coxDeBoor(c, c._ckGetT0())), 1e-9 * 100 * scale);
            EXPECT_LT(dist(P(d[cnt - 1].x, d[cnt - 1].y), coxDeBoor(c, c._ckGetT1())), 1e-9 * 100 * scale);
            // With 2 spans at power 8 there can be at most 2 * 256 + 1 = 513 records: each span
            // adds its steps, and the one extra is the start point.
            EXPECT_LE(cnt, c.ckGetPatchCn() * s + 1);
        }
    }
}

TEST(NurbsDda, InterpolationByParameterFollowsTheChords) {
    _CZlNurbs c;
    circleCurve(c, P(5, 5), 20);
    for (double t = 0.0; t <= 4.0; t += 0.0137) {
        tagDVT2D p;
        ASSERT_TRUE(c._ckDdaCalVt(t, &p));
        // Interpolated points lie on chords and so slightly inside the circle, which is what the
        // 0.01 allows for. The next check compares points at the same parameter and is looser,
        // because linear interpolation can also run ahead or behind along the curve.
        EXPECT_NEAR(dist(p, P(5, 5)), 20.0, 0.01) << t;
        EXPECT_LT(dist(p, coxDeBoor(c, std::min(t, 4.0))), 0.05);
    }
}

TEST(NurbsDda, DrawPolySkipsFineLevelsByDeviation) {
    _CZlNurbs c;
    // A gentle single cubic span: many levels are needed near 1e-9 but none at 1.
    setCurve(c, 3, {P(0, 0), P(30, 20), P(60, -20), P(90, 0)}, {}, clamped(3, {}));
    c.ckCalDda();
    // The numbers below depend on this power: one span at power 8 has step positions 0 to 256, and
    // skip levels are counted down from 8.
    ASSERT_EQ(c.ddaPw(), 8);
    CKVt2Ds all, coarse;
    c._ckGetDrawPoly(all, 0);
    EXPECT_EQ(all.ckGetCn(), c.ddaCount());
    // A tolerance between the deviations of levels 6 and 5: two finest levels dropped.
    const double tol = (c.m_dev[5] + c.m_dev[6]) / 2;
    // The midpoint separates the two levels only if their deviations really differ, so this is
    // checked before the skip count is. Level 6 is then within the tolerance and level 5 is not,
    // which leaves 8 - 6 = 2 levels to skip.
    ASSERT_GT(c.m_dev[5], c.m_dev[6]);
    EXPECT_EQ(c._ckGetSkipTolrPw(tol), 2);
    c._ckGetDrawPoly(coarse, tol);
    // Skipping 2 levels keeps the positions divisible by 1 << 2 = 4. Both 0 and 256 are among
    // them, so the coarse polyline still starts and ends where the full one does.
    int expect = 0;
    for (int i = 0; i < c.ddaCount(); ++i)
        if (c.ddaPoints()[i].n % 4 == 0) ++expect;
    EXPECT_EQ(coarse.ckGetCn(), expect);
    EXPECT_LT(coarse.ckGetCn(), all.ckGetCn());
    EXPECT_EQ(coarse[0].x, all[0].x);
    EXPECT_EQ(coarse[coarse.ckGetCn() - 1].x, all[all.ckGetCn() - 1].x);
    EXPECT_EQ(c._ckGetSkipTolrPw(1e300), 8); // every level below: span ends only
    EXPECT_EQ(c._ckGetSkipTolrPw(0.0), 0);
}

TEST(NurbsDda, TwoPointLineFormDrawsAndMeasuresItsSegment) {
    _CZlNurbs c;
    // The line form has through points but no knots or control points. The count is a separate
    // field and must be set along with the array.
    c.m_through = {P(1, 2), P(4, 6)};
    c.m_nThrough = 2;
    ASSERT_TRUE(c._isLine());
    CKVt2Ds poly;
    c._ckGetDrawPoly(poly, 0);
    ASSERT_EQ(poly.ckGetCn(), 2);
    EXPECT_EQ(c.ckCalLength(), 5.0);
    CKDReg2D r;
    c.ckCalReg2D(&r);
    EXPECT_EQ(r.vmin.x, 1.0);
    EXPECT_EQ(r.vmax.y, 6.0);
    const tagDVT2D beyond = P(7, 10);
    // The parameter runs from 0 at the first point to 1 at the second and goes on past the ends:
    // (7, 10) is the start plus twice (3, 4), hence 2.
    EXPECT_NEAR(c.ckGetT(&beyond), 2.0, 1e-12);
    tagDVT2D foot;
    const tagDVT2D off = P(5, 0);
    EXPECT_TRUE(c.ckGetNearPrjVt(&off, &foot));
    // The cross product with the direction (3, 4) is zero for any point on the line. For (5, 0)
    // the perpendicular foot would be (1.48, 2.64), and 0.48 * 4 - 0.64 * 3 = 0.
    EXPECT_NEAR((foot.x - 1) * 4 - (foot.y - 2) * 3, 0.0, 1e-12);
}

// ---------------------------------------------------------------- extents, hit tests, measures

TEST(NurbsGeom, ExtentLengthInsideAndHits) {
    _CZlNurbs c;
    circleCurve(c, P(0, 0), 10);
    CKDReg2D r;
    c.ckGetReg2D(&r);
    EXPECT_NEAR(r.vmin.x, -10, 1e-9);
    EXPECT_NEAR(r.vmax.y, 10, 1e-9);
    EXPECT_NEAR(c.ckCalLength(), 2 * std::numbers::pi * 10, 5e-3);
    // The last two points bracket the pick reach: 0.02 outside the circle is a hit, 0.5 outside is
    // not. On a hit d2 receives the squared distance, here 0.0004.
    const tagDVT2D in = P(1, 1), out = P(11, 0), on = P(10.02, 0), far = P(10.5, 0);
    EXPECT_TRUE(c.ckIsInSide(&in, 0));
    EXPECT_FALSE(c.ckIsInSide(&out, 0));
    int idx = -1;
    double d2 = -1;
    EXPECT_TRUE(c.ckSelect(&on, &idx, &d2));
    EXPECT_NEAR(d2, 0.02 * 0.02, 1e-6);
    EXPECT_FALSE(c.ckSelect(&far, &idx, &d2));
    // The first segment enters the circle near x = -9.99 and stops inside, so it crosses once. The
    // second lies wholly inside and counts nothing, although its extended line would cut the
    // circle twice.
    const tagDVT2D across[2] = {P(-20, 0.5), P(0, 0.5)};
    const tagDVT2D miss[2] = {P(-5, 0.5), P(5, 0.5)};
    EXPECT_EQ(c.ckSelectCross(across), 1);
    EXPECT_EQ(c.ckSelectCross(miss), 0);
    CKVt2DMNAr scan;
    EXPECT_EQ(c.ckCalCrossVt(3.0, scan), 2);
    // An open curve has no inside.
    c.m_wFlag = 0;
    c.m_ctrl.back().x += 1;
    // The control point was changed directly in the array, so values computed by the earlier calls
    // still describe the closed circle until they are invalidated here.
    c.ckInvalidTmp();
    EXPECT_FALSE(c.ckIsInSide(&in, 0));
}

TEST(NurbsGeom, ThroughPointsOfOpenAndClosedCurves) {
    _CZlNurbs c;
    circleCurve(c, P(0, 0), 10);
    int n = 0;
    const tagDVT2D* th = c._ckGetThroughPoint(n);
    ASSERT_EQ(n, 4); // closed: one per span
    EXPECT_LT(dist(th[1], P(0, 10)), 1e-12);
    EXPECT_EQ(c.ckGetTermVt(), nullptr);
    _CZlNurbs o;
    // Seven knots for four control points of degree 2 make two spans, 0 to 0.5 and 0.5 to 1. An
    // open curve has one through point more than spans, hence 3; the closed circle above does not
    // repeat its start.
    setCurve(o, 2, {P(0, 0), P(1, 1), P(2, 0), P(3, 1)}, {}, {0, 0, 0, 0.5, 1, 1, 1});
    o._ckGetThroughPoint(n);
    EXPECT_EQ(n, 3);
    tagDVT2D* term = o.ckGetTermVt();
    ASSERT_NE(term, nullptr);
    EXPECT_EQ(term[1].x, 3.0);
    tagDVT2D al[2];
    EXPECT_EQ(o.czGetAlignXVts(al), 2);
}

// ---------------------------------------------------------------- transforms and reversal

TEST(NurbsGeom, KnotReversal) {
    // Each knot u becomes last - u and the order is turned round, so the result starts at 0: 1 1 2
    // 3 3 gives 3 - 3, 3 - 3, 3 - 2, 3 - 1, 3 - 1. The first row is symmetric and stays as it is.
    struct Row {
        std::vector<double> in, out;
    } rows[] = {{{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}},
                {{1, 1, 2, 3, 3}, {0, 0, 1, 2, 2}}};
    for (const Row& r : rows) {
        _CZlNurbs c;
        c.m_knots = r.in;
        c.ckReverseDir();
        EXPECT_EQ(c.m_knots, r.out);
    }
}

TEST(NurbsGeom, ReversalRunsTheSameCurveBackwards) {
    std::mt19937 rng(5);
    for (int trial = 0; trial < 20; ++trial) {
        _CZlNurbs c, r;
        randomCurve(rng, c, 50, P(3, 3), true);
        c.m_vTan0 = P(1, 2);
        c.m_vTan1 = P(3, 4);
        c._ckCopy_Nurbs(r);
        r.ckReverseDir();
        // Reversal swaps the end tangents and negates them: the new start tangent is -(3, 4) and
        // the new end tangent is -(1, 2).
        EXPECT_EQ(r.m_vTan0.x, -3.0);
        EXPECT_EQ(r.m_vTan1.y, -2.0);
        const double L = c._ckGetT1() - c._ckGetT0();
        for (double f = 0; f <= 1.0; f += 0.125) {
            const tagDVT2D a = coxDeBoor(c, c._ckGetT0() + f * L);
            // Offsets are measured from each curve's own end, since reversal moves the knot range
            // to start at 0 and equal parameter values need not correspond.
            const tagDVT2D b = coxDeBoor(r, r._ckGetT1() - f * L);
            EXPECT_LT(dist(a, b), 1e-9);
        }
    }
}

TEST(NurbsGeom, TransformsMoveControlAndThroughPointsAndDropCaches) {
    _CZlNurbs c;
    circleCurve(c, P(2, 3), 5);
    int n = 0;
    // Through points and subdivision are computed before the transforms, so that there is
    // something stored to move and something cached to drop.
    c._ckGetThroughPoint(n);
    c.ckCalDda();
    const tagDVT2D base = P(1, 1);
    c.ckMove(1, -1);
    EXPECT_EQ(c.ddaCount(), 0);
    c.ckScale(&base, 2.0);
    // The sine comes before the cosine. Relative to the base, (4, 2) turns to (-2, 4), which takes
    // the centre from (5, 3) to (-1, 5).
    c.ckRotate(&base, 1.0, 0.0); // 90 degrees
    c._ckMirror(0.0);
    // Centre (2, 3) -> (3, 2) -> (5, 3) -> (-1, 5) -> (-1, -5); radius 10.
    for (double t = 0; t < 4; t += 0.3) EXPECT_NEAR(dist(coxDeBoor(c, t), P(-1, -5)), 10.0, 1e-9);
    // The stored array is read directly, without a call that could compute it afresh, so this
    // shows that the transforms moved the points themselves.
    EXPECT_NEAR(dist(c.m_through[0], P(-1, -5)), 10.0, 1e-9);
    EXPECT_EQ(c.m_wState, 0);
}

// ---------------------------------------------------------------- copies

TEST(NurbsCopy, CopyIsDeepAndCloneComparesTheDefiningArrays) {
    _CZlNurbs c, d;
    circleCurve(c, P(0, 0), 3);
    c.m_nReserved = 7;
    c.ckCalDda();
    c._ckCopy_Nurbs(d);
    EXPECT_TRUE(c.ckIsClone(&d));
    EXPECT_EQ(d.ddaCount(), c.ddaCount());
    EXPECT_EQ(d.m_nReserved, 7);
    d.m_ctrl[0].x += 1e-12;
    EXPECT_FALSE(c.ckIsClone(&d));
    EXPECT_EQ(c.m_ctrl[0].x, 3.0); // the source is untouched
    // Restoring the coordinate first leaves the missing weights as the only difference for the
    // next comparison.
    d.m_ctrl[0].x = c.m_ctrl[0].x;
    d.m_weights.clear();
    EXPECT_FALSE(c.ckIsClone(&d)); // weights on one side only
    d.m_through.clear();
    c.m_weights.clear();
    EXPECT_TRUE(c.ckIsClone(&d)); // through points and caches are not compared
}

// ---------------------------------------------------------------- record

std::vector<BYTE> recordOf(const _CZlNurbs& c) {
    return bytesOf([&](plat::CFile* f) { c.ckWrite(f); });
}

TEST(NurbsRecord, WriteReadWriteIsByteIdentical) {
    std::mt19937 rng(17);
    for (int trial = 0; trial < 10; ++trial) {
        _CZlNurbs c;
        randomCurve(rng, c, 100, P(0, 0), trial % 2 == 1);
        c.m_wFlag = 0x8009;
        c.m_sSrcKind = 9;
        c.m_nReserved = -3;
        c.m_dReserved[2] = 1.5;
        c.m_vTan1 = P(0.25, -4);
        int n = 0;
        // This call fills the through points before writing, so the record carries n of them and
        // the size check below can count them.
        c._ckGetThroughPoint(n);
        const std::vector<BYTE> a = recordOf(c);
        // The fixed part takes 80 bytes: four 16-bit words, four 32-bit integers and seven
        // doubles. Then come 8 bytes per knot, 8 per weight if there are weights, and 16 per
        // control point and per through point.
        ASSERT_EQ(a.size(), size_t(80 + 8 * c.knotCount() + (c.isRational() ? 8 : 0) * c.ctrlCount() +
                                   16 * c.ctrlCount() + 16 * n));
        plat::CMemFile f(a.data(), UINT(a.size()));
        _CZlNurbs r;
        ASSERT_EQ(r.ckRead(&f), 1);
        EXPECT_EQ(f.GetPosition(), a.size());
        EXPECT_EQ(recordOf(r), a);
        EXPECT_TRUE(r.ckIsClone(&c));
        EXPECT_EQ(r.m_wState, 0);
    }
}

// The header of a record with the given counts, then count doubles of payload.
std::vector<BYTE> header(uint16_t hasW, uint16_t p, int32_t m, int32_t n, int32_t nt, size_t payloadDoubles) {
    return bytesOf([&](plat::CFile* f) {
        const uint16_t w16[4] = {0, 0, hasW, p};
        for (uint16_t v : w16) f->Write(&v, 2);
        const int32_t w32[4] = {m, n, nt, 0};
        for (int32_t v : w32) f->Write(&v, 4);
        for (size_t i = 0; i < 7 + payloadDoubles; ++i) {
            // The added index keeps the payload from decreasing, so it can serve as knots: i = 9
            // gives 1 + 9 = 10 and i = 10 gives 0 + 10 = 10. The seven header doubles get only the
            // small first part.
            const double d = double(i % 5) * 0.25 + (i >= 7 ? double(i) : 0.0);
            f->Write(&d, 8);
        }
    });
}

TEST(NurbsRecord, DamagedRecordsFailCleanly) {
    struct Row {
        const char* what;
        std::vector<BYTE> bytes;
    };
    // A valid quadratic: m = 6, n = 3: 6 knots (increasing payload) + 3 points.
    std::vector<BYTE> good = header(0, 2, 6, 3, 0, 6 + 6);
    std::vector<BYTE> truncated = good;
    truncated.resize(truncated.size() - 3);
    std::vector<BYTE> shortHead = good;
    shortHead.resize(20);
    // Most rows break one rule and keep the rest consistent, so that no other check can reject
    // them first. For degree 0 the knot count is 4 = 3 + 0 + 1 and the payload is complete; the
    // row with missing weights has 12 doubles where its flag calls for 15.
    const Row rows[] = {
        {"knot count not n + p + 1", header(0, 2, 7, 3, 0, 7 + 6)},
        {"count -1", header(0, 2, -1, 3, 0, 6)},
        {"control count -1", header(0, 2, 6, -1, 0, 6)},
        {"through count -1", header(0, 2, 6, 3, -1, 12)},
        {"count past the data", header(0, 2, 6, 3, 100000000, 12)},
        {"huge knot count", header(0, 2, 0x7fffffff, 3, 0, 12)},
        {"degree 0", header(0, 0, 4, 3, 0, 4 + 6)},
        {"degree not below n", header(0, 3, 7, 3, 0, 7 + 6)},
        {"weights missing", header(1, 2, 6, 3, 0, 6 + 6)},
        {"truncated", truncated},
        {"short header", shortHead},
    };
    plat::CMemFile okf(good.data(), UINT(good.size()));
    _CZlNurbs ok;
    // The undamaged record has to read, otherwise the failures below could come from the helper's
    // layout and not from the damage.
    ASSERT_EQ(ok.ckRead(&okf), 1);
    EXPECT_EQ(ok.knotCount(), 6);
    for (const Row& r : rows) {
        plat::CMemFile f(r.bytes.data(), UINT(r.bytes.size()));
        _CZlNurbs c;
        // The target already holds a circle, so the checks show that a failed read empties the
        // curve and does not leave old or half-read arrays behind.
        circleCurve(c, P(0, 0), 1);
        EXPECT_EQ(c.ckRead(&f), 0) << r.what;
        EXPECT_EQ(c.knotCount(), 0) << r.what;
        EXPECT_EQ(c.ctrlCount(), 0) << r.what;
        CKVt2Ds poly;
        c._ckGetDrawPoly(poly, 0); // nothing left to index
        EXPECT_EQ(poly.ckGetCn(), 0);
    }
}

TEST(NurbsRecord, NonFiniteOrDecreasingValuesFail) {
    _CZlNurbs c;
    setCurve(c, 1, {P(0, 0), P(1, 1)}, {1, 2}, {0, 0, 1, 1});
    std::vector<BYTE> b = recordOf(c);
    const size_t knots = 80;
    const size_t weights = knots + 4 * 8;
    struct Row {
        size_t at;
        // With two weights, weights + 16 and weights + 24 are x and y of the first control point.
        // The first row sets the second knot to 5, above the 1 that follows it. Finite values can
        // fail too: 1e-300 and 1e200 as weights, 2e100 and -3e200 as coordinates.
        double v;
    } rows[] = {{knots + 8, 5.0},          {weights, -1.0},     {weights + 8, std::nan("")},
                {weights + 16, INFINITY},  {weights, 1e-300},   {weights + 8, 1e200},
                {weights + 16, 2e100},     {weights + 24, -3e200}};
    for (const Row& r : rows) {
        std::vector<BYTE> bad = b;
        std::memcpy(bad.data() + r.at, &r.v, 8);
        plat::CMemFile f(bad.data(), UINT(bad.size()));
        _CZlNurbs d;
        EXPECT_EQ(d.ckRead(&f), 0) << r.at;
    }
}

} // namespace

namespace {

TEST(NurbsRecord, ExtremeValuesThatReadWriteBackReadably) {
    // The largest values a record may hold: its through points stay finite, so the record
    // written after they were computed reads again.
    _CZlNurbs c;
    // A coordinate times its weight reaches 1e200 here, still far below the double limit of about
    // 1.8e308, so the weighted sums behind the through points stay finite.
    setCurve(c, 2, {P(1e100, -1e100), P(-1e100, 1e100), P(1e100, 1e100), P(-1e100, -1e100)},
             {1e100, 1e-100, 1e100, 1e-100}, {-1e100, -1e100, -1e100, 0, 1e100, 1e100, 1e100});
    std::vector<BYTE> b = recordOf(c);
    plat::CMemFile f(b.data(), UINT(b.size()));
    _CZlNurbs r;
    ASSERT_EQ(r.ckRead(&f), 1);
    int n = 0;
    const tagDVT2D* th = r._ckGetThroughPoint(n);
    ASSERT_EQ(n, 3);
    for (int i = 0; i < n; ++i) EXPECT_TRUE(std::isfinite(th[i].x) && std::isfinite(th[i].y));
    const std::vector<BYTE> again = recordOf(r);
    plat::CMemFile g(again.data(), UINT(again.size()));
    _CZlNurbs back;
    EXPECT_EQ(back.ckRead(&g), 1);
}

} // namespace
