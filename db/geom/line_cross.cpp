#include "db/geom/line_cross.h"

#include "db/geom/geom_band.h"
#include "db/geom/vec_calc.h"

#include <algorithm>
#include <cmath>

namespace {

// _kGetCrossVtPdLnEl: tangency band of h; axis-parallel directions; tangency band of s; one point for small
// e. Stated for ellipses of 1 mm and more; smaller ones shrink them (geom_band.h).
constexpr double kLnElTangent = 1e-6;
constexpr double kLnElAxisTol = 1e-6;
constexpr double kLnElOnePoint = 1e-6;
// _kGetCrossVtP2LnEl: points closer than this make no line.
constexpr double kLnElLineZero = 1e-20;
// kCalCirc2PR, kCalCirc3P: points closer than this are one.
constexpr double kCirc2PRSame = 1e-6;
constexpr double kCirc3PSame = 1e-6;

// Line coefficients through p and q, relative to o.
tyLINE_COFF lineOf(const tagDVT2D& p, const tagDVT2D& q, const tagDVT2D& o) {
    tyLINE_COFF l;
    l.a = q.y - p.y;
    l.b = p.x - q.x;
    l.c = -(l.a * (p.x - o.x) + l.b * (p.y - o.y));
    return l;
}

// Crossing of the infinite lines a and b (two points each); false when parallel.
bool crossLinesLineCross(const tagDVT2D* a, const tagDVT2D* b, tagDVT2D& out) {
    const tagDVT2D o = a[0]; // worked relative to a[0] for precision far from the origin
    const tyLINE_COFF L1 = lineOf(a[0], a[1], o);
    const tyLINE_COFF L2 = lineOf(b[0], b[1], o);
    double x = 0.0;
    double y = 0.0;
    if (!Linear2_Equ_Solve(&L1, &L2, &x, &y)) return false;
    out = {x + o.x, y + o.y};
    return true;
}

// Keeps the points of pts[0..n) that lie on the segment seg, in order; returns their number.
int keepOnSegment(const tagDVT2D* seg, tagDVT2D* pts, int n) {
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (_kIsVtBetween2P(seg, &pts[i])) pts[k++] = pts[i];
    return k;
}

void copyOut(tagDVT2D* out, const tagDVT2D* pts, int n) {
    if (!out) return;
    for (int i = 0; i < n; ++i)
        out[i] = pts[i];
}

} // namespace

int Linear2_Equ_Solve(const tyLINE_COFF* L1, const tyLINE_COFF* L2, double* x, double* y) {
    const double det = L1->a * L2->b - L1->b * L2->a;
    if (det == 0.0) return 0;
    const double px = (L1->b * L2->c - L2->b * L1->c) / det;
    const double py = (L2->a * L1->c - L1->a * L2->c) / det;
    if (!std::isfinite(px) || !std::isfinite(py)) return 0; // beyond the range of doubles
    *x = px;
    *y = py;
    return 1;
}

int _kIsVtBetween2P(const tagDVT2D* seg, const tagDVT2D* p) {
    const double d = (seg[0].x - p->x) * (seg[1].x - p->x) + (seg[0].y - p->y) * (seg[1].y - p->y);
    return d <= 0.0 ? 1 : 0;
}

int _kGetCrossVtP2LnLn(tagDVT2D* out, const tagDVT2D* l1, const tagDVT2D* l2, int bounded) {
    tagDVT2D c;
    if (!crossLinesLineCross(l1, l2, c)) return 0;
    if (bounded && !(_kIsVtBetween2P(l1, &c) && _kIsVtBetween2P(l2, &c))) return 0;
    if (out) *out = c;
    return 1;
}

int _kGetCrossVtP2LnPoly(tagDVT2D* out, const tagDVT2D* l, int n, const tagDVT2D* points, int max,
                         int closed) {
    if (n < 2) return 0;
    int count = 0;
    auto edge = [&](const tagDVT2D& a, const tagDVT2D& b) {
        const tagDVT2D e[2] = {a, b};
        tagDVT2D c;
        if (!_kGetCrossVtP2LnLn(&c, l, e, 1)) return false;
        if (out) out[count] = c;
        ++count;
        return max > 0 && count >= max;
    };
    if (closed && edge(points[n - 1], points[0])) return count;
    for (int i = 0; i + 1 < n; ++i)
        if (edge(points[i], points[i + 1])) break;
    return count;
}

int _kGetCrossVtP2LnCirc(tagDVT2D* out, const tagDVT2D* l, const tagDVT2D* c, double r, int bounded) {
    tagDVT2D pts[2];
    int n = kVecCalcCrossLnCr(c, r, l, pts);
    if (bounded) n = keepOnSegment(l, pts, n);
    copyOut(out, pts, n);
    return n;
}

int _kGetCrossVtPdLnEl(const tagDVT2D* p, const tagDVT2D* u, const tagDVT2D* c, double a, double b,
                       double angle, tagDVT2D* out) {
    const bool turned = angle != 0.0;
    const double s = turned ? std::sin(angle) : 0.0;
    const double co = turned ? std::cos(angle) : 1.0;
    const tagDVT2D q{p->x - c->x, p->y - c->y};
    // The signed distance of the line from the centre is the same in either frame: taken
    // before turning, so that a far-off p keeps it exact.
    const double g = u->x * q.y - u->y * q.x;
    tagDVT2D w = *u;
    if (turned) w = {w.x * co + w.y * s, -w.x * s + w.y * co};
    const double big = std::max(a, b);
    const double mag = std::max(geomband::magnitude(*p), geomband::magnitude(*c)) + big;
    const double H = w.y * w.y * a * a + w.x * w.x * b * b;
    double h = H - g * g;
    // The touching band of h follows the ellipse's width across the line (H).
    const double hTol = std::max(kLnElTangent * std::min(1.0, H), geomband::roundingSq(std::sqrt(H), mag));
    if (h < 0.0) {
        if (h > -hTol)
            h = 0.0;
        else
            return 0;
    }
    const double tol = geomband::lengthAt(kLnElOnePoint, std::min(a, b), mag);
    tagDVT2D pts[2];
    int n = 0;
    // Along an axis when the line strays from it by less than the band over the ellipse: the
    // line is then taken where it crosses the other axis, at v, and A is the semi-axis along it.
    auto alongAxis = [&](double A, double B, double v, bool alongX) {
        const double sq = B * B - v * v;
        const double sqTol = std::max(geomband::area(kLnElTangent, B), geomband::roundingSq(B, mag));
        if (sq < -sqTol) return;
        if (sq < sqTol) {
            pts[n++] = alongX ? tagDVT2D{0.0, v} : tagDVT2D{v, 0.0};
            return;
        }
        const double t = A * std::sqrt(sq) / B;
        pts[n++] = alongX ? tagDVT2D{t, v} : tagDVT2D{v, t};
        pts[n++] = alongX ? tagDVT2D{-t, v} : tagDVT2D{v, -t};
    };
    if (std::fabs(w.y) < kLnElAxisTol && std::fabs(w.y) * big <= tol) {
        alongAxis(a, b, g / w.x, true);
    } else if (std::fabs(w.x) < kLnElAxisTol && std::fabs(w.x) * big <= tol) {
        alongAxis(b, a, -g / w.y, false);
    } else {
        // The middle of the chord and half its length along w: the first point has the
        // smaller x when w points along +x.
        const tagDVT2D mid{-a * a * w.y * g / H, b * b * w.x * g / H};
        const double k = a * b * std::sqrt(h) / H;
        if (k < tol) {
            pts[n++] = mid;
        } else {
            pts[n++] = {mid.x - k * w.x, mid.y - k * w.y};
            pts[n++] = {mid.x + k * w.x, mid.y + k * w.y};
        }
    }
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        tagDVT2D v = pts[i];
        if (turned) v = {v.x * co - v.y * s, v.x * s + v.y * co};
        v = {v.x + c->x, v.y + c->y};
        if (std::isfinite(v.x) && std::isfinite(v.y)) pts[kept++] = v;
    }
    copyOut(out, pts, kept);
    return kept;
}

int _kGetCrossVtP2LnEl(tagDVT2D* out, const tagDVT2D* l, const tagDVT2D* c, double a, double b, double angle,
                       int bounded) {
    const double dx = l[1].x - l[0].x;
    const double dy = l[1].y - l[0].y;
    const double len = std::hypot(dx, dy);
    if (len < kLnElLineZero) return 0;
    const tagDVT2D u{dx / len, dy / len};
    tagDVT2D pts[2];
    int n = _kGetCrossVtPdLnEl(&l[0], &u, c, a, b, angle, pts);
    if (bounded) n = keepOnSegment(l, pts, n);
    copyOut(out, pts, n);
    return n;
}

int kCalCirc2PR(double r, const tagDVT2D* p1, const tagDVT2D* p2, tagDVT2D* centre) {
    const double dx = p2->x - p1->x;
    const double dy = p2->y - p1->y;
    const double d = std::hypot(dx, dy);
    if (d < kCirc2PRSame) return 0;
    const double s = r * r - d * d / 4.0;
    if (s < 0.0) return 0;
    const double k = std::sqrt(s) / d;
    centre->x = p1->x + dx / 2.0 - k * dy;
    centre->y = p1->y + dy / 2.0 + k * dx;
    return 1;
}

int kCalCirc3P(const tagDVT2D* p1, const tagDVT2D* p2, const tagDVT2D* p3, tagDVT2D* centre, double* r) {
    if (std::hypot(p2->x - p1->x, p2->y - p1->y) < kCirc3PSame) return 0;
    if (std::hypot(p3->x - p2->x, p3->y - p2->y) < kCirc3PSame) return 0;
    // Perpendicular bisectors, relative to p1.
    auto bisector = [&](const tagDVT2D& a, const tagDVT2D& b) {
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double mx = (a.x + b.x) / 2.0 - p1->x;
        const double my = (a.y + b.y) / 2.0 - p1->y;
        return tyLINE_COFF{dx, dy, -(mx * dx + my * dy)};
    };
    const tyLINE_COFF L1 = bisector(*p1, *p2);
    const tyLINE_COFF L2 = bisector(*p2, *p3);
    double x = 0.0;
    double y = 0.0;
    if (!Linear2_Equ_Solve(&L1, &L2, &x, &y)) return 0;
    *centre = {x + p1->x, y + p1->y};
    *r = std::hypot(x, y);
    return 1;
}

int _kClipSegParam(const tagDVT2D& a, const tagDVT2D& b, double xmin, double ymin, double xmax, double ymax,
                   double& t0, double& t1) {
    t0 = 0.0;
    t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - xmin, xmax - a.x, a.y - ymin, ymax - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return 0;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) {
            if (r > t1) return 0;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return 0;
            t1 = std::min(t1, r);
        }
    }
    return 1;
}
