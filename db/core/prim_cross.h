#pragma once
// Crossing wrappers over the geometry records' solvers, shared by the primitive entities and
// their composite-curve pieces: the solver writes into a local buffer and the output array
// takes its entries in the solver's order.

#include "db/geom/scan_crs.h"
#include "db/geom/vt2d.h"

// Crossings of the record g with the horizontal line at y; the count (0 empties out).
template <class Geo>
int zlCalCrossVtRec(const Geo& g, double y, CKVt2DMNAr& out) {
    tagDVT2DMN buf[4];
    const int n = g.ckCalCrossVt(y, buf);
    out.SetSize(n > 0 ? n : 0);
    for (int i = 0; i < n; ++i) out[i] = buf[i];
    return n > 0 ? n : 0;
}

// Crossings of the record g with the line seg[2]; with bounded set only points on the segment
// and on the curve. The count (0 empties out).
template <class Geo>
int zlCalLnCrossVtRec(const Geo& g, const tagDVT2D* seg, CKVt2Ds& out, int bounded) {
    tagDVT2D buf[4];
    const int n = g.ckCalLnCrossVt(seg, buf, bounded);
    out.SetSize(n > 0 ? n : 0);
    for (int i = 0; i < n; ++i) out[i] = buf[i];
    return n > 0 ? n : 0;
}
