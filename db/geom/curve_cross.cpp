#include "db/geom/curve_cross.h"

#include "db/core/arc.h"
#include "db/core/entity.h"
#include "db/core/nurbs.h"
#include "db/core/sub_ent.h"
#include "db/core/sub_nurbs.h"
#include "db/geom/distance.h"
#include "db/geom/earc_to_arcs.h"
#include "db/geom/geom_band.h"
#include "db/geom/vec_algebra.h"
#include "db/geom/vec_calc.h"
#include "db/geom/vec_calc_ent.h"
#include "db/geom/vt2d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace {

constexpr double kPiCurveCross = std::numbers::pi;
constexpr double kTwoPiCurveCross = 2.0 * std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2.0;

// Entity type codes of the curve kinds.
constexpr int kLine = 1;
constexpr int kCirc = 3;
constexpr int kArc = 4;
constexpr int kOval = 5;
constexpr int kEarc = 6;
constexpr int kNurbs = 58;
constexpr int kPieceBase = 256;

// Buffer sizes: the list forms and the two-ellipse solver collect at most this many points.
constexpr int kMaxPnts = 100;

// Bands in millimetres below are stated for curves of 1 mm and more and shrink with smaller
// ones (geom_band.h).
// Line parameter range, the horizontal/vertical snap and the segment test of line with arc.
constexpr double kLineTLow = -1e-6;
constexpr double kLineTHigh = 1.000001;
constexpr double kAxisSnap = 1e-8;
constexpr double kOnSegLA = 1e-8;
// Segment test of line with elliptic arc.
constexpr double kOnSegLE = 1e-6;
// Coincident circles and shared ends of two arcs.
constexpr double kSameCircle = 1e-8;
// Least radius of a curve the solvers accept.
constexpr double kRadiusZero = 1e-6;
// Arc with elliptic arc: centre on an axis, equal radii, axis-case bands.
constexpr double kAEAxis = 1e-8;
constexpr double kAEGZero = 1e-10;
constexpr double kAERootBand = 1e-8;
// Arc with elliptic arc: a ratio |a - b| / a below this is a circle.
constexpr double kCircularRatio = 1e-10;
// Bairstow of arc with elliptic arc: steps and stop; factor solving bands.
constexpr int kAESteps = 101;
constexpr double kAEStop = 1e-7;
constexpr double kAECoefZero = 1e-8;
constexpr double kAEDiscSingle = 1e-6;
constexpr double kAEDiscTwo = 1e-8;
constexpr double kOnConic = 1e-8;
// Bairstow: Jacobians below this give no correction.
constexpr double kBairstowJ = 1e-6;
// Two ellipses: equal ellipses.
constexpr double kSameEllipse = 1e-8;
// Quartic method: coefficient drops, steps and stop, bands.
constexpr double kQLeadZero = 1e-12;
constexpr double kQQuotZero = 1e-10;
constexpr double kQSnap = 1e-10;
constexpr int kQSteps = 200;
constexpr double kQStop = 1e-8;
constexpr double kQBand = 1e-8;
// Quartic method: a second-ellipse residue below this keeps a point whose linear relation
// gives no y.
constexpr double kQOnSecond = 1e-6;
// Refinement: steps, convergence, vertex and circle tests.
constexpr int kRefineSteps = 50;
constexpr double kRefineDone = 1e-8;
constexpr double kRefineCircle = 1e-10;
constexpr double kRefineAtDist = 1e-6;
constexpr double kRefineVertex = 1e-8;
// Refinement: a shortcut answer this close (relative to the ellipses' size) to the iteration's
// is the same crossing.
constexpr double kRefineSameCrs = 1e-3;
// Nearest point on an ellipse: bisection steps (enough for any double).
constexpr int kFootSteps = 200;
// Supplementary scan of two curves: samples per ellipse, bisection and golden-section steps,
// and room for the points it adds.
constexpr int kScanSamples = 720;
constexpr int kScanSteps = 200;
constexpr int kScanRoom = 16;
// Golden-section ratio of the scan's search for the extreme between two samples.
constexpr double kGolden = 0.6180339887498949;
// Copies of a crossing lie closer than this part of the larger radius; at most this many
// points are merged.
constexpr double kMergeGate = 1e-3;
constexpr int kMergeRoom = kMaxPnts + kScanRoom;

tagDVT2D subCurveCross(const tagDVT2D& a, const tagDVT2D& b) {
    return {a.x - b.x, a.y - b.y};
}

double dotCurveCross(const tagDVT2D& a, const tagDVT2D& b) {
    return a.x * b.x + a.y * b.y;
}

bool finiteCurveCross(const tagDVT2D& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool equEx(const tagDVT2D& a, const tagDVT2D& b) {
    return kVecCalcCheckEquPntEx(&a, &b) != 0;
}

// An arc in counter-clockwise form.
tagZlARC ccwArc(const tagZlARC& a) {
    tagZlARC r = a;
    if (r.dir != 1) std::swap(r.vt[1], r.vt[2]);
    r.dir = 1;
    return r;
}

tagZlEARC ccwEarc(const tagZlEARC& e) {
    tagZlEARC r = e;
    if (r.dir != 1) std::swap(r.vt[1], r.vt[2]);
    r.dir = 1;
    return r;
}

// Span test about the centre of a counter-clockwise arc or elliptic arc.
bool inSpan(const tagDVT2D& p, const tagDVT2D& c, const tagDVT2D& s, const tagDVT2D& e) {
    return kVecCalcCheckArcRad(&p, &c, &s, &e) != 0;
}

bool validArc(const tagZlARC& a) {
    return finiteCurveCross(a.vt[0]) && finiteCurveCross(a.vt[1]) && finiteCurveCross(a.vt[2]) &&
           std::isfinite(a.r) && a.r >= kRadiusZero;
}

bool validEarc(const tagZlEARC& e) {
    return finiteCurveCross(e.vt[0]) && finiteCurveCross(e.vt[1]) && finiteCurveCross(e.vt[2]) &&
           std::isfinite(e.a) && std::isfinite(e.b) && std::isfinite(e.angle) && e.a >= kRadiusZero &&
           e.b >= kRadiusZero;
}

// An axis angle folded into [-pi/2, pi/2] (the same ellipse), in whole turns first so that
// huge angles do not loop.
double foldAxis(double a) {
    if (!std::isfinite(a)) return a;
    a = std::remainder(a, kTwoPiCurveCross); // [-pi, pi]
    if (a > kHalfPi) a -= kPiCurveCross;
    if (a < -kHalfPi) a += kPiCurveCross;
    return a;
}

// Line parameter of p: 0 at the start, 1 at the end, by projection; 0 for a zero length.
double lineT(const tagZlLINE& l, const tagDVT2D& p) {
    const tagDVT2D d = subCurveCross(l.vt[1], l.vt[0]);
    const double dd = dotCurveCross(d, d);
    if (dd <= 0.0) return 0.0;
    return dotCurveCross(subCurveCross(p, l.vt[0]), d) / dd;
}

// ---- Ellipses in their own frame ----

struct ConicCurveCross {
    tagDVT2D c;
    double a, b, angle, s, co;
};

ConicCurveCross conicOf(const tagZlEARC& e) {
    return {e.vt[0], e.a, e.b, e.angle, std::sin(e.angle), std::cos(e.angle)};
}

tagDVT2D toLocal(const ConicCurveCross& k, const tagDVT2D& p) {
    tagDVT2D q;
    kVecCalcEarcAxisRot(&p, &q, &k.c, k.s, k.co);
    return q;
}

tagDVT2D toDrawing(const ConicCurveCross& k, const tagDVT2D& p) {
    tagDVT2D q;
    kVecCalcEarcAxisOrg(&p, &q, &k.c, k.s, k.co);
    return q;
}

tagDVT2D pointAt(const ConicCurveCross& k, double t) {
    return toDrawing(k, {k.a * std::cos(t), k.b * std::sin(t)});
}

// The implicit value x^2/a^2 + y^2/b^2 - 1 of p.
double implicit(const ConicCurveCross& k, const tagDVT2D& p) {
    const tagDVT2D q = toLocal(k, p);
    return q.x * q.x / (k.a * k.a) + q.y * q.y / (k.b * k.b) - 1.0;
}

// First-order distance of p from the ellipse: |implicit value| / |its gradient|.
double conicDist(const ConicCurveCross& k, const tagDVT2D& p) {
    const tagDVT2D q = toLocal(k, p);
    const double a2 = k.a * k.a, b2 = k.b * k.b;
    const double grad = 2.0 * std::hypot(q.x / a2, q.y / b2);
    const double f = std::fabs(q.x * q.x / a2 + q.y * q.y / b2 - 1.0);
    return grad > 0.0 ? f / grad : std::numeric_limits<double>::infinity();
}

// Bands of a pair of curves: lengths follow the smallest radius, above the rounding of the
// coordinates in use.
struct PairBand {
    double size; // the smallest radius
    double big;  // the largest radius
    double mag;  // the largest coordinate or radius in magnitude
    double len(double tol) const { return geomband::lengthAt(tol, size, mag); }
    double sq(double tol) const { return std::max(geomband::area(tol, size), geomband::roundingSq(big, mag)); }
};

PairBand bandOf(const ConicCurveCross& k1, const ConicCurveCross& k2) {
    const double big = std::max({k1.a, k1.b, k2.a, k2.b});
    return {std::min({k1.a, k1.b, k2.a, k2.b}), big,
            std::max(geomband::magnitude(k1.c), geomband::magnitude(k2.c)) + big};
}

// A circle as an ellipse.
ConicCurveCross circleConic(const tagDVT2D& c, double r) {
    return {c, r, r, 0.0, 0.0, 1.0};
}

// The same ellipse with a >= b.
ConicCurveCross longAxisFirst(const ConicCurveCross& k) {
    if (k.a >= k.b) return k;
    return {k.c, k.b, k.a, k.angle + kHalfPi, k.co, -k.s};
}

// Two ellipses, each with a >= b, that are one point set within the band: centres and radii
// alike, and axes alike unless the ellipses are round.
bool sameEllipse(const ConicCurveCross& k1, const ConicCurveCross& k2, double sameTol) {
    const double tol = bandOf(k1, k2).len(sameTol);
    if (!(std::fabs(k1.c.x - k2.c.x) < tol && std::fabs(k1.c.y - k2.c.y) < tol)) return false;
    if (!(std::fabs(k1.a - k2.a) < tol && std::fabs(k1.b - k2.b) < tol)) return false;
    const double turn = k1.angle - k2.angle;
    return std::fabs(turn) < sameTol || (k1.a - k1.b) * std::fabs(std::sin(turn)) < tol;
}

// Drops the points that are not finite and the copies of each crossing of the two curves,
// keeping of each the copy nearest to both curves (the earliest of those equally near) in the
// place of its earliest copy. Two points are one crossing when their midpoint lies no farther
// from the curves than the farther of them: between two distinct crossings the curves part.
// Copies are judged against the nearest ones first, so a rough copy that lies between two
// close crossings joins neither wrongly. n is at most kMergeRoom. Returns the number kept.
int mergeCopies(const ConicCurveCross& k1, const ConicCurveCross& k2, tagDVT2D* pts, int n) {
    const PairBand band = bandOf(k1, k2);
    auto off = [&](const tagDVT2D& p) { return conicDist(k1, p) + conicDist(k2, p); };
    const double gate = kMergeGate * band.big;
    const double slack = 2.0 * geomband::rounding(band.mag); // of the distances
    int order[kMergeRoom], group[kMergeRoom], first[kMergeRoom];
    double d[kMergeRoom];
    int m = 0;
    for (int i = 0; i < n && m < kMergeRoom; ++i) {
        if (!finiteCurveCross(pts[i])) continue;
        pts[m] = pts[i];
        const double di = off(pts[i]);
        d[m] = di > slack ? di : 0.0; // within the rounding all are equally near
        order[m] = m;
        ++m;
    }
    std::stable_sort(order, order + m, [&](int a, int b) { return d[a] < d[b]; });
    int reps = 0; // group[r]: the point standing for the r-th crossing; first[r]: its earliest copy
    for (int k = 0; k < m; ++k) {
        const int i = order[k];
        int r = 0;
        for (; r < reps; ++r) {
            const tagDVT2D& q = pts[group[r]];
            if (kDistance2D(&pts[i], &q) > gate) continue;
            const tagDVT2D mid{0.5 * (pts[i].x + q.x), 0.5 * (pts[i].y + q.y)};
            if (off(mid) <= std::max(d[i], d[group[r]]) + slack) break;
        }
        if (r == reps) {
            group[reps] = i;
            first[reps++] = i;
        } else {
            first[r] = std::min(first[r], i);
        }
    }
    // The crossings in the order of their earliest copies.
    int byFirst[kMergeRoom];
    for (int r = 0; r < reps; ++r)
        byFirst[r] = r;
    std::sort(byFirst, byFirst + reps, [&](int a, int b) { return first[a] < first[b]; });
    tagDVT2D kept[kMergeRoom];
    for (int r = 0; r < reps; ++r)
        kept[r] = pts[group[byFirst[r]]];
    std::copy(kept, kept + reps, pts);
    return reps;
}

// The nearest point of an ellipse (semi-axes e0 >= e1) to (y0, y1) in the first quadrant,
// by bisection on the root of the normal condition; bounded, so it always ends.
double footQuadrant(double e0, double e1, double y0, double y1, double* x0, double* x1) {
    if (y1 > 0.0) {
        if (y0 > 0.0) {
            const double z0 = y0 / e0, z1 = y1 / e1;
            double g = z0 * z0 + z1 * z1 - 1.0;
            if (g != 0.0) {
                const double r0 = (e0 / e1) * (e0 / e1);
                const double n0 = r0 * z0;
                double s0 = z1 - 1.0;
                double s1 = g < 0.0 ? 0.0 : std::hypot(n0, z1) - 1.0;
                double s = 0.0;
                for (int i = 0; i < kFootSteps; ++i) {
                    s = 0.5 * (s0 + s1);
                    if (s == s0 || s == s1) break;
                    const double q0 = n0 / (s + r0), q1 = z1 / (s + 1.0);
                    g = q0 * q0 + q1 * q1 - 1.0;
                    if (g > 0.0)
                        s0 = s;
                    else if (g < 0.0)
                        s1 = s;
                    else
                        break;
                }
                *x0 = r0 * y0 / (s + r0);
                *x1 = y1 / (s + 1.0);
                return std::hypot(*x0 - y0, *x1 - y1);
            }
            *x0 = y0;
            *x1 = y1;
            return 0.0;
        }
        *x0 = 0.0;
        *x1 = e1;
        return std::fabs(y1 - e1);
    }
    const double numer = e0 * y0, denom = e0 * e0 - e1 * e1;
    if (numer < denom) {
        const double xd = numer / denom;
        *x0 = e0 * xd;
        *x1 = e1 * std::sqrt(std::max(0.0, 1.0 - xd * xd));
        return std::hypot(*x0 - y0, *x1);
    }
    *x0 = e0;
    *x1 = 0.0;
    return std::fabs(y0 - e0);
}

// The point of the ellipse nearest to p and its distance.
double ellipseFoot(const ConicCurveCross& k, const tagDVT2D& p, tagDVT2D* foot) {
    tagDVT2D q = toLocal(k, p);
    const bool swapped = k.a < k.b;
    if (swapped) q = {q.y, -q.x}; // the longer axis along x
    const double e0 = swapped ? k.b : k.a;
    const double e1 = swapped ? k.a : k.b;
    double x0 = 0.0, x1 = 0.0;
    const double d = footQuadrant(e0, e1, std::fabs(q.x), std::fabs(q.y), &x0, &x1);
    tagDVT2D f{std::copysign(x0, q.x), std::copysign(x1, q.y)};
    if (swapped) f = {-f.y, f.x};
    *foot = toDrawing(k, f);
    return d;
}

// The point of the ellipse farthest from p (a dense scan: only its direction is used).
tagDVT2D ellipseFarPoint(const ConicCurveCross& k, const tagDVT2D& p) {
    tagDVT2D best = pointAt(k, 0.0);
    double bd = -1.0;
    for (int i = 0; i < 72; ++i) {
        const tagDVT2D q = pointAt(k, kTwoPiCurveCross * i / 72.0);
        const double d = dotCurveCross(subCurveCross(q, p), subCurveCross(q, p));
        if (d > bd) {
            bd = d;
            best = q;
        }
    }
    return best;
}

// The tangent line of the ellipse at its point n: n and a second point.
void tangentLine(const ConicCurveCross& k, const tagDVT2D& n, tagDVT2D line[2]) {
    const tagDVT2D q = toLocal(k, n);
    tagDVT2D t;
    kVecCalcTouchOval(&q, &t, k.a, k.b);
    line[0] = n;
    line[1] = toDrawing(k, t);
}

// The tangent-line iteration of the refinement; 1 and the crossing in *p.
int refineIterate(const ConicCurveCross& k1, const ConicCurveCross& k2, tagDVT2D* p) {
    const double done = bandOf(k1, k2).len(kRefineDone);
    tagDVT2D P = *p, n1, n2;
    double d1 = ellipseFoot(k1, P, &n1);
    double d2 = ellipseFoot(k2, P, &n2);
    for (int it = 0; it < kRefineSteps; ++it) {
        tagDVT2D t1[2], t2[2], q;
        tangentLine(k1, n1, t1);
        tangentLine(k2, n2, t2);
        if (kVecCalcCrossLinLinPnt(&q, &t1[0], &t1[1], &t2[0], &t2[1]) && finiteCurveCross(q)) {
            P = q;
            d1 = ellipseFoot(k1, P, &n1);
            d2 = ellipseFoot(k2, P, &n2);
            if (d1 + d2 < done) {
                *p = P;
                return 1;
            }
            continue;
        }
        if (d1 + d2 < done) { // the curves touch here
            *p = P;
            return 1;
        }
        P = d1 >= done ? n1 : n2;
        d1 = ellipseFoot(k1, P, &n1);
        d2 = ellipseFoot(k2, P, &n2);
    }
    return 0;
}

// The shortcut answers of the refinement: a circular ellipse that touches the other, or an
// axis end of one ellipse that lies on the other. -1 when the iteration must start at once.
int refineShortcut(const ConicCurveCross& k1, const ConicCurveCross& k2, tagDVT2D* out) {
    const PairBand band = bandOf(k1, k2);
    const double onOther = band.len(kRefineVertex);
    const ConicCurveCross* ks[2] = {&k1, &k2};
    for (int i = 0; i < 2; ++i) {
        const ConicCurveCross& me = *ks[i];
        const ConicCurveCross& other = *ks[1 - i];
        if (std::fabs(me.a - me.b) < band.len(kRefineCircle)) {
            tagDVT2D f;
            const double d = ellipseFoot(other, me.c, &f);
            if (std::fabs(d - me.a) < band.len(kRefineAtDist)) {
                *out = f;
                return 1;
            }
            continue;
        }
        const tagDVT2D ends[4] = {{me.a, 0.0}, {0.0, me.b}, {-me.a, 0.0}, {0.0, -me.b}};
        for (const tagDVT2D& local : ends) {
            const tagDVT2D v = toDrawing(me, local);
            tagDVT2D f;
            ellipseFoot(other, v, &f);
            if (!(std::fabs(f.x - v.x) < onOther && std::fabs(f.y - v.y) < onOther)) continue;
            const tagDVT2D far = ellipseFarPoint(other, v);
            if (dotCurveCross(subCurveCross(far, v), subCurveCross(me.c, v)) > band.sq(kRefineVertex))
                return -1;
            *out = v;
            return 1;
        }
    }
    return 0;
}

// Crossings of an ellipse's full carrier with a curve given by its implicit value g (negative
// inside), found along the ellipse: where g changes sign between two samples, and pairs of
// crossings close together, where |g| is least at a sample without a change of sign and g
// passes to the other side between its neighbours. Appended to out up to cap; copies of
// points already there are left to mergeCopies.
template <class G>
int scanCrossings(const ConicCurveCross& k1, G g, tagDVT2D* out, int n, int cap) {
    constexpr int N = kScanSamples;
    const double step = kTwoPiCurveCross / N;
    auto val = [&](double t) { return g(pointAt(k1, t)); };
    double f[N];
    for (int i = 0; i < N; ++i)
        f[i] = val(step * i);
    // The crossing between lo and hi, where g changes sign (flo its value at lo).
    auto bisect = [&](double lo, double hi, double flo) {
        for (int s = 0; s < kScanSteps; ++s) {
            const double mid = 0.5 * (lo + hi);
            if (mid <= lo || mid >= hi) break;
            const double fm = val(mid);
            if ((fm < 0.0) == (flo < 0.0)) {
                lo = mid;
                flo = fm;
            } else {
                hi = mid;
            }
        }
        return pointAt(k1, 0.5 * (lo + hi));
    };
    for (int i = 0; i < N && n < cap; ++i) {
        const double fb = f[(i + 1) % N];
        if ((f[i] < 0.0) != (fb < 0.0)) out[n++] = bisect(step * i, step * (i + 1), f[i]);
    }
    for (int i = 0; i < N && n + 1 < cap; ++i) {
        const double fa = f[(i + N - 1) % N], fb = f[(i + 1) % N];
        const bool neg = f[i] < 0.0;
        if ((fa < 0.0) != neg || (fb < 0.0) != neg) continue;
        if (!(std::fabs(f[i]) <= std::fabs(fa) && std::fabs(f[i]) < std::fabs(fb))) continue;
        // Golden section for the extreme of g towards zero (the least of sg g).
        const double sg = neg ? -1.0 : 1.0;
        double lo = step * (i - 1), hi = step * (i + 1);
        double x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
        double f1 = sg * val(x1), f2 = sg * val(x2);
        for (int s = 0; s < kScanSteps && f1 >= 0.0 && f2 >= 0.0 && lo < x1 && x1 < x2 && x2 < hi; ++s) {
            if (f1 <= f2) {
                hi = x2;
                x2 = x1;
                f2 = f1;
                x1 = hi - kGolden * (hi - lo);
                f1 = sg * val(x1);
            } else {
                lo = x1;
                x1 = x2;
                f1 = f2;
                x2 = lo + kGolden * (hi - lo);
                f2 = sg * val(x2);
            }
        }
        const double tm = f1 <= f2 ? x1 : x2;
        const double fm = std::min(f1, f2);
        if (!(fm < 0.0)) continue; // no crossing here, or a touch
        out[n++] = bisect(step * (i - 1), tm, fa);
        out[n++] = bisect(tm, step * (i + 1), sg * fm);
    }
    return n;
}

// Solves x^2 + u x + w (u, w below zero taken as 0) into roots; returns their number.
int solveFactor(double u, double w, double zero, double single, double two, double roots[2]) {
    if (std::fabs(u) < zero) u = 0.0;
    if (std::fabs(w) < zero) w = 0.0;
    const double disc = u * u - 4.0 * w;
    if (std::fabs(disc) < single) {
        roots[0] = -u / 2.0;
        return 1;
    }
    if (disc > two) {
        const double r = std::sqrt(disc) / 2.0;
        roots[0] = -u / 2.0 + r;
        roots[1] = -u / 2.0 - r;
        return 2;
    }
    return 0;
}

} // namespace

// ---- Bairstow ----

int _kVecCalcBairstow(const double c[4], double* z1, double* z2, double* q1, double* q2, int steps, double tol) {
    double u = *z1, w = *z2;
    for (int it = 0; it < steps; ++it) {
        const double R0 = 1.0;
        const double R1 = c[0] - u;
        const double R2 = c[1] - u * R1 - w * R0;
        const double R3 = c[2] - u * R2 - w * R1;
        const double R4 = c[3] - u * R3 - w * R2;
        const double S0 = 1.0;
        const double S1 = R1 - u;
        const double S2 = R2 - u * S1 - w * S0;
        const double S3 = R3 - u * S2 - w * S1;
        const double J = S2 * S2 - S1 * (S3 - R3);
        double du = 0.0, dw = 0.0;
        if (std::fabs(J) >= kBairstowJ) {
            du = (R3 * S2 - S1 * R4) / J;
            dw = (R4 * S2 - R3 * (S3 - R3)) / J;
        }
        u += du;
        w += dw;
        *q1 = R1;
        *q2 = R2;
        if (!std::isfinite(u) || !std::isfinite(w)) return 0;
        if (std::fabs(du) + std::fabs(dw) < tol) {
            // The quotient of the improved factor.
            *q1 = c[0] - u;
            *q2 = c[1] - u * (*q1) - w;
            *z1 = u;
            *z2 = w;
            return 1;
        }
    }
    *z1 = u;
    *z2 = w;
    return 0;
}

// ---- Line with line, line with arc ----

int _kVecCalcCross2L(const tagZlLINE* l1, const tagZlLINE* l2, tagDVT2D* out, int range) {
    tagDVT2D p;
    if (!kVecCalcCross2Lin(l1->vt, l2->vt, &p) || !finiteCurveCross(p)) return 0;
    if (range) {
        const double t1 = lineT(*l1, p);
        const double t2 = lineT(*l2, p);
        if (t1 < kLineTLow || t1 > kLineTHigh || t2 < kLineTLow || t2 > kLineTHigh) return 0;
    }
    *out = p;
    return 1;
}

// The band of the segment test (start - P) . (end - P) <= tol: it follows the line's length.
double onSegBand(const tagZlLINE& l, double tol) {
    return geomband::area(tol, kDistance2D(&l.vt[0], &l.vt[1]));
}

int _kVecCalcCrossLA(const tagZlLINE* line, const tagZlARC* arc, uint16_t* n, tagDVT2D* out, int range) {
    *n = 0;
    if (!validArc(*arc) || !finiteCurveCross(line->vt[0]) || !finiteCurveCross(line->vt[1])) return 0;
    tagDVT2D pts[2];
    const uint16_t found = kVecCalcCrossLnCr(&arc->vt[0], arc->r, line->vt, pts);
    const tagDVT2D& s = line->vt[0];
    const tagDVT2D& e = line->vt[1];
    // A horizontal (vertical) line gives its y (x) exactly; the snap moves no point by more
    // than the band, so a short line a hair off the axis keeps its points.
    const double snap = geomband::lengthAt(kAxisSnap, arc->r, geomband::magnitude(arc->vt[0]) + arc->r);
    for (uint16_t i = 0; i < found; ++i) {
        if (std::fabs(e.y - s.y) < kAxisSnap && std::fabs(pts[i].y - s.y) < snap) pts[i].y = s.y;
        if (std::fabs(e.x - s.x) < kAxisSnap && std::fabs(pts[i].x - s.x) < snap) pts[i].x = s.x;
    }
    if (!range) {
        for (uint16_t i = 0; i < found; ++i)
            if (finiteCurveCross(pts[i])) out[(*n)++] = pts[i];
        return *n ? 1 : 0;
    }
    const tagZlARC a = ccwArc(*arc);
    const double segBand = onSegBand(*line, kOnSegLA);
    for (uint16_t i = 0; i < found; ++i) {
        const tagDVT2D& P = pts[i];
        if (!finiteCurveCross(P)) continue;
        const bool onSeg =
            equEx(P, s) || equEx(P, e) || dotCurveCross(subCurveCross(s, P), subCurveCross(e, P)) <= segBand;
        const bool onArc = equEx(P, a.vt[1]) || equEx(P, a.vt[2]) || inSpan(P, a.vt[0], a.vt[1], a.vt[2]);
        if (onSeg && onArc) out[(*n)++] = P;
    }
    return *n ? 1 : 0;
}

// ---- Line with elliptic arc ----

int _kVecCalcCrossLE(const tagZlLINE* line, const tagZlEARC* earc, uint16_t* n, tagDVT2D* out, int range) {
    *n = 0;
    if (!validEarc(*earc) || !finiteCurveCross(line->vt[0]) || !finiteCurveCross(line->vt[1])) return 0;
    tagDVT2D pts[2];
    const uint16_t found = kVecCalcCrossLnOv(line->vt, &earc->vt[0], earc->a, earc->b, earc->angle, pts);
    const tagZlEARC e = ccwEarc(*earc);
    const double segBand = onSegBand(*line, kOnSegLE);
    for (uint16_t i = 0; i < found; ++i) {
        const tagDVT2D& P = pts[i];
        if (!finiteCurveCross(P)) continue;
        if (range) {
            if (dotCurveCross(subCurveCross(line->vt[0], P), subCurveCross(line->vt[1], P)) > segBand)
                continue;
            if (!inSpan(P, e.vt[0], e.vt[1], e.vt[2])) continue;
        }
        out[(*n)++] = P;
    }
    return *n ? 1 : 0;
}

// ---- Arc with arc ----

int _kVecCalcCross2A(const tagZlARC* a1, const tagZlARC* a2, uint16_t* n, tagDVT2D* out, int range) {
    *n = 0;
    if (!validArc(*a1) || !validArc(*a2)) return 0;
    const tagZlARC A = ccwArc(*a1);
    const tagZlARC B = ccwArc(*a2);
    tagDVT2D pts[2];
    const uint16_t found = kVecCalcCross2Cir(&A.vt[0], A.r, &B.vt[0], B.r, pts);
    auto onBoth = [&](const tagDVT2D& p) {
        return inSpan(p, A.vt[0], A.vt[1], A.vt[2]) && inSpan(p, B.vt[0], B.vt[1], B.vt[2]);
    };
    if (found > 0) {
        for (uint16_t i = 0; i < found; ++i)
            if (finiteCurveCross(pts[i]) && (!range || onBoth(pts[i]))) out[(*n)++] = pts[i];
        return *n ? 1 : 0;
    }
    // One circle: the shared ends.
    const double same = geomband::lengthAt(kSameCircle, std::min(A.r, B.r),
                                           std::max(geomband::magnitude(A.vt[0]), geomband::magnitude(B.vt[0])));
    if (kDistance2D(&A.vt[0], &B.vt[0]) < same && std::fabs(A.r - B.r) < same) {
        if (equEx(A.vt[1], B.vt[2])) out[(*n)++] = A.vt[1];
        if (equEx(A.vt[2], B.vt[1])) out[(*n)++] = A.vt[2];
    }
    return *n ? 1 : 0;
}

// ---- Arc with elliptic arc ----

namespace {

// Points of a circle (local centre (cx, cy), radius r) and an ellipse (a, b) of the ellipse's
// own frame into pts (room for 4); returns their number.
int crossCircleEllipseLocal(double a, double b, double cx, double cy, double r, tagDVT2D* pts) {
    int m = 0;
    if (std::fabs(cx) < kAEAxis && std::fabs(cy) < kAEAxis) { // concentric
        if (std::fabs(r - a) < kAEAxis) {
            pts[m++] = {a, 0.0};
            pts[m++] = {-a, 0.0};
        } else if (std::fabs(r - b) < kAEAxis) {
            pts[m++] = {0.0, b};
            pts[m++] = {0.0, -b};
        } else if ((r > std::min(a, b)) && (r < std::max(a, b))) {
            const double u = std::sqrt((r * r - b * b) / (a * a - b * b));
            const double w = std::sqrt((a * a - r * r) / (a * a - b * b));
            pts[m++] = {a * u, b * w};
            pts[m++] = {a * u, -b * w};
            pts[m++] = {-a * u, b * w};
            pts[m++] = {-a * u, -b * w};
        }
        return m;
    }
    if (std::fabs(cx) < kAEAxis || std::fabs(cy) < kAEAxis) { // centre on an axis
        const bool forY = std::fabs(cx) < kAEAxis;
        const double A1 = forY ? a : b;
        const double A2 = forY ? b : a;
        const double C0 = forY ? cy : cx;
        const double g = 1.0 - A1 * A1 / (A2 * A2);
        const double f = A1 * A1 + C0 * C0 - r * r;
        double v[2];
        int nv = 0;
        if (std::fabs(g) < kAEGZero) {
            v[nv++] = f / (2.0 * C0);
        } else {
            const double h = C0 / g;
            const double D = h * h - f / g;
            if (std::fabs(D) <= kAERootBand) {
                v[nv++] = h;
            } else if (D > kAERootBand) {
                v[nv++] = h + std::sqrt(D);
                v[nv++] = h - std::sqrt(D);
            }
        }
        for (int i = 0; i < nv; ++i) {
            if (!(std::fabs(v[i]) < A2 + kAEAxis)) continue;
            // Only rounding below zero is clipped, so the points stay on both curves.
            const double e = A1 * std::sqrt(std::max(0.0, 1.0 - v[i] * v[i] / (A2 * A2)));
            if (forY) {
                pts[m++] = {e, v[i]};
                pts[m++] = {-e, v[i]};
            } else {
                pts[m++] = {v[i], e};
                pts[m++] = {v[i], -e};
            }
        }
        return m;
    }
    // General position: the quartic in x.
    const double q = 1.0 - b * b / (a * a);
    const double p = -2.0 * cx;
    const double s = -2.0 * cy;
    const double k = b * b + cx * cx + cy * cy - r * r;
    const double c[4] = {2.0 * p / q, p * p / (q * q) + 2.0 * k / q + s * s * b * b / (a * a * q * q),
                         2.0 * p * k / (q * q), k * k / (q * q) - s * s * b * b / (q * q)};
    double z1 = 1.0, z2 = 1.0, q1 = 0.0, q2 = 0.0;
    if (!_kVecCalcBairstow(c, &z1, &z2, &q1, &q2, kAESteps, kAEStop)) return 0;
    const double factors[2][2] = {{z1, z2}, {q1, q2}};
    for (const auto& fc : factors) {
        double roots[2];
        const int nr = solveFactor(fc[0], fc[1], kAECoefZero, kAEDiscSingle, kAEDiscTwo, roots);
        for (int i = 0; i < nr; ++i) {
            const double x = roots[i];
            if (!(std::fabs(s) > kAEAxis)) continue;
            const double y = -(q * x * x + p * x + k) / s;
            if (std::fabs(x * x / (a * a) + y * y / (b * b) - 1.0) < kOnConic && m < 4) pts[m++] = {x, y};
        }
    }
    return m;
}

} // namespace

int _kVecCalcCrossAE(const tagZlARC* arc, const tagZlEARC* earc, uint16_t* n, tagDVT2D* out, int range) {
    *n = 0;
    if (!validArc(*arc) || !validEarc(*earc)) return 0;
    tagZlEARC E = *earc;
    E.angle = foldAxis(E.angle);
    const ConicCurveCross k = conicOf(E);
    const ConicCurveCross kc = circleConic(arc->vt[0], arc->r);
    // A circle that is the ellipse has no crossings, as equal ellipses have none.
    if (sameEllipse(kc, longAxisFirst(k), kSameEllipse)) return 0;
    // Below 1 mm the problem is solved at 1 mm, so that its bands act as for ordinary sizes.
    const double m = std::max(k.a, k.b);
    const double sc = m < 1.0 ? 1.0 / m : 1.0;
    const tagDVT2D L = toLocal(k, arc->vt[0]);
    tagDVT2D pts[4 + kScanRoom];
    int np = 0;
    if (std::fabs(k.a - k.b) <= kCircularRatio * std::max(k.a, k.b)) {
        // A circular ellipse: the quartic would divide by zero; two circles instead.
        const tagDVT2D origin{0.0, 0.0};
        const tagDVT2D Ls{L.x * sc, L.y * sc};
        np = kVecCalcCross2Cir(&origin, k.a * sc, &Ls, arc->r * sc, pts);
    } else {
        np = crossCircleEllipseLocal(k.a * sc, k.b * sc, L.x * sc, L.y * sc, arc->r * sc, pts);
    }
    for (int i = 0; i < np; ++i)
        pts[i] = toDrawing(k, {pts[i].x / sc, pts[i].y / sc});
    // Crossings the quartic did not reveal (it may not converge, or miss a close pair).
    const tagDVT2D cc = arc->vt[0];
    const double rr = arc->r;
    np = scanCrossings(
        k, [&](const tagDVT2D& p) { return (p.x - cc.x) * (p.x - cc.x) + (p.y - cc.y) * (p.y - cc.y) - rr * rr; },
        pts, np, 4 + kScanRoom);
    np = mergeCopies(kc, k, pts, np);
    const tagZlEARC ce = ccwEarc(*earc);
    const tagZlARC ca = ccwArc(*arc);
    for (int i = 0; i < np && *n < 4; ++i) {
        if (range && !(inSpan(pts[i], ce.vt[0], ce.vt[1], ce.vt[2]) && inSpan(pts[i], ca.vt[0], ca.vt[1], ca.vt[2])))
            continue;
        out[(*n)++] = pts[i];
    }
    return *n ? 1 : 0;
}

// ---- Two elliptic arcs ----

namespace {

// A copy with a >= b (the same ellipse) and the axis angle folded into [-pi/2, pi/2].
tagZlEARC normalEarc(const tagZlEARC& e) {
    tagZlEARC r = e;
    if (r.a < r.b) {
        std::swap(r.a, r.b);
        r.angle += kHalfPi;
    }
    r.angle = foldAxis(r.angle);
    return r;
}

// The full ellipse's chain of arcs into arcs (room for 9); their number.
int fullChain(const tagZlEARC& e, CZlArc* arcs) {
    const tagDVT2D v0{e.vt[0].x + e.a * std::cos(e.angle), e.vt[0].y + e.a * std::sin(e.angle)};
    return kVecCalcEllipseToArc(&e.vt[0], &v0, &v0, e.angle, e.a, e.b, 1, arcs);
}

} // namespace

int _kVecCalcRefineCross2E(const tagZlEARC* e1, const tagZlEARC* e2, tagDVT2D* p) {
    if (!validEarc(*e1) || !validEarc(*e2) || !finiteCurveCross(*p)) return 0;
    const ConicCurveCross k1 = conicOf(*e1);
    const ConicCurveCross k2 = conicOf(*e2);
    const tagDVT2D start = *p;
    tagDVT2D shortcut{0.0, 0.0};
    const int sc = refineShortcut(k1, k2, &shortcut);
    tagDVT2D iter = start;
    const int ok = refineIterate(k1, k2, &iter);
    // A shortcut answer is one crossing of possibly several: it wins when the iteration found
    // the same crossing (touching curves leave the iteration a little off it) or none, or when
    // it is the crossing nearer to the estimate.
    const double same = kRefineSameCrs * std::max({k1.a, k1.b, k2.a, k2.b});
    if (sc == 1 && (!ok || kDistance2D(&shortcut, &iter) < same ||
                    kDistance2Dp2(&shortcut, &start) <= kDistance2Dp2(&iter, &start))) {
        *p = shortcut;
        return 1;
    }
    if (ok) *p = iter;
    return ok;
}

int _kVecCalcCross2EQuartic(const tagZlEARC* e1, const tagZlEARC* e2, int sameCentre, tagDVT2D* out) {
    if (!validEarc(*e1) || !validEarc(*e2)) return 0;
    double a1 = e1->a, b1 = e1->b, a2 = e2->a, b2 = e2->b;
    tagDVT2D off = subCurveCross(e2->vt[0], e1->vt[0]);
    // Scale the problem to sizes of 10 to 100 (bounded: the radii are finite and not tiny).
    double m = std::max(b1, b2);
    double scale = 1.0;
    for (int guard = 0; guard < 700 && m > 100.0; ++guard) {
        m *= 0.1;
        scale *= 0.1;
    }
    for (int guard = 0; guard < 700 && m < 10.0; ++guard) {
        m *= 10.0;
        scale *= 10.0;
    }
    a1 *= scale;
    b1 *= scale;
    a2 *= scale;
    b2 *= scale;
    off = {off.x * scale, off.y * scale};
    if (sameCentre) off.x += b2 / 100.0;

    const double s1 = std::sin(e1->angle), c1 = std::cos(e1->angle);
    const double x0 = off.x * c1 + off.y * s1;
    const double y0 = -off.x * s1 + off.y * c1;
    double theta = e2->angle - e1->angle;
    if (theta > kPiCurveCross) theta -= kTwoPiCurveCross;
    auto snap = [](double v) {
        for (double t : {0.0, 1.0, -1.0})
            if (std::fabs(v - t) < kQSnap) return t;
        return v;
    };
    const double c = snap(std::cos(theta));
    const double s = snap(std::sin(theta));
    const double U = c * x0 + s * y0;
    const double V = s * x0 - c * y0;
    const double ia = 1.0 / (a2 * a2), ib = 1.0 / (b2 * b2);
    const double Q1 = c * c * ia + s * s * ib;
    const double Q2 = 2.0 * s * c * (ia - ib);
    const double Q3 = s * s * ia + c * c * ib;
    const double Q4 = -2.0 * (c * U * ia + s * V * ib);
    const double Q5 = 2.0 * (c * V * ib - s * U * ia);
    const double Q6 = U * U * ia + V * V * ib - 1.0;
    const double k = b1 * b1 / (a1 * a1);
    const double G = Q1 - k * Q3;
    const double H = Q6 + b1 * b1 * Q3;
    double K[5] = {G * G + k * Q2 * Q2, 2.0 * (G * Q4 + k * Q2 * Q5),
                   Q4 * Q4 + 2.0 * G * H + k * Q5 * Q5 - b1 * b1 * Q2 * Q2, 2.0 * (Q4 * H - b1 * b1 * Q2 * Q5),
                   H * H - b1 * b1 * Q5 * Q5};
    int lead = 0;
    while (lead < 5 && std::fabs(K[lead]) <= kQLeadZero)
        ++lead;
    const int degree = 4 - lead;
    if (degree <= 0) return 0;

    tagDVT2D pts[8];
    int np = 0;
    auto onSecond = [&](double x, double y) {
        return std::fabs(Q1 * x * x + Q2 * x * y + Q3 * y * y + Q4 * x + Q5 * y + Q6) < kQOnSecond;
    };
    // A root x of the first ellipse's frame: y from the linear relation; where that has no
    // divisor, both ellipse points at x that lie on the second ellipse.
    auto takeRoot = [&](double x) {
        const double div = Q2 * x + Q5;
        if (std::fabs(div) > kQBand) {
            const double y = -(G * x * x + Q4 * x + H) / div;
            if (std::fabs(x * x / (a1 * a1) + y * y / (b1 * b1) - 1.0) < kQBand && np < 8) pts[np++] = {x, y};
            return;
        }
        if (std::fabs(x) > a1) return;
        const double y = (b1 / a1) * std::sqrt(std::max(0.0, a1 * a1 - x * x));
        for (double yy : {y, -y})
            if (onSecond(x, yy) && np < 8) pts[np++] = {x, yy};
    };
    auto solve = [&](double u, double w) {
        double roots[2];
        const int nr = solveFactor(u, w, kQBand, kQBand, kQBand, roots);
        for (int i = 0; i < nr; ++i)
            takeRoot(roots[i]);
    };

    if (std::fabs(Q2) < kQBand && std::fabs(Q5) < kQBand) {
        // The relation has no y: x from G x^2 + Q4 x + H = 0.
        double xs[2];
        int nx = 0;
        if (std::fabs(G) < kQBand) {
            if (std::fabs(Q4) > kQBand) xs[nx++] = -H / Q4;
        } else {
            const double disc = Q4 * Q4 - 4.0 * G * H;
            if (std::fabs(disc) < kQBand) {
                xs[nx++] = -Q4 / (2.0 * G);
            } else if (disc > kQBand) {
                xs[nx++] = (-Q4 + std::sqrt(disc)) / (2.0 * G);
                xs[nx++] = (-Q4 - std::sqrt(disc)) / (2.0 * G);
            }
        }
        for (int i = 0; i < nx; ++i) {
            if (std::fabs(xs[i]) > a1) continue;
            const double y = (b1 / a1) * std::sqrt(std::max(0.0, a1 * a1 - xs[i] * xs[i]));
            if (np < 7) {
                pts[np++] = {xs[i], y};
                pts[np++] = {xs[i], -y};
            }
        }
    } else {
        double C[4] = {0.0, 0.0, 0.0, 0.0};
        for (int i = 1; i <= degree; ++i) {
            C[i - 1] = K[lead + i] / K[lead];
            if (std::fabs(C[i - 1]) < kQQuotZero) C[i - 1] = 0.0;
        }
        if (degree == 2) {
            solve(C[0], C[1]);
        } else if (degree == 1) {
            takeRoot(-C[0]);
        } else {
            // Degree 3 is multiplied by x to a quartic; both factors are solved and every root
            // is tested on the curves (the padding root 0 only where it is a real crossing).
            double z1 = 1.0, z2 = 1.0, q1 = 0.0, q2 = 0.0;
            if (_kVecCalcBairstow(C, &z1, &z2, &q1, &q2, kQSteps, kQStop)) {
                solve(z1, z2);
                solve(q1, q2);
            }
        }
    }

    const ConicCurveCross k1 = conicOf(*e1);
    int nOut = 0;
    for (int i = 0; i < np; ++i) {
        tagDVT2D p{pts[i].x / scale, pts[i].y / scale};
        p = toDrawing(k1, p);
        if (!finiteCurveCross(p)) continue;
        if (sameCentre && !_kVecCalcRefineCross2E(e1, e2, &p)) continue;
        out[nOut++] = p;
    }
    return nOut;
}

int _kVecCalcCross2E(const tagZlEARC* e1, const tagZlEARC* e2, uint16_t* n, tagDVT2D* out, int range) {
    *n = 0;
    // Degenerate ellipses (a radius below 1e-6, or not finite) have no crossings.
    if (!validEarc(*e1) || !validEarc(*e2)) return 0;
    const tagZlEARC E1 = normalEarc(*e1);
    const tagZlEARC E2 = normalEarc(*e2);
    const ConicCurveCross k1 = conicOf(E1);
    const ConicCurveCross k2 = conicOf(E2);
    if (sameEllipse(k1, k2, kSameEllipse)) return 0;

    tagDVT2D pts[kMaxPnts + kScanRoom];
    int np = 0;
    CZlArc arcs1[9], arcs2[9];
    const int n1 = fullChain(E1, arcs1);
    const int n2 = fullChain(E2, arcs2);
    if (n1 > 0 && n2 > 0) {
        for (int i = 0; i < n1 && np < kMaxPnts; ++i) {
            for (int j = 0; j < n2 && np < kMaxPnts; ++j) {
                uint16_t m = 0;
                tagDVT2D q[2];
                _kVecCalcCross2A(&arcs1[i], &arcs2[j], &m, q, 1);
                for (int t = 0; t < m && np < kMaxPnts; ++t)
                    pts[np++] = q[t];
            }
        }
        int kept = 0;
        for (int i = 0; i < np; ++i) {
            tagDVT2D p = pts[i];
            if (_kVecCalcRefineCross2E(&E1, &E2, &p)) pts[kept++] = p;
        }
        np = kept;
    } else {
        np = _kVecCalcCross2EQuartic(&E1, &E2, equEx(E1.vt[0], E2.vt[0]) ? 1 : 0, pts);
    }
    // Crossings neither method revealed (arc chains that miss a shallow crossing or a close
    // pair); then each crossing once.
    np = scanCrossings(k1, [&](const tagDVT2D& p) { return implicit(k2, p); }, pts, np, kMaxPnts + kScanRoom);
    np = std::min(mergeCopies(k1, k2, pts, np), kMaxPnts);

    const tagZlEARC c1 = ccwEarc(*e1);
    const tagZlEARC c2 = ccwEarc(*e2);
    for (int i = 0; i < np; ++i) {
        if (range && !(inSpan(pts[i], c1.vt[0], c1.vt[1], c1.vt[2]) && inSpan(pts[i], c2.vt[0], c2.vt[1], c2.vt[2])))
            continue;
        out[(*n)++] = pts[i];
    }
    return *n ? 1 : 0;
}

// ---- Entities and pieces ----

namespace {

// A working copy of a curve entity's geometry in solver form.
struct Curve {
    int kind = 0; // 1 line, 4 arc, 6 elliptic arc; 0 unsupported
    tagZlLINE line{};
    tagZlARC arc{};
    tagZlEARC earc{};
};

Curve curveOf(CZlEnt* ent) {
    Curve c;
    if (!ent) return c;
    switch (ent->ckType()) {
    case kLine:
        if (auto* r = dynamic_cast<const tagZlLINE*>(ent)) {
            c.line = *r;
            c.kind = kLine;
        }
        break;
    case kCirc:
        if (auto* r = dynamic_cast<const tagZlCIRC*>(ent)) {
            convCircToArc(r, &c.arc);
            c.kind = kArc;
        }
        break;
    case kArc:
        if (auto* r = dynamic_cast<const tagZlARC*>(ent)) {
            c.arc = *r;
            c.kind = kArc;
        }
        break;
    case kOval:
        if (auto* r = dynamic_cast<const tagZlOVAL*>(ent)) {
            convOvalToEarc(r, &c.earc);
            c.kind = kEarc;
        }
        break;
    case kEarc:
        if (auto* r = dynamic_cast<const tagZlEARC*>(ent)) {
            c.earc = *r;
            c.kind = kEarc;
        }
        break;
    default:
        break;
    }
    return c;
}

} // namespace

int _kVecCalcCrossEnt(CZlEnt* e1, CZlEnt* e2, uint16_t* n, tagDVT2D* out, int range) {
    *n = 0;
    const Curve a = curveOf(e1);
    const Curve b = curveOf(e2);
    if (!a.kind || !b.kind) return 0;
    const Curve& lo = a.kind <= b.kind ? a : b; // line before arc before elliptic arc
    const Curve& hi = a.kind <= b.kind ? b : a;
    switch (lo.kind * 10 + hi.kind) {
    case 11:
        if (!_kVecCalcCross2L(&lo.line, &hi.line, out, range)) return 0;
        *n = 1;
        return 1;
    case 14:
        return _kVecCalcCrossLA(&lo.line, &hi.arc, n, out, range);
    case 16:
        return _kVecCalcCrossLE(&lo.line, &hi.earc, n, out, range);
    case 44:
        return _kVecCalcCross2A(&a.arc, &b.arc, n, out, range);
    case 46:
        return _kVecCalcCrossAE(&lo.arc, &hi.earc, n, out, range);
    case 66:
        return _kVecCalcCross2E(&a.earc, &b.earc, n, out, range);
    default:
        return 0;
    }
}

int _kCalcCrossVts(CZlEnt* e1, CZlEnt* e2, tagDVT2D* out, int range) {
    uint16_t n = 0;
    if (!_kVecCalcCrossEnt(e1, e2, &n, out, range)) return 0;
    return n;
}

namespace {

// A temporary entity of a piece, destroyed through ckDel.
using TempEnt = std::unique_ptr<CZlEnt, CKObjZilDel>;

TempEnt pieceEnt(CZlSubEnt* s) {
    return TempEnt(s ? s->ckCreateCZlEnt() : nullptr);
}

bool isNurbs(CKObjZil* o) {
    const int t = o->ckType();
    return t == kNurbs || t == kPieceBase + kNurbs;
}

// The curve of a NURBS entity or piece; null for anything else.
_CZlNurbs* nurbsCurve(CKObjZil* o) {
    if (auto* e = dynamic_cast<CZlNurbs*>(o)) return &e->m_nurbs;
    if (auto* s = dynamic_cast<CZlSubNurbs*>(o)) return &s->m_nurbs;
    return nullptr;
}

// Crossings of a NURBS curve (either object) with the other object, a piece that is no
// NURBS piece crossed as a temporary entity; the list's count.
int nurbsCross(CKObjZil* a, CKObjZil* b, CKVt2Ds& out, int range) {
    _CZlNurbs* n = nurbsCurve(a);
    if (!n) {
        std::swap(a, b);
        n = nurbsCurve(a);
    }
    if (!n) return 0;
    TempEnt temp;
    if (b->isSubEnt() && !nurbsCurve(b)) {
        temp = pieceEnt(dynamic_cast<CZlSubEnt*>(b));
        if (!temp) return 0;
        b = temp.get();
    }
    n->ckCalNurbCrossVt(b, out, range);
    return out.GetSize();
}

// The points form into the list; its count.
int fillList(CKVt2Ds& out, int n, const tagDVT2D* pts) {
    if (n > 0) out.ckSetData(n, pts);
    return out.GetSize();
}

} // namespace

int _kCalcEntSubCrossVt(CZlEnt* e, CZlSubEnt* s, tagDVT2D* out, int range) {
    TempEnt t = pieceEnt(s);
    if (!e || !t) return 0;
    return _kCalcCrossVts(e, t.get(), out, range);
}

int _kCalcSubsCrossVt(CZlSubEnt* s1, CZlSubEnt* s2, tagDVT2D* out, int range) {
    TempEnt t1 = pieceEnt(s1);
    TempEnt t2 = pieceEnt(s2);
    if (!t1 || !t2) return 0;
    return _kCalcCrossVts(t1.get(), t2.get(), out, range);
}

int _kCalcCrossVts(CZlEnt* e1, CZlEnt* e2, CKVt2Ds& out, int range) {
    out.RemoveAll();
    if (!e1 || !e2) return 0;
    if (isNurbs(e1) || isNurbs(e2)) return nurbsCross(e1, e2, out, range);
    tagDVT2D pts[kMaxPnts];
    return fillList(out, _kCalcCrossVts(e1, e2, pts, range), pts);
}

int _kCalcCrossVts(CZlEnt* e, CZlSubEnt* s, CKVt2Ds& out, int range) {
    out.RemoveAll();
    if (!e || !s) return 0;
    if (isNurbs(e) || isNurbs(s)) return nurbsCross(e, s, out, range);
    tagDVT2D pts[kMaxPnts];
    return fillList(out, _kCalcEntSubCrossVt(e, s, pts, range), pts);
}

int _kCalcCrossVts(CZlSubEnt* s1, CZlSubEnt* s2, CKVt2Ds& out, int range) {
    out.RemoveAll();
    if (!s1 || !s2) return 0;
    if (isNurbs(s1) || isNurbs(s2)) return nurbsCross(s1, s2, out, range);
    tagDVT2D pts[kMaxPnts];
    return fillList(out, _kCalcSubsCrossVt(s1, s2, pts, range), pts);
}

int kCalcCrossVts(CKObjZil* o1, CKObjZil* o2, CKVt2Ds& out, int range) {
    if (!o1 || !o2) {
        out.RemoveAll();
        return 0;
    }
    const bool sub1 = o1->isSubEnt() != 0;
    const bool sub2 = o2->isSubEnt() != 0;
    if (sub1 && sub2) return _kCalcCrossVts(dynamic_cast<CZlSubEnt*>(o1), dynamic_cast<CZlSubEnt*>(o2), out, range);
    if (sub1) return _kCalcCrossVts(dynamic_cast<CZlEnt*>(o2), dynamic_cast<CZlSubEnt*>(o1), out, range);
    if (sub2) return _kCalcCrossVts(dynamic_cast<CZlEnt*>(o1), dynamic_cast<CZlSubEnt*>(o2), out, range);
    return _kCalcCrossVts(dynamic_cast<CZlEnt*>(o1), dynamic_cast<CZlEnt*>(o2), out, range);
}
