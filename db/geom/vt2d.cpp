#include "db/geom/vt2d.h"

#include "db/geom/pt_cells.h"
#include "platform/file.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Points are equal within tol when both coordinate differences are strictly below it.
bool isEqualVt(const tagDVT2D& a, const tagDVT2D& b, double tol) {
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}

// 1 + index of the first of n points equal to p, or 0.
int findEqual(const tagDVT2D& p, int n, const tagDVT2D* pts, double tol) {
    for (int i = 0; i < n; ++i)
        if (isEqualVt(p, pts[i], tol)) return i + 1;
    return 0;
}

// findEqual over a fixed list asked many times: long lists are looked up through cells.
class EqualFinder {
public:
    EqualFinder(int n, const tagDVT2D* pts, double tol, int64_t queries) : m_n(n), m_pts(pts), m_tol(tol), m_cells(tol) {
        // Below this much work the plain walk is quicker than building the cells.
        if (n < 64 || queries * n < (int64_t(1) << 16) || !(tol > 0.0) || !std::isfinite(tol)) return;
        m_grid = true;
        m_cells.reserve(size_t(n));
        for (int i = 0; i < n; ++i) m_cells.add(i, pts[i]);
    }
    int find(const tagDVT2D& p) const { return m_grid ? m_cells.find(p, m_pts) + 1 : findEqual(p, m_n, m_pts, m_tol); }

private:
    int m_n;
    const tagDVT2D* m_pts;
    double m_tol;
    bool m_grid = false;
    CKPtCells m_cells;
};

} // namespace

int CKVt2Ds::ckInc(const tagDVT2D* pts, int n) {
    if (n <= 0) return 1;
    const std::vector<tagDVT2D> tmp(pts, pts + n); // the points may lie in this list
    const int c = m_nSize;
    SetSize(c + n);
    std::copy(tmp.begin(), tmp.end(), m_buf.begin() + c);
    return 1;
}

int CKVt2Ds::ckExInc(const tagDVT2D& pt, double tol) {
    if (findEqual(pt, m_nSize, GetData(), tol)) return 0;
    Add(pt);
    return 1;
}

int CKVt2Ds::ckExInc(int n, const tagDVT2D* pts, double tol) {
    if (n <= 0) return 0;
    if (m_nSize == 0) {
        ckInc(pts, n);
        return n;
    }
    // Compare with the points held when the call began only (appending may move them).
    const std::vector<tagDVT2D> held(m_buf.begin(), m_buf.begin() + m_nSize);
    const std::vector<tagDVT2D> given(pts, pts + n); // the points may lie in this list
    const EqualFinder finder(int(held.size()), held.data(), tol, n);
    int added = 0;
    for (const tagDVT2D& p : given) {
        if (finder.find(p)) continue;
        Add(p);
        ++added;
    }
    return added;
}

int CKVt2Ds::ckExInc(const tagDVT2D& p1, const tagDVT2D& p2, double tol) {
    const int i1 = findEqual(p1, m_nSize, GetData(), tol);
    const int i2 = findEqual(p2, m_nSize, GetData(), tol);
    if (i1 && i2 && i2 == i1 + 1) return 0;
    Add(p1);
    Add(p2);
    return 2;
}

int CKVt2Ds::_ckExInc(int n, const tagDVT2D* pts, const BYTE* marks, BYTE value) {
    int added = 0;
    for (int i = 0; i < n; ++i) {
        if (marks[i] != value) continue;
        Add(pts[i]);
        ++added;
    }
    return added;
}

int CKVt2Ds::_ckExRemove(const BYTE* marks, BYTE value) {
    int w = 0;
    for (int r = 0; r < m_nSize; ++r)
        if (marks[r] != value) m_buf[size_t(w++)] = m_buf[size_t(r)];
    m_nSize = w;
    return w;
}

int CKVt2Ds::ckExIncXOR(int n, const tagDVT2D* pts, double tol) {
    if (n <= 0) return 0;
    if (m_nSize == 0) {
        ckInc(pts, n);
        return n;
    }
    std::vector<BYTE> mine(static_cast<size_t>(m_nSize), 0);
    std::vector<BYTE> taken(static_cast<size_t>(n), 0);
    int removed = 0;
    const EqualFinder finder(n, pts, tol, m_nSize);
    for (int i = 0; i < m_nSize; ++i) {
        const int k = finder.find(m_buf[size_t(i)]);
        if (!k) continue;
        mine[size_t(i)] = 1;
        taken[size_t(k - 1)] = 1;
        ++removed;
    }
    if (removed > 0) _ckExRemove(mine.data(), 1);
    const int added = _ckExInc(n, pts, taken.data(), 0);
    return added - removed;
}

int CKVt2Ds::ckExDelAND(int n, const tagDVT2D* pts, double tol) {
    if (m_nSize == 0) return 0;
    std::vector<BYTE> marks(static_cast<size_t>(m_nSize), 0);
    int removed = 0;
    const EqualFinder finder(n, pts, tol, m_nSize);
    for (int i = 0; i < m_nSize; ++i) {
        if (!finder.find(m_buf[size_t(i)])) continue;
        marks[size_t(i)] = 1;
        ++removed;
    }
    if (removed > 0) _ckExRemove(marks.data(), 1);
    return removed;
}

int CKVt2Ds::ckExAppend(int andMode, int xorMode, const CKVt2Ds& other, double tol) {
    // The other list may be this one: work on a copy of its points.
    const std::vector<tagDVT2D> pts(other.m_buf.begin(), other.m_buf.begin() + other.m_nSize);
    const int n = int(pts.size());
    if (xorMode) return ckExIncXOR(n, pts.data(), tol);
    if (andMode) return ckExDelAND(n, pts.data(), tol);
    return ckExInc(n, pts.data(), tol);
}

void CKVt2Ds::ckSetData(int n, const tagDVT2D* pts) { assignData(n, pts); }

int CKVt2Ds::ckSet(int i, const tagDVT2D& pt) {
    if (i < 0) tvdb::arrayIndexFault(i, m_nSize);
    if (i >= m_nSize) SetSize(i + 1);
    m_buf[size_t(i)] = pt;
    return 1;
}

int CKVt2Ds::SetMaxSize(int cap, int growBy) { return setMaxSize(cap, growBy); }

int CKVt2Ds::ckInit(int growBy, int cap) {
    SetMaxSize(cap, growBy);
    return 1;
}

void CKVt2Ds::_ckSetCn(int n) {
    if (n < 0) n = 0;
    // Within the capacity the points beyond the old count keep what they held.
    if (n > int(m_buf.size())) SetSize(n);
    else m_nSize = n;
}

int CKVt2Ds::ckCopy(CKVt2Ds& out, int k) const {
    if (k < 1) k = 1;
    std::vector<tagDVT2D> pts;
    if (m_nSize > 0) {
        for (int i = 0; i < m_nSize - 1; i += k) pts.push_back(m_buf[size_t(i)]);
        pts.push_back(m_buf[size_t(m_nSize - 1)]);
    }
    out.ckSetData(int(pts.size()), pts.data());
    return 1;
}

void CKVt2Ds::ckWrite(plat::CFile* file) const {
    std::vector<BYTE> buf(4 + 16 * size_t(m_nSize));
    plat::putLE32(buf.data(), uint32_t(int32_t(m_nSize)));
    for (int i = 0; i < m_nSize; ++i) {
        plat::putLEDouble(&buf[4 + 16 * size_t(i)], m_buf[size_t(i)].x);
        plat::putLEDouble(&buf[12 + 16 * size_t(i)], m_buf[size_t(i)].y);
    }
    file->Write(buf.data(), UINT(buf.size()));
}

int CKVt2Ds::ckRead(plat::CFile* file) {
    BYTE head[4];
    if (file->Read(head, 4) != 4) return 0;
    const int32_t n = int32_t(plat::getLE32(head));
    if (n < 0) return 0;
    // The count must fit the bytes left before anything is allocated.
    const uint64_t need = 16 * uint64_t(n);
    const uint64_t pos = file->GetPosition();
    const uint64_t len = file->GetLength();
    if (pos > len || need > len - pos || need > 0xFFFFFFFFu) return 0;
    std::vector<BYTE> buf(static_cast<size_t>(need));
    if (need > 0 && file->Read(buf.data(), UINT(need)) != UINT(need)) return 0;
    std::vector<tagDVT2D> pts(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        pts[size_t(i)] = {plat::getLEDouble(&buf[16 * size_t(i)]), plat::getLEDouble(&buf[16 * size_t(i) + 8])};
    ckSetData(n, pts.data());
    return 1;
}
