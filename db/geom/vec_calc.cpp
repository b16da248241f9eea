#include "db/geom/vec_calc.h"

#include "db/geom/distance.h"
#include "db/geom/geom_band.h"
#include "db/geom/vec_algebra.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHalfPiVecCalc = 1.5707963267948966;
constexpr double kPiVecCalc = 3.141592653589793;
constexpr double kThreeHalfPiVecCalc = 4.71238898038469;
constexpr double kTwoPiVecCalc = 6.283185307179586;

// kVecCalcSign: magnitudes below this are zero.
constexpr double kSignZero = 1e-200;
// kVecCalcAtan: an x below this in magnitude is zero.
constexpr double kAtanZeroX = 1e-200;
// kVecCalcCheckEquPnt, kVecCalcCheckEquPntEx: equal-point squares.
constexpr double kEquPntTol = 0.00001;
constexpr double kEquPntExTol = 1e-8;
// kVecCalcTouchCir: a y component below this divides by x instead.
constexpr double kTouchCirAxisTol = 1e-6;
// kVecCalcCalcCircPnt: sines and cosines below this are zero.
constexpr double kCircPntZero = 1e-6;
// kVecCalcTouchOval: coordinates below this lie on an axis.
constexpr double kTouchOvalAxisTol = 1e-6;
// kVecCalcTouchOval: how far in x the second tangent point lies.
constexpr double kTouchOvalStep = 10.0;
// Bands of the crossings below are stated for curves of 1 mm and more and shrink with smaller
// ones (geom_band.h).
// kVecCalcCross2Cir: touching band.
constexpr double kCross2CirTangent = 1e-6;
// kVecCalcCrossLnCr: centre on the line; touching band.
constexpr double kCrossLnCrTol = 1e-6;
// kVecCalcCross2Lin: end coincidence and term zeroing; determinant and shared ends (for lines
// of 1 mm and more; shorter lines scale them by their lengths).
constexpr double kCross2LinEndTol = 1e-8;
constexpr double kCross2LinDetTol = 1e-6;
// kCalcCirc3Pts: collinear points.
constexpr double kCirc3PtsCollinear = 1e-10;
// kVecCalcCrossLnOv: axis-parallel band; a line touches when it reaches into the ellipse by
// less than this share of the ellipse's width across it (or by less than the rounding).
constexpr double kCrossLnOvTol = 1e-6;
constexpr double kCrossLnOvTouch = 1e-9;
// kVecCalcCrossLinLinPnt: determinant and term zeroing.
constexpr double kLinLinTol = 1e-10;
// kVecCalcRubberPnt, kVecCalcArcDivide, kVecCalcCheckArcRad.
constexpr double kRubberTol = 1e-6;
constexpr double kArcDivideTol = 1e-6;
constexpr double kArcRadTol = 1e-6;
// kVecCalcMoveElpsPnt: least frame radius.
constexpr double kMoveElpsZero = 1e-200;

inline double zeroBelow(double v, double tol) {
    return std::fabs(v) < tol ? 0.0 : v;
}

inline bool finiteVecCalc(const tagDVT2D& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Two points closer than tol in x and in y.
inline bool samePointVecCalc(const tagDVT2D& a, const tagDVT2D& b, double tol) {
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}

} // namespace

void kVecCalcEarcAxisRot(const tagDVT2D* p, tagDVT2D* out, const tagDVT2D* c, double s, double co) {
    const double dx = p->x - c->x;
    const double dy = p->y - c->y;
    *out = {dx * co + dy * s, dy * co - dx * s};
}

void kVecCalcEarcAxisOrg(const tagDVT2D* p, tagDVT2D* out, const tagDVT2D* c, double s, double co) {
    const double x = p->x;
    const double y = p->y;
    *out = {x * co - y * s + c->x, x * s + y * co + c->y};
}

double kVecCalcInnPrd(const tagDVT2D* a, const tagDVT2D* b) {
    return a->x * b->x + a->y * b->y;
}

double kVecCalcExtPrd(const tagDVT2D* a, const tagDVT2D* b) {
    return a->x * b->y - a->y * b->x;
}

int16_t kVecCalcSign(double x) {
    if (std::fabs(x) < kSignZero) return 0;
    return x > 0.0 ? 1 : -1;
}

double kVecCalcAtan(const tagDVT2D* v) {
    const double x = v->x;
    const double y = v->y;
    if (x < 0.0) {
        if (std::fabs(x) >= kAtanZeroX) return std::atan(y / x) + kPiVecCalc;
        return y >= 0.0 ? kHalfPiVecCalc : kThreeHalfPiVecCalc;
    }
    if (std::fabs(x) < kAtanZeroX) return y >= 0.0 ? kHalfPiVecCalc : kThreeHalfPiVecCalc;
    return y >= 0.0 ? std::atan(y / x) : std::atan(y / x) + kTwoPiVecCalc;
}

uint16_t kVecCalcPntNear(const tagDVT2D* p, const tagDVT2D* pts, uint16_t n) {
    uint16_t best = 0;
    double bestD = 0.0;
    for (uint16_t i = 0; i < n; ++i) {
        const double d = kDistance2D(p, &pts[i]);
        if (i == 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

int kVecCalcCheckEquPnt(const tagDVT2D* a, const tagDVT2D* b) {
    return (std::fabs(a->x - b->x) < kEquPntTol && std::fabs(a->y - b->y) < kEquPntTol) ? 1 : 0;
}

int kVecCalcCheckEquPntEx(const tagDVT2D* a, const tagDVT2D* b) {
    return (std::fabs(a->x - b->x) < kEquPntExTol && std::fabs(a->y - b->y) < kEquPntExTol) ? 1 : 0;
}

int kVecCalcContCir(tagDVT2D* out, const tagDVT2D* p, const tagDVT2D* c, double r) {
    return kVecCalcTouchCir(c, r, p, out);
}

void kVecCalcCalcCircPnt(tagDVT2D* out, const tagDVT2D* c, double r, double angle) {
    for (int k = 0; k < 4; ++k) {
        const double a = angle + k * kHalfPiVecCalc;
        out[k] = {c->x + r * zeroBelow(std::cos(a), kCircPntZero),
                  c->y + r * zeroBelow(std::sin(a), kCircPntZero)};
    }
}

void kVecCalcCalcOvalPnt(tagDVT2D* out, const tagDVT2D* c, double a, double b, double phi) {
    const double s = std::sin(phi);
    const double co = std::cos(phi);
    const tagDVT2D cc = *c;
    out[0] = cc;
    out[1] = {cc.x + a * co, cc.y + a * s};
    out[2] = {cc.x - b * s, cc.y + b * co};
    out[3] = {2.0 * cc.x - out[1].x, 2.0 * cc.y - out[1].y};
    out[4] = {2.0 * cc.x - out[2].x, 2.0 * cc.y - out[2].y};
}

int kVecCalcTouchCir(const tagDVT2D* c, double r, const tagDVT2D* p, tagDVT2D* out) {
    const double dx = p->x - c->x;
    const double dy = p->y - c->y;
    const double D2 = dx * dx + dy * dy;
    const double r2 = r * r;
    if (D2 <= r2) return 0;
    // Divide by the larger component: exchange the roles for a nearly horizontal offset
    // (but never onto a smaller one, which may be zero).
    const bool swap = std::fabs(dy) < kTouchCirAxisTol && std::fabs(dx) > std::fabs(dy);
    const double u = swap ? dy : dx;
    const double w = swap ? dx : dy;
    const double h = std::sqrt(std::fmax(0.0, (r2 * u) * (r2 * u) - D2 * (r2 * r2 - r2 * w * w)));
    const double x0 = (r2 * u + h) / D2;
    const double y0 = (r2 - x0 * u) / w;
    const double x1 = (r2 * u - h) / D2;
    const double y1 = (r2 - x1 * u) / w;
    if (swap) {
        out[0] = {c->x + y0, c->y + x0};
        out[1] = {c->x + y1, c->y + x1};
    } else {
        out[0] = {c->x + x0, c->y + y0};
        out[1] = {c->x + x1, c->y + y1};
    }
    return 1;
}

void kVecCalcTouchOval(const tagDVT2D* P, tagDVT2D* out, double a, double b) {
    if (std::fabs(P->x) < kTouchOvalAxisTol) {
        *out = {a, P->y > 0.0 ? b : -b};
    } else if (std::fabs(P->y) < kTouchOvalAxisTol) {
        *out = {P->x > 0.0 ? a : -a, b};
    } else {
        const double x = P->x + kTouchOvalStep;
        *out = {x, (a * a - x * P->x) * (b * b / (a * a)) / P->y};
    }
}

uint16_t kVecCalcCross2Cir(const tagDVT2D* c1, double r1, const tagDVT2D* c2, double r2, tagDVT2D* out) {
    const tagDVT2D v{c2->x - c1->x, c2->y - c1->y};
    const double d = std::hypot(v.x, v.y);
    const double h = d - (r1 + r2);
    const double g = d - std::fabs(r1 - r2);
    // The touching band follows the smaller circle.
    const double tol = geomband::lengthAt(kCross2CirTangent, std::min(r1, r2),
                                          std::max({geomband::magnitude(*c1), geomband::magnitude(*c2), r1, r2}));
    if (std::fabs(h) < tol || std::fabs(g) < tol) {
        const double k = std::fabs(g) < tol ? -r2 : r2;
        if (std::fabs(r1 + k) < tol) return 0;
        out[0] = {(r1 * c2->x + k * c1->x) / (r1 + k), (r1 * c2->y + k * c1->y) / (r1 + k)};
        return finiteVecCalc(out[0]) ? 1 : 0;
    }
    if (h > 0.0 || g < 0.0) return 0;
    const double e = (d + (r1 + r2) * (r1 - r2) / d) / 2.0;
    const double q = std::sqrt(std::fmax(0.0, (r1 - e) * (r1 + e)));
    const tagDVT2D m{c1->x + (e / d) * v.x, c1->y + (e / d) * v.y};
    const tagDVT2D w{(q / d) * v.x, (q / d) * v.y};
    const tagDVT2D left = _kVecCalcRotVec(kHalfPiVecCalc, &w);
    const tagDVT2D right = _kVecCalcRotVec(-kHalfPiVecCalc, &w);
    out[0] = _kVecCalcAddVec(&m, &left);
    out[1] = _kVecCalcAddVec(&m, &right);
    return finiteVecCalc(out[0]) && finiteVecCalc(out[1]) ? 2 : 0;
}

uint16_t kVecCalcCrossLnCr(const tagDVT2D* c, double r, const tagDVT2D* line, tagDVT2D* out) {
    // Two points that are one make no line.
    if (samePointVecCalc(line[0], line[1], geomband::length(kEquPntTol, r))) return 0;
    const tagDVT2D d = _kVecCalcSubVec(&line[1], &line[0]);
    const double len = std::hypot(d.x, d.y);
    if (!(len > 0.0) || !std::isfinite(len)) return 0;
    // Worked with the unit direction u and the signed distance g of the line from the centre,
    // so that neither the line's length nor far-off points reach the bands.
    const tagDVT2D u{d.x / len, d.y / len};
    const tagDVT2D v0 = _kVecCalcSubVec(&line[0], c);
    const double g = u.x * v0.y - u.y * v0.x;
    const tagDVT2D f{c->x - g * u.y, c->y + g * u.x}; // the foot of the centre
    const double b = std::fabs(g);
    const double mag = std::max({geomband::magnitude(line[0]), geomband::magnitude(line[1]), geomband::magnitude(*c)});
    const double tol = geomband::lengthAt(kCrossLnCrTol, r, mag + r);
    double t = 0.0;    // half the chord
    double sign = 1.0; // +1: the first point lies along u from the foot
    if (b < tol) {
        // Through the centre: the first point on the side of line[0] (of line[1] when line[0]
        // is the centre).
        tagDVT2D v = v0;
        if (samePointVecCalc(v, {0.0, 0.0}, tol)) v = _kVecCalcSubVec(&line[1], c);
        sign = v.x * u.x + v.y * u.y >= 0.0 ? 1.0 : -1.0;
        t = std::sqrt(std::fmax(0.0, (r - b) * (r + b)));
    } else if (std::fabs(b - r) < tol) {
        t = 0.0;
    } else if (b > r) {
        return 0;
    } else {
        sign = g > 0.0 ? -1.0 : 1.0;
        t = std::sqrt((r - b) * (r + b));
    }
    out[0] = {f.x + sign * t * u.x, f.y + sign * t * u.y};
    out[1] = {f.x - sign * t * u.x, f.y - sign * t * u.y};
    return finiteVecCalc(out[0]) && finiteVecCalc(out[1]) ? 2 : 0;
}

int kVecCalcCross2Lin(const tagDVT2D* l1, const tagDVT2D* l2, tagDVT2D* out) {
    auto near8 = [](const tagDVT2D& a, const tagDVT2D& b) {
        return std::fabs(a.x - b.x) < kCross2LinEndTol && std::fabs(a.y - b.y) < kCross2LinEndTol;
    };
    const tagDVT2D B = (near8(l2[0], l1[1]) || near8(l2[1], l1[1])) ? l1[1] : l1[0];
    const tagDVT2D u0 = _kVecCalcSubVec(&l1[0], &B);
    const tagDVT2D u1 = _kVecCalcSubVec(&l1[1], &B);
    const tagDVT2D w0 = _kVecCalcSubVec(&l2[0], &B);
    const tagDVT2D w1 = _kVecCalcSubVec(&l2[1], &B);
    // The bands follow the lengths of lines shorter than 1 mm.
    const double s1 = std::min(1.0, std::hypot(u1.x - u0.x, u1.y - u0.y));
    const double s2 = std::min(1.0, std::hypot(w1.x - w0.x, w1.y - w0.y));
    const double A1 = zeroBelow(u1.y - u0.y, kCross2LinEndTol * s1);
    const double B1 = zeroBelow(u0.x - u1.x, kCross2LinEndTol * s1);
    const double C1 = u1.x * u0.y - u1.y * u0.x;
    const double A2 = zeroBelow(w1.y - w0.y, kCross2LinEndTol * s2);
    const double B2 = zeroBelow(w0.x - w1.x, kCross2LinEndTol * s2);
    const double C2 = w1.x * w0.y - w1.y * w0.x;
    const double det = A1 * B2 - B1 * A2;
    if (det != 0.0 && std::fabs(det) >= kCross2LinDetTol * s1 * s2) {
        const tagDVT2D p{(B1 * C2 - B2 * C1) / det + B.x, (A2 * C1 - A1 * C2) / det + B.y};
        if (!finiteVecCalc(p)) return 0; // beyond the range of doubles
        *out = p;
        return 1;
    }
    // Parallel: only lines that continue each other from a shared end have a crossing.
    static const int kPairs[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    const double endTol = kCross2LinDetTol * std::min(s1, s2);
    for (const auto& pr : kPairs) {
        const tagDVT2D& P = l1[pr[0]];
        if (kDistance2D(&P, &l2[pr[1]]) >= endTol) continue;
        const tagDVT2D& O1 = l1[1 - pr[0]];
        const tagDVT2D& O2 = l2[1 - pr[1]];
        if (kDistance2D(&O1, &O2) < endTol) return 0;
        if ((O1.x - P.x) * (O2.x - P.x) + (O1.y - P.y) * (O2.y - P.y) < 0.0) {
            *out = P;
            return 1;
        }
        return 0;
    }
    return 0;
}

int kCalcCirc3Pts(const tagDVT2D* p1, const tagDVT2D* p2, const tagDVT2D* p3, double* r, tagDVT2D* c) {
    const tagDVT2D u = _kVecCalcSubVec(p2, p1);
    const tagDVT2D v = _kVecCalcSubVec(p3, p1);
    const double D = kVecCalcExtPrd(&u, &v);
    if (std::fabs(D) < kCirc3PtsCollinear) return 0;
    const double uu = u.x * u.x + u.y * u.y;
    const double vv = v.x * v.x + v.y * v.y;
    const double gx = (0.5 / D) * (uu * v.y - u.y * vv);
    const double gy = (0.5 / D) * (u.x * vv - uu * v.x);
    *r = std::hypot(gx, gy);
    *c = {p1->x + gx, p1->y + gy};
    return 1;
}

uint16_t kVecCalcCrossLnOv(const tagDVT2D* line, const tagDVT2D* c, double a, double b, double phi,
                           tagDVT2D* out) {
    const double size = std::min(a, b);
    if (samePointVecCalc(line[0], line[1], geomband::length(kEquPntTol, size))) return 0;
    const double s = std::sin(phi);
    const double co = std::cos(phi);
    // The line in the ellipse's frame: a point q1, the unit direction w and the signed distance
    // g of the line from the centre (the bands then depend on neither the line's length nor
    // on where its points lie). g is the same in either frame: it is taken before turning.
    tagDVT2D q1;
    kVecCalcEarcAxisRot(&line[0], &q1, c, s, co);
    const double ddx = line[1].x - line[0].x;
    const double ddy = line[1].y - line[0].y;
    const double len = std::hypot(ddx, ddy);
    if (!(len > 0.0) || !std::isfinite(len)) return 0;
    const tagDVT2D u{ddx / len, ddy / len};
    const tagDVT2D w{u.x * co + u.y * s, u.y * co - u.x * s};
    const double g = u.x * (line[0].y - c->y) - u.y * (line[0].x - c->x);
    const double dist = std::fabs(g);
    const double mag = std::max({geomband::magnitude(line[0]), geomband::magnitude(line[1]), geomband::magnitude(*c)});
    const double tol = geomband::lengthAt(kCrossLnOvTol, size, mag + std::max(a, b));
    // Along an axis when the line strays from it by less than the band over the ellipse.
    const bool alongX = std::fabs(w.y) * std::max(a, b) <= tol;
    const bool alongY = std::fabs(w.x) * std::max(a, b) <= tol;
    // A line parallel to an axis touches when it lies within this of the ellipse's top.
    auto touchAt = [&](double r) { return std::max(kCrossLnOvTouch * r, geomband::rounding(mag + std::max(a, b))); };
    tagDVT2D pts[2];
    uint16_t n = 0;
    if (alongX && std::fabs(dist - b) < touchAt(b)) {
        pts[n++] = {0.0, q1.y > 0.0 ? b : -b};
    } else if (alongY && std::fabs(dist - a) < touchAt(a)) {
        pts[n++] = {q1.x > 0.0 ? a : -a, 0.0};
    } else {
        // h = H - g^2 is K per squared line length, about 2 sqrt(H) times the depth the line
        // reaches into the ellipse; its touching band follows the ellipse's width across the
        // line (sqrt(H)) and stays above the rounding of H and g^2.
        const double H = a * a * w.y * w.y + b * b * w.x * w.x;
        const double h = H - g * g;
        const double hTol =
            std::max(2 * kCrossLnOvTouch * H, geomband::roundingSq(std::sqrt(H), mag + std::max(a, b)));
        const tagDVT2D mid{-a * a * w.y * g / H, b * b * w.x * g / H}; // middle of the chord
        if (std::fabs(h) <= hTol) {
            pts[n++] = mid;
        } else if (h < -hTol) {
            return 0;
        } else if (alongX) {
            const double y0 = g / w.x; // the line's y at x = 0
            if (std::fabs(b - std::fabs(y0)) < touchAt(b)) {
                pts[n++] = {0.0, y0};
            } else {
                const double t = std::sqrt(std::fmax(0.0, (b - y0) * (b + y0))) * a / b;
                pts[n++] = {t, y0};
                pts[n++] = {-t, y0};
            }
        } else if (alongY) {
            const double x0 = -g / w.y; // the line's x at y = 0
            if (std::fabs(a - std::fabs(x0)) < touchAt(a)) {
                pts[n++] = {x0, 0.0};
            } else {
                const double t = std::sqrt(std::fmax(0.0, (a - x0) * (a + x0))) * b / a;
                pts[n++] = {x0, t};
                pts[n++] = {x0, -t};
            }
        } else {
            const double e = a * b * std::sqrt(h) / H; // half the chord
            pts[n++] = {mid.x + e * w.x, mid.y + e * w.y};
            pts[n++] = {mid.x - e * w.x, mid.y - e * w.y};
        }
    }
    uint16_t kept = 0;
    for (uint16_t i = 0; i < n; ++i) {
        kVecCalcEarcAxisOrg(&pts[i], &out[kept], c, s, co);
        if (finiteVecCalc(out[kept])) ++kept;
    }
    return kept;
}

int kVecCalcCrossLinLinPnt(tagDVT2D* out, const tagDVT2D* p1, const tagDVT2D* p2, const tagDVT2D* q1,
                           const tagDVT2D* q2) {
    // Worked relative to p1, so that far-off coordinates keep their precision.
    const tagDVT2D o = *p1;
    const tagDVT2D a2 = _kVecCalcSubVec(p2, &o);
    const tagDVT2D b1 = _kVecCalcSubVec(q1, &o);
    const tagDVT2D b2 = _kVecCalcSubVec(q2, &o);
    double A1 = a2.y;
    double B1 = -a2.x;
    double C1 = 0.0;
    double A2 = b2.y - b1.y;
    double B2 = b1.x - b2.x;
    double C2 = b2.x * b1.y - b2.y * b1.x;
    const double det = A1 * B2 - A2 * B1;
    if (std::fabs(det) < kLinLinTol) return 0;
    A1 = zeroBelow(A1, kLinLinTol);
    B1 = zeroBelow(B1, kLinLinTol);
    C1 = zeroBelow(C1, kLinLinTol);
    A2 = zeroBelow(A2, kLinLinTol);
    B2 = zeroBelow(B2, kLinLinTol);
    C2 = zeroBelow(C2, kLinLinTol);
    const tagDVT2D p{(B1 * C2 - B2 * C1) / det + o.x, (A2 * C1 - A1 * C2) / det + o.y};
    if (!finiteVecCalc(p)) return 0; // beyond the range of doubles
    *out = p;
    return 1;
}

int kVecCalcCheckAreaPnt(const tagDVT2D* p, const tagDVT2D* lo, const tagDVT2D* hi) {
    return (lo->x <= p->x && p->x <= hi->x && lo->y <= p->y && p->y <= hi->y) ? 1 : 0;
}

int kVecCalcRubberPnt(const tagDVT2D* p1, const tagDVT2D* p2, const double* d, const double* angle,
                      tagDVT2D* out) {
    if (std::fabs(*d) < kRubberTol) {
        *out = *p2;
        return 1;
    }
    double L = 0.0;
    if (!_kVecCalcDist(p1, p2, &L)) return 0;
    const tagDVT2D p = *p2;
    tagDVT2D o{p.x - (*d / L) * (p1->x - p.x), p.y - (*d / L) * (p1->y - p.y)};
    if (std::fabs(*angle) > kRubberTol) {
        const tagDVT2D v = _kVecCalcSubVec(&o, &p);
        const tagDVT2D t = _kVecCalcRotVec(*angle, &v);
        o = _kVecCalcAddVec(&p, &t);
    }
    *out = o;
    return 1;
}

int kVecCalcArcDivide(const tagDVT2D* c, const tagDVT2D* s, const tagDVT2D* e, tagDVT2D* out) {
    const double t = _kVecCalcAngle3P(c, s, e) / 2.0;
    if (std::fabs(t) < kArcDivideTol) return 0;
    const double R = kDistance2D(s, c);
    const double alpha = _kVecCalcAngle2P(c, s) + t;
    *out = {c->x + R * std::cos(alpha), c->y + R * std::sin(alpha)};
    return 1;
}

int kVecCalcCheckArcRad(const tagDVT2D* p, const tagDVT2D* c, const tagDVT2D* s, const tagDVT2D* e) {
    const double sweep = _kVecCalcAngle3P(c, s, e);
    double beta = _kVecCalcAngle3P(c, s, p);
    if (std::fabs(beta - kTwoPiVecCalc) < kArcRadTol) beta = 0.0;
    return sweep - beta >= -kArcRadTol ? 1 : 0;
}

int kVecCalcCCPnt(const tagDVT2D* c1, double r1, const tagDVT2D* c2, double r2, tagDVT2D* out) {
    tagDVT2D pts[2];
    const uint16_t n = kVecCalcCross2Cir(c1, r1, c2, r2, pts);
    if (n == 0) return 0;
    *out = n == 1 ? pts[0] : pts[kVecCalcPntNear(out, pts, 2)];
    return 1;
}

int kVecCalcMoveCarcPnt(tagDVT2D* p, const tagDVT2D* c, double r) {
    if (kVecCalcCheckEquPnt(p, c)) return 0;
    const double d = kDistance2D(p, c);
    *p = {c->x + r * (p->x - c->x) / d, c->y + r * (p->y - c->y) / d};
    return 1;
}

int kVecCalcMoveElpsPnt(tagDVT2D* p, const tagDVT2D* c, double a, double b, double phi) {
    if (kVecCalcCheckEquPnt(p, c)) return 0;
    const double s = std::sin(phi);
    const double co = std::cos(phi);
    tagDVT2D q;
    kVecCalcEarcAxisRot(p, &q, c, s, co);
    const double k = std::hypot(q.x / a, q.y / b);
    if (k > kMoveElpsZero) {
        q = {q.x / k, q.y / k};
        kVecCalcEarcAxisOrg(&q, p, c, s, co);
    }
    return 1;
}
