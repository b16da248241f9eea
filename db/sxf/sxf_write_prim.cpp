// SXF features of the point and curve entities, and the geometry writers of their data
// classes that composite curves reuse.

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "db/core/spline.h"
#include "db/geom/vec_angle.h"
#include "db/sxf/sxf_binding.h"
#include "db/sxf/sxf_feature.h"
#include "db/sxf/sxf_write.h"
#include "outside/sxf/sxf_records.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kTwoPiSxfWritePrim = 6.283185307179586;

template <class Rec>
Rec headed(CZlEntGrp& grp, CZlEnt& ent) {
    const sxffeat::Codes c = sxffeat::codesOf(grp, ent);
    Rec r{};
    r.layer = c.layer;
    r.color = c.colour;
    r.type = c.ltype;
    r.line_width = c.width;
    return r;
}

int written(int ok) { return ok ? 1 : sxffeat::writeFailure(); }

int put(const char* name, const void* rec) { return SXF_WriteNextFeature(QString::fromLatin1(name), rec) >= 0; }

// The parameter angle of a point of the ellipse turned back by its rotation.
double paramAngle(const tagDVT2D& p, const _CZlEarc& e) {
    const double c0 = std::cos(-e.angle), s0 = std::sin(-e.angle);
    const double dx = p.x - e.vt[0].x, dy = p.y - e.vt[0].y;
    const double x = dx * c0 - dy * s0, y = dx * s0 + dy * c0;
    double c = x / e.a;
    if (std::fabs(std::fabs(c) - 1.0) <= 1e-6 || std::fabs(c) > 1.0) c = c < 0.0 ? -1.0 : 1.0;
    double t = std::acos(c);
    if (!(y > 0.0)) t = kTwoPiSxfWritePrim - t;
    return t;
}

} // namespace

// ---- data classes ----

int _CZlLine::ckWriteSXF(sxf::LineRec& r, const tagDVT2D* o) const {
    r.start_x = vt[0].x - o->x;
    r.start_y = vt[0].y - o->y;
    r.end_x = vt[1].x - o->x;
    r.end_y = vt[1].y - o->y;
    return put("LINE", &r);
}

int _CZlCirc::ckWriteSXF(sxf::CircleRec& rec, const tagDVT2D* o) const {
    rec.center_x = vc.x - o->x;
    rec.center_y = vc.y - o->y;
    rec.radius = r;
    return put("CIRCLE", &rec);
}

int _CZlArc::ckWriteSXF(sxf::ArcRec& rec, const tagDVT2D* o) const {
    rec.center_x = vt[0].x - o->x;
    rec.center_y = vt[0].y - o->y;
    rec.radius = r;
    rec.direction = dir == 1 ? 0 : 1;
    rec.start_angle = sxffeat::degrees(_kGetAngleLine2P(vt[0], vt[1]));
    rec.end_angle = sxffeat::degrees(_kGetAngleLine2P(vt[0], vt[2]));
    return put("ARC", &rec);
}

int _CZlOval::ckWriteSXF(sxf::EllipseRec& rec, const tagDVT2D* o) const {
    rec.center_x = vc.x - o->x;
    rec.center_y = vc.y - o->y;
    rec.radius_x = a;
    rec.radius_y = b;
    rec.rotation_angle = sxffeat::degrees(angle);
    return put("ELLIPSE", &rec);
}

int _CZlEarc::ckWriteSXF(sxf::EllipseArcRec& rec, const tagDVT2D* o) const {
    rec.center_x = vt[0].x - o->x;
    rec.center_y = vt[0].y - o->y;
    rec.radius_x = a;
    rec.radius_y = b;
    rec.direction = dir == 1 ? 0 : 1;
    rec.rotation_angle = sxffeat::degrees(angle);
    // The record runs from the start angle to the end angle in its own direction, as the
    // reader takes it: both directions keep start and end.
    const double ta = paramAngle(vt[1], *this);
    double tb = paramAngle(vt[2], *this);
    if (ta >= tb) tb += kTwoPiSxfWritePrim;
    rec.start_angle = sxffeat::degrees(ta);
    rec.end_angle = sxffeat::degrees(tb);
    return put("ELLIPSE_ARC", &rec);
}

int _CZlNurbs::ckWriteSXF(sxf::SplineRec& rec, const tagDVT2D* o) const {
    rec.open_close = (m_wFlag & F_CLOSE) ? 0 : 1;
    const std::vector<tagDVT2D> poly = sxfwrite::nurbsBezierPolygon(*this, *o);
    rec.number = int(poly.size());
    rec.x.clear();
    rec.y.clear();
    for (const tagDVT2D& p : poly) {
        rec.x.push_back(p.x);
        rec.y.push_back(p.y);
    }
    return put("SPLINE", &rec);
}

// ---- entities ----

int CZlPoint::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* o) {
    // Shapes other than 1 to 3 draw nothing and have no marker.
    static const int kMarker[4] = {0, 2, 5, 7};
    if (byShape < 1 || byShape > 3) return 1;
    const sxffeat::Codes c = sxffeat::codesOf(*grp, *this);
    sxf::PointMarkerRec r{};
    r.layer = c.layer;
    r.color = c.colour;
    r.start_x = vt.x - o->x;
    r.start_y = vt.y - o->y;
    r.marker_code = kMarker[byShape];
    r.rotate_angle = 0.0;
    r.scale = 1.0;
    return written(put("POINT_MARKER", &r));
}

int CZlLine::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* o) {
    if (std::hypot(vt[1].x - vt[0].x, vt[1].y - vt[0].y) < 1e-6) return 1;
    auto r = headed<sxf::LineRec>(*grp, *this);
    return written(_CZlLine::ckWriteSXF(r, o));
}

int CZlCirc::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* o) {
    auto r = headed<sxf::CircleRec>(*grp, *this);
    return written(_CZlCirc::ckWriteSXF(r, o));
}

int CZlArc::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* o) {
    auto r = headed<sxf::ArcRec>(*grp, *this);
    return written(_CZlArc::ckWriteSXF(r, o));
}

int CZlOval::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* o) {
    auto r = headed<sxf::EllipseRec>(*grp, *this);
    return written(_CZlOval::ckWriteSXF(r, o));
}

int CZlEarc::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* o) {
    auto r = headed<sxf::EllipseArcRec>(*grp, *this);
    return written(_CZlEarc::ckWriteSXF(r, o));
}

int CZlNurbs::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* o) {
    // A curve without spans has nothing to write.
    if (!m_nurbs._hasSpans()) return 1;
    auto r = headed<sxf::SplineRec>(*grp, *this);
    return written(m_nurbs.ckWriteSXF(r, o));
}

namespace {

// A point of the homogeneous plane.
struct HPt {
    double x, y, w;
};

HPt lerp(const HPt& a, const HPt& b, double t) {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.w + t * (b.w - a.w)};
}

// The Bezier points of span k (homogeneous, relative to o), from the curve's blossom: point i
// is the blossom at the span's start taken p - i times and its end i times.
std::vector<HPt> spanBezierSxfWritePrim(const _CZlNurbs& c, int k, const tagDVT2D& o) {
    const int p = c.degree();
    const double* U = c.m_knots.data();
    std::vector<HPt> out(size_t(p) + 1), q(size_t(p) + 1);
    for (int i = 0; i <= p; ++i) {
        for (int j = 0; j <= p; ++j) {
            const size_t n = size_t(k - p + j);
            const double w = c.isRational() ? c.m_weights[n] : 1.0;
            q[size_t(j)] = {(c.m_ctrl[n].x - o.x) * w, (c.m_ctrl[n].y - o.y) * w, w};
        }
        for (int r = 1; r <= p; ++r) {
            const double t = r <= p - i ? U[k] : U[k + 1];
            for (int s = 0; s <= p - r; ++s) {
                const int j = k - p + r + s;
                const double den = U[j + p + 1 - r] - U[j];
                q[size_t(s)] = lerp(q[size_t(s)], q[size_t(s) + 1], den != 0.0 ? (t - U[j]) / den : 0.0);
            }
        }
        out[size_t(i)] = q[0];
    }
    return out;
}

// Point and derivative (per unit of u) of a homogeneous Bezier segment at u in [0, 1].
void evalBezier(const std::vector<HPt>& b, double u, tagDVT2D& pt, tagDVT2D& d) {
    std::vector<HPt> q = b;
    const size_t p = b.size() - 1;
    for (size_t r = 1; r < p; ++r)
        for (size_t s = 0; s + r <= p; ++s)
            q[s] = lerp(q[s], q[s + 1], u);
    const HPt a = lerp(q[0], q[1], u);
    const HPt da{double(p) * (q[1].x - q[0].x), double(p) * (q[1].y - q[0].y), double(p) * (q[1].w - q[0].w)};
    pt = {a.x / a.w, a.y / a.w};
    d = {(da.x - pt.x * da.w) / a.w, (da.y - pt.y * da.w) / a.w};
}

// Distance of x from the segment near u (Gauss-Newton steps along the segment from u).
double offCurve(const std::vector<HPt>& b, double u, const tagDVT2D& x) {
    tagDVT2D c, d;
    for (int k = 0; k < 4; ++k) {
        evalBezier(b, u, c, d);
        const double dd = d.x * d.x + d.y * d.y;
        if (!(dd > 0.0)) break;
        u = std::clamp(u - ((c.x - x.x) * d.x + (c.y - x.y) * d.y) / dd, 0.0, 1.0);
    }
    evalBezier(b, u, c, d);
    return std::hypot(c.x - x.x, c.y - x.y);
}

// Cubic pieces of a segment on [u0, u1] that keep within tol of it: the Hermite cubic of its
// ends and end tangents, halved until it fits (or depth runs out). Appends all but the first
// point.
void hermitePieces(const std::vector<HPt>& b, double u0, double u1, const tagDVT2D& p0, const tagDVT2D& d0,
                   double tol, int depth, std::vector<tagDVT2D>& out) {
    tagDVT2D p3, d3;
    evalBezier(b, u1, p3, d3);
    const double h = (u1 - u0) / 3.0;
    const tagDVT2D c1{p0.x + h * d0.x, p0.y + h * d0.y}, c2{p3.x - h * d3.x, p3.y - h * d3.y};
    double worst = 0.0;
    for (int j = 1; j < 8 && worst <= tol; ++j) {
        const double s = j / 8.0, t = 1.0 - s;
        const tagDVT2D x{t * t * t * p0.x + 3 * t * t * s * c1.x + 3 * t * s * s * c2.x + s * s * s * p3.x,
                         t * t * t * p0.y + 3 * t * t * s * c1.y + 3 * t * s * s * c2.y + s * s * s * p3.y};
        worst = std::max(worst, offCurve(b, u0 + s * (u1 - u0), x));
    }
    if (worst > tol && depth > 0) {
        const double um = 0.5 * (u0 + u1);
        tagDVT2D pm, dm;
        evalBezier(b, um, pm, dm);
        hermitePieces(b, u0, um, p0, d0, tol, depth - 1, out);
        hermitePieces(b, um, u1, pm, dm, tol, depth - 1, out);
        return;
    }
    out.push_back(c1);
    out.push_back(c2);
    out.push_back(p3);
}

// A polynomial Bezier segment raised to degree 3 (exactly); appends all but the first point.
void elevatedPieces(const std::vector<HPt>& b, std::vector<tagDVT2D>& out) {
    std::vector<tagDVT2D> e;
    for (const HPt& h : b) e.push_back({h.x / h.w, h.y / h.w});
    while (e.size() < 4) {
        const double n = double(e.size()); // the new degree
        std::vector<tagDVT2D> up(e.size() + 1);
        up.front() = e.front();
        up.back() = e.back();
        for (size_t i = 1; i + 1 < up.size(); ++i) {
            const double a = double(i) / n;
            up[i] = {a * e[i - 1].x + (1 - a) * e[i].x, a * e[i - 1].y + (1 - a) * e[i].y};
        }
        e.swap(up);
    }
    out.insert(out.end(), e.begin() + 1, e.end());
}

} // namespace

namespace sxfwrite {

std::vector<tagDVT2D> nurbsBezierPolygon(const _CZlNurbs& c, const tagDVT2D& o) {
    std::vector<tagDVT2D> out;
    if (!c._hasSpans()) return out;
    const int p = c.degree();
    bool polynomial = true;
    for (double w : c.m_weights) polynomial = polynomial && w == c.m_weights.front();
    // Tolerance of the approximated pieces: a ten-millionth of the curve's size, above the
    // rounding of its coordinates.
    CKDReg2D box;
    box.kPreReg();
    double big = 0.0;
    for (const tagDVT2D& q : c.m_ctrl) {
        box.kExpand(q);
        big = std::max({big, std::fabs(q.x - o.x), std::fabs(q.y - o.y)});
    }
    const double size = std::hypot(box.vmax.x - box.vmin.x, box.vmax.y - box.vmin.y);
    const double tol = std::max(1e-7 * size, 64 * std::numeric_limits<double>::epsilon() * big);
    const int last = c.knotCount() - p - 2;
    for (int k = p; k <= last; ++k) {
        if (!(c.m_knots[size_t(k) + 1] > c.m_knots[size_t(k)])) continue;
        const std::vector<HPt> b = spanBezierSxfWritePrim(c, k, o);
        tagDVT2D p0, d0;
        evalBezier(b, 0.0, p0, d0);
        if (out.empty()) out.push_back(p0);
        if (polynomial && p <= 3)
            elevatedPieces(b, out);
        else
            hermitePieces(b, 0.0, 1.0, p0, d0, tol, 10, out);
    }
    // A closed curve ends where it starts.
    if (c._ckIsCloseNurb() && out.size() > 1 &&
        std::hypot(out.back().x - out.front().x, out.back().y - out.front().y) <= tol)
        out.back() = out.front();
    return out;
}

// Every point with its two handles of a sixth of the chord between its neighbours (none at
// the ends of an open curve).
std::vector<tagDVT2D> bezierPolygon(const tagDVT2D* p, int n, bool closed) {
    std::vector<tagDVT2D> out;
    if (n < 2) return out;
    auto handle = [&](int i) -> tagDVT2D {
        if (!closed && (i == 0 || i == n - 1)) return {0.0, 0.0};
        const tagDVT2D& a = p[(i + 1) % n];
        const tagDVT2D& b = p[(i + n - 1) % n];
        return {(a.x - b.x) / 6.0, (a.y - b.y) / 6.0};
    };
    out.reserve(size_t(3 * n + 1));
    const tagDVT2D h0 = handle(0);
    out.push_back(p[0]);
    out.push_back({p[0].x + h0.x, p[0].y + h0.y});
    for (int i = 1; i < n; ++i) {
        const tagDVT2D h = handle(i);
        out.push_back({p[i].x - h.x, p[i].y - h.y});
        out.push_back(p[i]);
        if (closed || i < n - 1) out.push_back({p[i].x + h.x, p[i].y + h.y});
    }
    if (closed) {
        out.push_back({p[0].x - h0.x, p[0].y - h0.y});
        out.push_back(p[0]);
    }
    return out;
}
} // namespace sxfwrite

int CZlSpline::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* o) {
    const std::vector<tagDVT2D> poly = sxfwrite::bezierPolygon(ckGetPts(), ckGetCn(), ckIsClosed());
    if (poly.empty()) return 1;
    auto r = headed<sxf::SplineRec>(*grp, *this);
    r.open_close = ckIsClosed() ? 0 : 1;
    r.number = int(poly.size());
    for (const tagDVT2D& p : poly) {
        r.x.push_back(p.x - o->x);
        r.y.push_back(p.y - o->y);
    }
    return written(put("SPLINE", &r));
}
