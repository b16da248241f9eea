/*
 * Computes the geometry of a full ellipse and of an elliptic arc: transforms, extents, lengths,
 * crossings, offsets, hit tests and drawing. Most point tests first turn the point into the
 * ellipse's own frame, where the axes are those of x and y. The arc stores its centre, two ends
 * and a direction but no parameters; _ckGetTermParam derives the counter-clockwise range from them
 * on each call, and the extent, scan line, middle point and hit test rely on it. Whatever changes
 * an arc must therefore keep ends, radii, angle and dir consistent.
 */
#include "db/core/prim_geom_ellipse.h"

#include "db/core/prim_geom.h"
#include "db/draw/kdc.h"
#include "db/geom/area_moment.h"
#include "db/geom/distance.h"
#include "db/geom/ellipse_foot.h"
#include "db/geom/geom_band.h"
#include "db/geom/line_cross.h"
#include "db/geom/point_transform.h"
#include "db/geom/projection.h"
#include "db/geom/reg2d.h"
#include "db/geom/scan_crs.h"
#include "db/geom/vec_angle.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <utility>

// The ckIsClone methods compare records as raw bytes over these sizes, so the layout must hold
// exactly.
static_assert(offsetof(tagZlOVAL, vc) == 0 && sizeof(tagZlOVAL) == kZlOvalRecSize);
// Three points of two doubles fill the first 48 bytes. The size is checked at the end of dir, not
// through sizeof, because alignment may pad the struct after it.
static_assert(offsetof(tagZlEARC, a) == 48 && offsetof(tagZlEARC, dir) + sizeof(int32_t) == kZlEarcRecSize);

namespace {

constexpr double kTwoPiPrimGeomEllipse = 2.0 * std::numbers::pi;

// Integration tolerance of the lengths (relative to the larger radius).
constexpr double kLengthTolr = 1e-6;
// Offsets that leave a radius below this fail.
constexpr double kMinRadiusPrimGeomEllipse = 1e-6;
// Elliptic arc: slack of the sweep test.
constexpr double kEarcInArcSlack = 1e-6;
// Elliptic arc scan line and hit test: slack of the parameter range.
constexpr double kEarcParamSlack = 1e-10;
// Elliptic arc scan line: squared distance within which a crossing at an end counts (for an
// ellipse of 1 mm and more; smaller ones shrink it, geom_band.h).
constexpr double kEarcScanEndTolr2 = 1e-6;
// Hit test: a frame radius this small is the centre.
constexpr double kSelCentreZero = 1e-200;
// A sweep below 0.005 degree is picked as the whole ellipse.
constexpr double kEarcClosedSpan = 0.005 * std::numbers::pi / 180.0;

// Shared by all ovals: a call on another oval overwrites the points too, so a caller that needs
// them longer must copy them.
tagDVT2D g_ovalPaBuf[5];
tagDVT2D g_ovalAnyBuf[1];
// Handed out through a non-const pointer, so a write by one caller would change the kinds of every
// arc.
BYTE g_earcPaKinds[3] = {0xFE, 0, 0};

void scaleAboutPrimGeomEllipse(tagDVT2D& p, const tagDVT2D& c, double f) {
    p = {c.x + f * (p.x - c.x), c.y + f * (p.y - c.y)};
}

// Angle turned by (sin, cos), kept non-negative.
double turnAngle(double angle, double sin, double cos) {
    // atan2 gives the signed turn: 0.5 turned by -pi/2 is -1.071 and becomes 5.212. Nothing is
    // taken off at the top, so 6 turned by 1 stays 7, which means the same axes.
    double a = angle + std::atan2(sin, cos);
    // Whole turns at once, so that a huge angle (from a damaged file) does not loop.
    if (a < -kTwoPiPrimGeomEllipse) a = std::fmod(a, kTwoPiPrimGeomEllipse);
    // fmod keeps the sign, so a is at least -2 pi here and one pass is enough. A NaN fails the
    // test and leaves the loop.
    while (a < 0.0)
        a += kTwoPiPrimGeomEllipse;
    return a;
}

// pt in the frame of the ellipse (c, angle).
tagDVT2D toFrame(const tagDVT2D& pt, const tagDVT2D& c, double angle) {
    // Turns by minus angle about the centre, so that x runs along the radius a. With the centre at
    // the origin and angle pi/2, (0, 3) becomes (3, 0).
    const double co = std::cos(angle), s = std::sin(angle);
    const double dx = pt.x - c.x, dy = pt.y - c.y;
    return {dx * co + dy * s, -dx * s + dy * co};
}

// The parameter t is not the direction seen from the centre: for a = 4, b = 2, angle 0 and t =
// pi/4 the point is (2.83, 1.41), which lies at 26.6 degrees.
tagDVT2D ellipsePoint(const tagDVT2D& c, double a, double b, double angle, double t) {
    const double co = std::cos(angle), s = std::sin(angle);
    const double x = a * std::cos(t), y = b * std::sin(t);
    return {c.x + x * co - y * s, c.y + x * s + y * co};
}

// The five feature points of an ellipse.
void ellipseFeatures(const tagZlOVAL& o, tagDVT2D* out) {
    const double co = std::cos(o.angle), s = std::sin(o.angle);
    const tagDVT2D& c = o.vc;
    // The order matters: the centre, then the parameters 0, pi/2, pi and 3 pi/2. _ckGetSegMiddleVt
    // drops the first and returns the rest.
    out[0] = c;
    out[1] = {c.x + o.a * co, c.y + o.a * s};
    out[2] = {c.x - o.b * s, c.y + o.b * co};
    out[3] = {c.x - o.a * co, c.y - o.a * s};
    out[4] = {c.x + o.b * s, c.y - o.b * co};
}

// The crossings of the horizontal line at y with the ellipse, ordered by x; 0, 1 or 2.
int scanEllipse(const tagDVT2D& c, double a, double b, double angle, double y, tagDVT2D* pts) {
    const tagDVT2D p{0.0, y};
    const tagDVT2D u{1.0, 0.0};
    const int n = _kGetCrossVtPdLnEl(&p, &u, &c, a, b, angle, pts);
    // Both ckCalCrossVt methods give the first point the sign of the left side, so the order must
    // be by x whatever order the solver returns.
    if (n == 2 && pts[1].x < pts[0].x) std::swap(pts[0], pts[1]);
    return n;
}

// The point of the ellipse (c, a, b, angle) nearest to pt (the foot of the perpendicular);
// 0 (out unchanged) at the centre, where the ray projection has no direction either.
int nearestOnEllipse(const tagDVT2D& c, double a, double b, double angle, const tagDVT2D* pt, tagDVT2D* out) {
    tagDVT2D ray;
    // The ray projection serves twice: its failure reveals the centre, and its point is the answer
    // when a radius is not positive.
    if (!_kGetPrjVt_Elli(pt, &c, a, b, angle, &ray)) return 0;
    if (!(a > 0.0 && b > 0.0)) {
        *out = ray;
        return 1;
    }
    // Start and end are the same point, at parameter 0, so the record stands for the full ellipse
    // rather than a part of it.
    tagZlEARC e{};
    e.vt[0] = c;
    e.vt[1] = e.vt[2] = ellipsePoint(c, a, b, angle, 0.0);
    e.a = a;
    e.b = b;
    e.angle = angle;
    e.dir = 1;
    _kVecCalcPerElps(&e, pt, pt, out, 0);
    return 1;
}

void setCrossingPrimGeomEllipse(tagDVT2DMN& rec, double x, double y, int dir) {
    rec.x = x;
    rec.y = y;
    rec.n = dir;
}

// q (in the ellipse's own frame) lies within the ellipse's box widened by t, as every point
// within t of the ellipse does.
bool inWidenedBox(const tagDVT2D& q, double a, double b, double t) {
    return std::fabs(q.x) <= a + t && std::fabs(q.y) <= b + t;
}

// The oval's hit rule on the ellipse (c, a, b, angle): the distance to the nearest point of the
// ellipse; 0 without a hit (*inside cleared when pt lies outside the widened box).
int selectEllipse(const tagDVT2D& c, double a, double b, double angle, const tagDVT2D* pt, double t,
                  double* dist2, bool* inside) {
    // Two cheap rejections come before the costly nearest point. Both leave *dist2 untouched.
    const tagDVT2D q = toFrame(*pt, c, angle);
    *inside = inWidenedBox(q, a, b, t);
    if (!*inside) return 0;
    // u is 1 on the ellipse, below 1 inside and above it outside. With a = 4, b = 2 and t = 0.1,
    // the point (0, 0.5) gives u = 0.25; it is off by 0.75, more than 0.05, and is refused.
    const double u = std::hypot(q.x / a, q.y / b);
    // (x/a, y/b) of a point within t of the ellipse lies within t / min(a, b) of the unit circle.
    if (u > kSelCentreZero && std::fabs(u - 1.0) > t / std::fmin(a, b)) return 0;
    double d2 = 0.0;
    tagDVT2D foot;
    if (u <= kSelCentreZero || !nearestOnEllipse(c, a, b, angle, pt, &foot)) {
        // From the centre the nearest points are the ends of the shorter axis, so this is a hit
        // only when t reaches the smaller radius.
        const double m = std::fmin(a, b);
        d2 = m * m;
    } else {
        d2 = kDistance2Dp2(pt, &foot);
    }
    // Written before the tolerance is applied, so a return of 0 can still leave a distance here;
    // callers must go by the result.
    if (dist2) *dist2 = d2;
    return d2 <= t * t ? 1 : 0;
}

} // namespace

// ---------------------------------------------------------------- oval

void _CZlOval::ckMove(double dx, double dy) {
    vc.x += dx;
    vc.y += dy;
}

void _CZlOval::ckScale(const tagDVT2D* base, double f) {
    // base may be the centre itself: the difference is then zero and the centre stays where it is,
    // so no copy is needed.
    scaleAboutPrimGeomEllipse(vc, *base, f);
    a *= f;
    b *= f;
}

void _CZlOval::ckRotate(const tagDVT2D* base, double sin, double cos) {
    const tagDVT2D bp = *base; // base may be the centre
    _kRotateVt2Ds(1, &vc, &bp, sin, cos);
    angle = turnAngle(angle, sin, cos);
}

void _CZlOval::_ckMirror(double y) {
    vc.y = 2.0 * y - vc.y;
    // Mirroring negates the angle; the added turn keeps it non-negative for angles up to 2 pi, so
    // 0.5 becomes 5.783.
    angle = kTwoPiPrimGeomEllipse - angle;
}

void _CZlOval::ckCalReg2D(CKDReg2D* reg) const {
    if (!reg) return;
    const double co = std::cos(angle), s = std::sin(angle);
    // The largest value of a cos t cos(angle) - b sin t sin(angle) over all t is the root of the
    // summed squares. For a = 4, b = 2 and angle pi/6, w is sqrt(13) = 3.606 and h is sqrt(7) =
    // 2.646.
    const double w = std::sqrt(a * a * co * co + b * b * s * s);
    const double h = std::sqrt(a * a * s * s + b * b * co * co);
    *reg = CKDReg2D(vc.x - w, vc.y - h, vc.x + w, vc.y + h);
}

double _CZlOval::ckCalLength() const {
    return _kCalcOvalLength(this, kLengthTolr);
}

double _CZlOval::_ckGetDeltaT() const {
    return kTwoPiPrimGeomEllipse;
}

int _CZlOval::coGetChkPoint(tagDVT2D* out) const {
    if (out) *out = vc;
    return 1;
}

tagDVT2D _CZlOval::ckGetPointAt(double t) const {
    return ellipsePoint(vc, a, b, angle, t);
}

int _CZlOval::ckGetFeatureVts(tagDVT2D* out) const {
    if (out) ellipseFeatures(*this, out);
    return 5;
}

int _CZlOval::ckGetDrawExVts(tagDVT2D* out, int* count) const {
    ckGetFeatureVts(out);
    if (count) *count = 5;
    return 1;
}

tagDVT2D* _CZlOval::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) const {
    ellipseFeatures(*this, g_ovalPaBuf);
    if (n) *n = 5;
    if (kinds) *kinds = nullptr;
    if (flag) *flag = 0;
    return g_ovalPaBuf;
}

int _CZlOval::_ckGetSegMiddleVt(tagDVT2D* out) const {
    if (out) {
        tagDVT2D f[5];
        ellipseFeatures(*this, f);
        for (int i = 0; i < 4; ++i)
            out[i] = f[i + 1];
    }
    return 4;
}

int _CZlOval::czGetAlignXVts(tagDVT2D* out) const {
    if (out) *out = vc;
    return 1;
}

int _CZlOval::czGetAlignYVts(tagDVT2D* out) const {
    return czGetAlignXVts(out);
}

int _CZlOval::ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) const {
    tagDVT2D d;
    const int ok = _kGet2dDir_Elli(pt, &vc, a, b, angle, &d);
    if (dir) *dir = d;
    return ok;
}

int _CZlOval::ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) const {
    return nearestOnEllipse(vc, a, b, angle, pt, out);
}

int _CZlOval::ckIsInSide(const tagDVT2D* pt, double tol) const {
    // tol is added to the radii, so the test uses a larger ellipse, not a band of even width. With
    // a = 4, b = 2 and tol = 1, the point (4.5, 1) in the frame gives 0.81 + 0.11 = 0.92 and is
    // inside.
    const tagDVT2D q = toFrame(*pt, vc, angle);
    const double ex = q.x / (a + tol), ey = q.y / (b + tol);
    return ex * ex + ey * ey <= 1.0 ? 1 : 0;
}

int _CZlOval::ckIsInSide(const CKDReg2D* reg, double tol) const {
    // An ellipse is convex, so four corners inside mean that the whole rectangle is inside.
    const tagDVT2D corners[4] = {
        reg->vmin, {reg->vmax.x, reg->vmin.y}, reg->vmax, {reg->vmin.x, reg->vmax.y}};
    for (const tagDVT2D& p : corners)
        if (!ckIsInSide(&p, tol)) return 0;
    return 1;
}

int _CZlOval::ckCalCrossVt(double y, tagDVT2DMN* out) const {
    tagDVT2D pts[2];
    const int n = scanEllipse(vc, a, b, angle, y, pts);
    // A touch neither enters nor leaves, so it gets its own code instead of a +1 and -1 pair. out
    // needs room for two records.
    if (n == 1) {
        setCrossingPrimGeomEllipse(out[0], pts[0].x, y, 2);
        return 1;
    }
    if (n != 2) return 0;
    setCrossingPrimGeomEllipse(out[0], pts[0].x, y, 1);
    setCrossingPrimGeomEllipse(out[1], pts[1].x, y, -1);
    return 2;
}

int _CZlOval::ckOffset(int side, double d) {
    // The new curve is again an ellipse; its distance from the old one is exactly d at the axis
    // ends. With b = 2, d = 2 and side -1, nb is 0 and the call fails before either radius
    // changes.
    const double na = side < 0 ? a - d : a + d;
    const double nb = side < 0 ? b - d : b + d;
    if (!(na >= kMinRadiusPrimGeomEllipse) || !(nb >= kMinRadiusPrimGeomEllipse))
        return 0; // also refuses a NaN distance
    a = na;
    b = nb;
    return 1;
}

int _CZlOval::ckIsClone(const tagZlOVAL* o) const {
    // Equality is of bytes, not of shape: angles 0 and 2 pi describe the same oval but do not
    // match.
    return std::memcmp(static_cast<const tagZlOVAL*>(this), o, kZlOvalRecSize) == 0 ? 1 : 0;
}

tagDVT2D* _CZlOval::_ckGetAnyVt(BYTE* closed) const {
    g_ovalAnyBuf[0] = {vc.x + a * std::cos(angle), vc.y + a * std::sin(angle)};
    if (closed) *closed = 1;
    return g_ovalAnyBuf;
}

int _CZlOval::ckSelectTolr(const tagDVT2D* pt, double t, double* dist2) const {
    bool inside = false;
    return selectEllipse(vc, a, b, angle, pt, t, dist2, &inside);
}

int _CZlOval::ckCalLnCrossVt(const tagDVT2D* seg, tagDVT2D* out, int within) const {
    // The solver writes to a local pair, so callers such as _ckSelectCross can pass no out and
    // still get the count.
    tagDVT2D x[2];
    const int n = _kGetCrossVtP2LnEl(x, seg, &vc, a, b, angle, within);
    if (out)
        for (int i = 0; i < n; ++i) out[i] = x[i];
    return n;
}

int _CZlOval::_ckSelectCross(const tagDVT2D* seg, int) const { return ckCalLnCrossVt(seg, nullptr, 1); }

int _CZlOval::ckDraw(CKDC* dc) const {
    if (!dc) return 0;
    dc->ckDrawOval(*this);
    dc->ckExportDrawOval(*this);
    return 1;
}

// ---------------------------------------------------------------- elliptic arc

void _CZlEarc::ckMove(double dx, double dy) {
    // vt holds the centre, start and end in this order, the layout that the static helpers of
    // _CZlArc take. Radii and angle do not depend on the position.
    _CZlArc::s_ckMoveHead(vt, dx, dy);
}

void _CZlEarc::ckScale(const tagDVT2D* base, double f) {
    const tagDVT2D bp = *base; // base may be one of the points
    for (tagDVT2D& p : vt)
        scaleAboutPrimGeomEllipse(p, bp, f);
    a *= f;
    b *= f;
}

void _CZlEarc::ckRotate(const tagDVT2D* base, double sin, double cos) {
    const tagDVT2D bp = *base; // base may be one of the points
    _kRotateVt2Ds(3, vt, &bp, sin, cos);
    angle = turnAngle(angle, sin, cos);
}

void _CZlEarc::_ckMirror(double y) {
    _kMirrorVt2Ds(3, vt, y);
    // A mirror reverses the sense of rotation. The upper half, run counter-clockwise, becomes the
    // lower half run clockwise between the mirrored ends; without the toggle the arc would cover
    // the other half.
    dir = dir == 1 ? 0 : 1;
    angle = kTwoPiPrimGeomEllipse - angle;
}

void _CZlEarc::ckReverseDir() {
    // Swapping the ends and toggling dir together keeps the same points covered; either step alone
    // would select the complementary part.
    std::swap(vt[1], vt[2]);
    dir = dir == 1 ? 0 : 1;
}

double _CZlEarc::ckGetParamOf(const tagDVT2D* pt) const {
    const tagDVT2D q = toFrame(*pt, vt[0], angle);
    // On the ellipse x' = a cos t and y' = b sin t, so both arguments carry the factor ab, which
    // cancels without a division. For a = 4 and b = 2, (2.83, 1.41) gives atan2(5.66, 5.66) =
    // pi/4.
    return std::atan2(a * q.y, b * q.x);
}

void _CZlEarc::_ckGetTermParam(double* t0, double* t1) const {
    // A clockwise arc from start to end covers the same points as a counter-clockwise one from end
    // to start, so the ends trade places and the range always rises.
    const tagDVT2D& S = dir == 1 ? vt[1] : vt[2];
    const tagDVT2D& E = dir == 1 ? vt[2] : vt[1];
    double s = ckGetParamOf(&S);
    if (s < 0.0) s += kTwoPiPrimGeomEllipse;
    double e = ckGetParamOf(&E);
    // Unwraps a sweep that passes parameter 0: from 3 pi/2 to pi/2 becomes 4.712 to 7.854. Equal
    // ends give a sweep of 0, not a full turn.
    while (e < s)
        e += kTwoPiPrimGeomEllipse;
    *t0 = s;
    *t1 = e;
}

tagDVT2D _CZlEarc::ckGetPointAt(double t) const {
    return ellipsePoint(vt[0], a, b, angle, t);
}

void _CZlEarc::ckCalReg2D(CKDReg2D* reg) const {
    if (!reg) return;
    CKDReg2D::kGetReg2D(vt[1], vt[2], reg);
    double t0 = 0.0, t1 = 0.0;
    _ckGetTermParam(&t0, &t1);
    const double co = std::cos(angle), s = std::sin(angle);
    // The parameters where dx/dt or dy/dt is zero, in the order leftmost, topmost, rightmost,
    // bottommost. At angle 0 they are pi, pi/2, 0 and -pi/2.
    const double ext[4] = {std::atan2(b * s, -a * co), std::atan2(b * co, a * s), std::atan2(-b * s, a * co),
                           std::atan2(-b * co, -a * s)};
    for (double t : ext) {
        // Raised to the first value not below t0, an extreme is in the sweep exactly when it is
        // below t1. One at t1 is the end point, which the box already holds.
        while (t < t0)
            t += kTwoPiPrimGeomEllipse;
        if (t < t1) reg->kExpand(ckGetPointAt(t));
    }
}

double _CZlEarc::ckCalLength() const {
    tagZlEARC e = *this;
    // Any dir other than 1 means clockwise in this class; the copy passes it on as a plain 0.
    e.dir = dir == 1 ? 1 : 0;
    return _kCalcEarcLength(&e, kLengthTolr);
}

double _CZlEarc::_ckGetDeltaT() const {
    return kTwoPiPrimGeomEllipse;
}

int _CZlEarc::_ckGetSegMiddleVt(tagDVT2D* out) const {
    double t0 = 0.0, t1 = 0.0;
    _ckGetTermParam(&t0, &t1);
    // The rising range makes the plain mean right: 3 pi/2 to 5 pi/2 gives 2 pi, whereas the raw
    // values 3 pi/2 and pi/2 would give pi, on the far side. It halves the parameter, not the
    // length.
    if (out) *out = ckGetPointAt((t0 + t1) / 2.0);
    return 1;
}

int _CZlEarc::coGetChkPoint(tagDVT2D* out) const {
    return _ckGetSegMiddleVt(out);
}

int _CZlEarc::_ckIsInArc(const tagDVT2D* pt) const {
    const tagDVT2D& S = dir == 1 ? vt[1] : vt[2];
    const tagDVT2D& E = dir == 1 ? vt[2] : vt[1];
    // Both angles are measured about the centre from S, and pt is in when its angle does not
    // exceed that of E by more than the slack.
    return _kGet2dAngleOf3P(&vt[0], &S, &E) + kEarcInArcSlack >= _kGet2dAngleOf3P(&vt[0], &S, pt) ? 1 : 0;
}

int _CZlEarc::ckCalCrossVt(double y, tagDVT2DMN* out) const {
    tagDVT2D pts[2];
    const int n = scanEllipse(vt[0], a, b, angle, y, pts);
    if (n == 0) return 0;
    int dirs[2] = {0, 0};
    if (n == 1) {
        // A counter-clockwise arc runs towards larger x at its lowest point and back at its
        // highest, so the sign tells which of the two is touched.
        const int d = y <= vt[0].y ? 2 : -2;
        dirs[0] = dir == 1 ? d : -d;
    } else {
        // Run counter-clockwise, the left side goes down and the right side goes up; +1 marks the
        // downward crossing.
        dirs[0] = dir == 1 ? 1 : -1;
        dirs[1] = -dirs[0];
    }
    double t0 = 0.0, t1 = 0.0;
    _ckGetTermParam(&t0, &t1);
    // Rounding can put a crossing at an end just outside the parameter range, so nearness to a
    // stored end also counts. The squared 1e-6 is a distance of 0.001.
    const double endTol2 = geomband::area(kEarcScanEndTolr2, std::fmax(a, b));
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        double t = ckGetParamOf(&pts[i]);
        // The slack is needed here as well: a value a hair below t0 would otherwise gain a whole
        // turn and miss the range.
        while (t < t0 - kEarcParamSlack)
            t += kTwoPiPrimGeomEllipse;
        const bool on = t <= t1 + kEarcParamSlack || kDistance2Dp2(&pts[i], &vt[1]) < endTol2 ||
                        kDistance2Dp2(&pts[i], &vt[2]) < endTol2;
        // The direction is taken by i, not by kept, so a crossing keeps its sign when the one
        // before it is dropped.
        if (on) setCrossingPrimGeomEllipse(out[kept++], pts[i].x, y, dirs[i]);
    }
    return kept;
}

int _CZlEarc::ckOffset(int side, double d) {
    // side refers to the direction of travel, so a clockwise arc flips it. With a = 4, d = 1 and
    // side -1, a counter-clockwise arc shrinks to 3 and a clockwise one grows to 5.
    const int s = dir == 1 ? side : -side;
    const double na = s < 0 ? a - d : a + d;
    const double nb = s < 0 ? b - d : b + d;
    if (!(na >= kMinRadiusPrimGeomEllipse) || !(nb >= kMinRadiusPrimGeomEllipse))
        return 0; // also refuses a NaN distance
    // Both ends are found before anything changes: a failure leaves the arc as it was.
    tagDVT2D ends[2];
    for (int i = 0; i < 2; ++i) {
        const tagDVT2D& p = vt[1 + i];
        const tagDVT2D line[2] = {vt[0], p};
        tagDVT2D cr[2];
        if (_kGetCrossVtP2LnEl(cr, line, &vt[0], na, nb, angle, 0) != 2) return 0;
        // The line through the centre meets the new ellipse on both sides; the sign of the dot
        // product picks the old end's side. For an end at (4, 0) and na = 3, (3, 0) gives 12 and
        // (-3, 0) gives -12.
        const double dot = (cr[0].x - vt[0].x) * (p.x - vt[0].x) + (cr[0].y - vt[0].y) * (p.y - vt[0].y);
        ends[i] = dot >= 0.0 ? cr[0] : cr[1];
    }
    vt[1] = ends[0];
    vt[2] = ends[1];
    a = na;
    b = nb;
    return 1;
}

int _CZlEarc::ckChxTermVt(int index, const tagDVT2D* pt) {
    return _CZlArc::s_ckChxTermVt(vt, index, pt);
}

int _CZlEarc::ckIsClone(const tagZlEARC* o) const {
    // The comparison stops after dir, so padding behind it cannot make equal arcs differ.
    return std::memcmp(vt, o->vt, kZlEarcRecSize) == 0 ? 1 : 0;
}

int _CZlEarc::ckGetFeatureVts(tagDVT2D* out) const {
    return _CZlArc::s_ckGetHeadVts(vt, out);
}

int _CZlEarc::ckGetDrawExVts(tagDVT2D* out, int* count) const {
    return _CZlArc::s_ckGetDrawExHeadVts(vt, out, count);
}

tagDVT2D* _CZlEarc::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    if (n) *n = 3;
    if (kinds) *kinds = g_earcPaKinds;
    if (flag) *flag = 1;
    // These are the live points, not a copy: writing through the pointer moves the arc's ends or
    // centre without adjusting radii or angle.
    return vt;
}

int _CZlEarc::czGetAlignXVts(tagDVT2D* out) const {
    return _CZlArc::s_ckGetHeadVts(vt, out);
}

int _CZlEarc::czGetAlignYVts(tagDVT2D* out) const {
    return _CZlArc::s_ckGetHeadVts(vt, out);
}

int _CZlEarc::ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) const {
    return nearestOnEllipse(vt[0], a, b, angle, pt, out);
}

int _CZlEarc::ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* out) const {
    tagDVT2D d;
    const int ok = _kGet2dDir_Elli(pt, &vt[0], a, b, angle, &d);
    // The tangent comes back counter-clockwise, so a clockwise arc negates it; the fallback of a
    // failed call is left as it is.
    if (ok && dir != 1) d = {-d.x, -d.y};
    if (out) *out = d;
    return ok;
}

int _CZlEarc::_ckIsInSelSpan(const tagDVT2D* pt) const {
    double t0 = 0.0, t1 = 0.0;
    _ckGetTermParam(&t0, &t1);
    // Equal ends have a sweep of 0, so this must come before the range test, or a closed ellipse
    // could be picked only near its seam.
    if (t1 - t0 < kEarcClosedSpan) return 1;
    double p = ckGetParamOf(pt);
    // Lifts the parameter into the turn that starts at t0. For a range of 3 pi/2 to 5 pi/2, a
    // point at parameter 0 becomes 2 pi and is inside.
    while (p < t0 - kEarcParamSlack)
        p += kTwoPiPrimGeomEllipse;
    while (p - kTwoPiPrimGeomEllipse >= t0 - kEarcParamSlack)
        p -= kTwoPiPrimGeomEllipse;
    return p <= t1 + kEarcParamSlack ? 1 : 0;
}

int _CZlEarc::ckSelectTolr(const tagDVT2D* pt, double t, double* dist2) const {
    const tagDVT2D q = toFrame(*pt, vt[0], angle);
    // Tested here too because the end points below are checked without going through
    // selectEllipse.
    if (!inWidenedBox(q, a, b, t)) return 0;
    if (std::hypot(q.x / a, q.y / b) < kSelCentreZero) return 0;
    // Within the sweep the ellipse's answer is final, and the ends are not tried after a miss.
    if (_ckIsInSelSpan(pt)) {
        bool inside = false;
        return selectEllipse(vt[0], a, b, angle, pt, t, dist2, &inside);
    }
    // The start is tried first and wins when both ends are within t, even if the end is nearer.
    for (int i = 1; i <= 2; ++i) {
        const double d2 = kDistance2Dp2(pt, &vt[i]);
        if (d2 <= t * t) {
            if (dist2) *dist2 = d2;
            return 1;
        }
    }
    return 0;
}

int _CZlEarc::ckCalLnCrossVt(const tagDVT2D* seg, tagDVT2D* out, int within) const {
    tagDVT2D x[2];
    const int n = _kGetCrossVtP2LnEl(x, seg, &vt[0], a, b, angle, within);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        // Without within, both the segment limits and the sweep are ignored. k packs the kept
        // points, so out has no gaps.
        if (within && !_ckIsInSelSpan(&x[i])) continue;
        if (out) out[k] = x[i];
        ++k;
    }
    return k;
}

int _CZlEarc::_ckSelectCross(const tagDVT2D* seg, int) const { return ckCalLnCrossVt(seg, nullptr, 1); }

int _CZlEarc::ckCalAngleVt(double dirAngle, tagDVT2D* out, int within) const {
    // No point of the ellipse is farther from the centre than the larger radius, so the extra 1
    // carries the segment through the curve: a = 4 and b = 2 give length 5. With within clear, the
    // opposite crossing is returned as well.
    const double len = std::fmax(a, b) + 1.0;
    const tagDVT2D seg[2] = {vt[0], {vt[0].x + len * std::cos(dirAngle), vt[0].y + len * std::sin(dirAngle)}};
    return ckCalLnCrossVt(seg, out, within);
}

int _CZlEarc::ckDraw(CKDC* dc) const {
    if (!dc) return 0;
    dc->ckDrawEarc(*this);
    dc->ckExportDrawEarc(*this);
    return 1;
}
