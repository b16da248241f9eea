#pragma once
// Areas, first and second moments and lengths of curve pieces: closed forms for straight
// pieces and triangles, adaptive integration for circular and elliptic sectors and for the
// lengths of ellipses and elliptic arcs.

#include "db/core/prim_records.h"

// Area and moments of one element of a region (seven doubles): x and y are measured from the
// reference point, in drawing axes.
struct tyAREAMOM {
    double dA;    // area
    double dSy;   // integral of y
    double dSx;   // integral of x
    double dIy;   // integral of y squared
    double dIx;   // integral of x squared
    double dRefX; // reference x
    double dRefY; // reference y
};

// Area under the segment P-Q (with respect to x); the integrals of y, x, y squared and x
// squared of that element into the four outputs (each may be null). tol is not used.
double _kCalcAreaBeltLine(const tagDVT2D* P, const tagDVT2D* Q, double tol, double* sy, double* sx,
                          double* iy, double* ix);
// Triangle P0, P1, P2 about P0 (the reference point) as the sum of its three edge elements;
// with makePositive a negative area changes the sign of the area and of all moments. 1, or 0
// when the area is exactly 0. tol is not used.
int _kCalcAreaBeltTri(tyAREAMOM* out, double tol, const tagDVT2D* P0, const tagDVT2D* P1, const tagDVT2D* P2,
                      int makePositive);
// Strip between the segments P0-P1 and Q0-Q1: the positive triangles (P1, P0, Q0) and (P1, Q0,
// Q1) added, about P1 (the reference point). 1, or 0 when the total area is exactly 0. tol is
// not used.
int _kCalcAreaBelt2(tyAREAMOM* out, double tol, const tagDVT2D* P0, const tagDVT2D* P1, const tagDVT2D* Q0,
                    const tagDVT2D* Q1);
// Angles of the arc's points about its centre, counter-clockwise from *a0 in [0, 2 pi) to *a1
// (a non-zero direction runs from the first point to the second, 0 the other way).
void _kCalcArcAngles(const tagZlARC* arc, double* a0, double* a1);
// Circular sector of the arc about its centre (the reference point). tol is relative: the
// integrals run on the unit circle. 1, or 0 when an integral failed (the record is not to be
// used).
int _kCalcAreaBeltArc(tyAREAMOM* out, double tol, const tagZlARC* arc);
// Elliptic sector about the centre (the reference point), moments in drawing axes; a record
// whose two points are exactly equal is the full ellipse. tol is relative to the larger
// radius. 1, or 0 when a or b is not positive or an integral failed.
int _kCalcAreaBeltEarc(tyAREAMOM* out, double tol, const tagZlEARC* earc);
// The arc's sector into out[0] and the triangle (centre, first, second point; the other way
// round for direction 0) about the centre into out[1]: together the area between the arc and
// its chord. The number of records filled (1 or 2); 0 when the sector's integrals failed.
int _kCalcAreaBeltBoundArc(tyAREAMOM* out, double tol, const tagZlARC* arc);
// The same for an elliptic arc; 0 to 2 (0 when the sector's integrals failed; radii that are
// not positive leave the triangle alone).
int _kCalcAreaBeltBoundEarc(tyAREAMOM* out, double tol, const tagZlEARC* earc);
// Length of the elliptic arc over its parameter range (the full ellipse when its two points
// are exactly equal). tol is relative to the larger radius. NaN when the integral failed.
double _kCalcEarcLength(const tagZlEARC* earc, double tol);
// Circumference of the oval; tol and failure as for _kCalcEarcLength.
double _kCalcOvalLength(const tagZlOVAL* oval, double tol);
