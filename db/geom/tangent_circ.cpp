// Circles tangent to curves.

#include "db/geom/tangent_circ.h"

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/geom/construct_util.h"
#include "db/geom/tangent_line.h"
#include "db/geom/vec_algebra.h"
#include "db/geom/vec_calc.h"
#include "db/geom/vec_calc_ent.h"

#include <algorithm>
#include <cmath>

using namespace construct;

namespace {

// Finds circles that touch given curves, with the remaining freedom taken up by a fixed centre, a
// radius, points to pass through or further curves. A pick selects among the possible solutions:
// it is usually projected onto its curve first, then decides which foot of the centre (near or
// far) is followed and which candidate centre wins. Lines, circles and degenerate positions have
// closed forms; other cases alternate between the feet of the current centre and a new centre
// built from those feet until the centre stops moving. The foot choice is made once from the
// starting centre and kept for the run. Functions keep no state between calls and return 1 with a
// circle or 0 without one.
constexpr double kTolTangentCirc = 1e-8;
constexpr double kRTPTol = 1e-6;
constexpr double k2PTTol = 1e-4;
constexpr int kRTPSteps = 500;
constexpr int k2PTSteps = 20;
constexpr int k2TPSteps = 50;
constexpr int k3TSteps = 20;
// Unlike the other step limits, this one is a budget shared by both starts and their retries in
// r2tIterate, not a limit for each run.
constexpr int kR2TSteps = 60;
// A larger multiple in offsetStep means the two lines are nearly parallel and their crossing is
// far away, so the step falls back to 1.
constexpr double kMaxK = 10000.0;
// A reported circle meets its point and curves within this band.
constexpr double kCheckTol = 1e-6;

// A band of tol at the given size (shrunk below 1 mm), kept above the rounding of coordinates of mag.
double band(double tol, double size, double mag) {
    return geomband::lengthAt(tol, size, mag);
}

double magOf(std::initializer_list<tagDVT2D> pts) {
    double m = 0;
    for (const tagDVT2D& p : pts) m = std::max(m, geomband::magnitude(p));
    return m;
}

// The pick's projection on the curve (the pick itself when the curve gives none).
tagDVT2D project(CZlEnt* curve, const tagDVT2D* pick) {
    tagDVT2D q = *pick;
    if (!curve->ckGetNearPrjVt(pick, &q)) q = *pick;
    return q;
}

// Centre and radius of a circle or arc.
bool roundOfTangentCirc(CZlEnt* curve, tagDVT2D& c, double& r) {
    if (auto* ci = dynamic_cast<CZlCirc*>(curve)) {
        c = ci->vc;
        r = ci->r;
        return true;
    }
    if (auto* ar = dynamic_cast<CZlArc*>(curve)) {
        c = ar->vt[0];
        r = ar->r;
        return true;
    }
    return false;
}

CZlLine* lineOfTangentCirc(CZlEnt* curve) {
    // The kind is tested before the cast, so an entity of another kind gives null even if its
    // class would pass the cast.
    return kindOf(curve) == 1 ? dynamic_cast<CZlLine*>(curve) : nullptr;
}

// |(|x - q1| - R)| + |(|x - q2| - R)|: how well the circle about x meets both picks.
double score(const tagDVT2D& x, const tagDVT2D& q1, const tagDVT2D& q2, double R) {
    return std::fabs(dist(x, q1) - R) + std::fabs(dist(x, q2) - R);
}

// The offset step of the radius constructions: the crossing of the tangent of the curve's
// offset at u with the line through v normal to (x - p).
// wTol: the band below which the two normals count as parallel (0: only exactly parallel).
tagDVT2D offsetStep(const tagDVT2D& x, const tagDVT2D& t, const tagDVT2D& u, const tagDVT2D& p, const tagDVT2D& v,
                    double wTol) {
    const tagDVT2D xt = sub(x, t), xp = sub(x, p);
    const double w = cross(xt, xp);
    double k = 1.0;
    // The crossing is u + k rot90(x - t), and k follows from requiring it to lie on the line
    // through v. With x (3,4), t (3,0), p (0,4) and R 5, u is (3,5) and v is (5,4); w is -12, k is
    // 6 / -12 = -0.5, and the new centre is (5,5), 5 from the tangents at both feet.
    if (wTol > 0 ? std::fabs(w) >= wTol : w != 0.0) k = dot(sub(v, u), xp) / w;
    // Parallel normals and runaway crossings both end with k = 1, a sideways move as long as x -
    // t, so that the iteration leaves the position instead of dividing by nearly zero.
    if (std::fabs(k) > kMaxK) k = 1.0;
    return addMul(u, k, rot90(xt));
}

// t + R (x - t)/|x - t|; t when the distance is below tiny.
tagDVT2D towards(const tagDVT2D& t, const tagDVT2D& x, double R, double tiny) {
    const double d = dist(x, t);
    // With the centre on the foot there is no direction to scale, and R / d would blow up.
    if (d < tiny) return t;
    return addMul(t, R / d, sub(x, t));
}

// _kCalcCirc2PR worked in units of r about p1, so that its bands follow the circle's size.
int circ2PR(const tagDVT2D* p1, const tagDVT2D* p2, double r, tagDVT2D* centre) {
    // Written as a negated comparison so that a NaN radius is refused along with zero and negative
    // ones.
    if (!(r > 0)) return 0;
    // Example: p1 (100,0), p2 (160,0) and r 50 give q (1.2,0); a unit centre at (0.6,0.8) scales
    // back to (130,40). The order of the points decides the side, which is why callers ask a
    // second time with them exchanged to get the other centre.
    const tagDVT2D o{0, 0}, q = addMul({0, 0}, 1.0 / r, sub(*p2, *p1));
    tagDVT2D c;
    if (!_kCalcCirc2PR(&o, &q, 1.0, &c)) return 0;
    *centre = addMul(*p1, r, c);
    return 1;
}

} // namespace

int _kCalcTangentCircCT(const tagDVT2D* Z, const tagDVT2D* pick, CZlEnt* curve, tagDVT2D* outTouch, double* outR) {
    if (!_kIsTangentCurve(curve)) return 0;
    const tagDVT2D Q = project(curve, pick);
    tagDVT2D T;
    // The centre is fixed, so the radius is simply the distance to a foot of Z on the curve; the
    // projected pick decides between the near and the far foot. The outputs are written only on
    // success.
    if (_kFootChoose(curve, Z, &Q, &T) < 0) return 0;
    *outTouch = T;
    *outR = dist(*Z, T);
    return 1;
}

int _kCalcTangentOvalCrT(double given, const tagDVT2D* Z, const tagDVT2D* pick, CZlEnt* curve, tagDVT2D* outVec,
                         double* outSemi, double* outGiven, double* outAngle) {
    tagDVT2D T;
    double d = 0;
    if (!_kCalcTangentCircCT(Z, pick, curve, &T, &d)) return 0;
    // A centre lying on the curve leaves a zero vector, with neither a semi-axis nor an angle to
    // report.
    if (d <= band(kTolTangentCirc, d, magOf({*Z}))) return 0;
    const tagDVT2D v = sub(T, *Z), o{0, 0}, xAxis{1, 0};
    *outVec = v;
    *outSemi = d;
    *outGiven = given;
    *outAngle = _kVecCalcAngle3P(&o, &xAxis, &v);
    return 1;
}

int _kCalcTangentCircRTP(double R, const tagDVT2D* A, const tagDVT2D* P, const tagDVT2D* qa, CZlEnt* curve,
                         tagDVT2D* work, tagDVT2D* outC) {
    if (!_kIsTangentCurve(curve) || !(R > 0)) return 0;
    const int kind = kindOf(curve);
    const tagDVT2D Qa = *qa;
    const double mag = magOf({*A, *P, Qa});
    // Lengths are compared in a band that follows R but stays above the rounding of the largest
    // input coordinate, so the same code serves tiny circles and drawings far from the origin.
    const double tol8 = band(kTolTangentCirc, R, mag);
    if (CZlLine* ln = lineOfTangentCirc(curve)) {
        tagDVT2D fp;
        // With P on the line the contact point is P itself, and the only question left is on which
        // side of the line the centre lies.
        if (_kVecCalcPerLin(&ln->vt[0], &ln->vt[1], P, &fp) < tol8) {
            tagDVT2D fa;
            const double dA = _kVecCalcPerLin(&ln->vt[0], &ln->vt[1], A, &fa);
            // A gives the side: A - fa is normal to the line and has length dA. For the line y =
            // 0, P (5,0), A (8,4) and R 10, dA is 4 and the centre is (5,0) + 2.5 * (0,4) =
            // (5,10).
            if (dA >= tol8) {
                *outC = addMul(*P, R / dA, sub(*A, fa));
                if (work) *work = *P;
                return 1;
            }
            tagDVT2D x[2];
            if (kVecCalcCrossLnCr(P, R, ln->vt, x) != 2) return 0;
            // A is on the line too and names no side. The crossings lie R either way along the
            // line from P; taking the one with the larger x, or the smaller y on a vertical line,
            // makes the result independent of the order of the line's end points.
            int i = x[0].x > x[1].x ? 0 : 1;
            if (std::fabs(x[0].x - x[1].x) < tol8) i = x[0].y < x[1].y ? 0 : 1;
            *outC = add(*P, rot90(sub(x[i], *P)));
            if (work) *work = *P;
            return 1;
        }
    }
    // P is at the picked point of the curve, so the contact is known and the centre only has to be
    // placed on the normal there.
    if (equ(*P, Qa, tol8)) {
        tagDVT2D c;
        double r;
        // The new circle is put outside the round one: with r 10 and R 5 the centre lies 15 from
        // c, in the direction of P.
        if (isRound(kind) && roundOfTangentCirc(curve, c, r) && r > 0) {
            *outC = addMul(c, (r + R) / r, sub(*P, c));
            if (work) *work = *P;
            return 1;
        }
        Conic k;
        if (isElliptic(kind) && getConic(curve, k)) {
            tagDVT2D S[2];
            // S[1] supplies a second point of the tangent at P. The circle (P, R) cuts that
            // tangent R to either side of P, and turning both by a right angle gives the two
            // centres on the normal; the one farther from the conic's centre is kept, which puts
            // the circle on the outer side.
            if (!_kCalcTangentSecondPnt(curve, P, tol8, &S[1])) return 0;
            S[0] = *P;
            tagDVT2D x[2];
            if (kVecCalcCrossLnCr(P, R, S, x) != 2) return 0;
            const tagDVT2D c1 = add(*P, rot90(sub(x[0], *P))), c2 = add(*P, rot90(sub(x[1], *P)));
            *outC = dist(c1, k.c) > dist(c2, k.c) ? c1 : c2;
            if (work) *work = *P;
            return 1;
        }
    }
    // Iteration from the two circles of radius R through Qa and P.
    tagDVT2D starts[2];
    int nStarts = 2;
    // The exchanged order gives the centre on the other side of the chord. Where no circle of
    // radius R passes through both points, as when they are more than 2R apart, their midpoint is
    // the single start.
    if (!circ2PR(&Qa, P, R, &starts[0]) || !circ2PR(P, &Qa, R, &starts[1])) {
        starts[0] = mid(Qa, *P);
        nStarts = 1;
    } else if (equ(starts[0], starts[1], tol8)) {
        *outC = starts[0];
        return 1;
    }
    const double tol = band(kRTPTol, R, mag);
    // A NURBS takes its foot from its own projection, with A as the reference point, so the near
    // or far choice stays unused for it.
    CZlNurbs* nb = kindOf(curve) == 58 ? dynamic_cast<CZlNurbs*>(curve) : nullptr;
    tagDVT2D found[2], feet[2];
    int nFound = 0;
    for (int s = 0; s < nStarts; ++s) {
        tagDVT2D X = starts[s], T = Qa;
        int choice = 0;
        // Choosing once per start keeps later steps on the same foot; choosing afresh each time
        // could let the contact jump across the curve and stop the centre from settling.
        if (!nb && (choice = _kFootChoose(curve, &X, &Qa, &T)) < 0) return 0;
        bool settled = false;
        for (int i = 0; i < kRTPSteps && !settled; ++i) {
            tagDVT2D Tn;
            if (nb ? !nb->m_nurbs.coGetNearPrjVt(&X, A, &Tn) : !_kFootByChoice(curve, choice, &X, &T, &Tn)) break;
            T = Tn;
            // U and V are the points at distance R from the contact and from P toward the current
            // centre. At the solution both coincide with X, so the step no longer moves it.
            const tagDVT2D U = towards(T, X, R, tol8), V = towards(*P, X, R, tol8);
            // The parallel test compares a cross product, which scales as a length squared, so it
            // takes an area band rather than a length band.
            const tagDVT2D Xn = offsetStep(X, T, U, *P, V, geomband::area(kTolTangentCirc, R));
            settled = equ(Xn, X, tol);
            X = Xn;
        }
        // A start that ran out of steps or lost its foot is dropped, and the other one can still
        // supply the answer.
        if (settled) {
            feet[nFound] = T;
            found[nFound++] = X;
        }
    }
    if (nFound == 0) return 0;
    // Of two solutions the one whose circle passes closer to A wins; a tie goes to the second.
    const int best =
        nFound == 2 && !(std::fabs(dist(found[0], *A) - R) < std::fabs(dist(found[1], *A) - R)) ? 1 : 0;
    *outC = found[best];
    if (work) *work = feet[best];
    return 1;
}

int _kCalcTangentCirc2PT(const tagDVT2D* P1, const tagDVT2D* P2, const tagDVT2D* pick, CZlEnt* curve,
                         tagDVT2D* work, tagDVT2D* outC, double* outR) {
    if (!_kIsTangentCurve(curve)) return 0;
    const int kind = kindOf(curve);
    const double mag = magOf({*P1, *P2, *pick});
    const double size = dist(*P1, *P2);
    const double tol8 = band(kTolTangentCirc, size, mag), tol4 = band(k2PTTol, size, mag);
    if (kind != 58) {
        const tagDVT2D* pts[2] = {P1, P2};
        bool on[2] = {false, false};
        for (int i = 0; i < 2; ++i) {
            tagDVT2D f;
            // A point counts as lying on the curve when its own foot, taken with itself as the
            // hint, falls back on it.
            on[i] = _kFootChoose(curve, pts[i], pts[i], &f) >= 0 && equ(f, *pts[i], tol8);
        }
        const int ik = on[0] ? 0 : on[1] ? 1 : -1;
        // A circle that touches the curve and passes through a point of it is taken to touch
        // there. Its centre then lies on the curve's normal at Pk and on the perpendicular
        // bisector of P1 and P2, so no iteration is needed.
        if (ik >= 0) {
            const tagDVT2D Pk = *pts[ik], Po = *pts[1 - ik];
            const tagDVT2D M = mid(*P1, *P2);
            tagDVT2D normal;
            if (CZlLine* ln = lineOfTangentCirc(curve)) {
                // Both points on the line: a circle through them cuts the line twice and cannot
                // touch it.
                if (ik == 0 && on[1]) return 0;
                normal = rot90(sub(ln->vt[1], ln->vt[0]));
            } else {
                Conic k;
                if (!getConic(curve, k)) return 0;
                if (!(on[0] && on[1])) {
                    tagDVT2D f;
                    _kVecCalcPerLin(P1, P2, &k.c, &f);
                    // The chord P1P2 is at right angles to the direction from Pk to the conic's
                    // centre. On a circle that makes it the tangent at Pk, so the normal and the
                    // bisector are parallel and give no centre.
                    if (equ(f, Pk, tol4)) return 0;
                }
                tagDVT2D T2;
                if (_kFootChoose(curve, &Po, &Pk, &T2) < 0) return 0;
                // The other point's foot is Pk itself, so the chord runs along the normal and is a
                // diameter of the wanted circle.
                if (equ(T2, Pk, tol4)) {
                    *outC = M;
                    *outR = dist(M, Pk);
                    if (work) *work = Pk;
                    return 1;
                }
                tagDVT2D S;
                if (!_kCalcTangentLinePT(&Pk, &T2, curve, &S)) return 0;
                normal = rot90(sub(S, Pk));
            }
            // Example with the line y = 0, Pk (0,0) and the other point (4,2): the normal is x =
            // 0, the bisector passes through (2,1) in the direction (-2,4), and they cross at
            // (0,5), which is 5 from both points.
            const tagDVT2D n2 = add(Pk, normal), b1 = M, b2 = add(M, rot90(sub(*P1, *P2)));
            tagDVT2D c = M;
            if (!kVecCalcCrossLinLinPnt(&c, &Pk, &n2, &b1, &b2)) c = M;
            *outC = c;
            *outR = dist(c, Pk);
            if (work) *work = Pk;
            return 1;
        }
    }
    const tagDVT2D Q = project(curve, pick);
    double r = 0;
    tagDVT2D c;
    // Neither point is known to be on the curve, so the contact is sought by iteration: a circle
    // through both points and the current contact, then the foot of its centre as the next
    // contact. Points that give no circle end the search.
    if (!kCalcCirc3Pts(P1, P2, &Q, &r, &c)) return 0;
    tagDVT2D T;
    const int choice = _kFootChoose(curve, &c, &Q, &T);
    if (choice < 0) return 0;
    for (int i = 0; i < k2PTSteps; ++i) {
        tagDVT2D cn;
        if (!kCalcCirc3Pts(P1, P2, &T, &r, &cn)) return 0;
        // An unmoved centre means the contact is both on the circle and the foot of its centre,
        // which is the condition for touching. The outputs are written only here.
        const bool settled = equ(cn, c, tol4);
        c = cn;
        if (settled) {
            *outC = c;
            *outR = r;
            if (work) *work = T;
            return 1;
        }
        tagDVT2D Tn;
        if (!_kFootByChoice(curve, choice, &c, &T, &Tn)) return 0;
        T = Tn;
    }
    return 0;
}

namespace {

// The circle through P with the circles (c1, r1) and (c2, r2) touching on the line of their
// centres: 1 with the circle, 0 when it does not apply, -1 when it gives none.
int touchingCircles(const tagDVT2D& c1, double r1, const tagDVT2D& c2, double r2, const tagDVT2D& P, double tol,
                    tagDVT2D* outC, double* outR) {
    const tagDVT2D v = sub(c2, c1);
    const double d = len(v);
    if (d < tol) return -1;
    tagDVT2D f;
    // The closed forms below rely on P and both centres lying on one line, so that contacts and
    // centres all fall on it; otherwise the caller goes on with its other methods.
    if (_kVecCalcPerLin(&c1, &c2, &P, &f) > tol) return 0;
    const bool on1 = std::fabs(dist(P, c1) - r1) < tol, on2 = std::fabs(dist(P, c2) - r2) < tol;
    if (on1 && on2) return -1;
    // The circles touch from outside. With c1 (0,0), r1 3, c2 (5,0) and r2 2 and P on one of them,
    // the result is centre (2,0) and radius 5, which spans -3 to 7 and encloses both.
    if (std::fabs(d - r1 - r2) < tol) {
        if (on1 || on2) {
            *outC = addMul(c1, r2 / d, v);
            *outR = d;
        } else {
            // K is where the two circles touch. A circle with diameter PK has its centre on the
            // same line, so it touches both of them at K.
            const tagDVT2D K = addMul(c1, r1 / d, v);
            *outC = mid(P, K);
            *outR = dist(P, K) / 2;
        }
        return 1;
    }
    // One circle touches the other from inside. With c1 (0,0), r1 5, c2 (3,0) and r2 2, a P on
    // either circle gives centre (-2,0) and radius 3, which spans -5 to 1 and fills the room
    // beside the smaller circle.
    if (std::fabs(d - std::fabs(r1 - r2)) < tol && std::fabs(r1 - r2) >= tol) {
        if (on1 || on2) {
            *outC = addMul(sub(c1, v), (r1 - 2 * r2) / (r1 - r2), v);
            *outR = d;
        } else {
            // The signed difference r1 - r2 puts K on the correct side whichever circle is larger:
            // radii 5 and 2 with c2 at 3 give K at 5, radii 2 and 5 give K at -2.
            const tagDVT2D K = addMul(c1, r1 / (r1 - r2), v);
            *outC = mid(P, K);
            *outR = dist(P, K) / 2;
        }
        return 1;
    }
    return 0;
}

// Settles the circle through the fixed points and the feet of its centre on the curves: each
// step takes the circle through the points and feet, then the feet from its centre.
int circleThroughFeet(int nFixed, const tagDVT2D* fixed, int nCurves, CZlEnt** curves, const int* choice,
                      tagDVT2D* T, int steps, double tol, tagDVT2D c, tagDVT2D* outC, double* outR,
                      bool* exhausted) {
    *exhausted = false;
    // nFixed and nCurves must add up to 3, because three points are read below. The outputs change
    // at each step, so they count only when 1 is returned; exhausted is set only when the steps
    // run out, which lets a caller tell slow convergence from a failed construction.
    for (int i = 0; i < steps; ++i) {
        tagDVT2D p[3];
        int n = 0;
        for (int j = 0; j < nFixed; ++j) p[n++] = fixed[j];
        for (int j = 0; j < nCurves; ++j) p[n++] = T[j];
        tagDVT2D cn;
        double r = 0;
        if (!kCalcCirc3Pts(&p[0], &p[1], &p[2], &r, &cn)) return 0;
        const bool settled = equ(cn, c, tol);
        c = cn;
        *outC = c;
        *outR = r;
        if (settled) return 1;
        for (int j = 0; j < nCurves; ++j) {
            tagDVT2D t;
            if (!_kFootByChoice(curves[j], choice[j], &c, &T[j], &t)) return 0;
            T[j] = t;
        }
    }
    *exhausted = true;
    return 0;
}

} // namespace

namespace {

// The circle (c, R) touches the curve: a near or far foot of c on it lies at R from c.
bool touchesCurve(CZlEnt* curve, const tagDVT2D& c, double R, const tagDVT2D& hint, double tol) {
    // Both feet are tried because the circle may touch the near side of the curve or enclose it
    // and touch the far side.
    for (int choice = 0; choice < 2; ++choice) {
        tagDVT2D f;
        if (_kFootByChoice(curve, choice, &c, &hint, &f) && std::fabs(dist(c, f) - R) <= tol) return true;
    }
    return false;
}

// The circle through P tangent to both curves; the feet into T (the projections on entry).
int tangentCirc2TP(const tagDVT2D& Q1, const tagDVT2D& Q2, const tagDVT2D* P, CZlEnt* curve1, CZlEnt* curve2,
                   double tol, tagDVT2D* T, tagDVT2D* outC, double* outR) {
    double r = 0;
    tagDVT2D c;
    if (!kCalcCirc3Pts(P, &Q1, &Q2, &r, &c)) return 0;
    CZlEnt* curves[2] = {curve1, curve2};
    int choice[2];
    if ((choice[0] = _kFootChoose(curve1, &c, &Q1, &T[0])) < 0) return 0;
    if ((choice[1] = _kFootChoose(curve2, &c, &Q2, &T[1])) < 0) return 0;
    bool exhausted = false;
    const int got = circleThroughFeet(1, P, 2, curves, choice, T, k2TPSteps, tol, c, outC, outR, &exhausted);
    // The special cases below are tried only after the steps ran out; a failed construction ends
    // the search at once.
    if (got || !exhausted) return got;
    const int k1 = kindOf(curve1), k2 = kindOf(curve2);
    if (k1 == 58 || k2 == 58) return 0;
    tagDVT2D cc1, cc2;
    double r1 = 0, r2 = 0;
    if (isRound(k1) && isRound(k2) && roundOfTangentCirc(curve1, cc1, r1) &&
        roundOfTangentCirc(curve2, cc2, r2)) {
        const int t = touchingCircles(cc1, r1, cc2, r2, *P, tol, outC, outR);
        if (t != 0) return t > 0 ? 1 : 0;
        tagDVT2D N, N1;
        // N is the near foot of the first centre on the second circle, and N1 carries it back to
        // the first. If they agree, the circles meet at N with a common tangent, so a circle
        // touching one of them at N touches the other too, and the problem becomes one of two
        // points and a curve.
        if (!_kFootByChoice(curve2, 0, &cc1, &Q2, &N) || !_kFootByChoice(curve1, 0, &N, &N, &N1)) return 0;
        if (!equ(N, N1, tol)) return 0;
        return _kCalcTangentCirc2PT(&N, P, &T[1], curve2, nullptr, outC, outR);
    }
    const bool lc = isLine(k1) && isRound(k2), cl = isRound(k1) && isLine(k2);
    if (lc || cl) {
        CZlLine* ln = lineOfTangentCirc(lc ? curve1 : curve2);
        tagDVT2D cc;
        double rr = 0;
        if (!ln || !roundOfTangentCirc(lc ? curve2 : curve1, cc, rr)) return 0;
        tagDVT2D F;
        // Where the round curve touches the line, the contact is the foot of its centre on the
        // line, and a circle touching one there touches both. Whether they really touch is not
        // tested here; a circle that misses either curve is dropped by the caller's final check.
        _kVecCalcPerLin(&ln->vt[0], &ln->vt[1], &cc, &F);
        return _kCalcTangentCirc2PT(&F, P, &T[lc ? 0 : 1], curve1, nullptr, outC, outR);
    }
    return 0;
}

} // namespace

int _kCalcTangentCirc2TP(const tagDVT2D* pick1, const tagDVT2D* pick2, const tagDVT2D* P, CZlEnt* curve1,
                         CZlEnt* curve2, tagDVT2D* work, tagDVT2D* outC, double* outR) {
    if (!_kIsTangentCurve(curve1) || !_kIsTangentCurve(curve2)) return 0;
    const tagDVT2D Q1 = project(curve1, pick1), Q2 = project(curve2, pick2);
    const double mag = magOf({Q1, Q2, *P});
    const double size = std::max(dist(Q1, *P), dist(Q2, *P));
    tagDVT2D T[2] = {Q1, Q2}, c{};
    double R = 0;
    const int got = tangentCirc2TP(Q1, Q2, P, curve1, curve2, band(kTolTangentCirc, size, mag), T, &c, &R);
    // The feet are handed over even when no circle was found, so work alone says nothing about
    // success.
    if (work) work[0] = T[0], work[1] = T[1];
    if (!got) return 0;
    // Every circle is checked against the point and both curves before it is reported.
    const double check = band(kCheckTol, size, mag + R);
    // The finite test is needed on its own: a NaN radius would make the following > comparison
    // false and so pass it.
    if (!std::isfinite(R) || std::fabs(dist(c, *P) - R) > check || !touchesCurve(curve1, c, R, T[0], check) ||
        !touchesCurve(curve2, c, R, T[1], check))
        return 0;
    *outC = c;
    *outR = R;
    return 1;
}

int _kCalcTangentCirc3T(const tagDVT2D* pick1, const tagDVT2D* pick2, const tagDVT2D* pick3, CZlEnt* curve1,
                        CZlEnt* curve2, CZlEnt* curve3, tagDVT2D* work, tagDVT2D* outC, double* outR) {
    CZlEnt* curves[3] = {curve1, curve2, curve3};
    const tagDVT2D* picks[3] = {pick1, pick2, pick3};
    tagDVT2D Q[3], T[3];
    for (int i = 0; i < 3; ++i) {
        if (!_kIsTangentCurve(curves[i])) return 0;
        Q[i] = project(curves[i], picks[i]);
    }
    const double mag = magOf({Q[0], Q[1], Q[2]});
    const double size = std::max({dist(Q[0], Q[1]), dist(Q[1], Q[2]), dist(Q[0], Q[2])});
    double r = 0;
    tagDVT2D c;
    // The start is the circle through the three projected picks; picks that give none, such as
    // collinear ones, end the search.
    if (!kCalcCirc3Pts(&Q[0], &Q[1], &Q[2], &r, &c)) return 0;
    int choice[3];
    for (int i = 0; i < 3; ++i)
        if ((choice[i] = _kFootChoose(curves[i], &c, &Q[i], &T[i])) < 0) return 0;
    bool exhausted = false;
    // The caller's outC and outR are passed straight through and are overwritten at each step, so
    // they hold a result only when 1 is returned. Running out of steps is not followed by special
    // cases here.
    const int got = circleThroughFeet(0, nullptr, 3, curves, choice, T, k3TSteps,
                                      band(kTolTangentCirc, size, mag), c, outC, outR, &exhausted);
    if (work)
        for (int i = 0; i < 3; ++i) work[i] = T[i];
    return got;
}

namespace {

// Two lines: the centre on the bisector opened toward the picks.
int r2tLines(double R, CZlLine* l1, CZlLine* l2, const tagDVT2D& Q1, const tagDVT2D& Q2, tagDVT2D* outC) {
    const tagDVT2D d1 = sub(l1->vt[1], l1->vt[0]), d2 = sub(l2->vt[1], l2->vt[0]);
    const double n1 = len(d1), n2 = len(d2);
    if (n1 <= 0 || n2 <= 0) return 0;
    // Parallel lines have no crossing to measure the bisector from, whether they run the same way
    // or opposite ways.
    if (std::fabs(std::fabs(dot(d1, d2) / (n1 * n2)) - 1.0) < kTolTangentCirc) return 0;
    // The crossing worked near the pick keeps large coordinates from eating the digits.
    const tagDVT2D a1 = sub(l1->vt[0], Q1), a2 = sub(l1->vt[1], Q1), b1 = sub(l2->vt[0], Q1),
                   b2 = sub(l2->vt[1], Q1);
    tagDVT2D x;
    if (!kVecCalcCrossLinLinPnt(&x, &a1, &a2, &b1, &b2)) return 0;
    const tagDVT2D X = add(x, Q1);
    const tagDVT2D u = sub(Q1, X);
    const tagDVT2D q2x = sub(Q2, X);
    const double lq = len(q2x);
    if (lq < 1e-20) return 0;
    // The second direction is brought to the length of the first, so that the sum u + w bisects
    // the angle between the picks.
    const tagDVT2D w = addMul({0, 0}, len(u) / lq, q2x);
    const tagDVT2D b = add(u, w);
    const double lb = len(b), lu = len(u);
    if (lb < kTolTangentCirc || lb * lu < 1e-20) return 0;
    // s is the sine of half the angle, and the centre lies R / s from the crossing. For the two
    // axes with picks (4,0) and (0,2), w is (0,4), b is (4,4) and s is 0.7071; R 3 then gives a
    // distance of 4.243 and the centre (3,3).
    const double s = std::fabs(cross(u, b)) / (lb * lu);
    if (s <= 0) return 0;
    *outC = addMul(X, (R / s) / lb, b);
    return 1;
}

// A line and a circle: the centre at R from the line on the circle's pick side.
int r2tLineCirc(double R, CZlLine* ln, const tagDVT2D& Ql, const tagDVT2D& c, double r, const tagDVT2D& Qc,
                double tol, tagDVT2D* outC) {
    tagDVT2D H;
    const double dc = _kVecCalcPerLin(&ln->vt[0], &ln->vt[1], &c, &H);
    // The line touches the circle at H. The centre then lies R above the line on the circle's side
    // and 2 sqrt(R r) along it: with c (0,4), r 4 and R 1 that is (4,1), which is 5 = r + R from
    // c.
    if (std::fabs(dc - r) < tol && r > 0) {
        tagDVT2D M;
        const tagDVT2D Hb = H;
        _kVecCalcPerLin(&Hb, &c, &Qc, &M);
        // m is the part of the circle's pick along the line and tells to which side of H the
        // circle goes; a pick on the axis through H has none, so a fixed side is used.
        tagDVT2D m = sub(Qc, M);
        if (len(m) < tol) {
            const tagDVT2D t = rot90(sub(H, c));
            m = addMul({0, 0}, r / len(t), t);
        }
        *outC = add(addMul(c, (r - R) / r, sub(H, c)), addMul({0, 0}, 2 * std::sqrt(R * r) / len(m), m));
        return 1;
    }
    tagDVT2D fq;
    const double dq = _kVecCalcPerLin(&ln->vt[0], &ln->vt[1], &Qc, &fq);
    // The centre must lie on a parallel at distance R, on the side of the circle's pick. A pick on
    // the line names no side.
    if (dq < tol) return 0;
    const tagDVT2D shift = addMul({0, 0}, R / dq, sub(Qc, fq));
    const tagDVT2D moved[2] = {add(ln->vt[0], shift), add(ln->vt[1], shift)};
    const double dl = dist(Ql, c);
    if (std::fabs(dl - r) < tol) return 0;
    tagDVT2D cand[4];
    int n = 0;
    const double radii[2] = {r + R, std::fabs(r - R)};
    // A line pick outside the circle allows contact from either side, so both r + R and |r - R|
    // are tried; a pick inside leaves only |r - R|.
    for (int i = dl > r ? 0 : 1; i < 2; ++i) {
        tagDVT2D x[2];
        if (kVecCalcCrossLnCr(&c, radii[i], moved, x) == 2) {
            cand[n++] = x[0];
            cand[n++] = x[1];
        }
    }
    if (n == 0) return 0;
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (score(cand[i], Ql, Qc, R) < score(cand[best], Ql, Qc, R)) best = i;
    *outC = cand[best];
    return 1;
}

// Two circles: crossings of the circles offset by R with the signs the picks ask.
int r2tCircs(double R, CZlEnt* e1, CZlEnt* e2, const tagDVT2D& Q1, const tagDVT2D& Q2, tagDVT2D* outC) {
    tagDVT2D c1, c2;
    double r1 = 0, r2 = 0;
    if (!roundOfTangentCirc(e1, c1, r1) || !roundOfTangentCirc(e2, c2, r2)) return 0;
    tagDVT2D starts[2];
    int nStarts = 2;
    if (!circ2PR(&Q2, &Q1, R, &starts[0]) || !circ2PR(&Q1, &Q2, R, &starts[1])) {
        starts[0] = mid(Q1, Q2);
        nStarts = 1;
    }
    auto sign = [&](CZlEnt* e, const tagDVT2D& c, double r, const tagDVT2D& X, const tagDVT2D& Q) {
        // The sign chooses how the circle's radius is offset: +1 gives r + R for contact from
        // outside, -1 gives |r - R| for one circle inside the other. For r 10 and R 4 these are 14
        // and 6. A start inside the circle can only mean the second.
        if (dist(X, c) <= r) return -1.0;
        tagDVT2D nf, ff;
        double d = 0;
        const double dn = kVecCalcDistNear(e, &X, &Q, &nf, &d);
        const double df = kVecCalcDistFar(e, &X, &Q, &ff, &d);
        return dn < df ? 1.0 : -1.0;
    };
    bool have = false;
    tagDVT2D best{};
    for (int s = 0; s < nStarts; ++s) {
        const double s1 = sign(e1, c1, r1, starts[s], Q1), s2 = sign(e2, c2, r2, starts[s], Q2);
        tagDVT2D x[2];
        // Each offset circle holds the centres at the right distance from one curve, so their
        // crossings touch both. The two starts may ask for different signs, and the best score
        // over both is kept.
        const uint16_t n = kVecCalcCross2Cir(&c2, std::fabs(s2 * R + r2), &c1, std::fabs(s1 * R + r1), x);
        if (n == 0) continue;
        tagDVT2D pickX = x[0];
        if (n == 2 && score(x[1], Q1, Q2, R) < score(x[0], Q1, Q2, R)) pickX = x[1];
        if (!have || score(pickX, Q1, Q2, R) < score(best, Q1, Q2, R)) best = pickX;
        have = true;
    }
    if (!have) return 0;
    *outC = best;
    return 1;
}

// The unit vector of v, 0 when it is shorter than 1e-200.
tagDVT2D unitOr0(const tagDVT2D& v) {
    const double l = len(v);
    return l < 1e-200 ? tagDVT2D{0, 0} : tagDVT2D{v.x / l, v.y / l};
}

// The general iteration with one step counter for both starts and their retries.
int r2tIterate(double R, CZlEnt* e1, CZlEnt* e2, const tagDVT2D& q1, const tagDVT2D& q2, double tol,
               tagDVT2D* work, tagDVT2D* outC) {
    tagDVT2D starts[2];
    int nStarts = 2;
    if (!circ2PR(&q1, &q2, R, &starts[0]) || !circ2PR(&q2, &q1, R, &starts[1])) {
        starts[0] = mid(q1, q2);
        nStarts = 1;
    }
    CZlEnt* curves[2] = {e1, e2};
    tagDVT2D Q[2] = {q1, q2};
    bool swapped = false;
    int used = 0;
    tagDVT2D found[2], feet[2][2];
    int nFound = 0;
    // One attempt from X; true when it settled, with the centre and the feet on e1 and e2.
    auto attempt = [&](tagDVT2D X, tagDVT2D* out, tagDVT2D* touch) -> bool {
        tagDVT2D T[2];
        int ch[2];
        for (int i = 0; i < 2; ++i)
            if ((ch[i] = _kFootChoose(curves[i], &X, &Q[i], &T[i])) < 0) return false;
        // Once the shared budget is spent, a later attempt still gets exactly one step, so it
        // succeeds only if its start is already at the solution.
        const bool single = used >= kR2TSteps;
        do {
            for (int i = 0; i < 2; ++i) {
                tagDVT2D t;
                if (!_kFootByChoice(curves[i], ch[i], &X, &T[i], &t)) return false;
                T[i] = t;
            }
            const tagDVT2D U1 = addMul(T[0], R, unitOr0(sub(X, T[0])));
            const tagDVT2D U2 = addMul(T[1], R, unitOr0(sub(X, T[1])));
            // The zero band means that only exactly parallel normals take the fallback step;
            // nearly parallel ones are caught by the limit on k.
            const tagDVT2D Xn = offsetStep(X, T[0], U1, T[1], U2, 0.0);
            const bool settled = equ(Xn, X, tol);
            X = Xn;
            ++used;
            if (settled) {
                *out = X;
                // The feet are put back in the order of e1 and e2, whatever order the curves have
                // at the moment.
                touch[0] = T[swapped ? 1 : 0];
                touch[1] = T[swapped ? 0 : 1];
                return true;
            }
        } while (!single && used < kR2TSteps);
        return false;
    };
    for (int s = 0; s < nStarts; ++s) {
        if (attempt(starts[s], &found[nFound], feet[nFound])) {
            ++nFound;
            continue;
        }
        // Retry once with the curves exchanged; the exchange holds for the later start.
        std::swap(curves[0], curves[1]);
        std::swap(Q[0], Q[1]);
        swapped = !swapped;
        if (attempt(starts[s], &found[nFound], feet[nFound])) ++nFound;
    }
    if (nFound == 0) return 0;
    // The original picks q1 and q2 are used, not Q, which may be exchanged by now; a tie goes to
    // the second centre.
    const int best = nFound == 2 && !(score(found[0], q1, q2, R) < score(found[1], q1, q2, R)) ? 1 : 0;
    *outC = found[best];
    if (work) work[0] = feet[best][0], work[1] = feet[best][1];
    return 1;
}

} // namespace

int _kCalcTangentCircR2T(double R, const tagDVT2D* pick1, const tagDVT2D* pick2, CZlEnt* curve1, CZlEnt* curve2,
                         tagDVT2D* work, tagDVT2D* outC) {
    if (!_kIsTangentCurve(curve1) || !_kIsTangentCurve(curve2) || !(R > 0)) return 0;
    const int k1 = kindOf(curve1), k2 = kindOf(curve2);
    const tagDVT2D Q1 = project(curve1, pick1), Q2 = project(curve2, pick2);
    const double tol = band(kTolTangentCirc, R, magOf({Q1, Q2}));
    const bool simple1 = isLine(k1) || isRound(k1), simple2 = isLine(k2) || isRound(k2);
    // Pairs of lines and circles are solved directly, and work is left unwritten for them; only
    // the general iteration reports the contact points.
    if (simple1 && simple2) {
        if (isLine(k1) && isLine(k2))
            return r2tLines(R, lineOfTangentCirc(curve1), lineOfTangentCirc(curve2), Q1, Q2, outC);
        if (isRound(k1) && isRound(k2)) return r2tCircs(R, curve1, curve2, Q1, Q2, outC);
        CZlEnt* le = isLine(k1) ? curve1 : curve2;
        CZlEnt* ce = isLine(k1) ? curve2 : curve1;
        tagDVT2D c;
        double r = 0;
        if (!roundOfTangentCirc(ce, c, r)) return 0;
        return r2tLineCirc(R, lineOfTangentCirc(le), isLine(k1) ? Q1 : Q2, c, r, isLine(k1) ? Q2 : Q1, tol,
                           outC);
    }
    return r2tIterate(R, curve1, curve2, Q1, Q2, tol, work, outC);
}
