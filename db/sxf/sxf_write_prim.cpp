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

#include <cmath>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;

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
    if (!(y > 0.0)) t = kTwoPi - t;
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
    if (ta >= tb) tb += kTwoPi;
    rec.start_angle = sxffeat::degrees(ta);
    rec.end_angle = sxffeat::degrees(tb);
    return put("ELLIPSE_ARC", &rec);
}

int _CZlNurbs::ckWriteSXF(sxf::SplineRec& rec, const tagDVT2D* o) const {
    rec.open_close = (m_wFlag & F_CLOSE) ? 0 : 1;
    rec.number = int(m_ctrl.size());
    rec.x.clear();
    rec.y.clear();
    for (const tagDVT2D& p : m_ctrl) {
        rec.x.push_back(p.x - o->x);
        rec.y.push_back(p.y - o->y);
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
    auto r = headed<sxf::SplineRec>(*grp, *this);
    return written(m_nurbs.ckWriteSXF(r, o));
}

namespace sxfwrite {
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
