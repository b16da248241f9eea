// Lines tangent to curves and the shared foot choice.

#include "db/geom/tangent_line.h"

#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/geom/construct_util.h"
#include "db/geom/geom_band.h"
#include "db/geom/nurbs_solve.h"
#include "db/geom/projection.h"
#include "db/geom/vec_algebra.h"
#include "db/geom/vec_angle.h"
#include "db/geom/vec_calc.h"
#include "db/geom/vec_calc_ent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPiTangentLine = std::numbers::pi;
constexpr double kTolTangentLine = 1e-8;   // settling, coincidence and on-curve band at ordinary sizes
constexpr double kFar = 1000.0; // reach of the normal probe
constexpr int kMaxSteps = 20;

using namespace construct;

// The settling band of a curve near the given points: 1e-8, shrunk below 1 mm, above rounding.
double bandOfTangentLine(CZlEnt* curve, double mag) {
    Conic k;
    if (getConic(curve, k)) return geomband::lengthAt(kTolTangentLine, k.size(), std::max(mag, k.mag()));
    return geomband::lengthAt(kTolTangentLine, 1.0, mag);
}

CZlNurbs* asNurbs(CZlEnt* curve) {
    return curve && curve->ckType() == 58 ? dynamic_cast<CZlNurbs*>(curve) : nullptr;
}

// The NURBS step of the tangent iterations: the touching point near r of the line through r
// toward p; 0 when r and p coincide or the curve gives none.
int nurbsStep(CZlNurbs* n, const tagDVT2D& r, const tagDVT2D& p, const tagDVT2D& q, tagDVT2D* out,
              tagDVT2D* probe) {
    tagDVT2D d;
    if (!_kGet2dDirOf2P(&p, &r, &d)) return 0;
    const tagDVT2D nv = rot90(d);
    const tagDVT2D f = addMul(r, kFar, nv);
    if (probe) *probe = f;
    return n->m_nurbs.coGetTgnVtEx(&f, &q, &nv, out);
}

bool finiteTangentLine(const tagDVT2D& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The touching point on a NURBS curve of a line from P nearest q. P on the curve at that
// point gives a second point on the curve's tangent there, 10 away.
int nurbsTouchFrom(CZlNurbs* n, const tagDVT2D& P, const tagDVT2D& q, tagDVT2D* out) {
    const _CZlNurbs& c = n->m_nurbs;
    if (!finiteTangentLine(P) || !finiteTangentLine(q)) return 0;
    std::vector<nurbssolve::Touch> touches = nurbssolve::touchesFrom(c, P);
    CKDReg2D box;
    box.kPreReg();
    if (c.ctrlCount() > 0) box.kExpand(c.ctrlCount(), c.m_ctrl.data());
    const double size = std::max(box.dx(), box.dy());
    const double tol = geomband::lengthAt(
        kTolTangentLine, size,
        std::max({geomband::magnitude(P), geomband::magnitude(box.vmin), geomband::magnitude(box.vmax)}));
    tagDVT2D foot;
    const bool onCurve = n->ckGetNearPrjVt(&P, &foot) && finiteTangentLine(foot) && dist(foot, P) <= tol;
    if (onCurve) touches.push_back({0.0, -1, foot});
    if (touches.empty()) return 0;
    const nurbssolve::Touch* best = &touches.front();
    for (const nurbssolve::Touch& t : touches)
        if (dist(t.pt, q) < dist(best->pt, q)) best = &t;
    if (!finiteTangentLine(best->pt)) return 0;
    if (!equ(best->pt, P, tol)) {
        *out = best->pt;
        return 1;
    }
    tagDVT2D d;
    if (!n->m_nurbs.ckGetTangentDir(&best->pt, &d) || !finiteTangentLine(d) || !(len(d) > 0.0)) return 0;
    *out = addMul(best->pt, 10.0 / len(d), d);
    return 1;
}

// The touching points of the two tangents from P to a conic (in its frame: (a cos t, b sin t)
// with (X/a) cos t + (Y/b) sin t = 1), in drawing coordinates; false when P lies inside.
bool conicTouchPoints(const Conic& k, const tagDVT2D& P, tagDVT2D* out) {
    const double s = std::sin(k.phi), co = std::cos(k.phi);
    tagDVT2D l;
    kVecCalcEarcAxisRot(&P, &l, &k.c, s, co);
    const double u = l.x / k.a, v = l.y / k.b;
    const double rho = std::hypot(u, v);
    if (!(rho >= 1.0) || !std::isfinite(rho)) return false;
    const double alpha = std::atan2(v, u), beta = std::acos(1.0 / rho);
    for (int i = 0; i < 2; ++i) {
        const double t = alpha + (i == 0 ? beta : -beta);
        const tagDVT2D q{k.a * std::cos(t), k.b * std::sin(t)};
        kVecCalcEarcAxisOrg(&q, &out[i], &k.c, s, co);
    }
    return true;
}

// The near and far feet of x on a circle or arc, worked from the centre so that a far x keeps
// its digits; false for other kinds and for x at the centre.
bool roundFeet(CZlEnt* curve, const tagDVT2D* x, tagDVT2D* nearFoot, tagDVT2D* farFoot) {
    const int k = kindOf(curve);
    if (k != 3 && k != 4) return false;
    Conic c;
    if (!getConic(curve, c)) return false;
    const tagDVT2D v = sub(*x, c.c);
    const double l = len(v);
    if (!(l > 0) || l < 1e-200) return false;
    const tagDVT2D u{v.x / l, v.y / l};
    const tagDVT2D n = addMul(c.c, c.a, u), f = addMul(c.c, -c.a, u);
    if (nearFoot) *nearFoot = n;
    if (farFoot) *farFoot = f;
    return true;
}

} // namespace

int _kIsTangentCurve(CZlEnt* curve) {
    if (!curve) return 0;
    switch (curve->ckType()) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
        return 1;
    case 58:
        return asNurbs(curve) ? 1 : 0;
    default:
        return 0;
    }
}

int _kFootByChoice(CZlEnt* curve, int choice, const tagDVT2D* x, const tagDVT2D* h, tagDVT2D* foot) {
    if (!_kIsTangentCurve(curve)) return 0;
    double d = 0;
    if (asNurbs(curve)) return asNurbs(curve)->m_nurbs.coGetNearPrjVt(x, h, foot) ? 1 : 0;
    tagDVT2D nf, ff;
    if (roundFeet(curve, x, &nf, &ff)) {
        *foot = choice == 1 ? ff : nf;
        return 1;
    }
    if (choice == 1)
        kVecCalcDistFar(curve, x, h, foot, &d);
    else
        kVecCalcDistNear(curve, x, h, foot, &d);
    return 1;
}

int _kFootChoose(CZlEnt* curve, const tagDVT2D* x, const tagDVT2D* h, tagDVT2D* foot) {
    if (!_kIsTangentCurve(curve)) return -1;
    if (asNurbs(curve)) return _kFootByChoice(curve, 0, x, h, foot) ? 0 : -1;
    tagDVT2D nf{}, ff{};
    double d = 0, dn = 0, df = 0;
    if (roundFeet(curve, x, &nf, &ff)) {
        dn = dist(nf, *h);
        df = dist(ff, *h);
    } else {
        dn = kVecCalcDistNear(curve, x, h, &nf, &d);
        df = kVecCalcDistFar(curve, x, h, &ff, &d);
    }
    if (df > dn) {
        *foot = nf;
        return 0;
    }
    *foot = ff;
    return 1;
}

int _kCalcTangentSecondPnt(CZlEnt* curve, const tagDVT2D* p, double axisTol, tagDVT2D* out) {
    Conic k;
    if (!getConic(curve, k)) return 0;
    const double s = std::sin(k.phi), co = std::cos(k.phi);
    tagDVT2D l;
    kVecCalcEarcAxisRot(p, &l, &k.c, s, co);
    tagDVT2D t;
    if (std::fabs(l.x) < axisTol)
        t = {k.a, l.y > 0.0 ? k.b : -k.b};
    else if (std::fabs(l.y) < axisTol)
        t = {l.x > 0.0 ? k.a : -k.a, k.b};
    else {
        const double x = l.x + 10.0;
        t = {x, (k.a * k.a - x * l.x) * (k.b * k.b / (k.a * k.a)) / l.y};
    }
    kVecCalcEarcAxisOrg(&t, out, &k.c, s, co);
    return 1;
}

int _kCalcLineTAn(CZlEnt* curve, double angle, double length, const tagDVT2D* pick, tagDVT2D* outStart,
                  tagDVT2D* outEnd, tagDVT2D* outFoot) {
    if (!curve || !pick || !std::isfinite(angle) || !std::isfinite(length) || !finiteTangentLine(*pick))
        return 0;
    if (CZlNurbs* n = asNurbs(curve)) {
        tagDVT2D s, e, f;
        if (!n->m_nurbs.coGetTgnVtLineTA(angle, length, pick, &s, &e, &f) || !finiteTangentLine(s) ||
            !finiteTangentLine(e) || !finiteTangentLine(f))
            return 0;
        if (outStart) *outStart = s;
        if (outEnd) *outEnd = e;
        if (outFoot) *outFoot = f;
        return 1;
    }
    Conic k;
    if (!getConic(curve, k)) return 0;
    double phi = k.phi;
    while (phi > kPiTangentLine / 2) phi -= kPiTangentLine;
    while (phi < -kPiTangentLine / 2) phi += kPiTangentLine;
    const double s = std::sin(phi), co = std::cos(phi);
    tagDVT2D p;
    kVecCalcEarcAxisRot(pick, &p, &k.c, s, co);
    const double psi = angle - phi;
    const double cp = std::cos(psi), sp = std::sin(psi);
    const double a = k.a, b = k.b, h2 = length / 2;
    tagDVT2D l1, l2;
    if (std::fabs(cp) < kTolTangentLine) {
        const int sg = kVecCalcSign(p.x);
        l1 = {sg * a, h2};
        l2 = {sg * a, -h2};
    } else if (std::fabs(sp) < kTolTangentLine) {
        const int sg = kVecCalcSign(p.y);
        l1 = {h2, sg * b};
        l2 = {-h2, sg * b};
    } else {
        const double m = sp / cp;
        const double l = a * std::sqrt(b * b / (a * a) + m * m);
        const double h = h2 * cp;
        const tagDVT2D u1{h, l + m * h}, u2{-h, l - m * h};
        const tagDVT2D d1{h, -l + m * h}, d2{-h, -l - m * h};
        tagDVT2D f;
        const double du = _kVecCalcPerLin(&u1, &u2, &p, &f);
        const double dd = _kVecCalcPerLin(&d1, &d2, &p, &f);
        l1 = du < dd ? u1 : d1;
        l2 = du < dd ? u2 : d2;
    }
    tagDVT2D g1, g2;
    kVecCalcEarcAxisOrg(&l1, &g1, &k.c, s, co);
    kVecCalcEarcAxisOrg(&l2, &g2, &k.c, s, co);
    if (!finiteTangentLine(g1) || !finiteTangentLine(g2)) return 0;
    if (outStart) *outStart = g1;
    if (outEnd) *outEnd = g2;
    if (outFoot) _kGetPrjVt_Line(&k.c, &g1, &g2, outFoot, nullptr);
    return 1;
}

int _kCalcTangentLinePT(const tagDVT2D* P, const tagDVT2D* pick, CZlEnt* curve, tagDVT2D* out) {
    if (!_kIsTangentCurve(curve)) return 0;
    const double mag = std::max(geomband::magnitude(*P), geomband::magnitude(*pick));
    if (curve->ckType() == 1) {
        auto* ln = dynamic_cast<CZlLine*>(curve);
        if (!ln) return 0;
        tagDVT2D f;
        const double d = _kVecCalcPerLin(&ln->vt[0], &ln->vt[1], P, &f);
        const double len = std::hypot(ln->vt[1].x - ln->vt[0].x, ln->vt[1].y - ln->vt[0].y);
        if (d < geomband::lengthAt(kTolTangentLine, len, std::max(mag, geomband::magnitude(ln->vt[0]))))
            return 0;
        *out = f;
        return 1;
    }
    const double tol = bandOfTangentLine(curve, mag);
    tagDVT2D Q = *pick;
    curve->ckGetNearPrjVt(pick, &Q);
    CZlNurbs* nb = asNurbs(curve);
    tagDVT2D R = Q;
    if (!nb) {
        Conic k;
        getConic(curve, k);
        if (equ(*P, k.c, tol)) return 0;
        const tagDVT2D F = addMul(Q, kFar, rot90(sub(*P, Q)));
        if (_kFootChoose(curve, &F, &Q, &R) < 0) return 0;
        tagDVT2D onP;
        if (_kFootByChoice(curve, 0, P, P, &onP) && equ(onP, *P, tol))
            return _kCalcTangentSecondPnt(curve, P, tol, out);
        // The touching points in closed form; the one on the pick's side of the line from P
        // through the centre (the two lie on either side of it). A pick on that line takes the
        // one whose normal rot90(P - T) faces out of the curve as the first estimate R faces F.
        tagDVT2D T[2];
        if (!conicTouchPoints(k, *P, T)) return 0;
        const tagDVT2D axis = sub(k.c, *P);
        const double sideQ = cross(axis, sub(Q, *P));
        bool first;
        if (std::fabs(sideQ) > tol * len(axis))
            first = (cross(axis, sub(T[0], *P)) > 0.0) == (sideQ > 0.0);
        else
            first = (dot(rot90(sub(*P, T[0])), sub(T[0], k.c)) >= 0.0) == (dot(sub(F, R), sub(R, k.c)) >= 0.0);
        *out = first ? T[0] : T[1];
        return 1;
    }
    // A NURBS curve: of the points where a line through P touches it, the one nearest the
    // pick's projection; P itself when it lies on the curve and is nearer.
    return nurbsTouchFrom(nb, *P, Q, out);
}

int _kCalcTouch2Conic(CZlEnt* curve1, CZlEnt* curve2, const tagDVT2D* q1, const tagDVT2D* q2, tagDVT2D* out) {
    Conic k1, k2;
    if (!getConic(curve1, k1) || !getConic(curve2, k2)) return 0;
    const double size = std::min(k1.size(), k2.size());
    const double mag = std::max(k1.mag(), k2.mag());
    const double tol = geomband::lengthAt(kTolTangentLine, size, mag);
    const bool circ1 = std::fabs(k1.a - k1.b) < tol, circ2 = std::fabs(k2.a - k2.b) < tol;
    if (circ1 && circ2 && equ(k1.c, k2.c, tol)) return 0;
    tagDVT2D n1, n2;
    if (!_kFootByChoice(curve2, 0, &k1.c, q1, &n1) || !_kFootByChoice(curve1, 0, &k2.c, q2, &n2)) return 0;
    if (equ(n1, n2, tol)) {
        out[0] = n1;
        return _kCalcTangentSecondPnt(curve1, &n1, geomband::lengthAt(1e-6, size, mag), &out[1]);
    }
    // A foot found on the other curve that satisfies this curve's equation is a touching point.
    const struct {
        CZlEnt* curve;
        const Conic* k;
        tagDVT2D foot;
    } tries[2] = {{curve1, &k1, n1}, {curve2, &k2, n2}};
    for (const auto& t : tries) {
        const double s = std::sin(t.k->phi), co = std::cos(t.k->phi);
        tagDVT2D l;
        kVecCalcEarcAxisRot(&t.foot, &l, &t.k->c, s, co);
        const double a2 = t.k->a * t.k->a, b2 = t.k->b * t.k->b;
        const double terms = l.x * l.x * b2 + l.y * l.y * a2;
        const double band =
            std::max(geomband::area(geomband::area(kTolTangentLine, t.k->size()), t.k->size()),
                     4.0 * geomband::rounding(terms + a2 * b2));
        if (std::fabs(terms - a2 * b2) < band) {
            out[0] = t.foot;
            return _kCalcTangentSecondPnt(t.curve, &t.foot, geomband::lengthAt(1e-6, size, mag), &out[1]);
        }
    }
    return 0;
}

int _kCalcTangentLineTT(const tagDVT2D* pick1, const tagDVT2D* pick2, CZlEnt* curve1, CZlEnt* curve2,
                        tagDVT2D* out) {
    if (!_kIsTangentCurve(curve1) || !_kIsTangentCurve(curve2)) return 0;
    tagDVT2D Q1 = *pick1, Q2 = *pick2;
    curve1->ckGetNearPrjVt(pick1, &Q1);
    curve2->ckGetNearPrjVt(pick2, &Q2);
    CZlNurbs* n1 = asNurbs(curve1);
    CZlNurbs* n2 = asNurbs(curve2);
    const bool withNurbs = n1 || n2;
    const double mag = std::max(geomband::magnitude(Q1), geomband::magnitude(Q2));
    const double tol = std::min(bandOfTangentLine(curve1, mag), bandOfTangentLine(curve2, mag));
    tagDVT2D T1 = Q1, T2 = Q2;
    int ch1 = 0, ch2 = 0;
    if (!n1) {
        const tagDVT2D F1 = addMul(Q1, kFar, rot90(sub(Q2, Q1)));
        if ((ch1 = _kFootChoose(curve1, &F1, &Q1, &T1)) < 0) return 0;
    }
    if (!n2) {
        const tagDVT2D F2 = addMul(Q2, kFar, rot90(sub(Q1, Q2)));
        if ((ch2 = _kFootChoose(curve2, &F2, &Q2, &T2)) < 0) return 0;
    }
    // One side's step: the touching point on curve near t toward the other point o.
    auto step = [&](CZlEnt* curve, CZlNurbs* nb, int ch, const tagDVT2D& t, const tagDVT2D& o, const tagDVT2D& q,
                    tagDVT2D* res) -> int {
        if (nb) return nurbsStep(nb, t, o, q, res, nullptr);
        const tagDVT2D F = addMul(t, kFar, rot90(sub(o, t)));
        return _kFootByChoice(curve, ch, &F, &t, res);
    };
    tagDVT2D touch[2];
    for (int i = 0; i < kMaxSteps; ++i) {
        tagDVT2D U1, U2;
        if (!step(curve1, n1, ch1, T1, T2, Q1, &U1)) return 0;
        if (!step(curve2, n2, ch2, T2, U1, Q2, &U2)) return 0;
        const bool settled = equ(U1, T1, tol) && equ(U2, T2, tol);
        T1 = U1;
        T2 = U2;
        if (settled) {
            if (equ(T1, T2, tol) && !_kCalcTouch2Conic(curve1, curve2, &Q1, &Q2, touch) && !withNurbs) return 0;
            out[0] = T1;
            out[1] = T2;
            return 1;
        }
    }
    if (_kCalcTouch2Conic(curve1, curve2, &Q1, &Q2, touch)) {
        out[0] = touch[0];
        out[1] = touch[1];
        return 1;
    }
    if (!withNurbs) return 0;
    out[0] = Q1;
    out[1] = Q2;
    return 1;
}
