#pragma once
// Axis-parallel 2D extents.

#include "db/geom/dvt2d.h"

struct RECT;

// The plain extent record: minimum corner, then maximum corner (xmin, ymin, xmax, ymax).
struct tagDREG2D {
    tagDVT2D vmin;
    tagDVT2D vmax;
};

// An extent with expansion by points and extents and inside, overlap and clip tests.
// Empty after kPreReg (min 3.4e38, max -3.4e38); the default constructor leaves it unset.
class CKDReg2D : public tagDREG2D {
public:
    CKDReg2D() = default;
    // The four values as given.
    CKDReg2D(double xmin, double ymin, double xmax, double ymax) : tagDREG2D{{xmin, ymin}, {xmax, ymax}} {}
    // Degenerate at a point.
    explicit CKDReg2D(const tagDVT2D& p) : tagDREG2D{p, p} {}
    // left, top, right, bottom become xmin, ymin, xmax, ymax as given (no reordering).
    explicit CKDReg2D(const RECT& r);
    CKDReg2D(const tagDREG2D& r) : tagDREG2D(r) {}

    // The empty state.
    void kPreReg();
    // The zero state.
    void kOrgReg();
    // Degenerate at the point.
    void kInit(const tagDVT2D& p) { vmin = p; vmax = p; }

    // Grows to hold the point (an empty extent becomes the point).
    void kExpand(const tagDVT2D& p);
    // Grows to hold n points.
    void kExpand(int n, const tagDVT2D* pts);
    // Union with another extent.
    void kExpand(const CKDReg2D& o);
    // Moves every side out by the margin.
    void kExpand(double margin);
    // Moves every side out by f times the extent's size on that axis.
    void kExpandEx(double f);

    // 1 when the point lies within the extent widened by tol.
    int kIsInSide(const tagDVT2D& p, double tol) const;
    // 1 when the other extent lies within this one widened by tol.
    int kIsInSide(const CKDReg2D* o, double tol) const;
    // 1 when the extents share an area (touching is no overlap).
    int kIsOverlap(const CKDReg2D& o) const;
    // 1 unless the extents are apart (touching overlaps).
    int kIsOverlapEx(const CKDReg2D& o) const;
    // 1 unless a gap on either axis exceeds tol.
    int kIsOverlapEx(const CKDReg2D& o, double tol) const;
    // Moves the coordinates into the extent; 1 when anything moved.
    int kClip(double* x, double* y) const;
    int kClip(tagDVT2D* p) const { return kClip(&p->x, &p->y); }
    // 1 when the circle lies in the extent (touching allowed).
    int IsCircInReg(const tagDVT2D& c, double r) const;
    // 1 when the four corners lie strictly inside the circle.
    int IsRegInCirc(const tagDVT2D& c, double r) const;

    // The corners (xmin, ymin), (xmax, ymin), (xmax, ymax), (xmin, ymax).
    void kGetVt4(tagDVT2D* out) const;
    // The centre.
    void kGetCenterVt(tagDVT2D* out) const;
    double dx() const { return vmax.x - vmin.x; }
    double dy() const { return vmax.y - vmin.y; }
    tagDVT2D* kGetVtMin() { return &vmin; }
    tagDVT2D* kGetVtMax() { return &vmax; }

    // 1 when xmin < xmax or ymin < ymax.
    int kIsValid() const { return (vmin.x < vmax.x || vmin.y < vmax.y) ? 1 : 0; }
    // 1 when xmin < xmax and ymin < ymax.
    int kIsValid2D() const { return (vmin.x < vmax.x && vmin.y < vmax.y) ? 1 : 0; }
    // Moves the extent.
    void ckMove(double mx, double my);
    // The area; the height alone when the width is below 1e-8, else the width alone when
    // the height is below 1e-8.
    double kCalArea() const;

    // The extent of n points (n >= 1).
    static void kGetPolyReg2D(int n, const tagDVT2D* pts, CKDReg2D* out);
    // The extent of n subdivision points.
    static void kGetDdaReg2D(int n, const tagDVT2DN* pts, CKDReg2D* out);
    // The extent with corners p1 and p2.
    static void kGetReg2D(const tagDVT2D& p1, const tagDVT2D& p2, CKDReg2D* out);
};
