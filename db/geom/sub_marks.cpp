/*
 * Implements two kinds of curve piece, terminal marks and polylines: their extent, drawing, hit
 * test and crossing count. The plain structs _CKZlTerm and _CKZlPoly do this work, and the piece
 * classes CKZlSubTerm and CKZlSubPoly hold one of them and forward to it. A mark's kind decides
 * how its three point slots are read: as corners for the arrow and the tick, as a centre and a
 * radius for the round marks. A polyline owns its point array, so copying one duplicates the
 * points. Both piece classes mark their extent valid after computing it.
 */
#include "db/geom/sub_marks.h"

#include "db/core/line.h"
#include "db/draw/kdc.h"
#include "db/geom/distance.h"
#include "db/geom/line_cross.h"
#include "db/geom/mvar.h"
#include "db/geom/point_transform.h"
#include "db/geom/reg2d.h"
#include "db/select/pick_state.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Number of points a mark kind uses: arrow 3, tick 2, round marks 1 (the centre).
int termPoints(int kind) {
    switch (kind) {
    case 1: return 3;
    case 2: return 2;
    case 3:
    case 4: return 1;
    default: return 0;
    }
}

// 1 when the segments a and b cross (ends included).
int segsCross(const tagDVT2D* a, const tagDVT2D* b) {
    // The crossing point itself is dropped; only whether there is one matters here.
    tagDVT2D x;
    return _kGetCrossVtP2LnLn(&x, a, b, 1) ? 1 : 0;
}

// Hit test of a polyline of n points (closed back to the first when closed) at tolerance t:
// the nearest segment and its squared distance.
int polyHit(int n, const tagDVT2D* pts, bool closed, const tagDVT2D* pt, double t, int* part, double* dist2) {
    if (n < 1) return 0;
    double best = -1;
    int bestK = -1;
    // A single point is treated as one segment from the point to itself.
    const int segs = n == 1 ? 1 : (closed ? n : n - 1);
    for (int k = 0; k < segs; ++k) {
        const tagDVT2D& a = pts[k];
        const tagDVT2D& b = pts[n == 1 ? 0 : (k + 1) % n];
        double d2 = 0;
        // When no distance to the segment is delivered, the distance to its start point stands in.
        if (!kDistp2Of_PntToLine(pt, &a, &b, &d2)) d2 = kDistance2Dp2(pt, &a);
        // Strictly smaller, so the first of several equally near segments is kept.
        if (bestK < 0 || d2 < best) {
            best = d2;
            bestK = k;
        }
    }
    // Both sides are squared, which avoids a root; a distance of exactly t still hits. On a miss
    // part and dist2 stay untouched.
    if (best > t * t) return 0;
    if (part) *part = bestK;
    if (dist2) *dist2 = best;
    return 1;
}

} // namespace

// ---- terminal marks ----

void _CKZlTerm::ckCalReg2D(CKDReg2D* reg) const {
    // An unknown kind leaves reg as it was.
    if (!reg) return;
    switch (m_nKind) {
    case 1:
    case 2: CKDReg2D::kGetPolyReg2D(termPoints(m_nKind), m_vt, reg); break;
    case 3:
    case 4: {
        const double r = radius();
        *reg = CKDReg2D(m_vt[0].x - r, m_vt[0].y - r, m_vt[0].x + r, m_vt[0].y + r);
        break;
    }
    default: break;
    }
}

int _CKZlTerm::ckDraw(CKDC* dc) const {
    if (!dc) return 0;
    switch (m_nKind) {
    case 1: {
        const int count = 3;
        dc->_ckDrawPolyPolygon(m_vt, &count, 3, 1, 1);
        // The export takes the arrow's two lines from the tip.
        dc->ckExportDrawLine(m_vt[0], m_vt[1]);
        dc->ckExportDrawLine(m_vt[0], m_vt[2]);
        return 1;
    }
    case 2:
        dc->ckDrawLine(m_vt[0], m_vt[1], 0);
        dc->ckExportDrawLine(m_vt[0], m_vt[1]);
        return 1;
    case 3:
        dc->ckDrawCircle(m_vt[0], radius());
        dc->ckExportDrawCircle(m_vt[0], radius(), 0);
        return 1;
    case 4:
        dc->_ckDrawFillCircle(m_vt[0], radius());
        dc->ckExportDrawCircle(m_vt[0], radius(), 1);
        return 1;
    default: return 0;
    }
}

int _CKZlTerm::ckSelect(const tagDVT2D* pt, double* dist2) const {
    const double t = _kGetSelectTolr();
    switch (m_nKind) {
    // Only the three edges are measured, so a point inside the arrow but farther than t from its
    // outline misses.
    case 1: return polyHit(3, m_vt, true, pt, t, nullptr, dist2);
    case 2: return polyHit(2, m_vt, false, pt, t, nullptr, dist2);
    case 3:
    case 4: {
        // The gap to the rim is negative inside the circle, so the whole disc hits with distance
        // 0, for the open mark as for the filled one. With radius 2 and tolerance 0.5, a point 2.3
        // from the centre gives 0.09 and one at 2.6 misses.
        const double g = kDistance2D(pt, &m_vt[0]) - radius();
        if (g > t) return 0;
        if (dist2) *dist2 = g > 0 ? g * g : 0.0;
        return 1;
    }
    default: return 0;
    }
}

int _CKZlTerm::_ckSelectCross(const tagDVT2D* seg) const {
    int hits = 0;
    switch (m_nKind) {
    case 1:
        for (int k = 0; k < 3; ++k) {
            // The modulo adds the closing edge from corner 2 back to corner 0. Segment ends count
            // as crossings, so a cut exactly through a corner can count for both edges there.
            const tagDVT2D e[2] = {m_vt[k], m_vt[(k + 1) % 3]};
            hits += segsCross(seg, e);
        }
        break;
    case 2: hits = segsCross(seg, m_vt); break;
    // Round marks report no crossings.
    default: break;
    }
    return hits;
}

CKZlSubTerm::CKZlSubTerm(int kind, const tagDVT2D& p0, const tagDVT2D& p1, const tagDVT2D& p2) {
    m_term.m_nKind = kind;
    m_term.m_vt[0] = p0;
    m_term.m_vt[1] = p1;
    m_term.m_vt[2] = p2;
}

CKZlSubTerm::CKZlSubTerm(int kind, const tagDVT2D& p0, const tagDVT2D& p1) {
    m_term.m_nKind = kind;
    m_term.m_vt[0] = p0;
    m_term.m_vt[1] = p1;
}

// The second point slot holds the radius in its x instead of a position, so code that moves points
// must leave it alone.
CKZlSubTerm::CKZlSubTerm(int kind, const tagDVT2D& centre, double r) {
    m_term.m_nKind = kind;
    m_term.m_vt[0] = centre;
    m_term.m_vt[1] = {r, 0.0};
}

CKZlSubTerm::~CKZlSubTerm() = default;

// Null for a kind outside 1 to 4, for tip and from closer than 1e-6, which give no direction, and
// when memory runs out. The direction is demanded for round marks too, although they do not use
// it.
CKZlSubTerm* CKZlSubTerm::_ckCreate(int kind, const tagDVT2D& tip, const tagDVT2D& from, double size) {
    if (kind < 1 || kind > 4) return nullptr;
    const double dx = tip.x - from.x, dy = tip.y - from.y;
    const double len = std::hypot(dx, dy);
    if (len < 1e-6) return nullptr;
    tagDVT2D u{dx / len, dy / len};
    switch (kind) {
    case 1: {
        const double c = _CKMVar::sm_cos10, s = _CKMVar::sm_sin10;
        // Wings: the tip minus size times u turned by +10 and -10 degrees.
        const tagDVT2D w1{tip.x - size * (c * u.x - s * u.y), tip.y - size * (s * u.x + c * u.y)};
        const tagDVT2D w2{tip.x - size * (c * u.x + s * u.y), tip.y - size * (-s * u.x + c * u.y)};
        return new (std::nothrow) CKZlSubTerm(1, tip, w1, w2);
    }
    case 2: {
        // Opposite directions are folded into one, pointing right or, when vertical, up, so the
        // ticks at both ends of a line slant the same way.
        if (u.x < 0 || (u.x == 0 && u.y < 0)) u = {-u.x, -u.y};
        const double s = _CKMVar::sm_sin45; // cos 45 = sin 45
        // v is u turned by +45 degrees with length size. The tick runs from tip + v to tip - v and
        // is therefore twice size long: size 4 gives 8.
        const tagDVT2D v{size * s * (u.x - u.y), size * s * (u.x + u.y)};
        return new (std::nothrow) CKZlSubTerm(2, tagDVT2D{tip.x + v.x, tip.y + v.y}, tagDVT2D{tip.x - v.x, tip.y - v.y});
    }
    // Round marks sit centred on the tip with a sixth of size as radius, so size 6 gives radius 1.
    default: return new (std::nothrow) CKZlSubTerm(kind, tip, size / 6.0);
    }
}

// Marks have no record: no bytes are written, and ckRead reports success without reading or
// changing anything.
void CKZlSubTerm::ckWrite(plat::CFile*) {}
int CKZlSubTerm::ckRead(plat::CFile*) { return 1; }

void CKZlSubTerm::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    m_term.ckCalReg2D(reg);
    _coValidate();
}

void CKZlSubTerm::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    const int n = termPoints(m_term.m_nKind);
    // Only the slots that are real points are turned. For a round mark that is the centre alone,
    // since turning the second slot would spoil the radius.
    if (n > 0) _kRotateVt2Ds(n, m_term.m_vt, base, sin, cos);
}

// The part pointer is ignored and stays unset, and dist receives a squared distance.
int CKZlSubTerm::ckSelect(const tagDVT2D* pt, int*, double* dist) { return m_term.ckSelect(pt, dist); }
int CKZlSubTerm::ckDraw(CKDC* dc) { return m_term.ckDraw(dc); }
int CKZlSubTerm::_ckSelectCross(const tagDVT2D* pts, int) { return m_term._ckSelectCross(pts); }

// ---- polylines ----

void _CKZlPoly::ckCalReg2D(CKDReg2D* reg) const {
    if (reg && m_n > 0 && m_pts) CKDReg2D::kGetPolyReg2D(m_n, m_pts.get(), reg);
}

// Fewer than two points draw nothing and answer 0.
int _CKZlPoly::ckDraw(CKDC* dc) const {
    if (!dc || m_n < 2 || !m_pts) return 0;
    dc->ckDrawPolyline(m_n, m_pts.get());
    dc->ckExportDrawPolyline(m_n, m_pts.get(), 0);
    return 1;
}

int _CKZlPoly::ckSelect(const tagDVT2D* pt, int* part, double* dist2) const {
    if (!m_pts) return 0;
    return polyHit(m_n, m_pts.get(), false, pt, _kGetSelectTolr(), part, dist2);
}

int _CKZlPoly::_ckSelectCross(const tagDVT2D* seg) const {
    int hits = 0;
    // Neighbouring points in the array serve directly as the two-point segment. A cut through an
    // inner vertex can count twice, as segment ends are included.
    for (int k = 0; m_pts && k + 1 < m_n; ++k) hits += segsCross(seg, &m_pts[k]);
    return hits;
}

// Four points add three lines. The result is the size of out, including what it held before, so
// two earlier entities make it 5.
int _CKZlPoly::coDup2EntAr(std::vector<CZlEnt*>& out, const _CZlEntAttr& attr) const {
    for (int k = 0; m_pts && k + 1 < m_n; ++k) out.push_back(new CZlLine(attr, m_pts[k], m_pts[k + 1]));
    return int(out.size());
}

CKZlSubPoly::CKZlSubPoly(int n, tagDVT2D* pts, int copy) {
    if (n <= 0 || !pts) {
        // With copy 0 the array belongs to this piece from the call on, even when it is rejected,
        // so the caller must not free it in either case.
        if (!copy) delete[] pts;
        return;
    }
    m_poly.m_n = n;
    if (copy) {
        m_poly.m_pts.reset(new tagDVT2D[size_t(n)]);
        std::copy(pts, pts + n, m_poly.m_pts.get());
    } else {
        m_poly.m_pts.reset(pts);
    }
}

// Goes through the assignment so that the new piece gets its own point array.
CKZlSubPoly::CKZlSubPoly(const CKZlSubPoly& o) : CZlSubEnt(o) { *this = o; }

// Each piece frees its own points, so an assignment copies them.
CKZlSubPoly& CKZlSubPoly::operator=(const CKZlSubPoly& o) {
    if (&o == this) return *this;
    CZlSubEnt::operator=(o);
    // The new array is filled before the old one is released, and the count is set from the array
    // actually held, so a piece without points has count 0.
    std::unique_ptr<tagDVT2D[]> pts;
    if (o.m_poly.m_pts && o.m_poly.m_n > 0) {
        pts.reset(new tagDVT2D[size_t(o.m_poly.m_n)]);
        std::copy(o.m_poly.m_pts.get(), o.m_poly.m_pts.get() + o.m_poly.m_n, pts.get());
    }
    m_poly.m_pts = std::move(pts);
    m_poly.m_n = m_poly.m_pts ? o.m_poly.m_n : 0;
    return *this;
}

CKZlSubPoly::~CKZlSubPoly() = default;

void CKZlSubPoly::ckWrite(plat::CFile*) {}
int CKZlSubPoly::ckRead(plat::CFile*) { return 1; }

CKObjZil* CKZlSubPoly::ckDup(CZlEntGrp*) { return new (std::nothrow) CKZlSubPoly(*this); }

void CKZlSubPoly::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    m_poly.ckCalReg2D(reg);
    _coValidate();
}

// Changing the points makes the stored extent stale, so this and the other transforms below end
// with coInvalidate; ckCalReg2D makes it valid again.
void CKZlSubPoly::ckMove(double dx, double dy) {
    if (m_poly.m_pts) _kMoveVt2Ds(m_poly.m_n, m_poly.m_pts.get(), dx, dy);
    coInvalidate();
}

void CKZlSubPoly::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    if (m_poly.m_pts) _kScaleVt2Ds(m_poly.m_n, m_poly.m_pts.get(), base, f);
    coInvalidate();
}

void CKZlSubPoly::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    if (m_poly.m_pts) _kRotateVt2Ds(m_poly.m_n, m_poly.m_pts.get(), base, sin, cos);
    coInvalidate();
}

void CKZlSubPoly::_ckMirror(double y) {
    if (m_poly.m_pts) _kMirrorVt2Ds(m_poly.m_n, m_poly.m_pts.get(), y);
    coInvalidate();
}

int CKZlSubPoly::ckSelect(const tagDVT2D* pt, int* part, double* dist) { return m_poly.ckSelect(pt, part, dist); }
int CKZlSubPoly::ckDraw(CKDC* dc) { return m_poly.ckDraw(dc); }
int CKZlSubPoly::_ckSelectCross(const tagDVT2D* pts, int) { return m_poly._ckSelectCross(pts); }
