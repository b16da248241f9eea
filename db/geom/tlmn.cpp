/*
 * Keeps crossing records in one vector. ckIncSort orders the crossings of a segment by t, and
 * ckIncEx appends such a list to a running one, which is then ordered by segment first. New
 * records enter through ckInc or ckInsert, which make room beforehand; bad indexes go to
 * tvdb::arrayIndexFault.
 */
#include "db/geom/tlmn.h"

#include "db/geom/karray.h"

#include <new>

int CKTlmnAr::ckAlloc(int n) {
    if (n == 0) {
        ckEmpty();
        return 1;
    }
    if (n < 0) return 0;
    if (m_recs.capacity() == 0) {
        try {
            m_recs.reserve(size_t(n));
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    return 1;
}

void CKTlmnAr::ckEmpty() {
    m_recs.clear();
    // clear alone keeps the capacity, and ckAlloc reserves only when the capacity is 0.
    m_recs.shrink_to_fit();
}

void CKTlmnAr::ckSetCn(int n) { m_recs.resize(size_t(n < 0 ? 0 : n), CKTlmn{}); }

void CKTlmnAr::incMemory() {
    if (m_recs.capacity() == 0 || m_recs.size() + 1 >= m_recs.capacity()) m_recs.reserve(m_recs.capacity() + 256);
}

int CKTlmnAr::ckInc(const CKTlmn& r) {
    // Copied first because r may refer to a record of this array, which growing would move.
    const CKTlmn v = r;
    incMemory();
    m_recs.push_back(v);
    return ckGetCn();
}

int CKTlmnAr::ckInsert(int i, const CKTlmn& r) {
    const CKTlmn v = r;
    if (i < 0 || i > ckGetCn()) tvdb::arrayIndexFault(i, ckGetCn() + 1);
    incMemory();
    m_recs.insert(m_recs.begin() + i, v);
    return ckGetCn();
}

int CKTlmnAr::ckRemove(int i) {
    if (i < 0 || i >= ckGetCn()) tvdb::arrayIndexFault(i, ckGetCn());
    m_recs.erase(m_recs.begin() + i);
    return ckGetCn();
}

int CKTlmnAr::ckDec() {
    if (!m_recs.empty()) m_recs.pop_back();
    return ckGetCn();
}

void CKTlmnAr::ckSet(int i, const CKTlmn& r) {
    if (i < 0 || i >= ckGetCn()) tvdb::arrayIndexFault(i, ckGetCn());
    m_recs[size_t(i)] = r;
}

int CKTlmnAr::ckIncSort(const CKTlmn& r) {
    if (m_recs.empty()) return ckInc(r);
    if (r.t <= 0) {
        CKTlmn& first = m_recs.front();
        if (first.t > 0) return ckInsert(0, r);
        // Of two records at or before the start, the greater t stays: -0.2 replaces -0.5, and on a
        // tie dir 1 wins.
        if (first.t < r.t || (first.t == r.t && r.dir == 1)) first = r;
        return ckGetCn();
    }
    if (r.t >= 1) {
        CKTlmn& last = m_recs.back();
        if (last.t < 1) return ckInc(r);
        // Mirrored at the end: 1.2 replaces 1.5, and on a tie dir -1 wins.
        if (last.t > r.t || (last.t == r.t && r.dir == -1)) last = r;
        return ckGetCn();
    }
    for (int i = 0; i < ckGetCn(); ++i) {
        const CKTlmn& h = m_recs[size_t(i)];
        if (h.key == r.key) {
            if (r.t + 1e-12 < h.t) return ckInsert(i, r);
            if (r.t - 1e-12 > h.t) continue;
            // The same crossing met twice cancels.
            return ckRemove(i);
        }
        // An equal t of another box does not stop the scan, so the new record lands behind it.
        if (h.t > r.t) return ckInsert(i, r);
    }
    return ckInc(r);
}

int CKTlmnAr::ckIncEx(int segment, CKTlmnAr& other) {
    if (other.m_recs.empty()) return ckGetCn();
    size_t from = 0;
    const CKTlmn& o0 = other.m_recs.front();
    if (!m_recs.empty() && o0.t < 1e-12) {
        const CKTlmn& last = m_recs.back();
        if (last.seg == segment - 1 && last.dir == o0.dir && last.t > 0.999999999999) from = 1;
    }
    for (size_t i = from; i < other.m_recs.size(); ++i) other.m_recs[i].seg = int16_t(segment);
    // Copied out before appending, so the loop stays valid even if other is this array.
    const std::vector<CKTlmn> add(other.m_recs.begin() + std::ptrdiff_t(from), other.m_recs.end());
    for (const CKTlmn& r : add) ckInc(r);
    return ckGetCn();
}
