#pragma once
// Curves replaced by chains of circular arcs and lines, for readers that know no other curves:
// ellipses and elliptic arcs through a fixed table of eight arcs per turn that join with common
// tangents, free curves through arcs fitted piece by piece within a deviation tolerance, NURBS
// curves through their own arc approximation. Every call keeps its work data to itself.

#include "db/geom/dvt2d.h"

class CZlBase;
class CZlEnt;
class _CZlArcAr;
struct tagZlEARC;

// The eight arcs of an ellipse with semi-axes a > b in its own frame (centre at the origin,
// major axis along x), counter-clockwise from arc 0 about the end of the positive major axis.
// Arc k runs counter-clockwise from vs[k] to ve[k] and covers the polar angles (seen from the
// ellipse's centre) from t0[k] to t1[k]; arc 0 covers -tj1 .. tj1 across angle 0.
struct tyEARCTABLE {
    double a = 0, b = 0;
    double tj1 = 0, tj2 = 0; // polar angles of the two joints of the first quadrant
    tagDVT2D vc[8]{};        // centres
    tagDVT2D vs[8]{};        // start joints
    tagDVT2D ve[8]{};        // end joints
    double r[8]{};           // radii
    double t0[8]{};          // polar angle of the start joint
    double t1[8]{};          // polar angle of the end joint
};

// Builds the table of the ellipse (a, b), a > b > 0: vertex arcs of the curvature radii b^2/a
// and a^2/b at the axis ends and middle arcs of radius sqrt(a b) between them. 0 when the
// semi-axes do not fit or the middle arc's centre cannot be found.
int _kMakeEarcTable(double a, double b, tyEARCTABLE& tbl);
// The arc of the table that holds the polar angle t (any turn); -1 when none.
int _kEarcTableArcOf(const tyEARCTABLE& tbl, double t);
// The ellipse's point in the polar direction t, carried along the ray from arc k's centre
// onto arc k's circle.
tagDVT2D _kEarcTablePnt(const tyEARCTABLE& tbl, int k, double t);

// Appends the arcs of the elliptic arc to arcs, each counter-clockwise (direction 1), in the
// order of a counter-clockwise run from its start. 1; 0 when the construction fails (arcs may
// then hold what was appended).
int _kConvertEarcToArc(const tagZlEARC* earc, _CZlArcAr& arcs);

// Tolerances of the free-curve fit, in drawing millimetres and radians.
struct tyARCFITTOL {
    double dev = 0.05;                   // largest distance between curve and piece
    double angle = 0.008726646259971648; // largest mismatch of the end tangents (0.5 degrees)
    double reach = 0.5;                  // ends closer than this are joined by a line
    double step = 0.05;                  // first parameter step
    double minStep = 0.00001;            // the fit fails below this step
};

// Fits arcs and lines to the free curve through the n points (cubic segments with the
// tangents (P[k+1] - P[k-1]) / 2, zero at the ends of an open curve), covering each segment
// from both ends. Appends the pieces to out: an arc runs from its lower to its higher curve
// parameter; a line has centre (0, 0) and radius 0 and its ends as start and end. 1 when the
// whole curve was fitted; 0 when a fit failed (the pieces made so far stay) or n < 2.
int _kFitCurveToArcs(const tagDVT2D* pts, int n, bool closed, _CZlArcAr& out, const tyARCFITTOL& tol = {});

// Adds arcs and lines that follow an oval, elliptic arc, free curve or NURBS curve to the root
// group of base, each with ent's attributes; ent is left unchanged. The number added (0 for
// any other kind, or when the construction fails).
int _kToArc(CZlBase* base, CZlEnt* ent);
