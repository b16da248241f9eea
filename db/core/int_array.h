#pragma once
// Index arrays: lists of entity indexes passed between the operations of the database
// (selections, edit lists, group paths, search results). An entry may mark entity index i
// as -i - 1 (its bitwise complement); the readers of such lists decode it.

#include "db/geom/karray.h"
#include "platform/win_types.h"

#include <cstdint>
#include <memory>

// A bare growable array of signed 32-bit integers, grown in steps of 256. Copies are real
// copies of the entries (count and capacity kept); moves hand the buffer over.
class CKIntAr {
public:
    // Growth step of kInc.
    static constexpr int kGrowStep = 256;

    // Count, buffer and capacity 0.
    CKIntAr() = default;
    // Empty, then ckAlloc(n).
    explicit CKIntAr(int n);
    CKIntAr(const CKIntAr& o);
    CKIntAr& operator=(const CKIntAr& o);
    CKIntAr(CKIntAr&& o) noexcept;
    CKIntAr& operator=(CKIntAr&& o) noexcept;
    ~CKIntAr() = default;

    // n = 0 frees the buffer (count and capacity 0); otherwise a new buffer of n entries
    // (contents undefined) with capacity n, the count unchanged. 1; 0 when the buffer could
    // not be obtained (nothing changes then) or n is negative.
    int ckAlloc(int n);
    // Appends v, growing the capacity by 256 first when there is no buffer or count + 1
    // would reach the capacity.
    void kInc(int v);
    // Appends the entries of other in order; with unique set an entry already present
    // (including one appended by this call) is skipped.
    void kInc(const CKIntAr& other, int unique);
    // The first n entries become src's, or 0 .. n - 1 when src is null; count n. The buffer
    // grows to n entries when it holds fewer.
    void kCopy(int n, const int* src);
    // Whether v is an entry (false without buffer).
    bool kIsThere(int v) const;
    // Sorts the entries ascending as signed values.
    void ckSortINC();
    // The entries start, start + 1, ..., end; nothing when end - start taken as an unsigned
    // number exceeds 0x7FFFFFFE (end before start) or the buffer cannot be had.
    void ckMakeArrayMinMax(int start, int end);
    // Frees the buffer; count and capacity 0.
    void ckEmpty();

    // Number of entries.
    int ckGetCn() const { return m_cn; }
    // Allocated entries.
    int ckGetMaxCn() const { return m_cnMax; }
    // The entries (null without buffer).
    int* ckGetData() { return m_pBuf.get(); }
    const int* ckGetData() const { return m_pBuf.get(); }
    // Entry i (i below the count).
    int ckGetAt(int i) const {
        if (i < 0 || i >= m_cn) tvdb::arrayIndexFault(i, m_cn);
        return m_pBuf[size_t(i)];
    }
    int& operator[](int i) {
        if (i < 0 || i >= m_cn) tvdb::arrayIndexFault(i, m_cn);
        return m_pBuf[size_t(i)];
    }
    int operator[](int i) const { return ckGetAt(i); }
    // Sets the count without touching the buffer; n must lie within the capacity.
    void ckSetCn(int n);

private:
    // Moves the entries to a new buffer of cap entries; false when it cannot be had.
    bool realloc(int cap);

    int m_cn = 0;                    // number of entries
    std::unique_ptr<int[]> m_pBuf;   // the entries, null when none
    int m_cnMax = 0;                 // capacity
};

// The unsigned-integer array of the framework with sorting, range filling, conversion to
// CKIntAr and comparison. Copies copy the elements.
class CKUIntArray : public TKArray<UINT> {
public:
    // Sorts the elements ascending, compared as signed 32-bit values.
    void SortINC();
    // The array becomes start, ..., end; nothing and 0 when end - start taken as an unsigned
    // number exceeds 0x7FFFFFFE. Returns the element count.
    int MakeArrayMinMax(int start, int end);
    // The array becomes a copy of src's entries.
    void coMake(const CKIntAr& src);
    // 0 for an empty array (out untouched); else out gets a sorted copy of the elements, 1.
    int GetSortAr(CKIntAr& out) const;
    // Equal counts and equal elements position by position.
    bool operator==(const CKUIntArray& o) const;
    bool operator!=(const CKUIntArray& o) const { return !(*this == o); }
    // Sets the size to n with growth step grow; when the previous size was smaller the size
    // is put back, so that only the capacity grew; a smaller n cuts the array.
    void SetMaxSize(int n, int grow);
    // Appends v; returns its index.
    int ckAdd(UINT v) { return Add(v); }
};
