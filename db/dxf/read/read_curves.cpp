// Reading LINE, CIRCLE, ARC, POINT, 3DFACE, POLYLINE, LWPOLYLINE, ELLIPSE and SPLINE records
// into curve entities, with the placement of DXF points and the paper-space test.
#include "db/dxf/read/cnv_dxf.h"
#include "db/dxf/read/read_util.h"

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/core/paint.h"
#include "db/core/point.h"
#include "db/dxf/bridge/br_read.h"
#include "db/dxf/read/fit_spline.h"
#include "db/dxf/records/dxf_records.h"
#include "db/geom/sub_pieces.h"
#include "db/geom/distance.h"
#include "db/geom/vec_algebra.h"
#include "db/geom/vec_calc.h"

#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

namespace {

constexpr double kZero = 1e-6;
constexpr double kTwoPiReadCurves = 2.0 * std::numbers::pi;

bool finiteReadCurves(const Pos3D_t& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Destroys a new entity that has not been added.
struct EntDel {
    void operator()(CZlEnt* e) const {
        if (e) e->ckDel();
    }
};
using EntPtr = std::unique_ptr<CZlEnt, EntDel>;

// Intersection of the lines through (p1, p2) and (p3, p4). Terms below 1e-12 count as 0;
// parallel lines meet only where one continues the other at a shared end point.
bool crossLines(const tagDVT2D& p1, const tagDVT2D& p2, const tagDVT2D& p3, const tagDVT2D& p4, tagDVT2D& out) {
    constexpr double eps = 1e-12;
    const auto z = [](double v) { return std::fabs(v) < eps ? 0.0 : v; };
    const double a1 = z(p2.y - p1.y), b1 = z(p1.x - p2.x), c1 = z(p2.x * p1.y - p1.x * p2.y);
    const double a2 = z(p4.y - p3.y), b2 = z(p3.x - p4.x), c2 = z(p4.x * p3.y - p3.x * p4.y);
    const double det = a1 * b2 - a2 * b1;
    if (std::fabs(det) < eps) {
        const auto same = [](const tagDVT2D& a, const tagDVT2D& b) {
            return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps;
        };
        const tagDVT2D* l1[2] = {&p1, &p2};
        const tagDVT2D* l2[2] = {&p3, &p4};
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                if (!same(*l1[i], *l2[j])) continue;
                const tagDVT2D& s = *l1[i];
                const tagDVT2D& o1 = *l1[1 - i];
                const tagDVT2D& o2 = *l2[1 - j];
                if (same(o1, o2)) return false;
                const double dot = (o1.x - s.x) * (o2.x - s.x) + (o1.y - s.y) * (o2.y - s.y);
                if (dot >= 0) return false;
                out = s;
                return true;
            }
        }
        return false;
    }
    out = {(b1 * c2 - b2 * c1) / det, (a2 * c1 - a1 * c2) / det};
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// The corners of a polyline's offset at signed distance d (left of the direction of travel).
std::vector<tagDVT2D> offsetCorners(const std::vector<tagDVT2D>& p, double d, bool closed) {
    const size_t m = p.size();
    std::vector<tagDVT2D> o(m - 1), c(m);
    for (size_t i = 0; i + 1 < m; ++i) {
        const double t = std::atan2(p[i + 1].y - p[i].y, p[i + 1].x - p[i].x) + std::numbers::pi / 2;
        o[i] = {d * std::cos(t), d * std::sin(t)};
    }
    const auto start = [&](size_t i) { return tagDVT2D{p[i].x + o[i].x, p[i].y + o[i].y}; };
    const auto end = [&](size_t i) { return tagDVT2D{p[i + 1].x + o[i].x, p[i + 1].y + o[i].y}; };
    c[0] = start(0);
    for (size_t i = 1; i + 1 < m; ++i)
        if (!crossLines(start(i - 1), end(i - 1), start(i), end(i), c[i])) c[i] = start(i);
    const tagDVT2D last{p[m - 1].x + o[m - 2].x, p[m - 1].y + o[m - 2].y};
    if (closed) {
        tagDVT2D q;
        const tagDVT2D c1 = m > 2 ? c[1] : end(0);
        c[m - 1] = crossLines(start(m - 2), end(m - 2), c[0], c1, q) ? q : last;
        c[0] = c[m - 1];
    } else {
        c[m - 1] = last;
    }
    return c;
}

} // namespace

int CCnvDXF::_coChkDxfConvertOnPaperView(int space, const QString* block) {
    if (block && !block->isEmpty()) return 1;
    if (space != 0) {
        ++m_nPaperView[0];
        return 0;
    }
    ++m_nPaperView[1];
    return 1;
}

void CCnvDXF::_coSetDxfConvertVector(tagDVT2D* out, const Pos3D_t* in, int n) const {
    for (int i = 0; i < n; ++i) out[i] = {in[i].x * m_dScaleX + m_dOffsetX, in[i].y * m_dScaleY + m_dOffsetY};
}

void CCnvDXF::_coSetDxfConvertVector(tagDVT2D* out, const tagDVT2D* in, int n) const {
    for (int i = 0; i < n; ++i) out[i] = {in[i].x * m_dScaleX + m_dOffsetX, in[i].y * m_dScaleY + m_dOffsetY};
}

namespace {

// v moved k representable values up (k > 0) or down.
double ulpStepReadCurves(double v, int k) {
    for (; k > 0; --k) v = std::nextafter(v, HUGE_VAL);
    for (; k < 0; ++k) v = std::nextafter(v, -HUGE_VAL);
    return v;
}

// Calls test(i, j) for the steps -k..k of two values, nearest first (rings of growing
// distance, each in a fixed order), until it answers true; false when none does.
template <class F>
bool nearestStepsReadCurves(int k, F test) {
    for (int r = 0; r <= k; ++r)
        for (int i = -r; i <= r; ++i)
            for (int j = -r; j <= r; ++j)
                if (std::max(std::abs(i), std::abs(j)) == r && test(i, j)) return true;
    return false;
}

// Values this many steps from the plain reading are tried for one that writes the record back.
constexpr int kRecordStepsReadCurves = 4;

double angleOfReadCurves(double y, double x) {
    const double t = std::atan2(y, x);
    return t < 0.0 ? t + kTwoPiReadCurves : t;
}

} // namespace

tagDVT2D kDxfEllipseMajor(const DxfEllipse& e) {
    return {e.a * std::cos(e.theta), e.a * std::sin(e.theta)};
}

double kDxfEllipseParam(const DxfEllipse& e, const tagDVT2D& p) {
    const double dx0 = p.x - e.c.x, dy0 = p.y - e.c.y;
    const double cs = std::cos(-e.theta), sn = std::sin(-e.theta);
    const double dx = dx0 * cs - dy0 * sn;
    const double dy = dx0 * sn + dy0 * cs;
    // From both coordinates: exact to the last place everywhere (an arc cosine of x alone loses
    // half the digits next to the major axis).
    return angleOfReadCurves(dy * e.a, dx * e.b);
}

tagDVT2D kDxfEllipsePoint(const DxfEllipse& e, double t) {
    const double ct = std::cos(e.theta), st = std::sin(e.theta);
    const double x = e.a * std::cos(t), y = e.b * std::sin(t);
    return {e.c.x + x * ct - y * st, e.c.y + x * st + y * ct};
}

DxfEllipse kDxfEllipseOfRecord(const tagDVT2D& c, const tagDVT2D& major, double ratio) {
    DxfEllipse e;
    e.c = c;
    e.a = std::hypot(major.x, major.y);
    // About the origin, not the centre: a far centre takes no digits from the direction.
    const tagDVT2D origin{0.0, 0.0}, unitX{1.0, 0.0};
    e.theta = _kVecCalcAngle3P(&origin, &unitX, &major);
    constexpr int k = kRecordStepsReadCurves;
    double cs[2 * k + 1], sn[2 * k + 1];
    for (int j = -k; j <= k; ++j) {
        const double t = ulpStepReadCurves(e.theta, j);
        cs[j + k] = std::cos(t);
        sn[j + k] = std::sin(t);
    }
    const double a0 = e.a, t0 = e.theta;
    nearestStepsReadCurves(k, [&](int i, int j) {
        const double a = ulpStepReadCurves(a0, i);
        if (a * cs[j + k] != major.x || a * sn[j + k] != major.y) return false;
        e.a = a;
        e.theta = ulpStepReadCurves(t0, j);
        return true;
    });
    const double b0 = e.a * ratio;
    e.b = b0;
    for (int r = 0; r <= k; ++r) {
        for (const int i : {-r, r}) {
            const double b = ulpStepReadCurves(b0, i);
            if (b / e.a != ratio) continue;
            e.b = b;
            return e;
        }
    }
    return e;
}

double kDxfEllipseEndParam(const DxfEllipse& e, const tagDVT2D& p, double start) {
    const double t = kDxfEllipseParam(e, p);
    return t <= start ? t + kTwoPiReadCurves : t;
}

tagDVT2D kDxfEllipseSettledPoint(const DxfEllipse& e, double t, const double* start) {
    const auto written = [&](const tagDVT2D& p) {
        return start ? kDxfEllipseEndParam(e, p, *start) : kDxfEllipseParam(e, p);
    };
    tagDVT2D q = kDxfEllipsePoint(e, t);
    // When no point near gives t back, the parameter the next writing gives is looked at the
    // same way: the point found for it comes back from every later writing.
    for (int round = 0; round < 4; ++round) {
        tagDVT2D out = q;
        if (nearestStepsReadCurves(kRecordStepsReadCurves, [&](int i, int j) {
                out = {ulpStepReadCurves(q.x, i), ulpStepReadCurves(q.y, j)};
                return written(out) == t;
            }))
            return out;
        t = written(q);
        q = kDxfEllipsePoint(e, t);
    }
    return q;
}

bool dxfOcsMirrored(const Pos3D_t& n) {
    return n.z < 0.0 && std::fabs(n.x) < -1e-6 * n.z && std::fabs(n.y) < -1e-6 * n.z;
}

CZlEnt* dxfNewEntity(CCnvDXF& cnv, int type, const CDXFAttr_t& rec) {
    CZlEnt* e = CZlEnt::ckCreate(type, cnv.m_pEntGrp);
    // The readers ask only for types the factory makes: none means memory ran out, which ends
    // the reading (the open fails with its message, never a drawing silently missing entities).
    if (!e) throw std::bad_alloc();
    CZlBase* base = cnv.m_pEntGrp->thisDbBase();
    // A line's, circle's, arc's, oval's or elliptic arc's defaults are its attributes alone.
    if (type != 1 && (type < 3 || type > 6)) e->ckLoadDef(base, -1);
    e->ckLoadDefAttr(base, 0xFFFF);
    cnv._coCDxfCnvAttrDxf2Tvane(*e, rec);
    return e;
}

void dxfAddEntity(CCnvDXF& cnv, CZlEnt* e) {
    e->ckCalReg2D(nullptr, cnv.m_pEntGrp);
    // A construction line grows the extents in another order than a full pass takes them.
    const bool grown = cnv.m_pRegGrownGrp && cnv.m_pRegGrownGrp == cnv.m_pEntGrp;
    if (grown && e->ckIsCLine()) cnv.m_pRegGrownGrp = nullptr;
    try {
        // Inside a walk over the group, its run's display test is at hand.
        if (cnv.m_pWalkShown && cnv.m_pWalkGrp == cnv.m_pEntGrp) cnv.m_pEntGrp->ckIncShown(e, *cnv.m_pWalkShown);
        else cnv.m_pEntGrp->ckInc(e, 0, 0, nullptr);
    } catch (...) {
        e->ckDel();
        throw;
    }
    if (grown) ++cnv.m_nRegGrownAdds;
}

// A full circle, or an oval when the placement scales differ.
static CZlEnt* newCircle(CCnvDXF& cnv, const CDXFAttr_t& rec, const Pos3D_t& centre, double r) {
    const bool equal = std::fabs(cnv.m_dScaleX - cnv.m_dScaleY) < kZero;
    CZlEnt* e = dxfNewEntity(cnv, equal ? 3 : 5, rec);
    if (!e) return nullptr;
    tagDVT2D c;
    cnv._coSetDxfConvertVector(&c, &centre, 1);
    if (equal) {
        auto* circ = static_cast<CZlCirc*>(e);
        circ->vc = c;
        circ->r = r * cnv.m_dScaleX;
    } else {
        auto* oval = static_cast<CZlOval*>(e);
        oval->vc = c;
        oval->a = r * cnv.m_dScaleX;
        oval->b = r * cnv.m_dScaleY;
        oval->angle = 0.0;
    }
    return e;
}

// A circular arc, or an elliptic arc when the placement scales differ; points in DXF units.
static CZlEnt* newArc(CCnvDXF& cnv, const CDXFAttr_t& rec, const tagDVT2D pts[3], double r, int dir) {
    const bool equal = std::fabs(cnv.m_dScaleX - cnv.m_dScaleY) < kZero;
    CZlEnt* e = dxfNewEntity(cnv, equal ? 4 : 6, rec);
    if (!e) return nullptr;
    tagDVT2D p[3];
    cnv._coSetDxfConvertVector(p, pts, 3);
    if (equal) {
        auto* arc = static_cast<CZlArc*>(e);
        std::copy(p, p + 3, arc->vt);
        arc->r = std::fabs(r) * cnv.m_dScaleX;
        arc->dir = dir;
    } else {
        auto* earc = static_cast<CZlEarc*>(e);
        std::copy(p, p + 3, earc->vt);
        earc->a = std::fabs(r) * cnv.m_dScaleX;
        earc->b = std::fabs(r) * cnv.m_dScaleY;
        earc->angle = 0.0;
        earc->dir = dir;
    }
    return e;
}

int CCnvDXF::_coCDxfReadLine(int index, const QString* block) {
    CDXFLineMember_t rec;
    if (!brReadDxfLine(index, rec, block)) return 0;
    if (!_coChkDxfConvertOnPaperView(rec.m_nSpace, block) || rec.m_bInvisible) return 1;
    if (!finiteReadCurves(rec.m_pos[0]) || !finiteReadCurves(rec.m_pos[1])) return 1;
    EntPtr e(dxfNewEntity(*this, 1, rec));
    if (!e) return 1;
    auto* line = static_cast<CZlLine*>(e.get());
    _coSetDxfConvertVector(line->vt, rec.m_pos, 2);
    // The length is at least the longer side: only a short pair needs it worked out.
    const double dx = line->vt[1].x - line->vt[0].x, dy = line->vt[1].y - line->vt[0].y;
    if (!(std::fabs(dx) >= kZero || std::fabs(dy) >= kZero) && std::hypot(dx, dy) < kZero) return 1;
    dxfAddEntity(*this, e.release());
    return 1;
}

int CCnvDXF::_coCDxfReadCirc(int index, const QString* block) {
    CDXFCircMember_t rec;
    if (!brReadDxfCirc(index, rec, block)) return 0;
    if (!_coChkDxfConvertOnPaperView(rec.m_nSpace, block) || rec.m_bInvisible) return 1;
    // A radius that is not a positive finite length gives nothing to draw.
    if (!finiteReadCurves(rec.m_pos) || !(rec.m_dValue > 0.0 && rec.m_dValue <= 1e200)) return 1;
    if (dxfOcsMirrored(rec.m_extrusion)) rec.m_pos.x = -rec.m_pos.x;
    if (CZlEnt* e = newCircle(*this, rec, rec.m_pos, rec.m_dValue)) dxfAddEntity(*this, e);
    return 1;
}

int CCnvDXF::_coCDxfReadArc(int index, const QString* block) {
    CDXFLineMember_t rec;
    if (!brReadDxfArc(index, rec, block)) return 0;
    if (!_coChkDxfConvertOnPaperView(rec.m_nSpace, block) || rec.m_bInvisible) return 1;
    const double r = rec.m_pos[1].x;
    double a = rec.m_pos[1].y, b = rec.m_pos[1].z;
    if (!(r >= 0.0001 && r <= 1e200) || !std::isfinite(a) || !std::isfinite(b) ||
        !finiteReadCurves(rec.m_pos[0]))
        return 1;
    if (dxfOcsMirrored(rec.m_extrusion)) {
        // Mirrored, the counter-clockwise sweep from a to b runs from 180 - b to 180 - a.
        rec.m_pos[0].x = -rec.m_pos[0].x;
        const double s = a;
        a = 180.0 - b;
        b = 180.0 - s;
    }
    if (std::fabs(a - b) < kZero) return 1;
    // Into [0, 360); an angle closer than 0.01 to 360 is 0. 359.99 itself stays: the rounding
    // of the remainders must not pull it over the limit.
    const auto norm = [](double v) {
        v = std::fmod(std::fmod(v, 360.0) + 360.0, 360.0);
        return 360.0 - v < 0.01 - 1e-9 ? 0.0 : v;
    };
    const double na = norm(a);
    double nb = norm(b);
    if (nb < na) nb += 360.0;
    const double ra = na * std::numbers::pi / 180.0, rb = nb * std::numbers::pi / 180.0;
    const Pos3D_t& c = rec.m_pos[0];
    const tagDVT2D pts[3] = {{c.x, c.y}, {c.x + r * std::cos(ra), c.y + r * std::sin(ra)},
                             {c.x + r * std::cos(rb), c.y + r * std::sin(rb)}};
    bool arc = false;
    if (std::fabs(pts[1].x - pts[2].x) >= kZero || std::fabs(pts[1].y - pts[2].y) >= kZero) {
        double sweep = (b - a) * std::numbers::pi / 180.0;
        if (sweep < 0) sweep += kTwoPiReadCurves;
        const double gap = kTwoPiReadCurves - sweep;
        arc = std::sin(gap) * r >= 0.001 || gap >= std::numbers::pi / 2;
    }
    CZlEnt* e = arc ? newArc(*this, rec, pts, r, 1) : newCircle(*this, rec, c, r);
    if (e) dxfAddEntity(*this, e);
    return 1;
}

int CCnvDXF::_coCDxfReadPoint(int index, const QString* block) {
    CDXFCircMember_t rec;
    if (!brReadDxfPoint(index, rec, block)) return 0;
    if (!_coChkDxfConvertOnPaperView(rec.m_nSpace, block) || rec.m_bInvisible || !finiteReadCurves(rec.m_pos))
        return 1;
    CZlEnt* e = dxfNewEntity(*this, 2, rec);
    if (!e) return 1;
    auto* point = static_cast<CZlPoint*>(e);
    _coSetDxfConvertVector(&point->vt, &rec.m_pos, 1);
    point->byShape = BYTE(m_nPdMode + 1);
    dxfAddEntity(*this, e);
    return 1;
}

int CCnvDXF::_coCDxfRead3DFace(int index, const QString* block) {
    CDXF3DFaceMember_t rec;
    if (!brReadDxf3DFace(index, rec, block)) return 0;
    if (!_coChkDxfConvertOnPaperView(rec.m_nSpace, block) || rec.m_bInvisible) return 1;
    EntPtr tmpl(dxfNewEntity(*this, 1, rec));
    if (!tmpl) return 1;
    auto* line = static_cast<CZlLine*>(tmpl.get());
    static constexpr int kEdges[4][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}};
    for (int k = 0; k < 4; ++k) {
        if (rec.m_nEdgeFlags & (1 << k)) continue;
        const Pos3D_t ends[2] = {rec.m_pos[kEdges[k][0]], rec.m_pos[kEdges[k][1]]};
        if (!finiteReadCurves(ends[0]) || !finiteReadCurves(ends[1])) continue;
        _coSetDxfConvertVector(line->vt, ends, 2);
        if (!(line->ckCalLength() >= kZero)) continue;
        if (auto* copy = static_cast<CZlEnt*>(line->ckDup(m_pEntGrp))) dxfAddEntity(*this, copy);
    }
    return 1;
}

// One paint whose outline runs around the four corners (DXF order: first-second,
// second-fourth, third-fourth, first-third); pieces shorter than 1e-6 are left out, and the
// paint is added even when none is left. The corners are object coordinates: mirrored in x
// under the extrusion (0, 0, -1).
static void addFilledArea(CCnvDXF& cnv, const CDXFSolidMember_t& rec) {
    EntPtr e(dxfNewEntity(cnv, 26, rec));
    auto* paint = static_cast<CZlPaint*>(e.get());
    static constexpr int kPieces[4][2] = {{0, 1}, {1, 3}, {2, 3}, {0, 2}};
    const bool mirrored = dxfOcsMirrored(rec.m_extrusion);
    USHORT next = 0;
    for (const auto& k : kPieces) {
        Pos3D_t ends[2] = {rec.m_pos[k[0]], rec.m_pos[k[1]]};
        if (mirrored) ends[0].x = -ends[0].x, ends[1].x = -ends[1].x;
        if (!finiteReadCurves(ends[0]) || !finiteReadCurves(ends[1])) continue;
        tagDVT2D pts[2];
        cnv._coSetDxfConvertVector(pts, ends, 2);
        if (!(std::hypot(pts[1].x - pts[0].x, pts[1].y - pts[0].y) >= kZero)) continue;
        auto* piece = new CZlSubLine(pts[0], pts[1]);
        if (!paint->theSubGrp().ckSetEx(next, piece)) {
            delete piece;
            continue;
        }
        ++next;
    }
    dxfAddEntity(cnv, e.release());
}

int CCnvDXF::_coCDxfReadTrace(int index, const QString* block) {
    CDXFSolidMember_t rec;
    if (!brReadDxfTrace(index, rec, block)) return 0;
    if (_coChkDxfConvertOnPaperView(rec.m_nSpace, block) && !rec.m_bInvisible) addFilledArea(*this, rec);
    return 1;
}

int CCnvDXF::_coCDxfReadSolid(int index, const QString* block) {
    CDXFSolidMember_t rec;
    if (!brReadDxfSolid(index, rec, block)) return 0;
    if (_coChkDxfConvertOnPaperView(rec.m_nSpace, block) && !rec.m_bInvisible) addFilledArea(*this, rec);
    return 1;
}

CZlEnt* CCnvDXF::_coCDxfVert2TVEnt(const CDXFAttr_t& attr, const CDXFVertexMember_t& va,
                                   const CDXFVertexMember_t& vb) {
    const tagDVT2D a{va.m_pos.x, va.m_pos.y}, b{vb.m_pos.x, vb.m_pos.y};
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    if (!(chord >= kZero) || !std::isfinite(chord)) return nullptr;
    const double bulge = std::isfinite(va.m_dBulge) ? va.m_dBulge : 0.0;
    const double sagitta = chord * bulge / 2.0;
    // A bulge too small to bend the segment visibly leaves it straight.
    if (std::fabs(bulge) <= kZero || std::fabs(sagitta) < 0.0001) {
        CZlEnt* e = dxfNewEntity(*this, 1, attr);
        if (!e) return nullptr;
        const tagDVT2D ends[2] = {a, b};
        _coSetDxfConvertVector(static_cast<CZlLine*>(e)->vt, ends, 2);
        return e;
    }
    const double ux = (a.x - b.x) / chord, uy = (a.y - b.y) / chord;
    const tagDVT2D mid{(a.x + b.x) / 2.0 - sagitta * uy, (a.y + b.y) / 2.0 + sagitta * ux};
    double r = 0.0;
    tagDVT2D centre{};
    if (!kCalcCirc3Pts(&a, &mid, &b, &r, &centre) || !std::isfinite(r)) return nullptr;
    const tagDVT2D pts[3] = {centre, a, b};
    return newArc(*this, attr, pts, r, bulge >= 0 ? 1 : 0);
}

int CCnvDXF::_coCDxfReadPolyline(int index, const QString* block) {
    CDXFPolylineMember_t rec;
    if (!brReadDxfPolyline(index, rec, block)) return -1;
    const int span = rec.m_nVertices + rec.m_nSkipped + 1;
    if (!_coChkDxfConvertOnPaperView(rec.m_nSpace, block) || rec.m_bInvisible || rec.m_pVertices.empty()) return 1;
    const bool closed = (rec.m_nFlags & 1) != 0;
    std::vector<CDXFVertexMember_t>& v = rec.m_pVertices;
    for (CDXFVertexMember_t& x : v)
        if (!finiteReadCurves(x.m_pos)) return span;
    // A 2-D polyline's vertices are object coordinates (3-D polylines and meshes: world ones);
    // mirrored, every bulge turns the other way.
    if ((rec.m_bLw || (rec.m_nFlags & (8 | 16 | 64)) == 0) && dxfOcsMirrored(rec.m_extrusion)) {
        for (CDXFVertexMember_t& x : v) {
            x.m_pos.x = -x.m_pos.x;
            x.m_dBulge = -x.m_dBulge;
        }
    }
    const auto add = [this](CZlEnt* e) {
        if (e) dxfAddEntity(*this, e);
    };

    if (m_prms.m_in.m_nInLwPolylineWidth == 1 && rec.m_nLineWeight > 0) {
        const double w = rec.m_nLineWeight * 0.01;
        const size_t n = v.size();
        if (closed && (std::fabs(v[n - 1].m_pos.x - v[0].m_pos.x) > kZero ||
                       std::fabs(v[n - 1].m_pos.y - v[0].m_pos.y) > kZero))
            v.push_back(v[0]);
        const size_t m = v.size();
        if (m < 2) return span;
        std::vector<tagDVT2D> p(m);
        for (size_t i = 0; i < m; ++i) p[i] = {v[i].m_pos.x, v[i].m_pos.y};
        for (double d : {w / 2.0, -w / 2.0}) {
            const std::vector<tagDVT2D> side = offsetCorners(p, d, closed);
            for (size_t j = 1; j < m; ++j) {
                CDXFVertexMember_t a = v[j - 1], b = v[j];
                a.m_pos = {side[j - 1].x, side[j - 1].y, 0.0};
                b.m_pos = {side[j].x, side[j].y, 0.0};
                add(_coCDxfVert2TVEnt(rec, a, b));
            }
        }
        if (!closed) {
            const std::vector<tagDVT2D> left = offsetCorners(p, w / 2.0, false);
            const std::vector<tagDVT2D> right = offsetCorners(p, -w / 2.0, false);
            for (size_t k : {size_t(0), m - 1}) {
                CDXFVertexMember_t a = v[0], b = v[0];
                a.m_pos = {left[k].x, left[k].y, 0.0};
                b.m_pos = {right[k].x, right[k].y, 0.0};
                add(_coCDxfVert2TVEnt(rec, a, b));
            }
        }
        return span;
    }

    for (size_t j = 1; j < v.size(); ++j) add(_coCDxfVert2TVEnt(rec, v[j - 1], v[j]));
    if (closed && v.size() > 1) add(_coCDxfVert2TVEnt(rec, v.back(), v.front()));
    return span;
}

int CCnvDXF::_coCDxfReadEllips(int index, const QString* block) {
    CDXFEllipseMember_t rec;
    if (!brReadDxfEllipse(index, rec, block)) return 0;
    if (!_coChkDxfConvertOnPaperView(rec.m_nSpace, block) || rec.m_bInvisible) return 1;
    const Pos3D_t& k = rec.m_posCentre;
    const double a = std::hypot(rec.m_posMajor.x, rec.m_posMajor.y);
    if (!(a >= 0.0001 && a <= 1e200) || !finiteReadCurves(k)) return 1;
    const double b = a * rec.m_dRatio;
    if (!(b >= 0.0001 && b <= 1e200)) return 1;
    double s = rec.m_dStart, e = rec.m_dEnd;
    if (!std::isfinite(s) || !std::isfinite(e)) return 1;
    const tagDVT2D kc{k.x, k.y};
    const DxfEllipse ell = kDxfEllipseOfRecord(kc, {rec.m_posMajor.x, rec.m_posMajor.y}, rec.m_dRatio);
    const double theta = ell.theta;
    // Whole turns are added at once (a remainder), so that a huge parameter takes no time.
    if (s < -kZero) {
        s = std::fmod(s, kTwoPiReadCurves);
        if (s < -kZero) s += kTwoPiReadCurves;
    }
    if (std::fabs(s) < kZero) s = 0.0;
    if (std::fabs(e) < kZero) e = kTwoPiReadCurves;
    if (e < s) {
        double d = std::fmod(e - s, kTwoPiReadCurves);
        if (d < 0) d += kTwoPiReadCurves;
        e = s + d;
    }
    bool whole = std::fabs(std::fabs(e - s) - kTwoPiReadCurves) < kZero;
    if (!whole && rec.m_extrusion.z < 0) {
        const double t = s;
        s = -e;
        e = -t;
    }
    const tagDVT2D ps = kDxfEllipseSettledPoint(ell, s);
    const double written = kDxfEllipseParam(ell, ps);
    const tagDVT2D pe = kDxfEllipseSettledPoint(ell, e, &written);
    if (!whole && _kCheckEqual1Px1P(&ps, &pe, 0.00001)) whole = true;
    CZlEnt* ent = dxfNewEntity(*this, whole ? 5 : 6, rec);
    if (!ent) return 1;
    if (whole) {
        auto* oval = static_cast<CZlOval*>(ent);
        _coSetDxfConvertVector(&oval->vc, &kc, 1);
        oval->a = ell.a * m_dScaleX;
        oval->b = ell.b * m_dScaleY;
        oval->angle = theta;
    } else {
        auto* earc = static_cast<CZlEarc*>(ent);
        const tagDVT2D pts[3] = {kc, ps, pe};
        _coSetDxfConvertVector(earc->vt, pts, 3);
        earc->a = ell.a * m_dScaleX;
        earc->b = ell.b * m_dScaleY;
        earc->angle = theta;
        earc->dir = 1;
    }
    dxfAddEntity(*this, ent);
    return 1;
}

namespace {

// The record's control data when it makes a curve that can be evaluated: p >= 1, n > p
// control points, n + p + 1 non-decreasing finite knots and finite points of usable size.
bool usableControls(const CDXFSplineMember_t& rec, const std::vector<tagDVT2D>& ctrl) {
    const int p = rec.m_nDegree, n = int(ctrl.size()), m = int(rec.m_aKnots.size());
    if (p < 1 || n <= p || m != n + p + 1) return false;
    for (int i = 0; i < m; ++i)
        if (!std::isfinite(rec.m_aKnots[size_t(i)]) || (i && rec.m_aKnots[size_t(i)] < rec.m_aKnots[size_t(i) - 1]))
            return false;
    for (const tagDVT2D& c : ctrl)
        if (!(std::fabs(c.x) <= 1e100 && std::fabs(c.y) <= 1e100)) return false;
    return true;
}

} // namespace

int CCnvDXF::_coCDxfReadSpline(int index, const QString* block) {
    CDXFSplineMember_t rec;
    if (!brReadDxfSpline(index, rec, block)) return 0;
    if (!_coChkDxfConvertOnPaperView(rec.m_nSpace, block) || rec.m_bInvisible) return 1;
    std::vector<tagDVT2D> ctrl(rec.m_aControls.size());
    _coSetDxfConvertVector(ctrl.data(), rec.m_aControls.data(), int(ctrl.size()));
    std::vector<tagDVT2D> fits(rec.m_aFits.size());
    _coSetDxfConvertVector(fits.data(), rec.m_aFits.data(), int(fits.size()));

    int degree = rec.m_nDegree;
    std::vector<double> knots = rec.m_aKnots;
    const double* weights = nullptr;
    if (usableControls(rec, ctrl)) {
        // Weights all 0 (or not one per control point, or outside the usable range) give none.
        bool weighted = rec.m_aWeights.size() == ctrl.size();
        bool anyWeight = false;
        for (double w : rec.m_aWeights) {
            if (w != 0.0) anyWeight = true;
            if (!(w >= 1e-100 && w <= 1e100)) weighted = false;
        }
        if (weighted && anyWeight) weights = rec.m_aWeights.data();
    } else {
        // A spline given by its fit points only (or with control data that makes no curve):
        // the cubic through the fit points, with the end tangents where the record has them.
        const tagDVT2D t0{rec.m_posStartTan.x * m_dScaleX, rec.m_posStartTan.y * m_dScaleY};
        const tagDVT2D t1{rec.m_posEndTan.x * m_dScaleX, rec.m_posEndTan.y * m_dScaleY};
        DxfFitCurve curve;
        if (!dxfCurveThroughFitPoints(fits, &t0, &t1, (rec.m_nFlags & 3) != 0, curve)) return 1;
        for (const tagDVT2D& c : curve.ctrl)
            if (!(std::fabs(c.x) <= 1e100 && std::fabs(c.y) <= 1e100)) return 1;
        degree = 3;
        ctrl = std::move(curve.ctrl);
        knots = std::move(curve.knots);
    }
    EntPtr e(dxfNewEntity(*this, 58, rec));
    _CZlNurbs& nurbs = static_cast<CZlNurbs*>(e.get())->m_nurbs;
    if (!nurbs.ckSetCurve(degree, int(ctrl.size()), ctrl.data(), weights, int(knots.size()), knots.data())) return 1;
    nurbs.m_wFlag = WORD(rec.m_nFlags & 0xFFFF);
    nurbs.m_sSrcKind = 58;
    nurbs.m_dReserved[0] = rec.m_dKnotTol;
    nurbs.m_dReserved[1] = rec.m_dControlTol;
    nurbs.m_dReserved[2] = rec.m_dFitTol;
    nurbs.m_vTan0 = {rec.m_posStartTan.x, rec.m_posStartTan.y};
    nurbs.m_vTan1 = {rec.m_posEndTan.x, rec.m_posEndTan.y};
    nurbs.m_through.clear();
    if (rec.m_nFits > 0 && !fits.empty()) nurbs.m_through = std::move(fits);
    nurbs.m_nThrough = int(nurbs.m_through.size());
    dxfAddEntity(*this, e.release());
    return 1;
}
