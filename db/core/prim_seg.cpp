// Curve parameters of the primitive curve records and the pieces that segment records mean.

#include "db/core/prim_geom.h"
#include "db/core/prim_geom_ellipse.h"
#include "db/geom/segk.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kSegTwoPi = 2 * std::numbers::pi;

// The order of the loops matters: a tiny negative angle plus a full turn can round to exactly 2
// pi, which the second loop then brings back to 0. For example, -pi/2 becomes 3 pi/2.
double into2Pi(double a) {
    while (a < 0) a += kSegTwoPi;
    while (a >= kSegTwoPi) a -= kSegTwoPi;
    return a;
}

// Circles and ovals: the difference wrapped into [0, 2 pi).
double closedDT(BYTE reverse, double t, double tp) { return into2Pi(reverse ? t - tp : tp - t); }

// Arcs and elliptic arcs: the sense follows the direction; a difference just below 0 is kept.
double arcDT(BYTE reverse, double t, double tp, int dir) {
    // For a counter-clockwise arc with t = 1 and tp = 0.5, d is -0.5 and wraps to about 5.78, the
    // way on round to the point. With dir other than 1 it stays 0.5.
    double d = reverse ? t - tp : tp - t;
    if (dir != 1) d = -d;
    // Without this test, rounding that puts a point just behind t would turn a zero step into
    // nearly a full turn.
    if (std::abs(d) > 1e-6)
        while (d < 0) d += kSegTwoPi;
    while (d >= kSegTwoPi) d -= kSegTwoPi;
    return d;
}

// Start and end of the piece of an open curve with the given own ends.
void openEnds(const _CZlSegk& seg, const tagDVT2D& s, const tagDVT2D& e, tagDVT2D& outS, tagDVT2D& outE) {
    // A cut side takes the segment's point. An uncut side falls back to the curve's own end, and
    // running inversely swaps those ends, so the piece always goes from outS to outE.
    const bool inv = seg.IsInverse();
    outS = seg.IsCutTm0() ? seg.m_vt0 : (inv ? e : s);
    outE = seg.IsCutTm1() ? seg.m_vt1 : (inv ? s : e);
}

// One cut is enough here, because the other side can use the curve's own end.
bool isOpenPart(const _CZlSegk& seg) { return !seg.IsClose() && (seg.IsCutTm0() || seg.IsCutTm1()); }

// A circle or oval segment means a piece only when it is cut and has both points.
bool isClosedPart(const _CZlSegk& seg) {
    return !seg.IsClose() && (seg.IsCutTm0() || seg.IsCutTm1()) && seg.HasVt0() && seg.HasVt1();
}

double segEccentric(const tagDVT2D& c, double a, double b, double angle, const tagDVT2D& p) {
    const double dx = p.x - c.x, dy = p.y - c.y;
    const double cs = std::cos(angle), sn = std::sin(angle);
    // u and v are the offsets along the ellipse's axes. A point on it has u = a cos t and v = b
    // sin t, so atan2(v * a, u * b) yields t without a division. With a = 4, b = 2 and (u, v) =
    // (2.83, 1.41) both products are 5.66 and t is pi/4, though the direction from the centre is
    // about 26.6 degrees.
    const double u = dx * cs + dy * sn, v = -dx * sn + dy * cs;
    return into2Pi(std::atan2(v * a, u * b));
}

} // namespace

// ------------------------------------------------------------------ line

double _CZlLine::ckGetT(const tagDVT2D* pt) const {
    // The result is the fraction of the line at the foot of the perpendicular from pt: 0 at the
    // start, 1 at the end, and outside that range beyond them. On (0, 0) to (10, 0), the point (4,
    // 3) gives 0.4.
    const double dx = vt[1].x - vt[0].x, dy = vt[1].y - vt[0].y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0.0) return 0.0;
    return ((pt->x - vt[0].x) * dx + (pt->y - vt[0].y) * dy) / len2;
}

// The difference is signed and not wrapped, since a line does not close. Unlike in the curves
// below, pt must not be null.
double _CZlLine::ckGetDT(BYTE reverse, double t, const tagDVT2D* pt) const {
    const double tp = ckGetT(pt);
    return reverse ? t - tp : tp - t;
}

int _CZlLine::_ckGetSegEnt(_CZlSegk& seg, _CZlLine& out) const {
    // The output is filled even when the result is 0; without cuts it is the whole line.
    openEnds(seg, vt[0], vt[1], out.vt[0], out.vt[1]);
    return isOpenPart(seg) ? 1 : 0;
}

int _CZlLine::_ckGetSegMiddleVt(tagDVT2D* out) const {
    *out = {(vt[0].x + vt[1].x) / 2, (vt[0].y + vt[1].y) / 2};
    return 1;
}

// ------------------------------------------------------------------ circle

double _CZlCirc::ckGetT(const tagDVT2D* pt) const { return into2Pi(std::atan2(pt->y - vc.y, pt->x - vc.x)); }

double _CZlCirc::ckGetDT(BYTE reverse, double t, const tagDVT2D* pt) const {
    // A null point stands for a full turn.
    if (!pt) return kSegTwoPi;
    return closedDT(reverse, t, ckGetT(pt));
}

int _CZlCirc::_ckGetSegEnt(_CZlSegk& seg, _CZlArc& out) const {
    out.vt[0] = vc;
    out.vt[1] = seg.m_vt0;
    out.vt[2] = seg.m_vt1;
    out.r = r;
    // The circle itself runs counter-clockwise, so only an inverse segment gives a clockwise arc.
    out.dir = seg.IsInverse() ? 0 : 1;
    return isClosedPart(seg) ? 1 : 0;
}

int _CZlCirc::_ckGetSegMiddleVt(tagDVT2D* out) const {
    *out = {vc.x + r, vc.y};
    return 1;
}

// ------------------------------------------------------------------ arc

double _CZlArc::ckGetT(const tagDVT2D* pt) const { return into2Pi(std::atan2(pt->y - vt[0].y, pt->x - vt[0].x)); }

double _CZlArc::ckGetDT(BYTE reverse, double t, const tagDVT2D* pt) const {
    if (!pt) return kSegTwoPi;
    return arcDT(reverse, t, ckGetT(pt), dir);
}

int _CZlArc::_ckGetSegEnt(_CZlSegk& seg, _CZlArc& out) const {
    // Only the record part is copied; centre and radius stay as they are, and the ends are
    // replaced below.
    static_cast<tagZlARC&>(out) = *this;
    // Direction and ends must flip together: openEnds swaps the ends for an inverse segment, and
    // the old direction would then describe the rest of the circle.
    if (seg.IsInverse()) out.dir = dir == 1 ? 0 : 1;
    openEnds(seg, vt[1], vt[2], out.vt[1], out.vt[2]);
    return isOpenPart(seg) ? 1 : 0;
}

// ------------------------------------------------------------------ oval

double _CZlOval::ckGetT(const tagDVT2D* pt) const { return segEccentric(vc, a, b, angle, *pt); }

double _CZlOval::ckGetDT(BYTE reverse, double t, const tagDVT2D* pt) const {
    if (!pt) return kSegTwoPi;
    return closedDT(reverse, t, ckGetT(pt));
}

int _CZlOval::_ckGetSegEnt(_CZlSegk& seg, _CZlEarc& out) const {
    out.vt[0] = vc;
    out.vt[1] = seg.m_vt0;
    out.vt[2] = seg.m_vt1;
    out.a = a;
    out.b = b;
    out.angle = angle;
    // As for the circle, the sense comes from the segment alone. The result is usable only when 1
    // is returned, since the points are copied unchecked.
    out.dir = seg.IsInverse() ? 0 : 1;
    return isClosedPart(seg) ? 1 : 0;
}

// ------------------------------------------------------------------ elliptic arc

double _CZlEarc::ckGetT(const tagDVT2D* pt) const { return segEccentric(vt[0], a, b, angle, *pt); }

double _CZlEarc::ckGetDT(BYTE reverse, double t, const tagDVT2D* pt) const {
    if (!pt) return kSegTwoPi;
    return arcDT(reverse, t, ckGetT(pt), dir);
}

int _CZlEarc::_ckGetSegEnt(_CZlSegk& seg, _CZlEarc& out) const {
    static_cast<tagZlEARC&>(out) = *this;
    if (seg.IsInverse()) out.dir = dir == 1 ? 0 : 1;
    openEnds(seg, vt[1], vt[2], out.vt[1], out.vt[2]);
    return isOpenPart(seg) ? 1 : 0;
}
