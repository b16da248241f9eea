#pragma once
// Crossings of two curves, kept in parameter order.

#include "db/geom/karray.h"

#include <cstdint>

class CKVt2Ds;

// One crossing of two curves: the point, the span (or piece) index on each curve
// (negative when the record carries none) and the parameter on each.
struct _CZlCrs {
    double x;
    double y;
    int32_t span1;
    int32_t span2;
    double t1;
    double t2;
};

// Crossing records in ascending t1 and, for equal t1, ascending t2.
class _CZlCrsAr : public TKArray<_CZlCrs> {
public:
    // Inserts the record in order and returns its index, or returns the index of an equal
    // record already held (nothing inserted). A record without span1 goes to the end.
    int ckIncSort(const _CZlCrs& r);
    // Sets the list to the records' points in order and returns their number; an empty
    // array returns 0 and leaves the list as it was.
    int ckGetVts(CKVt2Ds& out) const;
};

// The work array of one crossing calculation: the records and the solver's settings.
class _CZlCalCrsAr : public _CZlCrsAr {
public:
    int m_nIdx1 = -1;          // first curve's index
    int m_nIdx2 = -1;          // second curve's index
    double m_dTolr = 0.001;    // tolerance
    double m_dFlatTolr = 1e-6; // flatness tolerance (a squared distance)
    int m_nMode = 0;           // self-crossing mode
};
