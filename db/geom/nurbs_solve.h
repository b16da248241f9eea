#pragma once
// Crossings of NURBS curves found on their true spans: with lines, circles and ellipses
// through the Bernstein polynomial of each span, with other curves and with themselves by
// subdivision to pieces that cross at most once and Newton steps on both curves. Bands
// follow the size of the curves (geom_band.h). A curve with a point or weight that is not
// finite, or a weight that is not positive, crosses nothing.

#include "db/geom/nurbs.h"

#include <vector>

namespace nurbssolve {

// A span of non-zero length: knot index and parameter range.
struct Span {
    int k;
    double t0, t1;
};

// The spans of the curve in order.
std::vector<Span> spansOf(const _CZlNurbs& c);

// What a record's second parameter holds against a simple object: the object's own
// parameter, the position along the segment, or 0.
enum class Param2 { Object, Segment, Zero };

// Adds the crossings of the curve with a simple object. bounded keeps the object as drawn
// (a line as its segment, arcs within their sweep) and searches only the spans whose control
// polygon meets objReg (when given). onlySpan >= 0 searches that span alone.
void crossObj(const _CZlNurbs& c, const _CZlRefObj& ref, const CKDReg2D* objReg, int bounded, Param2 p2,
              int onlySpan, _CZlCrsAr& out);

// How the spans of two curves are paired: those whose extents overlap, found by a sweep
// along x, each pair searched from the part of one span that can meet the other; or every
// pair from the whole spans (slow: a reference for checking).
enum class Pairing { Sweep, Every };

// Adds the crossings of two curves (none for coincident curves).
void crossCurves(const _CZlNurbs& a, const _CZlNurbs& b, _CZlCrsAr& out, Pairing how = Pairing::Sweep);

// Adds the crossings of the curve with itself between different spans; neighbouring spans
// meeting at their shared point do not cross there.
void crossSelf(const _CZlNurbs& c, _CZlCrsAr& out, Pairing how = Pairing::Sweep);

// True when the curves are the same point set by their data: equal degree and control
// points (in the same or the reverse order), proportional weights and knots equal up to
// scale and offset (reversed with the points), or two equal segments.
bool sameCurve(const _CZlNurbs& a, const _CZlNurbs& b);

// A point where a line through a given point touches the curve: parameter, knot index of
// its span and the point.
struct Touch {
    double t;
    int k;
    tagDVT2D pt;
};

// The points where a line through P touches the curve, in order along it: the roots of
// cross(C'(t), C(t) - P) on every span, isolated on the span's Bernstein form and converged
// there (a sign change of the root, or a double root within the band), and the joints where
// the curve turns across the line from P (corners). A straight stretch that lies on a line
// through P gives nothing.
std::vector<Touch> touchesFrom(const _CZlNurbs& c, const tagDVT2D& P);

// Halves a Bezier polygon of weighted points (homogeneous de Casteljau at the middle).
void halve(const std::vector<tagDVT2DW>& in, std::vector<tagDVT2DW>& left, std::vector<tagDVT2DW>& right);

// Inserts the record in order unless one with parameters this near is held.
void addUnique(_CZlCrsAr& out, const _CZlCrs& r, double eps1, double eps2);

} // namespace nurbssolve
