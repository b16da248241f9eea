/*
 * Keeps an axis-parallel box as two corners, vmin and vmax, and provides growing, testing,
 * clipping, moving and measuring on them. A box to be gathered from points or other boxes must
 * first go through kPreReg, which leaves it inverted so that the first kExpand sets both corners.
 * The polygon functions build their box directly and fall back to the inverted one when there are
 * no points. The tests differ in whether touching borders count and in whether they take a
 * tolerance.
 */
#include "db/geom/reg2d.h"

#include "db/geom/mvar.h"
#include "platform/geometry.h"

CKDReg2D::CKDReg2D(const RECT& r) : tagDREG2D{{double(r.left), double(r.top)}, {double(r.right), double(r.bottom)}} {}

void CKDReg2D::kPreReg() {
    vmin = {_CKMVar::sm_dMAX, _CKMVar::sm_dMAX};
    vmax = {_CKMVar::sm_dMIN, _CKMVar::sm_dMIN};
}

void CKDReg2D::kOrgReg() { static_cast<tagDREG2D&>(*this) = _CKMVar::sm_zeroDREG2D; }

void CKDReg2D::kExpand(const tagDVT2D& p) {
    if (p.x < vmin.x) vmin.x = p.x;
    if (p.x > vmax.x) vmax.x = p.x;
    if (p.y < vmin.y) vmin.y = p.y;
    if (p.y > vmax.y) vmax.y = p.y;
}

void CKDReg2D::kExpand(int n, const tagDVT2D* pts) {
    for (int i = 0; i < n; ++i) kExpand(pts[i]);
}

void CKDReg2D::kExpand(const CKDReg2D& o) {
    if (o.vmin.x < vmin.x) vmin.x = o.vmin.x;
    if (o.vmin.y < vmin.y) vmin.y = o.vmin.y;
    if (o.vmax.x > vmax.x) vmax.x = o.vmax.x;
    if (o.vmax.y > vmax.y) vmax.y = o.vmax.y;
}

void CKDReg2D::kExpand(double margin) {
    vmin.x -= margin;
    vmin.y -= margin;
    vmax.x += margin;
    vmax.y += margin;
}

void CKDReg2D::kExpandEx(double f) {
    // Both margins are taken before an edge moves. They apply on each side, so a width of 10 with
    // f = 0.1 grows to 12.
    const double w = f * dx();
    const double h = f * dy();
    vmin.x -= w;
    vmax.x += w;
    vmin.y -= h;
    vmax.y += h;
}

int CKDReg2D::kIsInSide(const tagDVT2D& p, double tol) const {
    return (vmin.x - tol <= p.x && p.x <= vmax.x + tol && vmin.y - tol <= p.y && p.y <= vmax.y + tol) ? 1 : 0;
}

int CKDReg2D::kIsInSide(const CKDReg2D* o, double tol) const {
    return (vmin.x - tol <= o->vmin.x && o->vmax.x <= vmax.x + tol && vmin.y - tol <= o->vmin.y &&
            o->vmax.y <= vmax.y + tol)
               ? 1
               : 0;
}

int CKDReg2D::kIsOverlap(const CKDReg2D& o) const {
    // Strict comparisons: boxes that only share an edge, such as 0 to 1 and 1 to 2 in x, do not
    // overlap here but do in kIsOverlapEx.
    return (vmax.x > o.vmin.x && vmin.x < o.vmax.x && vmax.y > o.vmin.y && vmin.y < o.vmax.y) ? 1 : 0;
}

int CKDReg2D::kIsOverlapEx(const CKDReg2D& o) const {
    if (vmax.x < o.vmin.x || vmin.x > o.vmax.x || vmax.y < o.vmin.y || vmin.y > o.vmax.y) return 0;
    return 1;
}

int CKDReg2D::kIsOverlapEx(const CKDReg2D& o, double tol) const {
    // tol is the widest gap still accepted: 0 to 1 and 1.5 to 2 overlap with tol 0.5 but not with
    // 0.4.
    if (o.vmin.x - vmax.x > tol || vmin.x - o.vmax.x > tol || o.vmin.y - vmax.y > tol || vmin.y - o.vmax.y > tol)
        return 0;
    return 1;
}

int CKDReg2D::kClip(double* x, double* y) const {
    int moved = 0;
    if (*x < vmin.x) { *x = vmin.x; moved = 1; }
    else if (*x > vmax.x) { *x = vmax.x; moved = 1; }
    if (*y < vmin.y) { *y = vmin.y; moved = 1; }
    else if (*y > vmax.y) { *y = vmax.y; moved = 1; }
    return moved;
}

int CKDReg2D::IsCircInReg(const tagDVT2D& c, double r) const {
    return (vmin.x <= c.x - r && c.x + r <= vmax.x && vmin.y <= c.y - r && c.y + r <= vmax.y) ? 1 : 0;
}

int CKDReg2D::IsRegInCirc(const tagDVT2D& c, double r) const {
    tagDVT2D corners[4];
    kGetVt4(corners);
    const double r2 = r * r;
    // A circle is convex, so the box lies inside if its four corners do. A corner exactly on the
    // circle fails.
    for (const tagDVT2D& p : corners) {
        const double ddx = p.x - c.x;
        const double ddy = p.y - c.y;
        if (!(ddx * ddx + ddy * ddy < r2)) return 0;
    }
    return 1;
}

void CKDReg2D::kGetVt4(tagDVT2D* out) const {
    out[0] = {vmin.x, vmin.y};
    out[1] = {vmax.x, vmin.y};
    out[2] = {vmax.x, vmax.y};
    out[3] = {vmin.x, vmax.y};
}

void CKDReg2D::kGetCenterVt(tagDVT2D* out) const {
    out->x = (vmin.x + vmax.x) / 2;
    out->y = (vmin.y + vmax.y) / 2;
}

void CKDReg2D::ckMove(double mx, double my) {
    vmin.x += mx;
    vmax.x += mx;
    vmin.y += my;
    vmax.y += my;
}

double CKDReg2D::kCalArea() const {
    const double w = dx();
    const double h = dy();
    // A flat box returns the length of its other side instead of a product near zero, so a box of
    // 0 by 5 yields 5.
    if (w < 1e-8) return h;
    if (h < 1e-8) return w;
    return w * h;
}

namespace {
template <class P>
void polyReg(int n, const P* pts, CKDReg2D* out) {
    if (n < 1) {
        out->kPreReg();
        return;
    }
    // Starting both corners at the first point is what permits the else branches below: with vmin
    // not above vmax, a value cannot lie beyond both. From an inverted box, the first point would
    // set only vmin.
    out->vmin = out->vmax = {pts[0].x, pts[0].y};
    for (int i = 1; i < n; ++i) {
        const double x = pts[i].x;
        const double y = pts[i].y;
        if (x < out->vmin.x) out->vmin.x = x;
        else if (x > out->vmax.x) out->vmax.x = x;
        if (y < out->vmin.y) out->vmin.y = y;
        else if (y > out->vmax.y) out->vmax.y = y;
    }
}
} // namespace

void CKDReg2D::kGetPolyReg2D(int n, const tagDVT2D* pts, CKDReg2D* out) { polyReg(n, pts, out); }

void CKDReg2D::kGetDdaReg2D(int n, const tagDVT2DN* pts, CKDReg2D* out) { polyReg(n, pts, out); }

void CKDReg2D::kGetReg2D(const tagDVT2D& p1, const tagDVT2D& p2, CKDReg2D* out) {
    out->vmin = {p1.x < p2.x ? p1.x : p2.x, p1.y < p2.y ? p1.y : p2.y};
    out->vmax = {p1.x < p2.x ? p2.x : p1.x, p1.y < p2.y ? p2.y : p1.y};
}
