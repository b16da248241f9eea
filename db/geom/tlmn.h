#pragma once
// Sorted parameters at which a line enters or leaves the clip boxes of texts.

#include <cstdint>
#include <vector>

// One clip parameter: t along a segment (0 at its start, 1 at its end), the segment
// number, the side on which the segment enters or leaves the box (+1 or -1) and the box.
struct CKTlmn {
    double t;
    int16_t seg;
    int16_t dir;
    int32_t key;
};

// The clip parameters of a line: at most one record with t <= 0 (first), records with
// 0 < t < 1 in ascending t, at most one record with t >= 1 (last). Copies are real copies.
class CKTlmnAr {
public:
    CKTlmnAr() = default;
    // Empty, with room for n records.
    explicit CKTlmnAr(int n) { ckAlloc(n); }

    // On an array without storage, room for n records (count untouched); n = 0 frees the
    // records. Returns 1, or 0 when the room cannot be had.
    int ckAlloc(int n);
    // Frees the records.
    void ckEmpty();
    // Number of records.
    int ckGetCn() const { return int(m_recs.size()); }
    // Sets the count (records beyond the old count are zero).
    void ckSetCn(int n);
    // Address of the first record (null when empty).
    CKTlmn* ckGetData() { return m_recs.empty() ? nullptr : m_recs.data(); }
    const CKTlmn* ckGetData() const { return m_recs.empty() ? nullptr : m_recs.data(); }

    // Appends; returns the count.
    int ckInc(const CKTlmn& r);
    // Inserts before record i (i = count appends); returns the count.
    int ckInsert(int i, const CKTlmn& r);
    // Removes record i; returns the count.
    int ckRemove(int i);
    // Drops the last record; returns the count.
    int ckDec();
    // Overwrites record i (i below the count).
    void ckSet(int i, const CKTlmn& r);
    // Sorted insert; near-equal parameters of one box cancel. Returns the count.
    int ckIncSort(const CKTlmn& r);
    // Appends the records of the next segment (renumbered as segment, in other too),
    // keeping a crossing at the shared end of two segments once. Returns the count.
    int ckIncEx(int segment, CKTlmnAr& other);

private:
    // Grows the capacity by 256 records when fewer than two slots are free.
    void incMemory();
    std::vector<CKTlmn> m_recs;
};
