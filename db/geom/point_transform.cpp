/*
 * Turns, mirrors, scales and shifts points by plain coordinate arithmetic, keeping no state
 * between calls. The array functions loop over simple one-point steps, and the harder cases are
 * built from easier ones: a mirror about a slanted line is a turn, a flip about a horizontal line
 * and a turn back. The combined transform first classifies its parts, then runs those in force in
 * a fixed order. Sine and cosine are used as given, so a pair that is not of unit length also
 * changes sizes.
 */
#include "db/geom/point_transform.h"

#include <cmath>

namespace {

// _kTransSRMMiVt2Ds: tolerance with which the parts of the transform are classified.
constexpr double kTransSRMMiTol = 1e-6;
// _kGetTransType: a rotation is void when |sin| is below tol and cos above this.
constexpr double kTransTypeRotVoidCos = 0.99999;

inline void rotateAbout(tagDVT2D& p, const tagDVT2D& c, double s, double co) {
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    // Both offsets are taken before p is written, so the new y still uses the old x. With s = 1
    // and co = 0, (3, 1) about (1, 1) has offsets (2, 0) and lands on (1, 3).
    p.x = c.x + dx * co - dy * s;
    p.y = c.y + dx * s + dy * co;
}

} // namespace

void _kRotateDir(tagDVT2D dir, tagDVT2D* out, double angle) {
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    *out = {dir.x * c - dir.y * s, dir.x * s + dir.y * c};
}

void _kRotateVt2D(tagDVT2D p, tagDVT2D* out, tagDVT2D c, double sin, double cos) {
    rotateAbout(p, c, sin, cos);
    *out = p;
}

void _kRotateVt2Ds(int n, tagDVT2D* points, const tagDVT2D* c, double sin, double cos) {
    const tagDVT2D cc = *c; // c may be one of the points
    for (int i = 0; i < n; ++i)
        rotateAbout(points[i], cc, sin, cos);
}

void _kRotateVt2Ds(int n, const tagDVT2D* in, tagDVT2D* out, const tagDVT2D* c, double sin, double cos) {
    // Copied because c may lie in out, where an earlier pass of the loop would overwrite it.
    const tagDVT2D cc = *c;
    for (int i = 0; i < n; ++i) {
        tagDVT2D p = in[i];
        rotateAbout(p, cc, sin, cos);
        out[i] = p;
    }
}

void _kMirrorVt2Ds(int n, tagDVT2D* points, double y0) {
    for (int i = 0; i < n; ++i)
        points[i].y = 2.0 * y0 - points[i].y;
}

void _kMirrorYVt2Ds(int n, tagDVT2D* points, double x0) {
    for (int i = 0; i < n; ++i)
        points[i].x = 2.0 * x0 - points[i].x;
}

void _kMirrorVT2Ds(int n, tagDVT2D* points, const tagDVT2D* c, double sin, double cos) {
    const tagDVT2D cc = *c;
    // Turning by minus the angle lays the axis level through cc. For an axis at 45 degrees through
    // the origin, (1, 0) goes to (0.707, -0.707), flips to (0.707, 0.707) and turns back to (0,
    // 1).
    _kRotateVt2Ds(n, points, &cc, -sin, cos);
    _kMirrorVt2Ds(n, points, cc.y);
    _kRotateVt2Ds(n, points, &cc, sin, cos);
}

void _kMirrorVt2Ds(int n, tagDVT2D* points, const tagDVT2D* l1, const tagDVT2D* l2) {
    const tagDVT2D a = *l1; // the line may be given by points of the array
    const tagDVT2D b = *l2;
    // Also catches l1 equal to l2, which would otherwise divide by a zero length; the mirror line
    // is then the horizontal through that point.
    if (b.y - a.y == 0.0) {
        _kMirrorVt2Ds(n, points, a.y);
        return;
    }
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    _kMirrorVT2Ds(n, points, &a, (b.y - a.y) / len, (b.x - a.x) / len);
}

void _kMirrorDir(tagDVT2D* dir, double sin, double cos) {
    const double x = dir->x * cos + dir->y * sin; // turned by minus the angle
    const double y = -(-dir->x * sin + dir->y * cos);
    *dir = {x * cos - y * sin, x * sin + y * cos};
}

void _kMoveVt2Ds(int n, tagDVT2D* points, double dx, double dy) {
    for (int i = 0; i < n; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
}

void _kMoveVt2Ds(int n, const tagDVT2D* in, tagDVT2D* out, double dx, double dy) {
    for (int i = 0; i < n; ++i)
        out[i] = {in[i].x + dx, in[i].y + dy};
}

void _kScaleVt2D(tagDVT2D* p, const tagDVT2D* c, double f) {
    const tagDVT2D cc = *c;
    p->x = cc.x + f * (p->x - cc.x);
    p->y = cc.y + f * (p->y - cc.y);
}

void _kScaleVt2Ds(int n, tagDVT2D* points, const tagDVT2D* c, double f) {
    const tagDVT2D cc = *c;
    for (int i = 0; i < n; ++i)
        _kScaleVt2D(&points[i], &cc, f);
}

void _kScaleLens(int n, double* lengths, double f) {
    for (int i = 0; i < n; ++i)
        lengths[i] *= f;
}

int _kGetTransType(double s, double sin, double cos, double dx, double dy, double tol) {
    int type = 0;
    // One offset reaching tol brings the whole move into force, the smaller offset included.
    if (std::fabs(dx) >= tol || std::fabs(dy) >= tol) type |= 1;
    if (s < 1.0 - tol || s > 1.0 + tol) type |= 2;
    // A half turn has sine 0 too: the cosine tells it from no turn.
    if (!(std::fabs(sin) < tol && cos > kTransTypeRotVoidCos)) type |= 4;
    return type;
}

void _kTransSRMMiVt2Ds(int n, tagDVT2D* points, const tagDVT2D* c, double s, double sin, double cos,
                       double dx, double dy, int mirrorY, int mirrorX) {
    const tagDVT2D cc = *c;
    const int type = _kGetTransType(s, sin, cos, dx, dy, kTransSRMMiTol);
    if (mirrorY) _kMirrorVt2Ds(n, points, cc.y);
    if (mirrorX) _kMirrorYVt2Ds(n, points, cc.x);
    if (type & 2) _kScaleVt2Ds(n, points, &cc, s);
    if (type & 4) _kRotateVt2Ds(n, points, &cc, sin, cos);
    // Last, so that the offset is neither scaled nor turned: with c at the origin, s = 2, a
    // quarter turn and a move of (1, 0), (2, 0) goes to (4, 0), (0, 4) and (1, 4).
    if (type & 1) _kMoveVt2Ds(n, points, dx, dy);
}
