#include "db/geom/vec_algebra.h"

#include "db/geom/geom_band.h"
#include "db/geom/vec_calc.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHalfPiVecAlgebra = 1.5707963267948966;
constexpr double kPiVecAlgebra = 3.141592653589793;
constexpr double kThreeHalfPi = 4.71238898038469;
constexpr double kTwoPiVecAlgebra = 6.283185307179586;

// _kVecCalcVecLeng: components below this are zero.
constexpr double kVecLengZero = 1e-200;
// _kVecCalcUnitVec: a length below this has no direction.
constexpr double kUnitVecZero = 1e-200;
// _kVecCalcRotVec: an angle this close to +-pi/2 is an exact quarter turn.
constexpr double kRotVecQuarterTol = 1e-10;
// _kVecCalcTransVec: a scale factor below this is not applied.
constexpr double kTransVecScaleMin = 1e-12;
// _kVecCalcDivVec: a ratio sum below this gives the first point.
constexpr double kDivVecSumZero = 1e-6;
// _kVecCalcPerLin: a line shorter than this is a point; a direction component below the
// second leaves that coordinate of the foot at l1.
constexpr double kPerLinLenZero = 1e-200;
constexpr double kPerLinAxisTol = 1e-6;
// _kVecCalcPerCir: a point this close to the centre has no ray.
constexpr double kPerCirCentreZero = 1e-200;
// _kVecCalcAngle2P: a coordinate difference at or below this is zero.
constexpr double kAngle2PZero = 1e-200;
// _kVecCalcAngle3P: directions closer than this give a full turn.
constexpr double kAngle3PSameDir = 1e-6;
// _kCalcCirc2PR: coincident points; tangency band of r^2 - |h|^2.
constexpr double kCirc2PRSameZero = 1e-200;
constexpr double kCirc2PRTangentBand = 1e-6;
// _kVecCalcDist, _kVecCalcDXDY: a length below this returns 0.
constexpr double kDistZero = 1e-6;
constexpr double kDXDYZero = 1e-6;

} // namespace

tagDVT2D _kVecCalcSubVec(const tagDVT2D* a, const tagDVT2D* b) {
    return {a->x - b->x, a->y - b->y};
}

tagDVT2D _kVecCalcAddVec(const tagDVT2D* a, const tagDVT2D* b) {
    return {a->x + b->x, a->y + b->y};
}

tagDVT2D _kVecCalcMulVec(double k, const tagDVT2D* v) {
    return {k * v->x, k * v->y};
}

double _kVecCalcVecLeng(const tagDVT2D* v) {
    if (std::fabs(v->x) < kVecLengZero && std::fabs(v->y) < kVecLengZero) return 0.0;
    return std::hypot(v->x, v->y);
}

tagDVT2D _kVecCalcUnitVec(const tagDVT2D* v) {
    const double len = _kVecCalcVecLeng(v);
    if (len < kUnitVecZero) return {1.0, 0.0};
    return {v->x / len, v->y / len};
}

tagDVT2D _kVecCalcRotVec(double angle, const tagDVT2D* v) {
    if (std::fabs(angle - kHalfPiVecAlgebra) < kRotVecQuarterTol) return {-v->y, v->x};
    if (std::fabs(angle + kHalfPiVecAlgebra) < kRotVecQuarterTol) return {v->y, -v->x};
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    return {v->x * c - v->y * s, v->x * s + v->y * c};
}

tagDVT2D _kVecCalcRotVecC(tagDVT2D p, tagDVT2D c, double angle) {
    const double s = std::sin(angle);
    const double co = std::cos(angle);
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    return {c.x + dx * co - dy * s, c.y + dx * s + dy * co};
}

void _kVecCalcSwapVec(tagDVT2D* a, tagDVT2D* b) {
    const tagDVT2D t = *a;
    *a = *b;
    *b = t;
}

tagDVT2D _kVecCalcMiHorzVec(const tagDVT2D* p, const tagDVT2D* a) {
    if (kVecCalcCheckEquPnt(p, a)) return *a;
    return {p->x, 2.0 * a->y - p->y};
}

tagDVT2D _kVecCalcMiVertVec(const tagDVT2D* p, const tagDVT2D* a) {
    if (kVecCalcCheckEquPnt(p, a)) return *a;
    return {2.0 * a->x - p->x, p->y};
}

tagDVT2D _kVecCalcMirrorVec(const tagDVT2D* p, const tagDVT2D* l1, const tagDVT2D* l2) {
    tagDVT2D f;
    _kVecCalcPerLin(l1, l2, p, &f);
    if (kVecCalcCheckEquPnt(p, &f)) return f;
    return {2.0 * f.x - p->x, 2.0 * f.y - p->y};
}

tagDVT2D _kVecCalcTransVec(const tagDVT2D* p, const tagDVT2D* o, const tagDVT2D* n, double s, double angle) {
    if (kVecCalcCheckEquPnt(p, o)) return *n;
    tagDVT2D v = _kVecCalcSubVec(p, o);
    if (s >= kTransVecScaleMin) v = _kVecCalcMulVec(s, &v);
    v = _kVecCalcRotVec(angle, &v);
    return _kVecCalcAddVec(n, &v);
}

tagDVT2D _kVecCalcDivVec(const tagDVT2D* p1, const tagDVT2D* p2, double a, double b) {
    const double sum = a + b;
    if (std::fabs(sum) < kDivVecSumZero) return *p1;
    return {(b * p1->x + a * p2->x) / sum, (b * p1->y + a * p2->y) / sum};
}

double _kVecCalcPerLin(const tagDVT2D* l1, const tagDVT2D* l2, const tagDVT2D* p, tagDVT2D* foot) {
    const double dx = l2->x - l1->x;
    const double dy = l2->y - l1->y;
    const double len = std::hypot(dx, dy);
    if (std::fabs(len) < kPerLinLenZero) {
        if (foot) *foot = *l1;
        return std::hypot(p->x - l1->x, p->y - l1->y);
    }
    const double px = p->x - l1->x;
    const double py = p->y - l1->y;
    const double t = (px * dx + py * dy) / (len * len);
    if (foot) {
        foot->x = std::fabs(dx) < kPerLinAxisTol ? l1->x : l1->x + t * dx;
        foot->y = std::fabs(dy) < kPerLinAxisTol ? l1->y : l1->y + t * dy;
    }
    // The cross product relative to l1 keeps far-off coordinates exact enough.
    return std::fabs(px * dy - py * dx) / len;
}

double _kVecCalcPerCir(const tagDVT2D* c, const tagDVT2D* q, const tagDVT2D* p, tagDVT2D* foot) {
    const double r = std::hypot(q->x - c->x, q->y - c->y);
    const double d = std::hypot(p->x - c->x, p->y - c->y);
    if (d < kPerCirCentreZero) {
        // A point on the centre has no ray: take the circle's point in +x.
        if (foot) *foot = {c->x + r, c->y};
        return r;
    }
    if (foot) *foot = {c->x + (r / d) * (p->x - c->x), c->y + (r / d) * (p->y - c->y)};
    return std::fabs(d - r);
}

double _kVecCalcAngle2P(const tagDVT2D* p1, const tagDVT2D* p2) {
    const double dx = p2->x - p1->x;
    const double dy = p2->y - p1->y;
    int quadrant;
    if (dx >= 0.0)
        quadrant = dy >= 0.0 ? 1 : 4;
    else
        quadrant = dy >= 0.0 ? 2 : 3;
    if (std::fabs(dx) <= kAngle2PZero)
        return (quadrant == 1 || quadrant == 2) ? kHalfPiVecAlgebra : kThreeHalfPi;
    if (std::fabs(dy) <= kAngle2PZero) return (quadrant == 1 || quadrant == 4) ? 0.0 : kPiVecAlgebra;
    const double a = std::atan(std::fabs(dy / dx));
    switch (quadrant) {
    case 1:
        return a;
    case 2:
        return kPiVecAlgebra - a;
    case 3:
        return kPiVecAlgebra + a;
    default:
        return kTwoPiVecAlgebra - a;
    }
}

double _kVecCalcAngle3P(const tagDVT2D* o, const tagDVT2D* p1, const tagDVT2D* p2) {
    const double a1 = _kVecCalcAngle2P(o, p1);
    const double a2 = _kVecCalcAngle2P(o, p2);
    if (a2 < a1) return a2 - a1 + kTwoPiVecAlgebra;
    if (std::fabs(a1 - a2) < kAngle3PSameDir) return kTwoPiVecAlgebra;
    return a2 - a1;
}

int _kCalcCirc2PR(const tagDVT2D* p1, const tagDVT2D* p2, double r, tagDVT2D* centre) {
    const tagDVT2D h{(p2->x - p1->x) / 2.0, (p2->y - p1->y) / 2.0};
    const double h2 = h.x * h.x + h.y * h.y;
    if (h2 < kCirc2PRSameZero) return 0;
    double s = r * r - h2;
    // The band follows r^2 below 1 mm and stays above the rounding of s.
    const double mag = std::max(geomband::magnitude(*p1), geomband::magnitude(*p2));
    const double band =
        std::max(geomband::area(kCirc2PRTangentBand, std::fabs(r)), geomband::roundingSq(std::fabs(r), mag));
    if (s < -band) return 0;
    if (s < band) s = 0.0;
    const tagDVT2D n = _kVecCalcRotVec(kHalfPiVecAlgebra, &h);
    const tagDVT2D u = _kVecCalcUnitVec(&n);
    const double k = std::sqrt(s);
    centre->x = p1->x + h.x + k * u.x;
    centre->y = p1->y + h.y + k * u.y;
    return 1;
}

int _kVecCalcDist(const tagDVT2D* p1, const tagDVT2D* p2, double* d) {
    const double len = std::hypot(p1->x - p2->x, p1->y - p2->y);
    if (d) *d = len;
    return len < kDistZero ? 0 : 1;
}

int _kVecCalcDXDY(const tagDVT2D* p, const tagDVT2D* d, tagDVT2D* out) {
    out->x = p->x + d->x;
    out->y = p->y + d->y;
    return std::hypot(d->x, d->y) < kDXDYZero ? 0 : 1;
}

void _kVecCalcPolar(const tagDVT2D* o, double angle, double len, tagDVT2D* out) {
    out->x = o->x + len * std::cos(angle);
    out->y = o->y + len * std::sin(angle);
}
