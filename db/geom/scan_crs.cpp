/*
 * Merges scan-line crossings into arrays held in ascending x and thins out near-duplicates. Two
 * templates do the work for records with and without a key, so both kinds follow the same rules.
 * Filtering compares neighbours only, so it needs the order that the inserts keep.
 */
#include "db/geom/scan_crs.h"

#include <cmath>
#include <vector>

namespace {

// Sorted insert of records given in ascending x.
template <class R>
int sortInc(TKArray<R>& ar, int n, const R* recs, bool keepOld) {
    if (n <= 0) return 0;
    int p = 0;
    if (keepOld) {
        const int c = ar.GetSize();
        if (c == 0 || !(recs[0].x < ar.GetAt(c - 1).x)) {
            for (int i = 0; i < n; ++i) ar.Add(recs[i]);
            return n;
        }
    }
    // p never steps back, so the batch itself must ascend: putting 5, then 3 into {4, 6} would
    // give 4, 5, 3, 6.
    for (int i = 0; i < n; ++i) {
        while (p < ar.GetSize() && ar.GetAt(p).x <= recs[i].x) ++p;
        ar.InsertAt(p, recs[i]);
        ++p;
    }
    return n;
}

// Direction 0 matches neither test, so such a record survives both filter passes.
bool opposite(int a, int b) { return (a > 0 && b < 0) || (a < 0 && b > 0); }
bool sameSign(int a, int b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }

template <class R>
int filt(int n, R* recs) {
    if (n < 2) return 0;
    // Crossings met twice from opposite sides cancel.
    std::vector<R> a;
    a.reserve(size_t(n));
    for (int i = 0; i < n;) {
        // For +1, -1, +1 at one x the first two cancel and the third stays; records that become
        // neighbours by a removal are not paired again.
        if (i + 1 < n && std::fabs(recs[i + 1].x - recs[i].x) < 1e-6 && opposite(recs[i].n, recs[i + 1].n)) {
            i += 2;
            continue;
        }
        a.push_back(recs[i++]);
    }
    // Of close crossings in the same direction the later stands.
    int w = 0;
    const int m = int(a.size());
    for (int j = 0; j < m; ++j) {
        // Only the next record is compared, so 0, 0.9e-6, 1.8e-6 in one direction shrink to the
        // last one.
        if (j + 1 < m && std::fabs(a[size_t(j + 1)].x - a[size_t(j)].x) < 1e-6 && sameSign(a[size_t(j)].n, a[size_t(j + 1)].n))
            continue;
        recs[w++] = a[size_t(j)];
    }
    // _ckCalAreaBelt takes crossings in pairs, so a lone one bounds nothing and counts as none.
    return w < 2 ? 0 : w;
}

} // namespace

void CKVt2DMNAr::ckSetData(int n, const tagDVT2DMN* recs) { assignData(n, recs); }

int CKVt2DMNAr::SetMaxSize(int cap, int growBy) { return setMaxSize(cap, growBy); }

int CKVt2DMNAr::ckSortInc(int n, const tagDVT2DMN* recs) {
    if (m_nSize == 0) {
        ckSetData(n, recs);
        return n;
    }
    return sortInc<tagDVT2DMN>(*this, n, recs, true);
}

void CKVt2DMNAr::ckSortIncForLoopAutoSt(int m, int n, tagDVT2DMN* recs) {
    int p = 0;
    for (int i = 0; i < n; ++i) {
        // Skipped records keep their old m.
        if (recs[i].n != 1 && recs[i].n != -1) continue;
        recs[i].m = m;
        while (p < m_nSize && m_buf[size_t(p)].x <= recs[i].x) ++p;
        InsertAt(p, recs[i]);
        ++p;
    }
}

int CKVt2DMNAr::_ckFilt() {
    m_nSize = _qnvFiltVtmnX(m_nSize, GetData());
    return m_nSize;
}

void CKVt2DMNAr::_ckSetM(int m) {
    for (int i = 0; i < m_nSize; ++i) m_buf[size_t(i)].m = m;
}

void CKVt2DMNKAr::ckSetData(int n, const tagDVT2DMNK* recs) { assignData(n, recs); }

int CKVt2DMNKAr::SetMaxSize(int cap, int growBy) { return setMaxSize(cap, growBy); }

int CKVt2DMNKAr::ckSortInc(int n, const tagDVT2DMNK* recs) {
    if (m_nSize == 0) {
        ckSetData(n, recs);
        return n;
    }
    return sortInc<tagDVT2DMNK>(*this, n, recs, true);
}

int CKVt2DMNKAr::_ckFilt() {
    m_nSize = _qnvExFiltVtmnX(m_nSize, GetData());
    return m_nSize;
}

int _qnvFiltVtmnX(int n, tagDVT2DMN* recs) { return filt(n, recs); }

int _qnvExFiltVtmnX(int n, tagDVT2DMNK* recs) { return filt(n, recs); }
