#pragma once
// Elliptic arcs approximated by chains of circular arcs that join with common tangents. The
// whole ellipse is covered by eight arcs of three radii (curvature circles at the axis ends
// and a middle radius in each quadrant); an elliptic arc is cut out of that chain between
// the rays from the centre through its ends. The sector table and the produced arcs are
// process-wide work storage, overwritten by every call (UI thread only).

#include "db/geom/dvt2d.h"

class CZlArc;

// One of the eight arcs of the whole ellipse, in the ellipse's own frame (centre at the
// origin, first axis along x).
struct tyELPSSECTOR {
    tagDVT2D vs;   // start point
    tagDVT2D ve;   // end point
    tagDVT2D vc;   // centre of the sector's circle
    double dAs;    // polar angle of the start point
    double dAe;    // polar angle of the end point
    double r;      // radius
};

// One arc produced by the core: centre, start, end, radius, direction.
struct tyELPSARC {
    tagDVT2D vc;
    tagDVT2D vs;
    tagDVT2D ve;
    double r;
    int dir;
};

// The process-wide work storage of the construction.
class _CKElpsArcWork {
public:
    // The eight sectors of the last ellipse, counter-clockwise from the sector about the
    // positive first axis.
    static tyELPSSECTOR sm_sector[8];
    // The arcs of the last call (at most nine) and their number.
    static tyELPSARC sm_arc[9];
    static int sm_nArc;
    // Clears the work storage (tests).
    static void _ckReset();
};

// Marks "no point" in the construction.
constexpr double kElpsArcNoPnt = 1e300;

// Approximates the elliptic arc (centre c, start s, end e, first-axis angle, radii ra and rb,
// dir 1 counter-clockwise, below 1 clockwise) by counter-clockwise arcs written into arcs
// (room for nine; only their arc geometry is set). Returns the number written, 0 when the
// ellipse is degenerate.
int kVecCalcEllipseToArc(const tagDVT2D* c, const tagDVT2D* s, const tagDVT2D* e, double angle, double ra,
                         double rb, int dir, CZlArc* arcs);

// The core: the arcs of the ellipse with radii A >= B about c at axis angle theta between the
// polar angles t1 and t2 (from the axis), running counter-clockwise (cw 0) or clockwise, into
// the work storage; returns their number (0 when degenerate).
int _kVecCalcEllipseArcs(double A, double B, const tagDVT2D* c, double theta, double t1, double t2, int cw);
// The sector holding the polar angle t (ends included at the upper side when upper is set,
// at the lower side otherwise), and into pt the point of its circle on the ray at t; -1 when
// none.
int _kVecCalcElpsSector(tagDVT2D* pt, double t, int upper);
// The crossing of the ray from origin at angle with the circle (cc, r) farthest ahead; 1, or 0
// with pt marked (1e300, 1e300) when the ray misses it.
int _kVecCalcRayCircle(tagDVT2D* pt, const tagDVT2D* cc, double r, const tagDVT2D* origin, double angle);
// The crossing of the circles (c1, r1) and (c2, r2) nearer to the origin; 1, or 0 with pt
// marked (1e300, 1e300) when they do not cross.
int _kVecCalcCross2CirNear(tagDVT2D* pt, const tagDVT2D* c1, double r1, const tagDVT2D* c2, double r2);
// a brought into [0, 2 pi] by whole turns (2 pi stays).
double _kVecCalcNormAngle(double a);
// i brought into 0 .. 7 by adding or subtracting 8.
int _kVecCalcNormOctant(int i);
// Distance of two points.
double _kVecCalcDist2P(tagDVT2D p, tagDVT2D q);
