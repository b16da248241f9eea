#pragma once
// Clipping a polygon of integer device points to an axis-parallel rectangle, so that a filled
// polygon reaches the device without coordinates far outside the visible area. The parts
// outside are replaced by runs along the rectangle's border, so the filled area inside stays
// the same.

#include "platform/geometry.h"

// Clips the closed point sequence pts[0..n-1] (edges pts[i]-pts[i+1]; a closed polygon repeats
// its first point at the end) to rc, whose border counts as inside (left <= x <= right,
// top <= y <= bottom). A polygon inside is copied to out as it came; a clipped one is closed
// (its last point repeats its first). Returns the number of points written; 0 when nothing
// remains. out must have room for 4 * (n - 1) + 1 points.
int _kCalClipPolygon(const CRect& rc, const CPoint* pts, int n, CPoint* out);
