/*
 * Files points into a hash of square cells and chains the points of one cell through an index
 * list, newest first, so that a lookup compares only nearby points. Points that get no cell go
 * into a separate list, which lookups scan as well.
 */
#include "db/geom/pt_cells.h"

#include <cmath>

namespace {

// Quotients below this are placed exactly enough: their rounding stays under a quarter cell.
constexpr double kCellLimit = 1e15;

} // namespace

size_t CKPtCells::KeyHash::operator()(const Key& k) const {
    uint64_t h = uint64_t(k.x) * 0x9E3779B97F4A7C15ULL + uint64_t(k.y);
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
    return size_t(h ^ (h >> 31));
}

bool CKPtCells::keyOf(const tagDVT2D& p, Key& k) const {
    const double fx = std::floor(p.x / (2.0 * m_tol)), fy = std::floor(p.y / (2.0 * m_tol));
    // Negated so that NaN fails too; the limit also keeps the casts to int64_t in range.
    if (!(std::fabs(fx) < kCellLimit) || !(std::fabs(fy) < kCellLimit)) return false;
    k = {int64_t(fx), int64_t(fy)};
    return true;
}

bool CKPtCells::equal(const tagDVT2D& a, const tagDVT2D& b) const {
    return std::fabs(a.x - b.x) < m_tol && std::fabs(a.y - b.y) < m_tol;
}

void CKPtCells::reserve(size_t n) {
    m_cells.reserve(n);
    m_next.reserve(n);
}

void CKPtCells::add(int i, const tagDVT2D& p) {
    m_count = i + 1;
    // Points without a cell get an entry too, since m_next is indexed by point number.
    m_next.push_back(-1);
    Key k;
    if (!keyOf(p, k)) {
        m_wide.push_back(i);
        return;
    }
    auto [it, fresh] = m_cells.try_emplace(k, i);
    if (!fresh) {
        m_next[size_t(i)] = it->second;
        it->second = i;
    }
}

int CKPtCells::find(const tagDVT2D& p, const tagDVT2D* pts) const {
    Key k;
    if (!keyOf(p, k)) {
        // Without a cell of its own it may still be near a point that has one.
        for (int i = 0; i < m_count; ++i)
            if (equal(p, pts[i])) return i;
        return -1;
    }
    int best = -1;
    // Chains run newest first and cells follow no index order, so the smallest index is kept to
    // return the first point.
    auto take = [&](int i) {
        if ((best < 0 || i < best) && equal(pts[i], p)) best = i;
    };
    // Equal points differ by less than half a cell, so one cell each way is enough: with tolerance
    // 0.001, x = 0.0019 and 0.0021 fall in cells 0 and 1.
    for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dy = -1; dy <= 1; ++dy) {
            const auto it = m_cells.find({k.x + dx, k.y + dy});
            if (it == m_cells.end()) continue;
            for (int i = it->second; i >= 0; i = m_next[size_t(i)]) take(i);
        }
    for (int i : m_wide) take(i);
    return best;
}
