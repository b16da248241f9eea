#include "db/geom/area_moment.h"

#include "db/geom/integral.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double kTwoPiAreaMoment = 2.0 * std::numbers::pi;

// Integral of y^2 / 2 along the segment with respect to x. A plain product: a short dx is
// still weighed by y^2, which is large far from the origin.
double F1(double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    return dx * (y0 * y0 / 2.0 + y0 * dy / 2.0 + dy * dy / 6.0);
}

// Integral of y^3 / 3 along the segment with respect to x.
double F2(double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    return dx * (y0 * y0 * y0 / 3.0 + y0 * y0 * dy / 2.0 + y0 * dy * dy / 3.0 + dy * dy * dy / 12.0);
}

// A record whose integrals all came out (a failed integral is NaN).
bool finiteMom(const tyAREAMOM& m) {
    return std::isfinite(m.dA) && std::isfinite(m.dSy) && std::isfinite(m.dSx) && std::isfinite(m.dIy) &&
           std::isfinite(m.dIx);
}

void addMom(tyAREAMOM& m, const tyAREAMOM& o) {
    m.dA += o.dA;
    m.dSy += o.dSy;
    m.dSx += o.dSx;
    m.dIy += o.dIy;
    m.dIx += o.dIx;
}

void negMom(tyAREAMOM& m) {
    m.dA = -m.dA;
    m.dSy = -m.dSy;
    m.dSx = -m.dSx;
    m.dIy = -m.dIy;
    m.dIx = -m.dIx;
}

tyAREAMOM segMom(const tagDVT2D& P, const tagDVT2D& Q) {
    tyAREAMOM m{};
    m.dA = _kCalcAreaBeltLine(&P, &Q, 0.0, &m.dSy, &m.dSx, &m.dIy, &m.dIx);
    return m;
}

// ---- circular sector integrands (unit circle) ----
double fSin(double t, void*) {
    return std::sin(t);
}
double fCos(double t, void*) {
    return std::cos(t);
}
double fSin2(double t, void*) {
    const double s = std::sin(t);
    return s * s;
}
double fCos2(double t, void*) {
    const double c = std::cos(t);
    return c * c;
}

// ---- ellipse integrands, lengths divided by the larger radius ----
struct EllipseData {
    double a;  // first radius / scale
    double b;  // second radius / scale
    double cp; // cos of the axis angle
    double sp; // sin of the axis angle
};

// Drawing-axis offsets of the ellipse point at t from the centre.
double ellX(double t, const EllipseData& e) {
    return e.a * std::cos(t) * e.cp - e.b * std::sin(t) * e.sp;
}
double ellY(double t, const EllipseData& e) {
    return e.a * std::cos(t) * e.sp + e.b * std::sin(t) * e.cp;
}
double fEllY(double t, void* d) {
    return ellY(t, *static_cast<EllipseData*>(d));
}
double fEllX(double t, void* d) {
    return ellX(t, *static_cast<EllipseData*>(d));
}
double fEllY2(double t, void* d) {
    const double y = ellY(t, *static_cast<EllipseData*>(d));
    return y * y;
}
double fEllX2(double t, void* d) {
    const double x = ellX(t, *static_cast<EllipseData*>(d));
    return x * x;
}
double fEllSpeed(double t, void* d) {
    const auto& e = *static_cast<EllipseData*>(d);
    const double u = e.a * std::sin(t);
    const double v = e.b * std::cos(t);
    return std::sqrt(u * u + v * v);
}

// Eccentric angle of p on the ellipse of the record, in (-pi, pi].
double eccentric(const tagZlEARC& e, const tagDVT2D& p) {
    const double c = std::cos(e.angle), s = std::sin(e.angle);
    const double dx = p.x - e.vt[0].x, dy = p.y - e.vt[0].y;
    const double u = dx * c + dy * s;
    const double v = -dx * s + dy * c;
    return std::atan2(e.a * v, e.b * u);
}

// Parameter range of the record: t0 in [0, 2 pi), t1 the first value not below t0; *full is
// set for a record whose two points are exactly equal (0 to 2 pi).
void earcParams(const tagZlEARC& e, double* t0, double* t1, bool* full) {
    *full = e.vt[1].x == e.vt[2].x && e.vt[1].y == e.vt[2].y;
    if (*full) {
        *t0 = 0.0;
        *t1 = kTwoPiAreaMoment;
        return;
    }
    const tagDVT2D& first = e.dir ? e.vt[1] : e.vt[2];
    const tagDVT2D& second = e.dir ? e.vt[2] : e.vt[1];
    double a0 = eccentric(e, first);
    double a1 = eccentric(e, second);
    if (a0 < 0.0) a0 += kTwoPiAreaMoment;
    while (a1 < a0)
        a1 += kTwoPiAreaMoment;
    *t0 = a0;
    *t1 = a1;
}

} // namespace

double _kCalcAreaBeltLine(const tagDVT2D* P, const tagDVT2D* Q, double, double* sy, double* sx, double* iy,
                          double* ix) {
    const double x0 = P->x, y0 = P->y, x1 = Q->x, y1 = Q->y;
    if (sy) *sy = F1(x0, y0, x1, y1);
    if (sx) *sx = -F1(y0, x0, y1, x1);
    if (iy) *iy = F2(x0, y0, x1, y1);
    if (ix) *ix = -F2(y0, x0, y1, x1);
    return (y0 + y1) / 2.0 * (x1 - x0);
}

int _kCalcAreaBeltTri(tyAREAMOM* out, double, const tagDVT2D* P0, const tagDVT2D* P1, const tagDVT2D* P2,
                      int makePositive) {
    // About the first corner: the differences keep their digits far from the origin.
    const tagDVT2D o{0.0, 0.0};
    const tagDVT2D a{P1->x - P0->x, P1->y - P0->y};
    const tagDVT2D b{P2->x - P0->x, P2->y - P0->y};
    tyAREAMOM m{};
    addMom(m, segMom(o, a));
    addMom(m, segMom(a, b));
    addMom(m, segMom(b, o));
    if (makePositive && m.dA < 0.0) negMom(m);
    m.dRefX = P0->x;
    m.dRefY = P0->y;
    *out = m;
    return m.dA == 0.0 ? 0 : 1;
}

int _kCalcAreaBelt2(tyAREAMOM* out, double tol, const tagDVT2D* P0, const tagDVT2D* P1, const tagDVT2D* Q0,
                    const tagDVT2D* Q1) {
    // Both triangles share their first corner P1, the reference of the sum.
    tyAREAMOM m{}, t{};
    _kCalcAreaBeltTri(&t, tol, P1, P0, Q0, 1);
    m = t;
    _kCalcAreaBeltTri(&t, tol, P1, Q0, Q1, 1);
    addMom(m, t);
    *out = m;
    return m.dA == 0.0 ? 0 : 1;
}

void _kCalcArcAngles(const tagZlARC* arc, double* a0, double* a1) {
    const tagDVT2D& c = arc->vt[0];
    double s = std::atan2(arc->vt[1].y - c.y, arc->vt[1].x - c.x);
    double e = std::atan2(arc->vt[2].y - c.y, arc->vt[2].x - c.x);
    if (s < 0.0) s += kTwoPiAreaMoment;
    if (e < 0.0) e += kTwoPiAreaMoment;
    if (arc->dir == 0) std::swap(s, e);
    if (s > e) e += kTwoPiAreaMoment;
    *a0 = s;
    *a1 = e;
}

int _kCalcAreaBeltArc(tyAREAMOM* out, double tol, const tagZlARC* arc) {
    double a0 = 0.0, a1 = 0.0;
    _kCalcArcAngles(arc, &a0, &a1);
    const double r = arc->r;
    const double r2 = r * r;
    tyAREAMOM m{};
    m.dA = r2 * (a1 - a0) / 2.0;
    m.dSy = r2 * r / 3.0 * _kCalcIntegral(a0, a1, tol, fSin, nullptr);
    m.dSx = r2 * r / 3.0 * _kCalcIntegral(a0, a1, tol, fCos, nullptr);
    m.dIy = r2 * r2 / 4.0 * std::fabs(_kCalcIntegral(a0, a1, tol, fSin2, nullptr));
    m.dIx = r2 * r2 / 4.0 * std::fabs(_kCalcIntegral(a0, a1, tol, fCos2, nullptr));
    m.dRefX = arc->vt[0].x;
    m.dRefY = arc->vt[0].y;
    *out = m;
    return finiteMom(m) ? 1 : 0;
}

int _kCalcAreaBeltEarc(tyAREAMOM* out, double tol, const tagZlEARC* earc) {
    const double a = earc->a, b = earc->b;
    if (!(a > 0.0) || !(b > 0.0)) return 0;
    double t0 = 0.0, t1 = 0.0;
    bool full = false;
    earcParams(*earc, &t0, &t1, &full);
    // The moments of the sector, s (X(t), Y(t)) for s in [0, 1], in drawing axes: the
    // Jacobian is s a b whatever the axis angle.
    const double R = std::max(a, b);
    EllipseData d{a / R, b / R, std::cos(earc->angle), std::sin(earc->angle)};
    const double ab = a * b;
    tyAREAMOM m{};
    m.dA = ab * (t1 - t0) / 2.0;
    m.dSy = ab / 3.0 * R * _kCalcIntegral(t0, t1, tol, fEllY, &d);
    m.dSx = ab / 3.0 * R * _kCalcIntegral(t0, t1, tol, fEllX, &d);
    m.dIy = ab / 4.0 * R * R * std::fabs(_kCalcIntegral(t0, t1, tol, fEllY2, &d));
    m.dIx = ab / 4.0 * R * R * std::fabs(_kCalcIntegral(t0, t1, tol, fEllX2, &d));
    m.dRefX = earc->vt[0].x;
    m.dRefY = earc->vt[0].y;
    *out = m;
    return finiteMom(m) ? 1 : 0;
}

int _kCalcAreaBeltBoundArc(tyAREAMOM* out, double tol, const tagZlARC* arc) {
    // A sector whose integrals failed leaves nothing usable: the triangle alone is not the
    // region between the arc and its chord.
    if (!_kCalcAreaBeltArc(&out[0], tol, arc)) return 0;
    const tagDVT2D* p = arc->dir ? &arc->vt[1] : &arc->vt[2];
    const tagDVT2D* q = arc->dir ? &arc->vt[2] : &arc->vt[1];
    return 1 + _kCalcAreaBeltTri(&out[1], tol, &arc->vt[0], p, q, 0);
}

int _kCalcAreaBeltBoundEarc(tyAREAMOM* out, double tol, const tagZlEARC* earc) {
    const int n = _kCalcAreaBeltEarc(&out[0], tol, earc);
    // Radii that are not positive give a sector of 0 and leave the triangle; failed integrals
    // leave nothing (as for arcs).
    if (n == 0 && earc->a > 0.0 && earc->b > 0.0) return 0;
    const tagDVT2D* p = earc->dir ? &earc->vt[1] : &earc->vt[2];
    const tagDVT2D* q = earc->dir ? &earc->vt[2] : &earc->vt[1];
    return n + _kCalcAreaBeltTri(&out[1], tol, &earc->vt[0], p, q, 0);
}

double _kCalcEarcLength(const tagZlEARC* earc, double tol) {
    const double R = std::max(std::fabs(earc->a), std::fabs(earc->b));
    if (!(R > 0.0)) return 0.0;
    EllipseData d{earc->a / R, earc->b / R, 1.0, 0.0};
    double t0 = 0.0, t1 = 0.0;
    bool full = false;
    earcParams(*earc, &t0, &t1, &full);
    if (full) return 4.0 * R * std::fabs(_kCalcIntegral(0.0, std::numbers::pi / 2.0, tol, fEllSpeed, &d));
    return R * std::fabs(_kCalcIntegral(t0, t1, tol, fEllSpeed, &d));
}

double _kCalcOvalLength(const tagZlOVAL* oval, double tol) {
    tagZlEARC e{};
    e.vt[0] = oval->vc;
    e.vt[1] = e.vt[2] = {0.0, 0.0};
    e.a = oval->a;
    e.b = oval->b;
    e.angle = oval->angle;
    e.dir = 0;
    return _kCalcEarcLength(&e, tol);
}
