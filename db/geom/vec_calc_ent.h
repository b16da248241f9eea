#pragma once
// The vector calculation routines that work on curve records and entities: record
// conversions of closed curves, the crossing of a line with an arc's circle nearest to a
// hint, and the nearest and farthest points of a curve entity. Stateless.

#include "db/core/prim_records.h"

class CZlEnt;

// The circle as a closed arc: same centre and radius, start = end = centre + (r, 0), direction 1.
void convCircToArc(const tagZlCIRC* circ, tagZlARC* arc);
// The oval as a closed elliptic arc: same centre, radii and axis angle, start = end = the end
// of the first axis, direction 1.
void convOvalToEarc(const tagZlOVAL* oval, tagZlEARC* earc);

// The crossing of the infinite line through the line's points with the arc's full circle that
// lies nearer to *out on entry; 1, or 0 with out unchanged when the line misses the circle.
int kVecCalcCrossLC1Pnt(const tagZlLINE* line, const tagZlARC* arc, tagDVT2D* out);

// The point of the curve entity nearest to P1 into out, its distance from P1 into d; returns
// its distance from P2. A line gives the foot on the infinite line and returns 0; a circle or
// an arc (its full circle) as described with the routine; an oval or an elliptic arc the foot
// on its full ellipse nearest to P2 among the feet of P1; a NURBS curve the foot of P1 on its
// curve nearest to P2 (the same in both functions). Any other type returns 0 and writes nothing.
double kVecCalcDistNear(CZlEnt* ent, const tagDVT2D* P1, const tagDVT2D* P2, tagDVT2D* out, double* d);
// The same for the farthest point of a circle, arc, oval or elliptic arc (the foot farthest
// from P2); a line gives its foot as above.
double kVecCalcDistFar(CZlEnt* ent, const tagDVT2D* P1, const tagDVT2D* P2, tagDVT2D* out, double* d);
