// NURBS crossings, feet and parameters on the true curve: tables of known cases, random
// curves at several scales and offsets against references built here from Cox-de Boor
// evaluation, sign scans and root polishing, sub-millimetre curves and coincident curves.

#include "db/core/circ.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/geom/crs.h"
#include "db/geom/curve_cross.h"
#include "db/geom/line_cross.h"
#include "db/geom/vt2d.h"
#include "nurbs_support.h"

#include <algorithm>
#include <functional>

namespace {

using namespace nurbstest;

// ---------------------------------------------------------------- references

// Roots of f along the curve: sign changes over N samples, each polished by bisection on
// the reference point (Cox-de Boor unless given).
template <class F> std::vector<tagDVT2D> scanRoots(const _CZlNurbs& c, F f, int N = 2000,
                                                   std::function<tagDVT2D(const _CZlNurbs&, double)> coxDeBoor = nurbstest::coxDeBoor) {
    std::vector<tagDVT2D> out;
    const double T0 = c._ckGetT0(), T1 = c._ckGetT1();
    double pt = T0, pf = f(coxDeBoor(c, T0));
    if (pf == 0) out.push_back(coxDeBoor(c, T0));
    for (int i = 1; i <= N; ++i) {
        const double t = T0 + (T1 - T0) * i / N;
        const double ft = f(coxDeBoor(c, t));
        if (ft == 0) {
            out.push_back(coxDeBoor(c, t));
        } else if (pf != 0 && (pf < 0) != (ft < 0)) {
            double a = pt, b = t, fa = pf;
            for (int it = 0; it < 200 && b - a > 0; ++it) {
                const double m = (a + b) / 2;
                if (m <= a || m >= b) break;
                const double fm = f(coxDeBoor(c, m));
                if ((fm < 0) == (fa < 0))
                    a = m, fa = fm;
                else
                    b = m;
            }
            out.push_back(coxDeBoor(c, (a + b) / 2));
        }
        pt = t;
        pf = ft;
    }
    return out;
}

// Signed distance from the line through a and b.
auto lineF(tagDVT2D a, tagDVT2D b) {
    return [a, b](const tagDVT2D& p) {
        return ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / dist(a, b);
    };
}

auto circleF(tagDVT2D c, double r) {
    return [c, r](const tagDVT2D& p) { return dist(p, c) - r; };
}

int nearIndex(const CKVt2Ds& pts, const tagDVT2D& p, double tol) {
    for (int i = 0; i < pts.GetSize(); ++i)
        if (dist(pts[i], p) <= tol) return i;
    return -1;
}

// Crossings of a curve with an entity by the given method through the entity dispatch.
CKVt2Ds crossWith(CZlNurbs& e, CZlEnt& other, UINT patch, int bounded = 1) {
    const Method m(patch);
    CKVt2Ds out;
    _kCalcCrossVts(&e, &other, out, bounded);
    return out;
}

// The band a crossing must meet: 1e-9 of the size below 1 mm and 1e-9 mm above, never
// below a few units in the last place of the coordinates.
double onBand(double size, double mag) {
    return std::max(1e-9 * std::min(size, 1.0), 16 * DBL_EPSILON * (mag + size));
}

// ---------------------------------------------------------------- known cases

struct KnownCase {
    const char* name;
    int degree;
    std::vector<tagDVT2D> ctrl;
    std::vector<double> w;
    bool circle; // the object: a circle (c, r), else the segment a-b
    tagDVT2D a, b;
    double r;
    std::vector<tagDVT2D> expect;
};

TEST(NurbsCrossExact, KnownCasesOnTheTrueCurve) {
    const std::vector<KnownCase> cases = {
        {"nearly straight quadratic against a vertical",
         2,
         {P(0, 0), P(0.9538927349986349, -9.36095276344625e-05), P(1, 0)},
         {},
         false,
         P(0.9039781047030949, -0.5),
         P(0.9039781047030949, 0.5),
         0,
         {P(0.90397810470309492, -3.7609697354753023e-05)}},
        {"rational line of weights 1 and 100 against x = 0.5",
         1,
         {P(0, 0), P(1, 0)},
         {1, 100},
         false,
         P(0.5, -1),
         P(0.5, 1),
         0,
         {P(0.5, 0)}},
        {"rational line of weights 1 and 100 against a circle",
         1,
         {P(0, 0), P(1, 0)},
         {1, 100},
         true,
         P(0.5, 0),
         P(0, 0),
         0.2,
         {P(0.3, 0), P(0.7, 0)}},
    };
    for (const KnownCase& kc : cases) {
        CZlNurbs e;
        setCurve(e.m_nurbs, kc.degree, kc.ctrl, kc.w, clamped(kc.degree, {}));
        CZlLine ln(_CZlEntAttr{}, kc.a, kc.b);
        CZlCirc ci(kc.a, kc.r);
        CZlEnt& obj = kc.circle ? static_cast<CZlEnt&>(ci) : static_cast<CZlEnt&>(ln);
        for (UINT patch : {0u, 1u}) {
            const CKVt2Ds out = crossWith(e, obj, patch);
            ASSERT_EQ(out.GetSize(), int(kc.expect.size())) << kc.name << " method " << patch;
            for (const tagDVT2D& x : kc.expect)
                EXPECT_GE(nearIndex(out, x, 1e-12), 0) << kc.name << " method " << patch << " at " << x.x;
        }
        // The entity's own line crossing (the patch method, asked directly).
        if (!kc.circle) {
            const tagDVT2D seg[2] = {kc.a, kc.b};
            CKVt2Ds out;
            ASSERT_EQ(e.ckCalLnCrossVt(seg, out, 1), int(kc.expect.size())) << kc.name;
            EXPECT_LT(dist(out[0], kc.expect[0]), 1e-12) << kc.name;
        }
    }
}

TEST(NurbsCrossExact, FootAlongADirectionOnAWeightedSpan) {
    _CZlNurbs c;
    setCurve(c, 1, {P(0, 0), P(1, 0)}, {1, 100}, clamped(1, {}));
    const tagDVT2D pt = P(0.5, 3), hint = P(0.5, 0), dir = P(0, 1);
    int k = 1;
    tagDVT2D out;
    ASSERT_EQ(c._ckGetNearPrjVtEx(&pt, &hint, &dir, &out, k), 1);
    EXPECT_LT(dist(out, P(0.5, 0)), 1e-12);
}

// ---------------------------------------------------------------- random single spans

// Nearly straight single spans (degree 2 or 3, uneven control points, weights from 0.05 to
// 20) against lines across them and circles through them: every reported crossing lies on
// both and every crossing the scan sees is reported.
TEST(NurbsCrossExact, NearlyStraightSpansAtEveryScale) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> u01(0.0, 1.0), bend(-1e-4, 1e-4), lw(std::log(0.05), std::log(20.0));
    struct Scale {
        double size;
        double offset;
    };
    const Scale scales[] = {{1e-3, 0}, {1, 0}, {1e5, 0}, {1e-3, 1e7}, {1, 1e7}};
    int trials = 0, found = 0;
    for (const Scale& sc : scales) {
        for (int trial = 0; trial < 600; ++trial, ++trials) {
            const int p = 2 + trial % 2;
            std::vector<double> xs = {0.0, 1.0};
            for (int i = 1; i < p; ++i) xs.push_back(u01(rng));
            std::sort(xs.begin(), xs.end());
            std::vector<tagDVT2D> ctrl;
            std::vector<double> w;
            const bool rational = trial % 3 != 0;
            for (int i = 0; i <= p; ++i) {
                const double y = (i == 0 || i == p) ? 0.0 : bend(rng);
                ctrl.push_back(P(sc.offset + sc.size * xs[size_t(i)], sc.offset + sc.size * y));
                if (rational) w.push_back(std::exp(lw(rng)));
            }
            CZlNurbs e;
            setCurve(e.m_nurbs, p, ctrl, w, clamped(p, {}));
            const tagDVT2D o = P(sc.offset, sc.offset);
            const double tol = 4 * onBand(sc.size, sc.offset + sc.size);
            // A line across the span at a random place and slope.
            const double xc = u01(rng), slope = (u01(rng) - 0.5) * 4;
            const tagDVT2D a = P(o.x + sc.size * (xc - 0.25), o.y - sc.size * 0.25 * slope - sc.size);
            const tagDVT2D b = P(o.x + sc.size * (xc + 0.25), o.y + sc.size * 0.25 * slope + sc.size);
            CZlLine ln(_CZlEntAttr{}, a, b);
            // A circle whose centre lies a little off the span.
            const double r = sc.size * (0.05 + 0.3 * u01(rng));
            const tagDVT2D cc = P(o.x + sc.size * u01(rng), o.y + r * (u01(rng) - 0.5) * 1.8);
            CZlCirc ci(cc, r);
            struct Obj {
                CZlEnt* ent;
                std::function<double(const tagDVT2D&)> f;
            } objs[] = {{&ln, lineF(a, b)}, {&ci, circleF(cc, r)}};
            for (const Obj& ob : objs) {
                const std::vector<tagDVT2D> ref = scanRoots(e.m_nurbs, ob.f, 400);
                for (UINT patch : {0u, 1u}) {
                    const CKVt2Ds out = crossWith(e, *ob.ent, patch);
                    for (int i = 0; i < out.GetSize(); ++i) {
                        EXPECT_LE(std::fabs(ob.f(out[i])), tol) << "scale " << sc.size << " trial " << trial;
                        EXPECT_LE(distToCurve(e.m_nurbs, out[i]), tol) << "scale " << sc.size << " trial " << trial;
                    }
                    for (const tagDVT2D& x : ref) {
                        // A segment's crossing near its ends may fall either side.
                        EXPECT_GE(nearIndex(out, x, 1e-6 * sc.size + 64 * DBL_EPSILON * sc.offset), 0)
                            << "missed: scale " << sc.size << " offset " << sc.offset << " trial " << trial
                            << " method " << patch << (ob.ent == &ln ? " line" : " circle");
                        ++found;
                    }
                }
            }
        }
    }
    EXPECT_EQ(trials, 3000);
    EXPECT_GT(found, 3000);
}

// The point of a single-span curve at t by de Casteljau on its control points (the basis
// sum grows too costly at high degrees).
tagDVT2D bezierAt(const _CZlNurbs& c, double t) {
    std::vector<tagDVT2D> q = c.m_ctrl;
    for (size_t r = 1; r < q.size(); ++r)
        for (size_t i = 0; i + r < q.size(); ++i) q[i] = P(q[i].x + t * (q[i + 1].x - q[i].x), q[i].y + t * (q[i + 1].y - q[i].y));
    return q[0];
}

// High degrees (whose polygons no longer fit the solvers' fixed room) cross as low ones do,
// against lines, circles and a second curve.
TEST(NurbsCrossExact, HighDegreeCurvesCrossLikeLowOnes) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    for (int p : {9, 17}) {
        for (int trial = 0; trial < 4; ++trial) {
            std::vector<tagDVT2D> ctrl;
            for (int i = 0; i <= p; ++i) ctrl.push_back(P(double(i) / p, u(rng)));
            CZlNurbs e;
            setCurve(e.m_nurbs, p, ctrl, {}, clamped(p, {}));
            CZlLine ln(_CZlEntAttr{}, P(-1, 0.01), P(2, -0.01));
            CZlCirc ci(P(0.5, 0), 0.3);
            struct Obj {
                CZlEnt* ent;
                std::function<double(const tagDVT2D&)> f;
            } objs[] = {{&ln, lineF(P(-1, 0.01), P(2, -0.01))}, {&ci, circleF(P(0.5, 0), 0.3)}};
            for (const Obj& ob : objs) {
                const std::vector<tagDVT2D> ref = scanRoots(e.m_nurbs, ob.f, 4000, bezierAt);
                for (UINT patch : {0u, 1u}) {
                    const CKVt2Ds out = crossWith(e, *ob.ent, patch);
                    EXPECT_EQ(out.GetSize(), int(ref.size())) << p << " " << trial << " method " << patch;
                    for (int i = 0; i < out.GetSize(); ++i) EXPECT_LE(std::fabs(ob.f(out[i])), 1e-9) << p << " " << trial;
                    for (const tagDVT2D& x : ref) EXPECT_GE(nearIndex(out, x, 1e-7), 0) << p << " " << trial;
                }
            }
            // The curve against its own mirror image about y = 0.01 crosses it where it
            // crosses that line.
            std::vector<tagDVT2D> mirrored;
            for (const tagDVT2D& q : ctrl) mirrored.push_back(P(q.x, 0.02 - q.y));
            CZlNurbs m;
            setCurve(m.m_nurbs, p, mirrored, {}, clamped(p, {}));
            const std::vector<tagDVT2D> ref = scanRoots(e.m_nurbs, [](const tagDVT2D& q) { return q.y - 0.01; }, 4000, bezierAt);
            for (UINT patch : {0u, 1u}) {
                const Method mt(patch);
                CKVt2Ds out;
                _kCalcCrossVts(&e, &m, out, 1);
                EXPECT_EQ(out.GetSize(), int(ref.size())) << p << " " << trial << " method " << patch;
                for (const tagDVT2D& x : ref) EXPECT_GE(nearIndex(out, x, 1e-7), 0) << p << " " << trial;
            }
        }
    }
}

// ---------------------------------------------------------------- near tangency and size

TEST(NurbsCrossExact, NearTangentCrossingsAtEveryScale) {
    struct Row {
        double r, offset, gap; // the line lies gap * r below the top of the circle
    } rows[] = {{1, 0, 1e-3}, {1, 0, 1e-6}, {1e-3, 0, 1e-3}, {1e5, 0, 1e-6}, {1, 1e7, 1e-3}, {1e-3, 1e7, 1e-2}};
    for (const Row& rw : rows) {
        CZlNurbs e;
        circleCurve(e.m_nurbs, P(rw.offset, rw.offset), rw.r);
        const double y = rw.offset + rw.r * (1 - rw.gap);
        CZlLine ln(_CZlEntAttr{}, P(rw.offset - 2 * rw.r, y), P(rw.offset + 2 * rw.r, y));
        const double h = (1 - rw.gap) * rw.r, x = std::sqrt(rw.r * rw.r - h * h);
        // The crossing's place along the line is as exact as the circle's height allows.
        const double tol = 4 * onBand(rw.r, rw.offset + rw.r) / std::max(x / rw.r, 1e-6) + 1e-12 * rw.r;
        for (UINT patch : {0u, 1u}) {
            const CKVt2Ds out = crossWith(e, ln, patch);
            ASSERT_EQ(out.GetSize(), 2) << "r " << rw.r << " gap " << rw.gap << " method " << patch;
            EXPECT_GE(nearIndex(out, P(rw.offset - x, y), tol), 0) << "r " << rw.r << " gap " << rw.gap;
            EXPECT_GE(nearIndex(out, P(rw.offset + x, y), tol), 0) << "r " << rw.r << " gap " << rw.gap;
        }
    }
}

TEST(NurbsCrossExact, SubMillimetreCircleCrossesLikeAnyOther) {
    for (double r : {1e-3, 1.0}) {
        CZlNurbs e;
        circleCurve(e.m_nurbs, P(0, 0), r);
        CZlLine ln(_CZlEntAttr{}, P(-2 * r, r / 2), P(2 * r, r / 2));
        for (UINT patch : {0u, 1u}) {
            const CKVt2Ds out = crossWith(e, ln, patch);
            ASSERT_EQ(out.GetSize(), 2) << r;
            EXPECT_GE(nearIndex(out, P(-r * std::sqrt(0.75), r / 2), 1e-12 * r), 0) << r;
            EXPECT_GE(nearIndex(out, P(r * std::sqrt(0.75), r / 2), 1e-12 * r), 0) << r;
        }
    }
}

// A curve and its copy scaled down below 1 mm are subdivided alike: the same number of
// points and the length in proportion, so every answer on the points scales too.
TEST(NurbsDda, BandFollowsTheSizeBelowOneMillimetre) {
    std::mt19937 rng(11);
    for (int trial = 0; trial < 20; ++trial) {
        _CZlNurbs big;
        randomCurve(rng, big, 1.0, P(0, 0), trial % 2 == 0, 2);
        big.ckCalDda();
        for (double s : {1.0 / 16, 1.0 / 1024}) {
            _CZlNurbs small;
            big._ckCopy_Nurbs(small);
            const tagDVT2D base = P(0, 0);
            small.ckScale(&base, s);
            small.ckCalDda();
            ASSERT_EQ(small.ddaCount(), big.ddaCount()) << trial << " " << s;
            EXPECT_NEAR(small.ckCalLength() / s, big.ckCalLength(), 1e-9 * big.ckCalLength()) << trial;
        }
    }
    // A rational circle of radius 0.001 is divided and measured as one of 1 mm is.
    _CZlNurbs tiny, unit;
    circleCurve(tiny, P(0, 0), 1.0 / 1024);
    circleCurve(unit, P(0, 0), 1.0);
    ASSERT_EQ(tiny.ckCalDda(), unit.ckCalDda());
    EXPECT_GT(tiny.ddaCount(), 5);
    EXPECT_NEAR(tiny.ckCalLength() * 1024, unit.ckCalLength(), 1e-12);
    EXPECT_NEAR(unit.ckCalLength(), 2 * std::numbers::pi, 3e-3);
}

// ---------------------------------------------------------------- feet and parameters

TEST(NurbsQueries, FeetAndParametersOnTheTrueCurveAtEveryScale) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    for (double s : {1e-3, 1.0, 1e5}) {
        for (double off : {0.0, 1e7}) {
            for (int trial = 0; trial < 12; ++trial) {
                _CZlNurbs c;
                randomCurve(rng, c, s, P(off, off), trial % 2 == 0, 2);
                const double size = s, tol = 8 * onBand(size, off + size);
                const double T0 = c._ckGetT0(), T1 = c._ckGetT1();
                for (int q = 0; q < 10; ++q) {
                    // A point on the curve gives back a parameter whose point it is.
                    const double t = T0 + (T1 - T0) * u01(rng);
                    const tagDVT2D on = coxDeBoor(c, t);
                    EXPECT_LT(dist(coxDeBoor(c, c.ckGetT(&on)), on), tol) << s << " " << off << " " << trial;
                    // A point off the curve: the nearest point is on it and no farther than the
                    // reference nearest point.
                    const tagDVT2D pt = P(on.x + s * 0.02 * (u01(rng) - 0.5), on.y + s * 0.02 * (u01(rng) - 0.5));
                    tagDVT2D foot;
                    ASSERT_EQ(c.ckGetNearPrjVt(&pt, &foot), 1);
                    EXPECT_LT(distToCurve(c, foot), tol) << s << " " << off << " " << trial;
                    EXPECT_LT(dist(foot, pt), distToCurve(c, pt) + tol) << s << " " << off << " " << trial;
                    // The perpendicular foot nearest a hint is a true foot of the curve.
                    ASSERT_EQ(c.coGetNearPrjVt(&pt, &on, &foot), 1);
                    EXPECT_LT(distToCurve(c, foot), tol) << s << " " << off << " " << trial;
                    const double tf = c.ckGetT(&foot);
                    tagDVT2D d, d0, d1;
                    c.ckCalVtDt(tf, c._ckGetKi(tf), &d);
                    const double dt = 1e-7 * (T1 - T0);
                    c.ckCalVtDt(tf - dt, c._ckGetKi(tf - dt), &d0);
                    c.ckCalVtDt(tf + dt, c._ckGetKi(tf + dt), &d1);
                    // Where the curve turns a corner the foot may be the corner itself.
                    const bool smooth = d0.x * d1.x + d0.y * d1.y > 0.999 * std::hypot(d0.x, d0.y) * std::hypot(d1.x, d1.y);
                    const double dl = std::hypot(d.x, d.y), pl = dist(foot, pt);
                    if (smooth && dl > 0 && pl > 1e-6 * s) {
                        EXPECT_LT(std::fabs(((foot.x - pt.x) * d.x + (foot.y - pt.y) * d.y) / (dl * pl)), 1e-6 + 8 * tol / pl)
                            << s << " " << off << " " << trial;
                    }
                }
            }
        }
    }
}

TEST(NurbsQueries, ParameterOfAPointOnAUnitCubic) {
    _CZlNurbs c;
    setCurve(c, 3, {P(0, 0), P(0.1, 1), P(0.9, -1), P(1, 0)}, {}, clamped(3, {}));
    for (int i = 0; i <= 100; ++i) {
        const tagDVT2D on = coxDeBoor(c, i / 100.0);
        const double t = c.ckGetT(&on);
        EXPECT_NEAR(t, i / 100.0, 1e-9);
        EXPECT_LT(dist(coxDeBoor(c, t), on), 1e-12);
    }
}

// A sub-millimetre quarter circle whose points were once a single chord: the feet lie on it.
TEST(NurbsQueries, FeetOfATinyQuarterCircle) {
    const double r = 1e-3, w = std::numbers::sqrt2 / 2;
    _CZlNurbs c;
    setCurve(c, 2, {P(r, 0), P(r, r), P(0, r)}, {1, w, 1}, clamped(2, {}));
    for (double a : {0.1, 0.5, 0.9, 1.3}) {
        const tagDVT2D pt = P(1.7 * r * std::cos(a), 1.7 * r * std::sin(a));
        const tagDVT2D expect = P(r * std::cos(a), r * std::sin(a));
        tagDVT2D out;
        ASSERT_EQ(c.ckGetNearPrjVt(&pt, &out), 1);
        EXPECT_LT(dist(out, expect), 1e-12) << a;
        ASSERT_EQ(c.coGetNearPrjVt(&pt, &pt, &out), 1) << a;
        EXPECT_LT(dist(out, expect), 1e-12) << a;
    }
}

// ---------------------------------------------------------------- two curves

// Crossings of the curves a and b (of a with itself when they are one curve: between
// different spans, a single span's own loop left out) found on dense polylines of the
// reference points, each polished by Newton steps on the reference until it lies within tol
// of both.
std::vector<tagDVT2D> referenceCrossings(const _CZlNurbs& a, const _CZlNurbs& b, double tol, int N = 1500) {
    const bool self = &a == &b;
    auto poly = [&](const _CZlNurbs& c, std::vector<double>& ts) {
        std::vector<tagDVT2D> pts;
        const double T0 = c._ckGetT0(), T1 = c._ckGetT1();
        for (int i = 0; i <= N; ++i) {
            ts.push_back(T0 + (T1 - T0) * i / N);
            pts.push_back(coxDeBoor(c, ts.back()));
        }
        return pts;
    };
    std::vector<double> ta, tb;
    const std::vector<tagDVT2D> pa = poly(a, ta), pb = poly(b, tb);
    std::vector<tagDVT2D> ref;
    for (int i = 0; i < N; ++i)
        for (int j = self ? i + 2 : 0; j < N; ++j) {
            const tagDVT2D sa[2] = {pa[size_t(i)], pa[size_t(i + 1)]}, sb[2] = {pb[size_t(j)], pb[size_t(j + 1)]};
            tagDVT2D x;
            if (!_kGetCrossVtP2LnLn(&x, sa, sb, 1)) continue;
            double u = ta[size_t(i)] + (ta[size_t(i + 1)] - ta[size_t(i)]) * dist(sa[0], x) / dist(sa[0], sa[1]);
            double v = tb[size_t(j)] + (tb[size_t(j + 1)] - tb[size_t(j)]) * dist(sb[0], x) / dist(sb[0], sb[1]);
            bool ok = false;
            for (int it = 0; it < 30; ++it) {
                const double h = 1e-7 * (ta.back() - ta.front());
                const tagDVT2D A = coxDeBoor(a, u), B = coxDeBoor(b, v);
                const double hu = std::min(u + h, ta.back()) - u, hv = std::min(v + h, tb.back()) - v;
                if (hu <= 0 || hv <= 0) break;
                const tagDVT2D Au = coxDeBoor(a, u + hu), Bv = coxDeBoor(b, v + hv);
                const tagDVT2D da = P((Au.x - A.x) / hu, (Au.y - A.y) / hu);
                const tagDVT2D db = P((Bv.x - B.x) / hv, (Bv.y - B.y) / hv);
                const tagDVT2D F = P(A.x - B.x, A.y - B.y);
                if (std::hypot(F.x, F.y) <= tol / 4) {
                    ok = true;
                    break;
                }
                const double det = db.x * da.y - db.y * da.x;
                if (det == 0) break;
                u = std::clamp(u - (db.x * F.y - db.y * F.x) / det, ta.front(), ta.back());
                v = std::clamp(v - (da.x * F.y - da.y * F.x) / det, tb.front(), tb.back());
            }
            const auto spanOf = [&](double t) { return std::upper_bound(a.m_knots.begin(), a.m_knots.end(), t) - a.m_knots.begin(); };
            if (ok && (!self || (std::fabs(u - v) > 1e-6 * (ta.back() - ta.front()) && spanOf(u) != spanOf(v))))
                ref.push_back(coxDeBoor(a, u));
        }
    return ref;
}

// Crossings of two random curves against the reference.
TEST(NurbsCrossExact, RandomCurvePairsAtEveryScale) {
    std::mt19937 rng(99);
    for (double s : {1e-3, 1.0, 1e5}) {
        for (double off : {0.0, 1e7}) {
            for (int trial = 0; trial < 6; ++trial) {
                CZlNurbs a, b;
                randomCurve(rng, a.m_nurbs, s, P(off, off), trial % 2 == 0, 2);
                randomCurve(rng, b.m_nurbs, s, P(off + 0.05 * s, off - 0.05 * s), trial % 3 == 0, 2);
                const double tol = 8 * onBand(s, off + s);
                const std::vector<tagDVT2D> ref = referenceCrossings(a.m_nurbs, b.m_nurbs, tol);
                for (UINT patch : {0u, 1u}) {
                    const Method m(patch);
                    CKVt2Ds out;
                    _kCalcCrossVts(&a, &b, out, 1);
                    for (int i = 0; i < out.GetSize(); ++i) {
                        EXPECT_LT(distToCurve(a.m_nurbs, out[i]), tol) << s << " " << off << " " << trial;
                        EXPECT_LT(distToCurve(b.m_nurbs, out[i]), tol) << s << " " << off << " " << trial;
                    }
                    for (const tagDVT2D& x : ref)
                        EXPECT_GE(nearIndex(out, x, 1e-6 * s + 64 * DBL_EPSILON * off), 0)
                            << "missed: " << s << " " << off << " " << trial << " method " << patch;
                }
            }
        }
    }
}

// Self-crossings of random wandering curves against the reference: each record's point is
// the curve's point at both its parameters, and no crossing is missed.
TEST(NurbsCrossExact, RandomSelfCrossingsAtEveryScale) {
    std::mt19937 rng(41);
    int seen = 0;
    for (double s : {1e-3, 1.0, 1e5}) {
        for (double off : {0.0, 1e7}) {
            for (int trial = 0; trial < 8; ++trial) {
                _CZlNurbs c;
                randomCurve(rng, c, s, P(off, off), trial % 2 == 0, 2);
                const double tol = 8 * onBand(s, off + s);
                const std::vector<tagDVT2D> ref = referenceCrossings(c, c, tol);
                _CZlCrsAr recs;
                c._ckCalCrossVtSelf(recs);
                for (int i = 0; i < recs.GetSize(); ++i) {
                    const tagDVT2D x = P(recs[i].x, recs[i].y);
                    EXPECT_LT(dist(coxDeBoor(c, recs[i].t1), x), tol) << s << " " << off << " " << trial;
                    EXPECT_LT(dist(coxDeBoor(c, recs[i].t2), x), tol) << s << " " << off << " " << trial;
                }
                CKVt2Ds out;
                recs.ckGetVts(out);
                for (const tagDVT2D& x : ref) {
                    EXPECT_GE(nearIndex(out, x, 1e-6 * s + 64 * DBL_EPSILON * off), 0)
                        << "missed: " << s << " " << off << " " << trial;
                    ++seen;
                }
            }
        }
    }
    EXPECT_GT(seen, 10);
}

TEST(NurbsCrossExact, CoincidentCurvesHaveNoCrossings) {
    std::mt19937 rng(3);
    for (double s : {1e-3, 1.0, 1e5}) {
        for (int trial = 0; trial < 8; ++trial) {
            CZlNurbs a, same, back;
            randomCurve(rng, a.m_nurbs, s, P(s, 0), trial % 2 == 0, 2);
            a.m_nurbs._ckCopy_Nurbs(same.m_nurbs);
            a.m_nurbs._ckCopy_Nurbs(back.m_nurbs);
            back.m_nurbs.ckReverseDir();
            for (UINT patch : {0u, 1u}) {
                const Method m(patch);
                CKVt2Ds out;
                EXPECT_EQ(_kCalcCrossVts(&a, &same, out, 1), 0) << s << " " << trial << " method " << patch;
                EXPECT_EQ(_kCalcCrossVts(&a, &back, out, 1), 0) << s << " " << trial << " method " << patch;
                EXPECT_EQ(_kCalcCrossVts(&a, &a, out, 1), 0) << s << " " << trial << " method " << patch;
            }
        }
    }
    // A circle and its copy moved by a tenth of the radius still cross twice.
    CZlNurbs c, moved;
    circleCurve(c.m_nurbs, P(0, 0), 1);
    circleCurve(moved.m_nurbs, P(0.1, 0), 1);
    for (UINT patch : {0u, 1u}) {
        const Method m(patch);
        CKVt2Ds out;
        ASSERT_EQ(_kCalcCrossVts(&c, &moved, out, 1), 2) << patch;
        for (int i = 0; i < 2; ++i) EXPECT_NEAR(out[i].x, 0.05, 1e-12);
    }
}

// Touching and overlapping curves: at most the touching point, every point on both curves,
// and a piece lying on a curve crosses it nowhere inside the piece.
TEST(NurbsCrossExact, TouchingAndOverlappingCurvesAtEveryScale) {
    for (double s : {1e-3, 1.0, 1e5}) {
        CZlNurbs a, outside, inside, piece, rescaled;
        circleCurve(a.m_nurbs, P(0, 0), s);
        circleCurve(outside.m_nurbs, P(2 * s, 0), s);
        circleCurve(inside.m_nurbs, P(s / 2, 0), s / 2);
        // A quarter of the first circle and the whole circle with its knots stretched.
        const double w = std::numbers::sqrt2 / 2;
        setCurve(piece.m_nurbs, 2, {P(0, s), P(-s, s), P(-s, 0)}, {1, w, 1}, clamped(2, {}));
        a.m_nurbs._ckCopy_Nurbs(rescaled.m_nurbs);
        for (double& k : rescaled.m_nurbs.m_knots) k = 3 * k + 1;
        rescaled.m_nurbs.ckInvalidTmp();
        const double tol = 8 * onBand(s, 2 * s);
        for (UINT patch : {0u, 1u}) {
            const Method m(patch);
            CKVt2Ds out;
            for (CZlNurbs* other : {&outside, &inside}) {
                EXPECT_LE(_kCalcCrossVts(&a, other, out, 1), 1) << s << " method " << patch;
                for (int i = 0; i < out.GetSize(); ++i) {
                    EXPECT_LT(dist(out[i], P(s, 0)), 1e-4 * s) << s;
                    EXPECT_LT(distToCurve(a.m_nurbs, out[i]), tol);
                    EXPECT_LT(distToCurve(other->m_nurbs, out[i]), tol);
                }
            }
            // The piece meets the circle only at its ends, if anywhere.
            const int n = _kCalcCrossVts(&a, &piece, out, 1);
            EXPECT_LE(n, 2) << s << " method " << patch;
            for (int i = 0; i < n; ++i)
                EXPECT_TRUE(dist(out[i], P(0, s)) < 1e-6 * s || dist(out[i], P(-s, 0)) < 1e-6 * s) << s;
            EXPECT_EQ(_kCalcCrossVts(&a, &rescaled, out, 1), 0) << s << " method " << patch;
        }
    }
}

// A closed curve's start is also its end: a crossing there is reported once.
TEST(NurbsCrossExact, CrossingAtTheSeamOfAClosedCurveOnce) {
    for (double s : {1e-3, 1.0, 1e5}) {
        CZlNurbs c, other;
        circleCurve(c.m_nurbs, P(0, 0), s);
        circleCurve(other.m_nurbs, P(s, s), s);
        CZlLine ln(_CZlEntAttr{}, P(2 * s, s), P(-s, -2 * s));
        for (UINT patch : {0u, 1u}) {
            const CKVt2Ds byLine = crossWith(c, ln, patch);
            ASSERT_EQ(byLine.GetSize(), 2) << s << " method " << patch;
            EXPECT_GE(nearIndex(byLine, P(s, 0), 1e-12 * s), 0);
            EXPECT_GE(nearIndex(byLine, P(0, -s), 1e-12 * s), 0);
            const CKVt2Ds byCurve = crossWith(c, other, patch);
            ASSERT_EQ(byCurve.GetSize(), 2) << s << " method " << patch;
            EXPECT_GE(nearIndex(byCurve, P(s, 0), 1e-9 * s), 0);
            EXPECT_GE(nearIndex(byCurve, P(0, s), 1e-9 * s), 0);
        }
    }
}

// A curve with a point that is not a number crosses nothing (and says so at once).
TEST(NurbsCrossExact, CurvesWithPointsThatAreNotNumbersCrossNothing) {
    CZlNurbs bad, good;
    setCurve(bad.m_nurbs, 2, {P(0, 0), P(std::nan(""), 1), P(2, 0)}, {}, clamped(2, {}));
    setCurve(good.m_nurbs, 2, {P(0, -1), P(1, 2), P(2, -1)}, {}, clamped(2, {}));
    CZlLine ln(_CZlEntAttr{}, P(-1, 0.2), P(3, 0.2));
    for (UINT patch : {0u, 1u}) {
        const Method m(patch);
        CKVt2Ds out;
        EXPECT_EQ(_kCalcCrossVts(&bad, &ln, out, 1), 0);
        EXPECT_EQ(_kCalcCrossVts(&bad, &good, out, 1), 0);
        _CZlCrsAr recs;
        EXPECT_EQ(bad.m_nurbs._ckCalCrossVtSelf(recs), 0);
    }
}

// ---------------------------------------------------------------- sorted records

TEST(CrsAr, SortedInsertMatchesASortOfTheSameRecords) {
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> small(0, 40);
    _CZlCrsAr a;
    std::vector<std::pair<double, double>> ref;
    for (int i = 0; i < 3000; ++i) {
        const double t1 = small(rng) / 8.0, t2 = small(rng) / 4.0;
        a.ckIncSort({0, 0, 0, 0, t1, t2});
        if (std::find(ref.begin(), ref.end(), std::make_pair(t1, t2)) == ref.end()) ref.push_back({t1, t2});
    }
    std::sort(ref.begin(), ref.end());
    ASSERT_EQ(a.GetSize(), int(ref.size()));
    for (int i = 0; i < a.GetSize(); ++i) {
        EXPECT_EQ(a[i].t1, ref[size_t(i)].first);
        EXPECT_EQ(a[i].t2, ref[size_t(i)].second);
    }
}

} // namespace
