#include "db/geom/crs.h"

#include "db/geom/vt2d.h"

#include <vector>

int _CZlCrsAr::ckIncSort(const _CZlCrs& r) {
    if (r.span1 < 0) return Add(r);
    // The first record whose t1 is not below the new one; records without a span stay at
    // the end.
    int lo = 0, hi = m_nSize;
    while (lo < hi) {
        const int m = lo + (hi - lo) / 2;
        const _CZlCrs& o = m_buf[size_t(m)];
        if (o.span1 >= 0 && o.t1 < r.t1)
            lo = m + 1;
        else
            hi = m;
    }
    int i = lo;
    if (i == m_nSize) return Add(r);
    if (m_buf[size_t(i)].t1 > r.t1) {
        InsertAt(i, r);
        return i;
    }
    // Equal t1 (exact comparison).
    if (r.span2 < 0) return i;
    while (i < m_nSize && m_buf[size_t(i)].t1 == r.t1 && m_buf[size_t(i)].t2 < r.t2) ++i;
    if (i < m_nSize && m_buf[size_t(i)].t1 == r.t1 && m_buf[size_t(i)].t2 == r.t2) return i;
    InsertAt(i, r);
    return i;
}

int _CZlCrsAr::ckGetVts(CKVt2Ds& out) const {
    if (m_nSize == 0) return 0;
    std::vector<tagDVT2D> pts(static_cast<size_t>(m_nSize));
    for (int i = 0; i < m_nSize; ++i) pts[size_t(i)] = {m_buf[size_t(i)].x, m_buf[size_t(i)].y};
    out.ckSetData(m_nSize, pts.data());
    return m_nSize;
}
