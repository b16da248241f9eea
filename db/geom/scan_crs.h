#pragma once
// Crossings of a horizontal scan line with a boundary, kept in ascending x.

#include "db/geom/karray.h"

#include <cstdint>

// One crossing: the point, a number the caller gives (as a rule the boundary or piece
// index), and the crossing direction (+1 or -1; other values mark records that are no crossings).
struct tagDVT2DMN {
    double x;
    double y;
    int32_t m;
    int32_t n;
};

// A crossing with a key.
struct tagDVT2DMNK {
    double x;
    double y;
    int32_t m;
    int32_t n;
    int32_t k;
};

// Crossings of a scan line in ascending x.
class CKVt2DMNAr : public TKArray<tagDVT2DMN> {
public:
    // The array becomes the n records.
    void ckSetData(int n, const tagDVT2DMN* recs);
    // Reserves room for cap records when the count is below it; returns the count.
    int SetMaxSize(int cap, int growBy);
    // Inserts n records (given in ascending x) in ascending x, equal x after older ones; returns n.
    int ckSortInc(int n, const tagDVT2DMN* recs);
    // Inserts the records whose direction is +1 or -1, after writing m into each (the
    // caller's records too).
    void ckSortIncForLoopAutoSt(int m, int n, tagDVT2DMN* recs);
    // Filters close crossings (_qnvFiltVtmnX) and keeps what it returns; returns that count.
    int _ckFilt();
    // Writes m into every record.
    void _ckSetM(int m);
};

// Crossings with keys in ascending x.
class CKVt2DMNKAr : public TKArray<tagDVT2DMNK> {
public:
    void ckSetData(int n, const tagDVT2DMNK* recs);
    int SetMaxSize(int cap, int growBy);
    int ckSortInc(int n, const tagDVT2DMNK* recs);
    // Filters close crossings (_qnvExFiltVtmnX) and keeps what it returns; returns that count.
    int _ckFilt();
};

// Filters crossing records sorted by x in place: two adjacent records less than 1e-6 apart
// with opposite directions are both dropped; then of adjacent records less than 1e-6 apart
// with directions of the same sign only the later is kept. Returns the number kept at the
// front, or 0 when fewer than two are given or remain.
int _qnvFiltVtmnX(int n, tagDVT2DMN* recs);
// The same over records with a key.
int _qnvExFiltVtmnX(int n, tagDVT2DMNK* recs);
