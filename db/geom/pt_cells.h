#pragma once
// An index of points by square cells of twice a tolerance, for finding an equal point (both
// coordinate differences strictly below the tolerance) without comparing every pair: equal
// points lie in the same or a neighbouring cell.

#include "db/geom/dvt2d.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CKPtCells {
public:
    // tol must be positive and finite.
    explicit CKPtCells(double tol) : m_tol(tol) {}

    // Room for about n points.
    void reserve(size_t n);
    // Indexes p as point i; points go in as 0, 1, 2, ... in order.
    void add(int i, const tagDVT2D& p);
    // The index of the first indexed point of pts equal to p, or -1. pts holds the indexed
    // points at their indexes (it may have moved since they were added).
    int find(const tagDVT2D& p, const tagDVT2D* pts) const;

private:
    struct Key {
        int64_t x, y;
        bool operator==(const Key& o) const { return x == o.x && y == o.y; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    // The cell of p; false when it has none (not finite, or too far out to be placed exactly).
    bool keyOf(const tagDVT2D& p, Key& k) const;
    bool equal(const tagDVT2D& a, const tagDVT2D& b) const;

    double m_tol;
    int m_count = 0;                               // points indexed
    std::unordered_map<Key, int, KeyHash> m_cells; // newest point of each cell
    std::vector<int> m_next;                       // the cell's next older point, or -1
    std::vector<int> m_wide;                       // points without a cell
};
