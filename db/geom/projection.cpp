/*
 * Finds the foot of a point on a line, circle or ellipse, and steps sideways from a line by a
 * given distance. Each function works from its arguments alone and writes through its output
 * pointers, so calls need no order. A line or ray too short to divide by gets a fallback point or
 * a 0 return instead.
 */
#include "db/geom/projection.h"

#include "db/geom/vec_calc.h"

#include <cmath>

namespace {

// _kGetPrjVt_Line, _kGetPrjVt_Circ, _kGetPrjVt_Elli, _kGetNormLine: shorter than this is degenerate.
constexpr double kPrjLineZero = 1e-20;
constexpr double kPrjCircZero = 1e-20;
constexpr double kPrjElliZero = 1e-20;
constexpr double kNormLineZero = 1e-20;

} // namespace

void _kProjT_Get(const tagDVT2D* l1, const tagDVT2D* l2, double x, double y, double* t) {
    const double dx = l2->x - l1->x;
    const double dy = l2->y - l1->y;
    if (dx == 0.0 && dy == 0.0) {
        *t = 0.0;
        return;
    }
    *t = (dx * (x - l1->x) + dy * (y - l1->y)) / (dx * dx + dy * dy);
}

void _kProjVtT_PD_Get(const tagDVT2D* o, const tagDVT2D* u, const tagDVT2D* p, tagDVT2D* foot, double* t) {
    // No division follows, so u must have length 1: with u twice as long, s doubles and the foot
    // lands four times as far from o.
    const double s = (p->x - o->x) * u->x + (p->y - o->y) * u->y;
    *foot = {o->x + s * u->x, o->y + s * u->y};
    if (t) *t = s;
}

int _kGetPrjVt_Line(const tagDVT2D* p, const tagDVT2D* l1, const tagDVT2D* l2, tagDVT2D* foot, double* t) {
    const double dx = l2->x - l1->x;
    const double dy = l2->y - l1->y;
    const double len = std::hypot(dx, dy);
    if (len < kPrjLineZero) {
        *foot = *l1;
        return 0;
    }
    const double s = (dx * (p->x - l1->x) + dy * (p->y - l1->y)) / (len * len);
    *foot = {l1->x + s * dx, l1->y + s * dy};
    if (t) *t = s;
    return 1;
}

int _kGetPrjVt_Circ(const tagDVT2D* p, const tagDVT2D* c, double r, tagDVT2D* out) {
    const double dx = p->x - c->x;
    const double dy = p->y - c->y;
    const double d = std::hypot(dx, dy);
    if (d < kPrjCircZero) {
        *out = {c->x + r, c->y};
        return 0;
    }
    *out = {c->x + r * dx / d, c->y + r * dy / d};
    return 1;
}

int _kGetPrjVt_Elli(const tagDVT2D* p, const tagDVT2D* c, double a, double b, double angle, tagDVT2D* out) {
    const double s = std::sin(angle);
    const double co = std::cos(angle);
    tagDVT2D q;
    kVecCalcEarcAxisRot(p, &q, c, s, co);
    const double u = q.x;
    const double v = q.y;
    // g tells how many ellipse radii out the point lies, so dividing by it scales the point back
    // onto the curve: with a = 2, b = 1, angle 0 and p = c + (4, 0), g is 2 and the result c + (2,
    // 0).
    const double g = std::hypot(u / a, v / b);
    // Negated so that a NaN quotient is refused as well.
    if (!(g >= kPrjElliZero)) return 0;
    const double lu = u / g;
    const double lv = v / g;
    *out = {c->x + lu * co - lv * s, c->y + lu * s + lv * co};
    return 1;
}

void _kGetNormLine(const tagDVT2D* l1, const tagDVT2D* l2, const tagDVT2D* p, double dist, tagDVT2D* out) {
    const double dx = l2->x - l1->x;
    const double dy = l2->y - l1->y;
    const double len = std::hypot(dx, dy);
    double nx = 0.0;
    double ny = 1.0;
    if (len >= kNormLineZero) {
        // A quarter turn to the left: for a line running along +x a positive dist moves towards
        // +y, a negative one towards -y.
        nx = -dy / len;
        ny = dx / len;
    }
    *out = {p->x + dist * nx, p->y + dist * ny};
}
