/*
 * Turns point pairs and vectors into angles, unit directions and tangents using atan2, hypot and
 * cross products. The functions share no state, and apart from the ellipse tangent, which uses
 * kVecCalcEarcAxisRot, they rely only on the math library. Where a direction cannot be formed, the
 * output is still set to (1, 0), so callers that must tell this apart need the return value where
 * there is one.
 */
#include "db/geom/vec_angle.h"

#include "db/geom/vec_calc.h"

#include <cmath>

namespace {

constexpr double kTwoPiVecAngle = 6.283185307179586;

// _kGetUnitVt2D: a vector shorter than this has no direction.
constexpr double kUnitVtZero = 1e-38;
// _kGet2dDirOf2P, _kGet2dDir_Circ: points closer than this give no direction.
constexpr double kDirOf2PZero = 1e-200;
constexpr double kDirCircZero = 1e-200;
// _kGet2dDir_Elli: a point this near the centre, or a tangent this short, is degenerate.
constexpr double kDirElliZero = 1e-20;
// _kGet_sinAcosA: points closer than this give the direction (1, 0).
constexpr double kSinCosZero = 1e-12;

} // namespace

double _kGetAngleLine2P(const tagDVT2D& p1, const tagDVT2D& p2) {
    double a = std::atan2(p2.y - p1.y, p2.x - p1.x);
    // atan2 answers in [-pi, pi], so the lower half plane is lifted by a full turn: straight down,
    // -pi/2 becomes 3 pi/2.
    if (a < 0.0) a += kTwoPiVecAngle;
    return a;
}

double _kGet2dAngleOf3P(const tagDVT2D* o, const tagDVT2D* p1, const tagDVT2D* p2) {
    // Both directions are taken towards o, which turns each by pi and leaves their difference
    // unchanged modulo 2 pi. For o (0, 0), p1 (1, 0) and p2 (0, 1), a1 is pi and a2 is -pi/2; the
    // added turn makes the result pi/2.
    const double a1 = std::atan2(o->y - p1->y, o->x - p1->x);
    const double a2 = std::atan2(o->y - p2->y, o->x - p2->x);
    double a = a2 - a1;
    if (a2 < a1) a += kTwoPiVecAngle;
    return a;
}

double _kGet2dAngleOfDir2(const tagDVT2D* d1, const tagDVT2D* d2) {
    // Cross and dot product both carry the factor |d1||d2|, so the vectors need not be unit
    // length. From (1, 0) to (0, -1) they are -1 and 0, giving -pi/2.
    return std::atan2(d1->x * d2->y - d1->y * d2->x, d1->x * d2->x + d1->y * d2->y);
}

int _kIsSameAngle(double a, double b, double tol) {
    double e = std::fabs(b - a);
    if (!std::isfinite(e)) return 0;
    // Whole turns off at once: repeated subtraction never ends for huge values.
    if (e > kTwoPiVecAngle) e = std::fmod(e, kTwoPiVecAngle);
    // Catches angles on either side of the wrap: 0.001 and 6.282 differ by 6.281, which is about
    // 0.002 short of a full turn.
    const double d = e - kTwoPiVecAngle;
    return (e < tol || std::fabs(d) < tol) ? 1 : 0;
}

void _kGetUnitVt2D(const tagDVT2D* v, tagDVT2D* out) {
    const double len = std::hypot(v->x, v->y);
    if (len < kUnitVtZero) {
        *out = {1.0, 0.0};
        return;
    }
    *out = {v->x / len, v->y / len};
}

int _kGet2dDirOf2P(const tagDVT2D* p, const tagDVT2D* q, tagDVT2D* out) {
    const double dx = p->x - q->x;
    const double dy = p->y - q->y;
    const double len = std::hypot(dx, dy);
    if (len < kDirOf2PZero) {
        *out = {1.0, 0.0};
        return 0;
    }
    *out = {dx / len, dy / len};
    return 1;
}

int _kGet2dDir_Circ(const tagDVT2D* p, const tagDVT2D* c, double /*r*/, tagDVT2D* out) {
    // The tangent is the radius turned by a quarter: an offset of (5, 0) gives (0, 1). Dividing by
    // the actual distance means p need not lie exactly on the circle.
    const double dx = p->x - c->x;
    const double dy = p->y - c->y;
    const double len = std::hypot(dx, dy);
    if (len < kDirCircZero) {
        *out = {1.0, 0.0};
        return 0;
    }
    *out = {-dy / len, dx / len};
    return 1;
}

int _kGet2dDir_Elli(const tagDVT2D* p, const tagDVT2D* c, double a, double b, double angle, tagDVT2D* out) {
    const double s = std::sin(angle);
    const double co = std::cos(angle);
    tagDVT2D q;
    kVecCalcEarcAxisRot(p, &q, c, s, co);
    const double u = q.x;
    const double v = q.y;
    // The negated comparison also sends NaN here, as when a and u are both zero.
    if (!(std::hypot(u / a, v / b) >= kDirElliZero)) {
        *out = {1.0, 0.0};
        return 0;
    }
    // The normal at (u, v) is along (u/a^2, v/b^2); its quarter turn times a^2 b^2 avoids the
    // divisions. With a = 2, b = 1 at (0, 1) this is (-4, 0), so the unit tangent is (-1, 0).
    const double tx = -a * a * v;
    const double ty = b * b * u;
    const double len = std::hypot(tx, ty);
    if (len < kDirElliZero) {
        *out = {1.0, 0.0};
        return 0;
    }
    // Still in the ellipse's own axes; turning by angle brings it back to the drawing's.
    const double lx = tx / len;
    const double ly = ty / len;
    *out = {lx * co - ly * s, lx * s + ly * co};
    return 1;
}

int _kGet2dDirAroundVt(const tagDVT2D* p, const tagDVT2D* o, const tagDVT2D* dir) {
    const double cr = dir->x * (p->y - o->y) - dir->y * (p->x - o->x);
    // A point exactly on the line has a zero cross product and counts with the right side.
    return cr > 0.0 ? -1 : 1;
}

void _kGet_sinAcosA(const tagDVT2D* p1, const tagDVT2D* p2, double* sin, double* cos) {
    const double dx = p2->x - p1->x;
    const double dy = p2->y - p1->y;
    const double len = std::hypot(dx, dy);
    if (len < kSinCosZero) {
        *sin = 0.0;
        *cos = 1.0;
        return;
    }
    *sin = dy / len;
    *cos = dx / len;
}
