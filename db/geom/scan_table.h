#pragma once
// Scan tables (the height range of every piece and connector of an outline, for finding the
// pieces a horizontal scan line crosses) and key tables (the heights where a scan of the
// outline must stop: piece ends, extent bounds, polygon points, crossings).

#include "db/geom/dvt2d.h"
#include "db/geom/karray.h"
#include "platform/win_types.h"

class CKDReg2D;

// One scan-table entry. A piece index below 0 is a straight connector: the complement (~i)
// of the piece it leaves, or, closing a chain, minus the index one past the chain's last piece.
struct _CKdyTbl {
    _CKdyTbl() = default;
    _CKdyTbl(int chain, int piece, double top, double bottom) { ckSet(chain, piece, top, bottom); }
    void ckSet(int chain, int piece, double top, double bottom) {
        m_nChain = chain;
        m_nPiece = piece;
        m_dTop = top;
        m_dBottom = bottom;
    }

    // Sorts by top, highest first (equal tops in no defined order).
    static void s_ckSort(int n, _CKdyTbl* entries);
    // Advances the window [low, high) of the entries that the scan line at y crosses, for
    // lines taken from the top down over entries sorted by s_ckSort (low and high start at 0).
    // Entries the line has passed are moved in front of low, keeping their order. 0 when
    // every entry is used up, else 1.
    static int s_ckSortGetCrossIndex01(double y, int n, _CKdyTbl* entries, int& low, int& high);

    int32_t m_nChain = 0;
    int32_t m_nPiece = 0;
    double m_dTop = 0;
    double m_dBottom = 0;
};

// A scan table.
class _CKdyAr : public TKArray<_CKdyTbl> {
public:
    // Reserves room for size entries without changing the count; returns the count.
    int SetMaxSize(int size) { return setMaxSize(size, -1); }
    void ckSort() { _CKdyTbl::s_ckSort(GetSize(), GetData()); }
};

// One key-table entry: a height at which something of a piece begins, ends or crosses.
struct _CKyTbl {
    // Which point of the piece the key stands for.
    enum : BYTE { END_START = 0, END_END = 1, END_CROSS = 2, END_TOP = 3, END_BOTTOM = 4 };
    // Where the key lies on the piece's height range.
    enum : BYTE { PLACE_BETWEEN = 0, PLACE_BOTTOM = 1, PLACE_TOP = 2 };

    _CKyTbl() = default;
    _CKyTbl(int piece, BYTE end, BYTE place, double y, int index = -1)
        : m_nPiece(piece), m_nIndex(index), m_byEnd(end), m_byPlace(place), m_dY(y) {}

    // Sorts by y, highest first.
    static void s_ckSort(int n, _CKyTbl* keys);
    // The keys of a piece with the two end points ends[2] against its extent: at the top one
    // key (upper end, top), or (3, top) and (upper end, between) when the end lies below the
    // top; likewise at the bottom. Returns how many were added (2 to 4).
    static int s_ckAddTerm(class _CKyAr& keys, const tagDVT2D* ends, const CKDReg2D& reg, int piece);
    // (3, top) at the extent's top and (4, bottom) at its bottom; 2.
    static int s_ckAddReg(class _CKyAr& keys, const CKDReg2D& reg, int piece);
    // One key (0, between) per point with the point's number as index; n.
    static int s_ckAddDda(class _CKyAr& keys, int n, const tagDVT2D* pts, int piece);
    // One key (2, between) per point farther than 1e-8 from each given end; how many were added.
    static int s_ckAddCrossVt(class _CKyAr& keys, int n, const tagDVT2D* pts, const tagDVT2D* endA,
                              const tagDVT2D* endB, int piece);

    int32_t m_nPiece = 0;
    int32_t m_nIndex = -1; // number of a polygon point, else -1
    BYTE m_byEnd = 0;
    BYTE m_byPlace = 0;
    double m_dY = 0;
};

// A key table.
class _CKyAr : public TKArray<_CKyTbl> {
public:
    // Reserves room for size entries without changing the count; returns the count.
    int SetMaxSize(int size, int grow);
    // The contents become the n entries.
    void ckSetData(int n, const _CKyTbl* keys);
    // Appends n entries.
    void ckAddData(int n, const _CKyTbl* keys);
    void ckSort() { _CKyTbl::s_ckSort(GetSize(), GetData()); }
};
