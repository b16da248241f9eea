/*
 * Finds which pieces a falling horizontal line meets and at which heights a scan must stop. Keys
 * gathered per piece and sorted from the top down bound belts between neighbours; a line inside a
 * belt then advances the window over the entry table. Both tables must be sorted first, and low
 * and high carry over from one line to the next.
 */
#include "db/geom/scan_table.h"

#include "db/geom/reg2d.h"

#include <algorithm>
#include <cmath>
#include <vector>

// ---- scan table ----

void _CKdyTbl::s_ckSort(int n, _CKdyTbl* entries) {
    if (n < 2 || !entries) return;
    std::sort(entries, entries + n, [](const _CKdyTbl& a, const _CKdyTbl& b) { return a.m_dTop > b.m_dTop; });
}

int _CKdyTbl::s_ckSortGetCrossIndex01(double y, int n, _CKdyTbl* entries, int& low, int& high) {
    if (low < 0) low = 0;
    // From low on the table stays sorted by top: an entry whose top lies below y (and every
    // one after it) cannot lie wholly above y, so the search stops there.
    for (int i = low; i < n && !(entries[i].m_dTop < y); ++i) {
        // With (top, bottom) entries (10, 8), (10, 0), (5, 0) and y = 7, the first is passed and
        // low becomes 1; the third ends the loop, and high stops at 2, leaving only the second
        // entry in the window.
        if (!(y < entries[i].m_dBottom)) continue;
        // Passed: to the front of the window, the entries between move up one place.
        const _CKdyTbl done = entries[i];
        std::move_backward(entries + low, entries + i, entries + i + 1);
        entries[low] = done;
        ++low;
    }
    if (low >= n) return 0;
    if (high < low) high = low;
    while (high < n && y <= entries[high].m_dTop) ++high;
    // 1 does not promise a crossing: in a gap between entries high equals low, and the caller has
    // to test for that.
    return 1;
}

// ---- key table ----

void _CKyTbl::s_ckSort(int n, _CKyTbl* keys) {
    if (n < 2 || !keys) return;
    std::sort(keys, keys + n, [](const _CKyTbl& a, const _CKyTbl& b) { return a.m_dY > b.m_dY; });
}

int _CKyTbl::s_ckAddTerm(_CKyAr& keys, const tagDVT2D* ends, const CKDReg2D& reg, int piece) {
    // The two end values double as indexes into ends, and on equal heights the start counts as
    // upper. Ends at y 2 and 5 in an extent from 0 to 8 give keys at 8, 5, 2 and 0; in an extent
    // from 2 to 5 they give just 5 and 2.
    const BYTE upper = ends[1].y > ends[0].y ? END_END : END_START;
    const BYTE lower = upper == END_END ? END_START : END_END;
    const double top = reg.vmax.y, bottom = reg.vmin.y;
    int added = 0;
    if (ends[upper].y < top) {
        keys.Add(_CKyTbl(piece, END_TOP, PLACE_TOP, top));
        keys.Add(_CKyTbl(piece, upper, PLACE_BETWEEN, ends[upper].y));
        added += 2;
    } else {
        keys.Add(_CKyTbl(piece, upper, PLACE_TOP, top));
        ++added;
    }
    if (ends[lower].y > bottom) {
        keys.Add(_CKyTbl(piece, lower, PLACE_BETWEEN, ends[lower].y));
        keys.Add(_CKyTbl(piece, END_BOTTOM, PLACE_BOTTOM, bottom));
        added += 2;
    } else {
        keys.Add(_CKyTbl(piece, lower, PLACE_BOTTOM, bottom));
        ++added;
    }
    return added;
}

int _CKyTbl::s_ckAddReg(_CKyAr& keys, const CKDReg2D& reg, int piece) {
    keys.Add(_CKyTbl(piece, END_TOP, PLACE_TOP, reg.vmax.y));
    keys.Add(_CKyTbl(piece, END_BOTTOM, PLACE_BOTTOM, reg.vmin.y));
    return 2;
}

int _CKyTbl::s_ckAddDda(_CKyAr& keys, int n, const tagDVT2D* pts, int piece) {
    if (n <= 0 || !pts) return 0;
    const int want = keys.GetSize() + n + 256;
    if (keys.GetMaxSize() < want) keys.SetMaxSize(want, -1);
    for (int i = 0; i < n; ++i) keys.Add(_CKyTbl(piece, END_START, PLACE_BETWEEN, pts[i].y, i));
    return n;
}

int _CKyTbl::s_ckAddCrossVt(_CKyAr& keys, int n, const tagDVT2D* pts, const tagDVT2D* endA, const tagDVT2D* endB,
                            int piece) {
    auto same = [](const tagDVT2D& p, const tagDVT2D* e) {
        return e && std::abs(p.x - e->x) <= 1e-8 && std::abs(p.y - e->y) <= 1e-8;
    };
    int added = 0;
    for (int i = 0; i < n; ++i) {
        // The test is per axis, and a null end matches nothing. End points get their keys from
        // s_ckAddTerm, so they are left out here.
        if (same(pts[i], endA) || same(pts[i], endB)) continue;
        keys.Add(_CKyTbl(piece, END_CROSS, PLACE_BETWEEN, pts[i].y));
        ++added;
    }
    return added;
}

int _CKyAr::SetMaxSize(int size, int grow) { return setMaxSize(size, grow); }

void _CKyAr::ckSetData(int n, const _CKyTbl* keys) { assignData(n, keys); }

void _CKyAr::ckAddData(int n, const _CKyTbl* keys) {
    if (n <= 0 || !keys) return;
    const std::vector<_CKyTbl> tmp(keys, keys + n); // keys may lie in this array
    for (const _CKyTbl& k : tmp) Add(k);
}
